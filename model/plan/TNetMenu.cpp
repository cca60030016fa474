// The plan's context menu and the commands behind it: openings, vents, flue
// outlets, wall devices, columns, stairs, room splitting, room kinds,
// balcony walls and landing numbers. Every command acts on the selection
// and does nothing when the selection does not fit.

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <functional>

#include "model/plan/IPlanProject.h"
#include "model/plan/PlanUnit.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetDoor.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetRegion.h"
#include "project/BeforeChangeHook.h"
#include "project/OxContext.h"

namespace {
/// Tags the plan reserves in every menu it builds.
constexpr int32_t kReservedTags = 400;
/// Offsets of the menu's commands from the plan's first tag.
enum : int32_t {
  // Each offset is added to MenuTagBase when the menu is built and taken off again in
  // RunContextMenuItem. That method tests the ranges 13-20, 26-99 and 300-400 before its switch,
  // so a new single command needs an offset outside them, or its case is not reached.
  moDelete = 0,
  moDoor = 7,
  moWindow = 8,
  moWallColumns = 9,
  moSimpleStairs = 10,
  moRoundStairs = 11,
  moLandingSlab = 12,
  // Eight consecutive offsets hold two facts: the side is the distance from 13 modulo 4, and the
  // last four are the turning kind. Offset 19 is 6 past the first, so side 2, turning.
  moStairSystemFirst = 13,
  moStairSystemLast = 20,
  moSplitHorizontally = 21,
  moSplitVertically = 22,
  moVent = 23,
  moGasAlarm = 24,
  moRiserVent = 25,
  // The distance from this offset is an index into AllRoomKinds(), so the range has space for 74
  // names.
  moRoomKindFirst = 26,
  moRoomKindLast = 99,
  moAllColumns = 101,
  moFlueOutlet = 102,
  moSplitWall = 103,
  moCloseBalcony = 104,
  moOpenBalcony = 105,
  moEarthquakeSensor = 106,
  moAllWindows = 108,
  moMainSwitch = 109,
  moExtinguishers = 110,
  // The landing number itself is added to this offset: number 3 travels as 303. Numbers start at
  // 1, so the menu gives no item the bare offset 300.
  moLandingFirst = 300,
  moLandingLast = 400
};
/// Wall device kinds the room commands add.
enum : uint8_t { kGasAlarm = 0, kEarthquakeSensor = 1, kRiserVent = 3, kMainSwitch = 4, kExtinguishers = 5 };
/// Exterior walls shorter than this get no window from "Tüm Pencereleri Aç".
constexpr double kShortestWindowWall = 20.0;

/// Appends an item with a tag; nullptr menus take nothing.
void AddItem(QMenu* Menu, const QString& Caption, int32_t Tag)
{
  // Parented to the menu, which owns and frees it.
  auto* action = new QAction(Caption, Menu);
  // The tag in the action's data is the link back to the command; RunContextMenuItem takes this
  // number and not the action or its caption.
  action->setData(Tag);
  Menu->addAction(action);
}
void AddSeparator(QMenu* Menu) { Menu->addSeparator()->setData(0); }
QMenu* AddSubmenu(QMenu* Menu, const QString& Caption)
{
  QMenu* sub = Menu->addMenu(Caption);
  sub->menuAction()->setData(0);
  return sub;
}
// Doors and stairs treat both landing kinds alike. Landing numbers do not: the menu and
// SetSelectedLandingNumber test for rkLanding alone.
bool IsLandingKind(uint8_t Kind) { return Kind == rkLanding || Kind == rkOpenLanding; }
} // namespace

