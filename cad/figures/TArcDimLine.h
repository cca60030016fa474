#pragma once
// The arc dimension: a dimension arc about a centre, with guides along the
// radii to the measured arc and the swept angle in degrees as its label. It
// is an arc figure (point 1 the centre, points 2 and 3 the ends of the
// dimension arc as last drawn, Radius the dimension arc's radius) with the
// label settings of the line dimensions.
//
// Record: the whole arc record, then 180 UserLabel, 181 LabelPrefix, 182
// LabelSuffix, 183 FontName (strings), 230 TextHeight, 231 GuideLength
// (doubles), 100 Bold, 101 Italic, 102 AutoLabel, 103 DrawGuides, 104
// DimPosition (bytes). TextColor is not stored.

#include <QString>
#include <cstdint>
#include <memory>

#include "cad/figures/TArc.h"
#include "cad/figures/TDimLine.h"

/// The swept angle of an arc dimension.
class TArcDimLine : public TArc, public TDimLabelFields {
public:
  class TClass : public TFigureClassOf<TArcDimLine, TArc::TClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TArcDimLine"), &TArc::StaticClass()) {}
    /// A free trace (mode 0) with its centre at the click, radius and angles 0, pen lime.
    std::unique_ptr<TFigure> StartTool(TVRDrawing* Drawing, double X, double Y) const override;
    /// A dimension with the trace's centre, radius and angles; the guides reach the centre.
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();

  /// The base construction only (the factory reads the rest from a record).
  TArcDimLine(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// An arc dimension about (X, Y): pen width 1, solid black, clear white brush, open.
  TArcDimLine(TLayer* ALayer, double X, double Y, double ARadius, double AStartAngle, double AEndAngle, uint8_t AMode,
              TVRDrawing* ADrawing);

  /// The arc's defaults, then the label defaults (suffix the degree sign).
  void SetDefaults() override;
  void GetTypeName(QString& Text) override { Text = QStringLiteral("ArcDimLine"); }
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;
  /// The label box; OK turns AutoLabel off and sets Modified.
  bool EditDialog() override;
  bool SetPropertyValue(int32_t Id, const QString& Text, bool Flag, int32_t ByteValue, double Value) override;
  /// With DrawGuides the guide grip (index 5) on the middle radius, then the arc's grips.
  void BuildEditHandles(std::vector<TModPoint*>& List) override;
  /// The arc's test, else inside the drawn region.
  bool HitTest(double X, double Y) override;
  std::unique_ptr<TFigure> CreateEditTrace() override;
  /// The arc's drop; the radius grip keeps guides that reached the centre
  /// reaching it and cuts longer ones; the guide grip sets GuideLength.
  void CommitHandleDrag(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                        TFigure* Trace) override;
  /// Geometry only: the copy's label settings are the defaults.
  std::unique_ptr<TFigure> Clone() override;
  /// "Draw Guides", "Dim Position" (inside / outside), "Invert Arc",
  /// "AutoLabel"; the counter advances by 5.
  void BuildContextMenu(QMenu* Menu, int32_t& NextTag) override;
  void RunContextMenuItem(int32_t Tag) override;
  void SaveToStream(TStream& Stream) override;
  void SetTag(uint8_t Tag, const void* Value, int32_t Size) override;

  /// The swept angle: End - Start, End + 2 pi - Start when End is less, 2 pi when equal.
  double Sweep() const;
  /// The label Draw shows: prefix, the sweep in whole degrees, suffix (or
  /// UserLabel without AutoLabel); empty for a trace.
  QString Label() const;
  /// The angle in the middle of the sweep.
  double MiddleAngle() const;

  /// 0 "Inside Arc", 1 "Outside Arc".
  uint8_t DimPosition = 0;
  /// The guides reach from the dimension arc to Radius - GuideLength from the centre.
  double GuideLength = 10.0;
  uint8_t DrawGuides = 1;

private:
  void ResetDimFields();
};
