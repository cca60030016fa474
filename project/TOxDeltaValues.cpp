/*
 * Keeps the displacements of the sheet items: MoveItem adds to the pair that Item checks and
 * finds, and Clear restores the defaults.
 */
#include "project/TOxDeltaValues.h"

#include "project/OXException.h"

TDeltaPair& TOxDeltaValues::Item(int32_t Id)
{
  if (Id < 1 || Id > ItemCount)
    throw OXException(QString::fromUtf8("Bilinmeyen figür Id"));
  // Ids start at 1, so Id 18 is Pairs[17].
  return Pairs[static_cast<size_t>(Id - 1)];
}

void TOxDeltaValues::MoveItem(int32_t Id, double DX, double DY)
{
  TDeltaPair& p = Item(Id);
  p.First += DY;
  p.Second += DX;
}

void TOxDeltaValues::Clear()
{
  Pairs.fill(TDeltaPair{});
  Scale = 1.0;
  Rotated = 0;
  ScaleApplied = 0;
  KeptFlag = 1;
}
