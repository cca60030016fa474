/*
 * Scales the printer's page to fit a fixed paint box and draws it with the drawing clipped to the
 * printable area. ReadPrinterInfo fills fInfo, and until it has run the paper size is zero and the
 * preview stays blank. Each paint event of the box calls pboxPaint, which recomputes fLayout from
 * fInfo, composes the picture in fBoxImage and leaves the box to copy that image to the screen.
 * DrawMargins relies on the fLayout just computed.
 */
#include "cad/control/TfrmPrv.h"

#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <algorithm>
#include <cmath>

#include "cad/control/TVRDrawing.h"
#include "platform/Canvas.h"
#include "platform/Printer.h"

namespace {

constexpr int32_t kBoxWidth = 469;
constexpr int32_t kBoxHeight = 509;

// Ties go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int32_t RoundHalfEven(double V) { return static_cast<int32_t>(std::nearbyint(V)); }

/// The paint box: shows the window's image.
class TPreviewBox : public QWidget {
public:
  TPreviewBox(TfrmPrv* Form, QWidget* Parent) : QWidget(Parent), fForm(Form) {}

protected:
  void paintEvent(QPaintEvent*) override
  {
    fForm->pboxPaint();
    QPainter p(this);
    p.drawImage(0, 0, fForm->PaintBoxImage());
  }

private:
  TfrmPrv* fForm;
};

}  // namespace

// The smaller of the two ratios keeps the whole sheet inside the box with 10 pixels to spare. A
// 4960 x 7016 paper at 600 dpi in a 469 x 509 box gives k = 499/7016, so Width is 353, Height 499,
// Left 58 and Top 5.
TPreviewLayout LayoutPreviewPage(const TPreviewPrinterInfo& Info, int32_t BoxWidth, int32_t BoxHeight,
                                 double BasePixelScale)
{
  TPreviewLayout l;
  if (Info.PaperWidth <= 0 || Info.PaperHeight <= 0)
    return l;  // no paper: nothing to lay out
  const double k = std::min(double(BoxWidth - 10) / Info.PaperWidth, double(BoxHeight - 10) / Info.PaperHeight);
  l.Width = RoundHalfEven(Info.PaperWidth * k);
  l.Height = RoundHalfEven(Info.PaperHeight * k);
  // At least 3 pixels, so the margin lines stay apart from the paper's edge even when the printer
  // reports no offset.
  l.OffsetX = std::max(RoundHalfEven(Info.OffsetX * k), 3);
  l.OffsetY = std::max(RoundHalfEven(Info.OffsetY * k), 3);
  l.Left = (BoxWidth - l.Width) / 2;
  l.Top = (BoxHeight - l.Height) / 2;
  // Uses the rounded Width, not k, so the drawing matches the paper as shown: 353 * 600 / 4960 /
  // 25.4 is about 1.68 pixels per mm. Only the horizontal resolution enters.
  l.PixelsPerMm = double(l.Width) * Info.DpiX / Info.PaperWidth / 25.4;
  l.Factor = BasePixelScale > 0 ? l.PixelsPerMm / BasePixelScale : 0;
  return l;
}

