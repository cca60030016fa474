#pragma once
// The base of every drawable object: the library's own figure classes, the
// drawing control's traces and the product's plan, network and trace figures.
// A figure holds its geometry as points (indexed from 1 by every operation),
// its pen, brush and fill settings, the layer and drawing it belongs to, its
// selection state and grips, and the figures joined to, attached to and
// dimensioning it. The sources are split by concern:
//   TFigure.cpp          data, construction, destruction, points, naming
//   TFigureOps.cpp       the virtual operations' base behaviour
//   TFigureRecord.cpp    the stored record, its reader and the factory
//
// Ownership: a figure owns its point arrays, fill, custom data, attached
// bitmap, region, dimension lines (SubFigures) and the figures attached to it
// (AttachedFigures). It does not own its layer, drawing, owner, the figures
// in Joins or its grips (the drawing owns grips).

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "cad/figures/TFigureFactory.h"
#include "cad/figures/TNoted.h"
#include "cad/foundation/VRTypes.h"
#include "platform/Colors.h"
#include "platform/Region.h"
#include "platform/Stream.h"

class TFigure;
class TFigureFill;
class TFigureGrp;
class TFaceRecord;
class TLayer;
class TModPoint;
class TVRDrawEngine;
class TVRDrawing;
class TVector;
class QMenu;

/// Owned figures (dimension lines, attached figures).
using TFigureOwnedList = std::vector<std::unique_ptr<TFigure>>;
/// Figures referred to, not owned.
using TFigureList = std::vector<TFigure*>;

/// Scale by which a group draws its members (1.0 outside a group's drawing);
/// the view multiplies its pixel scale by it in every conversion.
inline double FigureDrawScale = 1.0;
/// Pixel offset of a group's members while it draws them (0, 0 otherwise);
/// the view adds it when it converts world points to the surface.
inline TDoublePoint FigureDrawOffset{};

/// Deepest nesting of figure records inside figure records (dimension lines,
/// attached figures, group members) that a reader accepts.
inline constexpr int32_t MaxFigureNesting = 32;

/// A list that takes one pointer's room until something is put in it: most
/// figures never have joins, dimension lines, attached figures or grips. An
/// absent list reads as an empty one; Edit() gives the list itself (made
/// when absent). Iterators are element pointers, invalidated as a vector's.
template <typename T>
class TSparseList {
public:
  using List = std::vector<T>;
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  TSparseList() = default;
  TSparseList(const TSparseList&) = delete;
  TSparseList& operator=(const TSparseList&) = delete;

  bool empty() const { return !fList || fList->empty(); }
  size_t size() const { return fList ? fList->size() : 0; }
  T* begin() { return fList ? fList->data() : nullptr; }
  T* end() { return fList ? fList->data() + fList->size() : nullptr; }
  const T* begin() const { return fList ? fList->data() : nullptr; }
  const T* end() const { return fList ? fList->data() + fList->size() : nullptr; }
  T& operator[](size_t I) { return (*fList)[I]; }
  const T& operator[](size_t I) const { return (*fList)[I]; }
  T& front() { return fList->front(); }
  const T& front() const { return fList->front(); }
  T& back() { return fList->back(); }
  const T& back() const { return fList->back(); }
  void push_back(const T& Value) { Edit().push_back(Value); }
  void push_back(T&& Value) { Edit().push_back(std::move(Value)); }
  template <typename... A>
  T& emplace_back(A&&... Args)
  {
    return Edit().emplace_back(std::forward<A>(Args)...);
  }
  void reserve(size_t N) { Edit().reserve(N); }
  void clear()
  {
    if (fList)
      fList->clear();
  }
  T* erase(const T* Pos) { return erase(Pos, Pos + 1); }
  T* erase(const T* First, const T* Last)
  {
    if (First == Last)
      return const_cast<T*>(First);
    List& l = *fList;
    const auto at = l.erase(l.begin() + (First - l.data()), l.begin() + (Last - l.data()));
    return l.data() + (at - l.begin());
  }
  /// Swaps contents with a plain list (making this one only when either holds something).
  void swap(List& Other)
  {
    if (fList || !Other.empty())
      Edit().swap(Other);
  }
  template <typename It>
  void assign(It First, It Last)
  {
    if (First == Last)
      clear();
    else
      Edit().assign(First, Last);
  }
  List& Edit()
  {
    if (!fList)
      fList = std::make_unique<List>();
    return *fList;
  }
  const List& View() const { return fList ? *fList : Empty(); }
  operator const List&() const { return View(); }
  friend bool operator==(const TSparseList& A, const List& B) { return A.View() == B; }

private:
  static const List& Empty()
  {
    static const List empty;
    return empty;
  }
  std::unique_ptr<List> fList;
};

