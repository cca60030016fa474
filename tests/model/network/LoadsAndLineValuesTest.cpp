// Loads, flows, hydraulics, line values, rows and critical lines of a small
// generated building (the benchmark's kind of site: a header, staircases
// with a riser each, a flat on every storey), with a mix of unit kinds,
// appliances, copper lines, sizes, a main valve and a side building. Every
// value is written out bit for bit and the text is pinned by its digest, so
// any changed digit of any value shows; a few values are pinned readably.

#include <QStringList>
#include <bit>
#include <cstdint>
#include <memory>

#include "model/devices/TInfoLabel.h"
#include "model/network/THatWay.h"
#include "platform/FormatSettings.h"
#include "project/HesapTables.h"
#include "tests/model/network/CalcFixture.h"

namespace {

struct LoadsAndLinesTest : CalcTest {
  // Owns the plans of the added storeys; the project's storey list gets plain pointers to them.
  std::vector<std::unique_ptr<FakeNetPlan>> Upper;
  // The flats' valves in the order they are built, so index 1 is the second flat of the first
  // staircase. The main valve and the side building's valve are not in it.
  std::vector<TVane*> Vanes;
  // The lowest upward segment of the first staircase, kept so that a test can change its size
  // later.
  TPipePath* Riser = nullptr;

  LoadsAndLinesTest()
  {
    // Storeys of 100 above the fixture's 0-100 storey.
    for (int i = 1; i < 4; ++i) {
      // Three storeys from 100 to 400, with plan ids 8, 9 and 10, so that flats on different
      // storeys belong to different plans.
      Upper.push_back(std::make_unique<FakeNetPlan>());
      Upper.back()->SetPlanId(7 + i);
      Project.Storeys.push_back({Upper.back().get(), 100.0 * i, 100.0 * (i + 1)});
    }
  }

  /// One flat of variant V at the riser knot Up: its valve, maybe a meter,
  /// and its appliances.
  void Flat(TPipeKnot* Up, int V)
  {
    // The flat keeps the riser's X and height and grows away from it in Y: valve branch to 20,
    // meter at 30, appliances around 50.
    const double x = Up->X, z = Up->Z;
    TPipePath* branch = To(Up, x, 20, z);
    branch->DiameterIndex = V % 2 ? 1 : 2;
    // Both tables are indexed by V, so V must lie between 0 and 5; Build takes care of that with a
    // remainder.
    static constexpr uint8_t kUnitKinds[] = {0, 0, 1, 3, 0, 2};
    static constexpr double kLoads[] = {3.5, 5.0, 2.0, 12.0, 3.5, 4.0};
    Vanes.push_back(Vane(branch, 1, kUnitKinds[V], kLoads[V]));
    TPipeKnot* inside = branch->Knot2;
    // Variant 4 has no meter, and its appliances hang directly on the end of the valve branch.
    if (V != 4) {
      TPipePath* toMeter = To(inside, x, 30, z);
      TCounter* m = Meter(toMeter);
      m->CopperInUnit = V == 1;
      m->UnitArithmetic = V == 5;
      // The pipe goes on from the meter's output knot, not from the end of the segment that leads
      // to it, and the appliances are attached to the far end of this new segment.
      inside = To(m->OutputKnot, x - 3, 50, z)->Knot2;
    }
    // Kind only carries the appliance type into the lambda: the pointer is null and is not read,
    // and remove_pointer_t turns its type into the template argument. Each call adds one segment
    // with the appliance on it.
    auto appliance = [&](auto* Kind, double DX, double DY, int32_t Power) {
      TPipePath* p = To(inside, x + DX, 50 + DY, z);
      p->DiameterIndex = 1;
      Appliance<std::remove_pointer_t<decltype(Kind)>>(p, Power);
    };
    switch (V) {
    case 0:
      appliance(static_cast<TKombi*>(nullptr), -10, 0, 20000);
      appliance(static_cast<TOcak*>(nullptr), 0, 10, 6000);
      break;
    case 1:
      appliance(static_cast<TSofben*>(nullptr), -10, 0, 16335);
      appliance(static_cast<TOcak*>(nullptr), 0, 10, 6000);
      appliance(static_cast<TSoba*>(nullptr), 10, 0, 5000);
      break;
    case 2: appliance(static_cast<TGnCihaz*>(nullptr), -10, 0, 9000); break;
    case 3: appliance(static_cast<TKazan*>(nullptr), -10, 0, 90000); break;
    case 4:
      appliance(static_cast<TKombi*>(nullptr), -10, 0, 24000);
      appliance(static_cast<TOcak*>(nullptr), 0, 10, 6000);
      appliance(static_cast<TOcak*>(nullptr), 0, -10, 6000);
      break;
    default:
      appliance(static_cast<TKombiKazan*>(nullptr), -10, 0, 28000);
      appliance(static_cast<TOcak*>(nullptr), 0, 10, 6000);
      break;
    }
  }

