// The component's keyboard shortcuts, its status texts with their GUI events
// 166-168, and the replay of every GUI event to a newly assigned handler.

#include <gtest/gtest.h>

#include <QApplication>

#include <functional>
#include <set>

#include "TVRDrawingTestSupport.h"
#include "cad/control/TSurfaceDragState.h"
#include "cad/control/VRCommandIds.h"
#include "cad/foundation/TEventEngine.h"
#include "platform/FormatSettings.h"

namespace {

/// Records the GUI commands the shortcuts run instead of running them.
class TKeyComponent : public TVectrune {
public:
  // Nothing reaches the base class, so a shortcut such as Ctrl+O leaves only its id behind and a
  // case can compare what the key ran.
  void ExecuteCommand(int32_t Id) override { Commands.push_back(Id); }
  std::vector<int32_t> Commands;
};

// Bits of the State argument of KeyCommand; they are combined with |, so Ctrl+Shift arrives as 3.
constexpr uint8_t kShift = 1;
constexpr uint8_t kCtrl = 2;

// Fixture that owns one component per test. Its members are public because the lambdas of
// ShortcutTable reach them through a TKeysTest&, which protected access would not allow from the
// derived test class.
class TKeysTest : public ::testing::Test {
public:
  // The table tests call this again for each row, on top of the call the framework makes. That
  // works because assigning K destroys the component of the earlier call.
  void SetUp() override
  {
    // The drag state is reached through static calls and outlives any component, so a drag left
    // armed by an earlier test has to be cleared here.
    TSurfaceDragState::Reset();
    // The expected status texts, such as 12,50, depend on these settings, so each test starts from
    // the defaults.
    FormatSettings::ResetToDefaults();
    K = std::make_unique<TKeyComponent>();
    K->resize(800, 600);
    K->SetAutoRepaint(false);
  }
  void TearDown() override
  {
    // The component goes first; the reset that follows then also clears whatever its destruction
    // may have left in the shared drag state.
    K.reset();
    TSurfaceDragState::Reset();
  }
  // Puts a line on layer 0. The component takes ownership, so the returned pointer is only for
  // looking and is valid as long as the figure exists.
  TLine* AddLine(double X1, double Y1, double X2, double Y2)
  {
    auto l = std::make_unique<TLine>(1, X1, Y1, X2, Y2, psSolid, clBlack, rsNone, K->GetLayer(0), 1, K.get());
    return static_cast<TLine*>(K->AddFigure(std::move(l)));
  }
  // Null after TearDown. The loops call TearDown themselves and the framework calls it once more,
  // which a null pointer tolerates.
  std::unique_ptr<TKeyComponent> K;
};

}  // namespace

// ============================================================================
// Key table
// ============================================================================

