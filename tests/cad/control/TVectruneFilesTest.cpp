// The file commands of the component with scripted dialogs: untitled names
// and the counter, the save-changes question, save, overwrite and cancel
// flows, open with a file that cannot be read, import, dropped files, the
// preview of the open dialog, printing, printer setup and export.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "TestEnv.h"
#include "cad/control/TVRDrawingTestSupport.h"
#include "cad/control/TVROpenDialog.h"
#include "cad/control/TfrmPrv.h"
#include "cad/control/VRCommandIds.h"
#include "cad/figures/TBlock.h"
#include "platform/Printer.h"
#include "platform/Ui.h"

class TVectruneFilesTest : public TDrawingTest {
protected:
  void SetUp() override
  {
    // Reset before the base SetUp, which creates D: the constructor takes the next number, and the
    // tests expect it to be Drawing1.
    TVectrune::DrawingCounter = 0;
    TDrawingTest::SetUp();
    Scoped = std::make_unique<TScopedUi>(Ui);
    Dir = QDir(TestEnv::Root());
    Dir.mkpath(QStringLiteral("files"));
    Dir.cd(QStringLiteral("files"));
    // Files of earlier tests would trigger overwrite questions and break the export test, which
    // expects an empty directory.
    for (const QString& f : Dir.entryList(QDir::Files))
      Dir.remove(f);
    D->SetOnFileNameChange([this](TObject*) { ++NameChanges; });
    // Assigning the handler already calls it once, so the count is set to zero after the
    // assignment and not before.
    NameChanges = 0;
  }
  void TearDown() override
  {
    Scoped.reset();
    TDrawingTest::TearDown();
  }
  QString Path(const QString& Name) const { return Dir.filePath(Name); }
  /// A drawing with one line written to Name.
  QString WriteDrawing(const QString& Name, double X2 = 10)
  {
    // A second component does the writing, so D stays unmodified and keeps its name. It uses up an
    // untitled number as well: with D as Drawing1, the next new drawing after this call is
    // Drawing3.
    TVectrune other;
    other.SetAutoRepaint(false);
    other.AddLine(0, 1, 0, 0, X2, 0, psSolid, clBlack, rsNone, false);
    other.SaveToFile(Path(Name));
    return Path(Name);
  }
  QByteArray Contents(const QString& File) const
  {
    QFile f(File);
    // A file that cannot be opened reads as empty, so a check for expected leading bytes fails on
    // a missing file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  /// A line added as an edit: the drawing is modified.
  void Modify() { D->AddLine(0, 1, 0, 0, 5, 5, psSolid, clBlack, rsNone, false); }
  // Message texts of all calls so far, oldest first; last() is the most recent question.
  QStringList Texts() const
  {
    QStringList t;
    for (const auto& c : Ui.Calls())
      t << c.Text;
    return t;
  }

  TScriptedUi Ui;
  std::unique_ptr<TScopedUi> Scoped;
  QDir Dir;
  // Calls of the file name handler since SetUp.
  int32_t NameChanges = 0;
};

TEST_F(TVectruneFilesTest, UntitledNamesCountEveryComponentAndEveryNew)
{
  EXPECT_EQ(D->FileName, QStringLiteral("Drawing1"));
  EXPECT_TRUE(D->IsUntitled());
  TVectrune second;
  EXPECT_EQ(second.FileName, QStringLiteral("Drawing2"));
  // Nothing changed: New asks nothing.
  EXPECT_TRUE(D->NewDrawing());
  EXPECT_TRUE(Ui.Calls().empty());
  // The number comes from a counter shared by all components: D took 1, second took 2, and New
  // takes 3 although D was the first.
  EXPECT_EQ(D->FileName, QStringLiteral("Drawing3"));
  EXPECT_EQ(NameChanges, 1);
  // Assigning the handler calls it once.
  int32_t calls = 0;
  second.SetOnFileNameChange([&calls](TObject*) { ++calls; });
  EXPECT_EQ(calls, 1);
}

TEST_F(TVectruneFilesTest, NewAnswersTheSaveChangesQuestion)
{
  struct TRow {
    const char* Name;
    TUiAnswer Answer;
    const char* Typed;  // name typed in the save dialog, "" to cancel it
    // The result expected from NewDrawing, which also decides whether the drawing must be empty
    // and unmodified afterwards.
    bool Done;
    const char* Written;
  };
  const TRow rows[] = {
      {"cancel", uaCancel, nullptr, false, nullptr},
      {"no", uaNo, nullptr, true, nullptr},
      {"yes, save dialog cancelled", uaYes, "", false, nullptr},
      {"yes, saved", uaYes, "plan", true, "plan.vrd"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Name);
    D->NewDrawing();
    Modify();
    // A row that was not done leaves its drawing modified, so the NewDrawing above may have asked
    // a question of its own. Clearing here makes the first recorded call the one under test.
    Ui.ClearCalls();
    // Kept now, because a New that goes through gives the drawing another name.
    const QString name = D->FileName;
    Ui.QueueAnswer(r.Answer);
    // A null Typed means that no save dialog is expected, so nothing is queued; an empty one
    // queues an empty name, which cancels the dialog.
    if (r.Typed)
      Ui.QueueFileName(*r.Typed ? Path(QString::fromLatin1(r.Typed)) : QString());
    EXPECT_EQ(D->NewDrawing(), r.Done);
    ASSERT_GE(Ui.Calls().size(), 1u);
    EXPECT_EQ(Ui.Calls()[0].Text, QStringLiteral("Do you want to save the changes to %1?").arg(name));
    EXPECT_EQ(Ui.Calls()[0].Buttons, ubYesNoCancel);
    EXPECT_EQ(D->FigureCount(), r.Done ? 0 : 1);
    EXPECT_EQ(D->UpdateFlag(), r.Done ? 0 : 1);
    if (!r.Done) {
      EXPECT_EQ(D->FileName, name);
    }
    if (r.Written) {
      EXPECT_TRUE(QFile::exists(Path(QString::fromLatin1(r.Written))));
    }
    // Everything queued was used. In the row with the cancelled save dialog this shows that the
    // dialog really opened.
    EXPECT_EQ(Ui.Pending(), 0u);
  }
}

TEST_F(TVectruneFilesTest, SaveOfAnUntitledDrawingAsksItsName)
{
  Modify();
  Ui.QueueFileName(Path(QStringLiteral("plan")));
  D->ExecuteCommand(cmSave);
  ASSERT_EQ(Ui.Calls().size(), 1u);
  EXPECT_EQ(Ui.Calls()[0].Kind, TScriptedUi::ckSaveFile);
  EXPECT_EQ(Ui.Calls()[0].Caption, QStringLiteral("Save Vectrune Drawing"));
  EXPECT_EQ(Ui.Calls()[0].Text, QStringLiteral("Vectrune Drawings|*.vrd"));
  // The dialog proposes the untitled name, and the typed "plan" comes back below with .vrd added.
  EXPECT_EQ(Ui.Calls()[0].InitialValue, QStringLiteral("Drawing1"));
  EXPECT_EQ(D->FileName, Path(QStringLiteral("plan.vrd")));
  EXPECT_FALSE(D->IsUntitled());
  EXPECT_TRUE(QFile::exists(D->FileName));
  EXPECT_EQ(D->UpdateFlag(), 0);
  EXPECT_EQ(NameChanges, 1);
  // A titled drawing is written without a dialog.
  Modify();
  Ui.ClearCalls();
  // The line added by Modify must reach the file, so its bytes have to differ from these after the
  // second save.
  const QByteArray before = Contents(D->FileName);
  D->ExecuteCommand(cmSave);
  EXPECT_TRUE(Ui.Calls().empty());
  EXPECT_NE(Contents(D->FileName), before);
  EXPECT_EQ(D->UpdateFlag(), 0);
}

TEST_F(TVectruneFilesTest, SaveAsOntoAnExistingFile)
{
  const QString existing = WriteDrawing(QStringLiteral("old.vrd"));
  const QByteArray old = Contents(existing);
  Modify();
  // No: nothing is written and the drawing stays modified and untitled.
  Ui.QueueFileName(existing);
  // The overwrite question comes after the dialog has returned a name; this is the answer to it.
  Ui.QueueAnswer(uaNo);
  D->ExecuteCommand(cmSaveAs);
  // The question shows the bare file name, without the directory.
  EXPECT_EQ(Texts().last(), QStringLiteral("old.vrd already exists.Do you want to overwrite the file?"));
  EXPECT_EQ(Contents(existing), old);
  EXPECT_EQ(D->UpdateFlag(), 1);
  EXPECT_EQ(D->FileName, QStringLiteral("Drawing1"));
  // A refused overwrite must not announce a new name either.
  EXPECT_EQ(NameChanges, 0);
  // Yes: written.
  Ui.QueueFileName(existing);
  Ui.QueueAnswer(uaYes);
  D->ExecuteCommand(cmSaveAs);
  EXPECT_NE(Contents(existing), old);
  EXPECT_EQ(D->FileName, existing);
  EXPECT_EQ(D->UpdateFlag(), 0);
  // A cancelled dialog changes nothing.
  Modify();
  // Nothing is queued for this dialog, which counts as cancelling it.
  D->ExecuteCommand(cmSaveAs);
  EXPECT_EQ(D->FileName, existing);
  EXPECT_EQ(D->UpdateFlag(), 1);
}

TEST_F(TVectruneFilesTest, SaveChangesYesOnAnUntitledDrawingAsksBeforeOverwriting)
{
  const QString existing = WriteDrawing(QStringLiteral("taken.vrd"));
  const QByteArray old = Contents(existing);
  Modify();
  Ui.QueueAnswer(uaYes);
  Ui.QueueFileName(existing);
  // Third in a chain: yes to saving, a name that is taken, no to overwriting. The refusal counts
  // as a save that did not happen, so NewDrawing returns false and the drawing stays.
  Ui.QueueAnswer(uaNo);
  EXPECT_FALSE(D->NewDrawing());
  EXPECT_EQ(Contents(existing), old);
  EXPECT_EQ(D->FigureCount(), 1);
  EXPECT_EQ(D->FileName, QStringLiteral("Drawing1"));
}

TEST_F(TVectruneFilesTest, OpenReadsTheChosenDrawing)
{
  // 42 instead of the default 10, so the point checked below can come from nowhere but this file.
  const QString file = WriteDrawing(QStringLiteral("open.vrd"), 42);
  Ui.QueueFileName(file);
  D->ExecuteCommand(cmOpen);
  // One call, the open dialog: D is unmodified, so no question about changes comes first.
  ASSERT_EQ(Ui.Calls().size(), 1u);
  EXPECT_EQ(Ui.Calls()[0].Kind, TScriptedUi::ckOpenFile);
  EXPECT_EQ(Ui.Calls()[0].Caption, QStringLiteral("Open Vectrune Drawing"));
  ASSERT_EQ(D->FigureCount(), 1);
  EXPECT_DOUBLE_EQ(D->GetFigure(0)->GetPoint(2).X, 42);
  EXPECT_EQ(D->FileName, file);
  EXPECT_EQ(D->UpdateFlag(), 0);
  EXPECT_EQ(NameChanges, 1);
  // Cancelled: nothing changes.
  D->ExecuteCommand(cmOpen);
  EXPECT_EQ(D->FileName, file);
  EXPECT_EQ(D->FigureCount(), 1);
}

TEST_F(TVectruneFilesTest, OpenOfAFileThatCannotBeReadKeepsTheDrawing)
{
  QFile bad(Path(QStringLiteral("bad.vrd")));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a drawing at all");
  bad.close();
  QFile cut(Path(QStringLiteral("cut.vrd")));
  ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
  // The first 20 bytes of a real drawing: it starts out right and then breaks off, unlike the file
  // above, which is wrong from the start.
  cut.write(Contents(WriteDrawing(QStringLiteral("whole.vrd"))).left(20));
  cut.close();

  Modify();
  // Four known bytes in the custom stream reveal a failed open that had already replaced or
  // dropped this part of the drawing.
  auto stream = std::make_unique<TMemoryStream>();
  stream->WriteBuffer("host", 4);
  D->SetCustomStream(std::move(stream));
  const TDrawingSnapshot before = Snapshot(*D);
  for (const QString& file : {bad.fileName(), cut.fileName(), Path(QStringLiteral("missing.vrd"))}) {
    SCOPED_TRACE(file.toStdString());
    // The drawing is modified, so Open first asks about the changes; No lets it go on to the
    // dialog.
    Ui.QueueAnswer(uaNo);
    Ui.QueueFileName(file);
    // Throwing is allowed but not demanded. Whichever way a file is refused, the checks after the
    // catch must hold.
    try {
      D->ExecuteCommand(cmOpen);
    } catch (const EStreamError&) {
      // The file layer's error goes to the host; the drawing is unchanged.
    }
    EXPECT_EQ(Snapshot(*D), before);
    EXPECT_EQ(D->FileName, QStringLiteral("Drawing1"));
    EXPECT_EQ(D->UpdateFlag(), 1);
    // Stops here on a null stream, which the next line would dereference.
    ASSERT_NE(D->CustomStream(), nullptr);
    EXPECT_EQ(D->CustomStream()->Bytes(), QByteArray("host"));
  }
}

TEST_F(TVectruneFilesTest, ExitAsksItsOwnQuestionAndEndsThroughTheHost)
{
  int32_t ended = 0;
  // Ending is left to the host: the component just calls this handler, so the test can count the
  // calls and carry on.
  D->OnTerminate = [&ended](TObject*) { ++ended; };
  Modify();
  Ui.QueueAnswer(uaCancel);
  EXPECT_FALSE(D->ExitApplication());
  EXPECT_EQ(ended, 0);
  // Worded apart from the question of New: this one ends with "before exit?".
  EXPECT_EQ(Texts().last(), QStringLiteral("Do you want to save the changes to Drawing1 before exit?"));
  Ui.QueueAnswer(uaNo);
  D->ExecuteCommand(cmExit);
  EXPECT_EQ(ended, 1);
}

TEST_F(TVectruneFilesTest, ImportInsertsADrawingFileAsOneGroup)
{
  const QString file = WriteDrawing(QStringLiteral("part.vrd"));
  AddTestLine(0, 0, 1, 1);
  Ui.QueueFileName(file);
  D->ExecuteCommand(cmImport);
  ASSERT_EQ(Ui.Calls().size(), 1u);
  EXPECT_EQ(Ui.Calls()[0].Text, TVectrune::ImportFilter());
  ASSERT_EQ(D->FigureCount(), 2);
  // The imported line comes in wrapped in a group, placed after the line that was already there.
  EXPECT_EQ(D->GetFigure(1)->ClassName(), QStringLiteral("TFigureGrp"));
  EXPECT_EQ(D->FileName, QStringLiteral("Drawing1"));
  // One undo removes the whole import and leaves the line added before it.
  D->ExecuteCommand(cmUndo);
  EXPECT_EQ(D->FigureCount(), 1);
}

TEST_F(TVectruneFilesTest, ImportOfTheSecondFilterReadsADxfFileOntoANewLayer)
{
  QFile dxf(Path(QStringLiteral("plan.dxf")));
  ASSERT_TRUE(dxf.open(QIODevice::WriteOnly));
  // DXF alternates a group code line with a value line. The codes 10, 20, 11 and 21 give a line
  // from (1, 2) to (30, 40); a point at (5, 5) follows, and both lie on layer DUVAR.
  dxf.write("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nDUVAR\n10\n1\n20\n2\n11\n30\n21\n40\n"
            "0\nPOINT\n8\nDUVAR\n10\n5\n20\n5\n0\nENDSEC\n0\nEOF\n");
  dxf.close();
  const int32_t layers = D->LayerCount();
  const int32_t before = D->FigureCount();
  Ui.QueueFileName(dxf.fileName());
  // The second filter picks the DXF reader; further down the same file under filter 1 is read as a
  // drawing and refused, so the filter decides and not the extension.
  Ui.QueueFilterIndex(2);
  D->ExecuteCommand(cmImport);
  ASSERT_EQ(Ui.Calls().size(), 1u);
  EXPECT_EQ(Ui.Calls()[0].Kind, TScriptedUi::ckOpenFile);
  // One new layer for every DXF layer; the point is not converted.
  ASSERT_EQ(D->LayerCount(), layers + 1);
  // Layers count from zero, so the old count is the index of the new last layer.
  EXPECT_EQ(D->GetLayer(layers)->Name, QStringLiteral("DXFLayer"));
  ASSERT_EQ(D->FigureCount(), before + 1);
  auto* g = dynamic_cast<TFigureGrp*>(D->GetFigure(before));
  ASSERT_NE(g, nullptr);
  // One member for two entities in the file: the line was converted and the point left out.
  EXPECT_EQ(g->MemberCount(), 1);
  EXPECT_EQ(Ui.Pending(), 0u);

  // The same file chosen under the drawing filter is not a drawing: nothing more comes in.
  const int32_t figures = D->FigureCount();
  Ui.ClearCalls();
  Ui.QueueFileName(dxf.fileName());
  Ui.QueueFilterIndex(1);
  D->ExecuteCommand(cmImport);
  EXPECT_EQ(D->FigureCount(), figures);
  EXPECT_EQ(D->LayerCount(), layers + 1);
}

TEST_F(TVectruneFilesTest, DroppedFiles)
{
  const QString drawing = WriteDrawing(QStringLiteral("dropped.vrd"), 33);
  // Manual: every name goes to the handler with the world point.
  QString list;
  double x = -1, y = -1;
  D->AcceptFiles = dfsManual;
  D->OnDropFiles = [&](TObject*, const QString& Files, double X, double Y) {
    list = Files;
    x = X;
    y = Y;
  };
  D->DropFiles({QStringLiteral("/a.vrd"), QStringLiteral("/b.txt"), QStringLiteral("/c.vrb")}, TPoint{0, 0});
  // Names are joined with line breaks in the order of the drop, whatever their extension.
  EXPECT_EQ(list, QStringLiteral("/a.vrd\n/b.txt\n/c.vrb"));
  double wx = 0, wy = 0, wz = 0;
  // Converts in place: the zeros passed in are the dropped pixel (0, 0), and the world point
  // replaces them.
  D->GetDrawEngine()->DeviceToWorld(wx, wy, wz);
  EXPECT_DOUBLE_EQ(x, wx);
  EXPECT_DOUBLE_EQ(y, wy);

  // Otherwise only the first file counts: another kind of file is ignored ...
  D->AcceptFiles = dfsAutomatic;
  list.clear();
  // The drawing in second place must not be opened in place of the text file, and the still empty
  // list shows that the handler is not called in this mode.
  D->DropFiles({Path(QStringLiteral("notes.TXT")), drawing}, TPoint{0, 0});
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(D->FigureCount(), 0);
  // ... and a drawing file is opened.
  D->DropFiles({drawing}, TPoint{0, 0});
  ASSERT_EQ(D->FigureCount(), 1);
  EXPECT_EQ(D->FileName, drawing);
  EXPECT_EQ(D->UpdateFlag(), 0);
}

TEST_F(TVectruneFilesTest, ADroppedBlockIsInsertedAtTheDropPointAsOneStep)
{
  AddTestLine(0, 0, 4, 2);
  D->SelectLayerFigures(0);
  const QString block = Path(QStringLiteral("valve.vrb"));
  D->SaveSelectionAsBlock(block);
  D->ClearLayer(0, false);
  // Leaves the drop as the one thing that the undo at the end can take back.
  D->ClearUndo();
  const TPoint pixel{200, 150};
  double wx = pixel.X, wy = pixel.Y, wz = 0;
  // The same conversion the drop should make, done beforehand with the view that is in force at
  // the drop.
  D->GetDrawEngine()->DeviceToWorld(wx, wy, wz);
  D->DropFiles({block}, pixel);
  ASSERT_EQ(D->FigureCount(), 1);
  auto* inserted = dynamic_cast<TBlock*>(D->GetFigure(0));
  ASSERT_NE(inserted, nullptr);
  double maxX = 0, maxY = 0, minX = 0, minY = 0;
  // The maxima come before the minima in this call; swapped names would still give the same centre
  // below.
  inserted->GetBounds(maxX, maxY, minX, minY);
  // The middle of the block lands on the drop point, not a corner or the origin of the line it was
  // made from.
  EXPECT_NEAR((minX + maxX) / 2, wx, 1e-6);
  EXPECT_NEAR((minY + maxY) / 2, wy, 1e-6);
  D->ExecuteCommand(cmUndo);
  EXPECT_EQ(D->FigureCount(), 0);
}

TEST_F(TVectruneFilesTest, OnlyLocalFilesOfADropCount)
{
  QMimeData data;
  // The local file stands between two remote ones, so taking the first or the last address would
  // fail.
  data.setUrls({QUrl(QStringLiteral("https://example.com/a.vrd")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.vrb")),
                QUrl(QStringLiteral("ftp://host/c.vrd"))});
  EXPECT_EQ(TVectrune::LocalFilesOf(&data), QStringList{QStringLiteral("/tmp/b.vrb")});
  EXPECT_TRUE(TVectrune::LocalFilesOf(nullptr).isEmpty());
}

TEST_F(TVectruneFilesTest, OpenDialogShowsTheSavedDrawingsPreview)
{
  TVectrune other;
  other.SetAutoRepaint(false);
  // Has to be set before SaveToFile, since the preview the dialog shows is read from the file
  // written there.
  other.SaveWithPreview = true;
  other.AddLine(0, 1, 0, 0, 100, 100, psSolid, clBlack, rsNone, false);
  const QString file = Path(QStringLiteral("preview.vrd"));
  other.SaveToFile(file);
  TVROpenDialog dialog;
  dialog.PreviewButton()->setChecked(true);
  dialog.ShowPreview(file);
  ASSERT_FALSE(dialog.PreviewImage().isNull());
  // Upper limits for the picture; its exact size is left open.
  EXPECT_LE(dialog.PreviewImage().width(), 85);
  EXPECT_LE(dialog.PreviewImage().height(), 100);
}

TEST_F(TVectruneFilesTest, PrintTurnsThePaperAsThePageAndPrintsOnOK)
{
  struct Case {
    const char* name;
    TPageOrient orient;
    TUiAnswer answer;
    // Expected even in the cancelled case: the paper is turned before the dialog opens, and
    // cancelling does not turn it back.
    bool landscape;
    size_t jobs;
  } cases[] = {
      {"portrait page, OK", poPortrait, uaOK, false, 1},
      {"landscape page, OK", poLandscape, uaOK, true, 1},
      {"landscape page, cancelled", poLandscape, uaCancel, true, 0},
  };
  AddTestLine(10, 10, 50, 50);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new upright printer, 210 by 297, for each case, so a landscape setting or a job from the
    // case before cannot carry over.
    TFakePrinter printer(210, 297, 50, 0, 0, QStringLiteral("Office"));
    TScopedPrinter use(printer);
    // The page is made square, so its sides give no hint and the orientation set below has to
    // decide.
    D->SetWorkWidth(200);
    D->SetWorkHeight(200);
    D->SetPageOrient(c.orient);
    Ui.ClearCalls();
    Ui.QueueAnswer(c.answer);
    D->ExecuteCommand(cmPrint);
    ASSERT_EQ(Ui.Calls().size(), 1u);
    EXPECT_EQ(Ui.Calls()[0].Kind, TScriptedUi::ckPrintDialog);
    // The scripted call carries the name of the selected printer as its caption.
    EXPECT_EQ(Ui.Calls()[0].Caption, QStringLiteral("Office"));
    EXPECT_EQ(printer.Landscape(), c.landscape);
    EXPECT_EQ(printer.PhysicalWidth() > printer.PhysicalHeight(), c.landscape);
    ASSERT_EQ(printer.Jobs().size(), c.jobs);
    if (c.jobs > 0) {
      EXPECT_EQ(printer.Jobs()[0].Title, D->FileName);
    }
  }
}

TEST_F(TVectruneFilesTest, ExportWritesTheKindOfTheChosenFilter)
{
  struct Case {
    const char* typed;
    int32_t filter;
    const char* written;  // nullptr: nothing
    QByteArray head;
  } cases[] = {
      {"a.WMF", 1, "a.WMF", QByteArray::fromHex("d7cdc69a")},  // placeable Windows metafile
      {"a.WMF", 2, "a.WMF.bmp", QByteArray("BM")},
      {"plan", 3, "plan.dxf", QByteArray("  0\r\nSECTION\r\n")},
      {"b.Dxf", 3, "b.Dxf", QByteArray("  0\r\nSECTION\r\n")},
      {"c.bmp", 1, "c.bmp.wmf", QByteArray::fromHex("d7cdc69a")},
      {"", 2, nullptr, QByteArray()},  // cancelled
  };
  AddTestLine(10, 10, 50, 50);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Ui.ClearCalls();
    Ui.QueueFileName(*c.typed ? Path(QString::fromLatin1(c.typed)) : QString());
    Ui.QueueFilterIndex(c.filter);
    D->ExecuteCommand(cmExport);
    ASSERT_EQ(Ui.Calls().size(), 1u);
    EXPECT_EQ(Ui.Calls()[0].Text, TVectrune::ExportFilter());
    if (!c.written) {
      // Holds because each earlier case removed its file again at the end of the loop.
      EXPECT_TRUE(Dir.entryList(QDir::Files).isEmpty());
      continue;
    }
    EXPECT_TRUE(Contents(Path(QString::fromLatin1(c.written))).startsWith(c.head));
    Dir.remove(QString::fromLatin1(c.written));
  }
  // The loop deletes just the expected names, so an extra file written under another one would
  // still be here.
  EXPECT_TRUE(Dir.entryList(QDir::Files).isEmpty()) << "no file under another name";
}

