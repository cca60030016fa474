/*
 * Builds a modal rich-text dialog in code and edits one QTextDocument through it. Character
 * commands from the tool bar and font controls each build a format holding one property and hand
 * it to MergeFormat, while paragraph commands go to the edit or its lists. In the other direction
 * SelectionChanged copies the caret's format into the font controls, with fUpdating set so that
 * their handlers do not write it back. Text enters and leaves as RTF bytes, for the caller as for
 * files. LoadRichText sets the starting point from which TextModified counts changes.
 */
#include "cad/foundation/RichForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMenu>
#include <QSaveFile>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

#include "cad/foundation/VRPrompts.h"
#include "cad/foundation/VRUtils.h"
#include "platform/RichText.h"
#include "platform/Ui.h"

namespace {
const QString kFileFilter = QStringLiteral("Rich Text Files (*.rtf)|*.rtf|All Files (*.*)|*.*");
const QString kCaption = QStringLiteral("Rich Text Editor");
} // namespace

// The size is repeated in the class declaration, so both change together. With fewer values than
// the size, the rest would be zeros, and the constructor would make a menu item for each.
const uint16_t TfrmRichEdit::LanguageIds[69] = {
    1078, 1052, 1025, 1069, 2067, 2060, 1046, 1026, 1059, 1027, 1050, 1029, 1030, 1043, 3081, 4105, 5129, 7177,
    2057, 1033, 1061, 1080, 1065, 1035, 2077, 1036, 3084, 1031, 1032, 1037, 1038, 1040, 1039, 1057, 1041, 1042,
    1062, 1063, 1071, 1086, 2058, 1044, 2068, 1045, 2070, 1048, 1049, 3098, 2074, 1072, 2052, 1051, 1060, 1034,
    3082, 1053, 4108, 2055, 2064, 1054, 1028, 1073, 1074, 1055, 1058, 1075, 1066, 1076, 1077};

