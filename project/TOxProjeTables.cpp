// The pipe-diameter and medium-pressure calculation tables and the row order
// they share with the local losses table. The network computes; these
// sheets only lay out its texts.

#include <algorithm>
#include <numbers>
#include <set>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TText.h"
#include "platform/FormatSettings.h"
#include "project/INetwork.h"
#include "project/ProgramSettings.h"
#include "project/SheetFigures.h"
#include "project/TOxProje.h"

namespace {

/// The row label of a line: its display number, else its own number.
int32_t ShownNumber(INetwork& Net, int32_t Line)
{
  const int32_t d = Net.GetDisplayNumber(Line);
  // Zero or a negative display number counts as none, so the line then shows its own number.
  return d > 0 ? d : Line;
}

// --- Pipe-diameter table ------------------------------------------------------

constexpr double TableWidth = 190;
// Leaves a gap of 10 between neighbouring blocks that are 190 wide.
constexpr double BlockPitch = 200;
// Used only to estimate a block's height. It exceeds the 26 the drawn headings take, which leaves
// room for the closing row of 10 under the last block.
constexpr double BlockHead = 50;
constexpr double FamilyRow = 6;
constexpr double LineRow = 8;

/// The heading of value column k as drawn: an optional symbol text in
/// "Symbol" and the letters after it (Δ is "D", Σ is "S" in that font).
struct THeading {
  const char* Symbol;
  const char* Letters;
  const char* Unit;
};
// The index is the column k, whose text is entry k + 1 of the network's calculation row. An empty
// symbol or empty letters drop that half of the heading.
const THeading Headings[11] = {{"", "Q", "m³/h"},      {"", "L", "m"},         {"", "DN", "mm"},
                               {"", "v", "m/s"},       {"D", "PR/L", "mbar/m"}, {"D", "PR", "mbar"},
                               {"Sz", "", "//"},       {"D", "PF", "mbar"},     {"", "H", "m"},
                               {"D", "PA", "mbar"},    {"SD", "P", "mbar"}};

/// A heading or unit text centred between A and B at Y: a symbol and the
/// letters 0.5 after it are centred together.
void CentredPair(TSheetFigures& S, const QString& Symbol, const QString& Letters, double A, double B, double Y)
{
  // Both texts are made at x 0, so the later Move distance is also their final x position.
  TText* sym = Symbol.isEmpty() ? nullptr : S.Text(Symbol, 0, Y, 4.0, true, QStringLiteral("Symbol"));
  TText* let = Letters.isEmpty() ? nullptr : S.Text(Letters, 0, Y, 4.0, true);
  const double ws = sym ? TSheetFigures::Width(sym) : 0;
  const double wl = let ? TSheetFigures::Width(let) : 0;
  const double total = ws + wl + (sym && let ? 0.5 : 0);
  // With a symbol 3 wide, letters 4 wide and a cell from 20 to 40, the total is 7.5. The symbol
  // then starts at 26.25 and the letters at 29.75.
  const double x = (A + B - total) / 2;
  if (sym)
    sym->Move(x, 0);
  if (let)
    let->Move(x + (sym ? ws + 0.5 : 0), 0);
}

/// Splits the order into blocks of rows that fit the page height H.
std::vector<std::vector<int32_t>> SplitIntoBlocks(INetwork& Net, const std::vector<int32_t>& Order, double H)
{
  std::vector<std::vector<int32_t>> blocks(1);
  double height = BlockHead;
  int32_t previousFamily = -1;
  for (size_t i = 0; i < Order.size(); ++i) {
    const int32_t family = Net.GetLineFamily(Order[i]);
    if (i == 0 || family != previousFamily)
      height += FamilyRow;
    height += LineRow;
    previousFamily = family;
    blocks.back().push_back(Order[i]);
    // Tested after the row is added, so the row that passes the limit stays in its block. For H =
    // 297 and a single family, 27 rows give 272 and 28 give 280, so the first block closes after
    // 28. The second condition prevents an empty block after the last row.
    if (height > H - 20 && i + 1 < Order.size()) {
      blocks.emplace_back();
      height = BlockHead;
    }
  }
  return blocks;
}

// --- Medium-pressure table ------------------------------------------------------

constexpr double MediumWidth = 117;
constexpr double MediumPitch = 127;
constexpr double MediumRow = 15;
constexpr double MediumTop = 45;
const char* const MediumHeadings[8] = {"HAT NO", "İÇ ÇAP", "UZUNLUK", "DEBİ", "P GİRİŞ", "P ÇIKIŞ", "BASINÇ KAYBI",
                                       "HIZ"};

}  // namespace

