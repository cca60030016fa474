#pragma once
// The project's installation network as the project reads and drives it.
// The network figure class ("TPipe", made through the figure factory)
// implements INetwork.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "cad/foundation/VRTypes.h"
#include "project/LabelBox.h"

class TFigure;
class TOxProjeData;
class TVRDrawing;
class IPlan;
class IMeter;
class IPipeKnot;
class IValve;
class IRegulator;
class IServiceBox;

/// The installation network.
class INetwork {
public:
  virtual ~INetwork() = default;

  /// The network as a figure of the drawing.
  virtual TFigure* NetworkFigure() = 0;
  /// The owning project (not owned).
  virtual void SetProject(TOxProjeData* Project) = 0;

  /// The network has segments.
  virtual bool HasSegments() const = 0;
  /// Frees all parts, segments and knots.
  virtual void Clear() = 0;
  /// Renumbers lines, accumulates loads and computes pressures; the line
  /// analysis runs when forced or when the project's automatic analysis is on.
  virtual void Recalculate(bool ForceLineAnalysis, bool Flag) = 0;
  /// Every meter refreshes its unit data (after an installation-number change).
  virtual void RefreshMeterUnits() = 0;
  /// On every meter whose fitter is empty or equals the old name or number the new fitter is written.
  virtual void ReplaceMeterFitter(const QString& NewName, const QString& NewNumber, const QString& OldNumber,
                                  const QString& OldName) = 0;
  /// Every meter's modification flag.
  virtual void SetMetersModification(bool Flag) = 0;
  /// In an addition project the pressure of every segment fed from the entry knots.
  virtual void SetEntryPressure(int32_t Pressure, bool Recalculate) = 0;
  /// 21 outside an addition project, else the pressure of the first segment fed from an entry knot.
  virtual int32_t GetEntryPressure() = 0;
  /// m³/h.
  virtual double GetTotalFlow() = 0;
  /// m³/h.
  virtual double GetTotalFlowWithoutSideBuildings() = 0;

  /// The service box or nullptr.
  virtual IServiceBox* ServiceBox() = 0;
  /// The meter whose segment has the highest pressure, or nullptr.
  virtual IMeter* GetHighestPressureMeter() = 0;
  /// The first regulator or nullptr.
  virtual IRegulator* GetFirstRegulator() = 0;
  /// The first line regulator or nullptr.
  virtual IRegulator* GetFirstRegulatorX() = 0;
  /// The valves in the order of the parts list.
  virtual std::vector<IValve*> Valves() = 0;
  /// The valve of Plan whose knot lies within 3 drawing units (in plan) of P, or nullptr.
  virtual IValve* FindValveOnPlan(const TDoublePoint& P, IPlan* Plan) = 0;

  /// The calculation switch.
  virtual bool CalculationOn() const = 0;
  virtual void SetCalculationOn(bool On) = 0;
  /// Moves the root knot to P.
  virtual void SetRootKnotPosition(const TDoublePoint& P) = 0;
  /// The meter sizes with their counts, one text per size.
  virtual void GetMeterSizeList(QStringList& List) = 0;
  /// Independent units served by the first boiler that is not a combi boiler; 0 without one.
  virtual int32_t GetKazanBBS() = 0;
  /// The meters sorted by their unit's sort number, then by their order in the network.
  virtual std::vector<IMeter*> GetCountersSorted() = 0;
  /// Turns the network about Centre by Angle (radians).
  virtual void RotateNetwork(const TDoublePoint& Centre, double Angle) = 0;
  /// Copies the branch leaving From onto To on Plan, then recalculates.
  virtual void CopyBranchTo(IPipeKnot* From, IPipeKnot* To, IPlan* Plan) = 0;
  /// The first knot at P's plan place (within 0.02) and elevation (within 0.001), or nullptr.
  virtual IPipeKnot* FindKnotAt(const TDoublePoint& P) = 0;
  /// A new entry knot at P.
  virtual IPipeKnot* AddEntryKnot(const TDoublePoint& P, bool Flag) = 0;
  /// The entry knots of an addition project.
  virtual std::vector<IPipeKnot*> EntryKnots() = 0;
  /// Some boiler that is not a combi boiler.
  virtual bool HasKazan() = 0;
  /// Some segment runs above 49 mbar.
  virtual bool HasMediumPressurePath() = 0;
  /// Some boiler has a power line.
  virtual bool HasKazanEnergy() = 0;
  /// Texts holding code, type and brand separated by "|" of the riser's extra devices.
  virtual void GetRiserExtraDevices(QStringList& List) = 0;
  /// The knot pipes are laid from (the active knot), nullptr without one.
  virtual IPipeKnot* GetActiveKnot() { return nullptr; }
  /// A segment of the network is selected.
  virtual bool HasSelectedSegment() const { return false; }
  /// Knot is one of the network's own knots (a remembered knot may have been freed since).
  virtual bool OwnsKnot(const IPipeKnot* /*Knot*/) const { return false; }
  /// The storey on the drawing: Plan becomes the network's plan, Bottom and
  /// Top its visible height band, and the parts shown there bind to Plan.
  virtual void SetStoreyView(IPlan* /*Plan*/, double /*Bottom*/, double /*Top*/) {}
  /// Sheet mode: knots drawn at their plan shifts.
  virtual void SetSheetMode(bool /*On*/) {}
  /// No segment, part or caption stays selected.
  virtual void ClearSelection() {}
  /// The pipe tool's and the knot-move tool's marks.
  virtual void SetToolMarks(bool /*PipeTool*/, bool /*KnotMove*/) {}
  virtual bool PipeToolMark() const { return false; }
  /// The points where a pipe from the active knot would meet a wall.
  virtual void UpdateExtensionTargets() {}
  /// Every segment's design lock is cleared.
  virtual void ClearDesignLocks() {}
  /// The diameters of the unlocked segments are designed anew.
  virtual void AutoDesign() {}
  /// Parts standing on Plan forget it and its walls (before the plan is freed or emptied).
  virtual void DropPartsOnPlan(IPlan* /*Plan*/) {}

