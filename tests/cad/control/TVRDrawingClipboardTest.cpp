// Copy, cut and paste through the (offscreen) system clipboard: the
// "Vectrune Figure" bytes as written, a copy pasted back into another
// drawing and a second paste renamed, a paste into one painted closed figure
// attached to it, a block of count 0, hostile data refused whole, and a
// foreign enhanced metafile pasted as one metafile figure.
#include "TVRDrawingTestSupport.h"
#include "cad/control/VRCommandIds.h"
#include "cad/figures/TWMFObject.h"
#include "platform/Clipboard.h"
#include "platform/Ui.h"
#include "tests/cad/figures/RecordBytes.h"
#include "tests/platform/EmfFixture.h"
#include "tests/platform/WmfFixture.h"

namespace {

// Every test works on D, the drawing of the base fixture, and on a clipboard that would carry
// bytes from test to test if SetUp and TearDown did not empty it. Ui records the messages a paste
// raises, which tells a refusal from a paste that merely found nothing.
class TVRDrawingClipboardTest : public TDrawingTest {
protected:
  // The base runs first because D is used straight after it. Tests with a table call SetUp() again
  // for each case, which gives that case an empty drawing, an empty clipboard and no recorded
  // messages.
  void SetUp() override
  {
    TDrawingTest::SetUp();
    // Paste rebuilds a figure from the class name in its record and skips names it does not know,
    // so the test's own box class has to be registered.
    RegisterFigureClass(TEditTestBox::StaticClass());
    D->AddLayer(QStringLiteral("Second"));
    Clipboard::Clear();
    Ui.ClearCalls();
  }
  void TearDown() override
  {
    Clipboard::Clear();
    TDrawingTest::TearDown();
  }
  QByteArray Private()
  {
    QByteArray b;
    Clipboard::GetData(D->ClipboardFormat(), b);
    return b;
  }
  void PutPrivate(const QByteArray& Bytes) { ASSERT_TRUE(Clipboard::SetData(D->ClipboardFormat(), Bytes)); }
  TScriptedUi Ui;
  // Declared after Ui, so it is destroyed before the object it refers to.
  TScopedUi ScopedUi{Ui};
};

TEST_F(TVRDrawingClipboardTest, CopyWritesCountAndSizedRecords)
{
  TLine* line = AddTestLine(0, 0, 10, 10);
  TEditTestBox* box = AddTestBox(20, 20, 30, 30, 1);
  AddTestLine(5, 5, 6, 6); // not selected
  // Known bytes, so that an untouched clipboard differs from one rewritten with a count of 0.
  ASSERT_TRUE(Clipboard::SetData(D->ClipboardFormat(), "old"));
  D->CopyToClipboard();
  EXPECT_EQ(Private(), QByteArray("old")) << "nothing selected: the clipboard stays";

  SelectOnly({box, line});
  D->CopyToClipboard();
  const QByteArray l = RecordOf(*line), b = RecordOf(*box);
  // The block is an int32 count, then an int32 size and the record bytes for each figure: here 4 +
  // (4 + l.size()) + (4 + b.size()) bytes.
  EXPECT_EQ(Private().toHex(' '), Bytes()
                                      .I32(2)
                                      .I32(static_cast<int32_t>(l.size()))
                                      .Raw(l)
                                      .I32(static_cast<int32_t>(b.size()))
                                      .Raw(b)
                                      .B.toHex(' '))
      << "drawing order, not selection order";
  EXPECT_EQ(D->FigureCount(), 3);
  EXPECT_EQ(D->UndoListCount(), 0);
}

TEST_F(TVRDrawingClipboardTest, PasteRebuildsTheFiguresAndRenamesOnASecondPaste)
{
  TLine* line = AddTestLine(0, 0, 10, 10);
  TEditTestBox* box = AddTestBox(20, 20, 30, 30, 1);
  SelectOnly({line, box});
  D->CopyToClipboard();
  const QByteArray lineRecord = RecordOf(*line);

  TVectrune other;
  other.SetAutoRepaint(false);
  // A new drawing already has layer 0, so A and B become layers 1 and 2. The box was copied from
  // layer 1 of D, called Second, and lands on A below: the layer's name plays no part.
  other.AddLayer(QStringLiteral("A"));
  other.AddLayer(QStringLiteral("B"));
  int pasted = 0;
  other.OnObjectInserted = [&](TObject*, TInsertReason r) { pasted += r == irPaste; };
  // With -1 each figure keeps the layer of its record; the second paste passes 2 and gets both
  // figures on layer 2.
  other.PasteFromClipboard(-1);
  ASSERT_EQ(other.FigureCount(), 2);
  EXPECT_EQ(pasted, 2);
  EXPECT_EQ(RecordOf(*other.GetFigure(0)), lineRecord) << "the same record, name and place";
  EXPECT_EQ(other.GetFigure(1)->Layer, other.GetLayer(1)) << "the layer its record names";
  EXPECT_EQ(other.GetFigure(0)->Selected(), 1);
  EXPECT_EQ(other.UpdateFlag(), 1);

  // Pasted again: the names are taken now.
  other.PasteFromClipboard(2);
  ASSERT_EQ(other.FigureCount(), 4);
  EXPECT_NE(other.GetFigure(2)->Name, other.GetFigure(0)->Name);
  EXPECT_NE(other.GetFigure(3)->Name, other.GetFigure(1)->Name);
  EXPECT_EQ(other.GetFigure(2)->Layer, other.GetLayer(2));
  EXPECT_EQ(other.GetFigure(3)->Layer, other.GetLayer(2));

  other.Undo();
  EXPECT_EQ(other.FigureCount(), 2) << "one undo takes one paste away";
}

TEST_F(TVRDrawingClipboardTest, PasteIntoOnePaintedClosedFigureAttaches)
{
  TLine* line = AddTestLine(0, 0, 10, 10);
  SelectOnly({line});
  D->CopyToClipboard();
  const QByteArray copied = Private();
  TEditTestBox* owner = AddTestBox(20, 20, 60, 60);
  SelectOnly({owner});
  // The attaching paste needs the owner's Region, which painting fills in, so the paint has to
  // come before it.
  D->PaintNow();
  ASSERT_TRUE(owner->Region.has_value());
  int inserted = 0;
  D->OnObjectInserted = [&](TObject*, TInsertReason) { ++inserted; };
  const QByteArray ownerBefore = RecordOf(*owner);

  // Even nothing usable on the clipboard records the owner's step.
  PutPrivate(Bytes().I32(0).B);
  D->PasteFromClipboard(0);
  EXPECT_EQ(D->UndoListCount(), 1);
  EXPECT_TRUE(owner->AttachedFigures.empty());

  PutPrivate(copied);
  D->PasteFromClipboard(0);
  // Still the line and the owner: an attached figure belongs to its owner's list, is left
  // unselected and raises no OnObjectInserted.
  EXPECT_EQ(D->FigureCount(), 2);
  ASSERT_EQ(owner->AttachedFigures.size(), 1u);
  EXPECT_EQ(owner->AttachedFigures[0]->Selected(), 0);
  EXPECT_EQ(inserted, 0);
  EXPECT_EQ(D->UndoListCount(), 2);
  D->Undo();
  EXPECT_TRUE(owner->AttachedFigures.empty());
  EXPECT_EQ(RecordOf(*owner), ownerBefore);
}

TEST_F(TVRDrawingClipboardTest, CountZeroAndHostileDataPasteNothing)
{
  TVectrune scratch;
  // Not added to a drawing: it only supplies a valid record. scratch is declared first so that it
  // outlives the line that points to it.
  TLine line(1, 0, 0, 5, 5, psSolid, clBlack, rsNone, scratch.GetLayer(0), 1, &scratch);
  const QByteArray good = RecordOf(line);
  struct TCase {
    const char* Name;
    QByteArray Data;
    bool Refused; // a message and not even the modified mark
    int Pasted;
  };
  // TNope with its terminating zero is 6 bytes, so the record after it is still found and one
  // figure is pasted. In the cut record the size, 40, agrees with the bytes present, so the damage
  // shows only while the record itself is read.
  const TCase cases[] = {
      {"count 0", Bytes().I32(0).B, false, 0},
      {"negative count", Bytes().I32(-5).B, false, 0},
      {"bytes after the last record", Bytes().I32(1).I32(good.size()).Raw(good).Raw("junk").B, false, 1},
      {"an unknown class is skipped",
       Bytes().I32(2).I32(6).Z("TNope").I32(good.size()).Raw(good).B, false, 1},
      {"huge count", Bytes().I32(0x7FFFFFFF).I32(4).Raw("abcd").B, true, 0},
      {"size beyond the data", Bytes().I32(1).I32(1000).Raw(good).B, true, 0},
      {"negative size", Bytes().I32(1).I32(-1).Raw(good).B, true, 0},
      {"record cut short", Bytes().I32(1).I32(40).Raw(good.left(40)).B, true, 0},
      {"shorter than a count", QByteArray("\x01", 1), true, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    AddTestLine(0, 0, 1, 1);
    // Clears any modified mark left by adding the line, so the flag checked below comes from the
    // paste alone.
    D->NotifyUpdate(0);
    PutPrivate(c.Data);
    D->PasteFromClipboard(-1);
    EXPECT_EQ(D->FigureCount(), 1 + c.Pasted);
    // A block with a count of 0 or below is accepted: it sets the modified mark but records no
    // step. A refused block does neither and raises one message.
    EXPECT_EQ(D->UndoListCount(), c.Pasted > 0 ? 1 : 0);
    EXPECT_EQ(Ui.Calls().size(), c.Refused ? 1u : 0u);
    EXPECT_EQ(D->UpdateFlag(), c.Refused ? 0 : 1);
  }
}

TEST_F(TVRDrawingClipboardTest, ForeignMetafilePastesOneMetafileFigure)
{
  const std::pair<QString, QByteArray> pictures[] = {{QStringLiteral("image/x-emf"), SampleEmf()},
                                                     {QStringLiteral("image/x-wmf"), SampleWmf()}};
  for (const auto& [mime, bytes] : pictures) {
    SCOPED_TRACE(mime.toStdString());
    SetUp();
    // The private format is left out, so the paste has to fall back on the metafile.
    ASSERT_TRUE(Clipboard::SetData({}, {{mime, bytes}}));
    D->PasteFromClipboard(1);
    ASSERT_EQ(D->FigureCount(), 1);
    auto* mf = dynamic_cast<TWMFObject*>(D->GetFigure(0));
    ASSERT_NE(mf, nullptr);
    // The figure goes to layer 0 at (0, 0) although the paste was called with layer 1.
    EXPECT_EQ(mf->Layer, D->GetLayer(0));
    TDoublePoint corner;
    mf->GetCorner1(corner);
    EXPECT_DOUBLE_EQ(corner.X, 0);
    EXPECT_DOUBLE_EQ(corner.Y, 0);
    EXPECT_EQ(mf->Selected(), 1);
    EXPECT_EQ(mf->Metafile->SavedBytes(), bytes);
  }

  SetUp();
  ASSERT_TRUE(Clipboard::SetData({}, {{QStringLiteral("image/x-emf"), QByteArray("not a metafile")}}));
  D->PasteFromClipboard(0);
  EXPECT_EQ(D->FigureCount(), 0);
  EXPECT_EQ(Ui.Calls().size(), 1u);
}

TEST_F(TVRDrawingClipboardTest, CutCopiesThenDeletesAsOneStep)
{
  TLine* line = AddTestLine(0, 0, 10, 10);
  AddTestBox(20, 20, 30, 30);
  const QByteArray record = RecordOf(*line);
  SelectOnly({line});
  D->CutToClipboard();
  EXPECT_EQ(D->FigureCount(), 1);
  EXPECT_EQ(Private(), Bytes().I32(1).I32(static_cast<int32_t>(record.size())).Raw(record).B);
  EXPECT_EQ(D->UndoListCount(), 1);
  D->Undo();
  EXPECT_EQ(D->FigureCount(), 2);
}

} // namespace

TEST_F(TVRDrawingClipboardTest, CopyAlsoCarriesTheSelectionAsMetafileAndPicture)
{
  TLine* line = AddTestLine(0, 0, 10, 10);
  SelectOnly({line});
  D->CopyToClipboard();
  QByteArray emf, png;
  ASSERT_TRUE(Clipboard::GetMimeData(QStringLiteral("image/x-emf"), emf));
  ASSERT_GE(emf.size(), 8);
  EXPECT_EQ(emf.left(4).toHex(), QByteArray("01000000")) << "an enhanced metafile starts with its header record";
  ASSERT_TRUE(Clipboard::GetMimeData(QStringLiteral("image/png"), png));
  EXPECT_FALSE(QImage::fromData(png, "PNG").isNull());
}

TEST_F(TVRDrawingClipboardTest, CommandsCutCopyAndPasteOntoTheCurrentLayer)
{
  TLine* line = AddTestLine(0, 0, 10, 10);
  AddTestBox(20, 20, 30, 30);
  const QByteArray record = RecordOf(*line);
  SelectOnly({line});
  D->ExecuteCommand(cmCopy);
  EXPECT_EQ(Private(), Bytes().I32(1).I32(static_cast<int32_t>(record.size())).Raw(record).B);
  EXPECT_EQ(D->FigureCount(), 2);

  // The copied line is on layer 0, so finding the new one on layer 1 shows that the command pastes
  // onto the active layer, not the recorded one. The selected figure is an open line, hence the
  // paste adds a figure instead of attaching.
  D->SetActiveLayer(1);
  D->ExecuteCommand(cmPaste);
  ASSERT_EQ(D->FigureCount(), 3);
  EXPECT_EQ(D->GetFigure(2)->Layer, D->GetLayer(1));
  // The pasted line joins the selection; the copied one stays in it.
  EXPECT_TRUE(D->GetFigure(2)->Selected());
  EXPECT_TRUE(line->Selected());

  // Cut takes both to the clipboard and out of the drawing.
  D->ExecuteCommand(cmCut);
  ASSERT_EQ(D->FigureCount(), 1);
  EXPECT_EQ(D->GetFigure(0)->ClassName(), QStringLiteral("TEditTestBox"));
  EXPECT_EQ(Private().left(4), Bytes().I32(2).B);
}
