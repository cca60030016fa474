// How a wall draws itself: its body by type, joint steps and free-end caps,
// length label and street name, its openings with their door labels, and
// the trace, highlight and unit-boundary mark that the plan asks for.

#include <cmath>
#include <numbers>

#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "model/devices/TInfoLabel.h"
#include "model/plan/IPlanProject.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetDoor.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetPoint.h"
#include "platform/FormatSettings.h"

namespace {

/// A wall line from P to Q without row ends.
void DrawWallLine(TVRDrawEngine& Engine, const TDoublePoint& P, int32_t Style, int32_t Width, TColor Color,
                  const TDoublePoint& Q)
{
  Engine.DrawLineWithEnds(P, Q, Color, Width, Style, rsNone, 1.2, 3.5, false);
}

// A null Plan, or a plan without a project, reads as option off, so callers can pass Plan
// untested.
bool Option(const TNet* Plan, TPlanOption O) { return Plan && Plan->Proje && Plan->Proje->PlanOption(O); }

/// A value rounded to 0.01 (halves to even) as the general number text.
QString Hundredths(double Value) { return FloatToStr(std::nearbyint(Value * 100) / 100); }

/// An arc's end angle of 0 is a full turn.
double ArcEnd(double A) { return A == 0 ? 2 * std::numbers::pi : A; }

} // namespace

// ---------------------------------------------------------------------------
// The wall
// ---------------------------------------------------------------------------

