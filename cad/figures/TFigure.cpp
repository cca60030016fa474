// Data, construction, destruction, point access and naming of the figure base.

#include "cad/figures/TFigure.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cad/control/PaintedOutlines.h"
#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigureFill.h"
#include "cad/figures/TLayer.h"
#include "cad/figures/TModPoint.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRUtils.h"

namespace {
// The program-wide identity counter. Names made from it are unique; a name
// read from a record moves it past the record's number (see NoteLoadedName).
int32_t gNextIdentity = 1;

// Hands out the current number and advances the counter. At the largest int32 it restarts at 1,
// because adding one would overflow.
int32_t TakeIdentity()
{
  const int32_t id = gNextIdentity;
  gNextIdentity = id == std::numeric_limits<int32_t>::max() ? 1 : id + 1;
  return id;
}
} // namespace

const TFigureClass& TFigure::StaticClass()
{
  static const TFigureBaseClass cls;
  return cls;
}

std::unique_ptr<TFigure> TFigureBaseClass::NewInstance(TLayer* Layer, uint8_t Mode, TVRDrawing* Drawing) const
{
  return std::make_unique<TFigure>(*this, Layer, Mode, Drawing);
}

int32_t TFigure::PeekNextIdentity() { return gNextIdentity; }

/// Moves the identity counter past the number of a name of the form
/// <class name without its T><digits>, so that names made later never repeat it.
void NoteLoadedFigureName(const QString& Prefix, const QString& Name)
{
  // The largest int32 has ten digits, so a longer tail cannot be an identity.
  if (!Name.startsWith(Prefix) || Name.size() == Prefix.size() || Name.size() - Prefix.size() > 10)
    return;
  bool ok = false;
  // Parsed in 64 bits, since ten digits such as 9999999999 exceed an int32; the range check below
  // then rejects them. The int32 maximum itself is refused too, because the counter is set to n +
  // 1.
  const qlonglong n = Name.mid(Prefix.size()).toLongLong(&ok);
  if (!ok || n < 0 || n >= std::numeric_limits<int32_t>::max())
    return;
  // The counter moves forward only. For prefix "Line", the name "Line57" raises a counter of 20 to
  // 58 but leaves one of 90 alone.
  if (n >= gNextIdentity)
    gNextIdentity = static_cast<int32_t>(n) + 1;
}

// Keeps the address of Class, so the class object must outlive the figure. It is set before the
// body runs because the naming step reads the class name through it.
TFigure::TFigure(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing) : fClass(&Class)
{
  HasDimensionLines = 0;
  Combined = 0;
  HitInside = 0;
  Loaded = 0;
  SelectionOrder = 0;
  Drawing = ADrawing;
  Layer = ALayer;
  Mode = AMode;
  Angle = 0;
  ShapeAngle = 0;
  PointCount = 0;
  PenWidth = -1;
  PenStyle = -1;
  RowStyle = -1;
  BrushColor = -1;
  BrushStyle = -1;
  PenColor = 0;
  Modified = 1;
  // Must precede BaseUniqueName, which builds the name from this number.
  Identity = TakeIdentity();
  FirstSelected = 0;
  // The constructor cannot reach an override: the base naming rule.
  BaseUniqueName();
  ActiveVertex = 1;
  // Without a drawing the zero corners and the pattern colour keep their member defaults of 0.
  if (Drawing) {
    VertZero = Drawing->VerticalZero();
    HorzZero = Drawing->HorizontalZero();
    PatternColor = Drawing->DefaultPatternColor;
  }
  RotateMode = 0;
  ShowLabel = 0;
  InDetail = 0;
  NativeFill = 0;
  TextureScale = 2;
  Attached = 0;
}

TFigure::~TFigure()
{
  // Overrides are out of reach once the base destructor runs; the qualified call states that the
  // base version is meant.
  TFigure::Deselect();
  Handles.clear();
  Region.reset();
  painted_outlines::FigureGone(*this);
  Points.clear();
  BasePoints.clear();
  // Lines and polylines joined to this figure forget the join; a copy of the
  // list, since a line may take itself off it while forgetting.
  const TFigureList joins = Joins;
  for (TFigure* line : joins)
    if (line)
      line->ClearJoinTo(this);
  Joins.clear();
  SetCustomData(nullptr);
  SubFigures.clear();
  Fill.reset();
  // The attached figures are owned: they go with their owner.
  for (auto& f : AttachedFigures) {
    // The link back is cut before the attached figures are destroyed, so that none of them still
    // points to this half-destroyed owner.
    f->Attached = 0;
    f->Owner = nullptr;
  }
  AttachedFigures.clear();
}

