// Display numbers of the lines: groups of equal lines (step A) and the
// tree-order numbering of new installations (step B).

#include <QHash>
#include <unordered_map>
#include <vector>

#include "model/devices/TPipeFittings.h"
#include "model/network/TPipe.h"
#include "platform/FormatSettings.h"

QString TPipe::GetLineKeyText(int32_t Line)
{
  // The values are joined with a bar so that two different lines cannot
  // run together into one text.
  QStringList parts{FloatToStr(GetLineFlow(Line)),
                    FloatToStr(GetLineLength(Line)),
                    GetLineSizeText(Line),
                    QString::number(GetLinePressure(Line)),
                    FloatToStr(GetLineLossCoefficientSum(Line)),
                    FloatToStr(GetLineHeight(Line))};
  if (IsLineCopper(Line))
    parts << QStringLiteral("Bakır");
  return parts.join(QLatin1Char('|'));
}

void TPipe::NumberDisplayLines(bool EqualLines, bool SideBuildingLines)
{
  for (auto& p : Paths)
    p->DisplayNo = p->SequenceNo = 0;
  struct TGroups {
    QHash<QString, int32_t> Index;
    std::vector<std::vector<int32_t>> Lines;
    void Add(const QString& Key, int32_t Line)
    {
      const auto it = Index.constFind(Key);
      if (it != Index.constEnd()) {
        Lines[static_cast<size_t>(*it)].push_back(Line);
        return;
      }
      Index.insert(Key, static_cast<int32_t>(Lines.size()));
      Lines.push_back({Line});
    }
  };
  TGroups medium, low;
  for (bool mediumPass : {true, false})
    for (int32_t line = 1; line <= MaxLineNo; ++line) {
      if (!LineExists(line) || IsLineMediumPressure(line) != mediumPass)
        continue;
      if (GetLineSideBuildingVane(line) && !SideBuildingLines) {
        SetDisplayNumber(line, 9999);
        continue;
      }
      QString key = GetLineKeyText(line);
      if (mediumPass || !EqualLines)
        key += QString::number(line);
      (mediumPass ? medium : low).Add(key, line);
    }
  for (size_t i = 0; i < medium.Lines.size(); ++i)
    for (int32_t line : medium.Lines[i])
      SetDisplayNumber(line, -static_cast<int32_t>(i + 1));
  for (size_t i = 0; i < low.Lines.size(); ++i)
    for (int32_t line : low.Lines[i])
      SetDisplayNumber(line, static_cast<int32_t>(i + 1));
}

void TPipe::NumberSequences(bool SideBuildingLines)
{
  TPipePath* root = RootKnot ? FindPathStartingAt(RootKnot) : nullptr;
  if (!root)
    return;
  std::unordered_map<int32_t, std::vector<TPipePath*>> byDisplay;
  for (auto& p : Paths)
    if (p->DisplayNo != 0)
      byDisplay[p->DisplayNo].push_back(p.get());
  std::unordered_map<const TPipeKnot*, bool> sideVaneAt;
  for (auto& part : Parts)
    if (part->VaneKind() == 4)
      sideVaneAt[part->GetKnot()] = true;
  auto setSequence = [&](int32_t Number, int32_t Value) {
    for (TPipePath* s : LineSegments(Number))
      if (s->DisplayNo == 0)
        s->SequenceNo = Value;
    if (const auto it = byDisplay.find(Number); it != byDisplay.end())
      for (TPipePath* s : it->second)
        s->SequenceNo = Value;
  };
  int32_t counter = 0;
  for (int pass : {1, 3}) {
    std::vector<TPipePath*> stack{root};
    std::unordered_map<const TPipePath*, bool> seen;
    while (!stack.empty()) {
      TPipePath* s = stack.back();
      stack.pop_back();
      if (!seen.emplace(s, true).second)
        continue;
      if (s->SequenceNo == 0) {
        const int32_t n = s->DisplayNo != 0 ? s->DisplayNo : s->LineNo;
        int32_t value = 0;
        if (sideVaneAt.count(s->GetEndKnot()) && !SideBuildingLines)
          value = 9999;
        else if (s->Pressure <= 49 && ((pass == 1 && (s->LineFamily == 1 || s->LineFamily == 2)) ||
                                       (pass == 3 && (s->LineFamily == 3 || s->LineFamily == 4))))
          value = ++counter;
        if (value != 0)
          setSequence(n, value);
      }
      // Continuations without a number first, then those that had one, each in list order.
      std::vector<TPipePath*> fresh, numbered;
      for (TPipePath* d : s->Downstream)
        (d->SequenceNo == 0 ? fresh : numbered).push_back(d);
      for (auto it = numbered.rbegin(); it != numbered.rend(); ++it)
        stack.push_back(*it);
      for (auto it = fresh.rbegin(); it != fresh.rend(); ++it)
        stack.push_back(*it);
    }
  }
  for (auto& p : Paths)
    if (p->SequenceNo != 0)
      p->DisplayNo = p->SequenceNo;
}
