#pragma once
// The data half of the project: everything the engineer types into the
// project dialog, the approval attributes that travel with the file, the
// display and calculation options, the page settings, the storeys with their
// plans, the duplex pairings, the sheet adjustments, the site-plan and plan
// figures and the installation network; and the values derived from them
// (storey names and elevations, duplexes, unit counts, areas, pressures).
//
// Ownership: the project owns its storeys (and through them the plans), the
// network, the plan figures, the site-plan figures, the duplexes and the
// delta values. The drawing Cad only lists plans, network and figures that
// are on screen; the project takes a figure out of Cad's list before it
// frees it. Sources:
//   TOxProjeData.cpp        structure, reset, attributes
//   TOxProjeDataKats.cpp    storey order, elevations, duplexes, landings, lookups
//   TOxProjeDataValues.cpp  texts, codes, counts, areas, pressures, settings changes

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "cad/figures/TFigure.h"
#include "cad/foundation/VRTypes.h"
#include "model/plan/IPlanProject.h"
#include "project/TKatInfo.h"
#include "project/TOxDeltaValues.h"

class TLayer;
class TMetafile;
class TVRDrawing;
class INetwork;
class IPlan;
class IPlanRegion;
class IValve;

/// Owned figures of the project (plan figures, site-plan figures).
using TProjectFigureList = std::vector<std::unique_ptr<TFigure>>;

/// The project's data.
class TOxProjeData : public IPlanProject {
public:
  /// Constructs and calls CreateParts.
  TOxProjeData();
  /// Calls FreeParts.
  virtual ~TOxProjeData();
  TOxProjeData(const TOxProjeData&) = delete;
  TOxProjeData& operator=(const TOxProjeData&) = delete;

  // --- What the plans read of the project (IPlanProject) ---
  /// The program's length scale setting.
  long double LengthScale() const override;
  /// The project's display options by name.
  bool PlanOption(TPlanOption Option) const override;
  /// The network, when it serves the plans.
  IPlanNetwork* Network() const override;
  bool IsDetachedHouse() const override { return Mustakil != 0; }
  int32_t ConsumptionColumn() const override { return ConsumptionType; }
  double UnitDesignFlow() const override { return UnitFlow; }
  bool IsAdditionProject() const override { return AdditionProject != 0; }
  bool AutomaticLineAnalysis() const override { return AutoLineAnalysis != 0; }
  bool InnerLimitDifferenceOnly() const override { return InnerLimitDifference != 0; }
  /// The storeys to be added later (VaziyetValue).
  int32_t FutureStoreyCount() const override;
  int32_t StairwellDoorUnitCount(IPlanRegion* Landing) const override { return StairwellUnitCount(Landing); }
  /// NormalizeLandingNumbers.
  void RenumberAllLandings() override { NormalizeLandingNumbers(); }
  /// The last pairing that holds the region (DublexOfRegion serves the first).
  std::vector<IPlanRegion*> DuplexPairingOf(const IPlanRegion* Region) const override;
  /// The design settings of the project's options, brought into their ranges.
  double DesignRiserLossLimit() const override;
  int32_t DesignSmallestRiserSize() const override;
  int32_t DesignLargestSize() const override;
  int32_t ProjectKind() const override { return ProjectType; }
  bool QuakeExemptByPermit(int32_t& PermitDay) const override
  {
    PermitDay = RuhsatTarihi;
    return NoQuakeSystemByPermit != 0;
  }
  bool QuakeExemptByTechnique() const override { return NoQuakeSystemByTechnique != 0; }

  // ==========================================================================
  // Virtual operations, in slot order
  // ==========================================================================

  /// Lists, one ground storey with its plan, the network, the delta values; then Reset.
  virtual void CreateParts();
  /// Frees duplexes, storeys with their plans, plan figures, site-plan figures, network and delta values.
  virtual void FreeParts();
  /// Frees the network and creates a new empty one.
  virtual void RecreatePipe();
  /// FreeParts, then CreateParts.
  virtual void Recreate();
  /// Assigns the reset values of every field.
  virtual void Reset();
  /// Fires OnChange when it is assigned.
  virtual void Changed();
  /// The company XML of the project; empty in the data half.
  virtual QString BuildProjectXml();

  // ==========================================================================
  // Construction and structure
  // ==========================================================================