QString TFigure::BaseUniqueName()
{
  const QString cls = ClassName();
  // Drops the first letter of the class name and appends the identity: "TFigure" with identity 12
  // gives "Figure12". NoteLoadedFigureName relies on this form.
  Name = cls.mid(1) + QString::number(Identity);
  // Every figure keeps its name: without the room for more that appending
  // leaves.
  Name.squeeze();
  return Name;
}

// ---------------------------------------------------------------------------
// Extras: set only when a value is given or one is already there, so that
// clearing an unset member makes nothing.
// ---------------------------------------------------------------------------

TFigureExtras& TFigure::Extras()
{
  // Once made, the extras stay for the figure's life. That is why the setters below store even an
  // empty value when extras exist: it has to replace the former one.
  if (!fExtras)
    fExtras = std::make_unique<TFigureExtras>();
  return *fExtras;
}

const QString& TFigure::EmptyText()
{
  static const QString empty;
  return empty;
}

const TPointArr& TFigure::IntPoints() const
{
  // One shared empty array answers for all figures without extras, so the returned reference stays
  // valid.
  static const TPointArr empty;
  return fExtras ? fExtras->IntPoints : empty;
}

void TFigure::SetPopupCaptions(const QString& Value)
{
  if (fExtras || !Value.isEmpty())
    Extras().PopupCaptions = Value;
}

void TFigure::SetCName(const QString& Value)
{
  if (fExtras || !Value.isEmpty())
    Extras().CName = Value;
}

void TFigure::SetPictureFile(const QString& Value)
{
  if (fExtras || !Value.isEmpty())
    Extras().PictureFile = Value;
}

void TFigure::SetLabelText(const QString& Value)
{
  if (fExtras || !Value.isEmpty())
    Extras().LabelText = Value;
}

void TFigure::SetAttachedBitmap(std::unique_ptr<QImage> Value)
{
  // The edition is bumped only if a picture is there before or after the call. Clearing an absent
  // picture leaves it alone.
  if (fExtras || Value) {
    // The picture reaches anywhere: the paint's list of such figures changes.
    if (Value || AttachedBitmap())
      figure_edition::Bump();
    Extras().AttachedBitmap = std::move(Value);
  }
}

void TFigure::SetCustomData(std::unique_ptr<TMemoryStream> Value)
{
  if (fExtras || Value)
    Extras().CustomData = std::move(Value);
}

void TFigure::SetHeight3D(double Value)
{
  // Negative zero compares equal to 0, so the sign bit is tested as well; otherwise -0.0 would
  // read back as plain 0.
  if (fExtras || Value != 0 || std::signbit(Value))
    Extras().Height3D = Value;
}

void TFigure::SetHatchSpacing(double Value)
{
  // An unset spacing reads as the default, so storing the default needs no extras.
  if (fExtras || Value != TFigureExtras::DefaultHatchSpacing)
    Extras().HatchSpacing = Value;
}

void TFigure::SetUserValue1(int32_t Value)
{
  if (fExtras || Value != 0)
    Extras().UserValue1 = Value;
}

void TFigure::SetUserValue2(int32_t Value)
{
  if (fExtras || Value != 0)
    Extras().UserValue2 = Value;
}

void TFigure::SetRotationCenter(const TDoublePoint& Value)
{
  // (0, 0, 0) with every sign bit clear is what an unset centre reads as.
  const bool zero = Value.X == 0 && Value.Y == 0 && Value.Z == 0 && !std::signbit(Value.X) &&
                    !std::signbit(Value.Y) && !std::signbit(Value.Z);
  // A centre that already exists is overwritten in place, even by zero; only a figure without one
  // skips the allocation.
  if (fRotationCenter)
    *fRotationCenter = Value;
  else if (!zero)
    fRotationCenter = std::make_unique<TDoublePoint>(Value);
}