// The handlers capture this and read the members when they run, not when they are connected, so a
// control may be created after a handler that uses it.
TfrmRichEdit::TfrmRichEdit(QWidget* Owner) : QDialog(Owner)
{
  setWindowTitle(kCaption);
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  resize(561, 430);
  // C is both the colour the dialog starts from and the result. A cancelled dialog gives an
  // invalid colour, and C then keeps its value.
  ColorDialog1 = [this](QColor& C) {
    const QColor chosen = QColorDialog::getColor(C, this);
    if (!chosen.isValid())
      return false;
    C = chosen;
    return true;
  };

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  ToolBar1 = new QToolBar(this);
  layout->addWidget(ToolBar1);
  RichEdit = new QTextEdit(this);
  auto* margins = new QVBoxLayout;
  // The margin panels: 9 pixels above and at both sides.
  margins->setContentsMargins(9, 9, 9, 0);
  margins->addWidget(RichEdit);
  layout->addLayout(margins);

  auto add = [this](const QString& Text, const QString& Tip, auto Handler) {
    QAction* a = ToolBar1->addAction(Text);
    a->setToolTip(Tip);
    connect(a, &QAction::triggered, this, Handler);
    return a;
  };
  auto toggle = [this](auto Get, auto Set) {
    return [this, Get, Set] {
      QTextCharFormat f;
      Set(f, !Get(RichEdit->currentCharFormat()));
      MergeFormat(f);
    };
  };
  auto valign = [this](QTextCharFormat::VerticalAlignment A) {
    return [this, A] {
      QTextCharFormat f;
      f.setVerticalAlignment(A);
      MergeFormat(f);
    };
  };
  auto align = [this](Qt::Alignment A) { return [this, A] { RichEdit->setAlignment(A); }; };

  ToolBar1->addSeparator();
  // Weights from Bold upwards count as on, so black text turns normal while demi-bold text turns
  // bold.
  ToolButton1 = add(QStringLiteral("B"), QStringLiteral("Bold"),
                    toggle([](const QTextCharFormat& f) { return f.fontWeight() >= QFont::Bold; },
                           [](QTextCharFormat& f, bool On) { f.setFontWeight(On ? QFont::Bold : QFont::Normal); }));
  ToolButton2 = add(QStringLiteral("I"), QStringLiteral("Italic"),
                    toggle([](const QTextCharFormat& f) { return f.fontItalic(); },
                           [](QTextCharFormat& f, bool On) { f.setFontItalic(On); }));
  ToolButton3 = add(QStringLiteral("U"), QStringLiteral("Underline"),
                    toggle([](const QTextCharFormat& f) { return f.fontUnderline(); },
                           [](QTextCharFormat& f, bool On) { f.setFontUnderline(On); }));
  // The current text colour goes in as the dialog's starting colour. A cancelled choice, or an
  // empty ColorDialog1, leaves the text alone.
  ToolButton5 = add(QStringLiteral("A"), QStringLiteral("Color"), [this] {
    QColor c = RichEdit->textColor();
    if (!ColorDialog1 || !ColorDialog1(c))
      return;
    QTextCharFormat f;
    // The window-text colour stands for the automatic colour.
    if (c == palette().color(QPalette::WindowText))
      f.clearForeground();
    else
      f.setForeground(c);
    MergeFormat(f);
  });
  ToolBar1->addSeparator();
  ToolButton16 = add(QStringLiteral("x²"), QStringLiteral("Superscript"), valign(QTextCharFormat::AlignSuperScript));
  ToolButton15 = add(QStringLiteral("x₂"), QStringLiteral("Subscript"), valign(QTextCharFormat::AlignSubScript));
  ToolButton14 = add(QStringLiteral("x"), QStringLiteral("Normal"), valign(QTextCharFormat::AlignNormal));
  ToolBar1->addSeparator();
  // AlignAbsolute keeps left and right physical; without it Qt swaps them in right-to-left
  // paragraphs.
  ToolButton7 = add(QStringLiteral("≡←"), QStringLiteral("Align Left"), align(Qt::AlignLeft | Qt::AlignAbsolute));
  ToolButton8 = add(QStringLiteral("≡"), QStringLiteral("Center"), align(Qt::AlignHCenter));
  ToolButton9 = add(QStringLiteral("→≡"), QStringLiteral("Align Right"), align(Qt::AlignRight | Qt::AlignAbsolute));
  ToolButton6 = add(QStringLiteral("☰"), QStringLiteral("Justify"), align(Qt::AlignJustify));
  ToolBar1->addSeparator();
  ToolButton12 = add(QStringLiteral("•"), QStringLiteral("Bullets"), [this] { SetNumbering(1); });
  ToolButton18 = add(QStringLiteral("1."), QStringLiteral("Numbers"), [this] { SetNumbering(2); });
  ToolButton19 = add(QStringLiteral("¶"), QStringLiteral("No Numbering"), [this] { SetNumbering(0); });
  ToolBar1->addSeparator();
  ComboBox1 = new QComboBox(ToolBar1);
  ComboBox1->setFixedWidth(106);
  // The list is filled and its first entry chosen before the change handler is connected, so
  // neither step formats any text.
  ComboBox1->addItems(QFontDatabase::families());
  if (ComboBox1->count() > 0)
    ComboBox1->setCurrentIndex(0);
  ToolBar1->addWidget(ComboBox1);
  ToolBar1->addSeparator();
  SpinEdit1 = new QSpinBox(ToolBar1);
  SpinEdit1->setRange(0, 1638);
  SpinEdit1->setSingleStep(2);
  SpinEdit1->setFont(QFont(QStringLiteral("Verdana")));
  ToolBar1->addWidget(SpinEdit1);

  // fUpdating tells a choice by the user from one made by SelectionChanged. The name is empty when
  // no entry is selected.
  connect(ComboBox1, &QComboBox::currentTextChanged, this, [this](const QString& Name) {
    if (fUpdating || Name.isEmpty())
      return;
    QTextCharFormat f;
    f.setFontFamilies({Name});
    MergeFormat(f);
  });
  // Zero is within the box's range but is no usable font size, so it is shown and not applied.
  connect(SpinEdit1, &QSpinBox::valueChanged, this, [this](int Value) {
    if (fUpdating || SpinEdit1->text().isEmpty() || Value <= 0)
      return;
    QTextCharFormat f;
    f.setFontPointSize(Value);
    MergeFormat(f);
  });

  // The editor.
  RichEdit->setAcceptRichText(true);
  // Turns the edit's built-in context menu into a signal, so that PopupMenu1 appears in its place.
  RichEdit->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(RichEdit, &QTextEdit::currentCharFormatChanged, this, [this] { SelectionChanged(); });
  // For a scroll area such as QTextEdit the point is given in viewport coordinates, so the
  // viewport maps it to the screen, not the edit.
  connect(RichEdit, &QTextEdit::customContextMenuRequested, this,
          [this](const QPoint& P) { PopupMenu1->popup(RichEdit->viewport()->mapToGlobal(P)); });

  // The context menu.
  PopupMenu1 = new QMenu(this);
  connect(PopupMenu1->addAction(QStringLiteral("Load From File")), &QAction::triggered, this, [this] { LoadFromFile(); });
  connect(PopupMenu1->addAction(QStringLiteral("Save To File")), &QAction::triggered, this, [this] { SaveToFile(); });
  PopupMenu1->addSeparator();
  QMenu* numbering = PopupMenu1->addMenu(QStringLiteral("Numbering"));
  // The position of a name is the Kind that SetNumbering receives, so the order must match the
  // codes there.
  const char* kinds[5] = {"None", "Bullets", "Numbers", "LowerCase", "UpperCase"};
  for (int32_t i = 0; i < 5; ++i)
    connect(numbering->addAction(QString::fromLatin1(kinds[i])), &QAction::triggered, this,
            [this, i] { SetNumbering(i); });
  numbering->addSeparator();
  connect(numbering->addAction(QStringLiteral("Set Start Number")), &QAction::triggered, this,
          [this] { SetStartNumber(); });
  PopupMenu1->addSeparator();
  LanguageMenu = PopupMenu1->addMenu(QStringLiteral("Set Language"));
  for (uint16_t id : LanguageIds) {
    QAction* a = LanguageMenu->addAction(GetLanguageName(id));
    a->setData(id);
    connect(a, &QAction::triggered, this, [this, id] { LanguageClick(id); });
  }
  fUpdating = false;
}

