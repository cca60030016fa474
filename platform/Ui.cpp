/*
 * Puts the program's questions to the user, either through Qt dialogs or from a script. Callers
 * reach the service through TUi::Current, which gives the installed one or else a shared TQtUi.
 * TQtUi runs modal dialogs and turns their outcome into answers; TScriptedUi shows nothing, takes
 * its answers from queues and logs the calls. Both use CloseAnswer and the entry checks of
 * TfrmInput, so that a scripted run decides as the dialogs do. TfrmMes, the message form, gets its
 * size from its text before it is shown.
 */
#include "platform/Ui.h"

#include "platform/FormatSettings.h"
#include "platform/Printer.h"
#include "platform/TfrmInput.h"
#include "platform/TfrmMemo.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <algorithm>

// The answer of a box dismissed without a choice: the Qt box ties Escape to it, and the scripted
// service falls back on it when no answer is queued. The default case serves the sets that hold a
// Cancel button.
TUiAnswer CloseAnswer(TUiButtons Buttons)
{
  switch (Buttons) {
    case ubOK: return uaOK;
    case ubYesNo: return uaNo;
    case ubAbortRetryIgnore: return uaAbort;
    default: return uaCancel;
  }
}

// ---------------------------------------------------------------------------
// The current service
// ---------------------------------------------------------------------------

namespace {

// Not owned: whoever installs a service keeps it alive until another is installed. Null means the
// Qt service.
TUi* gInstalled = nullptr;

TQtUi& QtUi()
{
  static TQtUi ui;
  return ui;
}

// Messages of the program break lines with carriage returns.
QString DisplayText(const QString& Text)
{
  QString t = Text;
  // The pair goes first; were single carriage returns replaced before it, "\r\n" would become two
  // line breaks.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(u'\r', u'\n');
  return t;
}

// Uses the screen's area without task bars. The widget needs its final size before the call, and
// stays where it is when there is no screen.
void CenterOnScreen(QWidget& W)
{
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    W.move(area.center() - QPoint(W.width() / 2, W.height() / 2));
  }
}

}  // namespace

TUi& TUi::Current() { return gInstalled ? *gInstalled : static_cast<TUi&>(QtUi()); }

// Hands back the service installed before, null if none, so that a caller can restore it with a
// second Install.
TUi* TUi::Install(TUi* Ui)
{
  TUi* previous = gInstalled;
  gInstalled = Ui;
  return previous;
}

// Turns pairs of description and patterns into Qt's form: "Text|*.txt;*.log|All|*.*" becomes "Text
// (*.txt *.log);;All (*.*)". The entries keep their order, which the filter index relies on. A
// text without "|" passes unchanged.
QString QtFileFilter(const QString& Filter)
{
  if (!Filter.contains(u'|'))
    return Filter;
  const QStringList parts = Filter.split(u'|');
  QStringList out;
  // A last part without a partner is dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts.at(i + 1);
    patterns.replace(u';', u' ');
    QString description = parts.at(i);
    // A description that already names its patterns keeps them once.
    const qsizetype open = description.lastIndexOf(u'(');
    if (open > 0 && description.endsWith(u')'))
      description = description.left(open).trimmed();
    out << description + QStringLiteral(" (") + patterns.simplified() + u')';
  }
  return out.join(QStringLiteral(";;"));
}

// ---------------------------------------------------------------------------
// Qt dialogs
// ---------------------------------------------------------------------------

