#pragma once
// The drawing surface of the whole program: a device context in the manner of
// the platform's graphics interface (pens, brushes, pen raster operations,
// paths, regions, clipping, world transforms, fonts and text), drawn in device
// pixels. TPainterCanvas paints with QPainter on a QImage or on any other
// paint device (a printer, a PDF writer); TRecordingCanvas (RecordingCanvas.h)
// also logs every call for tests.
//
// Pixel rules (those of the platform's device contexts, which figures and
// their hit regions rely on):
// - LineTo draws from the pen position up to, but not including, the end
//   point; so does every segment of Polyline and PolyBezier's last point.
// - Rectangle and Ellipse (L, T, R, B) stay inside L <= x < R, T <= y < B.
// - Polygon fills the pixels whose centre lies inside and outlines the edges.
// - Raster operations other than copy (XOR above all) need a raster device
//   (a QImage); elsewhere they draw as copy, and R2_NOP draws nothing.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QPainterPath>
#include <QString>
#include <QTransform>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "cad/foundation/VRTypes.h"
#include "platform/Colors.h"
#include "platform/Region.h"

class QPainter;
class QPaintDevice;

/// Pen styles (ordinals stored in figure records).
enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
/// Brush styles (ordinals stored in figure records).
enum TBrushStyle : uint8_t { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
/// Pen modes; the engine turns them into raster operations through a fixed table.
enum TPenMode : uint8_t {
  pmBlack,
  pmWhite,
  pmNop,
  pmNot,
  pmCopy,
  pmNotCopy,
  pmMergePenNot,
  pmMaskPenNot,
  pmMergeNotPen,
  pmMaskNotPen,
  pmMerge,
  pmNotMerge,
  pmMask,
  pmNotMask,
  pmXor,
  pmNotXor
};
/// Pen raster operations by their platform codes (1-16): how pen and brush
/// pixels (S) combine with the pixels already there (D).
enum TRop2 : uint8_t {
  R2_BLACK = 1,     // 0
  R2_NOTMERGEPEN,   // ~(S | D)
  R2_MASKNOTPEN,    // ~S & D
  R2_NOTCOPYPEN,    // ~S
  R2_MASKPENNOT,    // S & ~D
  R2_NOT,           // ~D
  R2_XORPEN,        // S ^ D
  R2_NOTMASKPEN,    // ~(S & D)
  R2_MASKPEN,       // S & D
  R2_NOTXORPEN,     // ~(S ^ D)
  R2_NOP,           // D
  R2_MERGENOTPEN,   // ~S | D
  R2_COPYPEN,       // S
  R2_MERGEPENNOT,   // S | ~D
  R2_MERGEPEN,      // S | D
  R2_WHITE          // 1
};

/// How an image combines with the pixels under it (the platform's copy modes).
enum TRop3 : uint8_t {
  rop3SrcCopy,    // S
  rop3SrcInvert,  // S ^ D
  rop3SrcAnd,     // S & D
  rop3SrcPaint    // S | D
};

/// Font style flags.
enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

/// Text layout flags of TCanvas::DrawText (the platform's values).
enum TDrawTextFlag : uint32_t {
  DT_LEFT = 0x0,
  DT_CENTER = 0x1,
  DT_RIGHT = 0x2,
  DT_VCENTER = 0x4,
  DT_BOTTOM = 0x8,
  DT_WORDBREAK = 0x10,
  DT_SINGLELINE = 0x20,
  DT_NOCLIP = 0x100,
  DT_CALCRECT = 0x400,
  DT_NOPREFIX = 0x800
};

/// A pen as the canvas draws with it. A simple pen draws lines of its width
/// (1 pixel and thinner: exact one-pixel lines); a geometric pen has square
/// end caps and bevel joins and dashes that scale with its width.
struct TCanvasPen {
  TColor Color = clBlack;  ///< $BBGGRR (already resolved by ColorToRGB)
  int32_t Width = 1;       ///< pixels; 0 and 1 both mean one pixel
  TPenStyle Style = psSolid;
  bool Geometric = false;
  friend bool operator==(const TCanvasPen&, const TCanvasPen&) = default;
};

/// A brush: solid, clear or hatched in its colour, or a pattern image when
/// Pattern is not null (then Style and Color are not used for filling).
struct TCanvasBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
  QImage Pattern;
};

/// A font as the canvas draws with it.
struct TFont {
  QString Name = QStringLiteral("Arial");
  /// > 0: cell height in pixels (ascent + descent); < 0: character height
  /// (cell less internal leading); 0: 13-pixel cells.
  int32_t Height = 0;
  /// Average character width in pixels; 0 keeps the face's own proportions.
  int32_t Width = 0;
  /// Text direction in tenths of a degree, counter-clockwise.
  int32_t Escapement = 0;
  TFontStyles Style = 0;
  uint8_t Charset = 1;
  TColor Color = clBlack;
  friend bool operator==(const TFont&, const TFont&) = default;
};

