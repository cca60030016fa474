// Appliance records: every class reads back what it wrote, with flues,
// cascades, ventilations and power lines; older blocks; damaged counts.
#include <gtest/gtest.h>

#include "model/devices/TCihaz.h"
#include "model/devices/TPipeFittings.h"
#include "model/devices/TInfoLabel.h"
#include "NetworkFakes.h"

namespace {
// Holds the network the records are read against and the two helpers the tests share. Saved turns
// a part into the bytes of its record and Read turns such bytes into a new part, so a test can
// compare records byte for byte instead of field by field.
struct ApplianceFixture : NetworkFixture {
  ApplianceFixture()
  {
    for (int i = 0; i < 3; ++i)
      Plan->Wall(0, 10.0 * i, 40, 10.0 * i);
  }
  // A member initializer runs before the constructor body, so the segment is already there when
  // the walls are added. The pointer is not an owning one.
  TPipePath* Seg = NetworkFixture::Segment({10, 5, 10}, {20, 5, 10});

  // With true the record starts with the common fields and the class name, which ReadPart needs to
  // pick the class. With false only the class's own block is written, as the byte-for-byte test
  // below uses it.
  QByteArray Saved(TPipePart& Part) { return Written([&](TStream& s) { Part.SaveToStream(s, true); }); }
  // Remaining receives the bytes the reader left behind, so 0 means that the record was used up
  // exactly. If ReadPart throws, the exception passes through and Remaining keeps its old value.
  std::unique_ptr<TPipePart> Read(const QByteArray& Record, qint64* Remaining = nullptr)
  {
    TMemoryStream s(Record);
    auto part = ReadPart(s, *Net);
    if (Remaining)
      *Remaining = s.Remaining();
    return part;
  }
};

/// A common record of the given version on segment 0, no plan, no labels.
Bytes Common(uint8_t Version, const char* Class)
{
  // The fields grow with the version: 1 has the first run only, 3 adds the blocks for > 1 and > 2,
  // and 18, 30 and 36 have them all. The order of the steps is the order in the record.
  Bytes b;
  b.B(Version).I(0).I(1).I(0).D(0).D(0).D(-100).B(0).I(-1).I(-1);
  if (Version > 1)
    b.B(0);
  if (Version > 2)
    b.B(0).B(1);
  if (Version > 3)
    b.D(0).D(0);
  if (Version >= 6)
    b.I(0);
  if (Version >= 11)
    b.S("");
  // The class name comes last, so that a test can append the class's own block straight after it.
  b.S(Class);
  return b;
}

/// A routed flue with two segments, the last a shaft.
void Route(TBaca& F)
{
  // The values differ from those of a new flue on purpose: a field lost in reading would fall back
  // to its default and change the second save.
  F.Routed = true;
  F.ConnectorWallThickness = 0.5;
  F.MaterialSlot = {2, 1, 0, 0, 0, 0, 0, 0};
  F.InsulationSlot = {1, 0, 0, 0, 0, 0, 0, 0x3F};
  TBacaSegment a;
  a.Diameter = 3;
  a.EndPoint = DoublePoint3D(5, 6, 7);
  a.Earthed = true;
  // Copied after a is filled in, so the shaft has the same diameter, end point and earthing and
  // differs only in what is set below.
  TBacaSegment shaft = a;
  shaft.IsShaft = true;
  shaft.WallThickness = 1.5;
  shaft.Material = 3;
  shaft.ExtraHeight = 2.5;
  F.Segments = {a, shaft};
}
} // namespace

