/*
 * Shows formatted text in a four-corner box, either from RTF bytes or, in markup mode, from a list
 * of markup lines. The RTF bytes are the lasting form; a parsed document is made from them on
 * demand and kept until the text is replaced, so changes must go through SetRichText. Drawing
 * paints the content on a surface fitted to the corners and keeps the resulting region, which the
 * hit test then uses. Markup drawing also resizes the box to its content, so there a draw changes
 * the figure.
 */
#include "cad/figures/TRichText.h"

#include <QImage>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

#include "cad/control/PaintedOutlines.h"
#include "cad/control/TVRDrawing.h"
#include "cad/figures/TOLEObject.h"
#include "cad/foundation/RichForm.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/TVRDrawEngineRichText.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRRecords.h"
#include "platform/Canvas.h"
#include "platform/RichText.h"

namespace {
/// Font size of the text of a new rich text, points.
constexpr double kDefaultPointSize = 8.0;
/// Gap between markup columns, content pixels.
constexpr int32_t kColumnGap = 6;

/// Content pixels of a world length, rounded as the content surface is sized.
int32_t ContentPixels(double Length) { return RoundHalfAway(TRichText::PixelsPerUnit * Length + 1); }

// Replaces whatever document the pointer held. The margin is cleared because QTextDocument
// otherwise leaves a border around its content.
void NewDocument(std::unique_ptr<QTextDocument>& Doc)
{
  Doc = std::make_unique<QTextDocument>();
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(kDefaultPointSize);
  Doc->setDefaultFont(font);
  Doc->setDocumentMargin(0);
}
} // namespace

// ---------------------------------------------------------------------------
// Class and construction
// ---------------------------------------------------------------------------

const TFigureClass& TRichText::StaticClass()
{
  static const TClass cls;
  return cls;
}

std::unique_ptr<TFigure> TRichText::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const
{
  return BoxFromTrace<TRichText>(Drawing, Layer, Trace);
}