// The default font is set before reading, for text that brings no font of its own;
// SelectionChanged falls back on it too. Reading changes the document, so the modified flag is
// cleared only afterwards. The last call brings the font controls up to date even if the caret's
// format did not change.
void TfrmRichEdit::LoadRichText(const QByteArray& Rtf)
{
  QTextDocument* doc = RichEdit->document();
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(8);
  doc->setDefaultFont(font);
  if (!ReadRtf(Rtf, *doc))
    doc->clear();
  doc->setModified(false);
  SelectionChanged();
}

// Leaves the modified flag as it is, so TextModified goes on answering for the time since loading,
// even after SaveToFile.
QByteArray TfrmRichEdit::SaveRichText() const { return WriteRtf(*RichEdit->document()); }

bool TfrmRichEdit::TextModified() const { return RichEdit->document()->isModified(); }

void TfrmRichEdit::Execute()
{
  // Focus is given before the modal loop starts, so that typing goes straight into the text and
  // not to a tool bar control.
  RichEdit->setFocus();
  exec();
}

void TfrmRichEdit::closeEvent(QCloseEvent* Event)
{
  // Closing the window confirms: the edits are kept.
  Event->accept();
  done(QDialog::Accepted);
}

// Calls done directly because QDialog::reject would make exec return Rejected.
void TfrmRichEdit::reject() { done(QDialog::Accepted); }

// Properties missing from Format keep their values in the text. With no selection the format
// applies to what is typed next.
void TfrmRichEdit::MergeFormat(const QTextCharFormat& Format)
{
  RichEdit->mergeCurrentCharFormat(Format);
}

// Both controls emit change signals when set from here; without fUpdating, moving the caret would
// reformat the text. The flag is a plain bool, so no path may return before it is cleared.
void TfrmRichEdit::SelectionChanged()
{
  fUpdating = true;
  const QTextCharFormat f = RichEdit->currentCharFormat();
  const QStringList families = f.fontFamilies().toStringList();
  const QString family = families.isEmpty() ? RichEdit->document()->defaultFont().family() : families.first();
  // A family that is not in the list gives index -1, which leaves the box without a selection.
  ComboBox1->setCurrentIndex(ComboBox1->findText(family));
  // fontPointSize is 0 for text without a size of its own; the document's default size is then
  // shown.
  const double pt = f.fontPointSize() > 0 ? f.fontPointSize() : RichEdit->document()->defaultFont().pointSizeF();
  // The box holds whole points: 10.5 shows as 11, while the text keeps 10.5 because the handler is
  // held off.
  SpinEdit1->setValue(qRound(pt));
  fUpdating = false;
}