TUiAnswer TQtUi::MessageBox(const QString& Text, const QString& Caption, TUiButtons Buttons,
                            TUiIcon Icon)
{
  QMessageBox box;
  box.setWindowTitle(Caption);
  box.setText(DisplayText(Text));
  switch (Icon) {
    case icInformation: box.setIcon(QMessageBox::Information); break;
    case icWarning: box.setIcon(QMessageBox::Warning); break;
    case icError: box.setIcon(QMessageBox::Critical); break;
    case icQuestion: box.setIcon(QMessageBox::Question); break;
    default: break;
  }
  struct Btn { QMessageBox::StandardButton Button; TUiAnswer Answer; const char* Caption; };
  std::vector<Btn> buttons;
  // A row ties a button to its answer and caption. The first row becomes the default button: Yes
  // in a Yes/No box, Abort in an Abort/Retry/Ignore box.
  switch (Buttons) {
    case ubOK: buttons = {{QMessageBox::Ok, uaOK, "Tamam"}}; break;
    case ubOKCancel: buttons = {{QMessageBox::Ok, uaOK, "Tamam"}, {QMessageBox::Cancel, uaCancel, "İptal"}}; break;
    case ubYesNo: buttons = {{QMessageBox::Yes, uaYes, "Evet"}, {QMessageBox::No, uaNo, "Hayır"}}; break;
    case ubYesNoCancel:
      buttons = {{QMessageBox::Yes, uaYes, "Evet"}, {QMessageBox::No, uaNo, "Hayır"}, {QMessageBox::Cancel, uaCancel, "İptal"}};
      break;
    case ubRetryCancel: buttons = {{QMessageBox::Retry, uaRetry, "Yeniden Dene"}, {QMessageBox::Cancel, uaCancel, "İptal"}}; break;
    case ubAbortRetryIgnore:
      buttons = {{QMessageBox::Abort, uaAbort, "Durdur"}, {QMessageBox::Retry, uaRetry, "Yeniden Dene"}, {QMessageBox::Ignore, uaIgnore, "Yoksay"}};
      break;
  }
  QMessageBox::StandardButtons set;
  for (const Btn& b : buttons)
    set |= b.Button;
  box.setStandardButtons(set);
  // Captions can be set only now, since button() gives null until setStandardButtons has made the
  // buttons.
  for (const Btn& b : buttons)
    box.button(b.Button)->setText(QString::fromUtf8(b.Caption));
  box.setDefaultButton(buttons.front().Button);
  const TUiAnswer close = CloseAnswer(Buttons);
  // Escape and the window's close box act as the button with the closing answer, so dismissing a
  // Yes/No box answers No.
  for (const Btn& b : buttons)
    if (b.Answer == close)
      box.setEscapeButton(b.Button);
  box.exec();
  const QAbstractButton* clicked = box.clickedButton();
  for (const Btn& b : buttons)
    if (clicked == box.button(b.Button))
      return b.Answer;
  return close;
}

void TQtUi::ShowMessageDialog(const QString& Text, const QString& Caption)
{
  TfrmMes form;
  form.Prepare(Text, Caption);
  form.exec();
}

bool TQtUi::InputQuery(const QString& Caption, const QString& Prompt, QString& Value, bool Masked)
{
  // Laid out in dialog units of the form's font, as the platform's input
  // query is: horizontal units are a quarter, vertical an eighth of the
  // average letter width and the font height.
  QDialog form;
  form.setWindowTitle(Caption);
  const QFontMetrics fm(form.font());
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // The width of 52 letters over 52, rounded to the nearest by the added half: 300 pixels give 326
  // / 52 = 6.
  const int avgW = std::max(1, (fm.horizontalAdvance(letters) + 26) / 52);
  const int h = std::max(1, fm.height());
  // With letters 6 pixels wide, hu(8) is 12, hu(164) is 246 and hu(180) is 270, so label and edit
  // leave 12 on either side. Multiplying first keeps the fraction that n / 4 would lose.
  auto hu = [&](int n) { return avgW * n / 4; };
  auto vu = [&](int n) { return h * n / 8; };

  auto* label = new QLabel(Prompt, &form);
  label->setWordWrap(true);
  // Wrapping and the width limit come before adjustSize, because the height it finds places
  // everything below: the edit, the buttons and the form's bottom edge.
  label->setMaximumWidth(hu(164));
  label->move(hu(8), vu(8));
  label->adjustSize();
  auto* edit = new QLineEdit(Value, &form);
  edit->setMaxLength(255);
  if (Masked)
    edit->setEchoMode(QLineEdit::Password);
  // QRect's bottom() is top + height - 1, so the added 1 gives the first free row and the 5 is the
  // gap.
  edit->setGeometry(hu(8), label->geometry().bottom() + 1 + 5, hu(164), edit->sizeHint().height());
  edit->selectAll();
  const int buttonTop = edit->geometry().bottom() + 1 + 15;
  auto* ok = new QPushButton(QStringLiteral("OK"), &form);
  ok->setGeometry(hu(38), buttonTop, hu(50), vu(14));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), &form);
  cancel->setGeometry(hu(92), buttonTop, hu(50), vu(14));
  QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);
  form.setFixedSize(hu(180), buttonTop + vu(14) + 13);
  CenterOnScreen(form);
  edit->setFocus();
  if (form.exec() != QDialog::Accepted)
    return false;
  Value = edit->text();
  return true;
}

