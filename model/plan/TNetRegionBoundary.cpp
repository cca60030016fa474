// A region's boundary as a chain of walls: growth during tracing, the ordered
// node list, membership queries, walking distances, captions and labels.

#include <algorithm>

#include "cad/foundation/VRGeometry.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetPoint.h"
#include "model/plan/TNetRegion.h"
#include "platform/FormatSettings.h"
#include "project/OxContext.h"

namespace {
template <class List, class T>
bool Has(const List& Items, const T* Item)
{
  return std::find(Items.begin(), Items.end(), Item) != Items.end();
}
} // namespace

// The direction of the first wall comes from the end it shares with the second, and each later
// wall then adds its far node. Walls AB, BC and CA give A, B, C, A, so a closed ring of n walls
// lists n + 1 nodes with the first one repeated. Nothing is added for fewer than two walls or when
// the first two share no node. List is appended to, not cleared.
void TNetRegion::GetNodeList(std::vector<TNetPoint*>& List) const
{
  if (Paths.size() < 2)
    return;
  const TNetPath* first = Paths[0];
  const TNetPath* second = Paths[1];
  TNetPoint* current = nullptr;
  if (second->GetNodeEnd(first->StartNode) != 0) {
    List.push_back(first->EndNode);
    List.push_back(first->StartNode);
    current = first->StartNode;
  } else if (second->GetNodeEnd(first->EndNode) != 0) {
    List.push_back(first->StartNode);
    List.push_back(first->EndNode);
    current = first->EndNode;
  }
  for (size_t i = 1; i < Paths.size(); ++i) {
    const TNetPath* w = Paths[i];
    if (current && current == w->StartNode) {
      current = w->EndNode;
      List.push_back(current);
    } else if (current && current == w->EndNode) {
      current = w->StartNode;
      List.push_back(current);
    }
  }
}

// Adding a wall that is already in the chain steps back: with walls w0 to w4, adding w2 leaves w0
// and w1. Adding the first wall again changes nothing.
void TNetRegion::AddPath(TNetPath* Wall)
{
  const int32_t i = IndexOfPath(Wall);
  if (i > 0) {
    Paths.resize(static_cast<size_t>(i));
    return;
  }
  if (i == 0)
    return;
  std::vector<TNetPoint*> nodes;
  GetNodeList(nodes);
  const int32_t n = static_cast<int32_t>(nodes.size());
  // The first and last nodes are left out because the chain may grow at its end and close at its
  // start. Node j joins walls j - 1 and j, so its index is also the number of walls to keep. With
  // AB, BC, CD and a new wall DB, node B has index 1: only AB stays and DB is not added.
  auto inner = [&](const TNetPoint* node) {
    for (int32_t j = 1; j < n - 1; ++j)
      if (nodes[j] == node)
        return j;
    return -1;
  };
  // A wall that closes a loop in the middle of the chain cuts that loop off.
  int32_t cut = inner(Wall->StartNode);
  if (cut < 0)
    cut = inner(Wall->EndNode);
  if (cut > 0 && cut < static_cast<int32_t>(Paths.size())) {
    Paths.resize(static_cast<size_t>(cut));
    return;
  }
  Paths.push_back(Wall);
}

int32_t TNetRegion::IndexOfPath(const TNetPath* Wall) const
{
  for (size_t i = 0; i < Paths.size(); ++i)
    if (Paths[i] == Wall)
      return static_cast<int32_t>(i);
  return -1;
}

// Holes may nest and even lead back to a region already visited, so the search keeps its own stack
// and a list of regions seen. Null holes are skipped, and the first wall that passes ends the
// search.
bool TNetRegion::AnyWallInTree(const std::function<bool(const TNetPath*)>& Test) const
{
  std::vector<const TNetRegion*> pending{this};
  std::vector<const TNetRegion*> seen;
  while (!pending.empty()) {
    const TNetRegion* r = pending.back();
    pending.pop_back();
    if (!r || Has(seen, r))
      continue;
    seen.push_back(r);
    if (std::any_of(r->Paths.begin(), r->Paths.end(), Test))
      return true;
    pending.insert(pending.end(), r->Holes.begin(), r->Holes.end());
  }
  return false;
}

