// Line patterns: the shape, its record (current and legacy) and the drawing
// of one repeat, on the recording canvas.
#include <gtest/gtest.h>

#include <QtEndian>
#include <cmath>
#include <cstring>

#include "tests/cad/figures/RecordBytes.h"
#include "cad/figures/TPattern.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "platform/RecordingCanvas.h"
#include "platform/Stream.h"
#include "tests/cad/figures/TestFigureClasses.h"

namespace {

TDoublePoint XY(double X, double Y) { return TDoublePoint{X, Y, 0.0}; }

QByteArray Save(const TPattern& P)
{
  TMemoryStream s;
  P.SaveToStream(s);
  return s.Bytes();
}

/// A pattern with every kind of stored item: both stroke kinds and two objects.
std::unique_ptr<TPattern> RichPattern()
{
  TVector v(0.25);
  v.AddLineTo(XY(2, 2));
  v.AddCurve(XY(3, 0), XY(0, 2), XY(3, 2));
  v.AddObject(TVectorObject::CreateCircle(XY(1.5, 0), 1.5));
  v.AddObject(TVectorObject::CreatePolygon({XY(0, 0), XY(0, 3)}));
  auto p = std::make_unique<TPattern>(&v, 4, 0.5);
  p->Name = QStringLiteral("Çizgi");
  return p;
}

QByteArray RichRecord()
{
  Bytes e;
  e.U32(100).F64(0.5).F64(4);
  e.B.append("\xC7izgi", 5);  // "Çizgi" in cp1254
  e.U8(0);
  e.F64(0.25).U32(2);
  e.U8(0).F64(2).F64(2);
  e.U8(1).F64(3).F64(0).F64(0).F64(2).F64(3).F64(2);
  e.U32(2);
  e.U8(3).U32(2).F64(1.5).F64(0).F64(1.5).F64(0);
  e.U8(5).U32(2).F64(0).F64(0).F64(0).F64(3);
  return e.B;
}

/// A test line that turns itself into a line object of the pattern shape.
class TPatternShapeLine : public TTestLine {
public:
  class TClass : public TFigureClassOf<TPatternShapeLine, TFigureClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TPatternShapeLine"), &TTestLine::StaticClass()) {}
    uint8_t GetShapeKind() const override { return 1; }
  };
  static const TFigureClass& StaticClass()
  {
    static const TClass cls;
    return cls;
  }
  TPatternShapeLine(const TFigureClass& C, TLayer* L, uint8_t M, TVRDrawing* D) : TTestLine(C, L, M, D) {}
  TPatternShapeLine(const TDoublePoint& A, const TDoublePoint& B) : TTestLine(StaticClass(), nullptr, 1, nullptr)
  {
    SetDefaults();
    SetPoint(1, A);
    SetPoint(2, B);
    PointCount = 2;
  }
  void AddToVectorShape(const TDoublePoint& Origin, TVector* Shape) override
  {
    const TDoublePoint a = GetPoint(1), b = GetPoint(2);
    Shape->AddObject(TVectorObject::CreateLine(XY(a.X - Origin.X, a.Y - Origin.Y), XY(b.X - Origin.X, b.Y - Origin.Y)));
  }
};

QByteArray FigureRecord(TFigure& F)
{
  TMemoryStream s;
  F.SaveToStream(s);
  return s.Bytes();
}

/// A legacy record with a figure shape (shape kind 2).
QByteArray LegacyFigureRecord(double GapTimes10, double LengthTimes10, const QByteArray& Figure)
{
  Bytes e;
  e.F64(GapTimes10).F64(123.0).F64(LengthTimes10).U8(2).Raw(Figure);
  return e.B;
}

struct Bench {
  TRecordingCanvas Canvas;
  TVRDrawEngine Engine;
  Bench() { Engine.SetCanvas(&Canvas); }
};

}  // namespace

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

