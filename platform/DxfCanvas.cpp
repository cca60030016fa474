/*
 * Turns drawing calls into DXF entity text kept in memory. TDxfCanvas hands a TDxfWriter to its
 * vector base as the sink; the writer's overrides append code and value pairs to fEntities, and
 * Close wraps that text in header, tables and end mark. Outlines of enough points go through
 * TryArc first and fall back to a POLYLINE. Positions stay in device pixels until Coord divides
 * them by fF and flips Y against fH.
 */
#include "platform/DxfCanvas.h"

#include <QFont>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "platform/Cp1254.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

/// The standard colour numbers 1-9 with their colours; 7 stands for black and white.
struct TAci {
  int Index;
  int R, G, B;
};
constexpr TAci kColours[] = {{1, 255, 0, 0},   {2, 255, 255, 0}, {3, 0, 255, 0},   {4, 0, 255, 255}, {5, 0, 0, 255},
                             {6, 255, 0, 255}, {7, 0, 0, 0},     {8, 128, 128, 128}, {9, 192, 192, 192}};

// Nearest table colour by squared RGB distance; on a tie the earlier entry stays. Near-white is
// caught first because entry 7 is listed as black: pure white would otherwise land on 9, the light
// grey.
int ColourIndex(TColor C)
{
  // A system colour holds an index in its low byte, so it must be resolved before the parts are
  // read.
  const TColor c = ColorToRGB(C);
  const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  if (r > 240 && g > 240 && b > 240)
    return 7;
  int best = 7;
  long bestD = -1;
  for (const TAci& a : kColours) {
    const long d = long(r - a.R) * (r - a.R) + long(g - a.G) * (g - a.G) + long(b - a.B) * (b - a.B);
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = a.Index;
    }
  }
  return best;
}

QByteArray Num(double V)
{
  if (!std::isfinite(V))
    V = 0;
  QByteArray s = QByteArray::number(V, 'f', 4);
  // The four decimals are always there, so trimming stops at the point: 100 goes "100.0000",
  // "100.", "100" and keeps its own zeros.
  while (s.endsWith('0'))
    s.chop(1);
  if (s.endsWith('.'))
    s.chop(1);
  if (s == "-0")
    s = "0";
  return s;
}

}  // namespace

class TDxfWriter : public TVectorSink {
public:
  // A scale that is zero, negative or NaN becomes 1, because lengths are divided by it.
  TDxfWriter(int32_t Height, double PixelsPerMm) : fH(Height), fF(PixelsPerMm > 0 ? PixelsPerMm : 1) {}

  void Polyline(const TCanvasPen& Pen, const QPolygon& Points, bool Closed) override
  {
    if (Pen.Style == psClear || Points.size() < 2)
      return;
    QPolygon p = Points;
    // The closed flag already joins the end to the start, so a repeated first point would add a
    // zero-length side.
    if (Closed && p.size() > 2 && p.first() == p.last())
      p.removeLast();
    if (!Closed && p.size() == 2) {
      Entity("LINE", Pen.Color);
      Point(10, p[0]);
      Point(11, p[1]);
      return;
    }
    // Short outlines skip the arc test: a rectangle's four corners, for one, always share a
    // circle.
    if (p.size() >= (Closed ? 8 : 5) && TryArc(Pen, p, Closed))
      return;
    PolylineEntity(Pen.Color, p, Closed);
  }

  void Polygons(const TCanvasPen& Pen, const TCanvasBrush&, TRegionFill, const std::vector<QPolygon>& Polys) override
  {
    if (Pen.Style == psClear)
      return;
    for (const QPolygon& q : Polys)
      if (q.size() >= 2)
        Polyline(Pen, q, true);
  }

