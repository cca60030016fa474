// The polyline figure: its record, segment kinds and outline, drawing, hit
// test, bounds, transforms, grips and grip drags, the tool, vertex and
// segment editing and the context menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <string_view>

#include "RecordBytes.h"
#include "cad/control/TVectrune.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TArc.h"
#include "cad/figures/TModPoint.h"
#include "cad/figures/TPattern.h"
#include "cad/figures/TPolyline.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRRecords.h"
#include "platform/Canvas.h"
#include "platform/Ui.h"
#include "TestFigureClasses.h"
#include "ToolDriver.h"

namespace {

/// The base part of a polyline's record without a drawing.
Bytes BaseRecord(const char* Name, uint8_t RowStyle, const TDoublePointArr& Pts, int32_t PenWidth, TColor PenColor,
                 int32_t PenStyle, int32_t ObjectId)
{
  // Builds the expected bytes item by item: a tag byte, then the value. The tests compare or
  // append to these bytes, so the order of the calls matters as much as their values. The tags of
  // the polyline's own part, which callers add after this one, partly repeat tags used here (90 to
  // 93, 20, 21, 220, 221) with another meaning.
  Bytes r;
  r.Z("TPolyline").Z(Name);
  r.U8(90, 0).U8(91, RowStyle).U8(92, 0).U8(93, 0).U8(94, 0).U8(95, 0);
  r.I32(21, 0);
  r.D(220, 0).D(221, 0).D(222, 0).D(223, 2.0);
  r.I32(24, static_cast<int32_t>(Pts.size())).I32(26, PenWidth).I32(27, PenColor).I32(28, PenStyle);
  r.I32(29, ObjectId).I32(30, 0).I32(31, 0).I32(33, 2);
  // Vertices are stored as bare X, Y pairs of doubles, 16 bytes per vertex and no Z, so three
  // vertices make a blob of 48 bytes under tag 152.
  Bytes pts;
  for (const TDoublePoint& p : Pts)
    pts.RawD(p.X).RawD(p.Y);
  r.Blob(152, pts.B);
  // Tags 155 and 156 have the layout of a blob written by hand: a 32-bit length of 4 followed by
  // four zero bytes.
  r.B.append(char(155));
  r.Raw32(4).Raw32(0);
  r.B.append(char(156));
  r.Raw32(4).Raw32(0);
  // The text "BaseEnd" under tag 180 closes the base part. It has to stay the last item here: the
  // legacy test finds its insertion place by the length of this marker, and what follows it is
  // read as the polyline's own part.
  r.S(181, "").S(182, "").S(183, "").S(180, "BaseEnd");
  return r;
}

TDoublePointArr Pts(std::initializer_list<std::pair<double, double>> L)
{
  TDoublePointArr a;
  for (auto [x, y] : L)
    a.push_back(DoublePoint(x, y));
  return a;
}

// The canvas paints into Image through a pointer and the engine is given a bare pointer to the
// canvas, so the members are declared in that order and destroyed in the reverse one.
struct ImageBench {
  QImage Image{200, 200, QImage::Format_RGB32};
  std::unique_ptr<TPainterCanvas> Canvas;
  TVRDrawEngine Engine;
  ImageBench()
  {
    // A QImage made from a size has undefined pixels; without the fill the comparisons with white
    // would depend on chance.
    Image.fill(Qt::white);
    Canvas = std::make_unique<TPainterCanvas>(&Image);
    // The engine gets no ownership. After Flush has destroyed the canvas nothing more may be drawn
    // through this engine.
    Engine.SetCanvas(Canvas.get());
  }
  /// Ends painting so the image can be read.
  void Flush() { Canvas.reset(); }
};

// GoogleTest makes a new fixture for each test, so figures, selection and default pens set in one
// test do not reach the next.
class PolylineTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Reading a record finds the figure's class by its stored name, so the classes have to be
    // registered before a test calls ReadRecord or picks a tool by name.
    RegisterTestFigureClasses();
    RegisterFigureClass(TLine::StaticClass());
    RegisterFigureClass(TPolyline::StaticClass());
  }
  /// A polyline of the drawing.
  TPolyline* Add(const TDoublePointArr& P, bool Closed = false, int32_t BrushStyle = bsClear)
  {
    // The figure goes on layer 0 in mode 1. AddFigure takes over the ownership, so the returned
    // pointer is borrowed and valid only while the drawing keeps the figure.
    auto pl = std::make_unique<TPolyline>(P, 1, psSolid, clBlack, BrushStyle, clBlack, rsNone, Closed,
                                          Drawing.GetLayer(0), 1, &Drawing);
    return static_cast<TPolyline*>(Drawing.AddFigure(std::move(pl)));
  }
  /// A free polyline (no drawing: hit tests in drawing units).
  static std::unique_ptr<TPolyline> Free(const TDoublePointArr& P, bool Closed = false)
  {
    return std::make_unique<TPolyline>(P, 1, psSolid, clBlack, bsClear, clBlack, rsNone, Closed, nullptr, 1,
                                       nullptr);
  }
  // Finds a grip by kind and index, or gives null. The meaning of Index depends on Kind: the
  // vertex number for gkVertex, the segment number for gkArcCentre, and for gkCurveHandle ten
  // times the vertex number plus 1 for the incoming or 2 for the outgoing handle, so 21 is the
  // handle arriving at vertex 2. Look grips up again after RebuildHandles instead of keeping the
  // pointer.
  static TModPoint* Grip(TFigure* F, int32_t Kind, int32_t Index)
  {
    for (TModPoint* g : F->Handles)
      if (g->Kind == Kind && g->Index == Index)
        return g;
    return nullptr;
  }

  TVectrune Drawing;
};

// ---------------------------------------------------------------------------
// Data and record
// ---------------------------------------------------------------------------

TEST_F(PolylineTest, EveryVertexBringsALineSegment)
{
  auto pl = Free(Pts({{0, 0}, {10, 0}, {10, 10}}));
  EXPECT_EQ(pl->PointCount, 3);
  // Segment i starts at vertex i and runs to the next one; the last runs back to vertex 1. It
  // exists from the start, even in an open polyline, so closing only changes how many segments
  // count as in use: 2 of 3 here, then 3 of 3.
  ASSERT_EQ(pl->SegmentCount(), 3);
  EXPECT_EQ(pl->SegmentsInUse(), 2); // open: the closing segment is not used
  for (int32_t i = 1; i <= 3; ++i) {
    EXPECT_EQ(pl->GetSegmentKind(i), skLine);
    EXPECT_EQ(pl->Segment(i)->Smooth, 1);
    EXPECT_EQ(pl->Segment(i)->PenColor, clBlack);
  }
  pl->SetClosed(true);
  EXPECT_EQ(pl->SegmentsInUse(), 3);
  // Segment numbers start at 1. A number outside 1 to SegmentCount gives null and does not wrap
  // round.
  EXPECT_EQ(pl->Segment(4), nullptr);
  EXPECT_EQ(pl->Segment(0), nullptr);
  QString type;
  pl->GetTypeName(type);
  EXPECT_EQ(type, QStringLiteral("Polyline"));
  EXPECT_TRUE(pl->IsMultiVertex());
  EXPECT_TRUE(pl->ClassType().InheritsFrom(QStringLiteral("TLine")));
}

