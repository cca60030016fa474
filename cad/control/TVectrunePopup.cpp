// The component's popup menu: the library's standard items, the items of the
// one selected figure and the host's own captions, each with a numeric tag
// that one handler dispatches.

#include <QMenu>

#include <functional>

#include "cad/control/TVectrune.h"
#include "cad/figures/TFigure.h"

namespace {

// Tags of the standard items.
enum : int32_t {
  ptZoom = 0, ptOrder = 1, ptToFront = 3, ptToBack = 4, ptForward = 5, ptBackwards = 6, ptGroup = 7,
  ptRotate = 8, ptLock = 9, ptUnlock = 10, ptWeld = 11, ptZoomIn = 12, ptZoomOut = 13, ptActualSize = 14,
  ptFit = 15, ptZoom50 = 16, ptZoom200 = 17, ptCreateDims = 18, ptClearDims = 19
};
// The tag ranges must not overlap, because PopupItemClick tells the kind of item from the number
// alone: standard items lie below 20, figure items start at 20, figure captions at 110 and host
// captions at 500.
constexpr int32_t kFigureTagStart = 20;
constexpr int32_t kCaptionTagStart = 110;
constexpr int32_t kCaptionTagEnd = 120;
constexpr int32_t kHostTagStart = 500;
// How deep submenus get the click handler.
constexpr int32_t kMenuDepth = 4;

// The tag travels in the action's data, where PopupItemClick reads it back.
QAction* AddTagged(QMenu* Menu, const QString& Caption, int32_t Tag)
{
  QAction* a = Menu->addAction(Caption);
  a->setData(Tag);
  return a;
}

// A submenu is tagged on its menuAction, the entry shown in the parent menu.
QMenu* AddSubmenu(QMenu* Menu, const QString& Caption, int32_t Tag)
{
  QMenu* sub = Menu->addMenu(Caption);
  sub->menuAction()->setData(Tag);
  return sub;
}

}  // namespace

