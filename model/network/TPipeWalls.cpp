// What the calculation pass asks of the storey plans: the walls a segment
// crosses (building and unit entries, wall crossings) and whether it runs
// along walls (the exposed marks).
//
// Each query goes through a grid of the plan's walls, built once per
// recalculation (per call of the pass step outside one), so a segment tests
// only the walls near it; each wall's ends and box lie in the grid's own
// array, and a box test comes before any exact one.

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "cad/foundation/FetchAhead.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRIntersect.h"
#include "model/devices/TPipeFittings.h"
#include "cad/foundation/TClassCast.h"
#include "model/network/TPipe.h"
#include "model/network/TPipeLookups.h"
#include "model/plan/IPlanProject.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetRegion.h"
#include "project/IPlan.h"
#include "project/TKatInfo.h"

namespace {

/// A wall as the queries read it, beside the others in one array: its axis
/// ends, its box (as SegmentsIntersect works it out) and what the queries
/// ask of it, taken once when the grid is made.
struct TGridWall {
  TDoublePoint A, B;
  double MinX, MinY, MaxX, MaxY;
  TNetPath* Path;
  /// SamePoint(A, B).
  bool ZeroLength;
  /// A straight normal wall.
  bool StraightNormal;
  /// Its box is finite and within 1e9 of the origin: a box test may reject
  /// it for a distance.
  bool Bounded;
};

/// The walls of one plan in grid cells; a wall sits in every cell its
/// bounds (grown by half its thickness) cover.
class TWallGrid {
public:
  explicit TWallGrid(const TNet& Plan) : NoStructs(Plan.Structs.empty())
  {
    bool grown = true;
    for (const auto& p : Plan.Paths) {
      TNetPath* w = p.get();
      TGridWall g{w->StartPoint(), w->EndPoint(), 0, 0, 0, 0, w, false, false, false};
      g.MinX = std::min(g.A.X, g.B.X);
      g.MinY = std::min(g.A.Y, g.B.Y);
      g.MaxX = std::max(g.A.X, g.B.X);
      g.MaxY = std::max(g.A.Y, g.B.Y);
      g.ZeroLength = SamePoint(g.A, g.B);
      g.StraightNormal = w->WallType == wtNormal && !w->IsArc;
      g.Bounded = std::abs(g.MinX) <= 1e9 && std::abs(g.MinY) <= 1e9 && std::abs(g.MaxX) <= 1e9 &&
                  std::abs(g.MaxY) <= 1e9;
      grown = grown && w->GetThickness() >= 0;
      Walls.push_back(g);
      All.push_back(static_cast<uint32_t>(All.size()));
    }
    // With few walls a box test per wall costs less than finding the cells
    // of a query. A wall's cells cover its box only when its thickness does
    // not shrink it.
    Few = Walls.size() <= 16 && grown;
    if (Walls.empty())
      return;
    Masked = Walls.size() <= 64;
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (const TGridWall& g : Walls) {
      for (const TDoublePoint& p : {g.A, g.B}) {
        minX = std::min(minX, p.X);
        minY = std::min(minY, p.Y);
        maxX = std::max(maxX, p.X);
        maxY = std::max(maxY, p.Y);
      }
      MaxHalfThickness = std::max(MaxHalfThickness, g.Path->GetThickness() / 2);
      AnyStraightNormal = AnyStraightNormal || g.StraightNormal;
      NormalsBounded = NormalsBounded && (g.Bounded || !g.StraightNormal);
    }
    // About one wall per cell along each side of the plan's bounds.
    const double side = std::max(maxX - minX, maxY - minY);
    Cell = std::max(side / std::max(1.0, std::sqrt(static_cast<double>(Walls.size()))), 1.0);
    for (uint32_t i = 0; i < Walls.size(); ++i) {
      const TGridWall& g = Walls[i];
      const double m = g.Path->GetThickness() / 2;
      // A wall over more cells than the grid is worth is listed apart and
      // answered to every query.
      const uint64_t bit = Masked ? uint64_t{1} << i : 0;
      if (!ForCells(g.MinX - m, g.MinY - m, g.MaxX + m, g.MaxY + m, [&](int64_t Key) {
            TCell& cell = Cells[Key];
            cell.Index.push_back(i);
            cell.Mask |= bit;
          })) {
        Large.push_back(i);
        LargeMask |= bit;
      }
    }
  }

  /// The numbers of the walls whose cells meet the box, in wall order
  /// (valid until the next call: the list's buffers are kept between calls).
  std::span<const uint32_t> Near(double X1, double Y1, double X2, double Y2) const
  {
    if (Walls.empty())
      return All;
    if (Masked) {
      // The walls met as bits by wall number: read upwards, they are in
      // wall order and each once.
      const TCell* one = nullptr;
      size_t met = 0;
      uint64_t mask = LargeMask;
      const bool whole = !ForCells(X1, Y1, X2, Y2, [&](int64_t Key) {
        if (const auto it = Cells.find(Key); it != Cells.end()) {
          one = &it->second;
          ++met;
          mask |= one->Mask;
        }
      });
      if (whole)
        return All;
      // The walls of one cell alone are in wall order already.
      if (Large.empty() && met <= 1)
        return one ? std::span<const uint32_t>(one->Index) : std::span<const uint32_t>();
      fHits.clear();
      for (; mask; mask &= mask - 1)
        fHits.push_back(static_cast<uint32_t>(std::countr_zero(mask)));
      return fHits;
    }
    fMet.clear();
    const bool whole = !ForCells(X1, Y1, X2, Y2, [&](int64_t Key) {
      if (const auto it = Cells.find(Key); it != Cells.end())
        fMet.push_back(&it->second);
    });
    if (whole)
      return All;
    // The walls of one cell alone are in wall order already.
    if (Large.empty() && fMet.size() <= 1)
      return fMet.empty() ? std::span<const uint32_t>() : std::span<const uint32_t>(fMet.front()->Index);
    std::vector<uint32_t>& hits = fHits;
    hits.clear();
    for (const TCell* cell : fMet)
      hits.insert(hits.end(), cell->Index.begin(), cell->Index.end());
    hits.insert(hits.end(), Large.begin(), Large.end());
    std::sort(hits.begin(), hits.end());
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
    return hits;
  }

