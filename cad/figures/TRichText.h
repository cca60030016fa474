#pragma once
// The rich-text figure: formatted text, or in markup mode lines of the
// library's markup text, rendered into a turnable box at four content pixels
// per world unit. The text lives in the figure as its rich-text (RTF) bytes,
// kept exactly as read (clones copy them, records write them back) until the
// user edits the text; the document drawn is read from them when needed.
//
// Markup mode is the application's: it fills MarkupLines, switches the mode
// on and draws the figure once; the drawing fixes the box to the text's size
// (taller text runs in side-by-side columns), which the application then
// reads back through GetBounds. The markup fields are not stored.
//
// Record: the rectangle's record, then 150 the RTF bytes (32-bit length and
// bytes) and 91 ShowFrame (the rectangle's record has its own 91 first).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "cad/figures/TRectangle.h"

class QTextDocument;

/// Formatted text in a turnable box.
class TRichText : public TRectangle {
public:
  class TClass : public TFigureClassOf<TRichText, TRectangle::TClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TRichText"), &TRectangle::StaticClass()) {}
    /// A rich text between the trace's corners 1 and 3 in the drawing's default pen and brush.
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();

  /// Content pixels per world unit.
  static constexpr double PixelsPerUnit = 4.0;

  TRichText(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// The rectangle's construction, then the defaults.
  TRichText(int32_t APenWidth, double X1, double Y1, double X2, double Y2, int32_t APenStyle, TColor APenColor,
            uint8_t ABrushStyle, TColor ABrushColor, TLayer* ALayer, uint8_t ADrawMode, TVRDrawing* ADrawing);
  ~TRichText() override;

  /// The text becomes the RTF bytes Rtf (kept as given).
  void SetRichText(const QByteArray& Rtf);
  /// The document shown, read from the RTF bytes when first asked for (an
  /// empty document for bytes that cannot be read). Font size 8 by default.
  QTextDocument& Document();

  // --- Overrides of the figure's operations ----------------------------

  /// The rectangle's defaults; ShowFrame on, markup mode off; with a drawing
  /// the RTF of an empty text and the markup defaults.
  void SetDefaults() override;
  void GetTypeName(QString& Text) override;
  /// The "Rich Text Editor" on a copy of the text; closing keeps the edits.
  /// True with a drawing whatever the button; false without one.
  bool EditDialog() override;
  /// Mode 0 the trace box; else the markup layout or the rich text in the box.
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;
  /// The base extras, then the red dashed frame unless ShowFrame is off.
  void DrawExtras(TVRDrawEngine& Engine) override;
  /// The rectangle's hit test, else inside the region.
  bool HitTest(double X, double Y) override;
  /// The pen, brush, corners, turn and text; ShowFrame and the markup are not copied.
  std::unique_ptr<TFigure> Clone() override;
  void SaveToStream(TStream& Stream) override;
  void LoadTags(TStream& Stream) override;
  void SetTag(uint8_t Tag, const void* Value, int32_t Size) override;

  // --- Data ----------------------------------------------------------------

  /// The text as RTF bytes.
  QByteArray RichText;
  /// Draw the red dashed frame around the box (extras).
  uint8_t ShowFrame = 1;
  /// Lines of markup text drawn instead of the rich text in markup mode.
  QStringList MarkupLines;
  uint8_t MarkupMode = 0;
  /// Size of the markup text in points.
  int32_t MarkupSize = 12;
  QString MarkupFont = QStringLiteral("Arial");
  TColor MarkupColor = 0;

private:
  /// One column of the markup layout: its left edge in content pixels and its lines.
  struct TMarkupColumn {
    int32_t X = 0;
    QStringList Lines;
  };
  /// Fixes the box to the markup text and draws it.
  void DrawMarkup(TVRDrawEngine& Engine);
  /// The cell height in content pixels of a MarkupSize-point font.
  int32_t MarkupCellHeight() const;

  std::unique_ptr<QTextDocument> fDocument;
  /// Items 91 read so far by the record being loaded.
  int32_t fFrameItems = 0;
};