TEST(TPattern, RecordIsWrittenByteForByteAndReadBack)
{
  const auto p = RichPattern();
  const QByteArray expected = RichRecord();
  ASSERT_EQ(Save(*p), expected);

  TMemoryStream in(expected);
  TPattern back;
  back.LoadFromStream(in);
  EXPECT_EQ(in.Position(), in.Size());
  EXPECT_EQ(back.Name, QStringLiteral("Çizgi"));
  EXPECT_EQ(back.Gap, 0.5);
  EXPECT_EQ(back.Length, 4);
  ASSERT_TRUE(back.Vector);
  EXPECT_EQ(back.Vector->Offset, 0.25);
  ASSERT_EQ(back.Vector->Segments.size(), 2u);
  EXPECT_EQ(back.Vector->Segments[1]->Kind, vskCurve);
  EXPECT_EQ(back.Vector->Segments[1]->Control2, XY(3, 2));
  ASSERT_EQ(back.Vector->Objects.size(), 2u);
  EXPECT_EQ(back.Vector->Objects[0]->Kind, vokCircle);
  EXPECT_EQ(back.Vector->Objects[1]->Count(), 2);
  EXPECT_EQ(Save(back), expected);
}

TEST(TPattern, RecordAtAStreamOffsetIsReadFromThere)
{
  const QByteArray rec = RichRecord();
  TMemoryStream in(QByteArray("ABC") + rec);
  in.SetPosition(3);
  TPattern back;
  back.LoadFromStream(in);
  EXPECT_EQ(Save(back), rec);
}

TEST(TPattern, PatternWithoutShapeIsWrittenReadablyAndReadsWithoutShape)
{
  TPattern p(nullptr, 2, 1);
  p.Name = QStringLiteral("Boş");
  // An empty shape follows the name, so that the record reads back.
  Bytes e;
  e.U32(100).F64(1).F64(2);
  e.B.append("Bo\xFE", 3);
  e.U8(0).F64(0).U32(0).U32(0);
  EXPECT_EQ(Save(p), e.B);

  // A record that ends with its name has no shape.
  Bytes cut;
  cut.U32(100).F64(1).F64(2).Str("x");
  TMemoryStream in(cut.B);
  TPattern back;
  back.LoadFromStream(in);
  EXPECT_EQ(back.Name, QStringLiteral("x"));
  EXPECT_FALSE(back.Vector);
  EXPECT_EQ(back.Length, 2);
}

TEST(TPattern, DamagedRecordsFailAndChangeNothing)
{
  const QByteArray rec = RichRecord();
  const int nameEnd = 4 + 8 + 8 + 6;  // version, gap, length, "Çizgi" and its NUL
  auto expectRefused = [](const QByteArray& Data) {
    auto p = RichPattern();
    const QByteArray before = Save(*p);
    TMemoryStream in(Data);
    EXPECT_THROW(p->LoadFromStream(in), EStreamError);
    EXPECT_EQ(Save(*p), before);
  };
  for (int cut = 0; cut < rec.size(); ++cut) {
    if (cut == nameEnd)
      continue;  // a record ending with its name is a pattern without a shape
    SCOPED_TRACE(cut);
    expectRefused(rec.left(cut));
  }
  // Counts far beyond what the record holds are refused before anything is allocated.
  {
    SCOPED_TRACE("huge stroke count");
    QByteArray bad = rec;
    qToLittleEndian<uint32_t>(0xFFFFFFFFu, bad.data() + nameEnd + 8);
    expectRefused(bad);
  }
  {
    SCOPED_TRACE("huge point count");
    QByteArray bad = rec;
    const int firstObjectPoints = nameEnd + 8 + 4 + 17 + 49 + 4 + 1;
    qToLittleEndian<uint32_t>(0x7FFFFFFFu, bad.data() + firstObjectPoints);
    expectRefused(bad);
  }
}

TEST(TPattern, LegacyVectorRecordIsReadInTenthsAndWrittenBackCurrent)
{
  Bytes e;
  e.F64(5).F64(99).F64(40).U8(1);
  e.I32(25).U32(2);
  e.U8(0).I32(20).I32(-20);
  e.U8(1).I32(30).I32(0).I32(0).I32(20).I32(30).I32(20);
  TMemoryStream in(e.B);
  TPattern p;
  p.LoadFromStream(in);
  EXPECT_EQ(in.Position(), in.Size());
  EXPECT_DOUBLE_EQ(p.Gap, 0.5);
  EXPECT_DOUBLE_EQ(p.Length, 4);
  ASSERT_TRUE(p.Vector);
  EXPECT_DOUBLE_EQ(p.Vector->Offset, 2.5);
  ASSERT_EQ(p.Vector->Segments.size(), 2u);
  EXPECT_EQ(p.Vector->Segments[0]->EndPoint, XY(2, -2));
  EXPECT_EQ(p.Vector->Segments[1]->Kind, 1);
  EXPECT_EQ(p.Vector->Segments[1]->Control1, XY(0, 2));
  EXPECT_TRUE(p.Vector->Objects.empty());
  // Written back in the current form.
  EXPECT_EQ(Save(p).left(4), Bytes().U32(100).B);

  // Any shape kind other than 1 and 2 leaves the pattern without a shape.
  Bytes none;
  none.F64(10).F64(0).F64(30).U8(7);
  TMemoryStream in2(none.B);
  TPattern q;
  q.LoadFromStream(in2);
  EXPECT_FALSE(q.Vector);
  EXPECT_DOUBLE_EQ(q.Length, 3);
}

