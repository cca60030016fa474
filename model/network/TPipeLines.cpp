// Line results: per-line values from the segments of a line, the loss from
// the start of a way, the rows of the calculation tables, the critical lines
// and the segments' caption texts. A line's segments come from the per-line
// index (list order), so each value is linear in the line's length.

#include <QStringList>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

#include "cad/foundation/FetchAhead.h"
#include "cad/foundation/VRTypes.h"
#include "model/devices/TInfoLabel.h"
#include "model/devices/TPipeFittings.h"
#include "model/network/THatWay.h"
#include "cad/foundation/TClassCast.h"
#include "model/network/TPipe.h"
#include "model/network/TPipeLookups.h"
#include "model/network/TPipeRounding.h"
#include "platform/FormatSettings.h"
#include "project/HesapTables.h"
#include "project/TOxProjeData.h"

QString FormatLimitCheck(double Limit, double Value)
{
  return Value > Limit ? QStringLiteral(">") + FloatToStr(Limit) + QStringLiteral(" LİMİT AŞIMI")
                       : QStringLiteral("<") + FloatToStr(Limit) + QStringLiteral(" UYGUNDUR");
}

// ---------------------------------------------------------------------------
// Per-line values
// ---------------------------------------------------------------------------

namespace {
/// The first segment of the line in list order, or nullptr.
TPipePath* FirstOf(const std::vector<TPipePath*>& Segments) { return Segments.empty() ? nullptr : Segments.front(); }

/// Σ of the segments' lengths (m), in list order.
double LengthOf(const std::vector<TPipePath*>& Segments)
{
  double sum = 0;
  for (const TPipePath* s : Segments)
    sum += s->GetLengthM();
  return sum;
}

/// The loss coefficient sums the fitting counts' sweep noted by tree
/// position (TLookups::TreeFittingSums), for a fill walking that order: a
/// line reached at position From whose segments stand at From, From + 1, ...
/// (a run down the order) takes them where they were noted.
struct TNotedSums {
  const double* Sums = nullptr;
  TPipePath* const* Order = nullptr;
  /// 0 without notes (no position is below it).
  size_t Count = 0;
  size_t From = 0;
  /// The noted sum of S, the line's segment J, or nullptr.
  const double* Of(size_t J, const TPipePath* S) const
  {
    const size_t at = From + J;
    return at < Count && Order[at] == S && !std::isnan(Sums[at]) ? &Sums[at] : nullptr;
  }
};

/// Σ of the segments' fitting losses at the line's velocity, rounded; the
/// first segment's velocity is FirstVelocity at the flow FirstFlow when
/// given (InPass as for FlowAt).
double FittingLossOf(const std::vector<TPipePath*>& Segments, double Length, double Upstream,
                     const double* FirstVelocity = nullptr, double FirstFlow = 0, bool InPass = false,
                     const TNotedSums& Noted = TNotedSums{})
{
  // A segment of the first one's pressure, size and material at the same
  // flow (bit for bit) has its velocity: VelocityAt reads nothing else.
  const TPipePath* first = Segments.empty() ? nullptr : Segments.front();
  auto sameRates = [&](const TPipePath& S, double Flow) {
    return FirstVelocity && S.Pressure == first->Pressure && S.DiameterIndex == first->DiameterIndex &&
           S.IsCopper() == first->IsCopper() && std::bit_cast<uint64_t>(Flow) == std::bit_cast<uint64_t>(FirstFlow);
  };
  double sum = 0;
  for (size_t i = 0; i < Segments.size(); ++i) {
    TPipePath* s = Segments[i];
    if (s->IsMediumPressure()) {
      sum += 0.0;
    } else if (i == 0 && FirstVelocity) {
      sum += s->FittingLossAt(*FirstVelocity, Noted.Of(i, s));
    } else if (!(Length > 0)) { // VelocityOn
      sum += s->FittingLossAt(-1);
    } else {
      const double q = FlowAt(*s, InPass);
      sum += s->FittingLossAt(sameRates(*s, q) ? *FirstVelocity : VelocityAt(*s, q, Length, Upstream), Noted.Of(i, s));
    }
  }
  return RoundTo5(sum);
}

/// The line's friction loss with its length and upstream loss known.
double FrictionLossOf(const std::vector<TPipePath*>& Segments, double Length, double Upstream)
{
  TPipePath* first = FirstOf(Segments);
  return RoundTo5((first ? first->LossPerMetreOn(Length, Upstream) : 0.0) * Length);
}

/// The line's pressure (the last segment's), 21 for no segment.
int32_t PressureOf(const std::vector<TPipePath*>& Segments)
{
  return Segments.empty() ? 21 : Segments.back()->Pressure;
}

/// The line's cumulative loss (the first segment's), rounded.
double CumulativeLossOf(const std::vector<TPipePath*>& Segments)
{
  const TPipePath* first = FirstOf(Segments);
  return RoundTo5(first ? first->CumulativeLoss : 0.0);
}

const std::vector<TPipePath*> kNoSegments;

/// Starts loading S's first two lines: its knots, line and pressure, and
/// its links to the parts (FetchLineReads follows them).
void FetchLinks(const TPipePath& S)
{
  FetchAhead(&S.Knot1);
  FetchAhead(&S.EndDevice);
}

// The fitting counts and reductions fill the line before CumulativeLoss's
// (segments lie on whole cache lines): the line FetchLineReads may leave out
// holds nothing else a line total reads.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(TPipePath, FittingCounts) % 64 == 0 &&
              offsetof(TPipePath, CumulativeLoss) == offsetof(TPipePath, FittingCounts) + 64);
