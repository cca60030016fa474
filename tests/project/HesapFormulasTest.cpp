#include "project/HesapFormulas.h"

#include "project/HesapTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr double Tight = 1e-9;

// Arguments can only be passed by name: a brace list without names must not
// compile, named ones must.
template <class T>
concept TakesPositional2 = requires { T{1.0, 2.0}; };
template <class T>
concept TakesPositional5 = requires { T{1, 21, 3.0, 10.0, 0.5}; };
static_assert(!TakesPositional5<TRenouardArgs>);
static_assert(!TakesPositional2<TChartQuery>);
static_assert(!TakesPositional2<TFlueFrictionCoefficientArgs>);
static_assert(!TakesPositional2<TFlueGasSpecificHeatArgs>);
static_assert(requires { TRenouardArgs{.SizeIndex = 1, .GaugePressure = 21, .Flow = 3, .Length = 10, .UpstreamLoss = 0}; });

}  // namespace

// ---------------------------------------------------------------------------
// Renouard
// ---------------------------------------------------------------------------

struct RenouardCase {
  const char* name;
  TRenouardArgs args;
  bool quadratic;
  double outletPressure;  // bar absolute
  double velocity;        // m/s, truncated to 0.001
};

TEST(HesapFormulas, RenouardFormulas)
{
  // D is the size table's nominal number; P1 = p/1000 + 1 - dP0/1000.
  const RenouardCase cases[] = {
      // 21 mbar, linear, steel DN25 (size 2): P1 = 0.021 + 1 - 0.0005 = 1.0205;
      // 3^1.82 = 7.3851731758, 25^4.82 = 5471051.990168;
      // E = 13.92 x 10 x 7.3851731758 / 5471051.990168 = 0.000187900994;
      // p2 = 1.0205 - 0.000187900994 = 1.020312099006;
      // v = 3 x 353.677 / (1.020312099006 x 625) = 1.66385... -> 1.663 (cut, not 1.664)
      {"21 mbar linear DN25",
       {.SizeIndex = 2, .GaugePressure = 21, .Flow = 3, .Length = 10, .UpstreamLoss = 0.5},
       false, 1.0203120990062025, 1.663},
      // 21 mbar, linear, Q = D so Q^1.82 / D^4.82 = 1 / D^3: size 0, D = 15, Q = 15, L = 2;
      // E = 13.92 x 2 / 3375 = 0.0082488...; p2 = 1.021 - 0.0082488... = 1.0127511...;
      // v = 15 x 353.677 / (1.0127511... x 225) = 5305.155 / 227.869 = 23.2816... -> 23.281 (not 23.282)
      {"21 mbar linear DN15, Q = D",
       {.SizeIndex = 0, .GaugePressure = 21, .Flow = 15, .Length = 2, .UpstreamLoss = 0},
       false, 1.021 - 13.92 * 2 / 3375, 23.281},
      // A copper segment's size index reads the same size table: copper 22x1 is
      // index 3, D = 32. P1 = 0.021 + 1 - 0.0012 = 1.0198; 12^1.82 = 92.0682456518,
      // 32^4.82 = 17981374.884039; E = 13.92 x 25 x 92.0682456518 / 17981374.884039
      // = 0.00178182979; p2 = 1.01801817021; v = 12 x 353.677 / (p2 x 1024) = 4.07129... -> 4.071
      {"21 mbar linear, copper index 3",
       {.SizeIndex = 3, .GaugePressure = 21, .Flow = 12, .Length = 25, .UpstreamLoss = 1.2},
       false, 1.018018170207036, 4.071},
      // 50 mbar, linear (the calculator's 21 < P <= 50 case), Q = D = 40 (size 4), L = 40:
      // E = 13.92 x 40 / 40^3 = 13.92 / 1600 = 0.0087; p2 = 1.05 - 0.0087 = 1.0413;
      // v = 40 x 353.677 / (1.0413 x 1600) = 14147.08 / 1666.08 = 8.49123... -> 8.491
      {"50 mbar linear DN40, Q = D",
       {.SizeIndex = 4, .GaugePressure = 50, .Flow = 40, .Length = 40, .UpstreamLoss = 0},
       false, 1.0413, 8.491},
      // 50 mbar, quadratic, DN32 (size 3): P1 = 0.05 + 1 - 0.002 = 1.048;
      // 20^1.82 = 233.278434474; E = 29160 x 0.03 x 233.278434474 / 17981374.884039
      // = 0.0113490751; p2 = sqrt(1.098304 - 0.0113490751) = 1.04257130445;
      // v = 20 x 353.677 / (1.04257130445 x 1024) = 6.62568... -> 6.625 (cut, not 6.626)
      {"50 mbar quadratic DN32",
       {.SizeIndex = 3, .GaugePressure = 50, .Flow = 20, .Length = 30, .UpstreamLoss = 2},
       true, 1.0425713044541343, 6.625},
      // 300 mbar, quadratic, Q = D = 40 (size 4), L = 100:
      // E = 29160 x 0.1 / 40^3 = 2916 / 64000 = 0.0455625; p2 = sqrt(1.69 - 0.0455625)
      // = sqrt(1.6444375) = 1.28235622976; v = 14147.08 / (1.28235622976 x 1600) = 6.89506... -> 6.895
      {"300 mbar quadratic DN40, Q = D",
       {.SizeIndex = 4, .GaugePressure = 300, .Flow = 40, .Length = 100, .UpstreamLoss = 0},
       true, std::sqrt(1.69 - 0.0455625), 6.895},
      // 300 mbar, quadratic, DN50 (size 5): P1 = 1.3; 100^1.82 = 4365.1583224,
      // 50^4.82 = 154538047.50668; E = 29160 x 0.2 x 4365.1583224 / 154538047.50668
      // = 0.164733564; p2 = sqrt(1.69 - 0.164733564) = 1.2350167756;
      // v = 100 x 353.677 / (1.2350167756 x 2500) = 11.45496... -> 11.454 (cut, not 11.455)
      {"300 mbar quadratic DN50",
       {.SizeIndex = 5, .GaugePressure = 300, .Flow = 100, .Length = 200, .UpstreamLoss = 0},
       true, 1.2350167756027661, 11.454},
      // size 8, D = 100: 400^1.82 = 54418.827991, 100^4.82 = 4365158322.4017;
      // E = 29160 x 0.05 x 54418.827991 / 4365158322.4017 = 0.0181763513;
      // p2 = sqrt(1.69 - 0.0181763513) = 1.29299019667; v = 400 x 353.677 / (p2 x 10000) = 10.94136... -> 10.941
      {"300 mbar quadratic DN100",
       {.SizeIndex = 8, .GaugePressure = 300, .Flow = 400, .Length = 50, .UpstreamLoss = 0},
       true, 1.2929901966703692, 10.941},
      {"no flow: no drop, no velocity",
       {.SizeIndex = 2, .GaugePressure = 21, .Flow = 0, .Length = 10, .UpstreamLoss = 0},
       false, 1.021, 0},
      // DN15, 30 m³/h over 100 m: 30^1.82 = 487.933553, 15^4.82 = 466401.424991;
      // linear E = 13.92 x 100 x 487.933553 / 466401.424991 = 1.456 >= 1.021;
      // quadratic E = 29160 x 0.1 x 487.933553 / 466401.424991 = 3.051 >= 1.021^2
      {"linear drop beyond the inlet pressure",
       {.SizeIndex = 0, .GaugePressure = 21, .Flow = 30, .Length = 100, .UpstreamLoss = 0},
       false, -1, -1},
      {"quadratic drop beyond the inlet pressure",
       {.SizeIndex = 0, .GaugePressure = 21, .Flow = 30, .Length = 100, .UpstreamLoss = 0},
       true, -1, -1},
      // The upstream loss eats the whole absolute pressure: P1 = 0.021 + 1 - 1.5 < 0.
      // Squaring would make it positive again; there is nothing to drop from.
      {"no absolute inlet pressure, quadratic",
       {.SizeIndex = 2, .GaugePressure = 21, .Flow = 3, .Length = 10, .UpstreamLoss = 1500},
       true, -1, -1},
      {"size outside the table",
       {.SizeIndex = 9, .GaugePressure = 50, .Flow = 3, .Length = 10, .UpstreamLoss = 0},
       true, -1, -1},
      {"negative size",
       {.SizeIndex = -1, .GaugePressure = 21, .Flow = 3, .Length = 10, .UpstreamLoss = 0},
       false, -1, -1},
      {"negative flow",
       {.SizeIndex = 2, .GaugePressure = 21, .Flow = -3, .Length = 10, .UpstreamLoss = 0},
       false, -1, -1},
      {"length not a number",
       {.SizeIndex = 2, .GaugePressure = 50, .Flow = 3, .Length = std::nan(""), .UpstreamLoss = 0},
       true, -1, -1},
  };
  for (const RenouardCase& c : cases) {
    SCOPED_TRACE(c.name);
    const double p2 = c.quadratic ? RenouardQuadraticOutletPressure(c.args) : RenouardLinearOutletPressure(c.args);
    const double v = c.quadratic ? RenouardQuadraticVelocity(c.args) : RenouardLinearVelocity(c.args);
    EXPECT_NEAR(p2, c.outletPressure, 1e-12);
    EXPECT_DOUBLE_EQ(v, c.velocity);
  }
}

