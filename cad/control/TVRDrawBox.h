#pragma once
// The view control of the CAD library: the drawing surface and everything
// that relates world coordinates (millimetres of the page, counted from the
// zero corner) to it: the page (size, layout, orientation), the zoom, the
// scroll state, the conversions between world millimetres and surface
// pixels, the isometric projection and the binding of the render engine to
// those conversions. The view draws no figures itself: the document
// TVRDrawing and the component TVectrune override its virtual hooks.
//
// Painting: every repaint composes the page (and, in the document, the
// figures, rulers and scroll bars) on the background image, copies it to the
// surface's screen copy and shows that; XOR feedback is drawn on the screen
// copy, so a mouse move never repaints figures.
//
// The view is split over several sources by concern:
//   TVRDrawBox.cpp        creation, properties, GUI events, hooks
//   TVRDrawBoxZoom.cpp    conversions, engine binding, layout, zoom, scrolling
//   TVRDrawBoxPaint.cpp   background, page and grid painting
//   TVRDrawBoxInput.cpp   surface events routed to the hooks, view drags
//   TVRDrawBoxSnap.cpp    snapping, guide lines and the XOR cursor feedback
//   TVRDrawBoxRulers.cpp  rulers and the view's own scroll bars

#include <QImage>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "cad/control/TSurfaceDragState.h"
#include "cad/foundation/TEventEngine.h"
#include "cad/foundation/TPaintBoxExt.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/TVRPanel.h"
#include "cad/foundation/TFaceRecord.h"
#include "cad/foundation/VRTypes.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"

class TFigure;
class TModPoint;

/// Cursor numbers: the platform's standard cursors (negative) and the four
/// cursors of the library (30-33).
using TCursor = int16_t;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crZoom = 30;
inline constexpr TCursor crLocate = 31;
inline constexpr TCursor crPan = 32;
inline constexpr TCursor crDelete = 33;

/// The platform's cursor shape of a cursor number.
Qt::CursorShape CursorShapeOf(TCursor Cursor);

/// A guide line of the view: kind 0 vertical at a world X, 1 horizontal at a world Y.
struct TGuideLine {
  uint8_t Kind = 0;
  double Position = 0;
};

using TScrollValuesEvent =
    std::function<void(TObject* Sender, int32_t ScHorzMax, int32_t scVertMax, int32_t scHorzPos, int32_t scVertPos,
                       int32_t scHorzPage, int32_t scVertPage, int32_t sChange, int32_t lChange)>;
using TCursorEvent = std::function<void(TObject* Sender, TCursor Cursor)>;
/// Custom guide trace: surface pixel, world point and the canvas to XOR on.
using TCustomTraceEvent =
    std::function<void(TObject* Sender, int32_t x, int32_t y, double dx, double dy, TCanvas* xCanvas)>;
/// The second custom guide trace event, for hosts that draw their trace
/// apart from the first; it gets the same canvas.
using TCustomTraceEventVB =
    std::function<void(TObject* Sender, int32_t x, int32_t y, double dx, double dy, TCanvas* Dc)>;

/// GUI event ids of the view's settings.
enum : int32_t {
  geGrids = 134,
  geGuidesVisible = 136,
  geSnapToGrids = 137,
  geSnapToGuides = 138,
  geSnapToNearPoint = 139,
  geGridColor = 140,
  geGuideColor = 141,
  geGuideTrace = 142,
  geRulerSystem = 143,
  gePageLayout = 147,
  gePageOrient = 148,
  geBackGround = 149,
  gePageColor = 170,
  geCenterGuide = 181,
  geGridType = 186
};

/// Portrait width and height in millimetres of a page layout; false for plCustom
/// (and anything out of range), which keeps the working size.
bool PageLayoutSize(TPageLayout Layout, double& Width, double& Height);

/// The view.
class TVRDrawBox : public TVRPanel {
public:
  /// The defaults, the engine, the surface and its wiring, the GUI events, the timer.
  explicit TVRDrawBox(QWidget* Owner = nullptr);
  /// The same, with OnCreated as OnDrawEngineCreated from the start, so that it
  /// can put its own engine in place before anything draws.
  TVRDrawBox(QWidget* Owner, TDEngineCreateEvent OnCreated);
  ~TVRDrawBox() override;

  // ==========================================================================
  // Published properties (the setters run the write steps)
  // ==========================================================================

