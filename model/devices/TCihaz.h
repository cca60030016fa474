#pragma once
// The appliances on the network and what they own: the flue (TBaca), a
// boiler cascade (TKaskat), a boiler room's two ventilations (THava) and
// power line (TEnergy). This build holds their data and record blocks
// (every version gate and default), the shared appliance values (power,
// draught, captions, type codes, flue height, cascade start and release,
// the copy onto another storey) and the room, inlet and valve rule checks;
// drawing, placement, labels and flue sizing come with their own work.

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/devices/TPipePart.h"
#include "project/IPipeParts.h"

class TCihaz;
class TApplianceRoom;
class TFigure;
class TVRDrawing;
class TVane;
struct TFlueOutlet;

/// One segment of a routed flue; a shaft carries the shaft fields too.
struct TBacaSegment {
  double Diameter = 0;
  double SideA = 0;
  double SideB = 0;
  TDoublePoint EndPoint;
  bool Earthed = false;
  bool IsShaft = false;
  double WallThickness = 0;
  double InsulationThickness = 0;
  uint8_t Material = 0;
  uint8_t Insulation = 0;
  double ExtraHeight = 0;
};

/// An appliance's flue.
class TBaca {
public:
  static constexpr uint8_t RecordVersionWritten = 5;
  TBaca(TCihaz* AOwner, double ADiameter, double AElevation);
  virtual ~TBaca() = default;
  TBaca(const TBaca&) = delete;
  TBaca& operator=(const TBaca&) = delete;
  TCihaz* Owner = nullptr;
  double Diameter = 0;
  double Elevation = 0;
  TDoublePoint RouteStart;
  TDoublePoint DirectionPoint;
  bool Hermetic = false;
  bool Routed = false;
  uint8_t FlueType = 0;
  /// The outlet wall's index in the plan's walls as read (-1 none).
  int32_t OutletWallIndex = -1;
  uint8_t OutletSlot = 0;
  double ConnectorWallThickness = 0;
  double ConnectorInsulationThickness = 0;
  /// The two 8-byte connector slots as the record holds them (the first
  /// byte of each is the material and the insulation).
  std::array<uint8_t, 8> MaterialSlot{};
  std::array<uint8_t, 8> InsulationSlot{};
  std::vector<TBacaSegment> Segments;
  bool HasShaft = false;
  int32_t RecordVersion = 0;
  bool FromAppliance = true;

  void SaveToStream(TStream& S) const;
  /// Reads one flue record of version 0 to 5; EStreamError when it cannot be framed.
  void LoadFromStream(TStream& S);

  // The flue's geometry. Until the flue follows its appliance and builds its
  // route it knows none: HasGeometry is false and the rules that need the
  // end point, the final run or the outlet wall pass over the flue.
  virtual bool HasGeometry() const { return false; }
  /// The flue's end in absolute elevation.
  virtual TDoublePoint GetEndPoint() { return TDoublePoint{}; }
  /// The flue's final run, from A to its end B.
  virtual void GetEndSegment(TDoublePoint& A, TDoublePoint& B)
  {
    A = TDoublePoint{};
    B = TDoublePoint{};
  }
  /// The wall whose outlet the flue leaves through: the owner's plan wall at
  /// OutletWallIndex; nullptr when there is none.
  virtual TNetPath* GetOutletWall() const;
  /// That wall's slot the flue uses (0 first, 1 second) when it is enabled.
  TFlueOutlet* GetUsedOutlet() const;
  /// Gives up the route (the segment chain).
  void ClearParts() { Segments.clear(); }
  /// The flue's start at the appliance (known with the geometry only).
  virtual TDoublePoint GetStartPoint() { return TDoublePoint{}; }
  /// The centre of the used wall outlet's edge (known with the geometry only).
  virtual TDoublePoint GetOutletPoint() { return TDoublePoint{}; }

  // Checks; findings go to the check report with the flue as their object.
  /// The flue's rules; false when an error was found.
  bool CheckRules();
  /// A boiler flue's earthing; false when an error was found.
  bool CheckEarthing();
  /// Some segment of the route carries the earthing mark.
  bool HasEarthing() const;
  /// The route's horizontal run in metres with the bend allowances.
  double GetDevelopedLength() const;

  // The flue sizing. Until it is built the flue reports no lines and no values.
  /// Markup lines of the last sizing.
  QStringList ReportLines;
  /// Result values of the last sizing.
  std::vector<double> Results;
  /// Sizes the flue: fills ReportLines and Results.
  virtual void CalculateEN13384() {}
  /// The sizing's report figure group for the drawing; nullptr when it makes none.
  virtual std::unique_ptr<TFigure> CreateReportFigure(TVRDrawing* Drawing);
};

