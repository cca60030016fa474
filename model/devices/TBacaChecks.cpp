// A flue's own rules: the horizontal run of a plain flue to its wall outlet,
// a boiler flue's earthing and the developed length of a room-sealed flue.

#include <cmath>

#include "model/devices/TCihaz.h"
#include "model/network/TPipe.h"
#include "project/ICheckReport.h"

namespace {

/// Drawing units to metres at the network's length scale.
double Metres(const TBaca& Flue, double Units)
{
  const double scale = Flue.Owner && Flue.Owner->Pipe ? Flue.Owner->Pipe->LengthScale() : 50.0;
  return Units * scale / 1000.0;
}

double PlanDistance(const TDoublePoint& A, const TDoublePoint& B) { return std::hypot(B.X - A.X, B.Y - A.Y); }

/// The angle at B from A to C in degrees, 0 to 360; 180 when either leg has
/// no plan length (a straight or vertical continuation).
double TurnAngle(const TDoublePoint& A, const TDoublePoint& B, const TDoublePoint& C)
{
  const double ax = A.X - B.X, ay = A.Y - B.Y, cx = C.X - B.X, cy = C.Y - B.Y;
  if ((ax == 0 && ay == 0) || (cx == 0 && cy == 0))
    return 180.0;
  double a = std::atan2(ax * cy - ay * cx, ax * cx + ay * cy) * 180.0 / M_PI;
  if (a < 0)
    a += 360.0;
  return a;
}

/// 1 for a 45-degree bend, 2 for a right angle, 0 otherwise (3 degrees either way).
int BendClass(double Angle)
{
  auto near = [Angle](double A) { return std::fabs(Angle - A) <= 3.0; };
  if (near(45) || near(135) || near(225) || near(315))
    return 1;
  if (near(90) || near(270))
    return 2;
  return 0;
}

QString LineName(const TBaca& Flue)
{
  return Flue.Owner && Flue.Owner->Path ? Flue.Owner->Path->GetLineName() : QStringLiteral("0");
}

} // namespace

bool TBaca::HasEarthing() const
{
  for (const TBacaSegment& s : Segments)
    if (s.Earthed)
      return true;
  return false;
}

double TBaca::GetDevelopedLength() const
{
  double total = 0;
  int previous = 0;
  for (size_t i = 0; i < Segments.size(); ++i) {
    const TDoublePoint start = i == 0 ? RouteStart : Segments[i - 1].EndPoint;
    const TDoublePoint end = Segments[i].EndPoint;
    const int bend = i + 1 < Segments.size() ? BendClass(TurnAngle(start, end, Segments[i + 1].EndPoint)) : 0;
    double d = Metres(*this, PlanDistance(start, end));
    if (bend != 0)
      d += bend == 1 ? -0.1 + 0.3 : -0.1 + 0.6;
    if (previous != 0)
      d -= 0.1;
    total += d;
    previous = bend;
  }
  return total;
}

bool TBaca::CheckEarthing()
{
  bool passed = true;
  if (!Owner || (Owner->IsCondensing && Owner->MakersFlue))
    return true;
  if (!dynamic_cast<TKombiKazan*>(Owner) && !HasEarthing())
    ReportCheck(1800, LineName(*this) + " nolu hattaki kazan bacası topraklanmalıdır", passed, this);
  return passed;
}

bool TBaca::CheckRules()
{
  bool passed = true;
  if (!Owner || (Owner->IsCondensing && Owner->MakersFlue) || Owner->IsCascadeFollower())
    return true;
  const QString name = LineName(*this);
  if (!Routed) {
    // The distance to the wall outlet needs the flue's place.
    if (!HasGeometry())
      return true;
    const double d = Metres(*this, PlanDistance(GetStartPoint(), GetOutletPoint()));
    if (FlueType == 2 && d > 1.9)
      ReportCheck(1800, name + " nolu hattaki TİP II Baca Yatay Mesafesi 1.9 metreden büyük olamaz", passed, this);
    else if (FlueType == 3 && d > 1.3)
      ReportCheck(1800, name + " nolu hattaki TİP III Baca Yatay Mesafesi 1.3 metreden büyük olamaz", passed, this);
    return passed;
  }
  // A route without segments checks nothing.
  if (Segments.empty())
    return true;
  if (dynamic_cast<TKazan*>(Owner) && !Hermetic && !CheckEarthing())
    passed = false;
  if (Hermetic && !Owner->IsCondensing && GetDevelopedLength() > 4)
    ReportCheck(1800, name + " nolu hattaki hermetik baca açındırılmış mesafesi 4 metreden büyük olamaz", passed, this);
  return passed;
}