/// The members of a figure that few figures set (see TFigure's accessors).
struct TFigureExtras {
  QString PopupCaptions;
  TPointArr IntPoints;
  QString CName;
  QString PictureFile;
  QString LabelText;
  std::unique_ptr<QImage> AttachedBitmap;
  std::unique_ptr<TMemoryStream> CustomData;
  double Height3D = 0;
  TModPoint* DraggedHandle = nullptr;
  static constexpr double DefaultHatchSpacing = 2.0;
  double HatchSpacing = DefaultHatchSpacing;
  int32_t UserValue1 = 0;
  int32_t UserValue2 = 0;
};

/// The base of every drawable object.
class TFigure {
public:
  // ==========================================================================
  // Construction, naming and destruction
  // ==========================================================================

  /// The base construction: stores layer, mode and drawing, sets the base
  /// values and gives the figure its identity and name. Class constructors
  /// run it, then SetDefaults, then set their own arguments.
  TFigure(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  virtual ~TFigure();
  TFigure(const TFigure&) = delete;
  TFigure& operator=(const TFigure&) = delete;

  /// The figure's class object.
  const TFigureClass& ClassType() const { return *fClass; }
  /// The class name ("TLine").
  QString ClassName() const { return fClass->ClassName(); }
  /// The class object of the base figure class.
  static const TFigureClass& StaticClass();

  /// The next identity that a new figure gets (program-wide counter).
  static int32_t PeekNextIdentity();

  // ==========================================================================
  // Point access (indices from 1)
  // ==========================================================================

  /// Point i; an index beyond the array gives point 1; an empty array (0, 0, 0).
  TDoublePoint GetPoint(int32_t i) const;
  /// Stores point i, first growing the array to i with zero points; while
  /// Loaded is set, PointAdded runs once for each point added by the growth.
  /// An index below 1 changes nothing.
  void SetPoint(int32_t i, const TDoublePoint& P);
  /// Point i of BasePoints; beyond the array (0, 0, 0).
  TDoublePoint GetBasePoint(int32_t i) const;
  /// Stores point i of BasePoints, growing it with zero points.
  void SetBasePoint(int32_t i, const TDoublePoint& P);
  TDoublePoint GetPointItem(int32_t i) const { return GetPoint(i); }
  void SetPointItem(int32_t i, const TDoublePoint& P) { SetPoint(i, P); }
  /// The first PointCount points.
  void GetPointArray(TDoublePointArr& Out) const;
  /// The first min(N, PointCount) points.
  void GetFirstPoints(TDoublePointArr& Out, int32_t N) const;
  /// Empties both arrays; PointCount 0.
  void ClearPoints();
  /// Cuts both arrays to PointCount.
  void TrimPoints();
  /// Sets Z of point i when i is at most PointCount.
  void SetPointZ(int32_t i, double Z);
  /// The centre of GetBounds.
  TDoublePoint GetCenter();
  /// Scale about GetCenter.
  void ScaleAboutCenter(double SX, double SY);
  /// True when the figure has no layer or its layer is not hidden.
  bool IsOnVisibleLayer() const;

  // ==========================================================================
  // Region tests (device pixels through the drawing's engine)
  // ==========================================================================

  /// The world point, converted to pixels, lies in Region; false without a drawing.
  bool PointInOwnRegion(double X, double Y) const;
  /// The same against a given region.
  bool PointInRegion(const TRegion& ARegion, double X, double Y) const;
  /// The same against the bounding box of Region; false without a drawing or region.
  bool PointInRegionBox(double X, double Y) const;
  /// Tells the figure's drawing that its outline or place may have changed
  /// (its spatial index looks at it again); every geometry change of the
  /// base operations runs it.
  void NoteGeometryChange();
  /// The figure's bounds lie inside the rectangle (either corner order, edges inside).
  bool IsInsideRect(const TDoubleRect& R);
  /// Same as IsInsideRect (the name the drawing's selection uses).
  bool BoundsInsideRect(const TDoubleRect& R) { return IsInsideRect(R); }

  // ==========================================================================
  // Virtual operations (base behaviour; classes override)
  // ==========================================================================

  virtual void SetCombined(bool Flag);
  virtual void GetCorner1(TDoublePoint& P);
  virtual void GetCorner2(TDoublePoint& P);
  virtual void GetCorner3(TDoublePoint& P);
  virtual void GetCorner4(TDoublePoint& P);
  /// Rotate grips (edit-handle operations).
  virtual void BuildRotateHandles(std::vector<TModPoint*>& List);
  virtual void EmptyHook6() {}
  /// Runs for each point added while Loaded is set; answers the figure.
  virtual TFigure* PointAdded() { return this; }
  /// Opens a path on the engine, BuildOutlinePath, closes the path.
  virtual void PreparePath(TVRDrawEngine& Engine);
  /// An anchored figure is not moved and is left out of the extents.
  virtual bool IsAnchored() { return false; }
  /// Adds the figure's simple pieces to the list (the base: a clone); the list owns them.
  virtual bool BreakIntoSegments(TFigureOwnedList& List);
  /// Frees every attached figure (they are owned) after clearing its marks.
  virtual void DetachAll();
  /// BrushStyle 1 (clear).
  virtual void SetBrushClear();
  /// Rebuilds dimension lines when there are any, then the drawing's OnFigureModify.
  virtual void Changed();
  virtual void ClearDimensionLines();
  virtual void CreateDimensionLines();
  /// Edit grips (edit-handle operations).
  virtual void BuildEditHandles(std::vector<TModPoint*>& List);
  virtual std::unique_ptr<TFigure> CreateOffsetCopy(double Distance);
  virtual void GetTypeName(QString& Text);
  /// Mirrors the points within the drawing's work area when the stored zero
  /// corners differ from the figure's.
  virtual void FlipAxes(int32_t StoredVertZero, int32_t StoredHorzZero);
  /// The class's shape kind (class function).
  uint8_t GetShapeKind() const { return fClass->GetShapeKind(); }
  bool IsMetafileKind() const { return fClass->IsMetafileKind(); }
  bool IsMultiVertex() const { return fClass->IsMultiVertex(); }
  virtual void SetDefaults();
  virtual QString MakeUniqueName();
  virtual bool EditDialog() { return false; }
  virtual void HandleClicked(TModPoint*) {}
  virtual void ResetHandle(TModPoint*) {}
  /// Snaps (X, Y) onto a vertex (or grip of a selected figure) within 12 pixels.
  virtual bool SnapToVertex(double& X, double& Y, double Zoom);
  /// Bounds by shape kind; kind 0 leaves the values unchanged.
  virtual void GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY);
  virtual void GetBoundsWithDimensions(double& MaxX, double& MaxY, double& MinX, double& MinY);
  /// Widens the four values by the figure's bounds.
  virtual void UnionBounds(double& MaxX, double& MaxY, double& MinX, double& MinY);
  virtual void GetIsoBounds(double&, double&, double&, double&) {}
  virtual void GetRegionBounds(double& MaxX, double& MaxY, double& MinX, double& MinY);
  virtual void GetBoundsRect(TDoubleRect& R);
  virtual void Move(double DX, double DY);
  virtual void Rotate(const TDoublePoint& Centre, double AAngle);
  /// Rotate about the centre of the bounds (GetCenter) by Angle (radians).
  void RotateAboutCenter(double AAngle);
  virtual void Mirror(const TDoublePoint& A, const TDoublePoint& B);
  virtual void Scale(const TDoublePoint& Origin, double SX, double SY);
  virtual void SetStyleValue(int32_t Index, int32_t Value);
  /// Sets the property Id from whichever of Text, Flag, ByteValue (an integer)
  /// or Value (a double) the id reads; true when the class took the id.
  virtual bool SetPropertyValue(int32_t Id, const QString& Text, bool Flag, int32_t ByteValue, double Value);
  virtual bool HitTest(double X, double Y);
  virtual bool HitTestSubItem(double, double) { return false; }
  virtual TFigure* FigureAt(double X, double Y);
  /// A copy through the record (the factory with the figure's layer and
  /// drawing, mode 1), with a new unique name.
  virtual std::unique_ptr<TFigure> Clone();
  virtual void AssignTo(TFigure& Target);
  virtual void SelectPen(TVRDrawEngine& Engine, bool Grayed);
  virtual void SelectBrush(TVRDrawEngine& Engine, bool Grayed);
  virtual void Draw(TVRDrawEngine& Engine, bool Grayed);
  virtual void DrawDimensionLines(TVRDrawEngine& Engine, bool Grayed);
  virtual void DrawInDetail(TVRDrawEngine& Engine, bool Grayed);
  virtual void CollectFaces(std::vector<std::unique_ptr<TFaceRecord>>&) {}
  virtual void FreeRegion();
  virtual void OffsetRegion(int32_t DX, int32_t DY);
  virtual void SetModified() { Modified = 1; }
  /// Whether the figure is selected (1) or not (0).
  uint8_t Selected() const { return fSelected; }
  /// Marks the figure selected or not, nothing else (no grips, no order);
  /// the drawing hears of it so that it finds its selection without a walk.
  void SetSelected(uint8_t Value);
  /// The drawing that heard of the mark is going away.
  void ForgetMarkNote() { fMarkedIn = nullptr; }
  virtual void Select();
  virtual void MarkSelected() { SetSelected(1); }
  virtual void Deselect();
  virtual void RebuildHandles();
  virtual void EnterRotateMode();
  virtual void AfterLoad() {}
  virtual void BuildOutlinePath(TVRDrawEngine&) {}
  /// Hatch fill: BrushStyle 21, hatch kind, hatch colour (PatternColor), back colour (BrushColor), spacing.
  virtual void SetHatchFill(uint8_t AHatchKind, TColor HatchColor, TColor BackColor, double Spacing);
  /// Gradient fill: BrushStyle 22, kind, second colour (PatternColor), first colour (BrushColor).
  virtual void SetGradientFill(uint8_t AGradientKind, TColor SecondColor, TColor FirstColor);
  virtual void SetTextureFill(uint8_t ATextureIndex, int32_t AScale);
  virtual void SetPictureFill(const QString& FileName, int32_t AScale);
  virtual void DrawFill(TVRDrawEngine& Engine, bool Grayed);
  virtual void DrawAttached(TVRDrawEngine& Engine, bool Grayed);
  /// The grips of a selected figure, then those of its attached figures.
  virtual void DrawHandles(TVRDrawEngine& Engine, bool Grayed);
  virtual void DrawExtras(TVRDrawEngine& Engine);
  virtual void DrawExtrasInDetail(TVRDrawEngine& Engine) { DrawExtras(Engine); }
  virtual bool IsClosed() { return false; }
  virtual bool ToolMouseUp(int32_t, double, double) { return false; }
  virtual void ToolMouseMove(int32_t, double, double) {}
  virtual bool ToolKeyDown(int32_t&, uint16_t&, bool& Complete, uint8_t)
  {
    Complete = false;
    return false;
  }
  virtual bool ToolKeyPress(uint16_t, uint8_t) { return false; }
  /// The trace shown while the figure or one of its grips is dragged (edit-handle operations).
  virtual std::unique_ptr<TFigure> CreateEditTrace();
  /// The trace follows the dragged grip (the trace's own DragHandle moves its point).
  virtual void DragHandle(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                          TFigure* Trace);
  /// The figure takes the drag by shape kind: the grip's point, the trace's corners or its radius.
  virtual void CommitHandleDrag(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                                TFigure* Trace);
  /// A rotate grip drag: the centre grip moves the trace's centre, a corner grip turns a fresh trace.
  virtual void DragRotateHandle(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                                TFigure*& Trace);
  /// The release of a rotate grip: the centre moves, or the figure turns by the snapped angle.
  virtual void CommitRotateHandle(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                                  TFigure* Trace);
  virtual void GetStartPoint(TDoublePoint& P) { P = GetPoint(1); }
  virtual void GetEndPoint(TDoublePoint& P) { P = GetPoint(PointCount); }
  virtual void EmptyHook86() {}
  virtual void EmptyHook87() {}
  virtual void BuildContextMenu(QMenu*, int32_t&) {}
  virtual void RunContextMenuItem(int32_t) {}
  /// Writes the whole record at the stream's position.
  virtual void SaveToStream(TStream& Stream);
  /// Reads the class items to the end of the stream and hands each to SetTag.
  virtual void LoadTags(TStream& Stream);
  /// Takes one class item: Value points at the value's bytes (a NUL-terminated
  /// cp1254 string with Size 0 for the string range); the base takes none.
  virtual void SetTag(uint8_t, const void*, int32_t) {}
  virtual void AddToVectorShape(const TDoublePoint&, TVector*) {}
  virtual void EmptyHook94() {}
  virtual std::unique_ptr<TFigure> ConvertToPolyline();
  virtual std::unique_ptr<TFigure> ExplodeToPolylines();
  virtual bool CutByLine(const TDoublePoint& A, const TDoublePoint& B, TFigureOwnedList& List);
  virtual bool SplitAtPoints(const TDoublePointArr& APoints, TFigureOwnedList& List);
  virtual bool SplitAtPoint(const TDoublePoint&, TFigureOwnedList&) { return false; }
  virtual bool IntersectLine(const TDoublePoint&, const TDoublePoint&, TDoublePointArr&) { return false; }
  virtual bool GetZRangeInRect(const TDoubleRect& R, double& LowZ, double& HighZ);
  virtual double GetLength() { return 0; }
  virtual double GetArea() { return 0; }
  virtual void CollectSelected(TFigureList& List);
  /// Takes a figure of the drawing's figure list and attaches it; false when
  /// it is not in that list (use AttachOwned for a free figure).
  virtual bool Attach(TFigure* Figure);
  /// Gives an attached figure back to the drawing's figure list (freed when
  /// there is no drawing); false when it is not attached to this figure.
  virtual bool Detach(TFigure* Figure);