// ---------------------------------------------------------------------------
// Sections, simple rule, constants
// ---------------------------------------------------------------------------

TEST(HesapFormulas, SectionsAndSimpleRule)
{
  EXPECT_DOUBLE_EQ(RectHydraulicDiameter(0.3, 0.3), 0.3);
  // 2 x 0.2 x 0.3 / (0.2 + 0.3) = 0.12 / 0.5 = 0.24
  EXPECT_NEAR(RectHydraulicDiameter(0.2, 0.3), 0.24, Tight);
  EXPECT_EQ(RectHydraulicDiameter(0, 0), 0);
  EXPECT_DOUBLE_EQ(EquivalentCircleDiameter(1, std::numbers::pi), 2);
  EXPECT_EQ(EquivalentCircleDiameter(-1, 2), 0);
  // 40 kW = 34,400 kcal/h, h = 9 m: 0.012 x 34400 / 3 = 137.6 cm²
  EXPECT_NEAR(FlueAreaSimpleRule({.Factor = 0.012, .Load = 34400, .Height = 9}), 137.6, Tight);
  EXPECT_EQ(FlueAreaSimpleRule({.Factor = 0.012, .Load = 34400, .Height = 0}), 0);

  EXPECT_EQ(OutsideAirTemperatureK(), 288.15);
  EXPECT_EQ(FlueLossShaftEntry(), 1.0);
  EXPECT_EQ(FlueLossDiameterChange(), 0.07);
  EXPECT_EQ(FlueLossBend90(), 0.5);
  EXPECT_EQ(FlueLossBendOther(), 0.4);

  EXPECT_EQ(FlueMaterialConductivity(0), 200);
  EXPECT_EQ(FlueMaterialConductivity(3), 0.81);
  EXPECT_EQ(FlueMaterialRoughness(2), 0.002);
  EXPECT_EQ(FlueMaterialRoughness(3), 0.005);
  EXPECT_EQ(InsulationConductivity(0), 0.014);
  EXPECT_EQ(InsulationConductivity(1), 0.009);
  EXPECT_EQ(FlueMaterialConductivity(4), -1);
  EXPECT_EQ(FlueMaterialRoughness(-1), -1);
  EXPECT_EQ(InsulationConductivity(2), -1);
}