  /// The storey lists with one ground storey of the default height and a new plan.
  void CreateKats();
  /// Frees every storey and its plan; empties the lists and the storey pointers.
  void ClearKats();
  /// Takes each plan figure out of Cad's list, frees it, empties the list.
  void ClearPlanFigures();
  /// Frees the site-plan figures.
  void ClearVaziyetFigures();
  /// Frees every duplex.
  void ClearDublexes();
  /// Frees the network and creates a new one pointing back to the project.
  void CreatePipe();
  /// Frees the network.
  void FreePipe();
  /// Rebuilds Kats and the storey numbers.
  void OrderKats();
  /// Clears the delta values.
  void ClearDeltaValues();

  /// Adds a storey of Kind (with a new plan) to its list and reorders the
  /// storeys. There is one ground storey, mezzanine and roof at most: asking
  /// for a second one answers nullptr and changes nothing.
  TKatInfo* AddKat(uint8_t Kind, int32_t Height);
  /// Deletes a storey other than the ground storey with its plan; nothing
  /// keeps pointing at it or at its plan's regions afterwards (the duplexes
  /// are dropped; callers rebuild them with UpdateDublex). False when the
  /// storey is not the project's or is the ground storey.
  bool DeleteKat(TKatInfo* Kat);
  /// Makes Kat the active storey and its plan the active plan (nullptr: none).
  void SetActiveKat(TKatInfo* Kat);

  /// The network's figure (owned), nullptr without a network.
  TFigure* PipeFigure() const { return fPipeFigure.get(); }
  /// Adds a plan figure (owned).
  TFigure* AddPlanFigure(std::unique_ptr<TFigure> Figure);
  /// Adds a site-plan figure (owned).
  TFigure* AddVaziyetFigure(std::unique_ptr<TFigure> Figure);

  // ==========================================================================
  // Lookup (z and heights in drawing units)
  // ==========================================================================

  /// First storey with BottomLevel < z <= TopLevel, or nullptr.
  TKatInfo* KatAtElevation(double Z) const;
  /// Plan of the first storey with BottomLevel <= z < TopLevel; with the
  /// flag a z below the first storey gives the first storey's plan.
  IPlan* NetAtElevation(bool LowestForBelow, double Z) const override;
  /// The program-wide override when set, else the plan with that identifier.
  IPlan* NetById(int32_t Id) const override;
  /// Every storey's plan in storey order.
  std::vector<IPlan*> ProjectPlans() const override;
  /// The plan's storey exists and is shown in the project.
  bool IsPlanShown(const IPlan* Net) const override;
  /// An addition project with the live-line flag set.
  bool StartsFromLiveLine() const override { return AdditionProject != 0 && AdditionEnabled != 0; }
  /// Index in Kats of the storey owning the plan, -1 when none.
  int32_t KatIndexOfNet(const IPlan* Net) const;
  /// The storey owning the plan; otherwise the plan's own storey link.
  TKatInfo* KatOfNet(IPlan* Net) const;
  /// Index of ActiveKat in Kats, -1 when none.
  int32_t ActiveKatIndex() const;
  /// The storey's top and bottom in drawing units (the ground's top is the
  /// mezzanine's bottom when one exists); false for an invalid index.
  bool GetKatBand(int32_t Index, double& Top, double& Bottom) const;
  /// z minus the bottom of the first storey whose band holds z; 0 when none.
  double HeightAboveKatBottom(double Z) const;
  /// h plus the bottom of the first storey whose band holds z; 0 when none.
  double AbsoluteLevel(double H, double Z) const;
  /// False when a storey whose plan band holds the point's z has a room at
  /// the point that is neither a garden nor a room with a balcony wall.
  bool IsOutdoorPoint(const TDoublePoint& P) const;
  /// The first duplex that has the region, or nullptr.
  TDublex* DublexOfRegion(const IPlanRegion* Region) const;
  bool IsDublexRegion(const IPlanRegion* Region) const;
  /// The same region, or one duplex holds both.
  bool InSameDublex(const IPlanRegion* A, const IPlanRegion* B) const;

  // ==========================================================================
  // Texts, codes and counts
  // ==========================================================================

