#pragma once
// The print preview window: the current printer's paper in proportion, the
// drawing on it at true scale from the paper's top-left corner, the part
// outside the printable area cut away and red lines along its edges; its
// buttons run the drawing's printer-setup and print commands.

#include <QDialog>
#include <QImage>
#include <QString>
#include <cstdint>

class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;
class TVRDrawing;

/// The printer information the window shows (kept by the unit).
struct TPreviewPrinterInfo {
  QString Name;
  int32_t PaperWidth = 0, PaperHeight = 0;  ///< device pixels
  int32_t DpiX = 0, DpiY = 0;
  int32_t OffsetX = 0, OffsetY = 0;         ///< physical offsets, device pixels
};

/// The preview's layout on a paint box of the given size.
struct TPreviewLayout {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;  ///< the paper, preview pixels
  int32_t OffsetX = 0, OffsetY = 0;                  ///< printable offsets, preview pixels
  double PixelsPerMm = 0;
  double Factor = 0;  ///< drawing scale factor: PixelsPerMm / BasePixelScale
};

/// The layout for a paper in a paint box (BasePixelScale of the drawing).
TPreviewLayout LayoutPreviewPage(const TPreviewPrinterInfo& Info, int32_t BoxWidth, int32_t BoxHeight,
                                 double BasePixelScale);

class TfrmPrv : public QDialog {
public:
  explicit TfrmPrv(QWidget* Parent = nullptr);
  ~TfrmPrv() override;

  void SetDrawing(TVRDrawing* Drawing) { fDrawing = Drawing; }
  TVRDrawing* Drawing() const { return fDrawing; }
  /// Reads the current printer's name, paper, resolution and offsets; the label names it.
  void ReadPrinterInfo();
  const TPreviewPrinterInfo& PrinterInfo() const { return fInfo; }
  /// Lays the page out and paints the preview onto the paint box's image.
  void pboxPaint();
  /// The paint box's image as last painted.
  const QImage& PaintBoxImage() const { return fBoxImage; }
  const TPreviewLayout& Layout() const { return fLayout; }
  /// "Setup": printer setup (command 8), the printer read again, a repaint.
  void BitBtn2Click();
  /// "Print": the print command (6).
  void BitBtn3Click();
  /// "&Close".
  void BitBtn1Click();

  QLabel* prnLabel = nullptr;
  QScrollArea* ScrollBox1 = nullptr;
  QWidget* pbox = nullptr;
  QPushButton* BitBtn2 = nullptr;
  QPushButton* BitBtn3 = nullptr;
  QPushButton* BitBtn1 = nullptr;

private:
  void DrawMargins(QImage& Image) const;

  TVRDrawing* fDrawing = nullptr;
  TPreviewPrinterInfo fInfo;
  TPreviewLayout fLayout;
  QImage fWork;      ///< the work bitmap the drawing paints on
  QImage fBoxImage;  ///< what the paint box shows
};