// Takes a block of tags from NextTag and fills the menu to suit the selection. With NextTag at
// 1000 the base becomes 1000, NextTag goes on to 1400 and the door item carries 1007. A plan with
// its menu disabled takes no tags and keeps its earlier base.
void TNet::BuildContextMenu(QMenu* Menu, int32_t& NextTag)
{
  if (!MenuEnabled)
    return;
  const int32_t base = NextTag;
  MenuTagBase = base;
  NextTag = base + kReservedTags;
  // The test comes after the reservation, so a call without a menu still sets the base and moves
  // NextTag on.
  if (!Menu)
    return;
  AddItem(Menu, QStringLiteral("Seçimi Sil"), base + moDelete);
  AddSeparator(Menu);
  // The wall is asked before the room, in the same order as in AddDoor, AddWindow and AddVent.
  // Those three share one tag between both branches, so a different order here could show a room
  // caption for a command that acts on a wall.
  if (SelectedPath()) {
    AddItem(Menu, QStringLiteral("Duvara Kapı Ekle"), base + moDoor);
    AddItem(Menu, QStringLiteral("Duvara Pencere Ekle"), base + moWindow);
    AddItem(Menu, QStringLiteral("Duvara Kolon Ekle"), base + moWallColumns);
    AddItem(Menu, QStringLiteral("Duvara Menfez Ekle"), base + moVent);
    AddItem(Menu, QStringLiteral("Duvara Baca Ekle"), base + moFlueOutlet);
    AddItem(Menu, QStringLiteral("Duvarı Böl"), base + moSplitWall);
  } else if (TNetRegion* room = GetSelectedRegion()) {
    AddItem(Menu, QStringLiteral("Odaya Kapı Aç"), base + moDoor);
    AddItem(Menu, QStringLiteral("Odanın Pencerelerini Aç"), base + moWindow);
    AddItem(Menu, QStringLiteral("Odayı Yatay Böl"), base + moSplitHorizontally);
    AddItem(Menu, QStringLiteral("Odayı Dikey Böl"), base + moSplitVertically);
    AddItem(Menu, QStringLiteral("Odaya Menfez Aç"), base + moVent);
    AddItem(Menu, QStringLiteral("Odaya Alarm Cihazı Ekle"), base + moGasAlarm);
    AddItem(Menu, QStringLiteral("Odaya Çatı Menfezi Ekle"), base + moRiserVent);
    AddItem(Menu, QStringLiteral("Odaya Deprem Cihazı Ekle"), base + moEarthquakeSensor);
    AddItem(Menu, QStringLiteral("Odaya Elektrik Şalteri Ekle"), base + moMainSwitch);
    AddItem(Menu, QStringLiteral("Odaya Yangın Tüpleri Ekle"), base + moExtinguishers);
    if (IsLandingKind(room->Kind)) {
      QMenu* stairs = AddSubmenu(Menu, QStringLiteral("Merdiven Ekle"));
      AddItem(stairs, QStringLiteral("Düz Merdiven"), base + moSimpleStairs);
      AddItem(stairs, QStringLiteral("Dönel Merdiven"), base + moRoundStairs);
      AddItem(stairs, QStringLiteral("Ara Sahanlık"), base + moLandingSlab);
      AddSeparator(stairs);
      const char* sides[4] = {"Yukarı Dayalı", "Aşağı Dayalı", "Sola Dayalı", "Sağa Dayalı"};
      for (int32_t i = 0; i < 4; ++i)
        AddItem(stairs, QString::fromUtf8(sides[i]) + QStringLiteral(" - Sahanlıklı"), base + moStairSystemFirst + i);
      AddSeparator(stairs);
      // The added 4 marks the turning kind: i = 2 gives offset 13 + 4 + 2 = 19, which
      // RunContextMenuItem takes apart again.
      for (int32_t i = 0; i < 4; ++i)
        AddItem(stairs, QString::fromUtf8(sides[i]) + QStringLiteral(" - Dönel"), base + moStairSystemFirst + 4 + i);
    }
    if (room->Kind == rkBalcony) {
      AddItem(Menu, QStringLiteral("Balkon Duvarları Kapalı"), base + moCloseBalcony);
      AddItem(Menu, QStringLiteral("Balkon Duvarları Açık"), base + moOpenBalcony);
    }
    if (room->Kind == rkLanding && OxContext::Global().MultipleSharedLandings) {
      // The configured maximum is cut to 100 so that the numbers stay within the landing range. A
      // maximum of 3 gives offsets 301 to 303; zero or less adds no items.
      const int32_t count = std::min(OxContext::Global().MaxSharedLandings, moLandingLast - moLandingFirst);
      for (int32_t n = 1; n <= count; ++n)
        AddItem(Menu, QStringLiteral("SAHANLIK %1").arg(n), base + moLandingFirst + n);
    }
    QMenu* kinds = AddSubmenu(Menu, QStringLiteral("Mahal Tanımı"));
    const QStringList& residential = ResidentialRoomKinds();
    // One counter runs through both lists without a gap, because the command finds the name by its
    // position in AllRoomKinds(). That list must therefore hold the residential names first and
    // the others after them, in the same order. With 10 residential names, the first of the others
    // would get offset 36 and be read back as index 10.
    int32_t tag = base + moRoomKindFirst;
    for (const QString& name : residential)
      AddItem(kinds, name, tag++);
    QMenu* other = AddSubmenu(kinds, QStringLiteral("DİĞER"));
    for (const QString& name : OtherRoomKinds())
      AddItem(other, name, tag++);
  }
  // These two commands work on the whole plan, so they are offered whatever is selected.
  AddItem(Menu, QStringLiteral("Tüm Pencereleri Aç"), base + moAllWindows);
  AddItem(Menu, QStringLiteral("Tüm Kolonları oluştur"), base + moAllColumns);
}