TEST_F(PolylineTest, RecordByteForByteWithLineCurveAndArcSegments)
{
  auto pl = Free(Pts({{0, 0}, {10, 0}, {10, 10}}), true);
  pl->Name = QStringLiteral("Polyline4");
  pl->ObjectId = 77;
  pl->PenWidth = 2;
  pl->PenColor = 0x112233;
  pl->PenStyle = psDot;
  pl->BrushStyle = bsSolid;
  pl->BrushColor = 0x445566;
  pl->HatchSegment = 2;
  pl->HatchLineSpacing = 1.5;
  pl->RowHeadWidth = 9; // not kept: the hatch spacing takes tag 220 on reading
  pl->Segment(2)->Kind = skCurve;
  pl->SetSegmentControls(2, DoublePoint(12, 2), DoublePoint(12, 8));
  pl->Segment(2)->Smooth = 0;
  pl->Segment(3)->Kind = skArc;
  // An arc has one centre, held in both control points. The record stores it once, and reading has
  // to fill the control points again.
  pl->SetSegmentControls(3, DoublePoint(5, 5), DoublePoint(5, 5));
  pl->Segment(3)->ArcReversed = 1;

  Bytes want = BaseRecord("Polyline4", rsNone, Pts({{0, 0}, {10, 0}, {10, 10}}), 2, 0x112233, psDot, 77);
  // These items follow "BaseEnd" and belong to the polyline. Tag 220 appears twice among them:
  // first with the head width 9, then in the next line with the hatch spacing 1.5. The reader
  // keeps the later one as the spacing, which is why the width does not survive.
  want.D(220, 9).D(221, 3.5);
  want.U8(90, rsNone).U8(91, bsSolid).U8(92, 1).U8(93, 0).I32(20, 0x445566).I32(21, 2).D(220, 1.5);
  // One entry per segment: a 32-bit number counted from 1, a kind byte (0 line, 1 curve, 2 arc)
  // and what that kind needs. A line takes 4 + 1 = 5 bytes, a curve 5 + 4 * 8 + 1 = 38 with its
  // smooth flag last, an arc 5 + 2 * 8 + 1 = 22 with its reversed flag last.
  Bytes blob;
  blob.Raw32(1).Raw8(0);                                                         // line: 5 bytes
  blob.Raw32(2).Raw8(1).RawD(12).RawD(2).RawD(12).RawD(8).Raw8(0);               // curve: 38 bytes
  blob.Raw32(3).Raw8(2).RawD(5).RawD(5).Raw8(1);                                 // arc: 22 bytes
  ASSERT_EQ(blob.B.size(), 65);
  want.Blob(151, blob.B);
  // Comparing as hex text keeps NUL bytes visible in a failure message.
  EXPECT_EQ(RecordOf(*pl).toHex(), want.B.toHex());

  auto back = ReadRecord(want.B);
  auto* read = dynamic_cast<TPolyline*>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->PointCount, 3);
  ASSERT_EQ(read->SegmentCount(), 3);
  EXPECT_EQ(read->Closed, 1);
  EXPECT_EQ(read->BrushStyle, bsSolid);
  EXPECT_EQ(read->BrushColor, 0x445566);
  EXPECT_EQ(read->HatchSegment, 2);
  EXPECT_EQ(read->HatchLineSpacing, 1.5);
  // The head sizes always load as their defaults.
  EXPECT_EQ(read->RowHeadWidth, 1.2);
  EXPECT_EQ(read->RowHeadLength, 3.5);
  EXPECT_EQ(read->GetSegmentKind(1), skLine);
  EXPECT_EQ(read->GetSegmentKind(2), skCurve);
  ExpectPoint(read->Segment(2)->Control1, 12, 2);
  ExpectPoint(read->Segment(2)->Control2, 12, 8);
  EXPECT_EQ(read->Segment(2)->Smooth, 0);
  EXPECT_EQ(read->GetSegmentKind(3), skArc);
  ExpectPoint(read->Segment(3)->Control1, 5, 5);
  EXPECT_EQ(read->Segment(3)->ArcReversed, 1);
  // Written again, the record differs only by the head width now 1.2
  // (stored first as tag 220) -- and is otherwise the same.
  read->RowHeadWidth = 9;
  EXPECT_EQ(RecordOf(*read).toHex(), want.B.toHex());
}

TEST_F(PolylineTest, SegmentedDrawRecordCarriesEachSegmentsPen)
{
  auto pl = Free(Pts({{0, 0}, {10, 0}}));
  pl->Name = QStringLiteral("P");
  // With this flag set the segment entries also carry a pen, so the length of an entry depends on
  // a value stored earlier in the record.
  pl->SegmentedDraw = 1;
  pl->Segment(1)->PenColor = 0xABCDEF;
  pl->Segment(1)->PenWidth = 4;
  pl->Segment(1)->PenStyle = psDash;
  const QByteArray rec = RecordOf(*pl);
  // Colour, width and style, 4 bytes each, follow the kind byte, so a line entry grows from 5 to
  // 17 bytes. Segment 2 is the closing one and is written although the polyline is open. Two
  // entries make 34 bytes, the little-endian length 22000000 in hex below.
  Bytes blob;
  blob.Raw32(1).Raw8(0).Raw32(0xABCDEF).Raw32(4).Raw32(psDash);
  blob.Raw32(2).Raw8(0).Raw32(clBlack).Raw32(1).Raw32(psSolid);
  EXPECT_TRUE(rec.endsWith(QByteArray(1, char(151)) + QByteArray::fromHex("22000000") + blob.B));
  auto back = ReadRecord(rec);
  auto* read = dynamic_cast<TPolyline*>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->SegmentedDraw, 1);
  EXPECT_EQ(read->Segment(1)->PenColor, 0xABCDEF);
  EXPECT_EQ(read->Segment(1)->PenWidth, 4);
  EXPECT_EQ(read->Segment(1)->PenStyle, psDash);
}