#pragma GCC diagnostic pop

/// Starts loading what a line total reads of S beyond its first two lines:
/// its knots, its load values, tallies, fitting counts and loss (the lines
/// from LoadUnits to CumulativeLoss), and a meter-fed segment's meter and
/// consumption valve. Without Counts the line of the fitting counts (the
/// line before CumulativeLoss's) is left out: their sums were noted, and an
/// unnoted segment's line is read when its turn comes.
void FetchLineReads(const TPipePath& S, bool Counts)
{
  FetchAhead(S.Knot1);
  FetchAhead(S.Knot2);
  constexpr uintptr_t kLine = 64;
  const auto loss = reinterpret_cast<uintptr_t>(&S.CumulativeLoss);
  const auto to = Counts ? loss : reinterpret_cast<uintptr_t>(&S.FittingCounts) - 1;
  for (auto at = reinterpret_cast<uintptr_t>(&S.LoadUnits) & ~(kLine - 1); at <= to; at += kLine)
    FetchAhead(reinterpret_cast<const void*>(at));
  if (!Counts)
    FetchAhead(&S.CumulativeLoss);
  // The meter's and the valve's lines their classes keep the appliance
  // flow's marks on (UnitArithmetic, UnitKindValue); the valve's segment
  // link on its first line.
  if (S.FedByCounter) {
    if (S.Counter)
      FetchPartClassLine(S.Counter);
    if (S.ConsumptionVane) {
      FetchAhead(S.ConsumptionVane);
      FetchPartClassLine(S.ConsumptionVane);
    }
  }
}

/// Starts loading what the appliance flow of a meter-fed S reads beyond
/// what FetchLineReads asked for (and now finds there): the valve's
/// segment's FeedsBoiler, the meter below's mark and the one combi's or
/// water heater's power.
void FetchApplianceReads(const TPipePath& S)
{
  if (!S.FedByCounter)
    return;
  if (const TPipePart* v = S.ConsumptionVane; v && v->Path)
    FetchAhead(&v->Path->FeedsBoiler);
  for (const TPipePart* p : {S.CounterBelowLink, S.Appliances.OneCombi, S.Appliances.OneWaterHeater})
    if (p)
      FetchPartClassLine(p);
}
} // namespace

double TPipe::GetLineLength(int32_t Line) const { return LengthOf(LineSegments(Line)); }

double TPipe::GetLineFlow(int32_t Line)
{
  const TLineEntry* e = LineEntry(Line);
  return e && e->Head ? e->Head->GetFlow() : 0.0;
}

double TPipe::GetLineVelocity(int32_t Line)
{
  TPipePath* first = FirstOf(LineSegments(Line));
  return first ? first->VelocityOn(GetLineLength(Line), GetUpstreamLoss(Line)) : 0.0;
}

double TPipe::GetLineLossPerMetre(int32_t Line)
{
  TPipePath* first = FirstOf(LineSegments(Line));
  return first ? first->LossPerMetreOn(GetLineLength(Line), GetUpstreamLoss(Line)) : 0.0;
}

double TPipe::GetLineFrictionLoss(int32_t Line)
{
  const auto& segments = LineSegments(Line);
  return FrictionLossOf(segments, LengthOf(segments), GetUpstreamLoss(Line));
}

