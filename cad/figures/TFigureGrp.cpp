#include "cad/figures/TFigureGrp.h"

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <cmath>
#include <limits>

#include "cad/control/FigureWalk.h"
#include "cad/control/TVRDrawing.h"
#include "cad/figures/TCircle.h"
#include "cad/figures/TEllipse.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TLayer.h"
#include "cad/figures/TModPoint.h"
#include "cad/figures/TRectangle.h"
#include "cad/figures/TText.h"
#include "cad/figures/TTextPanel.h"
#include "cad/figures/TWMFObject.h"
#include "cad/figures/TFigureRecordItems.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRRecords.h"
#include "platform/Canvas.h"

namespace {
/// Grip kind of a group's scale grips.
constexpr int32_t kGroupGripKind = 6;

/// How many group member lists are being read one inside the other. A member
/// record continues the nesting count of the record reader, so a record of
/// groups inside groups cannot exhaust the stack.
int32_t gMemberReadDepth = 0;

struct TMemberReadLevel {
  TMemberReadLevel() { ++gMemberReadDepth; }
  ~TMemberReadLevel() { --gMemberReadDepth; }
  TMemberReadLevel(const TMemberReadLevel&) = delete;
  TMemberReadLevel& operator=(const TMemberReadLevel&) = delete;
};

/// The union of the bounds of Figures (figure pointers, or the members a
/// group owns, read in place); false when none of them has bounds (a figure
/// whose class gives none leaves its values untouched).
template <class Range>
bool UnionOfBounds(const Range& Figures, double& MaxX, double& MaxY, double& MinX, double& MinY)
{
  // The members of a small group lie apart in memory, each with its points
  // apart again: all of them are asked for first, then all their points,
  // so that the loads overlap instead of following one another (a
  // selection measures thousands of small groups).
  if (Figures.size() <= 16) {
    for (const auto& item : Figures)
      if (const TFigure* f = FigureOf(item))
        FetchAhead(f);
    for (const auto& item : Figures)
      if (const TFigure* f = FigureOf(item))
        FetchAhead(f->Points.data());
  }
  bool any = false;
  for (const auto& item : Figures) {
    TFigure* f = FigureOf(item);
    if (!f)
      continue;
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    double maxX = nan, maxY = nan, minX = nan, minY = nan;
    f->GetBounds(maxX, maxY, minX, minY);
    if (std::isnan(maxX) || std::isnan(maxY) || std::isnan(minX) || std::isnan(minY))
      continue;
    if (!any) {
      MaxX = maxX, MaxY = maxY, MinX = minX, MinY = minY;
      any = true;
    } else {
      MaxX = std::max(MaxX, maxX);
      MaxY = std::max(MaxY, maxY);
      MinX = std::min(MinX, minX);
      MinY = std::min(MinY, minY);
    }
  }
  return any;
}

/// Restores the view's group scale and offset however a group's drawing ends.
struct TDrawScaleGuard {
  double Scale = FigureDrawScale;
  TDoublePoint Offset = FigureDrawOffset;
  ~TDrawScaleGuard()
  {
    FigureDrawScale = Scale;
    FigureDrawOffset = Offset;
  }
};

bool IsPlainScale(double S) { return S == 1.0 || !std::isfinite(S) || S <= 0; }

} // namespace

// ---------------------------------------------------------------------------
// Class and construction
// ---------------------------------------------------------------------------

const TFigureClass& TFigureGrp::StaticClass()
{
  static const TClass cls;
  return cls;
}

