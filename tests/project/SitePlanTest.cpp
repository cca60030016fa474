// The site plan built from plan and network doubles: the scale rule, the
// reference storey, the service box, the door number, the elevation with its
// ground lines, bands and roof, the site outline and the placement on a
// drawing. Positions are worked by hand from the outline in plan units
// (1 unit = 1 mm at 1/50; at 1/S a unit becomes 50/S mm).

#include <gtest/gtest.h>

#include <algorithm>

#include "ProjectFixture.h"
#include "TestEnv.h"
#include "cad/control/TVectrune.h"
#include "cad/figures/TCircle.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TLine.h"
#include "cad/figures/TPolyline.h"
#include "cad/figures/TText.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"

namespace {

// An open ring of four corners starting at the origin; the first point is not repeated at the end.
TDoublePointArr Rect(double W, double H)
{
  return {DoublePoint(0, 0), DoublePoint(W, 0), DoublePoint(W, H), DoublePoint(0, H)};
}

// Puts the edges in order, so widths and heights taken from the result are not negative even if a
// figure reports its bounds with swapped sides.
TDoubleRect Box(TFigure* F)
{
  TDoubleRect r{};
  F->GetBoundsRect(r);
  return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
          std::max(r.Top, r.Bottom)};
}

class SitePlanTest : public DocumentFileTest {
protected:
  void SetUp() override
  {
    // The base set-up has to run first, since the lines after it already use the document and its
    // ground storey.
    DocumentFileTest::SetUp();
    Doc->Sokak = QStringLiteral("Gül Sokak");
    // The spaces around the number are deliberate input: the door text is later expected as "NO:
    // 12", without them.
    Doc->KapiNo = QStringLiteral(" 12 ");
    Ground()->Height = 300;
  }
  TKatInfo* Ground() const { return Doc->ZeminKat; }
  /// The figures of the site plan by kind, in list order.
  template <class T>
  std::vector<T*> Figures() const
  {
    std::vector<T*> out;
    // The cast also accepts classes derived from T. The pointers are borrowed from the document's
    // list, so they must not be used after a rebuild has replaced the figures.
    for (const auto& f : Doc->VaziyetFigures)
      if (auto* t = dynamic_cast<T*>(f.get()))
        out.push_back(t);
    return out;
  }
  // Outline and elevation are told apart only by their order among the groups: outline first,
  // elevation second. Indexing with at() throws if the site plan was not built, instead of reading
  // past the end.
  TFigureGrp* Outline() const { return Figures<TFigureGrp>().at(0); }
  TFigureGrp* Elevation() const { return Figures<TFigureGrp>().at(1); }
  FakePlan* Site() const { return Figures<FakePlan>().at(0); }
  /// The texts of a group with their reference points.
  static std::map<QString, TDoublePoint> Texts(TFigureGrp* G)
  {
    std::map<QString, TDoublePoint> out;
    for (int32_t i = 0; i < G->MemberCount(); ++i)
      if (auto* t = dynamic_cast<TText*>(G->GetMember(i)))
        out[t->Text] = t->GetPoint(1);
    return out;
  }
  static int CountMembers(TFigureGrp* G, const std::function<bool(TFigure*)>& Pred)
  {
    int n = 0;
    for (int32_t i = 0; i < G->MemberCount(); ++i)
      n += Pred(G->GetMember(i)) ? 1 : 0;
    return n;
  }
};

TEST_F(SitePlanTest, DenominatorKeepsTheStartScaleFromTwentyFiveMillimetresAndStepsBelow)
{
  struct Case {
    double Width, Expected;
  };
  // The expected values fit width x 250 / 25, lowered to a multiple of 50 and held at 50 or more.
  // A width of 24 gives 240 and so 200; 4 gives 40, which would drop to 0 and becomes 50. From 25
  // up the start value stays, so 80 does not raise it.
  const Case cases[] = {
      {80, 250}, {25, 250}, {24, 200}, {20, 200}, {10, 100}, {4, 50}, {0, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Width);
    EXPECT_EQ(TOxProje::SitePlanDenominator(250, c.Width), c.Expected);
  }
}

