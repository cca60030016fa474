// The document window: its drawing and engine, the forwarded events, the
// view's events as document events, the storey tabs, the caption, autosave
// and closing.

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QString>
#include <QTest>
#include <climits>
#include <memory>
#include <optional>
#include <vector>

#include "TestEnv.h"
#include "app/AppGuard.h"
#include "app/TCoolTabSet.h"
#include "app/TfrmDocument.h"
#include "cad/control/TVectrune.h"
#include "model/devices/TOXDrawEngine.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "project/BeforeChangeHook.h"
#include "project/OXException.h"
#include "project/OxClock.h"
#include "project/OxUtils.h"
#include "project/TKatInfo.h"
#include "project/TOxProje.h"
#include "project/TOxProjeView.h"

namespace {
// Holds the "SaveInterval" and "AutoSave" settings. The fixture deletes the key before and after a
// test, so one test's values do not reach the next.
const QString AutoSaveKey = QStringLiteral("\\SOFTWARE\\Brevanstoke\\Ornavex");

/// A property editor that counts its panel updates; it may fail on demand.
class TRecordingShell : public IViewShell {
public:
  bool HasPropertyEditor() override { return true; }
  void UpdatePanel(int32_t) override
  {
    // Counted before the throw, so a failing update shows in the count too.
    ++Updates;
    if (Fail)
      throw OXException(QStringLiteral("panel failed"));
  }
  int Updates = 0;
  bool Fail = false;
};

/// A host that records what the window tells it.
class TTestHost : public IDocumentHost {
public:
  TfrmDocument* ActiveDoc() const override { return Active; }
  void SetActiveDocument(TfrmDocument* Doc, TOxProjeView* View, TVectrune* Cad) override
  {
    Active = Doc;
    ActiveView = View;
    ActiveCad = Cad;
  }
  void UpdateToolbarState() override { ++ToolbarUpdates; }
  void DocumentGone(TfrmDocument* Doc) override
  {
    // Stored as an address for comparison; the document is being destroyed while this runs.
    Gone.push_back(Doc);
    // The view and the drawing are still there when the host is told.
    ViewAtGone = Doc->View();
    CadAtGone = Doc->Drawing();
    UpdatesAtGone = Shell.Updates;
    // Drops the active pointers while they still point at living objects, so nothing dangling is
    // left in the host once the document has gone.
    if (Active == Doc)
      SetActiveDocument(nullptr, nullptr, nullptr);
  }
  // Null unless a test sets WithShell, so by default the windows run without a property editor.
  IViewShell* ViewShell() override { return WithShell ? &Shell : nullptr; }
  bool ShowProOnNew() const override { return ProOnNew; }
  bool ProjectDialog(TOxProje* Proje) override
  {
    DialogFor.push_back(Proje);
    return true;
  }
  void HideInfoCentre() override { ++InfoHidden; }

