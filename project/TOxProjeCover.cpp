// The cover sheet: the province's cover template (a block file of frame,
// labels and placeholder texts) filled with the project's identity,
// building, firm, approval state, notes and metered units. Members that do
// not apply are taken out by their names.

#include <algorithm>
#include <cmath>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TBlock.h"
#include "cad/foundation/VRUtils.h"
#include "platform/FormatSettings.h"
#include "project/INetwork.h"
#include "project/IPipeParts.h"
#include "project/IPlan.h"
#include "project/OxRegions.h"
#include "project/OxUtils.h"
#include "project/SheetFigures.h"
#include "project/TOxProje.h"
#include "project/TurkishCase.h"

namespace {

/// The codes of the 24 meter slots (no letter I).
const QString SlotCodes = QStringLiteral("123456789ABCDEFGHJKLMNOP");

/// A day number as "dd.mm.yy" (TwoDigitYear) or "dd.mm.yyyy".
QString DayText(int32_t Day, bool TwoDigitYear)
{
  // The date comes as one number and is split by division: 20240307 gives year 2024, month 3 and
  // day 7, shown as "07.03.24" or "07.03.2024".
  const int32_t ymd = DateToIntYMD(Day);
  const int32_t year = ymd / 10000, month = ymd / 100 % 100, day = ymd % 100;
  return IntToZeroPadStr(day, 2) + QLatin1Char('.') + IntToZeroPadStr(month, 2) + QLatin1Char('.') +
         (TwoDigitYear ? IntToZeroPadStr(year % 100, 2) : QString::number(year));
}

/// Leading and trailing blanks and control characters removed.
QString TrimmedText(const QString& S)
{
  // b and e enclose the part that is kept, with e just past its end. For a text of blanks alone
  // they meet and the result is empty.
  qsizetype b = 0, e = S.size();
  while (b < e && S[b].unicode() <= 32)
    ++b;
  while (e > b && S[e - 1].unicode() <= 32)
    --e;
  return S.mid(b, e - b);
}

/// The lines of a text (CR LF, CR or LF separated).
QStringList TextLines(const QString& S)
{
  QString t = S;
  // CR LF has to be replaced first. Otherwise its CR would become a second line feed and each such
  // break would add an empty line.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t.split(QLatin1Char('\n'));
}

/// A single flat, basement flat or shop.
bool IsSingleUnitValve(const IValve& V)
{
  // Kind 3 is left to the boiler room test below. A valve that matches neither test gets no meter
  // slot on the cover.
  const uint8_t k = V.UnitKind();
  return k == 0 || k == 1 || k == 2 || k == 4;
}
bool IsBoilerRoomValve(const IValve& V) { return V.UnitKind() == 3; }

}  // namespace

QString TOxProje::ProjectKindTitle()
{
  // Without a network both flags are false, so a type 0 project is titled "KOLON".
  const bool boilerSide = Pipe && (Pipe->HasKazan() || Pipe->HasBoilerRoomMeter());
  const bool unitMeter = Pipe && Pipe->HasSingleUnitMeter();
  switch (ProjectType) {
  case 0:
    // Heating type 1 is not enough for the boiler room title: a boiler or a boiler room meter must
    // also be present. Otherwise the column titles apply, and the same condition is used for type
    // 2.
    if (HeatingType == 1 && boilerSide)
      return QStringLiteral("KAZAN DAİRESİ");
    return unitMeter ? QStringLiteral("KOLON VE İÇ TESİSAT") : QStringLiteral("KOLON");
  case 1: return QStringLiteral("İÇ TESİSAT");
  case 2:
    if (HeatingType == 0 || (HeatingType == 1 && !boilerSide))
      return unitMeter ? QStringLiteral("KOLON TEKNİK TADİLAT VE İÇ TESİSAT") : QStringLiteral("KOLON TEKNİK TADİLAT");
    return QStringLiteral("KAZAN DAİRESİ TEKNİK TADİLAT");
  case 3: return QStringLiteral("İÇ TESİSAT TEKNİK TADİLAT");
  default: return QString();
  }
}

