// The wall record: version 17 byte for byte, every older version, openings of
// both versions, and hostile records that must be skipped or refused.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "cad/figures/RecordBytes.h"
#include "cad/foundation/VRGeometry.h"
#include "model/devices/TInfoLabel.h"
#include "model/plan/TNetDoor.h"
#include "tests/model/plan/PlanFakes.h"

namespace {

// Checks how a wall and its openings are written to a byte stream and read back. Expected records
// are assembled field by field, compared with what saving produces, then loaded against the
// fixture's plan, whose nodes the records refer to by index. Loading has three outcomes that the
// tests keep apart: a wall, a null result with the stream left at the end of the record, or an
// EStreamError. Stream position is therefore checked as closely as field values, because walls
// follow one another with no separator. Helpers build records of older versions and plain version
// 17 records that single tests then damage.
struct WallRecordTest : PlanFixture {
  WallRecordTest()
  {
    // The nodes land at (0, 0), (10, 0) and (20, 0), so the valid node indices in a record are 0
    // to 2. The rejection cases rely on 3 being the first index past the list.
    for (int i = 0; i < 3; ++i)
      Plan->AddNode(DoublePoint(10.0 * i, 0));
  }
  /// Reads one wall record from Data's position.
  std::unique_ptr<TNetPath> Read(TMemoryStream& S) { return TNetPath::LoadFromStream(S, Plan.get()); }
  QByteArray Save(const TNetPath& W)
  {
    TMemoryStream s;
    W.SaveToStream(s);
    return s.Bytes();
  }
};

/// A fully dressed straight wall from node 1 to node 2.
void Dress(TNetPath& W)
{
  W.UnitBoundary = 1;
  W.StreetName = QStringLiteral("ATATÜRK CD.");
  // Only the width is passed here. The height of 26 and sill of 14 in the expected bytes are the
  // window defaults, which nothing in this helper sets.
  auto* o = W.AddOpening(true, 20);
  // A fatal assertion leaves only this helper, not the test that called it, so the caller would go
  // on with a partly dressed wall.
  ASSERT_NE(o, nullptr);
  o->Position = 10;
  W.VentPresent = 1;
  W.VentPosition = 33.5;
  W.DevicePresent = 1;
  W.DevicePosition = 12.25;
  W.DeviceSide = 1;
  W.VentLowerUpper = 1;
  W.DeviceNote = QStringLiteral("Not");
  // This has to run before OwnThickness is set below. The expected record holds 2 for this outlet,
  // half of a thickness of 4; half of 6.5 would be 3.25.
  W.AddFlueOutlet1();
  W.Outlet1.FlueType = ftSingleWalled;
  W.Outlet1.FlueHeight = 300;
  W.Outlet2.FlueType = ftDoubleWalled;
  W.DeviceKind = wdRiserVent;
  W.VentLabel->OffsetX = 1;
  W.VentLabel->OffsetY = 2;
  W.VentLabel->IsoOffsetX = 3;
  W.VentLabel->IsoOffsetY = 4;
  W.VentAdvanced = 1;
  W.VentArea = 254;
  W.VentAutomatic = 1;
  W.VentLower = 1;
  W.OwnThickness = 6.5;
  W.UserOffset = -1.5;
  W.DeviceSolenoid = 1;
  W.DeviceBrand = 9;
}

TEST_F(WallRecordTest, StraightWallWithEveryItemIsStoredByteForByte)
{
  TNetPath* w = Plan->AddPath(Plan->Nodes[1].get(), Plan->Nodes[2].get(), 1);
  Dress(*w);
  // The street name is stored with one byte per letter: Ü is the single byte DC, not a two-byte
  // UTF-8 sequence. The flue types, flue heights and drainage flags stand at the very end, apart
  // from the outlet block they belong to, and each pair lists outlet 1 before outlet 2.
  const QByteArray expected = Bytes{}
                                  .U8(17)
                                  .U8(1)       // exterior
                                  .U8(1)       // unit boundary
                                  .I32(1)      // start node
                                  .I32(2)      // end node
                                  .U8(0)       // normal wall
                                  .U8(0)       // straight
                                  .I32(1)      // one opening
                                  .U8(2).F64(10).F64(20).U8(1).F64(26).F64(14)
                                  .Z("ATAT\xDCRK CD.")
                                  .U8(1).F64(33.5)     // vent
                                  .U8(1).F64(12.25)    // device
                                  .U8(1)               // device side
                                  .U8(1)               // lower-upper
                                  .Z("Not")
                                  .U8(1).F64(2).F64(4).F64(4)      // outlet 1 at half the thickness
                                  .U8(0).F64(0).F64(0).F64(0)      // outlet 2
                                  .U8(3)                           // device kind
                                  .F64(1).F64(2).F64(3).F64(4)     // vent label offsets
                                  .U8(1).I32(254).U8(1).U8(1).Z("")
                                  .F64(6.5)
                                  .F64(-1.5)
                                  .U8(1)       // solenoid
                                  .U8(0)       // Ex-proof
                                  .I32(9)      // brand
                                  .U8(1).U8(2)
                                  .F64(300).F64(0)
                                  .U8(1).U8(0)
                                  .B;
  EXPECT_EQ(Save(*w), expected);

  TMemoryStream s(expected);
  auto back = Read(s);
  ASSERT_NE(back, nullptr);
  // Reading must use up the whole record, since any byte left over would be taken as the start of
  // the next wall.
  EXPECT_EQ(s.Position(), s.Size());
  // The stored indices must resolve to the plan's own node objects, not to copies, hence the
  // pointer comparison.
  EXPECT_EQ(back->StartNode, Plan->Nodes[1].get());
  EXPECT_EQ(back->EndNode, Plan->Nodes[2].get());
  EXPECT_EQ(back->StreetName, QStringLiteral("ATATÜRK CD."));
  ASSERT_EQ(back->Openings.size(), 1u);
  EXPECT_EQ(back->Openings[0]->Sill, 14);
  EXPECT_EQ(back->VentLabel->IsoOffsetY, 4);
  EXPECT_EQ(back->DeviceKind, wdRiserVent);
  EXPECT_EQ(back->Outlet1.EarthingDrainage, 1);
  // Saving the loaded wall again covers the fields that are not checked one by one above.
  EXPECT_EQ(Save(*back), expected);
}

TEST_F(WallRecordTest, ArchedWallStoresAngleAndReversal)
{
  TNetPath* w = Plan->AddPath(Plan->Nodes[0].get(), Plan->Nodes[2].get(), 0);
  w->IsArc = 1;
  w->ArcAngle = 2.5;
  w->ArcReversed = 1;
  // An arc flag of 1 is followed by the angle and the reversal byte. A straight wall has neither,
  // so its opening count comes directly after the flag, 9 bytes earlier.
  const QByteArray head = Bytes{}.U8(17).U8(0).U8(0).I32(0).I32(2).U8(0).U8(1).F64(2.5).U8(1).I32(0).Z("").B;
  const QByteArray bytes = Save(*w);
  // Only the part up to the street name is spelled out; the round trip at the end of the test
  // covers the rest.
  EXPECT_EQ(bytes.left(head.size()), head);
  TMemoryStream s(bytes);
  auto back = Read(s);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->IsArc, 1);
  EXPECT_EQ(back->ArcAngle, 2.5);
  EXPECT_EQ(back->ArcReversed, 1);
  EXPECT_EQ(Save(*back), bytes);
}