TEST_F(SitePlanTest, WideBuildingKeepsTheStartScaleAndNarrowOneIsScaledUp)
{
  struct Case {
    double Width;  // plan units
    double Scale;
    double SheetWidth;
  };
  // 20 m = 400 units = 80 mm at 1/250; 5 m = 100 units = 20 mm -> 1/200, 25 mm;
  // 1 m would give a denominator of 0 and keeps 50.
  const Case cases[] = {{400, 250, 80}, {100, 200, 25}, {20, 50, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Width);
    PlanOf(Ground())->Outlines = {Rect(c.Width, 60)};
    Doc->BuildVaziyetFigures();
    EXPECT_EQ(Doc->SitePlanScale, c.Scale);
    const TDoubleRect r = Box(Outline());
    EXPECT_NEAR(r.Right - r.Left, c.SheetWidth, 1e-9);
    // The depth follows the same scale as the width: 60 units become 12 mm at 1/250, 15 mm at
    // 1/200 and 60 mm at 1/50.
    EXPECT_NEAR(r.Bottom - r.Top, 60 * 50 / c.Scale, 1e-9);
  }
}

TEST_F(SitePlanTest, NothingIsBuiltWithoutAShownOutline)
{
  // An arbitrary marker value: finding it unchanged after the build shows that a build without a
  // usable outline leaves the scale alone as well as the list.
  Doc->SitePlanScale = 123;
  PlanOf(Ground())->Outlines = {Rect(400, 200)};
  Ground()->ShownInProject = 0;
  Doc->BuildVaziyetFigures();
  EXPECT_TRUE(Doc->VaziyetFigures.empty());
  EXPECT_EQ(Doc->SitePlanScale, 123);
}

TEST_F(SitePlanTest, HiddenGroundStoreyGivesWayToTheFirstShownOutline)
{
  TKatInfo* normal = Doc->AddKat(kkNormal, 300);
  PlanOf(Ground())->Outlines = {Rect(400, 200)};
  // The two outlines differ in width so that the result tells which storey was used: 400 units
  // give 80 mm at 1/250, 500 units give 100 mm.
  PlanOf(normal)->Outlines = {Rect(500, 200)};
  Doc->BuildVaziyetFigures();
  EXPECT_NEAR(Box(Outline()).Right, 80, 1e-9) << "shown ground storey is the reference";
  EXPECT_EQ(PlanOf(Ground())->RenewCalls, 1);

  Ground()->ShownInProject = 0;
  Doc->BuildVaziyetFigures();
  EXPECT_NEAR(Box(Outline()).Right, 100, 1e-9) << "the normal storey's outline is used";
  // The counter runs over both builds, so staying at 1 means that the second build did not touch
  // the hidden storey.
  EXPECT_EQ(PlanOf(Ground())->RenewCalls, 1) << "a hidden storey's shapes are not renewed";
}

TEST_F(SitePlanTest, ServiceBoxOnlyForAStartedNetworkOutsideAdditionProjects)
{
  PlanOf(Ground())->Outlines = {Rect(400, 200)};
  FakeNetwork* net = Network();
  net->Box = std::make_unique<FakeBox>();
  // At 1/250 each unit is 0.2 mm, so the corners 400, 420 and 10 land at 80, 84 and 2 on the
  // sheet.
  net->Box->Corners = {DoublePoint(400, 0), DoublePoint(420, 0), DoublePoint(420, 10), DoublePoint(400, 10)};
  net->Box->Connection = {DoublePoint(410, 10), DoublePoint(410, 30)};
  // The route starts where the connection ends, at (410, 30). Its three points make two pieces,
  // and the connection's two points make one.
  net->Route = {DoublePoint(410, 30), DoublePoint(300, 30), DoublePoint(300, 100)};

  Doc->BuildVaziyetFigures();
  // Box at 1/250: (80, 0) - (84, 2); texts 0.5, 1.5 and 2.5 below its bottom.
  std::vector<TText*> texts = Figures<TText>();
  // Three box texts and the door number, which is a text of the list too.
  ASSERT_GE(texts.size(), 4u);
  const QStringList expected = {"S300", "21 mbar", QString::fromUtf8("Yandan Ç.")};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The box texts must be the very first figures, ahead of the outline group. The index
    // therefore serves for the whole list and for the texts alike.
    EXPECT_EQ(Doc->VaziyetFigures[static_cast<size_t>(i)].get(), texts[static_cast<size_t>(i)]);
    EXPECT_EQ(texts[static_cast<size_t>(i)]->Text, expected[i]);
    EXPECT_NEAR(texts[static_cast<size_t>(i)]->GetPoint(1).X, 80, 1e-9);
    EXPECT_NEAR(texts[static_cast<size_t>(i)]->GetPoint(1).Y, 2.5 + i, 1e-9);
  }
  // Four box sides, one connection piece and two route pieces, all red and locked.
  const auto red = [](TFigure* f) { return f->PenColor == clRed && f->Locked && f->HandlesLocked; };
  EXPECT_EQ(CountMembers(Outline(), red), 7);
  EXPECT_EQ(net->Box->PositionUpdates, 1);

  // The first pass keeps the box and sets only the addition flag; the second clears the flag and
  // removes the box. Each condition is thus shown to suppress the box drawing by itself.
  for (const char* kind : {"addition", "no box"}) {
    SCOPED_TRACE(kind);
    if (QString::fromLatin1(kind) == "addition")
      Doc->AdditionProject = 1;
    else {
      Doc->AdditionProject = 0;
      net->Box.reset();
    }
    Doc->BuildVaziyetFigures();
    // The cast yields null if a text still stood in front, so equality proves that the outline
    // group has moved up to first place.
    EXPECT_EQ(dynamic_cast<TFigureGrp*>(Doc->VaziyetFigures.front().get()), Outline()) << "no box texts";
    EXPECT_EQ(CountMembers(Outline(), red), 0);
  }
}