// ---------------------------------------------------------------------------
// Flue method
// ---------------------------------------------------------------------------

struct FormulaCase {
  const char* name;
  double actual;
  double expected;
};

TEST(HesapFormulas, FlueMethod)
{
  const FormulaCase cases[] = {
      // z = 0: 101320 x e^0 - 4300 = 97020 Pa
      {"air pressure at sea level", ExternalAirPressure({.Altitude = 0, .AirTemperature = 15}), 97020},
      // exponent -9.81 x 1000 / (288 x 288.15) = -0.118211001; e^.. = 0.888508556;
      // 101320 x 0.888508556 - 4300 = 85723.68694 Pa
      {"air pressure at 1000 m", ExternalAirPressure({.Altitude = 1000, .AirTemperature = 15}), 85723.68693948566},
      // 12.06e-6 x 97020 x 288.15 / 288.15 = 1.1700612 kg/m³
      {"air density at 15 °C", ExternalAirDensity({.AirPressure = 97020, .AirTemperature = 15}), 1.1700612},
      // 12.06e-6 x 97020 x 288.15 / 273.15 = 1.23431497 kg/m³
      {"air density at 0 °C", ExternalAirDensity({.AirPressure = 97020, .AirTemperature = 0}), 1.2343149726523888},
      // (24 / 0.9) x (3.73 / 6 + 0.053) = 26.6667 x 0.674667 = 17.99111 g/s
      {"mass flow", FlueGasMassFlow({.HeatInput = 24, .Efficiency = 0.9, .CO2Content = 6}), 17.991111111111111},
      // 0.5 x 1 x 0.2 x (ln(0.204/0.2)/58 + ln(0.264/0.204)/0.014)
      // = 0.1 x (0.0198026273/58 + 0.2578291093/0.014) = 0.1 x (0.000341425 + 18.416365) = 1.84167064
      {"wall resistance, insulated",
       WallThermalResistance({.WallLambda = 58, .InsulationLambda = 0.014, .FormFactor = 1, .InnerDiameter = 0.2,
                              .WallOuterDiameter = 0.204, .InsulationOuterDiameter = 0.264}),
       1.841670637475854},
      // no insulation (D_y = D_d, λ_y = 0): 0.1 x 0.0198026273 / 58 = 3.41424609e-5
      {"wall resistance, no insulation",
       WallThermalResistance({.WallLambda = 58, .InsulationLambda = 0, .FormFactor = 1, .InnerDiameter = 0.2,
                              .WallOuterDiameter = 0.204, .InsulationOuterDiameter = 0.204}),
       3.4142460855481916e-05},
      // [1/10 + 0.5 x (0.5 + 0.2 / (8 x 0.25))]^-1 = [0.1 + 0.5 x 0.6]^-1 = 1 / 0.4 = 2.5
      {"heat transmission",
       HeatTransmissionCoefficient({.WallResistance = 0.5, .Fh = 0.5, .AlphaInner = 10, .AlphaOuter = 8,
                                    .InnerDiameter = 0.2, .OuterDiameter = 0.25}),
       2.5},
      // 1000 x 2.5 x 0.628 x 10 / (18 x 1074) = 15700 / 19332 = 0.81212497
      {"cooling number",
       CoolingNumber({.K = 2.5, .Perimeter = 0.628, .Length = 10, .MassFlow = 18, .SpecificHeat = 1074}),
       15700.0 / 19332},
      // 0.91 x 6 + 288 = 293.46
      {"gas constant", FlueGasConstant(6), 293.46},
      // 293.15 + e^-0.5 x (140 + 273.15 - 293.15) = 293.15 + 0.60653066 x 120 = 365.93367917 K
      {"inlet temperature",
       FlueInletTemperature({.AmbientK = 293.15, .ApplianceFlueGasC = 140, .Cooling = 0.5}), 365.93367916551597},
      // 293.15 + e^-0.8 x (393.15 - 293.15) = 293.15 + 0.44932896 x 100 = 338.08289641 K
      {"outlet temperature", FlueOutletTemperature({.AmbientK = 293.15, .InletK = 393.15, .Cooling = 0.8}),
       338.0828964117221},
      // 288.15 + (1/0.8) x (393.15 - 288.15) x (1 - e^-0.8) = 288.15 + 131.25 x 0.55067104 = 360.42557345 K
      {"mean temperature", FlueMeanTemperature({.InletK = 393.15, .AirK = 288.15, .Cooling = 0.8}),
       360.42557345961467},
      {"mean temperature without cooling", FlueMeanTemperature({.InletK = 393.15, .AirK = 288.15, .Cooling = 0}),
       393.15},
      // 97020 / (293.46 x 360) = 97020 / 105645.6 = 0.91835344 kg/m³
      {"gas density", FlueGasDensity({.AirPressure = 97020, .GasConstant = 293.46, .MeanTemperatureK = 360}),
       0.9183534382880121},
      // 0.001 x 18 / (0.9 x 0.0314) = 0.018 / 0.02826 = 0.63694268 m/s
      {"gas velocity", FlueGasVelocity({.MassFlow = 18, .Density = 0.9, .CrossSection = 0.0314}),
       0.6369426751592359},
      // 0.118 x 0.001^0.25 / 0.2^0.4 = 0.118 x 0.17782794 / 0.52530556 = 0.03994570
      {"friction coefficient", FlueFrictionCoefficient({.Roughness = 0.001, .Diameter = 0.2}), 0.03994569751608375},
      // 10 x 9.81 x (1.17 - 0.92) = 98.1 x 0.25 = 24.525 Pa
      {"draught", FlueDraughtPressure({.Height = 10, .AirDensity = 1.17, .GasDensity = 0.92}), 24.525},
      // 1.5 x 0.5 x 0.9 x 2² x (0.04 x 10 / 0.2 + 1.5) = 2.7 x 3.5 = 9.45 Pa
      {"friction pressure",
       FlueFrictionPressure({.Density = 0.9, .Velocity = 2, .FrictionCoefficient = 0.04, .Length = 10,
                             .Diameter = 0.2, .LossCoefficientSum = 1.5}),
       9.45},
      // 0.5 x (0.16 / 0.01)^0.25 = 0.5 x 2 = 1 m/s
      {"minimum velocity", MinFlueGasVelocity(0.16), 1},
      {"minimum velocity at 0.01 m²", MinFlueGasVelocity(0.01), 0.5},
      // 212.5 - 12500 x 0.001 = 200
      {"slenderness", MaxFlueSlenderness(0.001), 200},
      {"slenderness of stainless steel", MaxFlueSlenderness(0.002), 187.5},
  };
  for (const FormulaCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.actual, c.expected, Tight * std::max(1.0, std::fabs(c.expected)));
  }
}

