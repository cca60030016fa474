/*
 * Lets a test steer the project's code through public fields: the test sets a field, the project
 * asks through an interface, and the getter hands the field back. Commands leave a trace instead
 * of doing real work, as a counter, a stored argument or a text in Log or KeyLog, so a test that
 * needs a changed answer afterwards sets the field itself unless the command stores it. Regions,
 * valves, meters and knots belong to their plan or network through unique_ptr and are handed out
 * as raw pointers that end with the owner. Both doubles are figures as well as interfaces, so the
 * drawing can create, store and free them like any other figure.
 */
#pragma once
// Test doubles of the plan ("TNet") and the network ("TPipe") for the
// project's tests: figures made through the figure factory that answer the
// project's questions from fields the test sets.

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureFactory.h"
#include "project/IKeyEdits.h"
#include "project/INetwork.h"
#include "project/IPipeParts.h"
#include "project/IPlan.h"

class FakePlan;

/// A room or unit with fixed answers; it contains the points of Bounds.
class FakeRegion : public IPlanRegion {
public:
  // AddRegion sets this from its argument; a region made in any other way has kind 0.
  uint8_t Kind = 0;
  int32_t Landing = 0;
  int32_t DoorUnits = 0;
  // Decides which points the region contains and where its inside point lies. The areas and the
  // volume below are separate answers and are not worked out from it.
  TDoubleRect Bounds{};
  double Area = 0, Volume = 0, Built = 0, Net = 0;
  bool Balcony = false;
  bool Shared = false;
  // Set by AddRegion to the plan that owns the region, and null for a region made on its own.
  IPlan* Owner = nullptr;

  uint8_t RoomKind() const override { return Kind; }
  int32_t LandingNumber() const override { return Landing; }
  void SetLandingNumber(int32_t N) override { Landing = N; }
  int32_t DoorUnitCount() const override { return DoorUnits; }
  // The middle of Bounds at height 0: a region from (20, 20) to (30, 30) answers (25, 25, 0).
  TDoublePoint GetInsidePoint() override
  {
    return {(Bounds.Left + Bounds.Right) / 2, (Bounds.Top + Bounds.Bottom) / 2, 0};
  }
  TDoubleRect GetBoundsRect() override { return Bounds; }
  double GetArea() override { return Area; }
  double GetVolume() override { return Volume; }
  double GetBuiltArea() override { return Built; }
  double GetNetArea() override { return Net; }
  bool HasBalconyWall() override { return Balcony; }
  bool IsSharedLanding() override { return Shared; }
  IPlan* OwnerPlan() override { return Owner; }

  QString Caption;
  bool GasAlarm = false, RoofVent = false, OutsideVent = false, PipeThrough = false;
  QString GetCaption() override { return Caption; }
  bool HasGasAlarm() override { return GasAlarm; }
  bool HasRoofVent() override { return RoofVent; }
  // The flag passed in is ignored, so the answer is the same for either kind of question.
  bool VentedToOutside(bool) override { return OutsideVent; }
  bool HasPipeThrough() override { return PipeThrough; }
};

/// The plan double, registered as "TNet".
class FakePlan : public TFigure, public IPlan, public IPlanKeyEdits {
public:
  // Has the signature the figure factory calls, so a plan is normally made by its class name and
  // not directly.
  FakePlan(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  static const TFigureClass& StaticClass();
  /// Live plans (create/free balance of a test).
  static int Alive;
  ~FakePlan() override;

  /// Adds a room (Unit false) or a unit with the given bounds.
  FakeRegion* AddRegion(bool Unit, uint8_t Kind, const TDoubleRect& Bounds);

  // The plan is its own figure, so the pointer returned has the same lifetime as the plan.
  TFigure* PlanFigure() override { return this; }
  // Only stored. The double never calls it, so a test that wants to report a change calls OnChange
  // itself.
  void SetOnChange(std::function<void()> F) override { OnChange = std::move(F); }
  int32_t PlanId() const override { return Id; }
  void SetPlanId(int32_t V) override { Id = V; }
  QString PlanName() const override { return PlanNameText; }
  void SetPlanName(const QString& N) override { PlanNameText = N; }
  double TopElevation() const override { return Top; }
  double BottomElevation() const override { return Bottom; }
  // The top comes first, then the bottom. Nothing checks that the top is the higher one.
  void SetElevations(double T, double B) override { Top = T; Bottom = B; }
  void SetPageHeight(double H) override { PageHeight = H; }
  TKatInfo* Kat() const override { return KatLink; }
  void SetKat(TKatInfo* K) override { KatLink = K; }
  std::vector<IPlanRegion*> PlanRooms() override;
  std::vector<IPlanRegion*> PlanUnits() override;
  IPlanRegion* GetRegionAt(const TDoublePoint& P, const std::vector<IPlanRegion*>* List) override;
  QString GetUnitListText() override { return UnitList; }
  bool LandingHasStairs(IPlanRegion* Landing) override;
  // Only counts the call; the landing numbers of the regions stay as they were set.
  void RenumberLandings() override { ++RenumberCalls; }
  void SetDefaultWallThicknesses(double UnitWall, double OuterWall, double InnerWall) override
  {
    // Kept in the order unit wall, outer wall, inner wall. The list is empty until the first call,
    // which tells a test whether the call was made.
    Walls = {UnitWall, OuterWall, InnerWall};
  }
  void Refresh() override { ++RefreshCalls; }
  // Counts the call and keeps the latest engine. The regions are left alone, so those a test has
  // added survive a rebuild.
  void RebuildRegions(TVRDrawEngine* Engine, bool) override
  {
    ++RebuildCalls;
    RebuildEngine = Engine;
  }
  bool PlaceServiceBox(INetwork* Network, int32_t ElevationCm) override;
  // Moves the two stair heights and the slab by the same amount and leaves Top and Bottom alone;
  // the caller sets those through SetElevations.
  void RaiseStairsAndSlabs(double DZ) override
  {
    StairLow += DZ;
    StairHigh += DZ;
    Slab += DZ;
  }
  void PrepareAsSiteOutline() override
  {
    // These two values are the visible marks of the call: both fields are 0 on a plan that was not
    // prepared.
    Outline = 1;
    InnerWall = 8.0;
  }

  /// The bounds of the plan's points.
  void GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY) override;
  /// The record: the base record, then the plan's own items.
  void SaveToStream(TStream& Stream) override;
  /// Item 99 set to 1 makes the record unreadable (a damaged plan record).
  void SetTag(uint8_t Tag, const void* Value, int32_t Size) override;

