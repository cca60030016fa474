#pragma once
// The project document: the project's data with the summary texts that the
// cover, the file and the gas company read, and the whole-project commands
// the application runs: copying a storey's plan or installation to other
// storeys, rotating and scaling everything, importing site-plan outlines,
// placing the service box and rebuilding every plan. The company XML is
// built in TOxProjeXml.cpp.

#include <QString>
#include <cstdint>
#include <functional>
#include <QByteArray>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/Stream.h"
#include "project/HesapTables.h"
#include "project/TOxProjeData.h"

class IPipeKnot;
class TFigureGrp;
class TVRDrawing;

/// The project document.
class TOxProje : public TOxProjeData {
public:
  TOxProje();
  ~TOxProje() override;

  /// The base parts, then view mode 0 and the storey elevations.
  void CreateParts() override;
  /// The base reset, then the autosave name is cleared.
  void Reset() override;
  /// The undo history, then the base parts.
  void FreeParts() override;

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
  /// The network's start (service box) goes on the active storey when it
  /// has none and the active storey is the one named KutuKat (the ground
  /// storey when KutuKat is empty).
  void PlaceStartOnKat();
  /// The storey the service box goes on, as the storey wizard named it (not stored in the file).
  QString KutuKat;
  /// Refreshes every plan and rebuilds its regions.
  void RebuildAllPlans();
  /// The five loss kinds of the local-losses table; renames the tee kind for the run.
  void LocalLossColumns(TOrnaArray& Columns);

  // ==========================================================================
  // Calculation tables (TOxProjeTables.cpp)
  // ==========================================================================

  /// The line numbers the tables list, in table order: families 1 to 4 in
  /// turn, ascending within each; side-building lines only with
  /// ShowSideBuildingLine; of lines sharing a display number only the first.
  std::vector<int32_t> GetTableLineOrder();
  /// The pipe-diameter table in blocks 200 apart from X0; the right edge
  /// X0 + 200 x blocks, 0 (nothing drawn) when no line qualifies.
  double BuildPipeDiameterTable(TVRDrawing& D, double X0, double H);
  /// The medium-pressure table (300 mbar lines, then 50 mbar lines) in
  /// blocks 127 apart; the right edge of the last block.
  double BuildMediumPressureTable(TVRDrawing& D, double H);

  // ==========================================================================
  // Sheet layout (TOxProjeSheets.cpp)
  // ==========================================================================

  /// Clears D and lays out the merged print sheet (see docs/sheets.md); sets
  /// PlanSheetScale, PrintWidth, PrintLength and the printed storeys'
  /// CombinedNumbers. NoDetails leaves the detail template out.
  void BuildMergedSheet(TVRDrawing& D, bool NoDetails);
  /// Adds a move of the sheet Id (1-18) to its stored pair; OXException
  /// "Bilinmeyen figür Id" for any other id.
  void RecordSheetMove(int32_t Id, double DX, double DY);
  /// The stored move of the sheet Id (1-18); OXException "Bilinmeyen figür Id" for any other id.
  void GetSheetOffset(int32_t Id, double& DX, double& DY);
  /// The detail template (province file, else the general one) at (X0, 0)
  /// without the 300 mbar details in a 21 mbar project, or a placeholder
  /// frame without a template; the right edge + 20, X0 when nothing could be inserted.
  double BuildDetailSheet(TVRDrawing& D, double X0, double H);
  /// The isometric scheme's figures for the isometric window.
  void BuildIsoSheetFigures(TVRDrawing& D, std::vector<std::unique_ptr<TFigure>>& List, const TDoublePoint& Origin,
                            double& Width, double& Height);
  /// The plan factor of the sheets: 0.5 for 1/100, else 1.
  double PlanFactor() const;
  /// The data folder's Province + province number + ".vrb" for the program's
  /// region, else General + ".vrb"; empty when neither exists.
  static QString TemplateFile(const QString& Province, const QString& General);
  /// The detail template of the project's heating type.
  virtual QString DetailTemplateFile() const;

  /// The company XML of the project; empty without a network.
  QString BuildProjectXml() override;
  // ==========================================================================
  // Report sheets (TOxProjeReportSheets.cpp) and the cover (TOxProjeCover.cpp)
  // ==========================================================================