TEST(HesapFormulas, UndefinedInputsAnswerZero)
{
  // A flue without a shaft hands in zeros; nothing may divide by zero or
  // take a logarithm of 0/0, and no NaN may reach the report.
  const FormulaCase cases[] = {
      {"air pressure at absolute zero", ExternalAirPressure({.Altitude = 100, .AirTemperature = -273.15}), 0},
      {"air density at absolute zero", ExternalAirDensity({.AirPressure = 97020, .AirTemperature = -300}), 0},
      {"mass flow without efficiency", FlueGasMassFlow({.HeatInput = 24, .Efficiency = 0, .CO2Content = 6}), 0},
      {"mass flow without CO2", FlueGasMassFlow({.HeatInput = 24, .Efficiency = 0.9, .CO2Content = 0}), 0},
      {"wall without diameters",
       WallThermalResistance({.WallLambda = 58, .InsulationLambda = 0, .FormFactor = 1, .InnerDiameter = 0,
                              .WallOuterDiameter = 0, .InsulationOuterDiameter = 0}),
       0},
      {"wall with thickness and no λ",
       WallThermalResistance({.WallLambda = 0, .InsulationLambda = 0, .FormFactor = 1, .InnerDiameter = 0.2,
                              .WallOuterDiameter = 0.21, .InsulationOuterDiameter = 0.21}),
       0},
      {"heat transmission without α_a",
       HeatTransmissionCoefficient({.WallResistance = 0.5, .Fh = 0.5, .AlphaInner = 10, .AlphaOuter = 0,
                                    .InnerDiameter = 0.2, .OuterDiameter = 0.25}),
       0},
      {"heat transmission without outer diameter",
       HeatTransmissionCoefficient({.WallResistance = 0.5, .Fh = 0.5, .AlphaInner = 10, .AlphaOuter = 8,
                                    .InnerDiameter = 0, .OuterDiameter = 0}),
       0},
      {"cooling without mass flow",
       CoolingNumber({.K = 2.5, .Perimeter = 0.6, .Length = 10, .MassFlow = 0, .SpecificHeat = 1074}), 0},
      {"density at 0 K", FlueGasDensity({.AirPressure = 97020, .GasConstant = 293.46, .MeanTemperatureK = 0}), 0},
      {"velocity without section", FlueGasVelocity({.MassFlow = 18, .Density = 0.9, .CrossSection = 0}), 0},
      {"friction without diameter", FlueFrictionCoefficient({.Roughness = 0.001, .Diameter = 0}), 0},
      {"friction with negative roughness", FlueFrictionCoefficient({.Roughness = -0.001, .Diameter = 0.2}), 0},
      {"friction pressure without diameter",
       FlueFrictionPressure({.Density = 0.9, .Velocity = 2, .FrictionCoefficient = 0.04, .Length = 0, .Diameter = 0,
                             .LossCoefficientSum = 1.5}),
       0},
      {"minimum velocity of no section", MinFlueGasVelocity(0), 0},
      {"minimum velocity of a negative section", MinFlueGasVelocity(-0.01), 0},
  };
  for (const FormulaCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.actual, c.expected);
  }
}

