// Segment hydraulics: lengths and heights, loss per metre and velocity from
// the pipe tables or the Renouard formulas, fittings and their losses.

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <tuple>
#include <type_traits>

#include "cad/foundation/FetchAhead.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRTypes.h"
#include "model/devices/TPipeFittings.h"
#include "model/network/THatWay.h"
#include "cad/foundation/TClassCast.h"
#include "model/network/TPipe.h"
#include "model/network/TPipeLookups.h"
#include "model/network/TPipeRounding.h"
#include "project/HesapFormulas.h"
#include "project/HesapTables.h"

// ---------------------------------------------------------------------------
// Lengths and heights
// ---------------------------------------------------------------------------

namespace {
/// GetLength of a segment from its knots, UserLength and the map scale
/// (a knot's place read from its fields, as its Position gives it).
double LengthFrom(const TPipeKnot& K1, const TPipeKnot& K2, double UserLength, double Scale)
{
  return std::max(UserLength, Scale * PointDistance({K1.X, K1.Y, K1.Z}, {K2.X, K2.Y, K2.Z}, false));
}

/// GetLengthM of a segment GetLength millimetres long.
double MetresOf(double Length) { return RoundEvenTo(Length / 1000.0, 100.0); }
} // namespace

const TPipePath::TKeptLength& TPipePath::LengthNow() const
{
  // The length is asked of every segment in each recalculation and by the
  // drawing; it is worked out again only when something it reads changed.
  const double scale = Owner ? Owner->MapScale : 3456.0;
  const std::array<uint64_t, 8> from{
      std::bit_cast<uint64_t>(Knot1->X), std::bit_cast<uint64_t>(Knot1->Y), std::bit_cast<uint64_t>(Knot1->Z),
      std::bit_cast<uint64_t>(Knot2->X), std::bit_cast<uint64_t>(Knot2->Y), std::bit_cast<uint64_t>(Knot2->Z),
      std::bit_cast<uint64_t>(UserLength), std::bit_cast<uint64_t>(scale)};
  uint64_t changed = KeptLength.Set ? 0 : 1;
  for (size_t i = 0; i < from.size(); ++i)
    changed |= from[i] ^ KeptLength.From[i];
  if (changed != 0) {
    KeptLength.Length = LengthFrom(*Knot1, *Knot2, UserLength, scale);
    KeptLength.Metres = MetresOf(KeptLength.Length);
    KeptLength.From = from;
    KeptLength.Set = true;
  }
  return KeptLength;
}

double TPipePath::GetLength() const { return LengthNow().Length; }

double TPipePath::GetLengthM() const { return LengthNow().Metres; }

double TPipePath::WorkLength() const
{
  // What LengthNow works out when its inputs changed, from the same inputs.
  return LengthFrom(*Knot1, *Knot2, UserLength, Owner ? Owner->MapScale : 3456.0);
}

double TPipePath::WorkLengthM() const { return MetresOf(WorkLength()); }

double TPipePath::GetHeightDiff() const
{
  const double scale = Owner ? Owner->MapScale : 3456.0;
  return (GetStartKnot()->Z - GetEndKnot()->Z) * scale;
}

double TPipePath::GetHeightM() const { return RoundEvenValue(GetHeightDiff() / 10.0) / 100.0; }

// ---------------------------------------------------------------------------
// Loss per metre and velocity
// ---------------------------------------------------------------------------

double TPipePath::LossPerMetreOn(double LineLength, double Upstream)
{
  // A line of length 0 has no loss per metre (its flow is not asked).
  return LineLength > 0 ? LossPerMetreAt(*this, GetFlow(), LineLength, Upstream) : -1;
}

double TPipePath::VelocityOn(double LineLength, double Upstream)
{
  // A line of length 0 has no velocity either.
  return LineLength > 0 ? VelocityAt(*this, GetFlow(), LineLength, Upstream) : -1;
}

