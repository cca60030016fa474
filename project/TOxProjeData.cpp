/*
 * Builds, resets and tears down a project's storeys, plans, network, figures and duplexes, and
 * keeps every borrowed pointer to them in step. Construction makes one ground storey and a
 * network, then assigns the reset values; destruction runs the matching release steps. Storeys
 * live in fStoreys, while Kats, the kind lists and the single-storey pointers only refer to them,
 * so a storey must leave those before it is freed. Plans and the network come from the figure
 * factory and must leave Cad's list before they die. The rest reads and writes text attributes and
 * answers the plans' questions about options and design limits.
 */
#include "project/TOxProjeData.h"

#include <algorithm>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigure.h"
#include "cad/foundation/VRStrings.h"
#include "cad/foundation/VRUtils.h"
#include "platform/Metafile.h"
#include "project/HesapTables.h"
#include "model/plan/IPlanNetwork.h"
#include "project/INetwork.h"
#include "project/IPlan.h"
#include "project/OxClock.h"
#include "project/OxConstants.h"
#include "project/OxContext.h"
#include "project/ProgramSettings.h"

// CreateParts is virtual, but during construction the call resolves to this class's version; an
// override in a derived class does not run from here.
TOxProjeData::TOxProjeData() { CreateParts(); }

// By now any derived part is already destroyed, so this class's FreeParts runs, not an override.
TOxProjeData::~TOxProjeData() { FreeParts(); }

// ---------------------------------------------------------------------------
// Virtual operations
// ---------------------------------------------------------------------------

void TOxProjeData::CreateParts()
{
  // These lists are emptied without unlisting anything from Cad, so existing figures must have
  // gone through FreeParts first, as Recreate arranges.
  Dublexes.clear();
  PlanFigures.clear();
  VaziyetFigures.clear();
  FromFile = 0;
  CreateKats();
  CreatePipe();
  DeltaValues = std::make_unique<TOxDeltaValues>(this);
  Reset();
}

void TOxProjeData::FreeParts()
{
  // Duplexes go first because they hold pointers to regions inside the storeys' plans.
  ClearDublexes();
  ClearKats();
  ClearPlanFigures();
  ClearVaziyetFigures();
  FreePipe();
  DeltaValues.reset();
}

void TOxProjeData::RecreatePipe()
{
  FreePipe();
  CreatePipe();
}

void TOxProjeData::Recreate()
{
  FreeParts();
  CreateParts();
}

void TOxProjeData::Changed()
{
  // Calling an empty std::function would throw, so an unassigned handler is skipped.
  if (OnChange)
    OnChange(this);
}

QString TOxProjeData::BuildProjectXml() { return QString(); }