/// Measures of the current font, in pixels.
struct TTextMetric {
  int32_t Height = 0;
  int32_t Ascent = 0;
  int32_t Descent = 0;
  int32_t InternalLeading = 0;
  int32_t ExternalLeading = 0;
  int32_t AveCharWidth = 0;
  int32_t MaxCharWidth = 0;
};

struct TSize {
  int32_t cx = 0;
  int32_t cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

/// A world transform: device x = eM11·x + eM21·y + eDx, device y = eM12·x + eM22·y + eDy.
struct TCanvasTransform {
  double eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1, eDx = 0, eDy = 0;
  friend bool operator==(const TCanvasTransform&, const TCanvasTransform&) = default;
};

/// The drawing surface: device-context state and drawing calls in device pixels.
class TCanvas {
public:
  virtual ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  // --- pen, brush, raster operation, fill mode --------------------------------
  virtual void SetPen(const TCanvasPen& Pen) = 0;
  const TCanvasPen& GetPen() const { return fPen; }
  virtual void SetBrush(const TCanvasBrush& Brush) = 0;
  const TCanvasBrush& GetBrush() const { return fBrush; }
  /// Brush colour only (the style and pattern stay).
  void SetBrushColor(TColor Color);
  /// Brush style only; drops a pattern.
  void SetBrushStyle(TBrushStyle Style);
  virtual void SetRop2(TRop2 Rop) = 0;
  TRop2 GetRop2() const { return fRop2; }
  virtual void SetPolyFillMode(TRegionFill Mode) = 0;
  TRegionFill GetPolyFillMode() const { return fFillMode; }