TEST_F(PolylineTest, DamagedSegmentBlobIsRefused)
{
  const TDoublePointArr three = Pts({{0, 0}, {10, 0}, {10, 10}});
  // With three vertices the valid segment numbers are 1 to 3. A curve needs 33 bytes after its
  // kind byte and gets 8 here; the last row holds only two of the four bytes of a number and gives
  // its length explicitly because of the NUL.
  struct Case {
    const char* What;
    QByteArray Blob;
  } cases[] = {
      {"number beyond the vertices", Bytes().Raw32(4).Raw8(0).B},
      {"number 0", Bytes().Raw32(0).Raw8(0).B},
      {"unknown kind", Bytes().Raw32(1).Raw8(7).B},
      {"curve cut short", Bytes().Raw32(1).Raw8(1).RawD(1).B},
      {"number cut short", QByteArray("\x01\x00", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Bytes rec = BaseRecord("P", rsNone, three, 1, 0, 0, 1);
    rec.Blob(151, c.Blob);
    // One bad entry refuses the whole figure with an exception; no polyline with half of its
    // segments comes back.
    EXPECT_THROW(ReadRecord(rec.B), EStreamError);
  }
}

TEST_F(PolylineTest, LegacySegmentBytesBecomeCurves)
{
  // Vertices (0,0), (10,0), (10,10); bytes 0, 1, 0: vertex 2 has handles
  // (in (50, -10) and out (150, 10) in tenths), read from base tag 151.
  Bytes rec = BaseRecord("P", rsNone, Pts({{0, 0}, {10, 0}, {10, 10}}), 1, 0, 0, 1);
  // The base part's legacy integer points need their count (tag 25) before BaseEnd.
  QByteArray base = rec.B;
  // The same bytes that BaseRecord writes last: the tag, the text and its NUL. Only their length
  // is used, to step back from the end of the record to the place just before the marker.
  const QByteArray end = QByteArray(1, char(180)) + QByteArray("BaseEnd") + QByteArray(1, '\0');
  Bytes legacy;
  legacy.I32(25, 2);
  // The old points are 32-bit integers in tenths of a unit, so 50 and -10 mean 5 and -1. The
  // negative value goes through a cast to keep its two's complement bits.
  legacy.Blob(151, Bytes().Raw32(50).Raw32(static_cast<uint32_t>(-10)).Raw32(150).Raw32(10).B);
  base.insert(base.size() - end.size(), legacy.B);
  Bytes tail;
  // One byte per vertex, where 1 means that the vertex has handles. The length 3 is given because
  // the data begins with a NUL, which would otherwise end the string at once.
  tail.Blob(150, QByteArray("\x00\x01\x00", 3));
  auto back = ReadRecord(base + tail.B);
  auto* read = dynamic_cast<TPolyline*>(back.get());
  ASSERT_NE(read, nullptr);
  // Segment 1: a = 0, b = 1: from vertex 1 to vertex 2's incoming handle.
  EXPECT_EQ(read->GetSegmentKind(1), skCurve);
  // Vertex 1 has no handles, so its own position stands in as the control point on its side.
  ExpectPoint(read->Segment(1)->Control1, 0, 0);
  ExpectPoint(read->Segment(1)->Control2, 5, -1);
  // Segment 2: a = 1, b = 0: vertex 2's outgoing handle, then vertex 3; smooth.
  EXPECT_EQ(read->GetSegmentKind(2), skCurve);
  ExpectPoint(read->Segment(2)->Control1, 15, 1);
  ExpectPoint(read->Segment(2)->Control2, 10, 10);
  EXPECT_EQ(read->Segment(2)->Smooth, 1);
  // Neither vertex 3 nor vertex 1 has handles, so the closing segment stays a line.
  EXPECT_EQ(read->GetSegmentKind(3), skLine);
}

TEST_F(PolylineTest, CloneCopiesSegmentsButNotJoinsOrHatch)
{
  TPolyline* pl = Add(Pts({{0, 0}, {10, 0}, {10, 10}}), true);
  pl->SetSegmentKind(2, skCurve);
  pl->Segment(2)->Smooth = 0;
  pl->HatchSegment = 1;
  TPolyline* other = Add(Pts({{50, 50}, {60, 60}}));
  pl->SetStartJoin(other);
  auto copy = pl->Clone();
  auto* c = dynamic_cast<TPolyline*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->PointCount, 3);
  EXPECT_EQ(c->Closed, 1);
  ASSERT_EQ(c->SegmentCount(), 3);
  EXPECT_EQ(c->GetSegmentKind(2), skCurve);
  EXPECT_EQ(c->Segment(2)->Control1, pl->Segment(2)->Control1);
  EXPECT_EQ(c->Segment(2)->Smooth, 0);
  // Copied segments must point to the copy. A link left on the source would outlive it or send
  // later changes to the wrong polyline.
  EXPECT_EQ(c->Segment(2)->Polyline, c);
  EXPECT_EQ(c->StartJoin, nullptr);
  EXPECT_EQ(c->HatchSegment, -1);
  // The join links two figures of the drawing, so it is taken off while both still exist.
  pl->ClearJoins();
}

// ---------------------------------------------------------------------------
// Segment kinds and outline
// ---------------------------------------------------------------------------

TEST_F(PolylineTest, CurveBetweenTwoCurvesMirrorsTheNeighbouringHandles)
{
  auto pl = Free(Pts({{0, 0}, {10, 0}, {20, 0}, {30, 0}}));
  pl->Segment(1)->Kind = skCurve;
  pl->SetSegmentControls(1, DoublePoint(3, 4), DoublePoint(7, 4));
  pl->Segment(3)->Kind = skCurve;
  pl->SetSegmentControls(3, DoublePoint(24, -5), DoublePoint(27, 0));
  // This segment goes last because SetSegmentKind works out the handles from the neighbours; both
  // must already be curves with their control points set.
  pl->SetSegmentKind(2, skCurve);
  // Control1 = (7, 4) turned by pi about vertex 2 (10, 0) = (13, -4);
  // Control2 = (24, -5) turned by pi about vertex 3 (20, 0) = (16, 5).
  ExpectPoint(pl->Segment(2)->Control1, 13, -4, 1e-9);
  ExpectPoint(pl->Segment(2)->Control2, 16, 5, 1e-9);
}

TEST_F(PolylineTest, BezierPathOfLineCurveAndArc)
{
  auto pl = Free(Pts({{0, 0}, {10, 0}, {20, 0}, {30, 0}}));
  pl->Segment(2)->Kind = skCurve;
  pl->SetSegmentControls(2, DoublePoint(12, 5), DoublePoint(18, 5));
  // A half circle from (20, 0) to (30, 0) about (25, 0), counter-clockwise
  // from angle pi round to 2 pi (below the X axis).
  pl->Segment(3)->Kind = skArc;
  pl->SetSegmentControls(3, DoublePoint(25, 0), DoublePoint(25, 0));
  TDoublePointArr path;
  // Both flags start with the opposite of the expected answer, so the checks pass only if the call
  // really writes them.
  bool firstLine = false, lastLine = true;
  TDoublePoint fa, fb;
  pl->BuildBezierPath(path, &firstLine, &fa, &fb, &lastLine);
  // Line (4 points), curve (3 more), then the arc's pieces.
  ASSERT_GE(path.size(), 13u);
  // The path is one start point followed by three points per Bezier piece, so its size is always
  // 3n + 1. Line and curve take 4 + 3 = 7 points; at least two pieces for the half circle bring it
  // to 13.
  EXPECT_EQ((path.size() - 1) % 3, 0u);
  EXPECT_TRUE(firstLine);
  ExpectPoint(fa, 0, 0);
  ExpectPoint(fb, 10, 0);
  EXPECT_FALSE(lastLine);
  // A straight segment becomes a Bezier piece whose control points lie on its two ends.
  ExpectPoint(path[1], 0, 0);
  ExpectPoint(path[2], 10, 0);
  ExpectPoint(path[4], 12, 5);
  ExpectPoint(path[6], 20, 0);
  ExpectPoint(path.back(), 30, 0);
  // Looks only at the points where arc pieces end: the arc starts at path[6], so its first piece
  // ends at path[9] and the next ones follow in steps of 3. The path is captured by reference, so
  // the same helper reads the rebuilt path of the reversed arc below.
  const auto arcExtremeY = [&](bool Lowest) {
    double y = 0;
    for (size_t i = 9; i < path.size(); i += 3)
      y = Lowest ? std::min(y, path[i].Y) : std::max(y, path[i].Y);
    return y;
  };
  // The circle has radius 5 and reaches -5. Two equal pieces meet there and three meet at -4.33,
  // so the limit of -4 does not fix the number of pieces.
  EXPECT_LT(arcExtremeY(true), -4);
  EXPECT_NEAR(arcExtremeY(false), 0, 1e-6);
  // Reversed, the arc runs the other way round (above the axis), still from V to W.
  pl->Segment(3)->ArcReversed = 1;
  pl->BuildBezierPath(path);
  ExpectPoint(path[6], 20, 0);
  ExpectPoint(path.back(), 30, 0);
  EXPECT_GT(arcExtremeY(false), 4);
  EXPECT_NEAR(arcExtremeY(true), 0, 1e-6);
}

TEST_F(PolylineTest, LengthAndArea)
{
  auto pl = Free(Pts({{0, 0}, {3, 4}, {3, 0}}));
  EXPECT_DOUBLE_EQ(pl->GetLength(), 9.0); // 5 + 4
  // An open outline has no area, although its three vertices span a triangle.
  EXPECT_DOUBLE_EQ(pl->GetArea(), 0.0);
  pl->SetClosed(true);
  EXPECT_DOUBLE_EQ(pl->GetLength(), 12.0); // 5 + 4 + 3
  EXPECT_DOUBLE_EQ(pl->GetArea(), 6.0);     // 3 * 4 / 2
}

// ---------------------------------------------------------------------------
// Hit test and bounds
// ---------------------------------------------------------------------------

TEST_F(PolylineTest, HitTestTriesTheSegmentsInUseAndSetsTheActiveVertex)
{
  auto pl = Free(Pts({{0, 0}, {100, 0}, {100, 100}}));
  EXPECT_TRUE(pl->HitTest(100, 50));
  // A hit makes the start vertex of the segment that was hit the active one. That number also
  // names the active segment, which later style changes and menu commands work on.
  EXPECT_EQ(pl->ActiveVertex, 2);
  EXPECT_FALSE(pl->HitTest(50, 50)); // on the closing segment, not in use yet
  pl->SetClosed(true);
  EXPECT_TRUE(pl->HitTest(50, 50));
  EXPECT_EQ(pl->ActiveVertex, 3);
  EXPECT_FALSE(pl->HitTest(70, 20)); // inside, but not filled
  // A curve and an arc are hit along their own paths.
  pl->Segment(1)->Kind = skCurve;
  pl->SetSegmentControls(1, DoublePoint(0, -40), DoublePoint(100, -40));
  EXPECT_TRUE(pl->HitTest(50, -30)); // curve midpoint: 0.75 * -40 = -30
  EXPECT_EQ(pl->ActiveVertex, 1);
  // The point lies on the chord between the vertices, which no longer counts once the segment is a
  // curve.
  EXPECT_FALSE(pl->HitTest(50, 0));
}

TEST_F(PolylineTest, BoundsTakeCurvesAndArcsOfTheSegmentsInUse)
{
  auto pl = Free(Pts({{0, 0}, {10, 0}, {10, 10}}));
  pl->Segment(1)->Kind = skCurve;
  pl->SetSegmentControls(1, DoublePoint(0, -8), DoublePoint(10, -8));
  // The closing segment is an arc bulging far left, but not in use.
  pl->Segment(3)->Kind = skArc;
  pl->SetSegmentControls(3, DoublePoint(5, 5), DoublePoint(5, 5));
  double maxX, maxY, minX, minY;
  // The maxima come before the minima. All four are plain doubles, so the compiler would not
  // notice a swapped order.
  pl->GetBounds(maxX, maxY, minX, minY);
  EXPECT_NEAR(minY, -6, 1e-9); // curve extreme: 0.75 * -8
  EXPECT_DOUBLE_EQ(minX, 0);
  EXPECT_DOUBLE_EQ(maxX, 10);
  EXPECT_DOUBLE_EQ(maxY, 10);
  // Closing puts the arc into use, and the left bound moves from 0 to about -2.07 without a vertex
  // having changed.
  pl->SetClosed(true);
  pl->GetBounds(maxX, maxY, minX, minY);
  // The arc about (5, 5) through (10, 10) and (0, 0), radius 7.07, from 45
  // to 225 degrees counter-clockwise: it reaches x = 5 - 7.07.
  EXPECT_NEAR(minX, 5 - std::sqrt(50.0), 1e-6);
}

// ---------------------------------------------------------------------------
// Transforms and joins
// ---------------------------------------------------------------------------

TEST_F(PolylineTest, TransformsCarryTheControlPoints)
{
  auto pl = Free(Pts({{0, 0}, {10, 0}, {10, 10}}));
  pl->Segment(1)->Kind = skCurve;
  pl->SetSegmentControls(1, DoublePoint(2, 3), DoublePoint(8, 3));
  pl->Segment(2)->Kind = skArc;
  pl->SetSegmentControls(2, DoublePoint(5, 5), DoublePoint(5, 5));

  pl->Move(1, 2);
  ExpectPoint(pl->GetPoint(1), 1, 2);
  ExpectPoint(pl->Segment(1)->Control1, 3, 5);
  ExpectPoint(pl->Segment(2)->Control2, 6, 7);

  pl->Rotate(DoublePoint(1, 2), std::numbers::pi / 2);
  // (3, 5) about (1, 2) by 90 degrees: offset (2, 3) -> (-3, 2).
  ExpectPoint(pl->Segment(1)->Control1, -2, 4, 1e-5);

  // A mirror image turns the other way round. The arc's direction flag has to flip with it, or the
  // arc would take the other part of the circle between the same two vertices.
  const uint8_t reversed = pl->Segment(2)->ArcReversed;
  pl->Mirror(DoublePoint(0, 0), DoublePoint(0, 1)); // across the Y axis
  ExpectPoint(pl->Segment(1)->Control1, 2, 4, 1e-5);
  EXPECT_NE(pl->Segment(2)->ArcReversed, reversed);

  // The factors apply per axis from the fixed point (0, 0): (2, 4) becomes (2 * 2, 4 * 3) = (4,
  // 12).
  pl->Scale(DoublePoint(0, 0), 2, 3);
  ExpectPoint(pl->Segment(1)->Control1, 4, 12, 1e-5);
}

TEST_F(PolylineTest, JoinedAtBothEndsOnlyTheInnerVerticesMove)
{
  TPolyline* a = Add(Pts({{-10, 0}, {0, 0}}));
  TPolyline* b = Add(Pts({{50, 0}, {60, 0}}));
  TPolyline* pl = Add(Pts({{0, 0}, {25, 10}, {50, 0}}));
  pl->SetStartJoin(a);
  pl->SetEndJoin(b);
  // The joined ends belong to the positions of a and b, so the move of (5, 5) reaches only vertex
  // 2, from (25, 10) to (30, 15).
  pl->Move(5, 5);
  ExpectPoint(pl->GetPoint(1), 0, 0);
  ExpectPoint(pl->GetPoint(2), 30, 15);
  ExpectPoint(pl->GetPoint(3), 50, 0);
  // Moving a joined figure moves its end only.
  b->Move(0, 10);
  ExpectPoint(pl->GetPoint(3), 50, 10);
  ExpectPoint(pl->GetPoint(1), 0, 0);
  a->Move(-1, 0);
  ExpectPoint(pl->GetPoint(1), -1, 0);
  // Both ends joined to one figure: each end follows once.
  pl->SetEndJoin(a);
  // Start and end both hang on this figure now. Each moves by 3 once: vertex 3 goes from 10 to 13.
  // Were the figure told of the move once per join and moved both ends each time, it would land on
  // 16.
  a->Move(0, 3);
  ExpectPoint(pl->GetPoint(1), -1, 3);
  ExpectPoint(pl->GetPoint(3), 50, 13);
  pl->ClearJoins();
  // A join is recorded on both sides, so clearing it has to empty the other figure's list too.
  EXPECT_TRUE(a->Joins.empty());
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

TEST_F(PolylineTest, DrawStrokesOpenAndFillsClosedOutlines)
{
  ImageBench bench;
  auto open = Free(Pts({{10, 10}, {90, 10}, {90, 90}}));
  open->Draw(bench.Engine, false);
  auto filled = std::make_unique<TPolyline>(Pts({{110, 110}, {190, 110}, {190, 190}, {110, 190}}), 1, psSolid,
                                            clBlack, bsSolid, clRed, rsNone, true, nullptr, 1, nullptr);
  filled->Draw(bench.Engine, false);
  // The canvas must be gone before the image is read, as it is still painting on it until then.
  bench.Flush();
  EXPECT_EQ(bench.Image.pixel(50, 10), qRgb(0, 0, 0));
  EXPECT_EQ(bench.Image.pixel(90, 50), qRgb(0, 0, 0));
  EXPECT_EQ(bench.Image.pixel(50, 50), qRgb(255, 255, 255)); // the closing segment is not drawn
  EXPECT_EQ(bench.Image.pixel(150, 150), qRgb(255, 0, 0));   // filled in the brush colour
  EXPECT_EQ(bench.Image.pixel(150, 110), qRgb(0, 0, 0));
  EXPECT_TRUE(filled->Region.has_value());
}

TEST_F(PolylineTest, SegmentedDrawUsesEachSegmentsPen)
{
  ImageBench bench;
  auto pl = Free(Pts({{10, 10}, {90, 10}, {90, 90}}));
  // The pens of the segments count only while this flag is set. Segment 1 keeps the black pen from
  // the constructor.
  pl->SegmentedDraw = 1;
  pl->Segment(2)->PenColor = clRed;
  pl->Draw(bench.Engine, false);
  bench.Flush();
  EXPECT_EQ(bench.Image.pixel(50, 10), qRgb(0, 0, 0));
  EXPECT_EQ(bench.Image.pixel(90, 50), qRgb(255, 0, 0));
  EXPECT_EQ(pl->PenStyle, psSolid); // restored after the drawing
}

TEST_F(PolylineTest, CurvedOutlineIsDrawnAlongTheCurve)
{
  ImageBench bench;
  auto pl = Free(Pts({{20, 100}, {180, 100}}));
  // The kind goes first: SetSegmentKind chooses handles of its own, and the next line replaces
  // them.
  pl->SetSegmentKind(1, skCurve);
  pl->SetSegmentControls(1, DoublePoint(20, 20), DoublePoint(180, 20));
  pl->Draw(bench.Engine, false);
  bench.Flush();
  // Midpoint of the curve: y = 0.25 * 100 + 0.75 * 20 = 40.
  bool found = false;
  // Scans five rows round the computed y of 40, since rasterising may put the stroke a pixel or so
  // off.
  for (int y = 38; y <= 42; ++y)
    found = found || bench.Image.pixel(100, y) == qRgb(0, 0, 0);
  EXPECT_TRUE(found);
  EXPECT_EQ(bench.Image.pixel(100, 100), qRgb(255, 255, 255));
}

TEST_F(PolylineTest, TraceDrawnTwiceLeavesTheImageAsItWas)
{
  ImageBench bench;
  // A deep copy, so painting on the bench's image cannot change the picture it is compared with.
  const QImage before = bench.Image.copy();
  auto trace = TPolyline::StaticClass().StartTool(nullptr, 10, 10);
  ASSERT_NE(trace, nullptr);
  trace->ToolMouseUp(2, 100, 20);
  trace->ToolMouseMove(2, 120, 150);
  // A tool trace is drawn so that a second drawing cancels the first. That is how the rubber band
  // can be taken off again without painting the figures below it anew.
  trace->Draw(bench.Engine, false);
  trace->Draw(bench.Engine, false);
  bench.Flush();
  EXPECT_EQ(bench.Image, before);
}

// ---------------------------------------------------------------------------
// Grips and grip drags
// ---------------------------------------------------------------------------

TEST_F(PolylineTest, GripsPerVertexWithCurveHandlesAndArcCentres)
{
  TPolyline* pl = Add(Pts({{0, 0}, {10, 0}, {10, 10}}));
  pl->Segment(1)->Kind = skCurve;
  pl->SetSegmentControls(1, DoublePoint(3, 3), DoublePoint(7, 3));
  pl->Segment(2)->Kind = skArc;
  pl->SetSegmentControls(2, DoublePoint(5, 5), DoublePoint(5, 5));
  pl->Segment(3)->Kind = skCurve; // not in use while open: no handles
  Drawing.SelectFigure(pl);
  // The order is part of the expectation, as the grips are compared position by position: the
  // handles or the centre of a segment come before the grip of its start vertex. The last vertex
  // has only its own grip while the polyline is open.
  struct G {
    int32_t Kind, Index;
    double X, Y;
    TColor Color;
  } want[] = {
      {gkCurveHandle, 12, 3, 3, clRed}, {gkCurveHandle, 21, 7, 3, clRed}, {gkVertex, 1, 0, 0, clBlue},
      {gkArcCentre, 2, 5, 5, clGreen},  {gkVertex, 2, 10, 0, clBlue},     {gkVertex, 3, 10, 10, clBlue},
  };
  // Stops the test on a wrong count, so that the loop cannot read past the end of the list.
  ASSERT_EQ(pl->Handles.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pl->Handles[i]->Kind, want[i].Kind);
    EXPECT_EQ(pl->Handles[i]->Index, want[i].Index);
    EXPECT_EQ(pl->Handles[i]->X, want[i].X);
    EXPECT_EQ(pl->Handles[i]->Y, want[i].Y);
    EXPECT_EQ(pl->Handles[i]->Color, want[i].Color);
    EXPECT_EQ(pl->Handles[i]->Size, 2);
  }
  // Closed, the last curve's far handle is index 11 (vertex 1's incoming one).
  pl->SetClosed(true);
  // The grips show the state at the time they were built, so they are rebuilt after closing to
  // bring in those of the closing segment.
  pl->RebuildHandles();
  EXPECT_NE(Grip(pl, gkCurveHandle, 11), nullptr);
  EXPECT_NE(Grip(pl, gkCurveHandle, 32), nullptr);
  // A click on a vertex grip makes it active and red; reset makes it blue.
  TModPoint* v2 = Grip(pl, gkVertex, 2);
  pl->HandleClicked(v2);
  EXPECT_EQ(pl->ActiveVertex, 2);
  EXPECT_EQ(v2->Color, clRed);
  pl->ResetHandle(v2);
  EXPECT_EQ(v2->Color, clBlue);
}

TEST_F(PolylineTest, DraggingASmoothHandleTurnsTheOtherOneBrokenLeavesIt)
{
  TPolyline* pl = Add(Pts({{0, 0}, {10, 0}, {20, 0}}));
  pl->Segment(1)->Kind = skCurve;
  pl->Segment(2)->Kind = skCurve;
  // Vertex 2's incoming handle (6, 0) and outgoing handle (14, 0).
  pl->SetSegmentControls(1, DoublePoint(3, 0), DoublePoint(6, 0));
  pl->SetSegmentControls(2, DoublePoint(14, 0), DoublePoint(17, 0));
  Drawing.SelectFigure(pl);
  TToolDriver tool(Drawing);
  // Drag the outgoing handle (index 22) to (10, 4): turned by +90 degrees.
  tool.DragGrip(Grip(pl, gkCurveHandle, 22), 10, 4);
  ExpectPoint(pl->Segment(2)->Control1, 10, 4);
  ExpectPoint(pl->Segment(1)->Control2, 10, -4, 1e-5); // turned by the same angle, length 4 kept
  // The trace showed the change before the drop.
  auto* trace = dynamic_cast<TPolyline*>(tool.LastEditTrace.get());
  // The driver keeps the last trace of the drag, which lets the test look at the preview as well
  // as at the result.
  ASSERT_NE(trace, nullptr);
  ExpectPoint(trace->Segment(2)->Control1, 10, 4);

  // Breaking the knot unties its two handles. Going back to (14, 0) turns the outgoing handle by
  // -90 degrees, and the incoming one stays at (10, -4) instead of turning back to (6, 0).
  pl->SetBrokenKnot(2);
  pl->RebuildHandles();
  tool.DragGrip(Grip(pl, gkCurveHandle, 22), 14, 0);
  ExpectPoint(pl->Segment(2)->Control1, 14, 0);
  ExpectPoint(pl->Segment(1)->Control2, 10, -4, 1e-5);
}

TEST_F(PolylineTest, DraggingAVertexCarriesItsHandlesAndArcCentresFollow)
{
  TPolyline* pl = Add(Pts({{0, 0}, {10, 0}, {20, 0}}));
  pl->Segment(1)->Kind = skCurve;
  pl->SetSegmentControls(1, DoublePoint(3, 2), DoublePoint(7, 2));
  Drawing.SelectFigure(pl);
  TToolDriver tool(Drawing);
  tool.DragGrip(Grip(pl, gkVertex, 2), 10, 5);
  ExpectPoint(pl->GetPoint(2), 10, 5);
  // The vertex moved by (0, 5), and its incoming handle went along from (7, 2) to (7, 7). The
  // handle at the other end of the curve belongs to vertex 1 and stays.
  ExpectPoint(pl->Segment(1)->Control2, 7, 7);
  ExpectPoint(pl->Segment(1)->Control1, 3, 2);

  // An arc centre off the chord's midpoint moves along the line through the
  // midpoint and the centre, so the arc keeps passing through both vertices.
  TPolyline* arc = Add(Pts({{30, 0}, {40, 0}, {50, 0}}));
  arc->Segment(1)->Kind = skArc;
  arc->SetSegmentControls(1, DoublePoint(35, 5), DoublePoint(35, 5));
  Drawing.SelectFigure(arc);
  tool.DragGrip(Grip(arc, gkArcCentre, 1), 20, 20);
  // The chord from (30, 0) to (40, 0) has its midpoint at (35, 0), so the centre may move only
  // along x = 35. The drop at (20, 20) is taken to (35, 20), equally far from both vertices.
  ExpectPoint(arc->Segment(1)->Control1, 35, 20);
  ExpectPoint(arc->Segment(1)->Control2, 35, 20);
}

// ---------------------------------------------------------------------------
// Tool
// ---------------------------------------------------------------------------

TEST_F(PolylineTest, ToolClosesOnAClickNearTheFirstVertex)
{
  Drawing.DefaultPenWidth = 2;
  Drawing.DefaultBrushStyle = bsSolid;
  TToolDriver tool(Drawing);
  ASSERT_TRUE(tool.SetTool(QStringLiteral("TPolyline")));
  // A click returns a figure only when it completes one; until then the tool keeps its trace.
  EXPECT_EQ(tool.Click(0, 0), nullptr);
  auto* trace = dynamic_cast<TPolyline*>(tool.CurrentTrace());
  ASSERT_NE(trace, nullptr);
  // One click already gives two points: the clicked vertex and the free end that follows the
  // mouse.
  EXPECT_EQ(trace->PointCount, 2);
  EXPECT_EQ(trace->Mode, 0);
  EXPECT_EQ(trace->PenColor, clLime);
  EXPECT_EQ(trace->PenStyle, psDash);
  EXPECT_EQ(tool.Click(40, 0), nullptr);
  tool.MoveTo(35, 35);
  ExpectPoint(trace->GetPoint(3), 35, 35);
  EXPECT_EQ(tool.Click(40, 40), nullptr);
  // The offsets are 2 and 2.5, each below 3, while the straight distance is about 3.2, so a limit
  // of 3 on the straight distance would not close the figure here.
  TFigure* made = tool.Click(2, -2.5); // within 3 units of (0, 0)
  auto* pl = dynamic_cast<TPolyline*>(made);
  ASSERT_NE(pl, nullptr);
  // The closing click adds no vertex of its own, and the free end is dropped.
  EXPECT_EQ(pl->PointCount, 3);
  ExpectPoint(pl->GetPoint(1), 0, 0);
  ExpectPoint(pl->GetPoint(2), 40, 0);
  ExpectPoint(pl->GetPoint(3), 40, 40);
  EXPECT_EQ(pl->Closed, 1);
  // Pen, brush and mode come from the drawing's defaults; the lime dashed look belongs to the
  // trace alone.
  EXPECT_EQ(pl->PenWidth, 2);
  EXPECT_EQ(pl->BrushStyle, bsSolid);
  EXPECT_EQ(pl->Mode, 1);
  EXPECT_EQ(pl->SegmentCount(), 3);
  EXPECT_EQ(Drawing.FigureCount(), 1);
}

TEST_F(PolylineTest, ToolRightClickFinishesAnOpenPolyline)
{
  // Decides whether a polyline finished by the right button is closed; here it must stay open.
  Drawing.DefaultPLineClosed = false;
  TToolDriver tool(Drawing);
  ASSERT_TRUE(tool.SetTool(QStringLiteral("TPolyline")));
  tool.Click(0, 0);
  tool.Click(40, 0);
  tool.Click(40, 40);
  auto* pl = dynamic_cast<TPolyline*>(tool.Click(80, 40, ssRight));
  ASSERT_NE(pl, nullptr);
  // The right click and the rubber-band vertex are not vertices.
  EXPECT_EQ(pl->PointCount, 3);
  EXPECT_EQ(pl->Closed, 0);
  // Too few clicks give no figure.
  tool.Click(0, 0);
  // Only one vertex was fixed by a left click, which is too few, so nothing is added and the
  // drawing still holds the earlier polyline alone.
  EXPECT_EQ(tool.Click(5, 5, ssRight), nullptr);
  EXPECT_EQ(Drawing.FigureCount(), 1);
}

// ---------------------------------------------------------------------------
// Editing and context menu
// ---------------------------------------------------------------------------

TEST_F(PolylineTest, InsertDeleteAndDivideVertices)
{
  auto pl = Free(Pts({{0, 0}, {30, 0}, {30, 30}}));
  pl->SetSegmentKind(1, skCurve);
  pl->InsertKnot(1);
  ASSERT_EQ(pl->PointCount, 4);
  ASSERT_EQ(pl->SegmentCount(), 4);
  ExpectPoint(pl->GetPoint(2), 15, 0);
  // The base points are kept beside the current ones and need the new vertex at the same place.
  ExpectPoint(pl->GetBasePoint(2), 15, 0);
  EXPECT_EQ(pl->GetSegmentKind(1), skCurve); // both halves keep the kind
  EXPECT_EQ(pl->GetSegmentKind(2), skCurve);
  EXPECT_EQ(pl->GetSegmentKind(3), skLine);

  pl->DeleteKnot(2);
  ASSERT_EQ(pl->PointCount, 3);
  EXPECT_EQ(pl->SegmentCount(), 3);
  // The point array itself shrinks along with the count, so no stale vertex is left behind its
  // end.
  EXPECT_EQ(pl->Points.size(), 3u);
  ExpectPoint(pl->GetPoint(2), 30, 0);

  pl->LineAll();
  // Dividing into three adds two vertices, so 3 + 2 = 5, and the old end moves from number 3 to
  // number 5.
  pl->DivideSegment(2, 3); // (30, 0) - (30, 30) in thirds
  ASSERT_EQ(pl->PointCount, 5);
  ExpectPoint(pl->GetPoint(3), 30, 10, 1e-9);
  ExpectPoint(pl->GetPoint(4), 30, 20, 1e-9);
  ExpectPoint(pl->GetPoint(5), 30, 30);

  auto two = Free(Pts({{0, 0}, {1, 0}}));
  two->DeleteKnot(1); // two vertices: nothing
  EXPECT_EQ(two->PointCount, 2);
  // Knot numbers start at 1, so 0 names no segment and the call changes nothing.
  two->InsertKnot(0);
  EXPECT_EQ(two->PointCount, 2);
}

TEST_F(PolylineTest, RoundCornerLeavesStraightPiecesAndATangentArc)
{
  auto pl = Free(Pts({{0, 0}, {20, 0}, {20, 20}}));
  // The corner vertex gives way to two new ones, 5 units along each leg, so the count goes from 3
  // to 4. Each leg keeps 20 - 5 = 15 units of straight line, and the new segment 2 between them is
  // the arc.
  pl->RoundCorner(2, 5);
  ASSERT_EQ(pl->PointCount, 4);
  ExpectPoint(pl->GetPoint(2), 15, 0, 1e-9);
  ExpectPoint(pl->GetPoint(3), 20, 5, 1e-9);
  EXPECT_DOUBLE_EQ(PointDistance(pl->GetPoint(1), pl->GetPoint(2), true), 15);
  EXPECT_DOUBLE_EQ(PointDistance(pl->GetPoint(3), pl->GetPoint(4), true), 15);
  EXPECT_EQ(pl->GetSegmentKind(2), skArc);
  // Tangent to both legs: the centre lies at (15, 5), 5 from each leg.
  ExpectPoint(pl->Segment(2)->Control1, 15, 5, 1e-5);
  pl->RoundCorner(2, 0); // d <= 0: nothing
  EXPECT_EQ(pl->PointCount, 4);
}

TEST_F(PolylineTest, ContextMenuItemsTicksAndActions)
{
  TPolyline* pl = Add(Pts({{0, 0}, {10, 0}, {10, 10}}), true);
  pl->ActiveVertex = 3;
  QMenu menu;
  // The tag goes in as the first free number and comes back as the next one. The polyline reserves
  // 200 numbers and remembers its base, so RunContextMenuItem can find the item from the tag by
  // its offset.
  int32_t tag = 1000;
  pl->BuildContextMenu(&menu, tag);
  EXPECT_EQ(tag, 1200);
  EXPECT_EQ(pl->MenuTagBase, 1000);
  QStringList captions;
  for (QAction* a : menu.actions())
    captions << a->text();
  EXPECT_EQ(captions, QStringList({"Curve All", "Line All", "Open Figure", "Segmented Draw", "Control Line",
                                   "Insert Knot", "Delete Knot", "Segment", "Divide Segment To 3",
                                   "Round Corner By Arc", "Pen Pattern", "Brush Pattern"}));
  QMenu* brush = menu.actions().last()->menu();
  ASSERT_NE(brush, nullptr);
  ASSERT_FALSE(brush->actions().isEmpty());
  EXPECT_EQ(brush->actions().first()->text(), QStringLiteral("No Brush Pattern"));
  EXPECT_TRUE(brush->actions().first()->isChecked());
  // Positions in the menu and tag offsets are different things: "Segment" is the action at
  // position 7, while offset 7 below runs "Insert Knot".
  QMenu* segment = menu.actions()[7]->menu();
  ASSERT_NE(segment, nullptr);
  EXPECT_EQ(segment->actions().first()->text(), QStringLiteral("Linear"));
  EXPECT_TRUE(segment->actions().first()->isChecked());

  // "Insert Knot" on the last vertex of a closed polyline inserts into the
  // closing segment and makes vertex 1 active.
  pl->RunContextMenuItem(1000 + 7);
  ASSERT_EQ(pl->PointCount, 4);
  ExpectPoint(pl->GetPoint(4), 5, 5);
  EXPECT_EQ(pl->ActiveVertex, 1);

  pl->RunContextMenuItem(1000 + 2); // open
  EXPECT_EQ(pl->Closed, 0);
  pl->RunContextMenuItem(1000 + 0); // curve all
  EXPECT_EQ(pl->GetSegmentKind(2), skCurve);
  // The insertion left vertex 1 active, so offsets 11 and 12 work on segment 1: the first makes it
  // an arc, the second turns the arc's direction round.
  pl->RunContextMenuItem(1000 + 11); // active segment 1 to an arc
  EXPECT_EQ(pl->GetSegmentKind(1), skArc);
  const uint8_t rev = pl->Segment(1)->ArcReversed;
  pl->RunContextMenuItem(1000 + 12);
  EXPECT_NE(pl->Segment(1)->ArcReversed, rev);
  pl->RunContextMenuItem(1000 + 17);
  EXPECT_EQ(pl->SegmentedDraw, 1);
  pl->ActiveVertex = 4;
  pl->RunContextMenuItem(1000 + 8); // delete the last vertex: the active one becomes the new last
  EXPECT_EQ(pl->PointCount, 3);
  EXPECT_EQ(pl->ActiveVertex, 3);
}

TEST_F(PolylineTest, RoundCornerMenuItemAsksTheDistance)
{
  TPolyline* pl = Add(Pts({{0, 0}, {20, 0}, {20, 20}}));
  pl->ActiveVertex = 2;
  QMenu menu;
  // With a base of 0 the tags passed below are the offsets themselves.
  int32_t tag = 0;
  pl->BuildContextMenu(&menu, tag);
  TScriptedUi ui;
  // Puts the scripted answers in place of the real dialogs until the end of the test. Each
  // RunContextMenuItem call that asks for the distance takes the next queued answer.
  TScopedUi scoped(ui);
  ui.QueueInput(false);
  pl->RunContextMenuItem(16); // cancelled: nothing
  EXPECT_EQ(pl->PointCount, 3);
  ui.QueueInput(true, QStringLiteral("abc"));
  pl->RunContextMenuItem(16); // not a number: nothing
  EXPECT_EQ(pl->PointCount, 3);
  // The input takes a comma as the decimal sign: 2,5 is read as 2.5, which puts the new vertex at
  // 20 - 2.5 = 17.5.
  ui.QueueInput(true, QStringLiteral("2,5"));
  pl->RunContextMenuItem(16);
  ASSERT_EQ(pl->PointCount, 4);
  ExpectPoint(pl->GetPoint(2), 17.5, 0, 1e-9);
}

TEST_F(PolylineTest, TangentKnotMirrorsTheOutgoingHandle)
{
  auto pl = Free(Pts({{0, 0}, {10, 0}, {20, 0}}));
  pl->CurveAll();
  pl->SetBrokenKnot(2);
  EXPECT_FALSE(pl->IsTangentKnot(2));
  pl->SetKnotControls(2, DoublePoint(8, 5), DoublePoint(13, 1));
  // The outgoing handle is the one that counts. The incoming handle set above, (8, 5), is thrown
  // away and replaced by the outgoing one mirrored at the vertex: (2 * 10 - 13, 0 - 1) = (7, -1).
  pl->SetTangentKnot(2);
  EXPECT_TRUE(pl->IsTangentKnot(2));
  TDoublePoint in, out;
  pl->GetKnotControls(2, in, out);
  ExpectPoint(out, 13, 1);
  ExpectPoint(in, 7, -1, 1e-9);
}

TEST_F(PolylineTest, StyleValuesGoToTheActiveSegmentOnlyWhenSegmented)
{
  auto pl = Free(Pts({{0, 0}, {10, 0}, {20, 0}}));
  // Style number 1 is the pen width. Without segmented drawing the value goes to the polyline and
  // to its segments alike, so switching to segmented drawing later does not change the look.
  pl->SetStyleValue(1, 3);
  EXPECT_EQ(pl->PenWidth, 3);
  EXPECT_EQ(pl->Segment(1)->PenWidth, 3);
  EXPECT_EQ(pl->Segment(2)->PenWidth, 3);
  pl->SegmentedDraw = 1;
  pl->ActiveVertex = 2;
  pl->SetStyleValue(1, 5);
  EXPECT_EQ(pl->PenWidth, 3);
  EXPECT_EQ(pl->Segment(1)->PenWidth, 3);
  EXPECT_EQ(pl->Segment(2)->PenWidth, 5);
}

TEST_F(PolylineTest, LinePatternFromTheMenuIsAnOwnCopyStoredInTheRecord)
{
  TPolyline* pl = Add(Pts({{10, 10}, {150, 10}}));
  // The test takes the pattern at index 1, counted from 0, so the drawing has to offer at least
  // two.
  ASSERT_GT(Drawing.GetLinePatternCount(), 1);
  const TPattern* second = Drawing.GetLinePattern(1);
  QMenu menu;
  int32_t tag = 500;
  pl->BuildContextMenu(&menu, tag);
  // The pen patterns start at offset 25, so pattern i of the drawing is run by the base plus 25 +
  // i.
  pl->RunContextMenuItem(500 + 25 + 1);
  ASSERT_NE(pl->Pattern, nullptr);
  EXPECT_NE(pl->Pattern.get(), second); // a copy, not the drawing's pattern
  EXPECT_EQ(pl->Pattern->Name, second->Name);
  // A pattern alone makes the answer true, although the only segment in use is a straight line.
  EXPECT_TRUE(pl->IsCurved());
  // Ticked in the menu built afterwards.
  QMenu again;
  tag = 500;
  pl->BuildContextMenu(&again, tag);
  QMenu* pen = nullptr;
  for (QAction* a : again.actions())
    if (a->text() == QStringLiteral("Pen Pattern"))
      pen = a->menu();
  ASSERT_NE(pen, nullptr);
  // The first entry stands for no pattern, so pattern i is found at action i + 1 and the tick for
  // pattern 1 at action 2.
  ASSERT_EQ(pen->actions().size(), 1 + Drawing.GetLinePatternCount());
  EXPECT_FALSE(pen->actions()[0]->isChecked());
  EXPECT_TRUE(pen->actions()[2]->isChecked());
  EXPECT_EQ(pen->actions()[2]->text(), second->Name);

  // The record ends with the pattern's own record under tag 152.
  TMemoryStream p;
  // Tag 152 holds the vertices in the base part of the record, but the pattern in the polyline's
  // own part after "BaseEnd". The pattern is stored whole, not as a reference to the drawing's
  // list.
  pl->Pattern->SaveToStream(p);
  Bytes tail;
  tail.Blob(152, p.Bytes());
  const QByteArray rec = RecordOf(*pl);
  EXPECT_TRUE(rec.endsWith(tail.B));
  auto back = ReadRecord(rec, &Drawing);
  auto* read = dynamic_cast<TPolyline*>(back.get());
  ASSERT_NE(read, nullptr);
  ASSERT_NE(read->Pattern, nullptr);
  EXPECT_EQ(read->Pattern->Name, second->Name);
  EXPECT_EQ(RecordOf(*read), rec);
  // A clone has its own copy too.
  auto copy = pl->Clone();
  auto* c = dynamic_cast<TPolyline*>(copy.get());
  ASSERT_NE(c->Pattern, nullptr);
  EXPECT_NE(c->Pattern.get(), pl->Pattern.get());

  pl->RunContextMenuItem(500 + 13); // "No Pattern"
  EXPECT_EQ(pl->Pattern, nullptr);
  pl->RunContextMenuItem(500 + 25 + 99); // beyond the list: none
  EXPECT_EQ(pl->Pattern, nullptr);
}

TEST_F(PolylineTest, PatternedOutlineIsDrawnWithThePatternInsteadOfTheLine)
{
  ImageBench plain, patterned;
  auto a = Free(Pts({{10, 100}, {190, 100}}));
  a->Draw(plain.Engine, false);
  auto b = Free(Pts({{10, 100}, {190, 100}}));
  b->SetPattern(Drawing.GetLinePattern(0));
  b->Draw(patterned.Engine, false);
  plain.Flush();
  patterned.Flush();
  EXPECT_NE(plain.Image, patterned.Image);
  // Something is drawn, and not the plain straight line alone.
  int inked = 0;
  // An outline that drew nothing would also differ from the plain line, so the test counts pixels
  // that are not white as well.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      inked += patterned.Image.pixel(x, y) != qRgb(255, 255, 255);
  EXPECT_GT(inked, 0);
}

TEST_F(PolylineTest, ArrowKeysDrawAxisParallelStepsAndEnterCompletes)
{
  auto trace = TPolyline::StaticClass().StartTool(nullptr, 0, 0);
  auto* pl = static_cast<TPolyline*>(trace.get());
  int32_t clicks = 1;
  // Set to true beforehand, so the check in the loop shows that the key handler itself writes
  // false.
  bool complete = true;
  for (int i = 0; i < 4; ++i) {
    // A fresh variable for each key press, as the handler takes the key from a variable and not as
    // a constant.
    uint16_t key = 39;
    EXPECT_TRUE(pl->ToolKeyDown(clicks, key, complete, 0));
    EXPECT_FALSE(complete);
  }
  // Presses in the same direction stretch the free end: four steps of 1 unit end at (4, 0), still
  // with two points.
  EXPECT_EQ(pl->PointCount, 2); // moved 4 units, no vertex added
  ExpectPoint(pl->GetPoint(2), 4, 0);
  uint16_t up = 38;
  // A change of direction fixes the free end (4, 0) as a vertex, counts it as a click and starts a
  // new free end one unit away at (4, -1).
  pl->ToolKeyDown(clicks, up, complete, 0);
  ASSERT_EQ(pl->PointCount, 3);
  EXPECT_EQ(clicks, 2);
  ExpectPoint(pl->GetPoint(2), 4, 0);
  ExpectPoint(pl->GetPoint(3), 4, -1);
  uint16_t other = 65;
  // False tells the caller that the tool has no use for this key.
  EXPECT_FALSE(pl->ToolKeyDown(clicks, other, complete, 0));
  uint16_t enter = 13;
  EXPECT_TRUE(pl->ToolKeyDown(clicks, enter, complete, 0));
  EXPECT_TRUE(complete);
  // The end was fixed; the new polyline keeps (0, 0), (4, 0), (4, -1).
  auto made = TPolyline::StaticClass().CreateFromTrace(nullptr, nullptr, pl);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->PointCount, 3);
  ExpectPoint(made->GetPoint(3), 4, -1);
}

