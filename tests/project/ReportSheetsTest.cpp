// The local losses and standards tables, the appliance declaration form and
// the boiler sheets, drawn from a network double on an offscreen component.
// Substitute fonts change text widths, so the checks look at texts, their
// anchor points, blocks and returned edges.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

#include "SheetFixture.h"
#include "cad/control/TVectrune.h"
#include "cad/figures/TBlock.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TRichText.h"
#include "cad/figures/TText.h"
#include "platform/Stream.h"
#include "project/OxStandards.h"
#include "project/OxUtils.h"
#include "project/SheetFigures.h"

namespace {

class ReportSheetsTest : public SheetFixture {
protected:
  /// Low-pressure lines 1 to Count, all of family 2.
  void Lines(int32_t Count)
  {
    for (int32_t l = 1; l <= Count; ++l)
      Net->Families[l] = 2;
    Net->MaxLine = Count;
  }
  /// Every text equal to S.
  std::vector<TText*> Find(const QString& S) const
  {
    std::vector<TText*> out;
    for (TText* t : Texts())
      if (t->Text == S)
        out.push_back(t);
    return out;
  }
  static TDoublePoint Anchor(TText* T) { return T->GetPoint(1); }
  /// The text in the row whose name text stands at Y (the same anchor height) and column X.
  QString CellAt(double X, double Y) const
  {
    for (TText* t : Texts())
      if (std::abs(Anchor(t).X - X) < 1e-6 && std::abs(Anchor(t).Y - Y) < 1e-6)
        return t->Text;
    return QString();
  }

};

// --- Local losses --------------------------------------------------------------

TEST_F(ReportSheetsTest, LocalLossesRowsPerBlockFromThePageHeight)
{
  struct TCase {
    double H;
    int32_t Lines;
    int32_t Blocks;
  };
  // (297 - 68) div 8 = 28 rows; a page too low for one row still gets one per block.
  const TCase cases[] = {{297, 28, 1}, {297, 29, 2}, {297, 57, 3}, {76, 3, 3}, {40, 2, 2}, {0, 2, 2}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "H " << c.H << " lines " << c.Lines);
    Net->Families.clear();
    Lines(c.Lines);
    D->ClearLayerNoUndo(0);
    EXPECT_NEAR(Doc->BuildLocalLossesPage(*D, 5, c.H), 5 + 10 + 73.0 * c.Blocks, 1e-9);
    // The name of every line once; the first row of block b stands 73 b right of the first.
    ASSERT_EQ(Find("1").size(), 1u);
    const int32_t perBlock = c.Blocks == 1 ? c.Lines : std::max(1, (static_cast<int32_t>(c.H) - 68) / 8);
    for (int32_t b = 1; b < c.Blocks; ++b) {
      const auto first = Find(QString::number(b * perBlock + 1));
      ASSERT_EQ(first.size(), 1u);
      EXPECT_NEAR(Anchor(first[0]).X - Anchor(Find("1")[0]).X, 73.0 * b, 1e-9);
      EXPECT_NEAR(Anchor(first[0]).Y, Anchor(Find("1")[0]).Y, 1e-9);
    }
    EXPECT_EQ(Find(QStringLiteral("LOKAL KAYIPLAR TABLOSU")).size(), 1u);
    EXPECT_EQ(Find(QStringLiteral("TOPLAM")).size(), static_cast<size_t>(c.Blocks));
  }
}