QString TQtUi::OpenFileName(const QString& Caption, const QString& Filter, const QString& InitialPath)
{
  return QFileDialog::getOpenFileName(nullptr, Caption, InitialPath, QtFileFilter(Filter));
}

QString TQtUi::SaveFileName(const QString& Caption, const QString& Filter, const QString& InitialPath)
{
  return QFileDialog::getSaveFileName(nullptr, Caption, InitialPath, QtFileFilter(Filter));
}

namespace {

/// A file dialog that starts on the FilterIndex-th entry of Filter and
/// answers the entry the user left it on.
template <typename Dialog>
QString FileNameAndFilter(Dialog Run, const QString& Caption, const QString& Filter, const QString& InitialPath,
                          int32_t& FilterIndex)
{
  const QString filters = QtFileFilter(Filter);
  const QStringList entries = filters.split(QStringLiteral(";;"));
  // FilterIndex counts from 1, so 2 picks the second entry. For an index out of range value()
  // gives an empty string.
  QString selected = entries.value(FilterIndex - 1);
  // Run is a function pointer, which carries no default arguments, so the options are passed
  // explicitly.
  const QString name = Run(nullptr, Caption, InitialPath, filters, &selected, QFileDialog::Options());
  // A cancelled dialog leaves FilterIndex as it was, and so does a selected filter that is not
  // among the entries.
  if (!name.isEmpty() && entries.contains(selected))
    FilterIndex = static_cast<int32_t>(entries.indexOf(selected)) + 1;
  return name;
}

} // namespace

QString TQtUi::SaveFileNameAndFilter(const QString& Caption, const QString& Filter, const QString& InitialPath,
                                    int32_t& FilterIndex)
{
  return FileNameAndFilter(&QFileDialog::getSaveFileName, Caption, Filter, InitialPath, FilterIndex);
}

QString TQtUi::OpenFileNameAndFilter(const QString& Caption, const QString& Filter, const QString& InitialPath,
                                    int32_t& FilterIndex)
{
  return FileNameAndFilter(&QFileDialog::getOpenFileName, Caption, Filter, InitialPath, FilterIndex);
}

bool TQtUi::PrintDialog(TPrinter& Printer)
{
  // The dialog works on the native object that a TQtPrinter holds. For another kind of printer
  // nothing is shown and the answer is the same as for Cancel.
  auto* qt = dynamic_cast<TQtPrinter*>(&Printer);
  if (!qt)
    return false;
  QPrintDialog dialog(&qt->Native());
  dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
  return dialog.exec() == QDialog::Accepted;
}

bool TQtUi::PrinterSetupDialog(TPrinter& Printer)
{
  auto* qt = dynamic_cast<TQtPrinter*>(&Printer);
  if (!qt)
    return false;
  QPageSetupDialog dialog(&qt->Native());
  return dialog.exec() == QDialog::Accepted;
}

// The form lives for this call alone. PlaceAt has to come first, since ExecuteFloat returns only
// after the form has closed; the caption, prompt and text it fills in do not undo the placing.
bool TQtUi::InputFloat(const QString& Caption, const QString& Prompt, double& Value, const QPoint* At)
{
  TfrmInput form;
  if (At)
    form.PlaceAt(At->x(), At->y());
  return form.ExecuteFloat(Caption, Prompt, Value);
}

