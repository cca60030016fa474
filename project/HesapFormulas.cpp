/*
 * Works out gas pipe pressures and speeds, flue heat and draught figures, and values read from
 * design charts by interpolation. The flue formulas keep no state and take one another's results
 * as arguments: wall resistance leads to heat transmission, then cooling, temperatures, density,
 * velocity and friction pressure. Input that a formula tests and refuses yields -1 or 0 instead of
 * an exception. The charts are sorted curves built once and then shared.
 */
#include "project/HesapFormulas.h"

#include "cad/foundation/VRTypes.h"
#include "project/HesapTables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

// ---------------------------------------------------------------------------
// Flue material tables
// ---------------------------------------------------------------------------

namespace {

// The index is shared with MaterialRoughness, so an entry added or moved here must be added or
// moved there too.
constexpr std::array<double, 4> MaterialConductivity = {200, 58, 16, 0.81};
constexpr std::array<double, 4> MaterialRoughness = {0.001, 0.001, 0.002, 0.005};
constexpr std::array<double, 2> InsulationLambdas = {0.014, 0.009};

// Table entries are all positive, so -1 cannot be mistaken for a value.
template <size_t N>
double TableValue(const std::array<double, N>& table, int32_t index)
{
  if (index < 0 || static_cast<size_t>(index) >= N) return -1;
  return table[static_cast<size_t>(index)];
}

}  // namespace

double FlueMaterialConductivity(int32_t index) { return TableValue(MaterialConductivity, index); }
double FlueMaterialRoughness(int32_t index) { return TableValue(MaterialRoughness, index); }
double InsulationConductivity(int32_t index) { return TableValue(InsulationLambdas, index); }

// ---------------------------------------------------------------------------
// Renouard
// ---------------------------------------------------------------------------

namespace {

enum TRenouardForm : uint8_t { rfQuadratic, rfLinear };

// Gives the absolute outlet pressure, or -1. The quadratic form subtracts the loss from the
// squared inlet pressure and takes the root; the linear form subtracts it from the pressure
// itself.
double RenouardOutletPressure(const TRenouardArgs& a, TRenouardForm form)
{
  if (a.SizeIndex < 0 || a.SizeIndex >= SteelSizeCount) return -1;
  // A negative flow has no power 1.82; it cannot occur in a network.
  if (!(a.Flow >= 0)) return -1;
  const double D = PipeDnTable[static_cast<size_t>(a.SizeIndex)];
  // Gauge pressure and upstream loss are divided by 1000 to reach the unit of AtmosphericPressure.
  const double P1 = a.GaugePressure / 1000.0 + AtmosphericPressure - a.UpstreamLoss / 1000.0;
  // Without absolute pressure at the inlet there is nothing to drop from; the
  // quadratic form would otherwise turn a negative P1 positive by squaring.
  if (!(P1 > 0)) return -1;
  const double flowTerm = std::pow(a.Flow, RenouardFlowExponent);
  const double diameterTerm = std::pow(D, RenouardDiameterExponent);
  if (form == rfQuadratic) {
    // Length is divided by 1000 here but not in the linear form, so the two factors are not
    // interchangeable.
    const double E = RenouardQuadraticFactor * (a.Length / 1000) * flowTerm / diameterTerm;
    // Equality is refused as well: an outlet pressure of zero would become a zero divisor in
    // RenouardVelocity.
    if (std::isnan(E) || E >= P1 * P1) return -1;
    return std::sqrt(P1 * P1 - E);
  }
  const double E = RenouardLinearFactor * a.Length * flowTerm / diameterTerm;
  if (std::isnan(E) || E >= P1) return -1;
  return P1 - E;
}

double RenouardVelocity(const TRenouardArgs& a, TRenouardForm form)
{
  const double p2 = RenouardOutletPressure(a, form);
  // Comparing exactly with -1 works because every pressure that is not refused is above zero. Past
  // this point the size index is also known to be in range.
  if (p2 == -1) return -1;
  const double D = PipeDnTable[static_cast<size_t>(a.SizeIndex)];
  // The lower the outlet pressure, the more the gas expands and the faster it flows. A speed of
  // 7.9876 comes out as 7.987.
  const double v = a.Flow * VelocityFactor / (p2 * (D * D));
  // Cut, not rounded, to three decimals.
  return static_cast<double>(Trunc(v * 1000)) / 1000;
}

}  // namespace

