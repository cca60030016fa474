#pragma once
// The single-line text figure: a string in its own font at a reference
// point, turned by ShapeAngle, with a height, character width and spacing in
// world units. Its four corners are the box the rendered text occupies; the
// box is not typed in but rebuilt from the size the engine reports when the
// text is drawn after a change. Drawn outlined, the glyph outline is filled
// and stroked like any closed figure, and the outline last shown on the
// screen is kept so that a print replays exactly that.
//
// Corners: 1 the reference point, 2 along the baseline by the width, 3 and 4
// across it by the height (4 beside 1). The offset along the baseline is
// -width when HorzZero is vzRight, the offset across it +height when
// VertZero is vzTop (else +width and -height), so corner 1 is the top-left
// corner of the text on the screen.
//
// Record: the base record, then 180 Text, 181 face name, 21 pen colour,
// 22 brush colour, 221 TextHeight, 222 CharSpacing, 223 CharWidth,
// 224 ShapeAngle, 90-93 bold, italic, strikeout, underline and 94 Outlined
// (each only when set), 95 brush style. Read only: 20 (height x 10) and
// 220 (character width, a ratio of the height when not negative).

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureFactory.h"
#include "cad/foundation/VRTextPixels.h"
#include "platform/Canvas.h"
#include "platform/CanvasText.h"

/// Replaces the first occurrence of Search in Text, matched without regard to
/// case, by Replacement; false (Text unchanged) when Search is empty or absent.
bool ReplaceFirstIgnoringCase(QString& Text, const QString& Search, const QString& Replacement);

/// The text properties of the text figures (ids 6 text, 7 face, 8 height,
/// 9 charset, 10 colour into Font and PenColor, 11 whole style, 12-15 bold,
/// italic, underline, strikeout). Answers true when the id changed the text's
/// look in a way that counts as a modification (all but 10 and unknown ids).
bool SetTextProperty(int32_t Id, const QString& AText, bool Flag, int32_t ByteValue, double Value, QString& Text,
                     TFont& Font, double& Height, TColor& PenColor);

/// Text typed by the user that a record can hold; else the user is told why
/// not (caption Caption) and false is answered.
bool AcceptTypedText(const QString& Value, const QString& Caption);

/// The single-line text figure.
class TText : public TFigure {
public:
  /// The class object of TText: shape kind 2, the click-and-type text tool.
  class TClass : public TFigureClassOf<TText, TFigureClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TText"), &TFigure::StaticClass()) {}
    uint8_t GetShapeKind() const override { return 2; }
    /// An empty free trace text at the click (mode 0, height and width 1).
    std::unique_ptr<TFigure> StartTool(TVRDrawing* Drawing, double X, double Y) const override;
    /// Asks for the text ("Açıklama"); a text at the trace's corner 1 in the
    /// drawing's DefaultTextHeight and Font, or nullptr when cancelled.
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();