  /// The fitting kinds of the local losses table (LocalLossColumns).
  TOrnaArray GetLocalLossKinds();
  /// The local losses table of GetLocalLossKinds.
  double BuildLocalLossesPage(TVRDrawing& D, double X0, double H);
  /// Fitting counts and loss coefficients of every low-pressure line in
  /// blocks 73 apart, at least one row per block; the message
  /// "Düşük basınçta hat bulunmamaktadır." without such a line. X0 + 10 + 73 x blocks.
  double BuildLocalLossesTable(TVRDrawing& D, const TOrnaArray& Kinds, double X0, double H);
  /// The standards list in columns of height H; X0 + 180 x extra columns + 190.
  double BuildStandardsSheet(TVRDrawing& D, double X0, double H);
  /// The appliance declaration form (central and individual meters); X0 + 190.
  double BuildApplianceFormSheet(TVRDrawing& D, double X0, double H);
  /// The flue report as a rich text; Figures gets the flue figures stacked in
  /// columns of height H (none without figures). X0 + report width + 10.
  double BuildFlueReportSheet(TVRDrawing& D, std::unique_ptr<TFigureGrp>& Figures, double X0, double H);
  /// The flue value scheme template filled with the network's values; 0
  /// without values, X0 without template, else X0 + its width + 20.
  double BuildFlueSchemeSheet(TVRDrawing& D, double X0, double H);
  /// The ventilation report; X0 + its width + 20.
  double BuildVentilationSheet(TVRDrawing& D, double X0, double H);
  /// The power-line report and its detail template beside it; the right edge + 10.
  double BuildPowerLineSheet(TVRDrawing& D, double X0, double H);
  /// The province's cover template filled with the project's texts, its top
  /// left at (X0, H - 290); nothing without a template. X0 + 210.
  double BuildCoverSheet(TVRDrawing& D, double X0, double H);
  /// The cover's project-kind title.
  QString ProjectKindTitle();
  /// The cover's note lines.
  QStringList CoverNoteLines();

  /// The plan links alone ("<Planlar>...</Planlar>").
  QString BuildPlanLinksXml() const;

  // ==========================================================================
  // The project file (TOxProjeFile.cpp)
  // ==========================================================================

  /// Opens and loads the file; on failure the project becomes a new project
  /// and FileName is cleared. OXException "Dosyaya Ulaşılamadı. (...)" when
  /// the file cannot be opened.
  bool OpenFile(const QString& Name);
  /// Reads a project file image from the stream's position.
  bool LoadFromStream(TStream& Stream);
  /// Unscrambles and reads a payload.
  bool ParsePayload(TMemoryStream& Stream);
  /// Hands a section to its reader.
  void ReadSection(TMemoryStream& Section, const QString& Name, const QString& SignedData);
  void ReadProjectSection(TStream& S);
  void ReadPaperSection(TStream& S);
  void ReadFloorSection(TStream& S);
  void ReadTesisatSection(TStream& S);
  void ReadVaziyetSection(TStream& S);
  void ReadStatusSection(TStream& S);
  void ReadXmlSection(TStream& S);
  /// The options; in defaults mode the title text and the sheet adjustments are not read.
  void ReadOptions(TStream& S, bool Defaults);
  void ReadAuthorSignature(const QString& SignedData, TStream& S);
  void ReadApprovalSignature(const QString& SignedData, TStream& S);
  /// Writes the file (nothing at status 1 or 2) through a temporary file
  /// renamed over the target only after a complete write.
  /// With a certificate choice the author signs the payload and the file
  /// gets an "OrnavexSignatureSection" after its last section; a signing that
  /// fails or is cancelled writes nothing (OXException).
  void SaveToFile(const QString& Name, bool ResetUndo, const QString& CertificateChoice = QString());
  /// The scrambled payload into Stream.
  void BuildPayload(TMemoryStream& Stream);
  void WriteSections(TStream& S);
  void WriteXmlSection(TStream& S);
  /// The project section in the current layout (Version 47) or, for tests of
  /// the reader, in the layout of an older version.
  void WriteProjectSection(TStream& S, uint8_t Version = 47);
  void WritePaperSection(TStream& S);
  void WriteFloorSection(TStream& S);
  void WriteTesisatSection(TStream& S);
  void WriteVaziyetSection(TStream& S);
  void WriteStatusSection(TStream& S);
  void WriteOptions(TStream& S, bool Defaults);
  void WriteOptionsDefaults(TStream& S) { WriteOptions(S, true); }
  /// "secenek.dat" of the per-user data folder, else of the shipped data
  /// folder; empty when neither exists.
  static QString OptionsDefaultsFile();
  /// Reads the options defaults file when there is one (an unreadable one is ignored).
  void ReadOptionsDefaultsFile();
  /// Writes the options as the defaults of new projects into the per-user data folder.
  void SaveOptionsDefaultsFile();
  /// The complete file image in memory, position 0.
  std::unique_ptr<TMemoryStream> BuildFileImage();

  // ==========================================================================
  // Undo and the modified test (TOxProjeUndo.cpp)
  // ==========================================================================

  /// A limited push of a snapshot of the active plan, the network and the plan figures.
  void PushSnapshot();
  /// A limited push of a move record.
  void PushMoveRecord(TMemoryStream& Record);
  /// Inserts an entry (a copy of Record, or a snapshot when Record is null) as
  /// the newest; the entries undone before it are freed; a limited push drops
  /// the oldest entries beyond UndoLimit.
  void Push(bool Limited, TMemoryStream* Record);
  void Undo();
  void Redo();
  void ClearUndo();
  void WriteSnapshot(TStream& S);
  /// Swaps the snapshot's plan, network and plan figures in; false, changing
  /// nothing, for a snapshot that cannot be read or without an active plan.
  bool RestoreSnapshot(TStream& S);
  /// Moves every storey plan, the network and the plan figures; site-plan figures stay.
  void MoveAll(double DX, double DY);
  static void WriteMoveRecord(TStream& S, double DX, double DY);
  void ApplyMoveRecord(TStream& S);
  void RevertMoveRecord(TStream& S);
  /// True without a saved state or when the project's image differs from it.
  bool IsModified();
  /// The saved state becomes the project's current image; a failure keeps the old one.
  void StoreSavedState();
  void SetSavedState(TMemoryStream& Stream);
  /// Points the program's before-modify hook at this project's PushSnapshot
  /// (until the project goes or another project takes it).
  void AttachBeforeChangeHook();

