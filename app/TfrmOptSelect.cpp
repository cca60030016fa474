/*
 * Asks the user to pick one entry from a drop-down list in a modal dialog that can be reused. The
 * constructor builds the widgets once; each question refills them through Prepare, runs the dialog
 * and reads the combo box back after acceptance.
 */
#include "app/TfrmOptSelect.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmOptSelect::TfrmOptSelect(QWidget* Parent) : QDialog(Parent)
{
  setWindowTitle(QStringLiteral("İç Tesisatı Gizle"));
  setModal(true);
  fLabel = new QLabel(this);
  fList = new QComboBox(this);
  fList->setEditable(false);
  fOK = new QPushButton(QStringLiteral("Tamam"), this);
  fCancel = new QPushButton(QStringLiteral("İptal"), this);
  fOK->setDefault(true);
  connect(fOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(fCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(fOK);
  buttons->addWidget(fCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fLabel);
  layout->addWidget(fList);
  layout->addLayout(buttons);
}

void TfrmOptSelect::Prepare(const QString& Caption, const QString& Prompt, const QStringList& Items, int32_t Index)
{
  setWindowTitle(Caption);
  fLabel->setText(Prompt);
  fList->clear();
  fList->addItems(Items);
  // An Index outside the list, such as 3 with three items, becomes -1. It has to be set
  // explicitly, because addItems on an empty combo box selects the first entry by itself.
  fList->setCurrentIndex(Index >= 0 && Index < fList->count() ? Index : -1);
}

int32_t TfrmOptSelect::SelectedIndex() const { return fList->currentIndex(); }

bool TfrmOptSelect::SelectOption(const QString& Caption, const QString& Prompt, const QStringList& Items,
                                 int32_t& Index)
{
  Prepare(Caption, Prompt, Items, Index);
  if (exec() != QDialog::Accepted)
    return false;
  Index = SelectedIndex();
  return true;
}