  QString RegionName() const;
  int32_t AbsoluteTypeCode() const;
  QString AbsoluteTypeText() const;
  int32_t TypeCode() const;
  QString TypeText() const;
  static int32_t UnitProjectTypeCode(int32_t T, bool Modified);
  static QString UnitProjectTypeText(int32_t T, bool Modified);
  static QString IgabisPrefix(const QString& Number);
  QString KatSayisiText() const;
  QString FloorSummaryText() const;
  /// Building area in m².
  int32_t TotalArea() const;
  /// Living area in m².
  int32_t TotalLivingArea() const;
  double ProjectArea() const;
  double ProjectCapacity() const;
  double BoxCapacity() const;
  int32_t DaireCount() const;
  int32_t DukkanCount() const;
  int32_t ServicePressure() const;
  int32_t UsagePressure() const;
  int32_t FlatCount() const;
  int32_t ShopCount() const;
  int32_t ProspectiveFlatCount() const;
  int32_t ProspectiveShopCount() const;
  int32_t BoilerRoomCount() const;
  int32_t FlatsFromUnitTexts() const;
  int32_t ShopsFromUnitTexts() const;
  QString CombinedValveUnitsText(IPlan* Net, IValve* Valve) const;
  double UnitFlowLimit() const;
  int32_t StairwellUnitCount(IPlanRegion* Landing) const;

  // ==========================================================================
  // Changes
  // ==========================================================================

  void UpdateKatElevations();
  /// True when any storey's duplex mark changed.
  bool UpdateDublex() override;
  void UpdatePrintGroups();
  void NormalizeLandingNumbers();
  void SwapLandingNumbers(int32_t A, int32_t B, IPlan* Net) override;
  void RememberSettings();
  void UpdateConsumptionType();
  void ApplySettingsChanges();
  void UpdateMetersModification();
  void ApplyWallThicknesses();
  void SetSupplyPressure(int32_t P);
  void RefreshProjeXml();

  // ==========================================================================
  // Attributes (values are text; names compare without case)
  // ==========================================================================

  /// The value stored under Name, trimmed; Default when absent.
  QString AttrText(const QString& Name, const QString& Default) const;
  /// The value as an integer; Default when absent or not a number.
  int32_t AttrInt(const QString& Name, int32_t Default) const;
  void SetAttr(const QString& Name, const QString& Value);
  void SetAttrInt(const QString& Name, int32_t Value);

  int32_t LokalId() const { return AttrInt(QStringLiteral("prjLokalId"), 0); }
  void SetLokalId(int32_t V) { SetAttrInt(QStringLiteral("prjLokalId"), V); }
  bool OnayImzaValid() const { return AttrText(QStringLiteral("prjOimza"), QString()) == QLatin1String("1"); }
  void SetOnayImzaValid(bool V) { SetAttr(QStringLiteral("prjOimza"), V ? QStringLiteral("1") : QStringLiteral("0")); }
  int32_t OnayDate() const { return AttrInt(QStringLiteral("prjOnayDate"), 0); }
  void SetOnayDate(int32_t V) { SetAttrInt(QStringLiteral("prjOnayDate"), V); }
  QString OnayFirma1() const { return AttrText(QStringLiteral("prjOnayFirma1"), QString()); }
  QString OnayFirma2() const { return AttrText(QStringLiteral("prjOnayFirma2"), QString()); }
  QString OnayKod() const { return AttrText(QStringLiteral("prjOnayKod"), QString()); }
  void SetOnayKod(const QString& V) { SetAttr(QStringLiteral("prjOnayKod"), V); }
  QString ABYSNo() const { return AttrText(QStringLiteral("prjABYSNo"), QString()); }
  void SetABYSNo(const QString& V) { SetAttr(QStringLiteral("prjABYSNo"), V); }
  QString OnayMuh() const { return AttrText(QStringLiteral("prjOnayMuh"), QString()); }
  void SetOnayMuh(const QString& V) { SetAttr(QStringLiteral("prjOnayMuh"), V); }
  QString OnayMuhNo() const { return AttrText(QStringLiteral("prjOnayMuhNo"), QString()); }
  void SetOnayMuhNo(const QString& V) { SetAttr(QStringLiteral("prjOnayMuhNo"), V); }
  QString OnayNot() const { return AttrText(QStringLiteral("prjOnayNot"), QString()); }
  void SetOnayNot(const QString& V) { SetAttr(QStringLiteral("prjOnayNot"), V); }
  int32_t ReportRes() const { return AttrInt(QStringLiteral("prjReportRes"), 2); }
  void SetReportRes(int32_t V) { SetAttrInt(QStringLiteral("prjReportRes"), V); }
  QString SiraKod() const { return AttrText(QStringLiteral("prjSiraKod"), QString()); }
  void SetSiraKod(const QString& V) { SetAttr(QStringLiteral("prjSiraKod"), V); }
  /// 0 open, 1 sent for approval, 2 approved, 3 rejected.
  int32_t Status() const { return AttrInt(QStringLiteral("prjStatus"), 0); }
  void SetStatus(int32_t V) { SetAttrInt(QStringLiteral("prjStatus"), V); }
  int32_t TadilatNo() const { return AttrInt(QStringLiteral("prjTadilatNo"), 0); }
  void SetTadilatNo(int32_t V) { SetAttrInt(QStringLiteral("prjTadilatNo"), V); }
  int32_t UseFax() const { return AttrInt(QStringLiteral("prjUseFax"), 0); }
  void SetUseFax(int32_t V) { SetAttrInt(QStringLiteral("prjUseFax"), V); }
  bool SigortaFlag() const { return AttrInt(QStringLiteral("prjSigortaFlag"), 0) != 0; }
  void SetSigortaFlag(bool V) { SetAttrInt(QStringLiteral("prjSigortaFlag"), V ? 1 : 0); }

