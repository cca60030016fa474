#include "tools/templates/SheetTemplates.h"

#include <QDir>

#include "cad/control/VRBlockFile.h"
#include "cad/figures/TBlock.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TLine.h"
#include "cad/figures/TRectangle.h"
#include "cad/figures/TText.h"
#include "cad/figures/TTextPanel.h"
#include "cad/foundation/VRGeometry.h"

// The templates are made without a drawing, so no text is measured with the
// fonts of the machine that runs the generator: the same sources give the
// same bytes everywhere. Coordinates are millimetres of a page whose zero
// corner is the top left (X right, Y down), as on the sheets.

std::vector<TFigure*> TSheetTemplate::MemberList() const
{
  std::vector<TFigure*> out;
  out.reserve(Members.size());
  for (const auto& m : Members)
    out.push_back(m.get());
  return out;
}

namespace {

/// The map scale stored in the templates: the drawing component's own start value.
constexpr double TemplateMapScale = 50.0;
/// The province whose own templates are shipped beside the general ones.
const QString ShippedProvince = QStringLiteral("34");

std::unique_ptr<TFigure> Box(double X1, double Y1, double X2, double Y2)
{
  return std::make_unique<TRectangle>(1, X1, Y1, X2, Y2, psSolid, clBlack, bsClear, clWhite, nullptr, 1, nullptr);
}

std::unique_ptr<TFigure> Rule(double X1, double Y1, double X2, double Y2)
{
  return std::make_unique<TLine>(1, X1, Y1, X2, Y2, psSolid, clBlack, rsNone, nullptr, 1, nullptr);
}

std::unique_ptr<TFigure> Label(const QString& Text, double X, double Y, double Height)
{
  return std::make_unique<TText>(Text, X, Y, Height, 0.0, QStringLiteral("Arial"), 162, clBlack, nullptr, 1,
                                 nullptr);
}

TSheetTemplate NewTemplate(const QString& FileName)
{
  TSheetTemplate t;
  t.FileName = FileName;
  t.Block = std::make_unique<TBlock>(nullptr, nullptr);
  // The block is named after its file without the extension, as the
  // make-block command names the blocks it writes.
  t.Block->BlockName = FileName.left(FileName.size() - 4);
  t.Block->VertZero = vzTop;
  t.Block->HorzZero = vzLeft;
  t.Block->MapScale = TemplateMapScale;
  return t;
}

/// The correction table: a title, a heading row and five empty rows to fill in by hand.
TSheetTemplate CorrectionTemplate(const QString& Province)
{
  TSheetTemplate t = NewTemplate(QStringLiteral("OXDuzelt") + Province + QStringLiteral(".vrb"));
  auto& m = t.Members;
  m.push_back(Box(0, 0, 190, 68));
  m.push_back(Box(0, 0, 190, 10));
  m.push_back(Label(QStringLiteral("PROJE DÜZELTMELERİ"), 60, 2, 6.0));
  if (!Province.isEmpty())
    m.push_back(Label(QStringLiteral("BÖLGE ") + Province, 160, 3, 4.0));
  m.push_back(Box(0, 10, 190, 18));
  const double columns[] = {15, 45, 150};
  for (double x : columns)
    m.push_back(Rule(x, 10, x, 68));
  m.push_back(Label(QStringLiteral("No"), 3, 12, 3.5));
  m.push_back(Label(QStringLiteral("Tarih"), 22, 12, 3.5));
  m.push_back(Label(QStringLiteral("Düzeltme Açıklaması"), 80, 12, 3.5));
  m.push_back(Label(QStringLiteral("Onay / İmza"), 159, 12, 3.5));
  for (int row = 1; row <= 5; ++row) {
    const double top = 18 + 10 * (row - 1);
    if (row > 1)
      m.push_back(Rule(0, top, 190, top));
    m.push_back(Label(QString::number(row), 6, top + 3, 3.5));
    m.push_back(Label(QStringLiteral("..../..../20...."), 18, top + 3, 3.0));
  }
  return t;
}

/// The detail sheet: a title and eight detail cells; the last three are the
/// details of a 300 mbar service connection, notes named "sp300mbar1" to "sp300mbar3".
TSheetTemplate DetailTemplate(const QString& FileName, const QString& Title, const QStringList& Details,
                              const QString& Province)
{
  TSheetTemplate t = NewTemplate(FileName);
  auto& m = t.Members;
  m.push_back(Box(0, 0, 200, 280));
  m.push_back(Box(0, 0, 200, 12));
  m.push_back(Label(Title, 40, 3, 6.0));
  if (!Province.isEmpty())
    m.push_back(Label(QStringLiteral("BÖLGE ") + Province, 172, 4, 4.0));
  const QStringList service = {QStringLiteral("300 mbar SERVİS KUTUSU DETAYI"),
                               QStringLiteral("300 mbar REGÜLATÖR DETAYI"),
                               QStringLiteral("300 mbar SERVİS HATTI DETAYI")};
  for (int cell = 0; cell < 8; ++cell) {
    const double left = 100.0 * (cell % 2);
    const double top = 12 + 67.0 * (cell / 2);
    const int named = cell - 5;
    if (named < 0) {
      m.push_back(Box(left, top, left + 100, top + 67));
      m.push_back(Label(Details.value(cell), left + 4, top + 3, 3.5));
      m.push_back(Label(QStringLiteral("(detay çizimi)"), left + 35, top + 33, 3.0));
      continue;
    }
    // One note figure per detail, so that the sheet can take it out by name.
    auto note = std::make_unique<TTextPanel>(DoublePoint(left, top), nullptr, 1, nullptr,
                                             DoublePoint(left + 100, top + 67));
    note->Name = QStringLiteral("sp300mbar%1").arg(named + 1);
    note->Text = service[named];
    note->TextHeight = 3.5;
    note->Alignment = 1;
    note->Font.Name = QStringLiteral("Arial");
    note->Font.Charset = 162;
    m.push_back(std::move(note));
  }
  return t;
}

TSheetTemplate CentralDetails(const QString& Province)
{
  const QString name = Province.isEmpty() ? QStringLiteral("oxDetayMerkezi.vrb")
                                          : QStringLiteral("oxDetayMR") + Province + QStringLiteral(".vrb");
  return DetailTemplate(name, QStringLiteral("PROJE DETAYLARI - MERKEZİ SİSTEM"),
                        {QStringLiteral("KAZAN DAİRESİ BAĞLANTI DETAYI"), QStringLiteral("BACA DETAYI"),
                         QStringLiteral("HAVALANDIRMA DETAYI"), QStringLiteral("KOLON DETAYI"),
                         QStringLiteral("SAYAÇ BAĞLANTI DETAYI")},
                        Province);
}

TSheetTemplate IndividualDetails(const QString& Province)
{
  const QString name = Province.isEmpty() ? QStringLiteral("oxDetayBireysel.vrb")
                                          : QStringLiteral("oxDetayIT") + Province + QStringLiteral(".vrb");
  return DetailTemplate(name, QStringLiteral("PROJE DETAYLARI - BİREYSEL SİSTEM"),
                        {QStringLiteral("KOMBİ BAĞLANTI DETAYI"), QStringLiteral("OCAK BAĞLANTI DETAYI"),
                         QStringLiteral("SAYAÇ BAĞLANTI DETAYI"), QStringLiteral("BACA DETAYI"),
                         QStringLiteral("HAVALANDIRMA DETAYI")},
                        Province);
}

/// Figures are named from the program-wide identity counter and get an
/// object id from the clock when they are made; the templates name theirs
/// after the class and a count of their own, keeping the names given on
/// purpose ("sp300mbar1"), and store object id 0, so that the bytes do not
/// depend on when the generator ran or what it made before.
void NameFigures(TFigure& Figure, int& Count)
{
  Figure.ObjectId = 0;
  if (!Figure.Name.startsWith(QStringLiteral("sp300mbar")))
    Figure.Name = Figure.ClassName().mid(1) + QString::number(++Count);
  if (auto* group = dynamic_cast<TFigureGrp*>(&Figure))
    for (int32_t i = 0; i < group->MemberCount(); ++i)
      NameFigures(*group->GetMember(i), Count);
}

TSheetTemplate Named(TSheetTemplate T)
{
  T.Block->Name = T.Block->BlockName;
  T.Block->ObjectId = 0;
  int count = 0;
  for (const auto& m : T.Members)
    NameFigures(*m, count);
  return T;
}

}  // namespace

std::vector<TSheetTemplate> BuildSheetTemplates()
{
  std::vector<TSheetTemplate> out;
  out.push_back(Named(CorrectionTemplate(QString())));
  out.push_back(Named(CorrectionTemplate(ShippedProvince)));
  out.push_back(Named(CentralDetails(QString())));
  out.push_back(Named(CentralDetails(ShippedProvince)));
  out.push_back(Named(IndividualDetails(QString())));
  out.push_back(Named(IndividualDetails(ShippedProvince)));
  return out;
}

std::vector<QString> WriteSheetTemplates(const QString& Folder)
{
  std::vector<QString> written;
  const QDir dir(Folder);
  for (TSheetTemplate& t : BuildSheetTemplates()) {
    const QString path = dir.filePath(t.FileName);
    WriteBlockFile(path, *t.Block, t.MemberList());
    written.push_back(path);
  }
  return written;
}