  // --- lines and shapes --------------------------------------------------------
  virtual void MoveTo(int32_t X, int32_t Y) = 0;
  /// Line from the pen position to (X, Y), end pixel excluded; the pen moves there.
  virtual void LineTo(int32_t X, int32_t Y) = 0;
  TPoint GetPenPos() const { return fPenPos; }
  /// Open polyline (the last point's pixel excluded); the pen position stays.
  virtual void Polyline(const TPoint* Points, size_t Count) = 0;
  /// Closed polygon, filled with the brush under the fill mode and outlined with the pen.
  virtual void Polygon(const TPoint* Points, size_t Count) = 0;
  /// Cubic pieces: Count = 3n + 1 points.
  virtual void PolyBezier(const TPoint* Points, size_t Count) = 0;
  /// Cubic pieces from the pen position: Count = 3n points; the pen moves to the last.
  virtual void PolyBezierTo(const TPoint* Points, size_t Count) = 0;
  virtual void Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) = 0;
  virtual void Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) = 0;
  /// Fills the rectangle (right and bottom excluded) with the brush, no outline.
  virtual void FillRect(const TRect& R) = 0;
  /// Fills the region with the brush.
  virtual void FillRegion(const TRegion& Region) = 0;
  virtual void SetPixel(int32_t X, int32_t Y, TColor Color) = 0;

  // --- paths ----------------------------------------------------------------------
  /// Opens a path: until EndPath the lines, shapes and text go into it instead of onto the surface.
  virtual void BeginPath() = 0;
  virtual void EndPath() = 0;
  virtual void CloseFigure() = 0;
  virtual void AbortPath() = 0;
  bool PathOpen() const { return fPathOpen; }
  /// Stroke, fill or both, with the pen and brush; each uses up the closed path.
  virtual void StrokePath() = 0;
  virtual void FillPath() = 0;
  virtual void StrokeAndFillPath() = 0;
  /// Combines the clip region with the closed path (rcAnd: intersect; rcCopy: replace) and uses it up.
  virtual void SelectClipPath(TRegionCombine Mode) = 0;
  /// The closed path as a region (under the fill mode); uses up the path.
  virtual TRegion PathToRegion() = 0;
  /// The closed path in device pixels (not used up).
  const QPainterPath& GetPath() const
  {
    if (fPathHeld)
      const_cast<TCanvas*>(this)->PutHeldPath();
    return fPath;
  }
  /// The path holds one ellipse and nothing else, not built yet (a painter
  /// canvas holds it back until the path is read, see TPainterCanvas::Ellipse):
  /// its box, the path being TPainterCanvas::EllipseOutline of it.
  virtual bool HeldEllipse(QRectF&) const { return false; }

  // --- clipping ------------------------------------------------------------------------
  /// The region becomes the clip region; nullptr removes clipping.
  virtual void SelectClipRegion(const TRegion* Region) = 0;
  /// Combines the clip region with a region.
  virtual void ExtSelectClipRegion(const TRegion& Region, TRegionCombine Mode) = 0;
  bool HasClip() const { return fHasClip; }
  /// The clip region in device pixels (meaningful when HasClip).
  const TRegion& GetClipRegion() const { return fClip; }
  /// The clip region's bounds, or the whole surface without clipping.
  TRect GetClipBox() const;

  // --- saved states and world transform ---------------------------------------------------
  /// Saves pen, brush, raster operation, fill mode, font, clip and transform; returns the depth.
  virtual int SaveDC() = 0;
  /// Restores the most recently saved state; false when none is saved.
  virtual bool RestoreDC() = 0;
  virtual void SetWorldTransform(const TCanvasTransform& Transform) = 0;
  /// Identity transform (and the compatible graphics mode).
  virtual void ResetWorldTransform() = 0;
  const TCanvasTransform& GetWorldTransform() const { return fTransform; }

  // --- fonts and text ------------------------------------------------------------------------
  virtual void SetFont(const TFont& Font) = 0;
  const TFont& GetFont() const { return fFont; }
  /// Extra pixels after every character.
  virtual void SetTextCharacterExtra(int32_t Extra) = 0;
  int32_t GetTextCharacterExtra() const { return fCharExtra; }
  /// Text background: transparent (the default) or opaque in the colour of SetBkColor.
  virtual void SetBkMode(bool Transparent) = 0;
  bool GetBkTransparent() const { return fBkTransparent; }
  virtual void SetBkColor(TColor Color) = 0;
  TColor GetBkColor() const { return fBkColor; }
  /// Text with its top-left corner at (X, Y), turned about it by the font's escapement.
  virtual void TextOut(int32_t X, int32_t Y, const QString& Text) = 0;
  /// Size of the text in the current font (character extra included).
  virtual TSize TextExtent(const QString& Text) = 0;
  virtual TTextMetric GetTextMetrics() = 0;
  /// Text laid out in R by Flags; with DT_CALCRECT only measures and widens/heightens R. Returns the text height.
  virtual int32_t DrawText(const QString& Text, TRect& R, uint32_t Flags) = 0;

  // --- images ------------------------------------------------------------------------------------
  /// The image stretched into Dest (reversed sides mirror it); with Transparent the
  /// colour of its bottom-left pixel is left out.
  virtual void StretchDraw(const TRect& Dest, const QImage& Image, bool Transparent) = 0;
  /// The part Source of the image stretched into Dest.
  virtual void StretchDrawPart(const TRect& Dest, const QImage& Image, const TRect& Source) = 0;
  /// The image unscaled with its top-left at (X, Y), combined by Rop.
  virtual void BitBlt(int32_t X, int32_t Y, const QImage& Image, TRop3 Rop) = 0;

  // --- the device ------------------------------------------------------------------------------------
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  /// Pixels per inch across and down.
  virtual int32_t DpiX() const = 0;
  virtual int32_t DpiY() const = 0;
  /// True when raster operations other than copy work (a raster image).
  virtual bool SupportsRasterOps() const = 0;
  /// The painter behind the canvas, for platform renderers (metafile playback,
  /// rich text) that need one; nullptr when there is none.
  virtual QPainter* NativePainter() = 0;

protected:
  TCanvas() = default;

  TCanvasPen fPen;
  TCanvasBrush fBrush;
  TRop2 fRop2 = R2_COPYPEN;
  TRegionFill fFillMode = rfAlternate;
  TPoint fPenPos;
  bool fPathOpen = false;
  QPainterPath fPath;
  // Part of the path is held back by the canvas: PutHeldPath puts it into fPath.
  bool fPathHeld = false;
  virtual void PutHeldPath() {}
  bool fHasClip = false;
  TRegion fClip;
  TCanvasTransform fTransform;
  TFont fFont;
  int32_t fCharExtra = 0;
  bool fBkTransparent = true;
  TColor fBkColor = clWhite;
};

struct TGripPixels;

/// The canvas over QPainter, on a QImage (every raster operation) or on any
/// paint device such as a printer (raster operations draw as copy).

class TPainterCanvas : public TCanvas {
public:
  /// Paints on the image, which must outlive the canvas.
  explicit TPainterCanvas(QImage* Image);
  /// Paints on a device (a printer, a PDF writer), which must outlive the canvas.
  explicit TPainterCanvas(QPaintDevice* Device);
  ~TPainterCanvas() override;