  /// Risers staircases of Storeys flats off one header behind a main valve,
  /// and a side building.
  void Build(int Risers, int Storeys)
  {
    // The entry segment carries the main valve, and both the side building and the staircases
    // branch off at its far end.
    TPipePath* entry = To(Root, 0, -100, 50);
    entry->DiameterIndex = 5;
    TVane* main = Vane(entry, 0);
    main->ExtraShops = 0;
    main->ExtraFlow = 0;
    TPipeKnot* header = entry->Knot2;
    TPipePath* side = To(header, -200, -100, 50);
    TVane* sv = Vane(side, 4);
    sv->SideUnitCount = 2;
    sv->ExtraFlow = 1.5;
    // Counts on across the staircases, so they differ in their mix: with four storeys the first
    // gets variants 0 to 3, the second 4, 5, 0 and 1, the third 2 to 5.
    int v = 0;
    for (int r = 0; r < Risers; ++r) {
      TPipePath* tap = To(header, 1000.0 + 100.0 * r, 0, 50);
      tap->DiameterIndex = 4;
      TPipeKnot* below = tap->Knot2;
      for (int s = 0; s < Storeys; ++s) {
        // The riser knots lie at heights 60, 160, 260 and so on, one inside each storey of 100.
        TPipePath* up = To(below, below->X, 0, s * 100.0 + 60);
        // The two lowest segments of a riser get a different size index from those above, so the
        // size changes along the riser.
        up->DiameterIndex = s < 2 ? 3 : 2;
        if (!Riser)
          Riser = up;
        // The next storey continues from the top of this segment, which makes the riser a chain in
        // which lower segments feed the flats above.
        below = up->Knot2;
        Flat(below, v++ % 6);
      }
    }
  }
};

// Writes the bit pattern in hexadecimal. Decimal text could round two neighbouring doubles to the
// same digits; here a change in the last bit shows, and so does the sign of a zero.
QString Bits(double X) { return QString::number(std::bit_cast<uint64_t>(X), 16); }

/// Everything the loads, hydraulics and line results say, in a fixed order.
QString Dump(TPipe& Net)
{
  QStringList out;
  // Parts are written by their index in the network, or -1 for none, since an address would differ
  // from run to run and spoil the digest.
  auto partNo = [&Net](const TPipePart* P) { return QString::number(P ? Net.IndexOfPart(P) : -1); };
  // What the recalculation left on the segments, before any line question.
  for (const auto& p : Net.Paths) {
    const TApplianceTally& a = p->Appliances;
    const TUnitValveTally& u = p->UnitValves;
    QStringList f;
    f << QString::number(p->LineNo) << QString::number(p->DisplayNo) << QString::number(p->ParentLine)
      << QString::number(p->LoadUnits) << Bits(p->ExtraFlow) << QString::number(p->SideUnits)
      << Bits(p->SideExtraFlow) << QString::number(a.ApplianceCount) << QString::number(a.CombiCount)
      << QString::number(a.CombiTypeCount) << QString::number(a.StoveCount) << QString::number(a.CookerCount)
      << QString::number(a.WaterHeaterCount) << QString::number(a.PlainWaterHeaterCount)
      << QString::number(a.GeneralCount) << Bits(a.CombiFlow) << Bits(a.StoveFlow) << Bits(a.WaterHeaterFlow)
      << Bits(a.GeneralFlow) << partNo(a.OneCombi) << partNo(a.OneWaterHeater) << QString::number(u.ValveCount)
      << QString::number(u.FlatCount) << QString::number(u.ShopCount) << QString::number(u.CommercialShopCount)
      << QString::number(u.BoilerRoomCount) << QString::number(u.Plan != nullptr) << QString::number(u.SeveralPlans)
      << QString::number(p->FeedsBoiler) << QString::number(p->CounterBelow) << partNo(p->CounterBelowLink)
      << QString::number(p->ArithmeticCounterBelow) << QString::number(p->LeadsToUnitValve)
      << QString::number(p->SideBuildingOnly) << QString::number(p->BoilerRoomBelow)
      << QString::number(p->RiserBelow) << QString::number(p->LeadsToAppliance) << QString::number(p->ValveReduction)
      << QString::number(p->BoxReduction) << QString::number(p->ReductionWidens) << Bits(p->CumulativeLoss)
      << QString::number(p->DiameterIndex) << QString::number(p->Pressure);
    for (int32_t c : p->FittingCounts)
      f << QString::number(c);
    for (const auto& c : p->Captions)
      f << c->Lines.join(QLatin1Char('|'));
    out << f.join(QLatin1Char(','));
  }
  for (const auto& part : Net.Parts)
    if (const auto* v = dynamic_cast<const TVane*>(part.get()))
      out << QStringLiteral("vane ") + Bits(v->Load) + QLatin1Char(' ') + QString::number(v->UnitCount);
  // The segments' own answers.
  for (const auto& p : Net.Paths) {
    double total = 0, upTo = 0;
    // Kept as a statement of its own because the call also fills total and upTo, which must be set
    // before they are written out below.
    const double before = p->GetWayLosses(total, &upTo);
    out << QStringList{Bits(p->GetFlow()),
                       Bits(p->GetFlowWithoutSideBuildings()),
                       Bits(p->GetMinLeafFlow()),
                       Bits(p->GetLossPerMetre()),
                       Bits(p->GetVelocity()),
                       Bits(p->GetFittingLoss()),
                       Bits(p->GetTotalLoss()),
                       Bits(p->GetLossCoefficientSum()),
                       QString::number(p->GetApplianceClass()),
                       QString::number(p->HasCombiOrStoveAmongSeveral()),
                       Bits(before),
                       Bits(total),
                       Bits(upTo)}
               .join(QLatin1Char(','));
  }
  // The lines' answers.
  for (int32_t l = 0; l <= Net.GetMaxLineNumber() + 1; ++l) {
    // The loop goes from 0 to one past the highest line number, so the answers beyond the last
    // line are pinned as well.
    QStringList row = Net.GetCalculationRow(l);
    QStringList medium;
    Net.GetMediumPressureRow(l, medium);
    row << medium;
    row << Bits(Net.GetLineLength(l)) << Bits(Net.GetLineFlow(l)) << Bits(Net.GetLineVelocity(l))
        << Bits(Net.GetLineLossPerMetre(l)) << Bits(Net.GetLineFrictionLoss(l)) << Bits(Net.GetLineFittingLoss(l))
        << Bits(Net.GetLineLossCoefficientSum(l)) << Bits(Net.GetLineHeight(l)) << Bits(Net.GetLineHeightLoss(l))
        << Bits(Net.GetUpstreamLoss(l)) << Bits(Net.GetLineTotalLoss(l)) << Bits(Net.GetLineCumulativeLoss(l))
        << Bits(Net.GetLossBeforeLine(l)) << Bits(Net.GetLineInletPressure(l))
        << QString::number(Net.IsLineOnCommercialCounter(l)) << QString::number(Net.GetLineApplianceClass(l))
        << Net.GetLineDNText(l) << QString::number(Net.GetLineFamily(l));
    for (int32_t k = 0; k < OrnaIdxCount; ++k)
      row << QString::number(Net.GetLineFittingCount(l, k));
    out << row.join(QLatin1Char(','));
  }
  for (const auto& w : Net.Ways) {
    // Filled by GetTotalLoss, so the loss has to be asked for before the flag is written.
    bool fast = false;
    const double loss = w->GetTotalLoss(fast);
    out << QString::number(w->Kind) + QLatin1Char(' ') + w->GetCaption() + QLatin1Char(' ') + Bits(loss) +
               QLatin1Char(' ') + QString::number(fast);
  }
  QString first, second, lines;
  double loss = 0;
  // One call fills all four values; they are written after it in a fixed order.
  Net.GetCriticalLineTexts(first, second, loss, lines);
  out << first << second << Bits(loss) << lines;
  out << Bits(Net.GetTotalFlow()) << Bits(Net.GetTotalFlowWithoutSideBuildings());
  return out.join(QLatin1Char('\n'));
}

/// FNV-1a over the UTF-16 text.
uint64_t Digest(const QString& Text)
{
  // The usual 64-bit start value and prime. The multiplication wraps modulo 2 to the 64th, which
  // is well defined for unsigned numbers.
  uint64_t h = 14695981039346656037ull;
  for (QChar c : Text) {
    // Takes a whole 16-bit unit per step, so the result differs from an FNV-1a run over the same
    // text byte by byte.
    h ^= c.unicode();
    h *= 1099511628211ull;
  }
  return h;
}

// The digests depend on the order and number of the fields in Dump as well as on the values, so
// adding or moving a field there changes both. A digest only tells that something differs;
// comparing the dumped text shows what.
TEST_F(LoadsAndLinesTest, GeneratedBuildingKeepsEveryValue)
{
  Build(3, 4);
  Net->Recalculate(true, false);
  ASSERT_EQ(Net->PassCount, 2);
  // The main part has 1 entry, 1 side, 3 taps and 12 riser segments, 17 in all. Variants 0 to 5
  // have 5, 6, 4, 4, 4 and 5 segments, 28 together, and twelve flats use each variant twice: 17 +
  // 56 = 73.
  EXPECT_EQ(Net->Paths.size(), 73u);
  EXPECT_EQ(FloatToStr(Net->GetTotalFlow()), QStringLiteral("59,4"));
  // Some line runs too fast: the critical lines say so.
  EXPECT_EQ(Net->GetCriticalLineTexts(), QStringList{QStringLiteral("Yüksek hız yüzünden hesaplanmadı")});
  EXPECT_EQ(Digest(Dump(*Net)), 3074484910744352411ull);

  // A changed load and a changed size, recalculated.
  Vanes[1]->Load = 7.25;
  // The size index goes from 3 to 4, while the valve changed above belongs to variant 1 and had a
  // load of 5.
  Riser->DiameterIndex = 4;
  // The new load and size are plain field writes, so the results are worked out again before they
  // are read.
  Net->Recalculate(true, false);
  // The total, as text, is the same as before the change; it is the digest below that shows the
  // two changes reached other values.
  EXPECT_EQ(FloatToStr(Net->GetTotalFlow()), QStringLiteral("59,4"));
  EXPECT_EQ(Digest(Dump(*Net)), 3319251972418907629ull);
}

} // namespace
