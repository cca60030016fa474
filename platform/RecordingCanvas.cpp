/*
 * Paints like TPainterCanvas and keeps a text line for each overridden call, so that drawing can
 * be checked by its calls as well as its pixels. Each override logs its name and arguments first
 * and then passes the call on unchanged, returning the base's result where there is one. Lines
 * gather in fCalls in call order, and Count and Last search them by name. If the base calls
 * another overridden method while it draws, that line follows the outer one.
 */
#include "platform/RecordingCanvas.h"

namespace {

// Each coordinate pair brings its own leading space, so callers append the result directly to the
// name: (1,2) and (3,4) give "Polyline 1 2 3 4". With a count of zero the line is the bare name.
QString PointsText(const TPoint* Points, size_t Count)
{
  QString s;
  for (size_t i = 0; i < Count; ++i)
    s += QStringLiteral(" %1 %2").arg(Points[i].X).arg(Points[i].Y);
  return s;
}

QString RectText(const TRect& R)
{
  return QStringLiteral("%1 %2 %3 %4").arg(R.Left).arg(R.Top).arg(R.Right).arg(R.Bottom);
}

}  // namespace

// Hexadecimal, padded to six digits: the value 255 becomes "$0000FF". The unsigned cast keeps a
// value with the top bit set from being printed with a minus sign; such a value takes eight
// digits.
QString ColorText(TColor Color)
{
  return QStringLiteral("$%1").arg(static_cast<uint32_t>(Color), 6, 16, QLatin1Char('0')).toUpper();
}

// The painter canvas receives the address of HeldImage, so the image has to be built before it and
// outlive it. C++ builds bases in the order of the class declaration, not of this list, so
// ImageHolder must stay ahead there.
TRecordingCanvas::TRecordingCanvas(int Width, int Height)
    : ImageHolder(Width, Height), TPainterCanvas(&HeldImage)
{
}

void TRecordingCanvas::Log(QString Line)
{
  fCalls.push_back(std::move(Line));
}

// Matches the whole name or the name followed by a space, so "PolyBezier" does not count
// "PolyBezierTo" lines. Arguments may be part of the search: "MoveTo 1" finds "MoveTo 1 5" but not
// "MoveTo 10 5".
int TRecordingCanvas::Count(const QString& Name) const
{
  int n = 0;
  for (const QString& c : fCalls)
    if (c == Name || c.startsWith(Name + QLatin1Char(' ')))
      ++n;
  return n;
}

// Searches from the newest line back, with the same matching as Count. A null string means that no
// such call was logged.
QString TRecordingCanvas::Last(const QString& Name) const
{
  for (auto it = fCalls.rbegin(); it != fCalls.rend(); ++it)
    if (*it == Name || it->startsWith(Name + QLatin1Char(' ')))
      return *it;
  return QString();
}

void TRecordingCanvas::SetPen(const TCanvasPen& Pen)
{
  Log(QStringLiteral("SetPen %1 %2 %3 %4")
          .arg(Pen.Width)
          .arg(int(Pen.Style))
          .arg(ColorText(Pen.Color))
          .arg(Pen.Geometric ? QStringLiteral("geometric") : QStringLiteral("simple")));
  TPainterCanvas::SetPen(Pen);
}

void TRecordingCanvas::SetBrush(const TCanvasBrush& Brush)
{
  // The pattern suffix carries its own space, so a brush without a pattern leaves none at the end
  // of the line. The style is logged as its enum number, so reordering the enum changes the
  // expected texts.
  Log(QStringLiteral("SetBrush %1 %2%3")
          .arg(ColorText(Brush.Color))
          .arg(int(Brush.Style))
          .arg(Brush.Pattern.isNull() ? QString() : QStringLiteral(" pattern")));
  TPainterCanvas::SetBrush(Brush);
}

void TRecordingCanvas::SetRop2(TRop2 Rop)
{
  Log(QStringLiteral("SetRop2 %1").arg(int(Rop)));
  TPainterCanvas::SetRop2(Rop);
}

void TRecordingCanvas::SetPolyFillMode(TRegionFill Mode)
{
  Log(Mode == rfWinding ? QStringLiteral("SetPolyFillMode winding") : QStringLiteral("SetPolyFillMode alternate"));
  TPainterCanvas::SetPolyFillMode(Mode);
}

void TRecordingCanvas::MoveTo(int32_t X, int32_t Y)
{
  Log(QStringLiteral("MoveTo %1 %2").arg(X).arg(Y));
  TPainterCanvas::MoveTo(X, Y);
}

