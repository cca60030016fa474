#pragma once
// An edit line that takes only a number, optionally two numbers joined by a
// split letter (the x of 20x30), and reports an entry confirmed with Enter.

#include <QLineEdit>
#include <QString>
#include <vector>

#include "cad/foundation/TPaintBoxExt.h"

/// Number edit of the application's forms.
class TNumEdit : public QLineEdit {
public:
  explicit TNumEdit(QWidget* Parent = nullptr);

  /// Registers a split letter (stored lower-case) with the value 0.
  void AddSplitLetter(const QString& Letter);
  /// Registers a letter whose mere presence is recorded in FlagStates.
  void AddFlagLetter(const QString& Letter);
  /// The number before any split letter; normalises the text: a "-" typed
  /// after the start is moved to the front, and a text that is not a number
  /// becomes "0" (a lone "-" stays). Refreshes SplitValues and FlagStates.
  long double GetValue();
  /// Value, read through GetValue.
  long double Value() { return GetValue(); }
  /// GetValue, then the number typed after the split letter (0 when the
  /// letter is not registered).
  double GetValueAfter(const QString& Letter);
  /// Whether Key may be typed into the current text; a split or flag letter
  /// comes back lower-cased. Backspace (8) and Enter (13) always pass.
  bool IsAllowedKey(QChar& Key) const;
  /// Whether the whole of Text may stand in the edit: what typing it key by
  /// key would allow. Pasted and dropped text must pass it whole.
  bool AllowedText(QString& Text) const;

  std::vector<QChar> SplitLetters;
  std::vector<QChar> FlagLetters;
  std::vector<bool> FlagStates;
  std::vector<double> SplitValues;
  /// Fired when the user confirms the entry with Enter.
  TNotifyEvent OnValidate;

protected:
  void keyPressEvent(QKeyEvent* Event) override;
};
