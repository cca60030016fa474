// Texts, codes, unit counts, areas, pressures and the settings changes of
// the project.

#include <QSet>
#include <algorithm>

#include "cad/foundation/VRStrings.h"
#include "cad/foundation/VRUtils.h"
#include "project/HesapTables.h"
#include "project/INetwork.h"
#include "project/IPipeParts.h"
#include "project/IPlan.h"
#include "project/OXException.h"
#include "project/OxConstants.h"
#include "project/OxRegions.h"
#include "project/OxUtils.h"
#include "project/ProgramSettings.h"
#include "project/TOxProjeData.h"

namespace {
// Turns the settings, storeys and network of a project into the texts, codes, counts, areas and
// pressures reported for it, and carries changed settings back into the network and the plans. The
// network may be missing, so getters that need it test Pipe first and fall back to 0, 21 or a
// stored setting. In an addition project, capacities and in part the area come from the summary
// texts instead of the drawing. A settings change needs a fixed order: RememberSettings copies the
// old values, the fields are edited, and ApplySettingsChanges compares the two and updates only
// what differs.
QString U8(const char* S) { return QString::fromUtf8(S); }

/// Valve kinds and consumption-unit kinds read by the unit counts.
constexpr uint8_t ValveMain = 0;
constexpr uint8_t ValveConsumption = 1;
constexpr uint8_t ValveDomestic = 5;
constexpr uint8_t UnitFlat = 0;
constexpr uint8_t UnitHeatingShop = 1;
constexpr uint8_t UnitCommercialShop = 2;
constexpr uint8_t UnitBoilerRoom = 3;
constexpr uint8_t UnitBasementFlat = 4;
constexpr uint8_t UnitMultiFlat = 5;
constexpr uint8_t UnitMultiShop = 6;
}  // namespace

// ---------------------------------------------------------------------------
// Texts and codes
// ---------------------------------------------------------------------------

QString TOxProjeData::RegionName() const
{
  // Both codes stand for no choice, so the prompt to choose a region is returned without a table
  // lookup.
  if (RegionCode == 0 || RegionCode == 9000)
    return U8("Bölge Seçiniz");
  try {
    QString province;
    QString district;
    GetRegionNames(RegionCode, province, district);
    // A province and district of the same name are shown once instead of as a doubled pair.
    return district == province ? province : province + QStringLiteral(" - ") + district;
  } catch (const std::exception&) {
    // An unknown code names nothing.
    return U8("Bölge Seçiniz");
  }
}

// Keeps all four project types apart as 1 to 4, whereas TypeCode folds every type except 0 into 2.
int32_t TOxProjeData::AbsoluteTypeCode() const { return ProjectType + 1; }

QString TOxProjeData::AbsoluteTypeText() const
{
  switch (ProjectType) {
  case 0: return QStringLiteral("KOLON");
  case 1: return U8("İLAVE");
  case 2: return U8("KOLON TADİLAT");
  case 3: return U8("İLAVE TADİLAT");
  // Unlike TypeText, which accepts any value, this refuses a type outside 0 to 3.
  default: throw OXException(U8("Hatalı proje tipi"));
  }
}

int32_t TOxProjeData::TypeCode() const { return ProjectType == 0 ? 1 : 2; }

QString TOxProjeData::TypeText() const { return ProjectType == 0 ? QStringLiteral("KOLON") : U8("TADİLAT"); }

int32_t TOxProjeData::UnitProjectTypeCode(int32_t T, bool Modified)
{
  // Boiler types start at 3 and the rest at 1, and a modification adds one. T = 5 with Modified
  // gives 4, and T = 0 without it gives 1; UnitProjectTypeText relies on exactly these four
  // results.
  const bool boiler = T == 4 || T == 5 || T == 6 || T == 8 || T == 10;
  return (boiler ? 3 : 1) + (Modified ? 1 : 0);
}

QString TOxProjeData::UnitProjectTypeText(int32_t T, bool Modified)
{
  switch (UnitProjectTypeCode(T, Modified)) {
  case 1: return U8("DAİREİÇİ İLAVE");
  case 2: return U8("DAİREİÇİ TADİLAT");
  case 3: return U8("KAZAN İLAVE");
  case 4: return U8("KAZAN TADİLAT");
  default: return QString();
  }
}

// Only the first character decides; an empty number falls through to the last prefix.
QString TOxProjeData::IgabisPrefix(const QString& Number)
{
  if (Number.startsWith(QLatin1Char('2')))
    return QStringLiteral("B");
  if (Number.startsWith(QLatin1Char('3')))
    return QStringLiteral("A");
  return U8("İ");
}

