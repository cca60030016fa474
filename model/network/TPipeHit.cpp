// What the drawing control asks of the network as a figure: what lies under
// the mouse, how large it is, moving and scaling, and its 3-D faces. The
// picks read the regions the last drawing kept (see TPipeDraw.cpp).

#include <algorithm>

#include "cad/control/TVRDrawing.h"
#include "cad/foundation/TFaceRecord.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRIntersect.h"
#include "model/devices/TCihaz.h"
#include "model/devices/TInfoLabel.h"
#include "model/devices/TPipeFittings.h"
#include "model/network/TPipe.h"
#include "model/plan/TNet.h"

namespace {

/// Four bound values that the first point sets and later points widen.
struct TBox {
  // Tells an empty box from one at the origin; the zeros below are never read while it is false.
  bool Any = false;
  double MaxX = 0, MaxY = 0, MinX = 0, MinY = 0;
  void Add(double X, double Y)
  {
    // The first point replaces the zeros instead of being compared with them: for a lone point (5,
    // 7) a comparison would leave MinX at 0.
    if (!Any) {
      MaxX = MinX = X;
      MaxY = MinY = Y;
      Any = true;
      return;
    }
    MaxX = std::max(MaxX, X);
    MinX = std::min(MinX, X);
    MaxY = std::max(MaxY, Y);
    MinY = std::min(MinY, Y);
  }
  /// The values go out only when some point came in.
  void Give(double& AMaxX, double& AMaxY, double& AMinX, double& AMinY) const
  {
    // An empty box leaves the caller's variables as they were, so a caller must give them values
    // of its own beforehand.
    if (!Any)
      return;
    AMaxX = MaxX, AMaxY = MaxY, AMinX = MinX, AMinY = MinY;
  }
};

/// The knot's place in the drawing: isometric when the drawing shows so.
void AddKnotPlace(TBox& Box, const TPipeKnot& K, const TVRDrawing* Drawing)
{
  // Copies, because WorldToIsometric writes its result into its arguments and the knot has to keep
  // its world place.
  double x = K.X, y = K.Y, z = K.Z;
  if (Drawing && Drawing->Isometric())
    Drawing->WorldToIsometric(x, y, z);
  Box.Add(x, y);
}

/// The band the detail window drew for the segment holds the pixel.
bool HitTestDetail(const TPipePath& Path, int32_t PX, int32_t PY)
{
  return Path.DetailRegion && Path.DetailRegion->Contains(PX, PY);
}

/// The plan points the segment keeps (the end of its outlet stub) move along.
void MovePoints(TPipePath& Path, double DX, double DY)
{
  // StubEnd is a point of its own and no knot, so shifting the knots does not carry it along.
  Path.StubEnd.X += DX;
  Path.StubEnd.Y += DY;
}

} // namespace

// ---------------------------------------------------------------------------
// Segment
// ---------------------------------------------------------------------------

bool TPipePath::HitTestRegions(const TDoublePoint& P)
{
  // Cleared before any test, so a miss or a hit in the first region never leaves the answer of an
  // earlier pick. Where both regions hold the point, the first wins.
  SecondRegionHit = false;
  if (!Owner)
    return false;
  if (Regions[0] && Owner->PointInRegion(*Regions[0], P.X, P.Y))
    return true;
  if (Regions[1] && Owner->PointInRegion(*Regions[1], P.X, P.Y)) {
    SecondRegionHit = true;
    return true;
  }
  return false;
}

bool TPipePath::TouchesRect(const TDoubleRect& R) const
{
  // The rectangle may be given from any corner: Left 10 and Right 2 become left 2 and right 10.
  const double left = std::min(R.Left, R.Right), right = std::max(R.Left, R.Right);
  const double top = std::min(R.Top, R.Bottom), bottom = std::max(R.Top, R.Bottom);
  const auto inside = [&](const TPipeKnot* K) {
    return K && K->X >= left && K->X <= right && K->Y >= top && K->Y <= bottom;
  };
  // One end inside is enough, even when the other knot is missing; only the edge test below needs
  // both.
  if (inside(Knot1) || inside(Knot2))
    return true;
  if (!Knot1 || !Knot2)
    return false;
  // Catches a segment that passes through with both ends outside: from (-5, 5) to (15, 5) it
  // crosses the left edge of a rectangle 0 to 10. The modulo closes the outline from the fourth
  // corner back to the first.
  const TDoublePoint a = DoublePoint(Knot1->X, Knot1->Y), b = DoublePoint(Knot2->X, Knot2->Y);
  const TDoublePoint c[4] = {DoublePoint(left, top), DoublePoint(right, top), DoublePoint(right, bottom),
                             DoublePoint(left, bottom)};
  for (int32_t i = 0; i < 4; ++i)
    if (SegmentsIntersect(a, b, c[i], c[(i + 1) % 4]))
      return true;
  return false;
}

