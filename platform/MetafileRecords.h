#pragma once
// What the enhanced and the Windows metafile writers share when they turn
// canvas calls into records: colour references, pen style numbers and the
// font the text records' advances are measured with.

#include <QFont>
#include <algorithm>
#include <cstdlib>

#include "platform/Canvas.h"

extern "C" {
#include <uemf.h>
}

/// The colour as a metafile colour reference (system colours resolved).
inline U_COLORREF MetafileColor(TColor C)
{
  const TColor c = ColorToRGB(C);
  return colorref3_set(static_cast<uint8_t>(GetRValue(c)), static_cast<uint8_t>(GetGValue(c)),
                       static_cast<uint8_t>(GetBValue(c)));
}

/// The pen style number of both metafile kinds.
inline uint16_t MetafilePenStyle(TPenStyle S)
{
  switch (S) {
  case psDash: return U_PS_DASH;
  case psDot: return U_PS_DOT;
  case psDashDot: return U_PS_DASHDOT;
  case psDashDotDot: return U_PS_DASHDOTDOT;
  case psClear: return U_PS_NULL;
  case psInsideFrame: return U_PS_INSIDEFRAME;
  default: return U_PS_SOLID;
  }
}

/// The font the advances of a text record are measured with, so that other
/// programs lay the text out as it was drawn here.
inline QFont MetafileMeasureFont(const TFont& Font)
{
  QFont f(Font.Name);
  f.setPixelSize(std::max(1, std::abs(Font.Height != 0 ? Font.Height : 13)));
  f.setBold((Font.Style & fsBold) != 0);
  f.setItalic((Font.Style & fsItalic) != 0);
  return f;
}