void TFigure::SetRotationCenter(double X, double Y)
{
  // Starts from the present centre so that its Z survives.
  TDoublePoint c = RotationCenter();
  c.X = X;
  c.Y = Y;
  SetRotationCenter(c);
}

void TFigure::SetDraggedHandle(TModPoint* Value)
{
  if (fExtras || Value)
    Extras().DraggedHandle = Value;
}

QString TFigure::MakeUniqueName()
{
  // The identity is unique in the run, so the name is too.
  return BaseUniqueName();
}

// ---------------------------------------------------------------------------
// Points
// ---------------------------------------------------------------------------

TDoublePoint TFigure::GetPoint(int32_t i) const
{
  // Comes before the range check, because the fallback to point 1 needs at least one element.
  if (Points.empty())
    return TDoublePoint{};
  if (i < 1 || static_cast<size_t>(i) > Points.size())
    return Points[0];
  return Points[static_cast<size_t>(i) - 1];
}

// Growing the array does not raise PointCount. A class that adds points this way must update the
// count itself, or GetFirstPoints and SetPointZ will not reach them.
void TFigure::SetPoint(int32_t i, const TDoublePoint& P)
{
  if (i < 1)
    return;
  const size_t need = static_cast<size_t>(i);
  if (Points.size() < need) {
    const size_t added = need - Points.size();
    Points.resize(need);
    if (Loaded)
      for (size_t k = 0; k < added; ++k)
        PointAdded();
  }
  // The reference is taken after the resize, which may move the elements.
  TDoublePoint& q = Points[need - 1];
  // Compared before the assignment, so that storing equal coordinates causes no notice.
  const bool same = q.X == P.X && q.Y == P.Y && q.Z == P.Z;
  q = P;
  if (!same)
    NoteGeometryChange();
}

TDoublePoint TFigure::GetBasePoint(int32_t i) const
{
  if (i < 1 || static_cast<size_t>(i) > BasePoints.size())
    return TDoublePoint{};
  return BasePoints[static_cast<size_t>(i) - 1];
}

// Base points are stored without a geometry notice, unlike those in SetPoint.
void TFigure::SetBasePoint(int32_t i, const TDoublePoint& P)
{
  if (i < 1)
    return;
  const size_t need = static_cast<size_t>(i);
  if (BasePoints.size() < need)
    BasePoints.resize(need);
  BasePoints[need - 1] = P;
}

void TFigure::GetPointArray(TDoublePointArr& Out) const { GetFirstPoints(Out, PointCount); }

void TFigure::GetFirstPoints(TDoublePointArr& Out, int32_t N) const
{
  Out.clear();
  // With PointCount 4, asking for 10 gives 4 points. If Points is shorter than the count, GetPoint
  // fills the gap with point 1, so Out still gets n entries.
  const int32_t n = std::min(N, PointCount);
  if (n <= 0)
    return;
  Out.reserve(static_cast<size_t>(n));
  for (int32_t i = 1; i <= n; ++i)
    Out.push_back(GetPoint(i));
}

void TFigure::ClearPoints()
{
  Points.clear();
  BasePoints.clear();
  PointCount = 0;
  NoteGeometryChange();
}

// Also lengthens either array with zero points when it is shorter than PointCount. A negative
// count is treated as 0, since the cast to size_t would turn it into a huge length.
void TFigure::TrimPoints()
{
  const size_t n = static_cast<size_t>(std::max(PointCount, 0));
  Points.resize(n);
  BasePoints.resize(n);
  NoteGeometryChange();
}

void TFigure::NoteGeometryChange()
{
  if (Drawing)
    Drawing->FigureGeometryChanged(this);
}

void TFigure::SetPointZ(int32_t i, double Z)
{
  // Both limits are checked because PointCount and the array length can differ.
  if (i >= 1 && i <= PointCount && static_cast<size_t>(i) <= Points.size())
    Points[static_cast<size_t>(i) - 1].Z = Z;
}

