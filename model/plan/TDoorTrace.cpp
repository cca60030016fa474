/*
 * Follows an opening while it is dragged and changes the plan only when the drag is committed. The
 * constructor records the starting wall, the opening's position and the middle of its axis;
 * UpdatePosition adds the pointer's displacement from that middle to the position, and starts from
 * a new base when the pointer reaches another suitable wall. Draw shows the result from Wall and
 * NewPosition, and Commit hands the opening over and rebuilds the plan. The plan, walls and
 * opening are held by bare pointers and must outlive the drag.
 */
#include "model/plan/TDoorTrace.h"

#include <algorithm>
#include <cmath>

#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetDoor.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetPoint.h"

namespace {
/// A wall holds at most this many openings.
constexpr size_t kMaxOpenings = 10;

/// The point at Distance along the wall from its start node.
TDoublePoint AlongWall(const TNetPath& W, double Distance)
{
  const TDoublePoint s = W.StartPoint();
  const TDoublePoint e = W.EndPoint();
  const double l = W.GetLength();
  if (l <= 0)
    return s;
  // Linear interpolation: on a wall from (0, 0) to (100, 0) a Distance of 25 gives (25, 0). A wall
  // without length has returned its start already, which avoids the division by zero.
  return DoublePoint(s.X + (e.X - s.X) * Distance / l, s.Y + (e.Y - s.Y) * Distance / l);
}
} // namespace

const TFigureClass& TDoorTrace::StaticClass()
{
  static const TClass cls;
  return cls;
}

