#pragma once
// Stateless formulas of the pipe and flue calculations: the Renouard
// pressure-drop formulas with the matching gas velocity, the outside-air and
// flue-gas properties of the TS 11389 / EN 13384-1 flue method, hydraulic
// diameters, the flue material tables and the three charts (curve families)
// read by interpolation.
//
// Formulas whose arguments could be swapped take one struct of named
// fields. Its first member refuses a brace list without names, so a call
// must name every argument, in the declared order (a wrong order does not
// compile; a forgotten field is a -Wmissing-field-initializers warning):
//
//   RenouardLinearOutletPressure({.SizeIndex = 3, .GaugePressure = 21, .Flow = 10,
//                                 .Length = 12, .UpstreamLoss = 0.4});
//
// A formula that its input leaves undefined (a zero divisor, a logarithm or
// root of a non-positive value) answers 0, its "no value"; the Renouard
// formulas answer -1 as their callers expect, and the flue material tables
// answer -1 like every table. docs/calculation.md lists each case.

#include <cstdint>
#include <memory>
#include <vector>

/// First member of every named-argument struct: a brace list without names
/// cannot initialise it, so arguments can only be passed by name.
struct TNamedFieldsOnly {
  constexpr TNamedFieldsOnly() = default;
};

// ---------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------

/// Added to a gauge pressure to give the absolute inlet pressure (bar).
inline constexpr double AtmosphericPressure = 1.0;
/// Quadratic Renouard factor: 48600 x relative density 0.6 (L in km, p in bar).
inline constexpr double RenouardQuadraticFactor = 29160;
/// Linear Renouard factor: 23200 x 0.6 / 1000 (L in m, drop in bar).
inline constexpr double RenouardLinearFactor = 13.92;
/// v = Q x 353.677 / (p x D²) with Q in m³/h, p absolute in bar, D in mm.
inline constexpr double VelocityFactor = 353.677;
/// Renouard exponent on the flow.
inline constexpr double RenouardFlowExponent = 1.82;
/// Renouard exponent on the diameter.
inline constexpr double RenouardDiameterExponent = 4.82;

/// Outside air temperature of the flue method, K.
constexpr double OutsideAirTemperatureK() { return 288.15; }
/// Loss coefficient of the entry into a shaft.
constexpr double FlueLossShaftEntry() { return 1.0; }
/// Loss coefficient added for a change of diameter.
constexpr double FlueLossDiameterChange() { return 0.07; }
/// Loss coefficient of a 90° bend or a horizontal/vertical transition.
constexpr double FlueLossBend90() { return 0.5; }
/// Loss coefficient of a bend at any other angle.
constexpr double FlueLossBendOther() { return 0.4; }

/// Thermal conductivity λ (W/m·K) of flue material 0 aluminium, 1 steel,
/// 2 stainless steel, 3 the fourth material; -1 for another index.
double FlueMaterialConductivity(int32_t index);
/// Wall roughness r (m) of flue material 0-3; -1 for another index.
double FlueMaterialRoughness(int32_t index);
/// Thermal conductivity λ (W/m·K) of insulation kind 0-1; -1 for another index.
double InsulationConductivity(int32_t index);

// ---------------------------------------------------------------------------
// Renouard pressure drop and gas velocity
// ---------------------------------------------------------------------------

/// Arguments shared by the four Renouard formulas.
struct TRenouardArgs {
  TNamedFieldsOnly NamedOnly = {};
  int32_t SizeIndex;    ///< steel size index 0-8; D = PipeDnTable[SizeIndex] in mm
  int32_t GaugePressure;  ///< gauge inlet pressure, mbar
  double Flow;          ///< gas flow Q, m³/h
  double Length;        ///< pipe length L, m
  double UpstreamLoss;  ///< loss ΔP₀ before the pipe, mbar
};

