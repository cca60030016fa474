#include "cad/foundation/VRMarkupText.h"

#include <QImage>
#include <algorithm>

#include "cad/foundation/VRStrings.h"
#include "platform/Font.h"

namespace {

const QString kKeepLine = QStringLiteral("|KL|");
const QString kTab = QStringLiteral("|TAB|");
const QString kTab2 = QStringLiteral("|TAB2|");

// Cuts one part of a line at its tag pairs. The first tag found decides the
// cut: everything up to its closing tag is one piece, so pairs never nest.
void CutAtTags(QString S, QStringList& Pieces)
{
  for (;;) {
    const qsizetype open = S.indexOf(QLatin1Char('<'));
    if (open < 0) {
      Pieces << S;
      return;
    }
    const qsizetype close = S.indexOf(QLatin1Char('>'));
    if (close < 0) {
      // A lone "<" is text: escape it so that it shows as written.
      S.replace(open, 1, QStringLiteral("|sml|"));
      continue;
    }
    // A ">" before the first "<" leaves an empty name, as a cut of a
    // negative length would.
    const QString name = close > open ? S.mid(open + 1, close - open - 1) : QString();
    const QString openTag = QLatin1Char('<') + name + QLatin1Char('>');
    const QString closeTag = QStringLiteral("</") + name + QLatin1Char('>');
    const qsizetype closeAt = S.indexOf(closeTag);
    if (closeAt < 0) {
      // An unclosed tag ends the cutting: the rest is one piece.
      Pieces << S;
      return;
    }
    qsizetype openAt = S.indexOf(openTag);
    if (openAt < 0) openAt = open;
    if (openAt > 0) Pieces << S.left(openAt) + kKeepLine;
    const qsizetype innerStart = std::min(close + 1, closeAt);
    QString piece = S.mid(innerStart, closeAt - innerStart) + openTag;
    const QString rest = S.mid(closeAt + closeTag.size());
    if (rest.isEmpty()) {
      Pieces << piece;
      return;
    }
    Pieces << piece + kKeepLine;
    S = rest;
  }
}

}  // namespace

QStringList SplitMarkupPieces(const QStringList& Lines)
{
  // First cut: at the first tab marker of a line (only "|TAB2|" when the line
  // has no "|TAB|").
  QStringList first;
  for (const QString& line : Lines) {
    qsizetype at = line.indexOf(kTab);
    if (at < 0) at = line.indexOf(kTab2);
    if (at < 0) {
      first << line;
      continue;
    }
    const QString before = line.left(at);
    if (!before.trimmed().isEmpty()) first << before + kKeepLine;
    first << line.mid(at);
  }
  QStringList pieces;
  for (const QString& part : first) CutAtTags(part, pieces);
  return pieces;
}

TMarkupPiece AnalyzeMarkupPiece(const QString& Piece, TFontStyles BaseStyle)
{
  TMarkupPiece p;
  // One style attribute: each tag found replaces what the one before set.
  p.Style = BaseStyle;
  if (Piece.contains(QLatin1String("<B>"))) p.Style = BaseStyle | fsBold;
  if (Piece.contains(QLatin1String("<I>")) || Piece.contains(QLatin1String("<i>")) ||
      Piece.contains(QLatin1String("<T>")))
    p.Style = BaseStyle | fsItalic;
  if (Piece.contains(QLatin1String("<U>"))) p.Style = BaseStyle | fsUnderline;
  p.KeepLine = Piece.contains(kKeepLine) || Piece.contains(QLatin1String("<KL>"));
  p.Root = Piece.contains(QLatin1String("<sqrt>"));
  p.Tab = Piece.contains(kTab);
  p.Tab2 = Piece.contains(kTab2);
  p.Sub = Piece.contains(QLatin1String("<BS>"));
  p.Super = Piece.contains(QLatin1String("<TS>"));
  p.Symbol = Piece.contains(QLatin1String("<S>"));
  QString text = Piece;
  p.Text = StripMarkupTags(text);
  return p;
}

QString StripMarkupTags(QString& S)
{
  static const char* const kRemoved[] = {"<NP>",    "<B>",  "<I>",   "<i>",    "<T>",   "<U>",   "<KL>",
                                         "<S>",     "<BS>", "<TS>",  "<sqrt>", "</NP>", "</B>",  "</I>",
                                         "</i>",    "</T>", "</U>",  "</KL>",  "</S>",  "</BS>", "</TS>",
                                         "</sqrt>", "|KL|", "|TAB|", "|TAB2|"};
  for (const char* tag : kRemoved) S.remove(QLatin1String(tag));
  // The escapes last, so that an escaped tag name survives as text.
  S.replace(QLatin1String("|grt|"), QLatin1String(">"));
  S.replace(QLatin1String("|sml|"), QLatin1String("<"));
  return S;
}

QString FirstWords(const QString& Text, int32_t Count)
{
  QString s = Text;
  s.replace(QLatin1String("  "), QLatin1String(" "));
  TStringArray parts;
  SplitByChar(s, parts, QStringLiteral(" "));
  QString result;
  int32_t taken = 0;
  for (const QString& part : parts) {
    if (taken >= Count) break;
    if (Trim(part).isEmpty()) continue;
    result += QLatin1Char(' ') + part;
    ++taken;
  }
  return result;
}

void XorTextOut(int32_t X, int32_t Y, TColor Color, const QString& Text, const QString& FontName,
                int32_t Size, TCanvas& Canvas)
{
  TFont font;
  font.Name = FontName;
  font.Height = PointSizeToHeight(Size, Canvas.DpiY());
  font.Color = Color;
  const QString shown = TextForFace(FontName, Text);
  InstallFontSubstitutions();
  // The height is already in pixels, so a scratch surface measures as the target would.
  QImage probe(1, 1, QImage::Format_RGB32);
  TSize extent;
  {
    TPainterCanvas measure(&probe);
    measure.SetFont(font);
    extent = measure.TextExtent(shown);
  }
  const int w = std::clamp(extent.cx + 10, 1, 16384);
  const int h = std::clamp(extent.cy + 10, 1, 16384);
  QImage bitmap(w, h, QImage::Format_RGB32);
  bitmap.fill(Qt::black);
  {
    TPainterCanvas canvas(&bitmap);
    canvas.SetFont(font);
    canvas.SetBkMode(true);
    canvas.TextOut(0, 0, shown);
  }
  // Black leaves the target alone; text pixels flip it by the colour.
  Canvas.BitBlt(X, Y, bitmap, rop3SrcInvert);
}