  int32_t ZoomScale() const { return fZoomScale; }
  bool GuidesVisible() const { return fGuidesVisible; }
  void SetGuidesVisible(bool Value);
  TColor BackGround() const { return fBackGround; }
  void SetBackGround(TColor Value);
  TColor PageColor() const { return fPageColor; }
  void SetPageColor(TColor Value);
  bool Grids() const { return fGrids; }
  void SetGrids(bool Value);
  TGridType GridType() const { return fGridType; }
  void SetGridType(TGridType Value);
  bool CenterGuide() const { return fCenterGuide; }
  void SetCenterGuide(bool Value);
  bool PageGuide() const { return fPageGuide; }
  void SetPageGuide(bool Value);
  bool DrawShadow() const { return fDrawShadow; }
  void SetDrawShadow(bool Value);
  bool DrawPageBorder() const { return fDrawPageBorder; }
  void SetDrawPageBorder(bool Value);
  TColor GridColor() const { return fGridColor; }
  void SetGridColor(TColor Value);
  TColor GuideColor() const { return fGuideColor; }
  void SetGuideColor(TColor Value);
  TColor RulerColor() const { return fRulerColor; }
  void SetRulerColor(TColor Value);
  /// Millimetres with rsMetric, sixteenths of an inch with rsWhitworth.
  double GridStep() const { return fGridStep; }
  void SetGridStep(double Value);
  double WorkHeight() const { return fWorkHeight; }
  /// Makes the layout plCustom and derives the orientation; a value that is
  /// not a positive number is refused (nothing changes).
  void SetWorkHeight(double Value);
  double WorkWidth() const { return fWorkWidth; }
  void SetWorkWidth(double Value);
  TPageLayout PageLayout() const { return fPageLayout; }
  /// Unless plCustom, sets the page size from the page table and the orientation.
  void SetPageLayout(TPageLayout Value);
  TPageOrient PageOrient() const { return fPageOrient; }
  /// Swaps the page sides when they disagree with the orientation.
  void SetPageOrient(TPageOrient Value);
  TGuideTraces GuideTrace() const { return fGuideTrace; }
  void SetGuideTrace(TGuideTraces Value);
  bool SnapToGuides() const { return fSnapToGuides; }
  void SetSnapToGuides(bool Value);
  bool SnapToNearPoint() const { return fSnapToNearPoint; }
  void SetSnapToNearPoint(bool Value);
  bool SnapToGrids() const { return fSnapToGrids; }
  void SetSnapToGrids(bool Value);
  bool ScrollBars() const { return fScrollBars; }
  void SetScrollBars(bool Value);
  /// Kept for hosts; the view itself does not use it.
  double IsoCoordZ() const { return fIsoCoordZ; }
  void SetIsoCoordZ(double Value) { fIsoCoordZ = Value; }
  TRulerSystem RulerSystem() const { return fRulerSystem; }
  /// A different value converts GridStep between millimetres and sixteenths of an inch.
  void SetRulerSystem(TRulerSystem Value);
  bool DrawInCursor() const { return fDrawInCursor; }
  void SetDrawInCursor(bool Value);
  bool DetailWindow() const { return fDetailWindow; }
  void SetDetailWindow(bool Value);
  int32_t DetailWidth() const { return fDetailWidth; }
  void SetDetailWidth(int32_t Value);
  int32_t DetailHeight() const { return fDetailHeight; }
  void SetDetailHeight(int32_t Value);
  /// 0 until first written; a write is clamped to 10..3000.
  int32_t DetailScale() const { return fDetailScale; }
  void SetDetailScale(int32_t Value);
  TDetailStyle DetailStyle() const { return fDetailStyle; }
  void SetDetailStyle(TDetailStyle Value);
  bool DetailFull() const { return fDetailFull; }
  void SetDetailFull(bool Value);
  bool Isometric() const { return fIsometric; }
  void SetIsometric(bool Value);
  bool LockTextSelection() const { return fLockTextSelection; }
  void SetLockTextSelection(bool Value);
  bool LockGuides() const { return fLockGuides; }
  void SetLockGuides(bool Value) { fLockGuides = Value; }

  // ==========================================================================
  // Other view state
  // ==========================================================================

