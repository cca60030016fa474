#pragma once
// What a storey plan asks of the installation network: the parts that stand
// on its walls. The network implements it; the plan holds no other view of it.

class TNetPath;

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
  /// Wall is about to be destroyed: no part may keep pointing at it.
  virtual void WallRemoved(const TNetPath* Wall) = 0;
};