  TfrmDocument* Active = nullptr;
  TOxProjeView* ActiveView = nullptr;
  TVectrune* ActiveCad = nullptr;
  int ToolbarUpdates = 0;
  std::vector<TfrmDocument*> Gone;
  TOxProjeView* ViewAtGone = nullptr;
  TVectrune* CadAtGone = nullptr;
  // -1 cannot be a real update count, so it marks a host that has not been told of an end.
  int UpdatesAtGone = -1;
  bool WithShell = false;
  TRecordingShell Shell;
  bool ProOnNew = false;
  std::vector<TOxProje*> DialogFor;
  int InfoHidden = 0;
};

// One event as the window raised it. Text is empty as an optional when the window passed a null
// pointer, which keeps "no text" apart from "an empty text".
struct TRaised {
  uint32_t Event;
  std::optional<QString> Text;
};

class DocumentWindowTest : public ::testing::Test {
protected:
  // Starts without stored settings, backup files or a hook. The clock is fixed at 12:30, which is
  // where the "-1230" in the expected backup names comes from.
  void SetUp() override
  {
    Settings::DeleteKey(AutoSaveKey);
    Settings::DeleteKey(TOxProjeView::SavedDocsKey);
    QDir(TestEnv::DocumentsDir() + QStringLiteral("/Projelerim")).removeRecursively();
    OxClock::SetTime([] { return QTime(12, 30); });
    BeforeChangeHook::Reset();
  }
  void TearDown() override
  {
    // The document goes first, while the event list, the host and the scripted dialogs still
    // exist. Raised is declared after Doc, so leaving this to member destruction would destroy the
    // list before a document whose callback writes to it.
    Doc.reset();
    OxClock::Reset();
    BeforeChangeHook::Reset();
    Settings::DeleteKey(AutoSaveKey);
    Settings::DeleteKey(TOxProjeView::SavedDocsKey);
  }
  // Creates the document under test and replaces the one before. The new window is constructed
  // before the assignment destroys the old one, so the host may hear of the old one's end at that
  // point. Clearing Raised afterwards leaves a test with just the events it causes itself.
  TfrmDocument& Make()
  {
    Doc = std::make_unique<TfrmDocument>(&Host, [this](TfrmDocument*, uint32_t Event, const QString* Text) {
      Raised.push_back({Event, Text ? std::optional<QString>(*Text) : std::nullopt});
    });
    Raised.clear();
    return *Doc;
  }
  // Goes through the view at each call instead of keeping a pointer, so it names the project the
  // view holds at that moment.
  TOxProje& P() { return *Doc->View()->Proje; }
  std::vector<uint32_t> Numbers() const
  {
    std::vector<uint32_t> out;
    for (const TRaised& r : Raised)
      out.push_back(r.Event);
    return out;
  }
  /// The error dialogs shown so far.
  int ErrorDialogs() const
  {
    int n = 0;
    // Adds 1 for a message dialog with the error caption and 0 otherwise. The count runs over the
    // whole test, so expectations rise from step to step.
    for (const auto& c : Ui.Calls())
      n += c.Kind == TScriptedUi::ckMessageDialog && c.Caption == QStringLiteral("Hata Mesajı");
    return n;
  }
  static QString Backup() { return TestEnv::DocumentsDir() + QStringLiteral("/Projelerim/Yedek/"); }
  // Sorted by name, so the list can be compared with a fixed one.
  static QStringList BackupFiles() { return QDir(Backup()).entryList(QDir::Files, QDir::Name); }
  /// The last status text the window passed on.
  QString LastStatus() const
  {
    // Searches from the newest event backwards and passes over status events that carried no text;
    // without a match the result is a null string.
    for (auto it = Raised.rbegin(); it != Raised.rend(); ++it)
      if (it->Event == deStatusText && it->Text)
        return *it->Text;
    return {};
  }

