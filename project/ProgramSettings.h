#pragma once
// The program settings that the project model reads: the length scale, the
// default storey height and wall thickness, the alphanumeric installation
// number switch, the firm number and the pipe design values a project
// carries in its options. Start-up fills them; tests reset them.
// The program's version numbers live in OxSettings.

#include <array>
#include <cstdint>

/// Program settings read by the project model.
struct ProgramSettings {
  /// The length scale s: c cm are c * 10 / s drawing units. Read at every conversion.
  double LengthScale = 50.0;
  /// Height of a new storey in cm.
  int32_t DefaultStoreyHeight = 300;
  /// Default wall thickness in drawing units; at the default scale a
  /// default wall is 20 cm thick (round(s * w * 0.1) = 20).
  double DefaultWallThickness = 4.0;
  /// Installation numbers may hold letters.
  bool AlphanumericInstallationNo = false;
  /// The firm's installation number that a new project copies.
  int32_t FirmNumber = 0;

  // Pipe design and labelling settings that travel in a project's options.
  /// Riser design limit, 0.1 to 1.0.
  double RiserDesignLimit = 1.0;
  /// Largest riser diameter index (a new project leaves it as it is).
  uint8_t MaxRiserDiameterIndex = 8;
  /// Smallest riser diameter index.
  uint8_t MinRiserDiameterIndex = 2;
  /// The two bytes new line labels take as defaults.
  uint8_t LabelDefault1 = 0;
  uint8_t LabelDefault2 = 0;

  /// Print details ("Detay basımı"): the detail template joins the merged
  /// sheet and the detail sheet can be shown.
  bool PrintDetails = true;
  /// Column positions of the pipe-diameter table in whole millimetres from
  /// its left edge: the line-number column ends at the first, value column
  /// k starts at position k, the last is the right end (docs/sheets.md).
  std::array<int32_t, 12> PipeTableColumns = {12, 28, 42, 58, 72, 92, 108, 122, 138, 152, 170, 190};

  /// The one instance of the program.
  static ProgramSettings& Global();
  /// Back to the built-in defaults.
  static void Reset();

  /// c cm in drawing units at the current scale.
  static double CmToUnits(double Cm);
  /// d drawing units in cm at the current scale.
  static double UnitsToCm(double Units);
};
