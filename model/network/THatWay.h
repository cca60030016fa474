#pragma once
// One calculation way: the ordered line numbers from a start knot of the
// network to one consumer. The network owns its ways in its Ways list; the
// numbering walk fills them, the pruning and the split reshape the list.
// The ways the numbering and the split make keep their lines as ranges of
// one list of the network (TPipe::WayLines), so that the split's halves
// copy nothing.
// Line questions (does a line still exist, which category, a side-building
// valve on it) go to the owning network, which answers them from an index
// built once per numbering.

#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

struct TDoublePoint;
class TPipe;
class TPipeKnot;

/// One list of line numbers that ways keep ranges of (the network's
/// WayLines). Used is the list's end; the room past it is kept when the
/// list is emptied, so that the next ways mostly find room.
struct TWayLineList {
  std::vector<int32_t> Room;
  size_t Used = 0;
  /// Forgets every line; only when no way keeps a range of the list.
  void Clear() { Used = 0; }
  /// Room for Count more lines after Used (the room grows by doubling).
  void Reserve(size_t Count)
  {
    if (Used + Count > Room.size())
      Room.resize(std::max({Used + Count, 2 * Room.size(), size_t{256}}));
  }
};

/// The line numbers of one way, read like a vector of them. Either a range
/// of a list shared with other ways (TWayLineList; ranges may overlap, the
/// split's halves lie inside their whole way's range) or a list of the
/// way's own. A write never changes another way's lines: a way appends in
/// place only when its range ends the shared list (no range reaches past
/// that end), else its lines move to the list's end first.
class TWayLines {
public:
  /// No lines, kept in a list of their own.
  TWayLines() = default;
  /// No lines yet; the lines will be a range of List, which outlives them.
  explicit TWayLines(TWayLineList* List) : fList(List) {}
  /// The lines become a copy of Lines.
  TWayLines& operator=(const std::vector<int32_t>& Lines);

  const int32_t* begin() const { return Data(); }
  const int32_t* end() const { return Data() + fSize; }
  size_t size() const { return fSize; }
  bool empty() const { return fSize == 0; }
  int32_t operator[](size_t I) const { return Data()[I]; }
  int32_t front() const { return Data()[0]; }
  int32_t back() const { return Data()[fSize - 1]; }

  void push_back(int32_t Line)
  {
    if (fList && size_t{fBegin} + fSize == fList->Used && fList->Used < fList->Room.size()) {
      fList->Room[fList->Used++] = Line;
      ++fSize;
    } else {
      PushBackElsewhere(Line);
    }
  }
  void clear();
  /// The lines become Count lines of Other from From on: the same places
  /// of the list when both keep their lines in one list, else a copy.
  void TakePart(const TWayLines& Other, size_t From, size_t Count)
  {
    if (fList && Other.fList == fList) {
      fBegin = static_cast<uint32_t>(Other.fBegin + From);
      fSize = static_cast<uint32_t>(Count);
    } else {
      CopyPart(Other, From, Count);
    }
  }

  friend bool operator==(const TWayLines& A, const std::vector<int32_t>& B)
  {
    return std::equal(A.begin(), A.end(), B.begin(), B.end());
  }

private:
  const int32_t* Data() const { return (fList ? fList->Room.data() : fOwn.data()) + fBegin; }
  /// push_back of a way with its own list, not at the shared list's end or without room there.
  void PushBackElsewhere(int32_t Line);
  /// TakePart from a way that does not share this one's list: a copy.
  void CopyPart(const TWayLines& Other, size_t From, size_t Count);

  /// The shared list, nullptr when the lines are fOwn (then fBegin is 0).
  TWayLineList* fList = nullptr;
  std::vector<int32_t> fOwn;
  /// 32 bits each, so that a way fills one cache line: a list of some
  /// billion lines would need gigabytes first.
  uint32_t fBegin = 0;
  uint32_t fSize = 0;
};

/// One calculation way of the network: 64 bytes, one cache line.
class THatWay {
public:
  /// An empty way of kind 0 of APipe (may be nullptr), both marks clear.
  explicit THatWay(TPipe* APipe = nullptr) : Pipe(APipe) {}
  /// The same with lines that will be a range of LineList (the network's WayLines).
  THatWay(TPipe* APipe, TWayLineList* LineList) : Pipe(APipe), Lines(LineList) {}
  /// Made from the ways' block pool, each on its own cache line
  /// (model/network/TBlockPool.h).
  static void* operator new(std::size_t Size);
  static void operator delete(void* P, std::size_t Size) noexcept;

  /// For an in-unit way made by splitting, the riser way in front of it.
  THatWay* ParentWay = nullptr;
  TPipe* Pipe = nullptr;
  /// 0 total way, 1 riser way, 2 in-unit way.
  uint8_t Kind = 0;
  /// Some line of the way ends at a side-building consumption valve.
  bool SideBuilding = false;
  /// Marked while splitting: another new way of the same kind starts with all of this one's lines.
  bool Redundant = false;
  /// Its place among the ways the numbering has open (TPipe::TLookups::
  /// OpenWays), checked against that list before use; -1 when never opened.
  int32_t OpenSlot = -1;
  /// Line numbers from the start knot to the consumer.
  TWayLines Lines;

  /// Appends a line; sets SideBuilding when the network finds a
  /// side-building consumption valve on that line.
  void AddLine(int32_t Line);
  int32_t GetLineCount() const { return static_cast<int32_t>(Lines.size()); }
  /// The last line, -1 when empty.
  int32_t GetLastLine() const { return Lines.empty() ? -1 : Lines.back(); }
  /// Drops every line number that is 0 or negative, keeping the order.
  void RemoveNonPositive();
  /// True when the way has no lines or one of them is carried by no segment.
  bool IsStale() const;
  /// Kind from the lines' categories (1 in-unit, anything else outside):
  /// 0 both, 1 outside only, 2 in-unit only; an empty way keeps its kind.
  /// FirstInUnit takes the index of the first in-unit line (untouched when none).
  void Classify(int32_t& FirstInUnit);
  /// Appends the lines before FirstInUnit to Riser and the rest to Unit;
  /// Unit's ParentWay becomes Riser.
  void SplitInto(int32_t FirstInUnit, THatWay& Riser, THatWay& Unit) const;
  /// Other has the same kind, at least as many lines and begins with this way's lines.
  bool IsPrefixOf(const THatWay& Other) const;
  /// The low-pressure lines' names (display number, else line number) joined with "+".
  QString GetCaption() const;
  /// Σ of the low-pressure lines' total losses (mbar); 0 with TooFast set as
  /// soon as one of them runs faster than the low-pressure velocity limit.
  double GetTotalLoss(bool& TooFast) const;
};

/// Whether the pipe passes straight through K2 on its way from K1 to K3
/// (a straight passage, not a bend): equal heights compare the plan
/// directions, two equal heights of three are a bend, vertical legs are
/// straight, sloped legs compare their slope angles; 5 degrees of tolerance.
bool KnotsRunStraight(const TPipeKnot& K1, const TPipeKnot& K2, const TPipeKnot& K3);
/// KnotsRunStraight(K1, K2, *Ends[i]) of each of the N (at most 8) third
/// knots in bit i, with what the first two knots give worked out once.
uint8_t KnotsRunStraightEach(const TPipeKnot& K1, const TPipeKnot& K2, const TPipeKnot* const* Ends, size_t N);