TEST_F(SitePlanTest, DoorNumberTitleTextAndSiteOutlineWithTheStreet)
{
  PlanOf(Ground())->Outlines = {Rect(400, 200)};
  Doc->BuildVaziyetFigures();
  // Order: outline group, door number, elevation group, site outline plan.
  ASSERT_EQ(Doc->VaziyetFigures.size(), 4u);
  auto* door = dynamic_cast<TText*>(Doc->VaziyetFigures[1].get());
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->Text, "NO: 12");
  const TDoubleRect d = Box(door);
  // The building measures 80 by 40 mm on the sheet, so the door number is centred on it at (40,
  // 20).
  EXPECT_NEAR((d.Left + d.Right) / 2, 40, 1e-9);
  EXPECT_NEAR((d.Top + d.Bottom) / 2, 20, 1e-9);
  EXPECT_EQ(Doc->TitleText, Doc->FloorSummaryText());

  FakePlan* site = Site();
  ASSERT_EQ(site->WallRuns.size(), 1u);
  // The 80 by 40 mm building box widened by 10 mm on each side. The first corner is repeated as a
  // fifth point to close the run.
  const TDoublePointArr expected = {DoublePoint(-10, -10), DoublePoint(90, -10), DoublePoint(90, 50),
                                    DoublePoint(-10, 50), DoublePoint(-10, -10)};
  EXPECT_EQ(site->WallRuns[0], expected);
  EXPECT_EQ(site->BottomCaption, QString::fromUtf8("Gül Sokak"));
  EXPECT_EQ(site->Walls, (std::vector<double>{8.0, 8.0, 8.0}));
  EXPECT_EQ(site->Outline, 1);
  EXPECT_FALSE(site->RoomLabels);
}