// ---------------------------------------------------------------------------
// Chart formulas
// ---------------------------------------------------------------------------

TEST(HesapFormulas, FlueGasSpecificHeat)
{
  const FormulaCase cases[] = {
      {"point of the 6 % curve", FlueGasSpecificHeat({.FlueGasTemperature = 200, .CO2Content = 6}), 1086},
      {"point of the 10.2 % curve", FlueGasSpecificHeat({.FlueGasTemperature = 400, .CO2Content = 10.2}), 1189},
      // at 50 °C: 6 % gives 1063 + (1064 - 1063) / 2 = 1063.5, 10.2 % gives 1093 + 4 / 2 = 1095;
      // CO2 8.1 %: 1063.5 + (8.1 - 6) x (1095 - 1063.5) / (10.2 - 6) = 1063.5 + 2.1 x 31.5 / 4.2 = 1079.25
      {"between points and curves", FlueGasSpecificHeat({.FlueGasTemperature = 50, .CO2Content = 8.1}), 1079.25},
      // above 400 °C: 410 x 1147 / 400 = 1175.675
      {"above the last temperature", FlueGasSpecificHeat({.FlueGasTemperature = 410, .CO2Content = 6}), 1175.675},
      // above 10.2 %: the 10.2 % value at 100 °C (1103) x 12 / 10.2 = 1297.6470588
      {"above the last curve", FlueGasSpecificHeat({.FlueGasTemperature = 100, .CO2Content = 12}), 12 * 1103 / 10.2},
      // the chart starts at 0 °C, so there is no proportion through zero below it: the 0 °C value
      {"below 0 °C", FlueGasSpecificHeat({.FlueGasTemperature = -10, .CO2Content = 6}), 1060},
  };
  for (const FormulaCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.actual, c.expected, Tight);
  }
}

