#pragma once
// The project's one gas installation network: a tree of knots joined by
// straight pipe segments over all storeys, grown from the root knot (where the
// service box sits), with parts and appliances on its knots and segments and
// note captions on segments and parts. It is a figure on the installation
// layer; the current storey's plan only decides what is shown and edited.
//
// The sources are split by concern:
//   TPipe.cpp        the network's life, defaults, clear, clone, lookups, parts
//   TPipePath.cpp    knots and segments: life and queries
//   TPipeRecord.cpp  the network, knot and segment records
//
// Ownership: the network owns its knots, segments, parts, ways and extra
// figures in unique_ptr lists; a segment owns its two captions. Every other
// link (knots of a segment, captions list, start lists, marks, Downstream,
// end parts, the plan, the project) is a plain pointer that freeing its target
// clears.
//
// Network record (after the generic figure record): bytes 90 version (2), 91
// (0), 92 line numbers shown, 93 storey filter, 94 calculation on, 95 selection
// kind, 96 move mode, 97 pipe tool; int32 21 (0), 22 root index, 23 active
// index, 24 selection index, 25 live-line pressure; doubles 220 page size,
// 221-222 floor band, 223-224 iso caption offset; blocks 151 knots, 152
// segments, 153 parts, 154 extra figures (each an int32 count and its records).

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureFactory.h"
#include "cad/foundation/VRTypes.h"
#include "model/network/THatWay.h"
#include "model/plan/IPlanNetwork.h"
#include "platform/Region.h"
#include "platform/Stream.h"
#include "project/INetwork.h"
#include "project/IPipeParts.h"

class IPlan;
class IPlanProject;
class IPlanRegion;
class TInfoLabel;
class TNet;
class TNetPath;
class TNetRegion;
class TPipe;
class TPipePart;
class TVane;
class TRegulatorX;
class TSBox;
class TCounter;
class TToprak;
class TCihaz;
class TGnCihaz;
class TKombi;
class TSofben;
class TSoba;
class TOcak;
class TCookOcak;
class THeatOcak;
class TRadiantOcak;
class TKuzine;
class TEndustriyelCihaz;
class TKazan;
class TKombiKazan;
class TBaca;
class TKaskat;
class THava;
class TEnergy;
class THatLabel;
class TModPoint;
class QMenu;

/// The version of the knot record the writer writes.
inline constexpr uint8_t KnotRecordVersion = 5;
/// The version of the segment record the writer writes.
inline constexpr uint8_t SegmentRecordVersion = 11;
/// The version of the network's own items.
inline constexpr uint8_t NetworkRecordVersion = 2;

/// Selection kinds of the network.
enum TPipeSelKind : uint8_t { pskNone = 0, pskPath = 1, pskPart = 2, pskCaption = 4 };

/// The appliances at or below a segment as the load pass counts them: the
/// counts of each class and the sum of the gas flows of each list.
struct TApplianceTally {
  /// -1: not yet collected in this pass.
  int32_t ApplianceCount = -1;
  int32_t CombiCount = 0;
  int32_t CombiTypeCount = 0;
  int32_t StoveCount = 0;
  int32_t CookerCount = 0;
  int32_t WaterHeaterCount = 0;
  int32_t PlainWaterHeaterCount = 0;
  int32_t GeneralCount = 0;
  /// Σ gas flow (m³/h) of the combis, stoves, water heaters and general appliances.
  double CombiFlow = 0;
  double StoveFlow = 0;
  double WaterHeaterFlow = 0;
  double GeneralFlow = 0;
  /// The combi and the water heater when the tally holds exactly one (not owned).
  TPipePart* OneCombi = nullptr;
  TPipePart* OneWaterHeater = nullptr;
  /// Counts and flows of Other added (the single-appliance links settle after).
  void Add(const TApplianceTally& Other);
  /// Cookers + stoves + combis + water heaters + general appliances.
  int32_t MainCount() const { return CookerCount + StoveCount + CombiCount + WaterHeaterCount + GeneralCount; }
};

/// The unit valves at or below a segment counted by unit kind, with the
/// storey plans they stand on (at or above ground) summed up.
struct TUnitValveTally {
  int32_t ValveCount = 0;
  int32_t FlatCount = 0;
  int32_t ShopCount = 0;
  int32_t CommercialShopCount = 0;
  int32_t BoilerRoomCount = 0;
  /// Those valves stand on more than one plan (in the hole before Plan, so
  /// that the tally and a segment's fitting counts after it take one line
  /// less).
  bool SeveralPlans = false;
  /// The one plan of those valves standing at or above ground, nullptr for none.
  const void* Plan = nullptr;
  void Add(const TUnitValveTally& Other);
};

/// One knot of the network: a plan position and an elevation.
class TPipeKnot : public IPipeKnot {
public:
  /// A knot of Owner at P's X and Y and elevation AZ; every flag clear.
  TPipeKnot(TPipe* AOwner, const TDoublePoint& P, double AZ);
  TPipeKnot(const TPipeKnot&) = delete;
  TPipeKnot& operator=(const TPipeKnot&) = delete;
  /// Made from the knots' block pool, in turn (model/network/TBlockPool.h).
  static void* operator new(std::size_t Size);
  static void operator delete(void* P, std::size_t Size) noexcept;

  double X = 0;
  double Y = 0;
  double Z = 0;
  // The members a recalculation reads come first (place, index number,
  // flags), the drawing's offsets after them.
  /// Its number in the network's knot index of a recalculation, trusted
  /// only where that index lists this knot at it (model/network/TPipeLookups.h).
  mutable uint32_t IndexNo = UINT32_MAX;
  /// Cleared by each calculation pass.
  uint8_t PassByte = 0;
  bool Visited = false;
  bool Looped = false;
  bool HasDevice = false;
  /// The root knot and the output knots of meters and line regulators.
  bool Fixed = false;
  bool InUse = false;
  /// Non-zero on a start knot of an addition project.
  uint8_t StartMark = 0;
  bool MeterTurn = false;
  /// The meter whose shift the knot carries (not owned).
  TPipePart* MeterRef = nullptr;
  double IsoHeight = 0;
  double IsoShiftX = 0;
  double IsoShiftY = 0;
  double IsoPlanShiftX = 0;
  double IsoPlanShiftY = 0;
  double MeterShiftX = 0;
  double MeterShiftY = 0;
  double PlanShiftX = 0;
  double PlanShiftY = 0;
  std::optional<TRegion> Region;
  TPipe* Owner = nullptr;

  TDoublePoint Position() const override { return TDoublePoint{X, Y, Z}; }
  /// Segments of the network with this knot as one of their ends.
  int32_t GetPathCount() const;
  /// A new knot of the same network at the same place (no flags).
  std::unique_ptr<TPipeKnot> CreateCopy() const;

  /// Writes the knot record (version 5) of this knot of Net.
  void SaveToStream(TStream& Stream, const TPipe& Net) const;
  /// Reads one knot record of version 0 to 5; joins the start lists and the
  /// stored marks of Net as the record says. Raises EStreamError when the
  /// data ends inside the record or the version is unknown.
  static std::unique_ptr<TPipeKnot> CreateFromStream(TStream& Stream, TPipe& Net);
};

/// One straight pipe segment between two knots.
class TPipePath {
public:
  /// A segment from AKnot1 to AKnot2 with its defaults and its two captions
  /// (a line note and a reduction note), entered in the network's captions.
  TPipePath(TPipeKnot* AKnot1, TPipe* AOwner, TPipeKnot* AKnot2);
  /// Takes its captions out of the network's list and frees them.
  ~TPipePath();
  TPipePath(const TPipePath&) = delete;
  TPipePath& operator=(const TPipePath&) = delete;
  /// Made from the segments' block pool, in turn (model/network/TBlockPool.h).
  static void* operator new(std::size_t Size);
  static void operator delete(void* P, std::size_t Size) noexcept;

  // The members the calculation pass reads come first, those its walks read
  // of every segment together at the start (links, numbering, end parts),
  // then the pass's marks, loads and results, each group's flags packed; what
  // only the drawing and the record use comes last. The order only keeps each
  // walk on few cache lines (docs/recalculation.md).
  TPipeKnot* Knot1 = nullptr;
  TPipeKnot* Knot2 = nullptr;
  TPipe* Owner = nullptr;
  /// Segments continuing from the end knot (not owned).
  std::vector<TPipePath*> Downstream;
  /// Working mark of the network's tree walks.
  uint32_t WalkStamp = 0;
  /// 1: gas flows from Knot1 to Knot2; -1 the other way.
  int32_t Direction = 1;
  int32_t LineNo = 0;
  /// Operating pressure, mbar.
  int32_t Pressure = 21;
  /// Appliance, meter or line regulator on the end knot (not owned).
  TPipePart* EndDevice = nullptr;
  /// The other part on the end knot (not owned).
  TPipePart* EndFitting = nullptr;
  TPipePart* Counter = nullptr;
  TPipePart* ConsumptionVane = nullptr;
  THatWay* Way = nullptr;
  int32_t DisplayNo = 0;
  int32_t SequenceNo = 0;
  int32_t ParentLine = 0;
  int32_t Sequence = 0;
  /// In the subtree of a consumption valve (a pass mark, on this line with
  /// ConsumptionVane, which the same walk writes).
  bool InConsumptionSubtree = false;
  uint8_t LineFamily = 0;
  /// DN index 0-8; 2 is DN25.
  uint8_t DiameterIndex = 2;
  bool StartsLine = false;
  bool FedByCounter = false;
  bool AfterCounter = false;
  bool Buried = false;

  // Marks of the calculation pass (cleared and rebuilt by every pass).
  /// The feeding meter's "Birim içi Bakır Tesisat": an in-unit copper segment.
  bool CounterFlag = false;
  uint8_t LineCategory = 0;
  bool AboveLimit = false;
  bool BuildingEntry = false;
  bool InsideBuilding = false;
  bool UnitEntry = false;
  bool UnitEntryVisited = false;
  bool VerticalRun = false;
  bool VerticalJoined = false;
  bool AfterBuried = false;
  bool BelowBranch = false;
  bool AfterMainVaneOrRegulator = false;
  bool AfterSolenoid = false;
  bool AfterInsulatingJoint = false;
  bool AfterFilter = false;
  bool MultiStoreyBranch = false;
  bool ParallelBranchLine = false;
  bool AdditionStart = false;
  bool Exposed = false;
  bool ShowsMgAnode = false;
  /// A riser at or below (on the line of the other run marks the root's
  /// walk writes with it).
  bool RiserBelow = false;
  /// The building entry, the unit entries or the wall crossings wrote one of
  /// the entry values below since the pass last cleared them: the pass
  /// clears those values only then (they lie on a line of their own).
  bool EntryValuesSet = false;

