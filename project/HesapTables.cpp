/*
 * Holds the size texts, loss kind names and number tables of the pipe calculation and answers
 * lookups in them. A steel or copper lookup first narrows its table to the rows of one size, then
 * walks them in rising flow, remembering the last row below the asked flow and interpolating
 * between it and the first row above. Outside the range of a size the materials differ: steel
 * scales in proportion to the flow, copper answers a fixed value below and -1 above. Meter lookups
 * read a row by position, SimultaneousFlow a row by its N. Callers can change only the loss kind
 * names, which live in one store behind TLossKindNames.
 */
#include "project/HesapTables.h"

#include "cad/foundation/VRTypes.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------

QString SteelSizeList() { return QStringLiteral("DN15\rDN20\rDN25\rDN32\rDN40\rDN50\rDN65\rDN80\rDN100"); }

// The array is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::array<QString, CopperSizeCount>& CopperSizeNames()
{
  static const std::array<QString, CopperSizeCount> names = {
      QStringLiteral("12x1"),   QStringLiteral("15x1"),   QStringLiteral("18x1"),   QStringLiteral("22x1"),
      QStringLiteral("28x1.5"), QStringLiteral("35x1.5"), QStringLiteral("42x1.5"), QStringLiteral("54x2")};
  return names;
}

QString CopperSizeList() { return QStringLiteral("12x1\r15x1\r18x1\r22x1\r28x1\r35x1.5\r42x1.5\r54x2"); }

// Built once on the first call like CopperSizeNames; the returned reference stays valid until the
// program ends.
const std::array<QString, 5>& BurnerSizeNames()
{
  static const std::array<QString, 5> names = {QStringLiteral("12 cm"), QStringLiteral("16 cm"),
                                               QStringLiteral("18 cm"), QStringLiteral("23 cm"),
                                               QStringLiteral("25+16 cm")};
  return names;
}

QString HeatingKindText(bool central)
{
  return central ? QStringLiteral("MERKEZİ") : QStringLiteral("BİREYSEL");
}

// ---------------------------------------------------------------------------
// Loss kind names
// ---------------------------------------------------------------------------

namespace {

// Returned by value, so the first build of the store and each Reset start from a fresh set. The
// order must follow the values of TOrnaIdx, because the store is indexed by the kind itself. A
// name too many does not compile, but a name too few would leave the last entries as empty
// strings.
std::array<QString, OrnaIdxCount> BuiltInLossKindNames()
{
  return {QStringLiteral("REDÜKSİYON"),    QStringLiteral("DİRSEK 90°"),   QStringLiteral("TE ZIT AKIŞ"),
          QStringLiteral("HAÇ AYRIMI"),    QStringLiteral("VANA"),         QStringLiteral("S PARÇASI"),
          QStringLiteral("SAYAÇ 25"),      QStringLiteral("SAYAÇ >25"),    QStringLiteral("DİRSEK 45°"),
          QStringLiteral("BÜKME DİRSEK"),  QStringLiteral("TE KOL AYRIMI"), QStringLiteral("TE DÜZ GEÇİŞ"),
          QStringLiteral("SAYAÇ"),         QStringLiteral("TE")};
}

// Kept in a function-local static so that no other unit's start-up code can
// read it before it is built.
std::array<QString, OrnaIdxCount>& LossKindNameStore()
{
  static std::array<QString, OrnaIdxCount> names = BuiltInLossKindNames();
  return names;
}

// Guards each access by kind to the store: a kind equal to OrnaIdxCount is already outside the
// array.
bool IsLossKind(TOrnaIdx kind) { return static_cast<int32_t>(kind) < OrnaIdxCount; }

}  // namespace

// Returns a reference into the store, not a copy, so a caller that keeps it sees the text of a
// later Set or Reset.
const QString& TLossKindNames::operator[](TOrnaIdx kind) const
{
  // The function returns a reference, so the empty answer for an unknown kind needs an object that
  // outlives the call.
  static const QString none;
  return IsLossKind(kind) ? LossKindNameStore()[kind] : none;
}

void TLossKindNames::Set(TOrnaIdx kind, const QString& name)
{
  // A kind outside the array is ignored without notice; the caller gets no sign that nothing was
  // stored.
  if (IsLossKind(kind)) LossKindNameStore()[kind] = name;
}

// Assigns over the existing array instead of replacing it, so references handed out earlier stay
// valid and show the built-in texts again. All names given through Set are lost.
void TLossKindNames::Reset() { LossKindNameStore() = BuiltInLossKindNames(); }

// Gives the shared access object. Its methods here work on the array in LossKindNameStore and not
// on data of their own, so a name set through one instance is seen through any other.
TLossKindNames& LossKindNames()
{
  static TLossKindNames names;
  return names;
}

// ---------------------------------------------------------------------------
// Tables. std::to_array sizes each table from its rows, so a row too many or
// too few fails to compile against the declared row count.
// ---------------------------------------------------------------------------

