/*
 * Provides the program-wide current printer and its two implementations, one over QPrinter and one
 * that paints pages on images. Callers reach a printer through TPrinter::Current and run a job as
 * BeginDoc, drawing on Canvas, NewPage as needed, then EndDoc. In both classes the existence of
 * fCanvas tells whether a job is running. TQtPrinter keeps one canvas for the whole job, while
 * TFakePrinter makes a new one for each page, so callers should fetch Canvas again after NewPage.
 */
#include "platform/Printer.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>
#include <utility>

namespace {

// Returns a reference so that Install can assign through it; nullptr means that nothing is
// installed.
TPrinter*& Installed()
{
  static TPrinter* printer = nullptr;
  return printer;
}

// Rounds to the nearest pixel: 210 mm at 600 dpi is 4960.6, giving 4961.
int32_t MmToPixels(double Mm, int32_t Dpi) { return static_cast<int32_t>(std::lround(Mm / 25.4 * Dpi)); }

}  // namespace

TPrinter::~TPrinter() = default;

TPrinter& TPrinter::Current()
{
  if (TPrinter* p = Installed())
    return *p;
  // Built on the first call that finds nothing installed, so a run that always has a printer
  // installed never creates a QPrinter here.
  static TQtPrinter program;
  return program;
}

TPrinter* TPrinter::Install(TPrinter* Printer)
{
  TPrinter* old = Installed();
  Installed() = Printer;
  return old;
}

// ============================================================================
// QPrinter
// ============================================================================

TQtPrinter::TQtPrinter() : fPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

TQtPrinter::~TQtPrinter()
{
  // The canvas paints on fPrinter, so a running job has to end while the printer still exists.
  if (fCanvas)
    EndDoc();
}

QString TQtPrinter::Name() const
{
  // PDF output has no queue, so the output file stands for the name, also in the error text of
  // BeginDoc.
  if (fPrinter->outputFormat() == QPrinter::PdfFormat)
    return fPrinter->outputFileName();
  return fPrinter->printerName();
}

int32_t TQtPrinter::PhysicalWidth() const { return fPrinter->paperRect(QPrinter::DevicePixel).toRect().width(); }
int32_t TQtPrinter::PhysicalHeight() const { return fPrinter->paperRect(QPrinter::DevicePixel).toRect().height(); }
int32_t TQtPrinter::PageWidth() const { return fPrinter->pageRect(QPrinter::DevicePixel).toRect().width(); }
int32_t TQtPrinter::PageHeight() const { return fPrinter->pageRect(QPrinter::DevicePixel).toRect().height(); }
int32_t TQtPrinter::DpiX() const { return fPrinter->resolution(); }
int32_t TQtPrinter::DpiY() const { return fPrinter->resolution(); }

// The difference of both left edges gives the margin wherever the origin lies: page 100 and paper
// 0 give 100, as do page 0 and paper -100.
int32_t TQtPrinter::PhysicalOffsetX() const
{
  return fPrinter->pageRect(QPrinter::DevicePixel).toRect().left() -
         fPrinter->paperRect(QPrinter::DevicePixel).toRect().left();
}

int32_t TQtPrinter::PhysicalOffsetY() const
{
  return fPrinter->pageRect(QPrinter::DevicePixel).toRect().top() -
         fPrinter->paperRect(QPrinter::DevicePixel).toRect().top();
}

bool TQtPrinter::Landscape() const { return fPrinter->pageLayout().orientation() == QPageLayout::Landscape; }

void TQtPrinter::SetLandscape(bool Landscape)
{
  fPrinter->setPageOrientation(Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void TQtPrinter::BeginDoc()
{
  if (fCanvas)
    EndDoc();
  fPrinter->setDocName(fTitle);
  // Held in a local until its painter proves active, so a failed start throws with fCanvas still
  // null and Printing() false.
  auto canvas = std::make_unique<TPainterCanvas>(static_cast<QPaintDevice*>(fPrinter.get()));
  if (!canvas->NativePainter() || !canvas->NativePainter()->isActive())
    throw EPrinterError(QStringLiteral("The printer \"%1\" cannot start the print job.").arg(Name()));
  fCanvas = std::move(canvas);
}

void TQtPrinter::NewPage()
{
  if (fCanvas)
    fPrinter->newPage();
}

void TQtPrinter::EndDoc()
{
  // Ending the painter ends the job and sends it.
  fCanvas.reset();
}

// ============================================================================
// The fake
// ============================================================================

TFakePrinter::TFakePrinter(double PaperWidth, double PaperHeight, int32_t Dpi, double OffsetX, double OffsetY,
                           const QString& Name)
    : fName(Name)
{
  SetMetrics(PaperWidth, PaperHeight, Dpi, OffsetX, OffsetY);
}

TFakePrinter::~TFakePrinter() = default;

void TFakePrinter::SetMetrics(double PaperWidth, double PaperHeight, int32_t Dpi, double OffsetX, double OffsetY)
{
  fDpi = Dpi;
  fPaperW = MmToPixels(PaperWidth, Dpi);
  fPaperH = MmToPixels(PaperHeight, Dpi);
  fOffX = MmToPixels(OffsetX, Dpi);
  fOffY = MmToPixels(OffsetY, Dpi);
  fLandscape = false;
}

void TFakePrinter::SetLandscape(bool Landscape)
{
  if (Landscape == fLandscape)
    return;
  // Swapping relies on the early return above, since a second swap would undo the first. A 2100 x
  // 2970 sheet with offsets 50 and 100 becomes 2970 x 2100 with 100 and 50.
  std::swap(fPaperW, fPaperH);
  std::swap(fOffX, fOffY);
  fLandscape = Landscape;
}

void TFakePrinter::StartPage()
{
  // Large offsets can bring the page size to zero or below, and a QImage of that size would be
  // null, hence the minimum of 1.
  fPage = std::make_unique<QImage>(std::max(PageWidth(), 1), std::max(PageHeight(), 1), QImage::Format_RGB32);
  fPage->fill(Qt::white);
  fCanvas = std::make_unique<TPainterCanvas>(fPage.get());
}

void TFakePrinter::FinishPage()
{
  // The canvas paints on fPage, so it goes first; the finished image is then stored and released.
  fCanvas.reset();
  fJobs.back().Pages.push_back(*fPage);
  fPage.reset();
}

void TFakePrinter::BeginDoc()
{
  if (fInJob)
    EndDoc();
  fLog.push_back(QStringLiteral("BeginDoc ") + fTitle);
  // The job entry must exist before the first page ends, because FinishPage adds to fJobs.back().
  // One NewPage between BeginDoc and EndDoc leaves a job with two pages.
  fJobs.push_back(TJob{fTitle, {}});
  fInJob = true;
  StartPage();
}

void TFakePrinter::NewPage()
{
  if (!fInJob)
    return;
  fLog.push_back(QStringLiteral("NewPage"));
  FinishPage();
  StartPage();
}

void TFakePrinter::EndDoc()
{
  if (!fInJob)
    return;
  fLog.push_back(QStringLiteral("EndDoc"));
  FinishPage();
  fInJob = false;
}
