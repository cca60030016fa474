// Automatic diameter design: sizes from the smallest up, line by line, until
// each riser way holds its loss limit, the last line of each way lowered
// again, then the in-unit ways sized from their flows. See docs/design.md.
//
// Every loop here is bounded: a raising step that raised nothing ends the
// raising, and no loop runs more often than the way's lines can be raised.
// A design that refuses puts every size back as it found it.

#include <algorithm>
#include <cmath>
#include <limits>

#include "cad/foundation/VRUtils.h"
#include "model/devices/TPipeFittings.h"
#include "model/network/THatWay.h"
#include "model/network/TPipe.h"
#include "model/plan/IPlanProject.h"
#include "platform/FormatSettings.h"
#include "project/BeforeChangeHook.h"
#include "project/HesapFormulas.h"
#include "project/HesapTables.h"
#include "project/OXException.h"

namespace {

constexpr double InUnitLossLimit = 0.8;
constexpr double RiserLimitMargin = 0.02;
constexpr double DomesticLimitCut = 0.3;
constexpr double SideBuildingLimit = 1.0 - RiserLimitMargin;

/// The velocity the riser design reads for size I: the quadratic formula at
/// medium pressure, the linear one above 31 m³/h, 21 mbar or the table's
/// sizes, else the steel table.
double DesignVelocity(int32_t I, int32_t Pressure, double Flow, double Length)
{
  const TRenouardArgs a{.SizeIndex = I, .GaugePressure = Pressure, .Flow = Flow, .Length = Length, .UpstreamLoss = 0};
  if (Pressure >= 50)
    return RenouardQuadraticVelocity(a);
  if (Flow > 31 || Pressure > 21 || I > 7)
    return RenouardLinearVelocity(a);
  return SteelPipeVelocity(I, Flow);
}

int32_t Smallest(const TPipe& Net) { return Net.Project ? Net.Project->DesignSmallestRiserSize() : 2; }
int32_t Largest(const TPipe& Net) { return Net.Project ? Net.Project->DesignLargestSize() : 7; }
double RiserLimit(const TPipe& Net) { return Net.Project ? Net.Project->DesignRiserLossLimit() : 1.0; }

/// The way's loss; a way with a line too fast to compute counts as above every limit.
double WayLoss(const THatWay& Way)
{
  bool tooFast = false;
  const double loss = Way.GetTotalLoss(tooFast);
  return tooFast ? std::numeric_limits<double>::infinity() : loss;
}

/// The size and the valve size of every segment, to put back after a refusal.
struct TSizeSnapshot {
  struct TEntry {
    TPipePath* Path;
    uint8_t Size;
    bool Designed;
    TVane* Valve;
    uint8_t ValveSize;
  };
  std::vector<TEntry> Entries;
  explicit TSizeSnapshot(TPipe& Net)
  {
    Entries.reserve(Net.Paths.size());
    for (auto& p : Net.Paths) {
      auto* v = dynamic_cast<TVane*>(p->EndFitting);
      Entries.push_back({p.get(), p->DiameterIndex, p->Designed, v, v ? v->DN : uint8_t{0}});
    }
  }
  void Restore() const
  {
    for (const TEntry& e : Entries) {
      e.Path->DiameterIndex = e.Size;
      e.Path->Designed = e.Designed;
      if (e.Valve)
        e.Valve->DN = e.ValveSize;
    }
  }
};

/// The segment's size and that of the valve at its end.
void SetPathSize(TPipePath& P, int32_t Index)
{
  const auto size = static_cast<uint8_t>(std::clamp(Index, 0, SteelSizeCount - 1));
  P.DiameterIndex = size;
  if (auto* v = dynamic_cast<TVane*>(P.EndFitting))
    v->DN = size;
}

/// The most raising steps a way can take: each line raised through every size.
int32_t StepBound(const THatWay& Way) { return (Way.GetLineCount() + 1) * (SteelSizeCount + 1); }

} // namespace