const std::array<std::array<double, 6>, SimultaneityRowCount> SimultaneityTable = std::to_array<std::array<double, 6>>({
    // N, column 1 .. column 5 (column 4 at N = 13 is lower than at N = 12, as issued)
    {1, 0.9, 3.4, 3.5, 4.2, 1.6},
    {2, 1.6, 4.2, 7, 7.4, 2.4},
    {3, 1.8, 5, 9.5, 11, 3.3},
    {4, 2.1, 5.4, 11.8, 14, 3.8},
    {5, 2.4, 6, 14, 16.8, 4.4},
    {6, 2.6, 6.3, 16.5, 19.5, 5},
    {7, 2.8, 6.4, 18.5, 22.5, 5.6},
    {8, 3, 7, 20.5, 25, 6.1},
    {9, 3.2, 7.4, 22.5, 28, 6.6},
    {10, 3.4, 7.8, 24.5, 30, 7.1},
    {11, 3.6, 8.3, 26.5, 32.7, 7.6},
    {12, 3.8, 8.5, 28.5, 35.5, 8.2},
    {13, 3.9, 8.8, 30.2, 35.1, 8.7},
    {14, 4.1, 8.9, 32, 40.8, 9.1},
    {15, 4.3, 9.4, 33.9, 43.3, 9.5},
    {16, 4.4, 9.8, 35.9, 45.9, 10},
    {17, 4.6, 10, 38, 48.4, 10.5},
    {18, 4.7, 10.5, 40, 50.8, 10.8},
    {19, 4.9, 10.8, 42, 53.2, 11.2},
    {20, 5, 10.9, 43, 55.5, 11.7},
    {22, 5.3, 11.4, 47, 60.6, 12.6},
    {24, 5.6, 12, 50, 65.6, 13.2},
    {26, 5.9, 12.5, 53.2, 70.4, 13.9},
    {28, 6.2, 12.8, 56.3, 75.1, 14.6},
    {30, 6.4, 13.4, 58.7, 79.9, 15.5},
    {35, 7, 14.4, 66.2, 92.2, 17.2},
    {40, 7.7, 15.7, 74, 104.3, 19},
    {45, 8.3, 16.6, 81.4, 116, 20.8},
    {50, 8.8, 17.8, 88.8, 127.4, 22.2},
    {55, 9.2, 19, 96.3, 138.6, 23.8},
    {60, 9.8, 19.9, 103.6, 149.8, 25.5},
    {65, 10.4, 20.9, 111.1, 161.3, 26.8},
    {70, 11, 21.8, 118.5, 172.7, 28.4},
    {75, 11.4, 22.7, 125.8, 184, 29.9},
    {80, 11.9, 23.8, 133.2, 195.1, 31.1},
    {85, 12.4, 24.9, 140.4, 206.5, 32.3},
    {90, 13, 25.9, 148, 217.7, 33.5},
    {95, 13.4, 26.9, 155.4, 228.9, 34.7},
    {100, 13.9, 27.8, 162.8, 240, 35.9},
});

