#pragma once
// Shared pieces of the ellipse, circle and compass tests: a byte builder for
// expected records, the base part of a record, an engine on a white image
// with identity conversions, and record reading.

#include <QByteArray>
#include <QImage>
#include <cstring>
#include <memory>
#include <vector>

#include "RecordBytes.h"
#include "cad/figures/TFigure.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRTypes.h"
#include "platform/Canvas.h"
#include "platform/Stream.h"

namespace ellipse_test {

using ::Bytes;

/// What the base part of a record holds that the tests vary.
struct BaseValues {
  const char* ClassName = "";
  const char* Name = "";
  double Angle = 0;
  double ShapeAngle = 0;
  double Radius = 0;
  std::vector<TDoublePoint> Points;
  int32_t PenWidth = 1;
  TColor PenColor = 0;
  int32_t PenStyle = 0;
  int32_t ObjectId = 0;
};

/// The base part of a record of a figure without a drawing, up to "BaseEnd".
inline Bytes BaseRecord(const BaseValues& V)
{
  Bytes r;
  r.Z(V.ClassName).Z(V.Name);
  r.U8(90, 0).U8(91, 0xFF).U8(92, 0).U8(93, 0).U8(94, 0).U8(95, 0);
  r.I32(21, 0);
  r.D(220, V.Angle).D(221, V.ShapeAngle).D(222, V.Radius).D(223, 2.0);
  r.I32(24, static_cast<int32_t>(V.Points.size())).I32(26, V.PenWidth).I32(27, V.PenColor);
  r.I32(28, V.PenStyle).I32(29, V.ObjectId);
  r.I32(30, 0).I32(31, 0).I32(33, 2);
  // Points: n x (x, y) doubles.
  r.B.append(char(152));
  r.Raw32(static_cast<uint32_t>(16 * V.Points.size()));
  for (const TDoublePoint& p : V.Points)
    r.RawD(p.X).RawD(p.Y);
  // Empty dimension-line and attached-figure lists: a count of 0 each.
  r.B.append(char(155));
  r.Raw32(4).Raw32(0);
  r.B.append(char(156));
  r.Raw32(4).Raw32(0);
  r.S(181, "").S(182, "").S(183, "").S(180, "BaseEnd");
  return r;
}

using ::ReadRecord;
using ::RecordOf;

/// An engine on a white image with identity conversions (world = pixels).
struct ImageBench {
  QImage Image;
  std::unique_ptr<TPainterCanvas> Canvas;
  TVRDrawEngine Engine;
  explicit ImageBench(int W = 200, int H = 200) : Image(W, H, QImage::Format_RGB32)
  {
    Image.fill(Qt::white);
    Open();
  }
  void Open()
  {
    Canvas = std::make_unique<TPainterCanvas>(&Image);
    Engine.SetCanvas(Canvas.get());
  }
  /// Ends the painter so that the image holds everything drawn.
  void Flush() { Canvas.reset(); }
  QRgb At(int X, int Y) const { return Image.pixel(X, Y); }
  bool IsWhite(int X, int Y) const { return At(X, Y) == qRgb(255, 255, 255); }
  /// Any pixel other than white within Reach of (X, Y).
  bool InkNear(int X, int Y, int Reach = 1) const
  {
    for (int y = Y - Reach; y <= Y + Reach; ++y)
      for (int x = X - Reach; x <= X + Reach; ++x)
        if (x >= 0 && y >= 0 && x < Image.width() && y < Image.height() && !IsWhite(x, y))
          return true;
    return false;
  }
};

} // namespace ellipse_test