  /// The base construction only (the factory reads the rest from a record).
  TText(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// A text with its reference point at (X, Y); with a drawing the box is
  /// measured at once (unturned), without one all four corners are (X, Y).
  TText(const QString& AText, double X, double Y, double AHeight, double ACharWidth, const QString& FaceName,
        uint8_t Charset, TColor Color, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  ~TText() override;
  /// A text whose box is centred on (X, Y): measured with the drawing's
  /// engine, laid out the way the drawing counts its axes (a right-hand
  /// horizontal zero or a top vertical zero flips that side). Without a
  /// drawing all four corners are (X, Y). Not added to the drawing.
  static std::unique_ptr<TText> CreateCentered(const QString& AText, const QString& FontName, double X, double Y,
                                               double ATextHeight, double ACharWidth, uint8_t Charset, TColor Color,
                                               TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);

  // --- Operations of the text --------------------------------------------

  /// Replaces the first occurrence of Search (case ignored) by Replacement;
  /// an empty Search changes nothing.
  void ReplaceText(const QString& Search, const QString& Replacement);
  /// Rebuilds the corners from TextWidth and TextBoxHeight as Engine
  /// reported them in pixels (or from the height when nothing was measured);
  /// nothing without a drawing. Engine nullptr: the drawing's engine.
  void UpdateBox(TVRDrawEngine* Engine = nullptr);
  /// Measures the text anew with the drawing's engine (after a change of its
  /// font) and lays the box out from corner 1 at the text's angle; nothing
  /// without a drawing or engine.
  void Remeasure();
  /// The glyph outlines as closed polylines (curves kept) in a new group of
  /// the text's layer and drawing; nullptr without a drawing or glyphs.
  std::unique_ptr<TFigure> ConvertToPolyline() override;
  /// ShapeAngle becomes the direction from corner 1 to corner 2.
  void UpdateAngle();
  /// Renders the text into a path of Engine's canvas and keeps the outline in
  /// world points (OutlinePoints, OutlineKinds, OutlineCount).
  void CaptureOutline(TVRDrawEngine& Engine);
  /// For a paint that leaves the text out of the view: when nothing is
  /// pending (box refit, aspect reset, outline), stores what its drawing on
  /// the view's own canvas stores (colour, grayed state, device size: one
  /// kept from its last four drawings under the same whole-pixel font,
  /// else measured as its drawing measures, without drawing) and answers
  /// true; else false. Before measuring, BeforeMeasuring (when set) is
  /// called and cleared.
  bool SkipDrawing(TVRDrawEngine& Engine, bool Grayed, std::function<void()>* BeforeMeasuring = nullptr);
  /// Has the view's canvas lay the text out ahead of its drawing, as the
  /// drawing will (texts out of the view measured before it then take the
  /// laid-out line's advance instead of being shaped again).
  void LayOutAhead(TVRDrawEngine& Engine) const;

  // --- Overrides of the figure's operations ------------------------------

  void SetDefaults() override;
  void GetTypeName(QString& TypeName) override;
  bool IsClosed() override { return true; }
  /// Complete at the first click; the trace does not change.
  bool ToolMouseUp(int32_t ClickCount, double X, double Y) override;
  /// Asks for a new text ("Yeni Açıklama Girin"); true when one was taken.
  bool EditDialog() override;
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;
  /// The trace's box, the replayed outline when printing, else the text.
  void BuildOutlinePath(TVRDrawEngine& Engine) override;
  /// The base box grips; grip 4 (side 2-3) is the red spacing grip.
  void BuildEditHandles(std::vector<TModPoint*>& List) override;
  /// Grip 4 changes the spacing, every other grip refits height and width.
  void CommitHandleDrag(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                        TFigure* Trace) override;
  /// The box's edges, the glyphs (unless the brush is clear), then the box
  /// of the glyph region.
  bool HitTest(double X, double Y) override;
  void GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY) override;
  std::unique_ptr<TFigure> Clone() override;
  /// The base rotation, then UpdateAngle.
  void Rotate(const TDoublePoint& Centre, double AAngle) override;
  /// A text is never mirrored.
  void Mirror(const TDoublePoint&, const TDoublePoint&) override {}
  /// The base scaling; equal factors scale the height, unequal ones refit the text to the box.
  void Scale(const TDoublePoint& Origin, double SX, double SY) override;
  /// Ids 6 text, 7 face, 8 height, 9 charset, 10 colour, 11 style set,
  /// 12-15 bold, italic, underline, strikeout; answers true.
  bool SetPropertyValue(int32_t Id, const QString& AText, bool Flag, int32_t ByteValue, double Value) override;
  /// "Aspect Ratio", "Default Spacing", "Outlined" from NextTag (which rises by 3).
  void BuildContextMenu(QMenu* Menu, int32_t& NextTag) override;
  void RunContextMenuItem(int32_t Tag) override;
  /// The base move; the captured outline is dropped (it lies at the old place).
  void Move(double DX, double DY) override;
  void SaveToStream(TStream& Stream) override;
  /// Starts from no style and not outlined (those items are written only
  /// when set), so a record read into an existing text gives it back exactly.
  void LoadTags(TStream& Stream) override;
  void SetTag(uint8_t Tag, const void* Value, int32_t Size) override;

  // --- Data ----------------------------------------------------------------

  /// The text, one line.
  QString Text;
  /// Face name, charset, style and colour for measuring and drawing.
  TFont Font;
  /// Character height, world units.
  double TextHeight = 0;
  /// Character width, world units; 0 the font's own proportions.
  double CharWidth = 0;
  /// Extra space between characters, world units.
  double CharSpacing = 0;
  /// The next drawing passes a character width of 0 and clears it.
  TNoted<uint8_t> AspectReset{0};
  /// Width of the rendered text: pixels as drawn, world units after UpdateBox.
  double TextWidth = 0;
  /// Height of the rendered text, the same two stages.
  double TextBoxHeight = 0;
  /// Draw the glyph outlines filled with the fill and stroked with the pen.
  TNoted<uint8_t> Outlined{0};
  /// Captured glyph outline, world points.
  TDoublePointArr OutlinePoints;
  /// Path point type of each captured point (6 move, 2 line, 4 Bezier, +1 closes).
  std::vector<uint8_t> OutlineKinds;
  /// Number of captured points; 0 when no outline is captured.
  int32_t OutlineCount = 0;

  /// Where the sizes of the last drawings are kept (null before the
  /// first): a paint's walk loads them ahead of the text.
  const void* KeptMeasures() const { return fMeasure.get(); }
  /// Where the canvas found the text laid out when it last painted it: a
  /// paint's walk loads that entry ahead of the text.
  const canvas_text::TPlace& LaidOutPlace() const { return fLaidOut; }

private:
  /// Corners 2 to 4 from corner 1 by Width and Height (world), turned by Angle about corner 1.
  void LayOutCorners(double Width, double Height, double Angle);
  /// Refits TextHeight and CharWidth to the current box with the drawing's engine.
  void FitToBox();
  /// A change the box and the glyph region must follow.
  void TextChanged();
  /// Forgets the captured outline: it no longer shows the figure.
  void DropOutline();

  /// What the device size of a drawing depends on, and that size: the
  /// text and font (colour 0) the last drawings had, and the sizes they
  /// measured, each with the canvas and whole-pixel font it depends on.
  struct TMeasure {
    struct TSize {
      const void* Canvas = nullptr;  // nullptr: no size kept
      engine_text::TPixels Pixels;
      int32_t Height = 0, Width = 0;
      /// Kept under the canvas and font of Now.
      bool SameKey(const TSize& Now) const;
    };
    /// Sizes kept: a zoom back over a few wheel steps finds each scale's.
    static constexpr int Kept = 4;
    QString Text;
    TFont Font;
    /// The sizes of the last drawings under this text and font at other
    /// device lengths or on other canvases, the latest first.
    TSize Sizes[Kept];
  };
  /// The canvas and whole-pixel font of a drawing with Engine now at the
  /// device angle DeviceAngle (ACharWidth: the width passed).
  TMeasure::TSize MeasureKey(const TVRDrawEngine& Engine, double ACharWidth, double DeviceAngle) const;
  /// The text and font are those the kept sizes were measured with.
  bool SameMeasuredText(const TMeasure& Kept) const;
  /// Keeps Size, measured by a drawing under its key.
  void KeepMeasure(const TMeasure::TSize& Size);

  /// Where the canvas found the text laid out when it last painted it.
  canvas_text::TPlace fLaidOut;
  /// Set while Draw runs on a grayed layer: the text is rendered in silver.
  bool fGrayed = false;
  /// The last drawings on a screen canvas (none until the first).
  std::unique_ptr<TMeasure> fMeasure;
};