/// Absolute outlet pressure (bar) by the quadratic formula (medium pressure):
/// √(P₁² − 29160 × L/1000 × Q^1.82 / D^4.82), P₁ = p/1000 + 1 − ΔP₀/1000;
/// -1 when the drop reaches the inlet pressure.
double RenouardQuadraticOutletPressure(const TRenouardArgs& a);
/// Absolute outlet pressure (bar) by the linear formula (low pressure):
/// P₁ − 13.92 × L × Q^1.82 / D^4.82; -1 when the drop reaches the inlet pressure.
double RenouardLinearOutletPressure(const TRenouardArgs& a);
/// Gas velocity (m/s) at the quadratic outlet pressure p₂: Q × 353.677 / (p₂ × D²),
/// truncated to 0.001; -1 when the pressure formula gives -1.
double RenouardQuadraticVelocity(const TRenouardArgs& a);
/// Gas velocity (m/s) at the linear outlet pressure, truncated to 0.001; -1 likewise.
double RenouardLinearVelocity(const TRenouardArgs& a);

// ---------------------------------------------------------------------------
// Sections and the simple flue rule
// ---------------------------------------------------------------------------

/// Hydraulic diameter 2ab / (a + b) of an a × b rectangle (units of a and b);
/// 0 when a + b is 0.
double RectHydraulicDiameter(double a, double b);
/// Diameter 2 × √(a × b / π) of the circle with the area of an a × b
/// rectangle; 0 when a × b is negative.
double EquivalentCircleDiameter(double a, double b);

struct TFlueAreaArgs {
  TNamedFieldsOnly NamedOnly = {};
  double Factor;  ///< k (the flue sizing passes 0.012)
  double Load;    ///< heat load Q, kcal/h
  double Height;  ///< flue height h, m
};
/// Flue cross-section k × Q / √h (cm² for k = 0.012, Q in kcal/h, h in m);
/// 0 for a height of 0 or less.
double FlueAreaSimpleRule(const TFlueAreaArgs& a);

// ---------------------------------------------------------------------------
// Flue method (TS 11389 / EN 13384-1)
// ---------------------------------------------------------------------------

struct TExternalAirPressureArgs {
  TNamedFieldsOnly NamedOnly = {};
  double Altitude;        ///< z, m above sea level
  double AirTemperature;  ///< t, °C
};
/// p_L = 101320 × e^(−9.81 z / (288 (t + 273.15))) − 4300, Pa; 0 at t ≤ −273.15 °C.
double ExternalAirPressure(const TExternalAirPressureArgs& a);

struct TExternalAirDensityArgs {
  TNamedFieldsOnly NamedOnly = {};
  double AirPressure;     ///< p_L, Pa
  double AirTemperature;  ///< t, °C
};
/// ρ_L = 12.06 × 10⁻⁶ × p_L × 288.15 / (t + 273.15), kg/m³; 0 at t ≤ −273.15 °C.
double ExternalAirDensity(const TExternalAirDensityArgs& a);

struct TFlueGasMassFlowArgs {
  TNamedFieldsOnly NamedOnly = {};
  double HeatInput;   ///< Q_N, kW
  double Efficiency;  ///< η, fraction (0.9 for 90 %)
  double CO2Content;  ///< σ, %
};
/// m = (Q_N / η) × (3.73 / σ + 0.053), g/s; 0 when η or σ is 0.
double FlueGasMassFlow(const TFlueGasMassFlowArgs& a);

struct TWallThermalResistanceArgs {
  TNamedFieldsOnly NamedOnly = {};
  double WallLambda;               ///< λ of the wall, W/m·K
  double InsulationLambda;         ///< λ_y of the insulation, W/m·K
  double FormFactor;               ///< y
  double InnerDiameter;            ///< D_i, m
  double WallOuterDiameter;        ///< D_d, m
  double InsulationOuterDiameter;  ///< D_y, m
};
/// 1/Λ = 0.5 × y × D_i × (ln(D_d/D_i)/λ + ln(D_y/D_d)/λ_y), m²·K/W. A layer
/// without thickness adds nothing whatever its λ; 0 for a diameter ≤ 0 or
/// a layer with thickness and λ ≤ 0.
double WallThermalResistance(const TWallThermalResistanceArgs& a);

struct THeatTransmissionArgs {
  TNamedFieldsOnly NamedOnly = {};
  double WallResistance;  ///< 1/Λ, m²·K/W
  double Fh;              ///< f_h
  double AlphaInner;      ///< α_i, W/m²·K
  double AlphaOuter;      ///< α_a, W/m²·K
  double InnerDiameter;   ///< D_i, m
  double OuterDiameter;   ///< D_a, m
};
/// k = [1/α_i + f_h × (1/Λ + D_i / (α_a × D_a))]⁻¹, W/m²·K; 0 when α_i,
/// α_a or D_a is 0 or less (no heat passes) or the bracket is not positive.
double HeatTransmissionCoefficient(const THeatTransmissionArgs& a);

