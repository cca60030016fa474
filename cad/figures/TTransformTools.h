#pragma once
// The transform tools: short-lived tool figures that collect points with
// the mouse, draw a lime XOR rubber band, and at the commit run one
// operation of the drawing on its selection (move, duplicate, duplicate as
// curves, mirror, cut, calibrate, rotate, polar and rectangular array). A
// commit adds no figure: CreateFromTrace answers nullptr.
//
// Points: P1 and P2 for the two-point tools (vector, mirror line, knife,
// calibration line); centre, reference and target direction for the turns;
// base point, column step, row step, column extent and row extent for the
// rectangular array.

#include <cstdint>
#include <memory>

#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureFactory.h"

/// With Shift held a mirror keeps the selection and mirrors copies of it
/// (library-wide; the application clears it at start-up).
inline bool MirrorCopyOnShift = true;

/// The name of a calibration unit (0 "nm" ... 5 "km"); empty for any other value.
QString CalibrationUnitName(uint8_t Unit);

/// Moves the selection by P1 -> P2.
class TMove : public TFigure {
public:
  class TClass : public TFigureClassOf<TMove, TFigureClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TMove"), &TFigure::StaticClass()) {}
    /// A tool figure of this class with every point at the click.
    std::unique_ptr<TFigure> StartTool(TVRDrawing* Drawing, double X, double Y) const override;
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();

  /// Base construction; the tool's points are set by StartTool.
  TMove(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// A tool figure (no layer, no drawing, Mode 0) with P1 and P2.
  TMove(const TDoublePoint& P1, const TDoublePoint& P2);

  /// Click 2 sets P2 and completes.
  bool ToolMouseUp(int32_t ClickCount, double X, double Y) override;
  /// After the first click P2 follows the pointer.
  void ToolMouseMove(int32_t ClickCount, double X, double Y) override;
  /// Dashed lime line P1 -> P2 in XOR.
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;

protected:
  TMove(const TFigureClass& Class, const TDoublePoint& P1, const TDoublePoint& P2);
};

/// Duplicates the selection moved by P1 -> P2.
class TDuplicate : public TMove {
public:
  class TClass : public TFigureClassOf<TDuplicate, TMove::TClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TDuplicate"), &TMove::StaticClass()) {}
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();
  using TMove::TMove;
};

/// Adds the selection converted to curves, moved by P1 -> P2.
class TDuplicateAsBezier : public TMove {
public:
  class TClass : public TFigureClassOf<TDuplicateAsBezier, TMove::TClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TDuplicateAsBezier"), &TMove::StaticClass()) {}
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();
  using TMove::TMove;
};

/// Mirrors the selection about the line P1-P2 (copies of it with Shift).
class TMirror : public TMove {
public:
  class TClass : public TFigureClassOf<TMirror, TMove::TClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TMirror"), &TMove::StaticClass()) {}
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();
  using TMove::TMove;

  /// With Straight the mirror line is horizontal or vertical.
  bool ToolMouseUp(int32_t ClickCount, double X, double Y) override;
  void ToolMouseMove(int32_t ClickCount, double X, double Y) override;
  /// (X, Y) squared to P1: horizontal when it lies farther away in x than
  /// in y, else vertical.
  void SquarePoint(double& X, double& Y);

  bool Straight = false;
};

/// Cuts the selected figures along P1-P2.
class TKnife : public TMove {
public:
  class TClass : public TFigureClassOf<TKnife, TMove::TClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TKnife"), &TMove::StaticClass()) {}
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();
  using TMove::TMove;
};

/// Sets the map scale from the line P1-P2 and its real length.
class TCalibrate : public TMove {
public:
  class TClass : public TFigureClassOf<TCalibrate, TMove::TClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TCalibrate"), &TMove::StaticClass()) {}
    /// Asks the real distance first; nullptr (no tool) when cancelled.
    std::unique_ptr<TFigure> StartTool(TVRDrawing* Drawing, double X, double Y) const override;
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();
  using TMove::TMove;

  /// The line, a bar across each end 4 units to either side, and the real
  /// distance with its unit at the middle (not while the ends coincide).
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;

  double RealDistance = 0;
};

/// Turns the selection about P1 from the direction of P2 to that of P3.
class TRotate : public TFigure {
public:
  class TClass : public TFigureClassOf<TRotate, TFigureClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TRotate"), &TFigure::StaticClass()) {}
    std::unique_ptr<TFigure> StartTool(TVRDrawing* Drawing, double X, double Y) const override;
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();

  TRotate(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  TRotate(const TDoublePoint& Centre, const TDoublePoint& P2, const TDoublePoint& P3);

  /// The signed turn in radians from the direction P1 -> P2 to P1 -> P3,
  /// the smaller way round: in (-pi, pi].
  virtual double GetSweepAngle();

  bool ToolMouseUp(int32_t ClickCount, double X, double Y) override;
  void ToolMouseMove(int32_t ClickCount, double X, double Y) override;
  /// Dashed lime lines P1 -> P2 and P1 -> P3 in XOR.
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;

protected:
  TRotate(const TFigureClass& Class, const TDoublePoint& Centre, const TDoublePoint& P2, const TDoublePoint& P3);
};

/// Copies of the selection turned about P1 by whole steps of the sweep angle, round the circle.
class TArrayPol : public TRotate {
public:
  class TClass : public TFigureClassOf<TArrayPol, TRotate::TClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TArrayPol"), &TRotate::StaticClass()) {}
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();
  using TRotate::TRotate;
  double GetSweepAngle() override;
};

/// Copies of the selection in columns and rows.
class TArrayRect : public TFigure {
public:
  class TClass : public TFigureClassOf<TArrayRect, TFigureClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TArrayRect"), &TFigure::StaticClass()) {}
    std::unique_ptr<TFigure> StartTool(TVRDrawing* Drawing, double X, double Y) const override;
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();

  TArrayRect(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);

  bool ToolMouseUp(int32_t ClickCount, double X, double Y) override;
  void ToolMouseMove(int32_t ClickCount, double X, double Y) override;
  /// The two solid axes and a tick at every step along them, in XOR.
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;

  /// The array the points give: steps from P1 to P2 (x) and P3 (y); the
  /// counts (source included) reach P4's x and P5's y, halves to even.
  void GetArray(int32_t& Columns, int32_t& Rows, double& ColumnStep, double& RowStep);
};

/// The angle status of a running tool: the sweep of a rotate or polar-array
/// tool in whole degrees. False for any other tool.
bool ToolSweepDegrees(TFigure* Tool, int32_t& Degrees);
