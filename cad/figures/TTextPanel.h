#pragma once
// The note panel: a multi-line, word-wrapped text inside an invisible box,
// aligned in one of nine cells, in its own font. The box never shows (no
// frame, no fill); it bounds the text, which the engine wraps, aligns and
// turns with the box. Notes are made with the box tool, edited in the
// multi-line prompt and filled from sheet templates through
// TFigureGrp::ReplaceText.
//
// Record: the rectangle's record, then 180 Text, 181 face name, 21 pen colour
// (the text colour), 221 TextHeight, 222 CharSpacing, 100-103 bold, italic,
// strikeout, underline (each only when set), 104 Alignment. The charset is
// not stored.

#include <QString>
#include <cstdint>
#include <memory>

#include "cad/figures/TRectangle.h"
#include "platform/Canvas.h"

/// A word-wrapped note in an invisible turnable box.
class TTextPanel : public TRectangle {
public:
  /// The class object: the rectangle's two-click box tool makes a note.
  class TClass : public TFigureClassOf<TTextPanel, TRectangle::TClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TTextPanel"), &TRectangle::StaticClass()) {}
    /// A new note between the trace's corners 1 and 3 on Layer.
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();

  /// The default text of a new note.
  static inline const QString DefaultText = QStringLiteral("Açıklama...");

  /// The base construction only (the factory reads the rest from a record).
  TTextPanel(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// A note between the opposite corners C1 and C3: pen width 1, black clear
  /// pen, white clear brush, always a figure of the drawing (mode 1 whatever
  /// AMode says); then the note's defaults.
  TTextPanel(const TDoublePoint& C1, TVRDrawing* ADrawing, uint8_t AMode, TLayer* ALayer, const TDoublePoint& C3);

  /// Replaces the first occurrence of Search (case ignored) by Replacement.
  void ReplaceText(const QString& Search, const QString& Replacement);

  // --- Overrides of the figure's operations ----------------------------

  /// The rectangle's defaults, the default text and an empty font style; with
  /// a drawing its font, DefaultTextHeight, alignment 4 (middle, centre) and
  /// no spacing.
  void SetDefaults() override;
  void GetTypeName(QString& Text) override;
  /// The multi-line prompt "Açıklama Ekle" with the current text.
  bool EditDialog() override;
  /// The text word-wrapped and aligned in the turned box; no frame, no fill.
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;
  /// Inside the box's region only (text overflowing the box does not count).
  bool HitTest(double X, double Y) override;
  void Scale(const TDoublePoint& Origin, double SX, double SY) override;
  /// A new note with the corners, turn, text, alignment, sizes and font.
  std::unique_ptr<TFigure> Clone() override;
  /// Ids 6 text, 7 face, 8 height, 9 charset, 10 colour, 11 style set,
  /// 12-15 bold, italic, underline, strikeout; answers true.
  bool SetPropertyValue(int32_t Id, const QString& AText, bool Flag, int32_t ByteValue, double Value) override;
  /// The "Yaslama" submenu of the nine alignments and three text sizes (13 tags).
  void BuildContextMenu(QMenu* Menu, int32_t& Tag) override;
  void RunContextMenuItem(int32_t Tag) override;
  void SaveToStream(TStream& Stream) override;
  /// Starts from no font style (the style items are written only when set).
  void LoadTags(TStream& Stream) override;
  void SetTag(uint8_t Tag, const void* Value, int32_t Size) override;

  // --- Data ----------------------------------------------------------------

  /// The note; lines separated by line breaks.
  QString Text = DefaultText;
  /// 3 x row + column: rows top, middle, bottom; columns left, centre, right.
  uint8_t Alignment = 0;
  /// Character height, world units.
  double TextHeight = 0;
  /// Extra space between characters, world units.
  double CharSpacing = 0;
  /// Face name, charset, style and colour.
  TFont Font;
};
