// The drawing's spatial index against a plain walk over the figure list:
// after every step of a randomised run of edits (insert, delete, move, turn,
// group, ungroup, reorder, undo, redo) the figures the index finds near a
// rectangle include every figure whose bounds meet it, in drawing order, and
// hit tests and rectangle selection answer as the walk does. The selection
// the drawing keeps aside is checked the same way against a walk.

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "TVRDrawingTestSupport.h"
#include "cad/control/TFigureIndex.h"
#include "cad/figures/TCircle.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TModPoint.h"
#include "cad/figures/TText.h"

namespace {

class TVRDrawingIndexTest : public TDrawingTest {
protected:
  void SetUp() override
  {
    TDrawingTest::SetUp();
    D->SetWorkWidth(400);
    D->SetWorkHeight(300);
    D->FitToWindow();
  }

  TFigure* TopByWalk(double X, double Y)
  {
    for (int32_t i = D->FigureCount() - 1; i >= 0; --i) {
      TFigure* f = D->GetFigure(i);
      if (f->Layer && f->Layer->State == lsHidden)
        continue;
      if (TFigure* hit = f->FigureAt(X, Y))
        return hit;
    }
    return nullptr;
  }

  /// Index answers against the walk for a few rectangles and points.
  void Compare(std::mt19937& Rng)
  {
    std::uniform_real_distribution<double> ux(-20, 420), uy(-20, 320), us(0, 80);
    for (int k = 0; k < 6; ++k) {
      const double x = ux(Rng), y = uy(Rng);
      const TDoubleRect r{x, y, x + us(Rng), y + us(Rng)};
      std::vector<TFigure*> near;
      D->FiguresNear(r, 0, near);
      // Drawing order, list figures only.
      int32_t last = -1;
      for (TFigure* f : near) {
        const int32_t at = D->IndexOfFigure(f);
        ASSERT_GT(at, last);
        last = at;
      }
      for (int32_t i = 0; i < D->FigureCount(); ++i) {
        TFigure* f = D->GetFigure(i);
        TDoubleRect b{};
        f->GetBoundsRect(b);
        if (DoubleRectsIntersect(b, r)) {
          ASSERT_NE(std::find(near.begin(), near.end(), f), near.end()) << "figure " << i << " missed";
        }
      }
      EXPECT_EQ(D->FindFigureAt(0, x, y), TopByWalk(x, y));
      // A rectangle selection takes the figures a walk finds inside: the
      // index tells many of them inside from their filed bounds alone.
      const TDoubleRect wide{x - 4 * us(Rng), y - 3 * us(Rng), x + 4 * us(Rng), y + 3 * us(Rng)};
      for (const TDoubleRect& s : {r, wide}) {
        std::vector<TFigure*> inside, taken;
        for (int32_t i = 0; i < D->FigureCount(); ++i) {
          TFigure* f = D->GetFigure(i);
          if (!(f->Layer && f->Layer->State == lsHidden) && !f->Unselectable && f->BoundsInsideRect(s))
            inside.push_back(f);
        }
        D->DeselectAll(0);
        EXPECT_EQ(D->SelectInRect(0, s, false), !inside.empty());
        for (int32_t i = 0; i < D->FigureCount(); ++i)
          if (D->GetFigure(i)->Selected())
            taken.push_back(D->GetFigure(i));
        ASSERT_EQ(taken, inside);
        D->DeselectAll(0);
      }
    }
  }

