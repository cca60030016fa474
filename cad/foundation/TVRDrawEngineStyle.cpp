// Pens, brushes, raster operations and the pen-style lock of the render engine.
#include <algorithm>
#include <array>

#include "cad/foundation/TVRDrawEngine.h"

namespace {

// Pen mode (the index) to pen raster operation.
constexpr std::array<TRop2, 16> kPenModeRop = {
    R2_BLACK,       // pmBlack
    R2_WHITE,       // pmWhite
    R2_NOP,         // pmNop
    R2_NOT,         // pmNot
    R2_COPYPEN,     // pmCopy
    R2_NOTCOPYPEN,  // pmNotCopy
    R2_MERGEPENNOT, // pmMergePenNot
    R2_MASKPENNOT,  // pmMaskPenNot
    R2_MERGENOTPEN, // pmMergeNotPen
    R2_MASKNOTPEN,  // pmMaskNotPen
    R2_MERGEPEN,    // pmMerge
    R2_NOTMERGEPEN, // pmNotMerge
    R2_MASKPEN,     // pmMask
    R2_NOTMASKPEN,  // pmNotMask
    R2_XORPEN,      // pmXor
    R2_NOTXORPEN,   // pmNotXor
};

}  // namespace

TRop2 TVRDrawEngine::PenModeToRop2(uint8_t AMode)
{
  return AMode < kPenModeRop.size() ? kPenModeRop[AMode] : R2_COPYPEN;
}

void TVRDrawEngine::SetPen(int32_t AWidth, int32_t AStyle, TColor AColor)
{
  if (AWidth != 0)
    PenWidth = AWidth;
  int32_t width = PenWidth;
  if (PenWidthScale != 1.0) {
    const int64_t scaled = Round(PenWidth * PenWidthScale);
    width = static_cast<int32_t>(std::clamp<int64_t>(scaled, -100000, 100000));
  }
  // Styles come from stored records: one outside the pen styles leaves the
  // style as it was rather than making a pen that cannot draw.
  if (AStyle != -1 && !PenStyleLocked && AStyle >= psSolid && AStyle <= psInsideFrame)
    PenStyle = static_cast<uint8_t>(AStyle);
  if (AColor != clNone)
    PenColor = AColor;

  // The pen is made where it is kept, a field at a time, and handed on from
  // there (the canvas reads it a field at a time too). Made on the stack and
  // copied whole afterwards, it was read back by one wide load over the
  // narrow stores just made, which cannot be served from them and waits
  // until every store before it has reached the cache.
  PenHandle.Color = ColorToRGB(PenColor);
  PenHandle.Width = std::max(width, 0);
  PenHandle.Style = static_cast<TPenStyle>(PenStyle);
  // XOR lines and thin lines use a simple pen; wide lines a geometric pen with
  // square ends and bevel joins.
  PenHandle.Geometric = !(PenMode == pmXor || PenWidth < 2);
  Canvas->SetPen(PenHandle);
}

void TVRDrawEngine::SetPenMode(uint8_t AMode)
{
  // Only the sixteen pen modes have a raster operation.
  if (AMode >= kPenModeRop.size())
    return;
  PenMode = AMode;
  Canvas->SetRop2(kPenModeRop[AMode]);
}

void TVRDrawEngine::SetBrush(TColor AColor, int32_t AStyle)
{
  if (AColor == clNone && AStyle == -1)
    return;
  const TCanvasBrush& now = Canvas->GetBrush();
  const TColor color = AColor != clNone ? AColor : now.Color;
  if (AStyle != -1 && AStyle >= bsSolid && AStyle <= bsDiagCross) {
    // A style drops the pattern: the brush is made without copying it
    // (markers set a solid brush thousands of times).
    Canvas->SetBrush(TCanvasBrush{color, static_cast<TBrushStyle>(AStyle), QImage()});
    return;
  }
  TCanvasBrush brush = now;
  brush.Color = color;
  Canvas->SetBrush(brush);
}

void TVRDrawEngine::SetPenWidthScale(double AScale)
{
  PenWidthScale = AScale;
}

void TVRDrawEngine::LockPenStyle(int32_t AStyle)
{
  SetPen(0, AStyle, clNone);
  PenStyleLocked = true;
}

void TVRDrawEngine::UnlockPenStyle()
{
  LockedPenStyle = PenStyle;
  PenStyleLocked = false;
}

void TVRDrawEngine::SuspendPenStyleLock()
{
  SavedPenStyleLock = PenStyleLocked;
  UnlockPenStyle();
}

void TVRDrawEngine::ResumePenStyleLock()
{
  if (SavedPenStyleLock)
    LockPenStyle(LockedPenStyle);
  else
    UnlockPenStyle();
  SavedPenStyleLock = false;
}
