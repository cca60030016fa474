#pragma once
// The parts on a pipe segment other than appliances: line valves, the service
// box, gas meters, the two regulators, the four small fittings and the line
// label. This build holds their data and their record blocks (every version
// gate and default), the constructor effects the network relies on and the
// answers of the project's part interfaces; drawing, labels' texts, wall
// placement and checks come with their own work.

#include <QString>
#include <cstdint>
#include <vector>

#include "model/devices/TPipePart.h"
#include "project/IPipeParts.h"

/// Reads a NUL-terminated part text; EStreamError when the data ends first.
QString ReadPartText(TStream& S);
/// A small-fitting creator: a part of class T on the segment.
template <class T>
std::unique_ptr<TPipePart> NewOnPath(TPipe& Net, TPipePath* Path, TPipeKnot*)
{
  return std::make_unique<T>(&Net, Path);
}

/// A line valve.
class TVane : public TPipePart, public IValve {
public:
  /// The version of the valve's own block.
  static constexpr uint8_t BlockVersion = 20;
  /// A valve of AKind; its nominal size is the segment's.
  TVane(TPipe* ANet, TPipePath* APath, uint8_t AKind = 0);
  QString ClassName() const override { return QStringLiteral("TVane"); }

  // What the calculation pass reads and writes of a valve (kinds, loads,
  // unit counts and its marks) shares one cache line after the part's own
  // members; the rest follows.
  uint8_t Kind = 0;
  uint8_t UnitKindValue = 0;
  uint8_t DN = 0;
  bool ArithmeticLoad = false;
  // Marks of the calculation pass (not stored).
  bool HasConsumptionVaneBelow = false;
  bool OnParallelBranch = false;
  bool IsBuildingMainVane = false;
  double Load = 0;
  double ExtraFlow = 0;
  int32_t UnitCount = 1;
  int32_t SideUnitCount = 4;
  int32_t DomesticFlats = 4;
  int32_t DomesticShops = 0;
  int32_t ExtraShops = 0;
  double Size = 0;
  double Height = 0;
  bool Flanged = false;
  bool WithSolenoid = false;
  QString SideInstallationNo;
  QString UnitNumber = QStringLiteral("0");
  QString SubscriberText;
  double ExtraLoss = 0;
  bool DrawAsS = false;
  bool Future = false;
  QString UnitTextCache;
  double Velocity = 0;
  uint8_t SolenoidPurpose = 0;
  int32_t SolenoidBrand = 0;
  bool SafetyKKV = false;
  bool ActsAsMain = false;
  bool Union = false;

  void SaveToStream(TStream& Stream, bool WithCommon) override;
  void LoadFromStream(TStream& Stream) override;
  bool IsDevice() const override { return false; }
  int32_t VaneKind() const override { return Kind; }
  std::unique_ptr<TPipePart> CloneToPipe(TPipe& Target) override;

  uint8_t ValveKind() const override { return Kind; }
  uint8_t UnitKind() const override { return UnitKindValue; }
  int32_t MultiFlatCount() const override { return UnitKindValue == 5 ? UnitCount : 0; }
  int32_t MultiShopCount() const override { return UnitKindValue == 6 ? UnitCount : 0; }
  int32_t DomesticFlatCount() const override { return DomesticFlats; }
  int32_t DomesticShopCount() const override { return DomesticShops; }
  int32_t ExtraShopCount() const override { return ExtraShops; }
  bool Prospective() const override { return Future; }
  double UnitFlow() const override { return Load; }
  void SetUnitFlow(double Flow) override { Load = Flow; }
  /// The unit text as last composed.
  QString GetUnitText() override { return UnitTextCache; }
  TDoublePoint KnotPoint() const override;

