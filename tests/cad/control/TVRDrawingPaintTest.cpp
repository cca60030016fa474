// The drawing's figure walks for painting, grips, guides and faces, and its
// queries over all figures: which figures are asked, with which grayed flag.

#include <QApplication>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <random>

#include "TVRDrawingTestSupport.h"
#include "cad/control/PaintedOutlines.h"
#include "cad/control/SettledWalk.h"
#include "cad/figures/TArc.h"
#include "cad/figures/TCircle.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TLayer.h"
#include "cad/figures/TLine.h"
#include "cad/figures/TNoted.h"
#include "cad/figures/TPolyline.h"
#include "cad/figures/TText.h"
#include "cad/figures/TModPoint.h"
#include "cad/foundation/TFaceRecord.h"
#include "platform/Printer.h"
#include "platform/Stream.h"
#include "platform/Ui.h"

namespace {

/// A 400 x 300 view of a 400 x 300 page that paints only when asked.
void SetUpSmallView(TVectrune& D)
{
  D.resize(400, 300);
  D.SetAutoRepaint(false);
  D.SetWorkWidth(400);
  D.SetWorkHeight(300);
}

/// A box that logs what the drawing asks of it.
class TPaintProbe : public TEditTestBox {
public:
  using TEditTestBox::TEditTestBox;
  void Draw(TVRDrawEngine&, bool Grayed) override { Log.push_back(Grayed ? "draw grayed" : "draw"); }
  void DrawDimensionLines(TVRDrawEngine&, bool) override { Log.push_back("dims"); }
  void DrawHandles(TVRDrawEngine&, bool Grayed) override { Log.push_back(Grayed ? "grips grayed" : "grips"); }
  void DrawExtras(TVRDrawEngine&) override { Log.push_back("extras"); }
  void CollectFaces(TFaceList& Faces) override
  {
    Log.push_back("faces");
    Faces.push_back(std::make_unique<TFaceRecord>(T3DPointArray{}, 0, 0, 0, false));
  }
  bool GetZRangeInRect(const TDoubleRect&, double& LowZ, double& HighZ) override
  {
    if (!ReportsZ)
      return false;
    LowZ = Low;
    HighZ = High;
    return true;
  }
  void GetIsoBounds(double& X1, double& Y1, double& X2, double& Y2) override
  {
    X1 = GetPoint(1).X, Y1 = GetPoint(1).Y, X2 = GetPoint(3).X, Y2 = GetPoint(3).Y;
  }
  std::vector<std::string> Log;
  bool ReportsZ = false;
  double Low = 0, High = 0;
};

class TVRDrawingPaintTest : public TDrawingTest {
protected:
  void SetUp() override
  {
    TDrawingTest::SetUp();
    const int32_t gray = D->AddLayer(QStringLiteral("G"));
    const int32_t hidden = D->AddLayer(QStringLiteral("H"));
    D->GetLayer(gray)->State = lsGrayed;
    D->GetLayer(hidden)->State = lsHidden;
    Normal = Add(0, 0, 10, 10, 0);
    Grayed = Add(20, 20, 30, 30, gray);
    Hidden = Add(40, 40, 50, 50, hidden);
  }
  TPaintProbe* Add(double X1, double Y1, double X2, double Y2, int32_t Layer)
  {
    auto p = std::make_unique<TPaintProbe>(D.get(), D->GetLayer(Layer), X1, Y1, X2, Y2);
    return static_cast<TPaintProbe*>(D->AddFigure(std::move(p)));
  }
  void ClearLogs()
  {
    for (TPaintProbe* p : {Normal, Grayed, Hidden})
      p->Log.clear();
  }
  TPaintProbe* Normal = nullptr;
  TPaintProbe* Grayed = nullptr;
  TPaintProbe* Hidden = nullptr;
};

using TLog = std::vector<std::string>;

TEST_F(TVRDrawingPaintTest, HiddenLayersAreNeverAskedAndGrayedOnesAreGrayed)
{
  D->DrawAllFigures();
  D->DrawHandles();
  D->DrawFigureGuides();
  TFaceList faces;
  D->CollectFaces(faces);
  EXPECT_EQ(Normal->Log, (TLog{"draw", "dims", "grips", "extras", "faces"}));
  EXPECT_EQ(Grayed->Log, (TLog{"draw grayed", "dims", "grips grayed", "extras", "faces"}));
  EXPECT_EQ(Hidden->Log, TLog{});
  EXPECT_EQ(faces.size(), 2u);
}

TEST_F(TVRDrawingPaintTest, InvisibleFiguresAndGuidesOff)
{
  Normal->Visible = 0;
  D->FigureGuides = false;
  D->DrawAllFigures();
  D->DrawFigureGuides();
  EXPECT_EQ(Normal->Log, TLog{});
  EXPECT_EQ(Grayed->Log, (TLog{"draw grayed", "dims"}));
}

TEST_F(TVRDrawingPaintTest, RangeCheckSkipsFiguresOutsideTheView)
{
  TDoubleRect visible{};
  D->GetVisibleRect(visible);
  TPaintProbe* far = Add(visible.Right + 1000, visible.Bottom + 1000, visible.Right + 1010,
                         visible.Bottom + 1010, 0);
  D->DrawFigures(true);
  EXPECT_EQ(far->Log, TLog{});
  D->DrawFigures(false);
  EXPECT_EQ(far->Log, (TLog{"draw", "dims"}));
}

TEST_F(TVRDrawingPaintTest, FaceEventsFireAfterEachFigureAndAtTheEnd)
{
  TLog events;
  D->OnCollectFigureFaces = [&](TObject*, TFigure* f, TFaceList& Faces) {
    events.push_back(f == Normal ? "normal " + std::to_string(Faces.size()) : "grayed " + std::to_string(Faces.size()));
  };
  D->OnCollectFaces = [&](TObject*, TFaceList& Faces) { events.push_back("all " + std::to_string(Faces.size())); };
  D->CollectFigureFaces();
  D->CollectFigureFaces(); // the previous faces are dropped first
  EXPECT_EQ(D->Faces().size(), 2u);
  EXPECT_EQ(events, (TLog{"normal 1", "grayed 2", "all 2", "normal 1", "grayed 2", "all 2"}));
}

TEST_F(TVRDrawingPaintTest, HeightInRectIsTheMeanOfTheReportedRange)
{
  const TDoubleRect r = DoubleRect(0, 0, 100, 100);
  EXPECT_DOUBLE_EQ(D->GetZRangeInRect(r), 0.0);
  Normal->ReportsZ = true;
  Normal->Low = 100, Normal->High = 300;
  Grayed->ReportsZ = true;
  Grayed->Low = 50, Grayed->High = 120;
  Hidden->ReportsZ = true;
  Hidden->Low = -1000, Hidden->High = 5000; // hidden: not asked
  // Lowest 50, highest 300: (50 + 300) / 2.
  EXPECT_DOUBLE_EQ(D->GetZRangeInRect(r), 175.0);
}

TEST_F(TVRDrawingPaintTest, IsoExtentsCoverEveryFigure)
{
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  D->GetIsoExtents(x1, y1, x2, y2);
  EXPECT_DOUBLE_EQ(x1, 0.0);
  EXPECT_DOUBLE_EQ(y1, 0.0);
  EXPECT_DOUBLE_EQ(x2, 50.0); // the hidden figure counts too
  EXPECT_DOUBLE_EQ(y2, 50.0);
}

} // namespace