/// The collector of a boiler cascade, owned by its head.
class TKaskat {
public:
  explicit TKaskat(TCihaz* AHead) : Head(AHead) {}
  TKaskat(const TKaskat&) = delete;
  TKaskat& operator=(const TKaskat&) = delete;
  TCihaz* Head = nullptr;
  double CollectorLength = 0;
  uint8_t OutletSide = 0;
  double CentreX = 0;
  double CentreY = 0;
  double Elevation = 0;
  QString Note;
  void WriteRecord(TStream& S) const;
  void ReadRecord(TStream& S);
};

/// One vertex of a ventilation duct.
struct THavaVertex {
  double X = 0, Y = 0, Z = 0;
};

/// A boiler room's lower or upper ventilation.
class THava {
public:
  explicit THava(bool AIsLower) : IsLower(AIsLower) {}
  virtual ~THava() = default;
  THava(const THava&) = default;
  THava& operator=(const THava&) = default;
  double Diameter = 0;
  double SideA = 0;
  double SideB = 0;
  TDoublePoint Start;
  bool Forced = false;
  bool IsLower = true;
  bool Grille = true;
  QString FanName;
  std::vector<THavaVertex> Vertices;
  void SaveToStream(TStream& S) const;
  void LoadFromStream(TStream& S);

  // The opening sizing. Until it is built it reports no lines and no figure.
  /// Markup lines of the last sizing.
  QStringList ReportLines;
  /// Sizes the lower (supply) opening: fills ReportLines.
  virtual void CalculateLowerOpening() {}
  /// Sizes the upper (exhaust) opening: fills ReportLines.
  virtual void CalculateUpperOpening() {}
  /// The duct's section figure group for the drawing; nullptr when it makes none.
  virtual std::unique_ptr<TFigure> CreateSectionFigure(TVRDrawing* Drawing);
};

/// One vertex of a power-line route.
struct TEnergyVertex {
  double X = 0, Y = 0;
  uint8_t Route = 1;
  uint8_t Kind = 0;
  double EndX = 0, EndY = 0;
};

/// A boiler room's power line.
class TEnergy {
public:
  explicit TEnergy(TCihaz* AOwner) : Owner(AOwner) {}
  virtual ~TEnergy() = default;
  TEnergy(const TEnergy&) = default;
  TEnergy& operator=(const TEnergy&) = default;
  TCihaz* Owner = nullptr;
  int32_t WallIndex = -1;
  double Position = 0;
  uint8_t Side = 0;
  std::array<std::vector<TEnergyVertex>, 2> Routes;
  double L = 10.0, N = 0.9, P = 450.0;
  void SaveToStream(TStream& S) const;
  void LoadFromStream(TStream& S);

  /// Markup lines of the last sizing (none until the sizing is built).
  QStringList ReportLines;
  /// Sizes the line's cross-section: fills ReportLines.
  virtual void CalculateCrossSection() {}
};

/// The base of every appliance.
class TCihaz : public TPipePart, public IAppliance {
public:
  TCihaz(TPipe* ANet, TPipePath* APath);
  ~TCihaz() override;

  uint8_t OutletExposure = 1;
  /// kcal/h.
  int32_t Power = 0;
  /// 0 flued, 1 hermetic.
  uint8_t FlueType = 0;
  std::unique_ptr<TBaca> Flue;
  double FlueElevation = 6.0;
  bool Active = true;
  bool IsCondensing = false;
  bool MakersFlue = false;
  double FlueGasTemperature = 0;
  double LastFlueHeight = 0;
  std::unique_ptr<TKaskat> Cascade;
  TKaskat* FollowedCascade = nullptr;
  int32_t CascadeLeaderIndex = -1;
  bool FanBurner = false;
  double BodyHeight = 20.0;
  /// Sub-selection: the flue or the cascade collector is selected (not stored).
  bool FlueSelected = false;
  bool CascadeSelected = false;

