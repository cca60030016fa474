/*
 * Builds the isometric line figure and keeps its break distances sorted while they are added one
 * by one.
 */
#include "model/devices/TOrnaLine.h"

#include <algorithm>

const TFigureClass& TOrnaLine::StaticClass()
{
  static const TClass cls;
  return cls;
}

TOrnaLine::TOrnaLine(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TLine(Class, ALayer, AMode, ADrawing)
{
}

TOrnaLine::TOrnaLine(int32_t APenWidth, double X1, double Y1, double X2, double Y2, int32_t APenStyle,
                     TColor APenColor, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TLine(StaticClass(), APenWidth, X1, Y1, X2, Y2, APenStyle, APenColor, 0, ALayer, AMode, ADrawing)
{
}

void TOrnaLine::SetDefaults()
{
  TLine::SetDefaults();
  Breaks.clear();
}

void TOrnaLine::AddBreak(double Distance)
{
  // Inserting behind equal values keeps duplicates: 5 added to 2, 5, 9 gives 2, 5, 5, 9.
  Breaks.insert(std::upper_bound(Breaks.begin(), Breaks.end(), Distance), Distance);
}