TDoublePoint TFigure::GetCenter()
{
  TDoubleRect r;
  GetBoundsRect(r);
  // The midpoint of the virtual bounds: Left 2 and Right 10 give X 6. It follows whatever bounds
  // the class reports, not the average of the points.
  return DoublePoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

void TFigure::ScaleAboutCenter(double SX, double SY) { Scale(GetCenter(), SX, SY); }

bool TFigure::IsOnVisibleLayer() const { return !Layer || Layer->State != lsHidden; }

// ---------------------------------------------------------------------------
// Region tests
// ---------------------------------------------------------------------------

TVRDrawEngine* TFigure::DrawingEngine() const { return Drawing ? Drawing->GetDrawEngine() : nullptr; }

bool TFigure::PointInOwnRegion(double X, double Y) const
{
  // A region may be owed from a skipped drawing. It is settled before Region is looked at, or the
  // test would answer from a missing or outdated region.
  if (Drawing && painted_outlines::Owed(*this))
    Drawing->SettleRegion(const_cast<TFigure*>(this));
  if (!Region)
    return false;
  return PointInRegion(*Region, X, Y);
}

bool TFigure::PointInRegion(const TRegion& ARegion, double X, double Y) const
{
  TVRDrawEngine* engine = DrawingEngine();
  if (!engine)
    return false;
  // Regions are held in device pixels, so the world point is converted first. The answer is
  // therefore as fine as one pixel and depends on the current view.
  const TPoint p = engine->WorldToDevicePointXY(X, Y);
  return ARegion.Contains(p.X, p.Y);
}

bool TFigure::PointInRegionBox(double X, double Y) const
{
  if (Drawing && painted_outlines::Owed(*this))
    Drawing->SettleRegion(const_cast<TFigure*>(this));
  TVRDrawEngine* engine = DrawingEngine();
  if (!engine || !Region)
    return false;
  const TPoint p = engine->WorldToDevicePointXY(X, Y);
  const TRect b = Region->Bounds();
  // Left and top belong to the box, right and bottom do not: Left 10 and Right 20 accept pixels 10
  // to 19.
  return p.X >= b.Left && p.X < b.Right && p.Y >= b.Top && p.Y < b.Bottom;
}

bool TFigure::IsInsideRect(const TDoubleRect& R)
{
  // The start values are inverted on purpose. If GetBounds leaves them unchanged, minX is 1e300
  // and maxX is -1e300, all four comparisons hold for an ordinary rectangle, and a figure without
  // bounds counts as inside.
  double maxX = -1e300, maxY = -1e300, minX = 1e300, minY = 1e300;
  GetBounds(maxX, maxY, minX, minY);
  const double l = std::min(R.Left, R.Right), r = std::max(R.Left, R.Right);
  const double t = std::min(R.Top, R.Bottom), b = std::max(R.Top, R.Bottom);
  return minX >= l && maxX <= r && minY >= t && maxY <= b;
}

TColor TFigure::ResolvedPenColor() const
{
  // Without a layer the marker colour itself is returned, so a caller may still receive
  // clLayerColor.
  if (PenColor == clLayerColor && Layer)
    return Layer->PenColor;
  return PenColor;
}

TColor TFigure::ResolvedBrushColor() const
{
  if (BrushColor == clLayerColor && Layer)
    return Layer->BrushColor;
  return BrushColor;
}

void TFigure::RebuildFill()
{
  if (Fill)
    Fill->Rebuild();
}

void TFigure::ForgetLayer(const TLayer* ALayer)
{
  if (Layer == ALayer)
    Layer = nullptr;
  // Owned figures can refer to the same layer, so the walk goes through them at every depth, even
  // when this figure is on another layer.
  for (auto& f : SubFigures)
    f->ForgetLayer(ALayer);
  for (auto& f : AttachedFigures)
    f->ForgetLayer(ALayer);
}

void TFigure::CollectOwnedFigures(std::vector<const TFigure*>& Out) const
{
  // Each figure is listed directly before the ones it owns. The pointers stay owned by this tree
  // and are valid only while it keeps those figures.
  for (const auto& f : SubFigures) {
    Out.push_back(f.get());
    f->CollectOwnedFigures(Out);
  }
  for (const auto& f : AttachedFigures) {
    Out.push_back(f.get());
    f->CollectOwnedFigures(Out);
  }
}