  // Downstream marks of the load pass (on the line of the pass's marks,
  // which the pass clears and the root's walk writes with RiserBelow).
  bool FeedsBoiler = false;
  bool CounterBelow = false;
  bool ArithmeticCounterBelow = false;
  bool LeadsToUnitValve = false;
  bool SideBuildingOnly = false;
  bool BoilerRoomBelow = false;
  bool LeadsToAppliance = false;
  /// The meter CounterBelow found (not owned).
  TPipePart* CounterBelowLink = nullptr;
  /// The line label on this line head (not owned).
  TPipePart* LineLabel = nullptr;

  // Loads (rebuilt by every load pass, see docs/recalculation.md).
  /// Units carried; -1 while not yet computed in a pass.
  int32_t LoadUnits = 0;
  /// The parts of LoadUnits and ExtraFlow from side-building valves.
  int32_t SideUnits = 0;
  /// m³/h on top of the simultaneous flow of LoadUnits (on this line with
  /// LoadUnits: the spreading writes both and the fill of the losses reads
  /// both for a segment no meter feeds).
  double ExtraFlow = 0;

  // Entry values: written by the building entry, the unit entries and the
  // wall crossings for a few segments (each sets EntryValuesSet), read by
  // the rules; cleared by the pass where EntryValuesSet says so.
  double EntryDistance = 0;
  double UnitEntryDistance = 0;
  double UnitRemainder = 0;
  double StoreyHeight = 0;
  IPlanRegion* EntryRoom = nullptr;
  IPlanRegion* UnitRegion = nullptr;
  std::vector<TDoublePoint> WallCrossings;

  // Loads, continued.
  /// The part of ExtraFlow from side-building valves.
  double SideExtraFlow = 0;
  /// The appliances at or below the segment, by class (counts and flow sums).
  TApplianceTally Appliances;
  /// The unit valves at or below the segment, counted by unit kind.
  TUnitValveTally UnitValves;

  // Fittings (counted by the load pass) and results.
  /// Count of each fitting kind (TOrnaIdx) on the segment.
  std::array<int32_t, 14> FittingCounts{};
  /// 0 none, 1 the valve at the end is smaller than the segment, 2 larger.
  int32_t ValveReduction = 0;
  /// The segment leaves the service box with another size than its outlet.
  bool BoxReduction = false;
  /// The reduction counted here widens the pipe.
  bool ReductionWidens = false;
  // The fill of the cumulative losses reads UserLength with the loss it
  // writes, the captions' sweep the note and CaptionsBlank: one line.
  double CumulativeLoss = 0;
  /// Read with CumulativeLoss, and by GetLength with KeptLength.
  double UserLength = 0;
  QString Note;
  /// UpdateCaptions left every caption of the segment without lines (only
  /// it writes a segment caption's lines), so a caption with nothing to
  /// show need not be read again.
  bool CaptionsBlank = false;
  /// The line note (kind 0) and the reduction note (kind 3), owned.
  std::vector<std::unique_ptr<TInfoLabel>> Captions;

  TPipeKnot* GetEndKnot() const { return Direction == 1 ? Knot2 : Knot1; }
  TPipeKnot* GetStartKnot() const { return Direction == 1 ? Knot1 : Knot2; }
  TPipeKnot* GetOtherKnot(const TPipeKnot* K) const { return K == Knot1 ? Knot2 : Knot1; }
  /// The line's name: DisplayNo, or LineNo when it is 0; 9999 is "YB",
  /// negative numbers are letters with the round's suffix.
  QString GetLineName() const;
  bool UsesKnot(const TPipeKnot* K) const { return K && (K == Knot1 || K == Knot2); }
  /// Both knots at one plan place (SamePoint), elevations 0.001 or more apart.
  bool IsVertical() const;
  /// The elevations differ at all.
  bool HasSlope() const;
  /// The segment feeding the start knot, or nullptr.
  TPipePath* GetFeedingPath() const;
  /// The only segment of Downstream, else nullptr.
  TPipePath* GetNextPath() const { return Downstream.size() == 1 ? Downstream.front() : nullptr; }
  bool IsMediumPressure() const { return Pressure > 49; }
  bool IsBuried() const { return Buried; }
  /// EndDevice when it is an appliance.
  TPipePart* GetEndCihaz() const;
  bool EndsAtCounter() const;
  bool EndsAtRegulatorX() const;
  /// EndFitting is an older one-knot regulator.
  bool EndsAtRegulator() const;
  /// EndFitting is a main shut-off valve (kind 0) or an older regulator.
  bool EndsAtMainVaneOrRegulator() const;
  bool HasVane() const;
  bool HasFiltre() const;
  /// EndFitting is a safety valve (kind 3).
  bool EndsAtSafetyVane() const;
  TPipePart* GetEndFitting() const { return EndFitting; }
  /// The consumption valve (kind 1) on the end knot; the last one wins.
  TPipePart* GetConsumptionVane() const;
  /// The side-building consumption valve (kind 4) on the end knot; the last one wins.
  TPipePart* GetSideBuildingVane() const;
  /// Appends the end appliance, then those of Downstream, depth first.
  void CollectCihazBelow(std::vector<TPipePart*>& List) const;
  /// A solenoid valve (kind 6) ends this segment or the run of single continuations.
  bool HasSolenoidOnRun() const;
  /// The same, not followed past a segment that ends at a meter.
  bool HasSolenoidBeforeCounter() const;
  /// Up the feeding segments, the first whose two knots have equal elevations.
  TPipePath* FindHorizontalAbove() const;
  /// Sets the plan place of both knots of every segment of the vertical run
  /// up from this segment (through feeding vertical segments with fewer than
  /// two continuations); nothing when this segment is not vertical.
  void AlignRunAbove(const TDoublePoint& At);
  /// The same down through single vertical continuations.
  void AlignRunBelow(const TDoublePoint& At);
  /// Takes every caption out of the network's list and frees it.
  void ClearCaptions();

  // --- Hydraulics (TPipeHydraulics.cpp) --------------------------------------------
  /// Millimetres: the larger of UserLength and MapScale x the knots' distance.
  double GetLength() const;
  /// Metres, to 0.01 (halves to even).
  double GetLengthM() const;
  /// GetLength and GetLengthM worked out from the knots, bit for bit,
  /// without reading or writing the kept length: for a walk that reads the
  /// knots anyway.
  double WorkLength() const;
  double WorkLengthM() const;
private:
  /// GetLength's and GetLengthM's last answers with what they were worked
  /// out from, bit for bit: the knots' places, UserLength and the map scale.
  struct TKeptLength {
    std::array<uint64_t, 8> From{};
    double Length = 0;
    double Metres = 0;
    bool Set = false;
  };
  mutable TKeptLength KeptLength;
  /// KeptLength for the segment as it stands.
  const TKeptLength& LengthNow() const;
public:
  /// Millimetres from the start knot's elevation down to the end knot's.
  double GetHeightDiff() const;
  /// Metres in whole centimetres (halves to even); negative when rising.
  double GetHeightM() const;
  /// An in-unit copper segment (CounterFlag).
  bool IsCopper() const { return CounterFlag; }
  /// mbar/m from the tables or the Renouard formulas; -1 when not computable
  /// (also for a line of length 0).
  double GetLossPerMetre();
  /// m/s; -1 when not computable.
  double GetVelocity();
  /// Σ count x ζ over the fitting kinds, one reduction more with a valve reduction.
  double GetLossCoefficientSum() const;
  /// mbar; 0 at medium pressure, -1 when the velocity is not computable.
  double GetFittingLoss();
  /// mbar; 0 at medium pressure, 0.049 per metre of fall.
  double GetHeightLoss() const;
  /// mbar: loss per metre x length, or -1.
  double GetFrictionLoss();
  double GetTotalLoss();
  /// The valve's size when the segment ends at a valve, else its own.
  uint8_t GetUpstreamSize() const;
  /// Counts the fittings of the segment and of its continuations.
  void CountFittings();
  /// The same with the line's length and upstream loss already known.
  double LossPerMetreOn(double LineLength, double Upstream);
  double VelocityOn(double LineLength, double Upstream);
  /// With CoefficientSum given, that sum stands for GetLossCoefficientSum
  /// (a sum noted while the counts were what they are now).
  double FittingLossAt(double Velocity, const double* CoefficientSum = nullptr) const;

  // --- Line results (TPipeLines.cpp) -------------------------------------------------
  /// Metres: this segment, plus those above it that continue its vertical run.
  double GetVerticalRunLength() const;
  /// The line totals of the subtree, each line once, so that every line's
  /// upstream loss is known.
  void FillCumulativeLosses();
  /// mbar from the start of the segment's way through its line, over the
  /// way's lines at the segment's pressure; WayTotal the whole way's; with
  /// UpToEnd also the loss before the line plus the line up to this segment.
  double GetWayLosses(double& WayTotal, double* UpToEnd);
  /// Rebuilds the texts of the two captions.
  void UpdateCaptions();
  /// UpdateCaptions with the project's height options already asked.
  void UpdateCaptions(bool PlanHeights, bool IsoHeights, bool SomeBuried = true);
  /// The rows of the parts at the end and the junction at the end, then
  /// the same for every segment below, depth first.
  void AddFittingMaterials(QStringList& List);
  /// The device rows of the end parts, then those of the continuations in
  /// the same consumption state.
  void AddDeviceRows(QStringList& List);
  /// The segment or a segment below it enters the building.
  bool BranchHasBuildingEntry();

  // --- Loads and design flow (TPipeLoads.cpp) ---------------------------------------
  /// The load the valve at the segment's end (EndFitting) declares, in units;
  /// sets ExtraFlow (and the side fields of a side-building valve); MainVane
  /// tells a main shut-off valve. A unit count below 1 is raised to 1 in the valve.
  int32_t GetOwnLoad(bool& MainVane);
  /// LoadUnits, computed once per pass with the sums from below.
  int32_t AccumulateLoad();
  /// Fills the appliance tally once per pass; -1 for a segment carrying units.
  int32_t CollectAppliances();
  /// Empties the appliance tally (ApplianceCount -1).
  void ClearAppliances();
  /// The flow behind the consumption valve this segment ends at, m³/h.
  double GetInUnitFlow();
  /// The consumptions of the nearest consumption valves at or below.
  double SumConsumptionBelow() const;
  /// The appliance simultaneity rule on the tally, m³/h.
  double GetApplianceFlow();
  /// The design flow, m³/h to 0.01 (halves to even).
  double GetFlow();
  double GetFlowWithoutSideBuildings();
  /// The least design flow of the leaf segments at or below.
  double GetMinLeafFlow();
  /// 0 none, 1 several appliances; one: 2 combi, 3 water heater, 4 stove, 5 cooker, 6 general.
  int32_t GetApplianceClass() const;
  bool HasCombiOrStoveAmongSeveral() const;
  /// A unit or main-valve load spreads down the unbranched run below.
  void PropagateLoad();
  /// Extra flow and appliances copied to the continuations of the same line.
  void CopyLoadDown();
  /// Counts the unit valves at and below every segment of the subtree.
  void CollectUnitValves();

