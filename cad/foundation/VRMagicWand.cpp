/*
 * Grows a colour selection outward from a seed pixel, breadth first, and separately walks a mask's
 * border into a chain of points. The fill loop takes positions from a queue and the step marks and
 * appends matching neighbours, so the mask is both the result and the record of visited pixels.
 * Cells already set on entry are therefore never queued and act as barriers to the fill. The
 * outline walk only reads the mask and uses up a border grid of its own.
 */
#include "cad/foundation/VRMagicWand.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

/// Processed entries are dropped once more than this many wait before the next one.
constexpr size_t kCompactAfter = 75000;

bool Similar(const uchar* Pixel, int32_t R, int32_t G, int32_t B, double Limit)
{
  return std::abs(Pixel[0] - R) <= Limit && std::abs(Pixel[1] - G) <= Limit && std::abs(Pixel[2] - B) <= Limit;
}

}  // namespace

void tbool2darray::SetSize(int32_t AWidth, int32_t AHeight)
{
  fWidth = std::max(0, AWidth);
  fHeight = std::max(0, AHeight);
  fCells.assign(static_cast<size_t>(fWidth) * static_cast<size_t>(fHeight), 0);
}

int64_t tbool2darray::CountSet() const { return std::count(fCells.begin(), fCells.end(), uint8_t(1)); }

// Keeps a bare pointer into the bitmap's pixels, so the bitmap must outlive this object. Red is
// the lowest byte of Colour. With Tolerance 0.5 the limit is 75, so a channel value of 100 accepts
// 25 to 175.
TMagicWandSource::TMagicWandSource(const QImage& Bitmap, TColor Colour, double Tolerance)
    : Bits(Bitmap.constBits()), Stride(Bitmap.bytesPerLine()), Width(Bitmap.width()), Height(Bitmap.height()),
      R(Colour & 0xFF), G((Colour >> 8) & 0xFF), B((Colour >> 16) & 0xFF), Limit(150.0 * Tolerance)
{
}

void MagicWandStep(const TMagicWandSource& Source, int32_t X, int32_t Y, tbool2darray& Mask, TMagicWandQueue& Queue)
{
  const struct {
    int32_t DX, DY;
  } neighbours[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (const auto& n : neighbours) {
    const int32_t x = X + n.DX;
    const int32_t y = Y + n.DY;
    if (x < 0 || y < 0 || x >= Source.Width || y >= Source.Height || Mask(x, y))
      continue;
    // Rows are stepped by Stride, not 3 * Width, because QImage pads each scan line to a multiple
    // of four bytes.
    if (!Similar(Source.Bits + y * Source.Stride + 3 * static_cast<qsizetype>(x), Source.R, Source.G, Source.B,
                 Source.Limit))
      continue;
    // Marking on queueing, not on examination, keeps a pixel from entering the queue twice.
    Mask(x, y) = 1;
    Queue.X.push_back(x);
    Queue.Y.push_back(y);
  }
}

void MagicWandStep(const QImage& Bitmap, int32_t X, int32_t Y, TColor Colour, double Tolerance,
                   tbool2darray& Mask, TMagicWandQueue& Queue)
{
  if (Bitmap.format() != QImage::Format_RGB888 || Mask.Width() < Bitmap.width() || Mask.Height() < Bitmap.height())
    return;
  MagicWandStep(TMagicWandSource(Bitmap, Colour, Tolerance), X, Y, Mask, Queue);
}

void MagicWandFill(const QImage& Bitmap, int32_t SeedX, int32_t SeedY, TColor Colour, double Tolerance,
                   tbool2darray& Mask)
{
  if (Bitmap.isNull() || SeedX < 0 || SeedY < 0 || SeedX >= Bitmap.width() || SeedY >= Bitmap.height())
    return;
  if (Mask.Width() < Bitmap.width() || Mask.Height() < Bitmap.height() || std::isnan(Tolerance))
    return;
  // The converted copy must stay alive through the loop, since source points into it.
  const QImage rgb = Bitmap.format() == QImage::Format_RGB888 ? Bitmap : Bitmap.convertToFormat(QImage::Format_RGB888);
  const TMagicWandSource source(rgb, Colour, Tolerance);
  TMagicWandQueue queue;
  queue.X.push_back(SeedX);
  queue.Y.push_back(SeedY);
  while (queue.Next < queue.X.size()) {
    const int32_t x = queue.X[queue.Next];
    const int32_t y = queue.Y[queue.Next];
    ++queue.Next;
    MagicWandStep(source, x, y, Mask, queue);
    // Dropping the examined front in large batches bounds the dead entries without shifting the
    // vectors on every step.
    if (queue.Next > kCompactAfter) {
      queue.X.erase(queue.X.begin(), queue.X.begin() + static_cast<std::ptrdiff_t>(queue.Next));
      queue.Y.erase(queue.Y.begin(), queue.Y.begin() + static_cast<std::ptrdiff_t>(queue.Next));
      queue.Next = 0;
    }
  }
}

void TraceMaskOutline(const tbool2darray& Mask, TPointArr& Outline, bool& Closed)
{
  Outline.clear();
  Closed = false;
  const int32_t w = Mask.Width();
  const int32_t h = Mask.Height();
  tbool2darray edge(w, h);
  bool found = false;
  TPoint start;
  for (int32_t y = 1; y < h - 1; ++y)
    for (int32_t x = 1; x < w - 1; ++x) {
      if (!Mask(x, y))
        continue;
      // A marked cell with all four straight neighbours marked is interior; a gap only at a
      // diagonal does not make it border.
      if (Mask(x + 1, y) && Mask(x - 1, y) && Mask(x, y + 1) && Mask(x, y - 1))
        continue;
      edge(x, y) = 1;
      if (!found) {
        found = true;
        start = TPoint{x, y};
      }
    }
  if (!found)
    return;
  static const struct {
    int32_t DX, DY;
  } order[8] = {{1, 0}, {0, -1}, {0, 1}, {-1, 0}, {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
  Outline.push_back(start);
  TPoint at = start;
  for (;;) {
    bool moved = false;
    for (const auto& o : order) {
      const int32_t x = at.X + o.DX;
      const int32_t y = at.Y + o.DY;
      if (edge.Inside(x, y) && edge(x, y)) {
        // Clearing each cell stepped on guarantees that the walk ends. The start is still set, so
        // the walk can return to it once and list it twice.
        edge(x, y) = 0;
        at = TPoint{x, y};
        Outline.push_back(at);
        moved = true;
        break;
      }
    }
    if (!moved)
      break;
  }
  // A lone border cell also counts as closed, with one point.
  Closed = std::abs(at.X - start.X) <= 1 && std::abs(at.Y - start.Y) <= 1;
}