  void SetPen(const TCanvasPen& Pen) override;
  void SetBrush(const TCanvasBrush& Brush) override;
  void SetRop2(TRop2 Rop) override;
  void SetPolyFillMode(TRegionFill Mode) override;
  void MoveTo(int32_t X, int32_t Y) override;
  void LineTo(int32_t X, int32_t Y) override;
  void Polyline(const TPoint* Points, size_t Count) override;
  void Polygon(const TPoint* Points, size_t Count) override;
  void PolyBezier(const TPoint* Points, size_t Count) override;
  void PolyBezierTo(const TPoint* Points, size_t Count) override;
  void Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override;
  void Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override;
  void FillRect(const TRect& R) override;
  void FillRegion(const TRegion& Region) override;
  void SetPixel(int32_t X, int32_t Y, TColor Color) override;
  void BeginPath() override;
  void EndPath() override;
  void CloseFigure() override;
  void AbortPath() override;
  void StrokePath() override;
  void FillPath() override;
  void StrokeAndFillPath() override;
  void SelectClipPath(TRegionCombine Mode) override;
  TRegion PathToRegion() override;
  void SelectClipRegion(const TRegion* Region) override;
  void ExtSelectClipRegion(const TRegion& Region, TRegionCombine Mode) override;
  int SaveDC() override;
  bool RestoreDC() override;
  void SetWorldTransform(const TCanvasTransform& Transform) override;
  void ResetWorldTransform() override;
  void SetFont(const TFont& Font) override;
  void SetTextCharacterExtra(int32_t Extra) override;
  void SetBkMode(bool Transparent) override;
  void SetBkColor(TColor Color) override;
  void TextOut(int32_t X, int32_t Y, const QString& Text) override;
  TSize TextExtent(const QString& Text) override;
  TTextMetric GetTextMetrics() override;
  int32_t DrawText(const QString& Text, TRect& R, uint32_t Flags) override;
  void StretchDraw(const TRect& Dest, const QImage& Image, bool Transparent) override;
  void StretchDrawPart(const TRect& Dest, const QImage& Image, const TRect& Source) override;
  void BitBlt(int32_t X, int32_t Y, const QImage& Image, TRop3 Rop) override;
  int32_t Width() const override;
  int32_t Height() const override;
  int32_t DpiX() const override;
  int32_t DpiY() const override;
  bool SupportsRasterOps() const override { return fRaster; }
  QPainter* NativePainter() override;

  /// Strokes the open run of straight lines through Points (Count >= 2, no
  /// path open) as BeginPath, MoveTo to the first, LineTo to each next,
  /// EndPath and StrokePath would, and leaves the canvas as they leave it.
  /// Figures reach it through canvas_line::Stroke (platform/CanvasLine.h).
  void StrokeRun(const TPoint* Points, size_t Count);

  /// Where grip markers may be set straight into the image and with which
  /// pixels (platform/CanvasGrip.h), as a box (Rectangle), a one-pixel line
  /// (MoveTo, LineTo) or a small ellipse (Ellipse) drawn under the present
  /// pen, brush and mix would be. True when any of the three may be set;
  /// then the canvas's mark is forgotten as a drawing call forgets it. The
  /// answer stays true for markers drawn under that pen, brush and mix, also
  /// after other markers were drawn under other ones, until the clip, the
  /// transform, an open path, a handed-out painter or the image changes.
  bool GripPixels(TGripPixels& Out);

  bool HeldEllipse(QRectF& Box) const override;
  /// The path BeginPath and Ellipse with the box Box (normalised, not empty)
  /// leave open without a world transform, under the odd-even rule.
  static QPainterPath EllipseOutline(const QRectF& Box);

private:
  void PutHeldPath() override;
  // A path held back goes into fPath before it is read or added to.
  void SettlePath()
  {
    if (fPathHeld)
      PutHeldPath();
  }
  // Forgets a path held back (the path is emptied).
  void DropHeldPath();
  // The state changes themselves, shared by the public calls and RestoreDC
  // (so that restoring is not mistaken for new calls by a derived canvas).
  void ApplyPen(const TCanvasPen& Pen);
  void ApplyBrush(const TCanvasBrush& Brush);
  /// Puts the pen or brush last set on the painter before it paints with it.
  void SyncPen();
  void SyncBrush();
  void CombineClip(const TRegion& Region, TRegionCombine Mode);
  void ThinLine(QPoint A, QPoint B, const QRect& Visible);
  void ThinLines(const TPoint* Points, size_t Count);
  QRect VisibleBox() const;
  void PutPixels();

  struct Impl;
  std::unique_ptr<Impl> d;
  bool fRaster = false;
};
