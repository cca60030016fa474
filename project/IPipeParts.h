#pragma once
// The parts of the installation network as the project reads them: meters,
// valves, regulators, the service box and appliances. The part classes of
// the network implement these.

#include <QString>
#include <QStringList>
#include <vector>
#include <cstdint>

#include "cad/foundation/VRTypes.h"

class IAppliance;
class IValve;

/// A gas meter.
class IMeter {
public:
  virtual ~IMeter() = default;
  /// 0 dwelling, 1 shop, 2 boiler room.
  virtual int32_t GetUnitCategory() = 0;
  /// The subscriber's name.
  virtual QString SubscriberName() = 0;
  /// Code of the program's subscriber-type table (-1 none).
  virtual int32_t SubscriberTypeCode() = 0;
  /// The text of that code.
  virtual QString SubscriberTypeText() = 0;
  /// The company's subscriber-type code of the meter's company type choice; -1 without a choice.
  virtual int32_t GdfSubscriberTypeCode() = 0;
  virtual QString GetUnitIdentity() = 0;
  /// The unit number text of the meter's valve ("0" without one).
  virtual QString GetUnitNumber() = 0;
  /// The unit number converted to the shop numbering.
  virtual QString GetShopUnitNumber() = 0;
  /// "G4" ... "G250".
  virtual QString GetSizeName() = 0;
  /// Design flow of the meter's segment (m³/h).
  virtual double PathFlow() = 0;
  /// Design flow through the meter (m³/h).
  virtual double GetFlow() = 0;
  /// m².
  virtual double GetUnitArea() = 0;
  /// m².
  virtual double GetGrossArea() = 0;
  /// 0 "Ocak+Soba", 1 "Ocak+Sofben", 2 "Ocak+Kombi".
  virtual int32_t UsageTypeCode() = 0;
  virtual QString UsageTypeText() = 0;
  virtual QString FitterName() = 0;
  virtual QString FitterNumber() = 0;
  /// A welded installation.
  virtual bool Welded() = 0;
  /// The meter's modification flag.
  virtual bool Modified() = 0;
  /// The appliances of the meter in their order.
  virtual std::vector<IAppliance*> Appliances() = 0;
  /// Texts holding code, type and brand separated by "|".
  virtual void GetExtraDevices(QStringList& List) = 0;
  /// Pressure (mbar) of the segment the meter sits on.
  virtual int32_t PathPressure() const = 0;
  /// The unit designation of the feeding valve, with "(Ticari)" for a shop in commercial use.
  virtual QString GetUnitTextWithUse() = 0;
  /// The unit's code.
  virtual QString GetUnitCode() = 0;
  /// The consumption valve before the meter, nullptr without one (the
  /// network's meter answers it; a meter that cannot is never looked up).
  virtual IValve* ConsumptionValve() { return nullptr; }
  /// The gas company's subscriber data: number, name, the program's
  /// subscriber-type code (-1 none) and the national identity number.
  virtual void SetSubscriber(const QString& /*Number*/, const QString& /*Name*/, int32_t /*TypeCode*/,
                             const QString& /*IdentityNumber*/)
  {
  }
  /// The unit designation of the feeding valve ("DÜK3", "D5").
  virtual QString GetUnitText() { return QString(); }
  /// The gas company's subscriber number as stored with the meter.
  virtual QString SubscriberNumber() { return QString(); }
  /// The meter's segment feeds a boiler somewhere downstream.
  virtual bool FeedsBoiler() { return false; }
  /// The appliances the meter's segment feeds: its own and those of every segment below it.
  virtual std::vector<IAppliance*> FedAppliances() { return {}; }
  /// The (duplex) area of the meter's unit region, m²; negative without a unit region.
  virtual double UnitRegionArea() { return -1; }
};

/// A knot of the network.
class IPipeKnot {
public:
  virtual ~IPipeKnot() = default;
  /// x, y and z in drawing units.
  virtual TDoublePoint Position() const = 0;
};