bool TQtUi::InputInteger(const QString& Caption, const QString& Prompt, int32_t& Value, const QPoint* At)
{
  TfrmInput form;
  if (At)
    form.PlaceAt(At->x(), At->y());
  return form.ExecuteInteger(Caption, Prompt, Value);
}

bool TQtUi::InputString(const QString& Caption, const QString& Prompt, QString& Value, const QPoint* At)
{
  TfrmInput form;
  if (At)
    form.PlaceAt(At->x(), At->y());
  return form.ExecuteString(Caption, Prompt, Value);
}

bool TQtUi::InputMemo(const QString& Caption, const QString& Prompt, QString& Value)
{
  TfrmMemo form;
  return form.Execute(Caption, Prompt, Value);
}

namespace {
TQtUi::TSelectOptionForm& SelectOptionForm()
{
  // One form for the whole program, not one per TQtUi. As a local static it exists from its first
  // use, whether that is the setter or SelectOption.
  static TQtUi::TSelectOptionForm form;
  return form;
}
}  // namespace

void TQtUi::SetSelectOptionForm(TSelectOptionForm Form) { SelectOptionForm() = std::move(Form); }

bool TQtUi::SelectOption(const QString& Caption, const QString& Prompt, const QStringList& Items, int32_t& Index)
{
  const TSelectOptionForm& form = SelectOptionForm();
  // With no form set the answer is as for Cancel, and Index stays untouched.
  return form ? form(Caption, Prompt, Items, Index) : false;
}

// ---------------------------------------------------------------------------
// Scripted double
// ---------------------------------------------------------------------------

namespace {

TScriptedUi::TCall MakeCall(TScriptedUi::TCallKind Kind, const QString& Caption, const QString& Text)
{
  TScriptedUi::TCall call;
  call.Kind = Kind;
  call.Caption = Caption;
  call.Text = Text;
  return call;
}

/// The next queued answer (Default when none is queued: the call is marked defaulted).
TUiAnswer TakeAnswer(std::deque<TUiAnswer>& Answers, TScriptedUi::TCall& Call, TUiAnswer Default)
{
  if (Answers.empty()) {
    Call.Defaulted = true;
    return Default;
  }
  // Message boxes and both printer dialogs draw on the same queue, so a script must queue its
  // answers in the order the program asks.
  const TUiAnswer answer = Answers.front();
  Answers.pop_front();
  return answer;
}

}  // namespace

TUiAnswer TScriptedUi::MessageBox(const QString& Text, const QString& Caption, TUiButtons Buttons,
                                  TUiIcon Icon)
{
  TCall call = MakeCall(ckMessageBox, Caption, Text);
  call.Buttons = Buttons;
  call.Icon = Icon;
  // Taken before the call is logged, because TakeAnswer may still mark the call as defaulted and
  // the log keeps a copy.
  const TUiAnswer answer = TakeAnswer(fAnswers, call, CloseAnswer(Buttons));
  fCalls.push_back(call);
  return answer;
}

void TScriptedUi::ShowMessageDialog(const QString& Text, const QString& Caption)
{
  fCalls.push_back(MakeCall(ckMessageDialog, Caption, Text));
}

bool TScriptedUi::InputQuery(const QString& Caption, const QString& Prompt, QString& Value, bool Masked)
{
  TCall call = MakeCall(ckInputQuery, Caption, Prompt);
  call.Masked = Masked;
  // A masked prompt's text is a secret: it is not kept in the log.
  call.InitialValue = Masked ? QString() : Value;
  bool ok = false;
  // The queue is shared with the other input prompts. The queued text is not checked here, so an
  // empty one is accepted, as in the Qt dialog.
  if (fInputs.empty()) {
    call.Defaulted = true;
  } else {
    ok = fInputs.front().first;
    if (ok)
      Value = fInputs.front().second;
    fInputs.pop_front();
  }
  fCalls.push_back(call);
  return ok;
}