TEST_F(ReportSheetsTest, LocalLossesCountsAndSumsWithSteelAndCopperCoefficients)
{
  Lines(2);
  // Line 1 copper, line 2 steel; two 90° bends and a tee each, a valve on line 2.
  for (int32_t line : {1, 2}) {
    Net->Fittings[{line, zDirsek}] = 2;
    Net->Fittings[{line, zTe}] = 1;
  }
  Net->Fittings[{2, zVana}] = 1;
  Net->CopperLines = {1};
  Net->LineNames = {{1, "H1"}, {2, "H2"}};
  struct TCase {
    bool Copper;
    const char* Sum1;  // row sum of line 1
    const char* Sum2;
    bool CopperTexts;
  };
  // Steel: 2 x 0,4 + 1,3 = 2,1 (+ 0,5 = 2,6 with the valve); copper: 2 x 0,7 + 1,3 = 2,7.
  const TCase cases[] = {{false, "2,1", "2,6", false}, {true, "2,7", "2,6", true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Copper ? "copper" : "steel");
    Net->Copper = c.Copper;
    D->ClearLayerNoUndo(0);
    Doc->BuildLocalLossesPage(*D, 0, 500);
    const QStringList texts = TextStrings();
    for (const char* heading : {"REDÜKSİYON", "DİRSEK 90°", "TE ZIT AKIŞ", "HAÇ AYRIMI", "VANA", "HAT NO"})
      EXPECT_EQ(texts.count(QString::fromUtf8(heading)), 1) << heading;
    EXPECT_EQ(texts.count(QStringLiteral("DEMİR")), c.CopperTexts ? 1 : 0);
    // "BAKIR" once in the heading and once under the copper line's name.
    EXPECT_EQ(texts.count(QStringLiteral("BAKIR")), c.CopperTexts ? 2 : 0);

    // Columns: kind j at 8 j + 20 (+10 offset), rows at 8 i + 42 (+10 offset, then the shift down).
    TText* name2 = Find("H2").at(0);
    const double y2 = Anchor(name2).Y;
    const double x0 = Anchor(Find(QStringLiteral("HAT NO"))[0]).X - 13;
    EXPECT_EQ(CellAt(x0 + 28, y2), "2");        // DİRSEK 90° (j = 1)
    EXPECT_EQ(CellAt(x0 + 36, y2), "1");        // TE (j = 2)
    EXPECT_EQ(CellAt(x0 + 52, y2), "1");        // VANA (j = 4)
    EXPECT_EQ(CellAt(x0 + 20, y2), QString());  // no reduction: blank
    EXPECT_EQ(CellAt(x0 + 60, y2), c.Sum2);
    const double y1 = y2 - 8;
    EXPECT_EQ(CellAt(x0 + 60, y1), c.Sum1);
    // The copper line's name stands 2 higher, "BAKIR" 2 below its row.
    EXPECT_NEAR(Anchor(Find("H1")[0]).Y, c.CopperTexts ? y1 - 2 : y1, 1e-9);
    // Coefficient rows: steel at 43 (+10), copper at 35 (+10).
    const double head = Anchor(Find(QStringLiteral("HAT NO"))[0]).Y;
    EXPECT_EQ(CellAt(x0 + 28, head + 15), "0,4");
    EXPECT_EQ(CellAt(x0 + 28, head + 7), c.Copper ? "0,7" : "");
  }
}

TEST_F(ReportSheetsTest, LocalLossesWithoutLowPressureLineShowsTheMessageOnly)
{
  EXPECT_NEAR(Doc->BuildLocalLossesPage(*D, 0, 290), 10, 1e-9);
  EXPECT_EQ(TextStrings(), QStringList{QStringLiteral("Düşük basınçta hat bulunmamaktadır.")});
  EXPECT_EQ(D->FigureCount(), 1);
  // It stands at the page's lower edge less 20.
  EXPECT_NEAR(Extents().Bottom, 270, 1e-6);
}

TEST_F(ReportSheetsTest, LocalLossesTableMovesDownToThePageEdge)
{
  Lines(3);
  Doc->BuildLocalLossesPage(*D, 0, 400);
  EXPECT_NEAR(Extents().Bottom, 380, 1e-6);
}

// --- Standards ---------------------------------------------------------------

