// Display numbers of the lines: groups of equal lines (step A) and the
// tree-order numbering of new installations (step B).

#include <QHash>
#include <algorithm>
#include <cassert>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cad/foundation/FetchAhead.h"
#include "model/devices/TPipeFittings.h"
#include "model/network/TPipe.h"
#include "model/network/TPipeLookups.h"
#include "platform/FormatSettings.h"

namespace {
/// The values a line's key text is made of, in the order they are asked.
struct TLineKey {
  double Flow = 0;
  double Length = 0;
  QString Size;
  int32_t Pressure = 0;
  double Zeta = 0;
  double Height = 0;
  bool Copper = false;

  /// The values joined with a bar, so that two different lines cannot run
  /// together into one text.
  QString Text() const
  {
    QStringList parts{FloatToStr(Flow),    FloatToStr(Length), Size, QString::number(Pressure),
                      FloatToStr(Zeta),    FloatToStr(Height)};
    if (Copper)
      parts << QStringLiteral("Bakır");
    return parts.join(QLatin1Char('|'));
  }

  /// Equal bits give equal texts (a -0 and a 0 stay apart, as their texts do).
  bool operator==(const TLineKey& O) const
  {
    return Bits(Flow) == Bits(O.Flow) && Bits(Length) == Bits(O.Length) && Size == O.Size &&
           Pressure == O.Pressure && Bits(Zeta) == Bits(O.Zeta) && Bits(Height) == Bits(O.Height) &&
           Copper == O.Copper;
  }
  static uint64_t Bits(double V)
  {
    uint64_t b = 0;
    std::memcpy(&b, &V, sizeof b);
    return b;
  }
};

struct TLineKeyHash {
  size_t operator()(const TLineKey& K) const
  {
    size_t h = qHash(K.Size);
    for (uint64_t v : {TLineKey::Bits(K.Flow), TLineKey::Bits(K.Length), TLineKey::Bits(K.Zeta),
                       TLineKey::Bits(K.Height), static_cast<uint64_t>(K.Pressure), static_cast<uint64_t>(K.Copper)})
      h ^= std::hash<uint64_t>{}(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
  }
};

TLineKey LineKeyOf(TPipe& Net, int32_t Line)
{
  TLineKey k;
  k.Flow = Net.GetLineFlow(Line);
  k.Length = Net.GetLineLength(Line);
  k.Size = Net.GetLineSizeText(Line);
  k.Pressure = Net.GetLinePressure(Line);
  k.Zeta = Net.GetLineLossCoefficientSum(Line);
  k.Height = Net.GetLineHeight(Line);
  k.Copper = Net.IsLineCopper(Line);
  return k;
}
} // namespace

QString TPipe::GetLineKeyText(int32_t Line) { return LineKeyOf(*this, Line).Text(); }

void TPipe::NumberDisplayLines(bool EqualLines, bool SideBuildingLines, bool LeaveToSequences)
{
  // Medium-pressure lines, and every line without the equal-lines option,
  // are each a group of their own. Equal low-pressure lines share a group:
  // equal key texts, found through the values first, so that only lines
  // with values not seen before have their text made. Medium-pressure groups
  // are numbered -1, -2, ... and low-pressure ones 1, 2, ... in the order
  // they are met. Each line's number is noted by line number and the
  // segments take theirs, and a cleared sequence number, in one sweep at
  // the end: nothing asked on the way reads a display or sequence number.
  // One sweep over the lines numbers both kinds (each counts on its own):
  // what a line's number asks reads and leaves only that line's segments,
  // so the medium-pressure lines need no sweep of their own first.
  // Left to NumberSequences, the numbers by line wait in the lookups and
  // the segments are written once, with their sequence numbers.
  const auto lines = static_cast<size_t>(std::max(MaxLineNo, 0)) + 1;
  TLookups::TSequenceBuffers& left = Lookups().Sequences;
  left.DisplayLeft = false;
  std::vector<int32_t>& numberOf = left.DisplayOfLine;
  numberOf.assign(lines, 0);
  int32_t mediumGroups = 0, lowGroups = 0;
  QHash<QString, int32_t> groupOfText;
  std::unordered_map<TLineKey, int32_t, TLineKeyHash> groupOfValues;
  for (int32_t line = 1; line <= MaxLineNo; ++line) {
    const TLineEntry* e = LineEntry(line);
    if (!e)
      continue;
    const auto at = static_cast<size_t>(line);
    const bool medium = e->First->IsMediumPressure();
    if (e->SideVane && !SideBuildingLines) {
      numberOf[at] = 9999;
      continue;
    }
    if (medium || !EqualLines) {
      // A group of its own. What asking its flow and size as the key
      // would ask them leaves is still made: the head's appliance count
      // and a copper line's size index.
      if (e->Head)
        SettleApplianceCount(*e->Head);
      if (e->First->IsCopper())
        static_cast<void>(GetLineSizeText(line));
      numberOf[at] = medium ? -++mediumGroups : ++lowGroups;
      continue;
    }
    TLineKey key = LineKeyOf(*this, line);
    auto found = groupOfValues.find(key);
    if (found == groupOfValues.end()) {
      const QString text = key.Text();
      auto t = groupOfText.constFind(text);
      if (t == groupOfText.constEnd())
        t = groupOfText.insert(text, ++lowGroups);
      found = groupOfValues.emplace(std::move(key), *t).first;
    }
    numberOf[at] = found->second;
  }
  left.DisplayLeft = true;
  if (!LeaveToSequences)
    Lookups().WriteLeftDisplayNumbers(*this);
}

void TPipe::TLookups::WriteLeftDisplayNumbers(TPipe& Net)
{
  if (!std::exchange(Sequences.DisplayLeft, false))
    return;
  // The line index in force read every segment's line number by list
  // position: the sweep reads those instead of the segments' first lines.
  static_cast<void>(Net.LineEntry(0));
  const std::vector<int32_t>& numberOf = Sequences.DisplayOfLine;
  const bool listed = ListLines.size() == Net.Paths.size();
  for (size_t i = 0; i < Net.Paths.size(); ++i) {
    TPipePath& p = *Net.Paths[i];
    const int32_t line = listed ? ListLines[i] : p.LineNo;
    p.DisplayNo = line >= 1 && line <= Net.MaxLineNo ? numberOf[static_cast<size_t>(line)] : 0;
    p.SequenceNo = 0;
  }
}

void TPipe::NumberSequences(bool SideBuildingLines)
{
  TPipePath* root = RootKnot ? FindPathStartingAt(RootKnot) : nullptr;
  if (root && Lookups().SequencesInTreeOrder(*this, root, SideBuildingLines))
    return;
  // The walk over the segments reads their display numbers.
  Lookups().WriteLeftDisplayNumbers(*this);
  if (!root)
    return;
  // The segments with a display number, by number: a number's segments all
  // take the same value, so their order among themselves does not matter.
  // Numbers in a range not much wider than the list are counted into place
  // (number N's segments are grouped[groupEnd[N - lo - 1], groupEnd[N - lo]),
  // 0 for the first); others are sorted.
  int64_t lo = 0, hi = -1;
  size_t withNumber = 0;
  for (auto& p : Paths)
    if (const int32_t d = p->DisplayNo; d != 0) {
      lo = withNumber ? std::min<int64_t>(lo, d) : d;
      hi = withNumber ? std::max<int64_t>(hi, d) : d;
      ++withNumber;
    }
  const bool dense = withNumber > 0 && hi - lo < 2 * static_cast<int64_t>(Paths.size()) + 64;
  std::vector<uint32_t> groupEnd;
  std::vector<TPipePath*> grouped;
  std::vector<std::pair<int32_t, TPipePath*>> byDisplay;
  if (dense) {
    groupEnd.assign(static_cast<size_t>(hi - lo + 1), 0);
    for (auto& p : Paths)
      if (p->DisplayNo != 0)
        ++groupEnd[static_cast<size_t>(p->DisplayNo - lo)];
    uint32_t sum = 0;
    for (uint32_t& e : groupEnd) { // each group's start, moved on to its end as it fills
      const uint32_t count = e;
      e = sum;
      sum += count;
    }
    grouped.resize(withNumber);
    for (auto& p : Paths)
      if (p->DisplayNo != 0)
        grouped[groupEnd[static_cast<size_t>(p->DisplayNo - lo)]++] = p.get();
  } else {
    byDisplay.reserve(withNumber);
    for (auto& p : Paths)
      if (p->DisplayNo != 0)
        byDisplay.emplace_back(p->DisplayNo, p.get());
    std::stable_sort(byDisplay.begin(), byDisplay.end(),
                     [](const auto& A, const auto& B) { return A.first < B.first; });
  }
  std::unordered_map<const TPipeKnot*, bool> sideVaneAt;
  for (auto& part : Parts)
    if (part->VaneKind() == 4)
      sideVaneAt[part->GetKnot()] = true;
  auto setSequence = [&](int32_t Number, int32_t Value) {
    if (const TLineEntry* e = LineEntry(Number))
      for (TPipePath* s : e->Segments)
        if (s->DisplayNo == 0)
          s->SequenceNo = Value;
    if (dense) {
      if (Number < lo || Number > hi)
        return;
      const auto k = static_cast<size_t>(Number - lo);
      for (uint32_t i = k == 0 ? 0 : groupEnd[k - 1]; i < groupEnd[k]; ++i)
        grouped[i]->SequenceNo = Value;
      return;
    }
    auto it = std::lower_bound(byDisplay.begin(), byDisplay.end(), Number,
                               [](const auto& E, int32_t N) { return E.first < N; });
    for (; it != byDisplay.end() && it->first == Number; ++it)
      it->second->SequenceNo = Value;
  };
  int32_t counter = 0;
  std::vector<TPipePath*> stack;
  for (int pass : {1, 3}) {
    stack.assign(1, root);
    const uint32_t seen = TLookups::NewWalkStamp(*this);
    while (!stack.empty()) {
      TPipePath* s = stack.back();
      stack.pop_back();
      // A single continuation is taken next without the stack (it would be
      // pushed and popped at once).
      while (s->WalkStamp != seen) {
        s->WalkStamp = seen;
        if (s->SequenceNo == 0) {
          const int32_t n = s->DisplayNo != 0 ? s->DisplayNo : s->LineNo;
          int32_t value = 0;
          if (!SideBuildingLines && !sideVaneAt.empty() && sideVaneAt.count(s->GetEndKnot()))
            value = 9999;
          else if (s->Pressure <= 49 && ((pass == 1 && (s->LineFamily == 1 || s->LineFamily == 2)) ||
                                         (pass == 3 && (s->LineFamily == 3 || s->LineFamily == 4))))
            value = ++counter;
          if (value != 0)
            setSequence(n, value);
        }
        const std::vector<TPipePath*>& down = s->Downstream;
        if (down.size() == 1) {
          s = down.front();
          continue;
        }
        // Continuations without a number first, then those that had one, each in list order.
        for (auto it = down.rbegin(); it != down.rend(); ++it)
          if ((*it)->SequenceNo != 0)
            stack.push_back(*it);
        for (auto it = down.rbegin(); it != down.rend(); ++it)
          if ((*it)->SequenceNo == 0)
            stack.push_back(*it);
        break;
      }
    }
  }
  for (auto& p : Paths)
    if (p->SequenceNo != 0)
      p->DisplayNo = p->SequenceNo;
}

bool TPipe::TLookups::SequencesInTreeOrder(TPipe& Net, TPipePath* Root, bool SideBuildingLines)
{
  // While the load passes' tree order stands it holds every segment, each
  // position's continuations at the positions after it in Downstream order:
  // the walk reads each segment's values once into arrays by position,
  // numbers over them and writes the segments back once.
  const size_t n = Net.Paths.size();
  if (!TreeStands || !TreeKept || !StartsRead || TreeOrder.size() != n || TreeEnd.size() != n ||
      TreeLines.size() != n)
    return false;
  const auto rootAt = std::find(TreeOrder.begin(), TreeOrder.end(), Root);
  if (rootAt == TreeOrder.end())
    return false;
  const auto r = static_cast<uint32_t>(rootAt - TreeOrder.begin());
  const auto rootEnd = static_cast<uint32_t>(TreeEnd[r]);
  // Setting number N gives the value to the segments of line N without a
  // display number and to those whose display number is N: to the segments
  // whose key (the display number, else the line number) is N.
  TSequenceBuffers& b = Sequences;
  b.Key.resize(n);
  b.Sequence.resize(n);
  // What the walk asks of each segment below the root: bit 0 and bit 1 a
  // low-pressure segment of the families of the first and of the second
  // round, bit 2 an end at a side-building valve (9999 without the option),
  // bits 4 and 5 the rounds that reached it. Read in the same sweep as the
  // keys: the segments' lines are read once.
  enum : uint8_t { fFirst = 1, fSecond = 2, fSide = 4 };
  b.Flags.resize(n);
  std::unordered_map<const TPipeKnot*, bool> sideVaneAt;
  if (!SideBuildingLines) {
    static_cast<void>(Net.LineEntry(0)); // the line index knows whether any valve is one
    if (LineSideVanes)
      for (auto& part : Net.Parts)
        if (part->VaneKind() == 4)
          sideVaneAt[part->GetKnot()] = true;
  }
  // Display numbers left by line are taken by each segment's line number
  // (its sequence number is then 0): the segments are written once, at the
  // end, and their numbers not read.
  const bool left = b.DisplayLeft;
  const std::vector<int32_t>& displayOf = b.DisplayOfLine;
  const auto lines = static_cast<int64_t>(displayOf.size());
  if (left)
    b.Display.resize(n);
  // The segments lie apart in tree order: each one's two first lines (its
  // line number and pressure, its numbers and family) are asked for
  // kAhead positions before they are read, and again before the last
  // sweep writes the second (a loop this short needs the load started some
  // two dozen positions ahead).
  constexpr size_t kAhead = 32;
  // The line numbers and pressures read as the order was made or taken
  // (they hold while its line starts do: StartsRead, checked above), the
  // end knots its ends were asked of: only the second line is read of a
  // segment.
  const bool knotsRead = EndsFilled && EndsKeys.size() == n;
  int64_t lo = 0, hi = -1;
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) {
      const TPipePath* ahead = TreeOrder[i + kAhead];
      FetchAhead(&ahead->DisplayNo);
    }
    const TPipePath* s = TreeOrder[i];
    const TLineAt& lineAt = TreeLines[i];
    const int32_t lineNo = lineAt.Line;
    assert(lineNo == s->LineNo && lineAt.Pressure == s->Pressure);
    int32_t display = 0;
    if (left) {
      const int32_t line = lineNo;
      display = b.Display[i] =
          line >= 1 && line <= Net.MaxLineNo && line < lines ? displayOf[static_cast<size_t>(line)] : 0;
      b.Sequence[i] = 0;
    } else {
      display = s->DisplayNo;
      b.Sequence[i] = s->SequenceNo;
    }
    const int32_t key = b.Key[i] = display != 0 ? display : lineNo;
    lo = i ? std::min<int64_t>(lo, key) : key;
    hi = i ? std::max<int64_t>(hi, key) : key;
    uint8_t f = 0;
    if (i >= r && i < rootEnd) {
      if (lineAt.Pressure <= 49) {
        if (s->LineFamily == 1 || s->LineFamily == 2)
          f |= fFirst;
        else if (s->LineFamily == 3 || s->LineFamily == 4)
          f |= fSecond;
      }
      assert(!knotsRead || EndsKeys[i].Knot == s->GetEndKnot());
      if (!sideVaneAt.empty() && sideVaneAt.count(knotsRead ? EndsKeys[i].Knot : s->GetEndKnot()))
        f |= fSide;
    }
    b.Flags[i] = f;
  }
  // Keys in a range not much wider than the list are counted into place
  // (key K's positions are ByKey[KeyEnd[K - lo - 1], KeyEnd[K - lo]), 0 for
  // the first); others are left to the walk over the segments.
  if (hi - lo >= 2 * static_cast<int64_t>(n) + 64)
    return false;
  b.KeyEnd.assign(static_cast<size_t>(hi - lo + 1), 0);
  for (size_t i = 0; i < n; ++i)
    ++b.KeyEnd[static_cast<size_t>(b.Key[i] - lo)];
  uint32_t sum = 0;
  for (uint32_t& e : b.KeyEnd) { // each group's start, moved on to its end as it fills
    const uint32_t count = e;
    e = sum;
    sum += count;
  }
  b.ByKey.resize(n);
  for (size_t i = 0; i < n; ++i)
    b.ByKey[b.KeyEnd[static_cast<size_t>(b.Key[i] - lo)]++] = static_cast<uint32_t>(i);

  auto setSequence = [&b, lo, hi](int64_t Key, int32_t Value) {
    if (Key < lo || Key > hi)
      return;
    const auto k = static_cast<size_t>(Key - lo);
    for (uint32_t j = k == 0 ? 0 : b.KeyEnd[k - 1]; j < b.KeyEnd[k]; ++j)
      b.Sequence[b.ByKey[j]] = Value;
  };
  int32_t counter = 0;
  for (const uint8_t round : {uint8_t{1}, uint8_t{2}}) {
    const uint8_t reached = static_cast<uint8_t>(round << 4);
    const uint8_t family = round == 1 ? fFirst : fSecond;
    b.Stack.assign(1, r);
    while (!b.Stack.empty()) {
      uint32_t i = b.Stack.back();
      b.Stack.pop_back();
      // A single continuation is taken next without the stack.
      while (!(b.Flags[i] & reached)) {
        b.Flags[i] |= reached;
        if (b.Sequence[i] == 0) {
          int32_t value = 0;
          if (b.Flags[i] & fSide)
            value = 9999;
          else if (b.Flags[i] & family)
            value = ++counter;
          if (value != 0)
            setSequence(b.Key[i], value);
        }
        const auto end = static_cast<uint32_t>(TreeEnd[i]);
        if (i + 1 < end && static_cast<uint32_t>(TreeEnd[i + 1]) == end) {
          ++i;
          continue;
        }
        // Continuations without a number first, then those that had one, each in Downstream order.
        b.Kids.clear();
        for (uint32_t c = i + 1; c < end; c = static_cast<uint32_t>(TreeEnd[c]))
          b.Kids.push_back(c);
        for (auto it = b.Kids.rbegin(); it != b.Kids.rend(); ++it)
          if (b.Sequence[*it] != 0)
            b.Stack.push_back(*it);
        for (auto it = b.Kids.rbegin(); it != b.Kids.rend(); ++it)
          if (b.Sequence[*it] == 0)
            b.Stack.push_back(*it);
        break;
      }
    }
  }
  // A number only ever goes from 0 to a value: a segment left at 0 keeps
  // its numbers (those left by line, when they were).
  if (std::exchange(b.DisplayLeft, false)) {
    for (size_t i = 0; i < n; ++i) {
      if (i + kAhead < n)
        FetchAheadToWrite(&TreeOrder[i + kAhead]->DisplayNo);
      TPipePath* s = TreeOrder[i];
      const int32_t v = b.Sequence[i];
      s->SequenceNo = v;
      s->DisplayNo = v != 0 ? v : b.Display[i];
    }
    return true;
  }
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n && b.Sequence[i + kAhead] != 0)
      FetchAheadToWrite(&TreeOrder[i + kAhead]->DisplayNo);
    if (const int32_t v = b.Sequence[i]; v != 0) {
      TPipePath* s = TreeOrder[i];
      s->SequenceNo = v;
      s->DisplayNo = v;
    }
  }
  return true;
}