double LossPerMetreAt(TPipePath& S, double Flow, double LineLength, double Upstream)
{
  if (!(LineLength > 0))
    return -1;
  const double q = Flow;
  const int32_t p = S.Pressure;
  const int32_t d = S.DiameterIndex;
  const double pin = p / 1000.0 + AtmosphericPressure - Upstream / 1000.0;
  const TRenouardArgs a{.SizeIndex = d, .GaugePressure = p, .Flow = q, .Length = LineLength, .UpstreamLoss = Upstream};
  double pout = 0;
  if (p > 49) {
    pout = RenouardQuadraticOutletPressure(a);
  } else if (q <= 31 && p < 22 && d <= 7) {
    return S.IsCopper() ? CopperPipeLossPerMetre(d, q) : SteelPipeLossPerMetre(d, q);
  } else {
    pout = RenouardLinearOutletPressure(a);
  }
  if (pout == -1)
    return -1;
  return RoundEvenTo((pin - pout) * 1000.0 / LineLength, 10000.0);
}

double VelocityAt(TPipePath& S, double Flow, double LineLength, double Upstream)
{
  if (!(LineLength > 0))
    return -1;
  const double q = Flow;
  const int32_t p = S.Pressure;
  const int32_t d = S.DiameterIndex;
  const TRenouardArgs a{.SizeIndex = d, .GaugePressure = p, .Flow = q, .Length = LineLength, .UpstreamLoss = Upstream};
  if (p > 49)
    return RenouardQuadraticVelocity(a);
  if (q > 31 || p >= 22 || d > 7)
    return RenouardLinearVelocity(a);
  return S.IsCopper() ? CopperPipeVelocity(d, q) : SteelPipeVelocity(d, q);
}

namespace {
/// The pipe tables' velocity and loss per metre of one size and material at
/// one flow. The tables are constant, so an answer kept for the same size,
/// material and flow (bit for bit) is the walk's answer; lines of the same
/// size and flow are common (flats alike), and a building recalculates with
/// most flows unchanged. Per thread, a slot per hash of the question; a
/// question that misses walks the table and takes the slot.
struct TTableRates {
  // A NaN's bits while empty: no flow asked here is a NaN (it fails the
  // tables' test), so an empty slot answers no question, whatever size a
  // segment carries.
  uint64_t Flow = ~uint64_t{0};
  int32_t Size = 0;
  bool Copper = false;
  double Velocity = 0;
  double Loss = 0;
};

void TableRatesAt(bool Copper, int32_t Size, double Flow, double& Velocity, double& Loss)
{
  static constexpr size_t kSlots = 256;
  constinit thread_local std::array<TTableRates, kSlots> kept{};
  const auto flow = std::bit_cast<uint64_t>(Flow);
  const uint64_t key = flow ^ (flow >> 29) ^ (static_cast<uint64_t>(Size) << 1 | (Copper ? 1u : 0u));
  const uint64_t h = key * 0x9E3779B97F4A7C15ull;
  TTableRates& slot = kept[static_cast<size_t>(h >> 56)];
  if (slot.Size != Size || slot.Copper != Copper || slot.Flow != flow) {
    if (Copper)
      CopperPipeVelocityAndLoss(Size, Flow, slot.Velocity, slot.Loss);
    else
      SteelPipeVelocityAndLoss(Size, Flow, slot.Velocity, slot.Loss);
    slot.Flow = flow;
    slot.Size = Size;
    slot.Copper = Copper;
  }
  Velocity = slot.Velocity;
  Loss = slot.Loss;
}
} // namespace

void LineRatesAt(TPipePath& S, double Flow, double LineLength, double Upstream, double& Velocity, double& LossPerMetre)
{
  const int32_t p = S.Pressure;
  const int32_t d = S.DiameterIndex;
  // Where both read the pipe tables (a flow that is no number takes the
  // formulas for the loss, the table for the velocity).
  if (LineLength > 0 && Flow <= 31 && p < 22 && d <= 7) {
    TableRatesAt(S.IsCopper(), d, Flow, Velocity, LossPerMetre);
    return;
  }
  Velocity = VelocityAt(S, Flow, LineLength, Upstream);
  LossPerMetre = LossPerMetreAt(S, Flow, LineLength, Upstream);
}

double TPipePath::GetLossPerMetre()
{
  if (!Owner)
    return -1;
  return LossPerMetreOn(Owner->GetLineLength(LineNo), Owner->GetUpstreamLoss(LineNo));
}

double TPipePath::GetVelocity()
{
  if (!Owner)
    return -1;
  return VelocityOn(Owner->GetLineLength(LineNo), Owner->GetUpstreamLoss(LineNo));
}

