/*
 * Supplies two fixed lists, the standards by material and the service box models, and parses a
 * project row separated by "|" into numbered values. TProjeRec numbers its values from 1 but
 * stores them from index 0, in an integer array and a text array. IsIntValue alone decides which
 * of the two holds a value, for the constructor and both getters alike.
 */
#include "project/OxStandards.h"

#include "project/XmlUtils.h"

const std::vector<TStandartItem>& StandardsList()
{
  // Built at the first call and kept for the whole run, so callers may hold the reference. The
  // names are not unique keys: "KAZAN" fills two rows with different standards, and a search that
  // stops at the first match misses the second.
  static const std::vector<TStandartItem> list = {
      {QStringLiteral("SERVİS KUTU/SAYAÇ FLEX B.PARÇASI"), QStringLiteral("TS10878")},
      {QStringLiteral("DOĞALGAZ BORUSU ÇELİK"), QStringLiteral("TS6047-1-2, EN10208-1-2")},
      {QStringLiteral("DOĞALGAZ BORUSU BAKIR"), QStringLiteral("TS EN1057")},
      {QStringLiteral("VANA(KÜRESEL)"), QStringLiteral("TS EN331 , TS9809")},
      {QStringLiteral("FİLİTRE"), QStringLiteral("TS10276")},
      {QStringLiteral("İZOLEFLANŞ"), QStringLiteral("TSEK")},
      {QStringLiteral("Mg Anot"), QStringLiteral("TS 9234")},
      {QStringLiteral("CİHAZ BAĞLANTI FLEXİ (OCAK-KOMBİ-SOBA)"), QStringLiteral("TS 10670")},
      {QStringLiteral("KOMPANSATÖR (KAZAN BAĞLANTISINDA)"), QStringLiteral("TS10880")},
      {QStringLiteral("SOLENOİD VANA"), QStringLiteral("TSEK")},
      {QStringLiteral("DEPREM ALGILAMA CİHAZI"), QStringLiteral("TS12884")},
      {QStringLiteral("BORU BAĞLANTI PARÇASI KAYNAKLI"), QStringLiteral("TS2649")},
      {QStringLiteral("BORU BAĞLANTI PARÇASI DİŞLİ"), QStringLiteral("TS11 EN10242")},
      {QStringLiteral("GAZ ALARM CİHAZI"), QStringLiteral("TS EN50194")},
      {QStringLiteral("SAYAÇ"), QStringLiteral("TS5910 EN1359 TS5477 EN12261")},
      {QStringLiteral("SIZDIRMAZLIK MACUNU"), QStringLiteral("TS EN751-1-2-3")},
      {QStringLiteral("DOMESTİK REGÜLATÖR (SHUT-OFF/DÜZ)"),
       QStringLiteral("TS EN334, TS EN88-1-2,TS10624")},
      {QStringLiteral("KOMBİ HERMETİK"), QStringLiteral("TS EN 625-TS EN483")},
      {QStringLiteral("KOMBİ BACALI"), QStringLiteral("TS EN 625-TS EN297")},
      {QStringLiteral("KOMBİ YOĞUŞMALI"), QStringLiteral("TS EN 625-TS EN483-TS EN677")},
      {QStringLiteral("ŞOFBEN(HERMETİK/BACALI)"), QStringLiteral("TS615 EN25")},
      {QStringLiteral("SOBA (HERMETİK/BACALI)"), QStringLiteral("TS EN613")},
      {QStringLiteral("RADYANT ISITICI"),
       QStringLiteral("TS EN416-1-2 ,TS EN419-1-2, TS EN777-1-2-3-4")},
      {QStringLiteral("SICAK HAVA ÜRETECİ"), QStringLiteral("TS EN1020")},
      {QStringLiteral("KAZAN"), QStringLiteral("TS 377-1..10  ,EN12953-1..10 ,TS EN12952-1..10")},
      {QStringLiteral("KAZAN"),
       QStringLiteral("TS EN303-1-2-3,TS430 ,TS EN656, TS EN 677, TS EN15417")},
      {QStringLiteral("BRÜLÖR"), QStringLiteral("TS EN 676")},
      {QStringLiteral("EKMEK FIRINI DÖNER TİP"), QStringLiteral("TS EN1673")},
      {QStringLiteral("EKMEK FIRINI KATLI TİP"), QStringLiteral("TSEK")},
      {QStringLiteral("GAZLA ÇALIŞAN PİŞİRME CİHAZLARI"), QStringLiteral("TS EN203-1-2")},
      {QStringLiteral("ISI POMPASI/İKLİMLENDİRME CİHAZI"), QStringLiteral("TS EN12309-1-2")},
      {QStringLiteral("JENERATÖR"), QStringLiteral("TS ISO8528-1…5")},
      {QStringLiteral("BACA BOYUTLANDIRMA HESAP YÖNTEMİ"),
       QStringLiteral("TS EN13384-3 , TS11389 EN13384-1, TS11388 EN13384-2")},
      {QStringLiteral("BACALAR"), QStringLiteral("TS EN1443, TS EN1457 TS1856-1-2 , TS11384, TS11286")},
  };
  return list;
}

const std::vector<std::pair<QString, int32_t>>& ServiceBoxModels()
{
  // Each model's number equals its position in the list, 0 to 5; a row inserted in the middle
  // would break that match.
  static const std::vector<std::pair<QString, int32_t>> models = {
      {QStringLiteral("S200"), 0},   {QStringLiteral("S300"), 1}, {QStringLiteral("CES200"), 2},
      {QStringLiteral("S700"), 3},   {QStringLiteral("S2200"), 4}, {QStringLiteral("IYS08"), 5},
  };
  return models;
}

// Changing a number here moves that value to the other array for parsing and reading at once. The
// numbers follow the field order of the row, so they must change together with it.
bool TProjeRec::IsIntValue(int N)
{
  switch (N) {
    case 1: case 2: case 5: case 6: case 9: case 10: case 11: case 12:
    case 19: case 23: case 24: case 25:
      return true;
    default:
      return false;
  }
}

TProjeRec::TProjeRec(const QString& Row)
{
  TStringArray parts;
  const int n = SplitOnChar(Row, parts, u'|');
  // A shorter row is rejected as a whole: no value is taken from it and fValid is not set.
  if (n < 24)
    return;
  fValid = true;
  // Part i is value i + 1: a row starting "12|7|Ada" gives integers 12 and 7 for values 1 and 2
  // and the text "Ada" for value 3. The i < n test matters for a row of exactly 24 parts, where
  // values beyond 24 keep their initial state.
  for (int i = 0; i < ValueCount && i < n; ++i) {
    if (IsIntValue(i + 1)) {
      bool ok = false;
      const int32_t v = parts[i].trimmed().toInt(&ok);
      // Blanks around a number are tolerated, but an empty or malformed one such as "12a" becomes
      // 0 and cannot be told from a real zero. Text values are stored untrimmed.
      fInts[i] = ok ? v : 0;
    } else {
      fTexts[i] = parts[i];
    }
  }
}

int32_t TProjeRec::IntValue(int N) const
{
  // A text value's number answers 0 even if its text looks numeric, just as a number out of range
  // does.
  if (N < 1 || N > ValueCount || !IsIntValue(N))
    return 0;
  return fInts[N - 1];
}

QString TProjeRec::TextValue(int N) const
{
  if (N < 1 || N > ValueCount)
    return QString();
  // Integers are formatted from the parsed value, not from the row's text: " 007" comes back as
  // "7", and an unreadable number as "0".
  return IsIntValue(N) ? QString::number(fInts[N - 1]) : fTexts[N - 1];
}
