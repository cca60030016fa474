/*
 * Builds the component, releases what it holds, and tells the host about tool changes, repaints
 * and figure edits. SetTool and RepaintSurface let TVRDrawing do its work first and then call the
 * host's handler, so the handler sees the new state. Handlers are optional, and each one is tested
 * before it is called.
 */
#include "cad/control/TVectrune.h"

#include <QMenu>

#include "cad/figures/TFigure.h"

TVectrune::TVectrune(QWidget* Owner) : TVRDrawing(Owner)
{
  // ---- mouse tools, keys, status, popup ----
  fPopup = new QMenu(this);
  RegisterGUIEvent(geCoordText, 0, QString(), 0);
  RegisterGUIEvent(geLengthText, 0, QString(), 0);
  RegisterGUIEvent(geAngleText, 0, QString(), 0);
  fClickCount = 0;
  SubscribeGUIEvents();
  // ---- end of mouse tools, keys, status, popup ----
}

TVectrune::~TVectrune()
{
  UnsubscribeGUIEvents();
  fToolTrace.reset();
}

// ============================================================================
// Tool choice and host events
// ============================================================================

void TVectrune::CustomCommand(const QString& ComName)
{
  if (OnCustomCommand)
    OnCustomCommand(this, ComName);
}

void TVectrune::SelectTool(uint8_t Mode, const QString& ClassName) { SetTool(Mode, ClassName, nullptr); }

void TVectrune::SetTool(uint8_t Mode, const QString& ClassName, void* Data)
{
  TVRDrawing::SetTool(Mode, ClassName, Data);
  CurrentToolText = ClassName;
  if (OnToolChanged)
    OnToolChanged(this);
}

void TVectrune::RepaintSurface()
{
  TVRDrawing::RepaintSurface();
  if (SecondRepaintPending) {
    // Cleared before the second pass, so a request raised during that pass is kept for the next
    // repaint instead of being lost.
    SecondRepaintPending = false;
    TVRDrawing::RepaintSurface();
  }
  if (OnRefresh)
    OnRefresh(this);
}

void TVectrune::DoFigureModify(TFigure* Figure)
{
  if (OnFigureModify)
    OnFigureModify(this, Figure);
  NotifyUpdate(1);
}

TPoint TVectrune::WorldToScreen(const TDoublePoint& P) const
{
  double x = P.X, y = P.Y;
  // Replaces x and y in place, turning world units into surface pixels, which are then rounded and
  // shifted to the screen.
  WorldToSurface(x, y);
  const QPoint local(Round(x), Round(y));
  QWidget* window = AttachedWindow();
  const QPoint screen = window != nullptr ? window->mapToGlobal(local) : Surface()->mapToGlobal(local);
  return TPoint{screen.x(), screen.y()};
}