// Saves each appliance, reads the record back and saves the result again. The two records must be
// equal, which checks the writer and the reader against each other without naming every field.
TEST_F(ApplianceFixture, EveryApplianceClassReadsBackWhatItWrote)
{
  std::vector<std::unique_ptr<TCihaz>> list;
  auto kombi = std::make_unique<TKombi>(Net.get(), Seg);
  kombi->BrandName = QStringLiteral("Marka");
  kombi->IsCondensing = true;
  // A combi and a room heater come with a flue of their own, so it is filled in here without being
  // made first.
  Route(*kombi->Flue);
  list.push_back(std::move(kombi));
  list.push_back(std::make_unique<TSofben>(Net.get(), Seg));
  auto soba = std::make_unique<TSoba>(Net.get(), Seg);
  soba->Flue->OutletWallIndex = 3;
  soba->Active = false;
  list.push_back(std::move(soba));
  list.push_back(std::make_unique<TOcak>(Net.get(), Seg));
  auto gn = std::make_unique<TGnCihaz>(Net.get(), Seg);
  gn->Power = 50000;
  gn->Efficiency = 0.85;
  list.push_back(std::move(gn));
  auto ind = std::make_unique<TEndustriyelCihaz>(Net.get(), Seg);
  ind->IndustrialType = 4;
  list.push_back(std::move(ind));
  auto cook = std::make_unique<TCookOcak>(Net.get(), Seg);
  cook->Burners = {1, 4};
  list.push_back(std::move(cook));
  auto heat = std::make_unique<THeatOcak>(Net.get(), Seg);
  heat->Lengths = {120};
  heat->DoubleHoled = true;
  list.push_back(std::move(heat));
  list.push_back(std::make_unique<TBenmari>(Net.get(), Seg));
  list.push_back(std::make_unique<TFurnace>(Net.get(), Seg));
  auto kuzine = std::make_unique<TKuzine>(Net.get(), Seg);
  kuzine->RoundBurners = {0, 2};
  kuzine->PipeBurners = {80};
  list.push_back(std::move(kuzine));
  auto radiant = std::make_unique<TRadiantOcak>(Net.get(), Seg);
  radiant->PanelCount = 6;
  list.push_back(std::move(radiant));
  auto kazan = std::make_unique<TKazan>(Net.get(), Seg);
  kazan->Power = 120000;
  kazan->Brand = QStringLiteral("B");
  kazan->BurnerNote = QStringLiteral("not");
  // A boiler's ventilations, power line and cascade are separate objects that this test has to
  // make. The upper ventilation stays as constructed, so a filled one and a bare one go through
  // the same record.
  kazan->LowerVent = std::make_unique<THava>(true);
  kazan->LowerVent->Vertices = {{1, 2, 3}, {4, 5, 6}};
  kazan->LowerVent->FanName = QStringLiteral("fan");
  kazan->UpperVent = std::make_unique<THava>(false);
  kazan->Energy = std::make_unique<TEnergy>(kazan.get());
  kazan->Energy->WallIndex = 2;
  kazan->Energy->Routes[1] = {TEnergyVertex{1, 2, 2, 3, 4, 5}};
  kazan->Cascade = std::make_unique<TKaskat>(kazan.get());
  kazan->Cascade->Note = QStringLiteral("kaskat");
  // The head of a cascade follows its own cascade too, so the pointer leads back into the same
  // boiler.
  kazan->FollowedCascade = kazan->Cascade.get();
  list.push_back(std::move(kazan));
  list.push_back(std::make_unique<TKombiKazan>(Net.get(), Seg));
  for (auto& c : list) {
    SCOPED_TRACE(c->ClassName().toStdString());
    const QByteArray first = Saved(*c);
    // Starts at -1 so that a count that was not set cannot pass for the expected 0.
    qint64 left = -1;
    auto back = Read(first, &left);
    // An assertion, because the lines below use the part.
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(back->ClassName(), c->ClassName());
    EXPECT_TRUE(back->IsAppliance());
    const QByteArray second = Saved(*back);
    // Counts the equal bytes from the start and stops at the end of the shorter record. Reaching
    // first.size() shows only that second begins with first; together with the equal sizes it
    // means they are identical.
    qsizetype at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at])
      ++at;
    EXPECT_EQ(second.size(), first.size());
    EXPECT_EQ(at, first.size()) << "first difference at byte " << at << ": " << first.mid(at - 8, 24).toHex(' ').toStdString()
                                << " / " << second.mid(at - 8, 24).toHex(' ').toStdString();
  }
}

