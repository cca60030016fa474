// The drawing's built-in line patterns.

#include "cad/control/TVRDrawing.h"

void TVRDrawing::BuildLinePatterns() {}
int32_t TVRDrawing::GetLinePatternCount() const { return static_cast<int32_t>(fLinePatterns.size()); }
TPattern* TVRDrawing::GetLinePattern(int32_t Index) const
{
  return Index >= 0 && Index < GetLinePatternCount() ? fLinePatterns[static_cast<size_t>(Index)].get() : nullptr;
}