double TPipePath::GetMidElevation() const { return Knot1 && Knot2 ? (Knot1->Z + Knot2->Z) / 2 : 0; }

// ---------------------------------------------------------------------------
// Bounds
// ---------------------------------------------------------------------------

void TPipe::GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY)
{
  if (Knots.empty() || Parts.empty())
    return;
  TBox box;
  for (const auto& k : Knots)
    if (IsKnotOnFloor(k.get(), Net))
      AddKnotPlace(box, *k, Drawing);
  // Flues reach beyond the storey: every one counts, wherever it stands.
  for (const auto& part : Parts) {
    const auto* appliance = dynamic_cast<const TCihaz*>(part.get());
    if (!appliance || !appliance->Flue || !appliance->Flue->HasGeometry())
      continue;
    for (const TDoublePoint& p : {appliance->Flue->GetStartPoint(), appliance->Flue->GetEndPoint()})
      box.Add(p.X, p.Y);
  }
  box.Give(MaxX, MaxY, MinX, MinY);
}

// Bounds of what is selected: the segment, else the part, else the caption; with none of these,
// all knots on every storey, unlike GetBounds. A segment or part gives a square of side 2 about
// one point, so a midpoint at (4, 6) yields X 3 to 5 and Y 5 to 7.
void TPipe::GetBoundsWithDimensions(double& MaxX, double& MaxY, double& MinX, double& MinY)
{
  if (Knots.empty())
    return;
  TBox box;
  const auto around = [&](const TDoublePoint& P) {
    box.Add(P.X - 1, P.Y - 1);
    box.Add(P.X + 1, P.Y + 1);
  };
  if (const TPipePath* path = GetSelectedPath(); path && path->Knot1 && path->Knot2) {
    around(DoublePoint((path->Knot1->X + path->Knot2->X) / 2, (path->Knot1->Y + path->Knot2->Y) / 2));
  } else if (TPipePart* part = GetSelectedPart()) {
    TDoublePoint p;
    part->GetSelectionPoint(p);
    around(p);
  } else if (SelectionKind == pskCaption && SelectionIndex >= 0 &&
             SelectionIndex < static_cast<int32_t>(Captions.size())) {
    TDoublePoint a, b;
    // The corners may come in either order, since adding both sorts out the minimum and maximum.
    Captions[static_cast<size_t>(SelectionIndex)]->GetBounds(a, b);
    box.Add(a.X, a.Y);
    box.Add(b.X, b.Y);
  } else {
    for (const auto& k : Knots)
      AddKnotPlace(box, *k, Drawing);
  }
  box.Give(MaxX, MaxY, MinX, MinY);
}

// Works in isometric coordinates even while the drawing shows the plan, and takes knots of every
// storey.
void TPipe::GetIsoBounds(double& X1, double& Y1, double& X2, double& Y2)
{
  if (!Drawing)
    return;
  TBox box;
  for (const auto& k : Knots) {
    double x = k->X, y = k->Y, z = k->Z;
    Drawing->WorldToIsometric(x, y, z);
    box.Add(x, y);
  }
  // Give hands out the maxima first, so X2 and Y2 receive them and X1 and Y1 the minima.
  box.Give(X2, Y2, X1, Y1);
}

bool TPipe::GetZRangeInRect(const TDoubleRect& R, double& LowZ, double& HighZ)
{
  bool any = false;
  for (const auto& p : Paths) {
    if (!IsPathOnFloor(p.get(), Net) || !p->TouchesRect(R))
      continue;
    const double z = p->GetMidElevation();
    // The first match sets both ends, so the values passed in play no part: midpoints 3 and then
    // 1.5 give 3 to 3, then 1.5 to 3. Without a match both stay untouched and the result is false.
    LowZ = any ? std::min(LowZ, z) : z;
    HighZ = any ? std::max(HighZ, z) : z;
    any = true;
  }
  return any;
}

