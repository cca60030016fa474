// The merged print sheet, the sheet moves and the detail sheet, laid out
// from plan and network doubles on an offscreen component. Substitute fonts
// change text widths, so the checks look at groups, ids, order, relative
// placement, page sizes and texts.

#include <gtest/gtest.h>

#include <algorithm>

#include "ProjectFixture.h"
#include "TestEnv.h"
#include "cad/control/TVectrune.h"
#include "cad/figures/TBlock.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TText.h"
#include "project/OXException.h"
#include "project/OxUtils.h"

namespace {

/// A project whose detail template is the file the test names.
class TDetailProject : public TOxProje {
public:
  QString File;
  QString DetailTemplateFile() const override { return File; }
};

class SheetLayoutTest : public DocumentFileTest {
protected:
  void SetUp() override
  {
    DocumentFileTest::SetUp();
    D = std::make_unique<TVectrune>();
    D->resize(800, 600);
    D->SetAutoRepaint(false);
    FakeNetwork::SheetCopies.clear();
  }
  void TearDown() override
  {
    D.reset();
    DocumentFileTest::TearDown();
  }

  /// Gives a storey's plan a wall-sized outline W x H.
  static void Outline(TKatInfo* Kat, double W, double H)
  {
    FakePlan* p = PlanOf(Kat);
    p->SetPoint(1, DoublePoint(0, 0));
    p->SetPoint(2, DoublePoint(W, H));
    p->PointCount = 2;
  }
  /// Ground storey and three normal storeys; the third is combined into the
  /// second in print and the ground storey is not shown.
  void SampleProject()
  {
    Doc->AddKat(kkNormal, 300);
    Doc->AddKat(kkNormal, 300);
    Doc->AddKat(kkNormal, 300);
    ASSERT_EQ(Doc->Kats.size(), 4u);
    for (TKatInfo* k : Doc->Kats)
      Outline(k, 120, 80);
    Doc->Kats[0]->ShownInProject = 0;
    Doc->Kats[3]->CombinedInPrint = 1;
    Doc->TesisatNo = "1234567";
    Doc->PlanScaleIndex = 1;
    FakeNetwork* net = Network();
    net->LowPressure = true;
    net->MediumPressure = true;
    net->Families[1] = 1;
    net->MaxLine = 2;
    net->Pressures[2] = 300;
    net->MediumRows[2] = {"H2", "26,9", "12", "4,2", "300", "290", "10", "3,5"};
    net->IsoWidth = 60;
    net->IsoHeight = 40;
  }

  std::vector<TFigureGrp*> Groups() const
  {
    std::vector<TFigureGrp*> out;
    for (int32_t i = 0; i < D->FigureCount(); ++i)
      if (auto* g = dynamic_cast<TFigureGrp*>(D->GetFigure(i)))
        out.push_back(g);
    return out;
  }
  TFigureGrp* Sheet(int32_t Id) const
  {
    for (TFigureGrp* g : Groups())
      if (g->ObjectId == Id && !g->Unselectable)
        return g;
    return nullptr;
  }
  QStringList Titles() const
  {
    QStringList out;
    for (int32_t i = 0; i < D->FigureCount(); ++i)
      if (auto* t = dynamic_cast<TText*>(D->GetFigure(i)))
        out << t->Text;
    return out;
  }
  static TDoubleRect Box(TFigure* F)
  {
    TDoubleRect r{};
    F->GetBoundsRect(r);
    return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
            std::max(r.Top, r.Bottom)};
  }
  QByteArray Record(TFigure* F)
  {
    TMemoryStream s;
    F->SaveToStream(s);
    return s.Bytes();
  }

  std::unique_ptr<TVectrune> D;
};

TEST_F(SheetLayoutTest, SheetMovesAddUpAndRefuseUnknownIds)
{
  Doc->RecordSheetMove(3, 10, -4);
  Doc->RecordSheetMove(3, 2.5, 1);
  Doc->RecordSheetMove(18, 1, 1);
  double dx = 0, dy = 0;
  Doc->GetSheetOffset(3, dx, dy);
  EXPECT_EQ(dx, 12.5);
  EXPECT_EQ(dy, -3);
  Doc->GetSheetOffset(18, dx, dy);
  EXPECT_EQ(dx, 1);
  for (int32_t id : {0, 19, -1, 1000}) {
    SCOPED_TRACE(id);
    try {
      Doc->RecordSheetMove(id, 1, 1);
      ADD_FAILURE() << "no refusal";
    } catch (const OXException& e) {
      EXPECT_EQ(e.message(), "Bilinmeyen figür Id");
    }
    EXPECT_THROW(Doc->GetSheetOffset(id, dx, dy), OXException);
  }
}