TEST_F(ReportSheetsTest, StandardsTableColumnsAndRepeatedMaterialNames)
{
  const auto& list = StandardsList();
  ASSERT_EQ(list.size(), 34u);
  // One column: 12 + 34 x 7 = 250 fits 300.
  EXPECT_NEAR(Doc->BuildStandardsSheet(*D, 7, 300), 7 + 190, 1e-9);
  EXPECT_EQ(Find(QStringLiteral("STANDARTLAR TABLOSU")).size(), 1u);
  EXPECT_EQ(Find(QStringLiteral("KAZAN")).size(), 1u);
  int32_t names = 0;
  for (size_t i = 0; i < list.size(); ++i)
    names += i == 0 || list[i].MaterialName != list[i - 1].MaterialName;
  for (const auto& item : list)
    EXPECT_FALSE(Find(item.StandardText).empty()) << item.StandardText.toStdString();

  // H 100: 13 rows in the first column (12 + 13 x 7 = 103 > 100), 15 in the
  // second (15 x 7 = 105), 6 in the third.
  D->ClearLayerNoUndo(0);
  EXPECT_NEAR(Doc->BuildStandardsSheet(*D, 7, 100), 7 + 2 * 180 + 190, 1e-9);
  auto column = [&](double X) {
    int32_t n = 0;
    for (TText* t : Texts())
      n += std::abs(Anchor(t).X - X) < 1e-9;
    return n;
  };
  EXPECT_EQ(column(7 + 85), 13);
  EXPECT_EQ(column(7 + 180 + 85), 15);
  EXPECT_EQ(column(7 + 360 + 85), 6);
  // The second column starts at the page top.
  double top = 1e9;
  for (TText* t : Texts())
    if (std::abs(Anchor(t).X - (7 + 180 + 85)) < 1e-9)
      top = std::min(top, Anchor(t).Y);
  EXPECT_NEAR(top, 2, 1e-9);
  EXPECT_FALSE(Find(list[13].StandardText).empty());
  EXPECT_EQ(static_cast<int32_t>(Texts().size()), 1 + 34 + names);
}

// --- Appliance form ---------------------------------------------------------------

TEST_F(ReportSheetsTest, ApplianceFormSectionsRowsAndCounts)
{
  auto meter = [&](const char* Unit, const char* Number) {
    Net->MeterList.push_back(std::make_unique<FakeMeter>());
    FakeMeter* m = Net->MeterList.back().get();
    m->UnitText = QString::fromUtf8(Unit);
    m->UnitNumber = QString::fromLatin1(Number);
    return m;
  };
  FakeMeter* ten = meter("D10", "10");
  ten->RegionArea = 124.6;
  ten->Flow = 2.5;
  ten->Pressure = 21;
  ten->AddAppliance(1)->Kind = IAppliance::akCombi;
  ten->ApplianceList.back()->CapacityValue = 24000;
  ten->AddAppliance(1)->Kind = IAppliance::akCooker;
  ten->AddAppliance(1)->Kind = IAppliance::akCooker;
  FakeMeter* three = meter("D3", "3");  // no unit region: area 100
  three->AddAppliance(1)->Kind = IAppliance::akCombi;
  three->ApplianceList.back()->CapacityValue = 18000;  // not above 20000: the count alone
  three->AddAppliance(1)->Kind = IAppliance::akStove;
  three->AddAppliance(1)->Kind = IAppliance::akWaterHeater;
  meter("DÜK1", "x")->Size = "G6";  // not a number: sorts as 0, no appliances
  FakeMeter* central = meter("KD", "0");
  central->Boiler = true;
  central->Size = "G25";
  FakeAppliance* boiler = central->AddAppliance(1);
  boiler->Kind = IAppliance::akBoiler;
  boiler->Brand = "BRAND";
  boiler->Model = "M-100";
  boiler->Gas = 12.5;
  boiler->Operating = 20;
  central->AddAppliance(1)->Kind = IAppliance::akCooker;  // not a boiler: no row

  EXPECT_NEAR(Doc->BuildApplianceFormSheet(*D, 3, 1000), 193, 1e-9);
  const double ox = Anchor(Find(QStringLiteral("CİHAZ BİLDİRİM FORMU"))[0]).X - 60;
  auto row = [&](const QString& First, const double* Edges, int Count) {
    const auto t = Find(First);
    EXPECT_EQ(t.size(), 1u) << First.toStdString();
    QStringList cells;
    if (t.empty())
      return cells;
    for (int c = 0; c < Count; ++c)
      cells << CellAt(ox + Edges[c], Anchor(t[0]).Y);
    return cells;
  };
  const double centralEdges[6] = {2, 32, 62, 92, 122, 152};
  EXPECT_EQ(row("BRAND", centralEdges, 6), (QStringList{"BRAND", "M-100", "", "12,5", "20", "G25"}));
  const double edges[9] = {1, 16, 34, 51, 68, 86, 101, 126, 156};
  EXPECT_EQ(row("D10", edges, 9), (QStringList{"D10", "125", "2,5", "21", "G4", "2", "", "1x24000", ""}));
  EXPECT_EQ(row("D3", edges, 9), (QStringList{"D3", "100", "0", "21", "G4", "", "1", "1", "1"}));
  EXPECT_EQ(row("DÜK1", edges, 9), (QStringList{"DÜK1", "100", "0", "21", "G6", "", "", "", ""}));
  // Individual meters by unit number: DÜK1 (0), D3, D10; the central section first.
  const double yCentral = Anchor(Find("BRAND")[0]).Y;
  const double y0 = Anchor(Find("DÜK1")[0]).Y, y3 = Anchor(Find("D3")[0]).Y, y10 = Anchor(Find("D10")[0]).Y;
  EXPECT_LT(yCentral, y0);
  EXPECT_NEAR(y3 - y0, 8, 1e-9);
  EXPECT_NEAR(y10 - y3, 8, 1e-9);
  EXPECT_EQ(Find(QStringLiteral("MERKEZİ")).size(), 1u);
  EXPECT_EQ(Find(QStringLiteral("BİREYSEL")).size(), 1u);
  // Moved down so that the form's bottom stands 20 above the page edge.
  EXPECT_NEAR(Extents().Bottom, 980, 1e-6);

  // Without meters only the title.
  Net->MeterList.clear();
  D->ClearLayerNoUndo(0);
  Doc->BuildApplianceFormSheet(*D, 0, 290);
  EXPECT_EQ(TextStrings(), QStringList{QStringLiteral("CİHAZ BİLDİRİM FORMU")});
}