// The lookups depend on the row order: the rows of one size stand together and their flows rise
// strictly. A walk stops at the first row with an equal or greater flow, so a row out of order
// would be missed or would end the walk too early. Sizes 0 to 7 have rows; size 8 has none and
// therefore gives -1.
const std::array<TPipeTableRow, SteelPipeRowCount> SteelPipeTable = std::to_array<TPipeTableRow>({
    // size, flow m³/h, velocity m/s, loss mbar/m
    {0, 0.7, 1, 0.014},
    {0, 0.8, 1.1, 0.0155},
    {0, 0.9, 1.3, 0.019},
    {0, 1, 1.4, 0.0192},
    {0, 1.1, 1.54, 0.022},
    {0, 1.5, 2.1, 0.0732},
    {0, 1.6, 2.24, 0.0836},
    {0, 1.8, 2.52, 0.1046},
    {0, 2, 2.8, 0.1256},
    {0, 2.1, 2.94, 0.1388},
    {0, 2.4, 3.36, 0.1784},
    {0, 2.5, 3.6, 0.1916},
    {0, 2.6, 3.82, 0.2076},
    {0, 2.8, 3.88, 0.2396},
    {0, 3, 4.1, 0.2718},
    {0, 3.2, 4.38, 0.309},
    {0, 3.4, 4.68, 0.3464},
    {0, 3.5, 4.8, 0.3651},
    {0, 3.8, 5.22, 0.4294},
    {0, 4, 5.5, 0.4723},
    {1, 1.5, 1.1, 0.0087},
    {1, 1.6, 1.18, 0.0123},
    {1, 1.8, 1.34, 0.0196},
    {1, 2, 1.5, 0.0269},
    {1, 2.1, 1.58, 0.0298},
    {1, 2.4, 1.82, 0.0377},
    {1, 2.5, 1.9, 0.0405},
    {1, 2.6, 1.98, 0.0438},
    {1, 2.8, 2.14, 0.0504},
    {1, 3, 2.3, 0.057},
    {1, 3.2, 2.46, 0.0646},
    {1, 3.4, 2.62, 0.0723},
    {1, 3.5, 2.7, 0.0762},
    {1, 3.8, 2.88, 0.0892},
    {1, 4, 3, 0.098},
    {1, 4.2, 3.16, 0.1078},
    {1, 4.5, 3.4, 0.1226},
    {1, 4.8, 3.64, 0.1388},
    {1, 5, 3.8, 0.1497},
    {1, 5.5, 4.2, 0.18},
    {1, 6, 4.5, 0.2127},
    {1, 6.5, 4.9, 0.2481},
    {1, 7, 5.3, 0.2862},
    {1, 7.5, 5.7, 0.327},
    {2, 2.5, 1.2, 0.0126},
    {2, 2.6, 1.24, 0.0136},
    {2, 2.8, 1.32, 0.0156},
    {2, 3, 1.4, 0.0176},
    {2, 3.2, 1.52, 0.0199},
    {2, 3.4, 1.64, 0.0222},
    {2, 3.5, 1.7, 0.0234},
    {2, 3.8, 1.82, 0.0273},
    {2, 4, 1.9, 0.0299},
    {2, 4.2, 2.02, 0.0328},
    {2, 4.5, 2.2, 0.0373},
    {2, 4.8, 2.32, 0.0421},
    {2, 5, 2.4, 0.0454},
    {2, 5.5, 2.6, 0.0543},
    {2, 6, 2.9, 0.064},
    {2, 6.5, 3.1, 0.0745},
    {2, 7, 3.3, 0.0857},
    {2, 7.5, 3.6, 0.0978},
    {2, 8, 3.8, 0.1108},
    {2, 8.5, 4.1, 0.1244},
    {2, 9, 4.3, 0.1388},
    {2, 9.5, 4.5, 0.154},
    {2, 10, 4.8, 0.17},
    {2, 10.5, 5, 0.1867},
    {2, 11, 5.3, 0.2042},
    {2, 11.5, 5.5, 0.2225},
    {2, 11.8, 5.62, 0.2339},
    {2, 12, 5.7, 0.2416},
    {2, 12.5, 6, 0.2614},
    {3, 4, 1.1, 0.0074},
    {3, 4.2, 1.14, 0.008},
    {3, 4.5, 1.2, 0.0091},
    {3, 4.8, 1.32, 0.0103},
    {3, 5, 1.4, 0.0111},
    {3, 5.5, 1.5, 0.0132},
    {3, 6, 1.6, 0.0155},
    {3, 6.5, 1.8, 0.018},
    {3, 7, 1.9, 0.0206},
    {3, 7.5, 2.1, 0.0235},
    {3, 8, 2.2, 0.0265},
    {3, 8.5, 2.3, 0.0296},
    {3, 9, 2.5, 0.033},
    {3, 9.5, 2.6, 0.0365},
    {3, 10, 2.7, 0.0402},
    {3, 10.5, 2.9, 0.0441},
    {3, 11, 3, 0.0482},
    {3, 11.5, 3.2, 0.0524},
    {3, 11.8, 3.25, 0.056},
    {3, 12, 3.3, 0.0588},
    {3, 12.5, 3.4, 0.0614},
    {3, 13, 3.6, 0.0663},
    {3, 13.5, 3.7, 0.0713},
    {3, 14, 3.8, 0.0764},
    {3, 14.5, 4, 0.0817},
    {3, 15, 4.1, 0.0872},
    {3, 15.5, 4.3, 0.0928},
    {3, 16, 4.4, 0.0987},
    {3, 16.5, 4.5, 0.1047},
    {3, 17, 4.7, 0.1109},
    {3, 17.5, 4.8, 0.1172},
    {3, 18, 4.9, 0.1238},
    {3, 18.5, 5.1, 0.1305},
    {3, 19, 5.2, 0.1374},
    {3, 19.5, 5.4, 0.1444},
    {3, 20, 5.5, 0.1517},
    {3, 20.5, 5.65, 0.1592},
    {3, 21, 5.8, 0.1667},
    {4, 5, 1, 0.0052},
    {4, 5.5, 1.1, 0.0061},
    {4, 6, 1.2, 0.0072},
    {4, 6.5, 1.3, 0.0083},
    {4, 7, 1.4, 0.0095},
    {4, 7.5, 1.5, 0.0108},
    {4, 8, 1.6, 0.0122},
    {4, 8.5, 1.7, 0.0137},
    {4, 9, 1.8, 0.0152},
    {4, 9.5, 1.9, 0.0168},
    {4, 10, 2, 0.0185},
    {4, 10.5, 2.1, 0.0202},
    {4, 11, 2.2, 0.0221},
    {4, 11.5, 2.3, 0.024},
    {4, 11.8, 2.36, 0.0252},
    {4, 12, 2.4, 0.026},
    {4, 12.5, 2.5, 0.0281},
    {4, 13, 2.6, 0.0302},
    {4, 13.5, 2.7, 0.0325},
    {4, 14, 2.8, 0.0348},
    {4, 14.5, 2.9, 0.0372},
    {4, 15, 3, 0.0396},
    {4, 15.5, 3.1, 0.0422},
    {4, 16, 3.2, 0.0448},
    {4, 16.5, 3.3, 0.0475},
    {4, 17, 3.4, 0.0504},
    {4, 17.5, 3.5, 0.0532},
    {4, 18, 3.6, 0.0562},
    {4, 18.5, 3.7, 0.0592},
    {4, 19, 3.8, 0.0623},
    {4, 19.5, 3.9, 0.0655},
    {4, 20, 4, 0.0687},
    {4, 20.5, 4.1, 0.072},
    {4, 21, 4.3, 0.0754},
    {4, 21.5, 4.4, 0.0789},
    {4, 22, 4.6, 0.0825},
    {4, 23, 4.7, 0.0898},
    {4, 23.5, 4.8, 0.0936},
    {4, 24, 4.9, 0.0975},
    {4, 24.5, 5, 0.1015},
    {4, 25, 5.1, 0.1055},
    {4, 25.5, 5.2, 0.1096},
    {4, 26, 5.3, 0.1181},
    {4, 26.5, 5.4, 0.1138},
    {4, 27, 5.5, 0.1224},
    {4, 27.5, 5.6, 0.1268},
    {4, 28, 5.7, 0.1313},
    {4, 28.5, 5.8, 0.1359},
    {4, 29, 5.9, 0.1405},
    {5, 8, 1, 0.0037},
    {5, 8.5, 1.1, 0.0041},
    {5, 9, 1.1, 0.0046},
    {5, 9.5, 1.2, 0.0051},
    {5, 10, 1.3, 0.0056},
    {5, 10.5, 1.3, 0.0081},
    {5, 11, 1.4, 0.0066},
    {5, 11.5, 1.4, 0.0072},
    {5, 11.8, 1.46, 0.0075},
    {5, 12, 1.5, 0.0078},
    {5, 12.5, 1.6, 0.0084},
    {5, 13, 1.6, 0.009},
    {5, 13.5, 1.7, 0.0097},
    {5, 14, 1.8, 0.0104},
    {5, 14.5, 1.8, 0.0111},
    {5, 15, 1.9, 0.0118},
    {5, 15.5, 2, 0.0125},
    {5, 16, 2, 0.0133},
    {5, 16.5, 2.1, 0.0141},
    {5, 17, 2.1, 0.0149},
    {5, 17.5, 2.2, 0.0157},
    {5, 18, 2.3, 0.0166},
    {5, 18.5, 2.3, 0.0175},
    {5, 19, 2.4, 0.0184},
    {5, 19.5, 2.5, 0.0193},
    {5, 20, 2.5, 0.0202},
    {5, 20.5, 2.56, 0.0212},
    {5, 21, 2.6, 0.0222},
    {5, 21.5, 2.7, 0.0232},
    {5, 22, 2.8, 0.0242},
    {5, 23, 2.9, 0.0263},
    {5, 23.5, 2.95, 0.0274},
    {5, 24, 3, 0.0285},
    {5, 24.5, 3.05, 0.0296},
    {5, 25, 3.1, 0.0308},
    {5, 25.5, 3.2, 0.032},
    {5, 26, 3.3, 0.0333},
    {5, 26.5, 3.3, 0.0345},
    {5, 27, 3.4, 0.0358},
    {5, 27.5, 3.45, 0.037},
    {5, 28, 3.5, 0.0383},
    {5, 28.5, 3.6, 0.0395},
    {5, 29, 3.7, 0.041},
    {5, 29.5, 3.75, 0.0423},
    {5, 30, 3.8, 0.0437},
    {5, 30.2, 3.82, 0.0422},
    {5, 31, 3.9, 0.0466},
    {6, 18.5, 1.4, 0.0047},
    {6, 19, 1.4, 0.0049},
    {6, 19.5, 1.5, 0.0051},
    {6, 20, 1.5, 0.0054},
    {6, 20.5, 1.55, 0.0058},
    {6, 21, 1.6, 0.0059},
    {6, 21.5, 1.6, 0.0061},
    {6, 22, 1.6, 0.0064},
    {6, 23, 1.7, 0.007},
    {6, 23.5, 1.75, 0.0073},
    {6, 24, 1.8, 0.0076},
    {6, 24.5, 1.85, 0.0079},
    {6, 25, 1.9, 0.0082},
    {6, 25.5, 1.9, 0.0085},
    {6, 26, 1.9, 0.0088},
    {6, 26.5, 1.95, 0.0091},
    {6, 27, 2, 0.0094},
    {6, 27.5, 2.05, 0.0097},
    {6, 28, 2.1, 0.0101},
    {6, 28.5, 2.15, 0.0104},
    {6, 29, 2.2, 0.0108},
    {6, 29.5, 2.2, 0.0111},
    {6, 30, 2.2, 0.0155},
    {6, 30.2, 2.22, 0.0118},
    {6, 31, 2.3, 0.0122},
    {7, 18.5, 1, 0.0021},
    {7, 19, 1, 0.0022},
    {7, 19.5, 1.1, 0.0023},
    {7, 20, 1.1, 0.0024},
    {7, 20.5, 1.1, 0.0025},
    {7, 21, 1.1, 0.0026},
    {7, 21.5, 1.15, 0.0028},
    {7, 22, 1.2, 0.0029},
    {7, 23, 1.2, 0.0031},
    {7, 23.5, 1.26, 0.0032},
    {7, 24, 1.3, 0.0034},
    {7, 24.5, 1.35, 0.0035},
    {7, 25, 1.4, 0.0036},
    {7, 25.5, 1.4, 0.0037},
    {7, 26, 1.4, 0.0039},
    {7, 26.5, 1.45, 0.004},
    {7, 27, 1.5, 0.0042},
    {7, 27.5, 1.5, 0.0043},
    {7, 28, 1.5, 0.0045},
    {7, 28.5, 1.55, 0.0046},
    {7, 29, 1.6, 0.0048},
    {7, 29.5, 1.6, 0.0049},
    {7, 30, 1.6, 0.0051},
    {7, 30.2, 1.62, 0.0051},
    {7, 31, 1.7, 0.0054},
});