QString TOxProjeData::KatSayisiText() const
{
  // Basements, the ground storey and normal storeys, then the optional parts. Two basements, four
  // normal storeys, a mezzanine and a CatiKat give "2+1+4+A+C".
  QString text = QString::number(Basements.size()) + QStringLiteral("+1+") + QString::number(NormalKats.size());
  if (AsmaKat)
    text += QStringLiteral("+A");
  if (CatiKat)
    text += QStringLiteral("+C");
  return text;
}

QString TOxProjeData::FloorSummaryText() const
{
  QString text = FloorCode;
  // Each storey follows a carriage return, from the lowest up. ParsePayload puts this text in
  // place of the title in old files whose title is just the floor code.
  for (const TKatInfo* k : Kats)
    text += QLatin1Char('\r') + k->UnitsText;
  return text;
}

// Type 1 is what UpdateConsumptionType sets for heating with a boiler.
double TOxProjeData::UnitFlowLimit() const { return ConsumptionType == 1 ? 1.6 : 5.0; }

// ---------------------------------------------------------------------------
// Areas and capacities
// ---------------------------------------------------------------------------

int32_t TOxProjeData::SumArea(bool Living) const
{
  double sum = 0;
  double first = 0;
  int32_t withoutRooms = 0;
  for (const TKatInfo* k : Kats) {
    // A plan without rooms counts as not drawn, the same as no plan at all.
    if (!k->Plan || k->Plan->PlanRooms().empty()) {
      // A storey drawn once stands for every storey without a drawing.
      ++withoutRooms;
    } else {
      for (IPlanRegion* unit : k->Plan->PlanUnits())
        sum += Living ? unit->GetNetArea() : unit->GetBuiltArea();
    }
    // Holds the area of the lowest storey that has any, since sum contains nothing else at that
    // moment. Storeys of 100, undrawn and 120 give 100 * 1 + 220 = 320. Rounding happens once, on
    // the total.
    if (first == 0)
      first = sum;
  }
  return static_cast<int32_t>(Round(first * withoutRooms + sum));
}

int32_t TOxProjeData::TotalArea() const { return SumArea(false); }

int32_t TOxProjeData::TotalLivingArea() const { return SumArea(true); }

double TOxProjeData::ProjectArea() const
{
  // A detached addition, with Mustakil set, is still measured from the drawing; other additions
  // use the summary text, and text that is not a number gives 0.
  if (AdditionProject && !Mustakil)
    return TextToFloatDef(Trim(SummaryAreaText), 0);
  return TotalArea();
}

double TOxProjeData::ProjectCapacity() const
{
  // An addition project takes its capacity from the number at the start of the summary text, so a
  // unit written after it does no harm. Otherwise side buildings are left out here, while
  // BoxCapacity includes them.
  if (AdditionProject)
    return TextToFloatDef(NumberPrefixText(SummaryCapacityText), 0);
  return Pipe ? Pipe->GetTotalFlowWithoutSideBuildings() : 0;
}

double TOxProjeData::BoxCapacity() const
{
  if (AdditionProject)
    return TextToFloatDef(NumberPrefixText(SummaryCapacityText), 0);
  return Pipe ? Pipe->GetTotalFlow() : 0;
}

int32_t TOxProjeData::DaireCount() const
{
  bool ok = false;
  // The text is free input: an empty or non-numeric entry counts as 0 instead of failing.
  const int32_t n = Trim(DaireCountText).toInt(&ok);
  return ok ? n : 0;
}

int32_t TOxProjeData::DukkanCount() const
{
  bool ok = false;
  const int32_t n = Trim(DukkanCountText).toInt(&ok);
  return ok ? n : 0;
}

// ---------------------------------------------------------------------------
// Pressures
// ---------------------------------------------------------------------------

int32_t TOxProjeData::ServicePressure() const
{
  // A service box in the network takes precedence over the stored setting, and any box pressure
  // other than 300 is reported as 21. Without a box the setting decides: 0 means 21 and 1 means
  // 300, as SetSupplyPressure stores them.
  if (IServiceBox* box = Pipe ? Pipe->ServiceBox() : nullptr)
    return box->BoxPressure() == 300 ? 300 : 21;
  if (MainProjectBoxPressure == 0)
    return 21;
  return MainProjectBoxPressure == 1 ? 300 : 0;
}