TEST_F(SitePlanTest, ElevationGroundLinesBandsAndFutureStoreys)
{
  TKatInfo* basement = Doc->AddKat(kkBodrum, 300);
  Doc->UpdateKatElevations();
  // The heights worked out below rest on these two facts: the basement is the lowest storey, and
  // its bottom lies at -300 cm.
  ASSERT_EQ(basement->BottomCm, -300);
  ASSERT_EQ(Doc->Kats.front(), basement);
  PlanOf(Ground())->Outlines = {Rect(400, 200)};
  Ground()->UnitsText = QStringLiteral(" D:1 D:2 ");
  Doc->FrontGroundLevel = 0;
  Doc->BackGroundLevel = 150;
  // Asks for two future storeys. The value must survive the build, because this project has no
  // roof storey.
  Doc->VaziyetValue = 2;
  Doc->BuildVaziyetFigures();

  // Base line E0 = 0 - 25; front ground 300 cm above the lowest bottom: 12 mm higher.
  TFigureGrp* g = Elevation();
  // Members are fetched by index, so the test also fixes the drawing order within the group: the
  // front ground line comes first and the back one is member 22. New elevation figures placed
  // before either would shift these positions.
  auto* front = dynamic_cast<TLine*>(g->GetMember(0));
  ASSERT_NE(front, nullptr);
  // The front line runs outward from the building's right edge at 80, the back line from its left
  // edge at 0. Sheet Y grows downward, so 12 mm higher than -25 is -37.
  EXPECT_EQ(front->GetPoint(1), DoublePoint(80, -37));
  EXPECT_EQ(front->GetPoint(2), DoublePoint(100, -37));
  auto* back = dynamic_cast<TLine*>(g->GetMember(22));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetPoint(1), DoublePoint(0, -43));  // (150 + 300) x 10 / 250 = 18 above
  EXPECT_EQ(back->GetPoint(2), DoublePoint(-20, -43));

  // Bands of 12 mm: basement -25..-37, ground -37..-49, two future storeys dotted above.
  const auto texts = Texts(g);
  const TDoublePoint none{};
  // A missing text gives the default point instead of throwing, so the comparison fails and prints
  // the values while the remaining checks still run.
  auto at = [&](const QString& T) { return texts.count(T) ? texts.at(T) : none; };
  // Storey names stand 2 mm below the top of their band: the basement's top is -37, giving -35,
  // and the ground storey's is -49, giving -47. The unit list follows 3 mm lower, at -44, with its
  // outer spaces removed.
  EXPECT_EQ(at(basement->KatName().trimmed()), DoublePoint(2, -35));
  EXPECT_EQ(at(Ground()->KatName().trimmed()), DoublePoint(2, -47));
  EXPECT_EQ(at("D:1 D:2"), DoublePoint(2, -44));
  // The future bands continue upward from -49 in 12 mm steps, with tops at -61 and -73, so the
  // names land at -59 and -71.
  EXPECT_EQ(at("Ek Kat 1"), DoublePoint(2, -59));
  EXPECT_EQ(at("Ek Kat 2"), DoublePoint(2, -71));
  EXPECT_EQ(CountMembers(g, [](TFigure* f) { return f->PenStyle == psDot; }), 8);
  EXPECT_EQ(CountMembers(g, [](TFigure* f) { return dynamic_cast<TPolyline*>(f) != nullptr; }), 0)
      << "no roof while storeys are to come";
  EXPECT_EQ(Doc->VaziyetValue, 2);
}

TEST_F(SitePlanTest, RoofStoreyGetsTheRoofLineAndNoFutureStoreys)
{
  TKatInfo* roof = Doc->AddKat(kkCati, 300);
  roof->UnitsText = QStringLiteral("D:9 ");
  PlanOf(Ground())->Outlines = {Rect(400, 200)};
  // Starts from a non-zero value to show that a roof storey makes the build reset it to 0 and draw
  // no future storeys.
  Doc->VaziyetValue = 3;
  Doc->PlanScaleIndex = 1;
  Doc->BuildVaziyetFigures();

  EXPECT_EQ(Doc->VaziyetValue, 0);
  TFigureGrp* g = Elevation();
  const auto texts = Texts(g);
  EXPECT_EQ(texts.count("Ek Kat 1"), 0u);
  // Ground band -25..-37 with 1/100 texts 1.0 below its top; roof at N = -37.
  ASSERT_EQ(texts.count(Ground()->KatName().trimmed()), 1u);
  EXPECT_EQ(texts.at(Ground()->KatName().trimmed()), DoublePoint(2, -36));
  ASSERT_EQ(texts.count(QString::fromUtf8("ÇATI KATI(D:9)")), 1u);
  // The roof storey's name and its trimmed unit list are joined into one text, with the units in
  // brackets.
  EXPECT_EQ(texts.at(QString::fromUtf8("ÇATI KATI(D:9)")), DoublePoint(19, -40));
  TPolyline* ridge = nullptr;
  for (int32_t i = 0; i < g->MemberCount(); ++i)
    if (auto* p = dynamic_cast<TPolyline*>(g->GetMember(i)))
      ridge = p;
  ASSERT_NE(ridge, nullptr);
  // The ridge lies over the middle of the 80 mm width, 8 mm above the roof base at -37.
  EXPECT_EQ(ridge->GetPoint(2), DoublePoint(40, -45));
  const auto line = [](TFigure* f) {
    auto* l = dynamic_cast<TLine*>(f);
    // Looks for the horizontal line halfway up the roof, 4 mm above -37, from a quarter to three
    // quarters of the building's width.
    return l && l->GetPoint(1) == DoublePoint(20, -41) && l->GetPoint(2) == DoublePoint(60, -41);
  };
  EXPECT_EQ(CountMembers(g, line), 1);
}

