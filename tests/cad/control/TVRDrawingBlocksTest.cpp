// Block files and drawing files put into a drawing: a block made with the
// make-block command inserted at a point or on the page centre, flipped to
// the drawing's zero corners, rescaled only as RescaleToMap says (the
// question answered through the scripted dialogs), one undo step; files that
// are no block insert nothing; a drawing file inserted as one group.
#include <QDir>
#include <QFile>

#include "TVRDrawingTestSupport.h"
#include "TestEnv.h"
#include "cad/figures/TBlock.h"
#include "cad/figures/TFigureGrp.h"
#include "platform/Ui.h"

namespace {

// Compared in full with the text recorded by the scripted dialogs, so it has to stay character for
// character what the insertion asks.
const QString kRescaleQuestion = QStringLiteral("Vectrune will Rescale the block accoridng to the MapScale differences.");

class TVRDrawingBlocksTest : public TDrawingTest {
protected:
  // Test bodies call this again at the top of each loop pass, because their figure and undo counts
  // hold only for a drawing that starts empty.
  void SetUp() override
  {
    TDrawingTest::SetUp();
    // A page of 200 x 100 puts the page centre at (100, 50), the point expected when a block is
    // inserted at (-1, -1).
    D->SetWorkWidth(200);
    D->SetWorkHeight(100);
    D->AddLayer(QStringLiteral("Target"));
    // The same scale as the block files from MakeBlockFile, so rescaling comes into play only
    // where a test changes the drawing's scale.
    D->SetMapScale(100);
    Ui.ClearCalls();
  }
  QString TempFile(const QString& Name) { return QDir(TestEnv::Root()).filePath(Name); }
  /// "Sayac.vrb" made by the make-block command in a drawing of map scale
  /// 100 with the given vertical zero: a line (10,10)-(30,20) and a line
  /// (10,20)-(30,20), 20 x 10 units, centre (20, 15).
  QString MakeBlockFile(TVertZero Zero)
  {
    TVectrune source;
    source.SetAutoRepaint(false);
    source.SetWorkWidth(200);
    source.SetWorkHeight(100);
    source.SetVerticalZero(Zero);
    source.SetMapScale(100);
    source.AddLayer(QStringLiteral("Other"));
    // Each line is selected as it is added, since the save below writes the selection. Both lie on
    // layer 1 of the source, which lets a test inserting into layer 0 see that the members change
    // layer.
    for (const auto& [x1, y1] : {std::pair{10.0, 10.0}, std::pair{10.0, 20.0}})
      source.SelectFigure(source.AddFigure(std::make_unique<TLine>(1, x1, y1, 30, 20, psSolid, clBlack, rsNone,
                                                                   source.GetLayer(1), 1, &source)));
    const QString path = TempFile(QStringLiteral("Sayac.vrb"));
    source.SaveSelectionAsBlock(path);
    return path;
  }
  // GetBounds fills its arguments with the maxima first, then the minima; swapping them would turn
  // the width negative.
  static double Width(TFigure* F)
  {
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    F->GetBounds(maxX, maxY, minX, minY);
    return maxX - minX;
  }
  static TDoublePoint Centre(TFigure* F)
  {
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    F->GetBounds(maxX, maxY, minX, minY);
    return DoublePoint((minX + maxX) / 2, (minY + maxY) / 2);
  }
  // Declared before ScopedUi, which is built on it; members are destroyed in reverse order, so Ui
  // outlives the object that refers to it.
  TScriptedUi Ui;
  TScopedUi ScopedUi{Ui};
};

TEST_F(TVRDrawingBlocksTest, BlockInsertsAtThePointNamedSelectedAndRescaledAsAsked)
{
  struct TCase {
    const char* Name;
    double X, Y;
    TMapRescale Rescale;
    TUiAnswer Answer; // uaNone: no question expected
    double DrawingScale;
    TDoublePoint Centre;
    double Width;
  };
  // A block of scale 100 in a drawing of scale 50 grows by 100 / 50 = 2, from 20 x 10 to 40 x 20.
  // The growth keeps the corner with the smallest coordinates: centred on (50, 40) that corner is
  // (40, 35), so the doubled block has its centre at (40 + 20, 35 + 10) = (60, 45).
  const TCase cases[] = {
      {"at a point, same scale", 50, 40, rsAskUser, uaNone, 100, DoublePoint(50, 40), 20},
      {"page centre", -1, -1, rsAlways, uaNone, 100, DoublePoint(100, 50), 20},
      {"always rescaled", 50, 40, rsAlways, uaNone, 50, DoublePoint(60, 45), 40},
      {"asked, yes", 50, 40, rsAskUser, uaYes, 50, DoublePoint(60, 45), 40},
      {"asked, no", 50, 40, rsAskUser, uaNo, 50, DoublePoint(50, 40), 20},
      {"never", 50, 40, rsNever, uaNone, 50, DoublePoint(50, 40), 20},
  };
  const QString path = MakeBlockFile(vzTop);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    D->SetMapScale(c.DrawingScale);
    D->RescaleToMap = c.Rescale;
    // The answer has to be queued before the insertion, which asks its question while it runs.
    if (c.Answer != uaNone)
      Ui.QueueAnswer(c.Answer);
    // A figure selected beforehand shows that the insertion moves the selection to the block
    // instead of adding to it.
    TFigure* before = AddTestLine(0, 0, 1, 1);
    D->SelectFigure(before);
    int created = 0;
    D->OnObjectInserted = [&](TObject*, TInsertReason r) { created += r == irCreate; };

    TBlock* b = D->InsertBlockFile(1, path, c.X, c.Y);
    ASSERT_NE(b, nullptr);
    // The name is the file's base name followed by the new figure's identity, so it can't be
    // compared with a fixed string.
    EXPECT_EQ(b->Name, QStringLiteral("Sayac") + QString::number(b->Identity));
    EXPECT_EQ(b->Layer, D->GetLayer(1));
    for (int32_t i = 0; i < b->MemberCount(); ++i)
      EXPECT_EQ(b->GetMember(i)->Layer, D->GetLayer(1));
    EXPECT_EQ(b->Selected(), 1);
    EXPECT_EQ(before->Selected(), 0);
    EXPECT_EQ(b->KeepRatio, 1);
    EXPECT_EQ(created, 1);
    EXPECT_NEAR(Width(b), c.Width, 1e-9);
    const TDoublePoint centre = Centre(b);
    EXPECT_NEAR(centre.X, c.Centre.X, 1e-9);
    EXPECT_NEAR(centre.Y, c.Centre.Y, 1e-9);
    const bool asked = !Ui.Calls().empty();
    EXPECT_EQ(asked, c.Answer != uaNone);
    if (asked) {
      EXPECT_EQ(Ui.Calls()[0].Text, kRescaleQuestion);
    }

    ASSERT_EQ(D->FigureCount(), 2);
    D->Undo();
    EXPECT_EQ(D->FigureCount(), 1) << "one undo removes the block";
  }
}

