/*
 * Shows the check report's entries that have findings as a tree, in a window that toggles between
 * a centred and a docked placement. Loading discards the old rows, so CollectExpandedCodes has to
 * run before LoadResults for open rows to open again. Loading, showing, resizing the tree and
 * changing placement all end in MeasureRows, because row heights depend on the wrapped text, the
 * column width and the font.
 */
#include "app/TfrmReport.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/TCheckReport.h"

namespace {
constexpr int kMinWidth = 350;
constexpr int kMinHeight = 400;
constexpr int kDockedWidth = 200;
}  // namespace

// The report is kept by reference and must outlive the window.
TfrmReport::TfrmReport(TCheckReport& Report, QWidget* Parent)
    : QWidget(Parent, Qt::Window | Qt::WindowStaysOnTopHint), FReport(Report)
{
  setWindowTitle(QStringLiteral("Kontrol Raporu"));
  setMinimumSize(kMinWidth, kMinHeight);
  setMaximumWidth(750);
  auto* layout = new QVBoxLayout(this);
  FStBar = new QPushButton(QStringLiteral("Özellikler"), this);
  FLabel1 = new QLabel(this);
  FLabel1->setWordWrap(true);
  FTree = new QTreeWidget(this);
  FTree->setColumnCount(1);
  FTree->header()->hide();
  FTree->header()->setStretchLastSection(false);
  FTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FTree->setRootIsDecorated(true);
  FTree->setExpandsOnDoubleClick(true);
  FTree->setWordWrap(true);
  FTree->setUniformRowHeights(false);
  FTree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FTree->installEventFilter(this);
  layout->addWidget(FStBar);
  layout->addWidget(FLabel1);
  layout->addWidget(FTree, 1);
  connect(FStBar, &QPushButton::clicked, this, [this] { SetPlacement(FPlacement == 1 ? 2 : 1); });
  SetPlacement(1);
}

void TfrmReport::LoadResults(int32_t Level)
{
  FLevel = Level;
  FTree->clear();
  FShown.clear();
  // FShown points into the report's own entries and follows the order of the top-level rows, so
  // row i belongs to FShown[i].
  for (const auto& e : FReport.Entries())
    if (e->Count > 0)
      FShown.push_back(e.get());

  const bool animated = FTree->isAnimated();
  FTree->setAnimated(false);
  for (TOrnaError* e : FShown) {
    auto* row = new QTreeWidgetItem(FTree, QStringList(e->Title));
    // One empty finding: the title alone is the finding.
    const bool titleOnly = e->Findings.size() == 1 && e->Findings.front().Text.isEmpty();
    if (!titleOnly)
      for (const TCheckFinding& f : e->Findings)
        new QTreeWidgetItem(row, QStringList(f.Text));
    row->setExpanded(FExpandedCodes.contains(e->Code));
  }
  FTree->setAnimated(animated);

  FLabel1->clear();
  if (Level == 0) {
    // The single "no error" row replaces the rows just added, while FShown keeps its entries; from
    // here rows and FShown no longer correspond.
    FTree->clear();
    new QTreeWidgetItem(FTree, QStringList(QStringLiteral("Projede teknik bir hata bulunmamaktadır")));
  } else if (Level == 1) {
    FLabel1->setText(QStringLiteral("Uyarılar projenizi göndermenize engel değildir, ancak projeniz reddedilebilir"));
  }
  MeasureRows();
}

void TfrmReport::CollectExpandedCodes()
{
  FExpandedCodes.clear();
  // A level-0 run shows no catalogue rows.
  if (FLevel == 0)
    return;
  // The smaller of the two counts keeps i valid for both the tree and FShown.
  const int n = std::min<int>(FTree->topLevelItemCount(), static_cast<int>(FShown.size()));
  for (int i = 0; i < n; ++i)
    if (FTree->topLevelItem(i)->isExpanded())
      FExpandedCodes.append(FShown[i]->Code);
}

void TfrmReport::SetPlacement(int32_t State)
{
  // Every State other than 2 counts as 1.
  FPlacement = State == 2 ? 2 : 1;
  QScreen* s = screen();
  const QRect area = s ? s->geometry() : QRect(0, 0, 1024, 768);
  QFont f = FTree->font();
  if (FPlacement == 2) {
    // Docked: the narrow strip is the point of this placement, so the
    // window's usual minimum width gives way to it.
    setMinimumSize(kDockedWidth, kMinHeight);
    // QRect::right() is left + width - 1, hence the + 1: on a 1920-wide screen starting at 0, x is
    // 1919 + 1 - 200 = 1720.
    setGeometry(area.right() + 1 - kDockedWidth, area.top(), kDockedWidth, area.height());
    f.setPointSize(8);
  } else {
    setMinimumSize(kMinWidth, kMinHeight);
    const QSize size(480, 600);
    setGeometry(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2,
                size.width(), size.height());
    f.setPointSize(9);
  }
  FTree->setFont(f);
  MeasureRows();
}

bool TfrmReport::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == FTree && Event->type() == QEvent::Resize)
    MeasureRows();
  // The resize is only observed here; passing it on lets the tree still handle it.
  return QWidget::eventFilter(Watched, Event);
}

void TfrmReport::showEvent(QShowEvent* Event)
{
  QWidget::showEvent(Event);
  MeasureRows();
}

void TfrmReport::keyPressEvent(QKeyEvent* Event)
{
  if (Event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(Event);
}

void TfrmReport::MeasureRows()
{
  FTree->setColumnWidth(0, std::max(1, FTree->width() - 30));
  for (int i = 0; i < FTree->topLevelItemCount(); ++i)
    MeasureRow(FTree->topLevelItem(i), 0);
  FTree->doItemsLayout();
}

void TfrmReport::MeasureRow(QTreeWidgetItem* Item, int Depth)
{
  // Every row is multi-line: the height its wrapped text needs in the
  // column, plus 6.
  const QFontMetrics fm(FTree->font());
  // Each level loses one more indentation: with a 450 column and an indentation of 20, a title
  // wraps at 430 and a finding at 410.
  const int width = std::max(1, FTree->columnWidth(0) - FTree->indentation() * (Depth + 1));
  // The height of 1 << 20 is effectively unlimited, so only the width shapes the wrapping.
  const QRect r = fm.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, Item->text(0));
  Item->setSizeHint(0, QSize(width, r.height() + 6));
  for (int i = 0; i < Item->childCount(); ++i)
    MeasureRow(Item->child(i), Depth + 1);
}