TDoorTrace::TDoorTrace(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TFigure(Class, ALayer, AMode, ADrawing)
{
}

TDoorTrace::TDoorTrace(TNet* APlan, TNetDoor* AOpening, TNetPath* AWall)
    : TFigure(StaticClass(), APlan ? APlan->Layer.Value() : nullptr, 0, APlan ? APlan->Drawing : nullptr)
{
  SetDefaults();
  Plan = APlan;
  Opening = AOpening;
  // Both start out equal; Commit compares them to learn whether the opening has changed walls.
  Wall = StartWall = AWall;
  if (Opening) {
    Grab = NewPosition = Opening->Position;
    Reference = DoublePoint((Opening->AxisStart.X + Opening->AxisEnd.X) / 2,
                            (Opening->AxisStart.Y + Opening->AxisEnd.Y) / 2);
  }
  SetPoint(1, Reference);
  SetPoint(2, Reference);
  PointCount = 2;
}

void TDoorTrace::UpdatePosition(double X, double Y)
{
  if (!Plan || !Wall || !Opening)
    return;
  SetPoint(2, DoublePoint(X, Y));
  // Another wall is looked for only once the pointer has left the current one, so the current wall
  // keeps the opening where two walls overlap.
  if (!Wall->HitTest(X, Y)) {
    TNetPath* w = Plan->GetPathAt(X, Y);
    // A full wall takes no further opening.
    if (w && w != Wall && !w->IsArc && w->WallType == wtNormal && w->Openings.size() < kMaxOpenings) {
      Wall = w;
      double px = X, py = Y;
      ProjectOntoLine(w->StartPoint(), w->EndPoint(), px, py);
      Reference = DoublePoint(px, py);
      // The new base centres the opening under the pointer: a pointer projected 60 along the wall
      // with a Width of 20 gives a Grab of 50.
      Grab = PointDistance(w->StartPoint(), Reference, true) - Opening->Width / 2;
    }
  }
  SetPoint(1, DoublePoint(X, Y));
  const TDoublePoint s = Wall->StartPoint();
  const TDoublePoint e = Wall->EndPoint();
  double d = 0;
  switch (Wall->GetOrientation()) {
  // Positions count from the start node, so the sign turns when the wall runs towards smaller
  // coordinates: start X 100, end X 0, Reference.X 60 and pointer 50 give d = 10.
  case 1: d = s.X > e.X ? Reference.X - X : X - Reference.X; break;
  case 0: d = s.Y > e.Y ? Reference.Y - Y : Y - Reference.Y; break;
  default: break;
  }
  const double t = Wall->GetThickness();
  // With length 100, thickness 4 and Width 20 the position stays between 2 and 78. The far limit
  // is applied last, so it wins on a wall too short for both.
  NewPosition = std::max(Grab + d, t / 2);
  NewPosition = std::min(NewPosition, Wall->GetLength() - t / 2 - Opening->Width);
}

void TDoorTrace::Move(double DX, double DY)
{
  // Point 2 holds the pointer's place before any clamping. Steps therefore add up along the
  // pointer's path, and an opening stopped at a wall's end waits there until the pointer comes
  // back.
  const TDoublePoint p = GetPoint(2);
  UpdatePosition(p.X + DX, p.Y + DY);
}

QString TDoorTrace::DistanceText(double Metres)
{
  // Digits are cut, not rounded: 2.506 becomes 2.5 m and 0.12506 becomes 12.5 cm.
  auto cut = [](double V) { return std::trunc(V * 100) / 100; };
  if (Metres < 1)
    return FormatNumber4(cut(Metres * 100)) + QStringLiteral(" cm");
  return FormatNumber4(cut(Metres)) + QStringLiteral(" m");
}

void TDoorTrace::Draw(TVRDrawEngine& Engine, bool)
{
  if (!Plan || !Wall || !Opening)
    return;
  Engine.SetPenMode(14);
  Engine.SetPen(1, 0, clLime);
  const TDoublePoint s = Wall->StartPoint();
  const TDoublePoint e = Wall->EndPoint();
  const TDoublePoint p = AlongWall(*Wall, NewPosition);
  const TDoublePoint q = AlongWall(*Wall, NewPosition + Opening->Width);
  Engine.DrawLine(s, p);
  Engine.DrawLine(q, e);
  const double t = Wall->GetThickness();
  const double reach = t / 2 + 2;
  const double l = Wall->GetLength();
  if (l > 0) {
    // The unit normal of the axis.
    const double nx = -(e.Y - s.Y) / l, ny = (e.X - s.X) / l;
    for (const TDoublePoint& j : {p, q})
      Engine.DrawLine(DoublePoint(j.X - nx * reach, j.Y - ny * reach), DoublePoint(j.X + nx * reach, j.Y + ny * reach));
  }
  const double scale = static_cast<double>(Plan->LengthScale());
  // Gaps are measured from half a thickness inside the wall's end. Plan units times the scale are
  // millimetres: 42 units at thickness 4 and scale 50 give 40 * 50 / 1000 = 2 metres.
  const double before = (PointDistance(s, p, true) - t / 2) * scale / 1000;
  const double after = (PointDistance(e, q, true) - t / 2) * scale / 1000;
  const QString font = QStringLiteral("Arial");
  Engine.DrawXorText(DoublePoint((s.X + p.X) / 2, (s.Y + p.Y) / 2), RGBToColor(0, 255, 0), DistanceText(before), font,
                     8);
  Engine.DrawXorText(DoublePoint((e.X + q.X) / 2, (e.Y + q.Y) / 2), RGBToColor(0, 255, 0), DistanceText(after), font,
                     8);
}

void TDoorTrace::Commit()
{
  if (!Plan || !Wall || !StartWall || !Opening)
    return;
  if (Wall != StartWall) {
    auto& from = StartWall->Openings;
    auto it = std::find_if(from.begin(), from.end(), [this](const auto& o) { return o.get() == Opening; });
    if (it == from.end())
      return;
    // The wall's list owns the opening, so ownership moves over before the erase, which then
    // removes just an emptied slot and leaves Opening valid.
    Wall->Openings.push_back(std::move(*it));
    from.erase(it);
    StartWall->SelectedOpening = -1;
    Plan->SelKind = skWall;
    // SelIndex counts from 1 while IndexOfPath counts from 0.
    Plan->SelIndex = Plan->IndexOfPath(Wall) + 1;
  }
  Opening->Position = NewPosition;
  Opening->UpdateGeometry(Wall->StartPoint(), Wall->EndPoint(), Wall);
  Plan->RebuildRegions(Plan->GetEngine(), false);
  Plan->RebuildRegions(Plan->GetEngine(), true);
  Plan->Refresh();
  // The rebuild may have joined walls: the opening is looked up again.
  for (const auto& w : Plan->Paths)
    for (size_t i = 0; i < w->Openings.size(); ++i)
      if (w->Openings[i].get() == Opening) {
        w->SelectedOpening = static_cast<int32_t>(i);
        Plan->SelKind = skWall;
        Plan->SelIndex = Plan->IndexOfPath(w.get()) + 1;
        return;
      }
}