  /// Attaches a free figure, which this figure then owns.
  void AttachOwned(std::unique_ptr<TFigure> Figure);
  /// A line or polyline of Joins forgets a join of its start or end to Target
  /// (run on every joined figure when Target is destroyed).
  virtual void ClearJoinTo(TFigure*) {}
  /// A line or polyline of Joins follows Target moved by (DX, DY); nothing in the base.
  virtual void FollowJoin(TFigure*, double, double) {}
  /// Clears every reference to a layer about to be freed (this figure and
  /// the figures it owns).
  virtual void ForgetLayer(const TLayer* ALayer);
  /// Runs the fill object's rebuild when the figure has one.
  void RebuildFill();
  /// Adds every figure this one owns (dimension lines, attached figures and
  /// theirs, in depth) to Out; not the figure itself.
  virtual void CollectOwnedFigures(std::vector<const TFigure*>& Out) const;

  // ==========================================================================
  // Record (TFigureRecord.cpp)
  // ==========================================================================

  /// The figure factory: reads the class name, creates the registered class
  /// by its base construction, sets Loaded, runs SetDefaults and reads the
  /// rest. nullptr for an unknown class (the rest stays unread). A damaged
  /// record raises EStreamError and nothing is returned.
  static std::unique_ptr<TFigure> CreateFromStream(TStream& Stream, TLayer* ALayer, TVRDrawing* ADrawing,
                                                   uint8_t AMode);
  /// Reads the rest of a record after its class name into this figure.
  void LoadFromStream(TStream& Stream);
  /// Reads the dimension-line list of a record (tag 155's bytes).
  void ReadSubFigures(TStream& Stream, TLayer* ALayer, TVRDrawing* ADrawing);
  /// Reads the attached-figure list of a record (tag 156's bytes).
  void ReadAttachedFigures(TStream& Stream);

