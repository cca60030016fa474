#pragma once
// The wall and room drawing tools of the plan view. TWallPath draws a wall
// polyline point by point; TWallRect draws a rectangular room from two
// corners or a typed room size; TRoomRect is the plan's pending rectangle of
// a typed size, placed against a wall of the selected room and stepped
// along its walls with the arrow keys. All three hand their outline to the
// plan as a polyline of walls.
//
// Both tool figures snap their points to a length grid of 10 cm (100 / s
// drawing units) counted from the previous point, corrected by the interior
// wall thickness so that the numbers read as inner sizes when the project
// measures inside to inside.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureFactory.h"

class TNet;
class TNetPath;
class TNetRegion;

/// Key codes the tools and the room rectangle take.
inline constexpr uint16_t kToolKeyTab = 0x09;
inline constexpr uint16_t kToolKeyReturn = 0x0D;
inline constexpr uint16_t kToolKeyEscape = 0x1B;
inline constexpr uint16_t kToolKeyLeft = 0x25;
inline constexpr uint16_t kToolKeyUp = 0x26;
inline constexpr uint16_t kToolKeyRight = 0x27;
inline constexpr uint16_t kToolKeyDown = 0x28;
inline constexpr uint16_t kToolKeyF6 = 0x75;
inline constexpr uint16_t kToolKeyF11 = 0x7A;

/// The grid step of the wall tools: 10 cm in drawing units at length scale s.
double WallGridStep(double LengthScale);

/// What the wall tools share: the plan, the walls picked with Shift before
/// drawing starts and the click count.
class TWallToolBase : public TFigure {
public:
  using TFigure::TFigure;

  /// The plan the walls go to (not owned); may be nil.
  TNet* Plan = nullptr;
  /// The commit happens only while set.
  uint8_t Valid = 1;
  /// Walls picked with Shift before the start (not owned).
  std::vector<TNetPath*> PickedWalls;
  uint8_t Started = 0;
  int32_t Clicks = 0;

  /// The thickness correction: the interior thickness when lengths are
  /// measured inside to inside, else minus it.
  double ThicknessCorrection() const;
  /// The length between A and B in metres as the tools show it (0 for
  /// equal points): the plan distance less the correction, real sizes by
  /// the length scale.
  double MeasureLength(const TDoublePoint& A, const TDoublePoint& B) const;
  /// Coordinate V snapped on the grid counted from R (see the header).
  double SnapOnGrid(double V, double R) const;
  /// The tool's length text: " m" from 1 on, else " cm"; empty when not
  /// above 0. Cut truncates to 0.01 first.
  static QString LengthText(double Metres, bool Cut);
  /// A picked wall's dimension line from P to its foot on the wall's axis,
  /// with the cut length label.
  void DrawPickedWall(TVRDrawEngine& Engine, const TNetPath* Wall, const TDoublePoint& P) const;
  /// A segment's length label at its middle (2 to the side).
  void DrawSegmentLength(TVRDrawEngine& Engine, const TDoublePoint& A, const TDoublePoint& B) const;
  /// A release with Shift before the start picks the wall under the point.
  bool PickWallAt(double X, double Y);
};

/// The wall polyline tool.
class TWallPath : public TWallToolBase {
public:
  class TClass : public TFigureClassOf<TWallPath, TFigureClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TWallPath"), &TFigure::StaticClass()) {}
    /// A new tool on the plan shown in the drawing (none without a plan).
    std::unique_ptr<TFigure> StartTool(TVRDrawing* Drawing, double X, double Y) const override;
    /// The polyline without its rubber point to the plan; no figure.
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();

  TWallPath(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  TWallPath(TVRDrawing* ADrawing, TNet* APlan, double X, double Y);

  /// Grid, orthogonal lock from the previous point (or the nearest wall's
  /// start) and closing on the first point; nothing on a wall.
  void SnapPoint(double& X, double& Y);
  bool IsClosed() override;
  bool ToolMouseUp(int32_t ClickCount, double X, double Y) override;
  void ToolMouseMove(int32_t ClickCount, double X, double Y) override;
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;
  /// The polyline without its trailing rubber point to the plan.
  void Commit();

private:
  bool OnWall(double X, double Y) const;
};

/// The rectangle room tool.
class TWallRect : public TWallToolBase {
public:
  class TClass : public TFigureClassOf<TWallRect, TFigureClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TWallRect"), &TFigure::StaticClass()) {}
    std::unique_ptr<TFigure> StartTool(TVRDrawing* Drawing, double X, double Y) const override;
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();

  TWallRect(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  TWallRect(TVRDrawing* ADrawing, TNet* APlan, double X, double Y);

  uint8_t LockX = 0;
  uint8_t LockY = 0;

  /// Grid from the first corner, no orthogonal lock; nothing within 4 of a wall.
  void SnapPoint(double& X, double& Y) const;
  /// Both locks off when one is on, else the lock of the longer side.
  void ToggleLock();
  bool ToolMouseUp(int32_t ClickCount, double X, double Y) override;
  void ToolMouseMove(int32_t ClickCount, double X, double Y) override;
  /// F11 after the first corner: the room size typed ("3x4", whole metres,
  /// each plus 0.2 for the walls); F6 toggles the lock.
  bool ToolKeyDown(int32_t& PointCount, uint16_t& Key, bool& Complete, uint8_t Shift) override;
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;
  /// The closed rectangle to the plan.
  void Commit();

private:
  void ApplyLocks(double& X, double& Y) const;
};

/// The plan's pending room rectangle.
class TRoomRect {
public:
  /// Sizes in metres; with a room, placed against Wall (a wall of the room).
  TRoomRect(TNet* APlan, double SizeXMetres, double SizeYMetres, TNetRegion* ARoom, TNetPath* Wall);

  TNet* Plan = nullptr;
  TNetRegion* Room = nullptr;
  TNetPath* RefWall = nullptr;
  /// 1 to 6; 0 without a wall.
  int32_t Placement = 0;
  TDoublePoint Corner1, Corner2;
  double SizeX = 0;
  double SizeY = 0;

  /// The corners from the wall and the placement.
  void Place();
  void Draw(TVRDrawEngine& Engine) const;
  /// Tab: the other side of the wall.
  void FlipSide();
  /// Left and Up; Right and Down.
  void MoveBack();
  void MoveForward();
  /// The closed rectangle to the plan.
  void Commit();
  /// One step by table 'A' (up a wall that is not horizontal), 'B' (left
  /// along a horizontal wall), 'C' (right) or 'D' (down): a new placement on
  /// the wall, a hop onto the room's next wall at the end walked to, or, on
  /// a wall of the other orientation, the other side.
  void Step(char Table);
};
