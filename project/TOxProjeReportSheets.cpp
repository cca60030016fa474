// The remaining sheets of the approval project: the local losses table, the
// standards table, the appliance declaration form and the boiler sheets
// (flue report and figures, flue value scheme, ventilation report and the
// power-line sheet). The network computes; these sheets lay out its texts.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TBlock.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TRichText.h"
#include "cad/figures/TText.h"
#include "platform/FormatSettings.h"
#include "project/INetwork.h"
#include "project/IPipeParts.h"
#include "project/OxStandards.h"
#include "project/OxUtils.h"
#include "project/SheetFigures.h"
#include "project/TOxProje.h"

namespace {

// --- Local losses table -------------------------------------------------------

constexpr double LossBlockPitch = 73;
// LossRow must stay equal to the literal 8s in the rule, text and column positions below; changing
// it alone would alter the rows per block without moving the rows themselves.
constexpr double LossRow = 8;
// Height held back from the page when counting rows: the 48 of the column heads plus 20 more.
constexpr double LossHead = 68;

/// Turns a text to read upward about its insertion point.
TText* Upward(TText* Text, double X, double Y)
{
  // The negative angle turns the text towards smaller Y, so it ends above its insertion point.
  Text->Rotate(DoublePoint(X, Y), -std::numbers::pi / 2);
  return Text;
}

/// The figure's bounds with Left <= Right and Top <= Bottom.
TDoubleRect Bounds(TFigure& F)
{
  // The corners are sorted because callers subtract Left and Top to bring a figure's upper left
  // corner to a chosen place, and take widths and heights as plain differences.
  TDoubleRect r{};
  F.GetBoundsRect(r);
  return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
          std::max(r.Top, r.Bottom)};
}

/// Moves the collected figures down so that their bottom stands 20 above H,
/// when that is lower than where they stand.
void DownToPageEdge(TSheetFigures& S, double H)
{
  // With H = 297 and a bottom at 200 the gap is 97, so everything moves down 77 and ends at 277.
  // With a bottom at 285 the gap is 12 and nothing moves; figures are not pulled up.
  const TDoubleRect b = S.Bounds();
  if (H - b.Bottom > 20)
    S.MoveAll(0, H - b.Bottom - 20);
}

/// A coefficient as the table prints it ("0,5", "1,3", "0").
QString Coefficient(double Z) { return FloatToStr(Z); }

// --- Appliance form --------------------------------------------------------------

constexpr double FormRow = 8;
// Ten edges bound nine columns, so a row of this table passes Count 9 to CellRow, which reads one
// edge more than Count.
const double IndividualEdges[10] = {0, 15, 33, 50, 67, 85, 100, 125, 155, 180};

/// A row of cells between consecutive edges, Y to Y + 8.
void CellRow(TSheetFigures& S, const double* Edges, int Count, double Y)
{
  for (int c = 0; c < Count; ++c)
    S.Box(Edges[c], Y, Edges[c + 1], Y + FormRow, true);
}