  // ==========================================================================
  // Data (booleans are bytes holding 0 or 1)
  // ==========================================================================

  TDoublePointArr BasePoints;
  TDoublePointArr Points;
  /// Grips of the selected figure (owned by the drawing's grip list).
  TSparseList<TModPoint*> Handles;
  std::unique_ptr<TFigureFill> Fill;
  QString Name;
  double Angle = 0;
  TNoted<double> Radius{0.0};
  /// Lines and polylines whose start or end is joined to this figure.
  TSparseList<TFigure*> Joins;
  /// Dimension lines (owned).
  TSparseList<std::unique_ptr<TFigure>> SubFigures;
  /// Attached figures (owned).
  TSparseList<std::unique_ptr<TFigure>> AttachedFigures;
  TNoted<TLayer*> Layer{nullptr};
  TVRDrawing* Drawing = nullptr;
  double ShapeAngle = 0;
  /// Device region of a closed figure, built when it is drawn.
  std::optional<TRegion> Region;
  /// The figure this one is attached to (not owned).
  TFigure* Owner = nullptr;

  // Members few figures set (see TFigureExtras): an unset one reads as
  // empty, zero or nullptr; the first value set makes the extras.

  /// Comma-separated captions of items the host answers (see PopupKind).
  const QString& PopupCaptions() const { return fExtras ? fExtras->PopupCaptions : EmptyText(); }
  void SetPopupCaptions(const QString& Value);
  /// Integer points of the legacy polyline record.
  const TPointArr& IntPoints() const;
  TPointArr& EditIntPoints() { return Extras().IntPoints; }
  /// The host figure name of a host-drawn figure.
  const QString& CName() const { return fExtras ? fExtras->CName : EmptyText(); }
  void SetCName(const QString& Value);
  /// The picture file of a picture fill.
  const QString& PictureFile() const { return fExtras ? fExtras->PictureFile : EmptyText(); }
  void SetPictureFile(const QString& Value);
  const QString& LabelText() const { return fExtras ? fExtras->LabelText : EmptyText(); }
  void SetLabelText(const QString& Value);
  /// The picture drawn beside the figure (owned); nullptr without one.
  QImage* AttachedBitmap() const { return fExtras ? fExtras->AttachedBitmap.get() : nullptr; }
  void SetAttachedBitmap(std::unique_ptr<QImage> Value);
  /// The host's own bytes kept with the figure (owned); nullptr without them.
  TMemoryStream* CustomData() const { return fExtras ? fExtras->CustomData.get() : nullptr; }
  void SetCustomData(std::unique_ptr<TMemoryStream> Value);
  double Height3D() const { return fExtras ? fExtras->Height3D : 0; }
  void SetHeight3D(double Value);
  /// The grip being dragged; nullptr when none is.
  TModPoint* DraggedHandle() const { return fExtras ? fExtras->DraggedHandle : nullptr; }
  void SetDraggedHandle(TModPoint* Value);
  /// The class name (kept for the host's class test).
  QString ClassText() const { return ClassName(); }
  /// The spacing of a hatch fill.
  double HatchSpacing() const { return fExtras ? fExtras->HatchSpacing : TFigureExtras::DefaultHatchSpacing; }
  void SetHatchSpacing(double Value);
  /// The host's own numbers kept with the figure.
  int32_t UserValue1() const { return fExtras ? fExtras->UserValue1 : 0; }
  void SetUserValue1(int32_t Value);
  int32_t UserValue2() const { return fExtras ? fExtras->UserValue2 : 0; }
  void SetUserValue2(int32_t Value);