double TPipe::GetLineLossCoefficientSum(int32_t Line) const
{
  double sum = 0;
  for (const TPipePath* s : LineSegments(Line))
    sum += s->GetLossCoefficientSum();
  return sum;
}

double TPipe::GetLineFittingLoss(int32_t Line)
{
  const auto& segments = LineSegments(Line);
  return FittingLossOf(segments, LengthOf(segments), GetUpstreamLoss(Line));
}

double TPipe::GetLineHeight(int32_t Line) const
{
  double sum = 0;
  for (const TPipePath* s : LineSegments(Line))
    sum += s->GetHeightM();
  return RoundEvenTo(sum, 100.0);
}

double TPipe::GetLineHeightLoss(int32_t Line) const { return RoundTo5(GetLineHeight(Line) * 0.049); }

int32_t TPipe::GetLinePressure(int32_t Line) const { return PressureOf(LineSegments(Line)); }

int32_t TPipe::GetLineDiameterIndex(int32_t Line) const
{
  const TPipePath* first = FirstOf(LineSegments(Line));
  return first ? first->DiameterIndex : 0;
}

int32_t TPipe::GetLineDiameter(int32_t Line) const
{
  const TPipePath* first = FirstOf(LineSegments(Line));
  if (!first)
    return 0;
  return PipeDnTable[std::min<size_t>(first->DiameterIndex, PipeDnTable.size() - 1)];
}

bool TPipe::IsLineCopper(int32_t Line) const
{
  const TPipePath* first = FirstOf(LineSegments(Line));
  return first && first->IsCopper();
}

bool TPipe::IsLineMediumPressure(int32_t Line) const
{
  const TPipePath* first = FirstOf(LineSegments(Line));
  return first && first->IsMediumPressure();
}

int32_t TPipe::GetLineFamily(int32_t Line) const
{
  const TPipePath* first = FirstOf(LineSegments(Line));
  if (!first)
    return 0;
  return first->LineFamily + (first->IsMediumPressure() ? 5 : 0);
}

bool TPipe::IsLineOnCommercialCounter(int32_t Line)
{
  const double limit = Project && Project->ConsumptionColumn() == 1 ? 1.6 : 5.0;
  for (TPipePath* s : LineSegments(Line)) {
    auto* meter = ClassCast<TCounter>(s->Counter);
    if (!meter)
      continue;
    const auto* vane = meter->FeedVanePath ? ClassCast<const TVane>(meter->FeedVanePath->GetConsumptionVane())
                                           : nullptr;
    if (vane && vane->UnitKindValue == 2)
      return true;
    if (TPipePath* outlet = FindPathStartingAt(meter->OutputKnot))
      if (outlet->FeedsBoiler || outlet->GetFlow() > limit)
        return true;
  }
  return false;
}

int32_t TPipe::GetLineApplianceClass(int32_t Line) const
{
  const TPipePath* first = FirstOf(LineSegments(Line));
  return first ? first->GetApplianceClass() : 0;
}

int32_t TPipe::GetParentLine(int32_t Line) const
{
  const TPipePath* first = FirstOf(LineSegments(Line));
  return first ? first->ParentLine : 0;
}

double TPipe::GetLineCumulativeLoss(int32_t Line) const { return CumulativeLossOf(LineSegments(Line)); }

void TPipe::SetLineCumulativeLoss(int32_t Line, double Value)
{
  for (TPipePath* s : LineSegments(Line))
    s->CumulativeLoss = Value;
}

QString TPipe::GetLineSizeText(int32_t Line)
{
  TPipePath* first = FirstOf(LineSegments(Line));
  if (!first)
    return QStringLiteral("00");
  if (first->IsCopper()) {
    // The second pass's kept numbering asks whether a size changed.
    if (first->DiameterIndex > CopperSizeCount - 1) {
      first->DiameterIndex = static_cast<uint8_t>(CopperSizeCount - 1);
      Lookups().NumberingSizeChanged = true;
    }
    return CopperSizeNames()[first->DiameterIndex];
  }
  return QString::number(GetLineDiameter(Line));
}

QString TPipe::GetLineDNText(int32_t Line)
{
  const TPipePath* first = FirstOf(LineSegments(Line));
  const QString size = GetLineSizeText(Line);
  return first && first->IsCopper() ? size : QStringLiteral("DN") + size;
}

// ---------------------------------------------------------------------------
// Losses along ways
// ---------------------------------------------------------------------------