/// The bytes of a version V record, holding exactly the fields of that
/// version, with recognisable values.
QByteArray OldRecord(int V, uint8_t Riser = 1, uint8_t Quake = 0, uint8_t Co = 0)
{
  Bytes b;
  // The opening inside carries its own version. A version 1 opening ends after the window flag,
  // while version 2 adds height and sill. Both give a door 40 high, as 40 is also the default for
  // a door.
  b.U8(V).U8(0).U8(0).I32(0).I32(1).U8(0).U8(0).I32(1).U8(V >= 2 ? 2 : 1).F64(5).F64(6).U8(0);
  if (V >= 2)
    b.F64(40).F64(0);
  if (V >= 2)
    b.Z("SOKAK");
  if (V >= 3)
    b.U8(1).F64(7).U8(1).F64(8).U8(1).U8(0);
  // The blocks follow the order of fields in the record, not the order in which versions added
  // them: this version 9 text stands before the version 4 outlets. Moving a block to sort by
  // version would shift everything after it.
  if (V >= 9)
    b.Z("NOT");
  if (V >= 4)
    b.U8(1).F64(1).F64(4).F64(4).U8(0).F64(0).F64(0).F64(0);
  // From version 16 one kind byte takes the place of up to three separate flags. A record has
  // either the byte or the flags, never both.
  if (V >= 16)
    b.U8(4);
  else {
    if (V >= 5)
      b.U8(Riser);
    if (V >= 8)
      b.U8(Quake);
    if (V >= 13)
      b.U8(Co);
  }
  if (V >= 6)
    b.F64(11).F64(12).F64(13).F64(14);
  if (V >= 7)
    b.U8(1).I32(300).U8(0).U8(1).Z("MENFEZ");
  if (V >= 10)
    b.F64(5.5);
  if (V >= 11)
    b.F64(0.5);
  if (V >= 12)
    b.U8(1);
  if (V >= 14)
    b.U8(1);
  if (V >= 17)
    b.I32(7);
  if (V >= 15)
    b.U8(2).U8(1).F64(250).F64(260).U8(1).U8(0);
  return b.B;
}

