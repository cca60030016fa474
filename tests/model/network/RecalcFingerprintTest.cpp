// Everything a recalculation leaves on a generated building, pinned as one
// fingerprint per project kind: line numbers, display numbers and names,
// directions, the tree, ways and their order, marks, labels, loads and
// losses. The numbers were taken from the walk-per-question code; any change
// of order or of a digit shows here.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "cad/foundation/VRRecords.h"
#include "model/network/THatWay.h"
#include "tests/model/network/CalcFixture.h"

namespace {

struct FingerprintTest : CalcTest {
  FakeNetPlan Upper1, Upper2;
  FingerprintTest()
  {
    Upper1.SetPlanId(8);
    Upper2.SetPlanId(9);
    Project.Storeys.push_back({&Upper1, 100, 200});
    Project.Storeys.push_back({&Upper2, 200, 300});
    Plan->Room(1, TDoubleRect{-1000, -1000, 5000, 1000}, {});
  }
  ~FingerprintTest() override { Net.reset(); }

  /// A flat off K at elevation Z: a consumption valve, a meter, a combi and
  /// a cooker behind it; Variant varies size, parts and kinds.
  void Flat(TPipeKnot* K, double X, double Z, int Variant)
  {
    TPipePath* branch = To(K, X, 20, Z);
    Vane(branch, Variant % 7 == 3 ? 4 : 1, static_cast<uint8_t>(Variant % 3), 3.5 + Variant % 2);
    TPipePath* toMeter = To(branch->Knot2, X, 30, Z);
    if (Variant % 5 == 1)
      toMeter->DiameterIndex = 1;
    TCounter* meter = Meter(toMeter);
    meter->CopperInUnit = Variant % 4 == 2;
    TPipePath* inside = To(meter->OutputKnot, X - 3, 50, Z);
    if (Variant % 6 == 4)
      Add<TFiltre>(inside);
    TPipePath* combi = To(inside->Knot2, X - 13, 50, Z);
    Appliance<TKombi>(combi, 20000 + 1000 * (Variant % 3));
    TPipePath* cooker = To(inside->Knot2, X - 3, 60, Z);
    Appliance<TOcak>(cooker, 7740);
    if (Variant % 4 == 1) {
      TPipePath* more = To(cooker->Knot2, X - 3, 70, Z);
      Appliance<TOcak>(more, 7740);
    }
  }

  /// A header from the root with a main valve, an insulating joint and a
  /// buried run, feeding Risers staircases in groups of three, each rising
  /// through three storeys with a flat on each; with Loops a loop between
  /// two flats' knots and a self segment.
  void Building(int Risers, bool Loops = true)
  {
    TPipePath* s1 = To(Root, 0, -100);
    Vane(s1, 0);
    TPipePath* s2 = To(s1->Knot2, 100, -100);
    Add<TIzoFlans>(s2);
    TPipePath* s3 = To(s2->Knot2, 200, -100);
    s3->Buried = true;
    TPipePath* s4 = To(s3->Knot2, 300, -100);
    s4->DiameterIndex = 3;
    TPipeKnot* header = s4->Knot2;
    TPipeKnot* group = nullptr;
    TPipeKnot* firstTap = nullptr;
    for (int r = 0; r < Risers; ++r) {
      if (r % 3 == 0)
        group = To(header, 400.0 * (r / 3 + 1), -100)->Knot2;
      TPipeKnot* tap = To(group, 400.0 * (r / 3 + 1) + 100.0 * (r % 3), 0)->Knot2;
      if (!firstTap)
        firstTap = tap;
      TPipeKnot* below = tap;
      for (int s = 0; s < 3; ++s) {
        const double z = s * 100 + 50;
        TPipePath* up = To(below, tap->X, 0, z);
        if (r % 2 == 1 && s == 0)
          Vane(up, 6);
        below = up->Knot2;
        Flat(below, tap->X, z, r * 3 + s);
      }
    }
    if (!Loops)
      return;
    if (firstTap)
      Path(firstTap, Net->Knots.back().get());
    Path(header, header);
  }
  /// Net made anew from Record, as the program reads a file.
  void ReadAnew(const QByteArray& Record)
  {
    Net = std::make_unique<TPipe>(nullptr, nullptr, 1);
    Net->Project = &Project;
    TMemoryStream s(Record);
    QString className;
    ReadStringZ(s, className);
    Net->LoadFromStream(s);
    Net->CalcEnabled = true;
  }