  bool IsAppliance() const override { return true; }
  virtual double GetEfficiency() const { return IsCondensing ? 1.0 : 0.9; }
  /// power / (efficiency x 8250) m3/h to one decimal, halves to even.
  double GetGasFlow() override;
  /// The gas company's appliance type code (GetGdfTypeCode).
  int32_t GetTypeCode() override { return GetGdfTypeCode(); }
  QString GetBrandName() override { return QString(); }
  /// By class: combi 1, water heater 4 (5 as a combi for hot water), room
  /// heater 2, pastry oven and range 9, commercial cooker 14, heating cooker
  /// 13, doner grill 10, industrial its own, other cookers 8, large combi 7,
  /// boiler 6, anything else 0.
  int32_t GetGdfTypeCode() override;
  bool IsIndustrial() override { return false; }
  /// The flue kind of the project data (GetFlueKindCode).
  int32_t FlueTypeCode() override { return GetFlueKindCode(); }
  bool Condensing() override { return IsCondensing; }
  int32_t Capacity() override { return Power; }
  int32_t CascadeGroup() override { return 0; }
  /// Boiler, water heater, combi boiler, stove or cooker by the class (the
  /// most derived of them: a water heater is a combi boiler's kin, a boiler a cooker's).
  TKind ApplianceKind() override;

  // --- Power and the values derived from it -------------------------------------
  /// kW = kcal/h / 860.
  virtual double GetPowerKW() const { return Power / 860.0; }
  /// Power becomes KW x 860 rounded to whole kcal/h (halves to even).
  void SetPowerKW(double KW);
  /// The draught the flue inlet needs, Pa: 38.5 log10(P) - 47 above 100 kW,
  /// else 15 log10(P); 0 for a power of 0 or less. FromCatalogue is cleared.
  virtual double GetRequiredDraught(bool& FromCatalogue);
  /// Pa, the supply-air term of the flue calculation.
  virtual double GetSupplyAirPressure() { return 4.0; }
  /// Factor on the gas flow when Count such appliances share a line.
  virtual double GetSimultaneityFactor(int32_t /*Count*/) { return 1.0; }
  /// The power as a whole number of kcal/h.
  virtual QString GetPowerText();
  virtual QString GetPowerUnit();

  // --- Captions and codes ---------------------------------------------------------
  virtual QString GetShortTypeName();
  /// "ŞOFBEN", "KOMBİ", "BÜYÜK KOMBİ", "KAZAN", "SOBA", "OCAK" or "CİHAZ" by class.
  QString GetTypeCaption() const;
  /// The caption and the running number among the network's appliances of
  /// the same caption, in list order ("KOMBİ 2"); the caption alone when the
  /// appliance is not listed.
  QString GetNumberedCaption();
  /// The name of GetGdfTypeCode in the appliance type table; empty when absent.
  QString GetGdfTypeName();
  /// 0 open, 1 hermetic, 2 flued.
  int32_t GetFlueKindCode() const;
  /// "AÇIK", "HERMETİK" or "BACALI".
  QString GetFlueKindText() const;
  /// Stores the flue type; a flued appliance gets its room's vent at once.
  void SetHermetic(uint8_t Type);
  bool IsHermetic() const { return FlueType == 1; }

  // --- Room, flue and valve ---------------------------------------------------------
  /// The point the appliance's room is looked up at (its Position).
  virtual TDoublePoint GetBodyPoint() { return Position; }
  /// The room of Plan at P; nullptr without plan or room.
  virtual std::unique_ptr<TApplianceRoom> RoomAt(TNet* Plan, const TDoublePoint& P);
  /// The room at the body point after the position is brought up to date.
  std::unique_ptr<TApplianceRoom> GetApplianceRoom();
  /// Flue height, m, from the storeys above and the height entered at the
  /// wall outlet (the larger wins; a smaller entered one is replaced by the
  /// derived height, negated); the derived height is kept.
  double GetFlueHeight();
  /// Highest flue, m, before its gases condense; 0 until the flue sizing knows it.
  virtual double GetMaxFlueHeight() { return 0; }
  /// True when the flue discharges into the open air; Blocked when a wall
  /// stands less than 3 m in front of the outlet.
  bool CheckFlueOutlet(bool& Blocked);
  /// Gives an unventilated room (or one vented through more than two
  /// stages) a vent on its or a neighbour's outside wall.
  virtual void EnsureRoomVent();
  /// The room at the body point has a gas alarm.
  bool RoomHasGasAlarm();
  /// The appliance valve up the line before the first branching, with the
  /// length walked to it (m) and whether it stands in another room.
  TVane* FindApplianceValve(double& Distance, bool& OtherRoom);
  bool HasApplianceValve();

