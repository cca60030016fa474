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

// A network makes its knots and segments in list order as it is built or
// read, and its calculation walks them in that order: carved from blocks,
// neighbours in the list are neighbours in memory.
void* TPipeKnot::operator new(std::size_t Size) { return TClassPool<TPipeKnot>::New(Size); }

void TPipeKnot::operator delete(void* P, std::size_t Size) noexcept { TClassPool<TPipeKnot>::Delete(P, Size); }

void* TPipePath::operator new(std::size_t Size) { return TClassPool<TPipePath>::New(Size); }

void TPipePath::operator delete(void* P, std::size_t Size) noexcept { TClassPool<TPipePath>::Delete(P, Size); }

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
