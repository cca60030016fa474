/*
 * Turns pointer releases, typed sizes and keys into wall outlines, which AddWalls hands to the
 * plan as point lists. The two tool figures run the same course: StartTool makes one for the plan
 * shown, moves and releases edit its points through SnapPoint, Draw shows the state, and
 * CreateFromTrace commits it and yields no figure. The pending room rectangle belongs to the plan
 * instead: RoomSizeCommand makes it, RoomRectKeyDown steers it, and it turns into walls only on
 * CommitRoomRect. The shared base turns plan distances into shown lengths and snaps coordinates,
 * both by the plan's length scale and interior thickness.
 */
#include "model/plan/TWallTools.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

#include "cad/control/TVRDrawing.h"
#include "cad/foundation/TPaintBoxExt.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRPrompts.h"
#include "model/plan/IPlanProject.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetPoint.h"
#include "model/plan/TNetRegion.h"
#include "model/plan/TStairs.h"
#include "platform/FormatSettings.h"
#include "platform/Ui.h"
#include "project/OXException.h"

namespace {

/// The rectangle tool leaves points within this distance of a wall alone.
constexpr double kRectWallDistance = 4.0;
/// A wall run closes on its first point from within this distance.
constexpr double kCloseDistance = 6.0;
/// On closing, the point before takes the first point's X (Y) within this.
constexpr double kSquareUpDistance = 7.0;

/// Hands a polyline to the plan; a refusal is told and changes nothing.
void AddWalls(TNet& Plan, const TDoublePointArr& Points)
{
  // Only an OXException ends here as a message; any other exception passes on to the caller.
  try {
    Plan.AddPathPolyline(Points);
  } catch (const OXException& e) {
    TUi::Current().MessageBox(e.message(), QStringLiteral("Hata"), ubOK, icError);
  }
}

/// A closed rectangle through the corners, from A turning as Order gives:
/// false goes first along X, true first along Y.
TDoublePointArr ClosedRect(const TDoublePoint& A, const TDoublePoint& B, bool AlongYFirst)
{
  // A (0,0) and B (4,3) with false give (0,0), (4,0), (4,3), (0,3), (0,0). The first point is
  // repeated at the end so that the polyline has its fourth side.
  const TDoublePoint p = AlongYFirst ? DoublePoint(A.X, B.Y) : DoublePoint(B.X, A.Y);
  const TDoublePoint q = AlongYFirst ? DoublePoint(B.X, A.Y) : DoublePoint(A.X, B.Y);
  return {A, p, B, q, A};
}

} // namespace

// At scale 50 the step is 2 units, since 2 * 50 / 1000 is 0.1 m. The scale must not be 0, as the
// step is a divisor in SnapOnGrid.
double WallGridStep(double LengthScale) { return 100.0 / LengthScale; }

// ---------------------------------------------------------------------------
// What both tools share
// ---------------------------------------------------------------------------

double TWallToolBase::ThicknessCorrection() const
{
  if (!Plan)
    return 0;
  // A plan without a project counts as not measuring inside to inside, so the correction is then
  // negative.
  const bool inside = Plan->Proje && Plan->Proje->PlanOption(poInsideDimensions);
  return inside ? Plan->InteriorThickness : -Plan->InteriorThickness;
}

double TWallToolBase::MeasureLength(const TDoublePoint& A, const TDoublePoint& B) const
{
  // Equal points leave before the correction is taken off; with a negative correction an empty
  // segment would otherwise read as long as the wall is thick.
  const double d = PointDistance(A, B, true);
  if (d == 0)
    return 0;
  const double v = d - ThicknessCorrection();
  // With real sizes on, 60 units after the correction at scale 50 read 60 * 50 / 1000 = 3 m; with
  // them off the same 60 read 0.06.
  if (Plan && Plan->Proje && Plan->Proje->PlanOption(poRealSizes))
    return v * static_cast<double>(Plan->LengthScale()) / 1000;
  return v / 1000;
}

