// What a user sees of a drawing, pinned down pixel for pixel: a small drawing
// with a figure of each class is painted in several view states (fitted,
// zoomed, scrolled, turned, grayed and hidden layers, with grips) and the
// picture is compared with the one kept in tests/data/paint; the answers of
// the hit tests over a grid of points and of rectangle selections are kept
// beside it. Paint speed-ups must leave every kept file as it is.
//
// ORNAVEX_UPDATE_GOLDEN=1 writes the files anew (only after a change that is
// meant to change what is seen).

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTextStream>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include "TestEnv.h"
#include "TVRDrawingTestSupport.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TModPoint.h"

namespace {

bool Updating() { return std::getenv("ORNAVEX_UPDATE_GOLDEN") != nullptr; }

QString GoldenPath(const QString& Name) { return TestEnv::FixtureDir() + QStringLiteral("/paint/") + Name; }

class TVRDrawingPaintImageTest : public TDrawingTest {
protected:
  void SetUp() override
  {
    TDrawingTest::SetUp();
    D->resize(320, 240);
    D->SetWorkWidth(160);
    D->SetWorkHeight(120);
    D->AddLayer(QStringLiteral("Second"));
    D->SetRecordUndo(false);
    // Layer 0
    D->AddLine(0, 1, 10, 10, 60, 30, psSolid, clBlack, rsNone, false);
    D->AddLine(0, 2, 10, 40, 60, 35, psSolid, 255, rsBothSolid, false);
    D->AddPolyline(0, {P(70, 10), P(90, 25), P(80, 40), P(100, 45), P(110, 20)}, 1, psSolid, 0x008000, rsNone,
                   bsClear, clWhite, false, false);
    D->AddPolygon(0, {P(120, 10), P(150, 15), P(140, 40), P(118, 35)}, 1, psSolid, clBlack, bsSolid, 0x00FFFF,
                  false);
    D->AddArc(0, 1, 30, 70, 15, 20, 250, psSolid, 0x800000, bsClear, clWhite, asOpen, false);
    D->AddCircle(0, 1, 75, 75, 12, psSolid, clBlack, bsSolid, 0xC0C0FF, false);
    D->AddText(0, QStringLiteral("Gaz borusu ĞİŞ"), 10, 100, 0, 6, 0, QStringLiteral("DejaVu Sans"), 162, clBlack,
               false);
    // Layer 1
    D->AddEllipse(1, 1, 120, 70, 20, 10, 30, psSolid, 0x0000FF, bsDiagCross, 0x00FF00, false);
    D->AddRectangle(1, 1, 95, 90, 150, 115, psDash, clBlack, bsHorizontal, 0xFF0000, false);
    D->AddText(1, QStringLiteral("Sayaç"), 100, 60, 20, 5, 0, QStringLiteral("DejaVu Sans"), 162, 0x008080, false);
    auto g = std::make_unique<TFigureGrp>(D->GetLayer(1), D.get());
    for (int i = 0; i < 3; ++i)
      g->AddFigure(std::make_unique<TLine>(1, 40 + i * 5, 85, 45 + i * 5, 95, psSolid, clBlack, rsNone,
                                           D->GetLayer(1), 1, D.get()));
    D->AddFigure(1, std::move(g), false);
    D->AddVertex(1, false, 60, 110);
    D->SetRecordUndo(true);
    D->FitToWindow();
  }
  static TDoublePoint P(double X, double Y) { return TDoublePoint{X, Y, 0}; }

  /// Index of the figure a hit test finds (or -1) at each point of a grid
  /// over the page, and the indices selected by a few rectangles.
  QString Answers()
  {
    QString out;
    QTextStream s(&out);
    for (double y = 0; y <= 120; y += 2.5) {
      for (double x = 0; x <= 160; x += 2.5) {
        TFigure* f = D->FindFigureAt(0, x, y);
        s << D->IndexOfFigure(f) << ' ';
      }
      s << '\n';
    }
    const TDoubleRect rects[] = {{0, 0, 160, 120}, {0, 0, 80, 60}, {60, 50, 160, 120}, {100, 0, 5, 50}};
    for (const TDoubleRect& r : rects) {
      D->SelectInRect(0, r, false);
      std::vector<TFigure*> order;
      D->GetSelectionInOrder(&order);
      for (TFigure* f : order)
        s << D->IndexOfFigure(f) << ' ';
      s << '\n';
      D->DeselectAll(0);
    }
    return out;
  }