// ---------------------------------------------------------------------------
// Transforms
// ---------------------------------------------------------------------------

void TPipe::Move(double DX, double DY)
{
  // During an item drag the network stays put, even if no part is selected.
  if (Drawing && Drawing->ItemDragging) {
    // A part's own trace is being dragged: the part alone follows.
    if (TPipePart* part = GetSelectedPart()) {
      part->Marked = false;
      part->DragBy(DX, DY);
    }
    return;
  }
  // Segments hold pointers to their knots, so shifting each knot once moves every segment that
  // meets there; going through the segments would shift shared knots repeatedly.
  for (const auto& k : Knots) {
    k->X += DX;
    k->Y += DY;
  }
  for (const auto& part : Parts)
    if (part->IsAppliance())
      part->MoveBy(DX, DY);
  for (const auto& p : Paths)
    MovePoints(*p, DX, DY);
  NoteGeometryChange();
}

// Scales the plan distances from Origin and leaves heights alone: with Origin.X 10 and SX 2, a
// knot at X 14 goes to 18.
void TPipe::Scale(const TDoublePoint& Origin, double SX, double SY)
{
  for (const auto& k : Knots) {
    k->X = Origin.X + (k->X - Origin.X) * SX;
    k->Y = Origin.Y + (k->Y - Origin.Y) * SY;
  }
  NoteGeometryChange();
}

// ---------------------------------------------------------------------------
// Picks
// ---------------------------------------------------------------------------

TPipeKnot* TPipe::PickedKnotOf(const TPipePart* Part) const
{
  // Chooses the knot that becomes active when Part is picked: the root for the service box, else
  // the part's output knot, else the knot it sits on. The service box is asked first so that its
  // own output knot cannot take precedence.
  if (!Part)
    return nullptr;
  if (Part == ServiceBoxPart)
    return RootKnot;
  if (TPipeKnot* out = Part->OutKnot())
    return out;
  return Part->GetKnot();
}

bool TPipe::HitTest(double X, double Y)
{
  // Forgets the old selection first, so a click that hits nothing ends with nothing selected.
  SelectionIndex = -1;
  SelectionKind = pskPath;

  // Extension targets come before everything else, so one lying over a part takes the click. The
  // loop stops at the shorter of the two lists.
  for (size_t i = 0; i < TargetRegions.size() && i < TargetPoints.size(); ++i) {
    if (!TargetRegions[i] || !PointInRegion(*TargetRegions[i], X, Y))
      continue;
    // A copy, so the point stays valid even if the calls below rebuild TargetPoints; for the same
    // reason the loop is left right after them.
    const TDoublePoint target = TargetPoints[i];
    if (OnTargetClick)
      OnTargetClick();
    UseExtensionTarget(target);
    if (Drawing)
      Drawing->RepaintSurface();
    return true;
  }

  // In this mode X and Y no longer count: the pick goes by the stored pixel, and captions are not
  // tested.
  if (Drawing && Drawing->PixelPickMode)
    return HitTestSubItem(Drawing->PickPixel.X, Drawing->PickPixel.Y);

  for (size_t i = 0; i < Captions.size(); ++i) {
    const TInfoLabel* c = Captions[i];
    // Kind decides which type Owner is cast to, so the two must agree. A caption of another kind
    // stays false here and cannot be picked.
    bool onStorey = false;
    if (c->Kind == ilLine || c->Kind == ilReduction)
      onStorey = IsPathOnFloor(static_cast<const TPipePath*>(c->Owner), Net);
    else if (c->Kind == ilPart)
      onStorey = IsPartOnFloor(static_cast<const TPipePart*>(c->Owner), Net);
    if (onStorey && c->HitTest(X, Y)) {
      // A caption pick leaves the active knot and the extension targets as they are, unlike the
      // part and segment picks below.
      SelectionKind = pskCaption;
      SelectionIndex = static_cast<int32_t>(i);
      return true;
    }
  }

  const auto pickPart = [&](bool Labels) {
    for (size_t i = 0; i < Parts.size(); ++i) {
      TPipePart* part = Parts[i].get();
      const auto* label = dynamic_cast<THatLabel*>(part);
      // Each call looks at labels only or at other parts only, which lets labels win over parts
      // listed before them.
      if ((label != nullptr) != Labels || !IsPartOnFloor(part, Net) || !part->HitTest(X, Y))
        continue;
      SelectionKind = pskPart;
      SelectionIndex = static_cast<int32_t>(i);
      if (Labels) {
        // Called after the label has been noted as the selection, so whatever SelectPath sets has
        // the last word.
        if (LabelSelectsLine && part->Path)
          SelectPath(part->Path);
      } else if (TPipeKnot* k = PickedKnotOf(part)) {
        SetActiveKnot(k);
      }
      return true;
    }
    return false;
  };
  const auto pickPath = [&](bool Sloped) {
    const TDoublePoint p = DoublePoint(X, Y);
    for (size_t i = 0; i < Paths.size(); ++i) {
      TPipePath* path = Paths[i].get();
      // HitTestRegions comes last because it writes the segment's SecondRegionHit; segments ruled
      // out by slope or storey keep theirs.
      if (path->HasSlope() != Sloped || !IsPathOnFloor(path, Net) || !path->HitTestRegions(p))
        continue;
      SelectionKind = pskPath;
      SelectionIndex = static_cast<int32_t>(i);
      SetActiveKnot(path->GetEndKnot());
      return true;
    }
    return false;
  };
  // The order is the precedence: labels, other parts, sloped segments, then the rest. The first
  // hit ends the chain, and the targets are renewed only once the new selection and active knot
  // stand.
  if (pickPart(true) || pickPart(false) || pickPath(true) || pickPath(false)) {
    UpdateExtensionTargets();
    return true;
  }
  return false;
}

