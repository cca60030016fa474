// The segment and network questions of the installation rule checker.

#include <algorithm>
#include <unordered_set>

#include "model/devices/TPipeFittings.h"
#include "cad/foundation/TClassCast.h"
#include "model/network/TPipe.h"
#include "model/network/TPipeRules.h"

namespace {

// Walks the segments of a network to tell which valves, joints and regulators lie before or after
// a given one. WalkBelow covers the branches below a segment, FirstOnRun follows a single run
// through GetNextPath, and the upstream search climbs through feeding segments. What a segment
// carries is read from its EndFitting, while lookups by knot go through the network's parts.
// WalkBelow and FirstOnRun remember visited segments, so a loop can't keep them going. The
// functions that take a line number scan Paths in list order or ask the network about its
// pressure.
const TVane* VaneOf(const TPipePart* Part) { return ClassCast<const TVane>(Part); }

bool IsUnitVaneKind(int32_t Kind) { return Kind == 1 || Kind == 4 || Kind == 5; }

/// What a walk below a segment does after a visit.
enum class TStep { Descend, Skip, Stop };

/// Visits the segment and every segment below it once, depth first in
/// downstream order (loops end the walk). Visit answers whether to go below
/// the segment, pass over what lies below it or end the walk; the answer is
/// whether the walk was ended.
template <class F>
bool WalkBelow(const TPipePath& Path, F&& Visit)
{
  std::vector<const TPipePath*> stack{&Path};
  std::unordered_set<const TPipePath*> seen;
  while (!stack.empty()) {
    const TPipePath* p = stack.back();
    stack.pop_back();
    // A segment reached by two branches may wait on the stack twice, so the check is made on
    // popping and the second copy is dropped unvisited.
    if (!seen.insert(p).second)
      continue;
    switch (Visit(*p)) {
    case TStep::Stop: return true;
    case TStep::Skip: continue;
    case TStep::Descend: break;
    }
    // Pushed in reverse because the stack gives back the last first: with A and B downstream, B
    // then A are pushed, and A with what lies below it is visited before B.
    for (auto it = p->Downstream.rbegin(); it != p->Downstream.rend(); ++it)
      stack.push_back(*it);
  }
  return false;
}

/// Whether Match accepts the segment or a segment below it.
template <class F>
bool AnyBelow(const TPipePath& Path, F&& Match)
{
  return WalkBelow(Path, [&Match](const TPipePath& p) { return Match(p) ? TStep::Stop : TStep::Descend; });
}

/// The first valve on the single run from the segment that Match accepts.
template <class F>
TVane* FirstOnRun(const TPipePath& Path, F&& Match)
{
  std::vector<const TPipePath*> seen;
  for (const TPipePath* p = &Path; p && std::find(seen.begin(), seen.end(), p) == seen.end(); p = p->GetNextPath()) {
    seen.push_back(p);
    if (const TVane* v = VaneOf(p->EndFitting); v && Match(*v))
      return const_cast<TVane*>(v);
  }
  return nullptr;
}

}  // namespace

TVane* GetEndUnitVane(const TPipePath& Path)
{
  TVane* found = nullptr;
  if (!Path.Owner)
    return nullptr;
  const TPipeKnot* k = Path.GetEndKnot();
  // The whole list is scanned, and the last match in list order wins.
  for (const auto& part : Path.Owner->Parts)
    if (auto* v = ClassCast<TVane>(part.get()); v && IsUnitVaneKind(v->Kind) && v->GetKnot() == k)
      found = v;
  return found;
}

bool FollowsRegulator(const TPipePath& Path)
{
  const TPipePath* feeding = Path.GetFeedingPath();
  if (feeding && ClassCast<const TRegulator>(feeding->EndFitting))
    return true;
  // The start knot may be the output knot of a line regulator instead of the end of a segment, so
  // it is looked up there too.
  return Path.Owner && Path.Owner->FindRegulatorXByOutKnot(Path.GetStartKnot()) != nullptr;
}

bool HasMainVaneDownstream(const TPipePath& Path)
{
  return AnyBelow(Path, [](const TPipePath& p) {
    const TVane* v = VaneOf(p.EndFitting);
    return v && v->Kind == 0;
  });
}

bool HasMainVaneAhead(const TPipePath& Path)
{
  return FirstOnRun(Path, [](const TVane& v) { return v.Kind == 0; }) != nullptr;
}

bool HasMainConsumptionVaneAhead(const TPipePath& Path)
{
  // One valve must meet both conditions; a Kind 1 valve without ActsAsMain is passed over and the
  // run is followed further.
  return FirstOnRun(Path, [](const TVane& v) { return v.Kind == 1 && v.ActsAsMain; }) != nullptr;
}

TVane* GetSafetyVaneAhead(const TPipePath& Path)
{
  return FirstOnRun(Path, [](const TVane& v) { return v.Kind == 3; });
}

bool HasSafetyVaneAhead(const TPipePath& Path) { return GetSafetyVaneAhead(Path) != nullptr; }

bool HasSideBuildingVaneDownstream(const TPipePath& Path)
{
  return AnyBelow(Path, [](const TPipePath& p) { return p.GetSideBuildingVane() != nullptr; });
}