  void Check(const QString& Name)
  {
    D->PaintNow();
    const QImage shown = D->BackgroundImage().convertToFormat(QImage::Format_RGB32);
    const QString answers = Answers();
    const QString png = GoldenPath(Name + QStringLiteral(".png"));
    const QString txt = GoldenPath(Name + QStringLiteral(".hits"));
    if (Updating()) {
      QDir().mkpath(GoldenPath(QString()));
      ASSERT_TRUE(shown.save(png));
      QFile f(txt);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(answers.toUtf8());
      return;
    }
    const QImage kept = QImage(png).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(kept.isNull()) << png.toStdString();
    ASSERT_EQ(kept.size(), shown.size());
    int differing = 0;
    for (int y = 0; y < kept.height(); ++y)
      for (int x = 0; x < kept.width(); ++x)
        differing += kept.pixel(x, y) != shown.pixel(x, y);
    EXPECT_EQ(differing, 0) << Name.toStdString();
    QFile f(txt);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << txt.toStdString();
    EXPECT_EQ(QString::fromUtf8(f.readAll()), answers) << Name.toStdString();
  }
};

struct TViewCase {
  const char* Name;
  std::function<void(TVectrune&)> Prepare;
};

const TViewCase ViewCases[] = {
    {"fitted", [](TVectrune&) {}},
    {"zoomed", [](TVectrune& D) { D.ZoomToRect(TDoubleRect{60, 50, 130, 100}); }},
    {"scrolled",
     [](TVectrune& D) {
       D.ZoomToRect(TDoubleRect{60, 50, 130, 100});
       D.SetHorzScrollPos(D.HorzScrollPosition() + 37, true);
       D.SetVertScrollPos(D.VertScrollPosition() - 23, true);
     }},
    {"turned",
     [](TVectrune& D) {
       for (int32_t i = 0; i < D.FigureCount(); ++i)
         D.GetFigure(i)->Rotate(TDoublePoint{80, 60, 0}, 30);
     }},
    {"grayed", [](TVectrune& D) { D.GetLayer(1)->State = lsGrayed; }},
    {"hidden", [](TVectrune& D) { D.GetLayer(1)->State = lsHidden; }},
    {"selected",
     [](TVectrune& D) {
       for (int32_t i : {1, 5, 9})
         D.SelectFigure(D.GetFigure(i));
     }},
};

TEST_F(TVRDrawingPaintImageTest, EveryViewLooksAndAnswersAsKept)
{
  for (const TViewCase& c : ViewCases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    c.Prepare(*D);
    Check(QString::fromLatin1(c.Name));
  }
}

TEST_F(TVRDrawingPaintImageTest, PaintingTwiceOrAfterAViewChangeLooksTheSame)
{
  // The second paint starts from whatever the first left behind (regions,
  // caches); it must show exactly what a fresh drawing shows.
  D->PaintNow();
  D->ZoomToRect(TDoubleRect{60, 50, 130, 100});
  D->PaintNow();
  D->FitToWindow();
  D->PaintNow();
  Check(QStringLiteral("fitted"));
}

TEST_F(TVRDrawingPaintImageTest, ThePaintAfterAPanIsTheFreshViewsPaint)
{
  // The first paint after a pan against a fresh view scrolled to the same
  // place: the same pixels and answers. The kept picture of the view before,
  // moved by the pan, is not that paint: under the native fill the hatches
  // lie on the picture's own grid and stay there (unless the pan is a
  // multiple of their eight pixels), so a paint that moved the picture would
  // fail here.
  struct TPan {
    bool Native;
    int Dx, Dy;
  };
  const TPan pans[] = {{false, 0, -5}, {false, 37, -23}, {true, 3, 0}, {true, 37, -23}, {true, 8, 16}};
  auto zoomed = [this](bool Native) {
    SetUp();
    D->NativeFill = Native;
    D->ZoomToRect(TDoubleRect{60, 50, 130, 100});
    D->SetAutoRepaint(false);
  };
  for (const TPan& p : pans) {
    SCOPED_TRACE(testing::Message() << "native " << p.Native << ", pan " << p.Dx << ", " << p.Dy);
    zoomed(p.Native);
    D->PaintNow();
    const QImage before = D->BackgroundImage().copy();
    const double h0 = D->HorzScrollPosition(), v0 = D->VertScrollPosition();
    D->SetHorzScrollPos(h0 + p.Dx, true);
    D->SetVertScrollPos(v0 + p.Dy, true);
    const double h = D->HorzScrollPosition(), v = D->VertScrollPosition();
    // The page moved by these whole pixels (the scroll range may stop a pan short).
    const int dx = static_cast<int>(std::lround(h) - std::lround(h0));
    const int dy = static_cast<int>(std::lround(v) - std::lround(v0));
    D->PaintNow();
    const QImage panned = D->BackgroundImage().copy();
    const QString pannedAnswers = Answers();
    // The picture before, moved, inside the drawing area away from its edges.
    int moved = 0;
    for (int y = 40; y < panned.height() - 40; ++y)
      for (int x = 40; x < panned.width() - 40; ++x) {
        const int sx = x + dx, sy = y + dy;
        if (sx >= 40 && sx < before.width() - 40 && sy >= 40 && sy < before.height() - 40)
          moved += before.pixel(sx, sy) != panned.pixel(x, y);
      }
    if (p.Native && (dx % 8 != 0 || dy % 8 != 0))
      EXPECT_GT(moved, 1000);

    zoomed(p.Native);
    D->SetHorzScrollPos(h, true);
    D->SetVertScrollPos(v, true);
    D->PaintNow();
    // The second paint follows no view change.
    D->PaintNow();
    const QImage fresh = D->BackgroundImage().copy();
    ASSERT_EQ(fresh.size(), panned.size());
    int differing = 0;
    for (int y = 0; y < fresh.height(); ++y)
      for (int x = 0; x < fresh.width(); ++x)
        differing += fresh.pixel(x, y) != panned.pixel(x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(Answers(), pannedAnswers);
  }
}

TEST_F(TVRDrawingPaintImageTest, SelectionChangesAndBlinksLookAsAFreshPaint)
{
  // Each step redraws only what the grips touch over the kept page; the
  // picture must be the one a full paint with that selection gives.
  auto fresh = [&] {
    const QImage now = D->BackgroundImage().copy();
    D->PaintNow();
    return std::make_pair(now, D->BackgroundImage().copy());
  };
  D->PaintNow();
  const std::vector<std::pair<int32_t, bool>> clicks = {{5, false}, {9, true}, {1, false}, {2, true}, {5, true}};
  for (const auto& [index, toggle] : clicks) {
    SCOPED_TRACE(index);
    D->ClickSelectFigure(0, D->GetFigure(index), toggle);
    auto [shown, painted] = fresh();
    EXPECT_TRUE(shown == painted);
    // A blink hides the blinking grips and shows them again.
    for (int32_t i = 0; i < D->ModPointCount(); ++i)
      D->GetModPoint(i)->Visible = !D->GetModPoint(i)->Blink;
    D->RepaintHandles();
    std::tie(shown, painted) = fresh();
    EXPECT_TRUE(shown == painted);
    for (int32_t i = 0; i < D->ModPointCount(); ++i)
      D->GetModPoint(i)->Visible = true;
    D->RepaintHandles();
  }
  D->DeselectAll(0);
  D->RefreshSelection();
  auto [shown, painted] = fresh();
  EXPECT_TRUE(shown == painted);
}

TEST_F(TVRDrawingPaintImageTest, SelectionChangesAfterAPaintLookAsAFreshPaintWhateverDrewOnThePageSince)
{
  // The first selection change after a full paint starts from the picture
  // that paint left. Between the two, anything may have drawn on the page:
  // the change must still show what a full paint with that selection gives.
  struct TCase {
    const char* Name;
    std::function<void(TVectrune&)> Between;
  };
  // Drawn with the pen and brush the canvas holds: a full paint sets its
  // own, a grip redraw takes the canvas as the paint left it.
  auto scribble = [](TVectrune& V) {
    TCanvas& c = *V.BackgroundCanvas();
    c.MoveTo(5, 5);
    c.LineTo(300, 230);
    c.MoveTo(5, 230);
    c.LineTo(300, 5);
  };
  const TCase cases[] = {
      {"nothing", [](TVectrune&) {}},
      {"a line over the page", scribble},
      {"a fill over the page", [](TVectrune& V) { V.BackgroundCanvas()->FillRect(TRect{0, 0, 320, 240}); }},
      {"a blink", [](TVectrune& V) { V.RepaintHandles(); }},
      {"a line, then a paint", [&](TVectrune& V) {
         scribble(V);
         V.PaintNow();
       }}};
  for (const char* view : {"fitted", "zoomed"})
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(view) + ": " + c.Name);
      SetUp();
      for (const TViewCase& v : ViewCases)
        if (std::string(v.Name) == view)
          v.Prepare(*D);
      D->PaintNow();
      c.Between(*D);
      for (const auto& [index, toggle] : {std::pair{5, false}, {9, true}, {2, false}}) {
        D->ClickSelectFigure(0, D->GetFigure(index), toggle);
        const QImage shown = D->BackgroundImage().copy();
        D->PaintNow();
        EXPECT_TRUE(D->BackgroundImage() == shown) << index;
        c.Between(*D);
      }
    }
}