void TOxProjeData::Reset()
{
  const int32_t today = OxClock::Today();
  const ProgramSettings& settings = ProgramSettings::Global();
  const OxSettings& program = OxSettings::Global();

  Latitude = -1.0;
  Longitude = -1.0;
  ConsumptionType = 3;
  // Depends on the ConsumptionType assigned just above; swapping the two lines would compute the
  // flow for the previous type.
  UnitFlow = SimultaneousFlow(1, ConsumptionType);
  for (QString* t : {&ProjeAdi, &TesisatNo, &IgabisNo, &Ilce, &Mahalle, &Sokak, &KapiNo, &AdaPaftaParsel,
                     &SeflikGrpKod, &SeflikGrpAd, &ProjeTakipNo, &AnaProjeKodu, &ProjeAciklama})
    t->clear();
  BolgeNo = 0;
  SeflikNo = 0;
  SeflikGrpNo = 0;
  ProjeTarihi = today;
  ProjectType = 0;
  SmmOnayKodu.clear();
  RegionCode = program.ProgramRegion;
  AdditionProject = 0;
  HeatingType = 0;
  HasBoiler = 0;
  for (QString* t : {&FirmaKodu, &Unvan, &Adres, &Telefon, &MobilTel, &VDairesi, &VNo, &Smm})
    t->clear();
  FirmLogo.reset();
  DesignerIndex = 0;
  Yapan.clear();
  MuhendisKodu.clear();
  MuhendisSicilNo.clear();
  FirmaSeriNo = settings.FirmNumber;
  FirmaSeriNo2 = settings.FirmNumber;
  for (QString* t : {&ServicePressureText, &UsagePressureText, &KutuTip, &MeterListText1, &MeterListText2, &FloorCode,
                     &UnitCountsText, &KazanBBS, &TypeSummaryText, &UnitListText, &BirimEncode, &TitleText,
                     &SummaryCapacityText, &SummaryAreaText, &DaireCountText, &DukkanCountText})
    t->clear();
  MainProjectBoxPressure = 255;
  // From here on, the setters store their values as text in Attributes, not in fields of their
  // own.
  SetStatus(0);
  SetOnayMuh(QString());
  SetOnayDate(today);
  SetOnayNot(QString());
  SetOnayKod(QString());
  SetReportRes(2);
  // One rounded value serves all three wall kinds. A scale of 10 and a default thickness of 20
  // give 10 * 20 * 0.1 = 20.
  const int32_t wall = static_cast<int32_t>(Round(settings.LengthScale * settings.DefaultWallThickness * 0.1));
  InnerWallThickness = wall;
  OuterWallThickness = wall;
  UnitWallThickness = wall;
  Mustakil = 0;
  TadilatAciklama.clear();
  SetLokalId(NewObjectId());
  ProjeVersiyon = program.ProgramBuild;
  KeptByte1 = 0;
  KeptByte2 = 0;
  AuthorSignature.clear();
  AuthorSignatureValid = 0;
  AuthorSignerInfo.clear();
  ApprovalSignature.clear();
  ApprovalSignatureValid = 0;
  ApprovalSignerInfo.clear();
  SiteAdi.clear();
  Cadde.clear();
  Belediye.clear();
  KolonUsta.clear();
  KolonUstaNo.clear();
  BinaNo.clear();
  // The days are added to the day number before conversion, so month ends carry over: 20 January
  // plus 30 becomes 19 February. Adding to the compact yyyymmdd form would give an invalid date.
  SozlesmeTarihi = DateToIntYMD(today + 30);
  IsBaslamaTarihi = DateToIntYMD(today + 10);
  IsBitisTarihi = DateToIntYMD(today + 40);
  SetUseFax(0);
  KeptValue1 = 0;
  KeptValue2 = 0;
  Latitude = -1.0;
  Longitude = -1.0;
  // A failure while building the XML keeps the old text.
  try {
    RefreshProjeXml();
  } catch (const std::exception&) {
  }
  AdditionEnabled = 1;

  ShowUnitBorder = 0;
  ShowBuildingBorder = 0;
  ShowPlanDimensions = 0;
  InnerDimensioning = 1;
  RealDimensions = 1;
  AutoLineAnalysis = 1;
  SolidFillInPrint = 0;
  ShowPlanHeights = 0;
  IsoHeights = 0;
  PlanScaleIndex = 0;
  UnitCircleDiameter = 1.6;
  LineThickness = 0.25;
  IsoDashCrossings = 1;
  Iso30Degrees = 0;
  ShowCalorificValues = 1;
  ReverseMetersReversed = 1;
  ShowSideBuildingLine = 1;
  SameNumberForEqualLines = 1;
  InnerLimitDifference = 1;
  UnitLevelWindow = 0;
  PlanVerticalLabels = 0;
  // These are program-wide settings, so resetting one project changes them for whatever else reads
  // them. DesignRiserLossLimit and DesignSmallestRiserSize pass the values 1.0 and 2 through
  // unchanged.
  ProgramSettings& pipeSettings = ProgramSettings::Global();
  pipeSettings.RiserDesignLimit = 1.0;
  pipeSettings.MinRiserDiameterIndex = 2;
  pipeSettings.LabelDefault1 = 0;
  pipeSettings.LabelDefault2 = 0;

  // Width and height are those of a landscape A3 sheet in millimetres; keep all three lines in
  // agreement.
  PageLayout = plA3;
  PageWidth = 421.0;
  PageHeight = 297.0;
  PageOrient = 0;
  RulerVisible = 0;
  DetailWindowVisible = 0;
  PlanSheetScale = 0;
  SitePlanScale = 0;
}

// ---------------------------------------------------------------------------
// Structure
// ---------------------------------------------------------------------------