TEST(HesapFormulas, InnerHeatTransferCoefficient)
{
  auto alpha = [](double m, double d, double r, double t) {
    return InnerHeatTransferCoefficient({.MassFlow = m, .Diameter = d, .Roughness = r, .FlueGasTemperature = t});
  };
  const FormulaCase cases[] = {
      // chart 2, 10 cm curve at 30 g/s = 17; r = 0.002 and t = 140 leave it as it is
      {"chart point", alpha(30, 0.10, 0.002, 140), 17},
      // K_r = 1 - (0.002 - 0.001) x 0.09 / 0.001 = 0.91: 17 x 0.91 = 15.47
      {"smooth wall", alpha(30, 0.10, 0.001, 140), 15.47},
      // K_r = 1 + (0.005 - 0.002) x (13/300) / 0.001 = 1.13: 17 x 1.13 = 19.21
      {"rough wall", alpha(30, 0.10, 0.005, 140), 19.21},
      // K_t = 1 + (240 - 140) x 0.0006 = 1.06: 17 x 1.06 = 18.02
      {"hot gas", alpha(30, 0.10, 0.002, 240), 18.02},
      // 13 cm lies halfway between 12 cm (9 at 30 g/s) and 14 cm (7): 9 + 1 x (7 - 9) / 2 = 8
      {"between curves", alpha(30, 0.13, 0.002, 140), 8},
      // 10 cm at 25 g/s: 12 + (25 - 20) x (17 - 12) / 10 = 14.5; x 1.06 x 0.91 = 13.9867
      {"all factors", alpha(25, 0.10, 0.001, 240), 13.9867},
  };
  for (const FormulaCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.actual, c.expected, Tight);
  }
}