  /// A box grown for FartherThan: what P must lie beyond.
  struct TGrownBox {
    double MinX, MinY, MaxX, MaxY;
  };
  /// The boxes of the straight normal walls, in wall order, each grown by
  /// G as FartherThan grows it (kept for the last G asked).
  const std::vector<TGrownBox>& NormalsGrownBy(double G) const
  {
    if (!fGrownMade || std::bit_cast<uint64_t>(G) != std::bit_cast<uint64_t>(fGrownBy)) {
      fGrown.clear();
      for (const TGridWall& w : Walls)
        if (w.StraightNormal)
          fGrown.push_back(TGrownBox{w.MinX - G, w.MinY - G, w.MaxX + G, w.MaxY + G});
      fGrownBy = G;
      fGrownMade = true;
    }
    return fGrown;
  }

  /// The walls whose box meets the box, as SegmentsIntersect tests it, a
  /// superset of those the segment crosses: with Few every wall, else those
  /// of the cells met (a wall's cells cover its box grown by a thickness of
  /// 0 or more).
  std::span<const uint32_t> Crossable(double X1, double Y1, double X2, double Y2) const
  {
    return Few ? std::span<const uint32_t>(All) : Near(X1, Y1, X2, Y2);
  }

  std::vector<TGridWall> Walls;
  /// Every wall's number, in wall order.
  std::vector<uint32_t> All;
  double MaxHalfThickness = 0;
  /// Some wall is a straight normal wall.
  bool AnyStraightNormal = false;
  /// The plan has no column or beam.
  bool NoStructs;
  /// Every straight normal wall is Bounded.
  bool NormalsBounded = true;
  /// At most 16 walls, none with a negative thickness: the crossings test
  /// every wall's box instead of finding cells.
  bool Few = false;

private:
  /// Calls Visit with the key of every cell of the box; false (visiting
  /// nothing) when the box covers more cells than there are walls.
  template <class F>
  bool ForCells(double X1, double Y1, double X2, double Y2, F&& Visit) const
  {
    if (!std::isfinite(X1) || !std::isfinite(Y1) || !std::isfinite(X2) || !std::isfinite(Y2))
      return false;
    const double cx1 = std::floor(X1 / Cell), cy1 = std::floor(Y1 / Cell);
    const double cx2 = std::floor(X2 / Cell), cy2 = std::floor(Y2 / Cell);
    if ((cx2 - cx1 + 1) * (cy2 - cy1 + 1) > static_cast<double>(Walls.size()) + 4 || std::abs(cx1) > 1e9 ||
        std::abs(cy1) > 1e9 || std::abs(cx2) > 1e9 || std::abs(cy2) > 1e9)
      return false;
    for (auto x = static_cast<int64_t>(cx1); x <= static_cast<int64_t>(cx2); ++x)
      for (auto y = static_cast<int64_t>(cy1); y <= static_cast<int64_t>(cy2); ++y)
        Visit(x * 4000000007LL + y);
    return true;
  }

  /// The walls in a cell by number, in wall order; with Masked as bits too.
  struct TCell {
    std::vector<uint32_t> Index;
    uint64_t Mask = 0;
  };
  /// The plan has at most 64 walls: cells and Large carry them as bits.
  bool Masked = false;
  uint64_t LargeMask = 0;
  double Cell = 1;
  std::unordered_map<int64_t, TCell> Cells;
  mutable std::vector<const TCell*> fMet;
  /// The walls in no cell (see the constructor), in wall order.
  std::vector<uint32_t> Large;
  mutable std::vector<uint32_t> fHits;
  mutable std::vector<TGrownBox> fGrown;
  mutable double fGrownBy = 0;
  mutable bool fGrownMade = false;
};

} // namespace

/// Answers of the wall steps kept from one recalculation to the next, by
/// list position: whether the segment crosses no wall of its plans (the
/// entries and the wall crossings) and whether it runs along walls (the
/// exposed marks). Each answer reads only the segment's plan ends, its
/// plans and their walls, so it is kept with the ends and the plans as
/// keys (a segment on more than two plans keeps none); every answer goes
/// when a project plan's walls (ends, kind, thickness, arc, order), its
/// having columns or beams, or the list of plans differ from the last
/// recalculation's. An answer that read a column or beam on any of the
/// segment's plans is not kept.
class TKeptWallAnswers {
public:
  /// A segment's keys: its plan ends and its plans (nullptr past the last).
  struct TKey {
    double AX, AY, BX, BY;
    const TNet* Plans[2];
  };
  static_assert(sizeof(TKey) == 6 * 8, "keys compared as bytes have no padding");
  /// A segment's answer bits (none set: nothing known).
  enum : uint8_t { kAlong = 1, kNotAlong = 2, kAlongBits = 3, kNone = 4, kCrosses = 8, kNoneBits = 12 };

