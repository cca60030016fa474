#pragma once
// The parts of the installation network as the project reads them: meters,
// valves, regulators, the service box and appliances. The part classes of
// the network implement these.

#include <QString>
#include <cstdint>

#include "cad/foundation/VRTypes.h"

/// A gas meter.
class IMeter {
public:
  virtual ~IMeter() = default;
  /// Pressure (mbar) of the segment the meter sits on.
  virtual int32_t PathPressure() const = 0;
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
};

/// An appliance.
class IAppliance {
public:
  virtual ~IAppliance() = default;
  /// Gas flow in m³/h.
  virtual double GetGasFlow() = 0;
};
