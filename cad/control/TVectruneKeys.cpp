// The component's keyboard: the running tool's figure and the selected
// figures are offered each key first, then the host, then the shortcut table.

#include "cad/control/TVectrune.h"
#include "cad/control/VRCommandIds.h"
#include "cad/figures/TFigure.h"
#include "cad/foundation/VRUtils.h"

namespace {

// The platform's virtual-key codes the table uses.
constexpr uint16_t kEscape = 0x1B;
constexpr uint16_t kLeft = 0x25;
constexpr uint16_t kUp = 0x26;
constexpr uint16_t kRight = 0x27;
constexpr uint16_t kDown = 0x28;
constexpr uint16_t kDelete = 0x2E;
}  // namespace

// Callers pass DX positive to the right and DY positive upwards. The signs are turned here to suit
// the drawing's zero corner, so with zero at the top the Up key's (0, 1) becomes (0, -1).
void TVectrune::MoveByArrows(double DX, double DY)
{
  if (VerticalZero() == vzTop)
    DY = -DY;
  if (HorizontalZero() == vzRight)
    DX = -DX;
  // The handler is told the offsets after the sign change and can stop the move by clearing
  // canMove.
  bool canMove = true;
  if (OnMoveByArrows)
    OnMoveByArrows(this, DX, DY, canMove);
  if (!canMove)
    return;
  MoveSelection(DX, DY);
  RepaintSurface();
}

// True means the key was used up by the running tool or the table. False is returned for unknown
// keys and also when a selected figure took the key itself.
bool TVectrune::KeyCommand(uint16_t Key, uint8_t KeyState)
{
  const TShiftState shift = KeyStateToShift(KeyState);
  if (fToolTrace != nullptr) {
    // The trace is drawn in XOR, so this call wipes it before the figure changes and the one after
    // shows the new shape. CommitToolFigure relies on the trace being visible, as it wipes it once
    // more.
    DrawToolTrace();
    bool finish = false;
    bool handled = fToolTrace->ToolKeyDown(fClickCount, Key, finish, static_cast<uint8_t>(shift));
    DrawToolTrace();
    if (finish) {
      CommitToolFigure(shift);
      handled = true;
    }
    if (handled)
      return true;
  }
  // Both handlers share one flag, so the second can overrule the first. Clearing it blocks the
  // shortcuts, but the selected figures are still offered the key.
  bool canHandle = true;
  if (OnKeyStroke)
    OnKeyStroke(this, Key, shift, canHandle);
  if (OnKeyStrokeVB)
    OnKeyStrokeVB(this, Key, KeyState, canHandle);
  bool taken = false;
  // The loop does not stop at the first taker, so several selected figures can react to the same
  // key.
  for (int32_t i = 0; i < SelectedCount(); ++i)
    if (GetSelected(i)->ToolKeyPress(Key, static_cast<uint8_t>(shift)))
      taken = true;
  if (taken) {
    RepaintSurface();
    return false;
  }
  if (!canHandle || !KeyCommands)
    return false;

  const bool ctrl = (shift & ssCtrl) != 0;
  switch (Key) {
  case kEscape: CancelTool(); return true;
  // With Ctrl an arrow moves by 20 units instead of 1.
  case kLeft: MoveByArrows(ctrl ? -20 : -1, 0); return true;
  case kRight: MoveByArrows(ctrl ? 20 : 1, 0); return true;
  case kUp: MoveByArrows(0, ctrl ? 20 : 1); return true;
  case kDown: MoveByArrows(0, ctrl ? -20 : -1); return true;
  case kDelete:
    // Delete pressed while another widget has the focus must not remove figures.
    if (!hasFocus() && !Surface()->hasFocus())
      return false;
    DeleteSelection();
    return true;
  default: break;
  }
  // From here on the keys are shortcuts with Ctrl, and a plain letter or digit is reported as not
  // handled.
  if (!ctrl)
    return false;
  switch (Key) {
  case '0': SetGuideTrace(gtNone); break;
  case '3': SetGuideTrace(gtThirty); break;
  case '4': SetGuideTrace(gtFortyFive); break;
  case '6': SetGuideTrace(gtSixty); break;
  case '9': SetGuideTrace(gtNinty); break;
  case 'A': SelectLayerFigures(ActiveLayer()); break;
  case 'B': lower(); break;
  case 'F': raise(); break;
  case 'C': ExecuteCommand(cmCopy); break;
  case 'X': ExecuteCommand(cmCut); break;
  case 'V': ExecuteCommand(cmPaste); break;
  case 'D': ExecuteCommand(cmOffsetSelection); break;
  case 'E': SetLockTextSelection(!LockTextSelection()); break;
  case 'G':
    if (shift & ssShift)
      UngroupSelection();
    else
      GroupSelection();
    break;
  case 'I': ExecuteCommand(cmBreakAtIntersections); break;
  case 'L': RenameSelectedFigure(); break;
  case 'M': ExecuteCommand(cmMakeBlock); break;
  case 'N': ExecuteCommand(cmNew); break;
  case 'O': ExecuteCommand(cmOpen); break;
  case 'S': ExecuteCommand(cmSave); break;
  case 'P': ExecuteCommand(cmPrint); break;
  case 'Q': SetDetailWindow(!DetailWindow()); break;
  case 'R': ExecuteCommand(cmConvertToCurves); break;
  case 'T': SetLockGuides(!LockGuides()); break;
  case 'U': ThinSelectedPolylines(); break;
  case 'W': WeldSelection(); break;
  case 'Y': Redo(); break;
  case 'Z': Undo(); break;
  default: return false;
  }
  return true;
}
