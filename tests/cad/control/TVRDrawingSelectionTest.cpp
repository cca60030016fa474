// Selection of the drawing: click and rectangle selection, the selection's
// GUI events, grip hit tests and the grip blink.

#include "TVRDrawingTestSupport.h"
#include "cad/figures/TModPoint.h"
#include "cad/foundation/TEventEngine.h"

namespace {

// Selects figures by click, by rectangle, by layer and by direct call, then checks what follows:
// the selection marks, the grips, the GUI events and the status text. A change of selection
// refreshes the GUI events by itself, while a field written straight into a selected figure is
// followed by UpdateGUIEventState before its event is read. Num and Enabled look an event up by
// its number and use the result unchecked, so the number must exist. The grip tests mostly add
// their own grips with AddModPoint, away from those a selected figure brings along.
class TVRDrawingSelectionTest : public TDrawingTest {
protected:
  int32_t Num(int32_t Id) { return D->FindGUIEvent(Id)->Numval(); }
  bool Enabled(int32_t Id) { return D->FindGUIEvent(Id)->CEnable(); }
};

TEST_F(TVRDrawingSelectionTest, FindFigureAtTakesTheTopmostOnAShownLayer)
{
  const int32_t l1 = D->AddLayer(QStringLiteral("L1"));
  TEditTestBox* low = AddTestBox(0, 0, 20, 20);
  TEditTestBox* high = AddTestBox(0, 0, 20, 20, l1);
  // Index 0 searches the figures of all layers, which is why the box on l1 is found; another index
  // searches that layer alone. The point (0, 10) lies on the left edge shared by both boxes.
  EXPECT_EQ(D->FindFigureAt(0, 0, 10), high);
  EXPECT_EQ(D->FindFigureAt(l1, 0, 10), high);
  // A hidden layer is passed over, so the search from index 0 reaches the box underneath, while
  // the search in l1 itself finds nothing.
  D->GetLayer(l1)->State = lsHidden;
  EXPECT_EQ(D->FindFigureAt(0, 0, 10), low);
  EXPECT_EQ(D->FindFigureAt(l1, 0, 10), nullptr);
  EXPECT_EQ(D->FindFigureAt(0, 50, 50), nullptr);
}

TEST_F(TVRDrawingSelectionTest, ClickBesideEveryFigureClearsAllLayers)
{
  const int32_t l1 = D->AddLayer(QStringLiteral("L1"));
  TEditTestBox* a = AddTestBox(0, 0, 20, 20);
  TEditTestBox* b = AddTestBox(40, 40, 60, 60, l1);
  SelectOnly({a, b});
  ASSERT_EQ(D->SelectedCount(), 2);
  int changes = 0;
  D->OnSelectionChange = [&](TObject*) { ++changes; };
  // The click names l1, yet the box on layer 0 loses its selection too: a miss without Toggle
  // clears the whole drawing.
  EXPECT_FALSE(D->SelectAt(l1, false, 200, 200));
  EXPECT_EQ(a->Selected(), 0);
  EXPECT_EQ(b->Selected(), 0);
  EXPECT_EQ(D->SelectedCount(), 0);
  // Only a lower bound is checked, since clearing two figures may be reported once or several
  // times.
  EXPECT_GE(changes, 1);
  EXPECT_FALSE(D->SelectAt(7, false, 0, 10)); // invalid layer: nothing
}

TEST_F(TVRDrawingSelectionTest, ClickSelectsTogglesAndKeeps)
{
  TEditTestBox* a = AddTestBox(0, 0, 20, 20);
  TEditTestBox* b = AddTestBox(40, 40, 60, 60);
  std::vector<TFigure*> selected;
  D->OnFigureSelect = [&](TObject*, TFigure* f) { selected.push_back(f); };

  EXPECT_TRUE(D->SelectAt(0, false, 0, 10));
  EXPECT_EQ(a->Selected(), 1);
  EXPECT_EQ(a->FirstSelected, 1);
  // A click on b without Toggle replaces the selection.
  EXPECT_TRUE(D->SelectAt(0, false, 40, 50));
  EXPECT_EQ(a->Selected(), 0);
  EXPECT_EQ(b->Selected(), 1);
  // Toggle adds a, then takes it away again.
  EXPECT_TRUE(D->SelectAt(0, true, 0, 10));
  EXPECT_EQ(D->SelectedCount(), 2);
  // The answer is false although a figure was hit: the click took it out of the selection.
  EXPECT_FALSE(D->SelectAt(0, true, 0, 10));
  EXPECT_EQ(a->Selected(), 0);
  // Clicking a selected box again leaves it as it was.
  EXPECT_TRUE(D->SelectAt(0, false, 40, 50));
  EXPECT_EQ(b->Selected(), 1);
  // The event comes only when a figure becomes selected. Toggling a off and clicking the already
  // selected b add no entry, which leaves a, b and the a that was toggled on.
  EXPECT_EQ(selected, (std::vector<TFigure*>{a, b, a}));
}

TEST_F(TVRDrawingSelectionTest, UnselectableFiguresAreNeverSelected)
{
  TEditTestBox* a = AddTestBox(0, 0, 20, 20);
  a->Unselectable = 1;
  EXPECT_FALSE(D->SelectAt(0, false, 0, 10));
  // The rectangle encloses the box completely, so only the Unselectable mark can keep it out. The
  // two direct calls below pass over the box in the same way.
  EXPECT_FALSE(D->SelectInRect(0, DoubleRect(-5, -5, 30, 30), false));
  D->SelectFigure(a);
  D->SelectLayerFigures(0);
  EXPECT_EQ(a->Selected(), 0);
}

TEST_F(TVRDrawingSelectionTest, RectangleTakesWhatLiesWhollyInside)
{
  const int32_t gray = D->AddLayer(QStringLiteral("G"));
  const int32_t hidden = D->AddLayer(QStringLiteral("H"));
  TEditTestBox* inside = AddTestBox(10, 10, 20, 20);
  TEditTestBox* crossing = AddTestBox(40, 40, 120, 60);
  TEditTestBox* grayed = AddTestBox(30, 30, 35, 35, gray);
  TEditTestBox* invisible = AddTestBox(50, 10, 60, 20, hidden);
  D->GetLayer(gray)->State = lsGrayed;
  D->GetLayer(hidden)->State = lsHidden;
  // Corners given in any order; edges count as inside.
  EXPECT_TRUE(D->SelectInRect(0, DoubleRect(100, 100, 10, 10), false));
  // The corners sort to 10..100 on both axes. This box touches the edge at (10, 10) and is taken;
  // the crossing one reaches X = 120 and is not.
  EXPECT_EQ(inside->Selected(), 1);
  EXPECT_EQ(inside->FirstSelected, 1);
  EXPECT_EQ(crossing->Selected(), 0);
  // A grayed layer still takes part in the selection, a hidden one does not. The mark
  // FirstSelected stays with the box taken before this one.
  EXPECT_EQ(grayed->Selected(), 1);
  EXPECT_EQ(grayed->FirstSelected, 0);
  EXPECT_EQ(invisible->Selected(), 0);
  EXPECT_EQ(D->SelectedCount(), 2);
  // Only the given layer's figures for an index other than 0.
  EXPECT_TRUE(D->SelectInRect(gray, DoubleRect(0, 0, 100, 100), false));
  EXPECT_EQ(inside->Selected(), 1); // another layer's selection stays
  // Index 9 names no layer, so the call is refused even though the rectangle covers several boxes.
  EXPECT_FALSE(D->SelectInRect(9, DoubleRect(0, 0, 100, 100), true));
}

TEST_F(TVRDrawingSelectionTest, SelectionInOrderFollowsTheSelectionSequence)
{
  TEditTestBox* a = AddTestBox(0, 0, 1, 1);
  TEditTestBox* b = AddTestBox(2, 2, 3, 3);
  TEditTestBox* c = AddTestBox(4, 4, 5, 5);
  // The sequence c, a, b differs from the drawing order a, b, c, so a list built in drawing order
  // would fail below.
  SelectOnly({c, a, b});
  std::vector<TFigure*> order;
  D->GetSelectionInOrder(&order);
  EXPECT_EQ(order, (std::vector<TFigure*>{c, a, b}));
  D->GetSelectionInOrder(nullptr); // no list: nothing
}

TEST_F(TVRDrawingSelectionTest, GuiEventsShowTheSelectionsCommonValues)
{
  TLine* a = AddTestLine(0, 0, 10, 0);
  TLine* b = AddTestLine(0, 5, 10, 5);
  TEditTestBox* box = AddTestBox(20, 20, 30, 30);
  a->PenColor = clRed;
  b->PenColor = clRed;
  a->PenWidth = 3;
  b->PenWidth = 3;
  box->PenColor = clBlue;
  box->PenWidth = 3;

  SelectOnly({a, b});
  EXPECT_EQ(Num(92), clRed);
  // Event 97 carries the pen width less one, so the common width 3 appears as 2.
  EXPECT_EQ(Num(97), 2);
  EXPECT_TRUE(Enabled(176));
  EXPECT_TRUE(Enabled(52));
  EXPECT_TRUE(Enabled(179));
  EXPECT_TRUE(Enabled(199));
  EXPECT_FALSE(Enabled(174));
  EXPECT_FALSE(Enabled(175));
  EXPECT_EQ(D->SelectedKindCount(TVRDrawing::skLine), 2);

  // Colours differ: the default pen colour is shown; widths still agree.
  SelectOnly({a, box});
  EXPECT_EQ(Num(92), D->DefaultPenColor);
  EXPECT_EQ(Num(97), 2);
  // The box counts toward the selection but not toward the lines, hence 1 with two figures
  // selected.
  EXPECT_EQ(D->SelectedKindCount(TVRDrawing::skLine), 1);

  SelectOnly({box});
  EXPECT_FALSE(Enabled(176));
  EXPECT_FALSE(Enabled(52));
  EXPECT_FALSE(Enabled(199));
  EXPECT_EQ(Num(92), clBlue);
  // Brush styles 21 to 23 are shown as 8.
  box->BrushStyle = 22;
  // Writing BrushStyle into the figure tells the drawing nothing, so the events have to be
  // refreshed by hand before they are read.
  D->UpdateGUIEventState();
  EXPECT_EQ(Num(95), 8);
}

TEST_F(TVRDrawingSelectionTest, GuiEventsShowWhatTheCommonValueGettersAnswer)
{
  // Fallbacks none of the figures has, so that a value taken from the
  // figures is told apart from the fallback.
  D->DefaultPenStyle = psDashDotDot;
  D->DefaultPenWidth = 9;
  D->DefaultPenColor = clFuchsia;
  D->DefaultRowStyle = rsRightSolid;
  D->DefaultBrushStyle = bsCross;
  D->DefaultBrushColor = clAqua;
  D->DefaultPatternColor = clOlive;
  D->DefaultArcStyle = asOpen;
  D->DefaultPLineClosed = false;
  // One number fills the pen style, pen width, row style and brush style, and one colour fills all
  // three colours. Two figures styled alike therefore agree in all of these, and figures styled
  // apart differ in all that the number or colour covers.
  auto style = [](TFigure* F, int32_t V, TColor C) {
    F->PenStyle = V;
    F->PenWidth = V;
    F->PenColor = C;
    F->RowStyle = V;
    F->BrushStyle = V;
    F->BrushColor = C;
    F->PatternColor = C;
    return F;
  };
  TFigure* a = style(AddTestLine(0, 0, 10, 0), 2, clRed);
  TFigure* b = style(AddTestLine(0, 5, 10, 5), 2, clRed);
  TFigure* c = style(AddTestLine(0, 9, 10, 9), 3, clGreen);
  // A value of -1 is none: it agrees with any.
  TFigure* none = style(AddTestBox(20, 20, 30, 30), -1, -1);
  TFigure* hatched = style(AddTestBox(40, 20, 50, 30), 22, clRed);
  // Pen and row styles are a byte wide where the getters answer them.
  TFigure* wide = style(AddTestLine(0, 12, 10, 12), 300, clRed);
  // The Add calls answer an identity, not a pointer, so the figure is searched for by that number;
  // nullptr means that no figure has it.
  auto byId = [&](int32_t Id) {
    for (int32_t i = 0; i < D->FigureCount(); ++i)
      if (D->GetFigure(i)->Identity == Id)
        return D->GetFigure(i);
    return static_cast<TFigure*>(nullptr);
  };
  auto arc = [&](TArcStyle S) {
    return byId(D->AddArc(0, 2, 50, 50, 5, 0, 1, psSolid, clRed, bsSolid, clRed, S, false));
  };
  TFigure* pie = arc(asPie);
  TFigure* pie2 = arc(asPie);
  TFigure* chord = arc(asChord);
  auto polyline = [&](bool Closed) {
    TDoublePointArr pts{DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 10)};
    return byId(D->AddPolyline(0, pts, 2, psSolid, clRed, rsNone, bsSolid, clRed, Closed, false));
  };
  TFigure* closed = polyline(true);
  TFigure* closed2 = polyline(true);
  TFigure* open = polyline(false);
  // These figures were made with psSolid and bsSolid. Styled like the lines, they no longer
  // disturb the common values, and a selection such as pie, a, chord differs in the arc style
  // alone.
  for (TFigure* f : {pie, pie2, chord, closed, closed2, open})
    style(f, 2, clRed);