TEST_F(SitePlanTest, PlacementEditableAndNot)
{
  PlanOf(Ground())->Outlines = {Rect(400, 200)};
  Doc->BuildVaziyetFigures();
  auto compass = std::make_unique<TCompass>(1, 500, 500, 10, psSolid, clBlack, bsClear, clWhite, nullptr, 1, nullptr);
  // With Movable at 0 the compass must ignore the shift that the other figures get. Its box is
  // recorded before ownership passes to the document.
  compass->Movable = 0;
  const TDoubleRect compassBox = Box(compass.get());
  Doc->AddVaziyetFigure(std::move(compass));
  IPlan* active = Doc->ActiveNet;

  for (bool editable : {false, true}) {
    SCOPED_TRACE(editable);
    TVectrune D;
    D.SetAutoRepaint(false);
    // Editable placement uses layer index 2, so the drawing needs at least three layers
    // beforehand.
    while (D.LayerCount() < 3)
      D.AddLayer(QStringLiteral("L"));
    Doc->PlaceVaziyetFigures(D, editable, 10, 290);
    // Outline group, door number, elevation group, site outline and compass. The second pass
    // expects five again, so placing must leave the document's own list in place.
    ASSERT_EQ(D.FigureCount(), 5);
    FakePlan* plan = nullptr;
    TCompass* copy = nullptr;
    for (int32_t i = 0; i < D.FigureCount(); ++i) {
      TFigure* f = D.GetFigure(i);
      const bool outlineOrCompass = dynamic_cast<FakePlan*>(f) || dynamic_cast<TCompass*>(f);
      // Only the site outline and the compass go to layer 2, and only when editable; the groups
      // and the door number stay on layer 0 in both passes.
      EXPECT_EQ(f->Layer, D.GetLayer(editable && outlineOrCompass ? 2 : 0)) << i;
      if (auto* p = dynamic_cast<FakePlan*>(f))
        plan = p;
      if (auto* c = dynamic_cast<TCompass*>(f))
        copy = c;
    }
    ASSERT_NE(plan, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Box(copy), compassBox) << "an anchored compass keeps its place";
    // The common left edge (the back ground line's end at -20) lands at X0 + 25 = 35,
    // so the ring's left side (-10) at 45.
    EXPECT_NEAR(Box(plan).Left, 45, 1e-9);
    EXPECT_EQ(plan->BoundDrawing, &D);
    EXPECT_EQ(plan->BoundProject, Doc);
    // Only editable placement makes the placed plan the active one; otherwise the previous active
    // plan has to remain.
    EXPECT_EQ(Doc->ActiveNet, editable ? static_cast<IPlan*>(plan) : active);
    // The placed plan belongs to this pass's drawing, which ends with the loop body, so the active
    // pointer is put back before it could dangle.
    Doc->ActiveNet = active;
  }
}

TEST_F(SitePlanTest, MergedSheetBuildsAMissingSitePlanAndKeepsAStoredOne)
{
  PlanOf(Ground())->Outlines = {Rect(100, 60)};
  TVectrune D;
  D.SetAutoRepaint(false);
  Doc->BuildMergedSheet(D, true);
  ASSERT_FALSE(Doc->VaziyetFigures.empty());
  // The outline is 100 units wide, 20 mm at 1/250, and is therefore stepped to 1/200. The sheet
  // title has to show this computed scale, not the starting one.
  EXPECT_EQ(Doc->SitePlanScale, 200);
  QStringList titles;
  for (int32_t i = 0; i < D.FigureCount(); ++i)
    if (auto* t = dynamic_cast<TText*>(D.GetFigure(i)))
      titles << t->Text;
  EXPECT_TRUE(titles.contains(QString::fromUtf8("VAZİYET PLANI Ö: 1/200"))) << titles.join('|').toStdString();

  // A stored (possibly edited) site plan is used as it is.
  TFigure* kept = Doc->VaziyetFigures.front().get();
  Doc->BuildMergedSheet(D, true);
  // Compares the pointer, not the contents: a rebuild would put a new figure at the front of the
  // list.
  EXPECT_EQ(Doc->VaziyetFigures.front().get(), kept);
}

}  // namespace
