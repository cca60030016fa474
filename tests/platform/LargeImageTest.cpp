// Screen-sized images on large pages: the same image as QImage makes it, and
// copies that share and detach as QImage copies do.

#include <gtest/gtest.h>

#include <QPainter>

#include "platform/LargeImage.h"

namespace {

/// A picture with something at every corner and in the middle.
void DrawMarks(QImage& Image)
{
  QPainter p(&Image);
  p.fillRect(Image.rect(), Qt::white);
  p.setPen(QPen(Qt::red, 3));
  p.drawLine(0, 0, Image.width() - 1, Image.height() - 1);
  p.fillRect(Image.width() - 7, 0, 7, 5, Qt::blue);
  p.fillRect(0, Image.height() - 5, 9, 5, Qt::green);
  p.drawEllipse(Image.rect().center(), 40, 25);
}

TEST(LargeImageTest, TheImageIsTheOneQImageMakesAndDrawsTheSame)
{
  const struct {
    QSize Size;
    QImage::Format Format;
  } cases[] = {
      {{1920, 1080}, QImage::Format_RGB32},               // several large pages
      {{1281, 801}, QImage::Format_RGB32},                // an odd width, not a whole number of pages
      {{1023, 513}, QImage::Format_RGB32},                // just under one large page
      {{1366, 768}, QImage::Format_ARGB32_Premultiplied}, //
      {{2001, 1500}, QImage::Format_RGB888},              // lines padded to whole words
      {{40, 30}, QImage::Format_RGB32},                   // small: plain memory
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Size.width() << " x " << c.Size.height() << " format " << c.Format);
    QImage plain(c.Size, c.Format);
    QImage large = NewLargeImage(c.Size, c.Format);
    ASSERT_FALSE(large.isNull());
    EXPECT_EQ(large.size(), plain.size());
    EXPECT_EQ(large.format(), plain.format());
    EXPECT_EQ(large.bytesPerLine(), plain.bytesPerLine());
    EXPECT_EQ(large.sizeInBytes(), plain.sizeInBytes());
    EXPECT_EQ(large.dotsPerMeterX(), plain.dotsPerMeterX());
    DrawMarks(plain);
    DrawMarks(large);
    EXPECT_EQ(large, plain);
  }
  EXPECT_TRUE(NewLargeImage(QSize(0, 10), QImage::Format_RGB32).isNull());
  EXPECT_TRUE(NewLargeImage(QSize(10, 10), QImage::Format_Invalid).isNull());
}

TEST(LargeImageTest, CopiesShareUntilOneIsWrittenAndOutliveTheFirst)
{
  QImage first = NewLargeImage(QSize(1600, 900), QImage::Format_RGB32);
  first.fill(Qt::white);
  QImage second = first;
  EXPECT_EQ(second.constBits(), first.constBits());
  // A painter on the shared copy writes into pixels of its own.
  {
    QPainter p(&second);
    p.fillRect(10, 10, 5, 5, Qt::black);
  }
  EXPECT_NE(second.constBits(), first.constBits());
  EXPECT_EQ(first.pixel(12, 12), qRgb(255, 255, 255));
  EXPECT_EQ(second.pixel(12, 12), qRgb(0, 0, 0));
  // An image not shared is written in place.
  const uchar* own = first.constBits();
  first.setPixel(1599, 899, qRgb(1, 2, 3));
  EXPECT_EQ(first.constBits(), own);
  // A copy keeps the pixels after the image it came from has gone.
  QImage kept = first;
  first = QImage();
  EXPECT_EQ(kept.pixel(1599, 899), qRgb(1, 2, 3));
  EXPECT_EQ(kept.pixel(0, 0), qRgb(255, 255, 255));
}

TEST(LargeImageTest, CopyIntoKeepsTheTargetsMemoryWhenItFits)
{
  QImage picture(1700, 1000, QImage::Format_RGB32);
  DrawMarks(picture);
  QImage copy;
  CopyIntoLargeImage(copy, picture);
  EXPECT_EQ(copy, picture);
  EXPECT_NE(copy.constBits(), picture.constBits());
  // The same size again: the same memory, the new pixels.
  const uchar* memory = copy.constBits();
  picture.fill(Qt::yellow);
  CopyIntoLargeImage(copy, picture);
  EXPECT_EQ(copy.constBits(), memory);
  EXPECT_EQ(copy, picture);
  // A copy shared with another image is detached, not written through.
  QImage other = copy;
  picture.fill(Qt::cyan);
  CopyIntoLargeImage(copy, picture);
  EXPECT_EQ(copy, picture);
  EXPECT_EQ(other.pixel(5, 5), QColor(Qt::yellow).rgb());
  // Another size or format gets new memory; a null picture a null copy.
  const QImage smaller = picture.copy(0, 0, 300, 200);
  CopyIntoLargeImage(copy, smaller);
  EXPECT_EQ(copy, smaller);
  const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
  CopyIntoLargeImage(copy, argb);
  EXPECT_EQ(copy, argb);
  CopyIntoLargeImage(copy, QImage());
  EXPECT_TRUE(copy.isNull());
}

TEST(LargeImageTest, SameBytesNeedsTheSameShapeAndEveryByte)
{
  QImage picture = NewLargeImage(QSize(1400, 900), QImage::Format_RGB32);
  DrawMarks(picture);
  QImage oneByte = picture.copy();
  oneByte.setPixel(1399, 899, oneByte.pixel(1399, 899) ^ 1u);
  QImage firstByte = picture.copy();
  firstByte.setPixel(0, 0, firstByte.pixel(0, 0) ^ 0x010000u);
  const struct {
    const char* Name;
    QImage Other;
    bool Same;
  } cases[] = {
      {"a copy", picture.copy(), true},
      {"the same pixels shared", picture, true},
      {"the last pixel changed", oneByte, false},
      {"the first pixel changed", firstByte, false},
      {"one line less", picture.copy(0, 0, 1400, 899), false},
      {"another format, the same bytes", picture.convertToFormat(QImage::Format_ARGB32), false},
      {"a null image", QImage(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(SameImageBytes(picture, c.Other), c.Same);
    EXPECT_EQ(SameImageBytes(c.Other, picture), c.Same);
  }
  EXPECT_TRUE(SameImageBytes(QImage(), QImage()));
}

}  // namespace
