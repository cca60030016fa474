// The part record: the common record byte for byte and in every gated
// version, each class's own block and its older forms, and the factory.
#include <gtest/gtest.h>

#include <cmath>

#include "model/devices/TInfoLabel.h"
#include "model/devices/TPipeFittings.h"
#include "NetworkFakes.h"

namespace {
/// The plan of the fixture has two walls; one segment at elevation 10.
struct PartRecordFixture : NetworkFixture {
  // Walls are stored by index, Bottom as 0 and Left as 1, so their order here matters. Bottom is
  // the nearest wall to both ends of Seg: (10, 5) lies 5 from Bottom and 10 from Left, (20, 5)
  // lies 5 and 20.
  TNetPath* Bottom = Plan->Wall(0, 0, 40, 0);
  TNetPath* Left = Plan->Wall(0, 30, 0, 0);
  TPipePath* Seg = NetworkFixture::Segment({10, 5, 10}, {20, 5, 10});

  // Remaining receives the count of bytes left unread. With it a test can prove that a reader took
  // exactly its own block and neither stopped early nor ran into what follows.
  std::unique_ptr<TPipePart> Read(const QByteArray& Record, qint64* Remaining = nullptr)
  {
    TMemoryStream s(Record);
    auto part = ReadPart(s, *Net);
    if (Remaining)
      *Remaining = s.Remaining();
    return part;
  }
};

/// A common record of version 11 or more on segment 0 without labels.
Bytes Common(uint8_t Version, int32_t Storey, int32_t Wall, const char* Class)
{
  Bytes b;
  // The order is version, start knot, end knot, segment, body X and Y, wall offset, wall side,
  // storey, wall, Marked, Casing, ShowInIso, the two isometric shifts, label count, note and class
  // name. The caller appends the class's own block.
  b.B(Version).I(0).I(1).I(0).D(0).D(0).D(-100).B(0).I(Storey).I(Wall).B(0).B(0).B(1).D(0).D(0).I(0).S("").S(Class);
  return b;
}

QByteArray Saved(TPipePart& Part)
{
  // The flag true puts the common record before the class's own block; with false only the own
  // block is written.
  return Written([&](TStream& s) { Part.SaveToStream(s, true); });
}
} // namespace

TEST_F(PartRecordFixture, CommonRecordByteForByte)
{
  TFiltre f(Net.get(), Seg);
  // The record keeps only X and Y of the body point. The 9 appears nowhere in the expected bytes,
  // and a part read back has Z 0.
  f.BodyPoint = DoublePoint3D(1.5, 2.5, 9);
  f.WallOffset = 12;
  f.WallSide = 1;
  f.Marked = true;
  f.Casing = true;
  f.ShowInIso = false;
  f.IsoShiftX = 3;
  f.IsoShiftY = 4;
  // A new part already has one label. Its four offsets get different values, so that two of them
  // swapped in the record would show.
  f.Labels[0]->OffsetX = 5;
  f.Labels[0]->OffsetY = 6;
  f.Labels[0]->IsoOffsetX = 7;
  f.Labels[0]->IsoOffsetY = 8;
  f.Note = QStringLiteral("n");
  // The test sets no wall, yet wall 0 is expected: Bottom, the nearest. The last byte is the
  // filter's own block, 1 here and 0 when the same part is saved without the common record.
  const QByteArray expected = Bytes()
                                  .B(36).I(0).I(1).I(0).D(1.5).D(2.5).D(12).B(1).I(7).I(0)
                                  .B(1).B(1).B(0).D(3).D(4).I(1).D(5).D(6).D(7).D(8).S("n").S("TFiltre")
                                  .B(1)
                                  .Data;
  EXPECT_EQ(Saved(f).toHex(' '), expected.toHex(' '));
  // Without the common record a small fitting writes the single byte 0.
  EXPECT_EQ(Written([&](TStream& s) { f.SaveToStream(s, false); }), QByteArray(1, '\0'));
}