double TPipe::GetUpstreamLoss(int32_t Line) const { return TLookups::UpstreamLossOf(*this, LineEntry(Line)); }

double TPipe::TLookups::UpstreamLossOf(const TPipe& Net, const TLineEntry* E)
{
  // GetParentLine (an entry's first segment is its segments' first), then
  // both lines' pressures and the parent's cumulative loss.
  const int32_t parent = E ? E->First->ParentLine : 0;
  if (parent == 0)
    return 0;
  const TLineEntry* p = Net.LineEntry(parent);
  const auto& parentSegments = p ? p->Segments : kNoSegments;
  if (PressureOf(parentSegments) != PressureOf(E->Segments))
    return 0;
  return RoundEvenTo(CumulativeLossOf(parentSegments), 100.0);
}

double TPipe::GetLineTotalLoss(int32_t Line) { return LineTotalLoss(LineEntry(Line), nullptr); }

/// Per line number of one fill of the cumulative losses: whether the walk
/// has reached the line (a byte each, cleared per fill), and for a line
/// worked out, its pressure (its last segment's) and the upstream loss a
/// line below it at that pressure takes from it.
struct TPipe::TLineFill {
  enum : uint8_t { kUnreached, kReached, kKnown };
  struct TDone {
    int32_t Pressure;
    double Upstream;
  };
  std::vector<uint8_t> State;
  std::vector<TDone> Done;
  bool InPass = false;
  /// The number of the line being worked out when it has a state, else none.
  size_t At = SIZE_MAX;
  /// The noted loss coefficient sums, From the position the walk stands at.
  TNotedSums Noted;
};

double TPipe::LineTotalLoss(const TLineEntry* E, TLineFill* Fill)
{
  // The line's length and height are summed once, in list order as the
  // single values sum them; the upstream loss is asked once (the sums write
  // nothing it reads), and the first segment's flow once for its loss per
  // metre and its velocity (asking it again changes nothing). A line of one
  // segment (most lines) reads it from the entry, not its list.
  const auto& segments = E ? E->Segments : kNoSegments;
  const bool single = segments.size() == 1;
  TPipePath* first = E && !segments.empty() ? E->First : nullptr;
  TPipePath* last = single ? first : segments.empty() ? nullptr : segments.back();
  double length = 0, height = 0;
  // The lengths are worked out afresh (WorkLengthM) in a fill: the heights
  // read the knots anyway, and the kept lengths would be further reads.
  auto metres = [Fill](const TPipePath& S) { return Fill ? S.WorkLengthM() : S.GetLengthM(); };
  if (single) {
    length += metres(*first);
    height += first->GetHeightM();
  } else {
    for (const TPipePath* s : segments) {
      length += metres(*s);
      height += s->GetHeightM();
    }
  }
  // The parent line's values: from the fill when it has worked the parent
  // out (its first segment holds the loss the fill kept, and its pressure
  // is its last segment's), else from the parent's entry.
  double upstream = 0;
  const int32_t parent = first ? first->ParentLine : 0;
  const auto slot = static_cast<size_t>(parent);
  if (Fill && parent > 0 && slot < Fill->State.size() && Fill->State[slot] == TLineFill::kKnown)
    upstream = Fill->Done[slot].Pressure != last->Pressure ? 0.0 : Fill->Done[slot].Upstream;
  else
    upstream = TLookups::UpstreamLossOf(*this, E);
  // A line of length 0 asks no flow and has no loss per metre and no
  // velocity (-1). The first segment's velocity and loss per metre come
  // from one walk over the pipe table's rows.
  const bool inPass = Fill ? Fill->InPass : Lookups().LinksFromPass;
  double velocity = -1, perMetre = -1, flow = 0;
  if (first && length > 0) {
    flow = FlowAt(*first, inPass);
    LineRatesAt(*first, flow, length, upstream, velocity, perMetre);
  }
  const double friction = RoundTo5((first ? perMetre : 0.0) * length);
  double total = 0;
  if (first && first->IsMediumPressure()) {
    total = RoundTo5(friction);
  } else {
    const double heightLoss = RoundTo5(RoundEvenTo(height, 100.0) * 0.049);
    const double* firstVelocity = first && length > 0 ? &velocity : nullptr;
    // One segment's sum as FittingLossOf makes it (0 + its loss).
    static constexpr TNotedSums none{};
    const TNotedSums& noted = Fill ? Fill->Noted : none;
    const double fittings = single && firstVelocity
                                ? RoundTo5(0.0 + first->FittingLossAt(velocity, noted.Of(0, first)))
                                : FittingLossOf(segments, length, upstream, firstVelocity, flow, inPass, noted);
    total = RoundTo5(heightLoss + friction + fittings);
  }
  const double cumulative = upstream + total;
  if (single)
    first->CumulativeLoss = cumulative;
  else
    for (TPipePath* s : segments)
      s->CumulativeLoss = cumulative;
  if (Fill && first && Fill->At < Fill->State.size()) {
    // A line below at this pressure takes RoundEvenTo(CumulativeLossOf(this
    // line), 100.0): its first segment's loss, which no other line writes.
    Fill->Done[Fill->At] = {last->Pressure, RoundEvenTo(RoundTo5(cumulative), 100.0)};
    Fill->State[Fill->At] = TLineFill::kKnown;
  }
  return total;
}

