// The plan record: a dressed plan written, read and written again byte for
// byte; records of older versions built by hand; hostile records that must be
// refused or skipped.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cad/figures/TLine.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRRecords.h"
#include "model/plan/PlanUnit.h"
#include "model/plan/TNetDoor.h"
#include "model/plan/TNetStruct.h"
#include "model/plan/TStairs.h"
#include "tests/model/plan/PlanFakes.h"

namespace {

// Tests the writer TNet::SaveToStream against the reader TNet::CreateFromStream on records held in
// memory. Some tests save a plan, read it and save it again; the others put a record together from
// Head() and tagged items: 150 nodes, 151 walls, 152 structural elements, 153 rooms, 154 units,
// 155 stairs. Walls name nodes by index and region records name walls by index, so a test of
// regions also needs nodes and walls. Rooms and units are traced from the walls, and their records
// only fill in data on what was traced. A malformed record must end in EStreamError.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Fixture for the record tests: helpers that add walls, save, read, and build the pieces of a
// record by hand.
struct PlanRecordTest : PlanFixture {
  FakePlanNetwork Net;
  PlanRecordTest()
  {
    InitPlanUnit();
    Project.Net = &Net;
  }
  // The plan keeps the wall; the pointer returned is for setting fields on it. The order of calls
  // fixes the wall's index in Paths, which the tests rely on.
  TNetPath* W(double X1, double Y1, double X2, double Y2) { return Plan->AddPath(Node(X1, Y1), Node(X2, Y2), 0); }
  static QByteArray Save(TNet& P)
  {
    TMemoryStream s;
    P.SaveToStream(s);
    return s.Bytes();
  }
  // The stream lives only for this call, so the plan must have taken what it needs before
  // returning. EStreamError passes through to the caller.
  std::unique_ptr<TNet> Read(const QByteArray& Bytes)
  {
    TMemoryStream s(Bytes);
    return TNet::CreateFromStream(s, nullptr, &Project, nullptr, 1);
  }
  /// The figure part of an empty plan's record: the start of every hand-made record.
  static QByteArray Head()
  {
    TNet empty(nullptr, nullptr, 1);
    TMemoryStream s;
    // The qualified call bypasses TNet's own SaveToStream, so no plan items follow and the caller
    // can append its own.
    empty.TFigure::SaveToStream(s);
    return s.Bytes();
  }
  static QByteArray Item(uint8_t Tag, const QByteArray& Bytes)
  {
    TMemoryStream s;
    WriteTaggedBlob(Tag, s, Bytes);
    return s.Bytes();
  }
  // The payload has no count: each node takes 16 bytes, and the reader gets the number of nodes
  // from the item's length.
  static QByteArray Nodes(const std::vector<std::pair<double, double>>& Points)
  {
    TMemoryStream s;
    for (const auto& [x, y] : Points) {
      s.WriteDouble(x);
      s.WriteDouble(y);
    }
    return s.Bytes();
  }
  // Count is written as given and not compared with Records, which lets a test claim 1000 walls
  // and supply one.
  static QByteArray Counted(int32_t Count, const QByteArray& Records)
  {
    TMemoryStream s;
    s.WriteInt32(Count);
    s.WriteBuffer(Records.constData(), Records.size());
    return s.Bytes();
  }
};

/// The rectangle 0..200 x 0..100 split at x = 100: two rooms and two units.
void BuildTwoRooms(PlanRecordTest& T)
{
  // The order gives the indexes used later: Paths[0] and Paths[1] run along y = 0, Paths[2] is the
  // side at x = 200, and Paths[6] divides the rooms.
  T.W(0, 0, 100, 0);
  T.W(100, 0, 200, 0);
  T.W(200, 0, 200, 100);
  T.W(200, 100, 100, 100);
  T.W(100, 100, 0, 100);
  T.W(0, 100, 0, 0);
  T.W(100, 0, 100, 100);
  T.Plan->Refresh();
  T.Plan->RebuildRegions(T.Plan->Engine, true);
}

// Equal bytes alone would not notice a field that the writer leaves out, since both saves would
// lack it. The field checks after the comparison cover that.
TEST_F(PlanRecordTest, ADressedPlanReadsBackAndWritesTheSameBytes)
{
  BuildTwoRooms(*this);
  // Free walls of the other three types outside the building.
  W(300, 0, 340, 0)->WallType = wtOpen;
  // With the seven walls of BuildTwoRooms these three make the ten paths counted after reading
  // back.
  W(300, 20, 340, 20)->WallType = wtGlass;
  W(300, 40, 340, 40)->WallType = wtBalcony;
  TNetPath* bottom = Plan->Paths[0].get();
  bottom->AddOpening(false, 20)->Position = 30;
  Plan->Paths[2]->AddOpening(true, 16)->Position = 40;
  Plan->Paths[2]->VentPresent = 1;
  Plan->Paths[2]->VentPosition = 70;
  // Letters outside ASCII bring the text coding of the record into the comparison.
  Plan->Paths[1]->StreetName = QStringLiteral("ŞEHİT CD.");
  Plan->Structs.push_back(std::make_unique<TNetCol>(Plan.get(), Node(200, 100)));
  Plan->Structs.push_back(std::make_unique<TNetRow>(Plan.get(), Node(0, 0), Node(100, 0)));
  // Three different values, none of them the default 4, so a reader that mixed up two thicknesses
  // or fell back to the default would change the bytes.
  Plan->InteriorThickness = 3.5;
  Plan->ExteriorThickness = 6;
  Plan->BoundaryThickness = 5;
  Plan->FillWalls = 1;
  Plan->StoredFlag93 = 1;
  // The last rebuild before saving. Region data is set after it, so that it lands on the very
  // regions that are written.
  Plan->Refresh();
  Plan->RebuildRegions(Plan->Engine, true);
  ASSERT_EQ(Plan->Rooms.size(), 2u);
  ASSERT_EQ(Plan->Units.size(), 2u);
  TNetRegion& room = *Plan->Rooms[0];
  room.Kind = 6;
  // The name has to be the table's name for the kind. The reader derives it from the kind, as the
  // test of region versions shows, so a free text would not come back.
  room.Name = RoomKindNames[6].toString();
  room.LabelOffsetX = 4.5;
  room.LabelOffsetY = -3;
  room.Number = 2;
  // This value and the 40 below lie inside the range the reader accepts; 2.5 or 150 would come
  // back as 0.
  room.Kot = 12;
  room.SinglePieceFoundation = 1;
  Plan->Rooms[1]->Kind = 23;
  Plan->Rooms[1]->Name = RoomKindNames[23].toString();
  Plan->Units[0]->UnitKind = ukFlat;
  Plan->Units[0]->UnitNumberText = QStringLiteral("BODRUM4");
  Plan->Units[0]->Kot = 40;
  Plan->Units[1]->UnitKind = ukShop;
  Plan->Units[1]->UnitNumberText = QStringLiteral("B");
  // One figure of each stairs class in the stairs list.
  auto flight = std::make_unique<TSimpleStairs>(1, 10, 10, 60, 40, 0, 0, 6, 0, nullptr, 1, nullptr, Plan.get());
  flight->Inset = 2;
  Plan->Stairs.push_back(std::move(flight));
  Plan->Stairs.push_back(std::make_unique<TRoundStairs>(1, 110, 10, 150, 50, 0, 0, 6, 0, nullptr, 1, nullptr, Plan.get()));
  Plan->Stairs.push_back(std::make_unique<TFloor>(1, 60, 10, 90, 40, 0, 0, 6, 0, nullptr, 1, nullptr, Plan.get()));

  const QByteArray first = Save(*Plan);
  std::unique_ptr<TNet> back = Read(first);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Save(*back), first);
  // The figure factory reads the same record to the same plan.
  TMemoryStream s(first);
  // This path gets no project, so the record must be readable without one. The type check that
  // follows also makes the static_cast after it valid.
  std::unique_ptr<TFigure> byFactory = TFigure::CreateFromStream(s, nullptr, nullptr, 1);
  ASSERT_NE(dynamic_cast<TNet*>(byFactory.get()), nullptr);
  EXPECT_EQ(Save(*static_cast<TNet*>(byFactory.get())), first);