// The menu is rebuilt from the current selection for every showing. False is returned just for
// psCancel, and ShowPopupMenu then shows nothing.
bool TVectrune::BuildPopupMenu()
{
  if (PopStyle == psCancel)
    return false;
  fPopup->clear();
  // Clearing a menu removes its entries but not the submenu objects, which are its children and
  // would pile up. Direct children suffice, because deeper submenus are deleted along with their
  // parents.
  for (QMenu* old : fPopup->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
    delete old;
  if (PopStyle == psStandart) {
    const int32_t selected = SelectedCount();
    if (DrawingPop) {
      QMenu* zoom = AddSubmenu(fPopup, QStringLiteral("Zoom"), ptZoom);
      AddTagged(zoom, QStringLiteral("Zoom In"), ptZoomIn);
      AddTagged(zoom, QStringLiteral("Zoom Out"), ptZoomOut);
      AddTagged(zoom, QStringLiteral("Actual Size"), ptActualSize);
      AddTagged(zoom, QStringLiteral("Fit To Page"), ptFit);
      AddTagged(zoom, QStringLiteral("Zoom 50%"), ptZoom50);
      AddTagged(zoom, QStringLiteral("Zoom 200%"), ptZoom200);
      // Ordering needs a second figure in the drawing to order against.
      if (selected > 0 && FigureCount() > 1) {
        QMenu* order = AddSubmenu(fPopup, QStringLiteral("Order"), ptOrder);
        AddTagged(order, QStringLiteral("Bring To Front"), ptToFront);
        AddTagged(order, QStringLiteral("Send To Back"), ptToBack);
        AddTagged(order, QStringLiteral("Bring Forward"), ptForward);
        AddTagged(order, QStringLiteral("Send Backwards"), ptBackwards);
      }
      if (selected > 1)
        AddTagged(fPopup, QStringLiteral("Group Selection"), ptGroup);
      if (selected > 0) {
        AddTagged(fPopup, QStringLiteral("Rotate Selection"), ptRotate);
        AddTagged(fPopup, QStringLiteral("Lock Selection"), ptLock);
        AddTagged(fPopup, QStringLiteral("UnLock Selection"), ptUnlock);
      }
      if (SelectedKindCount(skLine) > 0 || SelectedKindCount(skPolyline) > 0)
        AddTagged(fPopup, QStringLiteral("Weld Into Polyline"), ptWeld);
      AddTagged(fPopup, QStringLiteral("Create Dimension Lines"), ptCreateDims);
      AddTagged(fPopup, QStringLiteral("Clear Dimension Lines"), ptClearDims);
    }
    // This is the first tag past the figure's own items, so starting it at 20 means there are none
    // yet.
    fFigureItemLimit = kFigureTagStart;
    if (selected == 1) {
      TFigure* f = GetSelected(0);
      QAction* separator = fPopup->addSeparator();
      // BuildContextMenu advances this number as it hands out tags. If a figure adds three items,
      // they take 20, 21 and 22, and the limit becomes 23.
      int32_t next = kFigureTagStart;
      if (f->PopupKind == 1 || f->PopupKind == 2)
        f->BuildContextMenu(fPopup, next);
      // Kind 1 brings the figure's own items, kind 3 a comma-separated caption list, and kind 2
      // both. The captions "A, B" get tags 110 and 111.
      if (f->PopupKind == 2 || f->PopupKind == 3) {
        int32_t tag = kCaptionTagStart;
        for (const QString& part : f->PopupCaptions().split(QLatin1Char(',')))
          AddTagged(fPopup, part.trimmed(), tag++);
      }
      // Without own items the separator is taken out again. Removing an action from a menu does
      // not free it, so it is deleted as well.
      if (next == kFigureTagStart) {
        fPopup->removeAction(separator);
        delete separator;
      }
      fFigureItemLimit = next;
    }
  } else {
    // A limit of 0 keeps a value from an earlier menu from letting figure tags through.
    fFigureItemLimit = 0;
  }
  if (!CustomPopItems.isEmpty()) {
    fPopup->addSeparator();
    int32_t tag = kHostTagStart;
    for (const QString& part : CustomPopItems.split(QLatin1Char(',')))
      AddTagged(fPopup, part, tag++);
  }
  // The lambda calls itself for submenus, which is why it is held in a std::function with a
  // declared type. It runs last, when all items, including those added by the figure, are in
  // place.
  std::function<void(QMenu*, int32_t)> wire = [&](QMenu* Menu, int32_t Depth) {
    for (QAction* a : Menu->actions()) {
      if (a->isSeparator())
        continue;
      // Older connections are dropped first, so one click reaches PopupItemClick once and a
      // figure's own connection does not run beside it.
      QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
      QObject::connect(a, &QAction::triggered, this, [this, a] { PopupItemClick(a); });
      // The top menu is level 1, so entries down to level 4 are connected and anything deeper is
      // not.
      if (a->menu() != nullptr && Depth < kMenuDepth)
        wire(a->menu(), Depth + 1);
    }
  };
  wire(fPopup, 1);
  return true;
}

void TVectrune::ShowPopupMenu(double X, double Y)
{
  if (!BuildPopupMenu())
    return;
  QPoint at;
  // A click in the detail window has no use for the world point, so its pixel position is mapped
  // to the screen from the attached window or else the surface.
  if (DetailClicked()) {
    const QPoint local(DetailClickPoint().X, DetailClickPoint().Y);
    at = AttachedWindow() != nullptr ? AttachedWindow()->mapToGlobal(local) : Surface()->mapToGlobal(local);
  } else {
    const TPoint p = WorldToScreen(DoublePoint(X, Y));
    at = QPoint(p.X, p.Y);
  }
  fPopup->popup(at);
}

void TVectrune::PopupItemClick(QAction* Item)
{
  if (Item == nullptr)
    return;
  const int32_t tag = Item->data().toInt();
  // Null when nothing is selected. The caption handler is then given null, and the figure's own
  // items are skipped.
  TFigure* first = SelectedCount() > 0 ? GetSelected(0) : nullptr;
  switch (tag) {
  case ptZoom:
  // Submenu headings only open their menu, so they leave without a repaint.
  case ptOrder: return;
  case ptToFront: ChangeOrder(1); break;
  case ptToBack: ChangeOrder(0); break;
  case ptForward: ChangeOrder(3); break;
  case ptBackwards: ChangeOrder(2); break;
  case ptGroup: GroupSelection(); break;
  case ptRotate: {
    std::vector<TFigure*> ordered;
    GetSelectionInOrder(&ordered);
    // With several figures selected, rotate mode is entered by the last one in the ordered
    // selection.
    if (!ordered.empty())
      ordered.back()->EnterRotateMode();
    RefreshSelection();
    break;
  }
  case ptLock:
  case ptUnlock:
    SetSelectionMoveLock(tag == ptLock);
    SetSelectionHandleLock(tag == ptLock);
    break;
  case ptWeld: WeldSelection(); break;
  case ptZoomIn: ZoomIn(); break;
  case ptZoomOut: ZoomOut(); break;
  case ptActualSize: ActualSize(); break;
  case ptFit: FitToWindow(); break;
  case ptZoom50: SetZoomScale(50); break;
  case ptZoom200: SetZoomScale(200); break;
  case ptCreateDims: CreateDimensionLines(); break;
  case ptClearDims: ClearDimensionLines(); break;
  default:
    // The host gets the position in the caption list: tag 112 arrives as 2. Tags 110 to 120 allow
    // positions 0 to 10.
    if (tag >= kCaptionTagStart && tag <= kCaptionTagEnd) {
      if (OnFigurePopMenuClicked)
        OnFigurePopMenuClicked(this, first, tag - kCaptionTagStart);
    } else if (tag >= kHostTagStart) {
      if (OnPopMenuClicked)
        OnPopMenuClicked(this, tag - kHostTagStart);
    } else if (tag < fFigureItemLimit && first != nullptr) {
      // The undo step must be pushed before the item runs, so that it holds the figure as it was.
      PushModifyUndo(first);
      first->RunContextMenuItem(tag);
    }
    break;
  }
  RepaintSurface();
}