int32_t SelectRiserSize(int32_t Largest, int32_t Pressure, bool Riser, double Flow, double Length, int32_t Smallest)
{
  int32_t m = Smallest;
  if (Riser && Flow >= 7)
    m = 3;
  else if (Riser && Flow >= 3.5)
    m = 2;
  int32_t i = std::min(m, Largest);
  int32_t result = Flow == 0 ? 2 : -1;
  do {
    const double v = DesignVelocity(i, Pressure, Flow, Length);
    if (v < 0) {
      // Not computable at this size (the formula's pressure ran out).
    } else if (Pressure < 50) {
      if ((v < 1 && i == Largest) || (v >= 1 && v < 4))
        result = i;
      else if (v < 1 && Flow > 0)
        result = i; // a slow small flow takes the first size, not the largest
      else if (v >= 4 && v < 6)
        result = i < Largest && DesignVelocity(i + 1, Pressure, Flow, Length) >= 2.4 ? i + 1 : i;
    } else if (v > 1 && v < 15) {
      result = i;
    }
    ++i;
  } while (i <= Largest && result == -1);
  return result;
}

// ---------------------------------------------------------------------------
// Line sizes and line questions
// ---------------------------------------------------------------------------

void TPipe::SetLineSize(int32_t Line, int32_t Index)
{
  for (TPipePath* s : LineSegments(Line))
    SetPathSize(*s, Index);
}

void TPipe::SetLineSizeUnlocked(int32_t Line, int32_t Index)
{
  for (TPipePath* s : LineSegments(Line))
    if (!s->DesignLock)
      SetPathSize(*s, Index);
}

void TPipe::MarkLineDesigned(int32_t Line)
{
  for (TPipePath* s : LineSegments(Line))
    s->Designed = true;
}

bool TPipe::IsLineLocked(int32_t Line) const
{
  const auto& segments = LineSegments(Line);
  return std::all_of(segments.begin(), segments.end(), [](const TPipePath* s) { return s->DesignLock; });
}

bool TPipe::LineRisesOver1m(int32_t Line) const
{
  double sum = 0;
  for (const TPipePath* s : LineSegments(Line))
    sum += std::fabs(s->GetHeightM());
  return sum > 1.0;
}

TPipePart* TPipe::GetLineDomesticVane(int32_t Line) const
{
  for (const TPipePath* s : LineSegments(Line))
    if (auto* v = dynamic_cast<TVane*>(s->EndFitting); v && v->Kind == 5)
      return v;
  return nullptr;
}

bool TPipe::IsLineMeterFed(int32_t Line) const
{
  const auto& segments = LineSegments(Line);
  return std::any_of(segments.begin(), segments.end(), [](const TPipePath* s) { return s->FedByCounter; });
}

// ---------------------------------------------------------------------------
// Riser ways
// ---------------------------------------------------------------------------

bool TPipe::DesignWayLines(THatWay& Way, int32_t& Start, bool Medium)
{
  const bool given = Start != -1;
  if (!given)
    Start = Largest(*this);
  int32_t b = Start;
  int32_t k = 0;
  for (int32_t line : Way.Lines) {
    if (IsLineMediumPressure(line) != Medium)
      continue;
    if (k > 0 || !given)
      b = SelectRiserSize(b, GetLinePressure(line), LineRisesOver1m(line), GetLineFlow(line), GetLineLength(line),
                          Smallest(*this));
    if (k == 0)
      Start = b;
    if (b == -1)
      return false;
    if (GetLineDiameterIndex(line) < b) {
      SetLineSizeUnlocked(line, b);
      MarkLineDesigned(line);
    }
    ++k;
  }
  return true;
}