// Open and save prompts take from one queue, in the order of the program's calls. An empty path,
// whether queued or for want of one, reads as a cancelled dialog.
QString TScriptedUi::NextFile(TCallKind Kind, const QString& Caption, const QString& Filter,
                              const QString& InitialPath)
{
  TCall call = MakeCall(Kind, Caption, Filter);
  call.InitialValue = InitialPath;
  QString path;
  if (fFiles.empty()) {
    call.Defaulted = true;
  } else {
    path = fFiles.front();
    fFiles.pop_front();
  }
  fCalls.push_back(call);
  return path;
}

QString TScriptedUi::OpenFileName(const QString& Caption, const QString& Filter, const QString& InitialPath)
{
  return NextFile(ckOpenFile, Caption, Filter, InitialPath);
}

QString TScriptedUi::SaveFileName(const QString& Caption, const QString& Filter, const QString& InitialPath)
{
  return NextFile(ckSaveFile, Caption, Filter, InitialPath);
}

QString TScriptedUi::NextFileAndFilter(TCallKind Kind, const QString& Caption, const QString& Filter,
                                       const QString& InitialPath, int32_t& FilterIndex)
{
  const QString name = NextFile(Kind, Caption, Filter, InitialPath);
  // While indexes are queued, a call uses one up even when the name is empty, which keeps files
  // and indexes in step. FilterIndex itself changes only with a name, as in FileNameAndFilter.
  if (!fFilterIndexes.empty()) {
    if (!name.isEmpty())
      FilterIndex = fFilterIndexes.front();
    fFilterIndexes.pop_front();
  }
  return name;
}

QString TScriptedUi::SaveFileNameAndFilter(const QString& Caption, const QString& Filter,
                                           const QString& InitialPath, int32_t& FilterIndex)
{
  return NextFileAndFilter(ckSaveFile, Caption, Filter, InitialPath, FilterIndex);
}

QString TScriptedUi::OpenFileNameAndFilter(const QString& Caption, const QString& Filter,
                                           const QString& InitialPath, int32_t& FilterIndex)
{
  return NextFileAndFilter(ckOpenFile, Caption, Filter, InitialPath, FilterIndex);
}

bool TScriptedUi::NextDialogAnswer(TCallKind Kind, const TPrinter& Printer)
{
  // The printer's name is logged as the caption. An answer other than uaOK counts as cancelled,
  // and so does an empty queue.
  TCall call = MakeCall(Kind, Printer.Name(), QString());
  const TUiAnswer answer = TakeAnswer(fAnswers, call, uaCancel);
  fCalls.push_back(call);
  return answer == uaOK;
}

bool TScriptedUi::PrintDialog(TPrinter& Printer) { return NextDialogAnswer(ckPrintDialog, Printer); }

bool TScriptedUi::SelectOption(const QString& Caption, const QString& Prompt, const QStringList& Items,
                               int32_t& Index)
{
  TCall call = MakeCall(ckSelectOption, Caption, Prompt);
  call.Items = Items;
  call.Index = Index;
  std::pair<bool, int32_t> answer{false, -1};
  if (fOptions.empty()) {
    call.Defaulted = true;
  } else {
    answer = fOptions.front();
    fOptions.pop_front();
  }
  fCalls.push_back(call);
  if (!answer.first)
    return false;
  // An answer outside the list still confirms but yields -1: with 3 items a queued 5 gives -1 and
  // true, a queued 2 gives 2.
  Index = answer.second >= 0 && answer.second < Items.size() ? answer.second : -1;
  return true;
}

bool TScriptedUi::PrinterSetupDialog(TPrinter& Printer)
{
  if (!NextDialogAnswer(ckPrinterSetup, Printer))
    return false;
  // A queued setup plays the user's changes to the printer. It runs only after a confirmed dialog;
  // a cancelled one leaves it queued for a later call.
  if (!fSetups.empty()) {
    fSetups.front()(Printer);
    fSetups.pop_front();
  }
  return true;
}

