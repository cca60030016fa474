#pragma once
// The render engine through which every figure, plan, network and sheet is
// drawn. It is bound to one canvas at a time and keeps the pen, brush and
// raster-operation state that its drawing operations share. Drawing
// operations take world coordinates (drawing units) unless their name says
// Device; four conversion callbacks set by the owner turn world values into
// device pixels, so the engine knows nothing of zoom, scroll or projection.
//
// The engine is split over several sources by concern:
//   TVRDrawEngine.cpp        state, binding, conversions, device-context operations
//   TVRDrawEngineStyle.cpp   pens, brushes, raster operations, pen-style lock
// Further drawing operations (lines and shapes, fills, text, pictures, row
// ends, curves, graphs, dimensions, markup text) live in their own sources
// and are declared in the marked sections below.
//
// Region arguments follow one rule (see TRegionHandle): a handle holding 0
// receives a new region that the caller owns; 1 (or a region already held)
// means no region is wanted and the handle is left as it was.

#include <QImage>
#include <QStringList>
#include <functional>
#include <memory>

#include "cad/foundation/VRTypes.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/Region.h"

class TVRDrawEngine;

/// World point to device point (or back), in place; Z is an input of isometric projection.
using TPointConvertEvent = std::function<void(double& X, double& Y, double& Z)>;
/// World length to device length (or back), in place.
using TLengthConvertEvent = std::function<void(double& L)>;
/// Fired by a view when it has made its engine: the handler may replace the
/// engine by its own subclass (the old one is freed when replaced).
using TDEngineCreateEvent = std::function<void(TObject* Sender, std::unique_ptr<TVRDrawEngine>& Engine)>;

/// The stateful renderer bound to a canvas; a product engine derives from it.
class TVRDrawEngine {
public:
  /// Unbound: draws on a placeholder canvas of its own until SetCanvas.
  TVRDrawEngine();
  virtual ~TVRDrawEngine();
  TVRDrawEngine(const TVRDrawEngine&) = delete;
  TVRDrawEngine& operator=(const TVRDrawEngine&) = delete;

  // =========================================================================
  // Binding and state
  // =========================================================================

  /// Binds the engine to a canvas (not owned) and clears the pen-style lock.
  /// The current pen is not selected into the new canvas.
  void SetCanvas(TCanvas* ACanvas);
  TCanvas* GetCanvas() const { return Canvas; }
  /// The whole binding of a view in one call, in the order the view passes it:
  /// SetCanvas, then the four callbacks, Printing, BackgroundBitmap and Isometric.
  void Bind(TCanvas* ACanvas, bool APrinting, const QImage* ABackgroundBitmap,
            TLengthConvertEvent ADeviceToWorldLen, TLengthConvertEvent AWorldToDeviceLen,
            TPointConvertEvent ADeviceToWorld, TPointConvertEvent AWorldToDevice, bool AIsometric);

  // Set by the owner when it binds the engine; an unset callback is identity.
  TPointConvertEvent OnWorldToDevice;
  TLengthConvertEvent OnWorldToDeviceLen;
  TPointConvertEvent OnDeviceToWorld;
  TLengthConvertEvent OnDeviceToWorldLen;
  /// The page picture under a print (transparent pictures are laid over it); not owned.
  const QImage* BackgroundBitmap = nullptr;
  /// True while the engine draws to a printer canvas.
  bool Printing = false;
  /// The owner's isometric-view flag, kept for derived engines.
  bool Isometric = false;
  /// The view's clip region of its drawing area; not owned, nullptr when none.
  const TRegion* ClipRegion = nullptr;
  /// Scratch image for printing transparent pictures.
  QImage WorkBitmap;

  // Pen state (read-only outside the pen operations).
  TColor GetPenColor() const { return PenColor; }
  int32_t GetPenWidth() const { return PenWidth; }
  uint8_t GetPenStyle() const { return PenStyle; }
  uint8_t GetPenMode() const { return PenMode; }
  double GetPenWidthScale() const { return PenWidthScale; }
  bool IsPenStyleLocked() const { return PenStyleLocked; }
  /// The pen last made and selected.
  const TCanvasPen& GetPenHandle() const { return PenHandle; }

  // =========================================================================
  // Conversions (each passes the value through when its callback is unset)
  // =========================================================================

  void WorldToDevice(double& X, double& Y, double& Z) const;
  void WorldToDeviceLen(double& L) const;
  void DeviceToWorld(double& X, double& Y, double& Z) const;
  void DeviceToWorldLen(double& L) const;

  /// Device point of a world point (X, Y and Z converted), each coordinate
  /// rounded half away from zero: the rule for points handed to the canvas.
  TPoint WorldToDevicePoint(const TDoublePoint& P) const;
  /// Device point of bare world X and Y (Z = 0), rounded half away from zero.
  TPoint WorldToDevicePointXY(double X, double Y) const;
  /// Device length of a world length, unrounded.
  double DeviceLength(double L) const;
  /// World length of a device length, unrounded.
  double WorldLength(double L) const;

