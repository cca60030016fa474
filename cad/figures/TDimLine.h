#pragma once
// Dimension figures: a labelled dimension line between two measured points.
// TDimLine is the common base (label, font, placement, automatic measuring,
// the label edit); THDimLine measures the horizontal distance, TVDimLine the
// vertical one, TADimLine the true distance and TCDimLine a diameter. Each
// class computes its label and hands it to its renderer of the engine, which
// draws the dimension and builds the figure's hit region.
//
// Geometry: points 1 and 2 are the measured points; point 3 fixes the
// dimension line and the label (only its Y counts for the horizontal
// dimension, only its X for the vertical one; the aligned dimension's line
// runs through it). The diameter dimension uses points 1 and 2 only.
//
// Records (after the base record and "BaseEnd"), in this order:
//   horizontal, vertical: 180 UserLabel, 181 LabelPrefix, 182 LabelSuffix,
//     183 FontName, 220 TextHeight, 90 Bold, 91 Italic, 92 AutoLabel,
//     93 TextPosition, 94 EndType, 95 Labeling
//   aligned, diameter: the same up to 92, then 93 AlwaysHorizontal,
//     94 TextPosition, 95 EndType, 96 Labeling; the diameter adds
//     97 InnerGuide and 98 OuterGuide
// TextColor, MapScale and ShortExtensions are not stored. TDimLine itself
// writes nothing beyond the base record.

#include <QString>
#include <cstdint>
#include <memory>

#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureFactory.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"

class QAction;
class QMenu;

/// The label settings that the line dimensions and the arc dimension share.
struct TDimLabelFields {
  /// Label shown when AutoLabel is off.
  QString UserLabel = QStringLiteral("Label");
  /// Text put before the measured value.
  QString LabelPrefix;
  /// Text put after the measured value.
  QString LabelSuffix;
  /// The label is the measured value.
  uint8_t AutoLabel = 1;
  QString FontName = QStringLiteral("Courier New");
  /// Label height in drawing units.
  double TextHeight = 4.0;
  uint8_t Bold = 0;
  uint8_t Italic = 0;
  /// Label colour (not stored).
  TColor TextColor = clBlack;

  /// Back to the defaults above.
  void ResetLabelFields();
  /// The label style from Bold and Italic.
  TFontStyles LabelStyle() const;
  /// The label box: "Dimension Label" / "Enter New Label Text" on UserLabel;
  /// OK stores the text and turns AutoLabel off (true), Cancel changes nothing.
  bool EditUserLabel();
  /// Property ids 7 FontName, 8 TextHeight, 10 TextColor (rounded), 12 Bold,
  /// 13 Italic; every id but 10 sets Modified of the figure.
  void SetLabelProperty(TFigure& Figure, int32_t Id, const QString& Text, bool Flag, double Value);
};

/// Appends a popup item with its tag (QAction data) to Menu, which owns it.
QAction* AddDimMenuItem(QMenu* Menu, const QString& Caption, int32_t Tag, bool Checkable = false,
                        bool Checked = false);

/// The metres label of a length in drawing units: L x MapScale / 1000 rounded
/// half-even to two decimals, in the program's number format, with " m";
/// under the imperial ruler L x MapScale / 10 / 2.54 / 12 with " ft".
QString DimensionValueText(double Length, double MapScale, bool Imperial);