int32_t TOxProjeData::UsagePressure() const
{
  if (!Pipe)
    return 21;
  IServiceBox* box = Pipe->ServiceBox();
  IMeter* meter = Pipe->GetHighestPressureMeter();
  // Without a service box the pressure comes from the meter with the highest pressure, or from the
  // network entry when there is no meter.
  if (!box)
    return meter ? meter->PathPressure() : Pipe->GetEntryPressure();
  if (box->BoxPressure() == 21)
    return 21;
  // For a box other than 21 the sources are tried in order: the meter, the two regulator lookups,
  // and last 300 when nothing reduces the pressure.
  if (meter)
    return meter->PathPressure();
  if (IRegulator* r = Pipe->GetFirstRegulatorX())
    return r->OutletPressure();
  if (IRegulator* r = Pipe->GetFirstRegulator())
    return r->OutletPressure();
  return 300;
}

// ---------------------------------------------------------------------------
// Unit counts
// ---------------------------------------------------------------------------

std::pair<int32_t, int32_t> TOxProjeData::CountUnits(bool OnlyProspective) const
{
  int32_t Flats = 0;
  int32_t Shops = 0;
  if (!Pipe)
    return {0, 0};
  // Consumption valves stand for one unit each, except the multi kinds, which carry their own
  // count. Domestic valves can add both flats and shops, and a main valve adds only extra shops. A
  // multi-flat valve for 6 beside one flat and one heating shop gives 7 flats and 1 shop.
  for (IValve* v : Pipe->Valves()) {
    switch (v->ValveKind()) {
    case ValveConsumption:
      // This filter concerns consumption valves alone; with OnlyProspective false, prospective and
      // existing units are counted together.
      if (OnlyProspective && !v->Prospective())
        break;
      switch (v->UnitKind()) {
      case UnitFlat:
      case UnitBasementFlat: ++Flats; break;
      case UnitMultiFlat: Flats += v->MultiFlatCount(); break;
      case UnitHeatingShop:
      case UnitCommercialShop: ++Shops; break;
      case UnitMultiShop: Shops += v->MultiShopCount(); break;
      default: break;
      }
      break;
    case ValveDomestic:
      Flats += v->DomesticFlatCount();
      Shops += v->DomesticShopCount();
      break;
    case ValveMain: Shops += v->ExtraShopCount(); break;
    default: break;
    }
  }
  return {Flats, Shops};
}

int32_t TOxProjeData::FlatCount() const { return CountUnits(false).first; }
int32_t TOxProjeData::ShopCount() const { return CountUnits(false).second; }
int32_t TOxProjeData::ProspectiveFlatCount() const { return CountUnits(true).first; }
int32_t TOxProjeData::ProspectiveShopCount() const { return CountUnits(true).second; }

int32_t TOxProjeData::BoilerRoomCount() const
{
  if (!Pipe)
    return 0;
  const std::vector<IValve*> valves = Pipe->Valves();
  return static_cast<int32_t>(std::count_if(valves.begin(), valves.end(), [](IValve* v) {
    // Prospective boiler rooms are left out, unlike in FlatCount and ShopCount, which include
    // prospective units.
    return v->ValveKind() == ValveConsumption && v->UnitKind() == UnitBoilerRoom && !v->Prospective();
  }));
}