TRichText::TRichText(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TRectangle(Class, ALayer, AMode, ADrawing)
{
}

TRichText::TRichText(int32_t APenWidth, double X1, double Y1, double X2, double Y2, int32_t APenStyle,
                     TColor APenColor, uint8_t ABrushStyle, TColor ABrushColor, TLayer* ALayer, uint8_t ADrawMode,
                     TVRDrawing* ADrawing)
    : TRectangle(StaticClass(), APenWidth, X1, Y1, X2, Y2, APenStyle, APenColor, ABrushStyle, ABrushColor, ALayer,
                 ADrawMode, ADrawing)
{
  // The base constructor could only run the rectangle's defaults, so the text's own are applied
  // here.
  TRichText::SetDefaults();
}

TRichText::~TRichText() = default;

void TRichText::SetDefaults()
{
  TRectangle::SetDefaults();
  PointCount = 4;
  ShowFrame = 1;
  MarkupMode = 0;
  fDocument.reset();
  RichText.clear();
  // Without a drawing the text stays empty and the markup fields keep their values.
  if (!Drawing)
    return;
  // The text of a new figure: what an empty editor saves.
  std::unique_ptr<QTextDocument> empty;
  NewDocument(empty);
  RichText = WriteRtf(*empty);
  MarkupLines.clear();
  MarkupFont = QStringLiteral("Arial");
  MarkupSize = 12;
  MarkupColor = 0;
}

void TRichText::GetTypeName(QString& Text) { Text = QStringLiteral("RichText"); }

void TRichText::SetRichText(const QByteArray& Rtf)
{
  RichText = Rtf;
  // Both were made from the old bytes: the next Document call parses again and the next draw makes
  // a new region. Modified is left to the caller, as EditDialog shows.
  fDocument.reset();
  Region.reset();
}

QTextDocument& TRichText::Document()
{
  // Parsing waits until the text is needed and is then reused for later draws. The returned
  // reference holds only until SetRichText or SetDefaults drops the document.
  if (!fDocument) {
    NewDocument(fDocument);
    // Bytes that cannot be read show as an empty text; they are still kept.
    if (!ReadRtf(RichText, *fDocument))
      fDocument->clear();
  }
  return *fDocument;
}

bool TRichText::EditDialog()
{
  if (!Drawing)
    return false;
  TfrmRichEdit form(Drawing);
  form.LoadRichText(RichText);
  form.Execute();
  // Closing the editor always keeps the edits; an untouched text keeps its bytes.
  if (form.TextModified()) {
    SetRichText(form.SaveRichText());
    Modified = 1;
  }
  // True means the editor was shown, not that the text changed.
  return true;
}

// ---------------------------------------------------------------------------
// Drawing and hit test
// ---------------------------------------------------------------------------

void TRichText::Draw(TVRDrawEngine& Engine, bool Grayed)
{
  const TColor pen = ResolvedPenColor(), brush = ResolvedBrushColor();
  // A trace is drawn with XOR, so drawing it a second time in the same place removes it.
  Engine.SetPenMode(Mode == 0 ? pmXor : pmCopy);
  if (Mode == 0) {
    TDoublePointArr corners;
    for (int32_t i = 1; i <= 4; ++i)
      corners.push_back(GetPoint(i));
    TRegionHandle none = TRegionHandle::None();
    Engine.DrawStyledPolygon(corners, Grayed ? clSilver : pen, std::max<int32_t>(PenWidth, 0), PenStyle,
                             Grayed ? clSilver : brush, bsClear, none, nullptr);
    return;
  }
  if (!Drawing)
    return;
  if (MarkupMode) {
    DrawMarkup(Engine);
    return;
  }
  // Sizes are measured along the edges from corner 1, not from the bounds, so a turned box keeps
  // the same content size.
  const double w = PointDistance(GetPoint(1), GetPoint(2), true);
  const double h = PointDistance(GetPoint(1), GetPoint(4), true);
  const int32_t width = ContentPixels(w), height = ContentPixels(h);
  QTextDocument& doc = Document();
  TRegionHandle region;
  if (Region)
    region = TRegionHandle::None();
  DrawSurfaceInRect(Engine, GetPoint(1), GetPoint(2), GetPoint(3), GetPoint(4), width, height,
                    [&](TCanvas& Canvas) {
                      DrawRichEditInRect(Engine, doc, Canvas, 0, 0, width - 3, height - 3, false);
                    },
                    region);
  // A region is asked for only when none is kept, so this runs on the first draw after the old one
  // was dropped and not on every repaint.
  if (const TRegion* made = region.Get()) {
    Region = *made;
    painted_outlines::NoteRegionMade(*this);
  }
}

// The default size of 12 gives 12 * 96 / 72 * 1.15 = 18.4, a cell of 18 pixels. Sizes below 1
// count as 1, and the result is at least 4.
int32_t TRichText::MarkupCellHeight() const
{
  // The cell of a font of that many points at 96 dots per inch (the cell is
  // about 1.15 times the character height).
  return std::max(4, RoundHalfAway(std::clamp(MarkupSize, 1, 1000) * 96.0 / 72.0 * 1.15));
}

// Measures the lines, chooses one block or columns, rewrites the corners to fit and then paints.
// Measuring and painting use the same font and cell, or the text would not match the box made for
// it.
void TRichText::DrawMarkup(TVRDrawEngine& Engine)
{
  const int32_t cell = MarkupCellHeight();
  // Lines are measured on a scratch image canvas: nothing shows.
  QImage scratch(1, 1, QImage::Format_RGB32);
  TPainterCanvas measureCanvas(&scratch);
  auto measure = [&](const QStringList& Lines, int32_t& W, int32_t& H) {
    TRegionHandle none = TRegionHandle::None();
    Engine.DrawMarkupText(TPoint{0, 0}, Lines, MarkupFont, 0, MarkupColor, 0, cell, 0, 0, none, W, H,
                          &measureCanvas);
  };
  const TDoublePoint c1 = GetPoint(1), c4 = GetPoint(4);
  const int32_t boxHeight = ContentPixels(PointDistance(c1, c4, true));
  int32_t w = 0, h = 0;
  measure(MarkupLines, w, h);
  // Converts measured pixels back to world units for the corners.
  double width = w / PixelsPerUnit;
  double height = PointDistance(c1, c4, true);
  std::vector<TMarkupColumn> columns;
  if (h > boxHeight && !MarkupLines.isEmpty()) {
    // Column mode: as many lines per column as fit, less one.
    const double lineHeight = double(h) / MarkupLines.size();
    // With 40 lines measuring 800 pixels, a line is 20 high; a box of 210 pixels fits 10.5, cut to
    // 10, less one gives 9 lines per column and five columns. The clamp keeps the cast within
    // range, and at least one line per column is kept however low the box is.
    const double fit = lineHeight > 0 ? boxHeight / lineHeight : 0;
    const int32_t perColumn = std::max(1, static_cast<int32_t>(std::clamp(fit, 0.0, 1e6)) - 1);
    int32_t x = 0;
    TMarkupColumn column;
    for (qsizetype i = 0; i < MarkupLines.size(); ++i) {
      column.Lines.append(MarkupLines[i]);
      const bool last = i == MarkupLines.size() - 1;
      // A line with the <NP> mark stays in the column it ends, and the next line opens a new one.
      // The last line closes its column too, or the remainder would be lost.
      if (column.Lines.size() >= perColumn || last || MarkupLines[i].contains(QStringLiteral("<NP>"))) {
        int32_t cw = 0, ch = 0;
        measure(column.Lines, cw, ch);
        column.X = x;
        columns.push_back(column);
        // The next column starts after the measured width of this one plus the gap, so columns may
        // differ in width. The gap after the last column is counted in the box width as well.
        x += cw + kColumnGap;
        column = TMarkupColumn{};
      }
    }
    width = x / PixelsPerUnit;
  } else {
    // The height shrinks or stays to match the text. ContentPixels adds a pixel, so the fitted box
    // is not taken as too low on the next draw.
    height = h / PixelsPerUnit;
  }
  // The box grows from corner 1 along x and, away from corner 1 as the box
  // already runs (down the screen when it has no height), along y.
  double dir = c4.Y > c1.Y ? 1.0 : c4.Y < c1.Y ? -1.0 : 0.0;
  if (dir == 0) {
    // Two world points one unit apart in Y show which way Y runs on the device, where larger
    // values lie further down.
    double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 1, z1 = 0;
    Engine.WorldToDevice(x0, y0, z0);
    Engine.WorldToDevice(x1, y1, z1);
    dir = y1 > y0 ? 1.0 : -1.0;
  }
  const TDoublePoint corners[4] = {c1, DoublePoint(c1.X + width, c1.Y), DoublePoint(c1.X + width, c1.Y + dir * height),
                                   DoublePoint(c1.X, c1.Y + dir * height)};
  for (int32_t i = 0; i < 4; ++i) {
    // Base and current corners are both replaced, which leaves the box upright whatever its turn
    // was before.
    SetPoint(i + 1, corners[i]);
    SetBasePoint(i + 1, corners[i]);
  }
  // The old region belongs to the former corners, so in markup mode every draw makes a new one.
  Region.reset();
  TRegionHandle region;
  const int32_t sw = ContentPixels(width), sh = ContentPixels(height);
  DrawSurfaceInRect(Engine, corners[0], corners[1], corners[2], corners[3], sw, sh,
                    [&](TCanvas& Canvas) {
                      TRegionHandle none = TRegionHandle::None();
                      int32_t dw = 0, dh = 0;
                      if (columns.empty()) {
                        Engine.DrawMarkupText(TPoint{0, 0}, MarkupLines, MarkupFont, 0, MarkupColor, 0, cell, 0, 0,
                                              none, dw, dh, &Canvas);
                        return;
                      }
                      for (const TMarkupColumn& c : columns)
                        Engine.DrawMarkupText(TPoint{c.X, 0}, c.Lines, MarkupFont, 0, MarkupColor, 0, cell, 0, 0,
                                              none, dw, dh, &Canvas);
                    },
                    region);
  if (const TRegion* made = region.Get()) {
    Region = *made;
    painted_outlines::NoteRegionMade(*this);
  }
}

void TRichText::DrawExtras(TVRDrawEngine& Engine)
{
  TRectangle::DrawExtras(Engine);
  if (Mode != 0 && ShowFrame)
    DrawContentFrame(*this, Engine);
}

bool TRichText::HitTest(double X, double Y)
{
  if (TRectangle::HitTest(X, Y))
    return true;
  // The rectangle's test covers the inside only with a brush that is not clear; this lets the
  // painted content be hit with a clear brush too.
  return PointInOwnRegion(X, Y);
}

// ---------------------------------------------------------------------------
// Copies and record
// ---------------------------------------------------------------------------

std::unique_ptr<TFigure> TRichText::Clone()
{
  const TDoublePoint b1 = GetBasePoint(1), b3 = GetBasePoint(3);
  auto copy = std::make_unique<TRichText>(PenWidth, b1.X, b1.Y, b3.X, b3.Y, PenStyle, PenColor,
                                          static_cast<uint8_t>(BrushStyle), BrushColor, Layer, Mode, Drawing);
  CopyGeometryTo(*copy);
  // Replaces the empty text the constructor gave the copy. The copy parses its own document when
  // first drawn, so the two share none.
  copy->SetRichText(RichText);
  return copy;
}

void TRichText::SaveToStream(TStream& Stream)
{
  TRectangle::SaveToStream(Stream);
  WriteTaggedBlob(150, Stream, RichText);
  // Tag 91 is written a second time, after the rectangle's DimEdge14. SetTag tells the two apart
  // by order alone, so this must stay behind the base record.
  WriteTaggedByte(91, Stream, ShowFrame);
}

void TRichText::LoadTags(TStream& Stream)
{
  // The count starts afresh for each record; otherwise a second load would take the rectangle's 91
  // for the frame flag.
  fFrameItems = 0;
  TRectangle::LoadTags(Stream);
}

// Within one record the first 91 goes to DimEdge14 and later ones to ShowFrame. An item without a
// value still counts, so the order holds.
void TRichText::SetTag(uint8_t Tag, const void* Value, int32_t Size)
{
  switch (Tag) {
  case 91:
    // The rectangle's record holds a 91 (DimEdge14) before the text's own.
    if (fFrameItems++ == 0)
      TRectangle::SetTag(Tag, Value, Size);
    else if (Value)
      ShowFrame = *static_cast<const uint8_t*>(Value) == 1 ? 1 : 0;
    break;
  case 150:
    // The bytes are copied, so the caller's buffer may go away afterwards. A missing or empty
    // value gives an empty text.
    SetRichText(Value && Size > 0 ? QByteArray(static_cast<const char*>(Value), Size) : QByteArray());
    break;
  default: TRectangle::SetTag(Tag, Value, Size); break;
  }
}