/// The common base of the line dimensions.
class TDimLine : public TFigure, public TDimLabelFields {
public:
  /// The class object of TDimLine: the three-click dimension tool.
  class TClass : public TFigureClassOf<TDimLine, TFigureClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TDimLine"), &TFigure::StaticClass()) {}
    /// A trace of the class (no layer or drawing, mode 0) with its three
    /// points at the click, pen lime, Labeling 0 (and AlwaysHorizontal off).
    std::unique_ptr<TFigure> StartTool(TVRDrawing* Drawing, double X, double Y) const override;
  };
  static const TFigureClass& StaticClass();

  /// The base construction only (the factory runs SetDefaults and reads the
  /// record; the other constructors run SetDefaults).
  TDimLine(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);

  // --- Overrides ------------------------------------------------------------

  /// PointCount 3, the label defaults, MapScale from the drawing (else 1.0).
  void SetDefaults() override;
  /// The label box; OK turns AutoLabel off and sets Modified.
  bool EditDialog() override;
  /// Grips of kind 2 at points 1, 2 and 3 (blue, size 3).
  void BuildEditHandles(std::vector<TModPoint*>& List) override;
  /// The label properties; answers true for every id.
  bool SetPropertyValue(int32_t Id, const QString& Text, bool Flag, int32_t ByteValue, double Value) override;
  bool HitTest(double, double) override { return false; }
  void GetBounds(double&, double&, double&, double&) override {}
  /// A new figure of the figure's class with the label settings, points and pen.
  std::unique_ptr<TFigure> Clone() override;
  /// Click 3 completes the dimension.
  bool ToolMouseUp(int32_t ClickCount, double X, double Y) override;
  /// After click 1 points 2 and 3 follow the pointer, after click 2 point 3.
  void ToolMouseMove(int32_t ClickCount, double X, double Y) override;

  /// The measured length in drawing units (0 for the base).
  virtual double MeasuredLength() { return 0; }
  /// The label Draw shows: UserLabel without AutoLabel, else prefix, the
  /// measured value through the drawing's MapScale and ruler, suffix; empty
  /// for a trace. Takes the drawing's MapScale.
  QString Label();

  // --- Data -------------------------------------------------------------------

  /// 0 "On Line", 1 "Above Line", 2 "Below Line".
  uint8_t TextPosition = 1;
  /// 0 "ClearEnd", 1 "RowEnd", 2 "DotEnd", 3 "NickEnd".
  uint8_t EndType = 1;
  /// Copy of the drawing's MapScale (1.0 without a drawing).
  double MapScale = 1.0;
  /// The horizontal dimension draws short extension stubs.
  uint8_t ShortExtensions = 0;
  /// Where the label sits: 0 "Inside", 1 "Left", 2 "Right" (3 to 6 the
  /// corners, horizontal and vertical only). Used by every subclass.
  uint8_t Labeling = 0;

protected:
  /// The pen colour (the layer's for -255), silver when grayed.
  TColor LineColor(bool Grayed) const;
  /// Pen mode copy, XOR for a trace; the region argument for the renderer: none
  /// wanted for a trace or a figure that has a region, else a new one.
  TRegionHandle BeginDraw(TVRDrawEngine& Engine);
  /// Keeps a region the renderer made.
  void EndDraw(TRegionHandle& Handle);
  /// The fields a clone copies (before AssignTo).
  void CopyDimFieldsTo(TDimLine& Target) const;
  /// Range of points 1 and 2 on X (or Y when Vertical), of all three on the other axis.
  void PointBounds(bool Vertical, double& MaxX, double& MaxY, double& MinX, double& MinY);
  /// A trace of the class (no layer or drawing, mode 0) with the three points,
  /// RotationCenter, EndType and Labeling, pen lime.
  std::unique_ptr<TDimLine> MakeEditTrace(const TFigureClass& Class) const;
  /// The drop of a grip: grip 3 places point 3 through Place; grips 1 and 2
  /// take the pointer, then point 3 is placed from its old spot and Labeling
  /// comes from the trace; then FreeRegion and Modified.
  template <class F>
  void CommitDrag(TModPoint* Grip, double X, double Y, TFigure* Trace, F Place);
  /// The horizontal and vertical record items / their reader.
  void WriteHVTags(TStream& Stream);
  bool ReadHVTag(uint8_t Tag, const void* Value);
  /// The aligned and diameter record items (up to 96) / their reader.
  void WriteAlignedTags(TStream& Stream, bool AlwaysHorizontal);
  bool ReadAlignedTag(uint8_t Tag, const void* Value, uint8_t& AlwaysHorizontal);
  /// Popup items shared by all line dimensions (T to T + 13); Menu may be nullptr.
  void AddCommonMenuItems(QMenu* Menu, int32_t NextTag);
  /// Runs a shared item (offset 0 to 13 from MenuTagBase); false for others.
  bool RunCommonMenuItem(int32_t Offset);
  /// The horizontal and vertical menu: the shared items and the corner
  /// labelings (T + 14 to T + 17); the counter advances by 18.
  void BuildHVContextMenu(QMenu* Menu, int32_t& NextTag);
  void RunHVContextMenuItem(int32_t Tag);
};