  /// Writes the segment record (version 11).
  void SaveToStream(TStream& Stream) const;
  /// Reads one segment record of version 1 to 11 with the knots of Net;
  /// nullptr (the record still read to its end) when a knot index is out of
  /// range. Raises EStreamError when the data ends inside the record, a count
  /// is negative or larger than the bytes left allow, or the version is unknown.
  static std::unique_ptr<TPipePath> CreateFromStream(TStream& Stream, TPipe& Net);

  // --- Editing (TPipeEdit.cpp) --------------------------------------------------------
  /// The plan angle from Knot1 to Knot2 (radians, atan2).
  double DirectionAngle() const;
  /// Stretches the segment to Length drawing units, after the before-change
  /// hook: a level segment's end knot moves along its line (what follows
  /// stays); a vertical segment's end knot and everything below it move
  /// vertically. Recalculates when asked.
  void SetLength(double Length, bool Recalc = true);
  /// Adds the offset to the end knot and, WithDownstream, to every segment
  /// below it (also to a continuation's start knot that is not this
  /// segment's end knot: a meter's or regulator's output knot). Each knot
  /// moves once, whatever loops the links make.
  void ShiftDownstream(bool WithDownstream, double DZ, double DY, double DX);
  /// ShiftDownstream of the whole subtree by DZ in elevation only.
  void RaiseBelow(double DZ) { ShiftDownstream(true, DZ, 0, 0); }
  /// The storey plan holding the end knot's elevation has a normal straight wall.
  bool HasWallAtEnd() const;
  // --- Moving, deleting and the menu's segment commands (TPipeMove.cpp,
  //     TPipeDelete.cpp, TPipeMenu.cpp) -----------------------------------------
  /// The symbol of a main valve or regulator at the end is drawn reversed.
  bool EndSymbolFlipped = false;
  /// The symbol is drawn without hatching (sheets and print).
  bool PlainFill = false;
  /// Frees everything after the segment: its end part, then each downstream
  /// segment with its parts, end knot and what follows. With IncludeSelf the
  /// segment itself leaves the list too (its line labels go to the first
  /// other segment of its line) and is freed with its end knot.
  void DeleteDownstream(bool IncludeSelf);
  /// Moves the knots from this segment down to Knot (not past it) by the offset.
  void ShiftUpTo(const TPipeKnot* Knot, double DZ, double DY, double DX);
  /// The run drawn 1.2 units to the right or left of its place (plan shift
  /// of both knots, carried along collinear horizontal neighbours), or back.
  void SetAsideRight();
  void SetAsideLeft();
  void ClearAside();
  /// With Flag: parts on the end knot other than meters and the segment
  /// itself take Value as shown in the isometric scheme; then each
  /// downstream segment the same way with the flag.
  void SetShownInIso(bool Value, bool Flag);
  /// Everything after the segment goes except the branches leading to
  /// meters, whose start knots become live-line entries.
  void MakeLiveLine();
  /// The segment goes and the line after it starts at a live-line entry on
  /// its end knot; raises OXException when that cannot be done.
  void MakeLiveLineStart();
  /// The size index on the segment, its valve and every segment below on
  /// the same line.
  void SetLineDiameterIndex(int32_t Index);
  /// A meter (or with Class empty any part) stands on the end knot or on this segment.
  bool HasPartOfClass(const QString& Class) const;
  // --- Plan drawing: what the last draw keeps of the segment (TPipeDraw.cpp) --
  // Every draw of the storey replaces these; all regions are in device pixels
  // of the view drawn last (a segment that was not drawn has none).
  //   Regions[0]  plan region: a band around the drawn line, half as wide as
  //               the pen plus one pixel; a riser's circle is joined to it.
  //   Regions[1]  anode region: the Mg anode symbol of a buried run (none
  //               when the segment carries no anode symbol).
  std::array<std::optional<TRegion>, 2> Regions;
  bool SecondRegionHit = false;
  /// The band around the line drawn in the detail window, and the device
  /// pixels of the segment's start and end there (by flow direction).
  std::optional<TRegion> DetailRegion;
  TPoint DetailStart{};
  TPoint DetailEnd{};
  /// An open outlet on a sheet drew its stub out to StubEnd (plan units).
  bool StubDrawn = false;
  TDoublePoint StubEnd{};
  /// Set on a turned meter's vertical segment and the vertical segments
  /// above it: the plan draws no riser symbol for them.
  bool TurnedMeterMark = false;
  /// The two knots lie at one plan point (SamePoint) at different elevations.
  bool IsRiser() const;
  /// The plan position of the start of the vertical run that ends here:
  /// up the feeding segments while the feeding segment's start lies at
  /// this segment's end point in plan.
  TDoublePoint GetRunStart() const;
  /// The end device and the fitting (when on the current storey), without the segment.
  void DrawPartsOnly(TVRDrawEngine& Engine, TColor Colour, uint8_t Mode);
  /// The meter shift of the start knot becomes (DX, DY) and carries on up
  /// the feeding segments that run the same way (see docs/network.md).
  void SetMeterShiftUp(TPipePart* Meter, double DX, double DY);
  /// Adds (DX, DY) to the end knot's meter shift and spreads it on along
  /// Direction (1234.0: any direction).
  void SpreadMeterShiftDown(TPipePart* Meter, double Direction, double DX, double DY);
  /// Adds the offsets to the isometric plan and elevation offsets of the end
  /// knot (and a two-knot regulator's output knot there), then downstream.
  void AddIsoOffsetDownstream(double DX, double DY, double DZ);
  // (end of the segment's drawing)

  // --- Hit tests of the segment (TPipeHit.cpp) -------------------------------
  /// The plan region, then the anode region, holds the world point (tested
  /// in the network drawing's pixels); SecondRegionHit tells whether the
  /// anode's did. False without a drawing or regions.
  bool HitTestRegions(const TDoublePoint& P);
  /// A knot lies inside the rectangle (edges included, either corner
  /// order), or the segment crosses one of its four sides.
  bool TouchesRect(const TDoubleRect& R) const;
  /// The mean of the two knots' elevations.
  double GetMidElevation() const;
  // (end of the segment's hit tests)

  // --- Isometric figures of the segment (TPipeIso.cpp) ----------------------
  /// The segment's line (a TOrnaLine) and its reduction, valve-size and Mg
  /// anode marks on the sheet of Box, appended to Figures.
  void AddIsoFigures(TVRDrawing* Box, std::vector<std::unique_ptr<TFigure>>& Figures);
  // (end of isometric figures)

  // --- Stored settings the calculation pass reads rarely or not at all -------
  /// Ten stored values kept as read.
  std::array<double, 10> Kept{};
  /// Percent of the projected length drawn in the isometric scheme.
  int32_t DrawRatio = 100;
  /// 1-4: where a vertical run's symbol is drawn in plan.
  uint8_t RiserSymbolPos = 3;
  bool DesignLock = false;
  bool Designed = false;
  bool Protected = false;
  bool ShowOnServiceBoxFloor = true;
  bool ShowMgAnode = true;
  bool Included = true;

};