  /// At the start of a recalculation: the project's plans now, each with
  /// its walls; the answers go unless all are as they were.
  void Begin(const TPipe& Net)
  {
    fNow.clear();
    if (Net.Project)
      for (IPlan* p : Net.Project->ProjectPlans())
        if (TNet* plan = ClassCast<TNet>(p)) {
          TPlanKey key{plan, plan->Structs.empty(), {}};
          for (const auto& w : plan->Paths)
            key.Walls.push_back(TWallKey{w->StartPoint(), w->EndPoint(), w->GetThickness(), w->WallType, w->IsArc != 0});
          fNow.push_back(std::move(key));
        }
    if (!SamePlans(fNow, fPlans)) {
      Keys.clear();
      Answers.clear();
      std::swap(fNow, fPlans);
    }
    fChecked.clear();
  }

  /// Holds a place for each of Count segments (a new place knows nothing).
  void Fit(size_t Count)
  {
    if (Keys.size() != Count) {
      Keys.resize(Count, TKey{0, 0, 0, 0, {nullptr, nullptr}});
      Answers.resize(Count, 0);
    }
    if (fChecked.size() != Count)
      fChecked.assign(Count, 0);
  }

  /// The answer bits of the segment at Index (below the count Fit holds),
  /// Forward as its direction, from A to B on Plans, cleared when its keys
  /// differ; nullptr on more than two plans. The position counts as checked
  /// for Forward until the recalculation ends.
  uint8_t* Of(size_t Index, bool Forward, const TDoublePoint& A, const TDoublePoint& B, std::span<TNet* const> Plans)
  {
    if (Plans.size() > 2)
      return nullptr;
    const TKey key{A.X, A.Y, B.X, B.Y, {Plans.empty() ? nullptr : Plans[0], Plans.size() > 1 ? Plans[1] : nullptr}};
    // The same bits: a NaN, -0 and 0 told apart.
    if (std::memcmp(&Keys[Index], &key, sizeof key) != 0) {
      Keys[Index] = key;
      Answers[Index] = 0;
    }
    fChecked[Index] = Forward ? 1 : 2;
    return &Answers[Index];
  }
  /// The answer bits of the segment at Index (below the count Fit holds)
  /// when Of checked its keys in this recalculation for the direction
  /// Forward, else nullptr (its ends and plans do not change while the
  /// recalculation runs).
  uint8_t* Checked(size_t Index, bool Forward) { return fChecked[Index] == (Forward ? 1 : 2) ? &Answers[Index] : nullptr; }

  std::vector<TKey> Keys;
  std::vector<uint8_t> Answers;

private:
  struct TWallKey {
    TDoublePoint A, B;
    double Thickness;
    uint8_t Kind;
    bool Arc;
  };
  struct TPlanKey {
    const TNet* Plan;
    bool NoStructs;
    std::vector<TWallKey> Walls;
  };
  /// The same bits (a NaN, -0 and 0 told apart).
  static bool Same(double A, double B) { return std::bit_cast<uint64_t>(A) == std::bit_cast<uint64_t>(B); }
  static bool SameBits(const TDoublePoint& A, const TDoublePoint& B)
  {
    return Same(A.X, B.X) && Same(A.Y, B.Y) && Same(A.Z, B.Z);
  }
  static bool SamePlans(const std::vector<TPlanKey>& A, const std::vector<TPlanKey>& B)
  {
    return std::equal(A.begin(), A.end(), B.begin(), B.end(), [](const TPlanKey& a, const TPlanKey& b) {
      return a.Plan == b.Plan && a.NoStructs == b.NoStructs &&
             std::equal(a.Walls.begin(), a.Walls.end(), b.Walls.begin(), b.Walls.end(),
                        [](const TWallKey& x, const TWallKey& y) {
                          return SameBits(x.A, y.A) && SameBits(x.B, y.B) && Same(x.Thickness, y.Thickness) &&
                                 x.Kind == y.Kind && x.Arc == y.Arc;
                        });
    });
  }

  std::vector<TPlanKey> fPlans;
  std::vector<TPlanKey> fNow;
  /// Per list position: 1 or 2 when Of checked its keys in this
  /// recalculation going forward or back, else 0.
  std::vector<uint8_t> fChecked;
};

/// The wall grids of the plans a recalculation asks about, made on first
/// use; inside a recalculation kept until the knot index goes (a plan's
/// walls, columns and beams do not change while the pass runs).
class TPlanWalls {
public:
  /// The network's kept answers, inside a recalculation (else nullptr).
  TKeptWallAnswers* Kept = nullptr;

  const TWallGrid& Of(const TNet* Plan)
  {
    // Segments in a row mostly ask the same plan.
    if (Plan == fLastPlan && fLast)
      return *fLast;
    auto it = Grids.find(Plan);
    if (it == Grids.end())
      it = Grids.emplace(Plan, std::make_unique<TWallGrid>(*Plan)).first;
    fLastPlan = Plan;
    fLast = it->second.get();
    return *fLast;
  }

  /// The walls whose axis the plan segment A-B meets, in wall order (valid
  /// until the next call: the list's buffer is kept between calls).
  const std::vector<TNetPath*>& Crossed(const TNet* Plan, const TDoublePoint& A, const TDoublePoint& B)
  {
    fCrossed.clear();
    const TWallGrid& grid = Of(Plan);
    // SegmentsIntersect's box test first, on the kept boxes.
    const double x1 = std::min(A.X, B.X), y1 = std::min(A.Y, B.Y);
    const double x2 = std::max(A.X, B.X), y2 = std::max(A.Y, B.Y);
    for (const uint32_t i : grid.Crossable(x1, y1, x2, y2)) {
      const TGridWall& w = grid.Walls[i];
      if (x2 >= w.MinX && w.MaxX >= x1 && y2 >= w.MinY && w.MaxY >= y1 && !w.ZeroLength &&
          SegmentsIntersect(A, B, w.A, w.B))
        fCrossed.push_back(w.Path);
    }
    return fCrossed;
  }