void TNetPath::Draw(TVRDrawEngine& Engine, TColor Color)
{
  if (IsZeroLength())
    return;
  // A wall that belongs to no plan shows its ends. The caps join the plain face corners, not the
  // joined ones, and only at an end flagged as free.
  const bool showEnds = !Plan || Plan->ShowWallEnds;
  auto drawCaps = [&] {
    if (!showEnds)
      return;
    if (StartFree)
      DrawWallLine(Engine, FaceAStart, psSolid, 1, Color, FaceBStart);
    if (EndFree)
      DrawWallLine(Engine, FaceAEnd, psSolid, 1, Color, FaceBEnd);
  };

  if (IsArc) {
    // Only the open type changes an arc's look. Arcs of every other type, glass and balcony
    // included, get two solid faces, and no arc reaches the openings, length label or street name
    // below.
    const int32_t style = WallType == wtOpen ? psDot : psSolid;
    for (bool faceB : {false, true}) {
      const TDoublePoint& s = faceB ? JoinedBStart : JoinedAStart;
      const TDoublePoint& e = faceB ? JoinedBEnd : JoinedAEnd;
      double a1 = 0, a2 = 0;
      // Each face gets its own angles and radius from its joined corners, because joining can trim
      // the two faces differently. ArcFaceAngles has already turned an end angle of 0 into a full
      // turn, so ArcEnd leaves a2 unchanged here.
      ArcFaceAngles(s, e, a1, a2);
      TRegionHandle none = TRegionHandle::None();
      TDoublePoint sp, ep;
      Engine.DrawArc(Color, 1, ArcCentre.X, ArcCentre.Y, PointDistance(ArcCentre, s, true), a1, ArcEnd(a2), style,
                     clNone, bsClear, asOpen, none, sp, ep, true, rsNone, 1.2, 3.5);
    }
    // In each joint quad, points 0 and 1 lie on the A side and points 3 and 2 on the B side.
    // UpdateGeometry makes each pair coincide, so these lines have length only once a joint has
    // been moved apart.
    for (const auto& q : ArcJoints) {
      DrawWallLine(Engine, q[0], psSolid, 1, Color, q[1]);
      DrawWallLine(Engine, q[3], psSolid, 1, Color, q[2]);
    }
    drawCaps();
  } else {
    switch (WallType) {
    case wtNormal: {
      // a and b hold the point each face line has reached. With two openings, face A is drawn from
      // JoinedAStart to the first opening, from its FaceAEnd to the second, and from there to
      // JoinedAEnd. Openings must therefore be ordered from start to end, or the lines would run
      // back across the gaps.
      TDoublePoint a = JoinedAStart, b = JoinedBStart;
      for (const auto& o : Openings) {
        DrawWallLine(Engine, a, psSolid, 1, Color, o->FaceAStart);
        DrawWallLine(Engine, b, psSolid, 1, Color, o->FaceBStart);
        DrawWallLine(Engine, o->FaceAStart, psSolid, 1, Color, o->FaceBStart);
        DrawWallLine(Engine, o->FaceAEnd, psSolid, 1, Color, o->FaceBEnd);
        a = o->FaceAEnd;
        b = o->FaceBEnd;
      }
      DrawWallLine(Engine, a, psSolid, 1, Color, JoinedAEnd);
      DrawWallLine(Engine, b, psSolid, 1, Color, JoinedBEnd);
      // The order of this array must match the indexes of StepPresent and StepPoints: A start, A
      // end, B start, B end.
      const TDoublePoint joined[4] = {JoinedAStart, JoinedAEnd, JoinedBStart, JoinedBEnd};
      for (size_t i = 0; i < 4; ++i)
        if (StepPresent[i])
          DrawWallLine(Engine, joined[i], psSolid, 1, Color, StepPoints[i]);
      if (Option(Plan, poShowArchitecturalSizes))
        DrawLengthLabel(Engine);
      if (Plan && Plan->ArchitecturalView) {
        const TDoublePoint m = MidPoint(StartPoint(), EndPoint());
        Engine.SetPenMode(pmCopy);
        Engine.DrawMarker(6, RGBToColor(128, 128, 128), m.X, m.Y, 0, 1, false);
      }
      drawCaps();
      if (!StreetName.isEmpty()) {
        // An angle of pi becomes 0 and 1.5 pi becomes pi / 2, so the name on an axis-parallel wall
        // reads the same whichever node is the start. On a slanted wall it follows the direction
        // from start to end.
        double angle = DirectionAngle(StartPoint(), EndPoint());
        if (NearlyEqual(angle, std::numbers::pi))
          angle = 0;
        else if (NearlyEqual(angle, 1.5 * std::numbers::pi))
          angle = std::numbers::pi / 2;
        Engine.DrawRotatedText(MidPoint(StartPoint(), EndPoint()), clBlack, StreetName, QStringLiteral("Verdana"), 3.5,
                               angle);
      }
      break;
    }
    case wtOpen:
      // The open type draws its full rectangle from the plain face corners, so both ends appear
      // whatever ShowWallEnds says.
      DrawWallLine(Engine, FaceAStart, psDot, 1, Color, FaceBStart);
      DrawWallLine(Engine, FaceAEnd, psDot, 1, Color, FaceBEnd);
      DrawWallLine(Engine, FaceAStart, psDot, 1, Color, FaceAEnd);
      DrawWallLine(Engine, FaceBStart, psDot, 1, Color, FaceBEnd);
      break;
    case wtGlass:
    case wtBalcony:
      DrawWallLine(Engine, MidPoint(JoinedAStart, JoinedBStart), psSolid, WallType == wtGlass ? 2 : 1, Color,
                   MidPoint(JoinedAEnd, JoinedBEnd));
      break;
    default: break;
    }
    // This runs after the switch for every straight wall type. On a normal wall it fills the gaps
    // left in the face lines.
    DrawOpenings(Engine, Color);
    if (VentPresent)
      DrawVent(Engine, Color);
  }
  if (DevicePresent)
    DrawDevice(Engine, Color);
  if (!IsArc && (Outlet1.Enabled || Outlet2.Enabled))
    DrawFlueOutlets(Engine, Color);
  // The colour doubles as a state: passing clSilver is what makes both labels draw grey.
  const bool grey = Color == clSilver;
  if (VentLabel)
    VentLabel->Draw(Engine, grey);
  if (DeviceLabel)
    DeviceLabel->Draw(Engine, grey);
}

void TNetPath::DrawLengthLabel(TVRDrawEngine& Engine)
{
  // Both points lie 6.0 in from face A towards face B, so the label line stays parallel to the
  // wall.
  const TDoublePoint p1 = PointAlong(FaceAStart, FaceBStart, true, 6.0);
  const TDoublePoint p2 = PointAlong(FaceAEnd, FaceBEnd, true, 6.0);
  // The angle is kept in a member and so outlasts the call. Vertical and horizontal walls get a
  // fixed angle whichever way they run; others take the direction from p1 to p2.
  if (NearlyEqual(p1.X, p2.X))
    LengthLabelAngle = 1.5 * std::numbers::pi;
  else if (p1.Y == p2.Y)
    LengthLabelAngle = 0;
  else
    LengthLabelAngle = DirectionAngle(p1, p2);
  // Rounds to whole centimetres: 3.456 m gives 345.6 and is shown as 346 cm.
  const QString text = QString::number(std::nearbyint(GetLengthInMetres() * 100), 'f', 0) + QStringLiteral(" cm");
  Engine.DrawRotatedText(MidPoint(p1, p2), clBlack, text, QStringLiteral("Tahoma"), 6.0, LengthLabelAngle);
}

