#pragma once
// What a storey plan asks of the installation network: the parts that stand
// on its walls, the segments, valves and appliances on its storey. The
// network implements it; the plan holds no other view of it.

#include <cstdint>
#include <vector>

#include "cad/foundation/VRTypes.h"

class TNet;
class TNetPath;

/// A pipe segment shown on a storey, by its two knot positions.
struct TPlanPipeSegment {
  TDoublePoint A;
  TDoublePoint B;
  /// The segment lies downstream of a meter.
  bool AfterMeter = false;
  /// The network's own segment (opaque to the plan).
  const void* Segment = nullptr;
};

/// Valve kinds the plan's counts read.
enum TPlanValveKind : uint8_t { pvMainShutOff = 0, pvConsumption = 1, pvDomestic = 5 };
/// Unit kinds of a consumption valve.
enum TPlanValveUnit : uint8_t {
  pvuFlat = 0,
  pvuShop = 1,
  pvuShop2 = 2,
  pvuBasementFlat = 4,
  pvuMultiFlat = 5,
  pvuMultiShop = 6
};

/// A valve standing on a plan with the values the room counts read.
struct TPlanValve {
  TDoublePoint Position;
  uint8_t Kind = pvConsumption;
  uint8_t UnitKind = pvuFlat;
  /// A future ("Müstakbel") valve.
  bool Future = false;
  /// The valve's unit count (multi-flat and multi-shop valves).
  int32_t UnitCount = 0;
  /// A domestic consumption valve's flat and shop counts.
  int32_t FlatCount = 0;
  int32_t ShopCount = 0;
  /// A main shut-off valve's additional unit count.
  int32_t AdditionalUnitCount = 0;
};

/// An appliance standing on a plan.
struct TPlanAppliance {
  TDoublePoint BodyPoint;
  double PowerKW = 0;
};

/// The plan's narrow view of the installation network.
class IPlanNetwork {
public:
  virtual ~IPlanNetwork() = default;
  /// True when the service box stands on Wall.
  virtual bool HasServiceBoxOn(const TNetPath* Wall) const = 0;
  /// Wall has been cut at NewLength and NewWall holds its far part: every
  /// meter and appliance standing on Wall beyond NewLength moves to NewWall,
  /// its distance along the wall reduced by NewLength.
  virtual void MovePartsToSplit(TNetPath* Wall, TNetPath* NewWall, double NewLength) = 0;
  /// Every part standing on From now stands on To at the
  /// distance Base + d (Base - d when Reversed), d being its distance on From.
  /// From may be To (the wall grew at its start).
  virtual void MovePartsToWall(const TNetPath* From, TNetPath* To, double Base, bool Reversed) = 0;
  /// Wall is about to be destroyed: no part may keep pointing at it.
  virtual void WallRemoved(const TNetPath* Wall) = 0;
  /// The segments shown on Plan's storey, in the network's order.
  virtual std::vector<TPlanPipeSegment> SegmentsOnPlan(const TNet* /*Plan*/) const { return {}; }
  /// The valves whose plan is Plan.
  virtual std::vector<TPlanValve> ValvesOnPlan(const TNet* /*Plan*/) const { return {}; }
  /// The appliances whose plan is Plan.
  virtual std::vector<TPlanAppliance> AppliancesOnPlan(const TNet* /*Plan*/) const { return {}; }
  /// Plan's storey holds some part of the network.
  virtual bool HoldsPartOnPlan(const TNet* Plan) const
  {
    return !SegmentsOnPlan(Plan).empty() || !ValvesOnPlan(Plan).empty() || !AppliancesOnPlan(Plan).empty();
  }
  /// A new project's start: the network is marked started; without a root
  /// knot one is made at (0, 0); the root moves to (X, Y) at HeightCm (cm,
  /// turned into drawing units by the network's map scale, plus 3) and gets
  /// the service box, which becomes the network's service box and selected part.
  virtual void StartAtServiceBox(double /*X*/, double /*Y*/, int32_t /*HeightCm*/) {}
};
