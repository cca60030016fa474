// The project view's keyboard layer: the key table with its Ctrl aliases,
// the keys a pending room rectangle or a selected wall takes, the keyboard
// pipe step and joining two pipe points.

#include <gtest/gtest.h>

#include "ProjectFixture.h"
#include "cad/control/TVectrune.h"
#include "platform/Ui.h"
#include "project/OXException.h"
#include "project/TKatInfo.h"
#include "project/TOxProjeView.h"

namespace {
// Decodes the Turkish literals as UTF-8, so they can be compared with the QString texts that the
// scripted UI records.
QString U(const char* s) { return QString::fromUtf8(s); }

// Windows virtual-key codes. F2 to F12 count on from F1, so F12 is 0x7B. Letters have no entry
// here: the tests pass 'K' for the capital code and 'K' + 32 for the lower-case one, and the table
// expects both to act alike.
enum : uint16_t {
  Back = 0x08, Tab = 0x09, Enter = 0x0D, Ctl = 0x11, Esc = 0x1B, PgUp = 0x21, PgDn = 0x22, Left = 0x25, Up = 0x26,
  Right = 0x27, Down = 0x28, Ins = 0x2D, F1 = 0x70, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12
};
constexpr TShiftState S = ssShift, C = ssCtrl, CS = ssCtrl | ssShift, CA = ssCtrl | ssAlt;

// Writes what the view tells its shell into one list, in order of arrival. The open and new
// callbacks set in MakeView append to the same list, so Effects can report all of them together.
class KeyShell : public IViewShell {
public:
  void ShowModeIndicator(const QString& Text) override { Log << "indicator " + Text; }
  void Beep() override { Log << "beep"; }
  QStringList Log;
};

class ViewKeysTest : public DocumentFileTest {
protected:
  // The keyboard state is global and may still hold what an earlier test left, so it is reset
  // before a view exists. Cad gets a fixed size and no automatic repainting, and MakeView comes
  // last because the view is built on that surface.
  void SetUp() override
  {
    DocumentFileTest::SetUp();
    TKeyboardState::Reset();
    Cad.resize(160, 120);
    Cad.SetAutoRepaint(false);
    MakeView();
  }
  // The view goes first because it holds pointers to Cad and Shell. The reset afterwards keeps
  // global switches, such as the insert mode F8 turns on, out of the next test.
  void TearDown() override
  {
    View.reset();
    TKeyboardState::Reset();
    DocumentFileTest::TearDown();
  }
  // Gives a fresh view and project on the same Cad, Shell and Ui. KeyTable calls it once per row,
  // so whatever outlives a view has to be put back here by hand. Pointers taken from Plan(), Net()
  // or Knot before the call must be fetched again afterwards.
  void MakeView()
  {
    View.reset();
    Shell.Log.clear();
    TKeyboardState::Reset();
    // Snap, guide and detail window are settings of Cad, which survives the view. Without these
    // lines the F3 row would leave snapping on, and the following rows would report "snap on" too.
    Cad.SetSnapToNearPoint(false);
    Cad.SetGuideTrace(gtNone);
    Cad.SetDetailWindow(false);
    View = std::make_unique<TOxProjeView>(&Cad, &Shell);
    View->OnOpenRequest = [this] { Shell.Log << "open request"; };
    View->OnNewRequest = [this] { Shell.Log << "new request"; };
    Net()->Box = std::make_unique<FakeBox>();
    Knot = Net()->AddKnot(DoublePoint(0, 0));
    Net()->ActiveKnot = Knot;
    // Counts the announced changes, which the tests read as the number of undo steps. The counter
    // is zeroed last, so nothing done while building the view is included.
    BeforeChangeHook::Set([this] { ++Hooks; });
    Hooks = 0;
  }
  TOxProje& P() { return *View->Proje; }
  // Works only while the project holds the fakes; for any other type the cast yields null.
  FakePlan* Plan() { return dynamic_cast<FakePlan*>(P().ActiveNet); }
  FakeNetwork* Net() { return dynamic_cast<FakeNetwork*>(P().PipeFigure()); }
  /// Installation view with the pipe tool: the network selected, its handles blinking.
  void PipeToolOn()
  {
    // The mode is switched before the tool starts. The blinking handles are the precondition for
    // the arrow tests: without them the view leaves the arrows to the component.
    View->SetViewMode(1);
    View->StartPipeTool();
    ASSERT_TRUE(Cad.IsHandleBlinking());
  }
  // Returns true when the view consumed the key. The flag starts as true, meaning the component
  // may still handle the key, and the view clears it to keep the key for itself.
  bool Press(uint16_t Key, TShiftState Shift = 0)
  {
    bool canHandle = true;
    View->KeyStroke(Key, Shift, canHandle);
    return !canHandle;
  }