TEST_F(PartRecordFixture, GatedCommonRecordVersions)
{
  // The fields up to the wall index stand in each tested version. Version 2 also has Marked;
  // version 5 has Casing, ShowInIso and the two shifts as well; version 10 adds a label count with
  // four doubles for each label; version 11 adds the note before the class name.
  auto head = [](uint8_t v) { return Bytes().B(v).I(0).I(1).I(0).D(1).D(2).D(3).B(1).I(7).I(1); };
  struct {
    const char* Name;
    QByteArray Data;
    bool Marked, Casing, ShowInIso;
    double IsoX, LabelX;
    const char* Note;
  } cases[] = {
      {"v1", head(1).S("TIzoFlans").B(0).Data, false, false, true, 0, 0, ""},
      {"v2", head(2).B(1).S("TIzoFlans").B(0).Data, true, false, true, 0, 0, ""},
      {"v5", head(5).B(1).B(1).B(0).D(3).D(4).S("TIzoFlans").B(0).Data, true, true, false, 3, 0, ""},
      {"v10", head(10).B(0).B(0).B(1).D(3).D(4).I(1).D(9).D(0).D(0).D(0).S("TIzoFlans").B(0).Data, false, false,
       true, 3, 9, ""},
      {"v11", head(11).B(0).B(0).B(1).D(3).D(4).I(2).D(9).D(0).D(0).D(0).D(1).D(1).D(1).D(1).S("x").S("TIzoFlans")
                  .B(0).Data,
       false, false, true, 3, 9, "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    qint64 left = -1;
    auto p = Read(c.Data, &left);
    ASSERT_NE(p, nullptr);
    // The version 11 record holds two labels of 32 bytes each, so nothing may be left over only if
    // both were read, although just the first is compared below.
    EXPECT_EQ(left, 0);
    EXPECT_EQ(p->ClassName(), QStringLiteral("TIzoFlans"));
    EXPECT_EQ(p->Marked, c.Marked);
    EXPECT_EQ(p->Casing, c.Casing);
    // Versions 1 and 2 have no such byte and must give true, or old parts would vanish from the
    // isometric view. Marked and Casing fall back to false instead.
    EXPECT_EQ(p->ShowInIso, c.ShowInIso);
    EXPECT_EQ(p->IsoShiftX, c.IsoX);
    // Records below version 10 carry no labels, but the part must still have its first one, with
    // offset 0.
    EXPECT_EQ(p->Labels[0]->OffsetX, c.LabelX);
    EXPECT_EQ(p->Note, QString::fromUtf8(c.Note));
    EXPECT_EQ(p->BodyPoint, DoublePoint3D(1, 2, 0));
    EXPECT_EQ(p->WallOffset, 3);
    // Left is not the nearest wall, so this proves that the stored index 1 was followed.
    EXPECT_EQ(p->Wall, Left);
    EXPECT_EQ(p->LoadedVersion, c.Data[0]);
  }
}

TEST_F(PartRecordFixture, KnotsPlanAndWallOfARecord)
{
  // A reversed segment makes Knot2 the start knot, so the expected knots can come neither from the
  // stored indexes 5 and 9 nor from the plain order Knot1, Knot2.
  Seg->Direction = -1;
  // Stale knot indexes: the segment decides.
  Bytes stale;
  stale.B(36).I(5).I(9).I(0).D(0).D(0).D(4).B(0).I(7).I(-1).B(0).B(0).B(1).D(0).D(0).I(0).S("").S("TFiltre").B(1);
  auto p = Read(stale.Data);
  EXPECT_EQ(p->StartKnot, Seg->Knot2);
  EXPECT_EQ(p->EndKnot, Seg->Knot1);
  // Wall -1 on a plan: the nearest wall of the end knot, not yet placed.
  EXPECT_EQ(p->Wall, Bottom);
  // The stored offset 4 is dropped together with the missing wall and replaced by -100. In the
  // next record, where no wall is chosen at all, the stored 4 stays.
  EXPECT_EQ(p->WallOffset, -100.0);

  // An unknown storey: no plan, no wall; an unknown segment: no segment.
  auto q = Read(Bytes().B(36).I(0).I(1).I(4).D(0).D(0).D(4).B(0).I(99).I(0).B(0).B(0).B(1).D(0).D(0).I(0).S("")
                    .S("TFiltre").B(1).Data);
  // Wall 0 would exist on the fixture's plan, but the index means nothing without a storey, so the
  // wall stays null too.
  EXPECT_EQ(q->Net, nullptr);
  EXPECT_EQ(q->Wall, nullptr);
  EXPECT_EQ(q->Path, nullptr);
  // With no segment to decide, the stored knot index 0 is used.
  EXPECT_EQ(q->StartKnot, Net->Knots[0].get());
  EXPECT_EQ(q->WallOffset, 4);
}

TEST_F(PartRecordFixture, AWallOfAnotherPlanIsWrittenAsTheNearestWallOfTheStartKnot)
{
  TFiltre f(Net.get(), Seg);
  FakeNetPlan other;
  f.Wall = other.Wall(0, 0, 5, 0);
  const QByteArray bytes = Saved(f);
  int32_t wallIndex = -2;
  // The wall index starts at byte 42: 1 for the version, 12 for three indexes, 24 for three
  // doubles, 1 for the wall side and 4 for the storey.
  std::memcpy(&wallIndex, bytes.constData() + 1 + 12 + 24 + 1 + 4, 4);
  EXPECT_EQ(wallIndex, 0);
  // Saving changes the part itself. The foreign wall is also the first of its own plan, so index 0
  // alone would not tell the two apart; this pointer does.
  EXPECT_EQ(f.Wall, Bottom);
}

TEST_F(PartRecordFixture, EveryClassReadsBackWhatItWrote)
{
  std::vector<std::unique_ptr<TPipePart>> parts;
  auto vane = std::make_unique<TVane>(Net.get(), Seg, 5);
  vane->UnitNumber = QStringLiteral("A5");
  vane->ExtraFlow = 1.5;
  vane->SolenoidBrand = 3;
  // A letter outside ASCII makes the round trip cover the text encoding as well.
  vane->SubscriberText = QStringLiteral("Ayşe");
  parts.push_back(std::move(vane));
  auto box = std::make_unique<TSBox>(Net.get(), 2, Net->Knots[0].get());
  box->Pressure = 300;
  parts.push_back(std::move(box));
  auto meter = std::make_unique<TCounter>(Net.get(), Seg, 3, true);
  meter->CustomerName = QStringLiteral("Kaya");
  meter->GdfSubscriberType = 12;
  // Only a hidden meter writes its SameAsText, so without this line the text set next would not be
  // tested.
  meter->ShowInIso = false;
  meter->SameAsText = QStringLiteral("aynı");
  parts.push_back(std::move(meter));
  auto reg = std::make_unique<TRegulator>(Net.get(), Seg);
  reg->Brand = QStringLiteral("FAG");
  parts.push_back(std::move(reg));
  auto regx = std::make_unique<TRegulatorX>(Net.get(), Seg);
  regx->MaxFlow = 25;
  regx->WithFilter = true;
  parts.push_back(std::move(regx));
  parts.push_back(std::make_unique<TIzoFlans>(Net.get(), Seg));
  parts.push_back(std::make_unique<TKompans>(Net.get(), Seg));
  parts.push_back(std::make_unique<TFiltre>(Net.get(), Seg));
  auto earth = std::make_unique<TToprak>(Net.get(), Seg);
  earth->EarthingKind = 3;
  earth->Orientation = 2;
  parts.push_back(std::move(earth));
  auto label = std::make_unique<THatLabel>(Net.get(), Seg);
  label->Quadrant = 3;
  label->LeaderStyle = 2;
  label->Spare = 7.5;
  parts.push_back(std::move(label));
  for (auto& p : parts) {
    SCOPED_TRACE(p->ClassName().toStdString());
    const QByteArray first = Saved(*p);
    qint64 left = -1;
    auto back = Read(first, &left);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(back->ClassName(), p->ClassName());
    // Comparing a second save with the first covers every stored field without naming it. It
    // cannot notice a field that is never written, which the tests with literal bytes have to
    // catch.
    EXPECT_EQ(Saved(*back).toHex(), first.toHex());
  }
}

TEST_F(PartRecordFixture, OlderClassBlocks)
{
  // Earthing from common version 25: the kind is 1 whatever is stored.
  auto e25 = Read(Common(25, 7, 0, "TToprak").B(3).B(2).Data);
  EXPECT_EQ(static_cast<TToprak*>(e25.get())->EarthingKind, 1);
  EXPECT_EQ(static_cast<TToprak*>(e25.get())->Orientation, 2);
  // Version 17: no orientation byte; the stream stops after the kind.
  qint64 left = -1;
  // The byte 0xEE stands in the place of an orientation. It must stay unread, which the remaining
  // count of 1 shows, and Orientation takes its default 1.
  auto e17 = Read(Common(17, 7, 0, "TToprak").B(3).B(0xEE).Data, &left);
  EXPECT_EQ(static_cast<TToprak*>(e17.get())->Orientation, 1);
  EXPECT_EQ(left, 1);

  // A line regulator's block of version 2 ends after brand, pressure and output knot. The current
  // version 4 has five more values, and they must take the defaults checked below. The knot index
  // -1 gives a null knot.
  auto rx = Read(Common(36, 7, 0, "TRegulatorX").B(2).S("FAG").I(50).I(-1).Data, &left);
  const auto* r = static_cast<TRegulatorX*>(rx.get());
  EXPECT_EQ(left, 0);
  EXPECT_EQ(r->Brand, QStringLiteral("FAG"));
  EXPECT_EQ(r->Pressure, 50);
  EXPECT_FALSE(r->WithFilter);
  EXPECT_TRUE(r->ShutOff);
  EXPECT_EQ(r->MaxFlow, 0);
  EXPECT_EQ(r->InletSize, 2);
  EXPECT_EQ(r->OutletSize, 2);
  EXPECT_EQ(r->OutputKnot, nullptr);

  // Block version 0 has nothing after its version byte, so brand and pressure come from the
  // defaults and 0xEE stays unread.
  auto old = Read(Common(36, 7, 0, "TRegulator").B(0).B(0xEE).Data, &left);
  EXPECT_EQ(static_cast<TRegulator*>(old.get())->Brand, QStringLiteral("MADAS"));
  EXPECT_EQ(static_cast<TRegulator*>(old.get())->Pressure, 21);
  EXPECT_EQ(left, 1);

  // The block version is a four-byte integer here, not a byte as in the regulators. Version 1
  // stops after the quadrant, so the leader and the isometric quadrant take defaults.
  auto hl = Read(Common(36, 7, 0, "THatLabel").I(1).D(1).D(2).D(3).D(4).D(5).B(3).Data, &left);
  const auto* h = static_cast<THatLabel*>(hl.get());
  EXPECT_EQ(left, 0);
  EXPECT_EQ(h->Quadrant, 3);
  EXPECT_EQ(h->IsoOffsetY, 5);
  EXPECT_FALSE(h->ShowLeader);
  EXPECT_EQ(h->IsoQuadrant, 1);

  for (uint8_t model : {0, 1, 2, 5}) {
    SCOPED_TRACE(model);
    auto box = Read(Common(34, 7, 0, "TSBox").B(model).B(1).B(1).D(20).S("").S("").Data, &left);
    // A box record of common version 34 stores no pipe size, so it is derived from the model: 1
    // gives 5, 0 gives 2, and both 2 and 5 give 3.
    const uint8_t expected = model == 1 ? 5 : (model == 0 ? 2 : 3);
    EXPECT_EQ(static_cast<TSBox*>(box.get())->PipeSize, expected);
    EXPECT_EQ(static_cast<TSBox*>(box.get())->Pressure, 300);
    EXPECT_EQ(left, 0);
  }

  // A main valve of own version 17 gets the height 1.8; a domestic valve of
  // version 16 moves its side-unit count to its flats.
  Bytes v17 = Common(36, 7, 0, "TVane");
  // Apart from version and kind (0 main, 5 domestic) this block equals the version 15 one below up
  // to the double 0.5; only here do two more counts follow, 7 and 8. Different results from equal
  // bytes therefore come from the version or the kind.
  v17.B(17).B(0).D(9).B(3).B(0).I(0).B(1).I(6).B(0).D(2.5).S("T1").I(0).I(1).B(0).D(4).I(2).B(0).S("u").B(0).B(0)
      .B(0).S("12").B(0).B(0).B(0).D(0.5).I(7).I(8);
  auto main = Read(v17.Data, &left);
  const auto* v = static_cast<TVane*>(main.get());
  EXPECT_EQ(left, 0);
  EXPECT_DOUBLE_EQ(v->Height, 1.8);
  EXPECT_TRUE(v->Union);
  // The stored size 9 is not kept.
  EXPECT_DOUBLE_EQ(v->Size, 2.0);
  // The stored extra flow 4 is dropped for the main valve, while the domestic valve below keeps
  // it.
  EXPECT_EQ(v->ExtraFlow, 0);
  EXPECT_EQ(v->DomesticFlats, 7);
  EXPECT_EQ(v->UnitNumber, QStringLiteral("12"));
  Bytes v15 = Common(36, 7, 0, "TVane");
  v15.B(15).B(5).D(9).B(3).B(0).I(0).B(1).I(6).B(0).D(2.5).S("T1").I(0).I(1).B(0).D(4).I(2).B(0).S("u").B(0).B(0)
      .B(0).S("12").B(0).B(0).B(0).D(0.5);
  auto domestic = Read(v15.Data, &left);
  const auto* d = static_cast<TVane*>(domestic.get());
  EXPECT_EQ(left, 0);
  EXPECT_FALSE(d->Union);
  // The 6 is the stored side-unit count. Block version 15 has no flats of its own, so the count
  // moves over and SideUnitCount ends at 0.
  EXPECT_EQ(d->DomesticFlats, 6);
  EXPECT_EQ(d->SideUnitCount, 0);
  EXPECT_EQ(d->ExtraFlow, 4);
  EXPECT_EQ(d->Height, 0);
}

TEST_F(PartRecordFixture, AMeterShownInTheIsometricWritesNoSameAsItems)
{
  TCounter shown(Net.get(), Seg, 0, false);
  TCounter hidden(Net.get(), Seg, 0, false);
  hidden.ShowInIso = false;
  hidden.SameAsText = QStringLiteral("ab");
  const QByteArray a = Written([&](TStream& s) { shown.SaveToStream(s, false); });
  const QByteArray b = Written([&](TStream& s) { hidden.SaveToStream(s, false); });
  // The meters differ only in the flag and the text, so the difference is what the hidden one
  // adds: 4 bytes and 3 more for the two-letter text.
  EXPECT_EQ(b.size() - a.size(), 4 + 3);
}

TEST_F(PartRecordFixture, DamagedPartRecordsAreRefused)
{
  struct {
    const char* Name;
    // Each record breaks at one place. The first is cut at 20 bytes, inside body X, which spans
    // bytes 13 to 20. A count of 1000 labels would need 32000 bytes where 8 follow, and valve
    // block 21 is one above the 20 that is written today.
    QByteArray Data;
  } cases[] = {
      {"cut in the common record", Common(36, 7, 0, "TFiltre").Data.left(20)},
      {"class name without its end", Common(36, 7, 0, "TFiltre").Data.chopped(1)},
      {"no class block", Common(36, 7, 0, "TVane").Data},
      {"negative label count", Bytes().B(36).I(0).I(1).I(0).D(0).D(0).D(0).B(0).I(7).I(0).B(0).B(0).B(1).D(0).D(0)
                                   .I(-2).Data},
      {"label count beyond the data", Bytes().B(36).I(0).I(1).I(0).D(0).D(0).D(0).B(0).I(7).I(0).B(0).B(0).B(1).D(0)
                                          .D(0).I(1000).D(0).Data},
      {"unknown valve block version", Common(36, 7, 0, "TVane").B(21).B(0).D(0).Data},
      {"unknown class", Common(36, 7, 0, "TFiltreX").B(1).Data},
      {"body at no number", Bytes().B(36).I(0).I(1).I(0).D(std::nan("")).D(0).D(0).B(0).I(7).I(0).B(0).B(0).B(1)
                                .D(0).D(0).I(0).S("").S("TFiltre").B(1).Data},
      {"case differs", Common(36, 7, 0, "tfiltre").B(1).Data},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // A refusal has to be an exception; a null part for an unknown class would not pass.
    EXPECT_THROW(Read(c.Data), EStreamError);
  }
}

TEST_F(PartRecordFixture, TheNetworkKeepsTheServiceBoxAndPartsWithASegmentOnly)
{
  Net->RootKnot = Net->Knots[0].get();
  Net->AddPart(std::make_unique<TSBox>(Net.get(), 0, Net->RootKnot));
  Net->AddPart(std::make_unique<TFiltre>(Net.get(), Seg));
  Net->AddPart(std::make_unique<TFiltre>(Net.get(), nullptr));  // dropped on reading
  Net->AddPart(std::make_unique<TCounter>(Net.get(), Seg, 4, false));
  const QByteArray first = Written([&](TStream& s) { Net->SaveToStream(s); });
  TMemoryStream s(first);
  auto back = TPipe::CreateFromStream(s, nullptr, &Project, nullptr, 1);
  // Four parts were written and three come back: the filter without a segment is lost, but the
  // service box stays although it has no segment either, as it stands on a knot.
  ASSERT_EQ(back->Parts.size(), 3u);
  EXPECT_EQ(back->ServiceBoxPart, back->Parts[0].get());
  EXPECT_EQ(back->Parts[0]->Path, nullptr);
  auto* meter = dynamic_cast<TCounter*>(back->Parts[2].get());
  ASSERT_NE(meter, nullptr);
  // Knots 0 and 1 are the ends of the segment, and the meter's own output knot comes after them.
  EXPECT_EQ(back->IndexOfKnot(meter->OutputKnot), 2);
  EXPECT_EQ(back->FindCounterByOutKnot(meter->OutputKnot), meter);
  EXPECT_EQ(back->FindCounterAtKnot(back->Paths[0]->GetEndKnot()), meter);
  // Reading must connect the meter to its stored output knot and not create another one.
  EXPECT_EQ(back->Knots.size(), Net->Knots.size());
  const QByteArray second = Written([&](TStream& t) { back->SaveToStream(t); });
  // The dropped part is not written again; all else is the same.
  TMemoryStream again(second);
  auto third = TPipe::CreateFromStream(again, nullptr, &Project, nullptr, 1);
  EXPECT_EQ(Written([&](TStream& t) { third->SaveToStream(t); }).toHex(), second.toHex());
}

TEST_F(PartRecordFixture, OwnBlocksOfNewPartsByteForByte)
{
  // The diameter is fixed before the parts are built, so the expected blocks do not hang on the
  // fixture's default.
  Seg->DiameterIndex = 2;
  struct {
    const char* Name;
    std::unique_ptr<TPipePart> Part;
    QByteArray Block;
  } cases[] = {
      {"joint", std::make_unique<TIzoFlans>(Net.get(), Seg), Bytes().B(0).Data},
      {"earthing", std::make_unique<TToprak>(Net.get(), Seg), Bytes().B(1).B(1).Data},
      {"regulator", std::make_unique<TRegulator>(Net.get(), Seg), Bytes().B(1).S("MADAS").I(21).Data},
      {"line regulator", std::make_unique<TRegulatorX>(Net.get(), Seg, false),
       Bytes().B(4).S("MADAS").I(21).I(-1).B(0).B(1).D(0).B(2).B(2).Data},
      {"line label", std::make_unique<THatLabel>(Net.get(), Seg),
       Bytes().I(4).D(0).D(0).D(0).D(0).D(0).B(1).B(0).B(1).B(0).Data},
      {"service box", std::make_unique<TSBox>(Net.get(), 1, Net->Knots[0].get()),
       Bytes().B(1).B(2).B(0).D(20).S("").S("").B(5).Data},
      {"meter", std::make_unique<TCounter>(Net.get(), Seg, 3, false, false),
       Bytes().B(3).B(0).B(0).I(-1).S("").S("").B(0).S("").B(0).S("").S("").B(0).S("").B(0).B(0).B(0).S("").I(-1).Data},
      {"valve", std::make_unique<TVane>(Net.get(), Seg, 1),
       Bytes().B(20).B(1).D(2.0).B(2).B(0).I(0).B(0).I(4).B(0).D(0).S("").I(0).I(1).B(0).D(0).I(0).B(0).S("").B(0)
           .B(0).B(0).S("0").B(0).B(0).I(0).B(0).D(0).I(4).I(0).D(0).S("").Data},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Literal bytes catch what a round trip cannot: if writer and reader change a field's order
    // alike, the parts still read back but saved drawings no longer do.
    EXPECT_EQ(Written([&](TStream& s) { c.Part->SaveToStream(s, false); }).toHex(' '), c.Block.toHex(' '));
  }
}