  // --- Results the calculation sheets read ---------------------------------
  // A network that does not compute a result yet answers as one without lines.

  /// The fixed velocity limits, m/s: lines at 50 mbar and below, lines above.
  static constexpr double LowPressureVelocityLimit = 6.0;
  static constexpr double MediumPressureVelocityLimit = 15.0;

  /// The highest line number of the last numbering.
  virtual int32_t GetMaxLineNumber() const { return 0; }
  /// 1 building connection, 2 riser, 3 consumption line, 4 branch or
  /// appliance connection, plus 5 for lines above 49 mbar; 0 when no segment has the number.
  virtual int32_t GetLineFamily(int32_t /*Line*/) const { return 0; }
  /// The heading of a line family; a family above 4 is its low-pressure
  /// family's heading followed by " - ORTA BASINÇ".
  virtual QString GetLineFamilyText(int32_t Family) const
  {
    static const char* const names[] = {"BİNA BAĞLANTI HATTI", "KOLON HATTI", "TÜKETİM HATTI",
                                        "AYRIM VE CİHAZ BAĞLANTI HATTI"};
    if (Family >= 1 && Family <= 4)
      return QString::fromUtf8(names[Family - 1]);
    if (Family >= 6 && Family <= 9)
      return QString::fromUtf8(names[Family - 6]) + QStringLiteral(" - ORTA BASINÇ");
    return QString();
  }
  /// The display number of the line's first segment; -999 when no segment has the number.
  virtual int32_t GetDisplayNumber(int32_t /*Line*/) const { return -999; }
  /// The line's first segment ends at a side-building consumption valve.
  virtual bool IsSideBuildingLine(int32_t /*Line*/) const { return false; }
  /// Twelve texts: display number, flow (m³/h), length (m), diameter,
  /// velocity (m/s), loss per metre (mbar/m; "HATA" when the velocity is over
  /// the limit or the flow is 0, the later texts then empty), loss along the
  /// length, sum of the loss coefficients, fitting losses, height difference
  /// (m), height loss and total loss (mbar).
  virtual QStringList GetCalculationRow(int32_t /*Line*/) { return {}; }
  /// Up to two texts: the critical ways with their losses and verdicts.
  virtual QStringList GetCriticalLineTexts() { return {}; }
  /// Value Index (1-8) of a medium-pressure line: name, inner diameter,
  /// length, flow, inlet pressure, outlet pressure, pressure loss, velocity.
  virtual QString GetMediumPressureRow(int32_t /*Line*/, int32_t /*Index*/) { return {}; }
  /// Pressure (mbar) of the last segment with the number; 21 when none.
  virtual int32_t GetLinePressure(int32_t /*Line*/) const { return 21; }
  /// Some segment runs at 49 mbar or less.
  virtual bool HasLowPressurePath() { return false; }

  // --- The scheme and the storey copies of the sheets ------------------------