// Collects the distinct words of all storey unit texts in order of first appearance. A unit named
// on two storeys is therefore counted once by the two methods below.
QStringList TOxProjeData::UnitTextWords() const
{
  QStringList words;
  for (const TKatInfo* k : Kats) {
    QString text = Trim(k->UnitsText);
    text.replace(QStringLiteral("  "), QStringLiteral(" "));
    text.replace(QStringLiteral("  "), QStringLiteral(" "));
    for (const QString& w : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
      if (!words.contains(w))
        words.push_back(w);
  }
  return words;
}

int32_t TOxProjeData::FlatsFromUnitTexts() const
{
  // Projects of an older build may name flats without a colon. "D:3" counts in every project, "D3"
  // only in an older one, and "DEPO" or a word with "DÜK" is never taken for a flat by the older
  // rule.
  const bool older = ProjeVersiyon < OxSettings::Global().ProgramBuild;
  int32_t n = 0;
  for (const QString& w : UnitTextWords()) {
    const bool flat = w.contains(QStringLiteral("D:"));
    const bool oldFlat = older && w.startsWith(QLatin1Char('D')) && !w.contains(U8("DÜK")) &&
                         !w.contains(QStringLiteral("DEPO"));
    if (flat || oldFlat)
      ++n;
  }
  return n;
}

int32_t TOxProjeData::ShopsFromUnitTexts() const
{
  const bool older = ProjeVersiyon < OxSettings::Global().ProgramBuild;
  int32_t n = 0;
  for (const QString& w : UnitTextWords())
    if (w.contains(U8("DÜK:")) || (older && w.startsWith(U8("DÜK"))))
      ++n;
  return n;
}

QString TOxProjeData::CombinedValveUnitsText(IPlan* Net, IValve* Valve) const
{
  const int32_t at = KatIndexOfNet(Net);
  // Only the base of a print group has combined storeys to describe; any other storey gives an
  // empty text.
  if (at < 0 || !Valve || !Pipe || !Kats[static_cast<size_t>(at)]->PrintGroupBase)
    return QString();
  QStringList parts;
  for (size_t i = static_cast<size_t>(at) + 1; i < Kats.size() && Kats[i]->CombinedInPrint; ++i) {
    IValve* v = Kats[i]->Plan ? Pipe->FindValveOnPlan(Valve->KnotPoint(), Kats[i]->Plan) : nullptr;
    parts.push_back(v ? v->GetUnitText() : QStringLiteral("???"));
  }
  return parts.join(QLatin1Char(','));
}

// ---------------------------------------------------------------------------
// Settings changes
// ---------------------------------------------------------------------------

void TOxProjeData::RememberSettings()
{
  // These copies are the reference for ApplySettingsChanges, so they have to be taken before the
  // fields are edited; taken afterwards, no difference would be found.
  OldConsumptionType = ConsumptionType;
  OldAdditionProject = AdditionProject;
  OldTesisatNo = TesisatNo;
  OldKolonUsta = KolonUsta;
  OldKolonUstaNo = KolonUstaNo;
}

void TOxProjeData::UpdateConsumptionType()
{
  // HeatingType 0 gives 3 whether or not there is a boiler. Run this before ApplySettingsChanges,
  // which only reacts to the resulting ConsumptionType.
  if (HeatingType == 0)
    ConsumptionType = 3;
  else
    ConsumptionType = HasBoiler ? 1 : 2;
}

void TOxProjeData::ApplySettingsChanges()
{
  if (Pipe && TesisatNo != OldTesisatNo)
    Pipe->RefreshMeterUnits();
  if (ConsumptionType != OldConsumptionType) {
    const double flow = SimultaneousFlow(1, ConsumptionType);
    // Only valves still carrying the old project-wide flow get the new one; a flow set
    // individually is kept. UnitFlow must therefore be replaced after this loop, as it is the
    // value compared against.
    if (Pipe)
      for (IValve* v : Pipe->Valves())
        if (NearlyEqual(v->UnitFlow(), UnitFlow))
          v->SetUnitFlow(flow);
    UnitFlow = flow;
    if (Pipe)
      Pipe->Recalculate(false, false);
  }
  // Applies when the project has just become an addition and nothing is drawn yet; a network with
  // segments is never cleared here.
  if (Pipe && AdditionProject && !OldAdditionProject && AdditionEnabled && !Pipe->HasSegments()) {
    Pipe->Clear();
    Pipe->Recalculate(true, false);
  }
  UpdateMetersModification();
  if (Pipe && (KolonUsta != OldKolonUsta || KolonUstaNo != OldKolonUstaNo))
    Pipe->ReplaceMeterFitter(KolonUsta, KolonUstaNo, OldKolonUstaNo, OldKolonUsta);
  ApplyWallThicknesses();
}

void TOxProjeData::UpdateMetersModification()
{
  if (!Pipe)
    return;
  // Types 0 and 1 clear the modification mark on the meters and type 3 sets it. Type 2 leaves the
  // meters as they are.
  if (ProjectType == 0 || ProjectType == 1)
    Pipe->SetMetersModification(false);
  else if (ProjectType == 3)
    Pipe->SetMetersModification(true);
}

void TOxProjeData::ApplyWallThicknesses()
{
  // Thicknesses are stored in centimetres and handed to the plans in drawing units. This runs on
  // every ApplySettingsChanges, without comparing old values.
  for (TKatInfo* k : Kats)
    if (k->Plan)
      k->Plan->SetDefaultWallThicknesses(ProgramSettings::CmToUnits(UnitWallThickness),
                                         ProgramSettings::CmToUnits(OuterWallThickness),
                                         ProgramSettings::CmToUnits(InnerWallThickness));
}

void TOxProjeData::SetSupplyPressure(int32_t P)
{
  if (Pipe)
    Pipe->SetEntryPressure(P, true);
  // Stored as 0 for 21 and 1 for anything else, the form ServicePressure reads when the network
  // has no service box. It is set even without a network.
  MainProjectBoxPressure = P == 21 ? 0 : 1;
}

// WriteXmlSection calls this right before writing, so the saved text matches the current state.
void TOxProjeData::RefreshProjeXml() { ProjeXml = BuildProjectXml(); }