double TWallToolBase::SnapOnGrid(double V, double R) const
{
  // Works on the distance from R and puts the sign back at the end, so both directions round
  // alike. With step 2, correction 0.5, R = 10 and V = 15.2, l is 5.7, k is first 4, the rest of
  // 1.7 is at least half a step and lifts k to 6, and the result is 10 + 5.5 = 15.5.
  const double s = WallGridStep(Plan ? static_cast<double>(Plan->LengthScale()) : 50.0);
  const double t = ThicknessCorrection();
  const double l = std::fabs(V - R) + t;
  double k = std::trunc(l / s) * s;
  if (l - k >= s / 2)
    k += s;
  return V >= R ? R + (k - t) : R - (k - t);
}

QString TWallToolBase::LengthText(double Metres, bool Cut)
{
  double v = Metres;
  // Cutting can empty the label: 0.004 becomes 0 and gives no text, while 0.856 becomes 0.85 and
  // reads as 85 cm.
  if (Cut)
    v = std::trunc(v * 100) / 100;
  // Written as a negated comparison so that a value that is not a number gives no text either.
  if (!(v > 0))
    return {};
  return v < 1 ? FormatNumber4(v * 100) + QStringLiteral(" cm") : FormatNumber4(v) + QStringLiteral(" m");
}

void TWallToolBase::DrawPickedWall(TVRDrawEngine& Engine, const TNetPath* Wall, const TDoublePoint& P) const
{
  double fx = P.X, fy = P.Y;
  // fx and fy go in as P and come back as its foot on the wall's line; P already on that line
  // measures 0 and gets no label.
  ProjectOntoLine(Wall->StartPoint(), Wall->EndPoint(), fx, fy);
  const TDoublePoint foot = DoublePoint(fx, fy);
  Engine.DrawLineWithEndsXY(clLime, 1, P.X, P.Y, fx, fy, psSolid, rsBothSolid, 1.2, 3.5, false);
  const QString text = LengthText(MeasureLength(P, foot), true);
  if (!text.isEmpty())
    Engine.DrawXorText(MidPoint(P, foot), clLime, text, QStringLiteral("Arial"), 8);
}

void TWallToolBase::DrawSegmentLength(TVRDrawEngine& Engine, const TDoublePoint& A, const TDoublePoint& B) const
{
  const QString text = LengthText(MeasureLength(A, B), false);
  if (text.isEmpty())
    return;
  const TDoublePoint m = MidPoint(A, B);
  // The label moves off the line it belongs to: sideways for a vertical segment, along Y for any
  // other.
  const TDoublePoint at = NearlyEqual(A.X, B.X) ? ShiftX(m, 2) : ShiftY(m, 2);
  Engine.DrawXorText(at, clLime, text, QStringLiteral("Arial"), 8);
}

bool TWallToolBase::PickWallAt(double X, double Y)
{
  if (!Plan)
    return false;
  // A wall picked twice is kept once, yet still reports true. The list holds bare pointers, so the
  // walls must outlive the tool that draws them.
  TNetPath* w = Plan->GetPathAt(X, Y);
  if (w && std::find(PickedWalls.begin(), PickedWalls.end(), w) == PickedWalls.end())
    PickedWalls.push_back(w);
  return w != nullptr;
}

// ---------------------------------------------------------------------------
// TWallPath
// ---------------------------------------------------------------------------

const TFigureClass& TWallPath::StaticClass()
{
  static const TClass cls;
  return cls;
}

std::unique_ptr<TFigure> TWallPath::TClass::StartTool(TVRDrawing* Drawing, double X, double Y) const
{
  TNet* plan = PlanShownIn(Drawing);
  if (!plan)
    return nullptr;
  return std::make_unique<TWallPath>(Drawing, plan, X, Y);
}

std::unique_ptr<TFigure> TWallPath::TClass::CreateFromTrace(TVRDrawing*, TLayer*, TFigure* Trace) const
{
  // The walls go into the plan itself, so the caller gets no figure to add. A trace of another
  // class is left alone.
  if (auto* tool = dynamic_cast<TWallPath*>(Trace))
    tool->Commit();
  return nullptr;
}