  /// Pixels per millimetre at ZoomScale 100.
  double BasePixelScale() const { return fBasePixelScale; }
  /// Stores it and calls the repaint hook; PixelScale follows at the next zoom write or Rescale.
  void SetBasePixelScale(double Value);
  int32_t PageLeft() const { return fPageLeft; }
  int32_t PageTop() const { return fPageTop; }
  int32_t PagePixelWidth() const { return fPagePixelWidth; }
  int32_t PagePixelHeight() const { return fPagePixelHeight; }
  double HorzScrollPosition() const { return fHorzScrollPos; }
  double VertScrollPosition() const { return fVertScrollPos; }
  int32_t HorzScrollRange() const { return fHorzScrollRange; }
  int32_t VertScrollRange() const { return fVertScrollRange; }
  int32_t HorzScrollPage() const { return fHorzScrollPage; }
  int32_t VertScrollPage() const { return fVertScrollPage; }
  bool HorzBarShown() const { return fHorzBar; }
  bool VertBarShown() const { return fVertBar; }
  int32_t HorzTrackLength() const { return fHorzTrackLength; }
  int32_t VertTrackLength() const { return fVertTrackLength; }
  bool ScrollBarsShown() const { return fScrollBarsShown; }
  int32_t ActiveLayer() const { return fActiveLayer; }
  /// The auto-hide timer (2000 ms, disabled until a pan or wheel zoom).
  QTimer* HideTimer() const { return fTimer; }

  /// Set true by the application: thin self-drawn bars.
  bool ThinScrollBars = false;
  /// Set true by the application: bars hide 2 s after the last pan or wheel zoom.
  bool AutoHideScrollBars = false;
  /// Isometric view angle in radians (the application sets pi/4 or pi/6).
  double IsoAngle = 3.14159265358979323846 / 4;
  /// Projection kind 0..5 of the isometric picture.
  uint8_t IsoKind = 0;
  /// Centring offset of the isometric picture.
  TDoublePoint IsoOffset;

  // State the plan and the network read and write while their tools run.
  /// Drag in whole centimetres.
  uint8_t StepOption = 0;
  /// Bit 0: the plan's mirror makes a moved copy; bits 0 and 2 go to the wall trace.
  uint8_t DragOptions = 0;
  /// Set while a plan item's trace is dragged, cleared on commit.
  bool ItemDragging = false;
  /// The pointer movement of the current drag step, in world units.
  TDoublePoint MouseDelta;
  /// The view's current point (the pipe network puts its active knot here).
  TDoublePoint CurrentPoint;
  /// While set, picks answer at PickPixel instead of the pointer.
  bool PixelPickMode = false;
  TPoint PickPixel;
  /// The world point of the last mouse press.
  TDoublePoint MouseDownPoint;
  /// Offset between the pointer and a dragged trace.
  TDoublePoint DragGrabOffset;
  /// True while a drag on the surface is in progress.
  bool Dragging() const { return fDragging; }

  // Tool state (set through SetToolState).
  uint8_t ToolMode() const { return fToolMode; }
  const QString& ToolClassName() const { return fToolClassName; }
  /// The text after ">" of a mode-4 class name (the host figure's name).
  const QString& ToolExtraText() const { return fToolExtraText; }
  void* GetToolData() const { return fToolData; }

  // ==========================================================================
  // Render engine and images
  // ==========================================================================

  /// The engine figures draw through (owned; a host may have replaced it).
  TVRDrawEngine* GetDrawEngine() const { return fEngine.get(); }
  /// Makes a new default engine, offers it to OnDrawEngineCreated (which may
  /// replace it), frees the old one and runs DrawEngineChanged. The
  /// constructor runs it once; a host that assigns the event later runs it again.
  void CreateEngine();
  /// The background image of the last repaint (surface size).
  const QImage& BackgroundImage() const { return fBackground; }
  /// The clean copy of the background the document keeps for selection painting.
  const QImage& CleanImage() const { return fClean; }
  /// The background's canvas (valid from a repaint to the next).
  TCanvas* BackgroundCanvas() const { return fBackgroundCanvas.get(); }
  /// The surface (paint box).
  TPaintBoxExt* Surface() const { return fSurface; }
  /// The attached foreign window's canvas when there is one, else the surface's.
  TCanvas* GetSurfaceCanvas();
  int32_t GetSurfaceWidth() const;
  int32_t GetSurfaceHeight() const;

  /// Binds the engine: canvas, print flag, background image and the four
  /// conversions (device to world length, world to device length, device to
  /// world point, world to device point); the view's Isometric flag goes along.
  void BindEngine(TCanvas* Canvas, bool PrintFlag, const QImage* Bitmap, TLengthConvertEvent LengthToWorld,
                  TLengthConvertEvent LengthToDevice, TPointConvertEvent PointToWorld,
                  TPointConvertEvent PointToDevice);
  /// Surface canvas, plain conversions.
  void BindEngineToSurface();
  /// Surface canvas, isometric conversions when Isometric.
  void BindEngineToSurfaceAuto();
  /// Background image, isometric conversions when Isometric.
  void BindEngineToBackground();
  /// Background image, plain conversions.
  void BindEngineToBackgroundPlain();

  // ==========================================================================
  // Conversions (in place)
  // ==========================================================================