// Kind 0 or less takes paragraphs out of their lists. Other kinds restyle the list at the caret
// or, where there is none, make a new one from the selected paragraphs. Values above 4 give
// upper-case letters, as 4 does.
void TfrmRichEdit::SetNumbering(int32_t Kind)
{
  QTextCursor cursor = RichEdit->textCursor();
  if (Kind <= 0) {
    // Every selected paragraph leaves its list.
    const int32_t from = cursor.selectionStart(), to = cursor.selectionEnd();
    // A paragraph counts when it starts at or before the end of the selection. With paragraphs at
    // 0 and 6, a selection from 0 to 6 takes both, and a bare caret at 3 takes only the first.
    for (QTextBlock b = RichEdit->document()->findBlock(from); b.isValid() && b.position() <= to; b = b.next()) {
      if (QTextList* list = b.textList()) {
        // Removing the last paragraph of a list deletes the list object, so list is not used after
        // this call.
        list->remove(b);
        QTextCursor c(b);
        // Read after the removal, since a block format also carries its list membership: an
        // earlier copy written back would put the paragraph into the list again. Qt adds the
        // list's indent to a paragraph it removes, hence the reset to 0.
        QTextBlockFormat bf = b.blockFormat();
        bf.setIndent(0);
        c.setBlockFormat(bf);
      }
    }
    return;
  }
  const QTextListFormat::Style style = Kind == 1   ? QTextListFormat::ListDisc
                                       : Kind == 2 ? QTextListFormat::ListDecimal
                                       : Kind == 3 ? QTextListFormat::ListLowerAlpha
                                                   : QTextListFormat::ListUpperAlpha;
  // The format belongs to the whole list, so paragraphs of it outside the selection change too.
  // Starting from the existing format keeps its indent and other settings.
  if (QTextList* list = cursor.currentList()) {
    QTextListFormat lf = list->format();
    lf.setStyle(style);
    list->setFormat(lf);
    return;
  }
  QTextListFormat lf;
  lf.setStyle(style);
  lf.setIndent(1);
  cursor.createList(lf);
}

// Acts on the list at the caret and does nothing outside a list. Spaces around the number are
// ignored, and an answer that is no whole number, such as "abc", counts as 0.
void TfrmRichEdit::SetStartNumber()
{
  QString answer;
  if (!InputString(QStringLiteral("Numbering Start"), QStringLiteral("Enter a Number"), answer) || answer.isEmpty())
    return;
  bool ok = false;
  const int value = answer.trimmed().toInt(&ok);
  QTextList* list = RichEdit->textCursor().currentList();
  if (!list)
    return;
  QTextListFormat lf = list->format();
  SetListStart(lf, ok ? value : 0);
  list->setFormat(lf);
}

void TfrmRichEdit::LanguageClick(int32_t LocaleId)
{
  // Text is Unicode here: no conversion through the language's code page is needed.
  RichEdit->document()->setProperty(RtfLanguageProperty, LocaleId);
  // Setting a property does not mark a document as modified, so it is done here for TextModified
  // to report the new language.
  RichEdit->document()->setModified(true);
}

// An empty path means the dialog was cancelled, which ends quietly. Otherwise error stays empty
// while all goes well, and the failures share the message at the end.
void TfrmRichEdit::LoadFromFile()
{
  const QString path = TUi::Current().OpenFileName(QStringLiteral("Open"), kFileFilter, QString());
  if (path.isEmpty())
    return;
  QFile file(path);
  QString error;
  // A missing file has size 0 here, so it passes this test and is reported by the failed open.
  if (QFileInfo(path).size() > MaxRtfBytes)
    error = QStringLiteral("Dosya çok büyük: %1").arg(path);
  else if (!file.open(QIODevice::ReadOnly))
    error = QStringLiteral("Dosya açılamadı: %1").arg(path);
  if (error.isEmpty()) {
    // A scratch document takes the first reading because LoadRichText clears the editor when its
    // bytes cannot be read.
    QTextDocument read;
    read.setDefaultFont(RichEdit->document()->defaultFont());
    // The limit on the read also holds for a file that grows after its size was checked.
    if (ReadRtf(file.read(MaxRtfBytes + 1), read, &error)) {
      // Read whole first: a file that cannot be read leaves the text as it was.
      LoadRichText(WriteRtf(read));
      // LoadRichText has just cleared the flag, but for the form's user a file brought in is a
      // change.
      RichEdit->document()->setModified(true);
      return;
    }
  }
  TUi::Current().MessageBox(error, kCaption, ubOK, icWarning);
}

void TfrmRichEdit::SaveToFile()
{
  const QString path = TUi::Current().SaveFileName(QStringLiteral("Save"), kFileFilter, QString());
  if (path.isEmpty())
    return;
  // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed open,
  // write or commit leaves an existing file as it was.
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly) && file.write(SaveRichText()) >= 0 && file.commit())
    return;
  TUi::Current().MessageBox(QStringLiteral("Dosya yazılamadı: %1").arg(path), kCaption, ubOK, icWarning);
}