TEST_F(TVectruneFilesTest, PreviewRunsTheSetupAndPrintCommands)
{
  TFakePrinter printer(210, 297, 50, 0, 0, QStringLiteral("Office"));
  TScopedPrinter use(printer);
  AddTestLine(10, 10, 50, 50);
  // The preview command shows the window modally with the drawing in it.
  TfrmPrv* form = D->PreviewForm();
  bool shown = false;
  // Has to be set up before the command, which does not return while the modal window is open. The
  // timer fires in the window's own event loop, notes that it is visible and closes it.
  QTimer::singleShot(0, form, [&] {
    shown = form->isVisible();
    form->reject();
  });
  D->ExecuteCommand(cmPrintPreview);
  EXPECT_TRUE(shown);
  EXPECT_EQ(form->prnLabel->text(), QStringLiteral("Selected Printer: Office"));

  // Setup: the dialog changes the printer and the window shows the new one;
  // a cancelled setup keeps it.
  Ui.QueueAnswer(uaOK);
  Ui.QueuePrinterSetup([](TPrinter& P) {
    // The cast holds because the printer in use for this test is the TFakePrinter above.
    static_cast<TFakePrinter&>(P).SetName(QStringLiteral("Plotter"));
    P.SetLandscape(true);
  });
  // Still upright at this point, so the reversed comparison after the click proves that the window
  // took over the new paper.
  ASSERT_LT(form->PrinterInfo().PaperWidth, form->PrinterInfo().PaperHeight);
  form->BitBtn2->click();
  EXPECT_EQ(form->prnLabel->text(), QStringLiteral("Selected Printer: Plotter"));
  EXPECT_GT(form->PrinterInfo().PaperWidth, form->PrinterInfo().PaperHeight);
  // No setup function is queued with the cancel, and the count below shows that the dialog was
  // opened a second time all the same.
  Ui.QueueAnswer(uaCancel);
  form->BitBtn2->click();
  ASSERT_EQ(Ui.Calls().size(), 2u);
  EXPECT_EQ(Ui.Calls()[1].Kind, TScriptedUi::ckPrinterSetup);
  EXPECT_EQ(Ui.Pending(), 0u);

  // Print: the print dialog, then one job.
  Ui.QueueAnswer(uaOK);
  form->BitBtn3->click();
  EXPECT_EQ(Ui.Calls().back().Kind, TScriptedUi::ckPrintDialog);
  // Exactly one job: neither the preview nor the two setup dialogs may have printed anything.
  EXPECT_EQ(printer.Jobs().size(), 1u);
}