  TTestHost Host;
  TScriptedUi Ui;
  TScopedUi ScopedUi{Ui};
  std::unique_ptr<TfrmDocument> Doc;
  std::vector<TRaised> Raised;
};

// A failed ASSERT returns from this helper alone, and the calling test goes on. The bytes are on
// disk when it returns, because QFile closes in its destructor.
void WriteFile(const QString& Path, const QByteArray& Bytes)
{
  QFile f(Path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(Bytes);
}

QByteArray ReadFile(const QString& Path)
{
  QFile f(Path);
  // The marker keeps a file that cannot be opened apart from an empty one.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
}  // namespace

TEST_F(DocumentWindowTest, TheDrawingKeepsTheProductEngineAndTheHostHearsOfTheEndFirst)
{
  Host.WithShell = true;
  TfrmDocument& doc = Make();
  TVectrune* cad = doc.Drawing();
  EXPECT_NE(dynamic_cast<TOXDrawEngine*>(cad->GetDrawEngine()), nullptr);
  // Creating the engine anew must give the product's kind again, not a general one, so the type is
  // checked before and after.
  cad->CreateEngine();
  EXPECT_NE(dynamic_cast<TOXDrawEngine*>(cad->GetDrawEngine()), nullptr);

  doc.Activate();
  EXPECT_EQ(Host.Active, &doc);
  EXPECT_EQ(Host.ActiveView, doc.View());
  EXPECT_EQ(Host.ActiveCad, cad);
  EXPECT_EQ(Host.ToolbarUpdates, 1);
  // The order is part of the contract: activated, then the follow-up event, then a status event
  // with a null text pointer.
  ASSERT_EQ(Numbers(), (std::vector<uint32_t>{deActivated, deActivatedAfter, deStatusText}));
  EXPECT_FALSE(Raised.back().Text.has_value());
  // Activating the active document again does nothing.
  doc.Activate();
  EXPECT_EQ(Raised.size(), 3u);

  // A selection on the drawing: its clearing while the view goes must reach no one.
  doc.show();
  for (int32_t i = 0; i < cad->FigureCount(); ++i)
    cad->SelectFigure(cad->GetFigure(i));
  // Kept for comparing addresses alone; it must not be dereferenced after the reset.
  TfrmDocument* raw = Doc.get();
  Doc.reset();
  ASSERT_EQ(Host.Gone.size(), 1u);
  EXPECT_EQ(Host.Gone[0], raw);
  EXPECT_NE(Host.ViewAtGone, nullptr);
  EXPECT_EQ(Host.CadAtGone, cad);
  EXPECT_EQ(Host.Active, nullptr);
  // The count was taken when the host was told, so equality proves that destroying the selected
  // figures, the view and the drawing updated no panel afterwards.
  EXPECT_EQ(Host.Shell.Updates, Host.UpdatesAtGone);
}

// Calls the drawing's event handlers directly, as the drawing would, and checks first what arrives
// at the view and then how exceptions from it are shown.
TEST_F(DocumentWindowTest, DrawingEventsReachTheViewAndItsFailuresShowOneDialogEach)
{
  Host.WithShell = true;
  TfrmDocument& doc = Make();
  TVectrune& cad = *doc.Drawing();

  // The selection reaches the view (which asks the editor's 55 panels)
  // only while the window is visible.
  int before = Host.Shell.Updates;
  cad.OnSelectionChange(&cad);
  EXPECT_EQ(Host.Shell.Updates, before);
  doc.show();
  // Read again after show(), since showing the window may update panels itself; the 55 must come
  // from the one call below.
  before = Host.Shell.Updates;
  cad.OnSelectionChange(&cad);
  EXPECT_EQ(Host.Shell.Updates, before + 55);

  int hooked = 0;
  BeforeChangeHook::Set([&hooked] { ++hooked; });
  // The call must get as far as the global hook, exactly once, even with a null second argument.
  cad.OnBeforeModify(&cad, nullptr);
  EXPECT_EQ(hooked, 1);

  // Both offsets are passed by reference. Zero on return leaves the drawing nothing to move, so
  // the project is not shifted twice.
  double dx = 5, dy = 7;
  cad.OnBeforeMoveAll(&cad, dx, dy);
  EXPECT_EQ(dx, 0);  // the view moved the project itself
  EXPECT_EQ(dy, 0);

  // The arrows pan the detail view instead of moving the selection.
  const TDoublePoint origin = cad.DetailOrigin();
  bool canMove = true;
  cad.OnMoveByArrows(&cad, 2, -3, canMove);
  EXPECT_FALSE(canMove);
  EXPECT_EQ(cad.DetailOrigin().X, origin.X + 2);
  EXPECT_EQ(cad.DetailOrigin().Y, origin.Y - 3);

  // Page Up zooms in through the view's key handling and is consumed.
  const int32_t zoom = cad.ZoomScale();
  bool canHandle = true;
  cad.OnKeyStroke(&cad, 0x21, 0, canHandle);
  EXPECT_FALSE(canHandle);
  EXPECT_EQ(cad.ZoomScale(), zoom + 5);

  cad.SelectTool(0);
  // The list has been filling since Make(), so a single entry also proves that the selection,
  // move, pan and zoom steps above raised no document event.
  EXPECT_EQ(Numbers(), std::vector<uint32_t>{deToolChanged});

  // A failing handler shows one dialog per event; the project stays.
  Host.Shell.Fail = true;
  // The panel throws although 55 are asked for, and still one dialog appears: the exception is
  // caught around the whole event, not per panel.
  cad.OnSelectionChange(&cad);
  EXPECT_EQ(ErrorDialogs(), 1);
  // Not an OXException on purpose: standard exceptions must be caught as well and shown with their
  // what() text.
  BeforeChangeHook::Set([] { throw std::runtime_error("snapshot failed"); });
  cad.OnBeforeModify(&cad, nullptr);
  EXPECT_EQ(ErrorDialogs(), 2);
  EXPECT_EQ(Ui.Calls().back().Text, QStringLiteral("snapshot failed"));

  // A failing paint shows once, after the paint, however often it failed.
  cad.OnSurfacePaint = [](TObject*) { throw OXException(QStringLiteral("paint failed")); };
  cad.PaintNow();
  cad.PaintNow();
  // Two failed paints and no dialog yet. It waits for the event loop, because a dialog opened
  // inside a paint could trigger painting again; both failures then share the one dialog that
  // processEvents brings.
  EXPECT_EQ(ErrorDialogs(), 2);
  QCoreApplication::processEvents();
  EXPECT_EQ(ErrorDialogs(), 3);
  EXPECT_EQ(Ui.Calls().back().Text, QStringLiteral("paint failed"));
}

// Fires the view's callbacks one by one and compares the complete list of document events that
// results, so a surplus event fails as well as a missing one.
TEST_F(DocumentWindowTest, TheViewsEventsBecomeDocumentEvents)
{
  TfrmDocument& doc = Make();
  TOxProjeView& view = *doc.View();
  const QString file = TestEnv::Root() + QStringLiteral("/saved.opt");
  // Makes the file exist on disk for the last row, where the project is given its name.
  WriteFile(file, "x");

  struct TCase {
    const char* Name;
    std::function<void()> Fire;
    std::vector<uint32_t> Expected;
  };
  // The order of the rows matters: the last one sets FileName, so the row for saving without a
  // file has to run before it.
  const std::vector<TCase> cases = {
      {"status text", [&] { view.ShowStatusText(QStringLiteral("abc")); }, {deStatusText}},
      // The view's rebuild selects the arrow tool on the drawing first.
      {"view mode", [&] { view.SetViewMode(1); }, {deToolChanged, deViewModeChanged}},
      {"open request", [&] { view.OnOpenRequest(); }, {deOpenRequest}},
      {"project changed", [&] { view.AttachProject(); }, {deToolChanged, deProjectChanged}},
      {"saved without a file", [&] { view.OnSaved(); }, {}},
      {"saved with its file",
       [&] {
         P().FileName = file;
         view.OnSaved();
       },
       {deSaved}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Raised.clear();
    c.Fire();
    EXPECT_EQ(Numbers(), c.Expected);
  }
  ASSERT_EQ(Raised.size(), 1u);
  // The document answers the view's tab query with false.
  EXPECT_FALSE(view.OnTabQuery());

  // A new project from the drawing: the information centre hides and, when
  // asked for, the project dialog runs, then event 15 and an empty status text.
  for (bool proOnNew : {false, true}) {
    SCOPED_TRACE(proOnNew);
    Host.ProOnNew = proOnNew;
    Host.DialogFor.clear();
    Host.InfoHidden = 0;
    Raised.clear();
    view.OnNewRequest();
    EXPECT_EQ(Host.InfoHidden, 1);
    // P() is evaluated after the request, so the dialog must have been given the project the view
    // ends up with, and exactly once.
    EXPECT_EQ(Host.DialogFor, proOnNew ? std::vector<TOxProje*>{&P()} : std::vector<TOxProje*>{});
    ASSERT_FALSE(Raised.empty());
    // Only the end of the list is checked; the events raised earlier, while the project is being
    // replaced, are left open.
    if (proOnNew) {
      ASSERT_GE(Raised.size(), 2u);
      EXPECT_EQ(Raised[Raised.size() - 2].Event, deActivatedAfter);
      EXPECT_EQ(Raised.back().Event, deStatusText);
      // An optional without a value does not equal QString(), so this asks for a text that is
      // present but empty, unlike activation, which passes none.
      EXPECT_EQ(Raised.back().Text, QString());
    } else {
      // Without the dialog the project change stays the last event, with no status text after it.
      EXPECT_EQ(Raised.back().Event, deProjectChanged);
    }
  }
}

TEST_F(DocumentWindowTest, TheCaptionNamesFileOwnerProjectAndRegion)
{
  TfrmDocument& doc = Make();
  struct TCase {
    const char* File;
    const char* Unvan;
    const char* ProjeAdi;
    const char* Expected;
  };
  // The file shows without its folder, or as "Yeni Proje" when there is none. The owner is cut to
  // two words with single blanks, so "  Ali   Veli  Deli " gives "Ali Veli". The slash and project
  // name appear only for a project name that is not blank, and region 0 asks for a choice. Blanks
  // in the expected texts count, the one at the end included.
  const TCase cases[] = {
      {"", "", "", "Yeni Proje []  [Bölge Seçiniz] "},
      {"/a/b/Ev.opt", "  Ali   Veli  Deli ", "Site A", "Ev.opt [Ali Veli/Site A]  [Bölge Seçiniz] "},
      {"/a/b/Ev.opt", "Ali", "   ", "Ev.opt [Ali]  [Bölge Seçiniz] "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Expected);
    P().FileName = QString::fromUtf8(c.File);
    P().Unvan = QString::fromUtf8(c.Unvan);
    P().ProjeAdi = QString::fromUtf8(c.ProjeAdi);
    P().RegionCode = 0;
    doc.RenewCaption();
    EXPECT_EQ(doc.windowTitle(), QString::fromUtf8(c.Expected));
  }
}

TEST_F(DocumentWindowTest, StoreyTabsFollowTheShownStoreysAndTheView)
{
  TfrmDocument& doc = Make();
  // The size and show() give the tabs real rectangles, which the simulated clicks below aim at.
  doc.resize(600, 400);
  doc.show();
  TOxProjeView& view = *doc.View();
  TCoolTabSet& tabs = *doc.KatTab();
  P().AddKat(kkBodrum, 250);
  P().AddKat(kkNormal, 280);
  P().UpdateKatElevations();
  view.KatListChanged();
  // Two storeys were added but three tabs are expected, because a new project already has one.
  ASSERT_EQ(tabs.TabCount(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(tabs.tabText(i), view.ShownKats[static_cast<size_t>(i)]->KatName().trimmed());
    // A tab carries its storey as an object besides the name, and both must match the view's list
    // at the same index.
    EXPECT_EQ(tabs.TabObject(i), view.ShownKats[static_cast<size_t>(i)]);
  }

  // A click switches the view's storey.
  QTest::mouseClick(&tabs, Qt::LeftButton, Qt::NoModifier, tabs.tabRect(2).center());
  EXPECT_EQ(tabs.TabIndex(), 2);
  EXPECT_EQ(view.ActiveKatTab, 2);
  // One click has to change three things together: the tab, the view's index and the project's
  // active storey.
  EXPECT_EQ(P().ActiveKat, view.ShownKats[2]);

  // Following the view moves the tab and runs no second switch of the view.
  view.ActiveKatTab = 0;
  doc.SyncKatTab();
  EXPECT_EQ(tabs.TabIndex(), 0);
  // Still storey 2, because only the view's index was written. If SyncKatTab had run a switch of
  // its own, this would be ShownKats[0].
  EXPECT_EQ(P().ActiveKat, view.ShownKats[2]);

  // A switch that fails is told once; the tab shows the view's storey.
  view.OnKatChanged = [] { throw OXException(QStringLiteral("no switch")); };
  QTest::mouseClick(&tabs, Qt::LeftButton, Qt::NoModifier, tabs.tabRect(1).center());
  EXPECT_EQ(ErrorDialogs(), 1);
  // Compared with the view and not with a fixed number: after a failure the two must agree,
  // wherever the view stopped.
  EXPECT_EQ(tabs.TabIndex(), view.ActiveKatTab);

  // No storey shown in the project: no tabs.
  for (TKatInfo* k : P().Kats)
    k->ShownInProject = 0;
  view.KatListChanged();
  EXPECT_EQ(tabs.TabCount(), 0);
  // With the last tab gone the index must be -1 and not keep a position that no longer exists.
  EXPECT_EQ(tabs.TabIndex(), -1);
}

// Seconds from the settings become milliseconds, held between 10 seconds and one day, with 30
// seconds when nothing is stored. So 120 gives 120000, 3 gives 10000, and 200000 exceeds 86400 and
// gives 86400000. INT_MAX times 1000 would overflow 32 bits, so the limit has to hold before a
// multiplication in int.
TEST_F(DocumentWindowTest, AutosaveIntervalFromTheSettings)
{
  struct TCase {
    const char* Name;
    std::optional<int32_t> Seconds;
    int Expected;
  };
  const TCase cases[] = {
      {"missing", std::nullopt, 30000},
      {"set", 120, 120000},
      {"too small", 3, 10000},
      {"zero", 0, 10000},
      {"negative", -5, 10000},
      {"above a day", 200000, 24 * 3600 * 1000},
      {"huge", INT_MAX, 24 * 3600 * 1000},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Settings::DeleteKey(AutoSaveKey);
    // The clock stands still, so the rows all produce the same file name. A copy left by the row
    // before would push this one to a numbered name.
    QDir(Backup()).removeRecursively();
    // Written before Make(), because the interval is checked right after construction, before a
    // tick.
    if (c.Seconds)
      Settings::WriteInteger(AutoSaveKey, QStringLiteral("SaveInterval"), *c.Seconds);
    TfrmDocument& doc = Make();
    EXPECT_EQ(doc.AutoSaveInterval(), c.Expected);
    EXPECT_TRUE(doc.AutoSaveActive());
    doc.AutoSaveTick();
    EXPECT_EQ(BackupFiles(), QStringList{QStringLiteral("Yeni Proje-1230.opt")});
    EXPECT_EQ(doc.AutoSaveInterval(), c.Expected);
    EXPECT_TRUE(doc.AutoSaveActive());
  }

  // "AutoSave" off: nothing is written and the interval stays as it was.
  SCOPED_TRACE("off");
  Settings::DeleteKey(AutoSaveKey);
  QDir(Backup()).removeRecursively();
  Settings::WriteInteger(AutoSaveKey, QStringLiteral("SaveInterval"), 120);
  TfrmDocument& doc = Make();
  // Changed after the window was made: a tick that took over the new value while autosave is off
  // would show 60000 instead of 120000.
  Settings::WriteInteger(AutoSaveKey, QStringLiteral("SaveInterval"), 60);
  Settings::WriteInteger(AutoSaveKey, QStringLiteral("AutoSave"), 0);
  doc.AutoSaveTick();
  EXPECT_TRUE(BackupFiles().isEmpty());
  EXPECT_EQ(doc.AutoSaveInterval(), 120000);
  // The timer keeps running with autosave off, so later ticks still come.
  EXPECT_TRUE(doc.AutoSaveActive());
}

// The copy's name is made from the project file's base name and the time, here "Ev-1230.opt". That
// name is occupied, so the copy gets "-2", and neither the occupying file nor the project's own
// file may change.
TEST_F(DocumentWindowTest, TheAutosaveCopyTakesAFreeNameAndTouchesNoOtherFile)
{
  TfrmDocument& doc = Make();
  const QString project = TestEnv::Root() + QStringLiteral("/Ev.opt");
  WriteFile(project, "the project's own bytes");
  // Called for its effect too: the folder must exist before the occupying file can be written into
  // it.
  ASSERT_FALSE(BackupFolder(true).isEmpty());
  const QString wouldBe = Backup() + QStringLiteral("Ev-1230.opt");
  WriteFile(wouldBe, "somebody else's file");
  P().FileName = project;

  doc.AutoSaveTick();
  const QString copy = Backup() + QStringLiteral("Ev-1230-2.opt");
  EXPECT_TRUE(QFileInfo(copy).size() > 0);
  EXPECT_EQ(ReadFile(project), QByteArray("the project's own bytes"));
  EXPECT_EQ(ReadFile(wouldBe), QByteArray("somebody else's file"));
  // The project must keep its own name; otherwise the user's next save would go to the backup
  // copy.
  EXPECT_EQ(P().FileName, project);
  EXPECT_TRUE(LastStatus().endsWith(QStringLiteral("otomatik kayıt yapıldı -> ") + copy)) << LastStatus().toStdString();
  EXPECT_TRUE(doc.AutoSaveActive());
}

TEST_F(DocumentWindowTest, AFolderThatTakesNoCopyIsToldAndTheTimerRunsOn)
{
  TfrmDocument& doc = Make();
  // "Yedek" is a file, so no backup folder can be made there.
  ASSERT_TRUE(QDir().mkpath(TestEnv::DocumentsDir() + QStringLiteral("/Projelerim")));
  WriteFile(TestEnv::DocumentsDir() + QStringLiteral("/Projelerim/Yedek"), "in the way");
  doc.AutoSaveTick();
  EXPECT_TRUE(LastStatus().contains(QStringLiteral("otomatik kayıt başarısız"))) << LastStatus().toStdString();
  EXPECT_EQ(ReadFile(TestEnv::DocumentsDir() + QStringLiteral("/Projelerim/Yedek")), QByteArray("in the way"));
  EXPECT_TRUE(doc.AutoSaveActive());
  // A failed autosave is told through the status text alone, without a dialog, and the file in the
  // way stays untouched.
  EXPECT_EQ(ErrorDialogs(), 0);
}

TEST_F(DocumentWindowTest, NoAutosaveInsideACommandOrAModalDialog)
{
  TfrmDocument& doc = Make();
  {
    // The command lasts until the closing brace, so the tick falls inside it and the checks after
    // it do not.
    TCommandScope command;
    doc.AutoSaveTick();
  }
  EXPECT_TRUE(BackupFiles().isEmpty());
  EXPECT_TRUE(doc.AutoSaveActive());
  {
    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    // Makes sure Qt really counts the dialog as modal; otherwise the tick would be testing the
    // ordinary case.
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    doc.AutoSaveTick();
  }
  EXPECT_TRUE(BackupFiles().isEmpty());
  EXPECT_TRUE(doc.AutoSaveActive());
  // The same window saves once command and dialog are over, which shows that the earlier ticks
  // were skipped and autosave was not switched off.
  doc.AutoSaveTick();
  EXPECT_EQ(BackupFiles().size(), 1);
}

// Closing an unchanged project asks nothing. For a changed one, Cancel keeps the window open and
// raises no event, while No closes it and raises deClosing.
TEST_F(DocumentWindowTest, ClosingAsksAboutUnsavedChanges)
{
  struct TCase {
    const char* Name;
    bool Modified;
    std::optional<TUiAnswer> Answer;
    bool Closes;
  };
  const TCase cases[] = {
      {"unchanged", false, std::nullopt, true},
      {"changed, Cancel", true, uaCancel, false},
      {"changed, No", true, uaNo, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TfrmDocument& doc = Make();
    doc.show();
    if (c.Modified)
      P().ProjeAdi = QStringLiteral("changed");
    // The answer has to be queued before close(), which asks while it runs. None pending
    // afterwards proves that the question was really put.
    if (c.Answer)
      Ui.QueueAnswer(*c.Answer);
    EXPECT_EQ(doc.close(), c.Closes);
    EXPECT_EQ(doc.isVisible(), !c.Closes);
    EXPECT_EQ(Numbers(), c.Closes ? std::vector<uint32_t>{deClosing} : std::vector<uint32_t>{});
    EXPECT_EQ(Ui.Pending(), 0u);
  }
}

TEST(CoolTabSetTest, SwitchesGoThroughTheBeforeChangeHandler)
{
  TCoolTabSet tabs;
  tabs.resize(300, 24);
  tabs.show();
  int changes = 0;
  bool allow = true;
  // Captures allow by reference, so the loop and the clicks below can switch between permitting
  // and refusing without setting a new handler.
  tabs.OnBeforeChange = [&](TCoolTabSet*, int32_t, bool& CanChange) { CanChange = allow; };
  tabs.OnChange = [&](TCoolTabSet*) { ++changes; };
  for (const char* t : {"A", "B", "C"})
    tabs.AddTab(QString::fromLatin1(t));
  // Adding tabs selects none of them, although a plain QTabBar would make the first one current.
  EXPECT_EQ(tabs.TabIndex(), -1);

  struct TCase {
    int32_t Set;
    bool Allow;
    int32_t Index;
    int Changes;
  };
  // The rows build on each other, and Changes is the running total. Setting 1 twice counts once.
  // With three tabs, 5 is out of range and becomes -1, a change; -7 becomes -1 as well, which is
  // no change any more. The refused switch to 0 leaves index 2 and total 3.
  const TCase cases[] = {{1, true, 1, 1}, {1, true, 1, 1}, {5, true, -1, 2}, {-7, true, -1, 2},
                         {2, true, 2, 3}, {0, false, 2, 3}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Set);
    allow = c.Allow;
    tabs.SetTabIndex(c.Set);
    EXPECT_EQ(tabs.TabIndex(), c.Index);
    EXPECT_EQ(changes, c.Changes);
  }
  // A click that the handler refuses leaves the tab selected before.
  allow = false;
  QTest::mouseClick(&tabs, Qt::LeftButton, Qt::NoModifier, tabs.tabRect(0).center());
  EXPECT_EQ(tabs.TabIndex(), 2);
  // TabIndex and Qt's own currentIndex are checked separately, because a click moves Qt's index
  // itself and a refusal has to bring it back.
  EXPECT_EQ(tabs.currentIndex(), 2);
  allow = true;
  QTest::mouseClick(&tabs, Qt::LeftButton, Qt::NoModifier, tabs.tabRect(0).center());
  EXPECT_EQ(tabs.TabIndex(), 0);
  EXPECT_EQ(tabs.currentIndex(), 0);
  // One more than the 3 after the table: the refused click did not count, the permitted one did.
  EXPECT_EQ(changes, 4);

  // The amount is taken from or added to each of the three bytes on its own, held between 0 and
  // 0xFF. Darker: 0x10 and 0x15 are below 0x18 and become 0, 0x20 becomes 0x08. Lighter: 0xF0
  // passes the top and becomes 0xFF, 0xE0 becomes 0xF8, 0x10 becomes 0x28. Nothing may carry into
  // the neighbouring byte.
  EXPECT_EQ(DarkerColor(0x101520, 0x18), 0x000008);
  EXPECT_EQ(LighterColor(0xF0E010, 0x18), 0xFFF828);
}
