// The items a wall carries: the ventilation opening, the wall-mounted device
// and two flue outlets; their label lines, regions and the wall's hit test.

#include <QRegularExpression>
#include <cmath>

#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRUtils.h"
#include "model/devices/TInfoLabel.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetDoor.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetRegion.h"
#include "model/plan/TNetPoint.h"
#include "platform/FormatSettings.h"
#include "project/OxConstants.h"

namespace {
// Area in cm² given to a vent when it is added or removed, and forced back by VentLines while the
// vent is not an advanced one.
constexpr int32_t kPlainVentArea = 150;
const QString kSquareCm = QStringLiteral(" cm²");

// V is normally a unit vector, so F is a distance in drawing units; a negative F moves against V.
TDoublePoint Add(const TDoublePoint& P, const TDoublePoint& V, double F) { return OffsetPoint(P, V.X * F, V.Y * F); }

/// The lines of a free note: one per text line, none for an empty note.
QStringList NoteLines(const QString& Note)
{
  if (Note.isEmpty())
    return {};
  // The pair "\r\n" stands first in the pattern so that it counts as one break and not as two with
  // an empty line between.
  QStringList lines = Note.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
  // A note that ends in a line break leaves one empty last piece, which is dropped; empty lines
  // inside the note stay.
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

/// The brand name of the gas-alarm brand table whose key is Brand; empty when none.
QString BrandName(int32_t Brand)
{
  if (Brand <= 0)
    return {};
  // The table keeps its keys as text, so the number is turned into text once before the search.
  const QString key = IntToStr(Brand);
  for (const TMarkaRec& r : GazAlarmMarkaTable)
    if (r.Code == key)
      return r.Name.toString();
  return {};
}

/// The two extinguisher centres: midway between the box's inner corners and
/// the middle of its outer edge, each 0.6 further from the other.
void ExtinguisherCentres(const std::array<TDoublePoint, 4>& Box, const TDoublePoint& OuterMid, TDoublePoint& C1,
                         TDoublePoint& C2)
{
  // With the box used here (3 to each side, 2 to 6 off the face) the midpoints lie 1.5 to each
  // side at height 4. Moving each outward by 0.6 puts the centres 4.2 apart, so two circles of
  // radius 2 do not touch.
  C1 = MidPoint(Box[0], OuterMid);
  C2 = MidPoint(Box[1], OuterMid);
  ExtendSegment(C1, C2, 0.6);
}

// Centre and radius are converted to device units separately; the radius is rounded once and used
// on all four sides, which keeps the region symmetrical about the centre.
TRegion CircleRegion(TVRDrawEngine& Engine, const TDoublePoint& C, double R)
{
  const TPoint c = Engine.WorldToDevicePoint(C);
  double r = R;
  Engine.WorldToDeviceLen(r);
  const int32_t ri = RoundHalfAway(r);
  return TRegion::Ellipse(c.X - ri, c.Y - ri, c.X + ri, c.Y + ri);
}
} // namespace

// ---------------------------------------------------------------------------
// Directions
// ---------------------------------------------------------------------------

TDoublePoint TNetPath::AxisUnit() const
{
  const double dx = FaceAEnd.X - FaceAStart.X;
  const double dy = FaceAEnd.Y - FaceAStart.Y;
  const double l = std::hypot(dx, dy);
  // Written as a negated comparison so that a NaN length also takes this branch. A wall without
  // length gets the X direction, which avoids a division by zero.
  if (!(l > 1e-12))
    return DoublePoint(1, 0);
  return DoublePoint(dx / l, dy / l);
}

// Unit vector pointing out of the wall at the marker: from B to A for side 0, and the reverse for
// any other value of Side.
TDoublePoint TNetPath::OutwardNormal(const TItemMarker& M, uint8_t Side) const
{
  const double dx = M.A.X - M.B.X;
  const double dy = M.A.Y - M.B.Y;
  const double l = std::hypot(dx, dy);
  TDoublePoint n;
  if (l > 1e-12) {
    n = DoublePoint(dx / l, dy / l);
  } else {
    // Face A lies to the right of the axis direction.
    const TDoublePoint u = AxisUnit();
    // Coinciding marker points give no direction, so the axis is turned a quarter instead: an axis
    // of (1, 0) gives (0, -1).
    n = DoublePoint(u.Y, -u.X);
  }
  return Side == 0 ? n : DoublePoint(-n.X, -n.Y);
}

// Before and After are measured along the axis from the marker point on the chosen face, Near and
// Far outward from that face. The corners run round the box, with 0 and 1 on the near edge;
// ExtinguisherCentres and the polygon calls depend on that order.
void TNetPath::ItemCorners(const TItemMarker& M, uint8_t Side, double Before, double After, double Near, double Far,
                           std::array<TDoublePoint, 4>& C) const
{
  const TDoublePoint u = AxisUnit();
  const TDoublePoint n = OutwardNormal(M, Side);
  const TDoublePoint base = Side == 0 ? M.A : M.B;
  C[0] = Add(Add(base, u, -Before), n, Near);
  C[1] = Add(Add(base, u, After), n, Near);
  C[2] = Add(Add(base, u, After), n, Far);
  C[3] = Add(Add(base, u, -Before), n, Far);
}

// ---------------------------------------------------------------------------
// Vent
// ---------------------------------------------------------------------------

double TNetPath::DefaultVentPosition() const
{
  // A wall with openings gets its vent at the middle of the first one in the list; a wall without
  // any gets it at a third of its length.
  if (Openings.empty())
    return GetLength() / 3;
  return Openings.front()->Position + Openings.front()->Width / 2;
}

void TNetPath::AddVent()
{
  // Reads the old VentPresent, so this must come before the flag is set below. On an exterior wall
  // the first call gives a single vent and a second call turns it into a lower and upper pair.
  VentLowerUpper = VentPresent;
  // A wall that is neither exterior nor open to the air gets the pair at once.
  if (!Exterior && !OpenAir)
    VentLowerUpper = 1;
  VentAdvanced = 0;
  VentAutomatic = 0;
  VentLower = 0;
  VentArea = kPlainVentArea;
  VentNote.clear();
  VentPresent = 1;
  VentSelected = 0;
  VentPosition = DefaultVentPosition();
}

void TNetPath::AddCalculatedVent()
{
  VentAdvanced = 1;
  VentAutomatic = 1;
  VentLower = 1;
  VentLowerUpper = 1;
  // Just a starting value: with the advanced, automatic and lower flags set, VentLines replaces it
  // by the lower area worked out from the power.
  VentArea = kPlainVentArea;
  VentNote.clear();
  VentPresent = 1;
  VentSelected = 0;
  VentPosition = DefaultVentPosition();
}

// Clears the options along with the vent. VentPosition keeps its value, since both ways of adding
// a vent set it again.
void TNetPath::RemoveVent()
{
  VentPresent = 0;
  VentSelected = 0;
  VentRegion.reset();
  VentLowerUpper = 0;
  VentAdvanced = 0;
  VentAutomatic = 0;
  VentLower = 0;
  VentArea = kPlainVentArea;
  VentNote.clear();
}

void TNetPath::CalculatedVentAreas(double PowerKW, int32_t& Lower, int32_t& Upper)
{
  // NaN, infinite and very large powers count as 0, which keeps the conversion to int32_t in
  // range; negative results are raised to 0 below.
  int32_t q = std::isfinite(PowerKW) && PowerKW < 1e6 ? RoundInUpMode(PowerKW) : 0;
  if (q < 0)
    q = 0;
  // The factor 2.7 is 1 x 1.2 x 2.25 from the formula VentLines prints. For q = 24 the lower area
  // is 94 x 2.7 = 253.8, so 254, and the upper one is taken from that rounded value: 254 x 0.6 =
  // 152.4, so 152.
  Lower = static_cast<int32_t>(Round((q + 70) * 2.7));
  Upper = static_cast<int32_t>(Round(Lower * 0.6));
}

// Besides building the label text this stores the area in VentArea, so the call changes the wall
// and its result depends on the power passed in.
QStringList TNetPath::VentLines(double PowerKW)
{
  // Rounded in the same way as in CalculatedVentAreas, because the formula lines print q itself
  // and must agree with the areas next to them.
  int32_t q = std::isfinite(PowerKW) && PowerKW < 1e6 ? RoundInUpMode(PowerKW) : 0;
  if (q < 0)
    q = 0;
  int32_t lower = 0;
  int32_t upper = 0;
  CalculatedVentAreas(q, lower, upper);
  // Three cases: a plain vent goes back to the fixed area, an automatic one takes the calculated
  // area, and an advanced one that is not automatic keeps the area it has.
  if (!VentAdvanced)
    VentArea = kPlainVentArea;
  else if (VentPresent && VentAutomatic)
    VentArea = VentLower ? lower : upper;
  if (!VentPresent)
    return {};

  const QString n = IntToStr(VentArea);
  const QStringList lowerFormula = {
      QStringLiteral("S<BS>A</BS> = F x a x 2,25 x (<S>S</S>Q<BS>br</BS> +70)"),
      QStringLiteral("S<BS>A</BS> = ") + FormatNumber4(1) + QStringLiteral(" x ") + FormatNumber4(1.2) +
          QStringLiteral(" x 2,25 x (") + FormatNumber4(q) + QStringLiteral(" +70)"),
      QStringLiteral("S<BS>A</BS> = ") + IntToStr(lower) + kSquareCm};
  const QStringList upperFormula = {
      QStringLiteral("S<BS>U</BS> = S<BS>A</BS>x 0,6"),
      QStringLiteral("S<BS>U</BS> = ") + FormatNumber4(lower) + QStringLiteral("x 0,6"),
      QStringLiteral("S<BS>U</BS> = ") + FormatNumber4(upper) + kSquareCm};

  QStringList lines;
  // The pair is tested first, so for a pair VentLower has no effect on which lines appear. An
  // automatic pair prints both calculations in place of the "2 X" line, because its two areas
  // differ.
  if (VentLowerUpper) {
    if (!(VentAdvanced && VentAutomatic))
      lines << QStringLiteral("2 X ") + n + kSquareCm;
    lines << QStringLiteral("ALT-UST HAVL.");
    if (VentAdvanced && VentAutomatic)
      lines << QStringLiteral("ALT HAVALANDIRMA") << lowerFormula << QStringLiteral("ÜST HAVALANDIRMA")
            << upperFormula;
  } else if (VentAdvanced) {
    lines << n + kSquareCm << (VentLower ? QStringLiteral("ALT HAVALANDIRMA") : QStringLiteral("ÜST HAVALANDIRMA"));
    if (VentAutomatic)
      lines << (VentLower ? lowerFormula : upperFormula);
  } else {
    lines << n + kSquareCm << QStringLiteral("HAVL. MENF.");
  }
  lines << NoteLines(VentNote);
  return lines;
}

// ---------------------------------------------------------------------------
// Device
// ---------------------------------------------------------------------------

void TNetPath::AddDevice(TNetRegion* Room, uint8_t Kind)
{
  // The order matters: UpdateDeviceSide reads DeviceMarker and DeviceRoom, so position and room
  // are set and UpdateGeometry is called before the side is chosen. Without a room the side stays
  // as it was.
  DevicePresent = 1;
  DeviceSelected = 0;
  DevicePosition = GetLength() / 4;
  DeviceRoom = Room;
  UpdateGeometry();
  DeviceKind = Kind;
  UpdateDeviceSide();
  DeviceSolenoid = 0;
  DeviceExProof = 0;
  DeviceNote.clear();
  DeviceBrand = 0;
}

// Kind, side, room and the two option flags are left alone; AddDevice sets all of them again
// except the side, which it can choose only when it has a room.
void TNetPath::RemoveDevice()
{
  DevicePresent = 0;
  DeviceSelected = 0;
  DeviceRegion.reset();
  DeviceNote.clear();
  DeviceBrand = 0;
}

// An unknown kind gives no lines of its own, so just the note is shown.
QStringList TNetPath::DeviceLines() const
{
  if (!DevicePresent)
    return {};
  QStringList lines;
  const QString brand = BrandName(DeviceBrand);
  const QStringList solenoid = {QStringLiteral("Selenoid vana"), QStringLiteral("ile irtibatlıdır.")};
  switch (DeviceKind) {
  case wdGasAlarm:
    if (DeviceExProof)
      lines << QStringLiteral("Ex-Proof");
    lines << QStringLiteral("ALARM") << QStringLiteral("CİHAZI");
    if (!brand.isEmpty())
      lines << brand;
    if (DeviceSolenoid)
      lines << solenoid;
    break;
  // The solenoid lines belong to this kind's fixed text, whatever DeviceSolenoid says; the gas
  // alarm shows them only when that flag is set.
  case wdEarthquakeSensor: lines << QStringLiteral("DEPREM ALG.") << QStringLiteral("CİHAZI") << solenoid; break;
  case wdCoAlarm:
    lines << QStringLiteral("CO ALARM") << QStringLiteral("CİHAZI");
    if (!brand.isEmpty())
      lines << brand;
    break;
  case wdRiserVent:
    lines << QStringLiteral("150") + kSquareCm << QStringLiteral("KOLON") << QStringLiteral("HAVALANDIRMA")
          << QStringLiteral("MENFEZİ.");
    break;
  case wdMainSwitch: lines << QStringLiteral("ANA KESME") << QStringLiteral("ŞALTERİ"); break;
  case wdExtinguishers: lines << QStringLiteral("YANGIN") << QStringLiteral("TÜPLERİ"); break;
  default: break;
  }
  lines << NoteLines(DeviceNote);
  return lines;
}

// ---------------------------------------------------------------------------
// Flue outlets
// ---------------------------------------------------------------------------

void TNetPath::EnableOutlet(TFlueOutlet& O)
{
  // Every field set here is overwritten even if the outlet was already enabled, so enabling again
  // discards a changed size, position or flue type.
  O.Enabled = 1;
  O.Position = GetThickness() / 2;
  O.Width = 4.0;
  O.Depth = 4.0;
  O.FlueType = ftBrick;
  O.FlueHeight = 0;
  O.EarthingDrainage = 1;
  O.Selected = 0;
}

void TNetPath::DisableOutlet(TFlueOutlet& O)
{
  O.Enabled = 0;
  O.Selected = 0;
  O.Region.reset();
  // Drops the link to the flue, so a disabled outlet no longer refers to it. Size and position
  // stay until EnableOutlet overwrites them.
  O.ConnectedFlue = nullptr;
}

// Takes the first free slot; when both outlets are enabled the call does nothing.
void TNetPath::AddFlueOutlet()
{
  if (!Outlet1.Enabled)
    AddFlueOutlet1();
  else if (!Outlet2.Enabled)
    AddFlueOutlet2();
}

void TNetPath::AddFlueOutlet1() { EnableOutlet(Outlet1); }
void TNetPath::AddFlueOutlet2() { EnableOutlet(Outlet2); }
void TNetPath::RemoveFlueOutlet1() { DisableOutlet(Outlet1); }
void TNetPath::RemoveFlueOutlet2() { DisableOutlet(Outlet2); }

void TNetPath::OutletCorners(const TFlueOutlet& O, TDoublePoint& C1, TDoublePoint& C2, TDoublePoint& C3,
                             TDoublePoint& C4) const
{
  // The marker is chosen by address, so O must be this wall's own Outlet1 or Outlet2. A copy of
  // Outlet1 would get the marker of the second outlet.
  const TItemMarker& m = &O == &Outlet1 ? Flue1Marker : Flue2Marker;
  const TDoublePoint u = AxisUnit();
  const TDoublePoint n = OutwardNormal(m, 0);
  // Position is the distance from the start of face A to the near corner, not to the centre:
  // position 10 and width 4 cover 10 to 14 along the face. The other two corners lie Depth outside
  // face A.
  C1 = PointAlong(FaceAStart, FaceAEnd, true, O.Position);
  C2 = Add(C1, u, O.Width);
  C3 = Add(C2, n, O.Depth);
  C4 = Add(C1, n, O.Depth);
}

void TNetPath::GetFlueOutlet1Corners(TDoublePoint& C1, TDoublePoint& C2, TDoublePoint& C3, TDoublePoint& C4) const
{
  OutletCorners(Outlet1, C1, C2, C3, C4);
}

void TNetPath::GetFlueOutlet2Corners(TDoublePoint& C1, TDoublePoint& C2, TDoublePoint& C3, TDoublePoint& C4) const
{
  OutletCorners(Outlet2, C1, C2, C3, C4);
}

void TNetPath::GetFlueOutlet1Centre(TDoublePoint& P) const
{
  TDoublePoint c[4];
  OutletCorners(Outlet1, c[0], c[1], c[2], c[3]);
  // The corners run round the rectangle, so 0 and 2 are opposite and the middle of that diagonal
  // is the centre.
  P = MidPoint(c[0], c[2]);
}

void TNetPath::GetFlueOutlet2Centre(TDoublePoint& P) const
{
  TDoublePoint c[4];
  OutletCorners(Outlet2, c[0], c[1], c[2], c[3]);
  P = MidPoint(c[0], c[2]);
}

// ---------------------------------------------------------------------------
// Labels
// ---------------------------------------------------------------------------

double TNetPath::GetVentPower() const
{
  if (!Plan)
    return 0;
  TNetRegion* a = nullptr;
  TNetRegion* b = nullptr;
  Plan->GetRoomsOfWall(this, a, b);
  const double pa = a ? a->GetAppliancePower() : 0;
  const double pb = b ? b->GetAppliancePower() : 0;
  // The larger of the two rooms' powers counts, not their sum: 24 and 11 give 24. A side without a
  // room counts as 0.
  return std::max(pa, pb);
}

void TNetPath::UpdateDeviceSide()
{
  if (!DeviceRoom)
    return;
  // The line from B through A is carried 5.0 past A, which gives a probe point outside face A. If
  // the room contains it the device goes on side 0; otherwise side 1 is taken without a test of
  // its own.
  const TDoublePoint p = PointAlong(DeviceMarker.B, DeviceMarker.A, true, PointDistance(DeviceMarker.B, DeviceMarker.A, true) + 5.0);
  DeviceSide = DeviceRoom->ContainsPoint(p.X, p.Y) ? 0 : 1;
}

// The reverse of UpdateDeviceSide: the side is given, and the room is looked up 5.0 outside that
// face.
void TNetPath::UpdateDeviceRoom()
{
  if (!Plan)
    return;
  const TDoublePoint& from = DeviceSide == 0 ? DeviceMarker.A : DeviceMarker.B;
  const TDoublePoint& other = DeviceSide == 0 ? DeviceMarker.B : DeviceMarker.A;
  const TDoublePoint p = PointAlong(other, from, true, PointDistance(other, from, true) + 5.0);
  DeviceRoom = Plan->GetRoomAt(p);
}

// The rooms' power matters only to a vent (its lines and calculated area).
void TNetPath::UpdateLabels() { UpdateLabelsForPower(VentPresent ? GetVentPower() : 0); }

void TNetPath::UpdateLabelsForPower(double PowerKW)
{
  // VentLines also refreshes VentArea, so a change of power reaches the stored area through this
  // call.
  VentLabel->Lines = VentLines(PowerKW);
  DeviceLabel->Lines = DeviceLines();
}

void TNetPath::GetLabelAnchor(int32_t Kind, TDoublePoint& P) const
{
  // For other kinds P is left as the caller passed it.
  if (Kind != ilWallVent && Kind != ilWallDevice)
    return;
  const TItemMarker& m = Kind == ilWallVent ? VentMarker : DeviceMarker;
  // Picks the marker point further along X, or further along Y when both have nearly the same X,
  // so the anchor does not depend on which way round the wall was drawn.
  const bool aFirst = NearlyEqual(m.A.X, m.B.X) ? m.A.Y > m.B.Y : m.A.X > m.B.X;
  const TDoublePoint& p = aFirst ? m.A : m.B;
  const TDoublePoint& q = aFirst ? m.B : m.A;
  // The negative distance steps from p away from q, to the outside of the wall. With A at X = 10
  // and B at X = 0 a vent's anchor is at X = 13.
  P = PointAlong(p, q, true, Kind == ilWallVent ? -3.0 : -6.0);
}

// ---------------------------------------------------------------------------
// Regions and hit test
// ---------------------------------------------------------------------------

void TNetPath::UpdateRegions(TVRDrawEngine& Engine)
{
  Region = CreateRegion(Engine);
  for (const auto& o : Openings)
    o->UpdateRegion(Engine);

  // Each item region is cleared before its presence is tested, so an item that has been removed
  // keeps no old region.
  VentRegion.reset();
  if (VentPresent) {
    const TDoublePoint u = AxisUnit();
    // The polygon runs through the full thickness of the wall, 3.0 to each side of the marker, and
    // matches the quad in DrawVent.
    VentRegion = Engine.CreatePolygonRegion(
        {Add(VentMarker.A, u, -3.0), Add(VentMarker.A, u, 3.0), Add(VentMarker.B, u, 3.0), Add(VentMarker.B, u, -3.0)});
  }

  DeviceRegion.reset();
  if (DevicePresent) {
    // DeviceSide can hold any byte read from a record, so every nonzero value is treated as side
    // 1.
    const uint8_t side = DeviceSide == 0 ? 0 : 1;
    const TDoublePoint base = side == 0 ? DeviceMarker.A : DeviceMarker.B;
    const TDoublePoint n = OutwardNormal(DeviceMarker, side);
    if (DeviceKind == wdRiserVent) {
      // Centre and radius match DrawDevice; the circle reaches from 2 to 10 outside the face.
      DeviceRegion = CircleRegion(Engine, Add(base, n, 6.0), 4.0);
    } else if (DeviceKind == wdExtinguishers) {
      std::array<TDoublePoint, 4> box;
      ItemCorners(DeviceMarker, side, 3.0, 3.0, 2.0, 6.0, box);
      TDoublePoint c1, c2;
      ExtinguisherCentres(box, Add(base, n, 6.0), c1, c2);
      TRegion r = CircleRegion(Engine, c1, 2.0);
      // The two circles are joined into one region, so a click in the gap between them does not
      // hit the device.
      r.CombineWith(CircleRegion(Engine, c2, 2.0), rcOr);
      DeviceRegion = r;
    } else {
      std::array<TDoublePoint, 4> box;
      ItemCorners(DeviceMarker, side, 3.0, 3.0, 2.0, 6.0, box);
      DeviceRegion = Engine.CreatePolygonRegion({box[0], box[1], box[2], box[3]});
    }
  }

  for (TFlueOutlet* o : {&Outlet1, &Outlet2}) {
    o->Region.reset();
    if (o->Enabled) {
      TDoublePoint c[4];
      OutletCorners(*o, c[0], c[1], c[2], c[3]);
      o->Region = Engine.CreatePolygonRegion({c[0], c[1], c[2], c[3]});
    }
  }
}

// With the wall's own region gone, HitTest falls back to the axis until UpdateRegions runs again.
void TNetPath::FreeRegions()
{
  Region.reset();
  for (const auto& o : Openings)
    o->FreeRegion();
  VentRegion.reset();
  DeviceRegion.reset();
  Outlet1.Region.reset();
  Outlet2.Region.reset();
}

bool TNetPath::HitTestAxis(double X, double Y) const
{
  return PointOnSegment(StartPoint(), EndPoint(), DoublePoint(X, Y), 1, 2.0);
}

bool TNetPath::HitTest(double X, double Y)
{
  TVRDrawEngine* engine = Plan ? Plan->GetEngine() : nullptr;
  // Without usable regions only the axis is tested, and the selection flags below are not touched.
  if (WallType == wtBalcony || !engine || !Region)
    return HitTestAxis(X, Y);
  // The regions are kept in device coordinates, so the point is converted before any of them is
  // asked.
  const TPoint d = engine->WorldToDevicePointXY(X, Y);
  auto in = [&d](const std::optional<TRegion>& r) { return r && r->Contains(d.X, d.Y); };
  // All selections are cleared first and each hit returns at once, so at most one item is
  // selected. The order decides overlaps: vent, flue outlets, device, openings, then the wall
  // itself, which selects no item.
  SelectedOpening = -1;
  VentSelected = 0;
  DeviceSelected = 0;
  Outlet1.Selected = 0;
  Outlet2.Selected = 0;
  if (VentPresent && in(VentRegion)) {
    VentSelected = 1;
    return true;
  }
  for (TFlueOutlet* o : {&Outlet1, &Outlet2})
    if (o->Enabled && in(o->Region)) {
      o->Selected = 1;
      return true;
    }
  if (DevicePresent && in(DeviceRegion)) {
    DeviceSelected = 1;
    return true;
  }
  for (size_t i = 0; i < Openings.size(); ++i)
    if (in(Openings[i]->Region)) {
      SelectedOpening = static_cast<int32_t>(i);
      return true;
    }
  return in(Region);
}

// Asks in the same order as HitTest. The pointer refers to a region held by the wall or one of its
// openings, so it must not be kept across UpdateRegions or FreeRegions; it is null when that
// region is not set.
const TRegion* TNetPath::GetSelectedRegion() const
{
  auto get = [](const std::optional<TRegion>& r) { return r ? &*r : nullptr; };
  if (VentPresent && VentSelected)
    return get(VentRegion);
  if (Outlet1.Enabled && Outlet1.Selected)
    return get(Outlet1.Region);
  if (Outlet2.Enabled && Outlet2.Selected)
    return get(Outlet2.Region);
  if (DevicePresent && DeviceSelected)
    return get(DeviceRegion);
  if (const TNetDoor* o = GetSelectedOpening())
    return get(o->Region);
  return get(Region);
}

// ---------------------------------------------------------------------------
// Pipe runs along the wall
// ---------------------------------------------------------------------------

void TNetPath::OuterRunEnd(TDoublePoint& P, TDoublePoint& E, bool First) const
{
  TDoublePoint a1 = OuterAStart, a2 = OuterAEnd, b1 = OuterBStart, b2 = OuterBEnd;
  // The outer faces are lengthened on local copies, so the end returned in E lies 20 beyond the
  // face while the wall itself stays unchanged.
  ExtendSegment(a1, a2, 20.0);
  ExtendSegment(b1, b2, 20.0);
  double ax = P.X, ay = P.Y, bx = P.X, by = P.Y;
  ProjectOntoLine(a1, a2, ax, ay);
  ProjectOntoLine(b1, b2, bx, by);
  const double da = PointDistance(P, DoublePoint(ax, ay), true);
  const double db = PointDistance(P, DoublePoint(bx, by), true);
  // The run follows the outer face nearer to P; at equal distance face B is taken. P is then moved
  // to its foot on that face.
  const bool onA = da < db;
  const TDoublePoint c1 = onA ? a1 : b1;
  const TDoublePoint c2 = onA ? a2 : b2;
  const TDoublePoint otherEnd = onA ? b2 : a2;
  P = onA ? DoublePoint(ax, ay) : DoublePoint(bx, by);
  const double angle = DirectionAngle(c1, c2);
  // Turning the other face's end by the negative angle lays the chosen face along X, so comparing
  // Y tells on which side the wall body lies. With face A from (0, 0) to (100, 0) and face B at Y
  // = 20, a P near A gives E = (120, 0) for First and (-20, 0) otherwise.
  const TDoublePoint turned = RotatePoint(c1, otherEnd, -angle);
  const bool above = turned.Y >= c1.Y;
  E = (above == First) ? c2 : c1;
}

void TNetPath::GetOuterRunEnd1(TDoublePoint& P, TDoublePoint& E) const { OuterRunEnd(P, E, true); }

void TNetPath::GetOuterRunEnd2(TDoublePoint& P, TDoublePoint& E) const { OuterRunEnd(P, E, false); }

// ---------------------------------------------------------------------------
// Symbols
// ---------------------------------------------------------------------------

void TNetPath::DrawVent(TVRDrawEngine& Engine, TColor Color)
{
  const TDoublePoint u = AxisUnit();
  const TItemMarker& m = VentMarker;
  TRegionHandle none = TRegionHandle::None();
  Engine.DrawQuad(Add(m.A, u, -3.0), Add(m.A, u, 3.0), Add(m.B, u, 3.0), Add(m.B, u, -3.0), Color, 1, psSolid, clWhite,
                  bsSolid, none);
  const TDoublePoint nA = OutwardNormal(m, 0), nB = OutwardNormal(m, 1);
  // The line runs through the wall and ends 1.0 outside each face; it is drawn after the white
  // quad, which would otherwise cover it.
  Engine.DrawLineWithEnds(Add(m.A, nA, 1.0), Add(m.B, nB, 1.0), Color, 1, psSolid, rsNone, 1.2, 3.5, false);
}

void TNetPath::DrawDevice(TVRDrawEngine& Engine, TColor Color)
{
  const uint8_t side = DeviceSide == 0 ? 0 : 1;
  const TDoublePoint base = side == 0 ? DeviceMarker.A : DeviceMarker.B;
  const TDoublePoint n = OutwardNormal(DeviceMarker, side);
  std::array<TDoublePoint, 4> box;
  // Same box, circle centres and radii as in UpdateRegions; a change here needs the same change
  // there, or clicks no longer match the symbol.
  ItemCorners(DeviceMarker, side, 3.0, 3.0, 2.0, 6.0, box);
  TRegionHandle none = TRegionHandle::None();
  if (DeviceKind == wdRiserVent) {
    const TDoublePoint c = Add(base, n, 6.0);
    TRegionHandle hatch;
    Engine.DrawCircleRgn(c, Color, 4.0, 1, psSolid, clNone, bsClear, hatch, true);
  } else if (DeviceKind == wdExtinguishers) {
    TDoublePoint c1, c2;
    ExtinguisherCentres(box, Add(base, n, 6.0), c1, c2);
    for (const TDoublePoint& c : {c1, c2}) {
      Engine.DrawCircleRgn(c, Color, 0.7, 1, psSolid, clNone, bsClear, none, false);
      Engine.DrawCircleRgn(c, Color, 2.0, 1, psSolid, clNone, bsClear, none, false);
    }
  } else {
    Engine.DrawQuad(box[0], box[1], box[2], box[3], Color, 1, psSolid, RGBToColor(248, 248, 248), bsSolid, none);
    // Bridges the 2.0 gap between the wall face and the near edge of the box.
    Engine.DrawLineWithEnds(base, Add(base, n, 2.0), Color, 1, psSolid, rsNone, 1.2, 3.5, false);
  }
  // A device without a room gets one looked up from its side while it is drawn, so drawing can
  // change the wall.
  if (!DeviceRoom)
    UpdateDeviceRoom();
}

void TNetPath::DrawFlueOutlets(TVRDrawEngine& Engine, TColor Color)
{
  for (const TFlueOutlet* o : {&Outlet1, &Outlet2}) {
    if (!o->Enabled)
      continue;
    TDoublePoint c[4];
    OutletCorners(*o, c[0], c[1], c[2], c[3]);
    const TDoublePoint centre = MidPoint(c[0], c[2]);
    TRegionHandle none = TRegionHandle::None();
    // A double-walled flue is shown by its two circles alone, without the square.
    if (o->FlueType != ftDoubleWalled)
      Engine.DrawQuad(c[0], c[1], c[2], c[3], Color, 1, psSolid, clWhite, bsSolid, none);
    switch (o->FlueType) {
    case ftBrick: Engine.DrawLineWithEnds(c[0], c[2], Color, 1, psSolid, rsNone, 1.2, 3.5, false); break;
    case ftSingleWalled:
      // At the default width of 4.0 this radius is 1.6; the outer circle of the case below has
      // radius 2.0 and touches the sides of the outlet square.
      Engine.DrawCircleRgn(centre, Color, 0.4 * o->Width, 1, psSolid, clNone, bsClear, none, false);
      break;
    // Also catches flue type values outside the known ones, which a record can contain; these get
    // the square and both circles.
    default:
      Engine.DrawCircleRgn(centre, Color, 0.5 * o->Width, 1, psSolid, clNone, bsClear, none, false);
      Engine.DrawCircleRgn(centre, Color, 0.4 * o->Width, 1, psSolid, clNone, bsClear, none, false);
      break;
    }
  }
}