void TRecordingCanvas::LineTo(int32_t X, int32_t Y)
{
  Log(QStringLiteral("LineTo %1 %2").arg(X).arg(Y));
  TPainterCanvas::LineTo(X, Y);
}

void TRecordingCanvas::Polyline(const TPoint* Points, size_t Count)
{
  Log(QStringLiteral("Polyline") + PointsText(Points, Count));
  TPainterCanvas::Polyline(Points, Count);
}

void TRecordingCanvas::Polygon(const TPoint* Points, size_t Count)
{
  Log(QStringLiteral("Polygon") + PointsText(Points, Count));
  TPainterCanvas::Polygon(Points, Count);
}

void TRecordingCanvas::PolyBezier(const TPoint* Points, size_t Count)
{
  Log(QStringLiteral("PolyBezier") + PointsText(Points, Count));
  TPainterCanvas::PolyBezier(Points, Count);
}

void TRecordingCanvas::PolyBezierTo(const TPoint* Points, size_t Count)
{
  Log(QStringLiteral("PolyBezierTo") + PointsText(Points, Count));
  TPainterCanvas::PolyBezierTo(Points, Count);
}

void TRecordingCanvas::Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2)
{
  Log(QStringLiteral("Rectangle ") + RectText(TRect{X1, Y1, X2, Y2}));
  TPainterCanvas::Rectangle(X1, Y1, X2, Y2);
}

void TRecordingCanvas::Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2)
{
  Log(QStringLiteral("Ellipse ") + RectText(TRect{X1, Y1, X2, Y2}));
  TPainterCanvas::Ellipse(X1, Y1, X2, Y2);
}

void TRecordingCanvas::FillRect(const TRect& R)
{
  Log(QStringLiteral("FillRect ") + RectText(R));
  TPainterCanvas::FillRect(R);
}

void TRecordingCanvas::FillRegion(const TRegion& Region)
{
  // Only the bounding rectangle is logged, so regions of different shape but equal bounds give the
  // same line. The clip region calls below do the same.
  Log(QStringLiteral("FillRegion ") + RectText(Region.Bounds()));
  TPainterCanvas::FillRegion(Region);
}

void TRecordingCanvas::SetPixel(int32_t X, int32_t Y, TColor Color)
{
  Log(QStringLiteral("SetPixel %1 %2 %3").arg(X).arg(Y).arg(ColorText(Color)));
  TPainterCanvas::SetPixel(X, Y, Color);
}

void TRecordingCanvas::BeginPath()
{
  Log(QStringLiteral("BeginPath"));
  TPainterCanvas::BeginPath();
}

void TRecordingCanvas::EndPath()
{
  Log(QStringLiteral("EndPath"));
  TPainterCanvas::EndPath();
}

void TRecordingCanvas::CloseFigure()
{
  Log(QStringLiteral("CloseFigure"));
  TPainterCanvas::CloseFigure();
}

void TRecordingCanvas::AbortPath()
{
  Log(QStringLiteral("AbortPath"));
  TPainterCanvas::AbortPath();
}

void TRecordingCanvas::StrokePath()
{
  Log(QStringLiteral("StrokePath"));
  TPainterCanvas::StrokePath();
}

void TRecordingCanvas::FillPath()
{
  Log(QStringLiteral("FillPath"));
  TPainterCanvas::FillPath();
}

void TRecordingCanvas::StrokeAndFillPath()
{
  Log(QStringLiteral("StrokeAndFillPath"));
  TPainterCanvas::StrokeAndFillPath();
}

void TRecordingCanvas::SelectClipPath(TRegionCombine Mode)
{
  Log(QStringLiteral("SelectClipPath %1").arg(int(Mode)));
  TPainterCanvas::SelectClipPath(Mode);
}

TRegion TRecordingCanvas::PathToRegion()
{
  Log(QStringLiteral("PathToRegion"));
  return TPainterCanvas::PathToRegion();
}

void TRecordingCanvas::SelectClipRegion(const TRegion* Region)
{
  // A null region, which stands for no clipping, is logged as "none" because it has no bounds to
  // read.
  Log(Region != nullptr ? QStringLiteral("SelectClipRegion ") + RectText(Region->Bounds())
                        : QStringLiteral("SelectClipRegion none"));
  TPainterCanvas::SelectClipRegion(Region);
}

void TRecordingCanvas::ExtSelectClipRegion(const TRegion& Region, TRegionCombine Mode)
{
  Log(QStringLiteral("ExtSelectClipRegion %1 %2").arg(RectText(Region.Bounds())).arg(int(Mode)));
  TPainterCanvas::ExtSelectClipRegion(Region, Mode);
}