void TNetPath::DrawTrace(TVRDrawEngine& Engine)
{
  if (IsZeroLength())
    return;
  // In XOR mode a second identical call restores the pixels, so a trace has to be erased before
  // the wall's geometry changes.
  Engine.SetPenMode(pmXor);
  const TDoublePoint s = StartPoint(), e = EndPoint();
  Engine.DrawLineWithEndsXY(clLime, 1, s.X, s.Y, e.X, e.Y, psSolid, rsNone, 1.2, 3.5, false);
  const double m = GetLengthInMetres();
  // The unrounded length picks the unit: 2.346 m shows as 2.35 m and 0.4567 m as 45.67 cm, while
  // 0.99999 m still counts as centimetres and shows as 100 cm.
  const QString text = m >= 1 ? Hundredths(m) + QStringLiteral(" m") : Hundredths(m * 100) + QStringLiteral(" cm");
  Engine.DrawXorText(MidPoint(s, e), clLime, text, QStringLiteral("Arial"), 8);
}

void TNetPath::DrawHighlight(TVRDrawEngine& Engine, bool AGrayed)
{
  const TRegion* r = GetSelectedRegion();
  if (!r)
    return;
  Engine.FillRegion(*r, AGrayed ? clSilver : clBlue, bsFDiagonal);
  // Comparing addresses limits the label to the case where the wall's own region is selected. With
  // the sizes option on it is left out, since Draw already puts it on straight normal walls.
  if (Region && r == &*Region && !Option(Plan, poShowArchitecturalSizes))
    DrawLengthLabel(Engine);
}

void TNetPath::DrawUnitBoundaryMark(TVRDrawEngine& Engine)
{
  if (!Option(Plan, poShowUnitBoundary) || !UnitBoundary || (Plan && Plan->HideUndefinedLabels))
    return;
  DrawWallLine(Engine, StartPoint(), psDot, 1, clRed, EndPoint());
}

void TNetPath::DrawOpenings(TVRDrawEngine& Engine, TColor Color)
{
  for (const auto& o : Openings)
    o->Draw(Engine, Color);
}

// ---------------------------------------------------------------------------
// Openings
// ---------------------------------------------------------------------------

void TNetDoor::Draw(TVRDrawEngine& Engine, TColor Color) const
{
  const int32_t style = Plan && Plan->StairsStyle ? psDot : psSolid;
  DrawWallLine(Engine, FaceAStart, style, 1, Color, FaceBStart);
  DrawWallLine(Engine, FaceAEnd, style, 1, Color, FaceBEnd);
  // A window closes both faces, while a door leaves them open between its two cross lines.
  if (Window) {
    DrawWallLine(Engine, FaceAStart, style, 1, Color, FaceAEnd);
    DrawWallLine(Engine, FaceBStart, style, 1, Color, FaceBEnd);
  }
  DrawWallLine(Engine, CentreAStart, style, 1, Color, CentreAEnd);
  DrawWallLine(Engine, CentreBStart, style, 1, Color, CentreBEnd);
  if (Window)
    return;

  const TDoublePoint midA = MidPoint(FaceAStart, FaceAEnd), midB = MidPoint(FaceBStart, FaceBEnd);
  TDoublePoint centre = MidPoint(midA, midB);
  // The anchor starts on the face chosen by LabelSide, and extending the segment from the centre
  // pushes it outwards, clear of the wall.
  TDoublePoint anchor = LabelSide == 0 ? midA : midB;
  const double angle = DirectionAngle(FaceAStart, FaceAEnd);
  const QString font = QStringLiteral("Tahoma");
  // A unit label of "0" counts as no label, and then the area text is dropped too.
  if (LabelKind == dlUnitDoor && !LabelText.isEmpty() && LabelText != QStringLiteral("0")) {
    if (Option(Plan, poShowArchitecturalSizes)) {
      // The extensions add up: with sizes shown, the area sits 3.0 off the face and the unit label
      // 6.0 off; without them the label takes the 3.0 place.
      ExtendSegment(centre, anchor, 3.0);
      Engine.DrawRotatedText(anchor, Color, QStringLiteral("BA: ") + Hundredths(UnitArea) + QStringLiteral(" m²"), font,
                             2.2, angle);
    }
    ExtendSegment(centre, anchor, 3.0);
    Engine.DrawRotatedText(anchor, Color, LabelText, font, 2.5, angle);
  } else if (LabelKind == dlBuildingEntrance) {
    ExtendSegment(centre, anchor, 4.0);
    Engine.DrawRotatedText(anchor, Color, QStringLiteral("BİNA GİRİŞİ"), font, 2.5, angle);
  }
}