TFigureGrp::TFigureGrp(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TFigure(Class, ALayer, AMode, ADrawing)
{
}

TFigureGrp::TFigureGrp(TLayer* ALayer, TVRDrawing* ADrawing) : TFigure(StaticClass(), ALayer, 1, ADrawing)
{
  TFigureGrp::SetDefaults();
}

TFigureGrp::~TFigureGrp()
{
  // Whoever frees the group has made everything forget its members (they are
  // among its owned figures); here they only go.
  Members.clear();
  fDissolvedMembers.clear();
}

void TFigureGrp::SetDefaults()
{
  TFigure::SetDefaults();
  PointCount = 4;
  if (!Members.empty())
    ClearMembers();
  fDissolvedMembers.clear();
  GroupCombined = 0;
  SetReloadMembers(false);
  Dissolved = 0;
  NoUngroup = 0;
  OutlineValid = 0;
  Mirrored = 0;
  PenStyle = 0;
  PenWidth = 1;
  PenColor = 0;
  BrushColor = clWhite;
  BrushStyle = 0;
  DrawScale = 1.0;
}

// ---------------------------------------------------------------------------
// Members
// ---------------------------------------------------------------------------

TFigure* TFigureGrp::GetMember(int32_t Index) const
{
  if (Index < 0 || Index >= MemberCount())
    return nullptr;
  return Members[static_cast<size_t>(Index)].get();
}

std::vector<TFigure*> TFigureGrp::MemberPointers() const
{
  std::vector<TFigure*> v;
  v.reserve(Members.size());
  for (const auto& m : Members)
    v.push_back(m.get());
  return v;
}

void TFigureGrp::AddFigure(std::unique_ptr<TFigure> Figure)
{
  if (!Figure || Figure.get() == this)
    return;
  Members.push_back(std::move(Figure));
  // What the paint does with a group out of the view depends on its members.
  figure_edition::Bump();
  OutlineValid = 0;
  Region.reset();
}

bool TFigureGrp::MemberBounds(double& MaxX, double& MaxY, double& MinX, double& MinY)
{
  return UnionOfBounds(Members, MaxX, MaxY, MinX, MinY);
}

void TFigureGrp::UpdateOutline()
{
  double maxX = 0, maxY = 0, minX = 0, minY = 0;
  if (MemberBounds(maxX, maxY, minX, minY)) {
    SetPoint(1, DoublePoint(minX, minY));
    SetPoint(2, DoublePoint(maxX, minY));
    SetPoint(3, DoublePoint(maxX, maxY));
    SetPoint(4, DoublePoint(minX, maxY));
    PointCount = 4;
    OutlineValid = 1;
  }
  // Without members there is no outline to take: the points stay as they are.
}

void TFigureGrp::SetCombinedAll(bool Flag)
{
  GroupCombined = Flag ? 1 : 0;
  for (auto& m : Members)
    m->SetCombined(Flag);
}

void TFigureGrp::SetReloadMembers(bool Flag)
{
  ReloadMembers = Flag ? 1 : 0;
  ReloadIndex = 0;
  for (auto& m : Members)
    if (auto* g = dynamic_cast<TFigureGrp*>(m.get()))
      g->SetReloadMembers(Flag);
}

void TFigureGrp::CollectMembers(TFigureList& List)
{
  if (GroupCombined) {
    List.push_back(this);
    return;
  }
  for (auto& m : Members) {
    if (auto* g = dynamic_cast<TFigureGrp*>(m.get()); g && !g->GroupCombined)
      g->CollectMembers(List);
    else
      List.push_back(m.get());
  }
}

TFigure* TFigureGrp::FindMemberByName(const QString& AName) const
{
  for (const auto& m : Members) {
    if (m->Name == AName)
      return m.get();
    if (auto* g = dynamic_cast<TFigureGrp*>(m.get()))
      if (TFigure* f = g->FindMemberByName(AName))
        return f;
  }
  return nullptr;
}

std::unique_ptr<TFigure> TFigureGrp::RemoveMemberByName(const QString& AName)
{
  for (size_t i = 0; i < Members.size(); ++i) {
    if (auto* g = dynamic_cast<TFigureGrp*>(Members[i].get())) {
      if (std::unique_ptr<TFigure> found = g->RemoveMemberByName(AName)) {
        Modified = 1;
        FreeRegion();
        OutlineValid = 0;
        return found;
      }
      continue;
    }
    if (Members[i]->Name == AName) {
      std::unique_ptr<TFigure> found = std::move(Members[i]);
      Members.erase(Members.begin() + static_cast<std::ptrdiff_t>(i));
      figure_edition::Bump();
      Modified = 1;
      FreeRegion();
      OutlineValid = 0;
      return found;
    }
  }
  return nullptr;
}

void TFigureGrp::ClearMembers()
{
  TFigureOwnedList old;
  old.swap(Members);
  figure_edition::Bump();
  // Undo records and the selection forget each member (and what it owns,
  // nested members included) before it goes.
  for (auto& m : old) {
    if (Drawing)
      Drawing->FigureFreed(m.get());
    if (auto* g = dynamic_cast<TFigureGrp*>(m.get()))
      g->ClearMembers();
    m.reset();
  }
  OutlineValid = 0;
  Region.reset();
}

TFigureOwnedList TFigureGrp::ReleaseMembers()
{
  TFigureOwnedList out;
  out.swap(Members);
  figure_edition::Bump();
  OutlineValid = 0;
  Region.reset();
  return out;
}

void TFigureGrp::ReplaceText(const QString& Search, const QString& Replacement)
{
  for (auto& m : Members) {
    if (auto* g = dynamic_cast<TFigureGrp*>(m.get()))
      g->ReplaceText(Search, Replacement);
    else if (auto* t = dynamic_cast<TText*>(m.get()))
      t->ReplaceText(Search, Replacement);
    else if (auto* p = dynamic_cast<TTextPanel*>(m.get()))
      p->ReplaceText(Search, Replacement);
  }
}

void TFigureGrp::ReplacePanelsByMetafile(const QString& Name, const TMetafile& Metafile)
{
  if (!Drawing)
    return;
  for (auto& m : Members) {
    if (auto* g = dynamic_cast<TFigureGrp*>(m.get())) {
      g->ReplacePanelsByMetafile(Name, Metafile);
      continue;
    }
    auto* note = dynamic_cast<TTextPanel*>(m.get());
    if (!note || note->Text != Name)
      continue;
    auto picture = TWMFObject::CreateFromMetafile(Metafile, 0, 0, Layer, 1, Drawing);
    double mw = 0, mh = 0;
    TWMFObject::MetafileWorldSize(Metafile, picture->HorzZero, picture->VertZero, mw, mh);
    mw = std::abs(mw);
    mh = std::abs(mh);
    const double nw = PointDistance(note->GetPoint(1), note->GetPoint(2), true);
    const double nh = PointDistance(note->GetPoint(1), note->GetPoint(4), true);
    if (mw > 0 && mh > 0) {
      const double s = std::min(nw / mw, nh / mh);
      picture->Scale(picture->GetPoint(1), s, s);
    }
    const TDoublePoint target = MidPoint(note->GetPoint(1), note->GetPoint(3));
    const TDoublePoint now = MidPoint(picture->GetPoint(1), picture->GetPoint(3));
    picture->Move(target.X - now.X, target.Y - now.Y);
    Drawing->AddFigure(std::move(picture));
    note->Text.clear();
    note->Modified = 1;
  }
}

// ---------------------------------------------------------------------------
// Dissolving
// ---------------------------------------------------------------------------

TFigureOwnedList TFigureGrp::Dissolve()
{
  fCombinedBeforeDissolve = GroupCombined;
  SetCombinedAll(false);
  Deselect();
  fDissolvedMembers.clear();
  TFigureOwnedList owned;
  owned.swap(Members);
  figure_edition::Bump();
  for (auto& m : owned)
    fDissolvedMembers.push_back(m.get());
  Dissolved = 1;
  FreeRegion();
  return owned;
}

void TFigureGrp::Ungroup()
{
  if (NoUngroup || !Drawing || Dissolved)
    return;
  TVRDrawing* drawing = Drawing;
  for (auto& m : Dissolve()) {
    TFigure* f = m.get();
    f->Drawing = drawing;
    drawing->AddFigure(std::move(m));
    f->Select();
  }
}

void TFigureGrp::ForgetDissolvedMember(const TFigure* Figure)
{
  std::erase(fDissolvedMembers, Figure);
}

void TFigureGrp::Regroup(TFigureOwnedList Owned)
{
  for (auto& m : Owned)
    if (m)
      Members.push_back(std::move(m));
  figure_edition::Bump();
  fDissolvedMembers.clear();
  Dissolved = 0;
  OutlineValid = 0;
  Region.reset();
  if (fCombinedBeforeDissolve)
    SetCombinedAll(true);
  fCombinedBeforeDissolve = 0;
}

void TFigureGrp::DestroyDissolved(std::unique_ptr<TFigure> Group)
{
  // A dissolved group owns none of its former members; anything it still
  // owns goes with it, which is exactly the ownership.
  Group.reset();
}

// ---------------------------------------------------------------------------
// Operations passed on to the members
// ---------------------------------------------------------------------------

void TFigureGrp::SetCombined(bool Flag)
{
  TFigure::SetCombined(Flag);
  // An enclosing combined group draws this one's members as part of its shape.
  if (Flag && GroupCombined)
    GroupCombined = 0;
  for (auto& m : Members)
    m->SetCombined(Flag);
}

bool TFigureGrp::BreakIntoSegments(TFigureOwnedList& List)
{
  bool any = false;
  for (auto& m : Members)
    any = m->BreakIntoSegments(List) || any;
  return any;
}

void TFigureGrp::SetBrushClear()
{
  TFigure::SetBrushClear();
  for (auto& m : Members)
    m->SetBrushClear();
}

void TFigureGrp::SetModified()
{
  TFigure::SetModified();
  for (auto& m : Members)
    m->SetModified();
}

void TFigureGrp::FreeRegion()
{
  TFigure::FreeRegion();
  for (auto& m : Members)
    m->FreeRegion();
}

void TFigureGrp::OffsetRegion(int32_t DX, int32_t DY)
{
  TFigure::OffsetRegion(DX, DY);
  for (auto& m : Members)
    m->OffsetRegion(DX, DY);
}

void TFigureGrp::SetHatchFill(uint8_t AHatchKind, TColor HatchColor, TColor BackColor, double Spacing)
{
  TFigure::SetHatchFill(AHatchKind, HatchColor, BackColor, Spacing);
  for (auto& m : Members)
    m->SetHatchFill(AHatchKind, HatchColor, BackColor, Spacing);
}

void TFigureGrp::SetGradientFill(uint8_t AGradientKind, TColor SecondColor, TColor FirstColor)
{
  TFigure::SetGradientFill(AGradientKind, SecondColor, FirstColor);
  for (auto& m : Members)
    m->SetGradientFill(AGradientKind, SecondColor, FirstColor);
}

void TFigureGrp::SetTextureFill(uint8_t ATextureIndex, int32_t AScale)
{
  TFigure::SetTextureFill(ATextureIndex, AScale);
  for (auto& m : Members)
    m->SetTextureFill(ATextureIndex, AScale);
}

void TFigureGrp::GetTypeName(QString& Text) { Text = QStringLiteral("FigureGrp"); }

void TFigureGrp::FlipAxes(int32_t StoredVertZero, int32_t StoredHorzZero)
{
  for (auto& m : Members)
    m->FlipAxes(StoredVertZero, StoredHorzZero);
  // The outline follows the flipped members.
  UpdateOutline();
  FreeRegion();
}

void TFigureGrp::DrawDimensionLines(TVRDrawEngine& Engine, bool Grayed)
{
  for (auto& m : Members)
    m->DrawDimensionLines(Engine, Grayed);
}

void TFigureGrp::AddToVectorShape(const TDoublePoint& Origin, TVector* Vector)
{
  for (auto& m : Members)
    m->AddToVectorShape(Origin, Vector);
}

QString TFigureGrp::MakeUniqueName()
{
  const QString name = TFigure::MakeUniqueName();
  for (auto& m : Members)
    m->MakeUniqueName();
  return name;
}

bool TFigureGrp::EditDialog()
{
  EnterRotateMode();
  return true;
}

void TFigureGrp::ForgetLayer(const TLayer* ALayer)
{
  TFigure::ForgetLayer(ALayer);
  for (auto& m : Members)
    m->ForgetLayer(ALayer);
}

void TFigureGrp::CollectOwnedFigures(std::vector<const TFigure*>& Out) const
{
  TFigure::CollectOwnedFigures(Out);
  for (const auto& m : Members) {
    Out.push_back(m.get());
    m->CollectOwnedFigures(Out);
  }
}

// ---------------------------------------------------------------------------
// Bounds and transforms
// ---------------------------------------------------------------------------


void TFigureGrp::GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY)
{
  double maxX = 0, maxY = 0, minX = 0, minY = 0;
  bool have = false;
  // A large group keeps its outline between changes; a small one asks its
  // members every time.
  if (!(OutlineValid && Members.size() > 4) && MemberBounds(maxX, maxY, minX, minY)) {
    SetPoint(1, DoublePoint(minX, minY));
    SetPoint(2, DoublePoint(maxX, minY));
    SetPoint(3, DoublePoint(maxX, maxY));
    SetPoint(4, DoublePoint(minX, maxY));
    PointCount = 4;
    OutlineValid = 1;
    have = true;
  }
  if (!have) {
    if (Points.empty())
      return;
    const int32_t n = std::clamp<int32_t>(PointCount, 1, 4);
    TDoublePoint p = GetPoint(1);
    maxX = minX = p.X;
    maxY = minY = p.Y;
    for (int32_t i = 2; i <= n; ++i) {
      p = GetPoint(i);
      maxX = std::max(maxX, p.X);
      minX = std::min(minX, p.X);
      maxY = std::max(maxY, p.Y);
      minY = std::min(minY, p.Y);
    }
  }
  if (!IsPlainScale(DrawScale)) {
    const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    const double hw = (maxX - minX) / 2 * DrawScale, hh = (maxY - minY) / 2 * DrawScale;
    minX = cx - hw, maxX = cx + hw, minY = cy - hh, maxY = cy + hh;
  }
  MaxX = maxX, MaxY = maxY, MinX = minX, MinY = minY;
}

