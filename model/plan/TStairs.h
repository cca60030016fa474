#pragma once
// Stairs and landing slabs of a storey plan: rectangles that the plan keeps in
// its stairs list, draws in plan and adds to the 3-D view.
//
// TRectStairs is the common base: the stairs' own geometry lies on the inner
// corners C1 to C4, which are the rectangle turned back by its rotation angle
// (ShapeAngle) about corner 1, sorted and moved inward by the inset. Every
// point drawn or made into a face is turned by the rotation angle about C1.
//
// Record items after the rectangle's own (tags 91 to 93 share the numbers of
// the rectangle's flags: the first of each number read is the rectangle's,
// the last the stairs', so a record reads back exactly as it was written):
//   TSimpleStairs  91 run axis, 92 reversed, 221 tread depth, 222 top,
//                  223 bottom, 224 inset
//   TRoundStairs   91 reversed, 92 centre position, 93 circular outer edge,
//                  221 step angle, 222 top, 223 bottom, 224 inset, 225 inner radius
//   TFloor         221 thickness, 222 elevation
//
// Step counts are bounded: a flight or turn that would need more than
// MaxStairSteps steps, or whose tread depth or step angle is not a finite
// positive number, has no steps.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "cad/figures/TRectangle.h"
#include "cad/foundation/TFaceRecord.h"

class TNet;
class TNetRegion;

/// The most steps a flight or a quarter turn is drawn with.
inline constexpr int32_t MaxStairSteps = 1000;

/// Run / Tread rounded to the nearest integer (halves to even); 0 when the
/// tread is not finite and positive, the run not finite, or the count would
/// exceed MaxStairSteps.
int32_t StairStepCount(double Run, double Tread);

/// The plan shown in the drawing (the first plan among its figures), or nullptr.
TNet* PlanShownIn(const TVRDrawing* Drawing);

/// The common base of straight and round stairs.
class TRectStairs : public TRectangle {
public:
  class TClass : public TFigureClassOf<TRectStairs, TRectangle::TClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TRectStairs"), &TRectangle::StaticClass()) {}
    /// Stairs on the trace's corners 1 and 3 in the drawing's default pen
    /// and brush, standing in the plan shown in the drawing.
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();

  /// The base construction only (the factory reads the rest from a record).
  TRectStairs(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// Stairs on the corners (X1, Y1) and (X2, Y2); with a plan they take its
  /// top and bottom elevations.
  TRectStairs(int32_t APenWidth, double X1, double Y1, double X2, double Y2, int32_t APenStyle, TColor APenColor,
              uint8_t ABrushStyle, TColor ABrushColor, TLayer* ALayer, uint8_t ADrawMode, TVRDrawing* ADrawing,
              TNet* APlan);

  /// The inner corners in the stairs' own (unturned) frame, C1 first.
  std::array<TDoublePoint, 4> InnerCorners() const;
  TDoublePoint GetInnerCorner1() const { return InnerCorners()[0]; }
  TDoublePoint GetInnerCorner2() const { return InnerCorners()[1]; }
  TDoublePoint GetInnerCorner3() const { return InnerCorners()[2]; }
  TDoublePoint GetInnerCorner4() const { return InnerCorners()[3]; }
  /// A point of the own frame turned by the rotation angle about C1.
  TDoublePoint Turned(const TDoublePoint& P) const;
  /// The segment between two own-frame points, turned, in the colour, pen
  /// width 1 and the figure's pen style; RowStyle 0 draws no row ends.
  void DrawTurnedLine(TVRDrawEngine& Engine, const TDoublePoint& A, const TDoublePoint& B, int32_t RowStyle,
                      TColor Colour);
  /// An arc about the own-frame Centre (turned), the rotation added to both angles.
  void DrawTurnedArc(TVRDrawEngine& Engine, const TDoublePoint& Centre, double R, double StartAngle,
                     double EndAngle, int32_t RowStyle, TColor Colour);
  /// The corners become the sorted box of the corners in the own frame,
  /// turned back about the old corner 1; the rotation angle follows corner 1 to 2.
  void Normalize();

  void BuildEditHandles(std::vector<TModPoint*>& List) override;
  void SetDefaults() override;
  /// Rotates as a figure, then takes the direction of corner 1 to 2 as the rotation angle.
  void Rotate(const TDoublePoint& Centre, double AAngle) override;
  /// Stairs are not mirrored.
  void Mirror(const TDoublePoint&, const TDoublePoint&) override {}
  /// Inside the inner corners' region, else the rectangle's hit test.
  bool HitTest(double X, double Y) override;
  /// Makes the region of the inner corners; draws nothing itself.
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;
  /// The before-change hook, the rectangle's drag, then Normalize.
  void CommitHandleDrag(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                        TFigure* Trace) override;
  void SaveToStream(TStream& Stream) override;
  /// Reads the items with a fresh count of the flags seen.
  void LoadTags(TStream& Stream) override;
  /// Tags 91 to 94 reach the rectangle's flags only the first time they
  /// come (the rectangle's own items); later ones are the stairs' fields.
  void SetTag(uint8_t Tag, const void* Value, int32_t Size) override;

  double Inset = 0;
  double TopElevation = 50.0;
  double BottomElevation = 0;
  /// The plan the stairs stand in (not owned).
  TNet* Plan = nullptr;

protected:
  TRectStairs(const TFigureClass& Class, int32_t APenWidth, double X1, double Y1, double X2, double Y2,
              int32_t APenStyle, TColor APenColor, uint8_t ABrushStyle, TColor ABrushColor, TLayer* ALayer,
              uint8_t ADrawMode, TVRDrawing* ADrawing, TNet* APlan);
  /// Black, or silver when the plan is drawn dimmed.
  static TColor LineColour(bool Grayed);
  /// The three stair fields shared by both kinds (tags 222 to 224).
  void SaveStairFields(TStream& Stream) const;
  bool SetStairField(uint8_t Tag, const void* Value);

private:
  /// Bits of the flag tags 91 to 94 already read.
  uint8_t fFlagsSeen = 0;
};

/// A straight flight.
class TSimpleStairs : public TRectStairs {
public:
  class TClass : public TFigureClassOf<TSimpleStairs, TRectStairs::TClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TSimpleStairs"), &TRectStairs::StaticClass()) {}
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();