// A follower holds a plain pointer to a cascade owned by another part. After loading, that pointer
// must lead to the loaded head's cascade, not to the one that was saved.
TEST_F(ApplianceFixture, CascadeFollowersFindTheirHeadAfterLoading)
{
  auto* head = static_cast<TKombiKazan*>(Net->AddPart(std::make_unique<TKombiKazan>(Net.get(), Seg)));
  head->Cascade = std::make_unique<TKaskat>(head);
  head->FollowedCascade = head->Cascade.get();
  auto* member = static_cast<TKombiKazan*>(Net->AddPart(std::make_unique<TKombiKazan>(Net.get(), Seg)));
  member->FollowedCascade = head->Cascade.get();
  const QByteArray first = Written([&](TStream& s) { Net->SaveToStream(s); });
  TMemoryStream s(first);
  auto back = TPipe::CreateFromStream(s, nullptr, &Project, nullptr, 1);
  ASSERT_EQ(back->Parts.size(), 2u);
  auto* h = static_cast<TCihaz*>(back->Parts[0].get());
  auto* m = static_cast<TCihaz*>(back->Parts[1].get());
  EXPECT_EQ(m->FollowedCascade, h->Cascade.get());
  // The index of the leader is needed only until the pointer is found; -1 says that nothing is
  // left to resolve.
  EXPECT_EQ(m->CascadeLeaderIndex, -1);
  // Compared before the head is deleted below, since that changes the network.
  EXPECT_EQ(Written([&](TStream& t) { back->SaveToStream(t); }).toHex(), first.toHex());
  // Freeing the head leaves the member without a cascade.
  back->DeletePart(h);
  // The head owns the cascade, so it goes with the head; a pointer kept here would lead to freed
  // memory. From here on h must not be used either.
  EXPECT_EQ(m->FollowedCascade, nullptr);
}

// Reads hand-built records of versions 30, 18 and 3 and checks what the reader makes of them. The
// gas flow is the power divided by efficiency x 8250, rounded to one decimal.
TEST_F(ApplianceFixture, OlderAppliancesAndTheGasFlow)
{
  // A special appliance whose stored power is 12 (an old gas flow) loads
  // with efficiency 1.0 as 99000 kcal/h.
  auto gn = Read(Common(30, "TGnCihaz").D(20).B(0).B(0).B(1).I(12).B(0).B(0).B(0).B(0).B(1).Data);
  // 12 x 8250 x 1.0 = 99000. This record also ends without the closing double that the version 36
  // record of the next test has.
  EXPECT_EQ(static_cast<TCihaz*>(gn.get())->Power, 99000);
  // 99000 / (1.0 x 8250) = 12.0 m3/h.
  EXPECT_DOUBLE_EQ(static_cast<TCihaz*>(gn.get())->GetGasFlow(), 12.0);
  // A cooker of version 18 is active whatever it stores; its power is fixed.
  qint64 left = -1;
  auto cooker = Read(Common(18, "TOcak").D(20).B(0).B(0).B(7).Data, &left);
  EXPECT_TRUE(static_cast<TCihaz*>(cooker.get())->Active);
  EXPECT_EQ(static_cast<TCihaz*>(cooker.get())->Power, 7740);
  // The byte left over is the 7, so Active cannot have been taken from it.
  EXPECT_EQ(left, 1);
  // 7740 / (0.9 x 8250) = 1.0424... -> 1.0 m3/h.
  EXPECT_DOUBLE_EQ(static_cast<TCihaz*>(cooker.get())->GetGasFlow(), 1.0);
  // A combi record of version 3 with the old flue type 2: hermetic and
  // condensing, exposure 1, no appliance block.
  auto kombi = Read(Common(3, "TKombi").D(20).B(1).B(2).B(0).B(0).I(24000).B(1).Data, &left);
  const auto* k = static_cast<TKombi*>(kombi.get());
  // Nothing is left over, so this version's own block ends with the last byte given here.
  EXPECT_EQ(left, 0);
  // The stored 2 is split in two: flue type 1 and the condensing flag.
  EXPECT_EQ(k->FlueType, 1);
  EXPECT_TRUE(k->IsCondensing);
  EXPECT_EQ(k->OutletExposure, 1);
  EXPECT_EQ(k->Power, 24000);
  // 24000 / (1.0 x 8250) = 2.909... -> 2.9 m3/h.
  EXPECT_DOUBLE_EQ(const_cast<TKombi*>(k)->GetGasFlow(), 2.9);
}