  /// Undo entries, the newest first.
  std::vector<std::unique_ptr<TMemoryStream>> UndoList;
  int32_t UndoPos = 0;
  int32_t UndoLimit = 25;
  /// 0 nothing recorded, 1 pushed since the last undo or redo, 2 the last action was an undo or redo.
  uint8_t UndoState = 0;
  /// The image of the last save or open (uncompressed: the modified test never pays for level 9).
  std::unique_ptr<TMemoryStream> SavedState;
  /// The modified test's buffer for the current image, kept between tests.
  QByteArray CompareBuffer;

  // ==========================================================================
  // Signing a stored project file (TOxProjeSign.cpp)
  // ==========================================================================

  /// Signs StoredFile, or else the file FileName; Hex gets the new image's text.
  void SignStoredFile(const QString& CertificateChoice, QString& Hex);
  /// Writes the approving engineer's signature into the image's approval
  /// section and replaces the stream's content by the new image. An image
  /// without approval section stays as it is (Hex empty). Refusals raise
  /// OXException and change nothing.
  void SignStream(const QString& CertificateChoice, TMemoryStream& Stream, QString& Hex);
  /// Signs SignedData for the approving engineer and fills the section content.
  void BuildApprovalSection(const QString& SignedData, TStream& Section, const QString& Engineer,
                            const QString& CertificateChoice);
  /// Image index of the signature button: author 0 or 1 (signed but not valid),
  /// approval 2 or 3.
  static int32_t SignatureIconIndex(const TOxProje* Project, bool Approval);
  /// The signature of Data by the installed signer; OXException when there is
  /// no signer, the signer refuses or the PIN entry was cancelled.
  static QString SignData(const QString& Data, const QString& CertificateChoice, const QString& Holder);

  /// A file image fetched by the approval panel, or none.
  std::unique_ptr<TMemoryStream> StoredFile;

  QString FileName;
  QString AutosaveName;
  /// 0 architecture, 1 installation, 2 project sheet.
  int32_t ViewMode = 0;

  // ==========================================================================
  // Site plan (TOxProjeSite.cpp) and the checks before submission (TOxProjeChecks.cpp)
  // ==========================================================================

  /// Replaces VaziyetFigures by the site plan built from the storeys' plans
  /// and the network (see docs/siteplan.md) and sets SitePlanScale; nothing
  /// is built without a shown storey whose plan has an outline.
  void BuildVaziyetFigures();
  /// Adds copies of VaziyetFigures to D, moved so that their common left edge
  /// lies at X0 + 25 and their bottom at H - 25. Editable puts the site
  /// outline (and a compass) on layer 2 and makes the outline copy the active plan.
  void PlaceVaziyetFigures(TVRDrawing& D, bool Editable, double X0, double H);
  /// The site plan's scale denominator for an outline Width mm wide at 1/Scale:
  /// Scale from 25 mm on, else the largest multiple of 50 at which it is 25 mm wide (at least 50).
  static double SitePlanDenominator(double Scale, double Width);

  /// Every check before submission; the report level 0 (nothing), 1 (warnings) or 2 (errors).
  int32_t RunChecks();
  /// Firm and project data.
  int32_t CheckProjectInfo();
  /// The site plan: present, up to date, streets, unit counts.
  int32_t CheckVaziyet();
  /// Colliding labels on Kat's plan, or on every storey's plan when Kat is nullptr.
  int32_t CheckPlanLabelClashes(TKatInfo* Kat);
  /// Colliding labels of the isometric scheme built on C.
  int32_t CheckIsoLabelClashes(TVRDrawing& C);
  /// Offers to delete the network's loose segments; true when they were deleted.
  bool RemoveLooseSegments();
  /// The drawing component the isometric check builds on (the isometric
  /// window's); the shell installs it. Without one the isometric check is skipped.
  static inline std::function<TVRDrawing*()> IsoCheckDrawing;

private:
  /// The storey groups of the merged sheet (each group's UserValue1 holds its storey's index in Kats).
  std::vector<std::unique_ptr<TFigureGrp>> BuildStoreyGroups(TVRDrawing& D);
  /// The plan whose band holds z, else the active plan.
  IPlan* PlanForZ(double Z) const;
  /// The image the modified test compares: tag block and the plain payload.
  QByteArray ComparableImage();
  void WriteComparableImage(TStream& Image);
  /// The author's certificate choice while a signed save builds its payload.
  QString fAuthorCertificate;
};