// Turns a tag back into a command with the base of the last menu built. A tag from before a
// rebuild with another base would give a different offset. Offsets that match no range and no case
// do nothing.
void TNet::RunContextMenuItem(int32_t Tag)
{
  const int32_t offset = Tag - MenuTagBase;
  if (offset >= moStairSystemFirst && offset <= moStairSystemLast) {
    AddStairSystem((offset - moStairSystemFirst) % 4, offset - moStairSystemFirst > 3);
    return;
  }
  if (offset >= moRoomKindFirst && offset <= moRoomKindLast) {
    const QStringList& names = AllRoomKinds();
    // The range reaches further than the list may, so an offset past the last name is ignored
    // instead of reading outside the list.
    if (offset - moRoomKindFirst < names.size())
      SetSelectedRoomKind(names[offset - moRoomKindFirst]);
    return;
  }
  if (offset >= moLandingFirst && offset <= moLandingLast) {
    SetSelectedLandingNumber(offset - moLandingFirst);
    return;
  }
  switch (offset) {
  case moDelete: DeleteSelection(); break;
  case moDoor: AddDoor(); break;
  case moWindow: AddWindow(); break;
  case moWallColumns: AddColumnsAtSelectedPath(); break;
  case moSimpleStairs: AddSimpleStairsToRoom(); break;
  case moRoundStairs: AddRoundStairsToRoom(); break;
  case moLandingSlab: AddLandingSlabToRoom(); break;
  case moSplitHorizontally: SplitSelectedRoomHorizontally(); break;
  case moSplitVertically: SplitSelectedRoomVertically(); break;
  case moVent: AddVent(); break;
  case moGasAlarm: AddRoomDevice(kGasAlarm); break;
  case moRiserVent: AddRoomDevice(kRiserVent); break;
  case moAllColumns: AddColumnsAtAllNodes(); break;
  case moFlueOutlet: AddFlueOutletToSelectedPath(); break;
  case moSplitWall: SplitSelectedPath(); break;
  case moCloseBalcony: CloseBalconyWalls(); break;
  case moOpenBalcony: OpenBalconyWalls(); break;
  case moEarthquakeSensor: AddRoomDevice(kEarthquakeSensor); break;
  case moAllWindows: AddWindowsToAll(); break;
  case moMainSwitch: AddRoomDevice(kMainSwitch); break;
  case moExtinguishers: AddRoomDevice(kExtinguishers); break;
  default: break;
  }
}