  /// The segment at Index of a list of Count segments crosses no wall of
  /// its plans (None) or may cross some: noted by the steps that ask about
  /// single segments, read by the wall crossings (the grids of a
  /// recalculation, whose segments and walls stand while they are kept).
  void NoteCrossesNone(int32_t Index, size_t Count, bool None)
  {
    if (Index < 0 || static_cast<size_t>(Index) >= Count)
      return;
    if (fCrossesNone.size() != Count)
      fCrossesNone.assign(Count, 0);
    fCrossesNone[static_cast<size_t>(Index)] = None ? 1 : 0;
  }
  /// Noted for the segment at Index of Count segments: it crosses no wall.
  bool CrossesNone(size_t Index, size_t Count) const
  {
    return fCrossesNone.size() == Count && Index < Count && fCrossesNone[Index] != 0;
  }

private:
  std::unordered_map<const TNet*, std::unique_ptr<TWallGrid>> Grids;
  const TNet* fLastPlan = nullptr;
  const TWallGrid* fLast = nullptr;
  std::vector<TNetPath*> fCrossed;
  std::vector<uint8_t> fCrossesNone;
};

namespace {

/// The wall grids of a pass step: the recalculation's (made on first use,
/// with the network's kept answers checked against the plans) inside one,
/// else Local.
TPlanWalls& StepWalls(std::shared_ptr<TPlanWalls>& Kept, bool InScope, TPlanWalls& Local,
                      std::shared_ptr<TKeptWallAnswers>& Answers, const TPipe& Net)
{
  if (!InScope)
    return Local;
  if (!Kept) {
    Kept = std::make_shared<TPlanWalls>();
    if (!Answers)
      Answers = std::make_shared<TKeptWallAnswers>();
    Answers->Begin(Net);
    Kept->Kept = Answers.get();
  }
  return *Kept;
}

/// The plan positions of a segment's start and end knots (DoublePoint's,
/// made in place).
TDoublePoint StartOf(const TPipePath* S) { return {S->GetStartKnot()->X, S->GetStartKnot()->Y, 0}; }
TDoublePoint EndOf(const TPipePath* S) { return {S->GetEndKnot()->X, S->GetEndKnot()->Y, 0}; }

/// The entry wall among the crossed walls of the segment's plans (in storey
/// and wall order): the first outside wall, else the last wall crossed.
TNetPath* EntryWall(std::span<TNet* const> Plans, TPlanWalls& Walls, const TPipePath* S)
{
  TNetPath* last = nullptr;
  for (TNet* plan : Plans)
    for (TNetPath* w : Walls.Crossed(plan, StartOf(S), EndOf(S))) {
      if (w->IsOutsideWall())
        return w;
      last = w;
    }
  return last;
}

/// The unit (flat or shop, Kinds) of Plan that holds P; nullptr when none.
TNetRegion* UnitAt(TNet* Plan, const TDoublePoint& P)
{
  if (!Plan)
    return nullptr;
  std::vector<IPlanRegion*> units = Plan->PlanUnits();
  return ClassCast<TNetRegion>(Plan->GetRegionAt(P, &units));
}

/// The top of the storey band of Plan (its own top without a storey).
double TopOf(const TNet* Plan)
{
  if (const TKatInfo* kat = Plan->Kat())
    return kat->TopLevel();
  return Plan->TopElevation();
}

/// Whether P and the wall's box are finite and within 1e9 of the origin,
/// where a box test may tell a distance (see FartherThan).
bool Boxable(const TGridWall& W, const TDoublePoint& P)
{
  return W.Bounded && std::abs(P.X) <= 1e9 && std::abs(P.Y) <= 1e9;
}

/// For a Boxable wall and P: whether a box test tells that
/// DistanceToSegment from P to the wall is above R: P lies more than R + 4
/// outside the wall's box (the foot counts as on the wall up to 3 outside
/// its box, 1 is left for rounding).
bool FartherThan(const TGridWall& W, const TDoublePoint& P, double R)
{
  const double g = R + 4;
  return P.X < W.MinX - g || P.X > W.MaxX + g || P.Y < W.MinY - g || P.Y > W.MaxY + g;
}

/// The distance from the plan entry P to the nearest straight normal wall's
/// face among the grid's walls; false when there is no such wall within
/// Reach of P.
bool NearestFaceDistance(const TWallGrid& Grid, const TDoublePoint& P, double Reach, double& Face)
{
  if (!Grid.AnyStraightNormal)
    return false;
  const double r = Reach + Grid.MaxHalfThickness;
  // A wall the box test rejects is farther than r: it is never the answer
  // and never ties with it. With few walls, when every wall is rejected the
  // cells need not be asked.
  if (Grid.Few && Grid.NormalsBounded && std::abs(P.X) <= 1e9 && std::abs(P.Y) <= 1e9) {
    // FartherThan(w, P, r) for every straight normal wall w, on boxes grown
    // once per grid.
    const std::vector<TWallGrid::TGrownBox>& grown = Grid.NormalsGrownBy(r + 4);
    if (std::all_of(grown.begin(), grown.end(), [&](const TWallGrid::TGrownBox& g) {
          return P.X < g.MinX || P.X > g.MaxX || P.Y < g.MinY || P.Y > g.MaxY;
        }))
      return false;
  }
  const TGridWall* best = nullptr;
  double bestD = 0;
  for (const uint32_t i : Grid.Near(P.X - r, P.Y - r, P.X + r, P.Y + r)) {
    const TGridWall& w = Grid.Walls[i];
    if (!w.StraightNormal || (Boxable(w, P) && FartherThan(w, P, r)))
      continue;
    const double d = DistanceToSegment(w.A, w.B, P);
    if (!best || d < bestD) {
      best = &w;
      bestD = d;
    }
  }
  if (!best || bestD > r)
    return false;
  Face = bestD - best->Path->GetThickness() / 2;
  return true;
}

} // namespace