// Needs the same order as SteelPipeTable: sizes together, flows rising within each. Only sizes 0
// to 5 have rows, so the two last entries of CopperSizeNames, at positions 6 and 7, have no flow
// data and their lookups give -1.
const std::array<TPipeTableRow, CopperPipeRowCount> CopperPipeTable = std::to_array<TPipeTableRow>({
    // size, flow m³/h, velocity m/s, loss mbar/m
    {0, 1, 3.5, 0.2371},
    {0, 1.5, 5.3, 0.475},
    {0, 2, 7.1, 0.7819},
    {0, 2.5, 8.8, 1.1549},
    {0, 3, 10.6, 1.5914},
    {0, 3.5, 12.4, 2.0907},
    {1, 1, 2.1, 0.0438},
    {1, 1.5, 3.1, 0.1369},
    {1, 2, 4.2, 0.2242},
    {1, 2.5, 5.2, 0.3295},
    {1, 3, 6.3, 0.4524},
    {1, 3.5, 7.3, 0.5916},
    {2, 1, 1.4, 0.0191},
    {2, 1.5, 2.1, 0.0514},
    {2, 2, 2.8, 0.0838},
    {2, 2.5, 3.5, 0.1228},
    {2, 3, 4.1, 0.168},
    {2, 3.5, 4.8, 0.2196},
    {2, 4, 5.5, 0.2769},
    {2, 4.5, 6.2, 0.3402},
    {3, 1, 0.9, 0.0078},
    {3, 1.5, 1.3, 0.0117},
    {3, 2, 1.8, 0.0293},
    {3, 2.5, 2.2, 0.0427},
    {3, 3, 2.7, 0.0583},
    {3, 3.5, 3.1, 0.076},
    {3, 4, 3.5, 0.0957},
    {3, 4.5, 4, 0.1173},
    {3, 5, 4.4, 0.141},
    {3, 5.5, 4.9, 0.1663},
    {3, 6, 5.3, 0.1934},
    {3, 6.5, 5.7, 0.2224},
    {3, 7, 6.2, 0.2536},
    {3, 7.5, 6.6, 0.2858},
    {3, 8, 7.1, 0.3203},
    {4, 2, 1.1, 0.0064},
    {4, 2.5, 1.4, 0.0149},
    {4, 3, 1.7, 0.0204},
    {4, 3.5, 2, 0.0265},
    {4, 4, 2.3, 0.0333},
    {4, 4.5, 2.5, 0.0407},
    {4, 5, 2.8, 0.0488},
    {4, 5.5, 3.1, 0.0575},
    {4, 6, 3.4, 0.0669},
    {4, 6.5, 3.7, 0.0768},
    {4, 7, 4, 0.0874},
    {4, 7.5, 4.2, 0.0985},
    {4, 8, 4.5, 0.1103},
    {4, 8.5, 4.8, 0.1225},
    {4, 9, 5.1, 0.1354},
    {4, 9.5, 5.4, 0.1488},
    {4, 10, 5.7, 0.1629},
    {4, 10.5, 5.9, 0.1774},
    {4, 11, 6.2, 0.1925},
    {4, 11.5, 6.5, 0.2081},
    {4, 12, 6.8, 0.2243},
    {4, 12.5, 7.1, 0.2411},
    {5, 3, 1, 0.0064},
    {5, 3.5, 1.2, 0.0083},
    {5, 4, 1.4, 0.0104},
    {5, 4.5, 1.6, 0.0127},
    {5, 5, 1.7, 0.0152},
    {5, 5.5, 1.9, 0.0179},
    {5, 6, 2.1, 0.0207},
});

