// Surface input of the view: snapping to the grid, guides and figure
// points, guides pulled from the rulers and picked up again, the XOR cursor
// feedback, panning, and the routing of presses, moves and releases given
// as synthetic events in surface pixels.

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <limits>
#include <vector>

#include "cad/control/TVectrune.h"

namespace {

/// A component of 800 x 600 pixels that records what reaches its hooks and
/// answers the near-point snap from a point the test sets.
class TInputView : public TVectrune {
public:
  TInputView(int W = 800, int H = 600)
  {
    resize(W, H);
    show();
    SetAutoRepaint(false);
  }
  struct TCall {
    char Kind;  // 'd'own, 'm'ove, 'u'p
    double X, Y;
  };
  void SurfaceMouseDown(TObject*, TMouseButton, TShiftState, double X, double Y) override
  {
    Calls.push_back({'d', X, Y});
  }
  void SurfaceMouseMove(TObject*, TShiftState, double X, double Y) override { Calls.push_back({'m', X, Y}); }
  void SurfaceMouseUp(TObject*, TMouseButton, TShiftState, double X, double Y) override
  {
    Calls.push_back({'u', X, Y});
  }
  bool SnapToFigures(double& X, double& Y) override
  {
    if (!HasVertex || std::hypot(X - Vertex.X, Y - Vertex.Y) > 2)
      return false;
    X = Vertex.X;
    Y = Vertex.Y;
    return true;
  }
  void PaintSurface(TObject* Sender) override
  {
    ++Paints;
    TVectrune::PaintSurface(Sender);
  }
  void OffsetFigureRegions(int32_t DX, int32_t DY) override
  {
    Offset.X += DX;
    Offset.Y += DY;
  }

  void Press(int X, int Y, TMouseButton B = mbLeft) { PaintBoxMouseDown(Surface(), B, 0, X, Y); }
  void Move(int X, int Y) { PaintBoxMouseMove(Surface(), 0, X, Y); }
  void Release(int X, int Y, TMouseButton B = mbLeft) { PaintBoxMouseUp(Surface(), B, 0, X, Y); }
  const QImage& Screen() const { return Surface()->Screen(); }
  TDoublePoint World(double X, double Y) const
  {
    SurfaceToWorld(X, Y);
    return TDoublePoint{X, Y, 0};
  }

  std::vector<TCall> Calls;
  bool HasVertex = false;
  TDoublePoint Vertex;
  int Paints = 0;
  TPoint Offset;
};

class TInputTest : public ::testing::Test {
protected:
  void SetUp() override { TSurfaceDragState::Reset(); }
  void TearDown() override { TSurfaceDragState::Reset(); }
};

/// The default page: 100 x 100 mm at 4 px/mm, centred at (215, 115) on the 800 x 600 surface.
constexpr int kPageLeft = 215;
constexpr int kPageTop = 115;

}  // namespace

// ============================================================================
// Snapping
// ============================================================================

TEST_F(TInputTest, GridSnapUnderEveryZeroCornerAndBothRulerSystems)
{
  struct TCase {
    const char* Name;
    TRulerSystem System;
    double Step, Page;
    THorzZero H;
    TVertZero V;
    double X, Y, WantX, WantY;
  };
  // Tolerance 12 / 4 px = 3 mm. Lines lie at i x step from the page's left
  // and top edges, whatever the zero corner.
  const TCase cases[] = {
      {"nearer line", rsMetric, 5, 100, vzLeft, vzTop, 12.4, 13.1, 10, 15},
      {"last line, none on the far edge", rsMetric, 5, 100, vzLeft, vzTop, 97.6, 99, 95, 99},
      {"exactly the tolerance away stays", rsMetric, 10, 100, vzLeft, vzTop, 13, 12.999, 13, 10},
      {"zero left top", rsMetric, 5, 102, vzLeft, vzTop, 3.9, 98.6, 5, 100},
      {"zero right bottom", rsMetric, 5, 102, vzRight, vzBottom, 3.9, 98.6, 2, 97},
      {"zero right top", rsMetric, 5, 102, vzRight, vzTop, 3.9, 98.6, 2, 100},
      {"zero left bottom", rsMetric, 5, 102, vzLeft, vzBottom, 3.9, 98.6, 5, 97},
      {"line on the far edge is left out", rsMetric, 3, 297, vzLeft, vzTop, 296.5, 296.5, 294, 294},
      {"far edge seen from the right", rsMetric, 3, 297, vzRight, vzBottom, 0.5, 0.5, 3, 3},
      // 4 sixteenths of an inch = 6.35 mm.
      {"sixteenths", rsWhitworth, 4, 100, vzLeft, vzTop, 7, 50, 6.35, 50.8},
      {"sixteenths beyond the tolerance", rsWhitworth, 4, 100, vzLeft, vzTop, 99, 96, 99, 95.25},
      {"sixteenths from the bottom", rsWhitworth, 4, 100, vzLeft, vzBottom, 7, 7, 6.35, 100 - 95.25},
      // 8 inches are 128 sixteenths: the 32nd line lies on the edge.
      {"sixteenths, far edge", rsWhitworth, 4, 203.2, vzLeft, vzTop, 202, 202, 202, 202},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TInputView v;
    v.SetRulerSystem(c.System);
    v.SetGridStep(c.Step);
    v.SetWorkWidth(c.Page);
    v.SetWorkHeight(c.Page);
    v.SetZoomScale(100);
    v.SetHorizontalZero(c.H);
    v.SetVerticalZero(c.V);
    v.SetSnapToGrids(true);
    double x = c.X, y = c.Y;
    v.SnapPoint(x, y);
    EXPECT_NEAR(x, c.WantX, 1e-9);
    EXPECT_NEAR(y, c.WantY, 1e-9);
  }
}