TEST_F(PolylineTest, VectorShapeTakesTheVerticesRelativeToTheOrigin)
{
  auto pl = Free(Pts({{10, 10}, {20, 10}, {20, 15}}));
  pl->SetSegmentKind(1, skCurve); // not followed
  TVector shape;
  pl->AddToVectorShape(DoublePoint(10, 10), &shape);
  pl->SetClosed(true);
  // The same polyline adds a second object to the shape. Once closed it becomes a polygon object,
  // and the origin (0, 0) leaves its vertices as they are.
  pl->AddToVectorShape(DoublePoint(0, 0), &shape);
  ASSERT_EQ(shape.Objects.size(), 2u);
  EXPECT_EQ(shape.Objects[0]->Kind, TVectorObject::CreatePolyline({})->Kind);
  EXPECT_EQ(shape.Objects[1]->Kind, TVectorObject::CreatePolygon({})->Kind);
  ASSERT_EQ(shape.Objects[0]->Count(), 3);
  // The origin is subtracted from each vertex: (20, 15) - (10, 10) = (10, 5).
  ExpectPoint(shape.Objects[0]->Points[2], 10, 5);
  ExpectPoint(shape.Objects[1]->Points[0], 10, 10);
}

TEST_F(PolylineTest, BreakIntoSegmentsGivesOnePiecePerSegmentWithTheEndHeads)
{
  auto pl = Free(Pts({{0, 0}, {10, 0}, {20, 0}, {20, 10}}));
  pl->RowStyle = rsBothSolid;
  pl->Segment(2)->Kind = skCurve;
  pl->SetSegmentControls(2, DoublePoint(13, 3), DoublePoint(17, 3));
  TFigureOwnedList pieces;
  EXPECT_TRUE(pl->BreakIntoSegments(pieces));
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0]->ClassName(), QStringLiteral("TLine"));
  // The heads at both ends are shared out: the first piece keeps the left one, the last piece the
  // right one, and the pieces between get none, or heads would appear in the middle of the
  // outline.
  EXPECT_EQ(pieces[0]->RowStyle, rsLeftSolid);
  auto* curve = dynamic_cast<TPolyline*>(pieces[1].get());
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->RowStyle, rsNone);
  EXPECT_EQ(curve->GetSegmentKind(1), skCurve);
  ExpectPoint(curve->Segment(1)->Control1, 13, 3);
  EXPECT_EQ(pieces[2]->RowStyle, rsRightSolid);
  ExpectPoint(pieces[2]->GetPoint(2), 20, 10);

  // One segment keeps the outline's row style; an arc piece ends at 2 pi, not 0.
  auto one = Free(Pts({{0, 0}, {10, 0}}));
  one->RowStyle = rsBothSolid;
  TFigureOwnedList single;
  one->BreakIntoSegments(single);
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0]->RowStyle, rsBothSolid);
  auto arc = Free(Pts({{0, 0}, {10, 0}}));
  arc->Segment(1)->Kind = skArc;
  // Seen from the centre (5, 0) the arc runs from angle pi to the vertex (10, 0) at angle 0. Its
  // end is stored as one full turn, 2 pi, so that the end angle stays above the start angle.
  arc->SetSegmentControls(1, DoublePoint(5, 0), DoublePoint(5, 0));
  TFigureOwnedList arcs;
  arc->BreakIntoSegments(arcs);
  auto* a = dynamic_cast<TArc*>(arcs.at(0).get());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->EndAngle, 6.283185307179586);
}

} // namespace

