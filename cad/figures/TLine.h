#pragma once
// The straight two-point line and the base of every multi-point line. Each
// end of a line can be joined to another figure; a joined end follows that
// figure when it moves. A line may carry row ends (arrow heads) whose head
// size it stores in its own record items.
//
// Record: the base record, then 220 RowHeadWidth and 221 RowHeadLength
// (doubles). Joins are not part of the record: the drawing file stores them
// by figure names and restores them through SetStartJoin and SetEndJoin.

#include <cstdint>
#include <memory>

#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureFactory.h"

/// A straight line from point 1 (start) to point 2 (end), with end joins.
class TLine : public TFigure {
public:
  /// The class object of TLine: shape kind 1, the line tool.
  class TClass : public TFigureClassOf<TLine, TFigureClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TLine"), &TFigure::StaticClass()) {}
    uint8_t GetShapeKind() const override { return 1; }
    /// A line between the trace's two points in the drawing's default pen and row style.
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();

  /// The base construction only (the factory reads the rest from a record).
  TLine(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// A line from (X1, Y1) to (X2, Y2) with the given pen and row style.
  TLine(int32_t APenWidth, double X1, double Y1, double X2, double Y2, int32_t APenStyle, TColor APenColor,
        uint8_t ARowStyle, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// Leaves the Joins lists of the figures its ends are joined to.
  ~TLine() override;

  // --- Operations that a line adds -------------------------------------

  /// Joins point 1 to Figure (nullptr unjoins).
  virtual void SetStartJoin(TFigure* Figure);
  /// Joins point 2 to Figure (nullptr unjoins).
  virtual void SetEndJoin(TFigure* Figure);
  /// Unjoins both ends.
  virtual void ClearJoins();
  /// Figure has moved by (DX, DY): the end joined to it follows. A line whose
  /// two ends are joined to that one figure stands twice in its Joins and is
  /// called twice per move; the calls move the start, then the end, so that
  /// each end moves once.
  void FollowJoin(TFigure* Figure, double DX, double DY) override;
  /// Extra drawing of the row style (a polyline's band); nothing for a line.
  virtual void DrawRowStyle(TVRDrawEngine&, bool) {}

  /// Forgets the joins of either end to a figure that is being destroyed.
  void ClearJoinTo(TFigure* Figure) override;

  // --- Overrides of the figure's operations ----------------------------

  /// One aligned dimension, 6 units to the right of the line's direction.
  void CreateDimensionLines() override;
  void SetDefaults() override;
  void GetTypeName(QString& Text) override;
  /// Filled heads (row styles 1 to 3) make the line closed.
  bool IsClosed() override;
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;
  /// Base extras, then a red plus at each joined end.
  void DrawExtras(TVRDrawEngine& Engine) override;
  void BuildOutlinePath(TVRDrawEngine& Engine) override;
  /// Grips at the start (unless NoStartHandle) and at the end.
  void BuildEditHandles(std::vector<TModPoint*>& List) override;
  void GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY) override;
  bool HitTest(double X, double Y) override;
  /// A vertex within 12 pixels, else the foot of the perpendicular on the
  /// segment when it is nearer than 18 pixels.
  bool SnapToVertex(double& X, double& Y, double Zoom) override;
  /// Clears MovingWithSelection; a line with both ends joined stays where it is.
  void Move(double DX, double DY) override;
  /// A new line with the pen, points, rotation and head sizes; no joins.
  std::unique_ptr<TFigure> Clone() override;
  /// Click 2 sets the end point and completes the line.
  bool ToolMouseUp(int32_t ClickCount, double X, double Y) override;
  /// After the first click the end point follows the pointer.
  void ToolMouseMove(int32_t ClickCount, double X, double Y) override;
  void DragHandle(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                  TFigure* Trace) override;
  /// The dragged end takes the point; with Shift and Ctrl it is joined to the figure under it.
  void CommitHandleDrag(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                        TFigure* Trace) override;
  void SaveToStream(TStream& Stream) override;
  void SetTag(uint8_t Tag, const void* Value, int32_t Size) override;
  /// The distance between the two end points.
  double GetLength() override;
  /// One line object from the start to the end point, relative to Origin.
  void AddToVectorShape(const TDoublePoint& Origin, TVector* Shape) override;

  // --- Conversion and cutting (TLineCurves.cpp) ------------------------

  /// A new line parallel to this one at distance D (positive: left of point 1 -> point 2).
  std::unique_ptr<TFigure> CreateOffsetCopy(double D) override;
  /// One straight curve segment from point 1 to point 2 in a new open polyline.
  std::unique_ptr<TFigure> ConvertToPolyline() override;
  /// When the line is hit at P: the lines point 1 -> P and P -> point 2.
  bool SplitAtPoint(const TDoublePoint& P, TFigureOwnedList& List) override;
  /// At most one meeting point with the segment AB: an end of the line lying
  /// on AB, else the crossing of the two segments.
  bool IntersectLine(const TDoublePoint& A, const TDoublePoint& B, TDoublePointArr& Out) override;

  // --- Data --------------------------------------------------------------

  /// Set by the drawing on every selected line before it moves a selection;
  /// cleared by Move.
  uint8_t MovingWithSelection = 0;
  /// The figure point 1 is joined to (not owned).
  TFigure* StartJoin = nullptr;
  /// The figure point 2 is joined to (not owned).
  TFigure* EndJoin = nullptr;
  double RowHeadWidth = 1.2;
  double RowHeadLength = 3.5;
  /// Row-end heads are filled white instead of in the pen colour.
  uint8_t RowHeadWhiteFill = 0;
  /// Dragging an end keeps the line's direction; only its length follows.
  uint8_t KeepDirection = 0;
  /// No edit grip at the start point.
  uint8_t NoStartHandle = 0;

protected:
  /// The construction of a line for a derived class object.
  TLine(const TFigureClass& Class, int32_t APenWidth, double X1, double Y1, double X2, double Y2, int32_t APenStyle,
        TColor APenColor, uint8_t ARowStyle, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// Where a dragged end lands: the pointer, or with KeepDirection the point
  /// on the line's present direction from the other end at the pointer's distance.
  TDoublePoint DraggedEndPoint(int32_t Index, double X, double Y);

private:
  /// A line joined at both ends to one figure: the next FollowJoin from that
  /// figure moves the end point (the previous one moved the start).
  bool fFollowEndNext = false;
};