TEST_F(TVRDrawingPaintImageTest, SelectionChangesInARowLookAsAFreshPaint)
{
  // Steps one after another with no full paint between them: each starts
  // from what the steps before left in the kept page. Every picture must be
  // the one a full paint with that selection gives.
  const std::vector<std::pair<int32_t, bool>> clicks = {{5, false}, {9, true}, {1, false}, {2, true},
                                                        {5, true},  {11, false}, {0, true}, {0, true}};
  for (const char* view : {"fitted", "zoomed", "grayed"}) {
    SCOPED_TRACE(view);
    SetUp();
    for (const TViewCase& c : ViewCases)
      if (std::string(c.Name) == view)
        c.Prepare(*D);
    D->PaintNow();
    std::vector<QImage> shown;
    for (const auto& [index, toggle] : clicks) {
      D->ClickSelectFigure(0, D->GetFigure(index), toggle);
      shown.push_back(D->BackgroundImage().copy());
      D->RepaintHandles();  // a blink with every grip shown
      shown.push_back(D->BackgroundImage().copy());
    }
    for (size_t k = 0; k < clicks.size(); ++k) {
      SCOPED_TRACE(k);
      D->DeselectAll(0);
      for (size_t j = 0; j <= k; ++j)
        D->ClickSelectFigure(0, D->GetFigure(clicks[j].first), clicks[j].second);
      D->PaintNow();
      EXPECT_TRUE(D->BackgroundImage() == shown[2 * k]);
      EXPECT_TRUE(D->BackgroundImage() == shown[2 * k + 1]);
    }
  }
}

