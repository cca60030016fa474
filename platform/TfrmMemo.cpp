/*
 * Lets the user edit several lines of text in a modal dialog. Inside the memo lines end in LF;
 * Prepare converts to that and Text converts back to CR LF, so Execute may return changed line
 * breaks even for a text nobody edited. Value is written only on OK.
 */
#include "platform/TfrmMemo.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

TfrmMemo::TfrmMemo()
{
  setWindowTitle(QStringLiteral("frmMemo"));
  QFont f(QStringLiteral("Tahoma"));
  f.setPixelSize(11);
  setFont(f);
  setFixedSize(362, 241);
  lbPrompt = new QLabel(this);
  lbPrompt->move(8, 8);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setGeometry(8, 32, 345, 169);
  QFont mf(QStringLiteral("Arial"));
  mf.setPixelSize(16);
  Memo1->setFont(mf);
  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setGeometry(280, 208, 75, 25);
  Button2 = new QPushButton(QStringLiteral("Cancel"), this);
  Button2->setGeometry(184, 208, 75, 25);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
}

void TfrmMemo::Prepare(const QString& Caption, const QString& Prompt, const QString& Value)
{
  setWindowTitle(Caption);
  lbPrompt->setText(Prompt);
  // The label was made without a text, so it gets its size only here.
  lbPrompt->adjustSize();
  QString text = Value;
  // The pair stands first in the pattern: "a\r\nb\rc" becomes "a\nb\nc", with no empty line
  // between a and b.
  text.replace(QRegularExpression(QStringLiteral("\r\n|\r")), QStringLiteral("\n"));
  Memo1->setPlainText(text);
}

QString TfrmMemo::Text() const
{
  // An empty memo gives an empty string, and a last line break is kept.
  return Memo1->toPlainText().split(u'\n').join(QStringLiteral("\r\n"));
}

bool TfrmMemo::Execute(const QString& Caption, const QString& Prompt, QString& Value)
{
  Prepare(Caption, Prompt, Value);
  Memo1->setFocus();
  if (exec() != QDialog::Accepted)
    return false;
  Value = Text();
  return true;
}

void TfrmMemo::Button1Click() { accept(); }

void TfrmMemo::Button2Click() { reject(); }