// ---------------------------------------------------------------------------
// Openings
// ---------------------------------------------------------------------------

void TNet::AddDoor()
{
  // Accepts nullptr. AddOpening itself refuses a wall that is not normal or is already full, so
  // the callers need not test for that.
  auto door = [](TNetPath* W) {
    if (W)
      W->AddOpening(false, W->DefaultOpeningWidth(false));
  };
  // A selected wall gets its door even when it already has openings. The room branch passes over
  // walls with an opening, so repeating it adds no second door to a wall that got one.
  if (TNetPath* w = SelectedPath()) {
    BeforeChangeHook::Call();
    door(w);
  } else if (TNetRegion* room = GetSelectedRegion()) {
    // Called once ahead of the loop, so all the doors of a room belong to one change.
    BeforeChangeHook::Call();
    // A landing opens onto every unit, any other room onto every other room.
    const auto& others = IsLandingKind(room->Kind) ? Units : Rooms;
    for (const auto& r : others) {
      // The room can be in the list it is compared with, and a room has no dividing wall with
      // itself.
      if (r.get() == room)
        continue;
      TNetPath* shared = room->FindSharedPath(r.get());
      if (shared && shared->Openings.empty())
        door(shared);
    }
  } else {
    return;
  }
  Refresh();
  // A new door is followed by a rebuild of the regions as well as the refresh; the window commands
  // do without the rebuild.
  RebuildRegions(GetEngine(), true);
}

void TNet::AddWindow()
{
  // Unlike the door helper this one needs a wall that is not null.
  auto window = [](TNetPath* W) { W->AddOpening(true, W->DefaultOpeningWidth(true)); };
  if (TNetPath* w = SelectedPath()) {
    BeforeChangeHook::Call();
    window(w);
  } else if (TNetRegion* room = GetSelectedRegion()) {
    BeforeChangeHook::Call();
    // Exterior walls that already have openings get a further window here, whereas AddWindowsToAll
    // leaves such walls alone.
    for (TNetPath* rw : room->Paths)
      if (rw->Exterior)
        window(rw);
  } else {
    return;
  }
  Refresh();
}

void TNet::AddWindowsToAll()
{
  BeforeChangeHook::Call();
  // The clear length decides, not the axis length: with a thickness of 4, a wall of 24 has 20
  // clear and gets a window, while one of 23 has 19 and is left out.
  for (const auto& w : Paths)
    if (w->Exterior && w->Openings.empty() && w->GetInnerLength() >= kShortestWindowWall)
      w->AddOpening(true, w->DefaultOpeningWidth(true));
  Refresh();
}

// ---------------------------------------------------------------------------
// Vents, flue outlets, devices and columns
// ---------------------------------------------------------------------------

void TNet::AddVent()
{
  if (TNetPath* w = SelectedPath()) {
    BeforeChangeHook::Call();
    w->AddVent();
  } else if (TNetRegion* room = GetSelectedRegion()) {
    BeforeChangeHook::Call();
    // The second form is tried when the first reports that it added nothing, so a room gets at
    // most one successful call.
    if (!room->AddRoomVent(false))
      room->AddRoomVent(true);
  } else {
    return;
  }
  Refresh();
}

void TNet::AddFlueOutletToSelectedPath()
{
  TNetPath* w = SelectedPath();
  if (!w)
    return;
  BeforeChangeHook::Call();
  w->AddFlueOutlet();
  Refresh();
}

void TNet::AddRoomDevice(uint8_t Kind)
{
  TNetRegion* room = GetSelectedRegion();
  // The device goes on the first wall of the room's list, so a room without walls has to be turned
  // away before front() is called.
  if (!room || room->Paths.empty())
    return;
  BeforeChangeHook::Call();
  // The room is passed along because a wall can have a room on either side and the device belongs
  // to one of them.
  room->Paths.front()->AddDevice(room, Kind);
  Refresh();
}