/// A valve.
class IValve {
public:
  virtual ~IValve() = default;
  /// 0 main shut-off, 1 consumption, ... 5 domestic consumption, 6 solenoid.
  virtual uint8_t ValveKind() const = 0;
  /// Consumption-unit kind: 0 flat, 1 shop for heating, 2 commercial shop,
  /// 3 boiler room, 4 basement flat, 5 multi-flat, 6 multi-shop.
  virtual uint8_t UnitKind() const = 0;
  /// Flats of a multi-flat valve.
  virtual int32_t MultiFlatCount() const = 0;
  /// Shops of a multi-shop valve.
  virtual int32_t MultiShopCount() const = 0;
  /// Flats of a domestic-consumption valve.
  virtual int32_t DomesticFlatCount() const = 0;
  /// Shops of a domestic-consumption valve.
  virtual int32_t DomesticShopCount() const = 0;
  /// Extra shops of a main shut-off valve.
  virtual int32_t ExtraShopCount() const = 0;
  /// Marked prospective ("Müstakbel").
  virtual bool Prospective() const = 0;
  /// Design flow of one unit (m³/h).
  virtual double UnitFlow() const = 0;
  virtual void SetUnitFlow(double Flow) = 0;
  /// The unit designation of the valve.
  virtual QString GetUnitText() = 0;
  /// Position of the valve's knot.
  virtual TDoublePoint KnotPoint() const = 0;
};

/// A pressure regulator (line regulators too).
class IRegulator {
public:
  virtual ~IRegulator() = default;
  /// Outlet pressure (mbar).
  virtual int32_t OutletPressure() const = 0;
};

/// The service box.
class IServiceBox {
public:
  virtual ~IServiceBox() = default;
  /// 21 or 300 (mbar).
  virtual int32_t BoxPressure() const = 0;
  /// "S200", "S300", "CES200", "S700", "S2200" or "IYS08" by type.
  virtual QString GetModelName() = 0;

  // --- What the site plan draws ----------------------------------------------
  /// Brings the box's drawn position up to date.
  virtual void UpdateDrawnPosition() {}
  /// The four corner points of the drawn box.
  virtual TDoublePointArr GetCorners() { return {}; }
  /// "21 mbar" or "300 mbar".
  virtual QString GetPressureText() { return QString::number(BoxPressure()) + QStringLiteral(" mbar"); }
  /// "Yandan Ç.", "Alttan Ç." or empty.
  virtual QString GetOutletText() { return QString(); }
  /// The points of the box's connection line.
  virtual TDoublePointArr GetConnectionPoints() { return {}; }
};

/// An appliance.
class IAppliance {
public:
  virtual ~IAppliance() = default;
  /// Gas flow in m³/h.
  virtual double GetGasFlow() = 0;
  /// The company's appliance type code.
  virtual int32_t GetTypeCode() = 0;
  virtual QString GetBrandName() = 0;
  virtual int32_t GetGdfTypeCode() = 0;
  /// An industrial appliance.
  virtual bool IsIndustrial() = 0;
  /// 0 "AÇIK", 1 "HERMETİK", 2 "BACALI".
  virtual int32_t FlueTypeCode() = 0;
  virtual bool Condensing() = 0;
  virtual int32_t Capacity() = 0;
  /// Identifier of the segment carrying the lead appliance of the appliance's cascade; 0 outside one.
  virtual int32_t CascadeGroup() = 0;

  /// What kind of appliance the declaration form counts it as.
  enum TKind : uint8_t { akOther, akBoiler, akCombi, akWaterHeater, akStove, akCooker };
  virtual TKind ApplianceKind() { return akOther; }
  /// A boiler's model text.
  virtual QString GetModelName() { return QString(); }
  /// A boiler's operating pressure (mbar).
  virtual double GetOperatingPressure() { return 0; }
};