TEST_F(WallRecordTest, EveryOlderVersionReadsItsFieldsAndKeepsDefaultsForTheRest)
{
  for (int v = 1; v <= 16; ++v) {
    SCOPED_TRACE(v);
    const QByteArray bytes = OldRecord(v);
    // The extra byte lets a reader that takes one byte too many carry on without a stream error,
    // so the position check below can catch it.
    TMemoryStream s(bytes + QByteArray("\xAA"));
    auto w = Read(s);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(s.Position(), bytes.size());
    ASSERT_EQ(w->Openings.size(), 1u);
    EXPECT_EQ(w->Openings[0]->Height, 40.0);
    EXPECT_EQ(w->StreetName, v >= 2 ? QStringLiteral("SOKAK") : QString());
    EXPECT_EQ(w->VentPresent, v >= 3 ? 1 : 0);
    EXPECT_EQ(w->DevicePosition, v >= 3 ? 8.0 : 0.0);
    EXPECT_EQ(w->DeviceNote, v >= 9 ? QStringLiteral("NOT") : QString());
    EXPECT_EQ(w->Outlet1.Enabled, v >= 4 ? 1 : 0);
    // Versions 5 to 15 get their kind from the flags, and OldRecord sets only the riser flag by
    // default. Below version 5 there is no flag, so the default kind stays.
    EXPECT_EQ(w->DeviceKind, v >= 16 ? wdMainSwitch : (v >= 5 ? wdRiserVent : wdGasAlarm));
    EXPECT_EQ(w->VentLabel->OffsetY, v >= 6 ? 12.0 : 0.0);
    EXPECT_EQ(w->VentArea, v >= 7 ? 300 : 150);
    EXPECT_EQ(w->VentNote, v >= 7 ? QStringLiteral("MENFEZ") : QString());
    EXPECT_EQ(w->OwnThickness, v >= 10 ? 5.5 : 0.0);
    EXPECT_EQ(w->UserOffset, v >= 11 ? 0.5 : 0.0);
    EXPECT_EQ(w->DeviceSolenoid, v >= 12 ? 1 : 0);
    EXPECT_EQ(w->DeviceExProof, v >= 14 ? 1 : 0);
    EXPECT_EQ(w->DeviceBrand, 0);
    EXPECT_EQ(w->Outlet1.FlueType, v >= 15 ? ftDoubleWalled : ftBrick);
    EXPECT_EQ(w->Outlet2.FlueHeight, v >= 15 ? 260.0 : 0.0);
    // An own thickness of 0 means that none is set, and the wall then reports 4 for this plan. The
    // 5.5 stored from version 10 on takes its place.
    EXPECT_EQ(w->GetThickness(), v >= 10 ? 5.5 : 4.0);
  }
}

TEST_F(WallRecordTest, OldDeviceFlagsGiveTheLastKindSet)
{
  struct Case {
    int Version;
    uint8_t Riser, Quake, Co;
    uint8_t Kind;
  };
  // Later flags win over earlier ones: riser, then earthquake, then CO. With all three set in
  // version 15 the result is wdCoAlarm. The riser value 2 shows that any non-zero byte counts as
  // set, and no flag at all gives wdGasAlarm.
  const Case cases[] = {
      {5, 0, 0, 0, wdGasAlarm},          {5, 2, 0, 0, wdRiserVent},
      {8, 1, 1, 0, wdEarthquakeSensor},  {12, 0, 1, 0, wdEarthquakeSensor},
      {14, 1, 0, 1, wdCoAlarm},          {15, 1, 1, 1, wdCoAlarm},
      {15, 0, 0, 0, wdGasAlarm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "v" << c.Version << " " << int(c.Riser) << int(c.Quake) << int(c.Co));
    TMemoryStream s(OldRecord(c.Version, c.Riser, c.Quake, c.Co));
    auto w = Read(s);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->DeviceKind, c.Kind);
    EXPECT_EQ(s.Position(), s.Size());
  }
}