  ASSERT_EQ(back->Nodes.size(), Plan->Nodes.size());
  for (size_t i = 0; i < back->Nodes.size(); ++i) {
    EXPECT_EQ(back->Nodes[i]->X, Plan->Nodes[i]->X);
    // The record stores only X and Y of a node, so Z has to come back as 0.
    EXPECT_EQ(back->Nodes[i]->Z, 0);
  }
  EXPECT_EQ(back->Paths.size(), 10u);
  EXPECT_EQ(back->Structs.size(), 2u);
  ASSERT_EQ(back->Stairs.size(), 3u);
  EXPECT_NE(dynamic_cast<TSimpleStairs*>(back->Stairs[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<TRoundStairs*>(back->Stairs[1].get()), nullptr);
  EXPECT_NE(dynamic_cast<TFloor*>(back->Stairs[2].get()), nullptr);
  EXPECT_EQ(static_cast<TSimpleStairs*>(back->Stairs[0].get())->Inset, 2);
  // The outlines are traced again; the stored data sits on the regions.
  EXPECT_EQ(back->Outlines.size(), Plan->Outlines.size());
  EXPECT_EQ(back->Outlines2.size(), Plan->Outlines2.size());
  ASSERT_EQ(back->Rooms.size(), 2u);
  ASSERT_EQ(back->Units.size(), 2u);
  const TNetRegion& r = *back->Rooms[0];
  EXPECT_EQ(r.Kind, 6);
  EXPECT_EQ(r.Name, RoomKindNames[6].toString());
  EXPECT_EQ(r.LabelOffsetX, 4.5);
  EXPECT_EQ(r.LabelOffsetY, -3);
  EXPECT_EQ(r.Number, 2);
  EXPECT_EQ(r.Kot, 12);
  EXPECT_EQ(r.SinglePieceFoundation, 1);
  EXPECT_EQ(back->Units[0]->UnitKind, ukFlat);
  EXPECT_EQ(back->Units[0]->UnitNumberText, QStringLiteral("BODRUM4"));
  EXPECT_EQ(back->Units[0]->Kot, 40);
  EXPECT_EQ(back->Units[1]->UnitKind, ukShop);
  EXPECT_EQ(back->Units[1]->UnitNumberText, QStringLiteral("B"));
  EXPECT_EQ(back->InteriorThickness, 3.5);
  EXPECT_EQ(back->FillWalls, 1);
  EXPECT_EQ(back->StoredFlag93, 1);
  // The project is not part of the record; it is the pointer handed to Read.
  EXPECT_EQ(back->Proje, &Project);
  EXPECT_EQ(back->Loaded, 1);

  // The reserved bytes are written as 0 and ignored whatever they hold.
  QByteArray reserved = first;
  const QByteArray mark("\x5a\x00\x5b\x00", 4);
  // The search starts past the figure part so that a chance match there is not taken. Each tag is
  // followed by its value, so at + 1 and at + 3 are values. If the mark is absent indexOf gives
  // -1, and the assertion stops before other bytes are overwritten.
  const qsizetype at = reserved.indexOf(mark, Head().size());
  ASSERT_GT(at, 0);
  reserved[at + 1] = 7;
  reserved[at + 3] = char(0xFF);
  EXPECT_EQ(Save(*Read(reserved)), first);
}

TEST_F(PlanRecordTest, ItemsAfterTheFigurePartByteForByte)
{
  W(0, 0, 10, 0);
  const QByteArray bytes = Save(*Plan);
  TMemoryStream figurePart;
  Plan->TFigure::SaveToStream(figurePart);
  const QByteArray head = figurePart.Bytes();
  ASSERT_TRUE(bytes.startsWith(head));
  TMemoryStream wall;
  Plan->Paths[0]->SaveToStream(wall);
  QByteArray expected;
  TMemoryStream e;
  WriteTaggedDouble(220, e, 4.0);
  WriteTaggedDouble(221, e, 4.0);
  WriteTaggedDouble(222, e, 4.0);
  // The length is passed explicitly because the zeros inside would end a C string.
  e.WriteBuffer("\x5a\x00\x5b\x00\x5c\x00\x5d\x00", 8);
  // Node order is the plan's; X then Y of each.
  expected = e.Bytes() + Item(150, Nodes({{Plan->Nodes[0]->X, 0}, {Plan->Nodes[1]->X, 0}})) + Item(151, Counted(1, wall.Bytes())) +
             Item(152, Counted(0, {})) + Item(153, Counted(0, {})) + Item(154, Counted(0, {})) +
             Item(155, Counted(0, {}));
  // Empty lists are written too, each as an item with count 0. Comparing hex text makes a mismatch
  // readable.
  EXPECT_EQ(bytes.mid(head.size()).toHex().toStdString(), expected.toHex().toStdString());

  // A region record of version 8: kind, caption, class, unit kind, the
  // legacy number 0, offsets, number, Kot, legacy flags 0, text, foundation.
  BuildTwoRooms(*this);
  Plan->Units[0]->UnitNumberText = QStringLiteral("7");
  Plan->Units[0]->Kot = 8;
  const QByteArray two = Save(*Plan);
  TMemoryStream unit;
  unit.WriteByte(8);
  // The index is asked from the plan, because it already held a wall before BuildTwoRooms ran.
  unit.WriteInt32(Plan->IndexOfPath(Plan->Units[0]->Paths[0]));
  unit.WriteByte(0);
  unit.WriteBuffer("TANIMSIZ\0", 9);
  unit.WriteByte(rcUnit);
  unit.WriteByte(Plan->Units[0]->UnitKind);
  unit.WriteInt32(0);
  unit.WriteDouble(0);
  unit.WriteDouble(0);
  unit.WriteInt32(1);
  unit.WriteDouble(8);
  // Five bytes: two flags, the text 7 with its end zero, and the foundation flag. The literal is
  // split because \0 directly followed by 7 would be read as one octal escape.
  unit.WriteBuffer("\0\0" "7\0" "\0", 5);
  EXPECT_TRUE(two.contains(unit.Bytes())) << unit.Bytes().toHex().toStdString();
}

/// A wall record of version 1 to 5 with its openings' records.
QByteArray LegacyWall(uint8_t Version, int32_t Start, int32_t End, const QByteArray& Openings = {}, int32_t Count = 0)
{
  // Each version keeps the fields of the one before and appends its own, so the checks run in
  // rising order: version 1 stops after the openings, version 5 writes everything. Count must
  // match the records in Openings unless a mismatch is wanted.
  TMemoryStream s;
  s.WriteByte(Version);
  s.WriteByte(1); // exterior
  s.WriteByte(0);
  s.WriteInt32(Start);
  s.WriteInt32(End);
  s.WriteByte(wtNormal);
  s.WriteByte(0); // straight
  s.WriteInt32(Count);
  s.WriteBuffer(Openings.constData(), Openings.size());
  if (Version >= 2)
    s.WriteBuffer("CAD\0", 4);
  if (Version >= 3) {
    s.WriteByte(1);
    s.WriteDouble(20);
    // Single zero bytes can stand for fields of different sizes, because only their total length
    // of 11 matters.
    for (int i = 0; i < 11; ++i) // device flag and place, side, lower-upper
      s.WriteByte(0);
  }
  if (Version >= 4)
    for (int i = 0; i < 2; ++i) {
      s.WriteByte(0);
      for (int k = 0; k < 3; ++k)
        s.WriteDouble(0);
    }
  if (Version >= 5)
    s.WriteByte(0);
  return s.Bytes();
}

/// A version 1 opening: position, width, window flag.
QByteArray V1Opening(double Position, double Width, bool Window)
{
  TMemoryStream s;
  s.WriteByte(1);
  s.WriteDouble(Position);
  s.WriteDouble(Width);
  s.WriteByte(Window ? 1 : 0);
  return s.Bytes();
}

/// A region record of the given version, every field filled.
QByteArray LegacyRegion(uint8_t Version, int32_t FirstWall, double Kot = 12.5, int32_t LegacyNumber = 3,
                        bool Letter = true, bool Basement = true)
{
  // Fields accumulate by version as in LegacyWall. Version 7 brings the unit's text, which then
  // takes precedence over the legacy number and the two flags of version 6.
  TMemoryStream s;
  s.WriteByte(Version);
  s.WriteInt32(FirstWall);
  s.WriteByte(6);
  // The tests expect the table's name for kind 6 whatever caption is stored here.
  s.WriteBuffer("ESKI\0", 5);
  if (Version >= 2) {
    s.WriteByte(rcUnit);
    s.WriteByte(ukShop);
    s.WriteInt32(LegacyNumber);
  }
  if (Version >= 3) {
    s.WriteDouble(5);
    s.WriteDouble(-2);
  }
  if (Version >= 4)
    s.WriteInt32(7);
  if (Version >= 5)
    s.WriteDouble(Kot);
  if (Version >= 6) {
    s.WriteByte(Letter ? 1 : 0);
    s.WriteByte(Basement ? 1 : 0);
  }
  if (Version >= 7)
    s.WriteBuffer("12\0", 3);
  if (Version >= 8)
    s.WriteByte(1);
  return s.Bytes();
}

/// The 100 x 50 square on four nodes, its walls in the versions given.
QByteArray SquareWalls(const std::array<uint8_t, 4>& Versions)
{
  QByteArray walls;
  // Wall i runs from node i to node (i + 1) % 4, so wall 3 ends at node 0 and closes the square.
  // Only wall 0 has openings: a door at 40 and a window at 70.
  for (int i = 0; i < 4; ++i)
    walls += i == 0 ? LegacyWall(Versions[0], 0, 1, V1Opening(40, 20, false) + V1Opening(70, 15, true), 2)
                    : LegacyWall(Versions[static_cast<size_t>(i)], i, (i + 1) % 4);
  return walls;
}

// The corner order matters: wall 0 starts at the first corner, and it is the wall a region record
// must name to reach the traced room.
const std::vector<std::pair<double, double>> kSquare{{0, 0}, {100, 0}, {100, 50}, {0, 50}};

TEST_F(PlanRecordTest, OlderWallsWithVersion1OpeningsMakeTheRoomAgain)
{
  // A version 1 beam: type, version, two node positions, width.
  TMemoryStream beam;
  beam.WriteByte(stBeam);
  beam.WriteByte(1);
  beam.WriteInt32(0);
  beam.WriteInt32(2);
  beam.WriteDouble(9);
  // One list mixes versions, since every wall carries its own version byte. Wall 1 is the first
  // with a street name and wall 2 the first with a vent, which the checks below use.
  const QByteArray record = Head() + Item(150, Nodes(kSquare)) + Item(151, Counted(4, SquareWalls({1, 2, 3, 5}))) +
                            Item(152, Counted(1, beam.Bytes()));
  std::unique_ptr<TNet> plan = Read(record);
  ASSERT_EQ(plan->Paths.size(), 4u);
  ASSERT_EQ(plan->Paths[0]->Openings.size(), 2u);
  EXPECT_EQ(plan->Paths[0]->Openings[0]->Position, 40);
  EXPECT_EQ(plan->Paths[0]->Openings[1]->Window, 1);
  EXPECT_EQ(plan->Paths[1]->StreetName, QStringLiteral("CAD"));
  EXPECT_EQ(plan->Paths[2]->VentPosition, 20);
  // Read without a drawing, the plan still traces its regions.
  EXPECT_EQ(plan->Rooms.size(), 1u);
  EXPECT_EQ(plan->Units.size(), 1u);
  EXPECT_EQ(plan->Outlines.size(), 1u);
  ASSERT_EQ(plan->Structs.size(), 1u);
  const auto* row = dynamic_cast<const TNetRow*>(plan->Structs[0].get());
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->EndNode, plan->Nodes[2].get());
  EXPECT_EQ(row->Width, 9);
  // Written again, it reads back to the same bytes.
  const QByteArray again = Save(*plan);
  EXPECT_EQ(Save(*Read(again)), again);
}

TEST_F(PlanRecordTest, RegionRecordsOfEveryVersionApplyWhatTheyHold)
{
  // A row holds what the reader must produce for that version, with 0 where the field does not
  // exist yet. Number 3 reads as "3" up to version 5, as "BODRUMC" in version 6 through its flags,
  // and is replaced by the stored "12" from version 7.
  struct Case {
    uint8_t Version;
    int32_t Number;
    double OffsetX;
    double Kot;
    const char* Text;
    uint8_t UnitKind;
    uint8_t Foundation;
  };
  // Letter and basement flags with number 3: "BODRUM" and C.
  const Case cases[] = {
      {1, 0, 0, 0, "0", ukUndefined, 0}, {2, 0, 0, 0, "3", ukShop, 0},     {3, 0, 5, 0, "3", ukShop, 0},
      {4, 7, 5, 0, "3", ukShop, 0},      {5, 7, 5, 12.5, "3", ukShop, 0},  {6, 7, 5, 12.5, "BODRUMC", ukShop, 0},
      {7, 7, 5, 12.5, "12", ukShop, 0},  {8, 7, 5, 12.5, "12", ukShop, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Version);
    // The same record serves both lists, so the room's copy carries the class byte rcUnit as well;
    // the room must still take its data.
    const QByteArray record = Head() + Item(150, Nodes(kSquare)) + Item(151, Counted(4, SquareWalls({5, 5, 5, 5}))) +
                              Item(153, Counted(1, LegacyRegion(c.Version, 0))) +
                              Item(154, Counted(1, LegacyRegion(c.Version, 0)));
    std::unique_ptr<TNet> plan = Read(record);
    ASSERT_EQ(plan->Rooms.size(), 1u);
    ASSERT_EQ(plan->Units.size(), 1u);
    const TNetRegion& room = *plan->Rooms[0];
    EXPECT_EQ(room.Kind, 6);
    EXPECT_EQ(room.Name, RoomKindNames[6].toString());
    // Versions 1 to 3 hold no number, and applying them gives 0, although a traced room that no
    // record touches has number 1.
    EXPECT_EQ(room.Number, c.Number);
    EXPECT_EQ(room.LabelOffsetX, c.OffsetX);
    EXPECT_EQ(room.LabelOffsetY, c.OffsetX == 0 ? 0 : -2);
    EXPECT_EQ(room.Kot, c.Kot);
    EXPECT_EQ(room.SinglePieceFoundation, c.Foundation);
    const TNetRegion& unit = *plan->Units[0];
    EXPECT_EQ(unit.UnitKind, c.UnitKind);
    EXPECT_EQ(unit.UnitNumberText, QString::fromUtf8(c.Text));
    EXPECT_EQ(unit.Kot, c.Kot);
  }
}

TEST_F(PlanRecordTest, KotRangeAndLegacyUnitNumbers)
{
  struct Case {
    double Kot;
    double Read;
  };
  // The accepted values include 4 and 100; the others are read as 0 and not refused. NaN needs its
  // own case because every ordered comparison with it is false, so a test for "too small or too
  // large" would let it pass.
  for (const Case& c : {Case{2.5, 0}, Case{150, 0}, Case{4, 4}, Case{100, 100}, Case{kNaN, 0},
                        Case{-std::numeric_limits<double>::infinity(), 0}}) {
    SCOPED_TRACE(c.Kot);
    const QByteArray record = Head() + Item(150, Nodes(kSquare)) + Item(151, Counted(4, SquareWalls({5, 5, 5, 5}))) +
                              Item(154, Counted(1, LegacyRegion(5, 0, c.Kot)));
    EXPECT_EQ(Read(record)->Units[0]->Kot, c.Read);
  }
  struct Number {
    int32_t Value;
    bool Letter;
    bool Basement;
    const char* Text;
  };
  // With the letter flag, n becomes the character 'A' + n - 1: 3 gives C, and 27 gives '[', the
  // character after Z. 30 and -3 stay digits. Version 6 is used because it has the flags but not
  // yet the text that would override them.
  for (const Number& n : {Number{3, true, true, "BODRUMC"}, Number{30, true, false, "30"}, Number{1, true, false, "A"},
                          Number{27, true, false, "["}, Number{5, false, true, "BODRUM5"},
                          Number{-3, true, false, "-3"}}) {
    SCOPED_TRACE(n.Text);
    const QByteArray record = Head() + Item(150, Nodes(kSquare)) + Item(151, Counted(4, SquareWalls({5, 5, 5, 5}))) +
                              Item(154, Counted(1, LegacyRegion(6, 0, 0, n.Value, n.Letter, n.Basement)));
    EXPECT_EQ(Read(record)->Units[0]->UnitNumberText, QString::fromUtf8(n.Text));
  }
}

TEST_F(PlanRecordTest, NodesThicknessesAndRecordsThatNameNoRegion)
{
  // Item 150 of 40 bytes: two nodes, the last 8 bytes ignored.
  QByteArray nodes = Nodes({{1, 2}, {3, 4}}) + QByteArray(8, '\x11');
  TMemoryStream thick;
  WriteTaggedDouble(220, thick, 0.5);
  WriteTaggedDouble(221, thick, 0);
  WriteTaggedDouble(222, thick, 1);
  // The thicknesses stand after the nodes here, while the writer puts them first: the reader must
  // go by tag, not by place. 0.5 and 0 are too small and leave the default 4; 1 is accepted.
  std::unique_ptr<TNet> plan = Read(Head() + Item(150, nodes) + thick.Bytes());
  ASSERT_EQ(plan->Nodes.size(), 2u);
  EXPECT_EQ(plan->Nodes[1]->Y, 4);
  EXPECT_EQ(plan->InteriorThickness, 4.0);
  EXPECT_EQ(plan->ExteriorThickness, 4.0);
  EXPECT_EQ(plan->BoundaryThickness, 1.0);

  // Records naming a wall out of range, a wall that starts no room, and a
  // version this reader does not know (which ends the list) are skipped.
  const QByteArray regions = LegacyRegion(8, -1) + LegacyRegion(8, 4) + LegacyRegion(8, 1) + QByteArray(1, '\x09') +
                             LegacyRegion(8, 0);
  plan = Read(Head() + Item(150, Nodes(kSquare)) + Item(151, Counted(4, SquareWalls({5, 5, 5, 5}))) +
              Item(153, Counted(5, regions)));
  ASSERT_EQ(plan->Rooms.size(), 1u);
  // The last record names wall 0 and would set kind 6 and number 7. It is never reached, because
  // the length of an unknown version is unknown and the next record cannot be found.
  EXPECT_EQ(plan->Rooms[0]->Kind, rkUndefined);
  EXPECT_EQ(plan->Rooms[0]->Number, 1);
}

TEST_F(PlanRecordTest, HostileRecordsAreRefusedWithAMessage)
{
  const QByteArray square = Head() + Item(150, Nodes(kSquare));
  const QByteArray walls = Counted(4, SquareWalls({5, 5, 5, 5}));
  QByteArray cutBlob = square + Item(151, walls);
  // The item still states its full length, but the last three bytes of its content are gone.
  cutBlob.chop(3);
  struct Case {
    const char* What;
    QByteArray Record;
  };
  // Counts are negative, larger than the bytes can hold, or missing. Among the cut records, the
  // wall's 20 bytes are 17 of fixed fields plus "CAD" without its end zero, and the room loses its
  // foundation flag, its text and the basement flag.
  const Case cases[] = {
      {"wall count past the item", square + Item(151, Counted(1000, LegacyWall(1, 0, 1)))},
      {"negative wall count", square + Item(151, Counted(-1, {}))},
      {"wall cut short", square + Item(151, Counted(1, LegacyWall(5, 0, 1).left(20)))},
      {"no wall count", square + Item(151, QByteArray(2, 0))},
      {"element count past the item", square + Item(152, Counted(50, QByteArray(18, 0)))},
      {"negative room count", square + Item(151, walls) + Item(153, Counted(-5, {}))},
      {"unit count past the item", square + Item(151, walls) + Item(154, Counted(3, LegacyRegion(8, 0)))},
      {"room record cut short", square + Item(151, walls) + Item(153, Counted(1, LegacyRegion(8, 0).chopped(5)))},
      {"NaN node", Head() + Item(150, Nodes({{0, 0}, {kNaN, 3}}))},
      {"infinite node", Head() + Item(150, Nodes({{std::numeric_limits<double>::infinity(), 0}}))},
      {"stairs count past the item", square + Item(155, Counted(9, QByteArray(8, 0)))},
      {"item longer than the record", cutBlob},
      {"NaN thickness", square + QByteArray("\xdc\x00\x00\x00\x00\x00\x00\xf8\x7f", 9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_THROW(Read(c.Record), EStreamError);
    TMemoryStream s(c.Record);
    std::unique_ptr<TFigure> f;
    // Needs a fresh stream, as Read used its own. Since the throw comes before the assignment, f
    // stays null and no half-read plan reaches the caller.
    EXPECT_THROW(f = TFigure::CreateFromStream(s, nullptr, nullptr, 1), EStreamError);
    EXPECT_EQ(f, nullptr);
  }
  // The table above already demands the throw for this record as "negative wall count"; here only
  // the start of the message is checked.
  try {
    Read(square + Item(151, Counted(-1, {})));
  } catch (const EStreamError& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Kat planı kaydı bozuk"))) << e.Message().toStdString();
  }
}

TEST_F(PlanRecordTest, StairsListCreatesOnlyStairsClasses)
{
  // A line is a registered figure, but no stairs: its record is skipped.
  TLine line(1, 0, 0, 10, 0, 0, 0, 0, nullptr, 1, nullptr);
  TMemoryStream lineRecord;
  line.SaveToStream(lineRecord);
  TMemoryStream list;
  // The second record is cut to three bytes, a class name without its end zero. It too must be
  // skipped without failing the list.
  WriteRecordList(list, {lineRecord.Bytes(), QByteArray("TFloor\0", 7).left(3)});
  // A figure already in the list shows that loading replaces the old content instead of adding to
  // it.
  Plan->Stairs.push_back(std::make_unique<TLine>(1, 0, 0, 10, 0, 0, 0, 0, nullptr, 1, nullptr));
  // Writing left the position at the end, so the list must be rewound before it is read.
  list.SetPosition(0);
  Plan->LoadStairsList(list);
  EXPECT_TRUE(Plan->Stairs.empty());

  // The same list inside a plan record.
  std::unique_ptr<TNet> plan = Read(Head() + Item(155, list.Bytes()));
  EXPECT_TRUE(plan->Stairs.empty());

  // The list's framing is checked: a record longer than the list is refused.
  TMemoryStream bad;
  bad.WriteInt32(1);
  // The record claims 1048576 bytes and none follow. An unwanted class can be skipped by its
  // length, but a wrong length leaves no way to find the next record, so the whole list is
  // refused.
  bad.WriteInt32(1 << 20);
  bad.SetPosition(0);
  EXPECT_THROW(Plan->LoadStairsList(bad), EStreamError);
}

} // namespace