/// The installation network.
class TPipe : public TFigure, public INetwork, public IPlanNetwork {
public:
  /// The class object of TPipe: a multi-vertex figure.
  class TClass : public TFigureClassOf<TPipe, TFigureClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TPipe"), &TFigure::StaticClass()) {}
    bool IsMultiVertex() const override { return true; }
  };
  static const TFigureClass& StaticClass();

  /// The base construction only (the factory reads the rest from a record).
  TPipe(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// A new network: calculation off, defaults; with a drawing, the fixed
  /// root knot at the origin, which is also the active knot.
  TPipe(TLayer* ALayer, TVRDrawing* ADrawing, uint8_t AMode);
  /// Frees parts, segments, knots, ways and extra figures.
  ~TPipe() override;

  // --- Ownership ---------------------------------------------------------------
  std::vector<std::unique_ptr<TPipeKnot>> Knots;
  std::vector<std::unique_ptr<TPipePath>> Paths;
  std::vector<std::unique_ptr<TPipePart>> Parts;
  /// Captions of segments and parts (owned by them).
  std::vector<TInfoLabel*> Captions;
  std::vector<std::unique_ptr<THatWay>> Ways;
  /// The lines of the ways the numbering and the split make, each way's a
  /// range of this list (THatWay::Lines); emptied with the ways (ClearWays).
  TWayLineList WayLines;
  /// Figures the user added to the isometric scheme.
  TFigureOwnedList ExtraFigures;

  // --- Knots of interest (not owned) ------------------------------------------
  TPipeKnot* RootKnot = nullptr;
  TPipeKnot* ActiveKnot = nullptr;
  std::vector<TPipeKnot*> LiveLineStarts;
  std::vector<TPipeKnot*> RiserStarts;
  std::vector<TPipeKnot*> StoredMarks;
  /// The service box part (not owned).
  TPipePart* ServiceBoxPart = nullptr;

  // --- Selection, calculation, display -------------------------------------------
  uint8_t SelectionKind = pskNone;
  int32_t SelectionIndex = -1;
  bool CalcEnabled = false;
  int32_t LineCounter = 0;
  int32_t SequenceCounter = 0;
  int32_t MaxLineNo = 0;
  int32_t ConsumptionVaneCount = 0;
  TPipePath* CurrentVanePath = nullptr;
  bool ShowLineNumbers = false;
  uint8_t DisplayFilter = 0;
  bool ShowFlowArrows = false;
  bool PipeToolActive = false;
  bool MoveMode = false;
  /// Extension targets of the active knot.
  std::vector<TDoublePoint> TargetPoints;
  std::vector<std::optional<TRegion>> TargetRegions;
  bool SheetMode = false;
  /// 1 small, 2 medium, 3 large.
  int32_t OutletSize = 2;

  // --- Values kept with the network --------------------------------------------
  double FloorBottom = 0;
  double FloorTop = 0;
  double PageSize = 0;
  double IsoOffsetX = 0;
  double IsoOffsetY = 0;
  int32_t LiveLinePressure = 21;
  bool StoreyFilter = true;
  bool ForceNewKnot = false;

  // --- Links -------------------------------------------------------------------
  /// The current storey's plan (not owned).
  TNet* Net = nullptr;
  /// The project (not owned).
  IPlanProject* Project = nullptr;
  uint8_t RecordVersion = 0;

  // --- Knots ---------------------------------------------------------------------

  /// A new knot at P (X, Y) and elevation Z, appended.
  TPipeKnot* AddKnot(const TDoublePoint& P, double Z);
  /// A new segment between two knots of the network, appended.
  TPipePath* AddPath(TPipeKnot* A, TPipeKnot* B);
  /// The knot's position; P unchanged for nullptr.
  void GetKnotPos(const TPipeKnot* Knot, TDoublePoint& P) const;
  /// The position plus the meter shift on a sheet when the knot's meter turns.
  void GetKnotDrawPos(const TPipeKnot* Knot, bool Raw, TDoublePoint& P) const;
  /// The first knot at P's plan place (SamePoint) within 0.001 in elevation.
  TPipeKnot* FindKnotAt(const TDoublePoint& P) const;
  TPipeKnot* FindKnotAt(const TDoublePoint& P) override { return std::as_const(*this).FindKnotAt(P); }
  /// The same test, the last such knot.
  TPipeKnot* FindLastKnotAt(const TDoublePoint& P) const;
  /// ActiveKnot, making the root active first when none is set.
  TPipeKnot* GetActiveKnot();
  /// Makes Knot active and moves the drawing's current point there.
  void SetActiveKnot(TPipeKnot* Knot);
  /// Appends every segment with Knot as an end, in list order.
  void CollectPathsAtKnot(const TPipeKnot* Knot, std::vector<TPipePath*>& List) const;
  /// The segment whose end knot (by direction) is Knot.
  TPipePath* FindPathEndingAt(const TPipeKnot* Knot) const;
  /// The first segment whose start knot (by direction) is Knot.
  TPipePath* FindPathStartingAt(const TPipeKnot* Knot) const;
  /// The first segment whose start knot lies at P (plan and elevation).
  TPipePath* FindPathStartingAtPoint(const TDoublePoint& P) const;
  /// The segment whose ends lie at A's and B's places in either order.
  TPipePath* FindPathBetween(const TPipeKnot* A, const TPipeKnot* B) const;
  int32_t IndexOfKnot(const TPipeKnot* Knot) const;
  int32_t IndexOfPath(const TPipePath* Path) const;
  int32_t IndexOfPart(const TPipePart* Part) const;

  // --- Parts at knots --------------------------------------------------------------
  TPipePart* FindVaneAtKnot(const TPipeKnot* Knot) const;
  TPipePart* FindCounterAtKnot(const TPipeKnot* Knot) const;
  TPipePart* FindCounterByOutKnot(const TPipeKnot* Knot) const;
  TPipePart* FindRegulatorAtKnot(const TPipeKnot* Knot) const;
  TPipePart* FindRegulatorXAtKnot(const TPipeKnot* Knot) const;
  TPipePart* FindRegulatorXByOutKnot(const TPipeKnot* Knot) const;
  TPipePart* FindEndDeviceAtKnot(const TPipeKnot* Knot) const;
  TPipePart* FindEndFittingAtKnot(const TPipeKnot* Knot) const;

  // --- Part maintenance ------------------------------------------------------------
  /// Adds a part (the service box becomes ServiceBoxPart).
  TPipePart* AddPart(std::unique_ptr<TPipePart> Part);
  /// Frees one part, leaving no pointer to it.
  void DeletePart(TPipePart* Part);
  /// Frees one segment (and the parts standing on it), leaving no pointer to it.
  void DeletePath(TPipePath* Path);
  /// Frees one knot used by no segment, leaving no pointer to it.
  void DeleteKnot(TPipeKnot* Knot);
  void LinkCascades();
  void DetachPartsFromNet(const TNet* Plan);
  /// Moves the meters to the end of the parts list; whether the list changed.
  bool MoveCountersToEnd();
  void RebindParts(const TNet* OldPlan, TNet* NewPlan);
  /// Drops the ways and the ways of an unfinished numbering; no segment keeps
  /// a way. Without Segments the segments keep their links to the dropped
  /// ways: for the numbering, whose walks give each segment they reach its
  /// way and clear the others' links after them.
  void ClearWays(bool Segments = true);
  void ClearExtraFigures();
  /// Clears the subscriber texts of every meter and of its consumption valve.
  void ClearCounterTexts();
  /// Every meter whose first installer text (trimmed) is empty or OldFirst,
  /// or whose second (trimmed) is OldSecond, takes the two new texts.
  void ReplaceCounterInstaller(const QString& NewFirst, const QString& NewSecond, const QString& OldSecond,
                               const QString& OldFirst);
  /// Adds a caption to Captions (the owner keeps it).
  void AddCaption(TInfoLabel* Label);
  /// Takes a caption out of Captions (the selection forgets it).
  void RemoveCaption(const TInfoLabel* Label);
  /// The plan whose storey band holds Z (the lowest for an elevation below
  /// every storey when asked), through the project; nullptr without one.
  TNet* PlanAtElevation(double Z, bool LowestForBelow) const;
  /// The project's plan with the storey id, or nullptr.
  TNet* PlanById(int32_t Id) const;
  /// The project's length scale (50 without a project).
  double LengthScale() const;

  // --- Line numbering and ways (TPipeNumbering.cpp) ---------------------------------

  /// The numbering walks of one pass: ways dropped, counters at 1, a walk
  /// from RootKnot, then from each live-line start (the line counter one
  /// higher after each) when LiveLineAddition, else from each riser start;
  /// MaxLineNo = LineCounter. Knot flags are cleared first.
  void NumberNetwork(bool LiveLineAddition);
  /// The numbering walk from Knot with the incoming segment In and the
  /// crossed segment X (each may be nullptr). It keeps its own stack, so
  /// any depth, loop or segment joining a knot to itself ends.
  void NumberFrom(TPipeKnot* Knot, TPipePath* In, TPipePath* X);
  /// A new way owned by the network until the numbering finishes it: a copy
  /// of Path's way's lines (none without Path) followed by Line.
  THatWay* NewWay(TPipePath* Path, int32_t Line);
  /// Removes the numbers 0 and below from every way and drops the ways then
  /// empty or naming a line no segment carries.
  void PruneWays();
  /// Splits each total way into a riser and an in-unit way, keeps one per
  /// distinct prefix and sorts the list (see docs/ways.md).
  void SplitWays();
  /// Some segment carries the line number.
  bool LineExists(int32_t Line) const override;
  /// DisplayNo of the line's first segment; -999 when there is none.
  int32_t GetDisplayNumber(int32_t Line) const override;
  /// DisplayNo = Value on every segment of the line.
  void SetDisplayNumber(int32_t Line, int32_t Value);
  /// "0" without a segment of the line, else its first segment's name.
  QString GetLineName(int32_t Line) const override;
  /// The side-building consumption valve at the end of the first segment of
  /// the line that has one, or nullptr.
  TPipePart* GetLineSideBuildingVane(int32_t Line) const;
  bool IsSideBuildingLine(int32_t Line) const override { return GetLineSideBuildingVane(Line) != nullptr; }
  int32_t GetMaxLineNumber() const override { return MaxLineNo; }
  std::vector<TFigure*> ExtraIsoFigures() override;
  /// LineCategory of the line's first segment that starts the line; 0 when none.
  uint8_t GetLineCategory(int32_t Line) const;
  /// Forgets the per-line answers; the next line question rebuilds them
  /// from the segments once. Whoever changes LineNo, StartsLine or the
  /// valves outside the numbering calls it.
  void InvalidateLineIndex() const { fLineIndexValid = false; }
  /// Σ of a fitting count over the line (a valve reduction adds a reduction).
  int32_t GetLineFittingCount(int32_t Line, int32_t Kind) const override;

  // --- Line results (TPipeLines.cpp) -------------------------------------------------
  double GetLineLength(int32_t Line) const;
  double GetLineFlow(int32_t Line);
  double GetLineVelocity(int32_t Line);
  double GetLineLossPerMetre(int32_t Line);
  double GetLineFrictionLoss(int32_t Line);
  double GetLineLossCoefficientSum(int32_t Line) const;
  double GetLineFittingLoss(int32_t Line);
  double GetLineHeight(int32_t Line) const;
  double GetLineHeightLoss(int32_t Line) const;
  /// Pressure of the line's last segment; 21 when none.
  int32_t GetLinePressure(int32_t Line) const override;
  int32_t GetLineDiameterIndex(int32_t Line) const;
  /// The size's diameter (mm); 0 when none.
  int32_t GetLineDiameter(int32_t Line) const;
  bool IsLineCopper(int32_t Line) const override;
  bool IsLineMediumPressure(int32_t Line) const override;
  /// The first segment's family, 5 more at medium pressure; 0 when none.
  int32_t GetLineFamily(int32_t Line) const override;
  bool IsLineOnCommercialCounter(int32_t Line);
  int32_t GetLineApplianceClass(int32_t Line) const;
  int32_t GetParentLine(int32_t Line) const;
  double GetLineCumulativeLoss(int32_t Line) const;
  void SetLineCumulativeLoss(int32_t Line, double Value);
  /// The size as a number ("25") or the copper size name; "00" when none.
  QString GetLineSizeText(int32_t Line);
  /// "DN" + the number, or the copper size name; "DN00" when none.
  QString GetLineDNText(int32_t Line);
  /// mbar: the parent line's cumulative loss when both run at one pressure.
  double GetUpstreamLoss(int32_t Line) const;
  /// mbar; refreshes the line's cumulative loss.
  double GetLineTotalLoss(int32_t Line);
  /// The cumulative losses of the lines of R's subtree, each line's total
  /// worked out once, in the order the subtree first reaches the line.
  /// Captions: UpdatePathCaptions(true, SomeBuried) first (made with the
  /// fill's walk where that walk goes over an order of every segment).
  void FillLineLosses(TPipePath* R, bool Captions = false, bool SomeBuried = true);
  /// UpdateCaptions of every segment, the project's options asked once;
  /// ClearLosses: the same sweep sets each segment's cumulative loss to 0;
  /// SomeBuried false: no segment is buried (none shows an anode, and the
  /// burials are not read).
  void UpdatePathCaptions(bool ClearLosses = false, bool SomeBuried = true);
  /// The project's height options as UpdatePathCaptions asks them.
  struct TCaptionOptions {
    bool PlanHeights = false;
    bool IsoHeights = false;
  };
  TCaptionOptions CaptionOptions() const;
  /// bar, absolute.
  double GetLineInletPressure(int32_t Line) const;
  double GetLossBeforeLine(int32_t Line);
  /// Twelve texts of the pipe-diameter table's row of the line: flow,
  /// length, size, velocity, loss per metre ("HATA", the next six empty, when
  /// too fast, not computable or without flow), friction loss, ζ sum,
  /// fitting loss, height, height loss, total loss, pressure.
  void GetCalculationRow(int32_t Line, QStringList& Texts);
  /// Nine texts (the first unused) of the medium-pressure table's row.
  void GetMediumPressureRow(int32_t Line, QStringList& Texts);
  /// The critical-line texts, the loss and the line list they name.
  void GetCriticalLineTexts(QString& First, QString& Second, double& Loss, QString& LineList);
  /// The sheets' forms of the three: the display number followed by the
  /// first eleven texts of the row; value Index (1-8) of the medium-pressure
  /// row; the non-empty critical-line texts.
  QStringList GetCalculationRow(int32_t Line) override;
  QString GetMediumPressureRow(int32_t Line, int32_t Index) override;
  QStringList GetCriticalLineTexts() override;
  /// Some segment runs at 49 mbar or less.
  bool HasLowPressurePath() override;
  /// The riser loss limit (mbar) of the critical lines.
  double RiserLossLimit = 1.0;

  /// The part predicates of FindEndDeviceAtKnot and FindEndFittingAtKnot.
  static bool IsEndDevicePart(const TPipePart& Part);
  static bool IsEndFittingPart(const TPipePart& Part);

  // --- Calculation pass (TPipeCalc.cpp) and loads (TPipeLoads.cpp) ------------------

  /// The calculation pass; true when some segment ends at a consumption valve.
  bool Calculate(bool Analyse);
  /// The pass, once more when it reports a consumption valve, then the
  /// exposed marks and the way split. PassCount tells how many passes ran.
  void RunCalculation(bool Analyse);
  int32_t PassCount = 0;
  /// Binds the line labels to the line heads: one label per head, new
  /// labels for heads without one, the others freed.
  void UpdateLineLabels();
  /// In a project that starts from a live line: LiveLinePressure and the
  /// pressure of every segment at each live-line start; recalculates when asked.
  void SetLiveLinePressure(int32_t Pressure, bool Recalc);
  /// Exposed on every segment that neither runs along walls nor lies buried
  /// outside; with Crossings the wall crossings (CollectWallCrossings) in the
  /// same sweep, every segment's list empty already.
  void MarkExposedPaths(bool Crossings = false);
  /// The selected segment, or nullptr.
  TPipePath* GetSelectedPath() const;
  /// The load pass over the whole network.
  void ComputeLoads();
  /// Each consumption valve's consumption from the appliances behind it; always true.
  bool UpdateUnitConsumptions();
  /// The downstream marks of the load pass on R's subtree (RiserBelow with WithRisers).
  void MarkDownstream(TPipePath* R, bool WithRisers);
  /// The riser test: not meter-fed, not buried, in a live-line subtree or
  /// touching a room, rising straight up into another storey.
  bool IsRiser(const TPipePath* S) const;
  /// The consumption valve (kind 1) on Knot, the last one in list order.
  TPipePart* ConsumptionVaneAt(const TPipeKnot* Knot) const;
  /// FindVaneAtKnot and FindCounterByOutKnot, from the pass's index while one runs.
  TPipePart* VaneAt(const TPipeKnot* Knot) const;
  TPipePart* CounterByOutKnot(const TPipeKnot* Knot) const;
  /// The segments at and below R through Downstream, R first, each once and
  /// depth first; Descend(S) false keeps the walk out of S's continuations.
  std::vector<TPipePath*> SubtreeOf(TPipePath* R, const std::function<bool(TPipePath*)>& Descend = {});
  /// Map scale: drawing units x MapScale = millimetres.
  double MapScale = 3456;
  // Walks of the load pass and the line values (defined in TPipeLookups.h).
  /// SubtreeOf's walk without its list: Descend(S) on each segment as the
  /// walk reaches it, false keeping the walk out of S's continuations.
  template <class F>
  void WalkSubtree(TPipePath* R, F&& Descend);
  /// Visit(S) on the segments of SubtreeOf(R) in reverse order.
  template <class F>
  void WalkSubtreeUp(TPipePath* R, F&& Visit);

  // --- What the pass asks of the storey plans (TPipeWalls.cpp) ----------------------
  /// The project's storey plans whose band the segment meets, lowest first
  /// (whatever the storey filter shows).
  std::vector<TNet*> PlansOfPath(const TPipePath* S) const;
  /// Building entry from R: the first segment on each branch that crosses
  /// an exterior or garden wall gets BuildingEntry, EntryDistance and
  /// EntryRoom, the segments below it InsideBuilding; side-building-only
  /// segments end the walk. With Inside, a walk over the tree order notes
  /// the segments below the entries there (1, by position less R's) instead
  /// of marking them; any other walk leaves Inside empty.
  void MarkBuildingEntry(TPipePath* R, std::vector<uint8_t>* Inside = nullptr);
  /// For each meter in parts order: where the line below it enters its unit.
  void MarkUnitEntries();
  /// WallCrossings of every segment with the normal walls of its plans.
  void CollectWallCrossings();
  /// CollectWallCrossings of the segment at I of the list, over Walls;
  /// Cleared: its list is empty already.
  void CrossingsAt(size_t I, class TPlanWalls& Walls, bool Cleared);
  /// The wall S enters through on its plans (the first outside wall it
  /// crosses, else the last wall crossed; nullptr when none); inside a
  /// recalculation a segment that crosses none is noted for the wall crossings.
  /// At: S's list index when the caller knows it, else -1.
  TNetPath* EntryWallOf(const TPipePath* S, class TPlanWalls& Walls, int32_t At = -1);
  /// Every sample of the segment (every 6 units from its start, its end
  /// last) lies within 5 of a wall face or a column or beam, on every plan
  /// it shows on.
  bool RunsAlongWalls(const TPipePath* S) const;
  /// The unit the meter's line enters, as the last pass found it; nullptr when none.
  IPlanRegion* MeterUnitRegion(const TPipePart* Meter) const;
  /// The meters' units of the last pass.
  std::unordered_map<const TPipePart*, IPlanRegion*> MeterUnits;

  // --- Display numbers (TPipeDisplay.cpp) -------------------------------------------
  /// The line's flow, length, size, pressure, ζ sum and height as one text
  /// ("Bakır" added for copper): equal texts are equal lines.
  QString GetLineKeyText(int32_t Line);
  /// Display numbers from groups of equal lines (EqualLines: lines of equal
  /// texts share one): letters at medium pressure, numbers from 1 at low
  /// pressure, 9999 for side-building lines unless SideBuildingLines.
  /// LeaveToSequences: NumberSequences follows and writes each segment's
  /// numbers once with its own (the numbers by line wait in the lookups).
  void NumberDisplayLines(bool EqualLines, bool SideBuildingLines, bool LeaveToSequences = false);
  /// New installations: the connection and riser lines, then the lines
  /// behind the meters, numbered in tree order.
  void NumberSequences(bool SideBuildingLines);

  // --- Automatic design (TPipeDesign.cpp) ------------------------------------------
  /// The whole-network design: sizes from the smallest up until every riser
  /// way holds its loss limit, the last line of each lowered again, then the
  /// in-unit design. Raises OXException when no admissible size exists or a
  /// way stays above its limit; every size is then as it was before.
  void AutoDesign() override;
  /// The design of the part below the selected segment (the selected
  /// segment and everything above it locked); nothing without a selection.
  void DesignFromSelection();
  /// DesignLock on every segment from the root down to the selected one and
  /// on every branch that does not lead to it.
  void LockUpToSelection();
  void ClearDesignLocks() override;
  /// Sizes every in-unit way from its flows, raises a way above 0.8 mbar
  /// and lowers the last lines that allow it.
  void InUnitDesign();
  /// Every segment of the line takes the size (locks ignored); a valve at a
  /// segment's end takes it too.
  void SetLineSize(int32_t Line, int32_t Index);
  /// The same for the line's segments without DesignLock.
  void SetLineSizeUnlocked(int32_t Line, int32_t Index);
  void MarkLineDesigned(int32_t Line);
  /// No segment of the line is free (also true for a line without segments).
  bool IsLineLocked(int32_t Line) const;
  /// Σ |height| of the line's segments is above 1 m.
  bool LineRisesOver1m(int32_t Line) const;
  /// The domestic consumption valve (kind 5) at the end of the first segment
  /// of the line that has one, or nullptr.
  TPipePart* GetLineDomesticVane(int32_t Line) const;
  /// Some segment of the line is fed by a meter.
  bool IsLineMeterFed(int32_t Line) const;
  /// Sizes of the way's lines of one pressure class, each at most the size
  /// of the one before; Start (-1: the largest size) is the first line's
  /// size limit and comes back as its size. False when a line has no
  /// admissible size.
  bool DesignWayLines(THatWay& Way, int32_t& Start, bool Medium);
  /// Raises one line of the way by a size from Position on; true when a
  /// line was raised and another can still be raised.
  bool RaiseWayStep(THatWay& Way, int32_t& Position);
  /// Steel and copper sizes of an in-unit way from its lines' flows.
  void SizeInUnitWay(THatWay& Way);
  void LowerInUnitWays();
  /// Lowers the way's last line by a size when its appliances and velocity
  /// allow it; true when it did.
  bool TryLowerLastLine(THatWay& Way);
  void RaiseLastLine(THatWay& Way);

  // --- Material quantities (TPipeMaterials.cpp) --------------------------------------
  /// Appends the pipe rows by size, then the parts' and the junctions' rows
  /// of the walks from the root and each live-line start; nothing while the
  /// calculation is off.
  void AddMaterials(QStringList& List);
  /// One row per meter size that occurs ("G4x" and the count), G4 to G250.
  void GetCounterSizeCounts(QStringList& List) const;

  // --- Selection and content queries (TPipeSelection.cpp) ---------------------------
  /// The selected part of any class, or nullptr.
  TPipePart* GetSelectedPart() const;
  /// The selected valve; with a segment selected, the first valve on its end knot.
  TVane* GetSelectedVane() const;
  TVane* GetSelectedMainVane() const;
  TVane* GetSelectedConsumptionVane() const;
  TVane* GetSelectedSideBuildingVane() const;
  TVane* GetSelectedDomesticVane() const;
  TVane* GetSelectedSolenoidVane() const;
  TRegulatorX* GetSelectedRegulatorX() const;
  TSBox* GetSelectedSBox() const;
  TCounter* GetSelectedCounter() const;
  TToprak* GetSelectedToprak() const;
  TCihaz* GetSelectedCihaz() const;
  /// A general appliance that is no boiler, commercial or industrial appliance.
  TGnCihaz* GetSelectedGnCihaz() const;
  /// A combi that is not a water heater.
  TKombi* GetSelectedKombi() const;
  TSofben* GetSelectedSofben() const;
  TSoba* GetSelectedSoba() const;
  /// A cooker that is not a general appliance.
  TOcak* GetSelectedOcak() const;
  TCookOcak* GetSelectedCookOcak() const;
  THeatOcak* GetSelectedHeatOcak() const;
  TRadiantOcak* GetSelectedRadiantOcak() const;
  TKuzine* GetSelectedKuzine() const;
  TEndustriyelCihaz* GetSelectedEndustriyelCihaz() const;
  /// A combi, room heater or water heater with a hermetic flue.
  TCihaz* GetSelectedHermeticCihaz() const;
  TCihaz* GetSelectedKombiOcakSoba() const;
  /// Any boiler (combi boilers too), whatever is sub-selected.
  TKazan* GetSelectedAnyKazan() const;
  /// A boiler that is no combi boiler, with nothing of it sub-selected.
  TKazan* GetSelectedKazan() const;
  /// A combi boiler with neither ventilation sub-selected.
  TKombiKazan* GetSelectedKombiKazan() const;
  TKazan* GetSelectedKazanWithBurner() const;
  TKazan* GetSelectedKazanByUnits() const;
  TKazan* GetSelectedKazanByArea() const;
  TBaca* GetSelectedBaca() const;
  TKaskat* GetSelectedKaskat() const;
  TBaca* GetSelectedKazanFlue() const;
  THava* GetSelectedHava() const;
  THava* GetSelectedFanHava() const;
  TEnergy* GetSelectedEnergy() const;

  /// Some boiler that is no combi boiler (its unit count is exported).
  bool NeedsKazanBBS() override { return HasKazan(); }
  /// Some boiler has a flue that is not hermetic, other than a condensing
  /// boiler on its maker's flue.
  bool NeedsFlueSheet() const;
  bool HasKazanVentilation() const;
  bool HasDeadVolumeSheet() const { return false; }
  bool HasSingleUnitCounter() const;
  bool HasBoilerRoomCounter() const;
  bool HasCopperCounter() const;
  /// The unit count of the first boiler that is no combi boiler; 0 without one.
  int32_t GetKazanUnitCount() const;
  /// The first appliance standing on the knot.
  TCihaz* FindApplianceAtKnot(const TPipeKnot* Knot) const;
  /// Appends every segment whose start knot is Knot, in list order.
  void CollectPathsStartingAt(const TPipeKnot* Knot, std::vector<TPipePath*>& List) const;
  int32_t GetCounterCount() const;
  bool HasMainVaneOrRegulator() const;
  bool HasLineNumber(int32_t Line) const { return LineExists(Line); }
  /// The longest segment of the line (a later one must be strictly longer).
  TPipePath* GetLongestPathOfLine(int32_t Line) const;
  TPipePath* GetLongestPathOfLineOnFloor(int32_t Line, const IPlan* Plan) const;
  /// From a live line: the pressure at the first live-line start with a
  /// segment; otherwise 21.
  int32_t GetSupplyPressure() const;
  /// The service line for the site plan: the root knot and the end knots
  /// towards the building entry.
  void GetServiceLinePoints(std::vector<TDoublePoint>& Points) const;
  /// The site plan's service line: GetServiceLinePoints.
  TDoublePointArr GetServiceLineRoute() override;
  /// The property editor's size of a segment: the segment and the rest of
  /// its line below it, with their valves; then the recalculation.
  void SetPathDiameter(TPipePath* Path, int32_t Index);
  void SetAllCountersModification(bool Flag) { SetMetersModification(Flag); }
  /// Every segment drawn at its full isometric length; recalculates.
  void ResetDrawRatios();
  /// Moves the root (and the service box) to the end of the selected
  /// segment when nothing stands there and nothing continues from it.
  void MoveServiceBoxToSelection();
  void SelectNextPath();
  void SelectPreviousPath();
  /// Parts bound to OldWall are bound to NewWall.
  void ReplaceWallOfParts(const TNetPath* OldWall, TNetPath* NewWall);
  /// The device rows of the network and of the storeys' common areas.
  void AddDeviceRows(QStringList& List);
  /// The device row of a part ("1|Regülatör|MADAS"); empty for other parts.
  static QString DeviceRowOf(const TPipePart& Part);

  // --- Storey bands (TPipeFloors.cpp) -----------------------------------------------
  /// 2: the detail window draws every storey.
  uint8_t DetailMode = 0;
  /// The storey filter is off or the detail window draws every storey.
  bool FilterOff() const;
  /// The band of Plan's storey (the network's band for a plan without a
  /// storey); unchanged without a plan.
  void GetFloorBandAt(const TDoublePoint& P, const IPlan* Plan, double& Bottom, double& Top) const;
  /// Ground: a band from 0 in a project without basements, which also
  /// holds everything below it.
  static bool IsZInBand(double Z, double Bottom, double Top, bool Ground);
  static bool IsZBelowBand(double Z, double Bottom, bool Ground);
  static bool IsZAboveBand(double Z, double Top);
  /// One end in the band, or the two ends on either side of it.
  static bool SpanMeetsBand(double Z1, double Z2, double Bottom, double Top, bool Ground);
  bool IsPathOnFloor(const TPipePath* Path, const IPlan* Plan) const;
  /// IsPathOnFloor without the storey filter: the segment meets Plan's band.
  bool PathMeetsPlanBand(const TPipePath* Path, const IPlan* Plan) const;
  /// The unit whose own elevation counts at P on Plan: the unit holding P
  /// unless it is a landing unit, else of the two units beside the plan's
  /// nearest wall the second, then the first, that is no landing unit.
  TNetRegion* GetKotUnitAt(const TDoublePoint& P, const IPlan* Plan) const;
  /// GetKotUnitAt at the midpoint of the segment's knots.
  TNetRegion* GetPathKotUnit(const TPipePath* Path, const IPlan* Plan) const;
  bool IsPartOnFloor(const TPipePart* Part, const IPlan* Plan) const;
  bool IsKnotOnFloor(const TPipeKnot* Knot, const IPlan* Plan) const;
  bool IsPointOnFloor(const TDoublePoint& P, const IPlan* Plan) const;

  // --- Records ---------------------------------------------------------------------

  void SaveToStream(TStream& Stream) override;
  /// Reads the network's items into an emptied network (a record read into
  /// a live network, as undo does, replaces its content).
  void LoadTags(TStream& Stream) override;
  void SetTag(uint8_t Tag, const void* Value, int32_t Size) override;
  /// A network read from a record (class name first) on the drawing.
  static std::unique_ptr<TPipe> CreateFromStream(TStream& Stream, TLayer* ALayer, IPlanProject* AProject,
                                                 TVRDrawing* ADrawing, uint8_t AMode);
  void SaveExtraFigures(TStream& Stream);
  void LoadExtraFigures(TStream& Stream);

  // --- Figure operations ----------------------------------------------------------

  void SetDefaults() override;
  /// A network with the same knots, with each segment between two knots of
  /// its own, and each part's copy; no drawing, calculation off.
  std::unique_ptr<TFigure> Clone() override;

  // --- INetwork -----------------------------------------------------------------

  TFigure* NetworkFigure() override { return this; }
  void SetProject(TOxProjeData* AProject) override;
  bool HasSegments() const override { return !Paths.empty(); }
  /// A segment without load, without a device on it, that no other segment continues.
  bool IsLooseSegment(const TPipePath* Path) const;          // TPipeLoose.cpp
  bool HasLooseSegments() override;                          // TPipeLoose.cpp
  /// Deletes the loose segments from the last one back, each with its end
  /// knot when nothing else uses it, recalculating after each deletion (so
  /// that a run left dangling goes too).
  void DeleteLooseSegments() override;                       // TPipeLoose.cpp
  /// Recalculates, checks the installation rules, posts each finding to the
  /// check report; the report's level afterwards.
  int32_t CheckInstallationRules() override;                 // TPipeRules.cpp
  /// Frees parts, segments, knots and ways; a new root knot (not fixed) at the origin.
  void Clear() override;
  /// The recalculation driver (see docs/recalculation.md); nothing while the
  /// calculation is off.
  void Recalculate(bool Analyse, bool RefreshParts) override;
  void RefreshMeterUnits() override {}
  void ReplaceMeterFitter(const QString& NewName, const QString& NewNumber, const QString& OldNumber,
                          const QString& OldName) override;
  void SetMetersModification(bool Flag) override;
  /// SetLiveLinePressure.
  void SetEntryPressure(int32_t Pressure, bool Recalc) override;
  int32_t GetEntryPressure() override;
  double GetTotalFlow() override;
  double GetTotalFlowWithoutSideBuildings() override;
  IServiceBox* ServiceBox() override;
  IMeter* GetHighestPressureMeter() override;
  IRegulator* GetFirstRegulator() override;
  IRegulator* GetFirstRegulatorX() override;
  std::vector<IValve*> Valves() override;
  IValve* FindValveOnPlan(const TDoublePoint& P, IPlan* Plan) override;
  bool CalculationOn() const override { return CalcEnabled; }
  void SetCalculationOn(bool On) override { CalcEnabled = On; }
  void SetRootKnotPosition(const TDoublePoint& P) override;
  /// GetCounterSizeCounts.
  void GetMeterSizeList(QStringList& List) override { GetCounterSizeCounts(List); }
  /// GetKazanUnitCount.
  int32_t GetKazanBBS() override { return GetKazanUnitCount(); }
  /// The meters by the unit kind of their consumption valve, then by their order.
  std::vector<IMeter*> GetCountersSorted() override;
  /// The meters in the order of the parts list.
  std::vector<IMeter*> Meters() override;
  /// Copper lines come with a meter whose copper option is set.
  bool HasCopperLines() override { return HasCopperCounter(); }
  bool HasKazanVentilation() override { return std::as_const(*this).HasKazanVentilation(); }
  bool NeedsFlueSheet() override { return std::as_const(*this).NeedsFlueSheet(); }
  bool HasBoilerRoomMeter() override { return HasBoilerRoomCounter(); }
  bool HasSingleUnitMeter() override { return HasSingleUnitCounter(); }
  /// Every knot turned about Centre in the plan (a started network only).
  void RotateNetwork(const TDoublePoint& Centre, double Angle) override;     // TPipeMove.cpp
  /// CopyBranchTo(From, To, false, Plan) on the network's own knots.
  void CopyBranchTo(IPipeKnot* From, IPipeKnot* To, IPlan* Plan) override; // TPipeMove.cpp
  IPipeKnot* AddEntryKnot(const TDoublePoint& P, bool Flag) override;
  std::vector<IPipeKnot*> EntryKnots() override;
  bool HasKazan() override;
  bool HasMediumPressurePath() override;
  bool HasKazanEnergy() override;
  void GetRiserExtraDevices(QStringList&) override {}

  // --- IPlanNetwork ----------------------------------------------------------------

  bool HasServiceBoxOn(const TNetPath* Wall) const override;
  void MovePartsToSplit(TNetPath* Wall, TNetPath* NewWall, double NewLength) override;
  void WallRemoved(const TNetPath* Wall) override;
  void MovePartsToWall(const TNetPath* From, TNetPath* To, double Base, bool Reversed) override; // TPipePlanQueries.cpp
  std::vector<TPlanPipeSegment> SegmentsOnPlan(const TNet* Plan) const override;   // TPipePlanQueries.cpp
  std::vector<TPlanValve> ValvesOnPlan(const TNet* Plan) const override;           // TPipePlanQueries.cpp
  std::vector<TPlanAppliance> AppliancesOnPlan(const TNet* Plan) const override;   // TPipePlanQueries.cpp
  /// Calculation on, the root knot (made when missing) at (X, Y) and
  /// HeightCm x 10 / MapScale + 3, a service box on it, selected.
  void StartAtServiceBox(double X, double Y, int32_t HeightCm) override; // TPipePlanQueries.cpp

  // --- The project view and the storey sheets (TPipeView.cpp) -----------------------

  /// Net, the band and the parts on the storey (SetPartsNet).
  void SetStoreyView(IPlan* Plan, double Bottom, double Top) override;
  /// Parts with no plan, or with a plan of the same id (a copy of the same
  /// storey), that show on Plan's storey bind to Plan.
  void SetPartsNet(TNet* Plan);
  void SetSheetMode(bool On) override { SheetMode = On; }
  void ClearSelection() override;
  /// PipeToolActive and MoveMode.
  void SetToolMarks(bool PipeTool, bool KnotMove) override;
  bool PipeToolMark() const override { return PipeToolActive; }
  /// DetachPartsFromNet; Net is forgotten when it is that plan.
  void DropPartsOnPlan(IPlan* Plan) override;
  /// The storey view, the plan's own network, recalculation, sheet mode,
  /// recalculation again; then each segment takes LineNo, DisplayNo,
  /// LineCategory and LineFamily of Source's segment at the same position.
  void PrepareStoreySheet(IPlan* Plan, double Bottom, double Top, INetwork& Source) override;

  // --- Knot and segment editing (TPipeEdit.cpp) --------------------------------------
  // Commands that call the before-change hook say so; the others leave it to
  // their caller. See docs/network-editing.md.

  /// The segment between A and B when there is one (recalculating when
  /// asked); nullptr when A is B; else a new segment A -> B with the size of
  /// the segment ending at A (else of the first one starting at B), B
  /// active, recalculating when asked.
  TPipePath* AddPath(TPipeKnot* A, TPipeKnot* B, bool Recalc);
  /// The last segment whose two knots are A and B, in either order.
  TPipePath* FindPathByKnots(const TPipeKnot* A, const TPipeKnot* B) const;
  /// A new segment may run from K to P (device, live-line entry, four
  /// segments, free single segment, knot at P, contact in space).
  bool CanExtendTo(const TPipeKnot* K, const TDoublePoint& P) const;
  /// The drawing step from the active knot to P: back-track, lengthen the
  /// last segment, or a new knot (inserted into the line with Insert).
  void ExtendActiveKnot(const TDoublePoint& P, bool Insert);
  /// A vertical segment from K down by DepthCm when K may extend there.
  TPipePath* AddDrop(TPipeKnot* K, double DepthCm);
  /// Inserts a riser (Height > 0) or drop (< 0, drawing units) at K; what
  /// continued from K continues from its far end. OXException on refusal,
  /// nothing changed.
  void AddRiser(TPipeKnot* K, double Height);
  void AddRiserAtActiveKnot(double Height);
  /// "İniş-Çıkış Ekle": asks the height in cm and adds the riser at the active knot.
  void AskRiserAtActiveKnot();
  /// A ready-made consumption outlet of Type 1-5 at K; recalculates.
  void AddOutletStub(TPipeKnot* K, int32_t Type);
  /// The outlet at the selected segment's active (else end) knot; calls the hook.
  void AddOutletToSelectedPath(int32_t Type);
  /// Splits the segment at its midpoint; the second half (returned) keeps
  /// the end parts. nullptr for a segment not in the network.
  TPipePath* SplitPath(TPipePath* Path);
  /// "Hattı Böl": calls the hook.
  void SplitSelectedPath();
  /// "Üst kata çık" and "Tüm katlara çık".
  void RiseOneStorey();
  void RiseAllStoreys();
  /// The wall targets around the active knot (TargetPoints, TargetRegions).
  void UpdateExtensionTargets();
  /// Moves the active knot onto the target straight ahead of its segment.
  void ExtendToTargetAhead();
  /// The active knot's position becomes P; recalculates.
  void MoveActiveKnotTo(const TDoublePoint& P);
  /// A click on an extension target: the hook, then a move (MoveMode) or an extension.
  void UseExtensionTarget(const TDoublePoint& Target);
  /// The segments below Path: its Downstream, or while the network has not
  /// been numbered since a change, the segments leaving its end knot (or the
  /// output knot of a meter or regulator on it).
  std::vector<TPipePath*> DownstreamOf(const TPipePath* Path) const;
  /// A storey climb may start at A: fewer than three segments continue
  /// from it and none of them is vertical.
  bool MayClimbFrom(const TPipeKnot* A) const;
  /// While positive, SetLength neither recalculates nor calls the hook
  /// (a command stretching a segment recalculates once at its end).
  int32_t EditDepth = 0;

  // --- Part and appliance insertion (TPipeInsert.cpp) ---------------------------------
  // The adders work on a given segment and change no selection; nullptr when
  // the segment's place is taken. The commands act on the selected segment,
  // call the before-change hook once and recalculate.

  TVane* AddVane(TPipePath* S, uint8_t Kind, double Offset);
  TCounter* AddCounter(TPipePath* S, bool Rotary);
  TRegulatorX* AddRegulatorX(TPipePath* S);
  TPipePart* AddIzoFlans(TPipePath* S);
  TPipePart* AddFiltre(TPipePath* S);
  TPipePart* AddToprak(TPipePath* S);
  /// Also sets ForceNewKnot.
  TPipePart* AddKompans(TPipePath* S);
  TSBox* AddSBox(TPipeKnot* K);
  TCihaz* AddKombi(TPipePath* S);
  TCihaz* AddOcak(TPipePath* S);
  TCihaz* AddSoba(TPipePath* S);
  TCihaz* AddSofben(TPipePath* S);
  TCihaz* AddGnCihaz(TPipePath* S);
  TCihaz* AddKazan(TPipePath* S);
  TCihaz* AddKombiKazan(TPipePath* S);
  TCihaz* AddCookOcak(TPipePath* S);
  TCihaz* AddHeatOcak(TPipePath* S);
  TCihaz* AddBenmari(TPipePath* S);
  TCihaz* AddEndustriyelCihaz(TPipePath* S);
  TCihaz* AddFurnace(TPipePath* S);
  TCihaz* AddRadiantOcak(TPipePath* S);
  TCihaz* AddKuzine(TPipePath* S);
  /// The insertion command of the tag (see InsertCommands()); any other tag does nothing.
  void RunInsertCommand(int32_t Tag);
  // --- Handles, moving, joining, deleting (TPipeMove.cpp, TPipeDelete.cpp) --------
  void BuildEditHandles(std::vector<TModPoint*>& List) override;
  void HandleClicked(TModPoint* Handle) override;
  void ResetHandle(TModPoint* Handle) override;
  /// Snaps to a knot, else onto a segment, within 12 pixels at Zoom.
  bool SnapToVertex(double& X, double& Y, double Zoom) override;
  std::unique_ptr<TFigure> CreateEditTrace() override;
  void DragHandle(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                  TFigure* Trace) override;
  void CommitHandleDrag(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                        TFigure* Trace) override;
  /// The network is shown in the isometric scheme: knots are not dragged.
  bool IsoMode = false;
  /// A network figure holding a copy of Knot and of the far knots of its segments.
  std::unique_ptr<TPipe> CreateKnotTrace(TPipeKnot* Knot);
  /// The nearest other knot within 12 pixels; P takes its place.
  bool SnapToKnot(TDoublePoint& P, TPipeKnot*& Excluded);
  /// The keyboard knot move (alone, with its branch, or its way from the root).
  void MoveKnot(TPipeKnot* Knot, const TDoublePoint& P, bool ShiftFromRoot, bool WithBranch);
  /// Joins the line end LineEnd to the live-line entry Entry; raises
  /// OXException when they cannot be joined.
  bool JoinEnds(TPipeKnot* LineEnd, TPipeKnot* Entry);
  /// "Seçimi Sil".
  void DeleteSelection();
  /// Deletes the segment at Index the way the user does (a continuation
  /// takes its place); the feeding segment, nullptr when refused or none.
  TPipePath* DeletePath(int32_t Index);
  /// Deletes the part at Index the way the user does (or its sub-selected piece).
  void DeletePart(int32_t Index);
  /// Takes out the knots no segment, meter, regulator or service box uses.
  void RemoveUnusedKnots();
  bool HasDanglingPath();
  void DeleteDanglingPaths();
  /// "Tesisatı Kaydır": everything after the active knot moves by the offset.
  void ShiftFromActiveKnot(double DZ, double DY, double DX);
  /// 0 mirrored, 1 different elevations, 3 not on one axis line, 4 on one
  /// another's way, 5 a knot without feeding segment.
  int32_t MirrorBranch(TPipeKnot* First, TPipeKnot* Second);
  void CopyBranchTo(TPipeKnot* From, TPipeKnot* To, bool StopAtMeter, TNet* Plan);
  void CopyPathTo(TPipePath* Path, TPipeKnot* To, bool StopAtMeter, TNet* Plan);
  /// Set by the keyboard's keep command (its undo snapshot holds the current
  /// state); cleared when a keyboard pipe step begins a new undo step.
  bool KeepFlag = false;

  // --- Context menu and commands (TPipeMenu.cpp) ------------------------------------
  void BuildContextMenu(QMenu* Menu, int32_t& Tag) override;
  void RunContextMenuItem(int32_t Tag) override;
  bool EditDialog() override;
  void SetBrushClear() override;
  void SetPlainFill() override;
  /// The selected part when it is a line label.
  THatLabel* GetSelectedHatLabel() const;
  void SelectPath(TPipePath* Path);
  void SetPathUserLength(TPipePath* Path, double Length);
  void SetSelectedPathUserLength(double Length);
  void DeleteCounterInstallation();
  void ToggleCounterInnerInIso();
  /// "D" or "DÜK" and the unit number of every consumption valve.
  QStringList GetConsumptionUnitTexts() const;
  /// The next flat numbers for the flat valves at Vane's elevation or above.
  void NumberFlatsFrom(TVane* Vane);
  /// Sets the live-line flag and the project kind after a live-line command.
  void MarkLiveLineProject();
  /// The command run by the menu's tags (less the tag base).
  void RunCommand(int32_t Command);



  // --- Plan drawing and floor visibility (TPipeDraw.cpp) -----------------------
  /// The storey's segments, risers, marks, start knots, parts and labels
  /// (nothing while the calculation is off); Mode 0 (trace) draws XOR.
  void Draw(TVRDrawEngine& Engine, bool Greyed) override;
  /// With Mode the detail window's filter (2, or 1 in the project's view
  /// mode 3) for one Draw, then 0 again.
  void DrawInDetail(TVRDrawEngine& Engine, bool Mode) override;
  /// The figure's handles, then the selection and the extension targets.
  void DrawHandles(TVRDrawEngine& Engine, bool Grayed) override;
  /// One segment in Colour (silver: greyed); keeps its regions.
  void DrawPath(TVRDrawEngine& Engine, TPipePath* Path, TColor Colour);
  /// The far point of an open outlet's stub: 3.5 units across the pipe
  /// that leads to the riser, on the side away from the valve's nearest wall.
  TDoublePoint GetOutletStubEnd(const TPipePath* Path, const TDoublePoint& RunStart, const TDoublePoint& End) const;
  /// HasDevice set (Mark) or cleared on every knot carrying a consumption valve.
  void MarkValveKnotsHidden();
  void UnmarkValveKnotsHidden();
  /// Every knot's marks cleared (consumption-valve knots marked again), every
  /// segment's Protected mark and every part's mark cleared.
  void ClearMarks();
  /// The first valve on Plan whose knot lies within 3 units of P, or nullptr.
  TVane* FindVaneNearPoint(const TNet* Plan, const TDoublePoint& P) const;
  /// Every segment of the line is vertical with segments leaving its end
  /// (true for a line no segment has).
  bool IsRiserOnlyLine(int32_t Line) const;
  /// The project's options for the plan drawing (the project view sets them).
  /// Riser ticks show up for a rising and down for a falling segment.
  bool RiserTicksUpDown = false;
  /// Line labels of lines made only of risers are drawn too.
  bool ShowRiserOnlyLabels = true;
  /// The riser circle's diameter on sheets (plan units).
  double SheetRiserCircle = 4.4;
  /// Meters may be drawn turned on sheets.
  bool TurnMetersOnSheets = false;
  /// The project's view mode (3: the detail window keeps the storey filter).
  int32_t ProjectViewMode = 0;
  /// A consumption valve stands on the knot.
  bool KnotHasConsumptionVane(const TPipeKnot* Knot) const;
  /// Fewer than two segments meet at the knot and no meter, appliance or
  /// two-knot regulator stands on it.
  bool IsKnotOpenEnd(const TPipeKnot* Knot) const;
  // (end of plan drawing)

  // --- Hit tests, bounds, transforms and 3-D faces (TPipeHit.cpp) -------------
  // See docs/network-editing.md ("Picking and bounds").

  /// Nothing without a knot or a part; else the knots of the current storey
  /// (isometric in an isometric drawing), widened by every flue.
  void GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY) override;
  /// The selection's bounds (a segment's midpoint or a part's selection
  /// point +-1, a caption's box); without one every knot of every storey.
  void GetBoundsWithDimensions(double& MaxX, double& MaxY, double& MinX, double& MinY) override;
  /// Every knot projected by the drawing (X1, Y1 the smaller corner).
  void GetIsoBounds(double& X1, double& Y1, double& X2, double& Y2) override;
  /// The whole network (knots, appliances); while the drawing drags an item,
  /// only the selected part.
  void Move(double DX, double DY) override;
  /// Every knot's X and Y about Origin; elevations stay.
  void Scale(const TDoublePoint& Origin, double SX, double SY) override;
  /// The pick at a world point: extension targets, captions, line labels,
  /// parts, risers, level segments (see the notes).
  bool HitTest(double X, double Y) override;
  /// The pick at a pixel of the detail window: parts, then segments.
  bool HitTestSubItem(double PX, double PY) override;
  /// A red tube per segment of the current storey, then the parts' faces.
  void CollectFaces(std::vector<std::unique_ptr<TFaceRecord>>& Faces) override;
  /// The least and greatest middle elevation of the current storey's
  /// segments that touch R; false when none does.
  bool GetZRangeInRect(const TDoubleRect& R, double& LowZ, double& HighZ) override;
  /// The knot that picking Part makes active: the root for the service box,
  /// the output knot of a meter or line regulator, else the part's knot.
  TPipeKnot* PickedKnotOf(const TPipePart* Part) const;
  /// Picking a line label selects its segment too.
  bool LabelSelectsLine = false;
  /// Told before a click on an extension target changes the network.
  static inline std::function<void()> OnTargetClick;
  // (end of hit tests)

  // --- Isometric scheme (TPipeIso.cpp) ---------------------------------------
  /// The scheme's figures for D appended to List: entry marks, the included
  /// segments, the parts shown (meters always), the captions shown; placed
  /// with the left edge at Origin.X and the top at 22; crossing lines broken
  /// when asked; the riser ventilation note. Width and Height (+12) of the scheme.
  void BuildIsoFigures(TVRDrawing& D, std::vector<std::unique_ptr<TFigure>>& List, const TDoublePoint& Origin,
                       bool BreakCrossings, double& Width, double& Height) override;
  /// The knot's sheet point: its plan place plus the plan offset projected
  /// by Box at its elevation plus the elevation offset, then the sheet shift.
  static TDoublePoint GetIsoPoint(TVRDrawing* Box, const TPipeKnot* Knot);
  /// The vertical entry mark of a start knot: 10 units up and down, not
  /// above the top storey nor below the lowest.
  void AddIsoEntryMark(TVRDrawing* Box, const TPipeKnot* Knot, std::vector<std::unique_ptr<TFigure>>& Figures) const;
  /// Every TOrnaLine of List from index First on gets a break where a line
  /// before it in the list crosses it. Only lines whose bounds meet are compared.
  static void BreakIsoCrossings(std::vector<std::unique_ptr<TFigure>>& List, size_t First);
  /// Group kind (UserValue1) of the riser ventilation note: moving it moves IsoOffsetX and IsoOffsetY.
  static constexpr int32_t IsoVentilationNoteKind = 9;
  // (end of isometric scheme)

  // --- Calculation reports: flues, ventilation, power lines (TPipeReports.cpp)
  /// Per boiler (cascade followers skipped): the note of a hermetic flue or
  /// of a condensing appliance on its own flue, the sizing of a flue with a
  /// stack (lines and report figure), else the stack note.
  void GetFlueReport(TVRDrawing& D, QStringList& Lines, std::vector<std::unique_ptr<TFigure>>& Figures) override;
  bool GetFlueResults(std::vector<double>& Values) override;
  /// The first boiler's lower and the first boiler's upper ventilation
  /// sized, their lines appended; the group of both sections side by side,
  /// nullptr when none ("Kazan bulunamadı" without a boiler).
  std::unique_ptr<TFigure> GetVentilationReport(QStringList& Lines, TVRDrawing* D);
  void GetVentilationReport(QStringList& Lines) override;
  /// The two ventilation sections side by side in a group with a white frame
  /// 8 units round them; nullptr when no boiler has a ventilation.
  std::unique_ptr<TFigure> BuildVentilationFigure(TVRDrawing* D);
  void GetVentilationFigures(TVRDrawing& D, std::vector<std::unique_ptr<TFigure>>& Figures) override;
  /// The power line of the first boiler that is not a combi boiler.
  void GetEnergyReport(QStringList& Lines) override;
  // (end of calculation reports)