std::vector<TNet*> TPipe::PlansOfPath(const TPipePath* S) const
{
  const std::span<TNet* const> plans = Lookups().PlansOf(*this, S);
  return {plans.begin(), plans.end()};
}

TNetPath* TPipe::EntryWallOf(const TPipePath* S, TPlanWalls& Walls, int32_t At)
{
  TLookups& l = Lookups();
  const int32_t at = !l.InScope() ? -1 : At >= 0 ? At : l.PathHints.IndexIn(Paths, S);
  const std::span<TNet* const> plans = at >= 0 ? l.PlansAt(*this, static_cast<size_t>(at)) : l.PlansOf(*this, S);
  // A segment kept as crossing no wall is not asked again.
  uint8_t* kept = nullptr;
  if (at >= 0 && Walls.Kept && S->Knot1 && S->Knot2) {
    Walls.Kept->Fit(Paths.size());
    kept = Walls.Kept->Of(static_cast<size_t>(at), S->Direction == 1, StartOf(S), EndOf(S), plans);
  }
  TNetPath* w = nullptr;
  if (!kept || (*kept & TKeptWallAnswers::kNoneBits) != TKeptWallAnswers::kNone) {
    w = EntryWall(plans, Walls, S);
    if (kept)
      *kept = (*kept & TKeptWallAnswers::kAlongBits) | (w ? TKeptWallAnswers::kCrosses : TKeptWallAnswers::kNone);
  }
  Walls.NoteCrossesNone(at, Paths.size(), !w);
  return w;
}

void TPipe::MarkBuildingEntry(TPipePath* R, std::vector<uint8_t>* Inside)
{
  if (Inside)
    Inside->clear();
  if (!R)
    return;
  TPlanWalls local;
  TPlanWalls& walls = StepWalls(Lookups().WallGrids, Lookups().InScope(), local, fKeptWalls, *this);
  std::vector<TPipePath*> entries;
  // At: s's list index when known, else -1.
  auto descend = [&](TPipePath* s, int32_t At) {
    s->BuildingEntry = s->InsideBuilding = false;
    if (s->SideBuildingOnly)
      return false;
    TNetPath* w = EntryWallOf(s, walls, At);
    if (!w || s->Buried || (w->Exterior != 0) == (w->GardenWall != 0))
      return true;
    const TDoublePoint a = StartOf(s);
    const TDoublePoint b = EndOf(s);
    TDoublePoint x = a;
    if (!w->IntersectAxis(a, b, x))
      return true;
    s->EntryDistance = PointDistance(a, x, true);
    s->EntryValuesSet = true;
    s->BuildingEntry = true;
    // The room behind the entry: the one 2512 units back from the start along
    // the segment's line, else the first room the segment touches.
    TNet* plan = w->Plan;
    IPlanRegion* room = nullptr;
    if (plan) {
      if (!SamePoint(a, b))
        room = plan->GetRegionAt(PointAlong(a, b, true, -2512), nullptr);
      for (size_t i = 0; !room && i < plan->Rooms.size(); ++i) {
        TNetRegion* r = plan->Rooms[i].get();
        if (std::any_of(r->Paths.begin(), r->Paths.end(), [&](const TNetPath* p) { return p->IntersectsSegment(a, b); }))
          room = r;
      }
    }
    s->EntryRoom = room;
    entries.push_back(s);
    return false;
  };
  // While the calculation pass keeps the load passes' tree order (Downstream
  // a tree that stands), the walk and the subtrees below the entries are
  // slices of it, in the same order.
  const TLookups& l = Lookups();
  const auto at = l.TreeStands && l.TreeKept && l.TreeOrder.size() == Paths.size()
                      ? std::find(l.TreeOrder.begin(), l.TreeOrder.end(), R)
                      : l.TreeOrder.end();
  if (at == l.TreeOrder.end()) {
    TLookups::StackWalk(*this, R, [&descend](TPipePath* s) { return descend(s, -1); });
    for (TPipePath* e : entries)
      TLookups::ForEachBelow(*this, e, [](TPipePath* s) { s->InsideBuilding = true; });
    return;
  }
  // Each position's list index, as the order was made (its segment checked).
  const bool listed = l.TreeList.size() == l.TreeOrder.size();
  const auto& end = l.TreeEnd;
  const auto first = static_cast<size_t>(at - l.TreeOrder.begin());
  if (Inside)
    Inside->assign(static_cast<size_t>(end[first]) - first, 0);
  for (auto i = first, last = static_cast<size_t>(end[i]); i < last;) {
    const size_t found = entries.size();
    TPipePath* s = l.TreeOrder[i];
    const int32_t index = listed ? l.TreeList[i] : -1;
    if (descend(s, index >= 0 && static_cast<size_t>(index) < Paths.size() && Paths[static_cast<size_t>(index)].get() == s
                       ? index
                       : -1)) {
      ++i;
      continue;
    }
    if (entries.size() != found) {
      if (Inside)
        std::fill(Inside->begin() + static_cast<ptrdiff_t>(i + 1 - first),
                  Inside->begin() + static_cast<ptrdiff_t>(static_cast<size_t>(end[i]) - first), uint8_t{1});
      else
        for (size_t j = i + 1; j < static_cast<size_t>(end[i]); ++j)
          l.TreeOrder[j]->InsideBuilding = true;
    }
    i = static_cast<size_t>(end[i]);
  }
}