  // Empty until SetOnChange is called, so test it before calling it.
  std::function<void()> OnChange;
  int32_t Id = 0;
  QString PlanNameText;
  double Top = 0, Bottom = 0, PageHeight = 0;
  // A borrowed link to the storey; the plan does not free it.
  TKatInfo* KatLink = nullptr;
  QString UnitList;
  int RenumberCalls = 0;
  int RefreshCalls = 0;
  int RebuildCalls = 0;
  TVRDrawEngine* RebuildEngine = nullptr;
  double StairLow = 0, StairHigh = 0, Slab = 0, InnerWall = 0;
  uint8_t Outline = 0;
  // Set to 1 before saving to get a record that fails on reading. Loading a record does not set
  // this field.
  uint8_t Damaged = 0;
  std::vector<double> Walls;
  bool HasWalls() const override { return WallsPresent; }
  // The default is a plan with walls, so a test of an empty plan has to clear it.
  bool WallsPresent = true;
  bool HasYekpareTemel() const override { return Yekpare; }
  bool Yekpare = false;
  std::vector<std::unique_ptr<FakeRegion>> RoomList, UnitRegions;
  // The regions for which LandingHasStairs answers true, compared by address and not owned.
  std::vector<const IPlanRegion*> StairLandings;

  // Site plan and checks.
  std::vector<TDoublePointArr> Outlines;
  // Counts the requests only. OutlinePolygons returns Outlines whether or not the shapes were
  // renewed first.
  int RenewCalls = 0;
  // Every run drawn on this plan, in order. The figure's own points keep just the latest one.
  std::vector<TDoublePointArr> WallRuns;
  // Captions of the walls other than the bottom one. The bottom caption is held separately because
  // the project sets it through its own call.
  QStringList Captions;
  QString BottomCaption;
  bool RoomLabels = true;
  IPlanProject* BoundProject = nullptr;
  TVRDrawing* BoundDrawing = nullptr;
  // Returned as it is by CheckPlanRules; no finding is reported along with it.
  int32_t RulesLevel = 0;
  bool Door = false, UndefinedUnit = false, StairsPresent = false;
  // The room handed to the check as undefined. It need not be in RoomList, and null means that no
  // room is undefined.
  IPlanRegion* UndefinedRoom = nullptr;
  std::vector<TLabelBox> Labels;
  void RenewRegionShapes() override { ++RenewCalls; }
  std::vector<TDoublePointArr> OutlinePolygons() override { return Outlines; }
  /// The run's points become the figure's points (its bounds).
  void AddWallPolyline(const TDoublePointArr& Points) override;
  void SetBottomWallCaption(const QString& C) override { BottomCaption = C; }
  QStringList WallCaptions() override
  {
    // The bottom caption goes last and is left out while empty. With Captions {"A"} and the bottom
    // caption "B" the answer is A, B.
    return BottomCaption.isEmpty() ? Captions : Captions + QStringList{BottomCaption};
  }
  void SetShowRoomLabels(bool Show) override { RoomLabels = Show; }
  void BindToDrawing(IPlanProject* P, TVRDrawing* D) override
  {
    // Both pointers are borrowed and kept for the test to compare; the double does not draw
    // through them.
    BoundProject = P;
    BoundDrawing = D;
  }
  int32_t CheckPlanRules() override { return RulesLevel; }
  bool HasBuildingDoor() override { return Door; }
  // Ignores its flag and gives the same room each time.
  IPlanRegion* FindUndefinedRoom(bool) override { return UndefinedRoom; }
  bool HasUndefinedUnit() override { return UndefinedUnit; }
  bool HasStairs() override { return StairsPresent; }
  std::vector<TLabelBox> InfoLabelBoxes() override { return Labels; }