int TRecordingCanvas::SaveDC()
{
  Log(QStringLiteral("SaveDC"));
  // The base's result is passed back, so callers see the same value as on a plain painter canvas.
  // RestoreDC does likewise.
  return TPainterCanvas::SaveDC();
}

bool TRecordingCanvas::RestoreDC()
{
  Log(QStringLiteral("RestoreDC"));
  return TPainterCanvas::RestoreDC();
}

void TRecordingCanvas::SetWorldTransform(const TCanvasTransform& T)
{
  // The line lists the matrix row by row and then the offsets. QString::arg prints floating-point
  // values with six significant digits by default, so closer differences do not show in the log.
  Log(QStringLiteral("SetWorldTransform %1 %2 %3 %4 %5 %6")
          .arg(T.eM11)
          .arg(T.eM12)
          .arg(T.eM21)
          .arg(T.eM22)
          .arg(T.eDx)
          .arg(T.eDy));
  TPainterCanvas::SetWorldTransform(T);
}

void TRecordingCanvas::ResetWorldTransform()
{
  Log(QStringLiteral("ResetWorldTransform"));
  TPainterCanvas::ResetWorldTransform();
}

void TRecordingCanvas::SetFont(const TFont& Font)
{
  Log(QStringLiteral("SetFont %1 %2 %3 %4 %5 %6")
          .arg(Font.Name)
          .arg(Font.Height)
          .arg(Font.Width)
          .arg(Font.Escapement)
          .arg(int(Font.Style))
          .arg(ColorText(Font.Color)));
  TPainterCanvas::SetFont(Font);
}

void TRecordingCanvas::SetTextCharacterExtra(int32_t Extra)
{
  Log(QStringLiteral("SetTextCharacterExtra %1").arg(Extra));
  TPainterCanvas::SetTextCharacterExtra(Extra);
}

void TRecordingCanvas::SetBkMode(bool Transparent)
{
  // The flag is true for transparent, and the log spells out the mode to keep that readable.
  Log(Transparent ? QStringLiteral("SetBkMode transparent") : QStringLiteral("SetBkMode opaque"));
  TPainterCanvas::SetBkMode(Transparent);
}

void TRecordingCanvas::SetBkColor(TColor Color)
{
  Log(QStringLiteral("SetBkColor ") + ColorText(Color));
  TPainterCanvas::SetBkColor(Color);
}

void TRecordingCanvas::TextOut(int32_t X, int32_t Y, const QString& Text)
{
  // The text is filled in last, so a "%1" inside it stays as it is and is not taken for a
  // placeholder of a later argument.
  Log(QStringLiteral("TextOut %1 %2 %3").arg(X).arg(Y).arg(Text));
  TPainterCanvas::TextOut(X, Y, Text);
}

int32_t TRecordingCanvas::DrawText(const QString& Text, TRect& R, uint32_t Flags)
{
  // R is passed by reference and the base may change it, so the line is written before the call
  // and shows the rectangle as the caller gave it. The text comes last for the same reason as in
  // TextOut.
  Log(QStringLiteral("DrawText %1 %2 %3").arg(RectText(R)).arg(Flags).arg(Text));
  return TPainterCanvas::DrawText(Text, R, Flags);
}

void TRecordingCanvas::StretchDraw(const TRect& Dest, const QImage& Image, bool Transparent)
{
  // Of the image only its size is logged, for example "StretchDraw 0 0 20 10 40x20 1" for a
  // transparent 40 x 20 picture. Pictures of equal size cannot be told apart by this line.
  Log(QStringLiteral("StretchDraw %1 %2x%3 %4")
          .arg(RectText(Dest))
          .arg(Image.width())
          .arg(Image.height())
          .arg(Transparent ? 1 : 0));
  TPainterCanvas::StretchDraw(Dest, Image, Transparent);
}

void TRecordingCanvas::StretchDrawPart(const TRect& Dest, const QImage& Image, const TRect& Source)
{
  // Both rectangles go into one arg call, which replaces the two placeholders in a single pass:
  // destination first, then source. The image's own size is not logged here.
  Log(QStringLiteral("StretchDrawPart %1 %2").arg(RectText(Dest), RectText(Source)));
  TPainterCanvas::StretchDrawPart(Dest, Image, Source);
}

void TRecordingCanvas::BitBlt(int32_t X, int32_t Y, const QImage& Image, TRop3 Rop)
{
  Log(QStringLiteral("BitBlt %1 %2 %3x%4 %5").arg(X).arg(Y).arg(Image.width()).arg(Image.height()).arg(int(Rop)));
  TPainterCanvas::BitBlt(X, Y, Image, Rop);
}