/// Horizontal distance of points 1 and 2, the line at point 3's Y.
class THDimLine : public TDimLine {
public:
  class TClass : public TFigureClassOf<THDimLine, TDimLine::TClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("THDimLine"), &TDimLine::StaticClass()) {}
    /// Points 1 and 2 of the trace, point 3 at their middle X and the trace's Y.
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();
  THDimLine(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
      : TDimLine(Class, ALayer, AMode, ADrawing)
  {
  }
  /// A dimension with the class's defaults (the points are the caller's).
  THDimLine(TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing) : TDimLine(StaticClass(), ALayer, AMode, ADrawing)
  {
    SetDefaults();
  }

  void GetTypeName(QString& Text) override { Text = QStringLiteral("HDimLine"); }
  /// |X1 - X2|.
  double MeasuredLength() override;
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;
  bool HitTest(double X, double Y) override { return PointInOwnRegion(X, Y); }
  void GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY) override;
  /// A horizontal dimension cannot be turned or mirrored.
  void Rotate(const TDoublePoint&, double) override {}
  void Mirror(const TDoublePoint&, const TDoublePoint&) override {}
  std::unique_ptr<TFigure> Clone() override;
  /// Step 1 also chooses the labeling: "Inside" from 10 units apart, else "Right".
  void ToolMouseMove(int32_t ClickCount, double X, double Y) override;
  std::unique_ptr<TFigure> CreateEditTrace() override;
  void DragHandle(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                  TFigure* Trace) override;
  void CommitHandleDrag(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                        TFigure* Trace) override;
  /// The shared items and "LeftTop" to "RightBottom"; the counter advances by 18.
  void BuildContextMenu(QMenu* Menu, int32_t& NextTag) override;
  void RunContextMenuItem(int32_t Tag) override;
  void SaveToStream(TStream& Stream) override;
  void SetTag(uint8_t Tag, const void* Value, int32_t Size) override;
};

/// Vertical distance of points 1 and 2, the line at point 3's X.
class TVDimLine : public TDimLine {
public:
  class TClass : public TFigureClassOf<TVDimLine, TDimLine::TClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TVDimLine"), &TDimLine::StaticClass()) {}
    /// Points 1 and 2 of the trace, point 3 at the trace's X and their middle Y.
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();
  TVDimLine(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
      : TDimLine(Class, ALayer, AMode, ADrawing)
  {
  }
  TVDimLine(TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing) : TDimLine(StaticClass(), ALayer, AMode, ADrawing)
  {
    SetDefaults();
  }

  void GetTypeName(QString& Text) override { Text = QStringLiteral("VDimLine"); }
  /// |Y1 - Y2|.
  double MeasuredLength() override;
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;
  bool HitTest(double X, double Y) override { return PointInOwnRegion(X, Y); }
  void GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY) override;
  void Rotate(const TDoublePoint&, double) override {}
  void Mirror(const TDoublePoint&, const TDoublePoint&) override {}
  std::unique_ptr<TFigure> Clone() override;
  /// Every step also chooses the labeling: "Inside" from 10 units apart vertically, else "Left".
  void ToolMouseMove(int32_t ClickCount, double X, double Y) override;
  bool ToolMouseUp(int32_t ClickCount, double X, double Y) override;
  std::unique_ptr<TFigure> CreateEditTrace() override;
  void DragHandle(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                  TFigure* Trace) override;
  void CommitHandleDrag(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                        TFigure* Trace) override;
  void BuildContextMenu(QMenu* Menu, int32_t& NextTag) override;
  void RunContextMenuItem(int32_t Tag) override;
  void SaveToStream(TStream& Stream) override;
  void SetTag(uint8_t Tag, const void* Value, int32_t Size) override;
};