bool TNetRegion::OwnsPath(const TNetPath* Wall) const
{
  return AnyWallInTree([Wall](const TNetPath* w) { return w == Wall; });
}

bool TNetRegion::HasNode(const TNetPoint* Node) const
{
  return std::any_of(Paths.begin(), Paths.end(), [Node](const TNetPath* w) { return w->GetNodeEnd(Node) != 0; });
}

TNetPath* TNetRegion::FindSharedPath(const TNetRegion* Other) const
{
  if (!Other)
    return nullptr;
  for (TNetPath* w : Paths)
    if (Other->IndexOfPath(w) >= 0)
      return w;
  return nullptr;
}

// The first match in chain order wins, and null means that the boundary has a loose end at Node.
TNetPath* TNetRegion::NextPathAtNode(const TNetPath* Wall, const TNetPoint* Node) const
{
  for (TNetPath* w : Paths)
    if (w != Wall && w->GetNodeEnd(Node) != 0)
      return w;
  return nullptr;
}

bool TNetRegion::HasArcPath() const
{
  return AnyWallInTree([](const TNetPath* w) { return w->IsArc != 0; });
}

// The path runs straight from P to Start, along the full length of the walls between, then from
// the last node to Q. With legs of 30 and 40 and one wall of 200 between, the result is 270. If
// WallB is not reached, the length walked so far is returned.
double TNetRegion::WalkFrom(const TDoublePoint& P, const TNetPath* WallA, TNetPoint* Start, const TNetPath* WallB,
                            const TDoublePoint& Q) const
{
  double sum = PointDistance(P, Start->Point(), true);
  TNetPoint* current = Start;
  const TNetPath* previous = WallA;
  std::vector<const TNetPath*> walked{WallA};
  for (;;) {
    const TNetPath* next = NextPathAtNode(previous, current);
    // A wall with the same node at both ends would leave the walk standing where it is, so it ends
    // the walk like a loose end or a return to WallA.
    if (!next || next == WallA || next->StartNode == next->EndNode)
      return sum;
    if (next == WallB)
      return sum + PointDistance(Q, current->Point(), true);
    // Each wall once: a pinched or damaged boundary cannot send the walk round for ever.
    if (std::find(walked.begin(), walked.end(), next) != walked.end())
      return sum;
    walked.push_back(next);
    sum += next->GetLength();
    current = next->GetOtherPoint(current);
    previous = next;
  }
}

// The boundary can be followed both ways from WallA, so both walks are measured and the shorter
// counts.
double TNetRegion::WalkDistance(const TDoublePoint& P, const TNetPath* WallA, const TNetPath* WallB,
                                const TDoublePoint& Q) const
{
  if (!WallA || !WallA->StartNode || !WallA->EndNode)
    return 0;
  return std::min(WalkFrom(P, WallA, WallA->StartNode, WallB, Q), WalkFrom(P, WallA, WallA->EndNode, WallB, Q));
}

QString TNetRegion::GetCaption()
{
  QString caption = Name;
  // The range test keeps an unknown kind from indexing past the name table. It then gives an empty
  // kind name.
  const QString kindName = Kind < RoomKindCount ? RoomKindNames[Kind].toString() : QString();
  if (Kind == rkBalcony || Kind == rkTerrace)
    caption = (HasBalconyWall() ? QStringLiteral("A. ") : QStringLiteral("K. ")) + kindName;
  else if (Kind == rkLanding && OxContext::Global().MultipleSharedLandings)
    caption = kindName + QLatin1Char(' ') + IntToStr(Number);
  return caption;
}

// Not const, because a number of "0" means no number and is cleared in the member itself. A flat
// numbered 5 reads "DAİRE 5", while kinds other than flat and shop show the bare number.
QString TNetRegion::GetUnitLabel()
{
  if (UnitNumberText == QLatin1String("0"))
    UnitNumberText.clear();
  if (UnitNumberText.isEmpty())
    return QString();
  if (UnitKind == ukFlat)
    return QStringLiteral("DAİRE ") + UnitNumberText;
  if (UnitKind == ukShop)
    return QStringLiteral("DÜKKAN ") + UnitNumberText;
  return UnitNumberText;
}