/// The unit number as an integer; "0" and other texts 0.
int32_t UnitNumberKey(IMeter* Meter)
{
  // Texts that are no integer share the key 0 and so sort ahead of the positive unit numbers.
  int32_t n = 0;
  return TryStrToInt(Meter->GetUnitNumber(), n) ? n : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Local losses
// ---------------------------------------------------------------------------

TOrnaArray TOxProje::GetLocalLossKinds()
{
  TOrnaArray kinds;
  LocalLossColumns(kinds);
  return kinds;
}

double TOxProje::BuildLocalLossesPage(TVRDrawing& D, double X0, double H)
{
  return BuildLocalLossesTable(D, GetLocalLossKinds(), X0, H);
}

// Lays the table out in blocks side by side from the origin, then shifts the whole to X0 and
// returns the X where the next sheet can start. Each block has a column for the line name, one for
// each loss kind and one for the total. Without a network nothing is drawn.
double TOxProje::BuildLocalLossesTable(TVRDrawing& D, const TOrnaArray& Kinds, double X0, double H)
{
  if (!Pipe)
    return X0 + 10;
  // Runs before the line order, names and fitting counts are read below, so the table shows the
  // recalculated network.
  Pipe->Recalculate(true, false);
  const bool copper = Pipe->HasCopperLines();
  const std::vector<int32_t> order = GetTableLineOrder();
  const int32_t count = static_cast<int32_t>(order.size());
  const int32_t n = static_cast<int32_t>(Kinds.size());

  // Rows per block from the page height; a page too low for one row still gets one.
  int32_t perBlock = std::max<int32_t>(1, (static_cast<int32_t>(std::lround(H)) - static_cast<int32_t>(LossHead)) /
                                              static_cast<int32_t>(LossRow));
  // Rounds up. H = 297 gives (297 - 68) / 8 = 28 rows per block, so 30 lines need (30 + 27) / 28 =
  // 2 blocks. No lines give no blocks, and the loop below is skipped.
  const int32_t blocks = count == 0 ? 0 : (count + perBlock - 1) / perBlock;
  // A single block shrinks to its own rows instead of filling the page height.
  if (blocks == 1)
    perBlock = count;
  // 48 of heads plus 8 per row, at least 100: ten rows give 128, three rows would give 72 and are
  // raised to 100. The strip with the table's title uses the same height.
  const double hb = std::max(LossRow * perBlock + 48, 100.0);
  // Right edge of the total column, which is column n + 2 in the box loop: 8 * (n + 2) + 10.
  const double wb = 8.0 * n + 26;
  const int32_t maxLine = Pipe->GetMaxLineNumber();
  // Drawn in the Symbol font, "z" appears as a small zeta and "S" as a capital sigma, so these
  // strings must be passed together with that font name.
  const QString zeta = QStringLiteral("z"), sigmaZeta = QStringLiteral("Sz");

  TSheetFigures s(D);
  for (int32_t b = 0; b < blocks; ++b) {
    // Blocks start 73 apart. With seven kinds, one block's cells end at 8 * 7 + 26 = 82 and the
    // next block's begin at 73 + 10 = 83.
    const double ox = LossBlockPitch * b;
    const int32_t first = b * perBlock;
    // The last block takes what is left: of 30 lines at 28 per block it gets 2, though its boxes
    // keep the full height.
    const int32_t rows = std::min(perBlock, count - first);
    for (int32_t d = 1; d <= n + 2; ++d)
      s.Box(ox + 8 * d + 2, 0, ox + 8 * d + 10, hb, true);
    // The heads lie above 32, the copper coefficients between 32 and 40 and the iron ones between
    // 40 and 48; the first line's row begins at 48.
    for (double y : {32.0, 40.0, 48.0})
      s.Rule(ox + 10, y, ox + wb, y, 2);
    // Row i ends at 8 * i + 48, so the first rule stands at 56 and the last one closes the last
    // filled row.
    for (int32_t d = 2; d <= rows + 1; ++d)
      s.Rule(ox + 10, 8.0 * d + 40, ox + wb, 8.0 * d + 40);
    if (b == 0) {
      s.Box(0, 0, 10, hb, true);
      TText* title = s.Text(QStringLiteral("LOKAL KAYIPLAR TABLOSU"), 2, hb, 6.0);
      // Measured while the text still lies flat, since this width becomes its height on the sheet
      // once it is turned.
      const double length = TSheetFigures::Width(title);
      Upward(title, 2, hb);
      // The turned title ends at hb. Moving it up by half the free height would centre it; the 8
      // leaves it that much lower. With hb = 100 and a length of 60 it moves up 12 and covers 28
      // to 88.
      title->Move(0, -(hb - length) / 2 + 8);
    }
    Upward(s.Text(QStringLiteral("HAT NO"), ox + 13, 28, 2.5, true), ox + 13, 28);
    for (int32_t j = 0; j < n; ++j) {
      const double x = ox + 8 * j + 20;
      // The names are indexed by the kind itself, not by its column, so Kinds may hold any
      // selection in any order.
      Upward(s.Text(LossKindNames()[Kinds[static_cast<size_t>(j)]], x, 28, 4.0), x, 28);
      s.Text(Coefficient(LossCoefficient(Kinds[static_cast<size_t>(j)], false)), x, 43, 3.5);
      if (copper)
        s.Text(Coefficient(LossCoefficient(Kinds[static_cast<size_t>(j)], true)), x, 35, 3.5);
    }
    const double xt = ox + 8 * n + 20;
    Upward(s.Text(QStringLiteral("TOPLAM"), xt, 28, 4.0, true), xt, 28);
    s.Text(sigmaZeta, xt, 42, 3.5, true, QStringLiteral("Symbol"));
    s.Text(zeta, ox + 13, 42, 3.5, true, QStringLiteral("Symbol"));
    if (copper) {
      s.Text(QStringLiteral("DEMİR"), ox + 11, 46, 2.1, true, QStringLiteral("Tahoma"));
      s.Text(QStringLiteral("BAKIR"), ox + 11, 38, 2.1, true, QStringLiteral("Tahoma"));
      s.Text(zeta, ox + 13, 34, 3.5, true, QStringLiteral("Symbol"));
      s.Text(sigmaZeta, xt, 34, 3.5, true, QStringLiteral("Symbol"));
    }
    for (int32_t i = 1; i <= rows; ++i) {
      // Entries above the highest line number are read as that highest line.
      const int32_t line = std::min(order[static_cast<size_t>(first + i - 1)], maxLine);
      const double y = 8.0 * i + 42;
      // Decided per line, because one network can hold both materials; it selects the coefficient
      // used in the sum and the tag under the name.
      const bool copperLine = copper && Pipe->IsLineCopper(line);
      if (copperLine) {
        s.Text(Pipe->GetLineName(line), ox + 12, y - 2, 3.5, true);
        s.Text(QStringLiteral("BAKIR"), ox + 11, y + 2, 2.1, true, QStringLiteral("Tahoma"));
      } else {
        s.Text(Pipe->GetLineName(line), ox + 12, y, 3.5, true);
      }
      // Sum of count times coefficient over the kinds: three fittings of 0.5 and one of 1.3 give
      // 2.8. Kinds without fittings leave their cell empty, and a sum of zero leaves the total
      // empty.
      double sum = 0;
      for (int32_t j = 0; j < n; ++j) {
        const TOrnaIdx kind = Kinds[static_cast<size_t>(j)];
        const int32_t c = Pipe->GetLineFittingCount(line, kind);
        if (c <= 0)
          continue;
        s.Text(QString::number(c), ox + 8 * j + 20, y, 3.5);
        sum += c * LossCoefficient(kind, copperLine);
      }
      if (sum > 0)
        s.Text(FloatToStr(sum), xt, y, 3.5, true);
    }
  }
  // Must come before the message below, which is placed in drawing coordinates and would otherwise
  // be shifted too.
  s.MoveAll(X0 + 10, 10);
  // With no lines the sheet is only a message, placed relative to what the drawing already holds:
  // about its horizontal middle and 30 above its bottom. In an empty drawing the extents stay
  // zero. DownToPageEdge can still lower it.
  if (order.empty()) {
    TDoubleRect e{};
    if (D.FigureCount() > 0)
      D.GetDrawingExtents(e);
    const double bottom = std::max(e.Top, e.Bottom);
    TText* message = s.Text(QStringLiteral("Düşük basınçta hat bulunmamaktadır."), 0, 0, 3.5, true);
    const double w = TSheetFigures::Width(message);
    message->Move((e.Left + e.Right) / 2 - w / 2 - 4, bottom - 30);
  }
  DownToPageEdge(s, H);
  s.AddToDrawing();
  return X0 + 10 + LossBlockPitch * blocks;
}

// ---------------------------------------------------------------------------
// Standards
// ---------------------------------------------------------------------------

double TOxProje::BuildStandardsSheet(TVRDrawing& D, double X0, double H)
{
  TSheetFigures s(D);
  s.Box(X0, 0, X0 + 180, 12, true);
  s.Centred(QStringLiteral("STANDARTLAR TABLOSU"), X0 + 90, 6, 6.0, false, QStringLiteral("Tahoma"));
  double x = X0, y = 12;
  int32_t extraColumns = 0;
  // Points at the material name of the row before, inside the list being walked, so a run of
  // standards for one material prints the name once, on its first row.
  const QString* previous = nullptr;
  for (const TStandartItem& item : StandardsList()) {
    s.Box(x, y, x + 180, y + 7, true);
    s.Rule(x + 80, y, x + 80, y + 7);
    if (!previous || item.MaterialName != *previous)
      s.Text(item.MaterialName, x + 5, y + 2, 4.0, false, QStringLiteral("Tahoma"));
    s.Text(item.StandardText, x + 85, y + 2, 4.0, false, QStringLiteral("Tahoma"));
    previous = &item.MaterialName;
    y += 7;
    // Tested after the row is drawn. With H = 297 the first column takes 41 rows, since 12 + 41 *
    // 7 = 299 is the first value beyond H. Further columns start at 0, level with the title box,
    // and have no heading of their own.
    if (y > H) {
      x += 180;
      y = 0;
      ++extraColumns;
    }
  }
  s.AddToDrawing();
  return X0 + 180.0 * extraColumns + 190;
}

// ---------------------------------------------------------------------------
// Appliance declaration form
// ---------------------------------------------------------------------------

double TOxProje::BuildApplianceFormSheet(TVRDrawing& D, double X0, double H)
{
  const QString tahoma = QStringLiteral("Tahoma");
  TSheetFigures s(D);
  s.Text(QStringLiteral("CİHAZ BİLDİRİM FORMU"), 60, 2, 6.0, true, tahoma);
  double y = 15;

  // Meters that feed a boiler go to the central table and the others to the individual one.
  // Without a network both stay empty and only the form's title is drawn.
  std::vector<IMeter*> central, individual;
  if (Pipe)
    for (IMeter* m : Pipe->Meters())
      (m->FeedsBoiler() ? central : individual).push_back(m);
  // Ordered by number, so unit 2 precedes unit 10; the stable sort keeps the network's order among
  // units with equal keys.
  std::stable_sort(individual.begin(), individual.end(),
                   [](IMeter* A, IMeter* B) { return UnitNumberKey(A) < UnitNumberKey(B); });

  if (!central.empty()) {
    s.Box(0, y, 30, y + 10, true);
    s.Text(QStringLiteral("MERKEZİ"), 2, y + 2, 4.0, true, tahoma);
    y += 10;
    // The columns are an even 30 wide, which lets the texts below use 30 * c; uneven edges would
    // need Edges[c] as in the individual table.
    const double edges[7] = {0, 30, 60, 90, 120, 150, 180};
    const char* const headings[6] = {"K.MARKA", "K.MODEL", "ALAN", "K.DEBİ", "K.BASINÇ", "SAYAÇ"};
    CellRow(s, edges, 6, y);
    for (int c = 0; c < 6; ++c)
      s.Text(QString::fromUtf8(headings[c]), 30.0 * c + 2, y + 2, 4.0, true, tahoma);
    y += FormRow;
    for (IMeter* meter : central) {
      // One row per boiler, so a meter feeding two boilers appears twice with the same meter size.
      // Its other appliances are passed over.
      for (IAppliance* a : meter->FedAppliances()) {
        if (a->ApplianceKind() != IAppliance::akBoiler)
          continue;
        CellRow(s, edges, 6, y);
        const QString cells[6] = {a->GetBrandName(), a->GetModelName(), QString(), FloatToStr(a->GetGasFlow()),
                                  FloatToStr(a->GetOperatingPressure()), meter->GetSizeName()};
        for (int c = 0; c < 6; ++c)
          if (!cells[c].isEmpty())
            s.Text(cells[c], 30.0 * c + 2, y + 2, 4.0, false, tahoma);
        y += FormRow;
      }
    }
    y += 10;
  }

  if (!individual.empty()) {
    s.Box(0, y, 30, y + 10, true);
    s.Text(QStringLiteral("BİREYSEL"), 2, y + 2, 4.0, true, tahoma);
    y += 10;
    const char* const headings[9] = {"D.NO", "ALAN", "KAP.", "K.BASINÇ", "SAYAÇ", "OCAK", "SOBA", "KOMBİ", "ŞOFBEN"};
    CellRow(s, IndividualEdges, 9, y);
    for (int c = 0; c < 9; ++c)
      s.Text(QString::fromUtf8(headings[c]), IndividualEdges[c] + 1, y + 2, 3.0, true, tahoma);
    y += FormRow;
    for (IMeter* meter : individual) {
      int32_t cookers = 0, stoves = 0, combis = 0, heaters = 0, combiPower = 0;
      for (IAppliance* a : meter->FedAppliances()) {
        switch (a->ApplianceKind()) {
        case IAppliance::akWaterHeater: ++heaters; break;
        case IAppliance::akCombi:
          ++combis;
          // Only capacities above 20000 are kept, and a later combi replaces an earlier one.
          if (a->Capacity() > 20000)
            combiPower = a->Capacity();
          break;
        case IAppliance::akStove: ++stoves; break;
        case IAppliance::akCooker: ++cookers; break;
        default: break;
        }
      }
      // A negative area is printed as 100; others are rounded, so 84.6 prints as 85.
      const double area = meter->UnitRegionArea();
      // Zero becomes an empty text, which the cell loop below leaves undrawn.
      const auto count = [](int32_t N) { return N > 0 ? QString::number(N) : QString(); };
      QString combiText = count(combis);
      // Two combis of 24000 print as "2x24000"; if none exceeds 20000 only the count appears.
      if (combis > 0 && combiPower > 0)
        combiText += QStringLiteral("x") + QString::number(combiPower);
      // The order must match the headings above, since both are placed by the same column index.
      const QString cells[9] = {meter->GetUnitTextWithUse(),
                                QString::number(area < 0 ? 100 : std::lround(area)),
                                FloatToStr(meter->GetFlow()),
                                QString::number(meter->PathPressure()),
                                meter->GetSizeName(),
                                count(cookers),
                                count(stoves),
                                combiText,
                                count(heaters)};
      CellRow(s, IndividualEdges, 9, y);
      for (int c = 0; c < 9; ++c)
        if (!cells[c].isEmpty())
          s.Text(cells[c], IndividualEdges[c] + 1, y + 2, 3.0, c == 0, tahoma);
      y += FormRow;
    }
    y += 10;
  }
  s.MoveAll(X0 + 10, 10);
  DownToPageEdge(s, H);
  s.AddToDrawing();
  return X0 + 190;
}

// ---------------------------------------------------------------------------
// Boiler sheets
// ---------------------------------------------------------------------------

double TOxProje::BuildFlueReportSheet(TVRDrawing& D, std::unique_ptr<TFigureGrp>& Figures, double X0, double H)
{
  // The report text goes into the drawing at X0, while its figures are handed back through
  // Figures, laid out from their own origin. The returned X therefore allows for the text's width
  // only.
  QStringList lines;
  std::vector<std::unique_ptr<TFigure>> list;
  if (Pipe)
    Pipe->GetFlueReport(D, lines, list);
  double w = 0, h = 0;
  TRichText* report = AddRichTextFigure(D, lines, 9, H - 30, w, h);
  report->Move(X0 + 10, 10);

  Figures = std::make_unique<TFigureGrp>(D.GetLayer(0), &D);
  // xc is the left of the current column, wc its widest figure so far and y the next free height.
  // wc = 0 marks an empty column, so a figure taller than the page is placed there instead of
  // opening column after column.
  double xc = 0, wc = 0, y = 10;
  for (auto& figure : list) {
    const TDoubleRect r = Bounds(*figure);
    const double fw = r.Right - r.Left, fh = r.Bottom - r.Top;
    // A figure that does not fit below the column's last one opens the next
    // column, which starts right of the widest figure the column holds.
    if (y + fh > H && wc > 0) {
      xc += 10 + wc;
      y = 0;
      wc = 0;
    }
    wc = std::max(wc, fw);
    // Subtracting the bounds cancels whatever position the network gave the figure. This must
    // precede AddFigure, which takes ownership and leaves the list entry null.
    figure->Move(xc + 10 - r.Left, y - r.Top);
    y += fh + 5;
    Figures->AddFigure(std::move(figure));
  }
  // The outline is brought up to date once, after the last member; with no figures the caller gets
  // a null group.
  if (Figures->MemberCount() > 0)
    Figures->UpdateOutline();
  else
    Figures.reset();
  return X0 + w + 10;
}

// Fills a template with the flue results and sets its upper left corner at X0 and height 0.
// Returns 0 when there are no results and X0 when the template gives no block; in both cases
// nothing is drawn.
double TOxProje::BuildFlueSchemeSheet(TVRDrawing& D, double X0, double /*H*/)
{
  std::vector<double> values(16, 0.0);
  if (!Pipe || !Pipe->GetFlueResults(values))
    return 0;
  std::unique_ptr<TBlock> block = ReadSheetTemplate(D, DataFile(QStringLiteral("BacaSema.vrb")));
  if (!block)
    return X0;
  // Placeholder n takes values[n - 1], with two decimals. The closing bracket keeps "<v1>" from
  // matching the start of "<v10>".
  for (int n = 1; n <= 15; ++n)
    block->ReplaceText(QStringLiteral("<v%1>").arg(n), FloatToStrFixed(values[static_cast<size_t>(n - 1)], 2));
  // Measured after the replacement, so the width includes the final texts, and before the block is
  // given to the drawing.
  const TDoubleRect r = Bounds(*block);
  block->Move(X0 - r.Left, -r.Top);
  const double w = r.Right - r.Left;
  D.AddFigure(0, std::move(block), false);
  return X0 + w + 20;
}

double TOxProje::BuildVentilationSheet(TVRDrawing& D, double X0, double H)
{
  QStringList lines;
  if (Pipe)
    Pipe->GetVentilationReport(lines);
  double w = 0, h = 0;
  AddRichTextFigure(D, lines, 9, H - 20, w, h)->Move(X0 + 10, 10);
  return X0 + w + 20;
}

double TOxProje::BuildPowerLineSheet(TVRDrawing& D, double X0, double /*H*/)
{
  QStringList lines;
  if (Pipe)
    Pipe->GetEnergyReport(lines);
  double w = 0, h = 0;
  // The height comes from the drawing's work height, not from the page height passed in.
  AddRichTextFigure(D, lines, 9, D.WorkHeight() - 20, w, h)->Move(X0 + 10, 10);
  const double x = X0 + w + 10;
  std::unique_ptr<TBlock> block = ReadSheetTemplate(D, DataFile(QStringLiteral("oxLinye.vrb")));
  // Without the template the report stays on the sheet, and the next one starts right of its text.
  if (!block)
    return x;
  const TDoubleRect r = Bounds(*block);
  block->Move(x - r.Left, 10 - r.Top);
  D.AddFigure(0, std::move(block), false);
  return x + (r.Right - r.Left) + 10;
}