void TFigureGrp::Move(double DX, double DY)
{
  TFigure::Move(DX, DY);
  for (auto& m : Members)
    m->Move(DX, DY);
}

void TFigureGrp::Rotate(const TDoublePoint& Centre, double AAngle)
{
  TFigure::Rotate(Centre, AAngle);
  for (auto& m : Members)
    m->Rotate(Centre, AAngle);
  UpdateOutline();
  FreeRegion();
}

void TFigureGrp::Mirror(const TDoublePoint& A, const TDoublePoint& B)
{
  TFigure::Mirror(A, B);
  for (auto& m : Members)
    m->Mirror(A, B);
  UpdateOutline();
  FreeRegion();
}

void TFigureGrp::Scale(const TDoublePoint& Origin, double SX, double SY)
{
  TFigure::Scale(Origin, SX, SY);
  for (size_t i = 0; i < Members.size(); ++i) {
    ReplaceMemberForScale(i, SX, SY);
    Members[i]->Scale(Origin, SX, SY);
  }
  UpdateOutline();
}

void TFigureGrp::ReplaceMemberForScale(size_t Index, double SX, double SY)
{
  auto* circle = dynamic_cast<TCircle*>(Members[Index].get());
  if (!circle || SX == SY || !Drawing)
    return;
  // A circle cannot be stretched: an ellipse with its pen, brush and radius
  // as both half-axes takes its place and is scaled instead.
  const TDoublePoint c = circle->GetPoint(1);
  auto ellipse = std::make_unique<TEllipse>(circle->PenWidth, c.X, c.Y, circle->Radius, circle->Radius, 0,
                                            circle->PenStyle, circle->PenColor,
                                            static_cast<uint8_t>(circle->BrushStyle), circle->BrushColor,
                                            circle->Layer, circle->Mode, circle->Drawing);
  ellipse->BrushStyle = circle->BrushStyle;
  ellipse->SetCombined(circle->Combined != 0);
  // Figures attached to the circle are the user's own: they go with the ellipse.
  TFigureOwnedList attached;
  circle->AttachedFigures.swap(attached);
  for (auto& f : attached)
    ellipse->AttachOwned(std::move(f));
  std::unique_ptr<TFigure> old = std::move(Members[Index]);
  Members[Index] = std::move(ellipse);
  figure_edition::Bump();
  // The undo records and the selection forget the circle; a modify record of
  // the group reads it back as a new circle in the ellipse's place.
  Drawing->FigureFreed(old.get());
  old.reset();
}