TEST_F(TKeysTest, ShortcutTable)
{
  // One row of the table: Prepare runs before the key, Check after it. Handled is the result
  // expected from KeyCommand and defaults to true, so only the rows for refused keys spell it out.
  struct TCase {
    const char* Name;
    uint16_t Key;
    uint8_t State;
    std::function<void(TKeysTest&)> Prepare;
    std::function<bool(TKeysTest&)> Check;
    bool Handled = true;
  };
  // Figure 0 is the first line the loop adds, from (10, 10) to (20, 10); the arrow rows read its
  // start point.
  auto line = [](TKeysTest& t) { return static_cast<TLine*>(t.K->GetFigure(0)); };
  // Both lines of a row lie on layer 0, so this selects the two of them.
  auto select = [](TKeysTest& t) { t.K->SelectLayerFigures(0); };
  auto nothing = [](TKeysTest&) {};
  // Compares the whole record with a single id, so a key that runs no command, a wrong one or two
  // of them fails.
  auto command = [](int32_t Id) {
    return [Id](TKeysTest& t) { return t.K->Commands == std::vector<int32_t>{Id}; };
  };
  // Keys 0x25 to 0x28 are left, up, right and down. From (10, 10) a plain arrow moves by 1 and one
  // with Ctrl by 20, hence X 30 and Y -10. The sign follows the zero corner: up gives Y 11 under
  // bottom zero but 9 under top zero, and right gives X 9 under right zero.
  const std::vector<TCase> cases = {
      {"Esc leaves the tool", 0x1B, 0, [](TKeysTest& t) { t.K->SelectTool(4, QStringLiteral("TLine")); },
       [](TKeysTest& t) { return t.K->ToolMode() == 0; }},
      {"left, bottom zero", 0x25, 0, select, [&](TKeysTest& t) { return line(t)->GetPoint(1).X == 9; }},
      {"right with Ctrl", 0x27, kCtrl, select, [&](TKeysTest& t) { return line(t)->GetPoint(1).X == 30; }},
      {"up, bottom zero", 0x26, 0, select, [&](TKeysTest& t) { return line(t)->GetPoint(1).Y == 11; }},
      {"up, top zero", 0x26, 0,
       [&](TKeysTest& t) {
         // Prepare runs after the loop has set bottom zero, so this value is the one in force when
         // the key arrives.
         t.K->SetVerticalZero(vzTop);
         select(t);
       },
       [&](TKeysTest& t) { return line(t)->GetPoint(1).Y == 9; }},
      {"down with Ctrl", 0x28, kCtrl, select, [&](TKeysTest& t) { return line(t)->GetPoint(1).Y == -10; }},
      {"right, right zero", 0x27, 0,
       [&](TKeysTest& t) {
         t.K->SetHorizontalZero(vzRight);
         select(t);
       },
       [&](TKeysTest& t) { return line(t)->GetPoint(1).X == 9; }},
      {"Ctrl+3", '3', kCtrl, nothing, [](TKeysTest& t) { return t.K->GuideTrace() == gtThirty; }},
      {"Ctrl+4", '4', kCtrl, nothing, [](TKeysTest& t) { return t.K->GuideTrace() == gtFortyFive; }},
      {"Ctrl+6", '6', kCtrl, nothing, [](TKeysTest& t) { return t.K->GuideTrace() == gtSixty; }},
      {"Ctrl+9", '9', kCtrl, nothing, [](TKeysTest& t) { return t.K->GuideTrace() == gtNinty; }},
      {"Ctrl+0", '0', kCtrl, [](TKeysTest& t) { t.K->SetGuideTrace(gtSixty); },
       [](TKeysTest& t) { return t.K->GuideTrace() == gtNone; }},
      {"Ctrl+A", 'A', kCtrl, nothing, [](TKeysTest& t) { return t.K->SelectedCount() == 2; }},
      {"Ctrl+C", 'C', kCtrl, nothing, command(cmCopy)},
      {"Ctrl+X", 'X', kCtrl, nothing, command(cmCut)},
      {"Ctrl+V", 'V', kCtrl, nothing, command(cmPaste)},
      {"Ctrl+D", 'D', kCtrl, nothing, command(cmOffsetSelection)},
      {"Ctrl+I", 'I', kCtrl, nothing, command(cmBreakAtIntersections)},
      {"Ctrl+M", 'M', kCtrl, nothing, command(cmMakeBlock)},
      {"Ctrl+N", 'N', kCtrl, nothing, command(cmNew)},
      {"Ctrl+O", 'O', kCtrl, nothing, command(cmOpen)},
      {"Ctrl+S", 'S', kCtrl, nothing, command(cmSave)},
      {"Ctrl+P", 'P', kCtrl, nothing, command(cmPrint)},
      {"Ctrl+R", 'R', kCtrl, nothing, command(cmConvertToCurves)},
      {"Ctrl+E", 'E', kCtrl, nothing, [](TKeysTest& t) { return t.K->LockTextSelection(); }},
      {"Ctrl+G", 'G', kCtrl, select, [](TKeysTest& t) { return t.K->FigureCount() == 1; }},
      {"Ctrl+Shift+G", 'G', kCtrl | kShift,
       [&](TKeysTest& t) {
         // Grouping turns the two lines into one figure, so a count of 2 afterwards shows that the
         // key split the group.
         select(t);
         t.K->GroupSelection();
       },
       [](TKeysTest& t) { return t.K->FigureCount() == 2; }},
      {"Ctrl+Q", 'Q', kCtrl, nothing, [](TKeysTest& t) { return t.K->DetailWindow(); }},
      {"Ctrl+T", 'T', kCtrl, nothing, [](TKeysTest& t) { return t.K->LockGuides(); }},
      {"Ctrl+W", 'W', kCtrl, select,
       [](TKeysTest& t) { return t.K->FigureCount() == 1 && t.K->GetFigure(0)->ClassName() == "TPolyline"; }},
      {"Ctrl+Z", 'Z', kCtrl,
       [&](TKeysTest& t) {
         // The delete empties the drawing; a count of 2 then shows that one undo brings back both
         // lines.
         select(t);
         t.K->DeleteSelection();
       },
       [](TKeysTest& t) { return t.K->FigureCount() == 2; }},
      {"Ctrl+Y", 'Y', kCtrl,
       [&](TKeysTest& t) {
         // After delete and undo both lines are there again, so a count of 0 can only come from
         // the key repeating the delete.
         select(t);
         t.K->DeleteSelection();
         t.K->Undo();
       },
       [](TKeysTest& t) { return t.K->FigureCount() == 0; }},
      {"a letter without Ctrl", 'A', 0, nothing, [](TKeysTest& t) { return t.K->SelectedCount() == 0; }, false},
      {"Ctrl with a key not in the table", 'K', kCtrl, nothing, [](TKeysTest& t) { return t.K->Commands.empty(); },
       false},
  };
  // Each row gets a fresh component, since selection, locks, guide trace and undo list would
  // otherwise carry over into the next row.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    // Two lines meeting end to end at (20, 10).
    AddLine(10, 10, 20, 10);
    // The two lines also serve the rows that count figures: Ctrl+A must select 2, and Ctrl+W must
    // leave one TPolyline.
    AddLine(20, 10, 20, 30);
    // Has to come before Prepare, or the rows that choose top zero would be overruled.
    K->SetVerticalZero(vzBottom);
    c.Prepare(*this);
    // Drops anything Prepare caused, so that Check sees only the commands run by the key itself.
    K->Commands.clear();
    EXPECT_EQ(K->KeyCommand(c.Key, c.State), c.Handled);
    EXPECT_TRUE(c.Check(*this));
    TearDown();
  }
}