  void Ellipse(const TCanvasPen& Pen, const TCanvasBrush&, const QRect& Box) override
  {
    if (Pen.Style == psClear)
      return;
    // QRect's width counts pixels, so the span is one less: left 10 and width 21 give centre 20
    // and radius 10.
    const double cx = Box.left() + (Box.width() - 1) / 2.0, cy = Box.top() + (Box.height() - 1) / 2.0;
    if (Box.width() == Box.height()) {
      Entity("CIRCLE", Pen.Color);
      Coord(10, cx, cy);
      Value(40, Num((Box.width() - 1) / 2.0 / fF));
      return;
    }
    // One point every 5 degrees. They bypass TryArc, which could take a nearly round ellipse for a
    // circle.
    QPolygon p;
    for (int i = 0; i < 72; ++i) {
      const double a = i * 2 * kPi / 72;
      p << QPoint(static_cast<int>(std::lround(cx + (Box.width() - 1) / 2.0 * std::cos(a))),
                  static_cast<int>(std::lround(cy + (Box.height() - 1) / 2.0 * std::sin(a))));
    }
    PolylineEntity(Pen.Color, p, true);
  }

  void Text(const TFont& Font, int32_t Escapement, const QPoint& TopLeft, const QString& Text, bool, TColor,
            int32_t) override
  {
    QFont f(Font.Name);
    f.setPixelSize(std::max(1, std::abs(Font.Height != 0 ? Font.Height : 13)));
    const QFontMetricsF fm(f);
    // A negative height is the characters' own height; a positive one the cell's.
    // A negative height is the characters' own height; a positive one the
    // cell's, of which the characters take about 85 %.
    const double charPx = Font.Height < 0 ? -static_cast<double>(Font.Height) : f.pixelSize() * 0.85;
    // Tenths of a degree, counter-clockwise: at 900 the sine is 1 and the cosine 0, so the
    // baseline starts one ascent to the right of TopLeft.
    const double a = Escapement / 10.0 * kPi / 180;
    // The baseline lies the ascent below the top along the text's own down direction.
    const double bx = TopLeft.x() + fm.ascent() * std::sin(a);
    const double by = TopLeft.y() + fm.ascent() * std::cos(a);
    Entity("TEXT", Font.Color);
    Coord(10, bx, by);
    Value(40, Num(std::max(charPx, 1.0) / fF));
    // A value fills exactly one line, so a line break inside the text would shift the pairs after
    // it. Characters outside cp1254 become "?".
    Value(1, Cp1254FromQString(QString(Text).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'))));
    if (Escapement != 0)
      Value(50, Num(Escapement / 10.0));
  }

  void Image(const QRect&, const QImage&, bool) override {}
  void Pixel(const QPoint&, TColor) override {}
  void Clip(const TRegion*) override {}

  // Builds the file from fixed sections around fEntities and changes nothing, so it can run again
  // after more drawing.
  QByteArray Finish() const
  {
    QByteArray out;
    auto pair = [&](int Code, const QByteArray& V) {
      out += QByteArray::number(Code).rightJustified(3, ' ');
      out += "\r\n";
      out += V;
      out += "\r\n";
    };
    pair(0, "SECTION");
    pair(2, "HEADER");
    pair(9, "$ACADVER");
    pair(1, "AC1009");
    pair(9, "$DWGCODEPAGE");
    pair(3, "ANSI_1254");
    pair(9, "$INSBASE");
    pair(10, "0");
    pair(20, "0");
    pair(30, "0");
    pair(0, "ENDSEC");
    pair(0, "SECTION");
    pair(2, "TABLES");
    pair(0, "TABLE");
    pair(2, "LTYPE");
    pair(70, "1");
    pair(0, "LTYPE");
    pair(2, "CONTINUOUS");
    pair(70, "0");
    pair(3, "Solid line");
    pair(72, "65");
    pair(73, "0");
    pair(40, "0");
    pair(0, "ENDTAB");
    pair(0, "TABLE");
    pair(2, "LAYER");
    pair(70, "1");
    pair(0, "LAYER");
    pair(2, "0");
    pair(70, "0");
    pair(62, "7");
    pair(6, "CONTINUOUS");
    pair(0, "ENDTAB");
    pair(0, "TABLE");
    pair(2, "STYLE");
    pair(70, "1");
    pair(0, "STYLE");
    pair(2, "STANDARD");
    pair(70, "0");
    pair(40, "0");
    pair(41, "1");
    pair(50, "0");
    pair(71, "0");
    pair(42, "2.5");
    pair(3, "txt");
    pair(4, "");
    pair(0, "ENDTAB");
    pair(0, "ENDSEC");
    pair(0, "SECTION");
    pair(2, "ENTITIES");
    out += fEntities;
    pair(0, "ENDSEC");
    pair(0, "EOF");
    return out;
  }

private:
  void Value(int Code, const QByteArray& V)
  {
    fEntities += QByteArray::number(Code).rightJustified(3, ' ');
    fEntities += "\r\n";
    fEntities += V;
    fEntities += "\r\n";
  }
  // Starts a new entity. Pairs belong to the latest code 0, so the caller must add its own right
  // after this.
  void Entity(const char* Kind, TColor Color)
  {
    Value(0, Kind);
    Value(8, "0");
    Value(62, QByteArray::number(ColourIndex(Color)));
  }
  /// A device point as millimetres, Y upwards from the page's bottom.
  void Coord(int Code, double X, double Y)
  {
    // With fF 10 and fH 1000, the point (50, 200) comes out as 5 and 80.
    Value(Code, Num(X / fF));
    Value(Code + 10, Num((fH - Y) / fF));
    Value(Code + 20, "0");
  }
  void Point(int Code, const QPoint& P) { Coord(Code, P.x(), P.y()); }

  void PolylineEntity(TColor Color, const QPolygon& P, bool Closed)
  {
    Entity("POLYLINE", Color);
    Value(66, "1");
    // Comes out as 0, 0, 0: a placeholder, since the vertices carry the positions.
    Coord(10, 0, fH);
    Value(70, Closed ? "1" : "0");
    for (const QPoint& q : P) {
      Value(0, "VERTEX");
      Value(8, "0");
      Point(10, q);
    }
    Value(0, "SEQEND");
    Value(8, "0");
  }

  /// A flattened curve through points on one circle becomes an arc, or a
  /// circle when it goes once round (a closed one must). Every point and
  /// the middle of every segment lie within a pixel and a half of the
  /// circle, so only curves flattened finely pass, never a polygon's
  /// corners that happen to lie on a circle.
  bool TryArc(const TCanvasPen& Pen, const QPolygon& P, bool Closed)
  {
    const qsizetype n = P.size();
    // The circle that fits all points best (least squares about their
    // mean): three points alone carry the pixel rounding into the radius.
    double mx = 0, my = 0;
    for (const QPoint& q : P) {
      mx += q.x();
      my += q.y();
    }
    mx /= n;
    my /= n;
    double suu = 0, svv = 0, suv = 0, suuu = 0, svvv = 0, suvv = 0, svuu = 0;
    // Sums about the mean lose their linear terms, which leaves two equations for the centre.
    for (const QPoint& q : P) {
      const double u = q.x() - mx, v = q.y() - my;
      suu += u * u;
      svv += v * v;
      suv += u * v;
      suuu += u * u * u;
      svvv += v * v * v;
      suvv += u * v * v;
      svuu += v * u * u;
    }
    const double det = suu * svv - suv * suv;
    // Scaled by the spread squared, so the test does not depend on size; written negated so that
    // NaN and coinciding points fail too.
    if (!(std::fabs(det) > 1e-9 * (suu + svv) * (suu + svv)))
      return false;  // the points lie on a line
    const double ea = (suuu + suvv) / 2, eb = (svvv + svuu) / 2;
    const double uc = (ea * svv - eb * suv) / det, vc = (eb * suu - ea * suv) / det;
    const double ux = uc + mx, uy = vc + my;
    const double r = std::sqrt(uc * uc + vc * vc + (suu + svv) / n);
    const QPointF a = P.first(), c = P.last();
    // At 2 pixels or less the tolerance below would pass nearly any shape; a huge radius is as
    // good as straight. The caller then writes a POLYLINE.
    if (!(r > 2) || r > 1e7)
      return false;
    // Tested on midpoints too, this limits the angle of a segment: at radius 100 a step of 15
    // degrees bulges 0.9 pixels and passes, an octagon's 45 degrees bulge 7.6 and fail.
    auto onCircle = [&](double X, double Y) { return std::fabs(std::hypot(X - ux, Y - uy) - r) <= 1.5; };
    // The turn runs one way.
    double sweep = 0;
    double prev = std::atan2(-(a.y() - uy), a.x() - ux);
    const qsizetype steps = Closed ? n + 1 : n;
    for (qsizetype i = 0; i < steps; ++i) {
      const QPoint& q = P[i % n];
      if (!onCircle(q.x(), q.y()))
        return false;
      if (i > 0) {
        const QPoint& o = P[i - 1];
        if (!onCircle((o.x() + q.x()) / 2.0, (o.y() + q.y()) / 2.0))
          return false;
      }
      const double ang = std::atan2(-(q.y() - uy), q.x() - ux);
      double step = ang - prev;
      // Crossing the half turn makes the angle jump: 179 to -179 degrees reads as -358 and is put
      // back to 2.
      if (step > kPi)
        step -= 2 * kPi;
      if (step < -kPi)
        step += 2 * kPi;
      if (sweep != 0 && step != 0 && (step > 0) != (sweep > 0))
        return false;
      sweep += step;
      prev = ang;
    }
    if (std::fabs(sweep) < 1e-6)
      return false;
    // Within about one degree of a full turn; an open line that ends where it began counts too.
    const bool whole = std::fabs(std::fabs(sweep) - 2 * kPi) < 0.02;
    if (Closed && !whole)
      return false;
    if (whole) {
      Entity("CIRCLE", Pen.Color);
      Coord(10, ux, uy);
      Value(40, Num(r / fF));
      return true;
    }
    // Angles counter-clockwise with Y upwards; an arc drawn clockwise runs
    // from its end to its start.
    double start = std::atan2(-(a.y() - uy), a.x() - ux) * 180 / kPi;
    double end = std::atan2(-(c.y() - uy), c.x() - ux) * 180 / kPi;
    if (sweep < 0)
      std::swap(start, end);
    auto norm = [](double v) {
      v = std::fmod(v, 360.0);
      return v < 0 ? v + 360 : v;
    };
    Entity("ARC", Pen.Color);
    Coord(10, ux, uy);
    Value(40, Num(r / fF));
    Value(50, Num(norm(start)));
    Value(51, Num(norm(end)));
    return true;
  }

  int32_t fH;
  double fF;
  QByteArray fEntities;
};

dxf_detail::WriterHolder::WriterHolder(int32_t Height, double PixelsPerMm)
    : HeldWriter(std::make_unique<TDxfWriter>(Height, PixelsPerMm))
{
}

// Defined here because deleting through unique_ptr needs the complete TDxfWriter.
dxf_detail::WriterHolder::~WriterHolder() = default;

// WriterHolder is the first base, so the writer exists before TVectorCanvas is given a reference
// to it, and outlives that base.
TDxfCanvas::TDxfCanvas(int32_t Width, int32_t Height, double PixelsPerMm)
    : WriterHolder(Height, PixelsPerMm), TVectorCanvas(*HeldWriter, Width, Height, 96)
{
}

TDxfCanvas::~TDxfCanvas() = default;

QByteArray TDxfCanvas::Close() { return HeldWriter->Finish(); }
