/*
 * Builds QImages on memory mapped in large pages and copies or compares whole pictures by their
 * raw bytes. The mapping travels with the image: QImage calls Unmap when the last copy sharing the
 * pixels goes. Wherever a mapping is not worthwhile or fails, an ordinary QImage is returned
 * instead.
 */
#include "platform/LargeImage.h"

#include <cstring>

#include "platform/LargePages.h"

namespace {

struct TMapping {
  void* Start = nullptr;
  size_t Length = 0;
};

void Unmap(void* Info)
{
  auto* mapping = static_cast<TMapping*>(Info);
  UnmapLargePages(mapping->Start, mapping->Length);
  delete mapping;
}

/// QImage's own line length: whole 32-bit words.
qsizetype LineBytes(int Width, QImage::Format Format)
{
  // For example, 5 pixels of 24 bits are 120 bits, which round up to 4 words or 16 bytes.
  const int bits = QImage::toPixelFormat(Format).bitsPerPixel();
  return ((static_cast<qsizetype>(Width) * bits + 31) / 32) * 4;
}

}  // namespace

QImage NewLargeImage(const QSize& Size, QImage::Format Format)
{
  if (Size.isEmpty() || Format == QImage::Format_Invalid)
    return QImage(Size, Format);
  const qsizetype line = LineBytes(Size.width(), Format);
  const size_t bytes = static_cast<size_t>(line) * static_cast<size_t>(Size.height());
  // A 1920 x 1080 picture of 32 bits takes 8294400 bytes and is mapped; one below 2097152 bytes is
  // not.
  if (bytes < LargePageBytes)
    return QImage(Size, Format);
  auto* data = static_cast<uchar*>(MapLargePages(bytes));
  if (!data)
    return QImage(Size, Format);
  auto* mapping = new TMapping{data, bytes};
  QImage image(data, Size.width(), Size.height(), line, Format, Unmap, mapping);
  // QImage did not take the memory over, so it is released here.
  if (image.isNull()) {
    Unmap(mapping);
    return QImage(Size, Format);
  }
  return image;
}

void CopyIntoLargeImage(QImage& Copy, const QImage& Picture)
{
  if (Picture.isNull()) {
    Copy = QImage();
    return;
  }
  // A copy that shares its pixels with another image gets memory of its own
  // here: bits() would detach it into plain memory.
  if (Copy.size() != Picture.size() || Copy.format() != Picture.format() ||
      Copy.bytesPerLine() != Picture.bytesPerLine() || !Copy.isDetached()) {
    Copy = NewLargeImage(Picture.size(), Picture.format());
    // Picture has a line length of its own, or no memory was had; memcpy needs equal lines.
    if (Copy.bytesPerLine() != Picture.bytesPerLine()) {
      Copy = Picture.copy();
      return;
    }
  }
  std::memcpy(Copy.bits(), Picture.constBits(), static_cast<size_t>(Picture.sizeInBytes()));
  Copy.setColorTable(Picture.colorTable());
  Copy.setDotsPerMeterX(Picture.dotsPerMeterX());
  Copy.setDotsPerMeterY(Picture.dotsPerMeterY());
  Copy.setDevicePixelRatio(Picture.devicePixelRatio());
}

bool SameImageBytes(const QImage& A, const QImage& B)
{
  if (A.size() != B.size() || A.format() != B.format() || A.bytesPerLine() != B.bytesPerLine())
    return false;
  if (A.constBits() == B.constBits())
    return true;
  return std::memcmp(A.constBits(), B.constBits(), static_cast<size_t>(A.sizeInBytes())) == 0;
}
