#pragma once
// The figure side of grips and mouse tools that is shared by every figure
// class rather than owned by one: the grip layouts by shape kind, the rotate
// grips and their 90-degree snap, the edit trace and drag steps of a grip,
// the grip hit tests and the trace figure that a class's tool starts with.
//
// Figure classes call these from their own overrides, and the figure base's
// operations of the same names give the same behaviour through them, so a
// class that keeps the base gets exactly this.

#include <cstdint>
#include <memory>
#include <vector>

#include "cad/foundation/VRTypes.h"
#include "platform/Colors.h"

class TFigure;
class TFigureClass;
class TModPoint;
class TVRDrawEngine;
class TVRDrawing;

// ---------------------------------------------------------------------------
// Grips
// ---------------------------------------------------------------------------

/// Size in pixels of every grip the library makes.
inline constexpr int32_t GripSize = 3;
/// Grip kinds the library uses.
inline constexpr int32_t gkCircle = 1;
inline constexpr int32_t gkLineEnd = 2;
inline constexpr int32_t gkVertex = 3;
inline constexpr int32_t gkBox = 4;
inline constexpr int32_t gkRotateCorner = 15;
inline constexpr int32_t gkRotateCentre = 16;
/// Index of the rotate grip at the rotation centre.
inline constexpr int32_t RotateCentreIndex = 5;
/// How near a turn must come to a multiple of 90 degrees to snap onto it (5 degrees).
inline constexpr double RotateSnapTolerance = 0.08726646259971648;

/// Edit grips by shape kind: both ends of a two-point line, the corners (and
/// side midpoints unless KeepRatio) of a four-corner box, four grips on a
/// circle; none for kind 0. Nothing without a drawing (the drawing owns grips).
void BuildShapeEditHandles(TFigure& Figure, std::vector<TModPoint*>& List);
/// Rotate grips: kind 15 at the four corners of the bounds (indices 1 to 4:
/// min-min, max-min, max-max, min-max), kind 16 at RotationCenter (index 5).
void BuildBoundsRotateHandles(TFigure& Figure, std::vector<TModPoint*>& List);

/// A grip is hit by a world point within Tolerance world units on both axes
/// (never a grip shown only in the detail window).
bool ModPointHitTest(const TModPoint& Grip, double X, double Y, double Tolerance);
/// The grip of List hit by the world point, the last one drawn winning; nullptr when none.
TModPoint* ModPointAt(const std::vector<TModPoint*>& List, double X, double Y, double Tolerance);

/// Draws the grips of a selected figure with the engine's markers (gray when
/// grayed; detail-only grips only while the figure draws in the detail window).
void DrawFigureHandles(TFigure& Figure, TVRDrawEngine& Engine, bool Grayed);

/// The turn a rotate grip gives: D with its size snapped to 0, 90, 180, 270
/// or 360 degrees when it lies within 5 degrees of one, its sign kept.
double SnapRotateAngle(double D);

/// The trace of a grip drag or a move of the figure alone, by shape kind:
/// a line for kind 1; nullptr where the kind's trace class is not available.
/// The trace is free (no drawing, no layer), XOR, green dashed, clear brush,
/// and takes the figure's RotationCenter.
std::unique_ptr<TFigure> CreateShapeEditTrace(TFigure& Figure);

/// Rotate-grip drag on the trace: the centre grip moves the trace's centre;
/// a corner grip replaces the trace by a fresh edit trace turned by the
/// snapped angle between the grip and the pointer about the centre.
void DragRotateTrace(TFigure& Figure, TModPoint& Grip, double X, double Y, std::unique_ptr<TFigure>& Trace);
/// The release of a rotate grip: the centre grip takes the trace's centre;
/// a corner grip turns the figure by the same snapped angle about its centre.
void CommitRotateByGrip(TFigure& Figure, TModPoint& Grip, double X, double Y, const TFigure* Trace);

/// The trace while the centre grip is dragged: a ring of 6 pixels and a dot of
/// 3 pixels in XOR green at RotationCenter, then the figure itself.
void DrawWithRotationCenter(TFigure& Figure, TVRDrawEngine& Engine, bool Grayed);

// ---------------------------------------------------------------------------
// Mouse tools
// ---------------------------------------------------------------------------

/// Gives a figure the look of a trace: Mode 0 (XOR), pen width 1, green
/// dashed pen, clear white brush.
void MakeTraceFigure(TFigure& Trace);

/// The trace a class's tool starts with at the first click, by the class's
/// shape kind: kind 1 a line from (X, Y) to (X, Y); nullptr for any kind whose
/// trace class is not available. The trace has no drawing and no layer.
std::unique_ptr<TFigure> StartShapeTool(const TFigureClass& Class, double X, double Y);

/// Ctrl held with at least one click made: the point is drawn onto the
/// horizontal or vertical through the last clicked point of the trace (point
/// number ClickCount), whichever coordinate differs less is taken from it
/// (the vertical when both differ alike).
void ConstrainToolPoint(const TFigure& Trace, int32_t ClickCount, double& X, double& Y);

/// The click step of a two-point tool: click 2 sets point 2 and completes the figure.
bool TwoPointToolMouseUp(TFigure& Trace, int32_t ClickCount, double X, double Y);
/// The move step of a two-point tool: after the first click point 2 follows the pointer.
void TwoPointToolMouseMove(TFigure& Trace, int32_t ClickCount, double X, double Y);

/// The pen a tool's new figure is made with.
struct TToolPen {
  int32_t Width;
  int32_t Style;
  TColor Color;
  uint8_t RowStyle;
};
/// The drawing's current pen defaults; a fresh drawing's (1, solid, black, no
/// row style) when there is no drawing.
TToolPen DrawingToolPen(const TVRDrawing* Drawing);