// Before an arrow moves the selection the host is told the step and may clear CanMove. A refused
// key still counts as handled, but moves nothing and records no undo step.
TEST_F(TKeysTest, ArrowsAskTheHostWhichMayRefuse)
{
  TLine* l = AddLine(10, 10, 20, 10);
  K->SelectFigure(l);
  std::vector<std::pair<double, double>> asked;
  bool allow = false;
  // The lambda holds allow by reference, so setting it to true further down changes the answer for
  // the second key without a new handler.
  K->OnMoveByArrows = [&](TObject*, double DX, double DY, bool& CanMove) {
    asked.emplace_back(DX, DY);
    CanMove = allow;
  };
  EXPECT_TRUE(K->KeyCommand(0x27, kCtrl));
  EXPECT_EQ(l->GetPoint(1).X, 10);
  EXPECT_EQ(K->UndoListCount(), 0);
  allow = true;
  // Under top zero an up arrow lowers Y, so the step is (0, -1) and the start point goes from 10
  // to 9.
  K->SetVerticalZero(vzTop);
  EXPECT_TRUE(K->KeyCommand(0x26, 0));
  EXPECT_EQ(l->GetPoint(1).Y, 9);
  // The refused step is in the list too: the host is asked with the full step of 20 before
  // anything moves.
  const std::vector<std::pair<double, double>> want{{20, 0}, {0, -1}};
  EXPECT_EQ(asked, want);
}

