#pragma once
// The interactive drawing component that every window showing a drawing
// holds. Its mouse tools, command line, GUI commands, files and clipboard
// come with their own operations; what it holds so far is the document it
// stands on and the settings figures read from it.

#include "cad/control/TVRDrawing.h"

/// The CAD component: a drawing document with tools and commands.
class TVectrune : public TVRDrawing {
public:
  explicit TVectrune(QWidget* Owner = nullptr);
  ~TVectrune() override;

  /// Copied into each new mirror tool figure.
  bool MirrorStraight = false;
};