  void AddRandom(std::mt19937& Rng)
  {
    std::uniform_real_distribution<double> ux(0, 380), uy(0, 280), u(0, 1);
    const double x = ux(Rng), y = uy(Rng);
    switch (Rng() % 5) {
    case 0: D->AddLine(0, 1, x, y, x + u(Rng) * 20, y + u(Rng) * 20, psSolid, clBlack, rsNone, false); break;
    case 1: D->AddCircle(0, 1, x, y, 1 + u(Rng) * 8, psSolid, clBlack, bsSolid, clWhite, false); break;
    case 2:
      D->AddPolyline(0, {TDoublePoint{x, y, 0}, TDoublePoint{x + 5, y + 9, 0}, TDoublePoint{x + 12, y + 2, 0}}, 1,
                     psSolid, clBlack, rsNone, bsClear, clWhite, false, false);
      break;
    case 3: D->AddArc(0, 1, x, y, 6, 10, 200, psSolid, clBlack, bsClear, clWhite, asOpen, false); break;
    default:
      D->AddText(0, QStringLiteral("Vana"), x, y, 0, 4, 0, QStringLiteral("DejaVu Sans"), 162, clBlack, false);
      break;
    }
  }
};

TEST_F(TVRDrawingIndexTest, IndexAnswersAsAPlainWalkThroughRandomEdits)
{
  std::mt19937 rng(48);
  for (int i = 0; i < 60; ++i)
    AddRandom(rng);
  D->PaintNow();
  std::uniform_real_distribution<double> step(-40, 40);
  for (int round = 0; round < 120; ++round) {
    SCOPED_TRACE(round);
    const int32_t n = D->FigureCount();
    TFigure* some = n > 0 ? D->GetFigure(static_cast<int32_t>(rng() % static_cast<uint32_t>(n))) : nullptr;
    switch (rng() % 9) {
    case 0: AddRandom(rng); break;
    case 1:
      if (some) {
        SelectOnly({some});
        D->DeleteSelection();
      }
      break;
    case 2:
      if (some)
        some->Move(step(rng), step(rng));
      break;
    case 3:
      if (some)
        some->Rotate(some->GetCenter(), step(rng) * 4);
      break;
    case 4:
      if (n >= 3) {
        SelectOnly({D->GetFigure(0), D->GetFigure(n / 2), D->GetFigure(n - 1)});
        D->GroupSelection();
      }
      break;
    case 5:
      for (int32_t k = 0; k < n; ++k)
        if (dynamic_cast<TFigureGrp*>(D->GetFigure(k))) {
          SelectOnly({D->GetFigure(k)});
          D->UngroupSelection();
          break;
        }
      break;
    case 6:
      if (some) {
        SelectOnly({some});
        D->ChangeOrder(static_cast<uint8_t>(rng() % 4));
      }
      break;
    case 7: D->Undo(); break;
    default: D->Redo(); break;
    }
    D->DeselectAll(0);
    if (round % 10 == 0)
      D->PaintNow();
    ASSERT_NO_FATAL_FAILURE(Compare(rng));
  }
}

TEST_F(TVRDrawingIndexTest, LongRunsOfAddingAndDeletingKeepAnswersAndOrder)
{
  // A small drawing through many more additions than it ever holds (the
  // order numbers of deleted figures are taken back along the way), with a
  // change of order now and then.
  D->SetRecordUndo(false);
  std::mt19937 rng(7);
  for (int i = 0; i < 20; ++i)
    AddRandom(rng);
  D->PaintNow();
  for (int round = 0; round < 1200; ++round) {
    AddRandom(rng);
    const int32_t n = D->FigureCount();
    SelectOnly({D->GetFigure(static_cast<int32_t>(rng() % static_cast<uint32_t>(n)))});
    if (round % 97 == 0)
      D->ChangeOrder(static_cast<uint8_t>(rng() % 4));
    else
      D->DeleteSelection();
    D->DeselectAll(0);
    if (round % 40 == 0) {
      SCOPED_TRACE(round);
      ASSERT_NO_FATAL_FAILURE(Compare(rng));
    }
  }
}

TEST_F(TVRDrawingIndexTest, AnswersOfThousandsComeInDrawingOrderAfterReorders)
{
  // Thousands of answers are put in order by their order numbers' digits;
  // reorders leave those numbers unlike the places the figures were filed
  // in. Every figure meeting the rectangle is answered, in drawing order.
  D->SetRecordUndo(false);
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> ux(0, 390), uy(0, 290), u(0, 8);
  for (int i = 0; i < 3000; ++i) {
    const double x = ux(rng), y = uy(rng);
    D->AddLine(0, 1, x, y, x + u(rng), y + u(rng), psSolid, clBlack, rsNone, false);
  }
  for (int i = 0; i < 40; ++i) {
    SelectOnly({D->GetFigure(static_cast<int32_t>(rng() % 3000))});
    D->ChangeOrder(static_cast<uint8_t>(rng() % 4));
  }
  D->DeselectAll(0);
  const TDoubleRect r{10, 10, 330, 250};
  std::vector<TFigure*> near;
  D->FiguresNear(r, 0, near);
  ASSERT_GT(near.size(), 1500u);
  std::vector<int32_t> at(near.size());
  for (size_t i = 0; i < near.size(); ++i)
    at[i] = D->IndexOfFigure(near[i]);
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
  EXPECT_EQ(std::adjacent_find(at.begin(), at.end()), at.end());
  for (int32_t i = 0; i < D->FigureCount(); ++i) {
    TDoubleRect b{};
    D->GetFigure(i)->GetBoundsRect(b);
    if (DoubleRectsIntersect(b, r))
      ASSERT_TRUE(std::binary_search(at.begin(), at.end(), i)) << "figure " << i << " missed";
  }
}

TEST_F(TVRDrawingIndexTest, AGroupMovedThroughItsMembersIsFoundWhereItWent)
{
  TLine* a = AddTestLine(10, 10, 20, 20);
  TLine* b = AddTestLine(30, 10, 40, 20);
  SelectOnly({a, b});
  D->GroupSelection();
  ASSERT_EQ(D->FigureCount(), 1);
  TFigure* g = D->GetFigure(0);
  EXPECT_EQ(D->FindFigureAt(0, 15, 15), TopByWalk(15, 15));
  // The members move one by one (as a host's edit of a member would).
  auto* group = static_cast<TFigureGrp*>(g);
  for (int32_t i = 0; i < group->MemberCount(); ++i)
    group->GetMember(i)->Move(200, 100);
  std::vector<TFigure*> near;
  D->FiguresNear(TDoubleRect{210, 110, 240, 120}, 0, near);
  EXPECT_EQ(near, std::vector<TFigure*>{g});
  EXPECT_EQ(D->FindFigureAt(0, 215, 115), TopByWalk(215, 115));
}

TEST_F(TVRDrawingIndexTest, AQueryForTwoPadsAnswersAsTheTwoQueries)
{
  // Short lines and circles, texts, lines across the drawing (kept apart
  // from the grid) and figures with row ends (answered everywhere).
  std::mt19937 rng(23);
  std::uniform_real_distribution<double> ux(0, 390), uy(0, 290), u(0, 12);
  TFigureIndex::TFigureVector list;
  TLayer* layer = D->GetLayer(0);
  for (int i = 0; i < 400; ++i) {
    const double x = ux(rng), y = uy(rng);
    switch (i % 8) {
    case 0:
      list.push_back(std::make_unique<TCircle>(1, x, y, 1 + u(rng), psSolid, clBlack, bsClear, clWhite, layer, 1,
                                               D.get()));
      break;
    case 1:
      list.push_back(std::make_unique<TText>(QStringLiteral("Vana"), x, y, 2 + u(rng) / 4, 0,
                                             QStringLiteral("DejaVu Sans"), 162, clBlack, layer, 1, D.get()));
      break;
    default:
      list.push_back(std::make_unique<TLine>(1 + i % 3, x, y, x + u(rng), y + u(rng), psSolid, clBlack, rsNone,
                                             layer, 1, D.get()));
    }
  }
  for (int i = 0; i < 3; ++i)
    list.push_back(std::make_unique<TLine>(1, 0, 10 * i, 400, 300 - 10 * i, psSolid, clBlack, rsNone, layer, 1,
                                           D.get()));
  list.push_back(std::make_unique<TLine>(1, 50, 50, 60, 55, psSolid, clBlack, 1, layer, 1, D.get()));
  TFigureIndex index(list);
  // Rectangles anywhere, of no size, and with an edge on a figure's filed
  // bounds (the float boxes cannot tell those apart from a miss).
  // Wide ones span many cells of the grid.
  std::vector<TDoubleRect> rects{{-50, -50, 500, 400}, {100, 100, 100, 100}, {-30, -30, -20, -20},
                                 {20, 20, 300, 200},   {0.5, 140, 399.5, 160}, {-10, -10, 200, 310}};
  for (int i = 0; i < 60; ++i) {
    const double x = ux(rng), y = uy(rng);
    rects.push_back({x, y, x + 8 * u(rng), y + 6 * u(rng)});
    TDoubleRect b{};
    if (TFigureIndex::PaddedBounds(list[static_cast<size_t>(i * 7) % list.size()].get(), b)) {
      rects.push_back({b.Right, b.Top, b.Right + u(rng), b.Bottom});
      rects.push_back({b.Left - u(rng), b.Bottom, b.Left, b.Bottom + u(rng)});
      // Just past the bounds, within the float box around them.
      const double inf = std::numeric_limits<double>::infinity();
      rects.push_back({std::nextafter(b.Right, inf), b.Top, b.Right + u(rng), b.Bottom});
      rects.push_back({b.Left - u(rng), b.Top, std::nextafter(b.Left, -inf), std::nextafter(b.Top, -inf)});
    }
  }
  const std::pair<double, double> pads[] = {{0, 0}, {0, 0.5}, {0.25, 2}, {1.5, 1.5}, {3, 40}};
  for (const TDoubleRect& r : rects)
    for (const auto& [innerPad, pad] : pads) {
      SCOPED_TRACE(testing::Message() << r.Left << " " << r.Top << " " << r.Right << " " << r.Bottom << " pads "
                                      << innerPad << " " << pad);
      std::vector<TFigureIndex::TPlaced> out, inner, alone, innerAlone;
      const bool both = index.Query(r, pad, innerPad, out, inner);
      ASSERT_EQ(both, index.Query(r, pad, alone));
      if (!both)
        continue;
      EXPECT_EQ(out, alone);
      // Exactly the figures whose padded bounds meet the padded rectangle,
      // and those without bounds, in list order.
      const TDoubleRect wide{r.Left - pad, r.Top - pad, r.Right + pad, r.Bottom + pad};
      std::vector<TFigure*> meeting, answered;
      for (const auto& f : list) {
        TDoubleRect b{};
        if (!TFigureIndex::PaddedBounds(f.get(), b) || DoubleRectsIntersect(b, wide))
          meeting.push_back(f.get());
      }
      for (const auto& [order, f] : alone)
        answered.push_back(f);
      EXPECT_EQ(answered, meeting);
      ASSERT_TRUE(index.Query(r, innerPad, innerAlone));
      EXPECT_EQ(inner, innerAlone);
    }
}

/// The selected figures by a walk over the list, each followed by its
/// selected attached figures.
std::vector<TFigure*> SelectionByWalk(TVRDrawing& D)
{
  TFigureList all;
  for (int32_t i = 0; i < D.FigureCount(); ++i)
    D.GetFigure(i)->CollectSelected(all);
  return std::vector<TFigure*>(all.begin(), all.end());
}

/// The drawing's selection list is the walk's, and its grips are the walk's
/// figures' grips in that order (only the grips of selected figures are
/// looked at unless AllGrips).
void ExpectSelectionAndGripsAsWalk(TVRDrawing& D, bool AllGrips)
{
  const std::vector<TFigure*> expected = SelectionByWalk(D);
  std::vector<TFigure*> listed;
  for (int32_t i = 0; i < D.SelectedCount(); ++i)
    listed.push_back(D.GetSelected(i));
  ASSERT_EQ(listed, expected);
  std::vector<TModPoint*> grips, expectedGrips;
  for (TFigure* f : expected)
    expectedGrips.insert(expectedGrips.end(), f->Handles.begin(), f->Handles.end());
  for (int32_t i = 0; i < D.ModPointCount(); ++i)
    if (AllGrips || std::find(expected.begin(), expected.end(), D.GetModPoint(i)->Owner) != expected.end())
      grips.push_back(D.GetModPoint(i));
  ASSERT_EQ(grips, expectedGrips);
}

TEST_F(TVRDrawingIndexTest, SelectionKeptAsideAnswersAsAWalkThroughRandomEdits)
{
  std::mt19937 rng(16);
  for (int i = 0; i < 60; ++i)
    AddRandom(rng);
  // A few figures carry attached figures, which are selected on their own.
  std::vector<TFigure*> attached;
  for (int i = 0; i < 4; ++i) {
    TFigure* owner = D->GetFigure(i * 7);
    TFigure* child = D->GetFigure(i * 7 + 1);
    ASSERT_TRUE(owner->Attach(child));
    attached.push_back(child);
  }
  D->PaintNow();
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    const int32_t n = D->FigureCount();
    auto some = [&] { return D->GetFigure(static_cast<int32_t>(rng() % static_cast<uint32_t>(n))); };
    switch (rng() % 12) {
    case 0:  // a host marks a few figures itself
      for (int k = 0; k < 3; ++k)
        some()->SetSelected(1);
      break;
    case 1:  // or a quarter of the drawing (the list is walked then)
      for (int k = 0; k < n / 4; ++k)
        some()->SetSelected(1);
      break;
    case 2: some()->SetSelected(0); break;
    case 3: attached[rng() % attached.size()]->SetSelected(rng() % 2); break;
    case 4: {
      TFigure* f = some();
      const TDoublePoint p = f->GetPoint(1);
      D->SelectAt(0, rng() % 2 == 0, p.X, p.Y);
      break;
    }
    case 5: D->SelectInRect(0, TDoubleRect{0, 0, 200, 150}, rng() % 2 == 0); break;
    case 6:
      SelectOnly({some()});
      D->ChangeOrder(static_cast<uint8_t>(rng() % 4));
      break;
    case 7:
      SelectOnly({some(), some()});
      D->DeleteSelection();
      break;
    case 8:
      SelectOnly({D->GetFigure(1), D->GetFigure(n / 2)});
      D->GroupSelection();
      break;
    case 9: D->Undo(); break;
    case 10: D->Redo(); break;
    default: D->DeselectAll(0); break;
    }
    if (round % 7 == 0)
      D->PaintNow();
    D->UpdateGUIEventState();
    ASSERT_NO_FATAL_FAILURE(ExpectSelectionAndGripsAsWalk(*D, false));
  }
}