TEST_F(TVRDrawingBlocksTest, BlockFromOtherZeroCornersIsFlipped)
{
  for (const TVertZero zero : {vzTop, vzBottom}) {
    SCOPED_TRACE(zero == vzTop ? "same corners" : "vertical zero at the bottom");
    SetUp();
    // The point (20, 15) is the block's own centre and the scales agree, so a flip is the only
    // change to expect in the geometry.
    TBlock* b = D->InsertBlockFile(0, MakeBlockFile(zero), 20, 15);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->MemberCount(), 2);
    // The first line rose from (10,10) to (30,20); a flip makes it fall.
    TFigure* line = b->GetMember(0);
    // Points are numbered from 1 here, while members are numbered from 0. Unflipped, the rise is
    // 20 - 10 = 10; mirroring changes only its sign.
    const double rise = line->GetPoint(2).Y - line->GetPoint(1).Y;
    EXPECT_NEAR(rise, zero == vzTop ? 10 : -10, 1e-9);
    EXPECT_EQ(line->Layer, D->GetLayer(0));
  }
}

TEST_F(TVRDrawingBlocksTest, FilesThatAreNoBlockInsertNothing)
{
  TVectrune scratch;
  TLine line(1, 0, 0, 5, 5, psSolid, clBlack, rsNone, scratch.GetLayer(0), 1, &scratch);
  TMemoryStream lineRecord;
  line.SaveToStream(lineRecord);
  struct TCase {
    const char* Name;
    QByteArray Bytes;
    bool Damaged;
  };
  // The explicit length 12 in the last case is needed because the bytes contain zeros; without it
  // QByteArray would stop at the first one and hold only "TBlock".
  const TCase cases[] = {
      {"other first characters", QByteArray("TBlocx and more"), false},
      {"too short", QByteArray("TBlo"), false},
      {"a line's record", lineRecord.Bytes(), false},
      {"a block record cut short", QByteArray("TBlock\0B\0\xDC\x00\x00", 12), true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    TFigure* kept = AddTestLine(0, 0, 1, 1);
    D->SelectFigure(kept);
    const QString path = TempFile(QStringLiteral("notablock.vrb"));
    QFile f(path);
    // Truncate matters because the cases share one file name: a shorter case must not keep the
    // tail of a longer one.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.Bytes);
    f.close();
    // Two kinds of refusal: content that is not a block record gives a null result, while a record
    // that starts as a block and then runs out throws. Either way the figures, the undo list and
    // the selection must stay as they were.
    if (c.Damaged)
      EXPECT_THROW(D->InsertBlockFile(0, path, 1, 1), EStreamError);
    else
      EXPECT_EQ(D->InsertBlockFile(0, path, 1, 1), nullptr);
    EXPECT_EQ(D->FigureCount(), 1);
    EXPECT_EQ(D->UndoListCount(), 0);
    EXPECT_EQ(kept->Selected(), 1);
  }
  EXPECT_THROW(D->InsertBlockFile(0, TempFile(QStringLiteral("missing.vrb")), 1, 1), EStreamError);
}

TEST_F(TVRDrawingBlocksTest, DrawingFileInsertsAsOneGroup)
{
  TVectrune source;
  source.SetAutoRepaint(false);
  source.SaveWithPreview = false;
  source.AddLayer(QStringLiteral("Other"));
  source.AddFigure(
      std::make_unique<TLine>(1, 0, 0, 10, 10, psSolid, clBlack, rsNone, source.GetLayer(0), 1, &source));
  source.AddFigure(
      std::make_unique<TLine>(1, 5, 5, 20, 10, psSolid, clBlack, rsNone, source.GetLayer(1), 1, &source));
  const QString path = TempFile(QStringLiteral("part.vrd"));
  source.SaveToFile(path);
  TVectrune empty;
  empty.SaveWithPreview = false;
  const QString emptyPath = TempFile(QStringLiteral("empty.vrd"));
  empty.SaveToFile(emptyPath);

  int loaded = 0;
  // A drawing file reports irLoad, unlike a block file, which reports irCreate; the group counts
  // as one insertion, whatever its number of members.
  D->OnObjectInserted = [&](TObject*, TInsertReason r) { loaded += r == irLoad; };
  const int32_t id = D->InsertDrawingFile(1, path);
  ASSERT_EQ(D->FigureCount(), 1);
  auto* g = dynamic_cast<TFigureGrp*>(D->GetFigure(0));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Identity, id);
  EXPECT_EQ(g->Layer, D->GetLayer(1));
  ASSERT_EQ(g->MemberCount(), 2);
  EXPECT_EQ(g->GetMember(1)->Layer, D->GetLayer(1)) << "layers by index in this drawing";
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(D->LayerCount(), 2) << "the file's layers are not taken";
  D->Undo();
  EXPECT_EQ(D->FigureCount(), 0);

  // A drawing without figures still gives a group, with no members and a nonzero identity, which
  // keeps it distinct from the 0 returned on failure.
  const int32_t emptyId = D->InsertDrawingFile(0, emptyPath);
  EXPECT_NE(emptyId, 0);
  ASSERT_EQ(D->FigureCount(), 1);
  EXPECT_EQ(static_cast<TFigureGrp*>(D->GetFigure(0))->MemberCount(), 0);

  EXPECT_EQ(D->InsertDrawingFile(0, TempFile(QStringLiteral("missing.vrd"))), 0);
  EXPECT_TRUE(Ui.Calls().empty()) << "a file that cannot be opened shows nothing";
  // A file that opens but holds a block instead of a drawing also returns 0, this time with one
  // message.
  const QString blockPath = MakeBlockFile(vzTop);
  EXPECT_EQ(D->InsertDrawingFile(0, blockPath), 0);
  ASSERT_EQ(Ui.Calls().size(), 1u);
  EXPECT_EQ(Ui.Calls()[0].Text, QStringLiteral("Not a Valid Stream Format"));
  // Cutting the last three bytes leaves a file that begins as a drawing but ends too early, so the
  // insertion throws instead of returning 0. The count of 1 afterwards is the empty group from
  // above; nothing of the damaged file stays behind.
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  f.resize(f.size() - 3);
  f.close();
  EXPECT_THROW(D->InsertDrawingFile(0, path), EStreamError);
  EXPECT_EQ(D->FigureCount(), 1);
}

} // namespace
