/*
 * Builds a file dialog with a picture panel in an extra column of its grid, and keeps that panel
 * in step with the highlighted file. A change of the current file and a press of the preview
 * button both lead to ShowPreview, which remembers the path, reads the picture only while the
 * button is down and hands the result to SetPreview. Choose is the modal entry point and returns a
 * single path.
 */
#include "cad/control/TVROpenDialog.h"

#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "cad/foundation/VRUtils.h"
#include "platform/Ui.h"

namespace {

/// The preview button's glyph: a small page with a picture on it.
QIcon PreviewGlyph()
{
  QPixmap pm(16, 16);
  // A new QPixmap has undefined pixels, so it is cleared before anything is drawn.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(2, 1, 11, 13);
  p.setBrush(QColor(0, 128, 0));
  p.drawEllipse(5, 6, 5, 5);
  return QIcon(pm);
}

}  // namespace

TVROpenDialog::TVROpenDialog(QWidget* Parent, bool Save) : QFileDialog(Parent)
{
  // The preview panel goes into the dialog's own layout, so the dialog is
  // the library's and not the desktop's.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // AnyFile lets a save name a file that does not exist yet.
  setFileMode(Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  setWindowTitle(Save ? SaveTitle() : OpenTitle());
  setNameFilter(QtFileFilter(DrawingFilter()));

  fPicturePanel = new QFrame(this);
  fPicturePanel->setObjectName(QStringLiteral("PicturePanel"));
  fPicturePanel->setFrameShape(QFrame::NoFrame);
  fPicturePanel->setFixedSize(169, 200);
  auto* panelLayout = new QVBoxLayout(fPicturePanel);
  panelLayout->setContentsMargins(6, 6, 6, 6);
  panelLayout->setSpacing(0);

  fPictureLabel = new QLabel(fPicturePanel);
  fPictureLabel->setObjectName(QStringLiteral("PictureLabel"));
  fPictureLabel->setFixedHeight(23);
  panelLayout->addWidget(fPictureLabel);

  fPreviewButton = new QToolButton(fPictureLabel);
  fPreviewButton->setObjectName(QStringLiteral("PreviewButton"));
  fPreviewButton->setGeometry(138, 1, 23, 22);
  fPreviewButton->setCheckable(true);
  fPreviewButton->setChecked(false);
  fPreviewButton->setIcon(PreviewGlyph());
  fPreviewButton->setToolTip(QStringLiteral("Preview"));

  fPaintPanel = new QFrame(fPicturePanel);
  fPaintPanel->setObjectName(QStringLiteral("PaintPanel"));
  fPaintPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  fPaintPanel->setLineWidth(2);
  auto* paintLayout = new QVBoxLayout(fPaintPanel);
  paintLayout->setContentsMargins(2, 2, 2, 2);
  fPaintBox = new QLabel(fPaintPanel);
  fPaintBox->setObjectName(QStringLiteral("PaintBox"));
  // The picture is stretched to the label, so its proportions follow the label's.
  fPaintBox->setScaledContents(true);
  paintLayout->addWidget(fPaintBox);
  // Only this row stretches: of the panel's 200 pixels, the 6 + 6 margins and the label's 23 leave
  // it 165, or 161 with the 4 added at the top below.
  panelLayout->addWidget(fPaintPanel, 1);

  // At the right of the standard controls, a little below the top.
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
    // Columns count from 0, so columnCount() is the first free one: with columns 0 to 2 the panel
    // lands in column 3, spanning all rows.
    grid->addWidget(fPicturePanel, 0, grid->columnCount(), grid->rowCount(), 1, Qt::AlignTop);
    fPicturePanel->setContentsMargins(0, 4, 0, 0);
  }

  connect(this, &QFileDialog::currentChanged, this, [this](const QString& Path) {
    fCurrent = Path;
    ShowPreview(Path);
  });
  connect(fPreviewButton, &QToolButton::toggled, this, [this](bool Down) {
    if (Down)
      ShowPreview(fCurrent);
    else
      SetPreview(QImage());
  });
}

void TVROpenDialog::ShowPreview(const QString& FileName)
{
  // Stored even while the button is up, so that a later press shows the file highlighted
  // meanwhile.
  fCurrent = FileName;
  if (!fPreviewButton->isChecked())
    return;
  QImage image;
  const QFileInfo info(FileName);
  // Folders and an empty path fail this test, and the null image then clears the previous picture.
  if (info.isFile() && info.isReadable()) {
    try {
      image = ReadDrawingPreview(FileName);
    } catch (...) {
      // A file that cannot be read simply has no preview.
      image = QImage();
    }
  }
  SetPreview(image);
}

void TVROpenDialog::SetPreview(const QImage& Image)
{
  fPreview = Image;
  fPaintBox->setPixmap(Image.isNull() ? QPixmap() : QPixmap::fromImage(Image));
}

// Accepting and cancelling both pass through here, so a tooltip cannot outlive the dialog.
void TVROpenDialog::done(int Result)
{
  QToolTip::hideText();
  QFileDialog::done(Result);
}

QString TVROpenDialog::Choose(bool Save, const QString& InitialPath, QWidget* Parent)
{
  TUi& ui = TUi::Current();
  // Any service other than the Qt one answers by itself, and no dialog is built here.
  if (!dynamic_cast<TQtUi*>(&ui)) {
    return Save ? ui.SaveFileName(SaveTitle(), DrawingFilter(), InitialPath)
                : ui.OpenFileName(OpenTitle(), DrawingFilter(), InitialPath);
  }
  TVROpenDialog dialog(Parent, Save);
  if (!InitialPath.isEmpty())
    dialog.selectFile(InitialPath);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return QString();
  return dialog.selectedFiles().constFirst();
}