std::unique_ptr<TFigure> TOxProjeData::NewPlanFor(TKatInfo* Kat)
{
  // Gives nullptr when the class is not registered or its instance is not an IPlan; in the second
  // case the unique_ptr destroys the figure on return. Callers hand the result to the storey
  // unchecked, so a storey can exist without a plan.
  const TFigureClass* cls = FindFigureClass(QStringLiteral("TNet"));
  if (!cls)
    return nullptr;
  std::unique_ptr<TFigure> figure = cls->NewInstance(nullptr, 1, Cad);
  IPlan* plan = dynamic_cast<IPlan*>(figure.get());
  if (!plan)
    return nullptr;
  // The callback captures the project's address, so the plan must not fire it after the project is
  // gone. Copying the project is deleted, which also keeps that address from being duplicated.
  plan->SetOnChange([this] { Changed(); });
  plan->SetPlanId(NewObjectId());
  plan->SetPageHeight(PageHeight);
  plan->SetKat(Kat);
  return figure;
}

void TOxProjeData::UnlistFromCad(TFigure* Figure)
{
  if (Cad && Figure)
    Cad->UnlistFigure(Figure);
}

void TOxProjeData::FreeKatPlan(TKatInfo* Kat)
{
  if (!Kat || !Kat->PlanFigure())
    return;
  // ActiveNet and the program-wide override only borrow the plan. They are cleared when they name
  // this one and left alone when they name another.
  if (ActiveNet == Kat->Plan)
    ActiveNet = nullptr;
  if (OxContext::Global().NetByIdOverride == Kat->Plan)
    OxContext::Global().NetByIdOverride = nullptr;
  UnlistFromCad(Kat->PlanFigure());
  Kat->TakePlanFigure().reset();
}

void TOxProjeData::CreateKats()
{
  ClearKats();
  auto zemin = std::make_unique<TKatInfo>(kkZemin, this, ProgramSettings::Global().DefaultStoreyHeight);
  // The storey must exist before its plan, which keeps a pointer to it. Moving the unique_ptr into
  // fStoreys later leaves the storey at the same address.
  zemin->SetPlanFigure(NewPlanFor(zemin.get()));
  ZeminKat = zemin.get();
  fStoreys.push_back(std::move(zemin));
  OrderKats();
}

void TOxProjeData::ClearKats()
{
  // Nothing may point at a storey or a plan region once they are gone.
  ClearDublexes();
  for (auto& k : fStoreys)
    FreeKatPlan(k.get());
  Kats.clear();
  Basements.clear();
  NormalKats.clear();
  ZeminKat = nullptr;
  AsmaKat = nullptr;
  CatiKat = nullptr;
  ActiveKat = nullptr;
  ActiveNet = nullptr;
  // The owners are released last, once no list or pointer refers to a storey.
  fStoreys.clear();
}

void TOxProjeData::ClearPlanFigures()
{
  for (auto& f : PlanFigures)
    UnlistFromCad(f.get());
  PlanFigures.clear();
}

void TOxProjeData::ClearVaziyetFigures()
{
  for (auto& f : VaziyetFigures)
    UnlistFromCad(f.get());
  VaziyetFigures.clear();
}

void TOxProjeData::ClearDublexes() { Dublexes.clear(); }

void TOxProjeData::CreatePipe() { MakePipe(nullptr); }

bool TOxProjeData::MakePipe(TLayer* Layer)
{
  // The old network goes before the new one is attempted, so a failure below leaves the project
  // with none.
  FreePipe();
  const TFigureClass* cls = FindFigureClass(QStringLiteral("TPipe"));
  if (!cls)
    return false;
  std::unique_ptr<TFigure> figure = cls->NewInstance(Layer, 1, Cad);
  INetwork* network = dynamic_cast<INetwork*>(figure.get());
  if (!network)
    return false;
  network->SetProject(this);
  // fPipeFigure owns the object and Pipe is another view of the same one; set and clear them
  // together.
  fPipeFigure = std::move(figure);
  Pipe = network;
  return true;
}

bool TOxProjeData::AdoptPipe(std::unique_ptr<TFigure> Figure)
{
  // The current network is freed even if Figure turns out not to be one; a refused Figure is
  // destroyed with the parameter.
  FreePipe();
  INetwork* network = dynamic_cast<INetwork*>(Figure.get());
  if (!network)
    return false;
  network->SetProject(this);
  fPipeFigure = std::move(Figure);
  Pipe = network;
  return true;
}