QStringList TOxProje::CoverNoteLines()
{
  QStringList lines;
  for (TKatInfo* kat : Kats)
    if (kat->Plan && kat->Plan->HasYekpareTemel()) {
      lines << QStringLiteral("Yan bina yekpare temel üzerindedir.");
      // One storey is enough; stopping here keeps the sentence from being repeated for the others.
      break;
    }
  const QString description = TrimmedText(ProjeAciklama);
  if (!description.isEmpty())
    lines << TextLines(description);
  const QString note = OnayNot();
  // The text "<CLR>" is treated like an empty note. A real note is printed only for status 2 or 3,
  // which also decides its heading.
  if (!note.isEmpty() && note != QLatin1String("<CLR>")) {
    if (Status() == 2)
      lines << TextLines(QStringLiteral("Onay Açıklaması:") + note);
    else if (Status() == 3)
      lines << TextLines(QStringLiteral("Red Açıklaması:") + note);
  }
  if (!TadilatAciklama.isEmpty()) {
    // The empty line separates the reason from earlier notes, and is left out when the reason
    // comes first.
    if (!lines.isEmpty())
      lines << QString();
    lines << QStringLiteral("Tadilat Sebebi:") + TadilatAciklama;
  }
  return lines;
}

// Every path returns X0 + 210, so whatever is placed after the cover keeps its position even when
// no template is found and nothing is drawn.
double TOxProje::BuildCoverSheet(TVRDrawing& D, double X0, double H)
{
  // 1. Current summary texts.
  UpdateSummaryTexts(true);

  // 2-3. The province's template; a file without a block counts as missing.
  QString plate;
  // A failed region lookup is handled like an empty plate: the cover is left out and the exception
  // does not reach the caller.
  try {
    plate = RegionPlateText(TopCompanyRegion(-1));
  } catch (const std::exception&) {
    plate.clear();
  }
  if (plate.isEmpty())
    return X0 + 210;
  std::unique_ptr<TBlock> g =
      ReadSheetTemplate(D, DataFile(QStringLiteral("kapak") + plate + QStringLiteral(".vrb")));
  if (!g)
    return X0 + 210;
  TDoubleRect r{};
  // Measured before any text is replaced or member removed, so the placement below depends on the
  // template alone and not on the length of the project's texts.
  g->GetBoundsRect(r);
  const double left = std::min(r.Left, r.Right), top = std::min(r.Top, r.Bottom);
  const auto replace = [&](const QString& Token, const QString& Value) { g->ReplaceText(Token, Value); };
  const auto remove = [&](const QString& Name) { g->RemoveMemberByName(Name); };
  remove(QStringLiteral("kaşe"));
  const bool approved = Status() == 2;
  if (!approved)
    remove(QStringLiteral("onaybox"));
  replace(QStringLiteral("<smmOnay>"), SmmOnayKodu);

  // 4. Meter slots in part-list order.
  int32_t used = 0;
  if (Pipe)
    for (IMeter* meter : Pipe->Meters()) {
      IValve* valve = meter->ConsumptionValve();
      if (!valve || !(IsSingleUnitValve(*valve) || IsBoilerRoomValve(*valve)))
        continue;
      // used keeps counting past the 24 codes, so a 25th meter is counted but not printed. The
      // loop over the free slots limits the count for this reason.
      if (++used > SlotCodes.size())
        continue;
      const QString c = SlotCodes.mid(used - 1, 1);
      QString unit = meter->GetUnitText();
      const qsizetype shop = unit.indexOf(QStringLiteral("DÜK"));
      // The blank goes right after the three letters, so "DÜK3" is printed as "DÜK 3".
      if (shop >= 0)
        unit.insert(shop + 3, QLatin1Char(' '));
      replace(QStringLiteral("<d") + c + QLatin1Char('>'), unit);
      replace(QStringLiteral("<tes") + c + QLatin1Char('>'), meter->SubscriberNumber());
      replace(QStringLiteral("<TAd") + c + QLatin1Char('>'), meter->SubscriberName());
    }
  // Free slots are emptied so that no raw placeholder is printed. With three meters, n starts at 3
  // and the first slot cleared is "4".
  for (qsizetype n = std::min<qsizetype>(used, SlotCodes.size()); n < SlotCodes.size(); ++n) {
    const QString c = SlotCodes.mid(n, 1);
    remove(QStringLiteral("d") + c);
    remove(QStringLiteral("tes") + c);
    replace(QStringLiteral("<d") + c + QLatin1Char('>'), QString());
    replace(QStringLiteral("<tes") + c + QLatin1Char('>'), QString());
    replace(QStringLiteral("<TAd") + c + QLatin1Char('>'), QString());
  }

  // 5. Permit line and the members never printed.
  if (!AdditionProject && RuhsatTarihi != 0) {
    replace(QStringLiteral("<bnrhstrhno>"), DayText(RuhsatTarihi, true) + QStringLiteral(" / ") + RuhsatNo);
  } else {
    replace(QStringLiteral("<bnrhstrhno>"), QString());
    // The label goes together with its value, so no caption stands without a permit.
    remove(QStringLiteral("lbRuhsatTarihNo"));
  }
  for (const char* name : {"tsign", "tsign2", "eimzaack", "osign", "sigorta"})
    remove(QString::fromLatin1(name));
  // A missing attribute reads as 0, so this member stays only when the flag is explicitly 2 or
  // more.
  if (AttrInt(QStringLiteral("prjSigortaFlag"), 0) < 2)
    remove(QStringLiteral("dsigorta"));

  // 6. Note lines.
  QString notes;
  for (const QString& line : CoverNoteLines())
    notes += line + QStringLiteral("\r\n");

  // 7. Placement.
  g->Move(-left, -top);
  // The first move brings the template's corner to the origin; this one sets it at X0 and H - 290.
  // With H = 300 the top lies at 10.
  g->Move(X0, H - 290);
  g->Deselect();

  // 8. The remaining placeholders.
  const QString upperUnvan = TurkishUpperCase(Unvan);
  QString scale;
  // A positive sheet scale takes precedence over the index: 1 gives "1/50" and 0.5 gives "1/100".
  // The test also prevents a division by zero.
  if (PlanSheetScale > 0)
    scale = QStringLiteral("1/") + QString::number(std::lround(50 / PlanSheetScale));
  else
    scale = PlanScaleIndex != 0 ? QStringLiteral("1/100") : QStringLiteral("1/50");
  // The counts are split at the plus signs: "8+2+1" gives 8 flats and 2 shops, and the rest is
  // ignored. "8" alone gives 8 and 0.
  const qsizetype plus = UnitCountsText.indexOf(QLatin1Char('+'));
  QString flats, shops;
  if (UnitCountsText.isEmpty()) {
    flats = shops = QStringLiteral("0");
  } else if (plus < 0) {
    flats = UnitCountsText;
    shops = QStringLiteral("0");
  } else {
    flats = UnitCountsText.left(plus);
    const qsizetype next = UnitCountsText.indexOf(QLatin1Char('+'), plus + 1);
    shops = UnitCountsText.mid(plus + 1, next < 0 ? -1 : next - plus - 1);
  }
  QString engineer;
  if (approved) {
    engineer = TrimmedText(OnayMuh());
    // One closing full stop is dropped, and the second trim removes blanks that stood before it.
    if (engineer.endsWith(QLatin1Char('.')))
      engineer = TrimmedText(engineer.left(engineer.size() - 1));
  }
  QString province, district;
  try {
    GetRegionNames(RegionCode, province, district);
  } catch (const std::exception&) {
    // An unknown region leaves the province blank on the cover and does not stop the sheet.
    province.clear();
  }
  const QString modification = QString::number(TadilatNo());
  // Values that do not apply are given as empty texts so that their tokens disappear. "<drno>"
  // drops the last five characters of TesisatNo: eight characters leave the first three, and five
  // or fewer leave nothing.
  const std::pair<const char*, QString> values[] = {
      {"<prj>", ProjectKindTitle()},
      {"<prjno>", ProjeTakipNo},
      {"<prjABYSNo>", ABYSNo()},
      {"<tesNo>", TesisatNo},
      {"<igabis>", IgabisNo},
      {"<servis>", TesisatNo},
      {"<binano>", BinaNo},
      {"<regno>", QString()},
      {"<sbar>", ServicePressureText},
      {"<ubar>", UsagePressureText},
      {"<stip>", KutuTip},
      {"<say1>", MeterListText1},
      {"<say2>", MeterListText2},
      {"<ilce>", TurkishUpperCase(Ilce)},
      {"<il>", province},
      {"<mah>", TurkishUpperCase(Mahalle)},
      {"<sok>", TurkishUpperCase(Sokak) + QStringLiteral(" No:") + KapiNo},
      {"<bno>", QString()},
      {"<funvan>", upperUnvan},
      {"<logo>", upperUnvan},
      {"<scale>", scale},
      {"<site>", TurkishUpperCase(SiteAdi)},
      {"<ada>", AdaPaftaParsel},
      {"<kat>", FloorCode},
      {"<daire>", UnitCountsText},
      {"<kazanBBS>", Pipe && Pipe->NeedsKazanBBS() ? QStringLiteral(" (KazanBBS:") + KazanBBS + QLatin1Char(')')
                                                   : QString()},
      {"<mSay>", flats},
      {"<tSay>", shops},
      {"<alan>", QString::number(std::lround(ProjectArea()))},
      {"<kapasite>", SummaryCapacityText},
      {"<yapan>", ShortenPersonName(TurkishUpperCase(Yapan))},
      {"<cizen>", ShortenPersonName(TurkishUpperCase(Cizen))},
      {"<fadres>", TurkishUpperCase(Adres)},
      {"<tel>", Telefon},
      {"<fkno>", MuhendisKodu},
      {"<foda>", MuhendisSicilNo},
      {"<fyeter>", TrimmedText(FirmaKodu)},
      {"<smm>", TrimmedText(Smm)},
      {"<vd>", TurkishUpperCase(VDairesi)},
      {"<vno>", VNo},
      {"<prjad>", TurkishUpperCase(ProjeAdi)},
      {"<gazalan>", TypeSummaryText},
      {"<tarih>", DayText(ProjeTarihi, false)},
      {"<onaykod>", OnayKod() + QLatin1Char('-') + modification},
      {"<ABYSNo>", ABYSNo() + QLatin1Char('-') + modification},
      {"<onayfirma1>", approved ? OnayFirma1() : QString()},
      {"<onayfirma2>", approved ? OnayFirma2() : QString()},
      {"<onaymuh>", engineer},
      {"<onaymuhno>", OnayMuhNo()},
      {"<onaytarih>", Status() == 2 || Status() == 3 ? DayText(OnayDate(), true) : QString()},
      {"<not>", notes},
      {"<drno>", TesisatNo.size() > 5 ? TesisatNo.left(TesisatNo.size() - 5) : QString()},
      {"<cepno>", MobilTel},
      {"<cad>", TurkishUpperCase(Cadde)},
      {"<belediye>", TurkishUpperCase(Belediye)},
      {"<seflikkod>", TurkishUpperCase(SeflikGrpKod)},
  };
  for (const auto& [token, value] : values)
    replace(QString::fromLatin1(token), value);
  // The outline is refreshed after the last text change and before the next line hands the block
  // over to the drawing, after which g is empty.
  g->UpdateOutline();
  D.AddFigure(0, std::move(g), false);
  return X0 + 210;
}