TEST_F(TKeysTest, DelDeletesOnlyWithTheFocus)
{
  TLine* l = AddLine(10, 10, 20, 10);
  K->SelectFigure(l);
  // A component that is not shown has no focus: Del is not its key.
  EXPECT_FALSE(K->KeyCommand(0x2E, 0));
  // An unhandled Del must leave the selected figure alone, not merely return false.
  EXPECT_EQ(K->FigureCount(), 1);
  K->show();
  K->activateWindow();
  QApplication::setActiveWindow(K.get());
  K->setFocus();
  // Focus changes arrive as events, so they have to be processed before hasFocus can be asked.
  QApplication::processEvents();
  // Either the component or its surface may hold the focus. Where neither gets it the test is
  // skipped, as the rest could not tell a wrong key from a missing focus.
  if (!K->hasFocus() && !K->Surface()->hasFocus())
    GTEST_SKIP() << "the platform gives no focus";
  EXPECT_TRUE(K->KeyCommand(0x2E, 0));
  EXPECT_EQ(K->FigureCount(), 0);
}

// Follows a key past those who may take it before the shortcut table: the host's event, the
// KeyCommands switch and a running tool.
TEST_F(TKeysTest, HostRunningToolAndSelectedFiguresAreOfferedTheKeyFirst)
{
  // The host says no: the table is not used.
  K->OnKeyStroke = [](TObject*, uint16_t, TShiftState, bool& CanHandle) { CanHandle = false; };
  EXPECT_FALSE(K->KeyCommand('A', kCtrl));
  EXPECT_EQ(K->SelectedCount(), 0);
  // Left in place, this handler would go on refusing the keys pressed below.
  K->OnKeyStroke = nullptr;
  uint16_t vbKey = 0;
  // No combination of shift bits gives -1, so the 2 checked later must have come from the event.
  int32_t vbShift = -1;
  K->OnKeyStrokeVB = [&](TObject*, uint16_t Key, int32_t Shift, bool&) {
    vbKey = Key;
    vbShift = Shift;
  };
  // KeyCommands off: nothing from the table either.
  K->KeyCommands = false;
  EXPECT_FALSE(K->KeyCommand('Q', kCtrl));
  EXPECT_FALSE(K->DetailWindow());
  // The host event fires even with KeyCommands off; the switch only stops the table, so
  // DetailWindow stays false.
  EXPECT_EQ(vbKey, 'Q');
  EXPECT_EQ(vbShift, kCtrl);
  K->KeyCommands = true;

  // A running polyline takes Enter and finishes.
  K->SelectTool(4, QStringLiteral("TPolyline"));
  // Releases alone set the points. The last move leaves a rubber segment from (30, 10) to (30, 40)
  // open, so the tool is still running when the keys come.
  K->SurfaceMouseUp(nullptr, mbLeft, 0, 10, 10);
  K->SurfaceMouseMove(nullptr, 0, 30, 10);
  K->SurfaceMouseUp(nullptr, mbLeft, 0, 30, 10);
  K->SurfaceMouseMove(nullptr, 0, 30, 40);
  // The unfinished polyline is only a trace and is not counted, so the count rises by one only
  // when Enter commits it.
  const int32_t before = K->FigureCount();
  EXPECT_TRUE(K->KeyCommand(0x27, 0));  // the tool takes the arrow
  EXPECT_EQ(K->FigureCount(), before);
  EXPECT_TRUE(K->KeyCommand(0x0D, 0));  // Enter finishes the polyline
  EXPECT_EQ(K->FigureCount(), before + 1);
  EXPECT_EQ(K->ToolTrace(), nullptr);
  EXPECT_EQ(K->ClickCount(), 0);
}

// ============================================================================
// Status texts and GUI events
// ============================================================================

