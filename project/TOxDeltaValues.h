#pragma once
// The print layout's adjustments of the project sheets: scale, rotation and
// the displacements of eighteen movable sheet items, kept with the project.

#include <array>
#include <cstdint>

class TOxProjeData;

/// Vertical (First) and horizontal (Second) displacement of one sheet item.
struct TDeltaPair {
  double First = 0;
  double Second = 0;
};

/// Sheet-layout adjustments.
class TOxDeltaValues {
public:
  explicit TOxDeltaValues(TOxProjeData* AProject) : Project(AProject) {}

  /// Number of movable sheet items (identifiers 1 to 18).
  static constexpr int32_t ItemCount = 18;

  /// The displacement pair of item Id; OXException "Bilinmeyen figür Id" outside 1 to 18.
  TDeltaPair& Item(int32_t Id);
  /// Adds a moved item's vertical displacement to the first and the horizontal one to the second double.
  void MoveItem(int32_t Id, double DX, double DY);
  /// Every pair 0, Scale 1.0, Rotated 0, ScaleApplied 0, KeptFlag 1.
  void Clear();

  TOxProjeData* Project = nullptr;
  double Scale = 1.0;
  uint8_t Rotated = 0;
  uint8_t ScaleApplied = 0;
  uint8_t KeptFlag = 1;
  std::array<TDeltaPair, ItemCount> Pairs{};
};