// The row position is the meter index that the Meter functions take. In each row the Qmax above 50
// mbar is 1.3 times the plain Qmax, for example 16 and 20.8. The last column is a whole number
// kept as a double because the row is one array of doubles; MeterConnectionDN uses it as a
// position in PipeDnTable.
const std::array<std::array<double, 5>, MeterSizeCount> MeterTable = std::to_array<std::array<double, 5>>({
    // Qmax, Qmax above 50 mbar, Qmin, Qmin above 50 mbar, connection size index
    {6, 7.8, 0.004, 0.05, 2},  // G4
    {10, 13, 0.06, 0.08, 2},  // G6
    {16, 20.8, 0.1, 0.13, 4},  // G10
    {25, 32.5, 0.16, 0.21, 4},  // G16
    {40, 52, 0.25, 0.33, 5},  // G25
    {65, 84.5, 0.4, 0.52, 6},  // G40
    {100, 130, 1.3, 1.7, 5},  // G65
    {160, 208, 2, 2.6, 5},  // G100
    {250, 325, 3.2, 4.2, 5},  // G160
    {400, 520, 5, 6.5, 5},  // G250
});

// ---------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------

namespace {

// Half to even at a number of decimals, the rounding the tables were always
// read with (not the half-away rounding of the per-line losses).
double RoundEven(double x, double scale) { return static_cast<double>(Round(x * scale)) / scale; }

// Lets one copper walk serve both velocity and loss; ColumnOf turns the value into the field to
// read.
enum TPipeColumn : uint8_t { pcVelocity, pcLoss };

double ColumnOf(const TPipeTableRow& row, TPipeColumn column)
{
  return column == pcVelocity ? row.Velocity : row.Loss;
}

// Compares as doubles. This is exact here, because the size indexes are small whole numbers that a
// double holds without error.
bool IsSize(const TPipeTableRow& row, int32_t sizeIndex)
{
  return row.SizeIndex == static_cast<double>(sizeIndex);
}

// The rows of a table from the first to the last row of one size. Every row
// before or after them has another size, so a lookup's walk over them gives
// what its walk over the whole table gives; a size no row has gives none.
// Each table's sizes are found once.
constexpr int32_t SizesKept = 16;
using TSizeSpans = std::array<std::pair<uint16_t, uint16_t>, SizesKept>;

// Records for each size a half-open range of row positions. In the copper table size 0 fills rows
// 0 to 5 and gets {0, 6}, size 1 fills rows 6 to 11 and gets {6, 12}. Size 6 has no row and keeps
// {0, 0}, which is an empty range.
template <size_t N>
TSizeSpans SizeSpansOf(const std::array<TPipeTableRow, N>& Table)
{
  // The end of a range can be N itself, so N must fit into uint16_t, whose largest value is 65535.
  static_assert(N < 65536);
  TSizeSpans spans{};
  for (int32_t k = 0; k < SizesKept; ++k) {
    // N is no valid position, so first still being N after the scan means that the size has no
    // row.
    size_t first = N, last = 0;
    for (size_t i = 0; i < N; ++i) {
      if (IsSize(Table[i], k)) {
        first = std::min(first, i);
        last = i;
      }
    }
    // One is added to last because the range ends after its last row. Without the test a size
    // without rows would store N as its start and 1 as its end.
    if (first < N)
      spans[static_cast<size_t>(k)] = {static_cast<uint16_t>(first), static_cast<uint16_t>(last + 1)};
  }
  return spans;
}

template <size_t N>
std::span<const TPipeTableRow> RowsOfSize(const std::array<TPipeTableRow, N>& Table, const TSizeSpans& Spans,
                                          int32_t sizeIndex)
{
  // Checked before the cast below, which would turn a negative index into a huge one. The empty
  // result makes the callers' loops run zero times, so they end with their -1.
  if (sizeIndex < 0 || sizeIndex >= SizesKept)
    return {};
  const auto& span = Spans[static_cast<size_t>(sizeIndex)];
  return std::span<const TPipeTableRow>(Table.data() + span.first, Table.data() + span.second);
}

std::span<const TPipeTableRow> SteelRows(int32_t sizeIndex)
{
  // Found on the first call and kept, so later lookups do not scan the whole table for the size
  // again.
  static const TSizeSpans spans = SizeSpansOf(SteelPipeTable);
  return RowsOfSize(SteelPipeTable, spans, sizeIndex);
}

std::span<const TPipeTableRow> CopperRows(int32_t sizeIndex)
{
  static const TSizeSpans spans = SizeSpansOf(CopperPipeTable);
  return RowsOfSize(CopperPipeTable, spans, sizeIndex);
}

// Linear interpolation between a kept row (q0, v0) and a row (q1, v1),
// evaluated in the order the tables were always evaluated.
double Interpolate(double q0, double v0, double q1, double v1, double q)
{
  // The callers pass q0 < q < q1, so the divisor is never zero. Steel size 0 at flow 1.3 lies
  // between the rows 1.1 and 1.5: the velocity is 1.54 + 0.56 × 0.2 / 0.4 = 1.82. Another order of
  // the operations could change the last bits of the result, and with them a later rounding at a
  // half.
  return v0 + (v1 - v0) * (q - q0) / (q1 - q0);
}

}  // namespace