TEST_F(TKeysTest, StatusTextsOfTheRubberSegment)
{
  // Clicks are placed first and Cursor is then reached without a click; the texts describe the
  // segment between the last click and the cursor.
  struct TCase {
    const char* Name;
    QString Tool;
    TVertZero Zero;
    std::vector<TDoublePoint> Clicks;
    TDoublePoint Cursor;
    QString Length, Angle;
  };
  // Slanted: from (0, 0) to (3, 4) is 5 long, times 50 gives 250, and 53.13 degrees shows as 53.
  // Rotate: from (10, 0) to (0, 10) is 14.14 long and reads 707,11, while the sweep about the
  // first click is 90. Polyline: its last segment runs right and the cursor stands straight above,
  // so the angle between them is 90.
  const TCase cases[] = {
      // MapScale 50: 10 mm read 500.
      {"straight up under top zero", "TLine", vzTop, {DoublePoint(10, 50)}, DoublePoint(10, 40),
       QStringLiteral(" L: (10,00)  500,00"), QStringLiteral(" <: 90\u00B0")},
      {"the same move under bottom zero", "TLine", vzBottom, {DoublePoint(10, 50)}, DoublePoint(10, 40),
       QStringLiteral(" L: (10,00)  500,00"), QStringLiteral(" <: 270\u00B0")},
      {"slanted", "TLine", vzBottom, {DoublePoint(0, 0)}, DoublePoint(3, 4), QStringLiteral(" L: (5,00)  250,00"),
       QStringLiteral(" <: 53\u00B0")},
      {"rotate tool shows its sweep", "TRotate", vzBottom, {DoublePoint(0, 0), DoublePoint(10, 0)},
       DoublePoint(0, 10), QStringLiteral(" L: (14,14)  707,11"), QStringLiteral(" <: 90\u00B0")},
      {"polyline shows the angle to its last segment", "TPolyline", vzBottom,
       {DoublePoint(0, 0), DoublePoint(10, 0)}, DoublePoint(10, 10), QStringLiteral(" L: (10,00)  500,00"),
       QStringLiteral(" <<: 90\u00B0")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    K->SetVerticalZero(c.Zero);
    std::vector<std::pair<int32_t, QString>> events;
    K->SetOnGUIEvent([&](TObject*, int32_t Id, int32_t, const QString& S, double, bool) {
      if (Id == geLengthText || Id == geAngleText)
        events.emplace_back(Id, S);
    });
    // Assigning the handler replays the registered events at once; clearing the list keeps only
    // what the mouse causes.
    events.clear();
    K->SelectTool(4, c.Tool);
    for (const TDoublePoint& p : c.Clicks) {
      K->SurfaceMouseMove(nullptr, 0, p.X, p.Y);
      K->SurfaceMouseUp(nullptr, mbLeft, 0, p.X, p.Y);
    }
    K->SurfaceMouseMove(nullptr, 0, c.Cursor.X, c.Cursor.Y);
    EXPECT_EQ(K->LengthText(), c.Length);
    EXPECT_EQ(K->AngleText(), c.Angle);
    // Guards the call of back() below, which an empty list does not allow.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), std::make_pair(int32_t(geAngleText), c.Angle));
    // The angle event is the last one sent, so the length is checked through its registered event
    // instead.
    EXPECT_EQ(K->FindGUIEvent(geLengthText)->StrVal(), c.Length);
    // The handler refers to the list events, a local of this pass, so the component is destroyed
    // while the list still exists.
    TearDown();
  }
}

// Follows one text to each place it appears: the getter, the registered GUI event and the
// four-part status message, where the coordinates come first and the angle text third.
TEST_F(TKeysTest, CoordinateTextAndTheStatusMessages)
{
  std::vector<QStringList> messages;
  K->OnStatusMessages = [&](TObject*, const QString& A, const QString& B, const QString& C, const QString& D) {
    messages.push_back({A, B, C, D});
  };
  // Two decimals are shown, so 7.254 reads 7,25 and 12.5 reads 12,50.
  K->SurfaceMouseMove(nullptr, 0, 12.5, 7.254);
  EXPECT_EQ(K->CoordText(), QStringLiteral(" x: 12,50   y: 7,25"));
  EXPECT_EQ(K->FindGUIEvent(geCoordText)->StrVal(), K->CoordText());
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), (QStringList{K->CoordText(), QString(), QString(), QString()}));
  // Under this ruler system the millimetres are shown in inches: 25.4 reads 1,00 and 50.8 reads
  // 2,00.
  K->SetRulerSystem(rsWhitworth);
  K->SurfaceMouseMove(nullptr, 0, 25.4, 50.8);
  EXPECT_EQ(K->CoordText(), QStringLiteral(" x: 1,00   y: 2,00"));

  // A release clears the length and angle texts; ShowStatus sets the angle text.
  K->SelectTool(4, QStringLiteral("TLine"));
  // The first release starts the line, the move gives it a length to show, and the second release
  // ends it.
  K->SurfaceMouseUp(nullptr, mbLeft, 0, 0, 0);
  K->SurfaceMouseMove(nullptr, 0, 5, 0);
  EXPECT_FALSE(K->LengthText().isEmpty());
  K->SurfaceMouseUp(nullptr, mbLeft, 0, 5, 0);
  EXPECT_TRUE(K->LengthText().isEmpty());
  // The line the release made is selected: the angle text names it.
  EXPECT_TRUE(K->FindGUIEvent(geAngleText)->StrVal().startsWith(QStringLiteral("TLine>")));
  K->ShowStatus(QStringLiteral("TLine>Line7"));
  EXPECT_EQ(K->FindGUIEvent(geAngleText)->StrVal(), QStringLiteral("TLine>Line7"));
  EXPECT_EQ(messages.back()[2], QStringLiteral("TLine>Line7"));
}