TfrmPrv::TfrmPrv(QWidget* Parent) : QDialog(Parent)
{
  setWindowTitle(QStringLiteral("Print Preview"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setFont(QFont(QStringLiteral("Tahoma"), 8));
  setFixedSize(493, 586);
  prnLabel = new QLabel(QStringLiteral("Selected Printer: "), this);
  prnLabel->move(8, 8);
  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setGeometry(8, 24, 473, 513);
  pbox = new TPreviewBox(this, ScrollBox1);
  pbox->setFixedSize(kBoxWidth, kBoxHeight);
  ScrollBox1->setWidget(pbox);
  BitBtn2 = new QPushButton(QStringLiteral("Setup"), this);
  BitBtn2->setGeometry(8, 552, 75, 25);
  BitBtn3 = new QPushButton(QStringLiteral("Print"), this);
  BitBtn3->setGeometry(96, 552, 75, 25);
  BitBtn1 = new QPushButton(QStringLiteral("&Close"), this);
  BitBtn1->setGeometry(408, 552, 75, 25);
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  // FormCreate: the work bitmap of the paint box's size.
  fWork = QImage(kBoxWidth, kBoxHeight, QImage::Format_RGB32);
  // Filled here so the image has defined pixels before the first paint; fWork is filled in
  // pboxPaint.
  fBoxImage = QImage(kBoxWidth, kBoxHeight, QImage::Format_RGB32);
  fBoxImage.fill(palette().color(QPalette::Window));
}

TfrmPrv::~TfrmPrv() = default;

void TfrmPrv::ReadPrinterInfo()
{
  TPrinter& p = Printer();
  fInfo.Name = p.Name();
  fInfo.PaperWidth = p.PhysicalWidth();
  fInfo.PaperHeight = p.PhysicalHeight();
  fInfo.DpiX = p.DpiX();
  fInfo.DpiY = p.DpiY();
  fInfo.OffsetX = p.PhysicalOffsetX();
  fInfo.OffsetY = p.PhysicalOffsetY();
  prnLabel->setText(QStringLiteral("Selected Printer: ") + fInfo.Name);
  prnLabel->adjustSize();
}

void TfrmPrv::pboxPaint()
{
  const double base = fDrawing ? fDrawing->BasePixelScale() : 4;
  fLayout = LayoutPreviewPage(fInfo, kBoxWidth, kBoxHeight, base);
  const TPreviewLayout& l = fLayout;
  fBoxImage.fill(palette().color(QPalette::Window));
  if (l.Width <= 0 || l.Height <= 0)
    return;
  QPainter box(&fBoxImage);
  // Shadow, then the paper.
  box.setPen(QColor(128, 128, 128));
  box.setBrush(QColor(128, 128, 128));
  box.drawRect(QRect(QPoint(l.Left + 4, l.Top + 4), QPoint(l.Left + l.Width + 3, l.Top + l.Height + 3)));
  box.setPen(Qt::black);
  box.setBrush(Qt::white);
  box.drawRect(QRect(QPoint(l.Left, l.Top), QPoint(l.Left + l.Width - 1, l.Top + l.Height - 1)));
  // The drawing on the work bitmap, copied through the printable area.
  fWork.fill(Qt::white);
  // The canvas goes out of scope before fWork is copied below.
  if (fDrawing) {
    TPainterCanvas canvas(&fWork);
    fDrawing->DrawToCanvas(&canvas, l.Left, l.Top, l.Factor);
  }
  // The same offset is cut from opposite sides. QRect includes its bottom-right corner, hence the
  // -1: Left 58, Width 353 and OffsetX 7 span 65 to 403.
  const QRect printable(QPoint(l.Left + l.OffsetX, l.Top + l.OffsetY),
                        QPoint(l.Left + l.Width - l.OffsetX - 1, l.Top + l.Height - l.OffsetY - 1));
  // Offsets that meet or cross leave an invalid rectangle, and nothing is copied.
  if (printable.isValid())
    box.drawImage(printable.topLeft(), fWork, printable);
  // Ended first because DrawMargins opens its own painter on this image, and an image takes one
  // painter at a time.
  box.end();
  DrawMargins(fBoxImage);
}

void TfrmPrv::DrawMargins(QImage& Image) const
{
  const TPreviewLayout& l = fLayout;
  QPainter p(&Image);
  p.setPen(Qt::red);
  const int x1 = l.Left + l.OffsetX, x2 = l.Left + l.Width - l.OffsetX;
  const int y1 = l.Top + l.OffsetY, y2 = l.Top + l.Height - l.OffsetY;
  p.drawLine(x1, l.Top, x1, l.Top + l.Height - 1);
  p.drawLine(x2, l.Top, x2, l.Top + l.Height - 1);
  p.drawLine(l.Left, y1, l.Left + l.Width - 1, y1);
  p.drawLine(l.Left, y2, l.Left + l.Width - 1, y2);
}

void TfrmPrv::BitBtn2Click()
{
  if (fDrawing)
    fDrawing->ExecuteCommand(8);
  // Must follow the setup command, which may have changed the printer or paper; update() then
  // queues the paint that lays the page out again.
  ReadPrinterInfo();
  pbox->update();
}

void TfrmPrv::BitBtn3Click()
{
  if (fDrawing)
    fDrawing->ExecuteCommand(6);
}

void TfrmPrv::BitBtn1Click() { close(); }