double RenouardQuadraticOutletPressure(const TRenouardArgs& a) { return RenouardOutletPressure(a, rfQuadratic); }
double RenouardLinearOutletPressure(const TRenouardArgs& a) { return RenouardOutletPressure(a, rfLinear); }
double RenouardQuadraticVelocity(const TRenouardArgs& a) { return RenouardVelocity(a, rfQuadratic); }
double RenouardLinearVelocity(const TRenouardArgs& a) { return RenouardVelocity(a, rfLinear); }

// ---------------------------------------------------------------------------
// Sections and the simple flue rule
// ---------------------------------------------------------------------------

double RectHydraulicDiameter(double a, double b)
{
  if (a + b == 0) return 0;
  // Four times the area over the perimeter: sides 0.2 and 0.3 give 0.12 / 0.5 = 0.24.
  return 2 * a * b / (a + b);
}

// Diameter of the circle with the same area as the rectangle. Sides 0.2 and 0.3 give about 0.276,
// against a hydraulic diameter of 0.24, so the two must not be swapped. A negative area returns 0
// before the root could give NaN.
double EquivalentCircleDiameter(double a, double b)
{
  const double area = a * b;
  if (area < 0) return 0;
  return 2 * std::sqrt(area / std::numbers::pi);
}

// The area falls with the root of the height: four times the height needs half the area. The
// negated test refuses NaN along with zero and negative heights.
double FlueAreaSimpleRule(const TFlueAreaArgs& a)
{
  if (!(a.Height > 0)) return 0;
  return a.Factor * a.Load / std::sqrt(a.Height);
}

// ---------------------------------------------------------------------------
// Flue method
// ---------------------------------------------------------------------------

double ExternalAirPressure(const TExternalAirPressureArgs& a)
{
  // Celsius to kelvin. Written as !(T > 0), the next test also stops NaN, which T <= 0 would let
  // through.
  const double T = a.AirTemperature + 273.15;
  if (!(T > 0)) return 0;
  // At altitude 0 the exponential is 1, so the result is 101320 - 4300 = 97020 at every valid
  // temperature.
  return 101320 * std::exp(-9.81 * a.Altitude / (288 * T)) - 4300;
}

double ExternalAirDensity(const TExternalAirDensityArgs& a)
{
  const double T = a.AirTemperature + 273.15;
  if (!(T > 0)) return 0;
  // The temperature ratio is 1 at 15 °C, where a pressure of 97020 gives about 1.17.
  return 12.06e-6 * a.AirPressure * 288.15 / T;
}

// Heat input over efficiency, times a gas quantity that grows as CO2 falls. Input 20, efficiency
// 0.9 and CO2 10 give 22.22 * 0.426, about 9.47. Both divisors are tested for zero first.
double FlueGasMassFlow(const TFlueGasMassFlowArgs& a)
{
  if (a.Efficiency == 0 || a.CO2Content == 0) return 0;
  return (a.HeatInput / a.Efficiency) * (3.73 / a.CO2Content + 0.053);
}

// Adds the logarithmic resistances of the wall and the insulation around it, then refers the sum
// to the inner diameter. Diameters 0.2, 0.202 and 0.252 with lambdas 16 and 0.014 and form factor
// 1 give 0.1 * (0.0006 + 15.797), about 1.58.
double WallThermalResistance(const TWallThermalResistanceArgs& a)
{
  if (!(a.InnerDiameter > 0 && a.WallOuterDiameter > 0 && a.InsulationOuterDiameter > 0)) return 0;
  // A flue without insulation passes D_y = D_d and often λ_y = 0: that layer
  // has no thickness and adds nothing, where 0/0 would poison the result.
  auto layer = [](double outer, double inner, double lambda, double& term) {
    const double ln = std::log(outer / inner);
    if (ln == 0) {
      term = 0;
      return true;
    }
    // A layer with thickness but no positive conductivity has no finite resistance, so the whole
    // result becomes 0.
    if (!(lambda > 0)) return false;
    term = ln / lambda;
    return true;
  };
  double wall = 0;
  double insulation = 0;
  if (!layer(a.WallOuterDiameter, a.InnerDiameter, a.WallLambda, wall)) return 0;
  if (!layer(a.InsulationOuterDiameter, a.WallOuterDiameter, a.InsulationLambda, insulation)) return 0;
  return 0.5 * a.FormFactor * a.InnerDiameter * (wall + insulation);
}

