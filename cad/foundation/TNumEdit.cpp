/*
 * Edits a number that may carry a split letter followed by a second number, and a flag letter. The
 * validator passes user changes through AllowedText, which limits the characters but accepts
 * unfinished input. GetValue then parses the text, tidies what is shown and refreshes SplitValues
 * and FlagStates, each parallel to its list of letters. GetValueAfter and the Return key go
 * through GetValue first, so they work on current results.
 */
#include "cad/foundation/TNumEdit.h"

#include <QKeyEvent>
#include <QValidator>
#include <algorithm>

#include "platform/FormatSettings.h"

namespace {

// Every change of the text (typed, pasted, dropped) passes the edit's rules
// whole; a refused change leaves the text as it was.
class TNumFilter : public QValidator {
public:
  explicit TNumFilter(TNumEdit* Edit) : QValidator(Edit), fEdit(Edit) {}
  // Input is changed in place, so letters typed in upper case appear in lower case. Intermediate
  // is not used: unfinished text such as "-" is already Acceptable.
  State validate(QString& Input, int&) const override { return fEdit->AllowedText(Input) ? Acceptable : Invalid; }

private:
  TNumEdit* fEdit;
};

bool Holds(const std::vector<QChar>& Letters, QChar C)
{
  return std::find(Letters.begin(), Letters.end(), C) != Letters.end();
}

bool ContainsAny(const QString& Text, const std::vector<QChar>& Letters)
{
  return std::any_of(Letters.begin(), Letters.end(), [&](QChar c) { return Text.contains(c); });
}

}  // namespace

TNumEdit::TNumEdit(QWidget* Parent) : QLineEdit(Parent)
{
  clear();
  setValidator(new TNumFilter(this));
}

void TNumEdit::AddSplitLetter(const QString& Letter)
{
  if (Letter.isEmpty())
    return;
  // Stored in lower case because the text is compared that way. Letter and value are added
  // together, since GetValue uses one index for both.
  SplitLetters.push_back(Letter.toLower().at(0));
  SplitValues.push_back(0.0);
}

void TNumEdit::AddFlagLetter(const QString& Letter)
{
  if (Letter.isEmpty())
    return;
  FlagLetters.push_back(Letter.toLower().at(0));
  FlagStates.push_back(false);
}

// Judges one key against the present text and may turn it to lower case. Point and comma share one
// allowance: after "1.5" both are refused.
bool TNumEdit::IsAllowedKey(QChar& Key) const
{
  const QString t = text();
  if (Key == QChar(8) || Key == QChar(13))
    return true;
  if (Key >= u'0' && Key <= u'9')
    return true;
  if (Key == u'.' || Key == u',')
    return !t.contains(u'.') && !t.contains(u',');
  if (Key == u'-')
    return !t.contains(u'-');
  const QChar lower = Key.toLower();
  if (Holds(SplitLetters, lower) && !ContainsAny(t, SplitLetters)) {
    Key = lower;
    return true;
  }
  if (Holds(FlagLetters, lower) && !ContainsAny(t, FlagLetters)) {
    Key = lower;
    return true;
  }
  return false;
}

// The limits cover the whole text: with x as split letter "1.5x2" passes and "1.5x2.5" does not. A
// minus may stand anywhere, as GetValue moves it to the front.
bool TNumEdit::AllowedText(QString& Text) const
{
  int separators = 0, minus = 0, splits = 0, flags = 0;
  for (QChar& c : Text) {
    if (c >= u'0' && c <= u'9')
      continue;
    if (c == u'.' || c == u',') {
      ++separators;
      continue;
    }
    if (c == u'-') {
      ++minus;
      continue;
    }
    const QChar lower = c.toLower();
    if (Holds(SplitLetters, lower)) {
      ++splits;
      c = lower;
    } else if (Holds(FlagLetters, lower)) {
      ++flags;
      c = lower;
    } else {
      return false;
    }
  }
  return separators <= 1 && minus <= 1 && splits <= 1 && flags <= 1;
}

// With split letter x and flag letter f, "12fx3" stores 3 for x, is cut to "12f", sets the flag
// and returns 12.
long double TNumEdit::GetValue()
{
  QString t = text();
  const qsizetype minus = t.indexOf(u'-');
  // A minus typed later counts for the main number: "5-" becomes "-5", in the edit as well.
  if (minus > 0) {
    t.remove(minus, 1);
    t.prepend(u'-');
    setText(t);
  }
  QString s = t;
  // Either separator may be typed; only the working copy takes the one set for parsing.
  const QChar sep = FormatSettings::Global().DecimalSeparator;
  for (QChar& c : s)
    if (c == u',' || c == u'.')
      c = sep;
  for (size_t i = 0; i < SplitLetters.size(); ++i) {
    const qsizetype at = s.indexOf(SplitLetters[i]);
    if (at < 0) {
      SplitValues[i] = 0.0;
      continue;
    }
    double after = 0;
    if (TryStrToFloat(s.mid(at + 1), after))
      SplitValues[i] = after;
    s.truncate(at);
  }
  for (size_t i = 0; i < FlagLetters.size(); ++i)
    FlagStates[i] = s.contains(FlagLetters[i]);
  for (QChar f : FlagLetters)
    s.remove(f);
  double v = 0;
  if (TryStrToFloat(s, v))
    return v;
  // A lone minus stays, so that the user can go on typing the number; other unreadable text is
  // replaced by 0.
  if (text() != QStringLiteral("-"))
    setText(QStringLiteral("0"));
  return 0;
}

double TNumEdit::GetValueAfter(const QString& Letter)
{
  const QChar l = Letter.isEmpty() ? QChar() : Letter.toLower().at(0);
  // Called for its effect on SplitValues; it may also rewrite the text. A letter that was not
  // added gives 0.
  GetValue();
  for (size_t i = 0; i < SplitLetters.size(); ++i)
    if (SplitLetters[i] == l)
      return SplitValues[i];
  return 0;
}

void TNumEdit::keyPressEvent(QKeyEvent* Event)
{
  // The text is tidied before OnValidate sees it. The key stops here, so QLineEdit emits no
  // returnPressed and a surrounding dialog does not press its default button.
  if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
    GetValue();
    if (OnValidate)
      OnValidate(this);
    return;
  }
  if (Event->key() == Qt::Key_Escape) {
    // An ignored event travels on to the parent, so Escape can still close a dialog.
    Event->ignore();
    return;
  }
  QLineEdit::keyPressEvent(Event);
}