TEST_F(TInputTest, GuidesAndGridPerAxisAndNearPointFirst)
{
  struct TCase {
    const char* Name;
    bool Grid, Guides, Near;
    double X, Y, WantX, WantY;
  };
  // Grid step 10; a vertical guide at 14, a horizontal one at 33; a vertex at (41.7, 12.2).
  const TCase cases[] = {
      {"tie goes to the grid", true, true, false, 12, 50, 10, 50},
      {"nearer guide wins", true, true, false, 12.9, 32.6, 14, 33},
      {"guide alone", false, true, false, 12, 35.5, 14, 33},
      {"guides not asked", true, false, false, 12.9, 32.4, 10, 30},
      {"axes apart: grid on x, guide on y", true, true, false, 9.9, 33.4, 10, 33},
      {"near point before a closer grid line", true, true, true, 40.5, 11.0, 41.7, 12.2},
      {"near point out of reach", true, true, true, 39.0, 11.0, 40, 10},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TInputView v;
    v.SetGridStep(10);
    v.SetSnapToGrids(c.Grid);
    v.SetSnapToGuides(c.Guides);
    v.SetSnapToNearPoint(c.Near);
    v.AddGuide(0, 14);
    v.AddGuide(1, 33);
    v.HasVertex = true;
    v.Vertex = TDoublePoint{41.7, 12.2, 0};
    double x = c.X, y = c.Y;
    v.SnapPoint(x, y);
    EXPECT_DOUBLE_EQ(x, c.WantX);
    EXPECT_DOUBLE_EQ(y, c.WantY);
  }
}

TEST_F(TInputTest, CursorSnapsOnlyWhereATool_Or_ADragWantsIt)
{
  struct TCase {
    uint8_t Mode;
    bool Dragging;
    bool Snaps;
  };
  const TCase cases[] = {{0, false, false}, {0, true, true}, {1, false, false}, {1, true, false},
                         {7, true, false},  {4, false, true}, {11, false, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.Mode) << (c.Dragging ? " dragging" : ""));
    TInputView v;
    v.SetSnapToGrids(true);
    v.SetToolState(c.Mode, QStringLiteral("TLine"), nullptr);
    if (c.Dragging)
      v.BeginSurfaceDrag();
    double x = 12.4, y = 12.4;
    v.SnapCursorPoint(x, y);
    EXPECT_DOUBLE_EQ(x, c.Snaps ? 10 : 12.4);
    EXPECT_EQ(v.SnapMark().X != TVRDrawBox::FeedbackNone, c.Snaps);
  }
}

TEST_F(TInputTest, SnappedMoveReachesTheHookAndTheMarkCirclesIt)
{
  TInputView v;
  v.SetSnapToGrids(true);
  v.SetToolState(4, QStringLiteral("TLine"), nullptr);
  v.PaintNow();
  const QImage clean = v.Screen().copy();
  // World (12.25, 12.75) snaps to (10, 15): pixel (255, 175).
  v.Move(kPageLeft + 49, kPageTop + 51);
  ASSERT_EQ(v.Calls.size(), 1u);
  EXPECT_DOUBLE_EQ(v.Calls[0].X, 10);
  EXPECT_DOUBLE_EQ(v.Calls[0].Y, 15);
  EXPECT_EQ(v.SnapMark().X, 255);
  EXPECT_EQ(v.SnapMark().Y, 175);
  // Inside the circle the white page is XORed with aqua: red; outside it stays.
  EXPECT_EQ(v.Screen().pixel(257, 177), qRgb(255, 0, 0));
  EXPECT_EQ(v.Screen().pixel(250, 170), clean.pixel(250, 170));
  // Leaving the surface erases every trace of the feedback.
  v.PaintBoxMouseLeave(v.Surface());
  EXPECT_EQ(v.Screen(), clean);
}

