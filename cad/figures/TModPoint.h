#pragma once
// An edit handle (grip) of a selected figure. The drawing owns every grip in
// its grip list; the figure lists its own grips in its Handles. Dragging and
// hit-testing grips are added with the edit-handle operations.

#include <cstddef>
#include <cstdint>

#include "platform/Colors.h"

class TFigure;
class TVRDrawing;

/// One grip of a selected figure: owner, kind, index and world position.
/// A grip's place is used again for a later grip: TVRDrawing::AddModPoint
/// sets every field, so a field added here must be set there too.
/// A grip takes one cache line (the fields are laid out to fill it): a
/// rectangle over a large drawing makes, draws and measures tens of
/// thousands of them in a row.
class alignas(64) TModPoint {
public:
  TModPoint() = default;
  TModPoint(const TModPoint&) = delete;
  TModPoint& operator=(const TModPoint&) = delete;

  /// The figure the grip belongs to (not owned).
  TFigure* Owner = nullptr;
  /// World position.
  double X = 0;
  double Y = 0;
  /// Height of the point (isometric pictures and the detail window convert a press with it).
  double Z = 0;
  /// Grip kind: 0 not draggable, 15 and 16 rotate grips, others by the figure.
  int32_t Kind = 0;
  int32_t Data1 = 0;
  int32_t Data2 = 0;
  /// The vertex or corner the grip stands for.
  int32_t Index = 0;
  /// Half size in pixels.
  int32_t Size = 3;
  TColor Color = clBlue;
  /// The grip blinks (the drawing's blink timer toggles Visible).
  bool Blink = false;
  /// Drawn only in the detail window.
  bool DetailOnly = false;
  /// Marker shape (the engine's DrawMarker kinds).
  uint8_t Shape = 0;
  /// Shown only while set.
  bool Visible = true;

private:
  friend class TVRDrawing;
  /// The grip's place in its drawing's grip list; NoSlot while not listed.
  static constexpr uint32_t NoSlot = static_cast<uint32_t>(-1);
  uint32_t fSlot = NoSlot;
};

static_assert(sizeof(TModPoint) == 64);