  // The project view's marks and commands.
  void SetCurrent(bool C) override { Current = C; }
  void SetInProject(bool I) override { InProject = I; }
  void SetDetailMark(bool On) override { DetailMark = On; }
  void ClearSelection() override { ++SelectionClears; }
  // A fixed point set by the test; ClearSelection does not change it.
  TDoublePoint GetSelectionPoint() override { return SelectionPoint; }
  void SetSelectedRoomKind(const QString& Name) override { RoomKinds << Name; }
  void ClearPlan() override { ++ClearCalls; }
  bool TakeStairsFigure(std::unique_ptr<TFigure>& F) override
  {
    // Takes ownership, so the caller's pointer is null afterwards. The answer is true in every
    // case, which means a refused figure cannot be tried with this double.
    StairsTaken.push_back(std::move(F));
    return true;
  }
  // Marks last set by the project, for the test to read back. All start as false, so a call that
  // sets false leaves no trace.
  bool Current = false, InProject = false, DetailMark = false;
  int SelectionClears = 0, ClearCalls = 0;
  TDoublePoint SelectionPoint{};
  QStringList RoomKinds;
  std::vector<std::unique_ptr<TFigure>> StairsTaken;

  // Keyboard edits: answers set by the test, calls logged in KeyLog.
  bool GetSelectedWall(TDoublePoint& Mid, double& Length) override
  {
    // The outputs are filled even when the answer is false, so the caller must go by the result
    // and not by the values.
    Mid = WallMid;
    Length = WallLength;
    return WallSelected;
  }
  // Logs the signed step, for example "label -1".
  void ShiftWallLabel(int32_t D) override { KeyLog << QStringLiteral("label %1").arg(D); }
  void CopySelectedPathParallel(double D) override { KeyLog << QStringLiteral("copy %1").arg(D); }
  void ShiftSelectedPath(double D) override { KeyLog << QStringLiteral("shift %1").arg(D); }
  void SplitSelectedPath() override { KeyLog << QStringLiteral("split"); }
  void SetSelectedWallLength(double L, bool Other) override
  {
    // For example "wall length 250", or "wall length 250 other end" when the other end is to move.
    // WallLength keeps its old value.
    KeyLog << QStringLiteral("wall length %1%2").arg(L).arg(Other ? " other end" : "");
  }
  void AlignThickWalls() override { KeyLog << QStringLiteral("align"); }
  bool HasSelectedRoom() override { return RoomSelected; }
  // A selected room implies that there are rooms, so a test that sets RoomSelected need not set
  // RoomsPresent too.
  bool HasRooms() override { return RoomSelected || RoomsPresent; }
  void SelectAdjacentRoom(int32_t D) override { KeyLog << QStringLiteral("adjacent %1").arg(D); }
  void StepRoomKind(int32_t D) override { KeyLog << QStringLiteral("kind %1").arg(D); }
  void SetRoomKindByLetter(QChar C) override { KeyLog << QStringLiteral("letter ") + C; }
  void AskRoomRectangle() override { KeyLog << QStringLiteral("ask room"); }
  // Stays as the test set it: committing or cancelling is logged but does not end the pending
  // rectangle.
  bool HasRoomRectangle() override { return RectPending; }
  bool RoomRectangleInRoom() override { return RectInRoom; }
  void CycleRoomRectangleSide() override { KeyLog << QStringLiteral("rect side"); }
  void StepRoomRectangle(bool Forward) override { KeyLog << (Forward ? "rect forward" : "rect backward"); }
  void CommitRoomRectangle() override { KeyLog << QStringLiteral("rect commit"); }
  void CancelRoomRectangle() override { KeyLog << QStringLiteral("rect cancel"); }
  // The selection state that the keyboard code asks about. The logged commands do not change it,
  // so a test of several keys in a row sets the next state between them.
  bool WallSelected = false, RoomSelected = false, RoomsPresent = false, RectPending = false, RectInRoom = false;
  TDoublePoint WallMid{};
  double WallLength = 0;
  // One text for each edit command, in the order of the calls; the questions are not logged.
  QStringList KeyLog;
};

/// A valve with fixed answers.
class FakeValve : public IValve {
public:
  // The default pair is the one the tests use for a flat, AddValve(1, 0).
  uint8_t Kind = 1, Unit = 0;
  // Each count is answered on its own. None is derived from the kinds above, so a valve for
  // several flats needs its count set by hand.
  int32_t MultiFlats = 0, MultiShops = 0, DomesticFlats = 0, DomesticShops = 0, ExtraShops = 0;
  bool IsProspective = false;
  double Flow = 0;
  QString Text;
  TDoublePoint Knot{};
  // Not part of the valve's interface: only the network double reads it, in FindValveOnPlan, to
  // tell which plan the valve is on. It is not owned.
  IPlan* Plan = nullptr;