  struct Case {
    const char* Name;
    std::vector<TFigure*> Selection;
    TColor PenColor;
    int32_t ArcStyle;
    bool Closed;
  };
  // Figures that lack a property do not take part in its comparison: the line between two pies
  // leaves asPie as the common arc style. A real disagreement gives the default, as red, red,
  // none, green gives clFuchsia.
  const Case cases[] = {
      {"nothing", {}, clFuchsia, asOpen, false},
      {"two alike", {a, b}, clRed, asOpen, false},
      {"alike around one with none", {a, none, b}, clRed, asOpen, false},
      {"none alone", {none}, clFuchsia, asOpen, false},
      {"a difference last", {a, b, none, c}, clFuchsia, asOpen, false},
      {"a hatch among alike colours", {a, hatched}, clRed, asOpen, false},
      {"a hatch alone", {hatched}, clRed, asOpen, false},
      {"styles past a byte", {wide}, clRed, asOpen, false},
      {"arcs of one style", {pie, a, pie2}, clRed, asPie, false},
      {"arcs of two styles", {pie, a, chord}, clRed, asOpen, false},
      {"closed polylines", {closed, closed2}, clRed, asOpen, true},
      {"a polyline open last", {closed, a, closed2, open}, clRed, asOpen, false},
      {"everything",
       {a, b, c, none, hatched, pie, pie2, chord, closed, closed2, open},
       clFuchsia,
       asOpen,
       false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    D->DeselectAll(0);
    for (TFigure* f : k.Selection)
      D->SelectFigure(f);
    // Deselecting nothing tells the GUI nothing new.
    if (k.Selection.empty())
      D->UpdateGUIEventState();
    ASSERT_EQ(D->SelectedCount(), static_cast<int32_t>(k.Selection.size()));
    const int32_t brushStyle = D->GetCommonBrushStyle();
    // The getter answers the style as stored, 22 for the hatched box, and only the event folds 21
    // to 23 into 8.
    EXPECT_EQ(Num(95), brushStyle >= 21 && brushStyle <= 23 ? 8 : brushStyle);
    EXPECT_EQ(Num(94), D->GetCommonPenStyle());
    EXPECT_EQ(Num(97), D->GetCommonPenWidth() - 1);
    EXPECT_EQ(Num(96), D->GetCommonRowStyle());
    EXPECT_EQ(Num(92), D->GetCommonPenColor());
    EXPECT_EQ(Num(93), D->GetCommonBrushColor());
    EXPECT_EQ(Num(200), D->GetCommonPatternColor());
    EXPECT_EQ(Num(104), D->GetCommonArcStyle());
    EXPECT_EQ(Num(56), D->GetCommonPolylineClosed() ? 1 : 0);
    // The checks above only compare events with getters. These three compare with fixed values, so
    // an error shared by both sides would still show.
    EXPECT_EQ(Num(92), k.PenColor);
    EXPECT_EQ(Num(104), k.ArcStyle);
    EXPECT_EQ(Num(56), k.Closed ? 1 : 0);
  }
}

TEST_F(TVRDrawingSelectionTest, GripsAreFoundWithinThreePixels)
{
  TLine* a = AddTestLine(10, 10, 50, 10);
  D->SelectFigure(a);
  TModPoint* g = D->AddModPoint(a, 1, false, false, 0, 0, 1, 100, 100, 3, clBlue, 0);
  double px = 100, py = 100;
  // Converts the grip's world position to pixels in place; it is then rounded, since the pixel hit
  // test takes whole numbers.
  D->WorldToSurface(px, py);
  const int32_t x = static_cast<int32_t>(std::lround(px)), y = static_cast<int32_t>(std::lround(py));
  // The reach is measured on each axis separately: an offset of (3, -3) is found although it is
  // about 4.24 pixels away in a straight line.
  EXPECT_EQ(D->HandleAtPixel(x + 3, y - 3), g);
  EXPECT_EQ(D->HandleAtPixel(x + 4, y), nullptr);
  double three = 3;
  // Turns 3 pixels into a world length at the current scale. The factor 0.99 stays just inside the
  // reach despite rounding, and 1.2 stands for 3.6 pixels, which is outside.
  D->SurfaceToWorldLen(three);
  EXPECT_EQ(D->HandleAt(100 + three * 0.99, 100 - three * 0.99), g);
  EXPECT_EQ(D->HandleAt(100 + three * 1.2, 100), nullptr);
  EXPECT_EQ(D->HandleAtPoint(100, 100), g);
  // A grip of the tool mode only is never found by a world point.
  g->DetailOnly = true;
  EXPECT_EQ(D->HandleAt(100, 100), nullptr);
}

TEST_F(TVRDrawingSelectionTest, RemovedGripsLeaveTheOthersInTheirOrder)
{
  TLine* a = AddTestLine(10, 10, 50, 10);
  // Later positions are counted from here, so grips that exist already do not shift the expected
  // indices.
  const int32_t before = D->ModPointCount();
  std::vector<TModPoint*> grips;
  for (int i = 0; i < 6; ++i)
    grips.push_back(D->AddModPoint(a, 1, false, false, 0, 0, i, 100 + i * 10, 100, 3, clBlue, 0));
  D->RemoveModPoint(grips[1]);
  D->RemoveModPoint(grips[4]);
  D->RemoveModPoint(nullptr);
  ASSERT_EQ(D->ModPointCount(), before + 4);
  const std::vector<TModPoint*> left = {grips[0], grips[2], grips[3], grips[5]};
  for (int32_t i = 0; i < 4; ++i)
    EXPECT_EQ(D->GetModPoint(before + i), left[static_cast<size_t>(i)]) << i;
  // Hit tests see only the grips still listed; a grip added later comes last.
  double px = 110, py = 100;
  D->WorldToSurface(px, py);
  // This is where grips[1] stood before its removal.
  EXPECT_EQ(D->HandleAtPixel(static_cast<int32_t>(std::lround(px)), static_cast<int32_t>(std::lround(py))), nullptr);
  EXPECT_EQ(D->HandleAt(120, 100), grips[2]);
  D->RemoveModPoint(grips[0]);
  TModPoint* late = D->AddModPoint(a, 1, false, false, 0, 0, 9, 0, 0, 3, clBlue, 0);
  // Three grips were left after this removal and the new one makes four again, so the count alone
  // could not tell them apart; the two checks below look at the order.
  ASSERT_EQ(D->ModPointCount(), before + 4);
  EXPECT_EQ(D->GetModPoint(before), grips[2]);
  EXPECT_EQ(D->GetModPoint(before + 3), late);
}

TEST_F(TVRDrawingSelectionTest, AGripMadeWhereARemovedOneWasStartsAsANewGrip)
{
  TLine* a = AddTestLine(10, 10, 50, 10);
  TLine* b = AddTestLine(10, 30, 50, 30);
  // The fields a grip is not made with: the shown flag (the blink changes
  // it) and the height.
  auto spoil = [](TModPoint* G) {
    G->Visible = false;
    G->Z = 7;
  };
  // Removed with others left (its place is taken next), and as the last grip.
  for (const bool last : {false, true}) {
    SCOPED_TRACE(last ? "the last grip removed" : "another grip left");
    // With last set there is no second grip, so removing old empties the list. The nullptr kept
    // here is harmless at the end, because RemoveModPoint ignores it.
    TModPoint* keep = last ? nullptr : D->AddModPoint(a, 1, false, false, 0, 0, 0, 0, 0, 3, clBlue, 0);
    // Every argument differs from the one given to the next grip, so a value left over from this
    // one shows up in the checks.
    TModPoint* old = D->AddModPoint(b, 2, true, true, 4, 5, 6, 1, 2, 9, clRed, 3);
    spoil(old);
    D->RemoveModPoint(old);
    TModPoint* g = D->AddModPoint(a, 1, false, false, 0, 0, 1, 10, 20, 3, clBlue, 0);
    // The place is taken again (else nothing is told here).
    ASSERT_EQ(g, old);
    EXPECT_TRUE(g->Visible);
    EXPECT_EQ(g->Z, 0);
    EXPECT_EQ(g->Owner, a);
    EXPECT_EQ(g->Kind, 1);
    EXPECT_FALSE(g->Blink);
    EXPECT_FALSE(g->DetailOnly);
    EXPECT_EQ(g->Data1, 0);
    EXPECT_EQ(g->Data2, 0);
    EXPECT_EQ(g->Index, 1);
    EXPECT_EQ(g->X, 10);
    EXPECT_EQ(g->Y, 20);
    EXPECT_EQ(g->Size, 3);
    EXPECT_EQ(g->Color, clBlue);
    EXPECT_EQ(g->Shape, 0);
    // Although its place is reused, the grip is listed last, like any newly added one.
    EXPECT_EQ(D->GetModPoint(D->ModPointCount() - 1), g);
    D->RemoveModPoint(g);
    D->RemoveModPoint(keep);
  }
  EXPECT_EQ(D->ModPointCount(), 0);
}

TEST_F(TVRDrawingSelectionTest, DeselectingAManySelectedDrawingDropsEveryGrip)
{
  for (int i = 0; i < 200; ++i)
    AddTestLine(i, 10, i + 0.5, 20);
  D->SelectLayerFigures(0);
  ASSERT_EQ(D->SelectedCount(), 200);
  // At least two grips for each of the 200 lines.
  ASSERT_GE(D->ModPointCount(), 400);
  // The grips come in drawing order, every figure's together.
  int32_t last = 0;
  for (int32_t i = 0; i < D->ModPointCount(); ++i) {
    const int32_t owner = D->IndexOfFigure(D->GetModPoint(i)->Owner);
    // The owner's index may stay or rise by one. Together with the final 199 this proves that no
    // figure is skipped and that no figure's grips are split up.
    EXPECT_TRUE(owner == last || owner == last + 1) << i;
    last = owner;
  }
  EXPECT_EQ(last, 199);
  D->DeselectAll(0);
  EXPECT_EQ(D->SelectedCount(), 0);
  EXPECT_EQ(D->ModPointCount(), 0);
  // The line made with i = 10 starts at this point, so a grip left behind there would still be
  // found.
  EXPECT_EQ(D->HandleAt(10, 10), nullptr);
}

TEST_F(TVRDrawingSelectionTest, BlinkNeedsTheFocusAndStoppingShowsEveryGrip)
{
  TLine* a = AddTestLine(10, 10, 50, 10);
  TModPoint* g = D->AddModPoint(a, 1, true, false, 0, 0, 1, 10, 10, 3, clBlue, 0);
  D->StartHandleBlink();
  EXPECT_TRUE(D->IsHandleBlinking());
  D->HandleBlinkTick(); // no focus: nothing changes
  EXPECT_TRUE(g->Visible);
  // Puts the grip by hand into the hidden phase of the blink. Stopping must show it again, or it
  // would stay invisible with no further tick to bring it back.
  g->Visible = false;
  D->StopHandleBlink();
  EXPECT_FALSE(D->IsHandleBlinking());
  EXPECT_TRUE(g->Visible);
}

} // namespace