  void SurfaceToWorld(double& X, double& Y) const;
  /// Not rounded; FigureDrawOffset is added.
  void WorldToSurface(double& X, double& Y) const;
  /// The engine's point forms (Z is not used by the plain conversions).
  void SurfaceToWorld(double& X, double& Y, double& Z) const;
  void WorldToSurface(double& X, double& Y, double& Z) const;
  void SurfaceToWorldLen(double& Len) const;
  void WorldToSurfaceLen(double& Len) const;
  void WorldToSurfaceLenRounded(double& Len) const;
  /// World point with its height to the isometric picture (X and Y replaced).
  void WorldToIsometric(double& X, double& Y, double& Z) const;
  void WorldToIsoSurface(double& X, double& Y, double& Z) const;
  /// Recentres the projected figures on the page (IsoOffset).
  void CenterIsometricView();

  // ==========================================================================
  // Zoom, layout and scrolling
  // ==========================================================================

  void UpdateLayout();
  void Rescale();
  void CenterRectInView(const TDoubleRect& Rect);
  void ZoomToRect(const TDoubleRect& Rect);
  void ZoomBy(int32_t Step);
  void ActualSize();
  void FitToWindow();
  void WheelZoom(uint8_t KeyState, int32_t Delta, TPoint Point);
  void WheelAt(uint8_t KeyState, int32_t Delta, int32_t X, int32_t Y);
  void SetHorzScrollPos(double Pos, bool Repaint);
  void SetVertScrollPos(double Pos, bool Repaint);
  int32_t GetHorzScrollPos() const;
  int32_t GetVertScrollPos() const;
  /// Keeps both rounded scroll positions as the start of a track drag.
  void KeepScrollStart();
  void ScrollHorzByTrack(bool Repaint, int32_t Delta);
  void ScrollVertByTrack(bool Repaint, int32_t Delta);
  void SaveScrollPosition();
  void RestoreScrollPosition();
  /// Marks the kept view extents stale (the view's OnUpdate handling).
  void InvalidateViewExtents() { fExtentsValid = false; }
  /// Places the page by the scroll state and sets the ruler origin to the zero corner.
  void PlacePage();
  /// The auto-hide timer's tick.
  void HideScrollBarsTimer();
  /// Resize of the surface.
  void SurfaceResized();

  // ==========================================================================
  // Painting
  // ==========================================================================

  /// Page, shadow, grid, guides, centre and page guides on the canvas.
  void DrawPage(TCanvas& Canvas);
  void DrawGrid(TVRDrawEngine& Engine);
  void DrawGuides(TVRDrawEngine& Engine);
  /// Places the page, fills a new background image with BackGround, draws the
  /// page on it, and leaves the engine bound to it (isometric conversions
  /// when Isometric, after recentring the isometric picture).
  void ComposeBackground();
  /// Copies the background image to the surface (or the attached window) and shows it.
  void BlitBackground();
  /// Clip regions: each replaces the previous one, selects it on the canvas
  /// and gives it to the engine as its clip region (the view keeps it).
  /// The drawing area: from (30, 30) with rulers, else (0, 0), to the
  /// surface's size less 15 for each classic bar shown, less the detail window.
  void ClipToDrawingArea(TCanvas& Canvas);
  /// The surface less the bars shown and less the 30 x 30 ruler corner.
  void ClipForFeedback(TCanvas& Canvas);
  /// The detail window's rectangle.
  void ClipToDetail(TCanvas& Canvas);
  /// Removes the clip from the canvas; the engine keeps none.
  void ClearClip(TCanvas& Canvas);
  /// The detail window's rectangle on the surface (right and bottom excluded).
  TRect DetailRect() const;

  // ==========================================================================
  // Detail window (TVRDrawBoxDetail.cpp)
  // ==========================================================================

