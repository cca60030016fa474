// The project view's keyboard layer: keys the drawing component reports
// before it handles them, the keyboard pipe step and joining two pipe points.

#include <QPoint>
#include <cmath>
#include <exception>

#include "cad/control/TVectrune.h"
#include "cad/figures/TFigure.h"
#include "cad/foundation/VRPrompts.h"
#include "platform/Ui.h"
#include "project/BeforeChangeHook.h"
#include "project/HesapTables.h"
#include "project/IKeyEdits.h"
#include "project/INetwork.h"
#include "project/IPipeParts.h"
#include "project/IPlan.h"
#include "project/OXException.h"
#include "project/ProgramSettings.h"
#include "project/TOxProje.h"
#include "project/TOxProjeView.h"

namespace {
QString U8(const char* S) { return QString::fromUtf8(S); }

// Virtual-key codes.
enum : uint16_t {
  // Letters have no entry here, because their key codes equal the upper-case characters and are
  // compared as such.
  vkBack = 0x08, vkTab = 0x09, vkReturn = 0x0D, vkControl = 0x11, vkEscape = 0x1B, vkPrior = 0x21, vkNext = 0x22,
  vkLeft = 0x25, vkUp = 0x26, vkRight = 0x27, vkDown = 0x28, vkInsert = 0x2D, vkApps = 0x5D,
  vkF1 = 0x70, vkF2 = 0x71, vkF3 = 0x72, vkF4 = 0x73, vkF5 = 0x74, vkF6 = 0x75, vkF7 = 0x76, vkF8 = 0x77,
  vkF9 = 0x78, vkF11 = 0x7A, vkF12 = 0x7B
};

// The four arrow codes are consecutive, 0x25 to 0x28, so a range test is enough.
bool IsArrow(uint16_t Key) { return Key >= vkLeft && Key <= vkDown; }

/// 1 up, 2 right, 3 down, 4 left for an arrow key.
int32_t ArrowDirection(uint16_t Key)
{
  // Any other key also yields 4, so callers test IsArrow first.
  switch (Key) {
  case vkUp: return 1;
  case vkRight: return 2;
  case vkDown: return 3;
  default: return 4;
  }
}

bool Selected(TFigure* F) { return F && F->Selected(); }
}  // namespace

TKeyboardState& TKeyboardState::Global()
{
  // One state is shared by the whole program, so line mode and the last pipe step are common to
  // all views. Reset assigns over this object, so references taken earlier stay valid.
  static TKeyboardState state;
  return state;
}

void TKeyboardState::Reset() { Global() = TKeyboardState(); }

QPoint TOxProjeView::ScreenPointOf(const TDoublePoint& P) const
{
  // Without a drawing component the point is (0, 0), and prompts placed with it open there.
  if (!Component)
    return {};
  const TPoint q = Component->WorldToScreen(P);
  return {q.X, q.Y};
}

void TOxProjeView::KeyStroke(uint16_t Key, TShiftState Shift, bool& CanHandle)
{
  // A refusal of the command a key runs is shown; nothing leaves the key
  // handler, and the key counts as consumed.
  try {
    // Saving and other commands may throw in the middle of a table row, before the row can mark
    // its key as consumed; the handlers below do that instead.
    KeyStrokeSteps(Key, Shift, CanHandle);
  } catch (const OXException& e) {
    CanHandle = false;
    TUi::Current().MessageBox(e.message(), QStringLiteral("Hata"), ubOK, icError);
  } catch (const std::exception& e) {
    CanHandle = false;
    TUi::Current().MessageBox(QString::fromUtf8(e.what()), QStringLiteral("Hata"), ubOK, icError);
  }
}