// Inverts the sum of the inner film, wall and outer film resistances. The diameter ratio refers
// the outer film to the inner surface. Fh scales everything but the inner film, so with Fh at 0
// the result is AlphaInner.
double HeatTransmissionCoefficient(const THeatTransmissionArgs& a)
{
  if (!(a.AlphaInner > 0 && a.AlphaOuter > 0 && a.OuterDiameter > 0)) return 0;
  const double bracket =
      1 / a.AlphaInner + a.Fh * (a.WallResistance + a.InnerDiameter / (a.AlphaOuter * a.OuterDiameter));
  if (!(bracket > 0)) return 0;
  return 1 / bracket;
}

double FlueGasSpecificHeat(const TFlueGasSpecificHeatArgs& a)
{
  // The chart has curves only for 6 and 10.2 % CO2. At 100 °C, 8 % gives 1068 + 2 * 35 / 4.2,
  // about 1084.7.
  return FlueGasSpecificHeatChart().Value({.Parameter = a.CO2Content, .X = a.FlueGasTemperature});
}

double InnerHeatTransferCoefficient(const TInnerHeatTransferArgs& a)
{
  // The chart's curves are labelled in centimetres, hence the factor 100 on a diameter in metres.
  const double alpha0 = InnerHeatTransferChart().Value({.Parameter = a.Diameter * 100, .X = a.MassFlow});
  double roughnessFactor = 1;
  // The chart value stands unchanged at roughness 0.002, and the slope differs on each side: 0.001
  // gives a factor of 0.91, 0.005 gives 1.13.
  if (a.Roughness < 0.002)
    roughnessFactor = 1 - (0.002 - a.Roughness) * 0.09 / 0.001;
  else if (a.Roughness > 0.002)
    roughnessFactor = 1 + (a.Roughness - 0.002) * (13.0 / 300) / 0.001;
  double temperatureFactor = 1;
  // Neutral at 140 °C, then 0.06 % per degree: 240 °C gives 1.06.
  if (a.FlueGasTemperature != 140) temperatureFactor = 1 + (a.FlueGasTemperature - 140) * 0.0006;
  return alpha0 * temperatureFactor * roughnessFactor;
}

double MaxFlueHeightCondensation(const TMaxFlueHeightArgs& a)
{
  if (a.FlueKind < 0 || a.FlueKind > 2) return -1;
  // Indoor kinds 0 to 2 use curves 1 to 3, outdoor ones curves 4 to 6. Kind 1 outdoors at 20 kW
  // reads curve 5, giving 8.75 m.
  const int32_t curve = a.Outdoor ? a.FlueKind + 4 : a.FlueKind + 1;
  return CondensationHeightChart().Value({.Parameter = static_cast<double>(curve), .X = a.Power});
}

// Ratio of the heat lost through the wall to the heat the gas carries; the temperature functions
// use it as an exponent. The 1000 makes up for a mass flow in g/s: 2, 0.6 and 10 over 20 * 1100
// give about 0.545.
double CoolingNumber(const TCoolingNumberArgs& a)
{
  const double denominator = a.MassFlow * a.SpecificHeat;
  if (!(denominator > 0)) return 0;
  return 1000 * a.K * a.Perimeter * a.Length / denominator;
}

double FlueGasConstant(double co2Content) { return 0.91 * co2Content + 288; }

// Mixes units: the appliance temperature comes in Celsius, the ambient one in kelvin, and the
// result is kelvin. With 160 °C, 288.15 K and cooling 0.5 the gas arrives at about 376.1 K.
double FlueInletTemperature(const TFlueInletTemperatureArgs& a)
{
  return a.AmbientK + std::exp(-a.Cooling) * (a.ApplianceFlueGasC + 273.15 - a.AmbientK);
}

