#pragma once
// The trace of an opening dragged along its wall, or onto another normal
// straight wall: the figure shows the opening's new place with the distances
// to the wall's ends, and commits it when the drag ends.

#include <cstdint>

#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureFactory.h"
#include "cad/foundation/VRTypes.h"

class TNet;
class TNetDoor;
class TNetPath;
class TVRDrawEngine;

/// The drag trace of one opening.
class TDoorTrace : public TFigure {
public:
  class TClass : public TFigureClassOf<TDoorTrace, TFigureClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TDoorTrace"), &TFigure::StaticClass()) {}
  };
  static const TFigureClass& StaticClass();

  /// The base construction only (no opening: the trace does nothing).
  TDoorTrace(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// Starts a drag of Opening on Wall of Plan.
  TDoorTrace(TNet* APlan, TNetDoor* AOpening, TNetPath* AWall);

  /// The drag step: the pointer at (X, Y) places the opening along the
  /// current wall (which becomes the normal straight wall under the pointer
  /// when the pointer leaves it), kept half the thickness from either end.
  void UpdatePosition(double X, double Y);
  /// UpdatePosition with point 2 moved by (DX, DY).
  void Move(double DX, double DY) override;
  /// The wall's axis either side of the opening, its jambs and the two
  /// distances, in XOR.
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;
  /// Puts the opening at its new place (moving it to the current wall),
  /// rebuilds the plan's regions and selects the opening.
  void Commit();

  TNet* Plan = nullptr;
  /// The wall the opening is placed on now, and the one it came from.
  TNetPath* Wall = nullptr;
  TNetPath* StartWall = nullptr;
  TNetDoor* Opening = nullptr;
  /// The point the displacement is measured from.
  TDoublePoint Reference;
  /// The position the displacement is added to.
  double Grab = 0;
  double NewPosition = 0;

  /// The distance text of a gap: below a metre in centimetres (" cm"),
  /// else in metres (" m"), cut to two decimals.
  static QString DistanceText(double Metres);
};