bool TPipe::RaiseWayStep(THatWay& Way, int32_t& Position)
{
  const int32_t count = Way.GetLineCount();
  if (count == 0)
    return false;
  Position = std::clamp(Position, 0, count - 1);
  const int32_t largest = Largest(*this);
  bool made = false;
  const int32_t n = Way.Lines[Position];
  if (IsLineMediumPressure(n)) {
    // Moving past a medium-pressure line raises nothing yet; the callers'
    // step bound keeps a way of such lines from turning for ever.
    Position = (Position + 1) % count;
    made = true;
  } else {
    const int32_t a = GetLineDiameterIndex(n);
    for (int32_t q = Position + 1; q < count && !made; ++q) {
      const int32_t r = Way.Lines[q];
      const int32_t d = GetLineDiameterIndex(r);
      if (!IsLineLocked(r) && d < a && d + 1 <= largest) {
        SetLineSizeUnlocked(r, d + 1);
        Position = q;
        made = true;
      }
    }
    if (!made) {
      int32_t b = -1;
      for (int32_t q = 0; q < count && b < 0; ++q)
        if (!IsLineMediumPressure(Way.Lines[q]))
          b = q;
      if (b >= 0) {
        const int32_t r = Way.Lines[b];
        if (!IsLineLocked(r) && GetLineDiameterIndex(r) + 1 <= largest) {
          SetLineSizeUnlocked(r, GetLineDiameterIndex(r) + 1);
          made = true;
        } else if (b != Position) {
          made = true; // nothing raised, but the next step searches from b
        }
        Position = b;
      }
    }
  }
  const bool exhausted = std::none_of(Way.Lines.begin(), Way.Lines.end(), [&](int32_t l) {
    return GetLineDiameterIndex(l) < largest && !IsLineLocked(l) && !IsLineMediumPressure(l);
  });
  return made && !exhausted;
}

void TPipe::AutoDesign()
{
  // Without the calculation there are no ways to size: the reset to the
  // smallest sizes must not happen.
  if (!CalcEnabled)
    return;
  BeforeChangeHook::Call();
  Recalculate(false, false);
  std::vector<THatWay*> order;
  for (auto& w : Ways)
    if (!w->SideBuilding)
      order.push_back(w.get());
  for (auto& w : Ways)
    if (w->SideBuilding)
      order.push_back(w.get());

  const TSizeSnapshot before(*this);
  try {
    for (auto& p : Paths)
      if (!p->DesignLock)
        SetPathSize(*p, p->AdditionStart && !p->InConsumptionSubtree ? 2 : 0);
    ComputeLoads();

    auto limitOf = [this](const THatWay& W) {
      double limit = W.SideBuilding ? SideBuildingLimit : RiserLimit(*this) - RiserLimitMargin;
      if (GetLineDomesticVane(W.GetLastLine()))
        limit -= DomesticLimitCut;
      return limit;
    };

    for (THatWay* w : order) {
      if (w->Kind != 1)
        continue;
      const double limit = limitOf(*w);
      int32_t start = -1;
      DesignWayLines(*w, start, true);
      start = -1;
      if (!DesignWayLines(*w, start, false))
        throw OXException(QStringLiteral("Verilen kriterlerle tasarlama yapılamadı. En yüksek hat seçeneğini yükseltin."));
      ComputeLoads();
      double loss = WayLoss(*w);
      if (loss >= limit && loss != 0) {
        int32_t position = 0;
        bool made = true;
        for (int32_t steps = StepBound(*w); made && loss > limit && steps > 0; --steps) {
          made = RaiseWayStep(*w, position);
          ComputeLoads();
          loss = WayLoss(*w);
        }
        if (loss > limit)
          throw OXException(QStringLiteral("Devre kayıp limiti (") + FloatToStr(limit) +
                            QStringLiteral(") zorunlu olarak aşılıyor.Tasarlamaya devam edilmeyecek."));
      }
    }

    const int32_t smallest = Smallest(*this);
    for (THatWay* w : order) {
      if (w->Kind != 1 || w->GetLineCount() <= 1)
        continue;
      const double limit = limitOf(*w);
      const int32_t m = w->GetLastLine();
      for (int32_t d = GetLineDiameterIndex(m); d > smallest;) {
        --d;
        SetLineSizeUnlocked(m, d);
        const double loss = WayLoss(*w);
        const double v = GetLineVelocity(m);
        if (loss > limit || v >= INetwork::LowPressureVelocityLimit || v < 0) {
          SetLineSizeUnlocked(m, d + 1);
          break;
        }
      }
    }
    InUnitDesign();
  } catch (...) {
    before.Restore();
    ComputeLoads();
    throw;
  }
}

// ---------------------------------------------------------------------------
// In-unit ways
// ---------------------------------------------------------------------------