  TSimpleStairs(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  TSimpleStairs(int32_t APenWidth, double X1, double Y1, double X2, double Y2, int32_t APenStyle, TColor APenColor,
                uint8_t ABrushStyle, TColor ABrushColor, TLayer* ALayer, uint8_t ADrawMode, TVRDrawing* ADrawing,
                TNet* APlan);

  /// The run length along the run axis.
  double RunLength() const;
  /// The number of steps (StairStepCount of the run and the tread depth).
  int32_t StepCount() const;

  /// Run axis 1 when the inner width is not greater than the depth, else 0.
  void SetDefaults() override;
  /// The region, the step lines with their sides, and the walking line.
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;
  /// Riser, tread and two side faces per step, and the sloping underside.
  void CollectFaces(std::vector<std::unique_ptr<TFaceRecord>>& List) override;
  void SaveToStream(TStream& Stream) override;
  void SetTag(uint8_t Tag, const void* Value, int32_t Size) override;

  /// 1: the flight runs along the own Y axis; 0: along X.
  int32_t RunAxis = 1;
  double TreadDepth = 6.0;
  /// The flight climbs from the far end.
  uint8_t Reversed = 0;
};

/// A quarter-turn winder on a square.
class TRoundStairs : public TRectStairs {
public:
  class TClass : public TFigureClassOf<TRoundStairs, TRectStairs::TClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TRoundStairs"), &TRectStairs::StaticClass()) {}
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();

  TRoundStairs(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// The longer side of the box is first cut to the shorter one's length,
  /// keeping corner (X1, Y1) and the side's direction from it.
  TRoundStairs(int32_t APenWidth, double X1, double Y1, double X2, double Y2, int32_t APenStyle, TColor APenColor,
               uint8_t ABrushStyle, TColor ABrushColor, TLayer* ALayer, uint8_t ADrawMode, TVRDrawing* ADrawing,
               TNet* APlan);

  /// The number of winder steps in the quarter turn.
  int32_t StepCount() const;

  /// Grips 1, 3, 5 and 7 on the four corners.
  void BuildEditHandles(std::vector<TModPoint*>& List) override;
  void SetDefaults() override;
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;
  void CollectFaces(std::vector<std::unique_ptr<TFaceRecord>>& List) override;
  void SaveToStream(TStream& Stream) override;
  void SetTag(uint8_t Tag, const void* Value, int32_t Size) override;

  /// The inner corner (0 to 3 for C1 to C4) the turn goes round.
  int32_t CentrePosition = 0;
  double StepAngle = 0.3141592653589793;
  /// The turn runs the other way.
  uint8_t Reversed = 0;
  double InnerRadius = 10.0;
  /// The steps end on a circle instead of the square's sides.
  uint8_t CircularEdge = 0;

  /// One winder step in the own frame: inner and outer points before and
  /// after, and whether it turns round the corner K.
  struct TStep {
    TDoublePoint I0, X0, I1, X1;
    bool AtCorner = false;
  };
  /// The walk of the outer boundary: centre O, start S, side corner K, end
  /// corner E, start angle A0 and the steps (empty without steps).
  struct TWinder {
    TDoublePoint O, S, K, E;
    double A0 = 0;
    std::vector<TStep> Steps;
  };
  TWinder BuildWinder() const;
};

/// A rectangular landing slab.
class TFloor : public TRectangle {
public:
  class TClass : public TFigureClassOf<TFloor, TRectangle::TClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TFloor"), &TRectangle::StaticClass()) {}
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();

  TFloor(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// A slab on the corners in pen width 1, solid, brush style 6 in silver;
  /// with a plan at the plan's mid-storey height.
  TFloor(int32_t APenWidth, double X1, double Y1, double X2, double Y2, int32_t APenStyle, TColor APenColor,
         uint8_t ABrushStyle, TColor ABrushColor, TLayer* ALayer, uint8_t ADrawMode, TVRDrawing* ADrawing,
         TNet* APlan);

  void SetDefaults() override;
  bool HitTest(double X, double Y) override;
  /// The outline only (the brush cleared while it draws); the region of the corners.
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;
  /// The prism from Elevation - Thickness to Elevation, sides silver.
  void CollectFaces(std::vector<std::unique_ptr<TFaceRecord>>& List) override;
  /// The before-change hook, then the rectangle's drag.
  void CommitHandleDrag(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                        TFigure* Trace) override;
  void SaveToStream(TStream& Stream) override;
  void SetTag(uint8_t Tag, const void* Value, int32_t Size) override;

  double Thickness = 2.0;
  double Elevation = 0;
  /// The plan (not owned).
  TNet* Plan = nullptr;
};