bool TOxProjeData::FileKat(std::unique_ptr<TKatInfo> Kat)
{
  // All refusals come before anything is stored, so a rejected storey leaves the lists as they
  // were.
  if (!Kat || Kat->Kind > kkCati || (Kat->Kind == kkZemin && ZeminKat) || (Kat->Kind == kkAsma && AsmaKat) ||
      (Kat->Kind == kkCati && CatiKat))
    return false;
  TKatInfo* k = Kat.get();
  fStoreys.push_back(std::move(Kat));
  switch (k->Kind) {
  // Filing basements A then B gives Basements {B, A} and Kats {A, B}, the same order OrderKats
  // derives from that list. Appending here would reverse their numbering at the next OrderKats.
  case kkBodrum: Basements.insert(Basements.begin(), k); break;
  case kkZemin: ZeminKat = k; break;
  case kkNormal: NormalKats.push_back(k); break;
  case kkAsma: AsmaKat = k; break;
  default: CatiKat = k; break;
  }
  // Kats keeps the order of filing and no numbers are assigned here; only OrderKats does that.
  Kats.push_back(k);
  return true;
}

void TOxProjeData::FreePipe()
{
  if (!fPipeFigure)
    return;
  UnlistFromCad(fPipeFigure.get());
  Pipe = nullptr;
  fPipeFigure.reset();
}

void TOxProjeData::ClearDeltaValues()
{
  if (DeltaValues)
    DeltaValues->Clear();
}

TFigure* TOxProjeData::AddPlanFigure(std::unique_ptr<TFigure> Figure)
{
  if (!Figure)
    return nullptr;
  // The list stores owning pointers, so the returned address stays valid when the vector grows,
  // until ClearPlanFigures.
  PlanFigures.push_back(std::move(Figure));
  return PlanFigures.back().get();
}

TFigure* TOxProjeData::AddVaziyetFigure(std::unique_ptr<TFigure> Figure)
{
  if (!Figure)
    return nullptr;
  VaziyetFigures.push_back(std::move(Figure));
  return VaziyetFigures.back().get();
}

TKatInfo* TOxProjeData::AddKat(uint8_t Kind, int32_t Height)
{
  if (Kind > kkCati || (Kind == kkZemin && ZeminKat) || (Kind == kkAsma && AsmaKat) || (Kind == kkCati && CatiKat))
    return nullptr;
  auto kat = std::make_unique<TKatInfo>(Kind, this, Height);
  kat->SetPlanFigure(NewPlanFor(kat.get()));
  TKatInfo* k = kat.get();
  fStoreys.push_back(std::move(kat));
  switch (Kind) {
  // A new basement is appended and so becomes the lowest, with the highest number; FileKat inserts
  // at the front instead.
  case kkBodrum: Basements.push_back(k); break;
  case kkZemin: ZeminKat = k; break;
  case kkNormal: NormalKats.push_back(k); break;
  case kkAsma: AsmaKat = k; break;
  default: CatiKat = k; break;
  }
  OrderKats();
  return k;
}

bool TOxProjeData::DeleteKat(TKatInfo* Kat)
{
  // The search compares addresses only, so a pointer to a storey of another project is refused
  // without being dereferenced.
  auto it = std::find_if(fStoreys.begin(), fStoreys.end(), [Kat](const auto& k) { return k.get() == Kat; });
  if (!Kat || it == fStoreys.end() || Kat == ZeminKat)
    return false;
  // The duplexes may hold regions of the storey's plan.
  ClearDublexes();
  for (auto& k : fStoreys)
    if (k->DublexPartner == Kat) {
      k->DublexPartner = nullptr;
      k->DublexMark = 0;
    }
  if (ActiveKat == Kat)
    ActiveKat = nullptr;
  // Also clears ActiveNet if it is this storey's plan, which completes the reset of ActiveKat
  // above.
  FreeKatPlan(Kat);
  std::erase(Basements, Kat);
  std::erase(NormalKats, Kat);
  if (AsmaKat == Kat)
    AsmaKat = nullptr;
  if (CatiKat == Kat)
    CatiKat = nullptr;
  std::erase(Kats, Kat);
  // This frees the storey, so it follows the removals from every list. The iterator is still valid
  // because fStoreys has not changed since the search.
  fStoreys.erase(it);
  // Closes the gap in the numbers: after deleting normal storey 2 of 3, the former 3 becomes 2.
  OrderKats();
  return true;
}

void TOxProjeData::SetActiveKat(TKatInfo* Kat)
{
  // A storey that is not in Kats counts as none, so both active pointers end up null.
  if (Kat && std::find(Kats.begin(), Kats.end(), Kat) == Kats.end())
    Kat = nullptr;
  ActiveKat = Kat;
  ActiveNet = Kat ? Kat->Plan : nullptr;
}