/// The true distance of points 1 and 2, the line through point 3.
class TADimLine : public TDimLine {
public:
  class TClass : public TFigureClassOf<TADimLine, TDimLine::TClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TADimLine"), &TDimLine::StaticClass()) {}
    /// Points 1 and 2 of the trace, point 3 slid onto their perpendicular bisector.
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();
  TADimLine(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
      : TDimLine(Class, ALayer, AMode, ADrawing)
  {
  }
  TADimLine(TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing) : TDimLine(StaticClass(), ALayer, AMode, ADrawing)
  {
    SetDefaults();
  }

  void SetDefaults() override;
  void GetTypeName(QString& Text) override { Text = QStringLiteral("ADimLine"); }
  /// the plan distance of points 1 and 2.
  double MeasuredLength() override;
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;
  bool HitTest(double X, double Y) override { return PointInOwnRegion(X, Y); }
  /// The region's bounds once drawn; before that, the range of the three points.
  void GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY) override;
  std::unique_ptr<TFigure> Clone() override;
  std::unique_ptr<TFigure> CreateEditTrace() override;
  void DragHandle(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                  TFigure* Trace) override;
  void CommitHandleDrag(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                        TFigure* Trace) override;
  /// The shared items and "Always Horizontal" (T + 14); the counter advances by 15.
  void BuildContextMenu(QMenu* Menu, int32_t& NextTag) override;
  void RunContextMenuItem(int32_t Tag) override;
  void SaveToStream(TStream& Stream) override;
  void SetTag(uint8_t Tag, const void* Value, int32_t Size) override;

  /// The label stays level.
  uint8_t AlwaysHorizontal = 0;

protected:
  /// Copies the aligned fields and AssignTo into a new figure of the class.
  void CopyAlignedTo(TADimLine& Target);
};

/// A diameter: the line from point 1 to point 2, labelled with the diameter sign.
class TCDimLine : public TADimLine {
public:
  class TClass : public TFigureClassOf<TCDimLine, TADimLine::TClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TCDimLine"), &TADimLine::StaticClass()) {}
  };
  static const TFigureClass& StaticClass();
  TCDimLine(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
      : TADimLine(Class, ALayer, AMode, ADrawing)
  {
  }
  TCDimLine(TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing) : TADimLine(StaticClass(), ALayer, AMode, ADrawing)
  {
    SetDefaults();
  }

  /// PointCount 2, prefix the diameter sign, AlwaysHorizontal and OuterGuide on.
  void SetDefaults() override;
  void GetTypeName(QString& Text) override { Text = QStringLiteral("CDimLine"); }
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;
  /// Corner grips of the bounds and the centre grip at the middle of the
  /// diameter, which becomes RotationCenter.
  void BuildRotateHandles(std::vector<TModPoint*>& List) override;
  std::unique_ptr<TFigure> Clone() override;
  /// Click 2 completes the diameter (point 3 takes the pointer too).
  bool ToolMouseUp(int32_t ClickCount, double X, double Y) override;
  /// The aligned items, "Inner Guide" (T + 15) and "Outer Guide" (T + 16); the counter advances by 17.
  void BuildContextMenu(QMenu* Menu, int32_t& NextTag) override;
  void RunContextMenuItem(int32_t Tag) override;
  void SaveToStream(TStream& Stream) override;
  void SetTag(uint8_t Tag, const void* Value, int32_t Size) override;

  /// The whole diameter is drawn with both arrowheads.
  uint8_t InnerGuide = 0;
  /// The outside arrow line on the far side is drawn too.
  uint8_t OuterGuide = 1;
};

/// The aligned dimension of one side of a figure: from P1 to P2, its line 6
/// units from the side's middle, away from the middle of O1 and O2 (a point
/// on the figure's other side). No layer, the given drawing, mode 1.
std::unique_ptr<TFigure> MakeSideDimension(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& O1,
                                           TVRDrawing* Drawing, const TDoublePoint& O2);
/// The same with a vertical dimension.
std::unique_ptr<TFigure> MakeSideVDimension(const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& O1,
                                            TVRDrawing* Drawing, const TDoublePoint& O2);