  // =========================================================================
  // Device-context operations (no conversion)
  // =========================================================================

  void BeginPath();
  void EndPath();
  /// The closed path as a region; the caller owns it.
  TRegion PathToRegion();
  /// Intersects the clip region with the closed path.
  void ClipToPath();
  void ResetClip();
  void SaveDC();
  void RestoreDC();
  void SetAlternateFill();
  void SetWindingFill();
  /// Rectangle region of the device corners, each rounded; the caller owns it.
  TRegion CreateDeviceRectRegion(double X1, double Y1, double X2, double Y2);

  // =========================================================================
  // Pens, brushes and raster operations (TVRDrawEngineStyle.cpp)
  // =========================================================================

  /// Makes and selects the pen: AWidth 0 keeps the width, AStyle -1 the
  /// style, AColor clNone the colour. Width 1 or XOR mode make a simple pen,
  /// otherwise a geometric one with square caps and bevel joins.
  void SetPen(int32_t AWidth, int32_t AStyle, TColor AColor);
  /// The pen mode (TPenMode) and with it the canvas raster operation.
  void SetPenMode(uint8_t AMode);
  /// Canvas brush colour unless clNone, brush style unless -1.
  void SetBrush(TColor AColor, int32_t AStyle);
  /// Factor for pen widths (printing); takes effect at the next SetPen.
  void SetPenWidthScale(double AScale);
  /// Sets the style and keeps it through later SetPen calls until unlocked.
  void LockPenStyle(int32_t AStyle);
  void UnlockPenStyle();
  /// Remembers the lock and unlocks, for a stretch drawn in its own styles.
  void SuspendPenStyleLock();
  /// Puts back exactly what SuspendPenStyleLock found.
  void ResumePenStyleLock();
  /// The raster operation of a pen mode (TPenMode ordinal 0-15).
  static TRop2 PenModeToRop2(uint8_t AMode);

  // =========================================================================
  // Pen moves (TVRDrawEngine.cpp)
  // =========================================================================

  /// Canvas pen to the device point of P.
  void MoveTo(const TDoublePoint& P);
  /// Line from the canvas pen position to the device point of P.
  void LineTo(const TDoublePoint& P);
  /// Canvas pen to (Round X, Round Y).
  void MoveToDevice(double X, double Y);
  /// Line to (Round X, Round Y).
  void LineToDevice(double X, double Y);

  // =========================================================================
  // Lines, shapes, markers and regions
  // =========================================================================

  // =========================================================================
  // Fills, gradients and patterns
  // =========================================================================

  // =========================================================================
  // Text and markup text
  // =========================================================================
  // (TVRDrawEngineText.cpp) Heights, character widths and spacings are world
  // lengths; text whose height comes to less than 4 pixels is not drawn. A
  // world angle A turns text by the escapement -A * 1800 / pi tenths of a
  // degree (SelectTextFont: +A). Text is drawn over a clear background.

  /// Canvas font settings that SelectTextFont replaced, for RestoreTextFont.
  struct TSavedTextFont {
    TFont Font;
    int32_t CharExtra = 0;
    bool BkTransparent = true;
  };