TEST(HesapFormulas, MaxFlueHeightCondensation)
{
  auto height = [](bool outdoor, int32_t kind, double kw) {
    return MaxFlueHeightCondensation({.Outdoor = outdoor, .FlueKind = kind, .Power = kw});
  };
  const FormulaCase cases[] = {
      {"indoor kind 0 is curve 1", height(false, 0, 20), 9.375},
      {"outdoor kind 0 is curve 4", height(true, 0, 20), 6.75},
      {"outdoor kind 2 is curve 6", height(true, 2, 60), 40},
      // curve 3 between 10 kW (17.25) and 12.5 kW (19.375): 17.25 + 1.25 x 2.125 / 2.5 = 18.3125
      {"interpolated", height(false, 2, 11.25), 18.3125},
      // curve 2 below 10 kW: 5 x 8.75 / 10 = 4.375
      {"below the first power", height(false, 1, 5), 4.375},
      // curve 1 above 60 kW: 70 x 17.25 / 60 = 20.125
      {"above the last power", height(false, 0, 70), 20.125},
      {"kind outside 0-2", height(false, 3, 20), -1},
      {"negative kind", height(true, -1, 20), -1},
  };
  for (const FormulaCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.actual, c.expected, Tight);
  }
}

// ---------------------------------------------------------------------------
// Charts
// ---------------------------------------------------------------------------

TEST(HesapCharts, BuiltInChartsAreComplete)
{
  const TGrafik& heat = FlueGasSpecificHeatChart();
  ASSERT_EQ(heat.CurveCount(), 2);
  EXPECT_EQ(heat.Curve(0)->Parameter(), 6);
  EXPECT_EQ(heat.Curve(1)->Parameter(), 10.2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(heat.Curve(i)->X().size(), 21u);
  EXPECT_EQ(heat.Curve(1)->Y().back(), 1189);

  const TGrafik& alpha = InnerHeatTransferChart();
  const double diameters[] = {8, 10, 12, 14, 16, 18, 20, 22.5, 25, 30, 35, 40, 45, 50, 60};
  const size_t points[] = {5, 8, 12, 12, 11, 12, 12, 14, 15, 15, 15, 13, 11, 11, 10};
  ASSERT_EQ(alpha.CurveCount(), 15);
  for (int i = 0; i < 15; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(alpha.Curve(i)->Parameter(), diameters[i]);
    EXPECT_EQ(alpha.Curve(i)->X().size(), points[i]);
  }
  EXPECT_EQ(CurveValue(*alpha.Curve(14), 2000), 20.1);
  EXPECT_EQ(CurveValue(*alpha.Curve(13), 700), 11);  // the 50 cm curve's flat step, as issued

  const TGrafik& condensation = CondensationHeightChart();
  ASSERT_EQ(condensation.CurveCount(), 6);
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(condensation.Curve(c)->Parameter(), c + 1);
    EXPECT_EQ(condensation.Curve(c)->X().size(), 21u);
  }
  // curve 1 at 5 kW: 5 x 6.25 / 10 = 3.125; at 70 kW: 70 x 17.25 / 60 = 20.125
  EXPECT_DOUBLE_EQ(CurveValue(*condensation.Curve(0), 5), 3.125);
  EXPECT_DOUBLE_EQ(CurveValue(*condensation.Curve(0), 70), 20.125);
  EXPECT_EQ(condensation.Curve(5)->Y().back(), 40);
  EXPECT_EQ(condensation.Curve(-1), nullptr);
  EXPECT_EQ(condensation.Curve(6), nullptr);
}