void TOxProjeView::KeyStrokeSteps(uint16_t Key, TShiftState Shift, bool& CanHandle)
{
  // 1. Ctrl alone.
  if (Key == vkControl)
    return;
  // From here on, false means the key is consumed and the drawing component must not act on it.
  // Ctrl alone has already returned, leaving the caller's value untouched.
  CanHandle = true;
  const bool ctrl = (Shift & ssCtrl) != 0, shift = (Shift & ssShift) != 0, alt = (Shift & ssAlt) != 0;
  IPlan* plan = GetNet();
  std::unique_ptr<IPlanKeyEdits> planHold;
  IPlanKeyEdits* planEdits = PlanKeyEdits(plan, planHold);
  const bool planView = ViewMode == 0;
  auto consume = [&CanHandle, this] {
    CanHandle = false;
    Repaint();
  };

  // 2. Zoom.
  if ((Key == vkPrior || Key == vkNext) && Component) {
    // Page Up adds 5 to the zoom scale and Page Down takes 5 off. The key is then consumed, so the
    // later steps are skipped.
    Component->SetZoomScale(Component->ZoomScale() + (Key == vkPrior ? 5 : -5));
    CanHandle = false;
  }
  // 3. The selected wall's dimension label.
  TDoublePoint mid;
  double length = 0;
  if (CanHandle && planView && planEdits && shift && (Key == vkEscape || IsArrow(Key)) &&
      planEdits->GetSelectedWall(mid, length)) {
    // Shift+Escape passes 0, Left and Up pass -1, Right and Down pass 1.
    planEdits->ShiftWallLabel(Key == vkEscape ? 0 : (Key == vkLeft || Key == vkUp ? -1 : 1));
    consume();
  }
  bool toTable = false;
  if (CanHandle && ctrl && alt && (Key == vkLeft || Key == vkRight) && (ViewMode == 0 || ViewMode == 1)) {
    // 4. Everything turns by 15 degrees; the key goes on to the table.
    Proje->RotatePlans(true, (Key == vkLeft ? -1 : 1) * M_PI / 12);
    Repaint();
    toTable = true;
  } else if (CanHandle && planView && planEdits && planEdits->HasRoomRectangle()) {
    // 5. A pending room rectangle takes its keys.
    if (Key == vkTab || Key == vkReturn || Key == vkEscape || IsArrow(Key)) {
      // The branches of this chain exclude each other: a pending rectangle comes before a selected
      // room, and that before a plan without rooms. Return without Ctrl, or an arrow while
      // RoomRectangleInRoom is false, does nothing, yet it is consumed so that no later step acts
      // on it.
      if (Key == vkTab)
        planEdits->CycleRoomRectangleSide();
      else if (IsArrow(Key) && planEdits->RoomRectangleInRoom())
        planEdits->StepRoomRectangle(Key == vkRight || Key == vkDown);
      else if (Key == vkReturn && ctrl)
        planEdits->CommitRoomRectangle();
      else if (Key == vkEscape)
        planEdits->CancelRoomRectangle();
      consume();
    }
  } else if (CanHandle && planView && planEdits && planEdits->HasSelectedRoom()) {
    // 6. Walking between rooms; the room-size prompt.
    if (Key == vkReturn || IsArrow(Key)) {
      // Return without Ctrl has no effect here but is still consumed.
      if (IsArrow(Key))
        planEdits->SelectAdjacentRoom(ArrowDirection(Key));
      else if (ctrl)
        planEdits->AskRoomRectangle();
      consume();
    }
  } else if (CanHandle && planView && planEdits && !planEdits->HasRooms() && Key == vkReturn) {
    if (ctrl)
      planEdits->AskRoomRectangle();
    consume();
  }
  // 7.
  if (!CanHandle)
    return;
  // 8. Ctrl+Shift+letter: the selected room's kind.
  if (!toTable && ctrl && shift && ((Key >= 65 && Key <= 90) || (Key >= 97 && Key <= 122)) && planEdits &&
      planEdits->HasSelectedRoom()) {
    // Codes 97 to 122 are folded onto 65 to 90, so 115 becomes 83, the letter S.
    planEdits->SetRoomKindByLetter(QChar(Key >= 97 ? Key - 32 : Key));
    consume();
    return;
  }
  // 9. The command table.
  bool pipeStep = false;
  // A matching row ends the key's handling unless it is marked for the pipe step; a marked row
  // goes on to the conditions below.
  if (KeyTableCommand(Key, Shift, CanHandle, pipeStep) && !pipeStep)
    return;
  // 10. The keyboard pipe step.
  INetwork* net = GetPipe();
  if (ViewMode != 1 || !net || !net->HasStart() || !Selected(net->NetworkFigure()) || !Component ||
      !Component->IsHandleBlinking() || !(Key == vkReturn || IsArrow(Key)))
    return;
  // Codes 1 to 4 are the plain arrows, 5 and 6 raise and lower with Shift+Up and Shift+Down, and 7
  // is Ctrl+Return. Return alone stays 0: it moves nothing, but it becomes the last step key, so
  // the next arrow starts a new undo step.
  int32_t code = 0;
  if (Key == vkReturn)
    code = ctrl ? 7 : 0;
  else if (shift && (Key == vkUp || Key == vkDown))
    code = Key == vkUp ? 5 : 6;
  else
    code = ArrowDirection(Key);
  KeyboardPipeStep(code, Shift);
  // The key is left unconsumed after a pipe step, whatever a table row had set.
  CanHandle = true;
}