  /// Pixels per world millimetre in the detail window: BasePixelScale x DetailScale / 100.
  double DetailPixelScale() const;
  /// World point to a surface pixel of the detail window (projected with dsIsometry).
  void WorldToDetail(double& X, double& Y, double& Z) const;
  /// A surface pixel of the detail window back to the world point at height Z.
  void DetailToWorld(double& X, double& Y, double& Z) const;
  void DetailWorldToPixelLen(double& Len) const;
  void DetailPixelToWorldLen(double& Len) const;
  /// Surface canvas, detail conversions.
  void BindEngineToDetail();
  /// Background image, detail conversions.
  void BindEngineToBackgroundDetail();
  /// Recomputes the isometric offset that centres the shown region; with Fit
  /// the scale is chosen so that the projected region fills the window.
  void RebuildDetailWindow(bool Fit);
  /// Centres the detail window on a world point (kept as its centre point).
  void SetDetailCenter(double X, double Y, double Z);
  /// Shows the world rectangle in the detail window.
  void ZoomDetailToRect(const TDoubleRect& Rect);
  /// Moves the detail window's world origin.
  void PanDetailView(double DX, double DY);
  /// True when the surface point lies in the shown detail window (edges
  /// included); never for an isometric window while a tool is active.
  bool PointInDetailWindow(double X, double Y) const;
  /// The world point shown at the window's top left (page terms).
  TDoublePoint DetailOrigin() const { return fDetailOrigin; }
  TDoublePoint DetailIsoOffset() const { return fDetailIsoOffset; }
  /// The last point the window was centred on (Z its height).
  TDoublePoint DetailCentre() const { return fDetailCentre; }
  /// Whether the last mouse press went to the detail window.
  bool DetailPressed() const { return fDetailPressed; }
  void SetDetailPressed(bool Value) { fDetailPressed = Value; }
  /// Sets the ruler world mode and map scale; repaint hook.
  void SetRulerScale(bool WorldMode, long double MapScale);
  bool RulerWorldMode() const { return fRulerWorldMode; }
  long double RulerMapScale() const { return fRulerMapScale; }

  // ==========================================================================
  // Guide lines
  // ==========================================================================

  int32_t GuideCount() const { return static_cast<int32_t>(fGuides.size()); }
  const TGuideLine& GetGuide(int32_t Index) const { return fGuides.at(static_cast<size_t>(Index)); }
  void AddGuide(uint8_t Kind, double Position);
  /// Frees all guide lines; repaint hook.
  void ClearGuides();

  // ==========================================================================
  // Surface input (TVRDrawBoxInput.cpp); coordinates in surface pixels
  // ==========================================================================

  /// A press: the view's own areas (thumbs, rulers, pan) first, then the
  /// converted and snapped point goes to SurfaceMouseDown and OnSurfaceMouseDown.
  void PaintBoxMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  /// A move: cursor feedback, the start of an armed drag or its step, then the hooks.
  void PaintBoxMouseMove(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y);
  /// A release: ends a view drag, else goes to the hooks.
  void PaintBoxMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void PaintBoxClick(TObject* Sender);
  void PaintBoxDblClick(TObject* Sender);
  /// Erases the cursor feedback, then the leave event and hook.
  void PaintBoxMouseLeave(TObject* Sender);
  /// A platform drop: source kind 3 (this surface), 4 (a block box) or 0.
  void PaintBoxDragDrop(TObject* Sender, const TDragSource& Source, int32_t X, int32_t Y);
  void PaintBoxDragOver(TObject* Sender, const TDragSource& Source, int32_t X, int32_t Y, TDragState State,
                        bool& Accept);
  /// The end of a platform drag that started on the surface.
  void PaintBoxEndDrag(TObject* Sender, TObject* Target, int32_t X, int32_t Y);
  /// The start of a platform drag from the surface.
  void PaintBoxStartDrag(TObject* Sender, TObject*& DragObject);
  /// A press fed in as if the surface had reported it (KeyState: bit 0
  /// Shift, bit 1 Ctrl, bit 2 Alt, as key states are kept).
  void SurfaceMouseDownAt(TMouseButton Button, uint8_t KeyState, int32_t X, int32_t Y);
  /// Grabs the first guide within 6 pixels of the world point and drags it
  /// at once; false (nothing done) when none is near or LockGuides is set.
  bool PickGuide(double X, double Y);
  /// Arm a pan of the view (drag mode 7) or of the detail window (mode 9) at a surface point.
  void BeginPan(double X, double Y);
  void BeginDetailPan(double X, double Y);
  /// One step of a view drag and its end.
  void DragMove(int32_t X, int32_t Y);
  void EndDrag(int32_t X, int32_t Y);
  /// Start dragging a horizontal (mode 5) or vertical (mode 6) guide at once.
  void StartHorzGuideDrag();
  void StartVertGuideDrag();
  /// Moves the XOR cursor feedback (snap mark, cross, guide trace) to the
  /// point; FeedbackNone only erases, FeedbackRepainted marks it as gone.
  void DrawCursorFeedback(int32_t X, int32_t Y);
  /// Moves the XOR line of the dragged guide to the point.
  void DrawGuideFeedback(int32_t X, int32_t Y);
  static constexpr int32_t FeedbackNone = -50000;
  static constexpr int32_t FeedbackRepainted = -25000;
  /// The snap mark of the last converted point (X FeedbackNone when none).
  TPoint SnapMark() const { return fSnapMark; }
  /// The grip and the figure found under a detail or isometric press (valid
  /// while SurfaceMouseDown runs), and the grip's height.
  TModPoint* PressGrip() const { return fPressGrip; }
  double PressGripHeight() const { return fPressGripHeight; }
  TFigure* PressFigure() const { return fPressFigure; }
  /// Whether the last press or release went to the detail window, and its pixel.
  bool DetailClicked() const { return fDetailClicked; }
  TPoint DetailClickPoint() const { return fDetailClickPoint; }
  /// The block file named by the last block box dropped or dragged over the surface.
  const QString& DraggedBlockFile() const { return fDraggedBlockFile; }
  /// The cursor last set through SetSurfaceCursor.
  TCursor SurfaceCursor() const { return fSurfaceCursor; }