namespace {

/// A component that keeps its status texts.
class TStatusDrawing : public TVectrune {
public:
  void ShowStatus(const QString& Text) override { Status.push_back(Text); }
  std::vector<QString> Status;
};

TEST(TVRDrawingSelectionStatus, OneSelectedFigureNamesItsClassAndName)
{
  TStatusDrawing d;
  d.SetAutoRepaint(false);
  auto owned = std::make_unique<TLine>(1, 0, 0, 10, 0, psSolid, clBlack, rsNone, d.GetLayer(0), 1, &d);
  // The drawing takes over ownership, so a and b are plain pointers that are valid only while d
  // holds the figures.
  TFigure* a = d.AddFigure(std::move(owned));
  a->Name = QStringLiteral("Line7");
  auto owned2 = std::make_unique<TLine>(1, 0, 5, 10, 5, psSolid, clBlack, rsNone, d.GetLayer(0), 1, &d);
  TFigure* b = d.AddFigure(std::move(owned2));
  int changes = 0;
  d.OnSelectionChange = [&](TObject*) { ++changes; };

  d.SelectFigure(a);
  ASSERT_FALSE(d.Status.empty());
  EXPECT_EQ(d.Status.back(), QStringLiteral("TLine>Line7"));
  EXPECT_EQ(d.ToolClassName(), QStringLiteral("TLine"));
  EXPECT_EQ(changes, 1);

  d.SelectFigure(b);
  // SelectFigure adds to the selection, so two figures are selected now and no single name fits;
  // the status text is emptied.
  EXPECT_EQ(d.Status.back(), QString());
  EXPECT_EQ(changes, 2);
}

} // namespace