struct TFlueGasSpecificHeatArgs {
  TNamedFieldsOnly NamedOnly = {};
  double FlueGasTemperature;  ///< °C
  double CO2Content;          ///< σ, %
};
/// c_p of the flue gas (J/kg·K) from chart 1; below 0 °C the 0 °C value.
double FlueGasSpecificHeat(const TFlueGasSpecificHeatArgs& a);

struct TInnerHeatTransferArgs {
  TNamedFieldsOnly NamedOnly = {};
  double MassFlow;            ///< m, g/s
  double Diameter;            ///< D, m (chart 2 is read at D × 100 cm)
  double Roughness;           ///< r, m
  double FlueGasTemperature;  ///< t, °C
};
/// α_i (W/m²·K): chart 2 times the roughness factor and the temperature factor.
double InnerHeatTransferCoefficient(const TInnerHeatTransferArgs& a);

struct TMaxFlueHeightArgs {
  TNamedFieldsOnly NamedOnly = {};
  bool Outdoor;     ///< flue in the open air (curves 4-6)
  int32_t FlueKind; ///< flue material kind 0-2
  double Power;     ///< appliance power, kW
};
/// Maximum flue height (m) against condensation from chart 3, curve
/// FlueKind + 4 outdoors, else FlueKind + 1; -1 for a kind outside 0-2.
double MaxFlueHeightCondensation(const TMaxFlueHeightArgs& a);

struct TCoolingNumberArgs {
  TNamedFieldsOnly NamedOnly = {};
  double K;             ///< heat transmission coefficient k, W/m²·K
  double Perimeter;     ///< inner perimeter U, m
  double Length;        ///< length L, m
  double MassFlow;      ///< m, g/s
  double SpecificHeat;  ///< c_p, J/kg·K
};
/// S = 1000 × k × U × L / (m × c_p), dimensionless; 0 when m × c_p ≤ 0.
double CoolingNumber(const TCoolingNumberArgs& a);

/// R_m = 0.91 × σ + 288 (J/kg·K) for a CO₂ content σ in %.
double FlueGasConstant(double co2Content);

struct TFlueInletTemperatureArgs {
  TNamedFieldsOnly NamedOnly = {};
  double AmbientK;           ///< T_u, K
  double ApplianceFlueGasC;  ///< t_w, the appliance's flue gas temperature, °C
  double Cooling;            ///< S
};
/// T_e = T_u + e^(−S) × (t_w + 273.15 − T_u), K.
double FlueInletTemperature(const TFlueInletTemperatureArgs& a);

struct TFlueOutletTemperatureArgs {
  TNamedFieldsOnly NamedOnly = {};
  double AmbientK;  ///< T_u, K
  double InletK;    ///< T_e, K
  double Cooling;   ///< S
};
/// T_o = T_u + e^(−S) × (T_e − T_u), K.
double FlueOutletTemperature(const TFlueOutletTemperatureArgs& a);

struct TFlueMeanTemperatureArgs {
  TNamedFieldsOnly NamedOnly = {};
  double InletK;  ///< T_e, K
  double AirK;    ///< T_L, K
  double Cooling; ///< S
};
/// T_m = T_L + (1/S) × (T_e − T_L) × (1 − e^(−S)), K; T_e at S = 0 (its limit).
double FlueMeanTemperature(const TFlueMeanTemperatureArgs& a);

struct TFlueGasDensityArgs {
  TNamedFieldsOnly NamedOnly = {};
  double AirPressure;       ///< p_L, Pa
  double GasConstant;       ///< R_m, J/kg·K
  double MeanTemperatureK;  ///< T_m, K
};
/// ρ_m = p_L / (R_m × T_m), kg/m³; 0 when R_m × T_m ≤ 0.
double FlueGasDensity(const TFlueGasDensityArgs& a);

struct TFlueGasVelocityArgs {
  TNamedFieldsOnly NamedOnly = {};
  double MassFlow;      ///< m, g/s
  double Density;       ///< ρ_m, kg/m³
  double CrossSection;  ///< A, m²
};
/// w_m = 0.001 × m / (ρ_m × A), m/s; 0 when ρ_m × A ≤ 0.
double FlueGasVelocity(const TFlueGasVelocityArgs& a);

