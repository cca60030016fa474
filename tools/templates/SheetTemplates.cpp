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
void NameFigures(TFigure& Figure, int& Count, const std::set<QString>& Kept)
{
  Figure.ObjectId = 0;
  if (!Figure.Name.startsWith(QStringLiteral("sp300mbar")) && !Kept.count(Figure.Name))
    Figure.Name = Figure.ClassName().mid(1) + QString::number(++Count);
  if (auto* group = dynamic_cast<TFigureGrp*>(&Figure))
    for (int32_t i = 0; i < group->MemberCount(); ++i)
      NameFigures(*group->GetMember(i), Count, Kept);
}

TSheetTemplate Named(TSheetTemplate T)
{
  T.Block->Name = T.Block->BlockName;
  T.Block->ObjectId = 0;
  int count = 0;
  for (const auto& m : T.Members)
    NameFigures(*m, count, T.KeptNames);
  return T;
}

/// A figure with a name the sheets look for.
std::unique_ptr<TFigure> NamedAs(TSheetTemplate& T, std::unique_ptr<TFigure> Figure, const QString& Name)
{
  Figure->Name = Name;
  T.KeptNames.insert(Name);
  return Figure;
}

std::unique_ptr<TTextPanel> Note(const QString& Text, double X1, double Y1, double X2, double Y2, double Height)
{
  auto note = std::make_unique<TTextPanel>(DoublePoint(X1, Y1), nullptr, 1, nullptr, DoublePoint(X2, Y2));
  note->Text = Text;
  note->TextHeight = Height;
  note->Font.Name = QStringLiteral("Arial");
  note->Font.Charset = 162;
  return note;
}

/// The cover: the project's identity, address, building, firm and designer
/// rows, the approval box (its texts in a nested group), the notes panel,
/// the 24 meter slots and the members the cover removes by name.
TSheetTemplate CoverTemplate(const QString& Province)
{
  TSheetTemplate t = NewTemplate(QStringLiteral("kapak") + Province + QStringLiteral(".vrb"));
  auto& m = t.Members;
  m.push_back(Box(0, 0, 190, 280));
  m.push_back(Label(QStringLiteral("DOĞAL GAZ <prj> PROJESİ"), 30, 4, 5.0));
  m.push_back(Label(QStringLiteral("BÖLGE ") + Province, 165, 4, 3.0));
  // Label and placeholder rows, two columns.
  const char* const rows[][2] = {
      {"Proje No", "<prjno>"},      {"ABYS No", "<prjABYSNo>"},    {"Tesisat No", "<tesNo>"},
      {"İGABİS No", "<igabis>"},    {"Servis", "<servis>"},        {"Bina No", "<binano>"},
      {"Sicil", "<regno>"},         {"Servis Basıncı", "<sbar>"},  {"Kullanım Basıncı", "<ubar>"},
      {"Kutu Tipi", "<stip>"},      {"Sayaçlar", "<say1>"},        {"", "<say2>"},
      {"İl", "<il>"},               {"İlçe", "<ilce>"},            {"Mahalle", "<mah>"},
      {"Cadde", "<cad>"},           {"Sokak", "<sok>"},            {"Blok", "<bno>"},
      {"Site", "<site>"},           {"Ada/Pafta/Parsel", "<ada>"}, {"Katlar", "<kat>"},
      {"Bağımsız Bölüm", "<daire><kazanBBS>"},                     {"Mesken", "<mSay>"},
      {"Ticari", "<tSay>"},         {"Alan (m²)", "<alan>"},       {"Kapasite", "<kapasite>"},
      {"Ölçek", "<scale>"},         {"Gaz Alanı", "<gazalan>"},    {"Proje Adı", "<prjad>"},
      {"Tarih", "<tarih>"},         {"Belediye", "<belediye>"},    {"Şeflik", "<seflikkod>"},
      {"Firma", "<funvan>"},        {"Logo", "<logo>"},            {"Adres", "<fadres>"},
      {"Telefon", "<tel>"},         {"Cep", "<cepno>"},            {"Mühendis Kodu", "<fkno>"},
      {"Oda Sicil", "<foda>"},      {"Yetki No", "<fyeter>"},      {"SMM", "<smm>"},
      {"SMM Onay", "<smmOnay>"},    {"Vergi Dairesi", "<vd>"},     {"Vergi No", "<vno>"},
      {"Projeyi Yapan", "<yapan>"}, {"Çizen", "<cizen>"},          {"Daire No", "<drno>"},
  };
  const int rowCount = static_cast<int>(sizeof(rows) / sizeof(rows[0]));
  for (int i = 0; i < rowCount; ++i) {
    const double x = 95.0 * (i % 2), y = 12 + 4.5 * (i / 2);
    if (rows[i][0][0])
      m.push_back(Label(QString::fromUtf8(rows[i][0]), x + 2, y, 2.5));
    m.push_back(Label(QString::fromUtf8(rows[i][1]), x + 35, y, 2.5));
  }
  m.push_back(NamedAs(t, Label(QStringLiteral("Ruhsat Tarih/No:"), 2, 122, 2.5), QStringLiteral("lbRuhsatTarihNo")));
  m.push_back(Label(QStringLiteral("<bnrhstrhno>"), 37, 122, 2.5));

  // The approval box: its frame is removed unless approved; its texts sit in a nested group.
  m.push_back(NamedAs(t, Box(0, 128, 95, 160), QStringLiteral("onaybox")));
  auto approval = std::make_unique<TFigureGrp>(nullptr, nullptr);
  const char* const approvalTexts[] = {"<onayfirma1>", "<onayfirma2>", "<onaymuh>", "<onaymuhno>",
                                       "<onaytarih>",  "<onaykod>",    "<ABYSNo>"};
  for (int i = 0; i < 7; ++i)
    approval->AddFigure(Label(QString::fromLatin1(approvalTexts[i]), 2, 130 + 4 * i, 2.5));
  approval->UpdateOutline();
  m.push_back(std::move(approval));
  m.push_back(NamedAs(t, Box(100, 128, 140, 160), QStringLiteral("kaşe")));
  m.push_back(NamedAs(t, Label(QStringLiteral("Proje Müellifi"), 145, 130, 2.5), QStringLiteral("tsign")));
  m.push_back(NamedAs(t, Label(QStringLiteral("İmza"), 145, 135, 2.5), QStringLiteral("tsign2")));
  m.push_back(NamedAs(t, Label(QStringLiteral("e-İmzalıdır"), 145, 140, 2.5), QStringLiteral("eimzaack")));
  m.push_back(NamedAs(t, Label(QStringLiteral("Onay İmza"), 145, 145, 2.5), QStringLiteral("osign")));
  m.push_back(NamedAs(t, Label(QStringLiteral("Sigorta"), 145, 150, 2.5), QStringLiteral("sigorta")));
  m.push_back(NamedAs(t, Label(QStringLiteral("Sigortalıdır"), 145, 155, 2.5), QStringLiteral("dsigorta")));

  m.push_back(Note(QStringLiteral("<not>"), 0, 162, 190, 190, 2.5));

  // The meter slots: unit, subscriber number and customer name.
  const QString codes = QStringLiteral("123456789ABCDEFGHJKLMNOP");
  for (int n = 0; n < 24; ++n) {
    const QString c = codes.mid(n, 1);
    const double x = 95.0 * (n / 12), y = 192 + 7 * (n % 12);
    m.push_back(NamedAs(t, Label(QStringLiteral("<d") + c + QLatin1Char('>'), x + 2, y, 2.5), QStringLiteral("d") + c));
    m.push_back(
        NamedAs(t, Label(QStringLiteral("<tes") + c + QLatin1Char('>'), x + 20, y, 2.5), QStringLiteral("tes") + c));
    m.push_back(Label(QStringLiteral("<TAd") + c + QLatin1Char('>'), x + 50, y, 2.5));
  }
  return t;
}