  // --- Cascade ---------------------------------------------------------------------------
  bool IsCascadeMember() const { return FollowedCascade != nullptr; }
  bool IsCascadeFollower() const { return FollowedCascade && !Cascade; }
  /// Makes the appliance a cascade's head; OXException when it already is a member.
  void StartCascade();
  /// Gives up the flue's route and the owned cascade; followers lose it.
  void ReleaseCascade();

  // --- Copy and checks -------------------------------------------------------------------
  /// An appliance of the same class on Path, on Plan's nearest normal wall to
  /// this appliance's knot, with the same wall place and every class field;
  /// nullptr when Plan has no such wall.
  std::unique_ptr<TPipePart> CopyToPath(TPipePath* APath, TNet* Plan) override;
  /// Posts the findings of the class's rules; true when none was an error.
  virtual bool CheckRules() { return true; }
  /// The shared rule procedures, each with the appliance's name N and its
  /// genitive G; true when no finding failed the check.
  bool CheckFluedRules(const QString& N, const QString& G);
  bool CheckHermeticRules(const QString& N, const QString& G);
  bool CheckOpenRules(const QString& N, const QString& G);
  /// Distance: cm from the line's end; Limit: cm above the floor (>= 0) or
  /// below the ceiling (< 0).
  bool CheckGasInlet(const QString& N, const QString& G, double Distance, double Limit);
  bool CheckApplianceValve(const QString& N, const QString& G);
  /// The consumption valve is no commercial shop valve.
  bool CheckCommercialValve();

  /// Flue elevation, has-flue byte, last flue height and the flue record.
  void WriteApplianceBlock(TStream& S) const;
  void ReadApplianceBlock(TStream& S);
  /// Kind byte (0 none, 1 follower and the head's part index, 2 head and the cascade record).
  void WriteCascadeBlock(TStream& S) const;
  void ReadCascadeBlock(TStream& S);
};

/// A wall-hung combi boiler.
class TKombi : public TCihaz {
public:
  TKombi(TPipe* ANet, TPipePath* APath);
  QString ClassName() const override { return QStringLiteral("TKombi"); }
  uint16_t BrandIndex = 0;
  QString BrandName;
  uint8_t OutletSide = 0;
  QString GetBrandName() override { return BrandName; }
  void SaveToStream(TStream& S, bool WithCommon) override;
  void LoadFromStream(TStream& S) override;
  bool CheckRules() override;
};

/// A water heater.
class TSofben : public TKombi {
public:
  TSofben(TPipe* ANet, TPipePath* APath);
  QString ClassName() const override { return QStringLiteral("TSofben"); }
  bool WaterHeaterOnly = false;
  void SaveToStream(TStream& S, bool WithCommon) override;
  void LoadFromStream(TStream& S) override;
  bool CheckRules() override;
};

/// A room heater.
class TSoba : public TCihaz {
public:
  TSoba(TPipe* ANet, TPipePath* APath);
  QString ClassName() const override { return QStringLiteral("TSoba"); }
  void SaveToStream(TStream& S, bool WithCommon) override;
  void LoadFromStream(TStream& S) override;
  bool CheckRules() override;
};

/// A cooker; its power is fixed at 7740 kcal/h.
class TOcak : public TCihaz {
public:
  TOcak(TPipe* ANet, TPipePath* APath);
  QString ClassName() const override { return QStringLiteral("TOcak"); }
  void SaveToStream(TStream& S, bool WithCommon) override;
  void LoadFromStream(TStream& S) override;
  /// The open-appliance rules with the class's names and the inlet limits
  /// 70 cm and 160 cm; the commercial cookers add the valve rule.
  bool CheckRules() override;
  /// The name and its genitive in the findings; empty: the class has no checks.
  void GetCheckNames(QString& N, QString& G) const;

protected:
  void WriteOcakBlock(TStream& S) const;
  void ReadOcakBlock(TStream& S);
};

/// A general (special) appliance with its own efficiency.
class TGnCihaz : public TOcak {
public:
  TGnCihaz(TPipe* ANet, TPipePath* APath);
  QString ClassName() const override { return QStringLiteral("TGnCihaz"); }
  double Efficiency = 1.0;
  double GetEfficiency() const override { return Efficiency; }
  void SaveToStream(TStream& S, bool WithCommon) override;
  void LoadFromStream(TStream& S) override;

protected:
  void WriteGnBlock(TStream& S) const;
  void ReadGnBlock(TStream& S);
  /// The cooker and general blocks (with the common record only when asked).
  void WriteInherited(TStream& S, bool WithCommon);
  void ReadInherited(TStream& S);
  /// A stored power below 300 is an old gas flow.
  void TakeStoredPower(int32_t Stored);
};