namespace {
/// The segment feeding this one; across a meter or line regulator, the
/// segment the part stands on.
const TPipePath* FeederAcrossParts(const TPipePath& P)
{
  if (const TPipePath* f = P.GetFeedingPath())
    return f;
  const TPipe* pipe = P.Owner;
  if (!pipe)
    return nullptr;
  TPipePart* part = pipe->FindCounterByOutKnot(P.GetStartKnot());
  if (!part)
    part = pipe->FindRegulatorXByOutKnot(P.GetStartKnot());
  return part ? part->Path : nullptr;
}
} // namespace

bool HasSolenoidUpstream(const TPipePath& Path)
{
  std::vector<const TPipePath*> seen;
  for (const TPipePath* p = &Path; p && std::find(seen.begin(), seen.end(), p) == seen.end();
       p = FeederAcrossParts(*p)) {
    seen.push_back(p);
    const TVane* v = VaneOf(p->EndFitting);
    if (v && v->Kind == 6)
      return true;
  }
  return false;
}

bool HasInsulatingJointAfterBuried(const TPipePath& Path)
{
  std::vector<const TPipePath*> seen;
  for (const TPipePath* p = &Path; p && std::find(seen.begin(), seen.end(), p) == seen.end();) {
    seen.push_back(p);
    if (ClassCast<const TIzoFlans>(p->EndFitting))
      return true;
    // At the first branching the run is over, and the answer is whether a segment directly after
    // it is Buried; the branches aren't followed.
    if (p->Downstream.size() > 1)
      return std::any_of(p->Downstream.begin(), p->Downstream.end(), [](const TPipePath* d) { return d->Buried; });
    if (p->Downstream.empty())
      return false;
    p = p->Downstream.front();
  }
  return false;
}

void GetIsolationSequence(const TPipePath& Path, QString& Text)
{
  std::vector<const TPipePath*> seen;
  const TPipePath* p = &Path;
  while (p && std::find(seen.begin(), seen.end(), p) == seen.end()) {
    seen.push_back(p);
    // Adds a letter unless Text already ends with it: Buried, Buried, TIzoFlans, Buried gives GFG.
    auto add = [&Text](QChar Letter) {
      if (!Text.endsWith(Letter))
        Text += Letter;
    };
    if (p->Buried)
      add(QLatin1Char('G'));
    if (ClassCast<const TToprak>(p->EndFitting))
      add(QLatin1Char('T'));
    else if (ClassCast<const TIzoFlans>(p->EndFitting))
      add(QLatin1Char('F'));
    if (p->Downstream.size() == 1) {
      p = p->Downstream.front();
      continue;
    }
    // Each branch is written to its own text, so its first letter isn't merged with the trunk's: a
    // Buried trunk with one Buried branch and one ending in TIzoFlans gives G|G|F. A branch
    // without letters adds no bar.
    for (const TPipePath* d : p->Downstream) {
      if (std::find(seen.begin(), seen.end(), d) != seen.end())
        continue;
      QString branch;
      GetIsolationSequence(*d, branch);
      if (!branch.isEmpty())
        Text += QLatin1Char('|') + branch;
    }
    break;
  }
}

bool CollectClosingVanes(const TPipePath& Path, const std::vector<int32_t>& Kinds, std::vector<TVane*>& List)
{
  // Turns false at a dead end without a wanted valve. The walk still goes on, so List also gets
  // the valves of the remaining branches.
  bool all = true;
  WalkBelow(Path, [&](const TPipePath& p) {
    // Such a segment adds no valve, and an open end below it doesn't count against the answer.
    if (p.SideBuildingOnly)
      return TStep::Skip;
    if (auto* v = const_cast<TVane*>(VaneOf(p.EndFitting));
        v && std::find(Kinds.begin(), Kinds.end(), v->Kind) != Kinds.end()) {
      List.push_back(v);
      return TStep::Skip;
    }
    // Asked after the valve, so a wanted valve on the last segment still closes its branch.
    if (p.Downstream.empty()) {
      all = false;
      return TStep::Skip;
    }
    return TStep::Descend;
  });
  return all;
}

TPipePath* GetFirstPathOfLine(const TPipe& Pipe, int32_t Line)
{
  TPipePath* first = nullptr;
  for (const auto& p : Pipe.Paths) {
    if (p->LineNo != Line)
      continue;
    // A segment marked StartsLine wins wherever it stands in the list; without one, the line's
    // first segment is taken, or null if it has none.
    if (p->StartsLine)
      return p.get();
    if (!first)
      first = p.get();
  }
  return first;
}

int32_t GetLineRoutingClass(const TPipe& Pipe, int32_t Line)
{
  for (const auto& p : Pipe.Paths)
    if (p->LineNo == Line && p->Exposed)
      return p->InsideBuilding || p->BuildingEntry ? 1 : 2;
  return 0;
}

double LineVelocityLimit(const TPipe& Pipe, int32_t Line)
{
  // Asked first, so a line at 50 gets 6.0 whatever IsLineMediumPressure says about it.
  if (Pipe.GetLinePressure(Line) == 50)
    return 6.0;
  return Pipe.IsLineMediumPressure(Line) ? 15.0 : 6.0;
}