  /// The centre the figure last turned about ((0, 0, 0) until one is set):
  /// figures that never turn keep no room for it.
  TDoublePoint RotationCenter() const { return fRotationCenter ? *fRotationCenter : TDoublePoint{}; }
  void SetRotationCenter(const TDoublePoint& Value);
  /// Sets X and Y of the centre, keeping its Z.
  void SetRotationCenter(double X, double Y);

private:
  // The private members lie among the public ones by size, so that no
  // padding lies between members and the last one-byte fields leave room
  // for a class's own first members.
  const TFigureClass* fClass;
  std::unique_ptr<TFigureExtras> fExtras;
  std::unique_ptr<TDoublePoint> fRotationCenter;
  /// The drawing told of the selected mark (see TVRDrawing::NoteMarked).
  TVRDrawing* fMarkedIn = nullptr;
  int32_t fLoadDepth = 0;

public:
  // Four-byte and one-byte fields follow the larger ones, so that no
  // padding lies between them.
  int32_t MenuTagBase = 0;
  int32_t ActiveVertex = 1;
  int32_t VertZero = 0;
  int32_t HorzZero = 0;
  int32_t UndoRefCount = 0;
  int32_t SelectionOrder = 0;
  /// Program-wide running number, unique among all figures of the run.
  int32_t Identity = 0;
  int32_t ObjectId = 0;
  TNoted<int32_t> PenWidth{-1};
  TNoted<TColor> PenColor{0};
  TNoted<int32_t> PenStyle{-1};
  TNoted<int32_t> RowStyle{-1};
  TNoted<TColor> BrushColor{-1};
  TNoted<int32_t> BrushStyle{-1};
  TColor PatternColor = 0;
  int32_t TextureScale = 2;
  int32_t PointCount = 0;
  /// Position in the drawing's figure list kept for undo.
  int32_t StoredListPosition = -1;
  uint8_t HandlesLocked = 0;
  uint8_t Locked = 0;
  uint8_t Unselectable = 0;
  uint8_t KeepRatio = 0;
  uint8_t Combined = 0;
  /// What the figure gives the component's popup menu: 1 its own items,
  /// 2 its own items and its caption items, 3 the caption items only, any
  /// other value nothing.
  uint8_t PopupKind = 1;
  uint8_t Loaded = 0;
  uint8_t HasDimensionLines = 0;
  uint8_t ToolShift = 0;
  TNoted<uint8_t> Mode{1};
  uint8_t Modified = 1;
  uint8_t FirstSelected = 0;
  uint8_t Deleted = 0;
  uint8_t RotateMode = 0;
  uint8_t InDetail = 0;
  TNoted<uint8_t> Visible{1};
  TNoted<uint8_t> NativeFill{0};
  TNoted<uint8_t> Attached{0};
  uint8_t Loading = 0;
  uint8_t HatchKind = 0;
  uint8_t GradientKind = 0;
  uint8_t TextureIndex = 0;
  /// Set by the drawing while the figure is in its figure list.
  uint8_t InDrawingList = 0;
  /// The figure's last drawing was skipped while its region was wanted: the
  /// region is built when it is first asked for (see TVRDrawing::SettleRegion).
  /// Holds a mark of the view of its drawing it was owed in; read it through
  /// painted_outlines::Owed (cad/control/PaintedOutlines.h).
  uint8_t RegionOwed = 0;
  uint8_t HitInside = 0;
  TNoted<uint8_t> ShowLabel{0};

private:
  uint8_t fSelected = 0;

protected:
  /// The engine of the figure's drawing; nullptr without a drawing.
  TVRDrawEngine* DrawingEngine() const;
  /// The pen colour with -255 resolved against the layer.
  TColor ResolvedPenColor() const;
  /// The brush colour with -255 resolved against the layer.
  TColor ResolvedBrushColor() const;
  /// Reads the record at the given nesting depth (see MaxFigureNesting).
  static std::unique_ptr<TFigure> CreateFromStreamAt(TStream& Stream, TLayer* ALayer, TVRDrawing* ADrawing,
                                                     uint8_t AMode, int32_t Depth);

private:
  void LoadFromStreamAt(TStream& Stream, int32_t Depth);
  void ReadFigureList(TStream& Stream, TLayer* ALayer, TVRDrawing* ADrawing, int32_t Depth,
                      TSparseList<std::unique_ptr<TFigure>>& Into);
  QString BaseUniqueName();

  /// The extras, made on the first value set.
  TFigureExtras& Extras();
  static const QString& EmptyText();
};

/// The text of a string value handed to SetTag (cp1254 bytes up to a NUL).
QString TagString(const void* Value);
/// A style stored as its low byte: 255 is the byte of "no style of its own" (-1).
inline int32_t StyleFromByte(uint8_t B) { return B == 0xFF ? -1 : B; }

/// Moves the identity counter past the number of a name read from a record
/// (Prefix: the class name without its first letter), so that names made
/// later never repeat it.
void NoteLoadedFigureName(const QString& Prefix, const QString& Name);

/// The class object of TFigure (registrable for figures with no class of their own).
class TFigureBaseClass : public TFigureClass {
public:
  QString ClassName() const override { return QStringLiteral("TFigure"); }
  std::unique_ptr<TFigure> NewInstance(TLayer* Layer, uint8_t Mode, TVRDrawing* Drawing) const override;
};