// The same decay as at the inlet, but both temperatures are already in kelvin, so nothing is
// added.
double FlueOutletTemperature(const TFlueOutletTemperatureArgs& a)
{
  return a.AmbientK + std::exp(-a.Cooling) * (a.InletK - a.AmbientK);
}

double FlueMeanTemperature(const TFlueMeanTemperatureArgs& a)
{
  // (1 - e^-S) / S tends to 1 as S tends to 0: a flue that does not cool
  // has the inlet temperature throughout.
  if (a.Cooling == 0) return a.InletK;
  // The average of the exponential decay along the flue, not the midpoint of its ends. Air at
  // 288.15 K, inlet at 433.15 K and cooling 0.5 give about 402.3 K.
  return a.AirK + (1 / a.Cooling) * (a.InletK - a.AirK) * (1 - std::exp(-a.Cooling));
}

// Ideal gas law: pressure 97020, constant 297.1 and 402.3 K give about 0.81. The temperature must
// be in kelvin.
double FlueGasDensity(const TFlueGasDensityArgs& a)
{
  const double denominator = a.GasConstant * a.MeanTemperatureK;
  if (!(denominator > 0)) return 0;
  return a.AirPressure / denominator;
}

double FlueGasVelocity(const TFlueGasVelocityArgs& a)
{
  const double denominator = a.Density * a.CrossSection;
  if (!(denominator > 0)) return 0;
  // The 0.001 turns g/s into kg/s: 20 g/s at density 0.8 through 0.025 m² gives 1 m/s.
  return 0.001 * a.MassFlow / denominator;
}

// A negative roughness, such as the -1 that FlueMaterialRoughness gives for an unknown index,
// yields 0 here instead of the NaN of a fractional power. Roughness 0.001 and diameter 0.2 give
// about 0.04.
double FlueFrictionCoefficient(const TFlueFrictionCoefficientArgs& a)
{
  if (!(a.Roughness >= 0 && a.Diameter > 0)) return 0;
  return 0.118 * std::pow(a.Roughness, 0.25) / std::pow(a.Diameter, 0.4);
}

// Positive while the gas is lighter than the air and negative when it is heavier; the sign is kept
// for the caller.
double FlueDraughtPressure(const TFlueDraughtPressureArgs& a)
{
  return a.Height * 9.81 * (a.AirDensity - a.GasDensity);
}

double FlueFrictionPressure(const TFlueFrictionPressureArgs& a)
{
  if (!(a.Diameter > 0)) return 0;
  // Dynamic pressure times the wall friction and the single losses, raised by a fixed 1.5. Density
  // 0.8, velocity 1, friction 0.04, length 10, diameter 0.2 and loss sum 1 give 0.6 * 3 = 1.8.
  return 1.5 * 0.5 * a.Density * (a.Velocity * a.Velocity) *
         (a.FrictionCoefficient * a.Length / a.Diameter + a.LossCoefficientSum);
}

// Grows with the fourth root of the section: 0.01 gives 0.5, and sixteen times that area gives
// 1.0.
double MinFlueGasVelocity(double crossSection)
{
  if (!(crossSection > 0)) return 0;
  return 0.5 * std::pow(crossSection / 0.01, 0.25);
}

// Smoother flues may be more slender: roughness 0.001 allows 200, 0.005 allows 150. There is no
// lower bound; the result reaches 0 at 0.017.
double MaxFlueSlenderness(double roughness) { return 212.5 - 12500 * roughness; }

// ---------------------------------------------------------------------------
// Charts
// ---------------------------------------------------------------------------

void TCurveVal::AddPoint(double x, double y)
{
  const auto at = std::upper_bound(Xs.begin(), Xs.end(), x);
  // Taken before the insert, which invalidates the iterator. Using the same offset for Ys keeps
  // each pair at one index.
  const auto offset = at - Xs.begin();
  Xs.insert(at, x);
  Ys.insert(Ys.begin() + offset, y);
}

namespace {

// Proportional through zero from an end point; an end at X = 0 has no
// proportion and keeps its Y (chart 1 starts at 0 °C).
double ThroughZero(double x, double endX, double endY)
{
  if (endX == 0) return endY;
  return x * endY / endX;
}

}  // namespace

