// The plan's context menu: the items and tags for each selection, the tags
// it reserves, and every command run by its offset on a small plan.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <functional>
#include <memory>

#include "cad/foundation/VRGeometry.h"
#include "model/plan/PlanUnit.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetDoor.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetPoint.h"
#include "model/plan/TNetRegion.h"
#include "project/BeforeChangeHook.h"
#include "project/OxContext.h"
#include "tests/model/plan/PlanFakes.h"

namespace {

// Builds the plan's context menu for a plan of two rooms, flattens it into captions and tags, and
// runs the commands by tag to check what they change. A tag is a base plus a fixed offset, with
// kBase as the base here, so 1007 is the command at offset 7. BuildContextMenu() records the base
// in MenuTagBase and moves the caller's counter past the block it reserves; RunContextMenuItem()
// counts from that base, so tests that build no menu set it themselves. What a command does
// depends on SelKind and SelIndex, which have to be set first.
constexpr int32_t kBase = 1000;

/// One menu entry: its caption path ("Merdiven Ekle/Düz Merdiven") and tag.
struct TItem {
  QString Caption;
  int32_t Tag;
  bool operator==(const TItem& O) const { return Caption == O.Caption && Tag == O.Tag; }
};
// GoogleTest finds this overload by the argument's namespace and uses it in failure messages,
// which then show caption and tag instead of raw bytes.
void PrintTo(const TItem& I, std::ostream* Os) { *Os << I.Caption.toStdString() << "=" << I.Tag; }

// Walks depth first: a submenu's own entry comes first, then its children with the caption path in
// front, so the flat list keeps the order seen on screen.
void Collect(const QMenu* Menu, const QString& Prefix, std::vector<TItem>& Out)
{
  for (QAction* a : Menu->actions()) {
    const QString caption = a->isSeparator() ? QStringLiteral("-") : a->text();
    // An action without data gives 0 from toInt(), which is why separators and submenu headings
    // are expected with tag 0.
    Out.push_back({Prefix + caption, a->data().toInt()});
    if (a->menu())
      Collect(a->menu(), Prefix + caption + QStringLiteral("/"), Out);
  }
}

// Records the swaps it is asked for and carries none out, so the room keeps its number after the
// call.
struct LandingProject : FakePlanProject {
  std::vector<std::tuple<int32_t, int32_t, IPlan*>> Swaps;
  void SwapLandingNumbers(int32_t A, int32_t B, IPlan* Plan) override { Swaps.emplace_back(A, B, Plan); }
};

/// Two rooms side by side (a square of 100 cut at X 50), every outer wall exterior.
struct ContextMenuTest : PlanFixture {
  LandingProject Landings;
  ContextMenuTest()
  {
    Plan->Proje = &Landings;
    Build();
  }
  // The hook and OxContext are global. Without these resets, the landing settings of one test
  // would change the menus of the next.
  ~ContextMenuTest() override
  {
    BeforeChangeHook::Reset();
    OxContext::Reset();
  }
  void Build()
  {
    // Clearing first makes Build() repeatable within a test. Wall and room pointers taken earlier
    // are dead afterwards and have to be looked up again.
    Plan->ClearAll();
    Plan->AddPathPolyline({DoublePoint(0, 0), DoublePoint(100, 0), DoublePoint(100, 100), DoublePoint(0, 100),
                           DoublePoint(0, 0)});
    // The dividing wall cuts the bottom and top walls at X 50, which is why the tests can ask for
    // a wall from (0, 0) to (50, 0).
    Plan->AddPathPolyline({DoublePoint(50, 0), DoublePoint(50, 100)});
  }
  TNetPath* WallOf(double X1, double Y1, double X2, double Y2)
  {
    // The wall is found by its two end points, and null means there is no such wall; the delete
    // case relies on that.
    return Plan->FindPathBySegment(DoublePoint(X1, Y1), DoublePoint(X2, Y2));
  }
  void SelectWall(TNetPath* W)
  {
    Plan->SelKind = skWall;
    // The plan's selection index counts from 1, and 0 means nothing is selected, hence the + 1
    // here and in SelectRoomAt().
    Plan->SelIndex = Plan->IndexOfPath(W) + 1;
  }
  TNetRegion* SelectRoomAt(double X, double Y)
  {
    TNetRegion* r = Plan->GetRoomAt(DoublePoint(X, Y));
    Plan->SelKind = skRoom;
    for (size_t i = 0; i < Plan->Rooms.size(); ++i)
      if (Plan->Rooms[i].get() == r)
        Plan->SelIndex = static_cast<int32_t>(i) + 1;
    return r;
  }
  std::vector<TItem> Menu(int32_t* Next = nullptr)
  {
    QMenu menu;
    int32_t next = kBase;
    Plan->BuildContextMenu(&menu, next);
    if (Next)
      *Next = next;
    // The entries are copied out because the menu and its actions are gone when the function
    // returns.
    std::vector<TItem> items;
    Collect(&menu, QString(), items);
    return items;
  }
  QByteArray Record()
  {
    // The saved bytes serve as a fingerprint of the plan: equal bytes before and after a command
    // show that nothing that gets saved has changed.
    TMemoryStream s;
    Plan->SaveToStream(s);
    return s.Bytes();
  }
};

/// Captions with offsets; -1 for a separator or submenu (tag 0).
std::vector<TItem> Items(std::initializer_list<std::pair<const char*, int32_t>> List)
{
  std::vector<TItem> v;
  for (const auto& [c, t] : List)
    v.push_back({QString::fromUtf8(c), t < 0 ? 0 : kBase + t});
  return v;
}

TEST_F(ContextMenuTest, NothingSelectedOffersDeleteAndTheWholePlanCommands)
{
  Plan->SelIndex = 0;
  int32_t next = 0;
  EXPECT_EQ(Menu(&next), Items({{"Seçimi Sil", 0}, {"-", -1}, {"Tüm Pencereleri Aç", 108},
                                {"Tüm Kolonları oluştur", 101}}));
  // The counter moves on by the full 400, from 1000 to 1400, although four entries were added. A
  // caller that numbers its own items from there cannot collide with offsets such as 301.
  EXPECT_EQ(next, kBase + 400);
  EXPECT_EQ(Plan->MenuTagBase, kBase);
}

TEST_F(ContextMenuTest, AWallSelectedOffersTheWallCommands)
{
  SelectWall(WallOf(0, 0, 50, 0));
  std::vector<TItem> items = Menu();
  std::vector<TItem> expected = Items({{"Seçimi Sil", 0}, {"-", -1}, {"Duvara Kapı Ekle", 7},
                                       {"Duvara Pencere Ekle", 8}, {"Duvara Kolon Ekle", 9},
                                       {"Duvara Menfez Ekle", 23}, {"Duvara Baca Ekle", 102},
                                       {"Duvarı Böl", 103}, {"Tüm Pencereleri Aç", 108},
                                       {"Tüm Kolonları oluştur", 101}});
  EXPECT_EQ(items, expected);
}

TEST_F(ContextMenuTest, ARoomSelectedOffersTheRoomCommandsAndItsKinds)
{
  SelectRoomAt(25, 50);
  std::vector<TItem> items = Menu();
  // Guards the slice and the direct indexing below, which would otherwise run past the end of a
  // shorter menu.
  ASSERT_GE(items.size(), 14u);
  std::vector<TItem> head(items.begin(), items.begin() + 12);
  std::vector<TItem> expected = Items(
      {{"Seçimi Sil", 0}, {"-", -1}, {"Odaya Kapı Aç", 7}, {"Odanın Pencerelerini Aç", 8}, {"Odayı Yatay Böl", 21},
       {"Odayı Dikey Böl", 22}, {"Odaya Menfez Aç", 23}, {"Odaya Alarm Cihazı Ekle", 24},
       {"Odaya Çatı Menfezi Ekle", 25}, {"Odaya Deprem Cihazı Ekle", 106}, {"Odaya Elektrik Şalteri Ekle", 109},
       {"Odaya Yangın Tüpleri Ekle", 110}});
  EXPECT_EQ(head, expected);
  EXPECT_EQ(items[12], (TItem{QStringLiteral("Mahal Tanımı"), 0}));
  // The kinds: 30 residential names from offset 26, then 25 under "DİĞER", "ODA" last at 80.
  const QStringList& residential = ResidentialRoomKinds();
  const QStringList& other = OtherRoomKinds();
  // The tags follow from the positions in these lists. With 30 and 25 names the offsets run from
  // 26 to 55 and from 56 to 80, so one more name would shift all those behind it.
  ASSERT_EQ(residential.size(), 30);
  ASSERT_EQ(other.size(), 25);
  for (int i = 0; i < 30; ++i)
    EXPECT_EQ(items[13 + i], (TItem{QStringLiteral("Mahal Tanımı/") + residential[i], kBase + 26 + i}));
  EXPECT_EQ(items[43], (TItem{QStringLiteral("Mahal Tanımı/DİĞER"), 0}));
  for (int i = 0; i < 25; ++i)
    EXPECT_EQ(items[44 + i], (TItem{QStringLiteral("Mahal Tanımı/DİĞER/") + other[i], kBase + 56 + i}));
  EXPECT_EQ(items[68], (TItem{QStringLiteral("Mahal Tanımı/DİĞER/ODA"), kBase + 80}));
  // 12 common entries, the heading, 30 kinds, the inner heading and 25 more kinds make 69, which
  // leaves two entries after the submenu.
  EXPECT_EQ(items.size(), 71u);
}

TEST_F(ContextMenuTest, LandingsAndBalconiesAddTheirItems)
{
  // With several shared landings allowed and a maximum of 2, the menu offers landing numbers 1 and
  // 2, at offsets 301 and 302.
  OxContext::Global().MultipleSharedLandings = true;
  OxContext::Global().MaxSharedLandings = 2;
  Plan->SetRoomKind(SelectRoomAt(25, 50), rkLanding);
  SelectRoomAt(25, 50);
  std::vector<TItem> landing = Menu();
  // The extra items stand between the 12 common room entries and the room kinds: 14 for the stairs
  // submenu with its heading and separators, then the first landing number. The second follows at
  // 27 and the kinds start at 28.
  std::vector<TItem> stairs(landing.begin() + 12, landing.begin() + 27);
  EXPECT_EQ(stairs, Items({{"Merdiven Ekle", -1},
                           {"Merdiven Ekle/Düz Merdiven", 10},
                           {"Merdiven Ekle/Dönel Merdiven", 11},
                           {"Merdiven Ekle/Ara Sahanlık", 12},
                           {"Merdiven Ekle/-", -1},
                           {"Merdiven Ekle/Yukarı Dayalı - Sahanlıklı", 13},
                           {"Merdiven Ekle/Aşağı Dayalı - Sahanlıklı", 14},
                           {"Merdiven Ekle/Sola Dayalı - Sahanlıklı", 15},
                           {"Merdiven Ekle/Sağa Dayalı - Sahanlıklı", 16},
                           {"Merdiven Ekle/-", -1},
                           {"Merdiven Ekle/Yukarı Dayalı - Dönel", 17},
                           {"Merdiven Ekle/Aşağı Dayalı - Dönel", 18},
                           {"Merdiven Ekle/Sola Dayalı - Dönel", 19},
                           {"Merdiven Ekle/Sağa Dayalı - Dönel", 20},
                           {"SAHANLIK 1", 301}}));
  EXPECT_EQ(landing[27], (TItem{QStringLiteral("SAHANLIK 2"), kBase + 302}));
  EXPECT_EQ(landing[28].Caption, QStringLiteral("Mahal Tanımı"));

  Plan->SetRoomKind(SelectRoomAt(75, 50), rkBalcony);
  SelectRoomAt(75, 50);
  std::vector<TItem> balcony = Menu();
  std::vector<TItem> extra(balcony.begin() + 12, balcony.begin() + 14);
  EXPECT_EQ(extra, Items({{"Balkon Duvarları Kapalı", 104}, {"Balkon Duvarları Açık", 105}}));
}

TEST_F(ContextMenuTest, DisabledMenuAddsNothingAndKeepsTheTag)
{
  Plan->MenuEnabled = 0;
  int32_t next = 0;
  EXPECT_TRUE(Menu(&next).empty());
  // The counter started at kBase and must still be there, so a disabled menu reserves no block of
  // tags.
  EXPECT_EQ(next, kBase);
}

TEST_F(ContextMenuTest, EveryCommandRunsByItsOffset)
{
  using Check = std::function<void(ContextMenuTest&)>;
  // Offsets 7, 8 and 23 appear twice in the table, because the same tag acts on a wall or on a
  // room depending on the selection.
  enum TSel { None, BottomWall, LeftRoom };
  const struct {
    const char* Name;
    TSel Sel;
    int32_t Offset;
    Check Expect;
  } cases[] = {
      {"delete wall", BottomWall, 0, [](ContextMenuTest& t) { EXPECT_EQ(t.WallOf(0, 0, 50, 0), nullptr); }},
      {"door on wall", BottomWall, 7,
       [](ContextMenuTest& t) {
         // Clear length 46: the door is 15 wide.
         TNetPath* w = t.WallOf(0, 0, 50, 0);
         ASSERT_EQ(w->Openings.size(), 1u);
         EXPECT_FALSE(w->Openings[0]->Window);
         EXPECT_DOUBLE_EQ(w->Openings[0]->Width, 15);
       }},
      {"window on wall", BottomWall, 8,
       [](ContextMenuTest& t) {
         TNetPath* w = t.WallOf(0, 0, 50, 0);
         ASSERT_EQ(w->Openings.size(), 1u);
         EXPECT_TRUE(w->Openings[0]->Window);
         // The window takes 70 percent of the wall's inner length, so the expected width is
         // computed from the wall and compared with a tolerance.
         EXPECT_NEAR(w->Openings[0]->Width, 0.7 * w->GetInnerLength(), 1e-9);
       }},
      {"wall columns", BottomWall, 9, [](ContextMenuTest& t) { EXPECT_EQ(t.Plan->Structs.size(), 2u); }},
      {"wall vent", BottomWall, 23, [](ContextMenuTest& t) { EXPECT_TRUE(t.WallOf(0, 0, 50, 0)->VentPresent); }},
      {"flue outlet", BottomWall, 102,
       [](ContextMenuTest& t) { EXPECT_TRUE(t.WallOf(0, 0, 50, 0)->Outlet1.Enabled); }},
      {"split wall", BottomWall, 103, [](ContextMenuTest& t) { EXPECT_NE(t.Plan->FindNodeAt(DoublePoint(25, 0)), nullptr); }},
      {"room door", LeftRoom, 7,
       [](ContextMenuTest& t) { EXPECT_EQ(t.WallOf(50, 0, 50, 100)->Openings.size(), 1u); }},
      {"room windows", LeftRoom, 8,
       [](ContextMenuTest& t) {
         // The room's outer wall gets a window. The dividing wall stays closed because it is not
         // exterior, and the bottom wall at X 50 to 100 because it belongs to the other room.
         EXPECT_EQ(t.WallOf(0, 0, 0, 100)->Openings.size(), 1u);
         EXPECT_TRUE(t.WallOf(50, 0, 50, 100)->Openings.empty());
         EXPECT_TRUE(t.WallOf(50, 0, 100, 0)->Openings.empty());
       }},
      {"simple stairs", LeftRoom, 10, [](ContextMenuTest& t) { EXPECT_EQ(t.Plan->Stairs.size(), 1u); }},
      {"round stairs", LeftRoom, 11, [](ContextMenuTest& t) { EXPECT_EQ(t.Plan->Stairs.size(), 1u); }},
      {"landing slab", LeftRoom, 12, [](ContextMenuTest& t) { EXPECT_EQ(t.Plan->Stairs.size(), 1u); }},
      {"stair system", LeftRoom, 13, [](ContextMenuTest& t) { EXPECT_GE(t.Plan->Stairs.size(), 2u); }},
      {"turning stair system", LeftRoom, 20, [](ContextMenuTest& t) { EXPECT_GE(t.Plan->Stairs.size(), 2u); }},
      {"split across", LeftRoom, 21, [](ContextMenuTest& t) { EXPECT_NE(t.Plan->FindNodeAt(DoublePoint(0, 50)), nullptr); }},
      {"split along", LeftRoom, 22, [](ContextMenuTest& t) { EXPECT_NE(t.Plan->FindNodeAt(DoublePoint(25, 0)), nullptr); }},
      {"room vent", LeftRoom, 23,
       [](ContextMenuTest& t) {
         // The vent may go on whichever wall the command picks; the sum over the whole plan just
         // shows that exactly one was made.
         int vents = 0;
         for (const auto& w : t.Plan->Paths)
           vents += w->VentPresent;
         EXPECT_EQ(vents, 1);
       }},
      {"first room kind", LeftRoom, 26,
       [](ContextMenuTest& t) { EXPECT_EQ(t.Plan->GetRoomAt(DoublePoint(25, 50))->Name, ResidentialRoomKinds()[0]); }},
      {"last room kind", LeftRoom, 80,
       [](ContextMenuTest& t) { EXPECT_EQ(t.Plan->GetRoomAt(DoublePoint(25, 50))->Name, QStringLiteral("ODA")); }},
      {"all columns", None, 101, [](ContextMenuTest& t) { EXPECT_EQ(t.Plan->Structs.size(), t.Plan->Nodes.size()); }},
      {"all windows", None, 108,
       [](ContextMenuTest& t) {
         for (const auto& w : t.Plan->Paths)
           EXPECT_EQ(w->Openings.size(), w->Exterior ? 1u : 0u);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Commands change the plan, so every case starts from a new one and selects its wall or room
    // afterwards.
    Build();
    if (c.Sel == BottomWall)
      SelectWall(WallOf(0, 0, 50, 0));
    else if (c.Sel == LeftRoom)
      SelectRoomAt(25, 50);
    else
      Plan->SelIndex = 0;
    int32_t next = kBase;
    // Without a menu no entries are made, but the call still sets the tag base that
    // RunContextMenuItem() needs.
    Plan->BuildContextMenu(nullptr, next);
    int hooks = 0;
    BeforeChangeHook::Set([&] { ++hooks; });
    Plan->RunContextMenuItem(kBase + c.Offset);
    // Taken off before the check runs, since the lambda refers to a counter that lives for one
    // pass of the loop.
    BeforeChangeHook::Reset();
    // One command may announce its change once at most, even when it touches many walls, as the
    // one for all windows does.
    EXPECT_LE(hooks, 1);
    c.Expect(*this);
  }
}

TEST_F(ContextMenuTest, RoomDevicesGoOnTheRoomsFirstWall)
{
  // The device kinds do not follow the order of the offsets: 25 gives kind 3, while 106 gives kind
  // 1. Changing either side means changing the pair.
  const struct {
    int32_t Offset;
    uint8_t Kind;
  } cases[] = {{24, 0}, {25, 3}, {106, 1}, {109, 4}, {110, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Offset);
    Build();
    TNetRegion* room = SelectRoomAt(25, 50);
    // Read after Build(), so that it is a wall of the present plan, and before the command, which
    // has to pick this same wall.
    TNetPath* first = room->Paths.front();
    Plan->MenuTagBase = kBase;
    Plan->RunContextMenuItem(kBase + c.Offset);
    EXPECT_TRUE(first->DevicePresent);
    EXPECT_EQ(first->DeviceKind, c.Kind);
    EXPECT_EQ(first->DeviceRoom, room);
  }
}

TEST_F(ContextMenuTest, BalconyWallsOpenAndClose)
{
  TNetRegion* room = SelectRoomAt(75, 50);
  Plan->SetRoomKind(room, rkBalcony);
  // The room is selected again after its kind changes, so the index comes from the room list as it
  // is now.
  SelectRoomAt(75, 50);
  Plan->MenuTagBase = kBase;
  Plan->RunContextMenuItem(kBase + 104);
  EXPECT_EQ(WallOf(100, 0, 100, 100)->WallType, wtNormal);
  SelectRoomAt(75, 50);
  TNetPath* outer = WallOf(100, 0, 100, 100);
  // Gives the wall something to lose: turning it into an open balcony wall has to remove its
  // openings as well as change its type.
  outer->AddOpening(true, 10);
  Plan->RunContextMenuItem(kBase + 105);
  // Looked up again by its end points instead of relying on the pointer from before the command.
  outer = WallOf(100, 0, 100, 100);
  EXPECT_EQ(outer->WallType, wtBalcony);
  EXPECT_TRUE(outer->Openings.empty());
  // The wall between the rooms is no exterior wall and stays.
  EXPECT_EQ(WallOf(50, 0, 50, 100)->WallType, wtNormal);
}

TEST_F(ContextMenuTest, LandingNumberIsSwappedThroughTheProject)
{
  TNetRegion* room = SelectRoomAt(25, 50);
  Plan->SetRoomKind(room, rkLanding);
  room = SelectRoomAt(25, 50);
  // The wanted number is the offset less 300. The room holds 1, so 301 asks for what it already
  // has, and 302 asks for a swap of 1 and 2.
  room->Number = 1;
  Plan->MenuTagBase = kBase;
  Plan->RunContextMenuItem(kBase + 301);  // its own number: nothing
  Plan->RunContextMenuItem(kBase + 302);
  ASSERT_EQ(Landings.Swaps.size(), 1u);
  EXPECT_EQ(Landings.Swaps[0], std::make_tuple(1, 2, static_cast<IPlan*>(Plan.get())));
  // Not a landing: nothing.
  SelectRoomAt(75, 50);
  // The same offset with an ordinary room selected must not reach the project, so the count stays
  // at 1.
  Plan->RunContextMenuItem(kBase + 302);
  EXPECT_EQ(Landings.Swaps.size(), 1u);
}

TEST_F(ContextMenuTest, OtherOffsetsRunNothing)
{
  Plan->MenuTagBase = kBase;
  // The three passes select nothing, a wall and a room, because an unused offset has to stay
  // without effect under each of them.
  for (int sel = 0; sel < 3; ++sel) {
    if (sel == 0)
      Plan->SelIndex = 0;
    else if (sel == 1)
      SelectWall(WallOf(0, 0, 50, 0));
    else
      SelectRoomAt(25, 50);
    // The values cover tags below the base (600 and 999), gaps between the used offsets, such as
    // 81 and 107, and tags beyond the reserved block of 400.
    for (int32_t offset : {-400, -1, 1, 2, 3, 4, 5, 6, 81, 99, 100, 107, 111, 200, 299, 401, 5000}) {
      SCOPED_TRACE(testing::Message() << sel << " " << offset);
      const QByteArray before = Record();
      int hooks = 0;
      BeforeChangeHook::Set([&] { ++hooks; });
      Plan->RunContextMenuItem(kBase + offset);
      BeforeChangeHook::Reset();
      // An unused offset must not even announce a change, which the comparison of the saved bytes
      // alone would not reveal.
      EXPECT_EQ(hooks, 0);
      EXPECT_EQ(Record(), before);
    }
  }
}

} // namespace
