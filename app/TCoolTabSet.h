#pragma once
// The program's tab strip: flat tabs, the selected one in its own colour and
// bold, each tab able to carry an object, and a before-change handler that
// may refuse a switch. Every switch, by the user or by the program, goes
// through SetTabIndex, so the handlers see all of them.

#include <QColor>
#include <QTabBar>
#include <cstdint>
#include <functional>

#include "platform/Colors.h"

/// The colour with Amount taken from each of red, green and blue (not below
/// 0); a system colour counts by its RGB value.
TColor DarkerColor(TColor Color, int32_t Amount);
/// The colour with Amount added to each channel (not above 255).
TColor LighterColor(TColor Color, int32_t Amount);

/// The tab strip.
class TCoolTabSet : public QTabBar {
public:
  using TBeforeChange = std::function<void(TCoolTabSet* Sender, int32_t NewTab, bool& CanChange)>;
  using TChange = std::function<void(TCoolTabSet* Sender)>;

  explicit TCoolTabSet(QWidget* Parent = nullptr);

  /// The selected tab; -1 for none.
  int32_t TabIndex() const { return fTabIndex; }
  /// An index below -1 or beyond the last tab means -1; the same index does
  /// nothing. OnBeforeChange may refuse; otherwise the tab is selected and
  /// OnChange fires.
  void SetTabIndex(int32_t Index);
  int32_t TabCount() const { return count(); }
  /// Appends a tab carrying Object (not owned); the selection stays.
  void AddTab(const QString& Text, const void* Object = nullptr);
  /// The object a tab carries; nullptr out of range.
  const void* TabObject(int32_t Index) const;
  /// No tabs; TabIndex -1 (no handler fires).
  void ClearTabs();

  /// The box colour of the selected tab.
  QColor SelColor() const { return fSelColor; }
  void SetSelColor(const QColor& Value);
  /// The smallest tab width in pixels.
  int32_t MinWidth() const { return fMinWidth; }
  void SetMinWidth(int32_t Value);

  TBeforeChange OnBeforeChange;
  TChange OnChange;

protected:
  void mousePressEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  QSize tabSizeHint(int Index) const override;

private:
  void ApplyStyle();
  /// Shows Index as the current tab without any handler.
  void ShowIndex(int32_t Index);

  int32_t fTabIndex = -1;
  QColor fSelColor{0xA8, 0x00, 0x00};
  int32_t fMinWidth = 0;
  bool fShowing = false;
};
