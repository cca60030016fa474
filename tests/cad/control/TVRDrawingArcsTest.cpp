// The drawing's arc commands on a real offscreen component: inverting,
// setting the style of the selected arcs (or the default), the common style
// and the insertion of an arc; each change undone and redone exactly.
#include <gtest/gtest.h>

#include <functional>

#include "cad/figures/TArc.h"
#include "TVRDrawingTestSupport.h"

namespace {

constexpr double kPi = 3.141592653589793;

class TVRDrawingArcsTest : public TDrawingTest {
protected:
  void SetUp() override
  {
    TDrawingTest::SetUp();
    RegisterFigureClass(TArc::StaticClass());
    RegisterFigureClass(TElpArc::StaticClass());
  }
  TArc* AddTestArc(double S, double E, uint8_t Style = asOpen)
  {
    auto a = std::make_unique<TArc>(1, 100, 100, 20, S, E, psSolid, clBlack, bsClear, clNone, Style, D->GetLayer(0),
                                    1, D.get());
    return static_cast<TArc*>(D->AddFigure(std::move(a)));
  }
  TElpArc* AddTestElpArc(double S, double E, uint8_t Style = asOpen)
  {
    auto a = std::make_unique<TElpArc>(1, 200, 100, 30, 10, S, E, 0.5, psSolid, clBlack, bsClear, clNone, Style,
                                       D->GetLayer(0), 1, D.get());
    return static_cast<TElpArc*>(D->AddFigure(std::move(a)));
  }
  /// Runs Command and checks that one Undo gives the drawing back exactly
  /// and one Redo gives the changed drawing back exactly.
  void ExpectUndoable(const std::function<void()>& Command)
  {
    const TDrawingSnapshot before = Snapshot(*D);
    const int32_t steps = D->UndoListCount();
    Command();
    const TDrawingSnapshot after = Snapshot(*D);
    ASSERT_EQ(D->UndoListCount(), steps + 1);
    D->Undo();
    EXPECT_EQ(Snapshot(*D), before);
    D->Redo();
    EXPECT_EQ(Snapshot(*D), after);
  }
  /// Runs Command and checks that it left no step, no modified mark and no change.
  void ExpectNothing(const std::function<void()>& Command)
  {
    const TDrawingSnapshot before = Snapshot(*D);
    const int32_t steps = D->UndoListCount();
    D->NotifyUpdate(0);
    Command();
    EXPECT_EQ(D->UndoListCount(), steps);
    EXPECT_EQ(D->UpdateFlag(), 0);
    EXPECT_EQ(Snapshot(*D), before);
  }
};

TEST_F(TVRDrawingArcsTest, InvertSelectedArcsSwapsTheAnglesOfCircularArcsOnly)
{
  TArc* a = AddTestArc(0, kPi / 2);
  TArc* b = AddTestArc(1, 2);
  TElpArc* e = AddTestElpArc(0.25, 0.75);
  TLine* line = AddTestLine(0, 0, 10, 0);
  SelectOnly({b, e, line, a});
  ExpectUndoable([&] { D->InvertSelectedArcs(); });
  EXPECT_EQ(a->StartAngle, kPi / 2);
  EXPECT_EQ(a->EndAngle, 0);
  EXPECT_EQ(b->StartAngle, 2);
  EXPECT_EQ(b->EndAngle, 1);
  // The elliptic arc is not a circular arc.
  EXPECT_EQ(e->StartAngle, 0.25);
  EXPECT_EQ(D->UpdateFlag(), 1);
}

TEST_F(TVRDrawingArcsTest, InvertSelectedArcsWithoutAnArcOrSelectionDoesNothing)
{
  AddTestArc(0, 1);
  TLine* line = AddTestLine(0, 0, 10, 0);
  ExpectNothing([&] { D->InvertSelectedArcs(); }); // nothing selected ever
  SelectOnly({line});
  ExpectNothing([&] { D->InvertSelectedArcs(); });
}

TEST_F(TVRDrawingArcsTest, SetArcStyleActsOnBothArcClassesInOneStep)
{
  TArc* a = AddTestArc(0, 1, asOpen);
  TElpArc* e = AddTestElpArc(0, 1, asChord);
  TLine* line = AddTestLine(0, 0, 10, 0);
  // Regions drawn first: the style change must drop them.
  D->PaintSurface(D->Surface());
  SelectOnly({e, line, a});
  ExpectUndoable([&] { D->SetArcStyle(asPie); });
  EXPECT_EQ(a->ArcStyle, asPie);
  EXPECT_EQ(e->ArcStyle, asPie);
  EXPECT_FALSE(a->Region.has_value());
  EXPECT_EQ(D->DefaultArcStyle, asOpen); // the default stays while arcs are selected
  EXPECT_EQ(D->UpdateFlag(), 1);
  // The published property goes the same way.
  D->SetDefaultArcStyle(asChord);
  EXPECT_EQ(a->ArcStyle, asChord);
  EXPECT_EQ(D->DefaultArcStyle, asOpen);
}

TEST_F(TVRDrawingArcsTest, SetArcStyleWithNoArcSelectedSetsTheDefaultOnly)
{
  AddTestArc(0, 1);
  TLine* line = AddTestLine(0, 0, 10, 0);
  for (bool withLine : {false, true}) {
    SCOPED_TRACE(withLine);
    if (withLine)
      SelectOnly({line});
    ExpectNothing([&] { D->SetArcStyle(asChord); });
    EXPECT_EQ(D->DefaultArcStyle, asChord);
    D->SetDefaultArcStyle(asPie);
    EXPECT_EQ(D->DefaultArcStyle, asPie);
    D->SetArcStyle(asOpen);
  }
}

TEST_F(TVRDrawingArcsTest, CommonArcStyleOfTheSelectedCircularArcs)
{
  TArc* a = AddTestArc(0, 1, asPie);
  TArc* b = AddTestArc(0, 1, asPie);
  TArc* c = AddTestArc(0, 1, asChord);
  TElpArc* e = AddTestElpArc(0, 1, asChord);
  D->DefaultArcStyle = asOpen;
  struct Case {
    const char* Name;
    std::vector<TFigure*> Selection;
    TArcStyle Want;
  } cases[] = {
      {"none selected", {}, asOpen},
      {"two pies", {a, b}, asPie},
      {"pies and a chord", {a, c, b}, asOpen},
      {"elliptic arcs are not counted", {e, a}, asPie},
      {"only an elliptic arc", {e}, asOpen},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    D->DeselectAll(0);
    for (TFigure* f : k.Selection)
      D->SelectFigure(f);
    EXPECT_EQ(D->GetCommonArcStyle(), k.Want);
  }
}

TEST_F(TVRDrawingArcsTest, AddArcPutsAnArcOnTopAndSelectsIt)
{
  AddTestLine(0, 0, 10, 0);
  int inserted = 0;
  D->OnObjectInserted = [&](TObject*, TInsertReason Reason) { inserted += Reason == irCreate; };
  const int32_t steps = D->UndoListCount();
  D->NotifyUpdate(0);
  const int32_t id = D->AddArc(7, 2, 5, 6, 10, 0.5, 1.5, psDot, clRed, bsSolid, clBlue, asPie, true);
  ASSERT_EQ(D->FigureCount(), 2);
  auto* arc = dynamic_cast<TArc*>(D->GetFigure(1));
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->Identity, id);
  EXPECT_EQ(arc->Layer, D->GetLayer(0)); // a layer index out of range is the base layer
  EXPECT_EQ(arc->Drawing, D.get());
  EXPECT_EQ(arc->Mode, 1);
  EXPECT_EQ(arc->PenWidth, 2);
  EXPECT_EQ(arc->Radius, 10);
  EXPECT_EQ(arc->StartAngle, 0.5);
  EXPECT_EQ(arc->EndAngle, 1.5);
  EXPECT_EQ(arc->PenStyle, psDot);
  EXPECT_EQ(arc->PenColor, clRed);
  EXPECT_EQ(arc->BrushStyle, bsSolid);
  EXPECT_EQ(arc->BrushColor, clBlue);
  EXPECT_EQ(arc->ArcStyle, asPie);
  EXPECT_EQ(arc->Selected(), 1);
  EXPECT_EQ(inserted, 1);
  EXPECT_EQ(D->UpdateFlag(), 1);
  EXPECT_EQ(D->UndoListCount(), steps); // the caller records what it needs

  D->AddArc(0, 1, 0, 0, 1, 0, 1, psSolid, clBlack, bsClear, clNone, asOpen, false);
  EXPECT_EQ(D->GetFigure(2)->Selected(), 0);
}

TEST_F(TVRDrawingArcsTest, ArcsTravelThroughTheDrawingsUndoOfADelete)
{
  TArc* a = AddTestArc(0.5, 2, asChord);
  TElpArc* e = AddTestElpArc(1, 3, asPie);
  D->PaintSurface(D->Surface()); // the outlines set the end points kept in the records
  SelectOnly({a, e});
  ExpectUndoable([&] { D->DeleteSelection(); });
  EXPECT_EQ(D->FigureCount(), 0);
}

} // namespace