  /// Text with its top-left at P in Font (name, colour, style) at the world
  /// height, character width (0 keeps the face's own) and spacing (0 none);
  /// C2 and C3 are not used. Out: the drawn extent in pixels (width less the
  /// spacing), both 0 when skipped.
  void DrawTextAt(const TDoublePoint& P, const TDoublePoint& C2, const TDoublePoint& C3, double Angle,
                  const QString& Text, const TFont& Font, double Height, double CharWidth, double Spacing,
                  int32_t& TextHeight, int32_t& TextWidth);
  /// DrawTextAt anchored at C1 with a temporary font of FontName and Color (C2-C4 not used).
  void DrawTextInQuad(const TDoublePoint& C1, const TDoublePoint& C2, const TDoublePoint& C3, const TDoublePoint& C4,
                      double Angle, const QString& Text, const QString& FontName, TColor Color, double Height,
                      double CharWidth, double Spacing, int32_t& TextHeight, int32_t& TextWidth);
  /// Text centred on a world point at the angle, never upside down.
  void DrawRotatedText(const TDoublePoint& Centre, TColor Color, const QString& Text, const QString& FontName,
                       double Height, double Angle);
  /// Text centred on a pixel point at the angle (height a world length).
  void DrawRotatedTextDevice(const TPoint& P, TColor Color, const QString& Text, const QString& FontName,
                             double Height, double Angle);
  /// Text anchored at a pixel point with a temporary font, no width or spacing (C3, C4 not used).
  void DrawDeviceTextRotated(const TPoint& P, const TPoint& C3, const TPoint& C4, double Angle, const QString& Text,
                             const QString& FontName, TColor Color, double Height);
  /// Horizontal text centred on the device point of P.
  void DrawCenteredText(const TDoublePoint& P, TColor Color, const QString& Text, const QString& FontName,
                        double Height);
  /// Label beside a segment: 3 world units to its left, centred, along it.
  void DrawSegmentLabel(const TDoublePoint& P1, const TDoublePoint& P2, const QString& Text, const QString& FontName,
                        TColor Color, double Height);
  /// Sets the canvas font so that Text fills the box P1 (origin), P2 (end of
  /// the base line), P4 (above P1); P3 not used. Out: the character width and
  /// height in world units. The font and spacing stay set for the caller.
  void FitTextToBox(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3, const TDoublePoint& P4,
                    const QString& Text, const TFont& Font, double Spacing, double& CharWidth, double& Height);
  /// World width (less the spacing) and height of Text; left as they were
  /// when the height comes to less than 4 pixels. Nothing is drawn.
  void MeasureText(double& TextWidth, double& TextHeight, const QString& Text, const TFont& Font, double Height,
                   double CharWidth, double Spacing);
  /// Makes the canvas font from the arguments (no 4-pixel test) and answers
  /// what it replaced; the caller draws and then calls RestoreTextFont.
  TSavedTextFont SelectTextFont(const QString& FontName, TFontStyles Style, double Height, double CharWidth,
                                double Spacing, double Angle, uint8_t Charset, TColor Color);
  void RestoreTextFont(const TSavedTextFont& Saved);
  /// Word-wrapped text in the turned box C1-C3 (C2 along the base line from
  /// C1) in the canvas's current font. VAlign 0 middle, 2 bottom, else top;
  /// HAlign 0 centred, 2 right, else left.
  void DrawTextInBox(const TDoublePoint& C1, const TDoublePoint& C2, const TDoublePoint& C3, const TDoublePoint& C4,
                     const QString& Text, uint8_t VAlign, uint8_t HAlign);
  /// XorTextOut at the device point of P (Size in points): drawn twice, it is gone.
  void DrawXorText(const TDoublePoint& P, TColor Color, const QString& Text, const QString& FontName, int32_t Size);
  /// DrawMarkupText at the device point of P + (OffsetX, OffsetY) with the
  /// world height in pixels; out the drawn extent in world units.
  void DrawMarkupLines(const TDoublePoint& P, const QStringList& Lines, const QString& FontName, TFontStyles Style,
                       TColor Color, double Height, TRegionHandle& Region, double& TextWidth, double& TextHeight,
                       double OffsetX, double OffsetY);
  /// Draws and measures markup lines in device pixels on Canvas (the engine's
  /// own when nullptr), top-left at Point. Size in points when above 0, else
  /// Height in pixels. A region of the extent is made when Region holds 0.
  /// Out: the extent in pixels.
  void DrawMarkupText(const TPoint& Point, const QStringList& Lines, const QString& FontName, TFontStyles Style,
                      TColor Color, int32_t Size, int32_t Height, int32_t OffsetX, int32_t OffsetY,
                      TRegionHandle& Region, int32_t& TextWidth, int32_t& TextHeight, TCanvas* OnCanvas);

  // =========================================================================
  // Pictures, metafiles, rich text
  // =========================================================================

  // =========================================================================
  // Row ends, curves and Bezier paths, math graphs, dimensions
  // =========================================================================

protected:
  /// The canvas drawn on: the bound one, or the placeholder.
  TCanvas* Canvas = nullptr;
  bool PenStyleLocked = false;
  bool SavedPenStyleLock = false;
  uint8_t LockedPenStyle = 0;
  TCanvasPen PenHandle;
  TColor PenColor = clBlack;
  int32_t PenWidth = 1;
  uint8_t PenStyle = psSolid;
  uint8_t PenMode = pmCopy;
  double PenWidthScale = 1.0;

private:
  QImage fPlaceholderImage;
  std::unique_ptr<TCanvas> fPlaceholder;
};

/// Pen-width scale for printing a page: the printer's pixels per millimetre
/// (PixelsPerInch / 25.4) times the print scale times 0.25, so that widths
/// given in screen pixels keep their look on paper.
double PrintPenWidthScale(int32_t PixelsPerInch, double PrintScale);

/// Makes a view's engine: the default engine, offered to OnCreated, which may
/// put its own subclass in its place. Never answers nullptr (a handler that
/// clears the engine gets the default one back).
std::unique_ptr<TVRDrawEngine> CreateDrawEngine(TObject* Sender, const TDEngineCreateEvent& OnCreated);