double TPipe::GetLineInletPressure(int32_t Line) const
{
  return RoundEvenTo(GetLinePressure(Line) / 1000.0 + 1.0 - GetUpstreamLoss(Line) / 1000.0, 100000.0);
}

void TPipePath::FillCumulativeLosses()
{
  if (Owner)
    Owner->FillLineLosses(this);
}

void TPipe::FillLineLosses(TPipePath* R, bool Captions, bool SomeBuried)
{
  // A line whose loss comes out 0 is worked out once, not once per segment.
  // The pass numbers lines from 1 up to MaxLineNo: a state each; others in a
  // set. The walk is SubtreeOf's order; the losses it writes change no link.
  // The per-line buffers are kept per thread (a fill starts no other fill).
  thread_local TLineFill fill;
  const auto lines = std::min<size_t>(static_cast<size_t>(std::max(MaxLineNo, 0)) + 1, 2 * Paths.size() + 1);
  fill.State.assign(lines, TLineFill::kUnreached);
  if (fill.Done.size() < lines)
    fill.Done.resize(lines);
  fill.InPass = Lookups().LinksFromPass;
  // The captions read nothing the fill writes and the fill reads no
  // caption. Where the walk goes over the last pass's order and that order
  // holds every segment, each segment of the slice has its captions made as
  // the walk reaches it (the walk reads the line they lie on) and the
  // others after the walk; else one sweep over the list makes them and
  // clears the losses first.
  TLookups& l = Lookups();
  const int32_t at = fill.InPass ? l.PassOrderOf(R) : -1;
  const bool withWalk = Captions && at >= 0 && l.TreeOrder.size() == Paths.size();
  if (Captions && !withWalk)
    UpdatePathCaptions(true, SomeBuried);
  const TCaptionOptions options = withWalk ? CaptionOptions() : TCaptionOptions{};
  std::unordered_set<int32_t> others;
  auto visit = [&](TPipePath* s) {
    // With the captions in the walk no loss was cleared before it: every
    // segment is in the line index's entry of its line, which a line total
    // writes whole, so a segment whose line was worked out has its loss
    // and the per-line states alone tell it.
    if (withWalk)
      s->UpdateCaptions(options.PlanHeights, options.IsoHeights, SomeBuried);
    else if (s->CumulativeLoss != 0)
      return true;
    const int32_t line = s->LineNo;
    fill.At = SIZE_MAX;
    if (line >= 0 && static_cast<size_t>(line) < lines) {
      if (fill.State[static_cast<size_t>(line)] != TLineFill::kUnreached)
        return true;
      fill.State[static_cast<size_t>(line)] = TLineFill::kReached;
      fill.At = static_cast<size_t>(line);
    } else if (!others.insert(line).second) {
      return true;
    }
    LineTotalLoss(LineEntry(line), &fill);
    return true;
  };
  // The loss coefficient sums noted by the last counting sweep over this
  // order (only a load pass or a new stand of the order writes what they
  // read before this) are read once, here.
  fill.Noted = {};
  const bool noted = std::exchange(l.FittingSumsNoted, false);
  // In a recalculation, over the slice of the last pass's tree order (its
  // order is SubtreeOf's) with what a segment's line total reads fetched
  // ahead: the segments lie apart in memory, their knots and meters are
  // loads that depend on them. A segment's first two lines are asked for
  // 2 * kAhead places before it is visited, the rest kAhead places, and
  // what the appliance flow reads through them kAhead / 2 places.
  if (at >= 0) {
    constexpr size_t kAhead = 8;
    const std::vector<TPipePath*>& order = l.TreeOrder;
    if (noted && l.TreeFittingSums.size() == order.size())
      fill.Noted = {l.TreeFittingSums.data(), order.data(), order.size()};
    const size_t end = std::min(static_cast<size_t>(l.TreeEnd[static_cast<size_t>(at)]), order.size());
    for (auto i = static_cast<size_t>(at); i < end; ++i) {
      fill.Noted.From = i;
      if (i + 2 * kAhead < end)
        FetchLinks(*order[i + 2 * kAhead]);
      if (i + kAhead < end)
        FetchLineReads(*order[i + kAhead], fill.Noted.Count == 0);
      if (i + kAhead / 2 < end)
        FetchApplianceReads(*order[i + kAhead / 2]);
      visit(order[i]);
    }
    fill.Noted = {};
    if (!withWalk)
      return;
    // The segments outside the slice: their captions, and a loss of 0 where
    // the fill did not reach their line.
    auto outside = [&](size_t I) {
      TPipePath* s = order[I];
      s->UpdateCaptions(options.PlanHeights, options.IsoHeights, SomeBuried);
      const int32_t line = s->LineNo;
      const bool reached = line >= 0 && static_cast<size_t>(line) < lines
                               ? fill.State[static_cast<size_t>(line)] != TLineFill::kUnreached
                               : others.count(line) != 0;
      if (!reached)
        s->CumulativeLoss = 0;
    };
    for (size_t i = 0; i < static_cast<size_t>(at); ++i)
      outside(i);
    for (size_t i = end; i < order.size(); ++i)
      outside(i);
    return;
  }
  WalkSubtree(R, visit);
}