// ---------------------------------------------------------------------------
// The product's message dialog
// ---------------------------------------------------------------------------

QSize MessageDialogSize(const QString& Text, const std::function<int(const QString&)>& LineWidth,
                        int FontHeight)
{
  // What the design size leaves around the label. resizeEvent takes the same differences off the
  // form, so the label gets exactly the labelW used here.
  const int hMargin = TfrmMes::DesignWidth - TfrmMes::LabelDesignWidth;
  const int vMargin = TfrmMes::DesignHeight - TfrmMes::LabelDesignHeight;
  const QStringList lines = DisplayText(Text).split(u'\n');
  std::vector<int> widths;
  int w = TfrmMes::LabelDesignWidth;
  for (const QString& line : lines) {
    widths.push_back(std::max(0, LineWidth(line)));
    w = std::max(w, widths.back());
  }
  // The form widens with its longest line up to MaxWidth; beyond that, lines have to wrap.
  // MaxWidth must exceed hMargin, as labelW is a divisor below.
  const int formW = std::min(w + hMargin, TfrmMes::MaxWidth);
  const int labelW = formW - hMargin;
  int64_t n = 0;
  // Line width over label width, rounded up: with a label 300 wide, lines of 650, 0 and 100 give 3
  // + 1 + 1 = 5.
  for (const int lw : widths) {
    // An empty line still takes a line of the label.
    n += std::max<int64_t>(1, (static_cast<int64_t>(lw) + labelW - 1) / labelW);
  }
  n = std::max<int64_t>(n, 3);
  // Room for at least 3 lines. At a font height of 13, 5 lines take 5 * 15 = 75 plus the margin; a
  // negative height counts by its size.
  const int64_t formH = n * (std::abs(FontHeight) + 2) + vMargin;
  // The height is worked out in 64 bits and capped at 1048576, so the cast to int cannot overflow.
  return QSize(formW, static_cast<int>(std::min<int64_t>(formH, 1 << 20)));
}