  // Kind and unit-kind tests.
  /// Consumption valve of a shop (heating or commercial use) or of several shops.
  bool IsShopValve() const { return Kind == 1 && (UnitKindValue == 1 || UnitKindValue == 2 || UnitKindValue == 6); }
  /// Consumption valve of a flat, a basement flat or several flats.
  bool IsDwellingValve() const { return Kind == 1 && (UnitKindValue == 0 || UnitKindValue == 4 || UnitKindValue == 5); }
  /// Serves a shop in commercial use (whatever the valve kind).
  bool IsCommercialShop() const { return UnitKindValue == 2; }
  bool IsFlatValve() const { return Kind == 1 && (UnitKindValue == 0 || UnitKindValue == 4); }
  bool IsShopUnitValve() const { return Kind == 1 && (UnitKindValue == 1 || UnitKindValue == 2); }
  bool IsSingleUnitValve() const { return IsShopUnitValve() || IsFlatValve(); }
  bool IsBoilerRoomValve() const { return Kind == 1 && UnitKindValue == 3; }
  /// A commercial shop, a boiler room, or a segment that feeds a boiler.
  bool IsNonDomesticLoad() const;
  bool IsNonDomesticOrArithmetic() const { return IsNonDomesticLoad() || ArithmeticLoad; }
  /// Unit number "888", "999", "8888" or "9999".
  bool HasSpecialUnitNumber() const;
};

/// The service box, standing at the network's start knot.
class TSBox : public TPipePart, public IServiceBox {
public:
  TSBox(TPipe* ANet, uint8_t AModel, TPipeKnot* AStartKnot);
  QString ClassName() const override { return QStringLiteral("TSBox"); }

  uint8_t Model = 0;
  double Distance = 20.0;
  double Top = 0;
  double Bottom = 0;
  uint8_t Outlet = 2;
  int32_t Pressure = 21;
  bool RiserModification = false;
  uint8_t PipeSize = 3;

  /// 5 for model 1, 3 for model 2 and codes 5 and above, 2 otherwise.
  uint8_t DefaultPipeSize() const;
  TPipeKnot* GetKnot() const override { return StartKnot; }
  void SaveToStream(TStream& Stream, bool WithCommon) override;
  void LoadFromStream(TStream& Stream) override;
  std::unique_ptr<TPipePart> CloneToPipe(TPipe& Target) override;
  int32_t BoxPressure() const override { return Pressure; }
  QString GetModelName() override;

  // Placement (computed by UpdatePosition, not stored).
  TDoublePoint KnotCopy;
  TDoublePoint OutletPoint;
  /// A and B on the wall side, C beside B and D beside A on the far side.
  TDoublePoint CornerA, CornerB, CornerC, CornerD;
  TDoublePoint SideMiddle, FrontMiddle, WallMiddle;

  /// Models 2 and 5 stand off the wall in a cabinet.
  bool IsCabinet() const { return Model == 2 || Model == 5; }
  /// Lays the box out against its wall (or square around the start knot
  /// without one) and moves the start knot to the box's outlet.
  void UpdatePosition() override;
  void UpdateDrawnPosition() override { UpdatePosition(); }
  /// A, B, C, D.
  TDoublePointArr GetCorners() override;
  /// Empty for cabinets; "Yandan Ç." for side outlets, "Alttan Ç." for bottom outlets.
  QString GetOutletText() override;
  /// The riser stub from the box's outlet to the start knot, in its short or long form.
  TDoublePointArr GetConnectionPoints(bool ShortForm) const;
  /// The stub as the plan shows it: the long form, the short one for outlets 1 and 2.
  TDoublePointArr GetConnectionPoints() override;
};

/// A gas meter: joins its input knot and an output knot of its own.
class TCounter : public TPipePart, public IMeter {
public:
  /// A meter on the segment with its fixed output knot 3 units left of the
  /// input knot (MakeOutput false: the record gives the output knot).
  TCounter(TPipe* ANet, TPipePath* APath, uint8_t ASizeIndex, bool ARotary, bool MakeOutput = true);
  QString ClassName() const override { return QStringLiteral("TCounter"); }

  // What the calculation pass reads of a meter shares one cache line after
  // the part's own members.
  uint8_t SizeIndex = 0;
  bool NewOutput = false;
  bool CopperInUnit = false;
  bool UnitArithmetic = false;
  TPipeKnot* OutputKnot = nullptr;
  /// The segment of the consumption valve that feeds the meter, set by the
  /// numbering (not owned, not stored).
  TPipePath* FeedVanePath = nullptr;
  int32_t SameAsNumber = 0;
  QString SameAsText;
  bool Rotary = false;
  QString SubscriberNo;
  QString CustomerName;
  QString SubscriberId;
  bool WeldedInUnit = false;
  QString Installer;
  bool Modification = false;
  bool Turbine = false;
  QString InstallerNo;
  int32_t GdfSubscriberType = -1;
  /// The installation behind the meter is shown in the isometric scheme.
  bool InnerShown = true;

