#pragma once
// Constant tables of the gas calculation and their lookups: simultaneous
// flows, steel and copper pipe velocities and losses, gas meter limits, pipe
// size numbers and names, and the fitting loss kinds. The values are part of
// the program and never change at run time (except the one display name a
// sheet may rename, see TLossKindNames).
//
// Lookups that have no value answer -1; callers then fall back to the
// formulas of HesapFormulas.h or report an error.

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

// ---------------------------------------------------------------------------
// Pipe sizes
// ---------------------------------------------------------------------------

/// Number of steel sizes (index 0-8, "DN15" to "DN100").
inline constexpr int32_t SteelSizeCount = 9;
/// Number of copper sizes (index 0-7, "12x1" to "54x2").
inline constexpr int32_t CopperSizeCount = 8;

/// Nominal diameter number (mm) of steel size index 0-8. It labels the size
/// ("DN" + number) and is the diameter D of the Renouard formulas.
inline constexpr std::array<int32_t, SteelSizeCount> PipeDnTable = {15, 20, 25, 32, 40, 50, 65, 80, 100};

/// Item list of the steel size choices: "DN15\rDN20\r...\rDN100".
QString SteelSizeList();
/// Label of copper size index i (outside diameter x wall, mm): "12x1" .. "54x2".
const std::array<QString, CopperSizeCount>& CopperSizeNames();
/// Item list of the copper size choices; its fifth item reads "28x1" while
/// the fifth name reads "28x1.5", as the program has always shown it.
QString CopperSizeList();

/// Burner size names of cooking ranges; index 4 ("25+16 cm") counts as two burners.
const std::array<QString, 5>& BurnerSizeNames();

/// "MERKEZİ" for central heating, "BİREYSEL" otherwise.
QString HeatingKindText(bool central);

// ---------------------------------------------------------------------------
// Fitting loss kinds
// ---------------------------------------------------------------------------

/// Kinds of local loss (fitting) a pipe segment counts.
enum TOrnaIdx : uint8_t {
  zReduk,
  zDirsek,
  zTEZit,
  zHac,
  zVana,
  zSpar,
  zSayac1,
  zSayac2,
  zDirsek45,
  zBukmeDirsek,
  zTeKol,
  zTeDuz,
  zSayac,
  zTe
};
inline constexpr int32_t OrnaIdxCount = 14;
using TOrnaArray = std::vector<TOrnaIdx>;

/// Loss coefficient ζ of each fitting kind, by TOrnaIdx, for steel pipe.
inline constexpr std::array<double, OrnaIdxCount> SteelLossCoefficients = {0.5, 0.4, 1.3, 1.2, 0.5, 0.5, 1.0,
                                                                           2.0, 0.3, 0.4, 1.3, 0.0, 2.0, 1.3};
/// Loss coefficient ζ of each fitting kind, by TOrnaIdx, for in-unit copper pipe.
inline constexpr std::array<double, OrnaIdxCount> CopperLossCoefficients = {0.4, 0.7, 1.3, 2.0, 0.5, 0.5, 1.0,
                                                                            2.0, 0.7, 0.7, 1.3, 0.0, 2.0, 1.3};
/// ζ of a fitting kind from the copper or the steel table; 0 for a value
/// outside the enumeration.
double LossCoefficient(int32_t kind, bool copper);

/// Program-wide display names of the fitting loss kinds ("REDÜKSİYON",
/// "DİRSEK 90°", ...). The local-losses sheet renames one entry for the rest
/// of the run, so the names can be set; Reset restores the built-in ones.
class TLossKindNames {
public:
  /// The kind's name; an empty text for a value outside the enumeration.
  const QString& operator[](TOrnaIdx kind) const;
  /// Renames a kind; a value outside the enumeration is ignored.
  void Set(TOrnaIdx kind, const QString& name);
  /// Restores every built-in name.
  void Reset();
  int32_t Count() const { return OrnaIdxCount; }
};
/// The one set of loss kind names of the program.
TLossKindNames& LossKindNames();

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------

/// Rows of the simultaneous-flow table: N, then the design flow (m³/h) of
/// consumption columns 1-5.
inline constexpr int32_t SimultaneityRowCount = 39;
extern const std::array<std::array<double, 6>, SimultaneityRowCount> SimultaneityTable;

/// One row of a pipe table: size index (stored as a double), flow (m³/h),
/// gas velocity (m/s), pressure loss (mbar/m). Rows of one size are
/// contiguous and ordered by increasing flow; sizes increase.
struct TPipeTableRow {
  double SizeIndex;
  double Flow;
  double Velocity;
  double Loss;
};

inline constexpr int32_t SteelPipeRowCount = 257;
/// Low-pressure steel pipe table, sizes 0-7 (irregular entries kept as stored).
extern const std::array<TPipeTableRow, SteelPipeRowCount> SteelPipeTable;

inline constexpr int32_t CopperPipeRowCount = 64;
/// Low-pressure copper pipe table, sizes 0-5.
extern const std::array<TPipeTableRow, CopperPipeRowCount> CopperPipeTable;

/// Gas meter sizes 0-9 ("G4" .. "G250").
inline constexpr int32_t MeterSizeCount = 10;
/// Per meter size: Qmax, Qmax above 50 mbar, Qmin, Qmin above 50 mbar (m³/h),
/// connection pipe size index (stored as a double).
extern const std::array<std::array<double, 5>, MeterSizeCount> MeterTable;

// ---------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------

/// Design flow (m³/h) of N dwellings in consumption column 1-5: 0 for N < 1,
/// table rows up to 20, interpolated to 100, extrapolated above; -1 for a
/// column outside 1-5.
double SimultaneousFlow(int32_t N, int32_t column);

/// Gas velocity (m/s) in a steel size at a flow (m³/h), interpolated and
/// rounded to 0.01 (half to even) where it is not a table value; -1 for a
/// size without rows.
double SteelPipeVelocity(int32_t sizeIndex, double flow);
/// Pressure loss (mbar/m) in a steel size at a flow; interpolated values
/// rounded to 0.0001 (half to even); -1 for a size without rows (index 8).
double SteelPipeLossPerMetre(int32_t sizeIndex, double flow);
/// Gas velocity (m/s) in a copper size, unrounded; 1 below the size's first
/// row; -1 above its last row or for a size without rows.
double CopperPipeVelocity(int32_t sizeIndex, double flow);
/// Pressure loss (mbar/m) in a copper size, unrounded; 0.0001 below the
/// size's first row; -1 above its last row or for a size without rows.
double CopperPipeLossPerMetre(int32_t sizeIndex, double flow);
/// SteelPipeVelocity and SteelPipeLossPerMetre, CopperPipeVelocity and
/// CopperPipeLossPerMetre of one size and flow from one walk over its rows.
void SteelPipeVelocityAndLoss(int32_t sizeIndex, double flow, double& velocity, double& loss);
void CopperPipeVelocityAndLoss(int32_t sizeIndex, double flow, double& velocity, double& loss);

/// Maximum flow (m³/h) of a meter size; -1 outside sizes 0-9.
double MeterMaxFlow(int32_t meterIndex, bool above50Mbar);
/// Minimum flow (m³/h) of a meter size; -1 outside sizes 0-9.
double MeterMinFlow(int32_t meterIndex, bool above50Mbar);
/// Steel size index of a meter's connection; -1 outside sizes 0-9.
int32_t MeterConnectionSizeIndex(int32_t meterIndex);
/// DN number of a meter's connection; -1 outside sizes 0-9.
int32_t MeterConnectionDN(int32_t meterIndex);
