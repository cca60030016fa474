#pragma once
// The appliances on the network and what they own: the flue (TBaca), a
// boiler cascade (TKaskat), a boiler room's two ventilations (THava) and
// power line (TEnergy). This build holds their data and record blocks
// (every version gate and default) and the gas flow; drawing, placement,
// labels, sizing and rule checks come with their own work.

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/devices/TPipePart.h"
#include "project/IPipeParts.h"

class TCihaz;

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
};

/// The collector of a boiler cascade, owned by its head.
class TKaskat {
public:
  explicit TKaskat(TCihaz* AHead) : Head(AHead) {}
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
  TCihaz* Owner = nullptr;
  int32_t WallIndex = -1;
  double Position = 0;
  uint8_t Side = 0;
  std::array<std::vector<TEnergyVertex>, 2> Routes;
  double L = 10.0, N = 0.9, P = 450.0;
  void SaveToStream(TStream& S) const;
  void LoadFromStream(TStream& S);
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
  int32_t GetTypeCode() override { return 0; }
  QString GetBrandName() override { return QString(); }
  int32_t GetGdfTypeCode() override { return 0; }
  bool IsIndustrial() override { return false; }
  int32_t FlueTypeCode() override { return FlueType; }
  bool Condensing() override { return IsCondensing; }
  int32_t Capacity() override { return Power; }
  int32_t CascadeGroup() override { return 0; }
  /// Boiler, water heater, combi boiler, stove or cooker by the class (the
  /// most derived of them: a water heater is a combi boiler's kin, a boiler a cooker's).
  TKind ApplianceKind() override;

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
};

/// A water heater.
class TSofben : public TKombi {
public:
  TSofben(TPipe* ANet, TPipePath* APath);
  QString ClassName() const override { return QStringLiteral("TSofben"); }
  bool WaterHeaterOnly = false;
  void SaveToStream(TStream& S, bool WithCommon) override;
  void LoadFromStream(TStream& S) override;
};

/// A room heater.
class TSoba : public TCihaz {
public:
  TSoba(TPipe* ANet, TPipePath* APath);
  QString ClassName() const override { return QStringLiteral("TSoba"); }
  void SaveToStream(TStream& S, bool WithCommon) override;
  void LoadFromStream(TStream& S) override;
};

/// A cooker; its power is fixed at 7740 kcal/h.
class TOcak : public TCihaz {
public:
  TOcak(TPipe* ANet, TPipePath* APath);
  QString ClassName() const override { return QStringLiteral("TOcak"); }
  void SaveToStream(TStream& S, bool WithCommon) override;
  void LoadFromStream(TStream& S) override;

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
  QString GetBrandName() override { return Brand; }
  QString GetModelName() override { return Model; }
  double GetOperatingPressure() override { return OperatingPressure; }
  void SaveToStream(TStream& S, bool WithCommon) override;
  void LoadFromStream(TStream& S) override;
};

/// A large (boiler-room) combi boiler.
class TKombiKazan : public TKazan {
public:
  TKombiKazan(TPipe* ANet, TPipePath* APath);
  QString ClassName() const override { return QStringLiteral("TKombiKazan"); }
};