void TPipe::MarkUnitEntries()
{
  MeterUnits.clear();
  TPlanWalls local;
  TLookups& l = Lookups();
  TPlanWalls& walls = StepWalls(l.WallGrids, l.InScope(), local, fKeptWalls, *this);
  TLookups::TPartClasses classes;
  // A segment's plans are the project's: without a unit on any of them the
  // entry wall finds none, and only the check between storeys is left.
  bool planUnits = false;
  if (Project)
    for (IPlan* p : Project->ProjectPlans())
      if (const TNet* plan = ClassCast<TNet>(p); plan && !plan->Units.empty())
        planUnits = true;
  // Whether the segment S of Meter's walk, Before millimetres after the
  // start of the meter's first segment, enters the meter's unit (the walk
  // ends there).
  auto enters = [&](TCounter* Meter, TPipePath* s, double before) {
    s->UnitEntryVisited = true;
    double part = -1;
    TNetRegion* unit = nullptr;
    // The segment's ends in the plan are read only where they are asked.
    if (TNetPath* w = planUnits ? EntryWallOf(s, walls) : nullptr; w && !w->Free) {
      const TDoublePoint a = StartOf(s);
      const TDoublePoint b = EndOf(s);
      TDoublePoint x = a;
      if (w->IntersectAxis(a, b, x)) {
        // The segment's plans, asked again only where it crosses a wall.
        for (TNet* plan : l.PlansOf(*this, s)) {
          unit = UnitAt(plan, b);
          if (unit && (unit->UnitKind == ukFlat || unit->UnitKind == ukShop))
            break;
          unit = nullptr;
        }
        if (unit)
          part = PointDistance(x, a, true) * MapScale;
      }
    }
    // Between storeys (a level segment stays on one).
    if (!unit && s->GetStartKnot()->Z != s->GetEndKnot()->Z) {
      TNet* low = PlanAtElevation(s->GetStartKnot()->Z, false);
      TNet* high = PlanAtElevation(s->GetEndKnot()->Z, false);
      if (low && high && low != high) {
        unit = UnitAt(high, EndOf(s));
        if (unit && unit->UnitKind != ukCommon) {
          s->EntryValuesSet = true;
          s->StoreyHeight = TopOf(low) - s->GetStartKnot()->Z;
          part = s->StoreyHeight * MapScale;
        } else {
          unit = nullptr;
        }
      }
    }
    if (!unit)
      return false;
    s->EntryValuesSet = true;
    s->UnitRegion = unit;
    s->UnitEntry = true;
    s->UnitEntryDistance = before + part;
    s->UnitRemainder = s->GetLength() - part;
    MeterUnits[Meter] = unit;
    return true;
  };
  // The meters the pass noted by list position: no other part is read.
  // The meters in list order, each output knot asked for as its meter is
  // read; then each meter's first segment, the knots on their way by then.
  std::vector<TLookups::TUnitEntryWalk>& walks = l.UnitEntryWalks;
  walks.clear();
  const uint8_t* noted = l.NotedMeters(*this);
  constexpr size_t kPartsAhead = 16;
  for (size_t i = 0; i < Parts.size(); ++i) {
    if (noted && !(noted[i] & TLookups::PassMeter))
      continue;
    if (noted && i + kPartsAhead < Parts.size() && (noted[i + kPartsAhead] & TLookups::PassMeter))
      FetchAhead(&static_cast<TCounter*>(Parts[i + kPartsAhead].get())->OutputKnot);
    auto* meter = noted ? static_cast<TCounter*>(Parts[i].get()) : classes.Counter(Parts[i].get());
    if (!meter || !meter->OutputKnot)
      continue;
    FetchAhead(meter->OutputKnot);
    walks.push_back({meter, nullptr, -1});
  }
  // While the calculation pass keeps the load passes' tree order (Downstream
  // a tree that stands, every segment at one position), a meter's walk is
  // the slice of the order from its first segment's position (found by the
  // segment's walk stamp, checked against the order): the same segments in
  // the same order, each once, read forwards.
  const size_t n = Paths.size();
  const bool sliced =
      l.TreeStands && l.TreeKept && l.TreeOrder.size() == n && l.TreeEnd.size() == n && l.TreeUp.size() == n;
  size_t kept = 0;
  for (const TLookups::TUnitEntryWalk& w : walks)
    if (TPipePath* first = FindPathStartingAt(w.Meter->OutputKnot)) {
      const uint32_t k = first->WalkStamp - l.TreeBase;
      walks[kept++] = {w.Meter, first, sliced && k < n && l.TreeOrder[k] == first ? static_cast<int32_t>(k) : -1};
    }
  walks.resize(kept);
  // The slices of the meters a few walks ahead are asked for: their
  // segments, then their knots (without a unit, the marks' line alone).
  constexpr size_t kWalksAhead = 8;
  constexpr int32_t kFetched = 8; // positions of a slice asked for
  auto fetchSlice = [&](size_t W, bool Knots) {
    const int32_t at = W < walks.size() ? walks[W].At : -1;
    if (at < 0 || (Knots && !planUnits))
      return;
    const int32_t last = std::min(l.TreeEnd[static_cast<size_t>(at)], at + kFetched);
    for (int32_t i = at; i < last; ++i) {
      const TPipePath* s = l.TreeOrder[static_cast<size_t>(i)];
      if (Knots) {
        FetchAhead(s->Knot1);
        FetchAhead(s->Knot2);
      } else {
        if (planUnits)
          FetchAhead(s);
        FetchAheadToWrite(&s->UnitEntryVisited);
      }
    }
  };
  std::vector<double>& after = l.UnitEntryLengths;
  std::vector<std::pair<TPipePath*, double>> stack;
  for (size_t m = 0; m < walks.size(); ++m) {
    const auto [meter, first, at] = walks[m];
    if (sliced) {
      fetchSlice(m + kWalksAhead, false);
      fetchSlice(m + kWalksAhead / 2, true);
    }
    if (at >= 0) {
      // after[i - at]: the length from the slice's start to the end of
      // position i, for the positions with continuations.
      const auto from = static_cast<size_t>(at);
      const auto to = static_cast<size_t>(l.TreeEnd[from]);
      // Without a unit on any plan no segment enters one (neither through
      // a wall nor between storeys): the walk marks its whole slice, and
      // neither the segments' knots nor their first line are read.
      if (!planUnits) {
        for (size_t i = from; i < to; ++i) {
          TPipePath* s = l.TreeOrder[i];
          s->UnitEntryVisited = true;
          // (A debug build runs the entry test all the same: it finds none.)
          assert(!enters(meter, s, 0));
        }
        continue;
      }
      if (after.size() < to - from)
        after.resize(to - from);
      for (size_t i = from; i < to; ++i) {
        TPipePath* s = l.TreeOrder[i];
        const double before = i == from ? 0.0 : after[static_cast<size_t>(l.TreeUp[i]) - from];
        if (enters(meter, s, before))
          break;
        // The length from the knots the entry test has just read: the kept
        // length lies on two more lines of the segment.
        if (static_cast<size_t>(l.TreeEnd[i]) > i + 1)
          after[i - from] = before + s->WorkLength();
      }
      continue;
    }
    // Depth first from the meter's first segment with the length so far;
    // segments carrying the walk's stamp are seen.
    const uint32_t seen = TLookups::NewWalkStamp(*this);
    stack.assign(1, {first, 0.0});
    while (!stack.empty()) {
      auto [s, before] = stack.back();
      stack.pop_back();
      if (s->WalkStamp == seen)
        continue;
      s->WalkStamp = seen;
      if (enters(meter, s, before))
        break;
      if (s->Downstream.empty())
        continue;
      const double next = before + s->WorkLength();
      for (auto it = s->Downstream.rbegin(); it != s->Downstream.rend(); ++it)
        if ((*it)->WalkStamp != seen)
          stack.emplace_back(*it, next);
    }
  }
}