// Sorts by family 1 to 4, then by line number, and leaves out lines of other families. The result
// holds the network's own line numbers, not the shown ones.
std::vector<int32_t> TOxProje::GetTableLineOrder()
{
  std::vector<int32_t> order;
  if (!Pipe)
    return order;
  const int32_t last = Pipe->GetMaxLineNumber();
  std::set<int32_t> listed;
  for (int32_t family = 1; family <= 4; ++family) {
    for (int32_t line = 1; line <= last; ++line) {
      if (Pipe->GetLineFamily(line) != family)
        continue;
      // Skipped before the insert below, so a hidden line does not use up a shown number that a
      // visible line may carry.
      if (!ShowSideBuildingLine && Pipe->IsSideBuildingLine(line))
        continue;
      // Lines that share a shown number give one row. The first one met wins, so a lower family
      // goes before a lower line number.
      if (listed.insert(ShownNumber(*Pipe, line)).second)
        order.push_back(line);
    }
  }
  return order;
}

// Lays the blocks out side by side from the origin, then shifts them as a whole into place.
// Returns the x where the next content can start, or 0 when nothing was drawn.
double TOxProje::BuildPipeDiameterTable(TVRDrawing& D, double X0, double H)
{
  if (!Pipe)
    return 0;
  Pipe->Recalculate(true, false);
  // Twelve edges bound the eleven columns: column k runs from p[k] to p[k + 1], measured from the
  // block's left side.
  const std::array<int32_t, 12> p = ProgramSettings::Global().PipeTableColumns;
  const std::vector<int32_t> order = GetTableLineOrder();
  if (order.empty())
    return 0;
  const int32_t last = Pipe->GetMaxLineNumber();
  const std::vector<std::vector<int32_t>> blocks = SplitIntoBlocks(*Pipe, order, H);

  TSheetFigures s(D);
  // Kept across all blocks, because one failed row anywhere replaces the critical line's result at
  // the end of the table.
  bool failed = false;
  for (size_t b = 0; b < blocks.size(); ++b) {
    const double ox = BlockPitch * static_cast<double>(b);
    s.Box(ox, 0, ox + TableWidth, 10, true);
    TText* title = s.Text(QStringLiteral("BORU ÇAPI HESAPLARI (TS 301'E GÖRE)"), 0, 2, 6.0);
    title->Move(ox + (TableWidth - TSheetFigures::Width(title)) / 2, 0);
    s.Box(ox, 10, ox + TableWidth, 18);
    s.Box(ox, 18, ox + TableWidth, 26);
    for (int k = 0; k <= 10; ++k) {
      s.Rule(ox + p[k], 10, ox + p[k], 26);
      const THeading& h = Headings[k];
      CentredPair(s, QString::fromUtf8(h.Symbol), QString::fromUtf8(h.Letters), ox + p[k], ox + p[k + 1], 12);
      CentredPair(s, QString(), QString::fromUtf8(h.Unit), ox + p[k], ox + p[k + 1], 20);
    }
    double y = 26;
    int32_t previousFamily = -1;
    for (size_t i = 0; i < blocks[b].size(); ++i) {
      const int32_t line = std::min(blocks[b][i], last);
      const int32_t family = Pipe->GetLineFamily(line);
      // The test for i == 0 repeats the family heading at the top of a block that continues a
      // family.
      if (i == 0 || family != previousFamily) {
        s.Box(ox, y, ox + TableWidth, y + FamilyRow);
        TText* t = s.Text(Pipe->GetLineFamilyText(family), 0, y + 1, 3.5, true);
        t->Move(ox + (TableWidth - TSheetFigures::Width(t)) / 2, 0);
        y += FamilyRow;
      }
      previousFamily = family;
      s.Box(ox, y, ox + TableWidth, y + LineRow);
      s.Text(QString::number(ShownNumber(*Pipe, line)), ox + 2, y + 2, 3.5, true);
      const QStringList row = Pipe->GetCalculationRow(line);
      const bool error = row.value(5) == QLatin1String("HATA");
      // A failed row keeps only columns 0 to 3. The error text takes the space from p[4] onwards,
      // so no further rules are drawn there.
      const int lastValue = error ? 3 : 10;
      for (int k = 0; k <= lastValue; ++k) {
        s.Rule(ox + p[k], y, ox + p[k], y + LineRow);
        s.Text(row.value(k + 1), ox + p[k] + 2, y + 2, 3.4);
      }
      if (error) {
        failed = true;
        s.Rule(ox + p[4], y, ox + p[4], y + LineRow);
        s.Text(QStringLiteral("HIZ-DEBİ HATASI"), ox + p[4] + 2, y + 2, 3.5, true);
      }
      y += LineRow;
    }
    if (b + 1 == blocks.size()) {
      s.Box(ox, y, ox + TableWidth, y + 10);
      if (failed) {
        s.Text(QStringLiteral("Kritik Hat | Yüksek hız yüzünden hesaplanmadı "), ox + 2, y + 2, 3.5, true);
      } else {
        const QStringList critical = Pipe->GetCriticalLineTexts();
        const QString first = critical.value(0), second = critical.value(1);
        if (!first.isEmpty() && !second.isEmpty()) {
          s.Text(first, ox + 2, y + 2, 2.5);
          s.Text(second, ox + 2, y + 5.5, 3.5, true);
        } else if (!first.isEmpty()) {
          s.Text(first, ox + 2, y + 2, 3.5, true);
        }
      }
    }
  }
  s.MoveAll(X0 + 10, 10);
  const TDoubleRect bounds = s.Bounds();
  // Short tables sink to 20 above the page bottom: with H = 297 and a bottom at 150, all moves
  // down by 127 to end at 277. A table already closer than that stays put.
  if (H - bounds.Bottom > 20)
    s.MoveAll(0, H - bounds.Bottom - 20);
  s.AddToDrawing();
  // Equals the last block's right edge: one block gives X0 + 10 + 190 = X0 + 200.
  return X0 + BlockPitch * static_cast<double>(blocks.size());
}