// The texts measure from the vertex next to the dragged one, not from where the grip was: (10, 10)
// to (10, 20) is 10 long at 90 degrees, while from the old place (20, 10) it would be 14.14.
TEST_F(TKeysTest, GripDragShowsLengthAndAngleFromTheNeighbourVertex)
{
  K->SetVerticalZero(vzBottom);
  TLine* l = AddLine(10, 10, 20, 10);
  K->SelectFigure(l);
  K->SurfaceMouseDown(nullptr, mbLeft, 0, 20, 10);
  // A small first move of 0.25 gets the drag going before the grip is taken to its target.
  K->SurfaceMouseMove(nullptr, 0, 20.25, 10);
  K->SurfaceMouseMove(nullptr, 0, 10, 20);
  EXPECT_EQ(K->LengthText(), QStringLiteral(" L: (10,00)  500,00"));
  EXPECT_EQ(K->AngleText(), QStringLiteral(" <: 90\u00B0"));
  K->SurfaceMouseUp(nullptr, mbLeft, 0, 10, 20);
}

// A handler assigned late still learns the present state, because the assignment sends it each
// registered event once.
TEST_F(TKeysTest, AssigningTheGUIEventHandlerReplaysEveryRegisteredEvent)
{
  // Done before the handler exists, so the coordinate text it receives can only come from the
  // replay.
  K->SurfaceMouseMove(nullptr, 0, 1, 2);
  std::vector<int32_t> ids;
  QString coord;
  K->SetOnGUIEvent([&](TObject* Sender, int32_t Id, int32_t, const QString& S, double, bool) {
    EXPECT_EQ(Sender, K.get());
    ids.push_back(Id);
    if (Id == geCoordText)
      coord = S;
  });
  ASSERT_EQ(static_cast<int32_t>(ids.size()), K->GUIEventCount());
  // As many calls as registered events and no id twice together mean that each event was sent
  // exactly once.
  EXPECT_EQ(std::set<int32_t>(ids.begin(), ids.end()).size(), ids.size());
  EXPECT_EQ(coord, K->CoordText());
  // Afterwards every change of a registered setting reaches the handler once.
  ids.clear();
  // Inverting the present value makes this a real change whatever the default is.
  K->SetGrids(!K->Grids());
  EXPECT_EQ(ids, std::vector<int32_t>{geGrids});
}