void TNet::AddColumnsAtSelectedPath()
{
  TNetPath* w = SelectedPath();
  if (!w)
    return;
  BeforeChangeHook::Call();
  w->AddEndColumns();
  // AddEndColumns does not refresh the plan itself, so the new columns depend on this call.
  Refresh();
}

// ---------------------------------------------------------------------------
// Stairs
// ---------------------------------------------------------------------------

namespace {
/// Runs Command on the selected room after the before-change hook.
void WithSelectedRoom(TNet& Plan, const std::function<void(TNetRegion&)>& Command)
{
  // Without a selected room neither the hook nor Command runs. There is no refresh here; a command
  // that needs one calls it itself, as the splits do.
  if (TNetRegion* room = Plan.GetSelectedRegion()) {
    BeforeChangeHook::Call();
    Command(*room);
  }
}
} // namespace

void TNet::AddSimpleStairsToRoom()
{
  WithSelectedRoom(*this, [this](TNetRegion& R) { R.AddSimpleStairs(Drawing); });
}

void TNet::AddRoundStairsToRoom()
{
  WithSelectedRoom(*this, [this](TNetRegion& R) { R.AddRoundStairs(Drawing); });
}

void TNet::AddLandingSlabToRoom()
{
  WithSelectedRoom(*this, [this](TNetRegion& R) { R.AddFloorSlab(Drawing); });
}

void TNet::AddStairSystem(int32_t Side, bool Turning)
{
  // Side counts in the order of the menu captions: 0 up, 1 down, 2 left, 3 right. Capturing by
  // reference is possible because WithSelectedRoom runs the command before it returns.
  WithSelectedRoom(*this, [&](TNetRegion& R) { R.BuildStairSystem(Side, Turning, Drawing); });
}

// ---------------------------------------------------------------------------
// Rooms
// ---------------------------------------------------------------------------

void TNet::SplitSelectedRoomHorizontally()
{
  // The dividing wall's own hook is quiet: the split is one undo step.
  WithSelectedRoom(*this, [this](TNetRegion& R) {
    // The object has a name so that it lasts to the end of the lambda; a temporary would be gone
    // before the split began. The hook for the whole step has already run in WithSelectedRoom.
    BeforeChangeHook::Suspend quiet;
    R.SplitHorizontally();
    Refresh();
  });
}

void TNet::SplitSelectedRoomVertically()
{
  WithSelectedRoom(*this, [this](TNetRegion& R) {
    BeforeChangeHook::Suspend quiet;
    R.SplitVertically();
    Refresh();
  });
}

void TNet::CloseBalconyWalls()
{
  TNetRegion* room = GetSelectedRegion();
  if (!room)
    return;
  BeforeChangeHook::Call();
  // Interior walls keep their type, since another room may lie behind them. Openings and arcs that
  // OpenBalconyWalls removed do not come back.
  if (room->Kind == rkBalcony)
    for (TNetPath* w : room->Paths)
      if (w->Exterior)
        w->WallType = wtNormal;
  Refresh();
  RebuildRegions(GetEngine(), true);
}

void TNet::OpenBalconyWalls()
{
  TNetRegion* room = GetSelectedRegion();
  if (!room)
    return;
  BeforeChangeHook::Call();
  if (room->Kind == rkBalcony)
    for (TNetPath* w : room->Paths)
      if (w->Exterior) {
        w->WallType = wtBalcony;
        // The wall becomes straight and loses its openings, because openings belong to normal
        // walls: AddOpening refuses other types and TNetPath::Assign does not copy them.
        w->IsArc = 0;
        w->ClearOpenings();
      }
  Refresh();
  RebuildRegions(GetEngine(), true);
}

void TNet::SetSelectedLandingNumber(int32_t Number)
{
  TNetRegion* room = GetSelectedRegion();
  // Asking for the number the landing already has ends here, as there is nothing to exchange.
  if (!room || room->Kind != rkLanding || room->Number == Number)
    return;
  if (Proje)
    Proje->SwapLandingNumbers(room->Number, Number, this);
}