  TPipeKnot* OutKnot() const override { return OutputKnot; }
  void ForgetKnot(const TPipeKnot* Knot) override;
  void SaveToStream(TStream& Stream, bool WithCommon) override;
  void LoadFromStream(TStream& Stream) override;
  std::unique_ptr<TPipePart> CloneToPipe(TPipe& Target) override;

  int32_t GetUnitCategory() override { return 0; }
  QString SubscriberName() override { return CustomerName; }
  int32_t SubscriberTypeCode() override { return -1; }
  QString SubscriberTypeText() override { return QString(); }
  int32_t GdfSubscriberTypeCode() override { return GdfSubscriberType; }
  QString GetUnitIdentity() override { return SubscriberId; }
  QString GetUnitNumber() override;
  QString GetShopUnitNumber() override { return GetUnitNumber(); }
  /// "G4" ... "G250".
  QString GetSizeName() override;
  double PathFlow() override { return 0; }
  double GetFlow() override { return 0; }
  /// The usable area (m²) of the meter's unit with its duplex partner,
  /// rounded, at most 9999; 100 without a unit.
  double GetUnitArea() override;
  /// The built area (m²) of the meter's unit, rounded, at most 9999; 100 without a unit.
  double GetGrossArea() override;
  int32_t UsageTypeCode() override { return 0; }
  QString UsageTypeText() override { return QString(); }
  QString FitterName() override { return Installer; }
  QString FitterNumber() override { return InstallerNo; }
  bool Welded() override { return WeldedInUnit; }
  bool Modified() override { return Modification; }
  std::vector<IAppliance*> Appliances() override { return {}; }
  void GetExtraDevices(QStringList&) override {}
  int32_t PathPressure() const override;
  QString GetUnitTextWithUse() override { return QString(); }
  QString GetUnitCode() override { return QString(); }
  /// The consumption valve of the segment that feeds the meter (its own
  /// segment before the network has been numbered).
  IValve* ConsumptionValve() override;
  /// Takes the gas company's subscriber data; the type is the program's code.
  void SetSubscriber(const QString& Number, const QString& Name, int32_t TypeCode,
                     const QString& IdentityNumber) override;

  // --- What the sheets and the network's checks ask ------------------------------
  /// The consumption valve (kind 1) on the downstream knot of FeedVanePath; nullptr without one.
  TVane* GetConsumptionVane() const;
  /// The unit text of that valve; empty without one.
  QString GetUnitText() override;
  QString SubscriberNumber() override { return SubscriberNo; }
  /// The first segment leaving the output knot; nullptr without one.
  TPipePath* GetOutletPath() const;
  /// The appliances on the outlet segment and every segment below it, in list order.
  std::vector<IAppliance*> FedAppliances() override;
  /// A boiler stands behind the meter.
  bool FeedsBoiler() override;
  /// The duplex area (m²) of the meter's unit; -1 without a unit.
  double UnitRegionArea() override;
  /// A commercial shop's meter, or one whose outlet line feeds a boiler or
  /// carries more than the project's domestic flow limit.
  bool IsNonDomestic();
  /// Every appliance behind Segment (the outlet segment when nullptr) stands in one room.
  bool AllAppliancesInOneRoom(const TPipePath* Segment = nullptr);
  /// The outlet segment runs without a branching to a last segment that carries an appliance.
  bool FeedsOneApplianceOnly() const;
  /// Up from Part's segment: a filter before a branching, the network's start or,
  /// with StopAtValve, a segment that carries a valve.
  static bool HasFilterUpstream(const TPipePart& Part, bool StopAtValve);
  /// The unit the meter serves: the one its line enters, else the unit it
  /// stands in unless that is a common area; nullptr for none.
  IPlanRegion* GetServedUnit();
  /// Posts the meter's placement findings to the check report (1600, 1601).
  /// False, with Message set, when the meter stands on no plan.
  bool CheckPlacement(QString& Message);
};

/// The one-knot regulator of older projects.
class TRegulator : public TPipePart, public IRegulator {
public:
  TRegulator(TPipe* ANet, TPipePath* APath);
  QString ClassName() const override { return QStringLiteral("TRegulator"); }
  QString Brand = QStringLiteral("MADAS");
  int32_t Pressure = 21;
  bool IsDevice() const override { return false; }
  void SaveToStream(TStream& Stream, bool WithCommon) override;
  void LoadFromStream(TStream& Stream) override;
  int32_t OutletPressure() const override { return Pressure; }
};