double TPipePath::GetWayLosses(double& WayTotal, double* UpToEnd)
{
  if (UpToEnd)
    *UpToEnd = 0;
  const int32_t n = LineNo;
  if (n == 0 || !Owner)
    return 0;
  WayTotal = 0;
  const THatWay* way = nullptr;
  for (const auto& w : Owner->Ways)
    if (w->Kind == 0 && std::find(w->Lines.begin(), w->Lines.end(), n) != w->Lines.end()) {
      way = w.get();
      break;
    }
  if (!way)
    for (const auto& w : Owner->Ways)
      if (std::find(w->Lines.begin(), w->Lines.end(), n) != w->Lines.end()) {
        way = w.get();
        break;
      }
  if (!way)
    return 0;
  double sum = 0;
  bool passed = false;
  for (int32_t m : way->Lines) {
    if (Owner->GetLinePressure(m) == Pressure) {
      const double t = Owner->GetLineTotalLoss(m);
      WayTotal += t;
      if (UpToEnd && !passed && m != n)
        *UpToEnd += t;
      if (!passed)
        sum += t;
    }
    if (m == n)
      passed = true;
  }
  if (UpToEnd) {
    std::vector<const TPipePath*> seen;
    for (TPipePath* s = this; s && s->LineNo == n && std::find(seen.begin(), seen.end(), s) == seen.end();
         s = s->GetFeedingPath()) {
      seen.push_back(s);
      *UpToEnd += s->GetTotalLoss();
    }
    *UpToEnd = RoundEvenTo(*UpToEnd, 10000.0);
  }
  WayTotal = RoundEvenTo(WayTotal, 10000.0);
  return RoundEvenTo(sum, 10000.0);
}

double TPipe::GetLossBeforeLine(int32_t Line)
{
  const TLineEntry* e = LineEntry(Line);
  if (!e || !e->Head)
    return RoundTo5(0);
  double total = 0;
  return e->Head->GetWayLosses(total, nullptr) - GetLineTotalLoss(Line);
}

// ---------------------------------------------------------------------------
// Rows and critical lines
// ---------------------------------------------------------------------------

