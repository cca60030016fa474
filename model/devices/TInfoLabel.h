#pragma once
// A note label: free text of several lines that a wall vent, a wall device, a
// pipe line, a part or a reduction carries. It is drawn on the storey plan at
// an offset from its owner's anchor point. It is not a figure: its owner holds
// it, draws it, hit-tests it and writes its offsets into its own record.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "cad/foundation/VRTypes.h"
#include "platform/Region.h"

class TNet;
class TPipe;
class TVRDrawEngine;

/// Owner kinds of a note label.
enum TInfoLabelKind : int32_t {
  ilNotAttached = -1,
  ilLine = 0,
  ilPart = 1,
  ilWallVent = 2,
  ilReduction = 3,
  ilWallDevice = 4
};

/// A note label of a wall item, pipe line, part or reduction.
class TInfoLabel {
public:
  /// Empty lines, "Arial", style 0, height 2.4, not attached.
  explicit TInfoLabel(bool AIsoAllowed);
  ~TInfoLabel();
  TInfoLabel(const TInfoLabel&) = delete;
  TInfoLabel& operator=(const TInfoLabel&) = delete;

  /// The text lines (markup text allowed).
  QStringList Lines;
  /// Plan offset from the anchor, drawing units.
  double OffsetX = 0;
  double OffsetY = 0;
  /// Offset on the isometric sheet.
  double IsoOffsetX = 0;
  double IsoOffsetY = 0;
  /// The storey plan of a wall owner (not owned).
  TNet* HostPlan = nullptr;
  /// The network of a line, part or reduction owner (not owned).
  TPipe* HostPipe = nullptr;
  /// Which of the owner's labels this is.
  int32_t LabelNumber = 0;
  /// The segment, part or wall that holds the label (not owned).
  void* Owner = nullptr;
  int32_t Kind = ilNotAttached;
  QString FontName;
  uint8_t FontStyle = 0;
  double FontHeight = 2.4;
  /// Device region of the text drawn last.
  std::optional<TRegion> Region;
  /// Size of the text measured at the last drawing, drawing units.
  double TextWidth = 0;
  double TextHeight = 0;
  int32_t LabelSelector = 0;
  bool IsoAllowed = false;

  /// Sets the hosts, the owner and the kind.
  void Attach(TNet* Plan, TPipe* Pipe, void* AOwner, int32_t AKind);
  /// The owner's anchor point of the label: a line note beside the middle of
  /// its segment, a reduction note beside the segment's start knot, a part's
  /// label point, a wall item's anchor; (0, 0) without an owner.
  TDoublePoint GetAnchor() const;
  /// Anchor + offsets, and that point + the measured text size.
  void GetBounds(TDoublePoint& TopLeft, TDoublePoint& BottomRight) const;
  /// True when the point lies in the region of the text drawn last, tested
  /// through the host plan or network; false without a host or region.
  bool HitTest(double X, double Y) const;
  /// True when the owner is still in its host's list (the plan's walls for
  /// wall owners, the network's segments or parts); false otherwise.
  bool IsOwnerAlive() const;
  /// Draws the lines at the anchor + offsets, silver when greyed, else
  /// black, keeping the text's region and size; nothing (and no region) when
  /// the label is not attached or has no text.
  void Draw(TVRDrawEngine& Engine, bool Greyed);
  /// True when some line holds text.
  bool HasText() const;
};