// Column 0 of the table is N itself, so only 1 to 5 name a flow column. The column is checked
// first: a bad one gives -1 even when N is below 1, where a good column gives 0.
double SimultaneousFlow(int32_t N, int32_t column)
{
  if (column < 1 || column > 5) return -1;
  if (N < 1) return 0;
  // The first 20 rows have N = 1 to 20 without a gap, so the row position is N - 1 and no search
  // is needed. A row added or removed among them would break this.
  if (N <= 20) return SimultaneityTable[static_cast<size_t>(N - 1)][static_cast<size_t>(column)];
  const size_t c = static_cast<size_t>(column);
  // From here on N is at least 21. The last row has N = 100, so the loop returns for each N up to
  // 100.
  if (N <= 100) {
    for (size_t i = 0; i < SimultaneityTable.size(); ++i) {
      const auto& row = SimultaneityTable[i];
      if (row[0] == N) return row[c];
      if (row[0] > N) {
        // The first row has N = 1, so a greater row always has a predecessor here.
        const auto& prev = SimultaneityTable[i - 1];
        // The distance between the two rows, 2 or 5 in this range. For N = 23 and column 1 the
        // rows are 22 and 24, which gives 5.3 + 1 × 0.3 / 2 = 5.45.
        const double step = static_cast<double>(Trunc(row[0] - prev[0]));
        return prev[c] + (N - prev[0]) * (row[c] - prev[c]) / step;
      }
    }
  }
  const auto& last = SimultaneityTable[SimultaneityRowCount - 1];
  const auto& beforeLast = SimultaneityTable[SimultaneityRowCount - 2];
  // Above 100 the line through the last two rows is continued. For N = 110 and column 1 this is
  // 13.9 + 10 × 0.5 / 5 = 14.9. The 100 and the 5 are the last N and its distance from the row
  // before, so they must change together with those rows.
  return last[c] + (N - 100) * (last[c] - beforeLast[c]) / 5;
}