  // ==========================================================================
  // Data: identification, address and people
  // ==========================================================================

  QString ProjeAdi, TesisatNo, IgabisNo, BinaNo;
  QString Ilce, Mahalle, Cadde, Sokak, KapiNo, Belediye, SiteAdi, AdaPaftaParsel;
  int32_t BolgeNo = 0, SeflikNo = 0, SeflikGrpNo = 0;
  QString SeflikGrpKod, SeflikGrpAd;
  QString KolonUsta, KolonUstaNo, Yapan, Cizen, MuhendisKodu, MuhendisSicilNo;
  int32_t DesignerIndex = 0;
  QString DesignerKey;
  QString ProjeTakipNo, AnaProjeKodu, SmmOnayKodu;
  int32_t RegionCode = 0;
  double Latitude = 0, Longitude = 0;

  // Dates: day numbers (ProjeTarihi, RuhsatTarihi) and compact dates yyyymmdd.
  int32_t ProjeTarihi = 0, SozlesmeTarihi = 0, IsBaslamaTarihi = 0, IsBitisTarihi = 0, RuhsatTarihi = 0;

  // Project kind, heating and building technique.
  uint8_t ProjectType = 0, AdditionProject = 0, AdditionEnabled = 0, HeatingType = 0, HasBoiler = 0;
  uint8_t ConsumptionType = 0;
  double UnitFlow = 0;
  uint8_t Mustakil = 0;
  int32_t FrontGroundLevel = 0, BackGroundLevel = 0;
  int32_t InnerWallThickness = 0, OuterWallThickness = 0, UnitWallThickness = 0;
  uint8_t NoQuakeSystemByPermit = 0;
  QString RuhsatNo;
  uint8_t NoQuakeSystemByTechnique = 0;
  QString TechniqueReason;
  /// 0 21 mbar, 1 300 mbar, 255 not chosen.
  uint8_t MainProjectBoxPressure = 0;
  QString ProjeAciklama, TadilatAciklama;
  QString SummaryCapacityText, SummaryAreaText, DaireCountText, DukkanCountText;

  // Firm data.
  QString FirmaKodu, Unvan, Adres, Telefon, MobilTel, VDairesi, VNo, Smm;
  std::unique_ptr<TMetafile> FirmLogo;
  int32_t FirmaSeriNo = 0, FirmaSeriNo2 = 0;

  // Approval, signatures and file identity.
  T2DStringArr Attributes;
  QString AuthorSignature;
  uint8_t AuthorSignatureValid = 0;
  TStringArray AuthorSignerInfo;
  QString ApprovalSignature;
  uint8_t ApprovalSignatureValid = 0;
  TStringArray ApprovalSignerInfo;
  int32_t ProjeVersiyon = 0;
  QString SavedFileHex;
  QString ProjeXml;
  /// The heating type the gas company's building query reported: 0
  /// individual, 1 central; AbysNotQueried until a query answered.
  int32_t AbysHeatingType = AbysNotQueried;
  static constexpr int32_t AbysNotQueried = -1;
  QString KeptText;
  double KeptValue1 = 0, KeptValue2 = 0;
  uint8_t KeptByte1 = 0, KeptByte2 = 0;

  // Summary texts.
  QString ServicePressureText, UsagePressureText, KutuTip, MeterListText1, MeterListText2, FloorCode;
  QString UnitCountsText, KazanBBS, TypeSummaryText, UnitListText, BirimEncode, TitleText;