// Picks by window pixel, parts before segments, without asking for the storey. It does not clear
// the selection itself; HitTest has done so before calling it.
bool TPipe::HitTestSubItem(double PX, double PY)
{
  // The cast drops the fraction, so 12.9 tests pixel 12.
  const int32_t x = static_cast<int32_t>(PX), y = static_cast<int32_t>(PY);
  for (size_t i = 0; i < Parts.size(); ++i) {
    TPipePart* part = Parts[i].get();
    if (!part->HitTestPixel(x, y))
      continue;
    SelectionKind = pskPart;
    SelectionIndex = static_cast<int32_t>(i);
    if (TPipeKnot* k = PickedKnotOf(part))
      SetActiveKnot(k);
    UpdateExtensionTargets();
    return true;
  }
  for (size_t i = 0; i < Paths.size(); ++i) {
    TPipePath* path = Paths[i].get();
    if (!HitTestDetail(*path, x, y))
      continue;
    SelectionKind = pskPath;
    SelectionIndex = static_cast<int32_t>(i);
    SetActiveKnot(path->GetEndKnot());
    UpdateExtensionTargets();
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// 3-D faces
// ---------------------------------------------------------------------------

void TPipe::CollectFaces(std::vector<std::unique_ptr<TFaceRecord>>& Faces)
{
  for (const auto& p : Paths) {
    // The knots are checked first because the storey test reads their heights. The end knot must
    // be in the band too: with a band of 0 to 3, a segment whose end knot is at 5 is left out
    // although it starts at 1.
    if (!p->Knot1 || !p->Knot2 || !IsPathOnFloor(p.get(), Net) || !IsKnotOnFloor(p->GetEndKnot(), Net))
      continue;
    Faces.push_back(std::make_unique<TFaceRecord>(T3DPointArray{p->Knot1->Position(), p->Knot2->Position()},
                                                  TColor{255}, uint8_t{4}, 0.1, false));
  }
  for (const auto& part : Parts) {
    if (dynamic_cast<const THatLabel*>(part.get()))
      continue;
    // Goes by the knot's height alone, so the special storey rules of IsPartOnFloor for the
    // service box and buried segments do not apply here.
    if (const TPipeKnot* k = part->GetKnot(); k && IsKnotOnFloor(k, Net))
      part->AddFaces(Faces);
  }
}