bool TOxProjeView::KeyTableCommand(uint16_t Key, TShiftState Shift, bool& CanHandle, bool& PipeStep)
{
  // Rows are tried from top to bottom and the first match wins, so rows with modifiers must stay
  // above the plain ones. Shift+F7, for instance, pastes to all kats, and if the plain F7 row came
  // first it would toggle the unit border instead. The result is true when a row matched.
  const bool ctrl = (Shift & ssCtrl) != 0, shift = (Shift & ssShift) != 0, alt = (Shift & ssAlt) != 0;
  const bool planView = ViewMode == 0, netView = ViewMode == 1;
  IPlan* plan = GetNet();
  std::unique_ptr<IPlanKeyEdits> planHold;
  IPlanKeyEdits* planEdits = PlanKeyEdits(plan, planHold);
  INetwork* net = GetPipe();
  std::unique_ptr<INetworkKeyEdits> netHold;
  INetworkKeyEdits* netEdits = NetworkKeyEdits(net, netHold);
  TKeyboardState& keys = TKeyboardState::Global();
  // Ctrl with the letter, or with the key 32 above it (numeric pad and function keys).
  auto ctrlKey = [&](char Letter) { return ctrl && (Key == Letter || Key == Letter + 32); };
  // The strict form leaves the key 32 above alone: Ctrl+F1 (0x70, 'P' plus 32) does not match the
  // P row.
  auto ctrlOnly = [&](char Letter) { return ctrl && Key == Letter; };
  auto indicator = [this](const char* Text) { Shell().ShowModeIndicator(U8(Text)); };
  // Each row that matches ends here: Consumed, and the pipe step when marked.
  auto done = [&](bool Consumed, bool Step) {
    // An unconsumed row leaves CanHandle as it was; it does not set it to true.
    if (Consumed)
      CanHandle = false;
    PipeStep = Step;
    return true;
  };
  TDoublePoint mid;
  double length = 0;
  int32_t size = 0;

  if (Key == vkTab) {
    if (OnTabQuery && OnTabQuery())
      return done(true, false);
    if (shift) {
      // The empty test also keeps the modulo from dividing by zero. With three kats shown, tab 2
      // goes on to (2 + 1) % 3 = 0.
      if (!ShownKats.empty())
        SetActiveKat((ActiveKatTab + 1) % static_cast<int32_t>(ShownKats.size()));
    } else if (netView && netEdits) {
      netEdits->SelectNextPath();
    } else if (planView && planEdits && planEdits->HasSelectedRoom()) {
      planEdits->StepRoomKind(1);
    }
    Repaint();
    return done(true, false);
  }
  if (Key == vkBack) {
    if (netView && netEdits)
      netEdits->SelectPreviousPath();
    else if (planView && planEdits && planEdits->HasSelectedRoom())
      planEdits->StepRoomKind(-1);
    Repaint();
    return done(true, false);
  }
  if (Key == vkF1 && shift) {
    Proje->ArrowsSouthWest = Proje->ArrowsSouthWest ? 0 : 1;
    indicator(Proje->ArrowsSouthWest ? "İNİŞ/ÇIKIŞ OKU: MOD1" : "İNİŞ/ÇIKIŞ OKU: MOD2");
    Repaint();
    return done(false, true);
  }
  if (Key == vkF3) {
    if (Component)
      Component->SetSnapToNearPoint(!Component->SnapToNearPoint());
    ShowStatusText(QString());
    // The state is read back after the switch, so the indicator shows what the component accepted;
    // without a component it reads as off.
    indicator(Component && Component->SnapToNearPoint() ? "SNAP: AÇIK" : "SNAP: KAPALI");
    return done(false, true);
  }
  if (ctrlKey('E')) {
    CenterDetailOnSelection();
    return done(true, true);
  }
  if (ctrlKey('F')) {
    Repaint();
    return done(true, true);
  }
  if ((Key == 'Q' || Key == vkF2) && shift) {
    SetDetailWindow(1);
    return done(true, false);
  }
  if ((Key == 'Q' || Key == vkF2) && ctrl) {
    SetDetailWindow(0);
    return done(true, false);
  }
  if (ctrlOnly('G') && planView && plan) {
    if (planEdits)
      planEdits->AlignThickWalls();
    Repaint();
    return done(true, true);
  }
  if (ctrlKey('C')) {
    MarkCopySource();
    return done(true, false);
  }
  if (ctrlKey('X'))
    return done(true, true);
  // Without a selected wall the row does not match, and the key goes on to the rows below.
  if ((ctrlKey('D') || ctrlKey('M')) && planView && planEdits && planEdits->GetSelectedWall(mid, length)) {
    const bool copy = ctrlKey('D');
    int32_t d = 0;
    if (InputInteger(copy ? U8("Duvar Kopyalama") : U8("Duvar Öteleme"), U8("Mesafeyi cm cinsinden giriniz"), d) &&
        d != 0) {
      const double shiftBy = ProgramSettings::CmToUnits(d);
      // A copy is moved by one default wall thickness more than the distance entered, in the same
      // direction. Entering -50 gives minus one thickness plus the converted -50. A plain shift
      // uses the entered distance alone.
      if (copy)
        planEdits->CopySelectedPathParallel((d > 0 ? 1 : -1) * ProgramSettings::Global().DefaultWallThickness + shiftBy);
      else
        planEdits->ShiftSelectedPath(shiftBy);
    }
    Repaint();
    return done(true, false);
  }
  if (ctrlKey('T') && planView && planEdits && planEdits->GetSelectedWall(mid, length)) {
    planEdits->SplitSelectedPath();
    Repaint();
    return done(true, false);
  }
  if (ctrlKey('T') && netView && netEdits && netEdits->GetSelectedPath(mid, length, size)) {
    netEdits->SplitSelectedPath();
    // The split changes the network, so it is recalculated before the repaint.
    net->Recalculate(false, true);
    Repaint();
    return done(true, false);
  }
  if (ctrlKey('W')) {
    // A second press while tool mode 9 is active returns to the selection tool.
    if (Component && Component->ToolMode() == 9)
      SetTool(tkSelect, 0, QString());
    else
      SetTool(tkDelete, 9, QString());
    return done(true, false);
  }
  if (ctrlKey('O')) {
    if (OnOpenRequest)
      OnOpenRequest();
    return done(true, true);
  }
  if (ctrlKey('S')) {
    // A refusal thrown by the save ends up in KeyStroke, which shows it and consumes the key.
    SaveProject(false);
    return done(true, true);
  }
  if (ctrlKey('N')) {
    if (OnNewRequest)
      OnNewRequest();
    return done(true, true);
  }
  if (ctrlOnly('P'))
    return done(true, true);
  if (ctrlOnly('R')) {
    // Unused knots go first so that the recalculation no longer sees them; the extension targets
    // are updated from the recalculated network.
    if (netEdits)
      netEdits->RemoveUnusedKnots();
    if (net) {
      net->Recalculate(true, true);
      net->UpdateExtensionTargets();
    }
    Repaint();
    return done(true, false);
  }
  if (ctrlKey('H')) {
    if (netEdits)
      netEdits->SetKeepFlag(true);
    BeforeChangeHook::Call();
    return done(true, true);
  }
  if (ctrlKey('B')) {
    ConnectPoints();
    return done(true, false);
  }
  if (ctrlKey('I'))
    return done(true, true);
  if (ctrlKey('V')) {
    Paste();
    return done(true, false);
  }
  if ((Key == 'V' || Key == vkF7) && shift) {
    PasteToAllKats();
    return done(true, false);
  }
  if (Key == vkF4) {
    CycleViewMode();
    return done(true, false);
  }
  if (Key == vkF5 && !ctrl && !shift && !alt) {
    if (netView && netEdits) {
      // The sizes run 1, 2, 3 and back to 1, since 3 % 3 + 1 is 1.
      const int32_t next = netEdits->OutletCircleSize() % 3 + 1;
      netEdits->SetOutletCircleSize(next);
      Repaint();
      indicator(next == 1   ? "ÇIKIŞ DAİRE BÜYÜKLÜĞÜ: KÜÇÜK"
                : next == 2 ? "ÇIKIŞ DAİRE BÜYÜKLÜĞÜ: ORTA"
                            : "ÇIKIŞ DAİRE BÜYÜKLÜĞÜ: BÜYÜK");
    }
    return done(true, false);
  }
  if (Key == vkF2) {
    if (Component)
      Component->SetDetailWindow(!Component->DetailWindow());
    return done(true, false);
  }
  if (Key == vkF7) {
    Proje->ShowUnitBorder = Proje->ShowUnitBorder ? 0 : 1;
    Repaint();
    indicator(Proje->ShowUnitBorder ? "BİRİM SINIRI: GÖSTER" : "BİRİM SINIRI: GİZLE");
    return done(true, false);
  }
  if (Key == vkF6) {
    if (planEdits && Component)
      planEdits->ToggleWallRectOrientation(Component->LastToolFigure());
    return done(true, false);
  }
  if (Key == vkF8) {
    // KeyboardPipeStep passes this mode to ExtendTo, so it affects the next keyboard extension.
    keys.LineInsertMode = !keys.LineInsertMode;
    indicator(keys.LineInsertMode ? "HAT ÇİZİM MODU: EKLEME" : "HAT ÇİZİM MODU: AYRIM");
    return done(true, false);
  }
  if (Key == vkF9) {
    // The mode runs 0, 1, 2, 0. KeyboardPipeStep hands it to MoveKnot when the move tool is
    // active.
    PointMoveMode = (PointMoveMode + 1) % 3;
    indicator(PointMoveMode == 0   ? "NOKTA TAŞIMA MODU: NORMAL"
              : PointMoveMode == 1 ? "NOKTA TAŞIMA MODU: İLERİ"
                                   : "NOKTA TAŞIMA MODU: GERİ");
    return done(true, true);
  }
  if (Key == vkInsert || Key == vkApps) {
    if (Component) {
      // A selected network opens the menu at its active knot for both keys. A selected plan opens
      // it at its selection point, and only for the Apps key.
      if (net && Selected(net->NetworkFigure())) {
        if (IPipeKnot* knot = net->GetActiveKnot())
          Component->ShowPopupMenu(knot->Position().X, knot->Position().Y);
      } else if (Key == vkApps && plan && Selected(plan->PlanFigure())) {
        const TDoublePoint p = plan->GetSelectionPoint();
        Component->ShowPopupMenu(p.X, p.Y);
      }
    }
    return done(true, true);
  }
  if (Key == vkF12 && planView) {
    if (Component)
      Component->SetGuideTrace(Component->GuideTrace() == gtNone ? gtCustom : gtNone);
    return done(false, true);
  }
  if (Key == vkF11 && netView && netEdits && netEdits->GetSelectedPath(mid, length, size)) {
    // An index outside the table prefills 0 instead of reading past its end.
    int32_t diameter = size >= 0 && size < static_cast<int32_t>(PipeDnTable.size()) ? PipeDnTable[size] : 0;
    const QPoint at = ScreenPointOf(mid);
    if (InputIntegerAt(U8("Boru parçası çapı (mm)"), diameter, at.x(), at.y())) {
      // The entry must equal a table value exactly. Anything else leaves index at -1 and only
      // beeps, before the change hook is called, so a rejected entry starts no undo step.
      int32_t index = -1;
      for (size_t i = 0; i < PipeDnTable.size(); ++i)
        if (PipeDnTable[i] == diameter)
          index = static_cast<int32_t>(i);
      if (index < 0) {
        Shell().Beep();
      } else {
        BeforeChangeHook::Call();
        netEdits->SetPathDiameter(index);
        // SaveProject runs the automatic design only while FromFile is 0, so this keeps a later
        // save from designing over the diameter set by hand.
        Proje->FromFile = 1;
        net->Recalculate(false, true);
        Repaint();
      }
    }
    return done(true, false);
  }
  if (ctrlKey('K') && netView && netEdits && netEdits->IsDwellingValveSelected()) {
    netEdits->RenumberDwellingValves();
    net->Recalculate(false, true);
    Repaint();
    return done(false, true);
  }
  if (ctrlKey('J') && netView && netEdits && net->GetActiveKnot()) {
    IPipeKnot* knot = net->GetActiveKnot();
    const QPoint at = ScreenPointOf(knot->Position());
    int32_t h = 0;
    // A negative height lowers the knot; a cancelled prompt or 0 changes nothing.
    if (InputIntegerAt(U8("Nokta yükseltme (cm)"), h, at.x(), at.y()) && h != 0) {
      TDoublePoint p = knot->Position();
      p.Z += ProgramSettings::CmToUnits(h);
      // Mode 0 is passed whatever PointMoveMode holds, so the F9 setting does not affect raising a
      // knot.
      netEdits->MoveKnot(knot, p, 0);
      net->Recalculate(false, true);
      Repaint();
    }
    return done(false, true);
  }
  if (ctrlOnly('U')) {
    QString unitNo;
    if (planView && planEdits && planEdits->GetSelectedWall(mid, length)) {
      // The prompt shows whole centimetres, and an unchanged answer is ignored. A wall of 250.4 cm
      // appears as 250, and confirming 250 keeps 250.4 instead of rounding it.
      const int32_t old = static_cast<int32_t>(std::lround(ProgramSettings::UnitsToCm(length)));
      int32_t l = old;
      const QPoint at = ScreenPointOf(mid);
      if (InputIntegerAt(U8("Duvar uzunluğu (cm)"), l, at.x(), at.y()) && l != old && l != 0) {
        BeforeChangeHook::Call();
        // A negative entry sets the same length with the second argument true: -300 becomes 300 cm
        // and true.
        planEdits->SetSelectedWallLength(ProgramSettings::CmToUnits(std::abs(l)), l < 0);
      }
      Repaint();
    } else if (netView && netEdits && netEdits->GetSelectedPath(mid, length, size)) {
      const int32_t old = static_cast<int32_t>(std::lround(ProgramSettings::UnitsToCm(length)));
      int32_t l = old;
      const QPoint at = ScreenPointOf(mid);
      // A pipe segment accepts only positive lengths; 0 and negative entries are ignored.
      if (InputIntegerAt(U8("Boru parçası uzunluğu (cm)"), l, at.x(), at.y()) && l != old && l > 0)
        netEdits->SetPathLength(ProgramSettings::CmToUnits(l));
      Repaint();
    } else if (netView && netEdits && netEdits->GetSelectedDwellingValve(mid, unitNo)) {
      const QPoint at = ScreenPointOf(mid);
      if (InputStringAt(U8("Daire No"), U8("Daire noyu giriniz"), unitNo, at.x(), at.y())) {
        netEdits->SetSelectedValveUnitNo(unitNo);
        net->Recalculate(false, true);
      }
      Repaint();
    } else {
      Shell().Beep();
    }
    return done(true, false);
  }
  if (ctrlKey('L')) {
    if (planView) {
      StartWallTool();
    } else if (netView) {
      StartPipeTool();
      if (Component && net)
        Component->SelectFigure(net->NetworkFigure());
      Repaint();
    }
    return done(true, false);
  }
  // No row matched: CanHandle is unchanged and the caller goes on to the pipe step.
  return false;
}

