/*
 * Builds, stores and places the doors and windows of a wall, and manages the wall's list of them.
 * An opening holds only its position and width along the axis; UpdateGeometry turns these into
 * points from the wall's ends, and UpdateRegion then makes the region from the face points, so it
 * must run second. The wall owns its openings and marks the selected one by index, which is why
 * sorting, deleting and clearing also look after SelectedOpening. Labels sit on the openings and
 * are set from the wall in a fixed order: clear, unit doors, then building entrance.
 */
#include "model/plan/TNetDoor.h"

#include <algorithm>

#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRUtils.h"
#include "model/plan/PlanRecords.h"
#include "model/plan/TNetPath.h"

namespace {
// These sizes apply when no host is given or its wall height is not positive.
constexpr double kDoorHeight = 40.0;
constexpr double kWindowHeight = 26.0;
constexpr double kWindowSill = 14.0;
} // namespace

TNetDoor::TNetDoor(bool AWindow, double APosition, double ADepth, double AWidth, TNet* APlan, const TNetPath* Host)
    : Position(APosition), CreationDepth(ADepth), Window(AWindow ? 1 : 0), Width(AWidth), Plan(APlan)
{
  const double h = Host ? Host->GetWallHeight() : 0;
  if (Window) {
    // With a wall 30 high a window is 22 high on a sill of 4, so it ends at 26, while a door
    // becomes 31 high.
    Height = h > 0 ? h - 8.0 : kWindowHeight;
    Sill = h > 0 ? 4.0 : kWindowSill;
  } else {
    Height = h > 0 ? h + 1.0 : kDoorHeight;
    Sill = 0;
  }
}

std::unique_ptr<TNetDoor> TNetDoor::LoadFromStream(TStream& Stream, const TNetPath* Host)
{
  // The fields must be read in the order SaveToStream writes them. A version 1 record ends after
  // the window byte, 18 bytes in all, and keeps the default height and sill.
  const uint8_t version = Stream.ReadByte();
  const double position = ReadPlanDouble(Stream, 0);
  const double width = ReadPlanDouble(Stream, 0);
  const bool window = Stream.ReadByte() != 0;
  // The version 1 defaults come without the wall-height rule.
  auto door = std::make_unique<TNetDoor>(window, position, Host ? Host->GetThickness() : 0, width,
                                         Host ? Host->Plan : nullptr, nullptr);
  if (version >= 2) {
    door->Height = ReadPlanDouble(Stream, door->Height);
    door->Sill = ReadPlanDouble(Stream, door->Sill);
  }
  return door;
}

void TNetDoor::SaveToStream(TStream& Stream) const
{
  Stream.WriteByte(OpeningRecordVersion);
  Stream.WriteDouble(Position);
  Stream.WriteDouble(Width);
  Stream.WriteByte(BoolToByte(Window != 0));
  Stream.WriteDouble(Height);
  Stream.WriteDouble(Sill);
}

void TNetDoor::UpdateGeometry(const TDoublePoint& WallStart, const TDoublePoint& WallEnd, const TNetPath* Host)
{
  // Half the thickness to either side of the axis gives the faces: a wall 20 thick puts them at
  // -10 and +10. A position of 30 and a width of 15 put the axis points at 30 and 45. Without a
  // host both faces fall on the axis.
  const double h = Host ? Host->GetThickness() / 2 : 0;
  AxisStart = PointAlong(WallStart, WallEnd, true, Position);
  AxisEnd = PointAlong(WallStart, WallEnd, true, Position + Width);
  OffsetSegment(AxisStart, AxisEnd, FaceAStart, FaceAEnd, -h);
  OffsetSegment(AxisStart, AxisEnd, FaceBStart, FaceBEnd, h);
  OffsetSegment(AxisStart, AxisEnd, CentreAStart, CentreAEnd, -0.5);
  OffsetSegment(AxisStart, AxisEnd, CentreBStart, CentreBEnd, 0.5);
}

void TNetDoor::MoveBy(double DX, double DY)
{
  for (TDoublePoint* p : {&FaceAStart, &FaceAEnd, &FaceBStart, &FaceBEnd, &CentreAStart, &CentreAEnd, &CentreBStart,
                          &CentreBEnd})
    *p = OffsetPoint(*p, DX, DY);
}

void TNetDoor::UpdateRegion(TVRDrawEngine& Engine)
{
  // The corners run along face A and back along face B; listing both faces start to end would make
  // the outline cross itself.
  Region = Engine.CreatePolygonRegion({FaceAStart, FaceAEnd, FaceBEnd, FaceBStart});
}