namespace {

TEST_F(TVRDrawingPaintTest, PaintKeepsTheCleanPageAndRefreshDrawsNoFigureAgain)
{
  D->SelectFigure(Normal);
  ClearLogs();
  D->PaintNow();
  EXPECT_EQ(Normal->Log, (TLog{"draw", "dims", "grips", "extras"}));
  ASSERT_FALSE(D->CleanImage().isNull());
  EXPECT_EQ(D->CleanImage().size(), D->BackgroundImage().size());

  // Selection changes and the grip blink start from the kept page.
  for (const char* step : {"RefreshSelection", "RepaintHandles"}) {
    SCOPED_TRACE(step);
    ClearLogs();
    if (std::string(step) == "RefreshSelection")
      D->RefreshSelection();
    else
      D->RepaintHandles();
    EXPECT_EQ(Normal->Log, (TLog{"grips", "extras"}));
    EXPECT_EQ(D->SelectedCount(), 1);
  }
}

TEST_F(TVRDrawingPaintTest, GripsAreDrawnOverTheCleanPageOnly)
{
  TLine* line = AddTestLine(0, 0, 40, 0);
  D->SelectFigure(line);
  D->PaintNow();
  // The kept page has the line but no grips; the painted one has both.
  EXPECT_NE(D->CleanImage(), D->BackgroundImage());
  const QImage painted = D->BackgroundImage().copy();
  D->DeselectAll(0);
  D->PaintNow();
  EXPECT_EQ(D->CleanImage(), D->BackgroundImage());
  EXPECT_NE(painted, D->BackgroundImage());
}

/// A line that leaves the engine's pen and brush yellow after its grips, as
/// a class drawing marks of its own after its grips does.
class TGripsThenYellow : public TLine {
public:
  using TLine::TLine;
  void DrawHandles(TVRDrawEngine& Engine, bool Grayed) override
  {
    TLine::DrawHandles(Engine, Grayed);
    Engine.SetPen(1, psSolid, clYellow);
    Engine.SetBrush(clYellow, bsSolid);
  }
};

TEST(TVRDrawingPaintGrips, GripsDrawnAsOneRunLookAsEachFigureDrawingItsOwn)
{
  // The drawing's grip walk draws the grips of figures one after another as
  // one run of markers; each picture must be that of every figure drawing
  // its grips with a run of its own, whatever a figure draws between them.
  enum TKind { Line, Yellow, LineWithYellowAttached, Polyline, PolylineWithYellowAttached };
  struct TCase {
    const char* Name;
    std::vector<TKind> Figures;
  };
  const TCase cases[] = {
      {"lines", {Line, Line, Line}},
      {"a class drawing after its grips between lines", {Line, Yellow, Line}},
      {"an attached figure drawing after the grips", {LineWithYellowAttached, Line}},
      {"polylines drawing to their active vertex", {Polyline, Line, Polyline, Line}},
      {"a polyline's attached figure drawing after its grips", {PolylineWithYellowAttached, Line}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TVectrune d;
    SetUpSmallView(d);
    d.SetRecordUndo(false);
    std::vector<TFigure*> figures;
    for (size_t i = 0; i < c.Figures.size(); ++i) {
      const double x = 20 + 80 * double(i);
      switch (c.Figures[i]) {
      case Line:
      case LineWithYellowAttached: {
        auto l = std::make_unique<TLine>(1, x, 20, x + 50, 60, psSolid, clBlack, rsNone, d.GetLayer(0), 1, &d);
        if (c.Figures[i] == LineWithYellowAttached)
          l->AttachOwned(std::make_unique<TGripsThenYellow>(1, x, 70, x + 50, 80, psSolid, clBlack, rsNone,
                                                            d.GetLayer(0), 1, &d));
        figures.push_back(d.AddFigure(std::move(l)));
        break;
      }
      case Yellow:
        figures.push_back(d.AddFigure(std::make_unique<TGripsThenYellow>(1, x, 20, x + 50, 60, psSolid, clBlack,
                                                                         rsNone, d.GetLayer(0), 1, &d)));
        break;
      case Polyline:
      case PolylineWithYellowAttached:
        d.AddPolyline(0, {TDoublePoint{x, 20, 0}, TDoublePoint{x + 40, 30, 0}, TDoublePoint{x + 20, 60, 0}}, 1,
                      psSolid, clBlack, rsNone, bsClear, clWhite, false, false);
        figures.push_back(d.GetFigure(d.FigureCount() - 1));
        if (c.Figures[i] == PolylineWithYellowAttached)
          figures.back()->AttachOwned(std::make_unique<TGripsThenYellow>(1, x, 70, x + 50, 80, psSolid, clBlack,
                                                                          rsNone, d.GetLayer(0), 1, &d));
        break;
      }
    }
    d.FitToWindow();
    for (TFigure* f : figures)
      d.SelectFigure(f);
    d.PaintNow();
    ASSERT_TRUE(d.RestoreCleanImage());
    const QImage clean = d.BackgroundImage().copy();
    d.DrawHandles();
    const QImage walked = d.BackgroundImage().copy();
    ASSERT_TRUE(d.RestoreCleanImage());
    TCanvas& canvas = *d.BackgroundCanvas();
    d.BindEngineToBackground();
    d.ClipToDrawingArea(canvas);
    for (TFigure* f : figures)
      f->DrawHandles(*d.GetDrawEngine(), false);
    d.ClearClip(canvas);
    const QImage own = d.BackgroundImage().copy();
    EXPECT_NE(own, clean);
    int differing = 0;
    for (int y = 0; y < own.height(); ++y)
      for (int x = 0; x < own.width(); ++x)
        differing += own.pixel(x, y) != walked.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
  }
}

TEST(TVRDrawingPaintArcs, AnArcLeftOutOfTheViewStoresWhatItsDrawingStores)
{
  // The same arcs painted in view and out of it (zoomed to a far corner,
  // where the paint skips them) must come out with the same record.
  struct TCase {
    double X, Y, R, A1, A2;
    TArcStyle Style;
    TBrushStyle Brush;
  };
  const TCase cases[] = {{40, 40, 15, 20, 250, asOpen, bsClear},  {40, 40, 7.3, 300, 40, asOpen, bsClear},
                         {40, 40, 12, 0, 0, asOpen, bsClear},     {40, 40, 9, 33.3, 33.3, asPie, bsClear},
                         {40, 40, 10, 10, 100, asChord, bsClear}, {40, 40, 1e-9, 10, 20, asOpen, bsClear}};
  auto record = [](TFigure* F) {
    TMemoryStream m;
    F->SaveToStream(m);
    return m.Bytes();
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.R);
    QByteArray kept[2];
    for (int far = 0; far < 2; ++far) {
      TVectrune d;
      SetUpSmallView(d);
      d.AddArc(0, 1, c.X, c.Y, c.R, c.A1, c.A2, psSolid, clBlack, c.Brush, clWhite, c.Style, false);
      TFigure* arc = d.GetFigure(0);
      // Points 2 and 3 off the arc, as a record written elsewhere may hold them.
      arc->SetPoint(2, TDoublePoint{c.X + 3.14159, c.Y - 1.5, 0});
      if (c.A1 == 0 && c.A2 == 0)
        arc->SetPoint(3, TDoublePoint{c.X - 2, c.Y + 7, 0});
      d.ZoomToRect(far ? TDoubleRect{350, 250, 390, 290} : TDoubleRect{0, 0, 100, 100});
      d.SetAutoRepaint(false);
      d.PaintNow();
      // Names and object ids are unique per figure made.
      arc->Name = QStringLiteral("Arc");
      arc->ObjectId = 1;
      kept[far] = record(arc);
      // Out of the view the arc was skipped: a closed one owes its region.
      if (far && c.Style != asOpen) {
        EXPECT_TRUE(painted_outlines::Owed(*arc) && !arc->Region);
      }
    }
    EXPECT_EQ(kept[0].toHex().toStdString(), kept[1].toHex().toStdString());
  }
}

TEST(TVRDrawingPaintTexts, ATextLeftOutOfTheViewKeepsWhatItsDrawingMeasures)
{
  // A text painted once in view, then (after the change of the case) painted
  // with the view moved away from it, against the same text painted in view:
  // its measured size and its record must agree. The paint skips drawing it
  // unless its box is to be refitted: when nothing its size depends on
  // changed since it was last drawn it takes that size, else it measures
  // without painting glyphs.
  struct TCase {
    const char* Name;
    double Angle, CharWidth, Spacing;
    bool Grayed, NewText, NewZoom, Refit, Skipped;
  };
  const TCase cases[] = {{"plain", 0, 0, 0, false, false, false, false, true},
                         {"turned, narrow and spaced", 30, 2.5, 0.75, false, false, false, false, true},
                         {"grayed layer", 0, 0, 0, true, false, false, false, true},
                         {"text changed since drawn", 0, 0, 0, false, true, false, false, true},
                         {"zoomed since drawn", 0, 0, 0, false, false, true, false, true},
                         {"box refit pending", 0, 0, 0, false, false, false, true, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QByteArray kept[2];
    double width[2] = {}, height[2] = {};
    for (int far = 0; far < 2; ++far) {
      TVectrune d;
      SetUpSmallView(d);
      const int32_t layer = d.AddLayer(QStringLiteral("L1"));
      d.AddText(layer, QStringLiteral("Vana 12"), 40, 40, c.Angle, 4, c.CharWidth, QStringLiteral("DejaVu Sans"), 162,
                clBlack, false);
      auto* t = static_cast<TText*>(d.GetFigure(0));
      t->CharSpacing = c.Spacing;
      if (c.Grayed)
        d.GetLayer(layer)->State = lsGrayed;
      d.ZoomToRect(TDoubleRect{0, 0, 100, 100});
      d.PaintNow();
      if (c.NewText)
        t->Text = QStringLiteral("Vana 12345");
      if (c.Refit)
        t->Modified = 1;
      const double side = c.NewZoom ? 60 : 100;
      d.ZoomToRect(far ? TDoubleRect{300, 200, 300 + side, 200 + side} : TDoubleRect{0, 0, side, side});
      d.SetAutoRepaint(false);
      d.PaintNow();
      width[far] = t->TextWidth;
      height[far] = t->TextBoxHeight;
      t->Name = QStringLiteral("Text");
      t->ObjectId = 1;
      TMemoryStream m;
      t->SaveToStream(m);
      kept[far] = m.Bytes();
      if (far) {
        // Drawn or skipped, its region is owed: a drawn one as the path of
        // the glyphs it drew, a skipped one from its outline when asked.
        EXPECT_TRUE(painted_outlines::Owed(*t));
        EXPECT_EQ(!painted_outlines::PathKept(*t), c.Skipped);
        // A skipped text makes its region when it is asked for.
        d.SettleRegion(t);
        EXPECT_TRUE(t->Region.has_value());
      }
    }
    EXPECT_GT(width[0], 0);
    EXPECT_EQ(width[0], width[1]);
    EXPECT_EQ(height[0], height[1]);
    EXPECT_EQ(kept[0].toHex().toStdString(), kept[1].toHex().toStdString());
  }
}


TEST(TVRDrawingPaintTexts, ATextDrawnByTheViewOwesTheRegionOfTheGlyphsItDrew)
{
  // Once asked for, the owed region is the one the same drawing outside the
  // view's walk makes at once, also when the text is rewritten after the
  // paint without its region being freed, and again after a pan.
  for (const double angle : {0.0, 30.0}) {
    SCOPED_TRACE(angle);
    TVectrune d;
    SetUpSmallView(d);
    d.AddText(0, QStringLiteral("Vana 12"), 40, 40, angle, 4, 0, QStringLiteral("DejaVu Sans"), 162, clBlack, false);
    auto* t = static_cast<TText*>(d.GetFigure(0));
    d.ZoomToRect(TDoubleRect{0, 0, 100, 100});
    d.SetAutoRepaint(false);
    for (const int pan : {0, 7}) {
      SCOPED_TRACE(pan);
      d.SetHorzScrollPos(d.HorzScrollPosition() + pan, true);
      d.PaintNow();
      EXPECT_TRUE(painted_outlines::Owed(*t) && !t->Region);
      t->Text = QStringLiteral("Vana 12345");
      d.SettleRegion(t);
      ASSERT_TRUE(t->Region.has_value());
      EXPECT_FALSE(t->Region->IsEmpty());
      const TRegion owed = *t->Region;
      t->Text = QStringLiteral("Vana 12");
      t->FreeRegion();
      t->Draw(*d.GetDrawEngine(), false);
      ASSERT_TRUE(t->Region.has_value());
      EXPECT_TRUE(owed == *t->Region);
    }
    // Regions moved with a hand pan: an owed one moves as the made one does.
    d.AddText(0, QStringLiteral("Vana 12"), 40, 40, angle, 4, 0, QStringLiteral("DejaVu Sans"), 162, clBlack, false);
    auto* twin = static_cast<TText*>(d.GetFigure(1));
    d.PaintNow();
    EXPECT_TRUE(painted_outlines::Owed(*twin) && !twin->Region);
    d.OffsetFigureRegions(5, -3);
    d.SettleRegion(twin);
    ASSERT_TRUE(t->Region && twin->Region);
    EXPECT_TRUE(*t->Region == *twin->Region);
  }
}

TEST(TVRDrawingPaintTexts, ATextPaintedByTheViewEndsAsTheSameTextDrawnOutsideTheWalk)
{
  // The view's walk paints a text once and owes the region of the glyphs it
  // painted; drawn outside the walk, a text makes its region from a second
  // drawing into a path. With an aspect reset pending the second drawing
  // differs from the first (it uses the character width); with a box refit
  // pending the first refits the box and the second stores the size in
  // pixels again. The owed region must be the one the same drawing outside
  // the walk makes after the paint, and the size and record those of the
  // text drawn outside the walk instead of the paint.
  struct TCase {
    const char* Name;
    double Angle, CharWidth, Spacing;
    bool Grayed, AspectReset, Refit;
  };
  const TCase cases[] = {{"plain", 0, 0, 0, false, false, false},
                         {"turned, narrow and spaced", 30, 2.5, 0.75, false, false, false},
                         {"grayed layer, turned back", -75, 0, 0, true, false, false},
                         {"aspect reset pending", 0, 2.5, 0, false, true, false},
                         {"aspect reset pending, turned", 30, 6, 0.5, false, true, false},
                         {"box refit pending", 15, 2.5, 0, false, false, true},
                         {"box refit pending, grayed", 0, 0, 0.5, true, false, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    double width[2] = {}, height[2] = {};
    QByteArray record[2];
    for (const bool walked : {true, false}) {
      SCOPED_TRACE(walked ? "walked" : "drawn outside the walk");
      TVectrune d;
      SetUpSmallView(d);
      const int32_t layer = d.AddLayer(QStringLiteral("L1"));
      d.AddText(layer, QStringLiteral("Vana 12"), 40, 40, c.Angle, 4, c.CharWidth, QStringLiteral("DejaVu Sans"),
                162, clBlack, false);
      auto* t = static_cast<TText*>(d.GetFigure(0));
      t->CharSpacing = c.Spacing;
      if (c.Grayed)
        d.GetLayer(layer)->State = lsGrayed;
      d.ZoomToRect(TDoubleRect{0, 0, 100, 100});
      d.SetAutoRepaint(false);
      d.PaintNow();
      t->AspectReset = c.AspectReset ? 1 : 0;
      if (c.Refit) {
        t->Modified = 1;
        t->TextHeight = 5;
      }
      d.SetHorzScrollPos(d.HorzScrollPosition() + 7, true);
      if (walked) {
        d.PaintNow();
        ASSERT_TRUE(painted_outlines::Owed(*t) && !t->Region);
        EXPECT_TRUE(painted_outlines::PathKept(*t));
      } else {
        d.SettleRegion(t);
        t->FreeRegion();
        t->Draw(*d.GetDrawEngine(), c.Grayed);
      }
      const int at = walked ? 0 : 1;
      width[at] = t->TextWidth;
      height[at] = t->TextBoxHeight;
      t->Name = QStringLiteral("Text");
      t->ObjectId = 1;
      TMemoryStream m;
      t->SaveToStream(m);
      record[at] = m.Bytes();
      if (walked) {
        d.SettleRegion(t);
        ASSERT_TRUE(t->Region.has_value());
        EXPECT_FALSE(t->Region->IsEmpty());
        const TRegion owed = *t->Region;
        t->FreeRegion();
        t->Draw(*d.GetDrawEngine(), c.Grayed);
        ASSERT_TRUE(t->Region.has_value());
        EXPECT_TRUE(owed == *t->Region);
      }
    }
    EXPECT_GT(width[0], 0);
    EXPECT_EQ(width[0], width[1]);
    EXPECT_EQ(height[0], height[1]);
    EXPECT_EQ(record[0].toHex().toStdString(), record[1].toHex().toStdString());
  }
}

TEST(TVRDrawingPaintTexts, TextsMeasuredOutOfTheViewAfterAZoomAnswerAsTextsDrawnThere)
{
  // The same texts zoomed to a new scale two ways: drawn at it in the view,
  // then the view moved away at that scale ("drawn"), or only ever out of
  // the view at it ("out of view"). Everything read of them afterwards must
  // agree: sizes, bounds, records, hit tests, grips, a print and a paint
  // that shows them again.
  struct TCase {
    const char* Name;
    double Angle = 0, CharWidth = 0, Spacing = 0;
    bool Outlined = false, Grayed = false, Hidden = false, Grouped = false, Refit = false, NewText = false;
    bool Measured = true;  // out of view, measured without its glyphs painted
  };
  const TCase cases[] = {{"plain"},
                         {"turned", 30},
                         {"narrow and spaced", 0, 2.5, 0.75},
                         {"turned upside down and spaced", 200, 0, 0.5},
                         {.Name = "outlined", .Outlined = true, .Measured = false},
                         {.Name = "grayed layer", .Grayed = true},
                         {.Name = "hidden layer", .Hidden = true, .Measured = false},
                         {.Name = "in a group", .Grouped = true, .Measured = false},
                         {.Name = "box refit pending", .Refit = true, .Measured = false},
                         {.Name = "text rewritten without a refit", .NewText = true}};
  struct TSeen {
    double Width = 0, Height = 0;
    TDoubleRect Bounds{};
    QByteArray Record;
    std::vector<bool> Hits;
    std::vector<std::tuple<double, double, int32_t, TColor>> Grips;
    QImage Printed, Shown;
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSeen seen[2];
    for (int outOfView = 0; outOfView < 2; ++outOfView) {
      TScriptedUi ui;
      TScopedUi useUi(ui);
      TVectrune d;
      SetUpSmallView(d);
      const int32_t layer = d.AddLayer(QStringLiteral("L1"));
      if (c.Grayed)
        d.GetLayer(layer)->State = lsGrayed;
      TFigure* shown = nullptr;
      TText* t = nullptr;
      if (c.Grouped) {
        auto g = std::make_unique<TFigureGrp>(d.GetLayer(layer), &d);
        auto member = std::make_unique<TText>(QStringLiteral("Vana 12"), 40, 40, 4, 0, QStringLiteral("DejaVu Sans"),
                                              162, clBlack, d.GetLayer(layer), 1, &d);
        t = member.get();
        g->AddFigure(std::move(member));
        g->AddFigure(std::make_unique<TLine>(1, 40, 45, 60, 45, psSolid, clBlack, rsNone, d.GetLayer(layer), 1, &d));
        shown = d.AddFigure(std::move(g));
      } else {
        d.AddText(layer, QStringLiteral("Vana 12"), 40, 40, c.Angle, 4, c.CharWidth, QStringLiteral("DejaVu Sans"),
                  162, clBlack, false);
        shown = d.GetFigure(0);
        t = static_cast<TText*>(shown);
      }
      t->CharSpacing = c.Spacing;
      t->Outlined = c.Outlined ? 1 : 0;
      d.ZoomToRect(TDoubleRect{0, 0, 100, 100});
      d.SetAutoRepaint(false);
      d.PaintNow();
      if (c.Hidden)
        d.GetLayer(layer)->State = lsHidden;
      if (c.Refit)
        t->Modified = 1;
      if (c.NewText)
        t->Text = QStringLiteral("Vana 12345");
      if (!outOfView) {
        d.ZoomToRect(TDoubleRect{0, 0, 60, 60});
        d.SetAutoRepaint(false);
        d.PaintNow();
      }
      d.ZoomToRect(TDoubleRect{300, 200, 360, 260});
      d.SetAutoRepaint(false);
      d.PaintNow();
      if (outOfView && c.Measured) {
        EXPECT_FALSE(painted_outlines::PathKept(*t));
        EXPECT_TRUE(painted_outlines::Owed(*t) && !t->Region);
      }
      TSeen& s = seen[outOfView];
      s.Width = t->TextWidth;
      s.Height = t->TextBoxHeight;
      shown->GetBoundsRect(s.Bounds);
      // Names and object ids are unique per figure made.
      std::vector<TFigure*> named{shown};
      if (c.Grouped)
        for (int32_t i = 0; i < static_cast<TFigureGrp*>(shown)->MemberCount(); ++i)
          named.push_back(static_cast<TFigureGrp*>(shown)->GetMember(i));
      for (TFigure* f : named) {
        f->Name = QStringLiteral("F");
        f->ObjectId = 1;
      }
      s.Record = RecordBytes(shown);
      for (double y = 28; y <= 56; y += 1.25)
        for (double x = 34; x <= 76; x += 1.25)
          s.Hits.push_back(d.FindFigureAt(layer, x, y) == shown);
      d.ClickSelectFigure(layer, shown, false);
      for (int32_t i = 0; i < d.ModPointCount(); ++i) {
        const TModPoint* g = d.GetModPoint(i);
        s.Grips.emplace_back(g->X, g->Y, g->Index, g->Color);
      }
      TFakePrinter printer(297, 210, 50);
      TScopedPrinter use(printer);
      d.Print(QStringLiteral("T"), 1);
      if (!printer.Jobs().empty() && !printer.Jobs()[0].Pages.empty())
        s.Printed = printer.Jobs()[0].Pages[0];
      d.ZoomToRect(TDoubleRect{0, 0, 60, 60});
      d.SetAutoRepaint(false);
      d.PaintNow();
      s.Shown = d.BackgroundImage().copy();
    }
    EXPECT_GT(seen[0].Width, 0);
    EXPECT_EQ(seen[0].Width, seen[1].Width);
    EXPECT_EQ(seen[0].Height, seen[1].Height);
    EXPECT_TRUE(seen[0].Bounds == seen[1].Bounds);
    EXPECT_EQ(seen[0].Record.toHex().toStdString(), seen[1].Record.toHex().toStdString());
    EXPECT_EQ(seen[0].Hits, seen[1].Hits);
    EXPECT_EQ(seen[0].Grips, seen[1].Grips);
    EXPECT_FALSE(seen[0].Printed.isNull());
    EXPECT_TRUE(seen[0].Printed == seen[1].Printed);
    EXPECT_TRUE(seen[0].Shown == seen[1].Shown);
  }
}

TEST(TVRDrawingPaintTexts, ATextZoomedBackOutOfTheViewTakesTheSizeKeptThereOnlyWhileItsInputsStand)
{
  // A text out of the view keeps the sizes of its last few scales: zoomed
  // back to one of them, it takes the size measured there. Written directly
  // while out of the view (as hosts write it), then zoomed back, it must
  // answer as the same text written at that scale in the view and drawn
  // there: a kept size of other inputs must not be taken.
  using TEdit = void (*)(TText&);
  const std::pair<const char*, TEdit> edits[] = {
      {"nothing", [](TText&) {}},
      {"text rewritten", [](TText& T) { T.Text = QStringLiteral("Vana 12345"); }},
      {"face", [](TText& T) { T.Font.Name = QStringLiteral("DejaVu Sans Mono"); }},
      {"bold", [](TText& T) { T.Font.Style = fsBold; }},
      {"character width", [](TText& T) { T.CharWidth = 2.5; }},
      {"spacing", [](TText& T) { T.CharSpacing = 0.75; }},
      {"turned", [](TText& T) { T.ShapeAngle = 30; }},
      {"height", [](TText& T) { T.TextHeight = 5; }}};
  const TDoubleRect inView{0, 0, 100, 100}, away{300, 200, 400, 300};
  const TDoubleRect closer{300, 200, 360, 260}, closest{300, 200, 330, 230};
  // How the text comes back to the scale of inView out of the view: the
  // scales shown out of the view before the write, and whether the view is
  // painted after it (which measures the text anew at that scale). The
  // first is the reference: written in the view and drawn there.
  struct TWay {
    std::vector<TDoubleRect> Before;
    bool PaintAfter;
  };
  const TWay ways[] = {{{}, true}, {{away, closer}, false}, {{away, closer}, true}, {{away, closer, closest}, false}};
  struct TSeen {
    double Width = 0, Height = 0;
    QByteArray Record;
    std::optional<TRegion> Region;
  };
  for (const auto& [name, edit] : edits) {
    SCOPED_TRACE(name);
    std::vector<TSeen> seen;
    for (const TWay& way : ways) {
      SCOPED_TRACE(seen.size());
      TVectrune d;
      SetUpSmallView(d);
      d.AddText(0, QStringLiteral("Vana 12"), 40, 40, 0, 4, 0, QStringLiteral("DejaVu Sans"), 162, clBlack, false);
      auto* t = static_cast<TText*>(d.GetFigure(0));
      t->Name = QStringLiteral("Text");
      t->ObjectId = 1;
      auto show = [&d](const TDoubleRect& R) {
        d.ZoomToRect(R);
        d.SetAutoRepaint(false);
        d.PaintNow();
      };
      show(inView);
      for (const TDoubleRect& r : way.Before)
        show(r);
      edit(*t);
      if (way.PaintAfter)
        d.PaintNow();
      show(away);
      EXPECT_FALSE(painted_outlines::PathKept(*t));
      TSeen& s = seen.emplace_back();
      s.Width = t->TextWidth;
      s.Height = t->TextBoxHeight;
      s.Record = RecordBytes(t);
      d.SettleRegion(t);
      s.Region = t->Region;
    }
    EXPECT_GT(seen[0].Width, 0);
    for (size_t way = 1; way < seen.size(); ++way) {
      EXPECT_EQ(seen[way].Width, seen[0].Width) << way;
      EXPECT_EQ(seen[way].Height, seen[0].Height) << way;
      EXPECT_EQ(seen[way].Record.toHex().toStdString(), seen[0].Record.toHex().toStdString()) << way;
      EXPECT_TRUE(seen[way].Region == seen[0].Region) << way;
    }
  }
}

TEST(TVRDrawingPaintTexts, TextsOutOfTheViewKeepTheSizesTheirDrawingMeasuresAtEveryZoomStep)
{
  // The same texts in two views zoomed through the same scales: drawn in
  // the one, out of the other, where each is measured without its drawing
  // or takes a size kept under the same whole-pixel font. At every step
  // every text's size must be the one its drawing measures: small steps
  // round the height, the character width and the spacing over at different
  // scales, texts cross the smallest height drawn, and the views paint in
  // either order (a string laid out in the view first, or measured out of
  // it first).
  const QString faces[] = {QStringLiteral("DejaVu Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Serif"),
                           QStringLiteral("Symbol")};
  const TFontStyles styles[] = {0, fsBold, fsItalic, fsBold | fsItalic};
  const QString texts[] = {QStringLiteral("Vana 12"),
                           QString::fromUtf8("Kombi ağı Ş"),
                           QStringLiteral("AV Wa ffi"),
                           QStringLiteral("Kat") + QChar(0x9C) + QStringLiteral("Daire"),
                           QStringLiteral("a") + QChar(0xAD) + QStringLiteral("b") + QChar(0xA0) + QStringLiteral("c"),
                           QStringLiteral("x") + QChar(0x80) + QChar(0x9F) + QStringLiteral("y"),
                           QStringLiteral("Boru 7")};
  const double heights[] = {1.3, 2.05, 3, 4.4, 6.1};
  const double charWidths[] = {0, 0.95, 1.7, 2.45};
  const double spacings[] = {0, 0.17, -0.3, 0.55};
  const double angles[] = {0, 30, 200};
  // Sides of the square zoomed to: small steps in and out, and back to
  // scales shown before.
  const double sides[] = {100, 97, 94.5, 100, 62, 59.5, 62};
  constexpr int kTexts = 42;
  TVectrune views[2];
  std::vector<TText*> made[2];
  for (int v = 0; v < 2; ++v) {
    SetUpSmallView(views[v]);
    const int32_t layer = views[v].AddLayer(QStringLiteral("L1"));
    for (int i = 0; i < kTexts; ++i) {
      views[v].AddText(layer, texts[i % 7], 2 + (i % 6) * 8, 2 + (i / 6) * 3.5, angles[i % 3], heights[i % 5],
                       charWidths[i % 4], faces[(i / 7) % 4], 162, clBlack, false);
      auto* t = static_cast<TText*>(views[v].GetFigure(i));
      t->Font.Style = styles[(i / 4) % 4];
      t->CharSpacing = spacings[(i / 3) % 4];
      made[v].push_back(t);
    }
  }
  // The texts start within 0..50 each way (in view at every step in the
  // first view, far from it in the second); the page is 400 x 300.
  auto show = [&views](int V, double Side) {
    views[V].ZoomToRect(V == 0 ? TDoubleRect{0, 0, Side, Side} : TDoubleRect{400 - Side, 300 - Side, 400, 300});
    views[V].SetAutoRepaint(false);
    views[V].PaintNow();
  };
  // Drawn once large enough for every text's box to be fitted.
  for (int v = 0; v < 2; ++v)
    show(v, 30);
  int shown = 0;
  for (size_t step = 0; step < std::size(sides); ++step) {
    SCOPED_TRACE(sides[step]);
    if (step % 2 == 0) {
      show(0, sides[step]);
      show(1, sides[step]);
    } else {
      show(1, sides[step]);
      show(0, sides[step]);
    }
    ASSERT_EQ(views[0].ZoomScale(), views[1].ZoomScale());
    for (int i = 0; i < kTexts; ++i) {
      const TText& drawn = *made[0][static_cast<size_t>(i)];
      TText& away = *made[1][static_cast<size_t>(i)];
      EXPECT_EQ(away.TextWidth, drawn.TextWidth) << i;
      EXPECT_EQ(away.TextBoxHeight, drawn.TextBoxHeight) << i;
      EXPECT_FALSE(painted_outlines::PathKept(away)) << i;
      shown += drawn.TextWidth > 0 ? 1 : 0;
    }
  }
  // Most texts are drawn at most scales.
  EXPECT_GT(shown, kTexts * static_cast<int>(std::size(sides)) / 2);
}

TEST(TVRDrawingPaintOutlines, AClosedFigureWithoutFillOwesTheRegionOfThePathItWasDrawnFrom)
{
  // The same figure with a fill to draw (its region is made while painting)
  // and without one (the region is owed): once asked for, the regions agree,
  // also when the figure's size is written after the paint without its
  // region being freed (the region stays the one of the painted outline),
  // and again after a pan.
  enum TKind { kCircle, kRectangle, kPie };
  const TKind kinds[] = {kCircle, kRectangle, kPie};
  for (const TKind kind : kinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    TVectrune d[2];
    TFigure* f[2] = {};
    for (int filled = 0; filled < 2; ++filled) {
      TVectrune& v = d[filled];
      v.resize(400, 300);
      v.SetAutoRepaint(false);
      v.SetWorkWidth(400);
      v.SetWorkHeight(300);
      const TBrushStyle brush = filled ? bsSolid : bsClear;
      if (kind == kCircle)
        v.AddCircle(0, 1, 50, 40, 12.3, psSolid, clBlack, brush, clRed, false);
      else if (kind == kRectangle)
        v.AddRectangle(0, 1, 20.2, 30.7, 70.4, 55.1, psSolid, clBlack, brush, clRed, false);
      else
        v.AddArc(0, 1, 50, 40, 14.6, 20, 250, psSolid, clBlack, brush, clRed, asPie, false);
      f[filled] = v.GetFigure(0);
      v.ZoomToRect(TDoubleRect{0, 0, 100, 100});
      v.SetAutoRepaint(false);
      v.PaintNow();
    }
    EXPECT_TRUE(painted_outlines::Owed(*f[0]) && !f[0]->Region);
    ASSERT_TRUE(f[1]->Region.has_value());
    // Written without freeing the region: both keep the painted outline's.
    for (TFigure* g : f) {
      if (kind == kRectangle)
        g->SetPoint(3, TDoublePoint{90, 80, 0});
      else if (kind == kCircle)
        static_cast<TCircle*>(g)->Radius *= 2;
      else
        static_cast<TArc*>(g)->Radius *= 2;
    }
    d[0].PaintNow();
    d[1].PaintNow();
    d[0].SettleRegion(f[0]);
    ASSERT_TRUE(f[0]->Region.has_value());
    EXPECT_FALSE(f[0]->Region->IsEmpty());
    EXPECT_TRUE(*f[0]->Region == *f[1]->Region);
    // A pan frees the regions; the next paint owes the new one.
    for (TVectrune& v : d) {
      v.SetHorzScrollPos(v.HorzScrollPosition() + 7, true);
      v.PaintNow();
    }
    EXPECT_TRUE(painted_outlines::Owed(*f[0]) && !f[0]->Region);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
    f[0]->GetRegionBounds(x0, y0, x1, y1);
    f[1]->GetRegionBounds(x2, y2, x3, y3);
    EXPECT_EQ(std::vector<double>({x0, y0, x1, y1}), std::vector<double>({x2, y2, x3, y3}));
    ASSERT_TRUE(f[0]->Region.has_value());
    EXPECT_TRUE(*f[0]->Region == *f[1]->Region);
  }
}

TEST(TVRDrawingPaintOutlines, RegionsAskedForAfterPansAreAFreshViewsRegions)
{
  // Figures whose regions the view's walk owes as the outline or glyphs it
  // drew (circles, rectangles, pies and chords without fill, plain and
  // turned texts, a group's circles), and a filled circle whose region is
  // made while painting: after a run of pans and
  // paints, each region asked for is the one a fresh view scrolled to the
  // same place makes, and so is each region asked for after a paint that
  // follows no view change.
  auto build = [](TVectrune& V) {
    SetUpSmallView(V);
    V.SetRecordUndo(false);
    V.AddCircle(0, 1, 50, 40, 12.3, psSolid, clBlack, bsClear, clRed, false);
    V.AddCircle(0, 1, 90, 45, 7.7, psSolid, clBlack, bsSolid, clRed, false);
    V.AddRectangle(0, 1, 20.2, 60.7, 70.4, 85.1, psSolid, clBlack, bsClear, clRed, false);
    V.AddArc(0, 1, 120, 40, 14.6, 20, 250, psSolid, clBlack, bsClear, clRed, asPie, false);
    V.AddArc(0, 1, 130, 80, 11.2, 300, 100, psSolid, clBlack, bsClear, clRed, asChord, false);
    V.AddText(0, QStringLiteral("Gaz ĞİŞ 08"), 15, 20, 0, 6, 0, QStringLiteral("DejaVu Sans"), 162, clBlack, false);
    V.AddText(0, QStringLiteral("Sayaç"), 100, 95, 35, 5, 0, QStringLiteral("DejaVu Sans"), 162, 0x008080, false);
    auto g = std::make_unique<TFigureGrp>(V.GetLayer(0), &V);
    for (int i = 0; i < 3; ++i)
      g->AddFigure(std::make_unique<TCircle>(1, 40 + i * 9.5, 100, 4 + i, psSolid, clBlack, bsClear, clRed,
                                             V.GetLayer(0), 1, &V));
    V.AddFigure(0, std::move(g), false);
    V.ZoomToRect(TDoubleRect{0, 0, 150, 120});
    V.SetAutoRepaint(false);
  };
  auto regions = [](TVectrune& V) {
    std::vector<std::optional<TRegion>> out;
    for (int32_t i = 0; i < V.FigureCount(); ++i) {
      std::vector<TFigure*> figures{V.GetFigure(i)};
      if (auto* g = dynamic_cast<TFigureGrp*>(figures[0]))
        for (int32_t m = 0; m < g->MemberCount(); ++m)
          figures.push_back(g->GetMember(m));
      for (TFigure* f : figures) {
        V.SettleRegion(f);
        out.push_back(f->Region);
      }
    }
    return out;
  };
  {
    TVectrune panned;
    build(panned);
    panned.PaintNow();
    const double h0 = panned.HorzScrollPosition(), v0 = panned.VertScrollPosition();
    const std::pair<int, int> pans[] = {{20, 0}, {-20, 0}, {13, -9}};
    for (const auto& [dx, dy] : pans) {
      panned.SetHorzScrollPos(panned.HorzScrollPosition() + dx, true);
      panned.SetVertScrollPos(panned.VertScrollPosition() + dy, true);
      panned.PaintNow();
    }
    EXPECT_NE(panned.HorzScrollPosition(), h0);
    EXPECT_NE(panned.VertScrollPosition(), v0);
    const std::vector<std::optional<TRegion>> afterPans = regions(panned);
    // Asked for once more after a paint that follows no view change.
    panned.SetHorzScrollPos(panned.HorzScrollPosition() - 5, true);
    panned.PaintNow();
    panned.PaintNow();
    const std::vector<std::optional<TRegion>> afterRepaint = regions(panned);

    TVectrune fresh;
    build(fresh);
    fresh.SetHorzScrollPos(panned.HorzScrollPosition() + 5, true);
    fresh.SetVertScrollPos(panned.VertScrollPosition(), true);
    fresh.PaintNow();
    const std::vector<std::optional<TRegion>> freshAfterPans = regions(fresh);
    fresh.SetHorzScrollPos(panned.HorzScrollPosition(), true);
    fresh.PaintNow();
    fresh.PaintNow();
    const std::vector<std::optional<TRegion>> freshAfterRepaint = regions(fresh);

    ASSERT_EQ(afterPans.size(), freshAfterPans.size());
    ASSERT_EQ(afterRepaint.size(), freshAfterRepaint.size());
    for (size_t i = 0; i < afterPans.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(afterPans[i].has_value(), freshAfterPans[i].has_value());
      ASSERT_EQ(afterRepaint[i].has_value(), freshAfterRepaint[i].has_value());
      if (afterPans[i]) {
        EXPECT_FALSE(afterPans[i]->IsEmpty());
        EXPECT_TRUE(*afterPans[i] == *freshAfterPans[i]);
      }
      if (afterRepaint[i]) {
        EXPECT_TRUE(*afterRepaint[i] == *freshAfterRepaint[i]);
      }
    }
  }
}

TEST(TVRDrawingPaintOutlines, OwedRegionsOfTwoViewsStayEachTheOutlineItPainted)
{
  // Two views of circles without fill and a twin of the second with a fill
  // (its regions made while painting). The second view's circles grow after
  // their paint, without their regions being freed, and most of their owed
  // regions are asked for; then the first view paints and pans (its paths
  // kept and dropped). Every region the second view owed is still the one of
  // the outline it painted, as its twin's.
  constexpr int Count = 60;
  TVectrune v[3];  // the view that pans, the view that keeps its paths, its filled twin
  for (int k = 0; k < 3; ++k) {
    SetUpSmallView(v[k]);
    for (int i = 0; i < Count; ++i)
      v[k].AddCircle(0, 1, 10 + (i % 10) * 17.3, 10 + (i / 10) * 19.1, 3 + (i % 7) * 0.7, psSolid, clBlack,
                     k == 2 ? bsSolid : bsClear, clRed, false);
    v[k].ZoomToRect(TDoubleRect{0, 0, 200, 200});
    v[k].SetAutoRepaint(false);
  }
  v[1].PaintNow();
  v[2].PaintNow();
  for (int i = 0; i < Count; ++i) {
    for (int k = 1; k < 3; ++k)
      static_cast<TCircle*>(v[k].GetFigure(i))->Radius *= 1.5;
    if (i % 3 != 0)
      v[1].SettleRegion(v[1].GetFigure(i));
  }
  v[0].PaintNow();
  for (const int dx : {5, -5, 7}) {
    v[0].SetHorzScrollPos(v[0].HorzScrollPosition() + dx, true);
    v[0].PaintNow();
  }
  for (int i = 0; i < Count; ++i) {
    SCOPED_TRACE(i);
    TFigure* f = v[1].GetFigure(i);
    TFigure* twin = v[2].GetFigure(i);
    EXPECT_EQ(painted_outlines::Owed(*f), i % 3 == 0);
    v[1].SettleRegion(f);
    ASSERT_TRUE(f->Region.has_value() && twin->Region.has_value());
    EXPECT_FALSE(f->Region->IsEmpty());
    EXPECT_TRUE(*f->Region == *twin->Region);
  }
}

namespace {
// Two views of the same figures and a twin of the second go through steps
// in turn: a, b paint the first or the second (and the twin); A, B pan and
// paint it; g grows the second's circles and the twin's after their paint
// (a region made again from the figure then differs) and writes new strings
// into their texts; s asks for two of every three of the second's owed
// regions; f frees every fourth of the second's regions (and the twin's),
// so that its next paint keeps those figures again. The steps make the kept
// outlines and glyphs of the two views lie mixed, be closed up, be dropped
// by one view's pans alone and be kept again. Then every region of the
// second view is the twin's: the one of the outline or glyphs it painted
// last. Without texts the figures are circles and rectangles without fill
// and the twin's are filled (its regions made while painting); with texts
// (plain and turned, in two faces) every third is one, and all the twin's
// regions are asked for after each of its paints.
void RunKeptOutlineSteps(bool Texts, const char* Run)
{
  SCOPED_TRACE(Run);
  constexpr int Count = 90;
  auto isText = [Texts](int I) { return Texts && I % 3 == 0; };
  auto isCircle = [Texts](int I) { return Texts ? I % 3 == 1 : I % 2 == 1; };
  TVectrune v[3];  // the first view, the second, its twin
  for (int k = 0; k < 3; ++k) {
    SetUpSmallView(v[k]);
    for (int i = 0; i < Count; ++i) {
      const double x = 10 + (i % 10) * 17.3, y = 10 + (i / 10) * 19.1;
      const TBrushStyle brush = !Texts && k == 2 ? bsSolid : bsClear;
      if (isText(i))
        v[k].AddText(0, QStringLiteral("Vana %1").arg(i), x - 6, y + 2, i % 2 ? 35 : 0, 4 + (i % 4) * 0.6, 0,
                     i % 9 ? QStringLiteral("DejaVu Sans") : QStringLiteral("Liberation Sans"), 162, clBlack, false);
      else if (isCircle(i))
        v[k].AddCircle(0, 1, x, y, 3 + (i % 7) * 0.7, psSolid, clBlack, brush, clRed, false);
      else
        v[k].AddRectangle(0, 1, x - 4.2, y - 3.1, x + 3.3 + (i % 5), y + 4.4, psSolid, clBlack, brush, clRed, false);
    }
    v[k].ZoomToRect(TDoubleRect{0, 0, 200, 200});
    v[k].SetAutoRepaint(false);
  }
  auto settleTwin = [&v, Texts] {
    if (Texts)
      for (int i = 0; i < Count; ++i)
        v[2].SettleRegion(v[2].GetFigure(i));
  };
  auto pan = [](TVectrune& V) {
    V.SetHorzScrollPos(V.HorzScrollPosition() + 5, true);
    V.PaintNow();
  };
  for (const char* c = Run; *c; ++c) {
    switch (*c) {
      case 'a': v[0].PaintNow(); break;
      case 'A': pan(v[0]); break;
      case 'b':
        v[1].PaintNow();
        v[2].PaintNow();
        settleTwin();
        break;
      case 'B':
        pan(v[1]);
        pan(v[2]);
        settleTwin();
        break;
      case 'g':
        for (int k = 1; k < 3; ++k)
          for (int i = 0; i < Count; ++i) {
            if (isText(i))
              static_cast<TText*>(v[k].GetFigure(i))->Text += QStringLiteral("W");
            else if (isCircle(i))
              static_cast<TCircle*>(v[k].GetFigure(i))->Radius *= 1.5;
          }
        break;
      case 's':
        for (int i = 0; i < Count; ++i)
          if (i % 3)
            v[1].SettleRegion(v[1].GetFigure(i));
        break;
      case 'f':
        for (int k = 1; k < 3; ++k)
          for (int i = 0; i < Count; i += 4)
            v[k].GetFigure(i)->FreeRegion();
        break;
    }
  }
  int owed = 0;
  for (int i = 0; i < Count; ++i) {
    SCOPED_TRACE(i);
    TFigure* f = v[1].GetFigure(i);
    TFigure* twin = v[2].GetFigure(i);
    owed += (!Texts || isText(i)) && painted_outlines::Owed(*f);
    v[1].SettleRegion(f);
    ASSERT_TRUE(f->Region.has_value() && twin->Region.has_value());
    EXPECT_FALSE(f->Region->IsEmpty());
    EXPECT_TRUE(*f->Region == *twin->Region);
  }
  EXPECT_GT(owed, 0);
}
} // namespace

TEST(TVRDrawingPaintOutlines, KeptOutlinesOfViewsPaintedInTurnStayEachTheOutlineItPainted)
{
  for (const char* run : {"bgsaAA", "abgAsA", "baAfbgA", "bsabfAgB", "aAbfbgsAA", "bsfbgA"})
    RunKeptOutlineSteps(false, run);
}

TEST(TVRDrawingPaintOutlines, KeptGlyphsOfViewsPaintedInTurnStayEachTheGlyphsItPainted)
{
  for (const char* run : {"bgsaAA", "abgAsA", "baAfbgA", "bsabfAgB", "aAbfbgsAA", "bsfbgAfbB"})
    RunKeptOutlineSteps(true, run);
}

TEST(TVRDrawingPaintOutlines, AViewChangeLeavesNoFigureARegionMadeOrOwed)
{
  // Figures of every kind the paint skips or draws, in view and out of it,
  // some with regions made by hit tests and some with regions owed: after a
  // pan no figure (nor group member) holds or owes a region, as freeing each
  // one's region leaves it, and the next paint owes the same regions again.
  TVectrune d;
  SetUpSmallView(d);
  for (const double x : {30.0, 330.0}) {  // in the first view and far from it
    d.AddLine(0, 1, x, 30, x + 10, 35, psSolid, clBlack, rsNone, false);
    d.AddPolyline(0, {{x, 50, 0}, {x + 8, 52, 0}, {x + 3, 58, 0}}, 1, psSolid, clBlack, rsNone, bsClear, clWhite, true,
                  false);
    d.AddCircle(0, 1, x + 5, 70, 4, psSolid, clBlack, bsClear, clWhite, false);
    d.AddCircle(0, 1, x + 5, 90, 4, psSolid, clBlack, bsSolid, clRed, false);
    d.AddArc(0, 1, x + 5, 110, 5, 20, 250, psSolid, clBlack, bsClear, clWhite, asPie, false);
    d.AddText(0, QStringLiteral("Vana 12"), x, 130, 0, 4, 0, QStringLiteral("DejaVu Sans"), 162, clBlack, false);
    auto g = std::make_unique<TFigureGrp>(d.GetLayer(0), &d);
    g->AddFigure(std::make_unique<TLine>(1, x, 150, x + 4, 154, psSolid, clBlack, rsNone, d.GetLayer(0), 1, &d));
    g->AddFigure(std::make_unique<TLine>(1, x + 5, 150, x + 9, 154, psSolid, clBlack, rsNone, d.GetLayer(0), 1, &d));
    d.AddFigure(0, std::move(g), false);
  }
  auto each = [&](auto&& Check) {
    for (int32_t i = 0; i < d.FigureCount(); ++i) {
      TFigure* f = d.GetFigure(i);
      Check(f);
      if (auto* g = dynamic_cast<TFigureGrp*>(f))
        for (int32_t m = 0; m < g->MemberCount(); ++m)
          Check(g->GetMember(m));
    }
  };
  auto owed = [&] {
    std::vector<std::pair<bool, bool>> out;
    each([&](TFigure* f) { out.emplace_back(f->Region.has_value(), painted_outlines::Owed(*f)); });
    return out;
  };
  d.ZoomToRect(TDoubleRect{0, 0, 200, 200});
  d.SetAutoRepaint(false);
  d.PaintNow();
  // After the first pan every filled figure out of view has its fill object
  // and is skipped from then on: each pan after it owes the same.
  std::vector<std::pair<bool, bool>> afterPan;
  for (const int step : {0, 1, 2}) {
    SCOPED_TRACE(step);
    // Hit tests make some of the owed regions.
    d.SettleRegion(d.GetFigure(2));
    d.SettleRegion(d.GetFigure(10));
    (void)d.FindFigureAt(0, 35, 70);
    if (step == 1)
      d.SetVertScrollPos(d.VertScrollPosition() + 9, true);
    else
      d.SetHorzScrollPos(d.HorzScrollPosition() + (step == 0 ? 9 : -9), true);
    each([](TFigure* f) { EXPECT_TRUE(!f->Region && !painted_outlines::Owed(*f)) << f->ClassName().toStdString(); });
    d.PaintNow();
    if (step == 0)
      afterPan = owed();
    else
      EXPECT_EQ(owed(), afterPan);
  }
  // Closed figures out of view owe their regions; made ones are in view.
  EXPECT_TRUE(painted_outlines::Owed(*d.GetFigure(10)) && !d.GetFigure(10)->Region);
  EXPECT_TRUE(painted_outlines::Owed(*d.GetFigure(11)) && !d.GetFigure(11)->Region);
  // Many more pans than a mark tells views apart; some figures out of view
  // lose their marks between them (a region made by a hit test, a region
  // freed), some just before a paint with no pan.
  for (int step = 0; step < 600; ++step) {
    SCOPED_TRACE(step);
    if (step % 7 == 0)
      d.SettleRegion(d.GetFigure(10));
    if (step % 11 == 0)
      d.GetFigure(11)->FreeRegion();
    d.SetHorzScrollPos(d.HorzScrollPosition() + (step % 2 == 0 ? 9 : -9), true);
    each([](TFigure* f) { EXPECT_TRUE(!f->Region && !painted_outlines::Owed(*f)); });
    d.PaintNow();
    EXPECT_EQ(owed(), afterPan);
    if (step % 13 == 0) {
      d.GetFigure(10)->FreeRegion();
      d.GetFigure(11)->FreeRegion();
      d.PaintNow();
      EXPECT_EQ(owed(), afterPan);
    }
  }
}

TEST(TVRDrawingPaintOutlines, AFigureBackFromUndoHoldsNoRegionOfAnEarlierView)
{
  // A figure out of the view deleted into the undo list with its region,
  // while a view change visits every figure, then back by undo and painted
  // out of the view: the next view change frees the region it came back
  // with, as any other.
  TVectrune d;
  SetUpSmallView(d);
  d.AddLine(0, 1, 30, 30, 40, 35, psSolid, clBlack, rsNone, false);
  d.AddCircle(0, 1, 335, 70, 4, psSolid, clBlack, bsClear, clWhite, false);
  d.ZoomToRect(TDoubleRect{0, 0, 200, 200});
  d.SetAutoRepaint(false);
  d.PaintNow();
  TFigure* circle = d.GetFigure(1);
  d.SettleRegion(circle);
  ASSERT_TRUE(circle->Region);
  d.SelectFigure(circle);
  d.DeleteSelection();
  ASSERT_EQ(d.FigureCount(), 1);
  d.AllGeometryChanged();  // the index is stale: the view change visits every figure
  d.SetHorzScrollPos(d.HorzScrollPosition() + 9, true);
  d.PaintNow();
  d.Undo();
  ASSERT_EQ(d.GetFigure(1), circle);
  d.PaintNow();
  d.SetHorzScrollPos(d.HorzScrollPosition() - 9, true);
  EXPECT_TRUE(!circle->Region && !painted_outlines::Owed(*circle));
}

// What a paint leaves behind: the picture, every record, the regions made
// and owed (group members too), the figure hit at points all over the
// drawing, and the regions then made for every figure owing one.
struct TPaintState {
  QImage Picture;
  std::vector<QByteArray> Records;
  std::vector<std::pair<bool, bool>> Owed;
  std::vector<int32_t> Hits;
  std::vector<std::optional<TRegion>> Regions;
};

TPaintState PaintState(TVectrune& D)
{
  TPaintState s;
  s.Picture = D.BackgroundImage().copy();
  std::vector<TFigure*> all;
  for (int32_t i = 0; i < D.FigureCount(); ++i) {
    TFigure* f = D.GetFigure(i);
    all.push_back(f);
    if (auto* g = dynamic_cast<TFigureGrp*>(f))
      for (int32_t m = 0; m < g->MemberCount(); ++m)
        all.push_back(g->GetMember(m));
    s.Records.push_back(RecordBytes(f));
  }
  for (TFigure* f : all)
    s.Owed.emplace_back(f->Region.has_value(), painted_outlines::Owed(*f));
  for (double y = 5; y < 300; y += 15)
    for (double x = 5; x < 400; x += 15)
      s.Hits.push_back(D.IndexOfFigure(D.FindFigureAt(0, x, y)));
  for (TFigure* f : all) {
    D.SettleRegion(f);
    s.Regions.push_back(f->Region);
  }
  return s;
}

// Paints D at the pan tests' zoom and, with Pans, pans it back and forth
// three times: the paints after that walk only what the settled walk owes.
void PaintAtTestZoom(TVectrune& D, bool Pans)
{
  D.ZoomToRect(TDoubleRect{0, 0, 200, 200});
  D.SetAutoRepaint(false);
  D.PaintNow();
  if (Pans)
    for (const int step : {9, -9, 9}) {
      D.SetHorzScrollPos(D.HorzScrollPosition() + step, true);
      D.PaintNow();
    }
}

TEST(TVRDrawingPaintAfterPan, EditsOutOfViewBetweenPansEndAsTheWholeWalkLeavesThem)
{
  // The paint after a pan leaves out the figures out of view whose walk
  // would change nothing. Each edit below, of figures out of view (or of
  // the list, a layer or the drawing) between two pans, must end as the
  // walk over every figure leaves it: the same paint with the edition moved
  // on by hand (which makes the walk visit every figure).
  // Figures per place, in this order: an open line, an open polyline, an
  // open arc, a circle, a text, a group of two lines and a closed polyline
  // on a hidden layer; at x 30 in view, at x 330 out of it (7 to 13).
  auto build = [](TVectrune& D) {
    SetUpSmallView(D);
    D.AddLayer(QStringLiteral("L1"));
    D.GetLayer(1)->State = lsHidden;
    for (const double x : {30.0, 330.0}) {
      D.AddLine(0, 1, x, 30, x + 10, 35, psSolid, clBlack, rsNone, false);
      D.AddPolyline(0, {{x, 50, 0}, {x + 8, 52, 0}, {x + 3, 58, 0}}, 1, psSolid, clBlack, rsNone, bsClear, clWhite,
                    false, false);
      D.AddArc(0, 1, x + 5, 75, 5, 20, 250, psSolid, clBlack, bsClear, clWhite, asOpen, false);
      D.AddCircle(0, 1, x + 5, 95, 4, psSolid, clBlack, bsClear, clWhite, false);
      D.AddText(0, QStringLiteral("Vana 12"), x, 115, 0, 4, 0, QStringLiteral("DejaVu Sans"), 162, clBlack, false);
      auto g = std::make_unique<TFigureGrp>(D.GetLayer(0), &D);
      g->AddFigure(std::make_unique<TLine>(1, x, 135, x + 4, 139, psSolid, clBlack, rsNone, D.GetLayer(0), 1, &D));
      g->AddFigure(std::make_unique<TLine>(1, x + 5, 135, x + 9, 139, psSolid, clBlack, rsNone, D.GetLayer(0), 1, &D));
      D.AddFigure(0, std::move(g), false);
      D.AddPolyline(1, {{x, 160, 0}, {x + 8, 162, 0}, {x + 3, 168, 0}}, 1, psSolid, clBlack, rsNone, bsClear,
                    clWhite, true, false);
    }
    // Names and numbers of their own: made ones carry the program's running
    // numbers, which differ between the two drawings compared.
    for (int32_t i = 0; i < D.FigureCount(); ++i) {
      D.GetFigure(i)->Name = QStringLiteral("F%1").arg(i);
      D.GetFigure(i)->ObjectId = 100 * (i + 1);
      if (auto* g = dynamic_cast<TFigureGrp*>(D.GetFigure(i)))
        for (int32_t m = 0; m < g->MemberCount(); ++m) {
          g->GetMember(m)->Name = QStringLiteral("F%1M%2").arg(i).arg(m);
          g->GetMember(m)->ObjectId = 100 * (i + 1) + m + 1;
        }
    }
  };
  using TEdit = std::function<void(TVectrune&)>;
  auto arc = [](TVectrune& D) { return static_cast<TArc*>(D.GetFigure(9)); };
  auto group = [](TVectrune& D) { return static_cast<TFigureGrp*>(D.GetFigure(12)); };
  auto select = [](TVectrune& D, int32_t Index) {
    D.DeselectAll(0);
    D.SelectFigure(D.GetFigure(Index));
  };
  const std::pair<const char*, TEdit> edits[] = {
      {"nothing", [](TVectrune&) {}},
      {"line hidden", [](TVectrune& D) { D.GetFigure(7)->Visible = 0; }},
      {"line given row ends", [](TVectrune& D) { D.GetFigure(7)->RowStyle = rsBothSolid; }},
      {"line on the hidden layer", [](TVectrune& D) { D.GetFigure(7)->Layer = D.GetLayer(1); }},
      {"line moved", [](TVectrune& D) { D.GetFigure(7)->Move(-300, 0); }},
      {"polyline closed", [](TVectrune& D) { static_cast<TPolyline*>(D.GetFigure(8))->Closed = 1; }},
      {"arc made a pie", [&](TVectrune& D) { arc(D)->ArcStyle = asPie; }},
      {"arc turned", [&](TVectrune& D) { arc(D)->StartAngle = 40, arc(D)->EndAngle = 300; }},
      {"arc without angles", [&](TVectrune& D) { arc(D)->StartAngle = 0, arc(D)->EndAngle = 0; }},
      {"arc radius", [&](TVectrune& D) { arc(D)->Radius = 6; }},
      {"arc moved out of view", [&](TVectrune& D) { arc(D)->Move(0, 20); }},
      {"arc moved by a command and undone",
       [&](TVectrune& D) {
         select(D, 9);
         D.MoveSelection(0, 20);
         D.Undo();
         D.DeselectAll(0);
       }},
      {"circle drawn as a trace", [](TVectrune& D) { D.GetFigure(10)->Mode = 0; }},
      {"circle filled", [](TVectrune& D) { D.GetFigure(10)->BrushStyle = bsSolid; }},
      {"circle's region made by a hit test", [](TVectrune& D) { D.SettleRegion(D.GetFigure(10)); }},
      {"circle's region freed", [](TVectrune& D) { D.GetFigure(10)->FreeRegion(); }},
      {"text rewritten", [](TVectrune& D) { static_cast<TText*>(D.GetFigure(11))->Text = QStringLiteral("Kombi"); }},
      {"text pen", [](TVectrune& D) { D.GetFigure(11)->PenColor = clRed; }},
      {"group combined", [&](TVectrune& D) { group(D)->GroupCombined = 1; }},
      {"group mirrored", [&](TVectrune& D) { group(D)->Mirrored = 1; }},
      {"group member's own pen", [&](TVectrune& D) { group(D)->GetMember(0)->PenColor = clRed; }},
      {"group member hidden", [&](TVectrune& D) { group(D)->GetMember(1)->Visible = 0; }},
      {"group given a closed member",
       [&](TVectrune& D) {
         auto line =
             std::make_unique<TLine>(1, 330, 142, 336, 146, psSolid, clBlack, rsBothSolid, D.GetLayer(0), 1, &D);
         line->Name = QStringLiteral("Added");
         line->ObjectId = 1;
         group(D)->AddFigure(std::move(line));
       }},
      {"hidden layer shown", [](TVectrune& D) { D.GetLayer(1)->State = lsNormal; }},
      {"layer grayed", [](TVectrune& D) { D.GetLayer(0)->State = lsGrayed; }},
      {"polyline to a shown layer", [](TVectrune& D) { D.GetFigure(13)->Layer = D.GetLayer(0); }},
      {"drawing fills natively", [](TVectrune& D) { D.NativeFill = true; }},
      {"label shown",
       [](TVectrune& D) {
         D.GetFigure(8)->SetLabelText(QStringLiteral("Hat 3"));
         D.GetFigure(8)->ShowLabel = 1;
       }},
      {"picture attached",
       [](TVectrune& D) {
         auto image = std::make_unique<QImage>(6, 6, QImage::Format_RGB32);
         image->fill(Qt::red);
         D.GetFigure(7)->SetAttachedBitmap(std::move(image));
       }},
      {"closed polyline added",
       [](TVectrune& D) {
         D.AddPolyline(0, {{300, 20, 0}, {308, 22, 0}, {303, 28, 0}}, 1, psSolid, clBlack, rsNone, bsClear, clWhite,
                       true, false);
         TFigure* added = D.GetFigure(D.FigureCount() - 1);
         added->Name = QStringLiteral("Added");
         added->ObjectId = 1;
       }},
      {"arc deleted", [&](TVectrune& D) { D.DeleteFigure(arc(D)); }},
      {"arc to the front",
       [&](TVectrune& D) {
         select(D, 9);
         D.ChangeOrder(0);
         D.DeselectAll(0);
       }},
  };
  for (const auto& [name, edit] : edits) {
    SCOPED_TRACE(name);
    // PaintBetween: the edit is made right after the walk over every
    // figure and painted in that view before the pan.
    auto run = [&](bool WholeWalk, bool PaintBetween) {
      TVectrune d;
      build(d);
      PaintAtTestZoom(d, !PaintBetween);
      edit(d);
      if (PaintBetween)
        d.PaintNow();
      d.SetHorzScrollPos(d.HorzScrollPosition() - 9, true);
      if (WholeWalk)
        figure_edition::Bump();
      d.PaintNow();
      return PaintState(d);
    };
    for (const bool paintBetween : {false, true}) {
      SCOPED_TRACE(paintBetween ? "painted in its view before the pan" : "");
      const TPaintState settled = run(false, paintBetween), whole = run(true, paintBetween);
      EXPECT_TRUE(settled.Picture == whole.Picture);
      EXPECT_EQ(settled.Records, whole.Records);
      EXPECT_EQ(settled.Owed, whole.Owed);
      EXPECT_EQ(settled.Hits, whole.Hits);
      EXPECT_TRUE(settled.Regions == whole.Regions);
    }
  }
}

TEST(TVRDrawingPaintAfterPan, TextsOnlyMeasuredOutOfTheViewEndAsTheWholeWalkLeavesThem)
{
  // A text out of the view that the last walk only measured is settled by
  // its mark after a pan (the same text scale). Each edit below, written
  // directly between two view changes, must end as the walk over every
  // figure leaves it (the edition moved on by hand): the same pixels,
  // records, owed and made regions, hits, and the colour the drawing
  // answers for each text's font. The texts turned toward the view with a
  // long string draw into it once they are drawn at all.
  // Figures: a text in view (0), a circle (1) and three texts out of the
  // view at x 330 (2 to 4; the first takes its layer's pen), and a text
  // just out of the view (5), which a pan of the second kind brings in.
  auto build = [](TVectrune& D) {
    SetUpSmallView(D);
    D.AddText(0, QStringLiteral("Vana 12"), 30, 115, 0, 4, 0, QStringLiteral("DejaVu Sans"), 162, clBlack, false);
    D.AddCircle(0, 1, 335, 95, 4, psSolid, clBlack, bsClear, clWhite, false);
    for (const double y : {115.0, 135.0, 155.0})
      D.AddText(0, QStringLiteral("Kombi 3"), 330, y, 0, 4, 0, QStringLiteral("DejaVu Sans"), 162, clBlack, false);
    D.AddText(0, QStringLiteral("Sayaç"), 290, 175, 0, 4, 0, QStringLiteral("DejaVu Sans"), 162, clBlack, false);
    D.GetFigure(2)->PenColor = clLayerColor;
    D.GetLayer(0)->PenColor = clBlue;
    for (int32_t i = 0; i < D.FigureCount(); ++i) {
      D.GetFigure(i)->Name = QStringLiteral("F%1").arg(i);
      D.GetFigure(i)->ObjectId = 100 * (i + 1);
    }
  };
  auto text = [](TVectrune& D, int32_t Index) { return static_cast<TText*>(D.GetFigure(Index)); };
  // Rewritten long and turned half round: drawn, it reaches into the view.
  auto towardTheView = [&](TVectrune& D, int32_t Index) {
    text(D, Index)->Text = QString(60, QLatin1Char('W'));
    text(D, Index)->ShapeAngle = std::numbers::pi;
  };
  using TEdit = std::function<void(TVectrune&)>;
  const std::pair<const char*, TEdit> edits[] = {
      {"nothing", [](TVectrune&) {}},
      {"turned toward the view, no change pending", [&](TVectrune& D) { towardTheView(D, 3); }},
      {"turned toward the view and changed",
       [&](TVectrune& D) {
         towardTheView(D, 3);
         text(D, 3)->Modified = 1;
       }},
      {"turned toward the view, width reset",
       [&](TVectrune& D) {
         towardTheView(D, 3);
         text(D, 3)->AspectReset = 1;
       }},
      {"turned toward the view, outlined",
       [&](TVectrune& D) {
         towardTheView(D, 4);
         text(D, 4)->Outlined = 1;
       }},
      {"rewritten and heightened", [&](TVectrune& D) {
         text(D, 2)->Text = QStringLiteral("Sayaç 45");
         text(D, 2)->TextHeight = 6;
       }},
      {"the layer's pen", [](TVectrune& D) { D.GetLayer(0)->PenColor = clRed; }},
  };
  // The colour the drawing answers for each text's font, the text alone selected.
  auto fontColors = [](TVectrune& D) {
    std::vector<TColor> colors;
    for (int32_t i = 0; i < D.FigureCount(); ++i) {
      if (!dynamic_cast<TText*>(D.GetFigure(i)))
        continue;
      D.DeselectAll(0);
      D.SelectFigure(D.GetFigure(i));
      colors.push_back(D.GetCommonFont().Color);
    }
    D.DeselectAll(0);
    return colors;
  };
  // The last view change: a small pan, a pan bringing text 5 into the
  // view, a zoom step.
  const std::pair<const char*, std::function<void(TVectrune&)>> changes[] = {
      {"pan", [](TVectrune& D) { D.SetHorzScrollPos(D.HorzScrollPosition() - 9, true); }},
      {"pan bringing a text in", [](TVectrune& D) { D.SetHorzScrollPos(D.HorzScrollPosition() + 40, true); }},
      {"zoom", [](TVectrune& D) { D.ZoomToRect(TDoubleRect{0, 0, 180, 180}); }},
  };
  for (const auto& [name, edit] : edits)
    for (const auto& [changeName, change] : changes) {
      SCOPED_TRACE(std::string(name) + ", " + changeName);
      auto run = [&](bool WholeWalk) {
        TVectrune d;
        build(d);
        PaintAtTestZoom(d, true);
        edit(d);
        change(d);
        if (WholeWalk)
          figure_edition::Bump();
        d.PaintNow();
        std::pair<TPaintState, std::vector<TColor>> s;
        s.second = fontColors(d);
        s.first = PaintState(d);
        return s;
      };
      const auto [settled, settledColors] = run(false);
      const auto [whole, wholeColors] = run(true);
      EXPECT_TRUE(settled.Picture == whole.Picture);
      EXPECT_EQ(settled.Records, whole.Records);
      EXPECT_EQ(settled.Owed, whole.Owed);
      EXPECT_EQ(settled.Hits, whole.Hits);
      EXPECT_TRUE(settled.Regions == whole.Regions);
      EXPECT_EQ(settledColors, wholeColors);
    }
}

TEST(TVRDrawingPaintGuides, GuidesAfterEditsBetweenPansLookAsTheWholeWalkDrawsThem)
{
  // The guides of the paint after a pan pass over the figures near the view
  // whose guides drew nothing at the last one. Each edit below, between two
  // pans, gives a figure in view guides to draw; the paint must look as the
  // guides' walk over every figure draws it (the edition moved on by hand).
  // Figures: a line (0), an open polyline (1), an arc (2), a circle (3), a
  // text (4), a group of two lines (5) and a group drawn as one whose first
  // member is joined to the circle (6); a line out of the view (7) keeps the
  // view from covering every figure.
  auto build = [](TVectrune& D) {
    SetUpSmallView(D);
    D.AddLine(0, 1, 30, 30, 40, 35, psSolid, clBlack, rsNone, false);
    D.AddPolyline(0, {{30, 50, 0}, {38, 52, 0}, {33, 58, 0}}, 1, psSolid, clBlack, rsNone, bsClear, clWhite, false,
                  false);
    D.AddArc(0, 1, 35, 75, 5, 20, 250, psSolid, clBlack, bsClear, clWhite, asOpen, false);
    D.AddCircle(0, 1, 35, 95, 4, psSolid, clBlack, bsClear, clWhite, false);
    D.AddText(0, QStringLiteral("Vana 12"), 30, 115, 0, 4, 0, QStringLiteral("DejaVu Sans"), 162, clBlack, false);
    for (const double y : {135.0, 150.0}) {
      auto g = std::make_unique<TFigureGrp>(D.GetLayer(0), &D);
      g->AddFigure(std::make_unique<TLine>(1, 30, y, 34, y + 4, psSolid, clBlack, rsNone, D.GetLayer(0), 1, &D));
      g->AddFigure(std::make_unique<TLine>(1, 45, y, 49, y + 4, psSolid, clBlack, rsNone, D.GetLayer(0), 1, &D));
      D.AddFigure(0, std::move(g), false);
    }
    auto* combined = static_cast<TFigureGrp*>(D.GetFigure(6));
    static_cast<TLine*>(combined->GetMember(0))->SetStartJoin(D.GetFigure(3));
    combined->GroupCombined = 1;
    D.AddLine(0, 1, 350, 250, 360, 255, psSolid, clBlack, rsNone, false);
    // A selected polyline shows its pattern among the guides.
    D.SelectFigure(D.GetFigure(1));
  };
  using TEdit = std::function<void(TVectrune&)>;
  auto line = [](TVectrune& D, int32_t Index) { return static_cast<TLine*>(D.GetFigure(Index)); };
  auto member = [](TVectrune& D, int32_t Index) {
    return static_cast<TLine*>(static_cast<TFigureGrp*>(D.GetFigure(Index))->GetMember(1));
  };
  const std::pair<const char*, TEdit> edits[] = {
      {"line's start joined", [&](TVectrune& D) { line(D, 0)->SetStartJoin(D.GetFigure(3)); }},
      {"line's end joined", [&](TVectrune& D) { line(D, 0)->SetEndJoin(D.GetFigure(3)); }},
      {"polyline's end joined", [&](TVectrune& D) { line(D, 1)->SetEndJoin(D.GetFigure(3)); }},
      {"group member joined", [&](TVectrune& D) { member(D, 5)->SetEndJoin(D.GetFigure(3)); }},
      {"group drawn apart", [](TVectrune& D) { static_cast<TFigureGrp*>(D.GetFigure(6))->GroupCombined = 0; }},
      {"selected polyline patterned",
       [](TVectrune& D) { static_cast<TPolyline*>(D.GetFigure(1))->SetPattern(D.GetLinePattern(0)); }},
      {"arc labelled",
       [](TVectrune& D) {
         D.GetFigure(2)->SetLabelText(QStringLiteral("Hat 3"));
         D.GetFigure(2)->ShowLabel = 1;
       }},
      {"circle attached to the text",
       [](TVectrune& D) {
         D.GetFigure(4)->AttachOwned(std::make_unique<TCircle>(1, 60, 115, 3, psSolid, clBlack, bsClear, clWhite,
                                                               D.GetLayer(0), 1, &D));
       }},
      {"picture on the line",
       [](TVectrune& D) {
         auto image = std::make_unique<QImage>(6, 6, QImage::Format_RGB32);
         image->fill(Qt::red);
         D.GetFigure(0)->SetAttachedBitmap(std::move(image));
       }},
  };
  auto run = [&](const TEdit& Edit, bool WholeWalk) {
    TVectrune d;
    build(d);
    PaintAtTestZoom(d, true);
    Edit(d);
    d.SetHorzScrollPos(d.HorzScrollPosition() - 9, true);
    if (WholeWalk)
      figure_edition::Bump();
    d.PaintNow();
    return d.BackgroundImage().copy();
  };
  const QImage unedited = run([](TVectrune&) {}, false);
  EXPECT_TRUE(unedited == run([](TVectrune&) {}, true));
  for (const auto& [name, edit] : edits) {
    SCOPED_TRACE(name);
    const QImage whole = run(edit, true);
    // The edit shows: else the case would prove nothing.
    EXPECT_FALSE(whole == unedited);
    EXPECT_TRUE(run(edit, false) == whole);
  }
}

TEST(TVRDrawingPaintGuides, GuidesAfterAnEditLookAsTheGuidesOwnWalkOverEveryFigureDrawsThem)
{
  // After an edit the paint's walk goes over every figure: it finds the
  // figures whose labels or pictures reach anywhere, and answers for the
  // figures near the view whether their guides may draw, so that the guides
  // read neither again. A label hook that changes nothing makes the guides
  // ask every figure themselves: the paints must look the same. Figures: a
  // line (0), a circle (1), an open polyline (2) and a group of two lines (3)
  // in the view; circles just past its right edge (4, labelled) and farther out
  // of it (5), whose long labels reach into the view from there (the first
  // shown from the start).
  const QString longLabel = QStringLiteral("Hat 3 - kolon 12 - servis kutusu - sayaç 4 - kombi");
  auto build = [&](TVectrune& D) {
    SetUpSmallView(D);
    D.AddLine(0, 1, 30, 30, 40, 35, psSolid, clBlack, rsNone, false);
    D.AddCircle(0, 1, 35, 95, 4, psSolid, clBlack, bsClear, clWhite, false);
    D.AddPolyline(0, {{30, 50, 0}, {38, 52, 0}, {33, 58, 0}}, 1, psSolid, clBlack, rsNone, bsClear, clWhite, false,
                  false);
    auto g = std::make_unique<TFigureGrp>(D.GetLayer(0), &D);
    g->AddFigure(std::make_unique<TLine>(1, 30, 135, 34, 139, psSolid, clBlack, rsNone, D.GetLayer(0), 1, &D));
    g->AddFigure(std::make_unique<TLine>(1, 45, 135, 49, 139, psSolid, clBlack, rsNone, D.GetLayer(0), 1, &D));
    D.AddFigure(0, std::move(g), false);
    D.ZoomToRect(TDoubleRect{0, 0, 200, 200});
    D.SetAutoRepaint(false);
    TDoubleRect visible{};
    D.GetVisibleRect(visible);
    const double right = std::max(visible.Left, visible.Right), y = (visible.Top + visible.Bottom) / 2;
    D.AddCircle(0, 1, right + 12, y, 2, psSolid, clBlack, bsClear, clWhite, false);
    D.AddCircle(0, 1, right + 60, y + 20, 2, psSolid, clBlack, bsClear, clWhite, false);
    D.GetFigure(4)->SetLabelText(longLabel);
    D.GetFigure(4)->ShowLabel = 1;
  };
  using TEdit = std::function<void(TVectrune&)>;
  // Shows: the edit changes the picture (else its case proves nothing).
  struct TCase {
    const char* Name;
    TEdit Edit;
    bool Shows;
  };
  const TCase cases[] = {
      {"nothing", [](TVectrune&) {}, false},
      {"a pen", [](TVectrune& D) { D.GetFigure(2)->PenColor = clRed; }, true},
      {"line joined", [](TVectrune& D) { static_cast<TLine*>(D.GetFigure(0))->SetEndJoin(D.GetFigure(1)); }, true},
      {"group member joined",
       [](TVectrune& D) {
         static_cast<TLine*>(static_cast<TFigureGrp*>(D.GetFigure(3))->GetMember(0))->SetStartJoin(D.GetFigure(1));
       },
       true},
      {"label hidden out of the view", [](TVectrune& D) { D.GetFigure(4)->ShowLabel = 0; }, true},
      {"label shown far out of the view",
       [&](TVectrune& D) {
         D.GetFigure(5)->SetLabelText(longLabel + longLabel + longLabel + longLabel);
         D.GetFigure(5)->ShowLabel = 1;
       },
       true},
  };
  auto run = [&](const TEdit& Edit, bool GuidesAskEveryFigure) {
    TVectrune d;
    build(d);
    if (GuidesAskEveryFigure)
      d.OnLabelText = [](TObject*, TFigure*, QString&) {};
    d.PaintNow();
    for (const int step : {9, -9}) {
      d.SetHorzScrollPos(d.HorzScrollPosition() + step, true);
      d.PaintNow();
    }
    Edit(d);
    figure_edition::Bump();
    d.SetHorzScrollPos(d.HorzScrollPosition() + 9, true);
    d.PaintNow();
    QImage first = d.BackgroundImage().copy();
    // And the pan after, from what that paint noted.
    d.SetHorzScrollPos(d.HorzScrollPosition() - 9, true);
    d.PaintNow();
    return std::make_pair(std::move(first), d.BackgroundImage().copy());
  };
  const auto unedited = run(cases[0].Edit, true);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto every = run(c.Edit, true), walked = run(c.Edit, false);
    EXPECT_TRUE(walked.first == every.first);
    EXPECT_TRUE(walked.second == every.second);
    EXPECT_EQ(!(every.first == unedited.first), c.Shows);
  }
}

} // namespace

TEST(TVRDrawingPaintShow, AWindowComingUpIsComposedOnceAtItsFinalSize)
{
  struct TCountDrawing : TVectrune {
    void PaintSurface(TObject* Sender) override
    {
      Sizes.push_back(Surface()->size());
      TVectrune::PaintSurface(Sender);
    }
    std::vector<QSize> Sizes;
  };
  QWidget host;
  auto* d = new TCountDrawing;
  auto* layout = new QVBoxLayout(&host);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(d);
  d->SetWorkWidth(200);
  d->SetWorkHeight(150);
  d->AddLine(0, 1, 10, 10, 190, 140, psSolid, clRed, rsNone, false);
  d->Sizes.clear();
  for (const QSize s : {QSize(300, 200), QSize(500, 350), QSize(420, 310)})
    host.resize(s);
  host.show();
  // The layout passes done while the window comes up compose nothing.
  EXPECT_TRUE(d->Sizes.empty());
  QApplication::processEvents();
  d->Surface()->repaint();
  ASSERT_EQ(d->Sizes.size(), 1u);
  EXPECT_EQ(d->Sizes[0], d->Surface()->size());
  EXPECT_EQ(d->width(), 420);
  // What the first paint shows is what a full repaint composes.
  const QImage shown = d->Surface()->Screen().copy();
  d->RepaintSurface();
  EXPECT_EQ(d->Surface()->Screen(), shown);
  // Once shown, a resize composes at once.
  host.resize(460, 330);
  EXPECT_GT(d->Sizes.size(), 2u);
  EXPECT_EQ(d->Sizes.back(), d->Surface()->size());
  EXPECT_EQ(d->width(), 460);
}

TEST(TVRDrawingSettledWalk, MergedListsHoldEveryPlaceOnceInOrderFromTheFirstListHoldingIt)
{
  // The paint after a pan visits the figures near the view now and at the
  // last walk and those to be walked again, merged. Figures stand in for
  // themselves by address only: each entry gets its own, so the entry taken
  // for a place shows which list and which of its entries it came from.
  using TPlaced = TSettledWalk::TPlaced;
  using TLists = std::vector<std::vector<int64_t>>;
  static char standIns[4096];
  size_t nextSlot = 0;
  auto place = [&](const std::vector<int64_t>& Orders) {
    std::vector<TPlaced> l;
    for (int64_t o : Orders)
      l.emplace_back(o, reinterpret_cast<TFigure*>(&standIns[nextSlot++]));
    return l;
  };
  // The entry each place is taken from: the first list holding it, its first entry there.
  auto expected = [](const std::vector<std::vector<TPlaced>>& L) {
    std::vector<TPlaced> all;
    for (const auto& l : L)
      all.insert(all.end(), l.begin(), l.end());
    std::stable_sort(all.begin(), all.end(), [](const TPlaced& X, const TPlaced& Y) { return X.first < Y.first; });
    all.erase(std::unique(all.begin(), all.end(), [](const TPlaced& X, const TPlaced& Y) { return X.first == Y.first; }),
              all.end());
    return all;
  };
  constexpr int64_t top = std::numeric_limits<int64_t>::max();
  const struct {
    const char* Name;
    TLists Lists;
  } cases[] = {
      {"all empty", {{}, {}, {}}},
      {"one list", {{1, 4, 9}, {}, {}}},
      {"only the last", {{}, {}, {2, 3}}},
      {"near now as at the last walk", {{1, 2, 5, 8}, {1, 2, 5, 8}, {}}},
      {"a pan: some in, some out", {{2, 3, 5, 8, 13}, {1, 2, 3, 5, 8}, {4, 6, 7, 21}}},
      {"walked again and near now", {{4, 6}, {1, 9}, {4, 6, 9}}},
      {"a place twice in one list", {{3, 3, 7}, {3}, {7, 7}}},
      {"negative and the last places", {{-5, 0, top}, {top}, {-7, top}}},
      {"the last place alone", {{}, {top}, {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    nextSlot = 0;
    const std::vector<std::vector<TPlaced>> lists = {place(c.Lists[0]), place(c.Lists[1]), place(c.Lists[2])};
    std::vector<TPlaced> out = {{42, nullptr}};  // what a list held before is dropped
    MergePlaced(lists[0], lists[1], lists[2], out);
    EXPECT_EQ(out, expected(lists));
  }
  // Random lists in the shape of a view's: sorted, overlapping, some empty.
  std::mt19937 rng(1607);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    nextSlot = 0;
    std::vector<std::vector<TPlaced>> lists;
    for (int l = 0; l < 3; ++l) {
      std::vector<int64_t> orders;
      const int n = std::uniform_int_distribution<int>(0, round % 5 == 0 ? 0 : 300)(rng);
      for (int k = 0; k < n; ++k)
        orders.push_back(std::uniform_int_distribution<int64_t>(0, 600)(rng));
      std::sort(orders.begin(), orders.end());
      lists.push_back(place(orders));
    }
    std::vector<TPlaced> out;
    MergePlaced(lists[0], lists[1], lists[2], out);
    ASSERT_EQ(out, expected(lists));
  }
}
