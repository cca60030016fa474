#pragma once
// What a storey plan reads of its project. The project implements it; the plan
// holds no other view of the project. Later plan features add what they read.

#include <cstdint>
#include <vector>

#include "project/IPlan.h"

class IPlan;
class IPlanNetwork;
class TFigure;

/// The project options the plan reads (Booleans of the project's options dialog).
enum TPlanOption : uint8_t {
  /// "İç ölçülendirme kullan": wall lengths inside to inside.
  poInsideDimensions,
  /// "Gerçek ölçüleri kullan": lengths multiplied by the length scale.
  poRealSizes,
  /// "Mimari ölçüleri göster": wall lengths and the unit area at doors.
  poShowArchitecturalSizes,
  /// "Birim sınırını göster": red unit-boundary lines.
  poShowUnitBoundary,
  /// Frames around the units, the current one thicker.
  poFrameUnits,
  /// Frames around the building outlines.
  poFrameOutlines,
  /// Area and volume lines under the room captions.
  poShowAreaVolume
};

/// The plan's narrow view of its project.
class IPlanProject {
public:
  virtual ~IPlanProject() = default;
  /// The length scale s, read at conversion time: cm become cm * 10 / s
  /// drawing units, drawing units become metres by * s / 1000.
  virtual long double LengthScale() const = 0;
  /// The project option's current value.
  virtual bool PlanOption(TPlanOption Option) const = 0;
  /// The project's installation network; nullptr while there is none.
  virtual IPlanNetwork* Network() const = 0;

  // What the network and its parts read (a project without storeys answers
  // with these defaults).
  /// The plan of the storey whose band holds Z; with LowestForBelow an
  /// elevation below every storey gives the lowest storey's plan.
  virtual IPlan* NetAtElevation(bool, double) const { return nullptr; }
  /// The plan with that storey id, or nullptr.
  virtual IPlan* NetById(int32_t) const { return nullptr; }
  /// Every storey's plan, lowest first.
  virtual std::vector<IPlan*> ProjectPlans() const { return {}; }
  /// The plan's storey is found and shown in the project.
  virtual bool IsPlanShown(const IPlan*) const { return true; }
  /// An addition project that starts from a live line (not from risers).
  virtual bool StartsFromLiveLine() const { return false; }
  /// A detached house ("Müstakil Ev"): landings are not shared.
  virtual bool IsDetachedHouse() const { return false; }
  /// The consumption type 1-3 (1 central heating with a hot-water boiler,
  /// 2 central heating, 3 individual heating), also the simultaneity column.
  virtual int32_t ConsumptionColumn() const { return 3; }
  /// The design flow of one unit in the consumption type's column, m³/h.
  virtual double UnitDesignFlow() const { return 3.5; }
  /// An addition project ("İLAVE"), from a live line or from risers.
  virtual bool IsAdditionProject() const { return false; }
  /// The in-unit consumption limit, m³/h: 1.6 with a hot-water boiler, else 5.0.
  virtual double InUnitConsumptionLimit() const { return ConsumptionColumn() == 1 ? 1.6 : 5.0; }
  /// "Otomatik Hat Analizi Açık".
  virtual bool AutomaticLineAnalysis() const { return false; }
  /// Above the in-unit limit only the difference reaches the riser's load.
  virtual bool InnerLimitDifferenceOnly() const { return false; }
  /// The number of storeys to be added later.
  virtual int32_t FutureStoreyCount() const { return 0; }
  /// The landing's count of units with a door onto it, summed over the
  /// landings joined to it by stairs on the storeys above and below.
  virtual int32_t StairwellDoorUnitCount(IPlanRegion* Landing) const
  {
    return Landing ? Landing->DoorUnitCount() : 0;
  }
  /// Rebuilds the project's duplex pairings; true when a storey's duplex mark changed.
  virtual bool UpdateDublex() { return false; }
  /// Renumbers the landings of all storeys.
  virtual void RenumberAllLandings() {}
  /// The regions of the last duplex pairing that holds Region; empty when none.
  virtual std::vector<IPlanRegion*> DuplexPairingOf(const IPlanRegion* /*Region*/) const { return {}; }
  /// The automatic design's settings: the riser loss limit (mbar, 0.1-1.0),
  /// the smallest riser size (DN index 1-2) and the largest size (DN index 4-8).
  virtual double DesignRiserLossLimit() const { return 1.0; }
  virtual int32_t DesignSmallestRiserSize() const { return 2; }
  virtual int32_t DesignLargestSize() const { return 7; }
  /// The project's auxiliary lines and circles (not owned), which offer
  /// their vertex snap to the plan's pipe and line tools.
  virtual std::vector<TFigure*> AuxiliarySnapFigures() const { return {}; }
  // What the installation rule checker reads.
  /// 0 new project; other values are addition or technical-modification projects.
  virtual int32_t ProjectKind() const { return 0; }
  /// The project states that the building permit makes earthquake detection
  /// unnecessary; PermitDay is the permit's date (days since 30 Dec 1899).
  virtual bool QuakeExemptByPermit(int32_t& /*PermitDay*/) const { return false; }
  /// The project states that the building's technical state makes earthquake detection unnecessary.
  virtual bool QuakeExemptByTechnique() const { return false; }
  // What the plan's interaction and context menu read.
  /// Node and wall drags step from the wall face (the interior thickness
  /// counted in) rather than from the axis.
  virtual bool DragStepFromWallFace() const { return false; }
  /// Exchanges landing numbers A and B in every landing of Plan's storey and
  /// of every later storey.
  virtual void SwapLandingNumbers(int32_t /*A*/, int32_t /*B*/, IPlan* /*Plan*/) {}
};