TEST_F(TVRDrawingPaintImageTest, SelectionChangesOverWhatTheLastOneLeftLookAsAFreshPaint)
{
  // With no figure the index answers everywhere (the line with row ends
  // goes), a selection change starts from what the change before left on
  // the page and on the screen copy while nothing else drew there. Steps in
  // a row, no full paint between them: each picture must be the one a full
  // paint with that selection gives, and the screen copy must show it.
  struct TStep {
    const char* Name;
    std::function<void(TVectrune&)> Do;
  };
  const TStep steps[] = {
      {"a click", [](TVectrune& D) { D.ClickSelectFigure(0, D.GetFigure(4), false); }},
      {"a click adding", [](TVectrune& D) { D.ClickSelectFigure(0, D.GetFigure(8), true); }},
      {"a blink", [](TVectrune& D) { D.RepaintHandles(); }},
      {"another figure", [](TVectrune& D) { D.ClickSelectFigure(0, D.GetFigure(1), false); }},
      {"a rectangle", [](TVectrune& D) { D.SelectInRect(0, TDoubleRect{0, 0, 100, 80}, false); }},
      {"one taken out", [](TVectrune& D) { D.ClickSelectFigure(0, D.GetFigure(2), true); }},
      {"a click again", [](TVectrune& D) { D.ClickSelectFigure(0, D.GetFigure(10), false); }},
      {"nothing", [](TVectrune& D) { D.SelectAt(0, false, 158, 2); }},
  };
  auto start = [&] {
    SetUp();
    D->DeleteFigure(D->GetFigure(1));
    D->PaintNow();
  };
  start();
  ASSERT_TRUE(D->Surface()->Screen() == D->BackgroundImage());
  std::vector<QImage> shown;
  for (const TStep& step : steps) {
    step.Do(*D);
    shown.push_back(D->BackgroundImage().copy());
    EXPECT_TRUE(D->Surface()->Screen() == shown.back()) << step.Name;
  }
  for (size_t k = 0; k < std::size(steps); ++k) {
    SCOPED_TRACE(steps[k].Name);
    start();
    for (size_t j = 0; j <= k; ++j)
      steps[j].Do(*D);
    D->PaintNow();
    EXPECT_TRUE(D->BackgroundImage() == shown[k]);
  }

  // Something else draws on the page or on the screen copy between two
  // changes (a tool's feedback, the engine, the host through the painter),
  // far from the grips as well as under them: the next change copies the
  // whole kept page back, as a full paint shows it, and the whole page to
  // the screen copy.
  struct TScribble {
    const char* Name;
    std::function<void(TCanvas&)> Draw;
  };
  const TScribble scribbles[] = {
      {"a box",
       [](TCanvas& C) {
         C.SetPen(TCanvasPen{clRed, 1, psSolid, false});
         C.SetBrush(TCanvasBrush{clRed, bsSolid, {}});
         C.Rectangle(0, 0, 320, 240);
       }},
      {"a line",
       [](TCanvas& C) {
         C.SetPen(TCanvasPen{clBlue, 1, psSolid, false});
         C.MoveTo(0, 0);
         C.LineTo(320, 240);
       }},
      {"the painter", [](TCanvas& C) { C.NativePainter()->fillRect(0, 0, 320, 240, Qt::green); }},
  };
  for (const bool onScreen : {false, true}) {
    for (const TScribble& scribble : scribbles) {
      for (const TStep& change : {steps[1], steps[2], steps[4]}) {
        SCOPED_TRACE(std::string(scribble.Name) + (onScreen ? " on the screen" : "") + " then " + change.Name);
        start();
        steps[0].Do(*D);
        scribble.Draw(onScreen ? *D->Surface()->Canvas() : *D->BackgroundCanvas());
        change.Do(*D);
        const QImage now = D->BackgroundImage().copy();
        EXPECT_TRUE(D->Surface()->Screen() == now);
        D->PaintNow();
        EXPECT_TRUE(now == D->BackgroundImage());
      }
    }
  }
}