TEST_F(WallRecordTest, OpeningRecordsOfBothVersions)
{
  TNetPath* w = Plan->AddPath(Plan->Nodes[0].get(), Plan->Nodes[1].get(), 0);
  // The opening record has no depth field, so the CreationDepth of 6 expected below can only come
  // from this wall.
  w->OwnThickness = 6;
  struct Case {
    const char* Name;
    QByteArray Bytes;
    bool Window;
    double Height, Sill;
  };
  // A version 1 opening is 18 bytes long and leaves height and sill to defaults chosen by the
  // window flag: 26 and 14 for a window, 40 and 0 for a door. Version 2 values are taken as
  // stored, as the door of 33 with sill 2 shows.
  const Case cases[] = {
      {"v1 window", Bytes{}.U8(1).F64(3).F64(9).U8(1).B, true, 26, 14},
      {"v1 door", Bytes{}.U8(1).F64(3).F64(9).U8(0).B, false, 40, 0},
      {"v1 window flag 7", Bytes{}.U8(1).F64(3).F64(9).U8(7).B, true, 26, 14},
      {"v2 door", Bytes{}.U8(2).F64(3).F64(9).U8(0).F64(33).F64(2).B, false, 33, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryStream s(c.Bytes);
    auto o = TNetDoor::LoadFromStream(s, w);
    EXPECT_EQ(s.Position(), s.Size());
    EXPECT_EQ(o->Window != 0, c.Window);
    EXPECT_EQ(o->Position, 3);
    EXPECT_EQ(o->Width, 9);
    EXPECT_EQ(o->Height, c.Height);
    EXPECT_EQ(o->Sill, c.Sill);
    EXPECT_EQ(o->CreationDepth, 6);
  }
  TMemoryStream out;
  // The depth, 6, is the one number passed here that does not appear in the saved bytes.
  TNetDoor(true, 3, 6, 9, Plan.get(), w).SaveToStream(out);
  EXPECT_EQ(out.Bytes(), Bytes{}.U8(2).F64(3).F64(9).U8(1).F64(26).F64(14).B);
}

/// A valid plain wall from node 0 to node 1, version 17.
QByteArray GoodWall()
{
  Bytes b;
  b.U8(17).U8(0).U8(0).I32(0).I32(1).U8(0).U8(0).I32(0).Z("IYI");
  b.U8(0).F64(0).U8(0).F64(0).U8(0).U8(0).Z("");
  b.U8(0).F64(0).F64(0).F64(0).U8(0).F64(0).F64(0).F64(0);
  b.U8(0).F64(0).F64(0).F64(0).F64(0).U8(0).I32(150).U8(0).U8(0).Z("");
  b.F64(0).F64(0).U8(0).U8(0).I32(0).U8(0).U8(0).F64(0).F64(0).U8(0).U8(0);
  return b.B;
}

/// GoodWall with the opening count replaced and Openings opening records after it.
QByteArray WallWithOpenings(int32_t Count, int Openings, int32_t StartNode = 0)
{
  Bytes b;
  b.U8(17).U8(0).U8(0).I32(StartNode).I32(1).U8(0).U8(0).I32(Count);
  // Each opening written here is a version 2 door of 34 bytes, at positions 0, 2, 4 and so on.
  // Count and Openings are separate so that a record can claim more openings than it holds.
  for (int i = 0; i < Openings; ++i)
    b.U8(2).F64(2.0 * i).F64(1).U8(0).F64(40).F64(0);
  const QByteArray good = GoodWall();
  // Everything after the count of the good wall.
  b.Raw(good.mid(1 + 1 + 1 + 4 + 4 + 1 + 1 + 4));
  return b.B;
}

TEST_F(WallRecordTest, RejectedWallsAreReadToTheirEndSoTheNextWallReadsRight)
{
  struct Case {
    const char* Name;
    QByteArray Bytes;
  };
  // In these records the end can still be found although the wall is unusable. Eleven openings are
  // over the limit of ten but are all present, so they can be read past. A negative count is
  // followed by no openings.
  const Case cases[] = {
      {"start node past the list", WallWithOpenings(0, 0, 3)},
      {"negative node index", WallWithOpenings(0, 0, -1)},
      {"eleven openings", WallWithOpenings(11, 11)},
      {"negative opening count", WallWithOpenings(-5, 0)},
      {"bad node and openings", WallWithOpenings(2, 2, 99)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const size_t labels = Plan->InfoLabels.size();
    TMemoryStream s(c.Bytes + GoodWall());
    EXPECT_EQ(Read(s), nullptr);
    EXPECT_EQ(s.Position(), c.Bytes.size());
    auto next = Read(s);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->StreetName, QStringLiteral("IYI"));
    EXPECT_EQ(s.Position(), s.Size());
    // The second wall is freed before counting, so the comparison shows that neither the rejected
    // wall nor a deleted one leaves an info label in the plan.
    next.reset();
    EXPECT_EQ(Plan->InfoLabels.size(), labels);
  }
  // Ten openings is the largest accepted count, one below the rejected case above.
  TMemoryStream ten(WallWithOpenings(10, 10));
  auto w = Read(ten);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Openings.size(), 10u);
}