  // Declaration order matters. Members are destroyed in reverse, so View goes before the Cad and
  // Shell it points to, and ScopedUi goes before the Ui it refers to.
  TVectrune Cad;
  KeyShell Shell;
  TScriptedUi Ui;
  TScopedUi ScopedUi{Ui};
  std::unique_ptr<TOxProjeView> View;
  FakeKnot* Knot = nullptr;
  int Hooks = 0;
};

/// Everything a key can visibly do, as one list of lines.
QStringList Effects(TOxProjeView& V, TVectrune& Cad, KeyShell& Shell, TScriptedUi& Ui, FakePlan* Plan,
                    FakeNetwork* Net, int32_t Mode, int32_t Zoom)
{
  // The order is fixed: UI calls, plan log, network log, shell log, then changed state. Expected
  // strings must follow it, as in "prompt Duvar Kopyalama=0; copy 14". State is listed only where
  // it differs from what MakeView sets up, so an empty result means the key had no visible effect.
  QStringList out;
  // A prompt opened at a position is named by its text, any other by its caption. The value after
  // "=" is what the prompt offered before the user typed.
  for (const auto& c : Ui.Calls())
    out << (c.Kind == TScriptedUi::ckMessageBox || c.Kind == TScriptedUi::ckSaveFile
                ? "dialog " + c.Caption
                : "prompt " + (c.HasAt ? c.Text : c.Caption) + "=" + c.InitialValue);
  out << Plan->KeyLog << Net->KeyLog << Shell.Log;
  if (V.ViewMode != Mode)
    out << QStringLiteral("mode %1").arg(V.ViewMode);
  if (V.ToolKind != 0)
    out << QStringLiteral("tool %1").arg(V.ToolKind);
  // Reported as the difference from the zoom before the key, so PgUp reads "zoom 5" whatever the
  // starting scale was.
  if (Cad.ZoomScale() != Zoom)
    out << QStringLiteral("zoom %1").arg(Cad.ZoomScale() - Zoom);
  if (Cad.DetailWindow())
    out << "detail on";
  if (Cad.SnapToNearPoint())
    out << "snap on";
  if (Cad.GuideTrace() != gtNone)
    out << "guide custom";
  if (V.CopyKind != 0)
    out << QStringLiteral("copy source %1").arg(V.CopyKind);
  if (V.PointMoveMode != 0)
    out << QStringLiteral("point mode %1").arg(V.PointMoveMode);
  if (V.Proje->ArrowsSouthWest)
    out << "riser arrows";
  if (V.Proje->ShowUnitBorder)
    out << "unit borders";
  if (TKeyboardState::Global().LineInsertMode)
    out << "insert mode";
  if (Net->Keep)
    out << "keep";
  if (Net->Circle != 1)
    out << QStringLiteral("circle %1").arg(Net->Circle);
  return out;
}

// One row per key, modifier and situation. Consumed and Effect are independent: F12 in mode 0
// changes the guide and still lets the key through, while Ctrl+E is consumed without any visible
// effect.
TEST_F(ViewKeysTest, KeyTable)
{
  const struct Case {
    uint16_t Key;
    TShiftState Shift;
    int32_t Mode;
    const char* Setup;  ///< wall, room, norooms, rect, rectroom, path, valve; "in:" queues a prompt answer
    bool Consumed;
    const char* Effect;  ///< lines joined by "; "
  } cases[] = {
      {PgUp, 0, 0, "", true, "zoom 5"},
      {PgDn, 0, 1, "", true, "zoom -5"},
      // A selected wall's label with Shift.
      {Esc, S, 0, "wall", true, "label 0"},
      {Left, S, 0, "wall", true, "label -1"},
      {Down, S, 0, "wall", true, "label 1"},
      // A pending room rectangle takes Tab, Enter, Esc and the arrows.
      {Tab, 0, 0, "rect", true, "rect side"},
      {Right, 0, 0, "rectroom", true, "rect forward"},
      {Up, 0, 0, "rectroom", true, "rect backward"},
      {Up, 0, 0, "rect", true, ""},
      {Enter, C, 0, "rect", true, "rect commit"},
      {Enter, 0, 0, "rect", true, ""},
      {Esc, 0, 0, "rect", true, "rect cancel"},
      // A selected room.
      {Left, 0, 0, "room", true, "adjacent 4"},
      {Enter, C, 0, "room", true, "ask room"},
      {Enter, C, 0, "norooms", true, "ask room"},
      {'K', CS, 0, "room", true, "letter K"},
      {'K' + 32, CS, 0, "room", true, "letter K"},
      {Tab, 0, 0, "room", true, "kind 1"},
      {Back, 0, 0, "room", true, "kind -1"},
      // The table.
      {Tab, 0, 1, "", true, "next path"},
      {Back, 0, 1, "", true, "previous path"},
      {F1, S, 0, "", false, "indicator İNİŞ/ÇIKIŞ OKU: MOD1; riser arrows"},
      {F1, C, 0, "", false, ""},
      {F3, 0, 0, "", false, "indicator SNAP: AÇIK; snap on"},
      {F3, C, 0, "", false, "indicator SNAP: AÇIK; snap on"},
      {'E', C, 0, "", true, ""},
      {'E' + 32, C, 0, "", true, ""},
      {'Q', S, 0, "", true, "detail on"},
      {F2, C, 0, "", true, "detail on"},
      {F2, 0, 0, "", true, "detail on"},
      {'G', C, 0, "", true, "align"},
      {'G', C, 1, "", false, ""},
      {'C', C, 0, "", true, "copy source 1"},
      {'X', C, 0, "", true, ""},
      {F9, C, 0, "", true, ""},
      {'D', C, 0, "wall in:50", true, "prompt Duvar Kopyalama=0; copy 14"},
      {'D' + 32, C, 0, "wall in:-25", true, "prompt Duvar Kopyalama=0; copy -9"},
      {'M', C, 0, "wall in:-25", true, "prompt Duvar Öteleme=0; shift -5"},
      {'D', C, 0, "", false, ""},
      {'T', C, 0, "wall", true, "split"},
      {F5, C, 1, "path", true, "split path"},
      {'W', C, 0, "", true, "tool 13"},
      {F8, C, 0, "", true, "tool 13"},
      {'O', C, 0, "", true, "open request"},
      {'O' + 32, C, 0, "", true, "open request"},
      {'N', C, 0, "", true, "new request"},
      {'S', C, 0, "", true, "dialog Kaydet"},
      {F4, C, 0, "", true, "dialog Kaydet"},
      {'P', C, 0, "", true, ""},
      {'R', C, 0, "", true, "unused knots"},
      {'H', C, 0, "", true, "keep"},
      {'B', C, 0, "", true, ""},
      {'I', C, 0, "", true, ""},
      {'V', C, 0, "", true, ""},
      {F7, S, 0, "", true, ""},
      {F4, 0, 0, "", true, "mode 1"},
      {F5, 0, 1, "", true, "indicator ÇIKIŞ DAİRE BÜYÜKLÜĞÜ: ORTA; circle 2"},
      {F5, 0, 0, "", true, ""},
      {F7, 0, 0, "", true, "indicator BİRİM SINIRI: GÖSTER; unit borders"},
      {F8, 0, 0, "", true, "indicator HAT ÇİZİM MODU: EKLEME; insert mode"},
      {F9, 0, 0, "", true, "indicator NOKTA TAŞIMA MODU: İLERİ; point mode 1"},
      {Ins, 0, 0, "", true, ""},
      {F12, 0, 0, "", false, "guide custom"},
      {F12, 0, 1, "", false, ""},
      {F11, 0, 1, "path in:32", true, "prompt Boru parçası çapı (mm)=25; diameter 3"},
      {F11, 0, 1, "path in:33", true, "prompt Boru parçası çapı (mm)=25; beep"},
      {F11, 0, 0, "path", false, ""},
      {'K', C, 1, "valve", false, "renumber"},
      {'K' + 32, C, 1, "valve", false, "renumber"},
      {'J', C, 1, "in:100", false, "prompt Nokta yükseltme (cm)=0; move 0 0 20 how 0"},
      {'U', C, 0, "wall in:-300", true, "prompt Duvar uzunluğu (cm)=200; wall length 60 other end"},
      {'U', C, 1, "path in:150", true, "prompt Boru parçası uzunluğu (cm)=100; path length 30"},
      {'U', C, 1, "valve in:7", true, "prompt Daire noyu giriniz=5; unit 7"},
      {'U', C, 0, "", true, "beep"},
      {F6, C, 0, "", true, ""},
      {'L', C, 0, "", true, "tool 3"},
      {Left, CA, 0, "", false, ""},
      {Ctl, C, 0, "", false, ""},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, since all rows share the same assertions.
    SCOPED_TRACE(QStringLiteral("key %1 shift %2 mode %3 %4").arg(c.Key).arg(c.Shift).arg(c.Mode).arg(c.Setup).toStdString());
    MakeView();
    View->SetViewMode(c.Mode);
    // Effects treats tool 0 as the baseline, so any tool set by the mode switch is cleared before
    // the key is pressed.
    View->ToolKind = 0;
    const QString setup = c.Setup;
    FakePlan* plan = Plan();
    FakeNetwork* net = Net();
    plan->WallSelected = setup.contains("wall");
    // One unit is 5 cm here, so 40 units are offered as 200. Typing 50 for a copy gives 10 units
    // and is logged as 14, and -25 gives -9: the copy lands 4 units further out. A shift by -25
    // stays at -5. A length of -300 becomes 60, with the sign choosing the other end.
    plan->WallLength = 40;  // 200 cm at scale 50
    // The setup words are matched as substrings, and both "rectroom" and "norooms" contain "room".
    // They are excluded here so that those rows do not also get a selected room.
    plan->RoomSelected = setup.contains("room") && !setup.contains("rect") && !setup.contains("norooms");
    plan->RoomsPresent = !setup.contains("norooms");
    plan->RectPending = setup.contains("rect");
    plan->RectInRoom = setup.contains("rectroom");
    net->PathSelected = setup.contains("path");
    net->PathLength = 20;  // 100 cm
    // An index into the pipe sizes, not a diameter. The prompt shows 25 for index 2; the answer 32
    // is accepted as index 3, while 33 matches no size and only beeps.
    net->PathSize = 2;     // DN25
    net->DwellingSelected = setup.contains("valve");
    net->DwellingNo = "5";
    // Everything after "in:" is the answer, sign included, so it has to be the last word of a
    // setup string.
    if (const qsizetype at = setup.indexOf("in:"); at >= 0)
      Ui.QueueInput(true, setup.mid(at + 3));
    // Drops what the preparation itself produced, so the effects belong to the key alone.
    Ui.ClearCalls();
    Shell.Log.clear();
    const int32_t zoom = Cad.ZoomScale();
    EXPECT_EQ(Press(c.Key, c.Shift), c.Consumed);
    EXPECT_EQ(Effects(*View, Cad, Shell, Ui, plan, net, c.Mode, zoom).join("; ").toStdString(), c.Effect);
    // The queued answer must have been used. Ui is shared by all rows, so a leftover would answer
    // a prompt in a later one.
    EXPECT_EQ(Ui.Pending(), 0u);
  }
}

TEST_F(ViewKeysTest, PromptsOpenAtTheObjectTheyChange)
{
  View->SetViewMode(1);
  Net()->PathSelected = true;
  Net()->PathMid = DoublePoint(30, 40);
  // Queues a cancelled prompt, so the key opens it but must not change the pipe.
  Ui.QueueInput(false);
  Press(F11);
  ASSERT_EQ(Ui.Calls().size(), 1u);
  EXPECT_TRUE(Ui.Calls()[0].HasAt);
  // The prompt position is in screen pixels while the pipe's midpoint is in world coordinates, so
  // the expected point is converted with the current view of Cad.
  const TPoint at = Cad.WorldToScreen(DoublePoint(30, 40));
  EXPECT_EQ(Ui.Calls()[0].At, QPoint(at.X, at.Y));
  EXPECT_TRUE(Net()->KeyLog.isEmpty());  // cancelled: nothing changes
}

TEST_F(ViewKeysTest, ShiftTabCyclesTheStoreys)
{
  // With the storey a new project already has, these make three. Elevations are updated before the
  // view rebuilds its list of shown storeys.
  P().AddKat(kkNormal, 280);
  P().AddKat(kkNormal, 280);
  P().UpdateKatElevations();
  View->KatListChanged();
  ASSERT_EQ(View->ShownKats.size(), 3u);
  // Starts on the last storey, so the first press has to wrap round to 0 and the second moves on
  // to 1.
  View->SetActiveKat(2);
  Press(Tab, S);
  EXPECT_EQ(View->ActiveKatTab, 0);
  Press(Tab, S);
  EXPECT_EQ(View->ActiveKatTab, 1);
  // The host that takes Tab itself gets it first.
  View->OnTabQuery = [] { return true; };
  // Consumed, yet the active storey stays at 1: the host's answer stops the cycling, not the key
  // handling.
  EXPECT_TRUE(Press(Tab, S));
  EXPECT_EQ(View->ActiveKatTab, 1);
}

TEST_F(ViewKeysTest, CtrlSOfAProjectUnderApprovalShowsTheRefusal)
{
  P().SetStatus(2);
  EXPECT_TRUE(Press('S', C));
  // The only call is the refusal, so the save dialog that Ctrl+S normally opens did not appear.
  ASSERT_EQ(Ui.Calls().size(), 1u);
  EXPECT_EQ(Ui.Calls()[0].Text, U("Onaylanmış projede değişiklik yapılamaz"));
}

TEST_F(ViewKeysTest, ArrowRunsAreOneUndoStepEach)
{
  PipeToolOn();
  FakeNetwork* net = Net();
  // Each plain arrow adds 2 units, giving 2, 4 and 6, but only the first press of a run in one
  // direction announces a change.
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(Press(Right));  // the component still gets the key
  EXPECT_EQ(Hooks, 1);
  EXPECT_EQ(net->KeyLog, QStringList({"extend 2 0 0", "extend 4 0 0", "extend 6 0 0"}));

  // A turn starts a new step; at a knot that feeds further segments it leaves by 10 first.
  net->KeyLog.clear();
  // The first step up goes from 0 to -10 and the next by the usual 2 to -12. Both belong to the
  // second undo step, opened by the turn.
  net->Following = true;
  Press(Up);
  Press(Up);
  EXPECT_EQ(Hooks, 2);
  EXPECT_EQ(net->KeyLog, QStringList({"extend 6 -10 0", "extend 6 -12 0"}));

  // Shift rises, Ctrl steps one unit and runs on to the next wall.
  net->KeyLog.clear();
  net->Following = false;
  // Shift+Up leaves x and y alone and raises the third coordinate by 2. Ctrl+Right then adds 1 to
  // x, from 6 to 7. Each opens its own step, which takes the count from 2 to 4.
  Press(Up, S);
  Press(Right, C);
  EXPECT_EQ(Hooks, 4);
  EXPECT_EQ(net->KeyLog, QStringList({"extend 6 -12 2", "extend 7 -12 2", "run on"}));
  EXPECT_EQ(TKeyboardState::Global().LastPipeStepKey, 2);

  // F8's insert mode reaches the drawing step; repeated steps at the root are each recorded.
  net->KeyLog.clear();
  Press(F8);
  // With the active knot as root, two equal presses no longer merge: the count goes from 4 to 6,
  // while x still grows by 2 each time, to 9 and 11.
  net->RootKnot = Knot;
  Press(Right);
  Press(Right);
  EXPECT_EQ(Hooks, 6);
  EXPECT_EQ(net->KeyLog, QStringList({"extend 9 -12 2 insert", "extend 11 -12 2 insert"}));
}

TEST_F(ViewKeysTest, PipeStepRefusalsAndTheKnotMoveTool)
{
  PipeToolOn();
  FakeNetwork* net = Net();
  // Unreachable: unused knots go and it is asked again; nothing is drawn.
  net->Reachable = [](const TDoublePoint&) { return false; };
  Press(Down);
  EXPECT_EQ(net->KeyLog, QStringList({"unused knots"}));
  // Lifted again so the knot move below is not refused as well.
  net->Reachable = nullptr;

  // The knot-move tool moves the knot as F9 chose.
  net->KeyLog.clear();
  // Two presses take the point mode from 0 to 2, which shows up as "how 2" in the move.
  Press(F9);
  Press(F9);
  View->StartKnotMoveTool();
  // Ctrl does not shorten the step here: the knot moves by 2, whereas Ctrl with the pipe tool
  // extends by 1.
  Press(Left, C);
  EXPECT_EQ(net->KeyLog, QStringList({"move -2 0 0 how 2"}));

  // Without blinking handles the arrows are the component's own.
  net->KeyLog.clear();
  Cad.StopHandleBlink();
  Press(Left);
  EXPECT_TRUE(net->KeyLog.isEmpty());
}

TEST_F(ViewKeysTest, ARefusedEditIsShownAndTheSurfaceRepaintsAgain)
{
  PipeToolOn();
  // The fixture keeps repainting off. It has to be on before the key for the later check to show
  // that the view restored it after the exception.
  Cad.SetAutoRepaint(true);
  // The return type must be written out, because a body that only throws would be deduced as void
  // and would not fit a callback returning bool.
  Net()->Reachable = [](const TDoublePoint&) -> bool { throw OXException("Buraya boru çekilemez"); };
  bool canHandle = true;
  // Called directly instead of through Press to check that the exception stays inside the view.
  // The refused key is consumed, unlike a successful arrow step, which is passed on.
  EXPECT_NO_THROW(View->KeyStroke(Right, 0, canHandle));
  EXPECT_FALSE(canHandle);
  EXPECT_TRUE(Cad.AutoRepaint());
  ASSERT_EQ(Ui.Calls().size(), 1u);
  EXPECT_EQ(Ui.Calls()[0].Text, U("Buraya boru çekilemez"));
  Cad.SetAutoRepaint(false);
}

TEST_F(ViewKeysTest, ConnectPointsShowsTheJoinsAnswer)
{
  View->SetViewMode(1);
  FakeNetwork* net = Net();
  // Maps each result of the join to its message; 0 is success and shows nothing.
  const struct {
    int32_t Result;
    const char* Message;
  } cases[] = {{0, nullptr},
               {1, "Seçilen Noktalar farklı yüksekliklerde bulunuyor!"},
               {2, "Bir hata oluştu!"},
               {3, "Seçilen Noktalar yatay yada dikey dogrultuda olmalıdır!"},
               {4, "Seçilen Noktalar birbirlerinin yolu üzerindeler!"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Result);
    Ui.ClearCalls();
    net->ConnectResult = c.Result;
    // Selected and marked anew for every row, since Ctrl+B joins only from a pipe point, which is
    // copy kind 2.
    net->SelectedSegment = true;
    View->MarkCopySource();
    ASSERT_EQ(View->CopyKind, 2);
    const int hooks = Hooks;
    EXPECT_TRUE(Press('B', C));
    // The change is announced once whatever the join answers, so refused joins count too.
    EXPECT_EQ(Hooks, hooks + 1);
    if (!c.Message) {
      EXPECT_TRUE(Ui.Calls().empty());
      continue;
    }
    ASSERT_EQ(Ui.Calls().size(), 1u);
    EXPECT_EQ(Ui.Calls()[0].Kind, TScriptedUi::ckMessageDialog);
    EXPECT_EQ(Ui.Calls()[0].Caption, U("Hata Mesajı"));
    EXPECT_EQ(Ui.Calls()[0].Text, U(c.Message));
  }
  // Without a pipe point as copy source nothing is joined.
  net->KeyLog.clear();
  // Marking in the plan view does not yield a pipe point as source, so Ctrl+B must leave the
  // network's log empty.
  View->SetViewMode(0);
  View->MarkCopySource();
  Press('B', C);
  EXPECT_TRUE(net->KeyLog.isEmpty());
}
}  // namespace