TEST_F(TVRDrawingPaintImageTest, LabelsAndPicturesFarFromTheGripsLookAsAFreshPaint)
{
  // Two small figures far from every grip: one with a label across the top
  // of the page, one with a picture along its bottom. A selection change
  // gives the grip areas their clean pixels and must draw these again there.
  // (No undo step holds them: they are taken out and freed below.)
  D->SetRecordUndo(false);
  D->AddLine(0, 1, 80, 4, 82, 5, psSolid, clBlack, rsNone, false);
  TFigure* labelled = D->GetFigure(D->FigureCount() - 1);
  labelled->SetLabelText(QString(60, QLatin1Char('W')));
  labelled->ShowLabel = 1;
  D->AddLine(0, 1, 2, 112, 3, 113, psSolid, clBlack, rsNone, false);
  TFigure* pictured = D->GetFigure(D->FigureCount() - 1);
  pictured->SetAttachedBitmap(std::make_unique<QImage>(310, 12, QImage::Format_RGB32));
  pictured->AttachedBitmap()->fill(0x3070F0);
  D->PaintNow();
  auto looksFresh = [&] {
    const QImage shown = D->BackgroundImage().copy();
    D->PaintNow();
    return shown == D->BackgroundImage();
  };
  struct TStep {
    const char* Name;
    std::function<void()> Do;
  };
  const TStep steps[] = {
      {"grip under the label", [&] { D->ClickSelectFigure(0, D->GetFigure(0), false); }},
      {"grips over the picture", [&] { D->ClickSelectFigure(0, D->GetFigure(8), true); }},
      {"blink", [&] { D->RepaintHandles(); }},
      {"vertex over the picture", [&] { D->ClickSelectFigure(0, D->GetFigure(11), false); }},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Do();
    EXPECT_TRUE(looksFresh());
  }
  // The figures leave the drawing without a paint and are freed: what the
  // last paint noted of them must not be used by the next selection change
  // (the kept page still shows them, so only the sanitizer judges here).
  for (TFigure* gone : {labelled, pictured}) {
    D->PaintNow();
    D->TakeFigure(gone);
    D->ClickSelectFigure(0, D->GetFigure(0), false);
    D->ClickSelectFigure(0, D->GetFigure(8), false);
  }
}