TEST(TPattern, LegacyFigureShapeBecomesObjectsFromTheFigureCorner)
{
  RegisterFigureClass(TTestLine::StaticClass());
  RegisterFigureClass(TPatternShapeLine::StaticClass());
  const struct {
    const char* Name;
    TDoublePoint A, B;
    double LengthTimes10;
    double Length;
  } cases[] = {
      // Length 0 takes the width of the bounds (2, 5)-(8, 9): |8 - 2| = 6.
      {"length from the figure's width", XY(2, 5), XY(8, 9), 0, 6},
      {"stored length kept", XY(2, 5), XY(8, 9), 35, 3.5},
      {"zero width gives 10", XY(4, 1), XY(4, 7), 0, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPatternShapeLine line(c.A, c.B);
    TMemoryStream in(LegacyFigureRecord(5, c.LengthTimes10, FigureRecord(line)));
    TPattern p;
    p.LoadFromStream(in);
    EXPECT_DOUBLE_EQ(p.Gap, 0.5);
    EXPECT_DOUBLE_EQ(p.Length, c.Length);
    ASSERT_TRUE(p.Vector);
    EXPECT_TRUE(p.Vector->Segments.empty());
    ASSERT_EQ(p.Vector->Objects.size(), 1u);
    // Origin: the left and top of the bounds (default zero corners).
    TDoubleRect r;
    line.GetBoundsRect(r);
    const TVectorObject& o = *p.Vector->Objects[0];
    ASSERT_EQ(o.Count(), 2);
    EXPECT_EQ(o.Points[0], XY(c.A.X - r.Left, c.A.Y - r.Top));
    EXPECT_EQ(o.Points[1], XY(c.B.X - r.Left, c.B.Y - r.Top));
  }
}

TEST(TPattern, LegacyFigureOfUnknownClassIsRefused)
{
  RegisterFigureClass(TTestLine::StaticClass());
  TTestLine line(nullptr, nullptr, XY(0, 0), XY(5, 0));
  QByteArray fig = FigureRecord(line);
  // Rename the class in the record to one nobody registered.
  const int at = fig.indexOf("TTestLine");
  ASSERT_GE(at, 0);
  fig.replace(at, 9, "TNotKnown");
  TPattern p(nullptr, 7, 1);
  TMemoryStream in(LegacyFigureRecord(0, 0, fig));
  EXPECT_THROW(p.LoadFromStream(in), EStreamError);
  EXPECT_EQ(p.Length, 7);
  EXPECT_FALSE(p.Vector);
}

TEST(TPattern, CloneIsDeep)
{
  const auto p = RichPattern();
  auto c = p->Clone();
  EXPECT_EQ(Save(*c), Save(*p));
  c->Vector->Segments[0]->EndPoint = XY(9, 9);
  c->Vector->Objects[0]->Points[0] = XY(9, 9);
  EXPECT_EQ(Save(*p), RichRecord());
  TPattern none(nullptr, 1, 0);
  EXPECT_FALSE(none.Clone()->Vector);
}

// ---------------------------------------------------------------------------
// Placing and drawing one repeat
// ---------------------------------------------------------------------------

TEST(TPattern, ShapePointsStretchAlongTheLineOnly)
{
  // From A = (10, 10) towards B = (10, 20) (90 degrees) at scale 2: (1, 0.5)
  // becomes (10 + 2, 10 + 0.5) and turned about A: (10 - 0.5, 10 + 2). The
  // rotation works with the library's pi, so the match is to 1e-5.
  const TDoublePoint a = XY(10, 10), b = XY(10, 20);
  const TDoublePoint p = PlacePatternPoint(XY(1, 0.5), a, b, 2);
  EXPECT_NEAR(p.X, 9.5, 1e-5);
  EXPECT_NEAR(p.Y, 12, 1e-5);

  // Circle radius 1.5 at scale 2 gives radius 3; ellipse radii (1, 1) give (2, 1);
  // the radii point is neither moved nor turned.
  auto circle = TVectorObject::CreateCircle(XY(1.5, 0), 1.5);
  const TDoublePointArr cp = circle->GetDrawPoints(a, b, 2);
  EXPECT_NEAR(cp[0].X, 10, 1e-5);
  EXPECT_NEAR(cp[0].Y, 13, 1e-5);
  EXPECT_EQ(cp[1], XY(3, 0));
  auto ellipse = TVectorObject::CreateEllipse(XY(0, 0), 1, 1);
  EXPECT_EQ(ellipse->GetDrawPoints(a, b, 2)[1], XY(2, 1));
}

TEST(TPattern, StrokesContinueFromThePen)
{
  TVector v;
  v.AddLineTo(XY(2, 2));
  v.AddCurve(XY(4, 0), XY(2, 4), XY(4, 4));
  TPattern p(&v, 4, 0);
  Bench b;
  b.Engine.MoveTo(XY(50, 50));  // not the repeat's start
  b.Canvas.ClearCalls();
  p.DrawSegmentsAlong(b.Engine, XY(10, 10), XY(20, 10), 1);
  // No move: the first stroke starts wherever the pen was.
  ASSERT_EQ(b.Canvas.Calls().size(), 2u);
  EXPECT_EQ(b.Canvas.Count("MoveTo"), 0);
  EXPECT_EQ(b.Canvas.Calls()[0], QStringLiteral("LineTo 12 12"));
  EXPECT_EQ(b.Canvas.Count("PolyBezierTo"), 1);
  EXPECT_TRUE(b.Canvas.Last("PolyBezierTo").contains("14"));

  // MoveToStart adds the shape's offset to Y.
  v.Offset = 3;
  TPattern q(&v, 4, 0);
  b.Canvas.ClearCalls();
  q.MoveToStart(b.Engine, XY(5, 6));
  EXPECT_EQ(b.Canvas.Calls()[0], QStringLiteral("MoveTo 5 9"));
}

TEST(TPattern, ObjectsAreDrawnScaledAndTurned)
{
  TVector v;
  v.AddObject(TVectorObject::CreateCircle(XY(1.5, 0), 1.5));
  v.AddObject(TVectorObject::CreateLine(XY(0, 0), XY(4, 0)));
  v.AddObject(TVectorObject::CreateDot(XY(1, 1)));
  v.AddObject(TVectorObject::CreatePolygon({XY(0, 0), XY(0, 3), XY(3, 3), XY(3, 0)}));
  TPattern p(&v, 3, 0);
  Bench b;
  b.Engine.SetBrush(clNone, bsClear);
  // Along +Y from (100, 100) at scale 10 (an engine in pixels).
  p.DrawObjectsAlong(b.Engine, XY(100, 100), XY(100, 200), 10);
  // Circle: centre (100 + 0, 100 + 15), radius 15.
  EXPECT_EQ(b.Canvas.Count("Ellipse"), 2);  // the circle and the dot
  EXPECT_TRUE(b.Canvas.Calls().size() >= 4);
  const QImage& img = b.Canvas.Image();
  auto set = [&](int x, int y) { return FromQRgb(img.pixel(x, y)) != clWhite; };
  EXPECT_TRUE(set(100, 100 + 30 - 1) || set(100, 100 + 30) || set(100, 100 + 29));  // far side of the circle
  EXPECT_TRUE(set(100, 100 + 20));  // the line object along the direction (0..40)
  EXPECT_FALSE(set(100, 100 + 45));
  // A stroke-free shape draws no strokes.
  b.Canvas.ClearCalls();
  p.DrawSegmentsAlong(b.Engine, XY(0, 0), XY(1, 0), 1);
  EXPECT_TRUE(b.Canvas.Calls().empty());
}

TEST(TPattern, ObjectsWithTooFewPointsAreSkipped)
{
  TVector v;
  auto o = std::make_unique<TVectorObject>();
  o->Kind = vokBezier;
  o->Points = {XY(0, 0), XY(1, 1)};
  v.AddObject(std::move(o));
  auto circle = std::make_unique<TVectorObject>();
  circle->Kind = vokCircle;
  v.AddObject(std::move(circle));
  TPattern p(&v, 3, 0);
  Bench b;
  b.Canvas.ClearCalls();
  p.DrawObjectsAlong(b.Engine, XY(0, 0), XY(1, 0), 1);
  EXPECT_TRUE(b.Canvas.Calls().empty());
}
