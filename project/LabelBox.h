#pragma once
// A label as the project's clash check sees it: the box of its text, what
// the finding calls it, and the name that tells two labels of one line.

#include <QString>
#include <cstdint>

#include "cad/foundation/VRTypes.h"

/// One label of a plan, of the network on a plan, or of the isometric scheme.
struct TLabelBox {
  enum TKind : uint8_t { LineLabel, InfoLabel };
  TKind Kind = InfoLabel;
  /// The text's box in drawing units, not shrunk.
  TDoubleRect Box{};
  /// A line label's line name ("12", "A", "B²"); unused for info labels.
  QString Name;
  /// An info label's description; line labels are described by their name.
  QString Description;
  /// A line label of line number 0, an info label without text.
  bool Skip = false;
  /// The object the report can select, or nullptr.
  void* Object = nullptr;
};