TEST_F(WallRecordTest, RecordsThatCannotBeFramedAreRefused)
{
  struct Case {
    const char* Name;
    QByteArray Bytes;
  };
  // Here the end of the record cannot be known: the count promises openings that the stream does
  // not hold, or the version lies outside 1 to 17. Returning null would suggest that the next wall
  // can be read, so these must throw.
  const Case cases[] = {
      {"huge opening count", WallWithOpenings(0x7FFFFFFF, 0)},
      {"more openings than bytes", WallWithOpenings(50, 1)},
      {"version 0", QByteArray(1, '\0') + GoodWall().mid(1)},
      {"version 18", QByteArray(1, '\x12') + GoodWall().mid(1)},
      {"empty", QByteArray()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryStream s(c.Bytes);
    EXPECT_THROW(Read(s), EStreamError);
  }
  // Every cut of a full record is refused, never misread.
  TNetPath* w = Plan->AddPath(Plan->Nodes[1].get(), Plan->Nodes[2].get(), 1);
  // A dressed wall makes the cuts fall inside an opening and inside filled texts as well as
  // between plain numbers.
  Dress(*w);
  const QByteArray full = Save(*w);
  for (int n = 0; n < full.size() - 1; ++n) {
    SCOPED_TRACE(n);
    TMemoryStream s(full.left(n));
    EXPECT_THROW(Read(s), EStreamError);
  }
}

TEST_F(WallRecordTest, UnreadableNumbersAndTypesAreTamed)
{
  // No finite number, or a size no drawn plan has, falls back to the default.
  for (double bad : {std::nan(""), HUGE_VAL, 1.0e9, -2.0e6}) {
    SCOPED_TRACE(bad);
    QByteArray bytes = GoodWall();
    // Offset 11 is the sum of the fields before it: version, exterior and unit boundary at 1 byte
    // each, then two node indices of 4 bytes.
    bytes[11] = '\x09'; // wall type 9
    // Counted back from the end, so the texts earlier in the record do not matter. The sum is 42
    // bytes: own thickness, user offset, solenoid, Ex-proof, brand, two flue types, two flue
    // heights and two drainage flags.
    const int thicknessAt = bytes.size() - (8 + 8 + 1 + 1 + 4 + 1 + 1 + 8 + 8 + 1 + 1);
    std::memcpy(bytes.data() + thicknessAt, &bad, 8);
    TMemoryStream s(bytes);
    auto w = Read(s);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->WallType, wtNormal);
    EXPECT_EQ(w->OwnThickness, 0);
  }
  // Each bad number is replaced on its own: position and width become 0 and the height becomes the
  // door default of 40, while the sound sill of 5 is kept. The null wall shows that an opening can
  // be read without an owner.
  TMemoryStream s(Bytes{}.U8(2).F64(HUGE_VAL).F64(-1e7).U8(0).F64(std::nan("")).F64(5).B);
  auto o = TNetDoor::LoadFromStream(s, nullptr);
  EXPECT_EQ(o->Position, 0);
  EXPECT_EQ(o->Width, 0);
  EXPECT_EQ(o->Height, 40);
  EXPECT_EQ(o->Sill, 5);
}

} // namespace