/// An industrial appliance.
class TEndustriyelCihaz : public TGnCihaz {
public:
  using TGnCihaz::TGnCihaz;
  QString ClassName() const override { return QStringLiteral("TEndustriyelCihaz"); }
  int32_t IndustrialType = 0;
  bool IsIndustrial() override { return true; }
  void SaveToStream(TStream& S, bool WithCommon) override;
  void LoadFromStream(TStream& S) override;
};

/// A commercial cooker: burner indexes.
class TCookOcak : public TGnCihaz {
public:
  using TGnCihaz::TGnCihaz;
  QString ClassName() const override { return QStringLiteral("TCookOcak"); }
  std::vector<int32_t> Burners;
  void SaveToStream(TStream& S, bool WithCommon) override;
  void LoadFromStream(TStream& S) override;
};

/// A commercial heating appliance: double-holed flag and lengths in cm.
class THeatOcak : public TGnCihaz {
public:
  using TGnCihaz::TGnCihaz;
  QString ClassName() const override { return QStringLiteral("THeatOcak"); }
  bool DoubleHoled = false;
  std::vector<int32_t> Lengths;
  void SaveToStream(TStream& S, bool WithCommon) override;
  void LoadFromStream(TStream& S) override;
};

/// A bain-marie.
class TBenmari : public THeatOcak {
public:
  using THeatOcak::THeatOcak;
  QString ClassName() const override { return QStringLiteral("TBenmari"); }
};

/// A furnace.
class TFurnace : public THeatOcak {
public:
  using THeatOcak::THeatOcak;
  QString ClassName() const override { return QStringLiteral("TFurnace"); }
};

/// A kitchen range: round burners and pipe burners.
class TKuzine : public TGnCihaz {
public:
  using TGnCihaz::TGnCihaz;
  QString ClassName() const override { return QStringLiteral("TKuzine"); }
  bool DoubleHoled = false;
  std::vector<int32_t> RoundBurners;
  std::vector<int32_t> PipeBurners;
  void SaveToStream(TStream& S, bool WithCommon) override;
  void LoadFromStream(TStream& S) override;
};

/// A radiant heater.
class TRadiantOcak : public TGnCihaz {
public:
  using TGnCihaz::TGnCihaz;
  QString ClassName() const override { return QStringLiteral("TRadiantOcak"); }
  int32_t PanelCount = 0;
  void SaveToStream(TStream& S, bool WithCommon) override;
  void LoadFromStream(TStream& S) override;
};

/// A boiler with its room's ventilations and power line.
class TKazan : public TGnCihaz {
public:
  TKazan(TPipe* ANet, TPipePath* APath);
  QString ClassName() const override { return QStringLiteral("TKazan"); }
  double Rotation = 0;
  int32_t BurnerMin = 0;
  int32_t BurnerMax = 0;
  double OperatingPressure = 0;
  QString Model, BurnerModel, Brand, BurnerBrand, BurnerNote;
  std::unique_ptr<THava> LowerVent;
  std::unique_ptr<THava> UpperVent;
  std::unique_ptr<TEnergy> Energy;
  bool CastIron = false;
  int32_t Flats = 0;
  int32_t Shops = 0;
  int32_t HeatedArea = 0;
  bool OldBoiler = false;
  /// Sub-selection: a ventilation or the power line is selected (not stored).
  bool LowerVentSelected = false;
  bool UpperVentSelected = false;
  bool EnergySelected = false;
  /// The units the boiler serves.
  int32_t GetUnitCount() const { return Flats + Shops; }
  /// Its consumption valve is a shop valve, or a boiler-room valve numbered "888" or "8888".
  bool IsCommercialHeating() const;
  QString GetBrandName() override { return Brand; }
  QString GetModelName() override { return Model; }
  double GetOperatingPressure() override { return OperatingPressure; }
  void SaveToStream(TStream& S, bool WithCommon) override;
  void LoadFromStream(TStream& S) override;
  /// A fan burner needs no draught from the flue.
  double GetRequiredDraught(bool& FromCatalogue) override;
  /// The boiler's own check is not part of the shared procedures.
  bool CheckRules() override { return true; }
};

/// A large (boiler-room) combi boiler.
class TKombiKazan : public TKazan {
public:
  TKombiKazan(TPipe* ANet, TPipePath* APath);
  QString ClassName() const override { return QStringLiteral("TKombiKazan"); }
};