  // ==========================================================================
  // Rulers and scroll bars (TVRDrawBoxRulers.cpp)
  // ==========================================================================

  /// Both ruler strips with ticks, labels, the zero mark and the unit text;
  /// keeps the strips for hit-testing. Nothing without RulerVisible.
  void DrawRulers(TCanvas& Canvas);
  /// The view's own scroll bars (classic or thin); keeps the tracks and
  /// thumbs for hit-testing. With ThroughBitmap each bar is drawn into an
  /// image of its own and copied.
  void DrawScrollBars(TCanvas& Canvas, bool ThroughBitmap, bool VerticalPressed, bool HorizontalPressed);
  /// Hit regions of the last paint (empty when not shown).
  const TRect& TopRulerRect() const { return fTopRulerRect; }
  const TRect& LeftRulerRect() const { return fLeftRulerRect; }
  const TRect& HorzTrackRect() const { return fHorzTrackRect; }
  const TRect& HorzThumbRect() const { return fHorzThumbRect; }
  const TRect& VertTrackRect() const { return fVertTrackRect; }
  const TRect& VertThumbRect() const { return fVertThumbRect; }

  // ==========================================================================
  // Virtual operations of the view, in slot order
  // ==========================================================================

  virtual void DrawToolTrace() {}
  /// Refuses an index beyond the last layer with "Invalid Layer Number".
  virtual void SetActiveLayer(int32_t Index);
  virtual int32_t GetLayerCount() const { return 0; }
  virtual void FreeToolTrace() {}
  /// Values 1..3000 are taken (then PixelScale and Rescale), others ignored.
  virtual void SetZoomScale(int32_t Value);
  virtual void SnapCursorPoint(double& X, double& Y);
  virtual void SnapPoint(double& X, double& Y);
  virtual void SurfaceMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, double X, double Y);
  virtual void SurfaceMouseMove(TObject* Sender, TShiftState Shift, double X, double Y);
  virtual void SurfaceMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, double X, double Y);
  virtual void SurfaceDragDrop(TObject* Sender, int32_t SourceKind, double X, double Y);
  virtual void SurfaceDragOver(TObject* Sender, int32_t SourceKind, TDragState State, bool& Accept, double X,
                               double Y);
  virtual void SurfaceEndDrag(TObject* Sender, TObject* Target, double X, double Y);
  virtual void SurfaceStartDrag() {}
  virtual void SurfaceClick() {}
  virtual void SurfaceDblClick() {}
  virtual void SurfaceLeave() {}
  /// The repaint: ComposeBackground, then the copy to the screen. The
  /// document's override draws its figures, rulers and scroll bars between
  /// the two (ComposeBackground, its own drawing, BlitBackground).
  virtual void PaintSurface(TObject* Sender);
  virtual void ResetToolState() {}
  virtual void FreeFigureRegions() {}
  virtual void OffsetFigureRegions(int32_t, int32_t) {}
  virtual bool SnapToFigures(double&, double&) { return false; }
  /// Gives the control the focus unless it has it.
  virtual void EnsureFocus();
  virtual double GetZRangeInRect(const TDoubleRect&) { return 0; }
  virtual void GetIsoExtents(double&, double&, double&, double&) {}
  virtual bool KeyCommand(uint16_t, uint8_t) { return false; }
  /// Sets the drag-in-progress flag.
  virtual void BeginSurfaceDrag();
  /// An override gives all four values 0 when nothing is selected.
  virtual void GetSelectionBounds(TDoubleRect&) {}
  /// The page: (0, 0, WorkWidth, WorkHeight).
  virtual void GetDrawingExtents(TDoubleRect& Rect);
  virtual void GetViewExtents(TDoubleRect& Rect);
  virtual void GetVisibleRect(TDoubleRect& Rect);
  virtual void SetToolState(uint8_t Mode, const QString& ClassName, void* Data);
  /// Sets the surface's cursor, then fires OnCursorChange.
  virtual void SetSurfaceCursor(TCursor Cursor);
  virtual TModPoint* HandleAt(double, double) { return nullptr; }
  virtual TModPoint* HandleAtPoint(double, double) { return nullptr; }
  virtual TModPoint* HandleAtPixel(int32_t, int32_t) { return nullptr; }
  virtual TModPoint* HandleAtDetailPixel(int32_t, int32_t) { return nullptr; }
  virtual TFigure* TopFigureAt(int32_t, double, double) { return nullptr; }
  virtual void CollectFaces(TFaceList&) {}
  virtual int32_t GetSelectionCount() const { return 0; }
  /// After CreateEngine replaced the engine: whatever holds the old one rebinds (layers).
  virtual void DrawEngineChanged() {}

  // ==========================================================================
  // Operations of the panel the view fills anew
  // ==========================================================================

  void ZoomIn() override;
  void ZoomOut() override;
  void ZoomArea() override;
  void ZoomActualSize() override;
  void ZoomFitToWindow() override;
  void ZoomPageWidth() override;
  bool HandleKeyMessage(TWMKey& Message) override;
  TColor GetBackColor() const override { return fBackGround; }
  void AttachToWindow(QWidget* Wnd, TCanvas* DC) override;

  // ==========================================================================
  // Events
  // ==========================================================================

  TMouseTraceEvent OnSurfaceMove;
  TMousePushEvent OnSurfaceMouseDown;
  TMousePullEvent OnSurfaceMouseUp;
  TNotifyEvent OnSurfaceLeave;
  TNotifyEvent OnSurfaceClick;
  TNotifyEvent OnSurfaceDblClick;
  TDropDragEvent OnSurfaceDragDrop;
  TDragTraceEvent OnSurfaceDragOver;
  TDragEndEvent OnSurfaceEndDrag;
  TDragStartEvent OnSurfaceStartDrag;
  /// After every Rescale.
  TNotifyEvent OnScaleChanged;
  /// Declared for hosts; the view does not fire it.
  TScrollValuesEvent OnScrollValues;
  TCursorEvent OnCursorChange;
  /// Fired while the page is drawn, after its fill and before shadow and grid.
  TNotifyEvent OnBeforePaint;
  TCustomTraceEvent OnCustomGuideTrace;
  TCustomTraceEventVB OnCustomGuideTraceVB;
  /// Fired when the view has made its engine; the handler may replace it.
  TDEngineCreateEvent OnDrawEngineCreated;