// Each record is sound up to one bad or missing value, and reading it must end in EStreamError
// rather than in a half-filled part.
TEST_F(ApplianceFixture, DamagedApplianceRecordsAreRefused)
{
  // Ends just before the burner count. The cases append to a copy, Bytes(ocak), so that one case's
  // bytes do not run into the next. The unknown flue version is 6, one above the 5 that new flues
  // write.
  const Bytes ocak = Common(36, "TCookOcak").D(20).B(0).B(0).B(1).I(9000).B(0).B(0).B(0).B(0).B(1).D(1.0);
  struct {
    const char* Name;
    QByteArray Data;
  } cases[] = {
      {"negative burner count", Bytes(ocak).I(-1).Data},
      {"burner count beyond the data", Bytes(ocak).I(1000).I(1).Data},
      {"unknown flue version", Common(36, "TSoba").D(20).I(9000).B(0).B(0).B(1).D(6).B(1).D(0).B(6).Data},
      {"flue segments beyond the data",
       Common(36, "TSoba").D(20).I(9000).B(0).B(0).B(1).D(6).B(1).D(0).B(5).D(3).D(6).D(0).D(0).D(0).D(0).D(0).D(0)
           .B(1).B(1).B(0).D(0).D(0).D(0).D(0).I(1 << 20).Data},
      {"flue cut short", Common(36, "TSoba").D(20).I(9000).B(0).B(0).B(1).D(6).B(1).D(0).B(5).D(3).Data},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_THROW(Read(c.Data), EStreamError);
  }
}

// Compares new appliances with blocks written out by hand. Saving and reading back would still
// agree if writer and reader changed together; these bytes would not.
TEST_F(ApplianceFixture, OwnBlocksOfNewAppliancesByteForByte)
{
  // The general and the radiant appliance begin with the cooker's block, so a change to it shows
  // in three cases at once.
  const QByteArray ocak = Bytes().D(20).B(0).B(0).B(1).Data;
  // The block of a flue as constructed, shared by the room heater and the combi; its first byte is
  // the flue version.
  const QByteArray flue = Bytes().B(5).D(3).D(6).D(0).D(0).D(0).D(0).D(0).D(0).B(0).B(0).B(0).I(-1).B(0).Data;
  struct {
    const char* Name;
    std::unique_ptr<TPipePart> Part;
    QByteArray Block;
  } cases[] = {
      {"cooker", std::make_unique<TOcak>(Net.get(), Seg), ocak},
      {"general", std::make_unique<TGnCihaz>(Net.get(), Seg),
       Bytes().Raw(ocak).I(7740).B(0).B(0).B(0).B(0).B(1).D(1.0).Data},
      {"radiant", std::make_unique<TRadiantOcak>(Net.get(), Seg),
       Bytes().Raw(ocak).I(7740).B(0).B(0).B(0).B(0).B(1).D(1.0).I(0).Data},
      {"room heater", std::make_unique<TSoba>(Net.get(), Seg),
       Bytes().D(20).I(0).B(1).B(0).B(1).D(6).B(1).D(0).Raw(flue).B(1).Data},
      {"combi", std::make_unique<TKombi>(Net.get(), Seg),
       Bytes().D(20).B(1).B(1).B(0).B(0).I(20000).B(0).B(1).D(6).B(1).D(0).Raw(flue).S("").B(0).B(0).Data},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Only the own block is written, hence no common fields in the expected bytes. Hex with spaces
    // keeps a failure readable.
    EXPECT_EQ(Written([&](TStream& s) { c.Part->SaveToStream(s, false); }).toHex(' '), c.Block.toHex(' '));
  }
}