double TOxProje::BuildMediumPressureTable(TVRDrawing& D, double H)
{
  if (!Pipe)
    return 0;
  Pipe->Recalculate(true, false);
  const int32_t last = Pipe->GetMaxLineNumber();
  std::vector<int32_t> lines;
  for (int32_t line = 1; line <= last; ++line)
    if (Pipe->GetLinePressure(line) > 50)
      lines.push_back(line);
  // Index of the first line at exactly 50, since the higher pressures were collected first. Lines
  // below 50 are in neither group. With no line at 50 it equals the list's size and the second
  // heading is never drawn.
  const size_t firstLow = lines.size();
  for (int32_t line = 1; line <= last; ++line)
    if (Pipe->GetLinePressure(line) == 50)
      lines.push_back(line);

  TSheetFigures s(D);
  s.Box(0, 0, MediumWidth, 12);
  s.Centred(QStringLiteral("ORTA BASINÇ HESAPLARI (300 mbar)"), MediumWidth / 2, 6, 6.0, true);
  for (int j = 1; j <= 8; ++j) {
    const double x = 14.0 * (j - 1);
    // Seven columns of 14 and a last one of 19 add up to MediumWidth, 117.
    s.Box(x, 12, x + (j == 8 ? 19 : 14), 45);
    const double ax = x + (j == 8 ? 11 : 6);
    TText* t = s.Text(QString::fromUtf8(MediumHeadings[j - 1]), ax, 43, 4.0, true);
    // A quarter turn about the text's own anchor near the cell's bottom lets a long heading run
    // along the tall, narrow cell.
    t->Rotate(DoublePoint(ax, 43), -std::numbers::pi / 2);
  }
  double x0 = 0, y = MediumTop;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int32_t line = lines[i];
    if (i == firstLow) {
      s.Box(x0, y, x0 + MediumWidth, y + MediumRow);
      s.Centred(QStringLiteral("ORTA BASINÇ HESAPLARI (50 mbar)"), x0 + MediumWidth / 2, y + 7.5, 6.0, true);
      y += MediumRow;
    }
    const double limit = Pipe->GetLinePressure(line) == 50 ? INetwork::LowPressureVelocityLimit
                                                           : INetwork::MediumPressureVelocityLimit;
    for (int j = 1; j <= 8; ++j) {
      const double x = x0 + 14.0 * (j - 1);
      s.Box(x, y, x + (j == 8 ? 19 : 15), y + MediumRow);
      QString value = Pipe->GetMediumPressureRow(line, j);
      if (j == 8)
        value += QStringLiteral(" < ") + FloatToStr(limit);
      // Bold marks the inlet pressure of the first listed line and the outlet pressure of the last
      // one.
      const bool bold = (j == 5 && i == 0) || (j == 6 && i + 1 == lines.size());
      s.Centred(value, x + (j == 8 ? 9 : 7), y + 7.5, (j == 5 || j == 6) ? 3.0 : 4.0, bold);
    }
    y += MediumRow;
    // Checked after the row is drawn: with H = 297, 15 rows end at 270 and the 16th at 285, so the
    // next row starts a new column. The 50 mbar heading takes up one row's height.
    if (y > H - 20 && i + 1 < lines.size()) {
      x0 += MediumPitch;
      y = MediumTop;
    }
  }
  s.AddToDrawing();
  // The right edge of the last column, for example 2 * 127 + 117 = 371 with three. Without any
  // lines the headings are still drawn and 117 is returned.
  return x0 + MediumWidth;
}