// ============================================================================
// Cursor feedback
// ============================================================================

TEST_F(TInputTest, EveryFeedbackKindDrawnTwiceLeavesTheScreenAsItWas)
{
  struct TCase {
    const char* Name;
    TGuideTraces Trace;
    bool Cross;
  };
  const TCase cases[] = {{"ruler marks", gtNone, false}, {"ninety", gtNinty, false},
                         {"thirty", gtThirty, true},     {"forty-five", gtFortyFive, false},
                         {"sixty", gtSixty, false},      {"custom", gtCustom, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TInputView v;
    v.SetGuideTrace(c.Trace);
    v.SetDrawInCursor(c.Cross);
    v.SetSnapToGrids(true);
    v.SetToolState(4, QStringLiteral("TLine"), nullptr);
    int custom = 0;
    TDoublePoint customAt;
    v.OnCustomGuideTrace = [&](TObject*, int32_t X, int32_t Y, double DX, double DY, TCanvas* C) {
      ++custom;
      customAt = TDoublePoint{DX, DY, 0};
      C->MoveTo(X - 20, Y);
      C->LineTo(X + 20, Y);
    };
    v.PaintNow();
    const QImage clean = v.Screen().copy();
    v.Surface()->ClearShown();
    v.Move(300, 200);
    const QImage once = v.Screen().copy();
    EXPECT_NE(once, clean);
    v.Move(420, 330);
    v.Move(420, 330);  // the same point again changes nothing
    v.PaintBoxMouseLeave(v.Surface());
    EXPECT_EQ(v.Screen(), clean);
    if (c.Trace == gtCustom) {
      // Drawn at two points, erased at both: four calls, with snapped world points.
      EXPECT_EQ(custom, 4);
      EXPECT_DOUBLE_EQ(customAt.X, 50);
      EXPECT_DOUBLE_EQ(customAt.Y, 55);
    } else {
      // Only the feedback's own rectangles went to the screen.
      EXPECT_FALSE(v.Surface()->Shown().isEmpty());
      EXPECT_FALSE(v.Surface()->Shown().contains(QPoint(700, 550)));
    }
  }
}

TEST_F(TInputTest, SlantedTraceRunsAcrossTheSurface)
{
  // 30 degrees through (100, 200) on a 400-pixel-wide surface: from (0, 142)
  // to (400, 373) and from (0, 258) to (400, 27).
  TInputView v(400, 400);
  v.SetGuideTrace(gtThirty);
  v.PaintNow();
  const QImage clean = v.Screen().copy();
  v.Move(100, 200);
  // The lines are dotted: some pixel next to each point changed.
  auto changedNear = [&](int X, int Y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (clean.valid(X + dx, Y + dy) && v.Screen().pixel(X + dx, Y + dy) != clean.pixel(X + dx, Y + dy))
          return true;
    return false;
  };
  for (const QPoint p : {QPoint(0, 142), QPoint(0, 258), QPoint(50, 171), QPoint(360, 350), QPoint(360, 50)}) {
    SCOPED_TRACE(testing::Message() << p.x() << "," << p.y());
    EXPECT_TRUE(changedNear(p.x(), p.y()));
  }
  EXPECT_FALSE(changedNear(0, 200));
  EXPECT_FALSE(changedNear(360, 200));
}

TEST_F(TInputTest, AfterARepaintTheNextMoveDoesNotErase)
{
  TInputView v;
  v.SetGuideTrace(gtNinty);
  v.SetDrawInCursor(true);
  v.PaintNow();
  const QImage clean = v.Screen().copy();
  v.Move(300, 200);
  v.PaintNow();  // the feedback is gone with the repaint
  EXPECT_EQ(v.Screen(), clean);
  v.Move(350, 260);
  v.PaintBoxMouseLeave(v.Surface());
  // Had the move erased at (300, 200), its lines would show now.
  EXPECT_EQ(v.Screen(), clean);
}

// ============================================================================
// Guides
// ============================================================================

TEST_F(TInputTest, GuidesPulledFromTheRulers)
{
  TInputView v;
  v.PaintNow();
  const QImage clean = v.Screen().copy();

  // Top ruler, released a pixel lower: no drag began, still a horizontal guide.
  v.Press(400, 10);
  v.Release(400, 11);
  ASSERT_EQ(v.GuideCount(), 1);
  EXPECT_EQ(v.GetGuide(0).Kind, 1);
  EXPECT_DOUBLE_EQ(v.GetGuide(0).Position, v.World(400, 11).Y);
  EXPECT_EQ(v.Screen(), clean);

  // Left ruler, dragged into the page: a vertical guide where it is dropped;
  // the hooks never heard of it and the XOR line left nothing behind.
  v.Press(10, 300);
  v.Move(40, 300);  // starts the drag
  v.Move(255, 301);
  EXPECT_EQ(TSurfaceDragState::Current().SurfaceDragMode, sdmVertGuide);
  EXPECT_NE(v.Screen().pixel(255, 150), clean.pixel(255, 150));  // the line at x 255
  v.Release(263, 301);
  ASSERT_EQ(v.GuideCount(), 2);
  EXPECT_EQ(v.GetGuide(1).Kind, 0);
  EXPECT_DOUBLE_EQ(v.GetGuide(1).Position, 12);
  EXPECT_EQ(TSurfaceDragState::Current().SurfaceDragMode, sdmNone);
  EXPECT_FALSE(v.Dragging());
  v.PaintBoxMouseLeave(v.Surface());
  EXPECT_EQ(v.Screen(), clean);
  for (const auto& call : v.Calls)
    EXPECT_EQ(call.Kind, 'm');  // only the moves after the drag reach the hook

  // Without rulers the strips are drawing area.
  v.SetRulerVisible(false);
  v.PaintNow();
  v.Press(400, 10);
  v.Release(400, 11);
  EXPECT_EQ(v.GuideCount(), 2);
}

TEST_F(TInputTest, PickGuideTakesTheFirstWithinSixPixelsAndDragsItAtOnce)
{
  TInputView v;
  v.AddGuide(0, 20);  // x pixel 295
  v.AddGuide(0, 21);  // x pixel 299
  v.AddGuide(1, 50);
  v.PaintNow();

  v.SetLockGuides(true);
  EXPECT_FALSE(v.PickGuide(20.8, 70));
  EXPECT_EQ(v.GuideCount(), 3);
  v.SetLockGuides(false);

  EXPECT_FALSE(v.PickGuide(22.5, 70));  // 6 pixels from the second: not taken
  // 3.2 pixels from the first, 0.8 from the second: the first in list order.
  ASSERT_TRUE(v.PickGuide(20.8, 70));
  EXPECT_EQ(v.GuideCount(), 2);
  EXPECT_DOUBLE_EQ(v.GetGuide(0).Position, 21);
  EXPECT_EQ(TSurfaceDragState::Current().SurfaceDragMode, sdmVertGuide);
  EXPECT_TRUE(v.Dragging());
  EXPECT_FALSE(TSurfaceDragState::Current().DragPending);

  // The first move takes the painted guide away with the XOR line.
  const QRgb guideColour = v.Screen().pixel(295, 300);
  v.Move(331, 300);
  EXPECT_NE(v.Screen().pixel(295, 300), guideColour);
  v.Release(331, 300);
  ASSERT_EQ(v.GuideCount(), 3);
  EXPECT_DOUBLE_EQ(v.GetGuide(2).Position, 29);
  EXPECT_EQ(TSurfaceDragState::Current().SurfaceDragMode, sdmNone);

  // A horizontal guide by its Y.
  ASSERT_TRUE(v.PickGuide(5, 51));
  EXPECT_EQ(TSurfaceDragState::Current().SurfaceDragMode, sdmHorzGuide);
}

// ============================================================================
// Panning and routing
// ============================================================================

TEST_F(TInputTest, MiddleButtonPansTheViewOrTheDetailWindow)
{
  TInputView v;
  v.SetZoomScale(400);  // a 1600-pixel page: both bars shown
  v.SetDetailScale(100);
  v.PaintNow();
  const int32_t h0 = v.GetHorzScrollPos(), v0 = v.GetVertScrollPos();

  // Range 1625, page 770 and 570, tracks 786 and 586: 50 pixels of mouse
  // are 24 track pixels and 50 pixels of scroll; 40 are 14 and 39.
  v.Press(300, 300, mbMiddle);
  EXPECT_EQ(TSurfaceDragState::Current().SurfaceDragMode, sdmPan);
  v.Move(250, 260);  // starts the pan
  v.Move(250, 260);
  EXPECT_EQ(v.GetHorzScrollPos(), h0 + 50);
  EXPECT_EQ(v.GetVertScrollPos(), v0 + 39);
  EXPECT_EQ(v.Offset.X, -50);
  EXPECT_EQ(v.Offset.Y, -39);
  EXPECT_TRUE(v.Calls.empty());  // a pan moves nothing of the tool's
  v.Release(250, 260, mbMiddle);
  EXPECT_EQ(TSurfaceDragState::Current().SurfaceDragMode, sdmNone);
  EXPECT_TRUE(v.Calls.empty());

  // In the detail window the window's picture follows the mouse: 80 and 20
  // pixels from the press at 4 px/mm move its origin 20 and 5 mm the other way.
  v.SetDetailWindow(true);
  v.PaintNow();
  const TRect d = v.DetailRect();
  const TDoublePoint origin = v.DetailOrigin();
  v.Press(d.Left + 100, d.Top + 100, mbMiddle);
  EXPECT_EQ(TSurfaceDragState::Current().SurfaceDragMode, sdmDetailPan);
  EXPECT_TRUE(v.DetailPressed());
  v.Move(d.Left + 140, d.Top + 100);  // starts
  v.Move(d.Left + 180, d.Top + 120);
  EXPECT_DOUBLE_EQ(v.DetailOrigin().X, origin.X - 20);
  EXPECT_DOUBLE_EQ(v.DetailOrigin().Y, origin.Y - 5);
  v.Release(d.Left + 180, d.Top + 120, mbMiddle);
  EXPECT_EQ(TSurfaceDragState::Current().SurfaceDragMode, sdmNone);
}

TEST_F(TInputTest, PanAlongAnAxisWithoutRangeLeavesThatAxis)
{
  TInputView v;
  v.SetWorkWidth(400);  // 1600 pixels wide, 80 high: only the horizontal bar
  v.SetWorkHeight(20);
  v.SetToolState(11, QString(), nullptr);
  v.PaintNow();
  ASSERT_EQ(v.VertScrollRange(), 0);
  const int32_t h0 = v.GetHorzScrollPos();
  v.Press(400, 300);
  v.Move(300, 100);
  v.Move(300, 100);
  EXPECT_EQ(v.GetVertScrollPos(), 0);
  EXPECT_GT(v.GetHorzScrollPos(), h0);
  v.Release(300, 100);
}

TEST_F(TInputTest, AReleaseWithinThreePixelsStillEndsThePan)
{
  TInputView v;
  v.SetZoomScale(400);
  v.PaintNow();
  v.SetAutoRepaint(true);
  const int32_t h0 = v.GetHorzScrollPos();
  v.Paints = 0;
  v.Press(300, 300, mbMiddle);
  v.Move(302, 302);  // within the threshold: no drag yet
  EXPECT_FALSE(v.Dragging());
  v.Release(302, 302, mbMiddle);
  EXPECT_EQ(TSurfaceDragState::Current().SurfaceDragMode, sdmNone);
  EXPECT_FALSE(TSurfaceDragState::Current().DragPending);
  EXPECT_EQ(v.GetHorzScrollPos(), h0);
  EXPECT_EQ(v.Paints, 1);  // the release repaints once
  // The release went to the drag, not to the tool.
  for (const auto& call : v.Calls)
    EXPECT_NE(call.Kind, 'u');
}

TEST_F(TInputTest, PressesMovesAndReleasesReachTheHooksInWorldUnits)
{
  TInputView v;
  v.PaintNow();
  std::vector<char> events;
  v.OnSurfaceMouseDown = [&](TObject*, TMouseButton, TShiftState, double X, double) {
    events.push_back('D');
    EXPECT_DOUBLE_EQ(X, 10);
  };
  v.OnSurfaceMove = [&](TObject*, TShiftState, double, double) { events.push_back('M'); };
  v.OnSurfaceMouseUp = [&](TObject*, TMouseButton, TShiftState, double, double) { events.push_back('U'); };
  v.Press(kPageLeft + 40, kPageTop + 80);
  v.Move(kPageLeft + 44, kPageTop + 80);
  v.Release(kPageLeft + 48, kPageTop + 84);
  ASSERT_EQ(v.Calls.size(), 3u);
  EXPECT_EQ(v.Calls[0].Kind, 'd');
  EXPECT_DOUBLE_EQ(v.Calls[0].Y, 20);
  EXPECT_DOUBLE_EQ(v.Calls[1].X, 11);
  EXPECT_DOUBLE_EQ(v.Calls[2].X, 12);
  EXPECT_DOUBLE_EQ(v.Calls[2].Y, 21);
  EXPECT_EQ(events, (std::vector<char>{'D', 'M', 'U'}));

  // The site plan's way in: a key state becomes the shift state.
  TShiftState shift = 0;
  v.OnSurfaceMouseDown = [&](TObject*, TMouseButton, TShiftState S, double, double) { shift = S; };
  v.SurfaceMouseDownAt(mbLeft, 2 | 4, kPageLeft, kPageTop);
  EXPECT_EQ(shift, ssCtrl | ssAlt);
}

TEST_F(TInputTest, FarPointsConvertWithoutOverflow)
{
  TInputView v;
  v.SetZoomScale(3000);
  v.SetSnapToGrids(true);
  v.SetGuideTrace(gtSixty);
  v.SetToolState(11, QString(), nullptr);
  v.PaintNow();
  const int32_t big = std::numeric_limits<int32_t>::max(), small = std::numeric_limits<int32_t>::min();
  v.Press(small, small);
  v.Move(big, big);
  v.Move(small, big);
  v.Release(big, small);
  v.SetToolState(4, QStringLiteral("TLine"), nullptr);
  v.Move(big, small);
  v.PaintBoxMouseLeave(v.Surface());
  EXPECT_EQ(TSurfaceDragState::Current().SurfaceDragMode, sdmNone);
}

TEST_F(TInputTest, DropsAndDragsOverTellTheSourceKind)
{
  struct TDropView : TInputView {
    void SurfaceDragDrop(TObject*, int32_t Kind, double X, double Y) override { Drops.push_back({Kind, X, Y}); }
    void SurfaceDragOver(TObject*, int32_t Kind, TDragState, bool& Accept, double, double) override
    {
      Accept = Kind == 4;
    }
    struct TDrop {
      int32_t Kind;
      double X, Y;
    };
    std::vector<TDrop> Drops;
  } v;
  v.PaintNow();
  TDragSource block;
  block.BlockBox = true;
  block.BlockFile = QStringLiteral("vana.vrb");
  bool accept = false;
  v.PaintBoxDragOver(v.Surface(), block, kPageLeft + 8, kPageTop + 8, dsDragMove, accept);
  EXPECT_TRUE(accept);
  EXPECT_EQ(v.DraggedBlockFile(), QStringLiteral("vana.vrb"));
  ASSERT_EQ(v.Calls.size(), 1u);  // the move hook follows the drag
  v.PaintBoxDragDrop(v.Surface(), block, kPageLeft + 8, kPageTop + 12);
  TDragSource own;
  own.Widget = v.Surface();
  v.PaintBoxDragDrop(v.Surface(), own, kPageLeft, kPageTop);
  v.PaintBoxDragDrop(v.Surface(), TDragSource{}, kPageLeft, kPageTop);
  ASSERT_EQ(v.Drops.size(), 3u);
  EXPECT_EQ(v.Drops[0].Kind, 4);
  EXPECT_DOUBLE_EQ(v.Drops[0].X, 2);
  EXPECT_DOUBLE_EQ(v.Drops[0].Y, 3);
  EXPECT_EQ(v.Drops[1].Kind, 3);
  EXPECT_EQ(v.Drops[2].Kind, 0);
}

TEST_F(TInputTest, NearPointSnapFindsAVertexOfTheDrawing)
{
  // The drawing's own answer (no test override): a line's end before the grid.
  TVectrune d;
  d.resize(800, 600);
  d.SetAutoRepaint(false);
  d.AddLine(0, 1, 41.7, 12.2, 60, 30, psSolid, clBlack, rsNone, false);
  d.SetSnapToGrids(true);
  d.SetSnapToNearPoint(true);
  double x = 41.4, y = 12.0;
  d.SnapPoint(x, y);
  EXPECT_DOUBLE_EQ(x, 41.7);
  EXPECT_DOUBLE_EQ(y, 12.2);
  // Away from every figure the grid takes the point.
  x = 21.4, y = 12.0;
  d.SnapPoint(x, y);
  EXPECT_DOUBLE_EQ(x, 20);
  EXPECT_DOUBLE_EQ(y, 10);
}