namespace {

TEST_F(TVRDrawingSelectionTest, ClassStatesOfTheSelectionReachTheirGuiEvents)
{
  const int32_t t1 = D->AddText(0, QStringLiteral("A"), 0, 0, 0, 5, 0, QStringLiteral("Courier New"), 1, clBlack, false);
  const int32_t t2 = D->AddText(0, QStringLiteral("B"), 9, 9, 0, 7, 0, QStringLiteral("Courier New"), 1, clBlack, false);
  const int32_t arc = D->AddArc(0, 1, 50, 50, 5, 0, 1, psSolid, clBlack, bsClear, clNone, asPie, false);
  TDoublePointArr pts{DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 10)};
  const int32_t pl = D->AddPolyline(0, pts, 1, psSolid, clBlack, rsNone, bsClear, clNone, true, false);
  QImage img(4, 4, QImage::Format_RGB32);
  img.fill(Qt::white);
  const int32_t pic = D->AddBitmap(0, img, 70, 70, true, false);
  // Finds the figure behind an identity returned by an Add call, or nullptr when there is none.
  auto byId = [&](int32_t Id) {
    for (int32_t i = 0; i < D->FigureCount(); ++i)
      if (D->GetFigure(i)->Identity == Id)
        return D->GetFigure(i);
    return static_cast<TFigure*>(nullptr);
  };

  // One text: its face and height; two texts: the drawing's font and default height.
  SelectOnly({byId(t1)});
  EXPECT_EQ(D->FindGUIEvent(98)->StrVal(), QStringLiteral("Courier New"));
  EXPECT_DOUBLE_EQ(D->FindGUIEvent(126)->DblVal(), 5);
  SelectOnly({byId(t1), byId(t2)});
  // Both texts use Courier New, yet the event shows the drawing's own font: the face is taken from
  // a text only when it is the single one selected.
  EXPECT_EQ(D->FindGUIEvent(98)->StrVal(), D->Font.Name);
  EXPECT_DOUBLE_EQ(D->FindGUIEvent(126)->DblVal(), D->DefaultTextHeight);

  SelectOnly({byId(arc), byId(pl), byId(pic)});
  // Each of the three selected figures is of another class, so the arc style comes from the pie
  // alone and the closed state from the polyline alone.
  EXPECT_EQ(Num(104), asPie);
  EXPECT_EQ(Num(56), 1);
  EXPECT_EQ(Num(50), 1);
  EXPECT_EQ(Num(51), 0);
  EXPECT_TRUE(Enabled(50));
}

}  // namespace