TEST_F(ApplianceFixture, ANetworkWithEveryPartClassSavesReadsAndSavesTheSameBytes)
{
  // Seg belongs to the network as it was before this call, so the test goes on with p, the segment
  // that index 0 in the records then means.
  Net->Clear();
  TPipeKnot* end = Knot(30, 5, 10);
  TPipePath* p = Path(Net->RootKnot, end);
  p->Captions[1]->OffsetY = 2;
  // Made directly, because it stands on a knot and not on a segment like the parts below.
  Net->AddPart(std::make_unique<TSBox>(Net.get(), 0, Net->RootKnot));
  for (const char* name : {"TVane", "TCounter", "TRegulator", "TRegulatorX", "TIzoFlans", "TKompans", "TFiltre",
                           "TToprak", "THatLabel", "TKombi", "TSofben", "TSoba", "TOcak", "TGnCihaz",
                           "TEndustriyelCihaz", "TCookOcak", "THeatOcak", "TBenmari", "TFurnace", "TKuzine",
                           "TRadiantOcak", "TKazan", "TKombiKazan"}) {
    // Every class through its record: a common record naming it on the segment.
    Bytes rec = Common(36, name);
    // The zeros stand in for whatever own block the class reads: counts come out as 0 and flags as
    // off. 4096 bytes are more than needed, and the rest stays unread.
    auto proto = Read(Bytes(rec).Raw(QByteArray(4096, '\0')).Data);
    ASSERT_NE(proto, nullptr) << name;
    // The part is tied to p and its knots by hand, since it came from a record and not from a
    // constructor given the segment.
    proto->Path = p;
    proto->StartKnot = p->Knot1;
    proto->EndKnot = p->Knot2;
    // Not every class need have a label, so the list is checked before its first entry is moved.
    if (!proto->Labels.empty())
      proto->Labels[0]->OffsetX = 1.5;
    Net->AddPart(std::move(proto));
  }
  const QByteArray first = Written([&](TStream& s) { Net->SaveToStream(s); });
  TMemoryStream s(first);
  auto back = TPipe::CreateFromStream(s, nullptr, &Project, nullptr, 1);
  EXPECT_EQ(back->Parts.size(), Net->Parts.size());
  EXPECT_EQ(back->Captions.size(), Net->Captions.size());
  EXPECT_EQ(Written([&](TStream& t) { back->SaveToStream(t); }).toHex(), first.toHex());
}

namespace {
// Two classes count as something other than their name suggests: a kitchen range as a cooker, and
// a boiler-room combi as a boiler.
TEST_F(ApplianceFixture, TheDeclarationFormCountsEachClassAsItsKind)
{
  struct TCase {
    const char* Name;
    std::unique_ptr<TCihaz> Appliance;
    IAppliance::TKind Kind;
  };
  TCase cases[] = {
      {"combi", std::make_unique<TKombi>(Net.get(), Seg), IAppliance::akCombi},
      {"water heater", std::make_unique<TSofben>(Net.get(), Seg), IAppliance::akWaterHeater},
      {"stove", std::make_unique<TSoba>(Net.get(), Seg), IAppliance::akStove},
      {"cooker", std::make_unique<TOcak>(Net.get(), Seg), IAppliance::akCooker},
      {"kitchen range", std::make_unique<TKuzine>(Net.get(), Seg), IAppliance::akCooker},
      {"boiler", std::make_unique<TKazan>(Net.get(), Seg), IAppliance::akBoiler},
      {"boiler-room combi", std::make_unique<TKombiKazan>(Net.get(), Seg), IAppliance::akBoiler},
  };
  // Taken by reference, as a case owns its appliance and cannot be copied.
  for (TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Appliance->ApplianceKind(), c.Kind);
  }
  TKazan boiler(Net.get(), Seg);
  boiler.Model = QStringLiteral("M-1");
  boiler.OperatingPressure = 21.5;
  // The getters are called through the interface, the way a caller that knows nothing of boilers
  // would reach them. 21.5 is exact in binary, so plain equality holds.
  IAppliance& a = boiler;
  EXPECT_EQ(a.GetModelName(), "M-1");
  EXPECT_EQ(a.GetOperatingPressure(), 21.5);
}
}  // namespace
