#pragma once
// Four polylines that differ from the ordinary one in how they are entered
// and drawn: the keyboard polyline, the point set, the angle measure and the
// free-hand stroke. None adds fields or record items: each stores and loads
// as a polyline under its own class name.

#include <cstdint>
#include <memory>

#include "cad/figures/TPolyline.h"

/// A polyline built from the keyboard after one click: arrow keys draw
/// axis-parallel steps, Ctrl+L and Ctrl+R type the last segment's length and angle.
class TKBPolyline : public TPolyline {
public:
  class TClass : public TFigureClassOf<TKBPolyline, TPolyline::TClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TKBPolyline"), &TPolyline::StaticClass()) {}
    /// A keyboard polyline of the trace's first vertex in the drawing's defaults.
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
    /// One vertex at the click.
    std::unique_ptr<TFigure> StartTool(TVRDrawing* Drawing, double X, double Y) const override;
  };
  static const TFigureClass& StaticClass();

  TKBPolyline(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  TKBPolyline(const TDoublePointArr& APoints, int32_t APenWidth, int32_t APenStyle, TColor APenColor,
              int32_t ABrushStyle, TColor ABrushColor, uint8_t ARowStyle, bool AClosed, TLayer* ALayer,
              uint8_t AMode, TVRDrawing* ADrawing);

  /// The finished figure that replaces the keyboard polyline: an ordinary polyline copy.
  virtual std::unique_ptr<TFigure> GetResultFigure();

  void GetTypeName(QString& Text) override;
  /// The polyline's click step, then complete at once.
  bool ToolMouseUp(int32_t ClickCount, double X, double Y) override;
  /// The polyline's drawing, then a small red ring at vertex 1.
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;
  /// Keyboard entry; true when the key was used.
  bool ToolKeyPress(uint16_t Key, uint8_t Shift) override;
  /// Set by Enter: the drawing replaces this polyline by GetResultFigure.
  uint8_t Finished = 0;

protected:
  TKBPolyline(const TFigureClass& Class, const TDoublePointArr& APoints, int32_t APenWidth, int32_t APenStyle,
              TColor APenColor, int32_t ABrushStyle, TColor ABrushColor, uint8_t ARowStyle, bool AClosed,
              TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
};

/// A set of points drawn as dots, entered click by click.
class TPointSet : public TPolyline {
public:
  class TClass : public TFigureClassOf<TPointSet, TPolyline::TClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TPointSet"), &TPolyline::StaticClass()) {}
    /// The trace's clicks as points; nullptr for fewer than 3 trace vertices.
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
    std::unique_ptr<TFigure> StartTool(TVRDrawing* Drawing, double X, double Y) const override;
  };
  static const TFigureClass& StaticClass();

  TPointSet(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  TPointSet(const TDoublePointArr& APoints, int32_t APenWidth, int32_t APenStyle, TColor APenColor,
            int32_t ABrushStyle, TColor ABrushColor, uint8_t ARowStyle, bool AClosed, TLayer* ALayer, uint8_t AMode,
            TVRDrawing* ADrawing);

  void GetTypeName(QString& Text) override;
  /// A filled dot at every vertex, no lines.
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;
  /// Every grip drawn as it is.
  void DrawHandles(TVRDrawEngine& Engine, bool Grayed) override;
  /// A trace of the same class with the vertices (segments not copied).
  std::unique_ptr<TFigure> CreateEditTrace() override;

protected:
  TPointSet(const TFigureClass& Class, const TDoublePointArr& APoints, int32_t APenWidth, int32_t APenStyle,
            TColor APenColor, int32_t ABrushStyle, TColor ABrushColor, uint8_t ARowStyle, bool AClosed,
            TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
};

/// Three clicks (arm end, vertex, arm end) measuring the angle between two arms.
class TAngleLine : public TPolyline {
public:
  class TClass : public TFigureClassOf<TAngleLine, TPolyline::TClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TAngleLine"), &TPolyline::StaticClass()) {}
    /// The trace's vertices but the rubber-band one.
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
    std::unique_ptr<TFigure> StartTool(TVRDrawing* Drawing, double X, double Y) const override;
  };
  static const TFigureClass& StaticClass();

  TAngleLine(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  TAngleLine(const TDoublePointArr& APoints, int32_t APenWidth, int32_t APenStyle, TColor APenColor,
             int32_t ABrushStyle, TColor ABrushColor, uint8_t ARowStyle, bool AClosed, TLayer* ALayer,
             uint8_t AMode, TVRDrawing* ADrawing);

  void GetTypeName(QString& Text) override;
  /// Complete at the third click.
  bool ToolMouseUp(int32_t ClickCount, double X, double Y) override;
  /// The arms, then the arc with heads and the angle's label.
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;
  void DrawHandles(TVRDrawEngine& Engine, bool Grayed) override;
  std::unique_ptr<TFigure> CreateEditTrace() override;
  /// The smaller angle between the arms in degrees, rounded to tenths; 0 for fewer than 3 vertices.
  double AngleDegrees() const;
};

/// A free-hand stroke sampled while the pointer moves between two clicks.
class TFreeHand : public TPolyline {
public:
  class TClass : public TFigureClassOf<TFreeHand, TPolyline::TClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TFreeHand"), &TPolyline::StaticClass()) {}
    /// One vertex at the click (the stroke becomes an ordinary polyline, TPolyline's CreateFromTrace).
    std::unique_ptr<TFigure> StartTool(TVRDrawing* Drawing, double X, double Y) const override;
  };
  static const TFigureClass& StaticClass();

  TFreeHand(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);

  void GetTypeName(QString& Text) override;
  /// False at the first click; any later click finishes the stroke.
  bool ToolMouseUp(int32_t ClickCount, double X, double Y) override;
  /// Samples the pointer.
  void ToolMouseMove(int32_t ClickCount, double X, double Y) override;
  /// A free-hand figure is not converted.
  std::unique_ptr<TFigure> ConvertToPolyline() override { return nullptr; }
};
