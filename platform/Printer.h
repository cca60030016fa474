#pragma once
// The printer the program prints on: its name, paper and printable page in
// device pixels, resolution and the physical offsets of the printable area,
// the title of the next job, and the job itself (begin, new page, end) with
// a canvas whose origin is the printable area's top-left corner, as the
// platform's printer device contexts have it.
//
// TQtPrinter prints through QPrinter (CUPS queues or a PDF file); tests
// install a TFakePrinter, which paints every page on an image and logs the
// jobs. The current printer is program-wide: Printer() answers the one
// installed, else the program's own TQtPrinter.

#include <QImage>
#include <QString>
#include <memory>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Stream.h"

class QPrinter;

/// Raised when a print job cannot be started or the paper cannot be printed on.
class EPrinterError : public EStreamError {
public:
  explicit EPrinterError(const QString& message) : EStreamError(message) {}
};

class TPrinter {
public:
  virtual ~TPrinter();

  virtual QString Name() const = 0;
  /// The paper in device pixels.
  virtual int32_t PhysicalWidth() const = 0;
  virtual int32_t PhysicalHeight() const = 0;
  /// The printable page in device pixels.
  virtual int32_t PageWidth() const = 0;
  virtual int32_t PageHeight() const = 0;
  /// Device pixels per inch across and down.
  virtual int32_t DpiX() const = 0;
  virtual int32_t DpiY() const = 0;
  /// Device pixels from the paper's left and top edges to the printable area.
  virtual int32_t PhysicalOffsetX() const = 0;
  virtual int32_t PhysicalOffsetY() const = 0;
  /// The paper turned on its side (landscape) or upright (portrait).
  virtual bool Landscape() const = 0;
  virtual void SetLandscape(bool Landscape) = 0;

  /// The title of the next job.
  void SetTitle(const QString& Title) { fTitle = Title; }
  const QString& Title() const { return fTitle; }
  /// Starts a job with its first page; raises EPrinterError when it cannot.
  virtual void BeginDoc() = 0;
  virtual void NewPage() = 0;
  /// Ends the job (it is sent); nothing when no job runs.
  virtual void EndDoc() = 0;
  /// The page's canvas while a job runs, else nullptr.
  virtual TCanvas* Canvas() = 0;
  virtual bool Printing() const = 0;

  /// The printer in use: the installed one, else the program's QPrinter.
  static TPrinter& Current();
  /// Installs Printer (not owned; nullptr restores the program's); returns the one it replaces.
  static TPrinter* Install(TPrinter* Printer);

protected:
  QString fTitle;
};

/// The current printer.
inline TPrinter& Printer() { return TPrinter::Current(); }

/// Printing through QPrinter (high resolution).
class TQtPrinter : public TPrinter {
public:
  TQtPrinter();
  ~TQtPrinter() override;

  QString Name() const override;
  int32_t PhysicalWidth() const override;
  int32_t PhysicalHeight() const override;
  int32_t PageWidth() const override;
  int32_t PageHeight() const override;
  int32_t DpiX() const override;
  int32_t DpiY() const override;
  int32_t PhysicalOffsetX() const override;
  int32_t PhysicalOffsetY() const override;
  bool Landscape() const override;
  void SetLandscape(bool Landscape) override;
  void BeginDoc() override;
  void NewPage() override;
  void EndDoc() override;
  TCanvas* Canvas() override { return fCanvas.get(); }
  bool Printing() const override { return fCanvas != nullptr; }

  /// The printer behind it (queue, paper, orientation, output file).
  QPrinter& Native() { return *fPrinter; }

private:
  std::unique_ptr<QPrinter> fPrinter;
  std::unique_ptr<TPainterCanvas> fCanvas;
};

/// A printer for tests: fixed metrics, every page painted on a white image
/// of the printable page's size, and a log of the jobs.
class TFakePrinter : public TPrinter {
public:
  struct TJob {
    QString Title;
    std::vector<QImage> Pages;
  };

  /// Paper and printable page in millimetres, resolution in dots per inch,
  /// the printable area's offsets in millimetres.
  TFakePrinter(double PaperWidth, double PaperHeight, int32_t Dpi, double OffsetX = 0, double OffsetY = 0,
               const QString& Name = QStringLiteral("Test Printer"));
  ~TFakePrinter() override;

  QString Name() const override { return fName; }
  int32_t PhysicalWidth() const override { return fPaperW; }
  int32_t PhysicalHeight() const override { return fPaperH; }
  int32_t PageWidth() const override { return fPaperW - 2 * fOffX; }
  int32_t PageHeight() const override { return fPaperH - 2 * fOffY; }
  int32_t DpiX() const override { return fDpi; }
  int32_t DpiY() const override { return fDpi; }
  int32_t PhysicalOffsetX() const override { return fOffX; }
  int32_t PhysicalOffsetY() const override { return fOffY; }
  /// Turning the paper swaps its sides and the offsets.
  bool Landscape() const override { return fLandscape; }
  void SetLandscape(bool Landscape) override;
  void BeginDoc() override;
  void NewPage() override;
  void EndDoc() override;
  TCanvas* Canvas() override { return fCanvas.get(); }
  bool Printing() const override { return fCanvas != nullptr; }

  /// The finished jobs, oldest first.
  const std::vector<TJob>& Jobs() const { return fJobs; }
  /// The calls in order: "BeginDoc <title>", "NewPage", "EndDoc".
  const std::vector<QString>& Log() const { return fLog; }

  /// Changes the metrics (a printer setup); the paper stands upright again.
  void SetMetrics(double PaperWidth, double PaperHeight, int32_t Dpi, double OffsetX, double OffsetY);
  void SetName(const QString& Name) { fName = Name; }

private:
  void StartPage();
  void FinishPage();

  QString fName;
  int32_t fPaperW = 0, fPaperH = 0, fDpi = 0, fOffX = 0, fOffY = 0;
  std::vector<TJob> fJobs;
  std::vector<QString> fLog;
  std::unique_ptr<QImage> fPage;
  std::unique_ptr<TPainterCanvas> fCanvas;
  bool fInJob = false;
  bool fLandscape = false;
};

/// Installs a printer for the lifetime of the object and restores the previous one.
class TScopedPrinter {
public:
  explicit TScopedPrinter(TPrinter& P) : fPrevious(TPrinter::Install(&P)) {}
  ~TScopedPrinter() { TPrinter::Install(fPrevious); }
  TScopedPrinter(const TScopedPrinter&) = delete;
  TScopedPrinter& operator=(const TScopedPrinter&) = delete;

private:
  TPrinter* fPrevious;
};