/// The line regulator: joins its input knot and an output knot of its own.
class TRegulatorX : public TPipePart, public IRegulator {
public:
  static constexpr uint8_t BlockVersion = 4;
  /// A regulator with its fixed output knot 9 units on (MakeOutput false:
  /// the record gives the output knot).
  TRegulatorX(TPipe* ANet, TPipePath* APath, bool MakeOutput = true);
  QString ClassName() const override { return QStringLiteral("TRegulatorX"); }
  QString Brand = QStringLiteral("MADAS");
  int32_t Pressure = 21;
  TPipeKnot* OutputKnot = nullptr;
  bool WithFilter = false;
  double MaxFlow = 0;
  bool ShutOff = true;
  uint8_t InletSize = 2;
  uint8_t OutletSize = 2;

  bool IsDevice() const override { return false; }
  TPipeKnot* OutKnot() const override { return OutputKnot; }
  void ForgetKnot(const TPipeKnot* Knot) override;
  void SaveToStream(TStream& Stream, bool WithCommon) override;
  void LoadFromStream(TStream& Stream) override;
  int32_t OutletPressure() const override { return Pressure; }
  /// The valve after the regulator: on the single continuations from the
  /// output knot, on the same line, within 1000 mm and past no other part.
  TVane* GetOutletValve() const;
  bool HasOutletValve() const { return GetOutletValve() != nullptr; }
  /// The regulator's segment carries a main shut-off valve, an older
  /// regulator or a safety valve; or carries a filter and the segment feeding it does.
  bool HasMainOrSafetyValveBefore() const;
};

/// The small fittings: one note label and one byte after the common record.
class TSmallFitting : public TPipePart {
public:
  TSmallFitting(TPipe* ANet, TPipePath* APath);
  bool IsDevice() const override { return false; }
  void SaveToStream(TStream& Stream, bool WithCommon) override;
  void LoadFromStream(TStream& Stream) override;
  void GetLabelPoint(int32_t, int32_t, TDoublePoint& P) override { GetSideLabelPoint(P); }
};

/// An insulating joint.
class TIzoFlans : public TSmallFitting {
public:
  using TSmallFitting::TSmallFitting;
  QString ClassName() const override { return QStringLiteral("TIzoFlans"); }
  std::unique_ptr<TPipePart> CloneToPipe(TPipe& Target) override;
};

/// A compensator.
class TKompans : public TSmallFitting {
public:
  using TSmallFitting::TSmallFitting;
  QString ClassName() const override { return QStringLiteral("TKompans"); }
  std::unique_ptr<TPipePart> CloneToPipe(TPipe& Target) override;
};

/// A gas filter.
class TFiltre : public TSmallFitting {
public:
  using TSmallFitting::TSmallFitting;
  QString ClassName() const override { return QStringLiteral("TFiltre"); }
  std::unique_ptr<TPipePart> CloneToPipe(TPipe& Target) override;
};

/// An earthing.
class TToprak : public TSmallFitting {
public:
  TToprak(TPipe* ANet, TPipePath* APath);
  QString ClassName() const override { return QStringLiteral("TToprak"); }
  uint8_t EarthingKind = 1;
  uint8_t Orientation = 1;
  void SaveToStream(TStream& Stream, bool WithCommon) override;
  void LoadFromStream(TStream& Stream) override;
  std::unique_ptr<TPipePart> CloneToPipe(TPipe& Target) override;
};

/// The label naming a line, on its segment.
class THatLabel : public TPipePart {
public:
  static constexpr int32_t BlockVersion = 4;
  THatLabel(TPipe* ANet, TPipePath* APath);
  QString ClassName() const override { return QStringLiteral("THatLabel"); }
  double OffsetX = 0;
  double OffsetY = 0;
  double Spare = 0;
  double IsoOffsetX = 0;
  double IsoOffsetY = 0;
  uint8_t Quadrant = 1;
  uint8_t IsoQuadrant = 1;
  bool ShowLeader = false;
  uint8_t LeaderStyle = 0;
  bool IsDevice() const override { return false; }
  void SaveToStream(TStream& Stream, bool WithCommon) override;
  void LoadFromStream(TStream& Stream) override;
};