// ---------------------------------------------------------------------------
// Losses
// ---------------------------------------------------------------------------

double TPipePath::GetLossCoefficientSum() const
{
  // A kind not counted adds +0 (the coefficients are finite and not
  // negative), which leaves the sum as it is.
  // The coefficients LossCoefficient reads, of every kind counted.
  const auto& coefficients = IsCopper() ? CopperLossCoefficients : SteelLossCoefficients;
  // Most segments count one or two kinds: the counts are looked at two
  // kinds at a time and a pair of zeros skipped, the terms added in the
  // kinds' order.
  static_assert(std::tuple_size_v<std::decay_t<decltype(FittingCounts)>> % 2 == 0);
  double sum = 0;
  for (size_t i = 0; i < FittingCounts.size(); i += 2) {
    uint64_t pair = 0;
    std::memcpy(&pair, &FittingCounts[i], sizeof pair);
    if (pair == 0)
      continue;
    if (const int32_t n = FittingCounts[i]; n != 0)
      sum += n * coefficients[i];
    if (const int32_t n = FittingCounts[i + 1]; n != 0)
      sum += n * coefficients[i + 1];
  }
  if (ValveReduction > 0)
    sum += coefficients[static_cast<size_t>(zReduk)];
  return sum;
}

double TPipePath::FittingLossAt(double Velocity, const double* CoefficientSum) const
{
  if (IsMediumPressure())
    return 0;
  if (!(Velocity > -1))
    return -1;
  assert(!CoefficientSum || std::bit_cast<uint64_t>(*CoefficientSum) == std::bit_cast<uint64_t>(GetLossCoefficientSum()));
  return Velocity * Velocity * (CoefficientSum ? *CoefficientSum : GetLossCoefficientSum()) * 0.00397;
}

double TPipePath::GetFittingLoss() { return IsMediumPressure() ? 0.0 : FittingLossAt(GetVelocity()); }

double TPipePath::GetHeightLoss() const { return IsMediumPressure() ? 0.0 : GetHeightM() * 0.049; }

double TPipePath::GetFrictionLoss()
{
  const double r = GetLossPerMetre();
  return r <= -1 ? r : r * GetLengthM();
}

double TPipePath::GetTotalLoss() { return GetHeightLoss() + GetFrictionLoss() + GetFittingLoss(); }

// ---------------------------------------------------------------------------
// Fittings
// ---------------------------------------------------------------------------

namespace {
/// GetUpstreamSize of S with EndVane its end fitting as a valve.
uint8_t UpstreamSize(const TPipePath& S, const TVane* EndVane) { return EndVane ? EndVane->DN : S.DiameterIndex; }
}  // namespace

uint8_t TPipePath::GetUpstreamSize() const { return UpstreamSize(*this, ClassCast<const TVane>(EndFitting)); }