  /// The text of everything the recalculation left, in list order.
  QByteArray Fingerprint() const
  {
    std::unordered_map<const void*, int> index;
    for (size_t i = 0; i < Net->Paths.size(); ++i)
      index[Net->Paths[i].get()] = static_cast<int>(i);
    for (size_t i = 0; i < Net->Parts.size(); ++i)
      index[Net->Parts[i].get()] = static_cast<int>(i);
    for (size_t i = 0; i < Net->Ways.size(); ++i)
      index[Net->Ways[i].get()] = static_cast<int>(i);
    auto at = [&index](const void* P) {
      if (!P)
        return -1;
      const auto it = index.find(P);
      return it == index.end() ? -2 : it->second;
    };
    auto bits = [](double V) {
      uint64_t b = 0;
      std::memcpy(&b, &V, sizeof b);
      return QString::number(b, 16);
    };
    QStringList out;
    out << QStringLiteral("max %1 passes %2 valves %3").arg(Net->MaxLineNo).arg(Net->PassCount).arg(Net->ConsumptionVaneCount);
    for (const auto& p : Net->Paths) {
      QStringList f;
      f << QString::number(p->LineNo) << QString::number(p->DisplayNo) << QString::number(p->SequenceNo)
        << QString::number(p->Sequence) << QString::number(p->Direction) << QString::number(p->ParentLine)
        << QString::number(p->Pressure) << QString::number(p->LineCategory) << QString::number(p->LineFamily)
        << p->GetLineName() << QString::number(at(p->Way)) << QString::number(at(p->EndDevice))
        << QString::number(at(p->EndFitting)) << QString::number(at(p->Counter))
        << QString::number(at(p->ConsumptionVane)) << QString::number(at(p->LineLabel))
        << QString::number(p->LoadUnits) << bits(p->ExtraFlow) << bits(p->CumulativeLoss)
        << bits(p->EntryDistance) << bits(p->UnitEntryDistance) << QString::number(p->WallCrossings.size());
      QString marks;
      for (bool b : {p->StartsLine, p->FedByCounter, p->AfterCounter, p->CounterFlag, p->InConsumptionSubtree,
                     p->AboveLimit, p->BuildingEntry, p->InsideBuilding, p->UnitEntry, p->VerticalRun,
                     p->VerticalJoined, p->AfterBuried, p->BelowBranch, p->AfterMainVaneOrRegulator,
                     p->AfterSolenoid, p->AfterInsulatingJoint, p->AfterFilter, p->MultiStoreyBranch,
                     p->ParallelBranchLine, p->AdditionStart, p->Exposed, p->ShowsMgAnode, p->RiserBelow,
                     p->CounterBelow, p->SideBuildingOnly})
        marks += b ? QLatin1Char('1') : QLatin1Char('0');
      f << marks;
      QStringList down;
      for (const TPipePath* d : p->Downstream)
        down << QString::number(at(d));
      f << down.join(QLatin1Char(','));
      for (const auto& c : p->Captions)
        f << QString::number(c ? 1 : 0);
      out << f.join(QLatin1Char(' '));
    }
    for (const auto& w : Net->Ways) {
      QStringList lines;
      for (int32_t l : w->Lines)
        lines << QString::number(l);
      out << QStringLiteral("way %1 %2 %3 [%4] %5")
                 .arg(w->Kind)
                 .arg(at(w->ParentWay))
                 .arg(w->SideBuilding ? 1 : 0)
                 .arg(lines.join(QLatin1Char(',')))
                 .arg(w->GetCaption());
    }
    for (const auto& part : Net->Parts) {
      QString line = part->ClassName() + QLatin1Char(' ') + QString::number(at(part->Path));
      if (const auto* v = dynamic_cast<const TVane*>(part.get()))
        line += QStringLiteral(" %1%2%3").arg(v->IsBuildingMainVane).arg(v->HasConsumptionVaneBelow).arg(v->OnParallelBranch);
      out << line;
    }
    return out.join(QLatin1Char('\n')).toUtf8();
  }
  QByteArray Digest() const
  {
    return QCryptographicHash::hash(Fingerprint(), QCryptographicHash::Sha1).toHex().left(16);
  }
  /// Edits the recalculated network and checks that it recalculates as the
  /// same network read anew from its record.
  void ExpectEditRecalculatesAsRead(const std::function<void(FingerprintTest&)>& Edit)
  {
    Net->Recalculate(true, true);
    Edit(*this);
    const QByteArray record = Written([&](TStream& s) { Net->SaveToStream(s); });
    Net->Recalculate(true, true);
    const QByteArray kept = Digest();

    ReadAnew(record);
    Net->Recalculate(true, true);
    EXPECT_EQ(Digest(), kept);
  }
};

TEST_F(FingerprintTest, GeneratedBuildingKeepsEveryAnswer)
{
  struct Case {
    const char* Name;
    bool Addition;
    bool LiveLine;
    bool Analyse;
    const char* First;  // after the first recalculation
    const char* Second; // after a second one that refreshes the parts (labels now made)
  };
  const Case cases[] = {
      {"new installation, analysed", false, false, true, "11fbacf3d8cf8b6f", "47e492b8d838c5b7"},
      {"new installation", false, false, false, "11fbacf3d8cf8b6f", "47e492b8d838c5b7"},
      {"addition project", true, false, true, "a8fb8e60009ce719", "c5a56f730031152b"},
      {"from the live line", false, true, true, "ef5da5e0d7e7eaed", "4f1d948f96100060"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    Project.Addition = c.Addition;
    Project.LiveLine = c.LiveLine;
    Building(7);
    if (c.LiveLine)
      Net->LiveLineStarts.push_back(Net->Paths[4]->Knot2);
    Net->Recalculate(c.Analyse, false);
    EXPECT_EQ(Digest(), QByteArray(c.First));
    Net->Recalculate(c.Analyse, true);
    EXPECT_EQ(Digest(), QByteArray(c.Second));
  }
}

TEST_F(FingerprintTest, APassThatMovesTheMetersLeavesTheNextNothingOfTheOldList)
{
  // The second of two passes takes the first pass's notes of the parts (by
  // list position) and its marks below the meters and consumption valves:
  // here the building's meters lie among the other parts, so the first
  // pass's move at its end gives the second pass another list, and the
  // notes must go with their parts. Both recalculate as the same building
  // with its meters moved last before the first pass.
  struct Case {
    const char* Name;
    bool Addition;
    bool Analyse;
  };
  const Case cases[] = {
      {"new installation, analysed", false, true},
      {"new installation", false, false},
      {"addition project", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    QByteArray digests[2];
    for (const bool movedFirst : {false, true}) {
      Reset();
      Project.Addition = c.Addition;
      Building(7);
      if (movedFirst)
        Net->MoveCountersToEnd();
      Net->Recalculate(c.Analyse, false);
      EXPECT_EQ(Net->PassCount, 2);
      digests[movedFirst] = Digest();
    }
    EXPECT_EQ(digests[0], digests[1]);
  }
}

TEST_F(FingerprintTest, AnEditedNetworkRecalculatesAsANewOneReadFromItsRecord)
{
  // What a network keeps from one recalculation to the next (buffers,
  // tables, spare ways) leaves no trace: recalculated after an edit it ends
  // as a new network that reads its record and recalculates.
  auto head = [](FingerprintTest& T, int Nth) {
    for (auto& p : T.Net->Paths)
      if (p->StartsLine && p->LineLabel && Nth-- == 0)
        return p.get();
    return static_cast<TPipePath*>(nullptr);
  };
  struct Case {
    const char* Name;
    std::function<void(FingerprintTest&)> Edit;
  };
  const Case cases[] = {
      {"fewer segments", [](FingerprintTest& T) { T.Net->Paths[40]->DeleteDownstream(true); }},
      {"more segments", [](FingerprintTest& T) { T.Flat(T.Net->Paths[12]->Knot2, 950, 150, 5); }},
      {"a line's label deleted", [&](FingerprintTest& T) { T.Net->DeletePart(head(T, 3)->LineLabel); }},
      {"a size changed: new line heads", [](FingerprintTest& T) { T.Net->Paths[1]->DiameterIndex = 3; }},
      {"a size changed: heads gone", [](FingerprintTest& T) { T.Net->Paths[3]->DiameterIndex = 0; }},
      {"a label on a segment that heads no line",
       [](FingerprintTest& T) { T.Add<THatLabel>(T.Net->Paths[2].get()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    Building(7);
    ExpectEditRecalculatesAsRead(c.Edit);
  }
}

TEST_F(FingerprintTest, AMarkWhoseCauseAnEditTookAwayGoesWithTheNextRecalculation)
{
  // On a tree the pass writes the run marks (below the main valve, the
  // insulating joint and the solenoids, after the buried run, the vertical
  // runs, the risers) and the parent lines with the root's walk, on every
  // segment it reaches, and clears them on the others. After each edit the
  // network recalculates as a new one that reads its record.
  auto deleteParts = [](FingerprintTest& T, const std::function<bool(const TPipePart&)>& Which) {
    std::vector<TPipePart*> gone;
    for (const auto& part : T.Net->Parts)
      if (Which(*part))
        gone.push_back(part.get());
    ASSERT_FALSE(gone.empty());
    for (TPipePart* part : gone)
      T.Net->DeletePart(part);
  };
  struct Case {
    const char* Name;
    std::function<void(FingerprintTest&)> Edit;
  };
  const Case cases[] = {
      {"the main valve deleted",
       [&](FingerprintTest& T) { deleteParts(T, [](const TPipePart& P) { return P.VaneKind() == 0; }); }},
      {"the insulating joint deleted",
       [&](FingerprintTest& T) {
         deleteParts(T, [](const TPipePart& P) { return dynamic_cast<const TIzoFlans*>(&P) != nullptr; });
       }},
      {"the solenoids deleted",
       [&](FingerprintTest& T) { deleteParts(T, [](const TPipePart& P) { return P.VaneKind() == 6; }); }},
      {"the buried run raised", [](FingerprintTest& T) { T.Net->Paths[2]->Buried = false; }},
      {"the root moved below the header's first segments",
       [](FingerprintTest& T) { T.Net->RootKnot = T.Net->Paths[2]->Knot1; }},
      {"a riser's first segment laid level",
       [](FingerprintTest& T) {
         const auto vertical = std::find_if(T.Net->Paths.begin(), T.Net->Paths.end(),
                                            [](const auto& P) { return P->IsVertical(); });
         ASSERT_NE(vertical, T.Net->Paths.end());
         (*vertical)->Knot2->Z = (*vertical)->Knot1->Z;
       }},
  };
  for (const bool addition : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.Name);
      SCOPED_TRACE(addition ? "addition project" : "new installation");
      Reset();
      Project.Addition = addition;
      Building(7, false);
      ExpectEditRecalculatesAsRead(c.Edit);
    }
}

} // namespace