struct TFlueFrictionCoefficientArgs {
  TNamedFieldsOnly NamedOnly = {};
  double Roughness;  ///< r, m
  double Diameter;   ///< D, m
};
/// ψ = 0.118 × r^0.25 / D^0.4; 0 for r < 0 or D ≤ 0.
double FlueFrictionCoefficient(const TFlueFrictionCoefficientArgs& a);

struct TFlueDraughtPressureArgs {
  TNamedFieldsOnly NamedOnly = {};
  double Height;      ///< H, m
  double AirDensity;  ///< ρ_L, kg/m³
  double GasDensity;  ///< ρ_m, kg/m³
};
/// P_H = H × 9.81 × (ρ_L − ρ_m), Pa.
double FlueDraughtPressure(const TFlueDraughtPressureArgs& a);

struct TFlueFrictionPressureArgs {
  TNamedFieldsOnly NamedOnly = {};
  double Density;              ///< ρ, kg/m³
  double Velocity;             ///< w, m/s
  double FrictionCoefficient;  ///< ψ
  double Length;               ///< L, m
  double Diameter;             ///< D, m
  double LossCoefficientSum;   ///< Σζ
};
/// P_R = 1.5 × 0.5 × ρ × w² × (ψ × L / D + Σζ), Pa; 0 for D ≤ 0.
double FlueFrictionPressure(const TFlueFrictionPressureArgs& a);

/// w_min = 0.5 × (A / 0.01)^0.25 (m/s) for a cross-section A in m²; 0 for A ≤ 0.
double MinFlueGasVelocity(double crossSection);
/// N_max = 212.5 − 12500 × r for a roughness r in m.
double MaxFlueSlenderness(double roughness);

// ---------------------------------------------------------------------------
// Charts
// ---------------------------------------------------------------------------

/// One curve of a chart: a parameter value and its points (X, Y) in increasing X.
class TCurveVal {
public:
  explicit TCurveVal(double parameter) : ParameterValue(parameter) {}
  /// Adds a point, keeping the points in increasing X (a point at an X the
  /// curve already has goes after it).
  void AddPoint(double x, double y);

  double Parameter() const { return ParameterValue; }
  const std::vector<double>& X() const { return Xs; }
  const std::vector<double>& Y() const { return Ys; }

private:
  double ParameterValue;
  std::vector<double> Xs;  // parallel to Ys
  std::vector<double> Ys;
};

/// The curve's value at X: a point's Y, interpolated between points,
/// proportional through zero outside the points (the end point's Y where
/// that end lies at X = 0); 0 for a curve without points.
double CurveValue(const TCurveVal& curve, double x);

/// Where to read a chart: the curve parameter and the X of the curve.
struct TChartQuery {
  TNamedFieldsOnly NamedOnly = {};
  double Parameter;
  double X;
};

/// A family of curves in increasing parameter order; owns its curves.
class TGrafik {
public:
  TGrafik() = default;
  TGrafik(const TGrafik&) = delete;
  TGrafik& operator=(const TGrafik&) = delete;

  /// Takes the curve over, keeping the curves in increasing parameter order.
  void AddCurve(std::unique_ptr<TCurveVal> curve);
  /// Frees every curve.
  void Clear();
  /// The chart's value, interpolated between curves by the parameter and
  /// proportional through zero outside them; 0 without curves.
  double Value(const TChartQuery& q) const;

  int32_t CurveCount() const { return static_cast<int32_t>(Curves.size()); }
  /// The curve at a position; nullptr outside 0 .. CurveCount() - 1.
  const TCurveVal* Curve(int32_t index) const;

private:
  std::vector<std::unique_ptr<TCurveVal>> Curves;
};

/// Chart 1: c_p of the flue gas (J/kg·K) by temperature (°C, X), one curve per CO₂ %.
const TGrafik& FlueGasSpecificHeatChart();
/// Chart 2: inner heat-transfer coefficient (W/m²·K) by mass flow (g/s, X),
/// one curve per flue diameter in cm.
const TGrafik& InnerHeatTransferChart();
/// Chart 3: maximum flue height (m) against condensation by power (kW, X), curves 1-6.
const TGrafik& CondensationHeightChart();