  uint8_t ValveKind() const override { return Kind; }
  uint8_t UnitKind() const override { return Unit; }
  int32_t MultiFlatCount() const override { return MultiFlats; }
  int32_t MultiShopCount() const override { return MultiShops; }
  int32_t DomesticFlatCount() const override { return DomesticFlats; }
  int32_t DomesticShopCount() const override { return DomesticShops; }
  int32_t ExtraShopCount() const override { return ExtraShops; }
  bool Prospective() const override { return IsProspective; }
  double UnitFlow() const override { return Flow; }
  // Writes the field that UnitFlow returns, so a flow set by the project can be read back both
  // ways.
  void SetUnitFlow(double F) override { Flow = F; }
  QString GetUnitText() override { return Text; }
  TDoublePoint KnotPoint() const override { return Knot; }
};

/// An appliance with fixed answers.
class FakeAppliance : public IAppliance {
public:
  // These are the codes of a plain default appliance. AddAppliance of the meter overwrites
  // TypeCode and leaves the others.
  int32_t TypeCode = 1, GdfCode = 0, Flue = 1, CapacityValue = 0, Cascade = 0;
  QString Brand, Model;
  bool Industrial = false, IsCondensing = false;
  // Independent of TypeCode: an appliance that should count as a certain kind needs this set as
  // well.
  TKind Kind = akOther;
  double Gas = 0, Operating = 0;
  double GetGasFlow() override { return Gas; }
  TKind ApplianceKind() override { return Kind; }
  QString GetModelName() override { return Model; }
  double GetOperatingPressure() override { return Operating; }
  int32_t GetTypeCode() override { return TypeCode; }
  QString GetBrandName() override { return Brand; }
  int32_t GetGdfTypeCode() override { return GdfCode; }
  bool IsIndustrial() override { return Industrial; }
  int32_t FlueTypeCode() override { return Flue; }
  bool Condensing() override { return IsCondensing; }
  int32_t Capacity() override { return CapacityValue; }
  int32_t CascadeGroup() override { return Cascade; }
};

/// A meter with fixed answers.
class FakeMeter : public IMeter {
public:
  int32_t Pressure = 21;
  QString UnitText, Code;
  // The subscriber type and the GDF type are two separate answers, and changing one does not
  // change the other.
  int32_t Category = 0, SubscriberType = 1, GdfType = -1, Usage = 2;
  QString Subscriber, SubscriberTypeName, Identity, UnitNumber, ShopNumber, Size = "G4", UsageName = "Ocak+Kombi";
  QString Fitter, FitterNo;
  double SegmentFlow = 0, Flow = 0, UnitArea = 0, GrossArea = 0;
  bool IsWelded = false, IsModified = false;
  // Owned by the meter. Appliances hands out raw pointers that are valid while the meter and its
  // list are.
  std::vector<std::unique_ptr<FakeAppliance>> ApplianceList;
  QStringList Devices;

  // Adds at the end and returns the new appliance for further settings. The pointer survives later
  // additions, since the list holds unique_ptr.
  FakeAppliance* AddAppliance(int32_t TypeCode)
  {
    ApplianceList.push_back(std::make_unique<FakeAppliance>());
    ApplianceList.back()->TypeCode = TypeCode;
    return ApplianceList.back().get();
  }
  int32_t PathPressure() const override { return Pressure; }
  QString GetUnitTextWithUse() override { return UnitText; }
  QString GetUnitCode() override { return Code; }
  int32_t GetUnitCategory() override { return Category; }
  QString SubscriberName() override { return Subscriber; }
  int32_t SubscriberTypeCode() override { return SubscriberType; }
  QString SubscriberTypeText() override { return SubscriberTypeName; }
  int32_t GdfSubscriberTypeCode() override { return GdfType; }
  QString GetUnitIdentity() override { return Identity; }
  QString GetUnitNumber() override { return UnitNumber; }
  QString GetShopUnitNumber() override { return ShopNumber; }
  QString GetSizeName() override { return Size; }
  double PathFlow() override { return SegmentFlow; }
  double GetFlow() override { return Flow; }
  double GetUnitArea() override { return UnitArea; }
  double GetGrossArea() override { return GrossArea; }
  int32_t UsageTypeCode() override { return Usage; }
  QString UsageTypeText() override { return UsageName; }
  QString FitterName() override { return Fitter; }
  QString FitterNumber() override { return FitterNo; }
  bool Welded() override { return IsWelded; }
  bool Modified() override { return IsModified; }
  std::vector<IAppliance*> Appliances() override
  {
    std::vector<IAppliance*> out;
    for (const auto& a : ApplianceList)
      out.push_back(a.get());
    return out;
  }
  // Replaces the caller's list and does not append to it.
  void GetExtraDevices(QStringList& List) override { List = Devices; }
  IValve* ConsumptionValve() override { return Valve; }
  void SetSubscriber(const QString& Number, const QString& Name, int32_t TypeCode,
                     const QString& IdentityNumber) override
  {
    // Writes the fields behind the subscriber getters, so they answer the new values at once. The
    // identity number goes to IdentityNo, which is not the field that GetUnitIdentity returns.
    SubscriberNo = Number;
    Subscriber = Name;
    SubscriberType = TypeCode;
    IdentityNo = IdentityNumber;
  }
  // Borrowed, usually from the network's ValveList, and null when the meter has no valve.
  IValve* Valve = nullptr;
  QString SubscriberNo, IdentityNo;
  /// The unit designation ("DÜK3") and whether the meter's segment feeds a boiler.
  QString Designation;
  bool Boiler = false;
  // Negative until a test sets it, which keeps an area that was not given apart from an area of 0.
  double RegionArea = -1;
  QString GetUnitText() override { return Designation; }
  QString SubscriberNumber() override { return SubscriberNo; }
  bool FeedsBoiler() override { return Boiler; }
  /// The meter's own appliances stand for those its segment feeds.
  std::vector<IAppliance*> FedAppliances() override { return Appliances(); }
  double UnitRegionArea() override { return RegionArea; }
};