  // Display and calculation options.
  uint8_t ShowUnitBorder = 0, ShowBuildingBorder = 0, ShowPlanDimensions = 0, InnerDimensioning = 0;
  uint8_t RealDimensions = 0, AutoLineAnalysis = 0, SolidFillInPrint = 0, ShowPlanHeights = 0, IsoHeights = 0;
  int32_t PlanScaleIndex = 0;
  uint8_t ArrowsSouthWest = 0;
  double UnitCircleDiameter = 0, LineThickness = 0;
  uint8_t IsoDashCrossings = 0, Iso30Degrees = 0, ShowCalorificValues = 0, ReverseMetersReversed = 0;
  uint8_t ShowSideBuildingLine = 0, SameNumberForEqualLines = 0, InnerLimitDifference = 0;
  uint8_t UnitLevelWindow = 0, PlanVerticalLabels = 0;

  // Page settings.
  TPageLayout PageLayout = plA0;
  double PageWidth = 0, PageHeight = 0;
  uint8_t PageOrient = 0, RulerVisible = 0, DetailWindowVisible = 0;
  double PlanSheetScale = 0, SitePlanScale = 0;
  int32_t PrintLength = 0, PrintWidth = 0;

  // Structure. Kats and the kind lists point at storeys owned by the project.
  std::vector<TKatInfo*> Kats;
  std::vector<TKatInfo*> Basements;
  std::vector<TKatInfo*> NormalKats;
  TKatInfo* ZeminKat = nullptr;
  TKatInfo* AsmaKat = nullptr;
  TKatInfo* CatiKat = nullptr;
  TKatInfo* ActiveKat = nullptr;
  IPlan* ActiveNet = nullptr;
  std::vector<std::unique_ptr<TDublex>> Dublexes;
  TProjectFigureList PlanFigures;
  TProjectFigureList VaziyetFigures;
  int32_t VaziyetValue = 0;
  /// The network (the interface of PipeFigure), nullptr without one.
  INetwork* Pipe = nullptr;
  std::unique_ptr<TOxDeltaValues> DeltaValues;
  /// The drawing that lists plans, network and figures on screen (not owned).
  TVRDrawing* Cad = nullptr;
  uint8_t FromFile = 0;
  std::function<void(TOxProjeData* Sender)> OnChange;

  // Values remembered before the project dialog opens.
  uint8_t OldConsumptionType = 0;
  uint8_t OldAdditionProject = 0;
  QString OldTesisatNo, OldKolonUsta, OldKolonUstaNo;

protected:
  /// A new plan figure through the figure factory ("TNet") bound to Kat and
  /// the project; nullptr when no plan class is registered.
  std::unique_ptr<TFigure> NewPlanFor(TKatInfo* Kat);
  /// Frees the network and makes a new one on Layer (nullptr: none) through
  /// the figure factory, pointing back to the project; false when no network
  /// class is registered.
  bool MakePipe(TLayer* Layer);
  /// Frees the network and takes Figure as the new one when it is a network
  /// (pointing it back to the project); false, with no network, otherwise.
  bool AdoptPipe(std::unique_ptr<TFigure> Figure);
  /// Files a storey read from a file into its list; false (the storey is
  /// dropped) for a kind outside 0-4 or a second ground storey, mezzanine or roof.
  bool FileKat(std::unique_ptr<TKatInfo> Kat);
  /// Takes a figure out of Cad's list when it is listed there.
  void UnlistFromCad(TFigure* Figure);
  /// Frees a storey's plan after taking it out of Cad's list.
  void FreeKatPlan(TKatInfo* Kat);

private:
  /// Flats and shops by the valves' unit-count rule; OnlyProspective counts
  /// only prospective consumption valves.
  std::pair<int32_t, int32_t> CountUnits(bool OnlyProspective) const;
  /// The distinct words of every storey's unit text.
  QStringList UnitTextWords() const;
  /// The running area sum of TotalArea and TotalLivingArea.
  int32_t SumArea(bool Living) const;
  /// One landing of the stairwell walk on the storey at Index, or nullptr.
  IPlanRegion* StairwellLandingOn(int32_t Index, IPlanRegion* Previous, int32_t Number) const;

  std::vector<std::unique_ptr<TKatInfo>> fStoreys;
  std::unique_ptr<TFigure> fPipeFigure;
};
