#pragma once
// The editor of the rich-text figure: a rich-text edit with a tool bar for
// character and paragraph formatting and a context menu for files,
// numbering and language. Its user loads the text into it, runs it and
// takes the text back; the form always ends as confirmed, so closing the
// window keeps the edits. There is no object insertion (no object host).

#include <QByteArray>
#include <QColor>
#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>

class QAction;
class QComboBox;
class QMenu;
class QSpinBox;
class QTextCharFormat;
class QTextEdit;
class QToolBar;

/// The "Rich Text Editor" form.
class TfrmRichEdit : public QDialog {
public:
  explicit TfrmRichEdit(QWidget* Owner = nullptr);

  /// The text shown becomes the RTF bytes (an empty text for bytes that cannot be read); not modified.
  void LoadRichText(const QByteArray& Rtf);
  /// The edited text as RTF.
  QByteArray SaveRichText() const;
  /// The text was changed since LoadRichText.
  bool TextModified() const;
  /// Runs the form modally; it always ends as confirmed.
  void Execute();

  // --- Commands (the tool buttons and menu items run these) --------------

  /// Paragraph numbering of the selected paragraphs: 0 none, 1 bullets,
  /// 2 numbers, 3 lower-case letters, 4 upper-case letters.
  void SetNumbering(int32_t Kind);
  /// Asks for the first number of the current list ("Numbering Start").
  void SetStartNumber();
  /// The document's language becomes the locale id.
  void LanguageClick(int32_t LocaleId);
  /// Asks for a file and loads it as rich text (a clear message when it cannot be).
  void LoadFromFile();
  /// Asks for a file and saves the text to it as rich text.
  void SaveToFile();

  /// The locale ids of the "Set Language" items, in menu order.
  static const uint16_t LanguageIds[69];

  QTextEdit* RichEdit = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QAction* ToolButton1 = nullptr;   ///< bold
  QAction* ToolButton2 = nullptr;   ///< italic
  QAction* ToolButton3 = nullptr;   ///< underline
  QAction* ToolButton5 = nullptr;   ///< text colour
  QAction* ToolButton16 = nullptr;  ///< superscript
  QAction* ToolButton15 = nullptr;  ///< subscript
  QAction* ToolButton14 = nullptr;  ///< neither
  QAction* ToolButton7 = nullptr;   ///< left
  QAction* ToolButton8 = nullptr;   ///< centred
  QAction* ToolButton9 = nullptr;   ///< right
  QAction* ToolButton6 = nullptr;   ///< justified
  QAction* ToolButton12 = nullptr;  ///< bullets
  QAction* ToolButton18 = nullptr;  ///< numbers
  QAction* ToolButton19 = nullptr;  ///< no numbering
  QComboBox* ComboBox1 = nullptr;   ///< font names
  QSpinBox* SpinEdit1 = nullptr;    ///< font size, points
  QMenu* PopupMenu1 = nullptr;
  QMenu* LanguageMenu = nullptr;

  /// The colour dialog: true and the colour chosen, false when cancelled.
  std::function<bool(QColor&)> ColorDialog1;

  /// Escape and the like confirm too: the form never ends cancelled.
  void reject() override;

protected:
  void closeEvent(QCloseEvent* Event) override;

private:
  /// The font controls follow the selection's format.
  void SelectionChanged();
  /// Merges a character format into the selection (or the insertion point).
  void MergeFormat(const QTextCharFormat& Format);

  /// Set while the font controls follow the selection: their change handlers do nothing.
  bool fUpdating = false;
};