class FakeKnot : public IPipeKnot {
public:
  explicit FakeKnot(const TDoublePoint& P) : At(P) {}
  // Public and not constant, because the network's ExtendTo moves the active knot by writing here.
  TDoublePoint At;
  TDoublePoint Position() const override { return At; }
};

class FakeRegulator : public IRegulator {
public:
  int32_t Outlet = 0;
  int32_t OutletPressure() const override { return Outlet; }
};

class FakeBox : public IServiceBox {
public:
  int32_t Pressure = 21;
  int32_t BoxPressure() const override { return Pressure; }
  QString GetModelName() override { return QStringLiteral("S300"); }
  // Empty by default, so a box has no drawn shape until a test gives it points.
  TDoublePointArr Corners, Connection;
  // Tells a test whether the project asked for the drawn position to be refreshed; Corners are not
  // recomputed.
  int PositionUpdates = 0;
  void UpdateDrawnPosition() override { ++PositionUpdates; }
  TDoublePointArr GetCorners() override { return Corners; }
  QString GetOutletText() override { return QStringLiteral("Yandan Ç."); }
  TDoublePointArr GetConnectionPoints() override { return Connection; }
};

/// The network double, registered as "TPipe". Calls are logged as texts.
class FakeNetwork : public TFigure, public INetwork, public INetworkKeyEdits {
public:
  FakeNetwork(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  static const TFigureClass& StaticClass();
  static int Alive;
  ~FakeNetwork() override;

  FakeValve* AddValve(uint8_t Kind, uint8_t Unit);

  TFigure* NetworkFigure() override { return this; }
  void SetProject(TOxProjeData* P) override { Project = P; }
  bool HasSegments() const override { return Segments; }
  // Logs only. Segments, valves and knots remain, so HasSegments still gives its old answer after
  // a Clear.
  void Clear() override { Log.push_back(QStringLiteral("Clear")); }
  // Only the first flag shows in the log, as the word "forced". No flow or pressure is computed.
  void Recalculate(bool Force, bool) override
  {
    Log.push_back(Force ? QStringLiteral("Recalculate forced") : QStringLiteral("Recalculate"));
  }
  void RefreshMeterUnits() override { Log.push_back(QStringLiteral("RefreshMeterUnits")); }
  // The log gives the new name and number first, then the old number before the old name, which is
  // the order of the parameters.
  void ReplaceMeterFitter(const QString& NewName, const QString& NewNumber, const QString& OldNumber,
                          const QString& OldName) override
  {
    Log.push_back(QStringLiteral("ReplaceMeterFitter %1 %2 %3 %4").arg(NewName, NewNumber, OldNumber, OldName));
  }
  void SetMetersModification(bool F) override
  {
    Log.push_back(QStringLiteral("SetMetersModification %1").arg(F ? 1 : 0));
  }
  // Logs the new pressure but leaves EntryPressure alone, so GetEntryPressure goes on answering
  // what the test set.
  void SetEntryPressure(int32_t P, bool) override { Log.push_back(QStringLiteral("SetEntryPressure %1").arg(P)); }
  int32_t GetEntryPressure() override { return EntryPressure; }
  double GetTotalFlow() override { return TotalFlow; }
  double GetTotalFlowWithoutSideBuildings() override { return FlowWithoutSide; }
  // Null until a test or PlaceServiceBox makes a box; the project's checks take a missing box as a
  // network not started.
  IServiceBox* ServiceBox() override { return Box.get(); }
  // A meter of its own, not chosen from MeterList by pressure. The two are filled separately.
  IMeter* GetHighestPressureMeter() override { return Meter.get(); }
  IRegulator* GetFirstRegulator() override { return Regulator.get(); }
  IRegulator* GetFirstRegulatorX() override { return RegulatorX.get(); }
  std::vector<IValve*> Valves() override;
  IValve* FindValveOnPlan(const TDoublePoint& P, IPlan* Plan) override;
  bool CalculationOn() const override { return Calculating; }
  void SetCalculationOn(bool On) override { Calculating = On; }
  void SetRootKnotPosition(const TDoublePoint& P) override { Root = P; }
  void GetMeterSizeList(QStringList& List) override { List = MeterSizes; }
  int32_t GetKazanBBS() override { return KazanBBSCount; }
  std::vector<IMeter*> GetCountersSorted() override;
  void RotateNetwork(const TDoublePoint& Centre, double Angle) override
  {
    Log.push_back(QStringLiteral("RotateNetwork %1 %2 %3").arg(Centre.X).arg(Centre.Y).arg(Angle));
  }
  void CopyBranchTo(IPipeKnot* From, IPipeKnot* To, IPlan* Plan) override;
  IPipeKnot* FindKnotAt(const TDoublePoint& P) override;
  IPipeKnot* AddEntryKnot(const TDoublePoint& P, bool Flag) override;
  std::vector<IPipeKnot*> EntryKnots() override { return Entries; }
  /// A knot of the network (owned by the double).
  FakeKnot* AddKnot(const TDoublePoint& P);
  bool HasKazan() override { return Kazan; }
  bool HasMediumPressurePath() override { return MediumPressure; }
  bool HasKazanEnergy() override { return KazanEnergy; }
  void GetRiserExtraDevices(QStringList& List) override { List = RiserDevices; }
  IPipeKnot* GetActiveKnot() override { return ActiveKnot; }
  bool HasSelectedSegment() const override { return SelectedSegment; }
  // Goes by address. ActiveKnot may point to a knot that is not in Knots, and then the answer is
  // false.
  bool OwnsKnot(const IPipeKnot* K) const override
  {
    for (const auto& k : Knots)
      if (k.get() == K)
        return true;
    return false;
  }
  IPipeKnot* ActiveKnot = nullptr;
  bool SelectedSegment = false;

  // Calculation results for the sheets, by line number.
  int32_t GetMaxLineNumber() const override
  {
    // Counts the question first, so that the second one can differ. With MaxLine 3 and
    // MaxLineLater 5 the answers are 3, 5, 5; with MaxLineLater at -1 they stay 3.
    ++MaxLineQuestions;
    return MaxLineQuestions > 1 && MaxLineLater >= 0 ? MaxLineLater : MaxLine;
  }
  int32_t GetLineFamily(int32_t Line) const override { return Families.count(Line) ? Families.at(Line) : 0; }
  int32_t GetDisplayNumber(int32_t Line) const override
  {
    // Tells three cases apart: a line with a display number gives it, a line known only from
    // Families gives 0, and an unknown line gives -999.
    return DisplayNumbers.count(Line) ? DisplayNumbers.at(Line) : (Families.count(Line) ? 0 : -999);
  }
  bool IsSideBuildingLine(int32_t Line) const override { return SideLines.count(Line) > 0; }
  QStringList GetCalculationRow(int32_t Line) override { return Rows.count(Line) ? Rows.at(Line) : QStringList(); }
  QStringList GetCriticalLineTexts() override { return Critical; }
  QString GetMediumPressureRow(int32_t Line, int32_t Index) override
  {
    // Index counts from 1. QStringList::value returns an empty string beyond the end, so a caller
    // can read on until it gets one.
    return MediumRows.count(Line) ? MediumRows.at(Line).value(Index - 1) : QString();
  }
  // A line without an entry answers 21, the same default as the box, the meter and the entry
  // pressure.
  int32_t GetLinePressure(int32_t Line) const override { return Pressures.count(Line) ? Pressures.at(Line) : 21; }
  bool HasLowPressurePath() override { return LowPressure; }
  /// The scheme: one rectangle IsoWidth x IsoHeight at the origin (none when 0).
  void BuildIsoFigures(TVRDrawing& D, std::vector<std::unique_ptr<TFigure>>& List, const TDoublePoint& Origin,
                       bool BreakCrossings, double& Width, double& Height) override;
  /// Logs, for each storey copy, the output-copy flag and whether the plan lookup answers its plan.
  void PrepareStoreySheet(IPlan* Plan, double Bottom, double Top, INetwork& Source) override;
  double IsoWidth = 0, IsoHeight = 0;
  /// The log of PrepareStoreySheet, kept by the class (the copies log into it).
  static inline QStringList SheetCopies;
  int32_t MaxLine = 0;
  /// When 0 or more, the answer from the second question on (a network changed meanwhile).
  int32_t MaxLineLater = -1;
  // Mutable because GetMaxLineNumber is const but has to count. Reset it to 0 to start the
  // sequence of answers again.
  mutable int32_t MaxLineQuestions = 0;
  // All keyed by line number. An entry in Families is what makes a line exist; the other two only
  // refine its answers.
  std::map<int32_t, int32_t> Families, DisplayNumbers, Pressures;
  std::set<int32_t> SideLines;
  std::map<int32_t, QStringList> Rows, MediumRows;
  QStringList Critical;
  bool LowPressure = false;

  // Fittings, boiler reports and the cover's tests.
  bool LineExists(int32_t Line) const override { return Families.count(Line) > 0; }
  QString GetLineName(int32_t Line) const override
  {
    // Falls back to the plain number, so only lines with a special name need an entry.
    return LineNames.count(Line) ? LineNames.at(Line) : QString::number(Line);
  }
  bool IsLineCopper(int32_t Line) const override { return CopperLines.count(Line) > 0; }
  int32_t GetLineFittingCount(int32_t Line, int32_t Kind) const override
  {
    // The key is the pair of line and fitting kind. A pair that was not entered counts 0, and
    // looking it up does not add it.
    const auto it = Fittings.find({Line, Kind});
    return it == Fittings.end() ? 0 : it->second;
  }
  bool HasCopperLines() override { return Copper; }
  // The same meters in the same order as GetCountersSorted.
  std::vector<IMeter*> Meters() override
  {
    std::vector<IMeter*> out;
    for (const auto& m : MeterList)
      out.push_back(m.get());
    return out;
  }
  bool NeedsFlueSheet() override { return Flue; }
  void GetFlueReport(TVRDrawing& D, QStringList& Lines, std::vector<std::unique_ptr<TFigure>>& Figures) override;
  bool GetFlueResults(std::vector<double>& Values) override
  {
    // No values means no result, and the caller's list is left untouched.
    if (SchemeValues.empty())
      return false;
    // Copies up to the shorter of the two lists and never resizes Values. With four places and two
    // results the last two keep what they held.
    for (size_t i = 0; i < Values.size() && i < SchemeValues.size(); ++i)
      Values[i] = SchemeValues[i];
    return true;
  }
  bool HasKazanVentilation() override { return Ventilation; }
  void GetVentilationReport(QStringList& Lines) override { Lines = VentilationLines; }
  void GetEnergyReport(QStringList& Lines) override { Lines = EnergyLines; }
  bool NeedsKazanBBS() override { return KazanBBSNeeded; }
  bool HasBoilerRoomMeter() override { return BoilerRoomMeter; }
  bool HasSingleUnitMeter() override { return SingleUnitMeter; }
  std::map<int32_t, QString> LineNames;
  std::set<int32_t> CopperLines;
  std::map<std::pair<int32_t, int32_t>, int32_t> Fittings;
  bool Copper = false, Flue = false, Ventilation = false, KazanBBSNeeded = false, BoilerRoomMeter = false,
       SingleUnitMeter = false;
  QStringList FlueLines, VentilationLines, EnergyLines;
  /// The flue figures: rectangles of these sizes (width, height) at the origin.
  std::vector<std::pair<double, double>> FlueFigureSizes;
  std::vector<double> SchemeValues;

  TOxProjeData* Project = nullptr;
  // Set by the test and not worked out from ValveList or Knots, so a network with valves but
  // without this flag still counts as empty.
  bool Segments = false;
  int32_t EntryPressure = 21;
  double TotalFlow = 0, FlowWithoutSide = 0;
  std::unique_ptr<FakeBox> Box;
  std::unique_ptr<FakeMeter> Meter;
  std::unique_ptr<FakeRegulator> Regulator, RegulatorX;
  // Owns the valves: clearing the list frees them, and pointers from AddValve or Valves must not
  // be used after that.
  std::vector<std::unique_ptr<FakeValve>> ValveList;
  std::vector<std::unique_ptr<FakeMeter>> MeterList;
  std::vector<std::unique_ptr<FakeKnot>> Knots;
  // Points into Knots, which owns them.
  std::vector<IPipeKnot*> Entries;
  bool Calculating = true;
  // Starts off the origin, so that a root moved to (0, 0, 0) can be told from one that was never
  // moved.
  TDoublePoint Root{1, 1, 1};
  QStringList MeterSizes;
  int32_t KazanBBSCount = 0;
  bool Kazan = false, MediumPressure = false, KazanEnergy = false;
  QStringList RiserDevices;
  /// CopyBranch calls: from, to and the plan's name.
  QStringList Copies;
  QStringList Log;

  // Site plan and checks.
  TDoublePointArr Route;
  int32_t RulesLevel = 0;
  // Counted apart from the level, so a test can show how often the rules ran even when their
  // result is 0.
  int RulesCalls = 0;
  // Keyed by the plan's address as an IPlan. A plan without an entry has no labels.
  std::map<const IPlan*, std::vector<TLabelBox>> PlanLabels;
  /// The isometric label groups: one group per entry, a rectangle over its box.
  std::vector<TLabelBox> IsoLabels;
  bool Loose = false;
  int LooseDeletions = 0;
  int32_t CheckInstallationRules() override
  {
    ++RulesCalls;
    return RulesLevel;
  }
  std::vector<TLabelBox> PlanLabelBoxes(IPlan* Plan) override
  {
    return PlanLabels.count(Plan) ? PlanLabels.at(Plan) : std::vector<TLabelBox>();
  }
  bool IsoLabelOf(const TFigure& Group, TLabelBox& Label) override;
  bool HasLooseSegments() override { return Loose; }
  void DeleteLooseSegments() override
  {
    // Counts the deletion and clears the flag, so HasLooseSegments answers false afterwards, as it
    // would after a real deletion.
    ++LooseDeletions;
    Loose = false;
  }
  TDoublePointArr GetServiceLineRoute() override { return Route; }

  // The project view's marks and commands.
  void SetStoreyView(IPlan* Plan, double B, double T) override
  {
    // Note the order of the arguments: the bottom of the band comes before its top.
    ViewPlan = Plan;
    BandBottom = B;
    BandTop = T;
  }
  void SetSheetMode(bool On) override { SheetMode = On; }
  void ClearSelection() override { ++SelectionClears; }
  void SetToolMarks(bool Pipe, bool Move) override
  {
    // Both marks are set by each call, so switching one tool on passes the state of the other too.
    PipeTool = Pipe;
    KnotMove = Move;
  }
  bool PipeToolMark() const override { return PipeTool; }
  void UpdateExtensionTargets() override { Log.push_back(QStringLiteral("Targets")); }
  void ClearDesignLocks() override { Log.push_back(QStringLiteral("ClearDesignLocks")); }
  void AutoDesign() override { Log.push_back(QStringLiteral("AutoDesign")); }
  // Records the plan, and nothing is removed from ValveList or Knots.
  void DropPartsOnPlan(IPlan* Plan) override { Dropped.push_back(Plan); }
  IPlan* ViewPlan = nullptr;
  double BandBottom = 0, BandTop = 0;
  bool SheetMode = false, PipeTool = false, KnotMove = false;
  int SelectionClears = 0;
  std::vector<IPlan*> Dropped;

  // Keyboard edits: answers set by the test, calls logged in KeyLog; a pipe
  // drawn moves the active knot to its end.
  void SelectNextPath() override { KeyLog << QStringLiteral("next path"); }
  void SelectPreviousPath() override { KeyLog << QStringLiteral("previous path"); }
  bool GetSelectedPath(TDoublePoint& Mid, double& Length, int32_t& Size) override
  {
    // Filled even when nothing is selected; the result says whether the values count.
    Mid = PathMid;
    Length = PathLength;
    Size = PathSize;
    return PathSelected;
  }
  bool GetSelectedDwellingValve(TDoublePoint& At, QString& UnitNo) override
  {
    // The valve shares PathMid with the selected path, so a test cannot give the two different
    // places at the same time.
    At = PathMid;
    UnitNo = DwellingNo;
    return DwellingSelected;
  }
  bool IsDwellingValveSelected() override { return DwellingSelected; }
  void SplitSelectedPath() override { KeyLog << QStringLiteral("split path"); }
  void SetPathDiameter(int32_t I) override { KeyLog << QStringLiteral("diameter %1").arg(I); }
  void SetPathLength(double L) override { KeyLog << QStringLiteral("path length %1").arg(L); }
  void RenumberDwellingValves() override { KeyLog << QStringLiteral("renumber"); }
  void SetSelectedValveUnitNo(const QString& N) override { KeyLog << QStringLiteral("unit ") + N; }
  void RemoveUnusedKnots() override { KeyLog << QStringLiteral("unused knots"); }
  void SetKeepFlag(bool On) override { Keep = On; }
  int32_t OutletCircleSize() const override { return Circle; }
  // Stores the size, so the next question returns it and a test can step through several sizes.
  void SetOutletCircleSize(int32_t S) override { Circle = S; }
  // Without a Reachable function each target is allowed. The starting knot is not looked at, only
  // the target point.
  bool CanExtendTo(IPipeKnot*, const TDoublePoint& P) override { return !Reachable || Reachable(P); }
  void ExtendTo(const TDoublePoint& P, bool Insert) override
  {
    KeyLog << QStringLiteral("extend %1 %2 %3%4").arg(P.X).arg(P.Y).arg(P.Z).arg(Insert ? " insert" : "");
    // Moves the active knot itself and makes no new one, so its former place is lost and Knots
    // keeps its length. Without a FakeKnot as active knot the call is only logged.
    if (auto* k = dynamic_cast<FakeKnot*>(ActiveKnot))
      k->At = P;
  }
  void RunToTarget() override { KeyLog << QStringLiteral("run on"); }
  // Logs the target and the way of moving, but the knot stays where it is, unlike in ExtendTo.
  void MoveKnot(IPipeKnot*, const TDoublePoint& P, int32_t How) override
  {
    KeyLog << QStringLiteral("move %1 %2 %3 how %4").arg(P.X).arg(P.Y).arg(P.Z).arg(How);
  }
  // The null test matters because RootKnot is null by default: without it, asking about no knot
  // would answer true.
  bool IsRootKnot(IPipeKnot* K) override { return K && K == RootKnot; }
  bool HasFollowingPaths(IPipeKnot*) override { return Following; }
  int32_t ConnectKnots(IPipeKnot*, IPipeKnot*) override
  {
    KeyLog << QStringLiteral("connect");
    // The code set by the test; no knots are joined or removed.
    return ConnectResult;
  }
  bool PathSelected = false, DwellingSelected = false, Keep = false, Following = false;
  TDoublePoint PathMid{};
  double PathLength = 0;
  int32_t PathSize = 0, Circle = 1, ConnectResult = 0;
  QString DwellingNo;
  IPipeKnot* RootKnot = nullptr;
  // Decides for CanExtendTo which points can be reached, for example only those up to a certain X.
  std::function<bool(const TDoublePoint&)> Reachable;
  QStringList KeyLog;
};

/// Registers both doubles with the figure factory (once per program).
void RegisterProjectDoubles();
