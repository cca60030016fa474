// Columns and beams on the plan: placing them, aligning the columns, fitting
// the walls at their nodes and the list of elements in the plan record.

#include <algorithm>

#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetPoint.h"
#include "model/plan/TNetStruct.h"
#include "platform/Stream.h"
#include "project/BeforeChangeHook.h"

TNetCol* TNet::AddColumnAt(const TDoublePoint& P)
{
  TNetPoint* node = GetOrAddNodeAt(P, true);
  if (!node)
    return nullptr;
  auto col = std::make_unique<TNetCol>(this, node);
  col->FitToWalls();
  // The plain pointer is taken before the move, since col is empty once Structs owns the column.
  TNetCol* added = col.get();
  Structs.push_back(std::move(col));
  Refresh();
  RebuildRegions(GetEngine(), true);
  return added;
}

// The second node is asked for only when the first exists. Returns null if either is missing or
// both points resolve to the same node, as a beam needs two distinct ends.
TNetRow* TNet::AddBeam(const TDoublePoint& A, const TDoublePoint& B)
{
  TNetPoint* a = GetOrAddNodeAt(A, true);
  TNetPoint* b = a ? GetOrAddNodeAt(B, true) : nullptr;
  if (!a || !b || a == b)
    return nullptr;
  auto row = std::make_unique<TNetRow>(this, a, b);
  row->UpdateOutline();
  TNetRow* added = row.get();
  Structs.push_back(std::move(row));
  Refresh();
  RebuildRegions(GetEngine(), true);
  return added;
}

// The change hook is called before the first column is added, and even when every node turns out
// to have one. Refresh and the region rebuild run once after the loop instead of once per column,
// and not at all if nothing was added.
void TNet::AddColumnsAtAllNodes()
{
  BeforeChangeHook::Call();
  bool added = false;
  for (const auto& n : Nodes) {
    if (FindColumnAtNode(n.get()))
      continue;
    auto col = std::make_unique<TNetCol>(this, n.get());
    col->FitToWalls();
    Structs.push_back(std::move(col));
    added = true;
  }
  if (!added)
    return;
  Refresh();
  RebuildRegions(GetEngine(), true);
}

// Beams share the list and are passed over by the cast. Nothing is refreshed here.
void TNet::FitColumns()
{
  for (const auto& s : Structs)
    if (auto* col = dynamic_cast<TNetCol*>(s.get()))
      col->FitToWalls();
}

// Matches by node identity, not by coordinates, and returns the first column found or null.
TNetCol* TNet::FindColumnAtNode(const TNetPoint* Node) const
{
  for (const auto& s : Structs)
    if (auto* col = dynamic_cast<TNetCol*>(s.get()); col && col->Node == Node)
      return col;
  return nullptr;
}

void TNet::FitWallsToColumn(int32_t NodeIndex)
{
  if (NodeIndex < 0 || NodeIndex >= static_cast<int32_t>(Nodes.size()))
    return;
  const TNetPoint* node = Nodes[static_cast<size_t>(NodeIndex)].get();
  const TNetCol* col = FindColumnAtNode(node);
  if (!col)
    return;
  for (TNetPath* w : CollectWallsAt(node->Point()))
    col->CutWallFaces(*w);
}

// Cuts by the column first, then by every beam that starts or ends at the node. An index outside
// Nodes does nothing.
void TNet::FitOutlinesToColumnAndBeams(int32_t NodeIndex)
{
  if (NodeIndex < 0 || NodeIndex >= static_cast<int32_t>(Nodes.size()))
    return;
  const TNetPoint* node = Nodes[static_cast<size_t>(NodeIndex)].get();
  const std::vector<TNetPath*> walls = CollectWallsAt(node->Point());
  if (const TNetCol* col = FindColumnAtNode(node))
    for (TNetPath* w : walls)
      col->CutWallOutlines(*w);
  for (const auto& s : Structs) {
    const auto* row = dynamic_cast<const TNetRow*>(s.get());
    if (!row || (row->StartNode != node && row->EndNode != node))
      continue;
    for (TNetPath* w : walls)
      row->CutWallOutlines(*w, node);
  }
}

// Writes the count before the records; LoadStructs depends on that order.
void TNet::SaveStructs(TStream& Stream) const
{
  Stream.WriteInt32(static_cast<int32_t>(Structs.size()));
  for (const auto& s : Structs)
    s->SaveToStream(Stream);
}

void TNet::LoadStructs(TStream& Stream)
{
  // The shortest element record: a version 1 beam (type, version, two node
  // indices, width).
  constexpr int64_t shortestRecord = 1 + 1 + 4 + 4 + 8;
  const int32_t count = Stream.ReadInt32();
  // Checks the count before any record is read, so a damaged count cannot drive the loop. The
  // shortest record is 18 bytes: with 40 bytes left at most 2 records fit, and a count of 3 raises
  // the error.
  if (count < 0 || count > Stream.Remaining() / shortestRecord)
    throw EStreamError(QStringLiteral("Kolon ve kiriş sayısı (%1) kalan veriye sığmıyor.").arg(count));
  for (int32_t i = 0; i < count; ++i) {
    bool unknown = false;
    auto s = TNetStruct::LoadFromStream(Stream, this, &unknown);
    // An unknown element ends the reading but keeps the elements already loaded. A null result
    // without that flag is only skipped, and the loop goes on.
    if (unknown)
      break;
    if (s)
      Structs.push_back(std::move(s));
  }
}

void TNetPath::AddEndColumns()
{
  if (!Plan)
    return;
  // Looks for a column again on each pass, so a wall whose two ends are the same node gets just
  // one. The columns go into the plan's list, which owns them; no refresh or region rebuild
  // follows here.
  for (TNetPoint* n : {StartNode, EndNode}) {
    if (!n || Plan->FindColumnAtNode(n))
      continue;
    auto col = std::make_unique<TNetCol>(Plan, n);
    col->FitToWalls();
    Plan->Structs.push_back(std::move(col));
  }
}
