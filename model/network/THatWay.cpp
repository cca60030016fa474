// The calculation way's own operations and the straight-run test of three knots.

#include "model/network/THatWay.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRTypes.h"
#include "model/network/TBlockPool.h"
#include "model/network/TPipe.h"

// The ways of a numbering are made in turn (spare ones are taken again
// first): carved from blocks, on lines of their own, they lie together
// instead of among the heap's captions and strings.
static_assert(sizeof(void*) != 8 || sizeof(THatWay) <= TBlockPool::LineBytes, "a way on one cache line");

void* THatWay::operator new(std::size_t Size) { return TClassPool<THatWay>::New(Size); }

void THatWay::operator delete(void* P, std::size_t Size) noexcept { TClassPool<THatWay>::Delete(P, Size); }

TWayLines& TWayLines::operator=(const std::vector<int32_t>& Lines)
{
  if (!fList) {
    fOwn = Lines;
    fSize = static_cast<uint32_t>(fOwn.size());
    return *this;
  }
  fList->Reserve(Lines.size());
  fBegin = static_cast<uint32_t>(fList->Used);
  fSize = static_cast<uint32_t>(Lines.size());
  std::copy(Lines.begin(), Lines.end(), fList->Room.begin() + static_cast<ptrdiff_t>(fBegin));
  fList->Used += fSize;
  return *this;
}

void TWayLines::PushBackElsewhere(int32_t Line)
{
  if (!fList) {
    fOwn.push_back(Line);
    ++fSize;
    return;
  }
  // Another range may go on past this one: the lines move to the end first
  // (with room for the new one).
  TWayLineList& list = *fList;
  list.Reserve(fSize + 1);
  int32_t* room = list.Room.data();
  if (size_t{fBegin} + fSize != list.Used) {
    std::copy_n(room + fBegin, fSize, room + list.Used);
    fBegin = static_cast<uint32_t>(list.Used);
    list.Used += fSize;
  }
  room[list.Used++] = Line;
  ++fSize;
}

void TWayLines::clear()
{
  fOwn.clear();
  fBegin = 0;
  fSize = 0;
}

void TWayLines::CopyPart(const TWayLines& Other, size_t From, size_t Count)
{
  const int32_t* first = Other.begin() + From;
  if (!fList) {
    fOwn.assign(first, first + Count);
    fBegin = 0;
    fSize = static_cast<uint32_t>(Count);
    return;
  }
  // Other's lines are not in this list: no reallocation moves them.
  fList->Reserve(Count);
  fBegin = static_cast<uint32_t>(fList->Used);
  fSize = static_cast<uint32_t>(Count);
  std::copy_n(first, Count, fList->Room.data() + fBegin);
  fList->Used += Count;
}

void THatWay::AddLine(int32_t Line)
{
  Lines.push_back(Line);
  if (Pipe && Pipe->GetLineSideBuildingVane(Line))
    SideBuilding = true;
}

void THatWay::RemoveNonPositive()
{
  auto nonPositive = [](int32_t L) { return L <= 0; };
  if (std::none_of(Lines.begin(), Lines.end(), nonPositive))
    return;
  std::vector<int32_t> kept;
  std::remove_copy_if(Lines.begin(), Lines.end(), std::back_inserter(kept), nonPositive);
  Lines = kept;
}

bool THatWay::IsStale() const
{
  if (Lines.empty())
    return true;
  if (!Pipe)
    return false;
  return std::any_of(Lines.begin(), Lines.end(), [this](int32_t L) { return !Pipe->LineExists(L); });
}

void THatWay::Classify(int32_t& FirstInUnit)
{
  if (Lines.empty())
    return;
  bool inside = false;
  bool outside = false;
  for (size_t i = 0; i < Lines.size(); ++i) {
    const bool inUnit = Pipe && Pipe->GetLineCategory(Lines[i]) == 1;
    if (inUnit && !inside)
      FirstInUnit = static_cast<int32_t>(i);
    (inUnit ? inside : outside) = true;
  }
  Kind = inside && outside ? 0 : (outside ? 1 : 2);
}

void THatWay::SplitInto(int32_t FirstInUnit, THatWay& Riser, THatWay& Unit) const
{
  for (size_t i = 0; i < Lines.size(); ++i)
    (static_cast<int32_t>(i) < FirstInUnit ? Riser : Unit).AddLine(Lines[i]);
  Unit.ParentWay = &Riser;
}

bool THatWay::IsPrefixOf(const THatWay& Other) const
{
  return Other.Kind == Kind && Other.Lines.size() >= Lines.size() &&
         std::equal(Lines.begin(), Lines.end(), Other.Lines.begin());
}

uint8_t KnotsRunStraightEach(const TPipeKnot& K1, const TPipeKnot& K2, const TPipeKnot* const* Ends, size_t N)
{
  assert(N <= 8);  // one bit of the answer each
  constexpr double Tolerance = VR_PI / 36;
  auto folded = [](double A) { return A > VR_PI ? VR_TWO_PI - A : A; };
  // A knot's place is its fields (what Position gives, without the virtual call).
  auto place = [](const TPipeKnot& K) { return TDoublePoint{K.X, K.Y, K.Z}; };
  const TDoublePoint p1 = place(K1);
  const TDoublePoint p2 = place(K2);
  const bool e12 = NearlyEqual(p1.Z, p2.Z);
  // The folded plan direction from K1 to K2, once a level third knot asks it.
  double first = 0;
  bool firstKnown = false;
  uint8_t straight = 0;
  for (size_t i = 0; i < N; ++i) {
    const TDoublePoint p3 = place(*Ends[i]);
    const bool e23 = NearlyEqual(p2.Z, p3.Z);
    bool runs = false;
    if (e12 && e23) {
      if (!firstKnown) {
        first = folded(DirectionAngle(p1, p2));
        firstKnown = true;
      }
      runs = std::fabs(first - folded(DirectionAngle(p2, p3))) <= Tolerance;
    } else if (!(e12 || e23 || NearlyEqual(p1.Z, p3.Z))) {
      const bool s12 = SamePoint(p1, p2);
      const bool s13 = SamePoint(p1, p3);
      const bool s23 = SamePoint(p2, p3);
      if ((s12 && s13) || s13 || s23) {
        runs = true;
      } else if (!s12) {
        auto slope = [](const TDoublePoint& A, const TDoublePoint& B) {
          return std::atan(std::fabs(B.Z - A.Z) / PointDistance(A, B, true));
        };
        runs = std::fabs(slope(p1, p2) - slope(p2, p3)) <= Tolerance;
      }
    }
    if (runs)
      straight = static_cast<uint8_t>(straight | (1u << i));
  }
  return straight;
}

bool KnotsRunStraight(const TPipeKnot& K1, const TPipeKnot& K2, const TPipeKnot& K3)
{
  const TPipeKnot* end = &K3;
  return KnotsRunStraightEach(K1, K2, &end, 1) != 0;
}