TEST_F(TVRDrawingIndexTest, RectangleSelectionAnswersAsAWalkAfterTheListChanges)
{
  // A rectangle selection into an empty selection keeps its figures aside
  // in drawing order; a reorder, an insertion or a deletion of the list
  // without a change of the marks must not leave that order standing.
  struct TCase {
    const char* Name;
    std::function<void(TVRDrawing&)> Change;
  };
  const TCase cases[] = {
      {"to front", [](TVRDrawing& D) { D.ChangeOrder(0); }},
      {"to back", [](TVRDrawing& D) { D.ChangeOrder(1); }},
      {"one up", [](TVRDrawing& D) { D.ChangeOrder(2); }},
      {"one down", [](TVRDrawing& D) { D.ChangeOrder(3); }},
      {"added", [](TVRDrawing& D) { D.AddLine(0, 1, 5, 5, 9, 9, psSolid, clBlack, rsNone, false); }},
      {"deleted", [](TVRDrawing& D) { D.DeleteSelection(); }},
      {"undone", [](TVRDrawing& D) { D.Undo(); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    std::mt19937 rng(7);
    for (int i = 0; i < 40; ++i)
      AddRandom(rng);
    D->PaintNow();
    ASSERT_TRUE(D->SelectInRect(0, TDoubleRect{0, 0, 220, 160}, false));
    c.Change(*D);
    D->UpdateGUIEventState();
    ASSERT_NO_FATAL_FAILURE(ExpectSelectionAndGripsAsWalk(*D, true));
    D->DeselectAll(0);
    EXPECT_EQ(D->ModPointCount(), 0);
    EXPECT_EQ(SelectionByWalk(*D).size(), 0u);
  }
}

TEST_F(TVRDrawingIndexTest, GripsMadeAgainInFreedPlacesKeepTheListOrderAndHits)
{
  // Grips of figures deselected in the middle leave places that the next
  // grips reuse: the list still keeps making order, every grip is found at
  // its point, and a grip that left the list is no longer known.
  std::vector<TLine*> lines;
  for (int i = 0; i < 12; ++i)
    lines.push_back(AddTestLine(10 + 25 * i, 10, 20 + 25 * i, 30));
  for (TLine* l : lines)
    l->Select();
  std::vector<TModPoint*> gone(lines[3]->Handles.begin(), lines[3]->Handles.end());
  gone.insert(gone.end(), lines[8]->Handles.begin(), lines[8]->Handles.end());
  lines[3]->Deselect();
  lines[8]->Deselect();
  for (TModPoint* g : gone)
    EXPECT_FALSE(D->IsGripListed(g));
  TLine* late = AddTestLine(100, 200, 140, 220);
  late->Select();
  lines[3]->Select();
  std::vector<TModPoint*> expected;
  for (TFigure* f : {lines[0], lines[1], lines[2], lines[4], lines[5], lines[6], lines[7], lines[9], lines[10],
                     lines[11], static_cast<TLine*>(late), lines[3]})
    expected.insert(expected.end(), f->Handles.begin(), f->Handles.end());
  std::vector<TModPoint*> listed;
  for (int32_t i = 0; i < D->ModPointCount(); ++i)
    listed.push_back(D->GetModPoint(i));
  ASSERT_EQ(listed, expected);
  for (TModPoint* g : listed) {
    EXPECT_TRUE(D->IsGripListed(g));
    EXPECT_EQ(D->HandleAt(g->X, g->Y), g);
  }
  EXPECT_FALSE(D->IsGripListed(nullptr));
  TModPoint outside;
  EXPECT_FALSE(D->IsGripListed(&outside));
  // The last grip gone takes the storage with it; grips are made again.
  for (TLine* l : lines)
    l->Deselect();
  late->Deselect();
  EXPECT_EQ(D->ModPointCount(), 0);
  for (TModPoint* g : listed)
    EXPECT_FALSE(D->IsGripListed(g));
  lines[0]->Select();
  ASSERT_EQ(D->ModPointCount(), 2);
  EXPECT_EQ(D->GetModPoint(0), lines[0]->Handles[0]);
  EXPECT_EQ(D->HandleAt(10, 10), lines[0]->Handles[0]);
}

TEST_F(TVRDrawingIndexTest, MarkedFiguresOutlivingTheirDrawingOrLeavingItForgetIt)
{
  // A selected figure that leaves for another drawing tells the first one
  // when it is unmarked; one whose drawing goes first no longer reports.
  auto other = std::make_unique<TVectrune>();
  auto free = std::make_unique<TLine>(1, 0, 0, 10, 10, psSolid, clBlack, rsNone, other->GetLayer(0), 1, other.get());
  free->SetSelected(1);
  TLine* moving = AddTestLine(0, 0, 5, 5);
  moving->SetSelected(1);
  std::unique_ptr<TFigure> taken = D->TakeFigure(moving);
  taken->Drawing = other.get();
  taken->SetSelected(0);
  taken.reset();
  D->UpdateGUIEventState();
  EXPECT_EQ(D->SelectedCount(), 0);
  other.reset();
  free->Drawing = nullptr;
  free->SetSelected(0);
  EXPECT_EQ(free->Selected(), 0);
}

} // namespace
