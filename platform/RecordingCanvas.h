#pragma once
// A canvas for tests: it paints on its own image like any painter canvas and
// logs every call it receives as one line of text ("MoveTo 10 21",
// "SetPen 2 0 $0000FF geometric"), so a test can check what an engine asked for.

#include <QImage>
#include <QString>
#include <vector>

#include "platform/Canvas.h"

namespace recording_detail {
/// Holds the image so that it exists before the painter canvas opens on it.
struct ImageHolder {
  explicit ImageHolder(int W, int H) : HeldImage(W, H, QImage::Format_RGB32) { HeldImage.fill(Qt::white); }
  QImage HeldImage;
};
}  // namespace recording_detail

/// Painter canvas on a white image of its own that logs every call.
class TRecordingCanvas : private recording_detail::ImageHolder, public TPainterCanvas {
public:
  explicit TRecordingCanvas(int Width = 200, int Height = 200);

  /// Every call so far, oldest first.
  const std::vector<QString>& Calls() const { return fCalls; }
  void ClearCalls() { fCalls.clear(); }
  /// How many logged calls start with the given name (a whole word).
  int Count(const QString& Name) const;
  /// The last logged call that starts with the given name; empty when none.
  QString Last(const QString& Name) const;
  /// The image painted on.
  const QImage& Image() const { return HeldImage; }

  void SetPen(const TCanvasPen& Pen) override;
  void SetBrush(const TCanvasBrush& Brush) override;
  void SetRop2(TRop2 Rop) override;
  void SetPolyFillMode(TRegionFill Mode) override;
  void MoveTo(int32_t X, int32_t Y) override;
  void LineTo(int32_t X, int32_t Y) override;
  void Polyline(const TPoint* Points, size_t Count) override;
  void Polygon(const TPoint* Points, size_t Count) override;
  void PolyBezier(const TPoint* Points, size_t Count) override;
  void PolyBezierTo(const TPoint* Points, size_t Count) override;
  void Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override;
  void Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override;
  void FillRect(const TRect& R) override;
  void FillRegion(const TRegion& Region) override;
  void SetPixel(int32_t X, int32_t Y, TColor Color) override;
  void BeginPath() override;
  void EndPath() override;
  void CloseFigure() override;
  void AbortPath() override;
  void StrokePath() override;
  void FillPath() override;
  void StrokeAndFillPath() override;
  void SelectClipPath(TRegionCombine Mode) override;
  TRegion PathToRegion() override;
  void SelectClipRegion(const TRegion* Region) override;
  void ExtSelectClipRegion(const TRegion& Region, TRegionCombine Mode) override;
  int SaveDC() override;
  bool RestoreDC() override;
  void SetWorldTransform(const TCanvasTransform& Transform) override;
  void ResetWorldTransform() override;
  void SetFont(const TFont& Font) override;
  void SetTextCharacterExtra(int32_t Extra) override;
  void SetBkMode(bool Transparent) override;
  void SetBkColor(TColor Color) override;
  void TextOut(int32_t X, int32_t Y, const QString& Text) override;
  int32_t DrawText(const QString& Text, TRect& R, uint32_t Flags) override;
  void StretchDraw(const TRect& Dest, const QImage& Image, bool Transparent) override;
  void StretchDrawPart(const TRect& Dest, const QImage& Image, const TRect& Source) override;
  void BitBlt(int32_t X, int32_t Y, const QImage& Image, TRop3 Rop) override;

private:
  void Log(QString Line);
  std::vector<QString> fCalls;
};

/// "$BBGGRR" of a colour value, as the log writes colours.
QString ColorText(TColor Color);
