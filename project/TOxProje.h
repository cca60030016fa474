#pragma once
// The project document: the project's data with the summary texts that the
// cover, the file and the gas company read, and the whole-project commands
// the application runs: copying a storey's plan or installation to other
// storeys, rotating and scaling everything, importing site-plan outlines,
// placing the service box and rebuilding every plan. The company XML is
// built in TOxProjeXml.cpp.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "project/HesapTables.h"
#include "project/TOxProjeData.h"

class IPipeKnot;

/// The project document.
class TOxProje : public TOxProjeData {
public:
  TOxProje();
  ~TOxProje() override;

  /// The base parts, then view mode 0 and the storey elevations.
  void CreateParts() override;
  /// The base reset, then the autosave name is cleared.
  void Reset() override;

  /// The network on Cad's second layer (none when Cad has fewer than two),
  /// listed in Cad, its calculation off and its root knot at (0, 0, 0).
  void CreateDefaultPipe();
  /// Recalculates (when asked and the calculation is on) and fills the summary texts.
  void UpdateSummaryTexts(bool Recalculate);
  /// The storey code: "2B+1Z+AK+3N+CK".
  QString BuildFloorCode() const;
  /// Gives the destination storey a copy of the source storey's plan. The
  /// copy is read completely first: a record that fails to read changes
  /// nothing and raises OXException. False for an invalid index or a source without plan.
  bool CopyKatPlan(int32_t SourceIndex, int32_t DestIndex);
  /// Copies the branch leaving From (see the algorithm in the source).
  void CopyBranch(IPipeKnot* From, IPipeKnot* To, bool RepeatUpward, int32_t SourceIndex);
  /// In an addition project, copies the branches of the source storey's entry knots.
  void CopyEntryBranches(int32_t SourceIndex);
  /// Turns every storey plan (and with the flag the network) about the centre of the first plan.
  void RotatePlans(bool WithNetwork, double Angle);
  /// Scales the plans, the network and the plan figures about the origin;
  /// OXException for a factor that is zero or not finite (nothing changes).
  void ScaleAll(double SX, double SY);
  /// The site-plan figures become Figures; plans among them become outlines.
  void ImportVaziyetFigures(std::vector<std::unique_ptr<TFigure>> Figures);
  /// Places the service box through the active plan unless there is one or
  /// the project is an addition project and Force is not set.
  void PlaceServiceBox(TKatInfo* Kat, bool Force);
  /// Refreshes every plan and rebuilds its regions.
  void RebuildAllPlans();
  /// The five loss kinds of the local-losses table; renames the tee kind for the run.
  void LocalLossColumns(TOrnaArray& Columns);

  /// The company XML of the project; empty without a network.
  QString BuildProjectXml() override;
  /// The plan links alone ("<Planlar>...</Planlar>").
  QString BuildPlanLinksXml() const;

  QString FileName;
  QString AutosaveName;
  /// 0 architecture, 1 installation, 2 project sheet.
  int32_t ViewMode = 0;

private:
  /// The plan whose band holds z, else the active plan.
  IPlan* PlanForZ(double Z) const;
};