protected:
  /// Sets the tool class name alone (the document names the one selected figure's class).
  void SetToolClassName(const QString& Value) { fToolClassName = Value; }
  /// Ends the drag-in-progress mark (the component ends its own drags).
  void ClearDragging() { fDragging = false; }
  void UpdateNotified() override { InvalidateViewExtents(); }
  void PanelResize() override;
  /// A wheel turn over the view itself zooms like one over the surface.
  void wheelEvent(QWheelEvent* Event) override;
  /// Entering the view gives it the focus.
  void focusInEvent(QFocusEvent* Event) override;

  /// The write steps shared by the settings: repaint when auto-repaint is on.
  void RepaintIfAuto();
  /// NotifyUpdate(1), then SettingChanged.
  void NotifyAndSettingChanged();
  /// M: 35 with rulers, 5 without.
  int32_t PageMargin() const { return RulerVisible() ? 35 : 5; }
  int32_t AvailableWidth() const;
  int32_t AvailableHeight() const;
  /// Tick level of the rulers for a pixel scale.
  uint8_t RulerDetailFor(double S) const;
  void PaintBoxMiddleDblClick(TObject* Sender);
  void PaintBoxWheel(TObject* Sender, TShiftState Shift, int32_t Delta, TPoint MousePos, bool& Handled);

  std::unique_ptr<TVRDrawEngine> fEngine;
  QImage fBackground;
  QImage fClean;
  std::unique_ptr<TPainterCanvas> fBackgroundCanvas;
  TPaintBoxExt* fSurface = nullptr;  // child of the scroll box
  QTimer* fTimer = nullptr;          // child of the view
  std::vector<TGuideLine> fGuides;
  TRegion fClipRegion;