void TFigureGrp::SetStyleValue(int32_t Index, int32_t Value)
{
  TFigure::SetStyleValue(Index, Value);
  for (auto& m : Members)
    m->SetStyleValue(Index, Value);
  FreeRegion();
}

bool TFigureGrp::SetPropertyValue(int32_t Id, const QString& Text, bool Flag, int32_t ByteValue, double Value)
{
  bool any = false;
  for (auto& m : Members)
    any = m->SetPropertyValue(Id, Text, Flag, ByteValue, Value) || any;
  return any;
}

// ---------------------------------------------------------------------------
// Hit test, copies
// ---------------------------------------------------------------------------

bool TFigureGrp::HitTest(double X, double Y)
{
  if (!IsPlainScale(DrawScale)) {
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    GetBounds(maxX, maxY, minX, minY);
    return X >= minX && X <= maxX && Y >= minY && Y <= maxY;
  }
  if (TFigure::HitTest(X, Y))
    return true;
  if (GroupCombined)
    return PointInOwnRegion(X, Y);
  for (auto& m : Members)
    if (m->HitTest(X, Y))
      return true;
  return false;
}

void TFigureGrp::CloneMembersInto(TFigureGrp& Copy)
{
  for (auto& m : Members)
    if (std::unique_ptr<TFigure> c = m->Clone())
      Copy.AddFigure(std::move(c));
  Copy.Angle = Angle;
  Copy.GroupCombined = GroupCombined;
}