TEST(HesapCharts, CurveValue)
{
  TCurveVal curve(1);
  EXPECT_EQ(CurveValue(curve, 5), 0);  // no points, no value
  // Added out of order on purpose: the curve keeps its points in increasing X.
  curve.AddPoint(20, 9);
  curve.AddPoint(10, 5);
  EXPECT_EQ(curve.X(), (std::vector<double>{10, 20}));
  EXPECT_EQ(curve.Y(), (std::vector<double>{5, 9}));
  EXPECT_EQ(CurveValue(curve, 10), 5);
  EXPECT_EQ(CurveValue(curve, 20), 9);
  EXPECT_DOUBLE_EQ(CurveValue(curve, 15), 7);    // 5 + 5 x 4 / 10
  EXPECT_DOUBLE_EQ(CurveValue(curve, 5), 2.5);   // 5 x 5 / 10
  EXPECT_DOUBLE_EQ(CurveValue(curve, 40), 18);   // 40 x 9 / 20
  EXPECT_DOUBLE_EQ(CurveValue(curve, -10), -5);  // -10 x 5 / 10

  TCurveVal fromZero(1);
  fromZero.AddPoint(0, 100);
  EXPECT_EQ(CurveValue(fromZero, 0), 100);
  EXPECT_EQ(CurveValue(fromZero, -5), 100);  // one point at X = 0: no proportion either side
  EXPECT_EQ(CurveValue(fromZero, 5), 100);
}

TEST(HesapCharts, GrafikValue)
{
  TGrafik chart;
  EXPECT_EQ(chart.Value({.Parameter = 1, .X = 1}), 0);  // no curves

  // Curves added out of order: the chart keeps them in increasing parameter.
  auto high = std::make_unique<TCurveVal>(4);
  high->AddPoint(10, 40);
  auto low = std::make_unique<TCurveVal>(2);
  low->AddPoint(10, 20);
  chart.AddCurve(std::move(high));
  chart.AddCurve(std::move(low));
  chart.AddCurve(nullptr);
  ASSERT_EQ(chart.CurveCount(), 2);
  EXPECT_EQ(chart.Curve(0)->Parameter(), 2);

  EXPECT_EQ(chart.Value({.Parameter = 2, .X = 10}), 20);
  EXPECT_DOUBLE_EQ(chart.Value({.Parameter = 3, .X = 10}), 30);  // 20 + 1 x 20 / 2
  EXPECT_DOUBLE_EQ(chart.Value({.Parameter = 1, .X = 10}), 10);  // 1 x 20 / 2
  EXPECT_DOUBLE_EQ(chart.Value({.Parameter = 8, .X = 10}), 80);  // 8 x 40 / 4
  EXPECT_DOUBLE_EQ(chart.Value({.Parameter = 3, .X = 5}), 15);   // curves 10 and 20 at 5, halfway

  TGrafik zeroParameter;
  auto curve = std::make_unique<TCurveVal>(0);
  curve->AddPoint(1, 7);
  zeroParameter.AddCurve(std::move(curve));
  EXPECT_EQ(zeroParameter.Value({.Parameter = 3, .X = 1}), 7);   // no proportion from parameter 0
  EXPECT_EQ(zeroParameter.Value({.Parameter = -3, .X = 1}), 7);

  chart.Clear();
  EXPECT_EQ(chart.CurveCount(), 0);
  EXPECT_EQ(chart.Value({.Parameter = 2, .X = 10}), 0);
}