IPlanRegion* TPipe::MeterUnitRegion(const TPipePart* Meter) const
{
  const auto it = MeterUnits.find(Meter);
  return it == MeterUnits.end() ? nullptr : it->second;
}

void TPipe::CollectWallCrossings()
{
  TPlanWalls local;
  TLookups& l = Lookups();
  TPlanWalls& walls = StepWalls(l.WallGrids, l.InScope(), local, fKeptWalls, *this);
  if (walls.Kept)
    walls.Kept->Fit(Paths.size());
  for (size_t i = 0; i < Paths.size(); ++i)
    CrossingsAt(i, walls, false);
}

void TPipe::CrossingsAt(size_t I, TPlanWalls& Walls, bool Cleared)
{
  // A segment the entries found crossing no wall of its plans has none
  // (the segment itself not read when its list is Cleared already).
  TLookups& l = Lookups();
  TPipePath* p = Paths[I].get();
  if (!Cleared)
    p->WallCrossings.clear();
  if ((l.InScope() && Walls.CrossesNone(I, Paths.size())) || !p->Knot1 || !p->Knot2)
    return;
  const TDoublePoint a = StartOf(p);
  const TDoublePoint b = EndOf(p);
  const std::span<TNet* const> plans = l.PlansAt(*this, I);
  uint8_t* kept = Walls.Kept ? Walls.Kept->Of(I, p->Direction == 1, a, b, plans) : nullptr;
  if (kept && (*kept & TKeptWallAnswers::kNoneBits) == TKeptWallAnswers::kNone)
    return;
  bool any = false;
  for (TNet* plan : plans)
    for (TNetPath* w : Walls.Crossed(plan, a, b)) {
      any = true;
      TDoublePoint x = a;
      if (w->WallType == wtNormal && w->IntersectAxis(a, b, x)) {
        p->WallCrossings.push_back(x);
        p->EntryValuesSet = true;
      }
    }
  if (kept)
    *kept = (*kept & TKeptWallAnswers::kAlongBits) | (any ? TKeptWallAnswers::kCrosses : TKeptWallAnswers::kNone);
}