TEST_F(SheetLayoutTest, MergedSheetGroupsIdsLayersLocksAndTitles)
{
  SampleProject();
  const QByteArray planBefore = Record(Doc->Kats[1]->PlanFigure());
  const QByteArray netBefore = Record(Doc->PipeFigure());
  Doc->BuildMergedSheet(*D, false);

  // One storey group for storeys 1 and 2 (3 combined into 2), none for the hidden ground storey.
  std::vector<TFigureGrp*> storeys;
  for (TFigureGrp* g : Groups())
    if (g->Unselectable && g->ObjectId == 0)
      storeys.push_back(g);
  ASSERT_EQ(storeys.size(), 2u);
  EXPECT_EQ(storeys[0]->Name, "1. NORMAL KAT");
  EXPECT_EQ(storeys[1]->Name, "2. NORMAL KAT");
  for (TFigureGrp* g : storeys) {
    EXPECT_EQ(g->Layer, D->GetLayer(3));
    EXPECT_EQ(g->Locked, 1);
    EXPECT_EQ(g->HandlesLocked, 1);
    EXPECT_EQ(g->Unselectable, 1);
    EXPECT_EQ(g->DrawScale, 0.5);
    EXPECT_EQ(g->MemberCount(), 2);  // the plan copy and the network copy
  }
  EXPECT_EQ(Doc->Kats[2]->CombinedNumbers, "3. +");
  const QStringList titles = Titles();
  EXPECT_TRUE(titles.contains("1. NORMAL KAT PLANI Ö:1/100"));
  EXPECT_TRUE(titles.contains("2. +3. NORMAL KAT PLANI Ö:1/100"));
  EXPECT_TRUE(titles.contains("İZOMETRİK ŞEMA"));

  // The movable sheets: ids, layer, only the handle lock, placed left to right in their order.
  const int32_t order[] = {1, 3, 4, 12, 14, 15};
  double lastLeft = -1e9;
  for (int32_t id : order) {
    SCOPED_TRACE(id);
    TFigureGrp* g = Sheet(id);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Layer, D->GetLayer(3));
    EXPECT_EQ(g->HandlesLocked, 1);
    EXPECT_EQ(g->Locked, 0);
    EXPECT_EQ(g->Unselectable, 0);
    const double left = Box(g).Left;
    EXPECT_GT(left, lastLeft);
    lastLeft = left;
  }
  EXPECT_GT(Box(Sheet(1)).Left, Box(storeys[1]).Right);
  // The registration label stands turned: taller than wide.
  const TDoubleRect label = Box(Sheet(15));
  EXPECT_GT(label.Bottom - label.Top, label.Right - label.Left);

  // The page and the project's sheet fields.
  EXPECT_EQ(Doc->PlanSheetScale, 0.5);
  EXPECT_EQ(Doc->PrintWidth, std::lround(D->WorkWidth()));
  EXPECT_EQ(Doc->PrintLength, std::lround(D->WorkHeight()));
  EXPECT_GE(D->WorkHeight(), 297);
  TDoubleRect e{};
  D->GetDrawingExtents(e);
  EXPECT_NEAR(std::min(e.Top, e.Bottom), 10, 1e-6);
  EXPECT_NEAR(D->WorkWidth(), std::max(e.Left, e.Right) + 10, 1e-6);

  // The merge worked on copies and left the program-wide switches as they were.
  EXPECT_EQ(Record(Doc->Kats[1]->PlanFigure()), planBefore);
  EXPECT_EQ(Record(Doc->PipeFigure()), netBefore);
  EXPECT_EQ(OxContext::Global().OutputCopy, 0);
  EXPECT_EQ(OxContext::Global().NetByIdOverride, nullptr);
  // Each network copy was bound while the switches pointed at its own plan copy.
  ASSERT_EQ(FakeNetwork::SheetCopies.size(), 2u);
  for (const QString& c : FakeNetwork::SheetCopies)
    EXPECT_TRUE(c.endsWith("output 1 lookup plan")) << c.toStdString();
}

TEST_F(SheetLayoutTest, MergedSheetSkipsWhatIsNotThereAndKeepsTheMinimumPage)
{
  // A project without storey plans or any network line: the scheme, the
  // label and the correction template only; the detail template is left out.
  for (TKatInfo* k : Doc->Kats)
    PlanOf(k)->WallsPresent = false;
  Doc->BuildMergedSheet(*D, true);
  EXPECT_EQ(Sheet(3), nullptr);
  EXPECT_EQ(Sheet(4), nullptr);
  EXPECT_EQ(Sheet(14), nullptr);
  EXPECT_NE(Sheet(12), nullptr);
  EXPECT_NE(Sheet(15), nullptr);
  EXPECT_EQ(D->WorkHeight(), 297);
  EXPECT_EQ(Doc->PrintLength, 297);
}