  /// Puts the isometric scheme's figures for D into List with the scheme's
  /// origin at Origin, breaking crossing lines when asked; Width and Height
  /// get the scheme's size.
  virtual void BuildIsoFigures(TVRDrawing& /*D*/, std::vector<std::unique_ptr<TFigure>>& /*List*/,
                               const TDoublePoint& /*Origin*/, bool /*BreakCrossings*/, double& /*Width*/,
                               double& /*Height*/)
  {
  }
  /// Sets on every part and segment the flag that switches hatched symbols off
  /// (the network's SetBrushClear clears it unless the project prints solid fills).
  virtual void SetPlainFill() {}
  /// The figures the user placed on the isometric scheme (owned by the network).
  virtual std::vector<TFigure*> ExtraIsoFigures() { return {}; }
  /// Makes this network, a copy read from Source's record, the installation
  /// of one storey sheet: Bottom and Top become its visible height band, Plan
  /// its plan, its parts are bound to Plan, it is recalculated, put in sheet
  /// mode and recalculated again, and each segment takes over the line
  /// number, display number and circuit kind of Source's segment at the same position.
  virtual void PrepareStoreySheet(IPlan* /*Plan*/, double /*Bottom*/, double /*Top*/, INetwork& /*Source*/) {}
  /// Some segment carries the line number.
  virtual bool LineExists(int32_t /*Line*/) const { return false; }
  /// The line's name ("12", "A", "B²", "YB"); "0" for no line.
  virtual QString GetLineName(int32_t /*Line*/) const { return QStringLiteral("0"); }
  virtual bool IsLineMediumPressure(int32_t /*Line*/) const { return false; }
  virtual bool IsLineCopper(int32_t /*Line*/) const { return false; }
  /// Count of a fitting kind (TOrnaIdx) on the line.
  virtual int32_t GetLineFittingCount(int32_t /*Line*/, int32_t /*Kind*/) const { return 0; }

  // --- The site plan and the project checks ----------------------------------

  /// The start flag: the network has a service box or entry points.
  virtual bool HasStart() { return ServiceBox() != nullptr || !EntryKnots().empty(); }
  /// The installation rules; each finding goes to the check report. Level 0-2.
  virtual int32_t CheckInstallationRules() { return 0; }
  /// The label candidates on Plan in check order: per part shown there its
  /// line label (none when every segment of the line is vertical and carries
  /// a part) or else all its info labels, then the info labels of every
  /// segment shown there.
  virtual std::vector<TLabelBox> PlanLabelBoxes(IPlan* /*Plan*/) { return {}; }
  /// The label a figure group of the isometric scheme stands for; false when none.
  virtual bool IsoLabelOf(const TFigure& /*Group*/, TLabelBox& /*Label*/) { return false; }
  /// A segment with load 0, no part and no continuing segment exists.
  virtual bool HasLooseSegments() { return false; }
  /// Deletes every loose segment, last first, joining neighbours, and recalculates.
  virtual void DeleteLooseSegments() {}
  /// The knot points along the run from the start knot to the first
  /// regulator, end mark or end of the run.
  virtual TDoublePointArr GetServiceLineRoute() { return {}; }

  // --- Boiler reports, the declaration form and the cover ------------------
  // A network that does not compute them yet answers as one without boilers.

  /// Some meter has its copper option set.
  virtual bool HasCopperLines() { return false; }
  /// The meters in the order of the parts list.
  virtual std::vector<IMeter*> Meters() { return {}; }
  /// Some boiler has a flue to report (the flue report and flue scheme sheets).
  virtual bool NeedsFlueSheet() { return false; }
  /// The flue report: markup lines and the flue sections and diagrams (made for D).
  virtual void GetFlueReport(TVRDrawing& /*D*/, QStringList& /*Lines*/,
                             std::vector<std::unique_ptr<TFigure>>& /*Figures*/)
  {
  }
  /// The computed flue's result values, as many as Values holds (the flue
  /// scheme passes sixteen); true when the last boiler examined was computed.
  virtual bool GetFlueResults(std::vector<double>& /*Values*/) { return false; }
  /// Boiler-room ventilation sheets are needed.
  virtual bool HasKazanVentilation() { return false; }
  /// The ventilation report's markup lines.
  virtual void GetVentilationReport(QStringList& /*Lines*/) {}
  /// The ventilation duct section figures (made for D).
  virtual void GetVentilationFigures(TVRDrawing& /*D*/, std::vector<std::unique_ptr<TFigure>>& /*Figures*/) {}
  /// The power-line report's markup lines.
  virtual void GetEnergyReport(QStringList& /*Lines*/) {}
  /// The cover prints the boiler's independent-unit figure.
  virtual bool NeedsKazanBBS() { return false; }
  /// Some meter feeds a boiler room.
  virtual bool HasBoilerRoomMeter() { return false; }
  /// Some meter's consumption valve serves a single flat, basement flat or shop.
  virtual bool HasSingleUnitMeter() { return false; }
};