private:
  void SelectClip(TCanvas& Canvas);
  void Init(TDEngineCreateEvent OnCreated);
  void RegisterViewEvents();
  /// Updates the GUI event of a setting (checked for Booleans, integer otherwise).
  void SetEventChecked(int32_t Id, bool Value);
  void SetEventInt(int32_t Id, int32_t Value);
  /// Rebuilds the background image and its canvas at the surface size.
  void EnsureBackground();

  int32_t fZoomScale = 100;
  bool fGuidesVisible = true;
  TColor fBackGround = clWhite;
  TColor fPageColor = clWhite;
  bool fGrids = true;
  TGridType fGridType = grtLine;
  bool fCenterGuide = false;
  bool fPageGuide = false;
  bool fDrawShadow = true;
  bool fDrawPageBorder = true;
  TColor fGridColor = clSilver;
  TColor fGuideColor = clGreen;
  TColor fRulerColor = clSilver;
  double fGridStep = 5.0;
  double fWorkHeight = 100.0;
  double fWorkWidth = 100.0;
  TPageLayout fPageLayout = plCustom;
  TPageOrient fPageOrient = poPortrait;
  TGuideTraces fGuideTrace = gtNone;
  bool fSnapToGuides = false;
  bool fSnapToNearPoint = false;
  bool fSnapToGrids = false;
  bool fScrollBars = true;
  double fIsoCoordZ = 0;
  TRulerSystem fRulerSystem = rsMetric;
  bool fDrawInCursor = false;
  bool fDetailWindow = false;
  int32_t fDetailWidth = 300;
  int32_t fDetailHeight = 300;
  int32_t fDetailScale = 0;
  TDetailStyle fDetailStyle = dsZoom;
  bool fDetailFull = false;
  TPoint fDetailPos;
  bool fIsometric = false;
  bool fLockTextSelection = false;
  bool fLockGuides = false;

  double fBasePixelScale = 4.0;
  int32_t fPageLeft = 35;
  int32_t fPageTop = 35;
  int32_t fPagePixelWidth = 400;
  int32_t fPagePixelHeight = 400;
  double fHorzScrollPos = 0;
  double fVertScrollPos = 0;
  int32_t fHorzScrollRange = 0;
  int32_t fVertScrollRange = 0;
  int32_t fHorzScrollPage = 0;
  int32_t fVertScrollPage = 0;
  bool fHorzBar = false;
  bool fVertBar = false;
  int32_t fHorzTrackLength = 0;
  int32_t fVertTrackLength = 0;
  bool fScrollBarsShown = true;
  TDoubleRect fExtents;
  bool fExtentsValid = false;
  int32_t fActiveLayer = 0;
  bool fRulerWorldMode = false;
  long double fRulerMapScale = 1.0L;
  double fSavedHorzPos = 0;
  double fSavedVertPos = 0;

  uint8_t fToolMode = 0;
  QString fToolClassName;
  QString fToolExtraText;
  void* fToolData = nullptr;
  bool fDragging = false;
  bool fPanning = false;

  // Input state (TVRDrawBoxInput.cpp, TVRDrawBoxSnap.cpp).
  /// Converts a surface point to the world (detail window only with dsZoom,
  /// unless Detail says otherwise) and snaps it.
  void ConvertPoint(int32_t X, int32_t Y, double& WX, double& WY, bool AnyDetailStyle);
  bool OnScrollTrack(int32_t X, int32_t Y) const;
  void SetDragCursor(TCursor Cursor, bool Screen);
  void RestoreDragCursor();
  /// Shows the changed rectangles of the screen copy.
  void ShowScreenRects(const std::vector<TRect>& Rects);
  void DrawPressedBars(bool Vertical, bool Horizontal);
  TPoint fFeedbackPoint{FeedbackNone, FeedbackNone};
  TPoint fSnapMark{FeedbackNone, FeedbackNone};
  TPoint fSnapMarkShown{FeedbackNone, FeedbackNone};
  int32_t fGuideLine = FeedbackNone;
  TModPoint* fPressGrip = nullptr;
  double fPressGripHeight = 0;
  TFigure* fPressFigure = nullptr;
  bool fDetailClicked = false;
  TPoint fDetailClickPoint;
  QString fDraggedBlockFile;
  TCursor fSurfaceCursor = crDefault;
  TCursor fKeptCursor = crDefault;
  bool fScreenCursor = false;
  TRect fTopRulerRect, fLeftRulerRect;
  TRect fHorzTrackRect, fHorzThumbRect, fVertTrackRect, fVertThumbRect;

  // Wheel anchor: the world point the zoom keeps in view, the pixel it came from.
  TDoublePoint fWheelAnchor;
  TPoint fWheelPixel{-100000, -100000};
  bool fWheelAnchored = false;
  bool fDetailPressed = false;
  TDoublePoint fDetailOrigin{};
  TDoublePoint fDetailIsoOffset{};
  TDoublePoint fDetailCentre{};
};