// A flow that stands in the table gives the table's number; any other result is rounded to two
// decimals. Below the first and above the last row the velocity is proportional to the flow: size
// 1 at flow 1 gives 1.1 / 1.5 = 0.73, size 0 at flow 5 gives 5 × 5.5 / 4 = 6.875, rounded to 6.88.
// The answer is -1 when the size has no rows.
double SteelPipeVelocity(int32_t sizeIndex, double flow)
{
  const TPipeTableRow* kept = nullptr;
  for (const TPipeTableRow& row : SteelRows(sizeIndex)) {
    if (!IsSize(row, sizeIndex)) {
      // The size's rows are contiguous: another size after a kept row means
      // the flow lies above the size's last row.
      if (kept) return RoundEven(flow * kept->Velocity / kept->Flow, 100);
      continue;
    }
    // Must come before the test for a greater flow, so that a listed flow returns its own row and
    // is not interpolated.
    if (row.Flow == flow) return row.Velocity;
    if (row.Flow > flow) {
      // kept is still null when the very first row already lies above the flow; the value then
      // runs in a straight line from zero to that row.
      const double v = kept ? Interpolate(kept->Flow, kept->Velocity, row.Flow, row.Velocity, flow)
                            : flow * row.Velocity / row.Flow;
      return RoundEven(v, 100);
    }
    // Tested although only a smaller flow should be left: a flow that is not a number fails all
    // three comparisons, so kept stays null and the answer is -1.
    if (row.Flow < flow) kept = &row;
  }
  if (kept) return RoundEven(flow * kept->Velocity / kept->Flow, 100);
  return -1;
}

// Works like SteelPipeVelocity but rounds to four decimals, since the losses are small: size 0 at
// flow 1.3 gives 0.022 + 0.0512 × 0.2 / 0.4 = 0.0476. Only the value above the last row is left
// unrounded, so size 0 at flow 5 gives 5 × 0.4723 / 4 = 0.590375.
double SteelPipeLossPerMetre(int32_t sizeIndex, double flow)
{
  if (sizeIndex == 8) return -1;
  const TPipeTableRow* kept = nullptr;
  for (const TPipeTableRow& row : SteelRows(sizeIndex)) {
    if (!IsSize(row, sizeIndex)) continue;
    if (row.Flow == flow) return row.Loss;
    if (row.Flow > flow) {
      const double r = kept ? Interpolate(kept->Flow, kept->Loss, row.Flow, row.Loss, flow)
                            : flow * row.Loss / row.Flow;
      return RoundEven(r, 10000);
    }
    if (row.Flow < flow) kept = &row;
  }
  // Above the size's last row the loss grows in proportion, unrounded.
  if (kept) return flow * kept->Loss / kept->Flow;
  return -1;
}

// Gives what SteelPipeVelocity and SteelPipeLossPerMetre give separately, with one walk over the
// rows. A change to the rounding or the edge cases of either must be repeated here, or the same
// pipe gets different numbers by the two ways. Both outputs are written on each path, with -1 for
// no value.
void SteelPipeVelocityAndLoss(int32_t sizeIndex, double flow, double& velocity, double& loss)
{
  // Both walks in one: the velocity's ends at the first row of another
  // size after a kept row, the loss's goes past such rows.
  bool known = false;
  const TPipeTableRow* kept = nullptr;
  for (const TPipeTableRow& row : SteelRows(sizeIndex)) {
    if (!IsSize(row, sizeIndex)) {
      if (kept && !known) {
        velocity = RoundEven(flow * kept->Velocity / kept->Flow, 100);
        known = true;
      }
      continue;
    }
    if (row.Flow == flow) {
      if (!known) velocity = row.Velocity;
      // Size 8 is excluded for the loss only, as in SteelPipeLossPerMetre; the velocity function
      // has no such test.
      loss = sizeIndex == 8 ? -1 : row.Loss;
      return;
    }
    if (row.Flow > flow) {
      if (!known)
        velocity = RoundEven(kept ? Interpolate(kept->Flow, kept->Velocity, row.Flow, row.Velocity, flow)
                                  : flow * row.Velocity / row.Flow,
                             100);
      loss = sizeIndex == 8 ? -1
                            : RoundEven(kept ? Interpolate(kept->Flow, kept->Loss, row.Flow, row.Loss, flow)
                                             : flow * row.Loss / row.Flow,
                                        10000);
      return;
    }
    if (row.Flow < flow) kept = &row;
  }
  // Reached when no row has an equal or greater flow: the flow lies above the last row, or kept is
  // null because the size has no rows.
  if (!known) velocity = kept ? RoundEven(flow * kept->Velocity / kept->Flow, 100) : -1;
  // The && binds tighter than the ?:, so both conditions together choose between the scaled loss
  // and -1. The value is not rounded, to match the single loss function.
  loss = sizeIndex != 8 && kept ? flow * kept->Loss / kept->Flow : -1;
}

