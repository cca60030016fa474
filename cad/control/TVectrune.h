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

  // ==========================================================================
  // GUI commands and command line (TVectruneCommands.cpp, TVectruneCommandLine.cpp)
  // ==========================================================================

  /// The values the parameter commands read; nothing in the program fills
  /// them, so they read as zero, empty and off unless a host sets them.
  struct TCommandParams {
    int32_t IntValue = 0;    ///< colours
    uint8_t SmallValue = 0;  ///< styles, layouts, indexes
    QString Text;            ///< font name, command line
    bool Flag = false;       ///< on/off of a style
    double DblValue = 0;     ///< text height
    void* Data = nullptr;    ///< tool data (cmToolBlockFile: a const QString* naming the block file)
  };
  TCommandParams CommandParams;

  /// Runs one GUI command (the numbers of VRCommandIds.h) with CommandParams;
  /// a number without a command does nothing.
  void ExecuteCommand(int32_t Id) override;
  /// Stores Params as CommandParams, then runs the command.
  void ExecuteCommand(int32_t Id, const TCommandParams& Params);

  /// Interprets one typed command line: a command word and numeric
  /// parameters that add figures on the current layer or edit the selection.
  /// Wrong counts and unknown words show a message and add nothing.
  virtual void ExecuteCommandLine(const QString& Text);
  /// A typed length in drawing millimetres: divided by MapScale under
  /// CmdRealScale, then times 10 under CmdCentimetres.
  double LengthToDrawing(double Value) const;
  /// A typed angle in radians (converted from degrees under CmdDegrees).
  double AngleToRadians(double Value) const;
};
