// The network as a figure of the drawing: what a click picks (in its
// order), the bounds, moving and scaling, the elevation range of a
// rectangle and the 3-D faces.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cad/control/TVRDrawing.h"
#include "cad/control/TVectrune.h"
#include "cad/foundation/TFaceRecord.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "model/devices/TInfoLabel.h"
#include "tests/model/network/EditFixture.h"

namespace {

/// The edit network in a drawing (4 pixels a unit); the storey band runs
/// from 0 to 100, so knots at 150 stand on the storey above.
struct NetworkPick : PipeEdit {
  TVRDrawing Drawing;
  NetworkPick()
  {
    Drawing.SetPixelScale(4.0);
    Net->Drawing = &Drawing;
    Net->FloorBottom = 0;
    Net->FloorTop = 100;
    Plan->BottomLevel = 0;
    Plan->TopLevel = 100;
  }
  // Drawing belongs to this struct and dies before the base's network, so the network must let go
  // of it first.
  ~NetworkPick() override { Net->Drawing = nullptr; }
  /// A region of a few pixels round the world point.
  TRegion Around(double X, double Y)
  {
    // Regions are kept in device pixels while HitTest takes world coordinates, hence the
    // conversion. At 4 pixels a unit, the few pixels added reach no further than one unit from the
    // point.
    const TPoint p = Drawing.GetDrawEngine()->WorldToDevicePointXY(X, Y);
    return TRegion::Rect(p.X - 3, p.Y - 3, p.X + 4, p.Y + 4);
  }
  int32_t IndexOfPart(const TPipePart* Part) const
  {
    for (size_t i = 0; i < Net->Parts.size(); ++i)
      if (Net->Parts[i].get() == Part)
        return static_cast<int32_t>(i);
    // A part that is not in the list gives -1, the same value as an empty selection.
    return -1;
  }
  int32_t IndexOfCaption(const TInfoLabel* Caption) const
  {
    for (size_t i = 0; i < Net->Captions.size(); ++i)
      if (Net->Captions[i] == Caption)
        return static_cast<int32_t>(i);
    return -1;
  }
  /// Every region the picks read, emptied.
  void ClearRegions()
  {
    // Assigning an empty array clears both regions of a segment, the line's own and that of its
    // anode symbol.
    for (const auto& p : Net->Paths)
      p->Regions = {};
    for (const auto& part : Net->Parts) {
      part->SymbolRegion.reset();
      part->SelectRegion.reset();
    }
    for (TInfoLabel* c : Net->Captions)
      c->Region.reset();
    // Points and regions of the targets belong together by index, so they are emptied together.
    Net->TargetPoints.clear();
    Net->TargetRegions.clear();
  }
};

TEST_F(NetworkPick, ClickPicksInItsOrderAndSetsTheActiveKnot)
{
  // Everything below answers at the same point: the first in the order wins.
  TPipePath* level = To(Root, 40, 0);
  // The riser climbs from 50 to 80 inside the storey band, while the next segment lies at 150,
  // above its top of 100.
  TPipePath* riser = To(level->Knot2, 40, 0, 80);
  TPipePath* upstairs = To(Knot(60, 50, 150), 60, 60, 150);
  TCounter* meter = Meter(level);
  auto* label = Add<THatLabel>(level);
  TInfoLabel* lineNote = level->Captions[0].get();
  TInfoLabel* upstairsNote = Vane(upstairs, 0)->AddLabel();
  // No figure lies near this point. The regions are set by hand, so only the order of the picks
  // decides and not the geometry.
  const TDoublePoint at = DoublePoint(20, 10);

  const std::function<void()> levelRegion = [&] { level->Regions[0] = Around(at.X, at.Y); };
  const std::function<void()> riserRegion = [&] { riser->Regions[0] = Around(at.X, at.Y); };
  const std::function<void()> meterRegion = [&] { meter->SymbolRegion = Around(at.X, at.Y); };
  const std::function<void()> labelRegion = [&] { label->SymbolRegion = Around(at.X, at.Y); };
  const std::function<void()> noteRegion = [&] { lineNote->Region = Around(at.X, at.Y); };
  const std::function<void()> upstairsNoteRegion = [&] { upstairsNote->Region = Around(at.X, at.Y); };
  // The second region of a segment is its anode symbol; a hit there selects the same segment as a
  // hit on the line.
  const std::function<void()> anodeRegion = [&] { level->Regions[1] = Around(at.X, at.Y); };
  struct TCase {
    const char* Name;
    // These run after ClearRegions, so a case has only the regions that it lists.
    std::vector<std::function<void()>> Regions;
    bool Hit;
    uint8_t Kind;
    int32_t Index;
    TPipeKnot* Active;
  };
  // From the level segment to the caption, the cases pile up regions at one point, and the newest
  // one must win over those already there. The indexes are taken while the table is built, so the
  // parts and captions must exist by then.
  const TCase cases[] = {
      {"a level segment; its end knot active", {levelRegion}, true, pskPath, 0, level->Knot2},
      {"its anode symbol", {anodeRegion}, true, pskPath, 0, level->Knot2},
      {"a riser before a level segment", {levelRegion, riserRegion}, true, pskPath, 1, riser->Knot2},
      {"a meter before the segments; its output knot active",
       {levelRegion, riserRegion, meterRegion}, true, pskPart, IndexOfPart(meter), meter->OutKnot()},
      {"a line label before the other parts; the active knot stays",
       {levelRegion, riserRegion, meterRegion, labelRegion}, true, pskPart, IndexOfPart(label), Root},
      {"a caption before everything",
       {levelRegion, riserRegion, meterRegion, labelRegion, noteRegion}, true, pskCaption,
       IndexOfCaption(lineNote), Root},
      {"a caption of a part upstairs is never picked", {upstairsNoteRegion}, false, pskPath, -1, Root},
      {"nothing there", {}, false, pskPath, -1, Root},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ClearRegions();
    for (const auto& set : c.Regions)
      set();
    Net->ActiveKnot = Root;
    // Starting with part 0 selected makes a miss visible: it must clear the selection to kind
    // pskPath and index -1, not leave the old one.
    Net->SelectionKind = pskPart;
    Net->SelectionIndex = 0;
    EXPECT_EQ(Net->HitTest(at.X, at.Y), c.Hit);
    EXPECT_EQ(Net->SelectionKind, c.Kind);
    EXPECT_EQ(Net->SelectionIndex, c.Index);
    EXPECT_EQ(Net->ActiveKnot, c.Active);
  }
  ClearRegions();
  level->Regions[1] = Around(at.X, at.Y);
  ASSERT_TRUE(level->HitTestRegions(at));
  // The segment remembers which of its two regions was hit, which the selection itself does not
  // tell.
  EXPECT_TRUE(level->SecondRegionHit);

  // With the option on, a picked line label selects its segment.
  ClearRegions();
  label->SymbolRegion = Around(at.X, at.Y);
  // Without the option the label itself was selected and the active knot stayed. With it the pick
  // behaves like a click on the segment, so the active knot moves to the segment's end.
  Net->LabelSelectsLine = true;
  EXPECT_TRUE(Net->HitTest(at.X, at.Y));
  EXPECT_EQ(Net->GetSelectedPath(), level);
  EXPECT_EQ(Net->ActiveKnot, level->GetEndKnot());
}

TEST_F(NetworkPick, DetailPickTakesThePartsKnotByItsKind)
{
  // Four segments in a row give each part a segment of its own, so that a knot taken from the
  // wrong part cannot match by chance.
  TPipePath* a = To(Root, 40, 0);
  TPipePath* b = To(a->Knot2, 80, 0);
  TPipePath* c = To(b->Knot2, 120, 0);
  TPipePath* d = To(c->Knot2, 160, 0);
  TSBox* box = Net->AddSBox(Root);
  TCounter* meter = Meter(a);
  auto* regulator = Add<TRegulatorX>(b);
  TCihaz* appliance = Appliance<TKombi>(d, 20000);
  TVane* valve = Vane(c, 0);
  struct TCase {
    const char* Name;
    TPipePart* Part;
    TPipeKnot* Active;
  };
  for (const TCase& k : {TCase{"service box: the root", box, Root},
                         TCase{"meter: its output knot", meter, meter->OutKnot()},
                         TCase{"line regulator: its output knot", regulator, regulator->OutKnot()},
                         TCase{"appliance: its knot", appliance, appliance->GetKnot()},
                         TCase{"valve: its knot", valve, valve->GetKnot()}}) {
    SCOPED_TRACE(k.Name);
    // The active knot is set to null before the pick, so a null expectation would pass without
    // proving anything.
    ASSERT_NE(k.Active, nullptr);
    ClearRegions();
    // This pick compares plain coordinates with the region, so there is no conversion from world
    // units: (101, 102) lies inside and (110, 102) outside.
    k.Part->SelectRegion = TRegion::Rect(100, 100, 104, 104);
    Net->ActiveKnot = nullptr;
    EXPECT_TRUE(Net->HitTestSubItem(101, 102));
    EXPECT_EQ(Net->SelectionKind, pskPart);
    EXPECT_EQ(Net->SelectionIndex, IndexOfPart(k.Part));
    EXPECT_EQ(Net->ActiveKnot, k.Active);
    EXPECT_FALSE(Net->HitTestSubItem(110, 102));
  }

  // Segments answer after the parts, by the band the detail window drew.
  ClearRegions();
  b->DetailRegion = TRegion::Rect(100, 100, 104, 104);
  EXPECT_TRUE(Net->HitTestSubItem(101, 102));
  EXPECT_EQ(Net->GetSelectedPath(), b);
  EXPECT_EQ(Net->ActiveKnot, b->GetEndKnot());
  // The valve's region now covers the band of the segment at the same point, and the part must
  // win.
  valve->SelectRegion = TRegion::Rect(100, 100, 104, 104);
  EXPECT_TRUE(Net->HitTestSubItem(101, 102));
  EXPECT_EQ(Net->GetSelectedPart(), valve);
}

TEST_F(NetworkPick, ClickOnATargetExtendsOrMovesTheActiveKnotAsOneUndoStep)
{
  int32_t told = 0;
  TPipe::OnTargetClick = [&] { ++told; };
  for (const bool move : {false, true}) {
    SCOPED_TRACE(move ? "move mode" : "extension");
    Reset();
    ClearRegions();
    // Reset and the setup may count too, so both counters start again at 0 just before the click.
    Hooks = 0;
    told = 0;
    Net->MoveMode = move;
    Net->ActiveKnot = Root;
    // The target has a point in space and a region at the same index. The region is what gets hit;
    // the point gives the knot its position, elevation 50 included.
    Net->TargetPoints = {DoublePoint3D(0, 30, 50)};
    Net->TargetRegions.push_back(Around(0, 30));
    EXPECT_TRUE(Net->HitTest(0, 30));
    // Exactly one call of the hook means that the whole change can be undone in one step.
    EXPECT_EQ(Hooks, 1);
    EXPECT_EQ(told, 1);
    if (move) {
      // In move mode the root itself goes to the target and no segment appears; in extension mode
      // the root stays and a new segment leads from it to a new knot there.
      EXPECT_TRUE(Net->Paths.empty());
      EXPECT_EQ(Root->Position(), DoublePoint3D(0, 30, 50));
    } else {
      ASSERT_EQ(Net->Paths.size(), 1u);
      EXPECT_EQ(Net->Paths[0]->Knot1, Root);
      EXPECT_EQ(Net->Paths[0]->Knot2->Position(), DoublePoint3D(0, 30, 50));
    }
  }
  // The callback is static and holds a reference to the local counter, so it must not outlive this
  // test.
  TPipe::OnTargetClick = nullptr;
}

TEST_F(NetworkPick, BoundsNeedAPartAndFollowTheStoreyOrTheSelection)
{
  TPipePath* level = To(Root, 40, -10);
  TPipePath* up = To(level->Knot2, 70, 30, 150);
  constexpr double far = 1e9;
  const auto bounds = [&](bool WithSelection) {
    // The starting values are far out, so a call that writes no bounds returns them unchanged and
    // can be told apart.
    std::vector<double> b{far, far, -far, -far};
    if (WithSelection)
      Net->GetBoundsWithDimensions(b[0], b[1], b[2], b[3]);
    else
      Net->GetBounds(b[0], b[1], b[2], b[3]);
    return b;
  };
  // The segments are already there, but bounds appear only once the network has a part.
  EXPECT_EQ(bounds(false), (std::vector<double>{far, far, -far, -far})) << "no part, no bounds";

  TVane* valve = Vane(level, 0);
  // maxX, maxY, minX, minY: the knots of this storey only.
  EXPECT_EQ(bounds(false), (std::vector<double>{40, 0, 0, -10}));
  // Without a selection every knot counts, upstairs too.
  Net->SelectionKind = pskPath;
  // The index -1 means nothing is selected, whatever the kind says.
  Net->SelectionIndex = -1;
  EXPECT_EQ(bounds(true), (std::vector<double>{70, 30, 0, -10}));
  // The segment runs from (40, -10) to (70, 30), so its midpoint is (55, 10) and the box reaches
  // from 54 to 56 and from 9 to 11.
  Net->SelectPath(up);
  EXPECT_EQ(bounds(true), (std::vector<double>{56, 11, 54, 9})) << "the segment's midpoint +-1";
  Net->SelectionKind = pskPart;
  Net->SelectionIndex = IndexOfPart(valve);
  TDoublePoint p;
  valve->GetSelectionPoint(p);
  EXPECT_EQ(bounds(true), (std::vector<double>{p.X + 1, p.Y + 1, p.X - 1, p.Y - 1}));

  // The corners start inverted, so x1 <= x2 and y1 <= y2 hold only if the call really filled them.
  double x1 = far, y1 = far, x2 = -far, y2 = -far;
  Net->GetIsoBounds(x1, y1, x2, y2);
  EXPECT_LE(x1, x2);
  EXPECT_LE(y1, y2);
}

TEST_F(NetworkPick, MoveAndScaleShiftTheKnotsMirrorDoesNotAndADraggedPartMovesAlone)
{
  TPipePath* s = To(Root, 40, -10);
  TPipePath* riser = To(s->Knot2, 40, -10, 80);
  TVane* valve = Vane(riser, 0);
  // Scaling works on the plan only: (40, -10) becomes (80, -20), but the elevations 50 and 80
  // stay.
  Net->Scale(DoublePoint(0, 0), 2, 2);
  EXPECT_EQ(Root->Position(), DoublePoint3D(0, 0, 50));
  EXPECT_EQ(s->Knot2->Position(), DoublePoint3D(80, -20, 50));
  EXPECT_EQ(riser->Knot2->Position(), DoublePoint3D(80, -20, 80));

  riser->StubEnd = DoublePoint(2, 3);
  Net->Move(5, 1);
  EXPECT_EQ(Root->Position(), DoublePoint3D(5, 1, 50));
  EXPECT_EQ(riser->Knot2->Position(), DoublePoint3D(85, -19, 80));
  EXPECT_EQ(riser->StubEnd, DoublePoint(7, 4)) << "the outlet stub's end moves along";

  Net->Mirror(DoublePoint(0, 0), DoublePoint(0, 10));
  EXPECT_EQ(riser->Knot2->Position(), DoublePoint3D(85, -19, 80)) << "mirroring leaves the knots";

  Net->SelectionKind = pskPart;
  Net->SelectionIndex = IndexOfPart(valve);
  valve->Marked = true;
  // While an item is dragged and a part is selected, Move shifts that part and leaves the knots,
  // so the root stays at (5, 1). The flag is cleared at once so that it affects this single move.
  Drawing.ItemDragging = true;
  Net->Move(5, 1);
  Drawing.ItemDragging = false;
  EXPECT_EQ(Root->Position(), DoublePoint3D(5, 1, 50)) << "only the part is dragged";
  // Dragging a part also takes away its mark.
  EXPECT_FALSE(valve->Marked);
}

TEST_F(NetworkPick, ElevationRangeOfTheSegmentsTouchingARectangle)
{
  TPipePath* level = To(Root, 40, 0);
  To(level->Knot2, 40, 0, 80);                // middle 65
  To(Knot(60, 50, 150), 60, 60, 150);          // upstairs
  struct TCase {
    const char* Name;
    TDoubleRect R;
    bool Found;
    // These are the elevations of segment middles, not of their ends: the riser from 50 to 80
    // counts as 65, so the first case gives 50 to 65 and not 50 to 80.
    double Low, High;
  };
  const TCase cases[] = {
      {"round the riser's knot", DoubleRect(35, -5, 45, 5), true, 50, 65},
      {"corners given the other way", DoubleRect(45, 5, 35, -5), true, 50, 65},
      {"crossed by the level segment only", DoubleRect(10, -5, 20, 5), true, 50, 50},
      {"over the upstairs segment", DoubleRect(55, 45, 65, 65), false, 0, 0},
      {"empty ground", DoubleRect(10, 20, 20, 30), false, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    double low = 0, high = 0;
    EXPECT_EQ(Net->GetZRangeInRect(c.R, low, high), c.Found);
    // The range is compared only when a segment was found, as the test makes no demand on the two
    // values otherwise.
    if (c.Found) {
      EXPECT_DOUBLE_EQ(low, c.Low);
      EXPECT_DOUBLE_EQ(high, c.High);
    }
  }
}

TEST_F(NetworkPick, FacesAreRedTubesOfTheStoreysSegments)
{
  TPipePath* level = To(Root, 40, 0);
  TPipePath* riser = To(level->Knot2, 40, 0, 80);
  To(riser->Knot2, 40, 0, 150);  // ends upstairs
  TFaceList faces;
  Net->CollectFaces(faces);
  // Three segments exist, but the third leaves the storey band at its upper end, so it gives no
  // face.
  ASSERT_EQ(faces.size(), 2u);
  const TFaceRecord& f = *faces[1];
  EXPECT_EQ(f.Points, (T3DPointArray{DoublePoint3D(40, 0, 50), DoublePoint3D(40, 0, 80)}));
  // The value 255 is pure red, as red is the lowest byte of the colour.
  EXPECT_EQ(f.Colour, 255);
  EXPECT_EQ(f.Kind, 4);
  EXPECT_DOUBLE_EQ(f.Size, 0.1);
  EXPECT_FALSE(f.Transparent || f.TransparentGroup);
}

/// The network listed in an offscreen component and drawn by it.
struct NetworkDrawnPick : ::testing::Test {
  FakeNetProject Project;
  std::unique_ptr<FakeNetPlan> Plan = std::make_unique<FakeNetPlan>();
  std::unique_ptr<TVectrune> D = std::make_unique<TVectrune>();
  // Both pointers only refer to objects; the component owns the network once the figure has been
  // added.
  TPipe* Net = nullptr;
  TPipeKnot* Root = nullptr;
  NetworkDrawnPick()
  {
    D->resize(800, 600);
    // The drawing is made by the explicit DrawAllFigures call in the test, not by a repaint after
    // each change.
    D->SetAutoRepaint(false);
    Plan->SetPlanId(7);
    Plan->BottomLevel = 0;
    Plan->TopLevel = 100;
    Project.Storeys.push_back({Plan.get(), 0, 100});
    auto net = std::make_unique<TPipe>(D->GetLayer(0), D.get(), 1);
    net->Project = &Project;
    net->Net = Plan.get();
    net->FloorTop = 100;
    net->CalcEnabled = true;
    // The component takes the network over here, so from now on it is reached through the returned
    // pointer.
    Net = static_cast<TPipe*>(D->AddFigure(std::move(net)));
    Root = Net->RootKnot;
    // Elevation 50 puts the root inside the storey band from 0 to 100, level with the default of
    // To.
    Root->Z = 50;
  }
  // The component goes first, and the network with it, while the plan and the project that the
  // network points to still exist.
  ~NetworkDrawnPick() override { D.reset(); }
  TPipePath* To(TPipeKnot* A, double X, double Y, double Z = 50)
  {
    return Net->AddPath(A, Net->AddKnot(DoublePoint(X, Y), Z));
  }
};

TEST_F(NetworkDrawnPick, ARiserDrawnOverALevelSegmentIsPickedFirst)
{
  // Level from the root to (40, 0) through a knot at (20, 0), where a riser rises.
  TPipePath* first = To(Root, 20, 0);
  TPipePath* second = To(first->Knot2, 40, 0);
  // The riser stands on the shared knot of both runs. Seen in plan it has no length, so at (20, 0)
  // three segments compete for the click.
  TPipePath* riser = To(first->Knot2, 20, 0, 80);
  // Drawing is what fills the pick regions here, unlike in the tests above that set them by hand.
  D->DrawAllFigures();
  ASSERT_TRUE(riser->Regions[0].has_value());
  struct TCase {
    const char* Name;
    double X, Y;
    TPipePath* Picked;
  };
  for (const TCase& c : {TCase{"on the riser", 20, 0, riser}, TCase{"on the first run", 10, 0, first},
                         TCase{"on the second run", 30, 0, second}, TCase{"beside the runs", 10, 15, nullptr}}) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Net->HitTest(c.X, c.Y), c.Picked != nullptr);
    // A click beside the runs must leave no segment selected, even after the earlier cases have
    // selected one.
    EXPECT_EQ(Net->GetSelectedPath(), c.Picked);
  }
}

} // namespace