namespace {

// The walk shared by the two copper functions. Unlike the steel lookups it does not round and does
// not scale outside the rows. Size 0 at flow 1.25 gives a velocity of 3.5 + 1.8 × 0.25 / 0.5 =
// 4.4.
double CopperLookup(int32_t sizeIndex, double flow, TPipeColumn column, double belowFirstRow)
{
  if (sizeIndex == 8) return -1;
  const TPipeTableRow* kept = nullptr;
  for (const TPipeTableRow& row : CopperRows(sizeIndex)) {
    if (!IsSize(row, sizeIndex)) continue;
    if (row.Flow == flow) return ColumnOf(row, column);
    if (row.Flow > flow) {
      // Without a smaller row there is nothing to interpolate from, so any flow below the first
      // row, even 0, gets the caller's fixed value.
      if (!kept) return belowFirstRow;
      return Interpolate(kept->Flow, ColumnOf(*kept, column), row.Flow, ColumnOf(row, column), flow);
    }
    if (row.Flow < flow) kept = &row;
  }
  // Also the answer for a flow above the last row: size 0 ends at 3.5, so flow 4 gives -1. Callers
  // must test for it before they calculate with the result.
  return -1;
}

// Must hold before a meter index is cast to size_t, because the array access itself checks
// nothing.
bool IsMeterSize(int32_t meterIndex) { return meterIndex >= 0 && meterIndex < MeterSizeCount; }

}  // namespace

// The 1 is the velocity for a flow below the size's first row. CopperPipeVelocityAndLoss repeats
// this number and the 0.0001 of the loss function, so they must be changed together.
double CopperPipeVelocity(int32_t sizeIndex, double flow) { return CopperLookup(sizeIndex, flow, pcVelocity, 1); }

double CopperPipeLossPerMetre(int32_t sizeIndex, double flow)
{
  return CopperLookup(sizeIndex, flow, pcLoss, 0.0001);
}

// Gives the results of CopperPipeVelocity and CopperPipeLossPerMetre from one walk; the cases and
// fixed values must stay the same as in CopperLookup.
void CopperPipeVelocityAndLoss(int32_t sizeIndex, double flow, double& velocity, double& loss)
{
  // Set first because three cases leave without another assignment: size 8, a size without rows
  // and a flow above the last row.
  velocity = loss = -1;
  if (sizeIndex == 8) return;
  const TPipeTableRow* kept = nullptr;
  for (const TPipeTableRow& row : CopperRows(sizeIndex)) {
    if (!IsSize(row, sizeIndex)) continue;
    if (row.Flow == flow) {
      velocity = row.Velocity;
      loss = row.Loss;
      return;
    }
    if (row.Flow > flow) {
      if (!kept) {
        velocity = 1;
        loss = 0.0001;
      } else {
        velocity = Interpolate(kept->Flow, kept->Velocity, row.Flow, row.Velocity, flow);
        loss = Interpolate(kept->Flow, kept->Loss, row.Flow, row.Loss, flow);
      }
      return;
    }
    if (row.Flow < flow) kept = &row;
  }
}

// Reads column 0 or 1 of the meter's row: index 3 gives 25, or 32.5 above 50 mbar. An index
// outside the table gives -1.
double MeterMaxFlow(int32_t meterIndex, bool above50Mbar)
{
  if (!IsMeterSize(meterIndex)) return -1;
  return MeterTable[static_cast<size_t>(meterIndex)][above50Mbar ? 1 : 0];
}

// Reads columns 2 and 3, the Qmin pair, in the same way: index 1 gives 0.06, or 0.08 above 50
// mbar.
double MeterMinFlow(int32_t meterIndex, bool above50Mbar)
{
  if (!IsMeterSize(meterIndex)) return -1;
  return MeterTable[static_cast<size_t>(meterIndex)][above50Mbar ? 3 : 2];
}

int32_t MeterConnectionSizeIndex(int32_t meterIndex)
{
  if (!IsMeterSize(meterIndex)) return -1;
  // The column holds whole numbers, so Round only changes the type here and its rule for halves
  // has no effect.
  return static_cast<int32_t>(Round(MeterTable[static_cast<size_t>(meterIndex)][4]));
}

// Goes from meter to size index to DN: meter index 2 has size index 4 and so returns
// PipeDnTable[4].
int32_t MeterConnectionDN(int32_t meterIndex)
{
  const int32_t size = MeterConnectionSizeIndex(meterIndex);
  // Catches the -1 of an unknown meter and also a table entry beyond the steel sizes, so that
  // PipeDnTable is not read outside its range.
  if (size < 0 || size >= SteelSizeCount) return -1;
  return PipeDnTable[static_cast<size_t>(size)];
}

// An unknown kind gives 0, not the -1 of the other lookups, so it adds nothing when coefficients
// are summed. The kind comes as a plain integer, so negative values are tested too before the
// cast.
double LossCoefficient(int32_t kind, bool copper)
{
  if (kind < 0 || kind >= OrnaIdxCount)
    return 0;
  return (copper ? CopperLossCoefficients : SteelLossCoefficients)[static_cast<size_t>(kind)];
}