namespace {
/// For each of the first three of S's continuations (when it has at most
/// three), whether it runs straight on from S (bit i).
uint8_t StraightContinuations(const TPipePath& S)
{
  const size_t n = S.Downstream.size();
  if (n < 1 || n > 3)
    return 0;
  std::array<const TPipeKnot*, 3> ends{};
  for (size_t i = 0; i < n; ++i)
    ends[i] = S.Downstream[i]->GetEndKnot();
  return KnotsRunStraightEach(*S.GetStartKnot(), *S.GetEndKnot(), ends.data(), n);
}

/// CountFittings of S with what it asks known: the end fitting and the
/// first valve on the end knot as valves, whether the end fitting is an
/// older regulator and a meter's output is the start knot, and
/// StraightContinuations.
void CountPathFittings(TPipePath& S, const TVane* EndVane, const TVane* KnotVane, bool Regulator, bool MeterOut,
                       uint8_t Straight)
{
  S.ValveReduction = 0;
  S.BoxReduction = false;
  TPipe* net = S.Owner;
  if (!net)
    return;
  auto& c = S.FittingCounts;
  // The service box.
  if (S.GetStartKnot() == net->RootKnot)
    if (const auto* box = ClassCast<const TSBox>(net->ServiceBoxPart)) {
      if (S.DiameterIndex != box->PipeSize) {
        S.BoxReduction = true;
        ++c[zReduk];
        S.ReductionWidens = S.DiameterIndex > box->PipeSize;
      }
      switch (box->Outlet) {
      case 0: c[zDirsek] += 2; break;
      case 1:
      case 2:
        if (S.IsVertical())
          ++c[zDirsek];
        break;
      case 3:
        if (!S.IsVertical())
          ++c[zDirsek];
        break;
      default: break;
      }
    }
  // The junction at the end knot.
  const uint8_t u = UpstreamSize(S, EndVane);
  auto runsOn = [Straight](size_t I) { return (Straight >> I & 1u) != 0; };
  const size_t n = S.Downstream.size();
  if (n == 1) {
    TPipePath* d = S.Downstream.front();
    if (!runsOn(0)) {
      d->FittingCounts[zSpar] = 0;
      ++c[zDirsek];
    }
    if (u != d->DiameterIndex) {
      ++d->FittingCounts[zReduk];
      d->ReductionWidens = u < d->DiameterIndex;
    }
  } else if (n == 2 || n == 3) {
    for (size_t i = 0; i < n; ++i)
      if (!runsOn(i))
        ++S.Downstream[i]->FittingCounts[n == 2 ? zTe : zHac];
    for (TPipePath* d : S.Downstream)
      if (d->DiameterIndex != u) {
        d->FittingCounts[zReduk] = 1;
        d->ReductionWidens = u < d->DiameterIndex;
      }
  }
  // Valves and plain regulators.
  if (const TVane* v = KnotVane) {
    c[zVana] = 1; // no valve is marked as a double valve in this model
    if (v->DN != S.DiameterIndex)
      S.ValveReduction = v->DN < S.DiameterIndex ? 1 : 2;
  }
  if (Regulator) {
    ++c[zVana];
    if (!S.Downstream.empty())
      ++S.Downstream.front()->FittingCounts[zVana];
  }
  // A meter's output.
  if (MeterOut && !S.IsVertical())
    ++c[zDirsek];
}
} // namespace

namespace {
/// S's fitting counts, given the valve that ends it, the first valve at its
/// end knot and whether a meter's output starts it.
inline void CountFittingsOf(TPipePath& S, const TVane* EndVane, const TVane* KnotVane, bool MeterOut)
{
  S.ValveReduction = 0;
  S.BoxReduction = false;
  // An end fitting that is a valve is no regulator (no class is both).
  if (S.Owner)
    CountPathFittings(S, EndVane, KnotVane, !EndVane && S.EndFitting && S.EndsAtRegulator(), MeterOut,
                      StraightContinuations(S));
}
} // namespace

void TPipePath::CountFittings()
{
  CountFittingsOf(*this, ClassCast<const TVane>(EndFitting),
                  Owner ? ClassCast<const TVane>(Owner->VaneAt(GetEndKnot())) : nullptr,
                  Owner && Owner->CounterByOutKnot(GetStartKnot()) != nullptr);
}

