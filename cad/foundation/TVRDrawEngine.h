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
/// A line pattern drawn along paths (declared with the figures' line patterns).
class TMetafile;
class TPattern;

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
  // (TVRDrawEngineShapes.cpp) Operations with pen and brush arguments set
  // them first and leave them set; the others draw with the current ones.
  // World lengths (radii, rectangle sizes) are converted; marker sizes and
  // half-widths are pixels. Regions are made with the alternate fill rule.

  /// Round (halves to even) saturated into the range of device pixels.
  static int32_t DeviceCoord(double V);

  /// MoveTo(P1), LineTo(P2).
  void DrawLine(const TDoublePoint& P1, const TDoublePoint& P2);
  /// SetPen(Width, PenStyle, Color), clear brush, line (X1, Y1)-(X2, Y2).
  void DrawLineXY(TColor Color, int32_t Width, double X1, double Y1, double X2, double Y2, int32_t PenStyle);
  /// The segment stroke by stroke in the current pen: dashes of 2 world units
  /// with gaps of 0.75, a dash first; the dash or gap reaching P2 ends there.
  void DrawDashedLine(const TDoublePoint& P1, const TDoublePoint& P2);
  /// Open polyline through the device points.
  void DrawPolyline(const TDoublePointArr& Points);
  /// Device points rounded, then DrawDevicePolygon.
  void DrawPolygon(const TDoublePointArr& Points, TRegionHandle& Region);
  /// Filled: DrawPolygon without region; else DrawPolyline.
  void DrawPointList(const TDoublePointArr& Points, bool Filled);
  /// Closed polygon with the first point repeated at the end (n + 1
  /// vertices) in the current pen and brush; the region of the same vertices.
  void DrawDevicePolygon(const TPoint* Points, size_t Count, TRegionHandle& Region);
  void DrawDevicePolygon(const TPointArr& Points, TRegionHandle& Region);
  void DrawDevicePolyline(const TPointArr& Points);
  /// Sets brush and pen, then DrawPolygon; a Pattern (not null) is the
  /// brush for this call only, the canvas's brush is put back afterwards.
  void DrawStyledPolygon(const TDoublePointArr& Points, TColor PenColor, int32_t PenWidth, int32_t PenStyle,
                         TColor BrushColor, int32_t BrushStyle, TRegionHandle& Region, const QImage* Pattern);
  /// DrawStyledPolygon of the corners drawn P4, P3, P2, P1, no pattern.
  void DrawQuad(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3, const TDoublePoint& P4,
                TColor PenColor, int32_t PenWidth, int32_t PenStyle, TColor BrushColor, int32_t BrushStyle,
                TRegionHandle& Region);
  /// DrawQuad under its second name (wall and cascade drawing).
  void DrawQuad2(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3, const TDoublePoint& P4,
                 TColor PenColor, int32_t PenWidth, int32_t PenStyle, TColor BrushColor, int32_t BrushStyle,
                 TRegionHandle& Region);
  /// DrawQuad of the axis-parallel rectangle with opposite corners P1, P2, no region.
  void DrawRect(const TDoublePoint& P1, const TDoublePoint& P2, TColor PenColor, int32_t PenWidth, int32_t PenStyle,
                TColor BrushColor, int32_t BrushStyle);
  /// DrawQuad of (X1, Y1), (X2, Y1), (X2, Y2), (X1, Y2), no region.
  void DrawRectXY(TColor PenColor, int32_t PenWidth, double X1, double Y1, double X2, double Y2, int32_t PenStyle,
                  TColor BrushColor, int32_t BrushStyle);
  /// Device rectangle from the device point of P (top-left), the world Width
  /// and Height converted and rounded; the region is exactly that rectangle.
  void DrawRectAt(const TDoublePoint& P, TColor PenColor, double Width, double Height, int32_t PenWidth,
                  int32_t PenStyle, TColor BrushColor, int32_t BrushStyle, TRegionHandle& Region);
  /// Rectangle of the rounded device corners, current pen and brush.
  void DrawDeviceRectangle(double X1, double Y1, double X2, double Y2);

  /// Circle of the world radius about the centre; region: the ellipse region
  /// of the same box. With Hatch and a real region in Region after the call,
  /// 45-degree hatch lines 1.2 world units apart clipped to that region (the
  /// canvas's clip region is kept).
  void DrawCircleRgn(const TDoublePoint& Centre, TColor PenColor, double Radius, int32_t PenWidth, int32_t PenStyle,
                     TColor BrushColor, int32_t BrushStyle, TRegionHandle& Region, bool Hatch);
  /// DrawCircleRgn at (X, Y, 0).
  void DrawCircleXY(TColor PenColor, int32_t PenWidth, double X, double Y, double Radius, int32_t PenStyle,
                    TColor BrushColor, int32_t BrushStyle, TRegionHandle& Region, bool Hatch);
  /// Circle in the current pen and brush, no region.
  void DrawCircle(const TDoublePoint& Centre, double Radius);
  /// Circle of the box (X - R, Y - R, X + R, Y + R) in pixels; region of the same box.
  void DrawDeviceCircle(int32_t X, int32_t Y, int32_t Radius, TColor PenColor, int32_t PenWidth, int32_t PenStyle,
                        TColor BrushColor, int32_t BrushStyle, TRegionHandle& Region);
  /// Ellipse in the rounded device box, current pen and brush.
  void DrawDeviceEllipseRect(double X1, double Y1, double X2, double Y2);
  /// Ellipse of the box one pixel around the device point, current pen and brush.
  void DrawDot(const TDoublePoint& P);
  /// SetPen(1, psSolid, Color), solid brush of Color, DrawDot.
  void DrawColoredDot(const TDoublePoint& P, TColor Color);
  /// Closed polygon of 501 device points (first = last) of the ellipse with
  /// world radii R1, R2 turned by Angle; current pen and brush.
  void DrawRotatedEllipse(const TDoublePoint& Centre, double R1, double R2, double Angle);

  /// A vertical then a horizontal stroke of half-length R (world) through the
  /// centre, each turned 45 degrees when Diagonal, drawn as plain lines.
  void DrawCross(const TDoublePoint& Centre, TColor PenColor, int32_t PenWidth, int32_t PenStyle, double R,
                 bool Diagonal);
  /// Handle and snap marker of half-size Size pixels: 0 filled square,
  /// 1 filled circle, 2 plus, 3 x, 4 triangle, 5 ring with filled centre,
  /// 6 open circle, 8 plus with a circle of half the size; others nothing.
  /// In XOR mode a marker drawn twice leaves no trace.
  void DrawMarker(uint8_t Kind, TColor Color, double X, double Y, double Z, double Size, bool XorMode);

  /// Polygon region of the rounded device points; the caller owns it.
  TRegion CreatePolygonRegion(const TDoublePointArr& Points);
  /// Polygon region of the four device corners.
  TRegion CreateQuadRegion(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3,
                           const TDoublePoint& P4);
  TRegion CreateDevicePolygonRegion(const TPointArr& Points);
  /// Polygon region of the four points in that order.
  TRegion CreateDeviceQuadRegion(const TPoint& P1, const TPoint& P2, const TPoint& P3, const TPoint& P4);
  /// The band about the device segment P1-P2 reaching HalfWidth + 1 pixels to either side.
  TRegion CreateSegmentRegion(const TDoublePoint& P1, const TDoublePoint& P2, double HalfWidth);
  /// OR-combines the device rectangle (corners rounded) into Region.
  void AddRectToRegion(TRegion& Region, double X1, double Y1, double X2, double Y2);


  // =========================================================================
  // Fills, gradients and patterns
  // =========================================================================
  // (TVRDrawEngineFills.cpp) Corners are converted, sizes are not. The
  // gradient and pattern pictures and the fill-style maps are in VRFillStyles.h.

  /// SetBrush(BrushColor, BrushStyle), then the region filled with the canvas
  /// brush; true when something could be filled.
  bool FillRegion(const TRegion& Region, TColor BrushColor, int32_t BrushStyle);
  /// SetBrush(BrushColor, BrushStyle), then the device rectangle of R's
  /// corners (Left, Top) and (Right, Bottom), rounded, filled without outline.
  void FillRect(const TDoubleRect& R, TColor BrushColor, int32_t BrushStyle);
  /// SetBrush(BrushColor, BrushStyle), then the current closed path filled.
  void FillPath(int32_t BrushStyle, TColor BrushColor);
  /// The current closed path filled solid in Color.
  void FillPathSolid(TColor Color);
  /// Clear brush, SetPen(Width, PenStyle, Color), the current closed path stroked.
  void StrokePath(int32_t Width, int32_t PenStyle, TColor Color);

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
  // --- Pictures (TVRDrawEnginePictures.cpp) ---
  // A picture area is given by four world corners in drawing order: C1 the
  // picture's top-left, C2 along its top edge, C3 opposite C1, C4 below C1.
  // A transparent picture leaves out the colour of its bottom-left pixel.

  /// The graphic unscaled inside the device rectangle of R: HAlign 0 at the
  /// left + OffsetX, 1 at the right - width - OffsetX, 2 centred - OffsetX
  /// (integer halves); VAlign 0 top, 1 bottom, 2 centred, with OffsetY.
  void DrawGraphicAligned(const TDoubleRect& R, uint8_t VAlign, double OffsetX, double OffsetY, uint8_t HAlign,
                          const QImage& Graphic);
  /// The graphic stretched into the area (or unscaled at its top-left),
  /// turned and mirrored as the corners say; the pen is only set, nothing is
  /// outlined. A region of the corners is made when Region holds 0.
  void DrawGraphicInRect(const TDoublePoint& C1, const TDoublePoint& C2, const TDoublePoint& C3,
                         const TDoublePoint& C4, TColor PenColor, int32_t PenWidth, int32_t PenStyle,
                         const QImage& Graphic, bool Stretch, TRegionHandle& Region);
  /// The enhanced metafile played record by record into the area, turned by
  /// its angle (TVRDrawEngineMetafiles.cpp); the pen is only set, nothing is outlined.
  void DrawMetafileInRect(const TDoublePoint& C1, const TDoublePoint& C2, const TDoublePoint& C3,
                          const TDoublePoint& C4, TColor PenColor, int32_t PenWidth, int32_t PenStyle,
                          const TMetafile& Metafile, TRegionHandle& Region);
  /// The graphic stretched over the device rectangle of C1 and C3 (axis-parallel).
  void StretchGraphic(const TDoublePoint& C1, const TDoublePoint& C2, const TDoublePoint& C3,
                      const TDoublePoint& C4, bool Transparent, const QImage& Graphic);
  /// A raster picture in any four-cornered area. The turned or warped copy is
  /// built into Cache (the caller's) while Changed is set, or when Cache is
  /// empty; Changed is cleared. On screen only the visible part is stretched.
  /// Bitmap nullptr draws nothing (the region is still made when asked).
  void DrawBitmapInQuad(const TDoublePoint& C1, const TDoublePoint& C2, const TDoublePoint& C3,
                        const TDoublePoint& C4, bool Transparent, bool& Changed, const QImage* Bitmap, QImage& Cache,
                        bool Warp, TRegionHandle& Region);
  /// Cache: the bitmap mapped onto the device quad (C1 top-left, C2 top-right,
  /// C3 bottom-right, C4 bottom-left), on its bounding box filled with the
  /// bitmap's bottom-left colour when Transparent, else white.
  static void WarpBitmapToQuad(const TPoint& C1, const TPoint& C2, const TPoint& C3, const TPoint& C4,
                               const QImage& Bitmap, QImage& Cache, bool Transparent);
  /// Cache: the bitmap stretched to the side ratio of the quad and turned by
  /// the angle of its top edge.
  static void TurnBitmapToQuad(const TPoint& C1, const TPoint& C2, const TPoint& C3, const TPoint& C4,
                               const QImage& Bitmap, QImage& Cache, bool Transparent);
  /// Dest: Source turned counter-clockwise on the screen by Angle (radians)
  /// about its centre, nearest pixel; pixels outside the source take the
  /// source's top-left colour when Transparent, else that colour + 100 per
  /// byte (wrapping).
  static void RotateBitmap(const QImage& Source, QImage& Dest, double Angle, bool Transparent);


  // =========================================================================
  // Row ends, curves and Bezier paths, math graphs, dimensions
  // =========================================================================
  // --- Row ends (arrow heads) and lines with ends (TVRDrawEngineRowEnds.cpp) ---
  // RowStyle is a TRowStyle ordinal: 1 solid head at the end point, 2 at the
  // start point, 3 both; 4-6 the same with light (open) heads; any other
  // value draws no head. World heads take length L and half-width W; device
  // heads take the half-width first. Pen style 5 draws the heads without the
  // line, the pseudo style 7 the line dashed (DrawDashedLine) in a solid pen.

  /// Head of the world segment (X1, Y1)->(X2, Y2) at (X2, Y2): Tip and the
  /// two base corners L back and W to either side; untouched for length 0.
  void RowHeadPoints(TDoublePoint& Base1, TDoublePoint& Tip, TDoublePoint& Base2, double X1, double Y1, double X2,
                     double Y2, double L, double W) const;
  /// Head at (X2, Y2) pointing from (X1, Y1): filled polygon or open strokes.
  void DrawRowHead(bool Filled, double X1, double Y1, double X2, double Y2, double L, double W);
  /// DrawRowHead; a filled head also makes its region when Region holds 0.
  void DrawRowHeadRgn(bool Filled, TRegionHandle& Region, double X1, double Y1, double X2, double Y2, double L,
                      double W);
  /// SetPen(Width, psSolid, Color), solid brush (white with WhiteHead), then the heads of RowStyle.
  void DrawRowEnds(TColor Color, int32_t RowStyle, double X1, double Y1, double X2, double Y2, int32_t Width,
                   double L, double W, bool WhiteHead);
  /// Heads on the first segment (pointing to the first point) and the last
  /// segment (pointing to the last point) of a polyline.
  void DrawPolylineRowEnds(const TDoublePointArr& Points, TColor Color, int32_t Width, int32_t RowStyle, double L,
                           double W);
  /// Heads of a Bezier list (first Count points), each pointing from the
  /// point of the end piece 5 world units from the end toward the end; no
  /// head where the end piece never gets that far.
  void DrawCurveRowEnds(const TDoublePointArr& Points, int32_t Count, TColor Color, int32_t Width, int32_t RowStyle,
                        double L, double W);
  /// DrawDeviceRowHead from P1 to P2 with L and W converted and rounded, when
  /// P1 and P2 lie more than 1 world unit apart. Unused takes no part.
  void DrawSegmentRowHead(const TDoublePoint& P1, const TDoublePoint& P2, bool Filled, int32_t Unused, double L,
                          double W);
  /// Device head at the tip, W pixels half-width and L pixels long; nothing
  /// when tail = tip, L = 0 or W = 0.
  void DrawDeviceRowHead(int32_t TailX, int32_t TailY, int32_t TipX, int32_t TipY, int32_t W, int32_t L, bool Filled);
  /// Device form of DrawRowEnds (half-width W first, then length L, in pixels).
  void DrawDeviceRowEnds(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor Color, int32_t RowStyle,
                         int32_t Width, int32_t W, int32_t L, bool WhiteHead);
  /// Heads, clear brush, then the line in the given pen (pen style 5: no
  /// line; 7: dashed in a solid pen).
  void DrawLineWithEnds(const TDoublePoint& P1, const TDoublePoint& P2, TColor Color, int32_t Width, int32_t PenStyle,
                        int32_t RowStyle, double L, double W, bool WhiteHead);
  /// The line in the given pen over a clear brush, then the heads.
  void DrawLineWithEndsXY(TColor Color, int32_t Width, double X1, double Y1, double X2, double Y2, int32_t PenStyle,
                          int32_t RowStyle, double L, double W, bool WhiteHead);
  /// Heads (DrawPolylineRowEnds), clear brush, the polyline in the given pen
  /// (style 7: each segment dashed in a solid pen).
  void DrawPolylineWithEnds(const TDoublePointArr& Points, TColor Color, int32_t Width, int32_t PenStyle,
                            int32_t RowStyle, double L, double W);
  /// Device line with device heads 1.2 world units long and 3.5 wide (half-width).
  void DrawDeviceLineWithEnds(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor Color, int32_t Width,
                              int32_t PenStyle, int32_t RowStyle);
  /// The coordinates rounded, then DrawDeviceLineWithEnds.
  void DrawDeviceLineWithEndsReal(double X1, double Y1, double X2, double Y2, TColor Color, int32_t Width,
                                  int32_t PenStyle, int32_t RowStyle);
  /// As DrawDeviceLineWithEnds in the current pen width and colour (solid),
  /// filled heads in the current brush colour.
  void DrawDeviceArrowLine(const TPoint& P1, const TPoint& P2, int32_t RowStyle);

  // --- Curves, arcs and Bezier paths (TVRDrawEngineCurves.cpp) ---
  // A Bezier list holds 3n + 1 world points: the start, then (control,
  // control, end) per cubic piece; closed outlines end at their start.

  /// Cubic piece from the canvas pen position to (X3, Y3), current pen.
  void BezierTo(double X1, double Y1, double X2, double Y2, double X3, double Y3);
  /// One cubic piece, current pen.
  void DrawBezierSegment(const TDoublePoint& P0, const TDoublePoint& P1, const TDoublePoint& P2,
                         const TDoublePoint& P3);
  /// The first Count points as a Bezier list with heads (RowStyle 1-6); when
  /// not Open the outline is stroked, filled unless BrushStyle is bsClear
  /// (with PatternBitmap as brush when UsePatternBrush), and its region made
  /// when Region holds 0. A LinePattern is drawn along the path instead of
  /// the plain stroke.
  void DrawBezierPath(const TDoublePointArr& Points, int32_t Count, TColor PenColor, int32_t PenWidth,
                      int32_t PenStyle, TColor BrushColor, int32_t BrushStyle, bool UsePatternBrush, bool Open,
                      const TPattern* LinePattern, TRegionHandle& Region, int32_t RowStyle, double HeadLength,
                      double HeadHalfWidth, const QImage* PatternBitmap);
  /// Full ellipse of radii RX, RY about (CX, CY) turned by Rotation.
  void DrawEllipse(TColor PenColor, int32_t PenWidth, double CX, double CY, double RX, double RY, double Rotation,
                   int32_t PenStyle, TColor BrushColor, int32_t BrushStyle, TRegionHandle& Region, bool Open);
  /// Elliptic arc closed by ArcStyle (TArcStyle: open, pie, chord), heads 3.5
  /// long and 1.2 wide. Out: the arc's own first and last points.
  void DrawEllipticArc(TColor PenColor, int32_t PenWidth, double CX, double CY, double RX, double RY,
                       double StartAngle, double EndAngle, double Rotation, int32_t PenStyle, TColor BrushColor,
                       int32_t BrushStyle, uint8_t ArcStyle, TRegionHandle& Region, TDoublePoint& StartPoint,
                       TDoublePoint& EndPoint, bool Open, int32_t RowStyle);
  /// Circular arc closed by ArcStyle; an open arc (asOpen) is never filled.
  void DrawArc(TColor PenColor, int32_t PenWidth, double CX, double CY, double R, double StartAngle, double EndAngle,
               int32_t PenStyle, TColor BrushColor, int32_t BrushStyle, uint8_t ArcStyle, TRegionHandle& Region,
               TDoublePoint& StartPoint, TDoublePoint& EndPoint, bool Open, int32_t RowStyle, double HeadLength,
               double HeadHalfWidth);
  /// Appends the arc's Bezier points (Z 0), reversed when that makes the
  /// appended run end at the arc end nearer to RefPoint.
  void AppendArcPoints(TDoublePointArr& Points, const TDoublePoint& Centre, double R, double StartAngle,
                       double EndAngle, const TDoublePoint& RefPoint);
  /// Region inside the Bezier list (100 steps per curved piece).
  TRegion CreateBezierRegion(const TDoublePointArr& Points);
  /// Region of the ring sector between arc 1 (R1, Start1-End1) and arc 2 (R2, Start2-End2).
  TRegion CreateRingSectorRegion(double CX, double CY, double R1, double R2, double Start1, double End1,
                                 double Start2, double End2);
  /// Path points with path types (6 move, 2 and 3 line, 4 and 5 Bezier) in
  /// the given pen over a clear brush.
  void PolyDraw(const TDoublePointArr& Points, const std::vector<uint8_t>& Types, int32_t PenWidth, int32_t PenStyle,
                TColor PenColor);
  /// PolyDraw of device points in the current pen; the close types draw no closing line.
  void PolyDrawDevice(const TPointArr& Points, const std::vector<uint8_t>& Types);

  // --- Dimensions (TVRDrawEngineDimensions.cpp) ---
  // Points are in drawing units; the label text comes finished from the
  // figure. Pens are 1 pixel wide in the current raster operation; a label
  // is TextHeight high, set 0.9 narrow. EndType: 0 none, 1 solid arrowheads,
  // 2 filled dots, 3 slanted ticks. TextPosition: 0 on the line (over a
  // white box), 1 above, 2 below. Labeling: 0 inside, 1 left, 2 right,
  // 3 left-top, 4 left-bottom, 5 right-top, 6 right-bottom (3-6 horizontal
  // and vertical only). Region holding 0 receives the hit region: bands of
  // 2 pixels around every line drawn and the label's box.

  /// Horizontal dimension of P1 and P2 with the dimension line at P3's Y.
  void DrawHDimLine(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3, const QString& Text,
                    const QString& FontName, TFontStyles Style, TColor LineColor, TColor TextColor, double TextHeight,
                    uint8_t Labeling, uint8_t TextPosition, uint8_t EndType, TRegionHandle& Region);
  /// Vertical dimension of P1 and P2 with the dimension line at P3's X.
  void DrawVDimLine(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3, const QString& Text,
                    const QString& FontName, TFontStyles Style, TColor LineColor, TColor TextColor, double TextHeight,
                    uint8_t Labeling, uint8_t TextPosition, uint8_t EndType, TRegionHandle& Region);
  /// Dimension along P1 -> P2, its line through P3; with AlwaysHorizontal the label stays level.
  void DrawADimLine(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3, const QString& Text,
                    const QString& FontName, TFontStyles Style, TColor LineColor, TColor TextColor, double TextHeight,
                    uint8_t Labeling, uint8_t TextPosition, uint8_t EndType, bool AlwaysHorizontal,
                    TRegionHandle& Region);
  /// Diameter P1 -> P2 without extension lines; InnerGuide draws the whole
  /// diameter, OuterGuide the second outside arrow line.
  void DrawCDimLine(const TDoublePoint& P1, const TDoublePoint& P2, const QString& Text, const QString& FontName,
                    TFontStyles Style, TColor LineColor, TColor TextColor, double TextHeight, uint8_t Labeling,
                    uint8_t TextPosition, uint8_t EndType, bool AlwaysHorizontal, bool OuterGuide, bool InnerGuide,
                    TRegionHandle& Region);
  /// Arc dimension about Centre from StartAngle to EndAngle (radians,
  /// counter-clockwise): Position 0 the arc itself with heads, 1 two short
  /// outside arrows; guides along the radii for a GuideLength other than 0.
  /// Out: the ends of the dimension arc (not written when Radius is 0).
  void DrawArcDimLine(const TDoublePoint& Centre, const QString& Text, TDoublePoint& StartPoint,
                      TDoublePoint& EndPoint, TRegionHandle& Region, uint8_t Position, double GuideLength,
                      double TextHeight, TColor TextColor, TColor LineColor, TFontStyles Style,
                      const QString& FontName, double EndAngle, double StartAngle, double Radius);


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

/// The image stretched into R of the canvas, combined by Rop (the way
/// pictures go to a printer).
void StretchDIBToCanvas(TCanvas& Canvas, const TRect& R, const QImage& Graphic, TRop3 Rop);

/// Pen-width scale for printing a page: the printer's pixels per millimetre
/// (PixelsPerInch / 25.4) times the print scale times 0.25, so that widths
/// given in screen pixels keep their look on paper.
double PrintPenWidthScale(int32_t PixelsPerInch, double PrintScale);

/// Makes a view's engine: the default engine, offered to OnCreated, which may
/// put its own subclass in its place. Never answers nullptr (a handler that
/// clears the engine gets the default one back).
std::unique_ptr<TVRDrawEngine> CreateDrawEngine(TObject* Sender, const TDEngineCreateEvent& OnCreated);
