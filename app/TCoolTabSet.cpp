/*
 * A tab strip that keeps its own selected index beside Qt's current tab. SetTabIndex asks
 * OnBeforeChange, stores the index, shows it through ShowIndex and then calls OnChange; a left
 * click on a tab ends up there too. fShowing marks the changes the strip makes itself, so that the
 * currentChanged handler ignores them and puts back other switches.
 */
#include "app/TCoolTabSet.h"

#include <QMouseEvent>
#include <QVariant>
#include <QWheelEvent>
#include <algorithm>

namespace {
TColor ShiftChannels(TColor Color, int32_t Amount)
{
  const TColor rgb = ColorToRGB(Color);
  TColor out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    // The channel is signed before Amount is added, so it can go below 0 and be clamped instead of
    // wrapping. Adding 20 to 0x0A10FA gives 0x1E24FF: the low channel, 250, would reach 270 and
    // stops at 255.
    const int32_t channel = std::clamp(static_cast<int32_t>((rgb >> shift) & 0xFF) + Amount, 0, 255);
    out |= static_cast<TColor>(channel) << shift;
  }
  return out;
}
}  // namespace

TColor DarkerColor(TColor Color, int32_t Amount) { return ShiftChannels(Color, -Amount); }

TColor LighterColor(TColor Color, int32_t Amount) { return ShiftChannels(Color, Amount); }

TCoolTabSet::TCoolTabSet(QWidget* Parent) : QTabBar(Parent)
{
  setFocusPolicy(Qt::NoFocus);
  setDrawBase(false);
  setExpanding(false);
  setUsesScrollButtons(true);
  resize(185, 21);
  // A switch made by Qt itself (a tab removed before the current one) only
  // follows the strip; the strip's own index stays the truth.
  connect(this, &QTabBar::currentChanged, this, [this](int Index) {
    if (!fShowing && Index != fTabIndex)
      ShowIndex(fTabIndex);
  });
  ApplyStyle();
}

void TCoolTabSet::SetTabIndex(int32_t Index)
{
  if (Index < -1 || Index >= count())
    Index = -1;
  if (Index == fTabIndex)
    return;
  bool canChange = true;
  if (OnBeforeChange)
    OnBeforeChange(this, Index, canChange);
  if (!canChange)
    return;
  // Set before OnChange, so that the handler reads the new index; OnBeforeChange still saw the old
  // one.
  fTabIndex = Index;
  ShowIndex(Index);
  if (OnChange)
    OnChange(this);
}

void TCoolTabSet::AddTab(const QString& Text, const void* Object)
{
  // Qt makes the first tab of an empty strip current by itself; fShowing hides that from the
  // handler, and fTabIndex stays -1.
  fShowing = true;
  const int i = addTab(Text);
  // The pointer is kept as an integer, so nothing here notices when the object is deleted.
  setTabData(i, QVariant::fromValue(reinterpret_cast<quintptr>(Object)));
  fShowing = false;
  ShowIndex(fTabIndex);
}

const void* TCoolTabSet::TabObject(int32_t Index) const
{
  if (Index < 0 || Index >= count())
    return nullptr;
  return reinterpret_cast<const void*>(tabData(Index).value<quintptr>());
}

void TCoolTabSet::ClearTabs()
{
  fShowing = true;
  while (count() > 0)
    removeTab(count() - 1);
  fShowing = false;
  fTabIndex = -1;
}

void TCoolTabSet::SetSelColor(const QColor& Value)
{
  fSelColor = Value;
  ApplyStyle();
}

void TCoolTabSet::SetMinWidth(int32_t Value)
{
  fMinWidth = std::max(0, Value);
  ApplyStyle();
}

void TCoolTabSet::ApplyStyle()
{
  setStyleSheet(QStringLiteral("QTabBar::tab { padding: 2px 8px; }"
                               "QTabBar::tab:selected { background: %1; color: white; font-weight: bold; }")
                    .arg(fSelColor.name()));
  updateGeometry();
  update();
}

void TCoolTabSet::ShowIndex(int32_t Index)
{
  fShowing = true;
  // A strip with tabs always shows one as current; -1 shows none selected
  // only when there are no tabs.
  if (Index >= 0 && Index < count())
    setCurrentIndex(Index);
  fShowing = false;
}

QSize TCoolTabSet::tabSizeHint(int Index) const
{
  QSize size = QTabBar::tabSizeHint(Index);
  size.setWidth(std::max(size.width(), fMinWidth));
  return size;
}

void TCoolTabSet::mousePressEvent(QMouseEvent* Event)
{
  if (Event->button() != Qt::LeftButton) {
    Event->ignore();
    return;
  }
  const int hit = tabAt(Event->position().toPoint());
  if (hit < 0) {
    // The scroll buttons are children of their own; a press on the bare strip does nothing.
    Event->ignore();
    return;
  }
  Event->accept();
  SetTabIndex(hit);
}

// Qt's own wheel handling would change the current tab without asking OnBeforeChange.
void TCoolTabSet::wheelEvent(QWheelEvent* Event) { Event->ignore(); }

void TCoolTabSet::keyPressEvent(QKeyEvent* Event) { Event->ignore(); }