void TOxProjeView::KeyboardPipeStep(int32_t Code, TShiftState Shift)
{
  TKeyboardState& keys = TKeyboardState::Global();
  INetwork* net = GetPipe();
  std::unique_ptr<INetworkKeyEdits> hold;
  INetworkKeyEdits* edits = NetworkKeyEdits(net, hold);
  IPipeKnot* knot = net ? net->GetActiveKnot() : nullptr;
  const bool moveTool = ToolKind == tkKnotMove;
  const bool ctrl = (Shift & ssCtrl) != 0;
  // The setting is read before anything changes, because every exit must restore this value and
  // not simply switch repainting on.
  const bool repaintWas = Component && Component->AutoRepaint();
  // Steps 8 and 9: every way out.
  auto finish = [&] {
    // A step back onto an existing point can leave a segment of no length at the knot, so that is
    // cleaned up before the repaint. Code is stored last for the next call's undo grouping.
    if (knot && edits) {
      edits->DeleteZeroLengthPathAt(knot);
      if (Component && Component->DetailWindow())
        CenterDetailOnSelection();
    }
    if (Component)
      Component->SetAutoRepaint(repaintWas);
    Repaint();
    keys.LastPipeStepKey = Code;
  };
  if (!knot || !edits) {
    // finish captures knot by reference, so clearing it skips the clean-up while repainting and
    // the last key are still handled.
    knot = nullptr;
    finish();
    return;
  }
  // A run of steps in one direction is one undo step.
  const bool turn = Code != keys.LastPipeStepKey;
  // Right, Right, Up calls the hook at the first Right and again at Up; the second Right joins the
  // first. Ctrl+Return calls it each time.
  if (Code == 7 || turn) {
    BeforeChangeHook::Call();
    edits->SetKeepFlag(false);
  } else if (edits->IsRootKnot(knot)) {
    // At the root knot even a repeated direction gets its own undo step.
    BeforeChangeHook::Call();
  }
  auto moved = [knot](int32_t Direction, double Step) {
    // This works on a copy, so the knot stays put while a target is tested. Up is a smaller Y and
    // down a larger one; codes 5 and 6 change the height Z.
    TDoublePoint q = knot->Position();
    switch (Direction) {
    case 1: q.Y -= Step; break;
    case 2: q.X += Step; break;
    case 3: q.Y += Step; break;
    case 4: q.X -= Step; break;
    case 5: q.Z += Step; break;
    case 6: q.Z -= Step; break;
    default: break;
    }
    return q;
  };
  auto reachable = [&](const TDoublePoint& Q) {
    // Unused knots may be what blocks the way, so a refusal is tested again after they are
    // removed. The removal stays in effect even if the second test fails too.
    if (edits->CanExtendTo(knot, Q))
      return true;
    edits->RemoveUnusedKnots();
    return edits->CanExtendTo(knot, Q);
  };
  // Turning off a knot that feeds further segments leaves it by 10 units first.
  double step = ctrl && !moveTool ? 1.0 : 2.0;
  if (!moveTool && Code >= 1 && Code <= 6 && turn && edits->HasFollowingPaths(knot)) {
    // If the 10-unit target cannot be reached, the step is dropped rather than tried with a
    // shorter length.
    if (!reachable(moved(Code, 10.0))) {
      finish();
      return;
    }
    step = 10.0;
  }
  if (Component)
    Component->SetAutoRepaint(false);
  // A refused edit still gives the surface its repaint back.
  struct TRepaintBack {
    TVectrune* Cad;
    bool Was;
    ~TRepaintBack()
    {
      // This covers an edit that throws and so bypasses finish. On the ordinary ways out finish
      // has already restored the value, and setting it again changes nothing.
      if (Cad)
        Cad->SetAutoRepaint(Was);
    }
  } repaintBack{Component, repaintWas};
  if (Code == 7) {
    edits->RunToTarget();
  } else if (Code >= 1 && Code <= 6) {
    const TDoublePoint q = moved(Code, step);
    if (moveTool) {
      // Moving skips the reach test, which applies to extensions alone.
      edits->MoveKnot(knot, q, PointMoveMode);
    } else {
      if (!reachable(q)) {
        finish();
        return;
      }
      // With Ctrl the short extension sets the direction, and RunToTarget then continues from it.
      edits->ExtendTo(q, keys.LineInsertMode);
      if (ctrl)
        edits->RunToTarget();
    }
  }
  finish();
}

void TOxProjeView::ConnectPoints()
{
  INetwork* net = GetPipe();
  std::unique_ptr<INetworkKeyEdits> hold;
  INetworkKeyEdits* edits = NetworkKeyEdits(net, hold);
  // OwnsKnot is asked before the stored knot is used, because the network may have changed since
  // it was recorded.
  if (CopyKind == 2 && CopyKnot && edits && net->OwnsKnot(CopyKnot)) {
    BeforeChangeHook::Call();
    // The texts are indexed by the result of ConnectKnots, so their order must follow its codes.
    // Entry 0 is a null placeholder that the 1 to 4 range test keeps from being read.
    static const char* const Messages[] = {nullptr, "Seçilen Noktalar farklı yüksekliklerde bulunuyor!",
                                           "Bir hata oluştu!", "Seçilen Noktalar yatay yada dikey dogrultuda olmalıdır!",
                                           "Seçilen Noktalar birbirlerinin yolu üzerindeler!"};
    const int32_t result = edits->ConnectKnots(CopyKnot, net->GetActiveKnot());
    if (result >= 1 && result <= 4)
      TUi::Current().ShowMessageDialog(U8(Messages[result]), U8("Hata Mesajı"));
  }
  Repaint();
}
