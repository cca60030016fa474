/*
 * Asks for one value in a modal dialog and hands it back only when the entry holds. An Execute
 * method fills the form through Prepare, runs it through Run and reads the edit again afterwards,
 * so the caller's Value changes only on a confirmed entry. InputMode ties the parts together: the
 * edit's filter follows it while the user types, and CheckEntry judges the text by it on OK.
 * PlaceAt, when wanted, comes before Execute.
 */
#include "platform/TfrmInput.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QValidator>

#include "platform/FormatSettings.h"
#include "platform/Ui.h"

namespace {

// The key filter of the edit. A validator sees every change of the text
// (typed keys, paste, drop), so a pasted "12a" is refused whole and
// changes nothing, as a typed "a" is.
class TInputFilter : public QValidator {
public:
  // Mode is kept by reference, so the one filter made in the form's constructor follows each later
  // change of InputMode.
  TInputFilter(const uint8_t& Mode, QObject* Parent) : QValidator(Parent), fMode(Mode) {}
  // Answers only yes or no. Unfinished entries such as an empty text or a lone "-" pass here;
  // CheckEntry settles them on OK.
  State validate(QString& Input, int&) const override
  {
    return TfrmInput::AllowedText(fMode, Input) ? Acceptable : Invalid;
  }

private:
  const uint8_t& fMode;
};

QFont FormFont()
{
  QFont f(QStringLiteral("Tahoma"));
  // Pixels rather than points, because the form's layout is in fixed pixels.
  f.setPixelSize(11);
  return f;
}

}  // namespace

TfrmInput::TfrmInput()
{
  setWindowTitle(QStringLiteral("frmInput"));
  setFont(FormFont());
  setFixedSize(243, 109);
  lbPrompt = new QLabel(this);
  lbPrompt->setGeometry(8, 4, 225, 39);
  lbPrompt->setWordWrap(true);
  lbPrompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Edit1 = new QLineEdit(this);
  Edit1->setGeometry(8, 48, 225, 21);
  Edit1->setValidator(new TInputFilter(InputMode, Edit1));
  BitBtn1 = new QPushButton(QStringLiteral("&OK"), this);
  BitBtn1->setGeometry(160, 80, 75, 25);
  BitBtn2 = new QPushButton(QStringLiteral("&Cancel"), this);
  BitBtn2->setGeometry(80, 80, 75, 25);
  // Enter and Escape are handled by the form itself (keyPressEvent).
  BitBtn1->setAutoDefault(false);
  BitBtn2->setAutoDefault(false);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
}

bool TfrmInput::AllowedText(uint8_t Mode, const QString& Text)
{
  if (Mode == imString)
    return true;
  int separators = 0;
  for (const QChar c : Text) {
    // isDigit is also true for digits of other scripts; the bound of 128 leaves 0 to 9.
    if (c.isDigit() && c.unicode() < 128)
      continue;
    if (c == u'-')
      continue;
    if (Mode == imFloat && (c == u',' || c == u'.')) {
      ++separators;
      continue;
    }
    return false;
  }
  // For a real number "1,5" passes and "1,234.5" with its two separators does not; in integer mode
  // the count stays 0.
  return separators <= 1;
}

// Blank is tested first and in all modes, so even a text prompt cannot be confirmed empty.
// Trimming serves that test alone: the number readers get the text as typed.
TInputEntry TfrmInput::CheckEntry(uint8_t Mode, const QString& Text)
{
  if (Text.trimmed().isEmpty())
    return ieBlank;
  if (Mode == imInteger) {
    int32_t v = 0;
    return TryStrToInt(Text, v) ? ieAccepted : ieNotANumber;
  }
  if (Mode == imFloat) {
    double v = 0;
    return TryStrToFloat(Text, v) ? ieAccepted : ieNotANumber;
  }
  return ieAccepted;
}

QString TfrmInput::FloatText(double Value) { return FloatToStrFixed(Value, 3); }

QString TfrmInput::NotANumberText() { return QStringLiteral("Girilen değer bir sayı değil."); }

void TfrmInput::Prepare(TMode Mode, const QString& Caption, const QString& Prompt, const QString& Text)
{
  InputMode = Mode;
  setWindowTitle(Caption);
  lbPrompt->setText(Prompt);
  Edit1->setToolTip(Prompt);
  Edit1->setText(Text);
  Edit1->selectAll();
}

bool TfrmInput::Run()
{
  Edit1->setFocus();
  // Closing the window by its frame gives QDialog's Rejected, 0, which is neither button's result
  // and so counts as Cancel.
  return exec() == mrOK;
}

bool TfrmInput::ExecuteFloat(const QString& Caption, const QString& Prompt, double& Value)
{
  Prepare(imFloat, Caption, Prompt, FloatText(Value));
  if (!Run())
    return false;
  double v = 0;
  if (!TryStrToFloat(Edit1->text(), v))
    return false;
  Value = v;
  return true;
}

bool TfrmInput::ExecuteInteger(const QString& Caption, const QString& Prompt, int32_t& Value)
{
  Prepare(imInteger, Caption, Prompt, IntToStr(Value));
  if (!Run())
    return false;
  int32_t v = 0;
  if (!TryStrToInt(Edit1->text(), v))
    return false;
  Value = v;
  return true;
}

bool TfrmInput::ExecuteString(const QString& Caption, const QString& Prompt, QString& Value)
{
  Prepare(imString, Caption, Prompt, Value);
  if (!Run())
    return false;
  Value = Edit1->text();
  return true;
}

void TfrmInput::PlaceAt(int32_t X, int32_t Y)
{
  // Without a screen the size stays 0 by 0, both tests fail and the form keeps its place. On a
  // screen 1920 wide, X is taken from 1 to 1819.
  QRect screen(0, 0, 0, 0);
  if (const QScreen* s = QGuiApplication::primaryScreen())
    screen = s->geometry();
  // The corner of the full-size form as the constructor centred it; the smaller form keeps this
  // corner and is not centred anew.
  QPoint at = pos();
  if (X > 0 && X < screen.width() - 100)
    at.setX(X);
  if (Y > 0 && Y < screen.height() - 100)
    at.setY(Y);
  // Changing window flags hides a visible window, so this belongs before the form is run.
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  lbPrompt->hide();
  BitBtn1->hide();
  BitBtn2->hide();
  Edit1->setGeometry(0, 0, 100, 26);
  QFont f = Edit1->font();
  f.setPointSize(12);
  f.setBold(true);
  Edit1->setFont(f);
  QPalette p = Edit1->palette();
  p.setColor(QPalette::Text, QColor(255, 0, 0));
  Edit1->setPalette(p);
  Edit1->setFrame(false);
  setFixedSize(100, 26);
  move(at);
}

void TfrmInput::BitBtn1Click()
{
  switch (CheckEntry(InputMode, Edit1->text())) {
    case ieAccepted: done(mrOK); break;
    case ieBlank: done(mrCancel); break;
    case ieNotANumber:
      TUi::Current().MessageBox(NotANumberText(), windowTitle(), ubOK, icWarning);
      Edit1->setFocus();
      Edit1->selectAll();
      break;
  }
}

void TfrmInput::BitBtn2Click() { done(mrCancel); }

// Once PlaceAt has hidden the buttons, these keys take their place.
void TfrmInput::keyPressEvent(QKeyEvent* Event)
{
  switch (Event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: BitBtn1Click(); return;
    case Qt::Key_Escape: BitBtn2Click(); return;
    default: QDialog::keyPressEvent(Event);
  }
}