void TPipe::GetCalculationRow(int32_t Line, QStringList& Texts)
{
  Texts = QStringList(12, QString());
  const double v = GetLineVelocity(Line);
  const double q = GetLineFlow(Line);
  Texts[0] = FloatToStr(q);
  Texts[1] = FloatToStr(GetLineLength(Line));
  Texts[2] = GetLineSizeText(Line);
  Texts[3] = FloatToStr(v);
  Texts[11] = QString::number(GetLinePressure(Line));
  const bool medium = IsLineMediumPressure(Line);
  // A velocity that cannot be computed (-1) is no result either.
  if ((medium && v > MediumPressureVelocityLimit) || (!medium && v > LowPressureVelocityLimit) || q == 0 || v < 0) {
    Texts[4] = QStringLiteral("HATA");
    return;
  }
  Texts[4] = FloatToStr(GetLineLossPerMetre(Line));
  Texts[5] = FloatToStr(GetLineFrictionLoss(Line));
  Texts[6] = FloatToStr(GetLineLossCoefficientSum(Line));
  Texts[7] = FloatToStr(GetLineFittingLoss(Line));
  Texts[8] = FloatToStr(GetLineHeight(Line));
  Texts[9] = FloatToStr(GetLineHeightLoss(Line));
  Texts[10] = FloatToStr(GetLineTotalLoss(Line));
}

void TPipe::GetMediumPressureRow(int32_t Line, QStringList& Texts)
{
  Texts = QStringList(9, QString());
  Texts[1] = GetLineName(Line);
  Texts[2] = QString::number(GetLineDiameter(Line));
  Texts[3] = FloatToStr(GetLineLength(Line));
  Texts[4] = FloatToStr(GetLineFlow(Line));
  const double pin = GetLineInletPressure(Line);
  Texts[5] = FloatToStr(pin);
  const double c = RoundEvenTo(GetLineFrictionLoss(Line), 100.0);
  Texts[7] = FloatToStr(c);
  Texts[6] = FloatToStr(RoundEvenTo(pin - c / 1000.0, 100000.0));
  Texts[8] = FloatToStr(GetLineVelocity(Line));
}

QString THatWay::GetCaption() const
{
  QStringList names;
  if (!Pipe)
    return QString();
  for (int32_t l : Lines) {
    if (Pipe->IsLineMediumPressure(l))
      continue;
    const int32_t shown = Pipe->GetDisplayNumber(l);
    names << QString::number(shown != 0 && shown != -999 ? shown : l);
  }
  return names.join(QLatin1Char('+'));
}

double THatWay::GetTotalLoss(bool& TooFast) const
{
  TooFast = false;
  if (!Pipe)
    return 0;
  double sum = 0;
  for (int32_t l : Lines) {
    if (Pipe->IsLineMediumPressure(l))
      continue;
    if (Pipe->GetLineVelocity(l) > INetwork::LowPressureVelocityLimit) {
      TooFast = true;
      return 0;
    }
    sum += Pipe->GetLineTotalLoss(l);
  }
  return sum;
}

void TPipe::GetCriticalLineTexts(QString& First, QString& Second, double& Loss, QString& LineList)
{
  First.clear();
  Second.clear();
  struct TBest {
    const THatWay* Way = nullptr;
    double Loss = 0;
  };
  bool tooFast = false;
  auto best = [&](auto Take) {
    TBest b;
    for (const auto& w : Ways) {
      if (!Take(*w))
        continue;
      bool fast = false;
      const double l = w->GetTotalLoss(fast);
      tooFast = tooFast || fast;
      if (!b.Way || l > b.Loss)
        b = {w.get(), l};
    }
    return b;
  };
  const TBest total = best([](const THatWay& W) { return W.Kind == 0; });
  const TBest riser = best([](const THatWay& W) { return W.Kind == 1 && !W.SideBuilding; });
  const TBest unit = best([](const THatWay& W) { return W.Kind == 2; });
  if (tooFast) {
    First = QStringLiteral("Yüksek hız yüzünden hesaplanmadı");
    return;
  }
  auto caption = [](const TBest& B) { return B.Way ? B.Way->GetCaption() : QString(); };
  auto line = [](const QString& Title, const QString& Caption, double L, double Limit) {
    return Title + QStringLiteral(" | ") + Caption + QStringLiteral(" = ") + FloatToStr(L) + QStringLiteral("  mbar ") +
           FormatLimitCheck(Limit, L);
  };
  if (Project && Project->IsAdditionProject()) {
    First = line(QStringLiteral("Daire İçi Kritik Hat"), caption(unit), unit.Loss, 0.8);
    Loss = unit.Loss;
    LineList = caption(unit);
  } else if (unit.Loss > 0) {
    First = line(QStringLiteral("Kolon Kritik Hat"), caption(riser), riser.Loss, RiserLossLimit);
    Second = line(QStringLiteral("Toplam Kritik Hat"), caption(total), total.Loss, 1.8);
    Loss = total.Loss;
    LineList = caption(total);
  } else {
    First = line(QStringLiteral("Kolon Kritik Hat"), caption(riser), riser.Loss, RiserLossLimit);
    Loss = riser.Loss;
    LineList = caption(riser);
  }
}