std::unique_ptr<TNetDoor> TNetDoor::Copy(TNet* APlan) const
{
  // The null host gives the fixed defaults, which the next two lines replace with this opening's
  // own sizes. Points, region and label are not carried over, so the copy needs UpdateGeometry
  // before use.
  auto c = std::make_unique<TNetDoor>(Window != 0, Position, CreationDepth, Width, APlan, nullptr);
  c->Height = Height;
  c->Sill = Sill;
  return c;
}

// ---------------------------------------------------------------------------
// The wall's openings
// ---------------------------------------------------------------------------

TNetDoor* TNetPath::AddOpening(bool Window, double Width)
{
  if (WallType != wtNormal || static_cast<int32_t>(Openings.size()) >= MaxWallOpenings)
    return nullptr;
  const double t = GetThickness();
  // Centres the opening in the inner length, which begins half a thickness from the start node.
  // With thickness 20, inner length 100 and width 15 the position is 10 + 42.5 = 52.5.
  const double position = t / 2 + (GetInnerLength() - Width) / 2;
  Openings.push_back(std::make_unique<TNetDoor>(Window, position, t, Width, Plan, this));
  return Openings.back().get();
}

double TNetPath::DefaultOpeningWidth(bool Window) const
{
  const double clear = GetInnerLength();
  if (Window)
    return std::min(0.7 * clear, 50.0);
  // An inner length of 10 gives a door of 9 and a window of 7; long walls stop at 15 and 50.
  return clear < 15.0 ? 0.9 * clear : 15.0;
}

void TNetPath::FitOpenings()
{
  const double l = GetLength();
  // No opening may end beyond this point, half a thickness before the wall's end. For length 100
  // and thickness 20 it is 90, so a door at 80 with width 15 moves back to 75.
  const double limit = l - GetThickness() / 2;
  if (Openings.size() == 1) {
    TNetDoor& o = *Openings.front();
    o.Width = std::min(o.Width, l);
    if (o.Position + o.Width > limit)
      o.Position = limit - o.Width;
    return;
  }
  if (Openings.size() < 2)
    return;
  // The selection is stored as an index, which the sort can make point at another opening, so the
  // opening itself is remembered.
  TNetDoor* selected = GetSelectedOpening();
  std::stable_sort(Openings.begin(), Openings.end(),
                   [](const auto& a, const auto& b) { return a->Position < b->Position; });
  for (size_t i = 1; i < Openings.size(); ++i) {
    TNetDoor& prev = *Openings[i - 1];
    TNetDoor& next = *Openings[i];
    // Overlapping neighbours are pushed apart with a gap of 2: an opening at 10 with width 15 ends
    // at 25, so a next one at 20 moves to 27. Openings that merely touch are left alone.
    if (prev.Position + prev.Width > next.Position)
      next.Position = prev.Position + prev.Width + 2;
    for (TNetDoor* o : {&prev, &next})
      if (o->Position + o->Width > limit)
        o->Position = limit - o->Width;
  }
  // The selection follows its opening through the sort.
  if (selected)
    for (size_t i = 0; i < Openings.size(); ++i)
      if (Openings[i].get() == selected)
        SelectedOpening = static_cast<int32_t>(i);
}

// An index of -1 means no selection; any other index outside the list also gives null.
TNetDoor* TNetPath::GetSelectedOpening() const
{
  if (SelectedOpening < 0 || SelectedOpening >= static_cast<int32_t>(Openings.size()))
    return nullptr;
  return Openings[SelectedOpening].get();
}

void TNetPath::DeleteSelectedOpening()
{
  if (GetSelectedOpening())
    Openings.erase(Openings.begin() + SelectedOpening);
  // Reset even when nothing was erased, so the index never passes on to the opening that moved
  // into the gap.
  SelectedOpening = -1;
}

void TNetPath::ClearOpenings()
{
  Openings.clear();
  SelectedOpening = -1;
}

void TNetPath::ClearDoorLabels()
{
  for (const auto& o : Openings) {
    o->LabelKind = dlNone;
    o->LabelText.clear();
    o->LabelSide = 0;
  }
}

void TNetPath::SetUnitDoorLabel(int32_t UnitKind, const QString& DoorText, double UnitArea, double, double,
                                uint8_t Side)
{
  // Other unit kinds leave the labels as they are. The two unnamed numbers are not used.
  if (UnitKind != 1 && UnitKind != 2)
    return;
  for (const auto& o : Openings) {
    o->LabelKind = dlUnitDoor;
    o->LabelText = DoorText;
    o->LabelSide = Side;
    o->UnitArea = UnitArea;
  }
}

// Fills only openings without a label, so unit doors must be labelled first and old labels cleared
// before that.
void TNetPath::MarkBuildingEntrance()
{
  for (const auto& o : Openings)
    if (o->LabelKind == dlNone) {
      o->LabelKind = dlBuildingEntrance;
      o->LabelText.clear();
    }
}
