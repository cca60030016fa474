// Colour values: $BBGGRR parts, system colours, Qt conversions and the
// colour a figure draws with.
#include <gtest/gtest.h>

#include "platform/Colors.h"

TEST(Colors, PlainColoursAreBlueGreenRed)
{
  EXPECT_EQ(RGBToColor(255, 0, 0), clRed);
  EXPECT_EQ(RGBToColor(0, 0, 255), clBlue);
  EXPECT_EQ(RGBToColor(192, 192, 192), clSilver);
  EXPECT_EQ(GetRValue(0x00332211), 0x11);
  EXPECT_EQ(GetGValue(0x00332211), 0x22);
  EXPECT_EQ(GetBValue(0x00332211), 0x33);
  EXPECT_EQ(ToQColor(clRed), QColor(255, 0, 0));
  EXPECT_EQ(FromQColor(QColor(0, 255, 0)), clLime);
  EXPECT_EQ(FromQRgb(qRgb(0x11, 0x22, 0x33)), 0x00332211);
}

TEST(Colors, ColorToRGBResolvesSystemColoursAndDropsTheHighByte)
{
  EXPECT_EQ(ColorToRGB(clTeal), clTeal);
  EXPECT_EQ(ColorToRGB(0x7F00FF00), clLime);
  EXPECT_EQ(ColorToRGB(clBtnFace), clSilver);
  EXPECT_EQ(ColorToRGB(clWindow), clWhite);
  EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
  // -255 (the layer colour mark) is a system colour by its low byte: index 1.
  EXPECT_EQ(ColorToRGB(clLayerColor), ColorToRGB(clBackground));
  // An index past the table is black, never a read past its end.
  EXPECT_EQ(ColorToRGB(clSystemColor | 200), clBlack);
}

TEST(Colors, FigureDrawColour)
{
  struct Case {
    TColor own;
    bool hasLayer;
    bool grayed;
    TColor drawn;
  } cases[] = {
      {clRed, true, false, clRed},
      {clLayerColor, true, false, clBlue},
      {clLayerColor, false, false, clLayerColor},
      {clLayerColor, true, true, clSilver},
      {clRed, false, true, clSilver},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.own << " " << c.hasLayer << " " << c.grayed);
    EXPECT_EQ(FigureDrawColor(c.own, c.hasLayer, clBlue, c.grayed), c.drawn);
  }
}