// --- Boiler sheets -----------------------------------------------------------------

TEST_F(ReportSheetsTest, FlueReportPlacesTheReportAndStacksTheFiguresInColumns)
{
  Net->FlueLines = {QStringLiteral("<B>BACA HESABI</B>"), QStringLiteral("Yükseklik: 8 m")};
  // H 100: the first column from y 10, later ones from 0; a figure that does
  // not fit opens a column right of the widest figure of the last one.
  Net->FlueFigureSizes = {{40, 50}, {30, 30}, {60, 40}, {20, 80}};
  std::unique_ptr<TFigureGrp> figures;
  const double right = Doc->BuildFlueReportSheet(*D, figures, 5, 100);
  ASSERT_EQ(D->FigureCount(), 1);
  auto* report = dynamic_cast<TRichText*>(D->GetFigure(0));
  ASSERT_TRUE(report);
  EXPECT_EQ(report->MarkupLines, Net->FlueLines);
  EXPECT_EQ(report->MarkupSize, 9);
  EXPECT_EQ(report->ShowFrame, 0);
  const TDoubleRect r = Box(report);
  EXPECT_NEAR(r.Left, 15, 1e-6);
  EXPECT_NEAR(r.Top, 10, 1e-6);
  EXPECT_GT(r.Right - r.Left, 0);
  EXPECT_NEAR(right, 5 + (r.Right - r.Left) + 10, 1e-6);

  ASSERT_TRUE(figures);
  ASSERT_EQ(figures->MemberCount(), 4);
  const TDoublePoint expected[4] = {{10, 10, 0}, {10, 65, 0}, {50 + 10, 0, 0}, {50 + 10 + 60 + 10, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const TDoubleRect m = Box(figures->GetMember(i));
    EXPECT_NEAR(m.Left, expected[i].X, 1e-9);
    EXPECT_NEAR(m.Top, expected[i].Y, 1e-9);
  }

  // Without figures no group.
  Net->FlueFigureSizes.clear();
  D->ClearLayerNoUndo(0);
  Doc->BuildFlueReportSheet(*D, figures, 0, 290);
  EXPECT_FALSE(figures);
}

TEST_F(ReportSheetsTest, FlueSchemeFillsTheTemplateWithTwoDecimals)
{
  // No qualifying boiler: nothing drawn, 0.
  EXPECT_EQ(Doc->BuildFlueSchemeSheet(*D, 5, 290), 0);
  EXPECT_EQ(D->FigureCount(), 0);

  for (int n = 1; n <= 16; ++n)
    Net->SchemeValues.push_back(n * 1.25 + (n == 3 ? 1000 : 0));
  const double right = Doc->BuildFlueSchemeSheet(*D, 5, 290);
  ASSERT_EQ(D->FigureCount(), 1);
  auto* block = dynamic_cast<TBlock*>(D->GetFigure(0));
  ASSERT_TRUE(block);
  EXPECT_EQ(block->BlockName, "BacaSema");
  const TDoubleRect r = Box(block);
  EXPECT_NEAR(r.Left, 5, 1e-6);
  EXPECT_NEAR(r.Top, 0, 1e-6);
  EXPECT_NEAR(right, 5 + (r.Right - r.Left) + 20, 1e-6);
  QStringList texts;
  for (int32_t i = 0; i < block->MemberCount(); ++i)
    if (auto* t = dynamic_cast<TText*>(block->GetMember(i)))
      texts << t->Text;
  EXPECT_TRUE(texts.contains("1,25"));
  EXPECT_TRUE(texts.contains("2,50"));
  EXPECT_TRUE(texts.contains("1003,75"));  // no thousands separator
  EXPECT_TRUE(texts.contains("18,75"));    // value 15
  EXPECT_FALSE(texts.contains("20,00"));   // value 16 has no placeholder
  for (const QString& t : texts)
    EXPECT_FALSE(t.startsWith("<v")) << t.toStdString();
}

TEST_F(ReportSheetsTest, VentilationAndPowerLineSheets)
{
  Net->VentilationLines = {QStringLiteral("HAVALANDIRMA"), QStringLiteral("Alt menfez: 250 cm²")};
  const double ventilation = Doc->BuildVentilationSheet(*D, 4, 290);
  ASSERT_EQ(D->FigureCount(), 1);
  auto* v = dynamic_cast<TRichText*>(D->GetFigure(0));
  ASSERT_TRUE(v);
  EXPECT_EQ(v->MarkupLines, Net->VentilationLines);
  const TDoubleRect vr = Box(v);
  EXPECT_NEAR(vr.Left, 14, 1e-6);
  EXPECT_NEAR(ventilation, 4 + (vr.Right - vr.Left) + 20, 1e-6);

  D->ClearLayerNoUndo(0);
  Net->EnergyLines = {QStringLiteral("ENERJİ HATTI"), QStringLiteral("NYM 3x2,5")};
  const double right = Doc->BuildPowerLineSheet(*D, 4, 290);
  ASSERT_EQ(D->FigureCount(), 2);
  auto* report = dynamic_cast<TRichText*>(D->GetFigure(0));
  auto* detail = dynamic_cast<TBlock*>(D->GetFigure(1));
  ASSERT_TRUE(report && detail);
  EXPECT_EQ(detail->BlockName, "oxLinye");
  const TDoubleRect rr = Box(report), dr = Box(detail);
  const double x = 4 + (rr.Right - rr.Left) + 10;
  EXPECT_NEAR(dr.Left, x, 1e-6);
  EXPECT_NEAR(dr.Top, 10, 1e-6);
  EXPECT_NEAR(right, x + (dr.Right - dr.Left) + 10, 1e-6);
}

TEST_F(ReportSheetsTest, TemplateWithoutBlockCountsAsMissingAndADamagedOneFails)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString notBlock = dir.filePath("plain.vrb");
  {
    QFile f(notBlock);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("TDrawing and nothing else");
  }
  EXPECT_EQ(ReadSheetTemplate(*D, notBlock), nullptr);
  EXPECT_EQ(ReadSheetTemplate(*D, QString()), nullptr);

  // A shipped template cut short.
  QFile shipped(DataFile(QStringLiteral("oxLinye.vrb")));
  ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
  const QByteArray bytes = shipped.readAll();
  const QString cut = dir.filePath("cut.vrb");
  {
    QFile f(cut);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.left(bytes.size() / 2));
  }
  EXPECT_THROW(ReadSheetTemplate(*D, cut), EStreamError);
  EXPECT_EQ(D->FigureCount(), 0);
}

}  // namespace