private:
  struct TWalkIndex;
  struct TLineEntry {
    TPipePath* First = nullptr;
    TPipePath* Head = nullptr;
    TPipePart* SideVane = nullptr;
    /// The line's segments in list order.
    std::vector<TPipePath*> Segments;
  };
  /// Per line number, built once from the segments (see InvalidateLineIndex).
  mutable std::unordered_map<int32_t, TLineEntry> fLineIndex;
  mutable bool fLineIndexValid = false;
  /// The line index as slots (the lookups own them; nullptr when the line
  /// numbers lie too far apart and fLineIndex holds the lines): line L is
  /// slot L - fLineBase of the first fLineCount, an entry without First no line.
  mutable const TLineEntry* fLineSlots = nullptr;
  mutable int64_t fLineBase = 0;
  mutable uint64_t fLineCount = 0;
  /// Whether the part index of a pass is in force (the lookups hold it):
  /// the consumption valve per knot, the first valve, the meter by output knot.
  bool fConsumptionIndexValid = false;
  /// Builds the part index unless one is in force; true when it built it.
  bool BeginPartIndex();
  void EndPartIndex();
  uint32_t fWalkStamp = 0;
  /// Addition projects: the numbering walk from each consumption valve
  /// with a meter below it (LineNo 0 above them).
  void RenumberFromConsumptionVanes();
  /// Line's entry, nullptr for no line; the index is built on the first
  /// question after InvalidateLineIndex. Inline: asked once or twice per line
  /// by many steps of a recalculation.
  const TLineEntry* LineEntry(int32_t Line) const
  {
    if (!fLineIndexValid || !fLineSlots)
      return LineEntryBuilding(Line);
    const uint64_t i = static_cast<uint64_t>(static_cast<int64_t>(Line) - fLineBase);
    return i < fLineCount && fLineSlots[i].First ? &fLineSlots[i] : nullptr;
  }
  const TLineEntry* LineEntryBuilding(int32_t Line) const;
  /// The line's segments in list order (none for an unknown line).
  const std::vector<TPipePath*>& LineSegments(int32_t Line) const;
  /// What FillLineLosses keeps per line number (TPipeLines.cpp).
  struct TLineFill;
  /// GetLineTotalLoss of E's line; Fill answers the parent line's values
  /// for lines the fill has worked out already.
  double LineTotalLoss(const TLineEntry* E, TLineFill* Fill);
  void WalkFrom(const TWalkIndex& Index, TPipeKnot* Knot, TPipePath* In, TPipePath* X);
  /// Held root and active indices of the record until the knot block is read.
  int32_t fHeldRoot = 0;
  int32_t fHeldActive = 0;
  void ReadKnotBlock(TStream& S);
  void ReadPathBlock(TStream& S);
  void ReadPartBlock(TStream& S);
  /// Frees parts, segments, knots and ways and empties the start lists.
  void FreeAll();
  /// Forgets Knot in every list and link.
  void ForgetKnot(const TPipeKnot* Knot);
  /// Forgets Path in every link.
  void ForgetPath(const TPipePath* Path);
  /// Forgets Part in every link.
  void ForgetPart(const TPipePart* Part);
  /// Position hints of the lists and the knot index of a recalculation
  /// (model/network/TPipeLookups.h), made on first use.
  struct TLookups;
  mutable std::unique_ptr<TLookups> fLookups;
  TLookups& Lookups() const;
  /// The wall steps' answers kept from one recalculation to the next
  /// (TPipeWalls.cpp), made on first use.
  mutable std::shared_ptr<class TKeptWallAnswers> fKeptWalls;
};

/// ">" + limit + " LİMİT AŞIMI" when Value is above Limit, else "<" + limit + " UYGUNDUR".
QString FormatLimitCheck(double Limit, double Value);

/// The riser design's size for a line: the first size from the smallest
/// allowed (Smallest, DN32 from 7 m³/h and DN25 from 3.5 m³/h on a rising
/// line) up to Largest whose velocity suits the pressure class; -1 when none.
int32_t SelectRiserSize(int32_t Largest, int32_t Pressure, bool Riser, double Flow, double Length, int32_t Smallest);

/// Writes the value truncated toward zero to thousandths (the knot record's form).
double TruncToThousandths(double Value);