TEST_F(TVRDrawingPaintImageTest, JoinMarkersReachingIntoTheGripAreasLookAsAFreshPaint)
{
  // A short joined line right of the vertex, seen from far (a world unit
  // about half a pixel): its join marker is a cross of a few pixels about its
  // start, reaching beyond the line's own bounds, so at some distances only
  // the marker meets the vertex's grip area. A click must draw the marker
  // again there.
  for (const double distance : {22.0, 23.0, 24.0, 25.0, 26.0}) {
    SCOPED_TRACE(distance);
    SetUp();
    D->SetRecordUndo(false);
    D->AddLine(0, 1, 60 + distance, 110, 60.2 + distance, 110, psSolid, clBlack, rsNone, false);
    static_cast<TLine*>(D->GetFigure(D->FigureCount() - 1))->SetStartJoin(D->GetFigure(5));
    D->ZoomToRect(TDoubleRect{-340, -290, 460, 510});
    D->PaintNow();
    D->ClickSelectFigure(0, D->GetFigure(11), false);
    const QImage shown = D->BackgroundImage().copy();
    D->PaintNow();
    EXPECT_TRUE(shown == D->BackgroundImage());
  }
}

TEST_F(TVRDrawingPaintImageTest, MarksFarFromTheGripsOfARectangleSelectionGoWithTheNextChange)
{
  // A selected polyline draws a dotted line along its active vertex's
  // segment: along a long segment it runs far from every grip, inside the
  // polyline's own area only. A rectangle takes the polyline (alone, or with
  // figures elsewhere), the next change takes something else: the line must
  // go as a full paint shows it, in every view, with thin and wide pens.
  struct TCase {
    const char* Name;
    int32_t Pen;
    TDoubleRect Zoom;
    bool Others;
  };
  const TCase cases[] = {
      {"fitted", 1, {}, false},
      {"fitted, wide pen", 9, {}, false},
      {"fitted, with others", 1, {}, true},
      {"zoomed", 1, {20, 90, 120, 125}, false},
      {"zoomed, wide pen, with others", 9, {20, 90, 120, 125}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TDoubleRect band = c.Others ? TDoubleRect{2, 80, 158, 119.9} : TDoubleRect{2, 116.5, 158, 119.9};
    const std::function<void()> steps[] = {
        [&] { D->SelectInRect(0, band, false); },
        [&] { D->ClickSelectFigure(0, D->GetFigure(0), false); },
        [&] { D->SelectInRect(0, band, true); },
        [&] { D->SelectAt(0, false, 158, 2); },
    };
    auto start = [&] {
      SetUp();
      // Without the line with row ends no figure is answered everywhere:
      // a change then starts from what the one before left.
      D->DeleteFigure(D->GetFigure(1));
      D->SetRecordUndo(false);
      D->AddPolyline(0, {P(4, 118), P(156, 119), P(150, 117)}, c.Pen, psSolid, 0x008000, rsNone, bsClear,
                     clWhite, false, false);
      if (c.Zoom.Right > c.Zoom.Left)
        D->ZoomToRect(c.Zoom);
      D->PaintNow();
    };
    // The steps in a row, no full paint between them (each change starts
    // from what the one before left), then each replayed up to a full paint.
    start();
    std::vector<QImage> shown;
    for (const auto& step : steps) {
      step();
      shown.push_back(D->BackgroundImage().copy());
    }
    for (size_t k = 0; k < std::size(steps); ++k) {
      SCOPED_TRACE(k);
      start();
      for (size_t j = 0; j <= k; ++j)
        steps[j]();
      D->PaintNow();
      EXPECT_TRUE(D->BackgroundImage() == shown[k]);
    }
  }
}

TEST_F(TVRDrawingPaintImageTest, SelectionsOfThousandsOfGripsLookAsAFreshPaint)
{
  // A grid of short lines fills the page: a rectangle over much of it gives
  // thousands of grip areas, which are redrawn as the rectangle around them.
  // A label across the top reaches into them from a figure far away. Steps
  // one after another, no full paint between them; each picture must be the
  // one a full paint with that selection gives.
  D->SetRecordUndo(false);
  for (int x = 0; x < 80; ++x)
    for (int y = 0; y < 60; ++y)
      D->AddLine(0, 1, 1 + 2 * x, 1 + 2 * y, 2 + 2 * x, 1.5 + 2 * y, psSolid, clBlack, rsNone, false);
  D->AddLine(0, 1, 150, 2, 151, 3, psSolid, clBlack, rsNone, false);
  TFigure* labelled = D->GetFigure(D->FigureCount() - 1);
  labelled->SetLabelText(QString(60, QLatin1Char('W')));
  labelled->ShowLabel = 1;
  struct TStep {
    const char* Name;
    std::function<void()> Do;
  };
  const TStep steps[] = {
      {"rectangle over the top left", [&] { D->SelectInRect(0, TDoubleRect{0, 0, 100, 70}, false); }},
      {"one figure", [&] { D->ClickSelectFigure(0, D->GetFigure(5), false); }},
      {"rectangle over the bottom right", [&] { D->SelectInRect(0, TDoubleRect{90, 70, 160, 120}, false); }},
      {"everything added", [&] { D->SelectInRect(0, TDoubleRect{0, 0, 160, 120}, true); }},
      {"a blink", [&] { D->RepaintHandles(); }},
      {"one figure again", [&] { D->ClickSelectFigure(0, D->GetFigure(9), false); }},
      {"nothing", [&] { D->DeselectAll(0); D->RefreshSelection(); }},
  };
  D->PaintNow();
  std::vector<QImage> shown;
  for (const TStep& step : steps) {
    step.Do();
    shown.push_back(D->BackgroundImage().copy());
  }
  for (size_t k = 0; k < std::size(steps); ++k) {
    SCOPED_TRACE(steps[k].Name);
    D->DeselectAll(0);
    for (size_t j = 0; j <= k; ++j)
      steps[j].Do();
    D->PaintNow();
    EXPECT_TRUE(D->BackgroundImage() == shown[k]);
  }
}

} // namespace