QStringList TPipe::GetCalculationRow(int32_t Line)
{
  QStringList row;
  GetCalculationRow(Line, row);
  row.removeLast(); // the pressure
  row.prepend(QString::number(GetDisplayNumber(Line)));
  return row;
}

QString TPipe::GetMediumPressureRow(int32_t Line, int32_t Index)
{
  QStringList row;
  GetMediumPressureRow(Line, row);
  return Index >= 1 && Index <= 8 ? row[Index] : QString();
}

QStringList TPipe::GetCriticalLineTexts()
{
  QString first, second, lines;
  double loss = 0;
  GetCriticalLineTexts(first, second, loss, lines);
  QStringList texts;
  for (const QString& t : {first, second})
    if (!t.isEmpty())
      texts << t;
  return texts;
}

bool TPipe::HasLowPressurePath()
{
  return std::any_of(Paths.begin(), Paths.end(), [](const auto& P) { return P->Pressure <= 49; });
}

// ---------------------------------------------------------------------------
// Captions
// ---------------------------------------------------------------------------

double TPipePath::GetVerticalRunLength() const
{
  double length = GetLengthM();
  if (!VerticalRun)
    return length;
  std::vector<const TPipePath*> seen{this};
  for (const TPipePath* f = GetFeedingPath();
       f && f->Downstream.size() == 1 && f->VerticalJoined && std::find(seen.begin(), seen.end(), f) == seen.end();
       f = f->GetFeedingPath()) {
    seen.push_back(f);
    length += f->GetLengthM();
  }
  return length;
}

void TPipePath::UpdateCaptions()
{
  const auto* project = Owner ? ClassCast<const TOxProjeData>(Owner->Project) : nullptr;
  UpdateCaptions(project && project->ShowPlanHeights, project && project->IsoHeights);
}

TPipe::TCaptionOptions TPipe::CaptionOptions() const
{
  const auto* project = ClassCast<const TOxProjeData>(Project);
  return {.PlanHeights = project && project->ShowPlanHeights, .IsoHeights = project && project->IsoHeights};
}

void TPipe::UpdatePathCaptions(bool ClearLosses, bool SomeBuried)
{
  // Every segment of the list is this network's (its Owner).
  const TCaptionOptions options = CaptionOptions();
  for (auto& p : Paths) {
    if (ClearLosses)
      p->CumulativeLoss = 0;
    p->UpdateCaptions(options.PlanHeights, options.IsoHeights, SomeBuried);
  }
}

void TPipePath::UpdateCaptions(bool PlanHeights, bool IsoHeights, bool SomeBuried)
{
  // The heights show only when the project shows some, on a vertical
  // segment not joined to the one above: the segment's flags and knots
  // (whose heights differ on a vertical segment) are read only then.
  const bool heights = (PlanHeights || IsoHeights) && !VerticalJoined && HasSlope();
  const bool anode = SomeBuried && Buried && ShowsMgAnode;
  // Captions left blank stay blank when there is nothing to write: their
  // objects are not read (most segments show nothing).
  if (CaptionsBlank && !heights && !anode && Note.isEmpty())
    return;
  TInfoLabel* note = nullptr;
  for (auto& c : Captions) {
    c->Lines.clear();
    if (!note && c->Kind == ilLine) // the kinds after the note are not read
      note = c.get();
  }
  CaptionsBlank = true;
  if (!note)
    return;
  if (heights) {
    if (PlanHeights && IsVertical() && FedByCounter)
      note->Lines << QStringLiteral("h:") + FloatToStr(GetVerticalRunLength()) + QStringLiteral(" m");
    if (IsoHeights && IsVertical() && !FedByCounter && GetVerticalRunLength() <= 3)
      note->Lines << QStringLiteral("h:") + FloatToStr(GetVerticalRunLength()) + QStringLiteral(" m");
  }
  if (anode)
    note->Lines << QStringLiteral("PE SARGI") << QStringLiteral("M.ANOD") << QStringLiteral("2 lb");
  if (!Note.isEmpty() && !Note.trimmed().isEmpty())
    for (const QString& l : Note.split(QLatin1Char('\n')))
      note->Lines << QString(l).remove(QLatin1Char('\r'));
  CaptionsBlank = note->Lines.isEmpty();
}