TEST_F(PolylineTest, CurvedFollowsEveryChangeOfItsSegments)
{
  // IsCurved keeps its answer between changes: asked before and after each
  // way a segment list or a kind can change, it answers what the segments
  // hold. A straight polyline of five vertices and a curved one of as many.
  const TDoublePointArr five = Pts({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}});
  auto curvedSegment = [] {
    return std::make_unique<TPlSegment>(7, skCurve, DoublePoint(1, 2), DoublePoint(3, 4), nullptr);
  };
  // Each row changes a segment list in one way. P is the polyline under test and O a second one
  // with a curve in its first segment. Several rows go past the methods of TPolyline and write to
  // the segments or the list directly, which is where a kept answer could go stale.
  const struct {
    const char* Name;
    std::function<void(TPolyline&, TPolyline&)> Change;
  } cases[] = {
      {"kind set", [](TPolyline& P, TPolyline&) { P.SetSegmentKind(2, skCurve); }},
      {"kind written", [](TPolyline& P, TPolyline&) { P.Segments[1]->Kind = skArc; }},
      {"kind written back", [](TPolyline& P, TPolyline&) { P.Segments[1]->Kind = skLine; }},
      {"assigned", [](TPolyline& P, TPolyline& O) { P.Segments[3]->Assign(*O.Segments[0]); }},
      {"copied over", [](TPolyline& P, TPolyline& O) { *P.Segments[4] = *O.Segments[0]; }},
      {"replaced", [&](TPolyline& P, TPolyline&) { P.Segments[0] = curvedSegment(); }},
      {"taken out and put back in place",
       [&](TPolyline& P, TPolyline&) {
         // Taking one segment out and putting another in at the same place leaves the count at
         // five, so a check of the list's size alone would miss the change.
         P.Segments.erase(P.Segments.begin() + 2);
         P.Segments.insert(P.Segments.begin() + 2, curvedSegment());
       }},
      {"lists swapped", [](TPolyline& P, TPolyline& O) { P.Segments.swap(O.Segments); }},
      {"all curved", [](TPolyline& P, TPolyline&) { P.CurveAll(); }},
      {"copied from another", [](TPolyline& P, TPolyline& O) { P.CopySegmentsFrom(O); }},
      {"vertex inserted", [](TPolyline& P, TPolyline&) { P.InsertVertex(2, DoublePoint(20, 20)); }},
      {"cleared", [](TPolyline& P, TPolyline&) { P.ClearSegments(); }},
  };
  // Works the answer out from the segments on each call, so it can serve as the measure for
  // IsCurved.
  auto holds = [](const TPolyline& P) {
    for (const auto& s : P.Segments)
      if (s->Kind != skLine)
        return true;
    return false;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Both polylines are made anew for each row, since several changes alter or swap their
    // segments.
    auto p = Free(five);
    auto other = Free(five);
    other->SetSegmentKind(1, skCurve);
    // Writing skLine changes something only if the segment was curved before, so this row starts
    // with an arc; the others start straight.
    if (std::string_view(c.Name) == "kind written back")
      p->Segments[1]->Kind = skArc;
    // This first question is needed for the test to mean anything: it makes the polyline settle an
    // answer before the change, and only a settled answer can be out of date afterwards.
    EXPECT_EQ(p->IsCurved(), holds(*p));
    EXPECT_EQ(other->IsCurved(), true);
    c.Change(*p, *other);
    EXPECT_EQ(p->IsCurved(), holds(*p));
    // The second polyline is checked as well because swapping the lists leaves it straight,
    // although it was curved before.
    EXPECT_EQ(other->IsCurved(), holds(*other));
    // Straight again.
    p->LineAll();
    EXPECT_FALSE(p->IsCurved());
  }
}