void TPipe::InUnitDesign()
{
  for (auto& w : Ways) {
    if (w->Kind != 2 || w->Lines.empty())
      continue;
    SizeInUnitWay(*w);
    double loss = WayLoss(*w);
    int32_t position = 0;
    for (int32_t steps = StepBound(*w); loss > InUnitLossLimit && steps > 0; --steps) {
      const bool made = RaiseWayStep(*w, position);
      loss = WayLoss(*w);
      if (!made)
        break;
    }
  }
  LowerInUnitWays();
}

void TPipe::SizeInUnitWay(THatWay& Way)
{
  for (size_t k = 0; k < Way.Lines.size(); ++k) {
    const int32_t n = Way.Lines[k];
    const double q = GetLineFlow(n);
    int32_t c = 0;
    if (IsLineCopper(n)) {
      c = q >= 18 ? 7 : q >= 10 ? 6 : q >= 4.5 ? 4 : q >= 3.5 ? 2 : q > 1.7 ? 1 : 0;
    } else {
      c = q >= 18 ? 4 : q >= 10 ? 3 : q >= 5 ? 2 : q > 1.7 ? 1 : 0;
      if (!IsLineMeterFed(n))
        c = std::max(c, Smallest(*this));
    }
    if (GetLineDiameterIndex(n) < c)
      SetLineSizeUnlocked(n, c);
    for (size_t j = 0; j < k; ++j)
      if (GetLineDiameterIndex(Way.Lines[j]) < c)
        SetLineSizeUnlocked(Way.Lines[j], c);
  }
}

void TPipe::LowerInUnitWays()
{
  const bool addition = Project && Project->IsAdditionProject();
  for (auto& w : Ways) {
    if (w->Kind != 2 || w->Lines.empty())
      continue;
    if (!addition)
      GetLossBeforeLine(w->Lines.front());
    if (WayLoss(*w) < InUnitLossLimit && TryLowerLastLine(*w) && WayLoss(*w) > InUnitLossLimit)
      RaiseLastLine(*w);
  }
}

bool TPipe::TryLowerLastLine(THatWay& Way)
{
  const int32_t m = Way.GetLastLine();
  if (m < 0 || IsLineMediumPressure(m) || IsLineCopper(m) || IsLineLocked(m))
    return false;
  int32_t lowest = -1;
  switch (GetLineApplianceClass(m)) {
  case 4:
  case 5:
    lowest = 0;
    break;
  case 2:
  case 3:
  case 6:
    lowest = 1;
    break;
  case 1:
    lowest = 2;
    break;
  default:
    return false;
  }
  const int32_t b = GetLineDiameterIndex(m);
  if (b <= lowest)
    return false;
  const double v = SteelPipeVelocity(b - 1, GetLineFlow(m));
  if (v >= INetwork::LowPressureVelocityLimit || v < 0)
    return false;
  SetLineSizeUnlocked(m, b - 1);
  return true;
}

void TPipe::RaiseLastLine(THatWay& Way)
{
  const int32_t m = Way.GetLastLine();
  if (m >= 0)
    SetLineSizeUnlocked(m, GetLineDiameterIndex(m) + 1);
}

// ---------------------------------------------------------------------------
// Design locks and the design from a selected segment
// ---------------------------------------------------------------------------

void TPipe::LockUpToSelection()
{
  TPipePath* selected = GetSelectedPath();
  TPipePath* top = RootKnot ? FindPathStartingAt(RootKnot) : nullptr;
  if (!selected || !top)
    return;
  for (TPipePath* s : SubtreeOf(top, [selected](TPipePath* S) { return S != selected; }))
    s->DesignLock = true;
}

void TPipe::ClearDesignLocks()
{
  for (auto& p : Paths)
    p->DesignLock = false;
}

void TPipe::DesignFromSelection()
{
  TPipePath* selected = GetSelectedPath();
  if (!selected)
    return;
  LockUpToSelection();
  // The locks belong to this one design: a refused design leaves none
  // behind for the next selection to add to.
  struct TUnlock {
    TPipe* Net;
    ~TUnlock() { Net->ClearDesignLocks(); }
  } unlock{this};
  if (selected->FedByCounter || selected->EndsAtCounter())
    InUnitDesign();
  else
    AutoDesign();
}
