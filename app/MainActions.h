#pragma once
// The main window's one action table: every menu item, tool bar button,
// zoom and side-panel button of the main window with its caption, hint and
// shortcut, in the window's layout order. The main window builds its menus,
// tool bars and strips from it and binds the commands it has to actions by
// name; an action without a command stays a placeholder (disabled, with the
// shared "not in this version" hint).

#include <QString>
#include <cstdint>
#include <vector>

/// Where an action stands and which rule enables it.
enum TMainActionFlag : uint32_t {
  mafNone = 0,
  /// Enabled only while a document exists.
  mafNeedsDocument = 1u << 0,
  /// Created hidden (the window or a command may show it later).
  mafHidden = 1u << 1,
  /// Disabled in every state (designed so).
  mafDisabled = 1u << 2,
  /// A check mark (ticked by the window).
  mafCheckable = 1u << 3,
  /// One of the exclusive tool buttons.
  mafTool = 1u << 4,
  /// Hidden in the menu, shown in the drop-down of "Boru Çapı Hesapları".
  mafMenuHidden = 1u << 5,
  /// Also in the drop-down of "Boru Çapı Hesapları".
  mafHesapPopup = 1u << 6,
  /// A separator before the item in its menu.
  mafSeparatorBefore = 1u << 7,
};

/// One action of the main window.
struct TMainActionDef {
  /// Object name of the action; unique in the table.
  const char* Name;
  /// Menu path, submenus joined by "/" ("Düzenle/Mimari Planı Sağa Çevir");
  /// nullptr: no menu item.
  const char* Menu;
  /// The menu caption, or the button's text where there is no menu item.
  const char* Caption;
  /// The button's hint; nullptr: the caption.
  const char* Hint;
  /// Shortcut in portable text form ("Ctrl+Z"); nullptr: none.
  const char* Shortcut;
  uint32_t Flags;
};

/// The table, in layout order: menus in their order, items in menu order;
/// buttons in their strip's order.
const std::vector<TMainActionDef>& MainActionTable();
/// The names of the actions of a strip in their order: "tbTop", "tbEditing",
/// "zoom" (the caption strip's zoom buttons), "side" (its state button),
/// "sign" (the signature strip), "approval" (the hidden approval strip and
/// list), "katTabPop" (the storey tabs' popup); empty for any other.
const std::vector<QString>& BarLayout(const QString& Bar);
/// The strips BarLayout knows, in the order above.
const std::vector<QString>& BarNames();
/// The main menu's titles in order.
const std::vector<QString>& MainMenuTitles();
/// The hint of every placeholder: the command is not in this version.
QString PlaceholderHint();
/// The action of the table with that name; nullptr when there is none.
const TMainActionDef* FindMainAction(const QString& Name);