namespace {
/// RunsAlongWalls of the segment from a to b over the grids of one pass step.
bool AlongWalls(std::span<TNet* const> Plans, TPlanWalls& Walls, const TDoublePoint& a, const TDoublePoint& b)
{
  // PointDistance(a, b, true) and the samples PointAlong(a, b, true, d),
  // the segment's part of them worked out once: the same plan length, the
  // same sample arithmetic.
  const bool same = SamePoint(a, b);
  const double dx = b.X - a.X, dy = b.Y - a.Y, dz = b.Z - a.Z;
  const double length = same ? 0.0 : std::sqrt(dx * dx + dy * dy);
  const bool atStart = same || NearlyEqual(length, 0);
  for (TNet* plan : Plans) {
    const TWallGrid& grid = Walls.Of(plan);
    for (double d = 0;; d += 6) {
      const bool last = d >= length;
      TDoublePoint p = b;
      if (!last && atStart) {
        p = a;
      } else if (!last) {
        const double t = d / length;
        p = {a.X + t * dx, a.Y + t * dy, a.Z + t * dz};
      }
      double face = 0;
      if (!NearestFaceDistance(grid, p, 5, face) || face > 5) {
        if (!grid.AnyStraightNormal)
          return false;
        // DistanceToNearestStruct is -1 on a plan without columns or beams.
        const double col = grid.NoStructs ? -1 : plan->DistanceToNearestStruct(p);
        if (col < 0 || col > 5)
          return false;
      }
      if (last)
        break;
    }
  }
  return true;
}
} // namespace

bool TPipe::RunsAlongWalls(const TPipePath* S) const
{
  TPlanWalls local;
  TPlanWalls& walls = StepWalls(Lookups().WallGrids, Lookups().InScope(), local, fKeptWalls, *this);
  return S && S->Knot1 && S->Knot2 && AlongWalls(Lookups().PlansOf(*this, S), walls, StartOf(S), EndOf(S));
}

void TPipe::MarkExposedPaths(bool Crossings)
{
  TPlanWalls local;
  TLookups& l = Lookups();
  TPlanWalls& walls = StepWalls(l.WallGrids, l.InScope(), local, fKeptWalls, *this);
  if (walls.Kept)
    walls.Kept->Fit(Paths.size());
  // The segments lie in list order, their knots apart from them: both
  // knots of a segment (read through it) are asked for kAhead places
  // ahead, the segment's first lines twice as far.
  constexpr size_t kAhead = 16;
  const size_t n = Paths.size();
  // Each segment's line label link lies on the line of its mark: it is
  // noted by list position for the labels, which follow.
  std::vector<TPipePart*>& links = l.LabelLinks;
  links.resize(n);
  l.LabelLinksNoted = true;
  // So is whether each line's first head in list order is in-unit, by line
  // number, for the split that follows.
  const auto lines = static_cast<uint32_t>(std::max(MaxLineNo, 0)) + 1;
  l.HeadCategories.assign(lines, 0);
  l.HeadCategoriesNoted = true;
  uint8_t* const heads = l.HeadCategories.data();
  // The head marks and the buried marks lie on a line the sweep needs for
  // nothing else. The line index in force read every head mark by list
  // position (only the numbering writes them, and it drops the index), and
  // the pass noted whether any segment is buried (nothing in a pass writes
  // the mark): with both the line is not read.
  const bool indexed = fLineIndexValid && l.ListStartsLine.size() == n;
  const uint8_t* const starts = indexed ? l.ListStartsLine.data() : nullptr;
  const bool someBuried = l.SomeBuried;
  for (size_t i = 0; i < n; ++i) {
    if (i + 2 * kAhead < n)
      FetchAhead(Paths[i + 2 * kAhead].get());
    if (i + kAhead < n) {
      const TPipePath* ahead = Paths[i + kAhead].get();
      FetchAhead(ahead->Knot1);
      FetchAhead(ahead->Knot2);
    }
    // Each segment's crossings before its mark: the mark reads what they
    // checked of it.
    if (Crossings)
      CrossingsAt(i, walls, true);
    TPipePath* p = Paths[i].get();
    links[i] = p->LineLabel;
    // (A line below 0 wraps past the notes.)
    assert(!starts || (starts[i] != 0) == p->StartsLine);
    assert(someBuried || !p->Buried);
    const bool head = starts ? starts[i] != 0 : p->StartsLine;
    if (const auto line = static_cast<uint32_t>(p->LineNo); head && line < lines && heads[line] == 0)
      heads[line] = p->LineCategory == 1 ? 3 : 1;
    p->Exposed = false;
    if (!p->Knot1 || !p->Knot2)
      continue;
    if (someBuried && p->Buried && !p->InsideBuilding)
      continue;
    // The wall crossings checked the keys of most segments already: their
    // kept answer is read without their knots or plans.
    const bool forward = p->Direction == 1;
    uint8_t* kept = walls.Kept ? walls.Kept->Checked(i, forward) : nullptr;
    if (kept && (*kept & TKeptWallAnswers::kAlongBits)) {
      p->Exposed = (*kept & TKeptWallAnswers::kAlongBits) == TKeptWallAnswers::kNotAlong;
      continue;
    }
    const TDoublePoint a = StartOf(p);
    const TDoublePoint b = EndOf(p);
    const std::span<TNet* const> plans = l.PlansAt(*this, i);
    if (!kept && walls.Kept)
      kept = walls.Kept->Of(i, forward, a, b, plans);
    if (kept && (*kept & TKeptWallAnswers::kAlongBits)) {
      p->Exposed = (*kept & TKeptWallAnswers::kAlongBits) == TKeptWallAnswers::kNotAlong;
      continue;
    }
    const bool along = AlongWalls(plans, walls, a, b);
    p->Exposed = !along;
    // An answer that read a column or beam (on any of its plans) is not kept.
    if (kept && std::all_of(plans.begin(), plans.end(), [&](TNet* q) { return walls.Of(q).NoStructs; }))
      *kept |= along ? TKeptWallAnswers::kAlong : TKeptWallAnswers::kNotAlong;
  }
}
