// Knots and segments of the network: their life and their queries.

#include <algorithm>
#include <cmath>

#include "cad/foundation/VRGeometry.h"
#include "model/devices/TInfoLabel.h"
#include "model/network/TBlockPool.h"
#include "model/network/TPipe.h"

// ---------------------------------------------------------------------------
// Knots
// ---------------------------------------------------------------------------

TPipeKnot::TPipeKnot(TPipe* AOwner, const TDoublePoint& P, double AZ) : X(P.X), Y(P.Y), Z(AZ), Owner(AOwner) {}

int32_t TPipeKnot::GetPathCount() const
{
  if (!Owner)
    return 0;
  return static_cast<int32_t>(
      std::count_if(Owner->Paths.begin(), Owner->Paths.end(), [this](const auto& p) { return p->UsesKnot(this); }));
}

std::unique_ptr<TPipeKnot> TPipeKnot::CreateCopy() const
{
  return std::make_unique<TPipeKnot>(Owner, Position(), Z);
}

// ---------------------------------------------------------------------------
// Where knots and segments live
// ---------------------------------------------------------------------------

namespace {

// A network makes its knots and segments in list order as it is built or
// read, and its calculation walks them in that order: carved from blocks,
// neighbours in the list are neighbours in memory. The pools are never
// destroyed, since objects may still be freed by other objects at exit.
TBlockPool& KnotPool()
{
  static TBlockPool* const pool = new TBlockPool(sizeof(TPipeKnot));
  return *pool;
}

TBlockPool& PathPool()
{
  static TBlockPool* const pool = new TBlockPool(sizeof(TPipePath));
  return *pool;
}

} // namespace

void* TPipeKnot::operator new(std::size_t Size)
{
  return TBlockPool::Pooling && Size == sizeof(TPipeKnot) ? KnotPool().Allocate() : ::operator new(Size);
}

void TPipeKnot::operator delete(void* P, std::size_t Size) noexcept
{
  if (TBlockPool::Pooling && Size == sizeof(TPipeKnot))
    KnotPool().Free(P);
  else
    ::operator delete(P);
}

void* TPipePath::operator new(std::size_t Size)
{
  return TBlockPool::Pooling && Size == sizeof(TPipePath) ? PathPool().Allocate() : ::operator new(Size);
}

void TPipePath::operator delete(void* P, std::size_t Size) noexcept
{
  if (TBlockPool::Pooling && Size == sizeof(TPipePath))
    PathPool().Free(P);
  else
    ::operator delete(P);
}

// ---------------------------------------------------------------------------
// Segments
// ---------------------------------------------------------------------------

TPipePath::TPipePath(TPipeKnot* AKnot1, TPipe* AOwner, TPipeKnot* AKnot2) : Knot1(AKnot1), Knot2(AKnot2), Owner(AOwner)
{
  for (int32_t kind : {ilLine, ilReduction}) {
    auto caption = std::make_unique<TInfoLabel>(true);
    caption->Attach(nullptr, AOwner, this, kind);
    if (AOwner)
      AOwner->AddCaption(caption.get());
    Captions.push_back(std::move(caption));
  }
}

TPipePath::~TPipePath() { ClearCaptions(); }

void TPipePath::ClearCaptions()
{
  for (auto& c : Captions)
    if (Owner)
      Owner->RemoveCaption(c.get());
  Captions.clear();
}

bool TPipePath::IsVertical() const
{
  return Knot1 && Knot2 && SamePoint(Knot1->Position(), Knot2->Position()) && std::fabs(Knot1->Z - Knot2->Z) >= 0.001;
}

bool TPipePath::HasSlope() const { return Knot1 && Knot2 && Knot1->Z != Knot2->Z; }

TPipePath* TPipePath::GetFeedingPath() const { return Owner ? Owner->FindPathEndingAt(GetStartKnot()) : nullptr; }