// Places the controls for the design size. The numbers 336, 82 and 93 return in resizeEvent, where
// they fix the distances to the right and bottom edges: change them in both places.
TfrmMes::TfrmMes()
{
  setObjectName(QStringLiteral("frmMes"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  QFont f(QStringLiteral("Tahoma"));
  f.setPointSize(8);
  setFont(f);

  fImage = new QLabel(this);
  fImage->setObjectName(QStringLiteral("Image1"));
  fImage->setGeometry(8, 8, 41, 89);
  fImage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  fImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  fBevel = new QFrame(this);
  fBevel->setObjectName(QStringLiteral("Bevel1"));
  fBevel->setFrameShape(QFrame::VLine);
  fBevel->setFrameShadow(QFrame::Sunken);
  fBevel->setGeometry(56, 8, 9, 93);
  fMsg = new QLabel(this);
  fMsg->setObjectName(QStringLiteral("Msg"));
  fMsg->setWordWrap(true);
  fMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // By default a QLabel guesses the format, and a message holding tags could then be drawn as rich
  // text.
  fMsg->setTextFormat(Qt::PlainText);
  fMsg->setGeometry(72, 16, LabelDesignWidth, LabelDesignHeight);
  fOK = new QPushButton(QStringLiteral("Tamam"), this);
  fOK->setObjectName(QStringLiteral("OKButton"));
  fOK->setGeometry(336, 82, 78, 26);
  fOK->setDefault(true);
  connect(fOK, &QPushButton::clicked, this, &QDialog::accept);
  setFixedSize(DesignWidth, DesignHeight);
}

void TfrmMes::Prepare(const QString& Text, const QString& Caption)
{
  setWindowTitle(Caption);
  fMsg->setText(DisplayText(Text));
  // The label inherits this font, so the widths measured are those of the text it draws.
  const QFontMetrics fm(font());
  const QSize size =
      MessageDialogSize(Text, [&fm](const QString& line) { return fm.horizontalAdvance(line); },
                        fm.height());
  // Before the centring, which reads the form's width and height.
  setFixedSize(size);
  CenterOnScreen(*this);
}

QString TfrmMes::MessageText() const { return fMsg->text(); }

void TfrmMes::keyPressEvent(QKeyEvent* Event)
{
  // The standard copy shortcut takes the whole message, with its breaks as DisplayText made them.
  if (Event->matches(QKeySequence::Copy)) {
    QGuiApplication::clipboard()->setText(fMsg->text());
    Event->accept();
    return;
  }
  // Enter and Esc both close: the one button is default and cancel button.
  if (Event->key() == Qt::Key_Escape || Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
    accept();
    Event->accept();
    return;
  }
  QDialog::keyPressEvent(Event);
}

void TfrmMes::resizeEvent(QResizeEvent* Event)
{
  // The label follows all four edges, the button the right and bottom
  // edges, the rule the height.
  QDialog::resizeEvent(Event);
  const int w = width(), h = height();
  // At the design size the label has its design width and the button stands at 336, 82. A form 100
  // wider gives the label 100 more and moves the button to 436.
  fMsg->setGeometry(72, 16, w - (DesignWidth - LabelDesignWidth), h - (DesignHeight - LabelDesignHeight));
  fOK->move(w - (DesignWidth - 336), h - (DesignHeight - 82));
  fBevel->setGeometry(56, 8, 9, h - (DesignHeight - 93));
  fImage->setGeometry(8, 8, 41, 89);
}

// Common part of the scripted value prompts: logs the text the form would have shown and takes the
// next input. Nothing queued counts as a refusal and is marked as defaulted. Judging the text is
// left to the callers.
std::pair<bool, QString> TScriptedUi::NextInput(TCallKind Kind, const QString& Caption, const QString& Prompt,
                                                const QString& Shown, const QPoint* At)
{
  TCall call = MakeCall(Kind, Caption, Prompt);
  call.InitialValue = Shown;
  if (At) {
    call.HasAt = true;
    call.At = *At;
  }
  std::pair<bool, QString> answer{false, QString()};
  if (fInputs.empty()) {
    call.Defaulted = true;
  } else {
    answer = fInputs.front();
    fInputs.pop_front();
  }
  fCalls.push_back(call);
  return answer;
}

bool TScriptedUi::InputFloat(const QString& Caption, const QString& Prompt, double& Value, const QPoint* At)
{
  const auto [ok, text] = NextInput(ckInputFloat, Caption, Prompt, TfrmInput::FloatText(Value), At);
  double v = 0;
  // The check of the form's OK button, except that an entry which is not a number ends the call,
  // as nobody is there to type it again: a queued "abc" gives false and leaves Value as it was.
  if (!ok || TfrmInput::CheckEntry(TfrmInput::imFloat, text) != ieAccepted || !TryStrToFloat(text, v))
    return false;
  Value = v;
  return true;
}

bool TScriptedUi::InputInteger(const QString& Caption, const QString& Prompt, int32_t& Value, const QPoint* At)
{
  const auto [ok, text] = NextInput(ckInputInteger, Caption, Prompt, IntToStr(Value), At);
  int32_t v = 0;
  if (!ok || TfrmInput::CheckEntry(TfrmInput::imInteger, text) != ieAccepted || !TryStrToInt(text, v))
    return false;
  Value = v;
  return true;
}

bool TScriptedUi::InputString(const QString& Caption, const QString& Prompt, QString& Value, const QPoint* At)
{
  const auto [ok, text] = NextInput(ckInputString, Caption, Prompt, Value, At);
  // A blank text counts as Cancel, as on the form.
  if (!ok || TfrmInput::CheckEntry(TfrmInput::imString, text) != ieAccepted)
    return false;
  Value = text;
  return true;
}

bool TScriptedUi::InputMemo(const QString& Caption, const QString& Prompt, QString& Value)
{
  const auto [ok, text] = NextInput(ckInputMemo, Caption, Prompt, Value, nullptr);
  // No test for blanks here: the memo form accepts an empty text too.
  if (!ok)
    return false;
  Value = text;
  return true;
}