std::unique_ptr<TFigure> TFigureGrp::Clone()
{
  auto copy = std::make_unique<TFigureGrp>(Layer, Drawing);
  CloneMembersInto(*copy);
  copy->UpdateOutline();
  return copy;
}

std::unique_ptr<TFigure> TFigureGrp::ConvertToPolyline()
{
  auto copy = std::make_unique<TFigureGrp>(Layer, Drawing);
  for (auto& m : Members)
    if (std::unique_ptr<TFigure> c = m->ConvertToPolyline())
      copy->AddFigure(std::move(c));
  copy->Angle = Angle;
  copy->GroupCombined = GroupCombined;
  copy->UpdateOutline();
  return copy;
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

void TFigureGrp::Draw(TVRDrawEngine& Engine, bool Grayed)
{
  TDrawScaleGuard scaleGuard;
  if (!IsPlainScale(DrawScale)) {
    // Everything the group draws is scaled about the centre of its bounds:
    // the conversion takes the scale, and the offset keeps the centre where
    // it is drawn unscaled.
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    GetBounds(maxX, maxY, minX, minY);
    const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    double x0 = cx, y0 = cy, z0 = 0;
    Engine.WorldToDevice(x0, y0, z0);
    FigureDrawScale = scaleGuard.Scale * DrawScale;
    double x1 = cx, y1 = cy, z1 = 0;
    Engine.WorldToDevice(x1, y1, z1);
    FigureDrawOffset.X = scaleGuard.Offset.X + (x0 - x1);
    FigureDrawOffset.Y = scaleGuard.Offset.Y + (y0 - y1);
  }
  TCanvas* canvas = Engine.GetCanvas();
  const bool mirrored = Mirrored && canvas;
  TCanvasTransform oldTransform;
  if (mirrored) {
    oldTransform = canvas->GetWorldTransform();
    const TDoublePoint a = GetPoint(1);
    const TDoublePoint b = GetPoint(2);
    double xm = (a.X + b.X) / 2, ym = (a.Y + b.Y) / 2, zm = 0;
    Engine.WorldToDevice(xm, ym, zm);
    TCanvasTransform t;
    t.eM11 = -1;
    t.eDx = 2 * xm;
    canvas->SetWorldTransform(t);
  }
  if (!Members.empty()) {
    const TFigure& first = *Members.front();
    PenStyle = first.PenStyle;
    PenWidth = first.PenWidth;
    PenColor = first.PenColor;
    BrushStyle = first.BrushStyle;
    BrushColor = first.BrushColor;
  }
  if (GroupCombined) {
    // One closed shape of all member outlines; overlaps cancel out.
    const TRegionFill oldFill = canvas ? canvas->GetPolyFillMode() : rfAlternate;
    if (canvas)
      canvas->SetPolyFillMode(rfAlternate);
    TFigure::Draw(Engine, Grayed);
    if (canvas)
      canvas->SetPolyFillMode(oldFill);
  } else {
    for (auto& m : Members) {
      if (!m->Visible || !m->IsOnVisibleLayer())
        continue;
      const bool grayed = m->Layer && m->Layer->State == lsGrayed;
      m->Draw(Engine, grayed);
    }
  }
  if (mirrored) {
    if (oldTransform == TCanvasTransform{})
      canvas->ResetWorldTransform();
    else
      canvas->SetWorldTransform(oldTransform);
  }
}

void TFigureGrp::DrawExtras(TVRDrawEngine& Engine)
{
  TFigure::DrawExtras(Engine);
  if (GroupCombined)
    return;
  for (auto& m : Members)
    if (m->IsOnVisibleLayer())
      m->DrawExtras(Engine);
}

void TFigureGrp::BuildOutlinePath(TVRDrawEngine& Engine)
{
  for (auto& m : Members)
    if (m->Visible && m->IsOnVisibleLayer())
      m->BuildOutlinePath(Engine);
}

// ---------------------------------------------------------------------------
// Grips
// ---------------------------------------------------------------------------

void TFigureGrp::BuildEditHandles(std::vector<TModPoint*>& List)
{
  if (!Drawing)
    return;
  TDoubleRect r;
  GetBoundsRect(r);
  const double mx = (r.Left + r.Right) / 2, my = (r.Top + r.Bottom) / 2;
  const TDoublePoint at[8] = {DoublePoint(r.Left, r.Top),     DoublePoint(mx, r.Top),
                              DoublePoint(r.Right, r.Top),    DoublePoint(r.Right, my),
                              DoublePoint(r.Right, r.Bottom), DoublePoint(mx, r.Bottom),
                              DoublePoint(r.Left, r.Bottom),  DoublePoint(r.Left, my)};
  for (int32_t i = 0; i < 8; ++i)
    List.push_back(Drawing->AddModPoint(this, kGroupGripKind, false, false, 0, 0, i + 1, at[i].X, at[i].Y,
                                        GripSize, clRed, 0));
}

std::unique_ptr<TFigure> TFigureGrp::CreateEditTrace()
{
  TDoubleRect r;
  GetBoundsRect(r);
  auto trace = std::make_unique<TRectangle>(1, r.Left, r.Top, r.Right, r.Bottom, psDash, clLime, bsClear, clWhite,
                                            nullptr, 0, nullptr);
  MakeTraceFigure(*trace);
  trace->KeepRatio = KeepRatio;
  trace->SetRotationCenter(RotationCenter());
  return trace;
}

void TFigureGrp::DragHandle(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                            TFigure* Trace)
{
  if (Trace && Trace != this)
    Trace->DragHandle(ADrawing, Grip, Shift, X, Y, Trace);
}

void TFigureGrp::CommitHandleDrag(TVRDrawing*, TModPoint* Grip, TShiftState, double, double, TFigure* Trace)
{
  if (!Grip || !Trace)
    return;
  TDoubleRect r;
  GetBoundsRect(r);
  const double x1 = r.Left, y1 = r.Top, x2 = r.Right, y2 = r.Bottom;
  const int32_t g = Grip->Index;
  double dx = 0, dy = 0, ox = x1, oy = y1;
  if (g == 3 || g == 4 || g == 5) {
    dx = Trace->GetPoint(2).X - x2;
    ox = x1;
  } else if (g == 1 || g == 7 || g == 8) {
    dx = x1 - Trace->GetPoint(1).X;
    ox = x2;
  }
  if (g == 1 || g == 2 || g == 3) {
    dy = Trace->GetPoint(1).Y - y1;
    oy = y2;
  } else if (g == 5 || g == 6 || g == 7) {
    dy = y2 - Trace->GetPoint(3).Y;
    oy = y1;
  }
  // A side of no length cannot be scaled by a ratio of its length: that
  // direction keeps its size.
  const double sx = dx != 0 && x2 != x1 ? 1 + dx / (x2 - x1) : 1;
  const double sy = dy != 0 && y1 != y2 ? 1 + dy / (y1 - y2) : 1;
  if (sx != 1 || sy != 1)
    Scale(DoublePoint(ox, oy), sx, sy);
  FreeRegion();
}

// ---------------------------------------------------------------------------
// Context menu
// ---------------------------------------------------------------------------

void TFigureGrp::BuildContextMenu(QMenu* Menu, int32_t& Tag)
{
  MenuTagBase = Tag;
  Tag += 4;
  if (!Menu)
    return;
  const struct {
    const char* Text;
    bool Checked;
  } items[] = {{"Combined", GroupCombined != 0}, {"Ungroup", false}, {"Keep Ratio", KeepRatio != 0}};
  for (int32_t i = 0; i < 3; ++i) {
    QAction* a = Menu->addAction(QString::fromLatin1(items[i].Text));
    a->setData(MenuTagBase + i);
    if (i != 1) {
      a->setCheckable(true);
      a->setChecked(items[i].Checked);
    }
  }
}

void TFigureGrp::RunContextMenuItem(int32_t Tag)
{
  switch (Tag - MenuTagBase) {
  case 0:
    SetCombinedAll(GroupCombined == 0);
    FreeRegion();
    break;
  case 1: {
    // A locked group stays in the drawing: taking it out first would lose it
    // with its members.
    if (NoUngroup || !Drawing)
      return;
    TVRDrawing* drawing = Drawing;
    if (drawing->IndexOfFigure(this) < 0 || drawing->IsListedOnly(this))
      return;
    // The members leave first: taking the group makes the undo records
    // forget it and whatever it still owns.
    Ungroup();
    std::unique_ptr<TFigure> self = drawing->TakeFigure(this);
    // No undo step holds the dissolved group; the drawing keeps it until it
    // goes, so that nothing the caller still holds points at freed memory.
    drawing->HoldFigure(std::move(self));
    break;
  }
  case 2: KeepRatio = KeepRatio ? 0 : 1; break;
  default: break;
  }
}

// ---------------------------------------------------------------------------
// Record
// ---------------------------------------------------------------------------

void TFigureGrp::WriteGroupRecord(TStream& Stream, const std::vector<TFigure*>& Figures)
{
  double maxX = 0, maxY = 0, minX = 0, minY = 0;
  if (UnionOfBounds(Figures, maxX, maxY, minX, minY)) {
    SetPoint(1, DoublePoint(minX, minY));
    SetPoint(2, DoublePoint(maxX, minY));
    SetPoint(3, DoublePoint(maxX, maxY));
    SetPoint(4, DoublePoint(minX, maxY));
  }
  PointCount = 4;
  if (Points.size() < 4)
    SetPoint(4, GetPoint(4));
  TFigure::SaveToStream(Stream);
  WriteTaggedInteger(20, Stream, static_cast<int32_t>(Figures.size()));
  if (GroupCombined)
    WriteTaggedByte(90, Stream, 1);
  for (TFigure* f : Figures)
    WriteTaggedNested(150, Stream, [f](TStream& S) { f->SaveToStream(S); });
}

void TFigureGrp::SaveToStream(TStream& Stream)
{
  TFigure::SaveToStream(Stream);
  WriteTaggedInteger(20, Stream, MemberCount());
  if (GroupCombined)
    WriteTaggedByte(90, Stream, 1);
  for (auto& m : Members)
    WriteTaggedNested(150, Stream, [&m](TStream& S) { m->SaveToStream(S); });
}

void TFigureGrp::SetTag(uint8_t Tag, const void* Value, int32_t Size)
{
  switch (Tag) {
  case 20: break; // the member count is informative: the blobs are the members
  case 90: GroupCombined = Value && *static_cast<const uint8_t*>(Value) == 1 ? 1 : 0; break;
  case 150: ReadMember(Value, Size); break;
  default: TFigure::SetTag(Tag, Value, Size); break;
  }
}

void TFigureGrp::LoadTags(TStream& Stream)
{
  // The combined mark is written only when set: a record without it is a
  // plain group, also when it is read into a combined one.
  GroupCombined = 0;
  if (ReloadMembers) {
    ReloadIndex = 0;
  } else if (!Members.empty()) {
    // Reading a record into a group that has members replaces them.
    ClearMembers();
  }
  TFigure::LoadTags(Stream);
  if (ReloadMembers && ReloadIndex < MemberCount()) {
    // The record holds fewer members than the group: the rest go.
    TFigureOwnedList extra(std::make_move_iterator(Members.begin() + ReloadIndex),
                           std::make_move_iterator(Members.end()));
    Members.erase(Members.begin() + ReloadIndex, Members.end());
    figure_edition::Bump();
    for (auto& m : extra) {
      if (Drawing)
        Drawing->FigureFreed(m.get());
      m.reset();
    }
  }
  OutlineValid = 0;
  UpdateOutline();
}

void TFigureGrp::ReadMember(const void* Value, int32_t Size)
{
  if (!Value || Size <= 0)
    return;
  TMemberReadLevel level;
  if (gMemberReadDepth > MaxFigureNesting)
    throw EStreamError(
        QStringLiteral("Şekil kaydı bozuk: iç içe gruplar %1 düzeyi aşıyor.").arg(MaxFigureNesting));
  TMemoryStream s(QByteArray(static_cast<const char*>(Value), Size));
  if (ReloadMembers && ReloadIndex < MemberCount()) {
    TFigure* m = Members[static_cast<size_t>(ReloadIndex)].get();
    QString className;
    ReadStringZ(s, className);
    if (className == m->ClassName()) {
      // The same object takes its recorded state: undo records and the
      // selection keep pointing at it.
      m->LoadFromStream(s);
      m->SetCombined(GroupCombined != 0);
      ++ReloadIndex;
      return;
    }
    // A record of another class cannot be read into this member: it is
    // replaced by a new figure read from the record.
    s.SetPosition(0);
    std::unique_ptr<TFigure> f = CreateFromStreamAt(s, Layer, Drawing, Mode, gMemberReadDepth);
    if (!f)
      return;
    f->SetCombined(GroupCombined != 0);
    std::unique_ptr<TFigure> old = std::move(Members[static_cast<size_t>(ReloadIndex)]);
    Members[static_cast<size_t>(ReloadIndex)] = std::move(f);
    figure_edition::Bump();
    if (Drawing)
      Drawing->FigureFreed(old.get());
    old.reset();
    ++ReloadIndex;
    return;
  }
  std::unique_ptr<TFigure> f = CreateFromStreamAt(s, Layer, Drawing, Mode, gMemberReadDepth);
  if (!f)
    return; // a member of an unknown class is skipped
  f->SetCombined(GroupCombined != 0);
  Members.push_back(std::move(f));
  figure_edition::Bump();
  if (ReloadMembers)
    ReloadIndex = MemberCount();
  OutlineValid = 0;
}