void TPipe::TLookups::CountFittingsInListOrder(TPipe& Net)
{
  // The segments lie apart in memory and what a segment's counts read
  // hangs off it: its knots, its continuations' list, its tree ends and the
  // lines it writes of itself are asked for kLinksAhead segments ahead, the
  // continuations themselves (the lines their counts take) kBelowAhead
  // ahead and their end knots (the straight-run test) kEndsAhead ahead,
  // each stage reading what the one before asked for.
  // A segment whose feeder ends elsewhere than at its start (a meter's or
  // regulator's output, the root) asks the part index for a meter there:
  // the feeder's first line is asked for kLinksAhead segments ahead, the
  // index's slot kBelowAhead ahead.
  constexpr size_t kLinksAhead = 16, kBelowAhead = 8, kEndsAhead = 4;
  const size_t count = Net.Paths.size();
  // Over a standing order each segment whose counts are whole after its
  // own turn has its loss coefficient sum noted by position, read here
  // from the lines its counting has just written; the cumulative losses
  // take the notes instead of the counts' line.
  const bool note = TreeStands && TreeOfList.size() == count && TreeOrder.size() == count;
  FittingSumsNoted = false;
  // The map puts every list position at a position of the order, so each
  // note is written once, at its segment's turn.
  constexpr double kUnnoted = std::numeric_limits<double>::quiet_NaN();
  if (note) {
    TreeFittingSums.resize(TreeOrder.size());
    TreeCounted.assign(TreeOrder.size(), 0);
  }
  double* const sums = TreeFittingSums.data();
  uint8_t* const counted = TreeCounted.data();
  auto feeder = [this](size_t K) -> const TPipePath* {
    const int32_t at = TreeOfList[K];
    if (at < 0)
      return nullptr;
    const int32_t up = TreeUp[static_cast<size_t>(at)];
    return up >= 0 ? TreeOrder[static_cast<size_t>(up)] : nullptr;
  };
  for (size_t k = 0; k < count; ++k) {
    if (k + kLinksAhead < count) {
      const TPipePath& a = *Net.Paths[k + kLinksAhead];
      FetchAhead(a.Knot1);
      FetchAhead(a.Knot2);
      FetchAhead(a.Downstream.data());
      FetchAhead(&a.DiameterIndex);
      FetchAheadToWrite(&a.FittingCounts);
      if (const int32_t at = TreeOfList[k + kLinksAhead]; at >= 0) {
        if ((TreeEndRoles[static_cast<size_t>(at)] & EndKnotVane) != 0)
          FetchAhead(&TreeEnds[static_cast<size_t>(at)]);
        FetchAhead(feeder(k + kLinksAhead));
      }
    }
    if (k + kBelowAhead < count) {
      const TPipePath& a = *Net.Paths[k + kBelowAhead];
      if (a.Downstream.size() <= 3)
        for (const TPipePath* d : a.Downstream) {
          FetchAhead(d);
          FetchAhead(&d->DiameterIndex);
          FetchAheadToWrite(&d->FittingCounts);
        }
      if (a.LineNo > 0)
        if (const TPipePath* up = feeder(k + kBelowAhead); !up || up->GetEndKnot() != a.GetStartKnot())
          Valves.FetchAhead(a.GetStartKnot());
    }
    if (k + kEndsAhead < count)
      if (const TPipePath& a = *Net.Paths[k + kEndsAhead]; a.Downstream.size() <= 3)
        for (const TPipePath* d : a.Downstream)
          FetchAhead(d->GetEndKnot());
    TPipePath& p = *Net.Paths[k];
    if (p.LineNo <= 0) {
      if (note)
        sums[TreeOfList[k]] = kUnnoted;
      continue;
    }
    const auto at = static_cast<size_t>(TreeOfList[k]);
    const int32_t up = TreeUp[at];
    const TPipeKnot* start = p.GetStartKnot();
    // The ends' roles say which of them are set: a position's 64-byte ends
    // are read only where its end knot has a valve.
    const bool meterOut = up >= 0 && TreeOrder[static_cast<size_t>(up)]->GetEndKnot() == start
                              ? (TreeEndRoles[static_cast<size_t>(up)] & EndMeterOut) != 0
                              : Net.CounterByOutKnot(start) != nullptr;
    const uint8_t roles = TreeEndRoles[at];
    // The first valve on a knot is a part of a valve kind, which only a
    // valve has: its class has the part as its first plain base, so the
    // shift is static_cast's.
    CountFittingsOf(p, (roles & EndVane) != 0 ? TreeVanes[at] : nullptr,
                    (roles & EndKnotVane) != 0 ? static_cast<const TVane*>(TreeEnds[at].KnotVane) : nullptr, meterOut);
    if (note) {
      // Only the feeder's turn writes a segment's counts besides its own
      // (Downstream is the order's tree); a feeder not counted yet (listed
      // after, or without a line number) leaves the sum unnoted.
      counted[at] = 1;
      sums[at] = (up < 0 || counted[up] != 0) && !p.IsMediumPressure() ? p.GetLossCoefficientSum() : kUnnoted;
    }
  }
  FittingSumsNoted = note;
}

int32_t TPipe::GetLineFittingCount(int32_t Line, int32_t Kind) const
{
  if (Kind < 0 || Kind >= OrnaIdxCount)
    return 0;
  int32_t sum = 0;
  for (const TPipePath* s : LineSegments(Line)) {
    sum += s->FittingCounts[static_cast<size_t>(Kind)];
    if (Kind == zReduk && s->ValveReduction > 0)
      ++sum;
  }
  return sum;
}