TWallPath::TWallPath(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TWallToolBase(Class, ALayer, AMode, ADrawing)
{
}

TWallPath::TWallPath(TVRDrawing* ADrawing, TNet* APlan, double, double)
    : TWallToolBase(StaticClass(), nullptr, 0, ADrawing)
{
  // The start position is not used: the run has no points until the first release sets them, and
  // moves before that do nothing.
  Plan = APlan;
  PointCount = 0;
}

bool TWallPath::OnWall(double X, double Y) const { return Plan && Plan->FindPathOnAxisAt(DoublePoint(X, Y)); }

void TWallPath::SnapPoint(double& X, double& Y)
{
  // A point on a wall's axis is kept exactly as given, because ToolMouseUp asks OnWall again after
  // snapping and ends the run there.
  if (!Plan || !Drawing || !Drawing->SnapToNearPoint() || OnWall(X, Y))
    return;
  TDoublePoint r;
  // The last point is the rubber point under the pointer, so the reference is the one before it,
  // the last point fixed.
  if (PointCount >= 2) {
    r = GetPoint(PointCount - 1);
  } else {
    const TNetPath* w = Plan->GetNearestPath(DoublePoint(X, Y));
    if (!w)
      return;
    r = w->StartPoint();
  }
  // The longer offset chooses the axis, a tie going along X, and the other coordinate is copied
  // from the reference. From (10,10), with step 2 and no correction, (31,14) becomes (32,10).
  if (std::fabs(X - r.X) >= std::fabs(Y - r.Y)) {
    Y = r.Y;
    X = SnapOnGrid(X, r.X);
  } else {
    X = r.X;
    Y = SnapOnGrid(Y, r.Y);
  }
  // Four points mean three fixed ones and the rubber point, the fewest that can close around an
  // area.
  if (PointCount >= 4) {
    const TDoublePoint first = GetPoint(1);
    if (PointDistance(DoublePoint(X, Y), first, true) <= kCloseDistance) {
      X = first.X;
      Y = first.Y;
      // The last fixed point is lined up with the first so that the closing segment runs straight:
      // with the first at (0,0), (5,40) becomes (0,40). SnapPoint thus changes a stored point, on
      // pointer moves as well as on releases.
      TDoublePoint before = GetPoint(PointCount - 1);
      if (std::fabs(before.X - first.X) < kSquareUpDistance)
        before.X = first.X;
      if (std::fabs(before.Y - first.Y) < kSquareUpDistance)
        before.Y = first.Y;
      SetPoint(PointCount - 1, before);
    }
  }
}

// Two equal points count as closed too, which is the state right after the first release; callers
// therefore test for at least three points themselves.
bool TWallPath::IsClosed() { return PointCount >= 2 && SamePoint(GetPoint(PointCount), GetPoint(1)); }

bool TWallPath::ToolMouseUp(int32_t, double X, double Y)
{
  SnapPoint(X, Y);
  if (!Started) {
    // Until the run has started, a release with Shift only picks a wall and counts no click; once
    // it has started, Shift makes no difference here.
    if (ToolShift & ssShift) {
      PickWallAt(X, Y);
      return false;
    }
    Started = 1;
  }
  ++Clicks;
  const TDoublePoint p = DoublePoint(X, Y);
  // The first release stores the point twice, as the fixed start and as the rubber point. It
  // returns before the end test, so a run may start on a wall without ending at once.
  if (Clicks == 1) {
    PointCount = 2;
    SetPoint(1, p);
    SetPoint(2, p);
    return false;
  }
  // The rubber point is fixed where it lies and a new one is laid on top of it. Releases at A, B
  // and C leave A,A, then A,B,B, then A,B,C,C. The end test needs the count from before the new
  // point is added.
  SetPoint(PointCount, p);
  const bool finished = OnWall(X, Y) || (PointCount >= 3 && IsClosed());
  SetPoint(PointCount + 1, p);
  PointCount += 1;
  return finished;
}

void TWallPath::ToolMouseMove(int32_t, double X, double Y)
{
  if (PointCount < 1)
    return;
  SnapPoint(X, Y);
  SetPoint(PointCount, DoublePoint(X, Y));
}

void TWallPath::Commit()
{
  if (!Valid || !Plan)
    return;
  int32_t n = PointCount;
  // Drops only trailing points equal to the one before: A,B,C,C gives A,B,C, and a closed run
  // keeps its final return to A. A last point that has been moved elsewhere stays and becomes a
  // wall end.
  while (n >= 2 && SamePoint(GetPoint(n), GetPoint(n - 1)))
    --n;
  if (n < 2)
    return;
  TDoublePointArr points;
  for (int32_t i = 1; i <= n; ++i)
    points.push_back(GetPoint(i));
  AddWalls(*Plan, points);
}

void TWallPath::Draw(TVRDrawEngine& Engine, bool)
{
  // Everything below is drawn in xor mode and the mode is put back at the end, so a new early
  // return must restore pmCopy as well.
  Engine.SetPenMode(pmXor);
  for (const TNetPath* w : PickedWalls) {
    if (PointCount < 1)
      break;
    TDoublePoint best = GetPoint(1);
    // A negative distance means no point has been tried yet. The dimension line starts at the
    // run's point nearest the wall; of equally near ones the earliest wins.
    double bestDistance = -1;
    for (int32_t i = 1; i <= PointCount; ++i) {
      double fx = GetPoint(i).X, fy = GetPoint(i).Y;
      ProjectOntoLine(w->StartPoint(), w->EndPoint(), fx, fy);
      const double d = PointDistance(GetPoint(i), DoublePoint(fx, fy), true);
      if (bestDistance < 0 || d < bestDistance) {
        bestDistance = d;
        best = GetPoint(i);
      }
    }
    DrawPickedWall(Engine, w, best);
  }
  if (Started && PointCount >= 2) {
    for (int32_t i = 1; i < PointCount; ++i) {
      const TDoublePoint a = GetPoint(i), b = GetPoint(i + 1);
      Engine.DrawLineWithEndsXY(clLime, 1, a.X, a.Y, b.X, b.Y, psSolid, rsNone, 1.2, 3.5, false);
    }
    DrawSegmentLength(Engine, GetPoint(PointCount - 1), GetPoint(PointCount));
    // The count is tested because the two equal points of a fresh run would also pass as closed.
    // The disc shows that a release here would close the run.
    if (PointCount > 2 && IsClosed()) {
      const TDoublePoint f = GetPoint(1);
      TRegionHandle none = TRegionHandle::None();
      Engine.DrawCircleXY(clBlack, 1, f.X, f.Y, 4, psSolid, clLime, bsSolid, none, false);
    }
  }
  Engine.SetPenMode(pmCopy);
}

// ---------------------------------------------------------------------------
// TWallRect
// ---------------------------------------------------------------------------

const TFigureClass& TWallRect::StaticClass()
{
  static const TClass cls;
  return cls;
}

std::unique_ptr<TFigure> TWallRect::TClass::StartTool(TVRDrawing* Drawing, double X, double Y) const
{
  TNet* plan = PlanShownIn(Drawing);
  if (!plan)
    return nullptr;
  return std::make_unique<TWallRect>(Drawing, plan, X, Y);
}

std::unique_ptr<TFigure> TWallRect::TClass::CreateFromTrace(TVRDrawing*, TLayer*, TFigure* Trace) const
{
  if (auto* tool = dynamic_cast<TWallRect*>(Trace))
    tool->Commit();
  return nullptr;
}

TWallRect::TWallRect(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TWallToolBase(Class, ALayer, AMode, ADrawing)
{
}

TWallRect::TWallRect(TVRDrawing* ADrawing, TNet* APlan, double X, double Y)
    : TWallToolBase(StaticClass(), nullptr, 0, ADrawing)
{
  // Both corners start at the given position and the count stays at 2 from here on; Clicks, not
  // PointCount, tells how far the tool has got.
  Plan = APlan;
  SetPoint(1, DoublePoint(X, Y));
  SetPoint(2, DoublePoint(X, Y));
  PointCount = 2;
}

void TWallRect::SnapPoint(double& X, double& Y) const
{
  if (!Plan || !Drawing || !Drawing->SnapToNearPoint() || Clicks < 1)
    return;
  const TDoublePoint p = DoublePoint(X, Y);
  // One wall close by is enough to leave both coordinates as they are, so a corner can be put on
  // or beside an existing wall.
  for (const auto& w : Plan->Paths)
    if (DistanceToSegment(w->StartPoint(), w->EndPoint(), p) <= kRectWallDistance)
      return;
  const TDoublePoint r = GetPoint(1);
  X = SnapOnGrid(X, r.X);
  Y = SnapOnGrid(Y, r.Y);
}

void TWallRect::ApplyLocks(double& X, double& Y) const
{
  // A locked coordinate is taken from the second corner as it stands. Callers apply the locks
  // after snapping, so a locked side does not change with the grid.
  if (LockX)
    X = GetPoint(2).X;
  if (LockY)
    Y = GetPoint(2).Y;
}

void TWallRect::ToggleLock()
{
  if (LockX || LockY) {
    LockX = LockY = 0;
    return;
  }
  const TDoublePoint a = GetPoint(1), b = GetPoint(2);
  // The longer side is frozen and the shorter follows the pointer: from (0,0) to (40,30), X stays
  // at 40. Equal sides lock Y.
  if (std::fabs(b.X - a.X) > std::fabs(b.Y - a.Y))
    LockX = 1;
  else
    LockY = 1;
}

bool TWallRect::ToolMouseUp(int32_t, double X, double Y)
{
  if (!Started) {
    if (ToolShift & ssShift) {
      PickWallAt(X, Y);
      return false;
    }
    Started = 1;
  }
  // Further releases after the second corner change nothing.
  if (Clicks >= 2)
    return false;
  // Snapped before the count moves on: the first corner has no reference yet.
  SnapPoint(X, Y);
  ApplyLocks(X, Y);
  ++Clicks;
  if (Clicks == 1) {
    SetPoint(1, DoublePoint(X, Y));
    SetPoint(2, DoublePoint(X, Y));
    return false;
  }
  SetPoint(2, DoublePoint(X, Y));
  return true;
}

void TWallRect::ToolMouseMove(int32_t, double X, double Y)
{
  SnapPoint(X, Y);
  ApplyLocks(X, Y);
  // Until the first release both corners follow the pointer, so the rectangle has no size.
  if (Clicks == 0)
    SetPoint(1, DoublePoint(X, Y));
  SetPoint(2, DoublePoint(X, Y));
}

bool TWallRect::ToolKeyDown(int32_t&, uint16_t& Key, bool& Complete, uint8_t)
{
  Complete = false;
  // Both keys need a fixed first corner and a second one still open.
  if (Clicks != 1)
    return false;
  if (Key == kToolKeyF6) {
    ToggleLock();
    return true;
  }
  if (Key != kToolKeyF11)
    return false;
  QString text;
  if (!InputString(QStringLiteral("Oda Ölçü Girişi"), QStringLiteral("Oda ölçüsünü yatay x dikey şeklinde m cinsinden giriniz"),
                   text) ||
      text.isEmpty())
    return false;
  const QStringList parts = text.replace(QLatin1Char('X'), QLatin1Char('x')).split(QLatin1Char('x'));
  if (parts.size() != 2)
    return false;
  double size[2];
  for (int i = 0; i < 2; ++i) {
    int32_t whole = -1;
    // Parts that are not whole numbers become -1 + 0.2 = -0.8 and fail the test below; a typed 0
    // passes as 0.2.
    if (!TryStrToInt(parts[i], whole))
      whole = -1;
    size[i] = whole + 0.2;
  }
  if (!(size[0] > 0 && size[1] > 0))
    return false;
  const double s = Plan ? static_cast<double>(Plan->LengthScale()) : 50.0;
  const TDoublePoint a = GetPoint(1);
  // "3x4" at scale 50 gives 3.2 * 1000 / 50 = 64 by 84 units, laid towards growing X and Y
  // wherever the pointer is. Complete ends the tool without a second release, which Commit does
  // not need, as it reads only the two corners.
  SetPoint(2, DoublePoint(a.X + size[0] * 1000 / s, a.Y + size[1] * 1000 / s));
  Complete = true;
  return true;
}

void TWallRect::Commit()
{
  if (!Valid || !Plan)
    return;
  AddWalls(*Plan, ClosedRect(GetPoint(1), GetPoint(2), false));
}

void TWallRect::Draw(TVRDrawEngine& Engine, bool)
{
  Engine.SetPenMode(pmXor);
  const TDoublePoint a = GetPoint(1), b = GetPoint(2);
  for (const TNetPath* w : PickedWalls) {
    TDoublePoint p = a;
    // Before the first release the corners coincide, so the first serves; later the second is used
    // only when strictly nearer to the wall.
    if (Clicks >= 1 && DistanceToSegment(w->StartPoint(), w->EndPoint(), b) <
                           DistanceToSegment(w->StartPoint(), w->EndPoint(), a))
      p = b;
    DrawPickedWall(Engine, w, p);
  }
  Engine.DrawRectXY(clLime, 1, a.X, a.Y, b.X, b.Y, psSolid, clBlack, bsClear);
  const TDoublePoint corner = DoublePoint(b.X, a.Y);
  DrawSegmentLength(Engine, a, corner);
  DrawSegmentLength(Engine, corner, b);
  Engine.SetPenMode(pmCopy);
}

// ---------------------------------------------------------------------------
// TRoomRect
// ---------------------------------------------------------------------------

TRoomRect::TRoomRect(TNet* APlan, double SizeXMetres, double SizeYMetres, TNetRegion* ARoom, TNetPath* Wall)
    : Plan(APlan), Room(ARoom)
{
  const double s = Plan ? static_cast<double>(Plan->LengthScale()) : 50.0;
  SizeX = SizeXMetres * 1000 / s;
  SizeY = SizeYMetres * 1000 / s;
  // A wall given without a room is ignored; the rectangle then has placement 0 and cannot be
  // stepped.
  if (Room)
    RefWall = Wall;
  Placement = RefWall ? 1 : 0;
  Place();
}

void TRoomRect::Place()
{
  // Without a wall to lean on, the rectangle stands at a fixed spot near the origin.
  if (!Room || !RefWall) {
    Corner1 = DoublePoint(10, 10);
    Corner2 = DoublePoint(10 + SizeX, 10 + SizeY);
    return;
  }
  const bool horizontal = RefWall->GetOrientation() == 1;
  TDoublePoint e1 = RefWall->StartPoint(), e2 = RefWall->EndPoint();
  // Orders the ends by rising X or Y, so that placements do not depend on the direction the wall
  // was drawn in. An orientation other than 1, sloping walls included, is handled as vertical.
  if (horizontal ? e1.X > e2.X : e1.Y > e2.Y)
    std::swap(e1, e2);
  const double l = RefWall->GetLength();
  double dx = SizeX, dy = SizeY;
  TDoublePoint c1 = e1;
  if (horizontal) {
    // Placements 1-3 lie below the wall, 4-6 above; 1 and 4 from the left
    // end, 2 and 5 centred, 3 and 6 from the right end.
    const int32_t along = (Placement - 1) % 3;
    dy = Placement <= 3 ? -SizeY : SizeY;
    // On a wall 100 long a size of 64 starts 18 from the end; a rectangle longer than the wall
    // sticks out equally at both ends.
    if (along == 1)
      c1 = ShiftX(e1, (l - SizeX) / 2);
    else if (along == 2) {
      c1 = e2;
      dx = -SizeX;
    }
  } else {
    const int32_t along = (Placement - 1) % 3;
    // Beside a vertical wall, 1-3 extend towards growing X and 4-6 towards falling X; 1 and 4
    // start at the lower Y end, 3 and 6 at the higher.
    dx = Placement <= 3 ? SizeX : -SizeX;
    if (along == 1)
      c1 = ShiftY(e1, (l - SizeY) / 2);
    else if (along == 2) {
      c1 = e2;
      dy = -SizeY;
    }
  }
  Corner1 = c1;
  Corner2 = OffsetPoint(c1, dx, dy);
}

void TRoomRect::FlipSide()
{
  // Adding or taking 3 changes the side and keeps the position along the wall: 2 becomes 5 and
  // back. Placement 0 stays 0.
  if (Placement >= 1 && Placement <= 6)
    Placement = Placement <= 3 ? Placement + 3 : Placement - 3;
  Place();
}

void TRoomRect::MoveBack()
{
  if (!RefWall || !Room)
    return;
  // The side of the wall the room lies on decides the direction, so the same key can walk left on
  // one wall and right on another. MoveForward picks the opposite table in every case.
  const bool side = RefWall->GetRegionSide(Room);
  if (RefWall->GetOrientation() == 1)
    Step(side ? 'B' : 'C');
  else
    Step(side ? 'D' : 'A');
}

void TRoomRect::MoveForward()
{
  if (!RefWall || !Room)
    return;
  const bool side = RefWall->GetRegionSide(Room);
  if (RefWall->GetOrientation() == 1)
    Step(side ? 'C' : 'B');
  else
    Step(side ? 'A' : 'D');
}

void TRoomRect::Step(char Table)
{
  // Needs both RefWall and Room; the two callers here check them. They also pass a table that fits
  // the wall's orientation, so the flip below is reached only by calling Step directly.
  const bool horizontal = RefWall->GetOrientation() == 1;
  const bool forHorizontal = Table == 'B' || Table == 'C';
  if (horizontal != forHorizontal) {
    FlipSide();
    return;
  }
  // N: the wall's end the table walks to.
  TNetPoint* s = RefWall->StartNode;
  TNetPoint* e = RefWall->EndNode;
  TNetPoint* n = nullptr;
  switch (Table) {
  case 'A': n = s->Y > e->Y ? s : e; break;
  case 'B': n = s->X < e->X ? s : e; break;
  case 'C': n = s->X > e->X ? s : e; break;
  default: n = s->Y < e->Y ? s : e; break;
  }
  // The rows: the next placement for 1..6, 0 for a hop.
  static const int32_t kNext[4][6] = {
      {3, 3, 0, 6, 6, 0}, // A
      {0, 1, 1, 0, 4, 4}, // B
      {3, 3, 0, 6, 6, 0}, // C
      {0, 1, 1, 0, 4, 4}, // D
  };
  // Table must be 'A' to 'D', since it indexes the rows unchecked; the placement is checked before
  // it is used.
  const int32_t row = Table - 'A';
  if (Placement < 1 || Placement > 6)
    return;
  // With 'C', placement 1 goes to 3, and 3 gives 0, a hop to the next wall. No step leads to the
  // centred placements 2 and 5.
  const int32_t next = kNext[row][Placement - 1];
  if (next != 0) {
    Placement = next;
    Place();
    return;
  }
  TNetPath* wall = Room->NextPathAtNode(RefWall, n);
  // With no next wall at that end the rectangle keeps its wall and placement.
  if (!wall) {
    Place();
    return;
  }
  const TNetPoint* other = wall->GetOtherPoint(n);
  const bool newHorizontal = wall->GetOrientation() == 1;
  const bool xAbove = n->X > other->X;
  const bool yAbove = n->Y > other->Y;
  const bool fromFirst = Placement <= 3;
  // A wall of the same orientation keeps the side and starts at the shared end. Round a corner
  // turning towards the rectangle, the shared end would be the spot it already fills, so it goes
  // to the far end; turning away, it starts at the shared end. Example: 'C' from placement 3 on
  // (0,100)-(100,100) to a wall down to (100,0) gives 4, so a 20 by 30 rectangle spans (100,0) to
  // (80,30).
  switch (Table) {
  case 'A':
    Placement = newHorizontal ? (fromFirst ? (xAbove ? 6 : 3) : (xAbove ? 1 : 4)) : (fromFirst ? 1 : 4);
    break;
  case 'B':
    Placement = newHorizontal ? (fromFirst ? 3 : 6) : (fromFirst ? (yAbove ? 1 : 4) : (yAbove ? 6 : 3));
    break;
  case 'C':
    Placement = newHorizontal ? (fromFirst ? 1 : 4) : (fromFirst ? (yAbove ? 4 : 1) : (yAbove ? 3 : 6));
    break;
  default:
    Placement = newHorizontal ? (fromFirst ? (xAbove ? 3 : 6) : (xAbove ? 4 : 1)) : (fromFirst ? 3 : 6);
    break;
  }
  RefWall = wall;
  Place();
}

void TRoomRect::Draw(TVRDrawEngine& Engine) const
{
  Engine.DrawRectXY(clGreen, 1, Corner1.X, Corner1.Y, Corner2.X, Corner2.Y, psDot, clWhite, bsClear);
  if (RefWall) {
    const TDoublePoint a = RefWall->StartPoint(), b = RefWall->EndPoint();
    Engine.DrawLineWithEndsXY(clRed, 1, a.X, a.Y, b.X, b.Y, psDot, rsBothSolid, 1.2, 3.5, false);
  }
}

void TRoomRect::Commit()
{
  if (Plan)
    AddWalls(*Plan, ClosedRect(Corner1, Corner2, true));
}

// ---------------------------------------------------------------------------
// The plan's room size command
// ---------------------------------------------------------------------------

void TNet::RoomSizeCommand()
{
  TNetRegion* room = GetSelectedRegion();
  // Without a selected room the command works only on a plan that has no rooms yet.
  if (!room && !Rooms.empty())
    return;
  // The earlier pending rectangle goes before the prompt opens, so cancelling the prompt does not
  // bring it back.
  RoomRect.reset();
  const TDoublePoint anchor = room ? room->LabelPoint : DoublePoint(20, 20);
  QPoint at(0, 0);
  if (TVRDrawEngine* engine = GetEngine()) {
    const TPoint p = engine->WorldToDevicePoint(anchor);
    at = QPoint(p.X, p.Y);
    if (Drawing && Drawing->Surface())
      at = Drawing->Surface()->mapToGlobal(at);
  }
  QString text;
  if (!InputStringAt(QStringLiteral("Oda Ölçüsü"), QStringLiteral("Oda ölçüsünü Yatay x Dikey olarak giriniz"), text,
                     at.x(), at.y()))
    return;
  text = text.trimmed().remove(QLatin1Char(' ')).replace(QLatin1Char('X'), QLatin1Char('x'));
  const QStringList parts = text.split(QLatin1Char('x'));
  double size[2] = {-1, -1};
  for (int i = 0; i < 2; ++i) {
    // A single number makes a square: "3" is read as 3 by 3. Splitting an empty text still yields
    // one empty part, so the first part exists.
    const QString part = parts.size() > i ? parts[i] : parts[0];
    if (!TryStrToFloat(part, size[i]))
      size[i] = -1;
    // Values above 30 are taken as centimetres, each side on its own: "350x4" becomes 3.5 by 4 m,
    // while 30 stays 30 m.
    if (size[i] > 30)
      size[i] /= 100;
  }
  // A rectangle needs two real sizes.
  if (!(std::isfinite(size[0]) && std::isfinite(size[1]) && size[0] > 0 && size[1] > 0))
    return;
  TNetPath* wall = nullptr;
  if (room)
    for (TNetPath* w : room->Paths)
      if (!w->IsArc && !w->IsZeroLength()) {
        wall = w;
        break;
      }
  RoomRect = std::make_unique<TRoomRect>(this, size[0], size[1], room, wall);
  if (Drawing)
    Drawing->RepaintSurface();
}

void TNet::CommitRoomRect()
{
  if (!RoomRect)
    return;
  // Taken out first: the commit's rebuild drops any pending rectangle.
  std::unique_ptr<TRoomRect> rect = std::move(RoomRect);
  rect->Commit();
}

void TNet::DropRoomRect() { RoomRect.reset(); }

bool TNet::RoomRectKeyDown(uint16_t Key, bool Ctrl)
{
  if (!RoomRect)
    return false;
  switch (Key) {
  case kToolKeyTab: RoomRect->FlipSide(); break;
  case kToolKeyLeft:
  case kToolKeyUp: RoomRect->MoveBack(); break;
  case kToolKeyRight:
  case kToolKeyDown: RoomRect->MoveForward(); break;
  case kToolKeyReturn:
    // Return without Ctrl is reported as not handled and leaves the rectangle pending.
    if (!Ctrl)
      return false;
    CommitRoomRect();
    break;
  case kToolKeyEscape: DropRoomRect(); break;
  default: return false;
  }
  // Reached by handled keys only, including arrows that moved nothing because there is no wall.
  // The rectangle may be gone by now, so it must not be used here.
  if (Drawing)
    Drawing->RepaintSurface();
  return true;
}