// Returns the stored Y at a point, a straight line between neighbours, and a proportion through
// zero beyond either end. On the 8 cm heat transfer curve, 15 gives 13.85, 5 gives 4.85 and 60
// gives 46.56. It relies on AddPoint keeping X ascending.
double CurveValue(const TCurveVal& curve, double x)
{
  const std::vector<double>& xs = curve.X();
  const std::vector<double>& ys = curve.Y();
  if (xs.empty()) return 0;
  for (size_t i = 0; i < xs.size(); ++i) {
    // Testing equality first lets the earliest of several points with one X win, and keeps the
    // interpolation below from dividing by a zero gap.
    if (x == xs[i]) return ys[i];
    if (x < xs[i]) {
      if (i == 0) return ThroughZero(x, xs[0], ys[0]);
      return ys[i - 1] + (x - xs[i - 1]) * (ys[i] - ys[i - 1]) / (xs[i] - xs[i - 1]);
    }
  }
  return ThroughZero(x, xs.back(), ys.back());
}

// Takes ownership and keeps the curves in ascending parameter order, which Value depends on. A
// null curve is ignored, and one with a parameter already present goes after the existing one.
void TGrafik::AddCurve(std::unique_ptr<TCurveVal> curve)
{
  if (!curve) return;
  const double p = curve->Parameter();
  const auto at = std::upper_bound(Curves.begin(), Curves.end(), p,
                                   [](double v, const std::unique_ptr<TCurveVal>& c) { return v < c->Parameter(); });
  Curves.insert(at, std::move(curve));
}

void TGrafik::Clear() { Curves.clear(); }

// The index counts in parameter order, not in order of adding. The chart still owns the curve, so
// the pointer dies with Clear.
const TCurveVal* TGrafik::Curve(int32_t index) const
{
  if (index < 0 || index >= CurveCount()) return nullptr;
  return Curves[static_cast<size_t>(index)].get();
}

// Reads the curves at X, then interpolates between the two whose parameters enclose the query.
// Diameter 9 at mass flow 20 lies between 18 and 12, giving 15. Outside the range of parameters
// the nearest curve's value is scaled in proportion.
double TGrafik::Value(const TChartQuery& q) const
{
  if (Curves.empty()) return 0;
  double prevParameter = 0;
  double prevValue = 0;
  for (size_t i = 0; i < Curves.size(); ++i) {
    const double parameter = Curves[i]->Parameter();
    // X may lie beyond this curve's own points; CurveValue then extends it, so curves of different
    // lengths can still be blended.
    const double v = CurveValue(*Curves[i], q.X);
    if (parameter == q.Parameter) return v;
    if (parameter > q.Parameter) {
      if (i == 0) return ThroughZero(q.Parameter, parameter, v);
      return prevValue + (q.Parameter - prevParameter) * (v - prevValue) / (parameter - prevParameter);
    }
    prevParameter = parameter;
    prevValue = v;
  }
  // The loop has left the last curve in the prev pair, so a parameter above it scales from there.
  return ThroughZero(q.Parameter, prevParameter, prevValue);
}

