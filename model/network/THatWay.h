#pragma once
// One calculation way: the ordered line numbers from a start knot of the
// network to one consumer. The network owns its ways in its Ways list; the
// numbering walk fills them, the pruning and the split reshape the list.
// Line questions (does a line still exist, which category, a side-building
// valve on it) go to the owning network, which answers them from an index
// built once per numbering.

#include <QString>
#include <cstdint>
#include <vector>

struct TDoublePoint;
class TPipe;
class TPipeKnot;

/// One calculation way of the network.
class THatWay {
public:
  /// An empty way of kind 0 of APipe (may be nullptr), both marks clear.
  explicit THatWay(TPipe* APipe = nullptr) : Pipe(APipe) {}

  /// For an in-unit way made by splitting, the riser way in front of it.
  THatWay* ParentWay = nullptr;
  TPipe* Pipe = nullptr;
  /// 0 total way, 1 riser way, 2 in-unit way.
  uint8_t Kind = 0;
  /// Line numbers from the start knot to the consumer.
  std::vector<int32_t> Lines;
  /// Some line of the way ends at a side-building consumption valve.
  bool SideBuilding = false;
  /// Marked while splitting: another new way of the same kind starts with all of this one's lines.
  bool Redundant = false;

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