void TOxProjeData::OrderKats()
{
  Kats.clear();
  // Builds bottom to top. Basements[0] lies just below the ground, so two basements enter Kats as
  // number 2, then number 1. Testing before decrementing lets the unsigned index stop at zero and
  // skips an empty list.
  for (size_t i = Basements.size(); i-- > 0;) {
    Basements[i]->Number = static_cast<int32_t>(i) + 1;
    Kats.push_back(Basements[i]);
  }
  if (ZeminKat)
    Kats.push_back(ZeminKat);
  if (AsmaKat)
    Kats.push_back(AsmaKat);
  for (size_t i = 0; i < NormalKats.size(); ++i) {
    NormalKats[i]->Number = static_cast<int32_t>(i) + 1;
    Kats.push_back(NormalKats[i]);
  }
  if (CatiKat)
    Kats.push_back(CatiKat);
}

// ---------------------------------------------------------------------------
// Attributes
// ---------------------------------------------------------------------------

QString TOxProjeData::AttrText(const QString& Name, const QString& Default) const
{
  return GetPairValue(Name, Default, Attributes);
}

int32_t TOxProjeData::AttrInt(const QString& Name, int32_t Default) const
{
  bool ok = false;
  // An absent name yields empty text, which fails to parse just as non-numeric or out-of-range
  // text does, and each gives Default. A stored "0" parses and is returned as 0.
  const int32_t v = AttrText(Name, QString()).toInt(&ok);
  return ok ? v : Default;
}

void TOxProjeData::SetAttr(const QString& Name, const QString& Value) { SetPairValue(Name, Value, Attributes); }

void TOxProjeData::SetAttrInt(const QString& Name, int32_t Value) { SetAttr(Name, QString::number(Value)); }

// ---------------------------------------------------------------------------
// What the plans read of the project
// ---------------------------------------------------------------------------

long double TOxProjeData::LengthScale() const { return ProgramSettings::Global().LengthScale; }

bool TOxProjeData::PlanOption(TPlanOption Option) const
{
  switch (Option) {
  case poInsideDimensions: return InnerDimensioning != 0;
  case poRealSizes: return RealDimensions != 0;
  case poShowArchitecturalSizes: return ShowPlanDimensions != 0;
  case poShowUnitBoundary: return ShowUnitBorder != 0;
  case poFrameUnits:
  case poFrameOutlines:
  case poShowAreaVolume: return false;
  }
  return false;
}

// A null Pipe casts to null, as does a network that does not implement IPlanNetwork, so callers
// must check.
IPlanNetwork* TOxProjeData::Network() const { return dynamic_cast<IPlanNetwork*>(Pipe); }

int32_t TOxProjeData::FutureStoreyCount() const { return VaziyetValue; }

double TOxProjeData::DesignRiserLossLimit() const
{
  // Limits the setting to 0.1 through 1.0: 0.05 gives 0.1, 0.5 stays, 3 gives 1.0.
  const double v = ProgramSettings::Global().RiserDesignLimit;
  return v >= 0.1 ? std::min(v, 1.0) : 0.1; // a NaN read from a file counts as too small
}

int32_t TOxProjeData::DesignSmallestRiserSize() const
{
  return std::clamp<int32_t>(ProgramSettings::Global().MinRiserDiameterIndex, 1, 2);
}

int32_t TOxProjeData::DesignLargestSize() const
{
  // The floor of 4 lies above the 2 that DesignSmallestRiserSize can reach, so the largest size
  // always exceeds the smallest.
  return std::clamp<int32_t>(ProgramSettings::Global().MaxRiserDiameterIndex, 4, 8);
}

std::vector<IPlanRegion*> TOxProjeData::DuplexPairingOf(const IPlanRegion* Region) const
{
  // Walks backwards so that the latest pairing wins when a region is in several. Empty region
  // slots are left out, and a region without a pairing gives an empty list.
  for (auto it = Dublexes.rbegin(); it != Dublexes.rend(); ++it)
    if ((*it)->HasRegion(Region)) {
      std::vector<IPlanRegion*> out;
      for (IPlanRegion* r : {(*it)->Region1, (*it)->Region2, (*it)->Region3})
        if (r)
          out.push_back(r);
      return out;
    }
  return {};
}