namespace {

struct TCurveData {
  double Parameter;
  std::vector<std::pair<double, double>> Points;
};

// AddPoint and AddCurve both sort, so the order of the listed data does not affect the chart.
void AddCurves(TGrafik& chart, const std::vector<TCurveData>& curves)
{
  for (const TCurveData& data : curves) {
    auto curve = std::make_unique<TCurveVal>(data.Parameter);
    for (const auto& [x, y] : data.Points) curve->AddPoint(x, y);
    chart.AddCurve(std::move(curve));
  }
}

std::unique_ptr<TGrafik> BuildSpecificHeatChart()
{
  auto chart = std::make_unique<TGrafik>();
  // CO₂ %, then (flue gas temperature °C, c_p J/kg·K)
  AddCurves(*chart, {
    {6,
     {{0, 1060}, {20, 1061}, {40, 1063}, {60, 1064}, {80, 1066}, {100, 1068},
      {120, 1071}, {140, 1074}, {160, 1078}, {180, 1081}, {200, 1086}, {220, 1090},
      {240, 1095}, {260, 1099}, {280, 1106}, {300, 1111}, {320, 1118}, {340, 1124},
      {360, 1131}, {380, 1139}, {400, 1147}}},
    {10.2,
     {{0, 1088}, {20, 1091}, {40, 1093}, {60, 1097}, {80, 1100}, {100, 1103},
      {120, 1107}, {140, 1111}, {160, 1115}, {180, 1119}, {200, 1124}, {220, 1129},
      {240, 1135}, {260, 1140}, {280, 1146}, {300, 1152}, {320, 1159}, {340, 1166},
      {360, 1173}, {380, 1181}, {400, 1189}}},
  });
  return chart;
}

std::unique_ptr<TGrafik> BuildInnerHeatTransferChart()
{
  auto chart = std::make_unique<TGrafik>();
  // flue diameter cm, then (mass flow g/s, alpha W/m2K)
  AddCurves(*chart, {
    {8,
     {{10, 9.7}, {20, 18}, {30, 25}, {40, 31.2}, {50, 38.8}}},
    {10,
     {{10, 6.5}, {20, 12}, {30, 17}, {40, 21}, {50, 25.2}, {60, 29.2},
      {70, 33.2}, {80, 38.2}}},
    {12,
     {{10, 3.5}, {20, 6.5}, {30, 9}, {40, 11.5}, {50, 14}, {60, 16.3},
      {70, 18.3}, {80, 20.5}, {90, 22.1}, {100, 24}, {180, 38}, {200, 44}}},
    {14,
     {{10, 2.5}, {20, 4.9}, {30, 7}, {40, 9}, {50, 11}, {60, 13},
      {70, 14.5}, {80, 16.3}, {90, 17.7}, {100, 19.2}, {200, 33.9}, {230, 39}}},
    {16,
     {{20, 4.1}, {30, 5.9}, {40, 7.2}, {50, 8.8}, {60, 10.2}, {70, 11.5},
      {80, 12.9}, {90, 14}, {100, 15.3}, {200, 27.1}, {300, 38}}},
    {18,
     {{20, 3.3}, {30, 4.5}, {40, 6}, {50, 7.3}, {60, 8.7}, {70, 9.9},
      {80, 11}, {90, 12}, {100, 13}, {200, 22.9}, {300, 31.2}, {400, 39}}},
    {20,
     {{30, 3.8}, {40, 5}, {50, 6.1}, {60, 7.2}, {70, 8.1}, {80, 9},
      {90, 9.8}, {100, 10.8}, {200, 18.2}, {300, 25.1}, {400, 31}, {500, 38.5}}},
    {22.5,
     {{30, 3}, {40, 3.8}, {50, 4.8}, {60, 5.7}, {70, 6.2}, {80, 7.1},
      {90, 7.8}, {100, 8.6}, {200, 15.1}, {300, 21}, {400, 26.5}, {500, 31.9},
      {600, 37.2}, {700, 41.5}}},
    {25,
     {{40, 3.5}, {50, 4}, {60, 4.8}, {70, 5.4}, {80, 6}, {90, 6.6},
      {100, 7.2}, {200, 12.8}, {300, 17.5}, {400, 22}, {500, 26.5}, {600, 30.9},
      {700, 35}, {800, 39}, {900, 42}}},
    {30,
     {{50, 3.5}, {60, 4}, {70, 4.7}, {80, 5.1}, {90, 5.6}, {100, 6.1},
      {200, 10.9}, {300, 15}, {400, 19.1}, {500, 23}, {600, 27}, {700, 30},
      {800, 33.5}, {900, 36.5}, {1000, 39}}},
    {35,
     {{60, 3}, {70, 3.5}, {80, 3.9}, {90, 4.3}, {100, 4.8}, {200, 8.4},
      {300, 11.5}, {400, 14.3}, {500, 17.2}, {600, 20.2}, {700, 22.9}, {800, 25.5},
      {900, 27.9}, {1000, 30.6}, {1300, 39}}},
    {40,
     {{90, 3.5}, {100, 3.7}, {200, 6.7}, {300, 9.3}, {400, 11.8}, {500, 14},
      {600, 16.3}, {700, 18.2}, {800, 20.1}, {900, 22.9}, {1000, 23.7}, {1300, 30.5},
      {2000, 41}}},
    {45,
     {{200, 5.3}, {300, 7.6}, {400, 9.5}, {500, 11.2}, {600, 13}, {700, 14.6},
      {800, 16.1}, {900, 17.5}, {1000, 19.1}, {1300, 25}, {2000, 33.3}}},
    {50,
     {{200, 4.1}, {300, 6}, {400, 7.7}, {500, 9.1}, {600, 10.9}, {700, 11},
      {800, 13.5}, {900, 14.8}, {1000, 16}, {1300, 21}, {2000, 28.1}}},
    {60,
     {{300, 4.5}, {400, 5.8}, {500, 6.8}, {600, 8}, {700, 8.9}, {800, 9.9},
      {900, 10.9}, {1000, 11.8}, {1300, 15.2}, {2000, 20.1}}},
  });
  return chart;
}

std::unique_ptr<TGrafik> BuildCondensationChart()
{
  // kW, then the maximum height (m) of curves 1 to 6
  static constexpr double rows[][7] = {
    {10, 6.25, 8.75, 17.25, 3.125, 5, 10},
    {12.5, 7.25, 10, 19.375, 4, 6, 11.875},
    {15, 7.5, 11.25, 21.5, 5.25, 6.875, 14.375},
    {17.5, 8.75, 12.25, 23.125, 6.25, 8.125, 16.25},
    {20, 9.375, 13, 24.375, 6.75, 8.75, 18.125},
    {22.5, 10, 13.5, 26, 7.5, 9.75, 20},
    {25, 11, 14.25, 27.5, 8.125, 10.625, 21.25},
    {27.5, 11.5, 14.75, 28.75, 8.75, 11.5, 23.125},
    {30, 12, 15.5, 30, 9.375, 12.5, 25},
    {32.5, 12.5, 16, 31.25, 10, 13.5, 26.25},
    {35, 13.125, 16.5, 32.25, 10.625, 14.375, 27.5},
    {37.5, 13.5, 16.875, 33.125, 11.25, 15, 28.75},
    {40, 13.75, 17.5, 35, 11.875, 16, 30},
    {42.5, 14.25, 18, 36.25, 12.5, 16.5, 31.25},
    {45, 14.375, 18.5, 36.875, 13.125, 17.5, 32.5},
    {47.5, 15, 19, 37.75, 13.75, 18.75, 33.75},
    {50, 15.625, 19.375, 38.5, 14.25, 19.75, 35.25},
    {52.5, 16, 20, 39.25, 14.375, 20.5, 36.25},
    {55, 16.25, 20.25, 40, 15, 21, 37.5},
    {57.5, 16.75, 21, 41.75, 15.5, 21.75, 38.75},
    {60, 17.25, 21.75, 43.5, 16.25, 22.5, 40},
  };
  // Fails the build if a row is lost or added without changing the count.
  static_assert(std::size(rows) == 21);
  auto chart = std::make_unique<TGrafik>();
  // Here c is both the curve's parameter and its column in the row, column 0 being the power.
  // Since the parameter is a curve number, whole-number queries match exactly and unrelated curves
  // are not blended.
  for (int32_t c = 1; c <= 6; ++c) {
    auto curve = std::make_unique<TCurveVal>(c);
    for (const auto& row : rows) curve->AddPoint(row[0], row[c]);
    chart->AddCurve(std::move(curve));
  }
  return chart;
}

}  // namespace

// Built on first use and freed when the program ends; read-only afterwards,
// so every thread may read them.
const TGrafik& FlueGasSpecificHeatChart()
{
  // The language lets one thread run this initialiser while others wait for it.
  static const std::unique_ptr<TGrafik> chart = BuildSpecificHeatChart();
  return *chart;
}

const TGrafik& InnerHeatTransferChart()
{
  static const std::unique_ptr<TGrafik> chart = BuildInnerHeatTransferChart();
  return *chart;
}

const TGrafik& CondensationHeightChart()
{
  static const std::unique_ptr<TGrafik> chart = BuildCondensationChart();
  return *chart;
}