TEST_F(SheetLayoutTest, StoredMovesAndIsometricScaleAreReappliedOnTheNextMerge)
{
  SampleProject();
  Doc->BuildMergedSheet(*D, false);
  const TDoubleRect table = Box(Sheet(3)), label = Box(Sheet(15)), iso = Box(Sheet(1));
  Doc->RecordSheetMove(3, 10, 5);
  Doc->RecordSheetMove(3, 10, 5);
  struct TCase {
    double Stored;
    double Kept;
    double Applied;
  };
  const TCase cases[] = {{0.3, 0.5, 0.5}, {1.2, 1.2, 1.0}, {0.8, 0.8, 0.8}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Stored);
    Doc->DeltaValues->Scale = c.Stored;
    Doc->BuildMergedSheet(*D, false);
    EXPECT_EQ(Doc->DeltaValues->Scale, c.Kept);
    const TDoubleRect t = Box(Sheet(3)), l = Box(Sheet(15)), i = Box(Sheet(1));
    EXPECT_NEAR((t.Left - l.Left) - (table.Left - label.Left), 20, 1e-6);
    EXPECT_NEAR((t.Top - l.Top) - (table.Top - label.Top), 10, 1e-6);
    EXPECT_NEAR(i.Right - i.Left, (iso.Right - iso.Left) * c.Applied, 1e-6);
  }
}

TEST_F(SheetLayoutTest, ACopiedSitePlanOutlineDrawsWithoutRoomNamesForTheSheet)
{
  SampleProject();
  Doc->VaziyetFigures.push_back(FakePlan::StaticClass().NewInstance(nullptr, 1, nullptr));
  auto* site = static_cast<FakePlan*>(Doc->VaziyetFigures.back().get());
  Doc->BuildMergedSheet(*D, true);
  // Among all plans on the sheet only the site copy is bound to it.
  std::vector<FakePlan*> bound;
  for (TFigureGrp* g : Groups())
    for (int32_t i = 0; i < g->MemberCount(); ++i)
      if (auto* p = dynamic_cast<FakePlan*>(g->GetMember(i)); p && p->BoundDrawing == D.get())
        bound.push_back(p);
  ASSERT_EQ(bound.size(), 1u);
  EXPECT_FALSE(bound[0]->RoomLabels);
  EXPECT_EQ(bound[0]->BoundProject, static_cast<IPlanProject*>(Doc));
  // The project's own site figure is left as it was.
  EXPECT_TRUE(site->RoomLabels);
  EXPECT_EQ(site->BoundDrawing, nullptr);
}

TEST_F(SheetLayoutTest, FailingStoreyCopyResetsTheSwitchesAndLeavesThePlans)
{
  SampleProject();
  PlanOf(Doc->Kats[2])->Damaged = 1;
  EXPECT_ANY_THROW(Doc->BuildMergedSheet(*D, false));
  EXPECT_EQ(OxContext::Global().OutputCopy, 0);
  EXPECT_EQ(OxContext::Global().NetByIdOverride, nullptr);
}

TEST_F(SheetLayoutTest, DetailSheetInsertsTheProvinceOrGeneralTemplateOrAPlaceholder)
{
  struct TCase {
    const char* Name;
    int32_t Region;
    uint8_t Heating;
    uint8_t BoxPressure;  // 0 21 mbar, 1 300 mbar
    const char* Block;
    int32_t Members;
  };
  const TCase cases[] = {{"province central 300", 3400, 1, 1, "oxDetayMR34", 22},
                         {"province individual 21", 3400, 0, 0, "oxDetayIT34", 19},
                         {"general central", 1600, 1, 1, "oxDetayMerkezi", 21},
                         {"general individual 21", 1600, 0, 0, "oxDetayBireysel", 18}};
  Network()->Box.reset();  // the project's service pressure class decides
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    OxSettings::Global().ProgramRegion = c.Region;
    Doc->HeatingType = c.Heating;
    Doc->MainProjectBoxPressure = c.BoxPressure;
    D->ClearLayerNoUndo(0);
    const double right = Doc->BuildDetailSheet(*D, 15, 297);
    ASSERT_EQ(D->FigureCount(), 1);
    auto* block = dynamic_cast<TBlock*>(D->GetFigure(0));
    ASSERT_TRUE(block);
    EXPECT_EQ(block->BlockName, c.Block);
    EXPECT_EQ(block->MemberCount(), c.Members);
    const TDoubleRect r = Box(block);
    EXPECT_NEAR(r.Left, 15, 1e-6);
    EXPECT_NEAR(r.Top, 0, 1e-6);
    EXPECT_NEAR(right, 15 + (r.Right - r.Left) + 20, 1e-6);
  }

  TDetailProject none;
  D->ClearLayerNoUndo(0);
  EXPECT_NEAR(none.BuildDetailSheet(*D, 5, 290), 5 + 200 + 20, 1e-6);
  ASSERT_EQ(D->FigureCount(), 1);
  const TDoubleRect r = Box(D->GetFigure(0));
  EXPECT_NEAR(r.Left, 5, 1e-6);
  EXPECT_NEAR(r.Top, 10, 1e-6);
  EXPECT_NEAR(r.Bottom, 290, 1e-6);
  // A file that is not a block file inserts nothing.
  none.File = TestEnv::FixtureDir();
  D->ClearLayerNoUndo(0);
  EXPECT_EQ(none.BuildDetailSheet(*D, 5, 290), 5);
  EXPECT_EQ(D->FigureCount(), 0);
}

}  // namespace