/// The flue value scheme: a flue drawn as a column with fifteen value boxes "<v1>" to "<v15>".
TSheetTemplate FlueSchemeTemplate()
{
  TSheetTemplate t = NewTemplate(QStringLiteral("BacaSema.vrb"));
  auto& m = t.Members;
  m.push_back(Box(0, 0, 150, 200));
  m.push_back(Label(QStringLiteral("BACA DEĞERLERİ ŞEMASI"), 35, 3, 5.0));
  m.push_back(Box(10, 20, 30, 190));
  const char* const names[15] = {"Isıl güç (kW)",         "Baca yüksekliği (m)",   "Baca kesiti (cm²)",
                                 "Baca çapı (cm)",        "Atık gaz debisi (g/s)", "Atık gaz sıcaklığı (°C)",
                                 "Çıkış sıcaklığı (°C)",  "Ortalama sıcaklık (°C)", "Gaz yoğunluğu (kg/m³)",
                                 "Gaz hızı (m/s)",        "Sürtünme katsayısı",    "Çekiş basıncı (Pa)",
                                 "Sürtünme kaybı (Pa)",   "Direnç kaybı (Pa)",     "Basınç farkı (Pa)"};
  for (int n = 1; n <= 15; ++n) {
    const double y = 20 + 11.0 * (n - 1);
    m.push_back(Rule(30, y + 4, 40, y + 4));
    m.push_back(Label(QString::fromUtf8(names[n - 1]), 42, y + 2, 3.0));
    m.push_back(Box(110, y, 145, y + 8));
    m.push_back(Label(QStringLiteral("<v%1>").arg(n), 112, y + 2, 3.0));
  }
  return t;
}

/// The power-line detail: the boiler's supply from the panel with its protection.
TSheetTemplate PowerLineTemplate()
{
  TSheetTemplate t = NewTemplate(QStringLiteral("oxLinye.vrb"));
  auto& m = t.Members;
  m.push_back(Box(0, 0, 120, 90));
  m.push_back(Label(QStringLiteral("ENERJİ HATTI DETAYI"), 25, 3, 5.0));
  m.push_back(Box(10, 20, 35, 50));
  m.push_back(Label(QStringLiteral("PANO"), 15, 32, 3.5));
  m.push_back(Rule(35, 35, 85, 35));
  m.push_back(Label(QStringLiteral("NYM 3x2,5 mm²"), 45, 30, 3.0));
  m.push_back(Box(85, 20, 110, 50));
  m.push_back(Label(QStringLiteral("KAZAN"), 89, 32, 3.5));
  m.push_back(Label(QStringLiteral("Acil durdurma butonu kazan dairesi girişinde"), 5, 70, 3.0));
  return t;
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
  out.push_back(Named(CoverTemplate(ShippedProvince)));
  // The cover of a province whose gas company's chain ends in another
  // region (regions 1800 and 1900 reach 10400).
  out.push_back(Named(CoverTemplate(QStringLiteral("104"))));
  out.push_back(Named(FlueSchemeTemplate()));
  out.push_back(Named(PowerLineTemplate()));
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
