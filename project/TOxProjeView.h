#pragma once
// The controller between a document window's drawing component and the
// project it owns: puts the active storey's plan, the network and the free
// plan figures on their layers in plan, installation or sheet view, starts
// the tools, copies plans and branches between storeys, turns the drawing's
// delete, insert, undo and move-all events into model changes, and writes
// and reads the gas company's subscriber and project queries
// (TOxProjeViewQuery.cpp).

#include <QPoint>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "cad/foundation/TFaceRecord.h"
#include "cad/foundation/VRTypes.h"

class TCanvas;
class TStream;
class TFigure;
class TKatInfo;
class TOxProje;
class TVectrune;
class TVRDrawing;
class IMeter;
class IPlan;
class INetwork;
class IPipeKnot;
class TOxProjeView;

/// What the view asks of the shell around it: the property editor, the firm
/// data, the options dialog and the 3-D view's storey choice. The defaults
/// do nothing; the shell installs its own, tests record the calls.
class IViewShell {
public:
  virtual ~IViewShell() = default;
  /// The property editor exists (panel updates are skipped without one).
  virtual bool HasPropertyEditor() { return false; }
  /// The property editor edits this project in this view.
  virtual void BindProje(TOxProje* /*Proje*/, TVectrune* /*Component*/, TOxProjeView* /*View*/) {}
  /// The property editor refreshes panel N (1 storeys, 44 subscriber, ...).
  virtual void UpdatePanel(int32_t /*N*/) {}
  /// The installed firm's data goes into a new project.
  virtual void ApplyFirmToProje(TOxProje* /*Proje*/) {}
  /// The options dialog for the project.
  virtual void ShowOptions(TOxProje* /*Proje*/) {}
  /// The 3-D view shows the whole building ("Tüm Bina"), not only the storey on the drawing.
  virtual bool WholeBuilding3D() { return false; }
  /// The print window's drawing component on which a save lays out the
  /// sheets; nullptr while there is none (the sheets are then not laid out).
  virtual TVRDrawing* PrintComponent() { return nullptr; }
  /// The certificate choice of the installed firm that signs a project on a
  /// signed save; empty when the firm has none.
  virtual QString FirmCertificateChoice() { return {}; }
  /// The hourglass cursor on or off.
  virtual void SetBusy(bool /*On*/) {}
  /// The check report window is emptied (cleared when shown, else its list).
  virtual void ClearReportWindow() {}
  /// The check report loads the findings of a run of that level and is shown.
  virtual void ShowCheckReport(int32_t /*Level*/) {}
  /// The main window's floating mode indicator shows the text.
  virtual void ShowModeIndicator(const QString& /*Text*/) {}
  /// The warning beep.
  virtual void Beep() {}
};

/// The keyboard state shared by every view for the whole run.
struct TKeyboardState {
  /// A pipe drawn through an existing line is inserted ("EKLEME") rather than splitting it ("AYRIM").
  bool LineInsertMode = false;
  /// The direction code of the previous keyboard pipe step; -1 none.
  int32_t LastPipeStepKey = -1;
  static TKeyboardState& Global();
  /// Back to the start-up values.
  static void Reset();
};

/// One document window's view of its project.
class TOxProjeView {
public:
  /// Tool codes (ToolKind).
  enum TToolCode : int32_t {
    tkSelect = 0, tkPipe = 1, tkRoom = 2, tkWall = 3, tkRow = 4, tkMoveDrawing = 5, tkMirror = 6,
    tkReferencePoint = 7, tkLine = 8, tkKnotMove = 9, tkZoom = 10, tkDetailZoom = 11, tkLiveLine = 12,
    tkDelete = 13
  };

  /// With a component the layers "Tesisat", "Mimari" and "Proje" are added;
  /// then a new project is made and attached and its saved state stored.
  explicit TOxProjeView(TVectrune* AComponent, IViewShell* AShell = nullptr);
  ~TOxProjeView();
  TOxProjeView(const TOxProjeView&) = delete;
  TOxProjeView& operator=(const TOxProjeView&) = delete;

  // Binding
  void NewProjectObject();
  void AttachProject();
  void ProjectChanged(int32_t What);
  /// Deselects all and empties the component's figure list.
  void ClearDrawing();
  /// The project's current storey plan and its network.
  IPlan* GetNet() const;
  INetwork* GetPipe() const;

  // Storeys and view modes
  void KatListChanged();
  void RefreshKats();
  void SetActiveKat(int32_t Index);
  void SetViewMode(int32_t Mode);
  void CycleViewMode();
  bool CanChangeViewTab(int32_t Tab) const;
  void BuildKatView();
  /// Index into the project's storeys; false out of range, for the ground
  /// storey (error box) or when the user says No.
  bool DeleteKat(int32_t Index);
  /// The active storey's plan is emptied.
  void ClearKat();
  void DeleteInstallation();
  void SetDetailWindow(int32_t How);
  /// The detail window's centre: the plan's selection point when the plan
  /// is the first selected figure, the active knot when the network is.
  void CenterDetailOnSelection();
  /// The network's design locks cleared, its diameters designed anew.
  void AutoDesign();
  /// The current plan's selected room takes that room kind.
  void SetSelectedRoomKind(const QString& Name);
  void ShowStatusText(const QString& Text);
  void RebuildPlanRegions();
  /// Builds the project's site plan again (the user's edits to it are replaced).
  void RebuildVaziyet();
  void ShowOptions();
  void ScalePlans(double SX, double SY);

  // Tools
  void StartSelectTool();
  void StartPipeTool();
  void StartRoomTool();
  void StartWallTool();
  void StartRowTool();
  void StartMoveDrawingTool();
  void StartMirrorTool();
  void StartReferencePointTool();
  void StartLineTool();
  void StartKnotMoveTool();
  void StartZoomTool();
  void StartDetailZoomTool();
  void StartLiveLineTool();
  void StartDeleteTool();

  // Copy and paste between storeys
  void MarkCopySource();
  void MarkKatInstallationCopySource();
  void Paste();
  void PasteToAllKats();

  // Handlers of the component's events
  void CustomUndo(bool Redo);
  void BeforeDelete(TFigure* Figure, bool& Allow);
  /// Lines and reference points become plan figures: the view takes the
  /// figure (out of the drawing's list when it is in it, else from the
  /// caller, who lets it go on isDontInsert) and lists it on the current layer.
  void BeforeFigureInsert(TFigure* Figure, TInsertState& State);
  void SelectionChange();
  void CollectFaces(TFaceList& Faces);
  void CustomGuideTrace(TCanvas& Canvas, double X, double Y);
  void MoveAll(double& DX, double& DY);
  /// The drawing's mouse press, paint and status texts: the view does nothing with them.
  void SurfaceMouseDown(TMouseButton /*Button*/, TShiftState /*Shift*/, double /*X*/, double /*Y*/) {}
  void SurfacePaint() {}
  void StatusMessages(const QString& /*S1*/, const QString& /*S2*/, const QString& /*S3*/, const QString& /*S4*/) {}

  // Document commands (TOxProjeViewFile.cpp)
  /// Offers to save a modified project: false when the user cancels; the
  /// autosave copy goes when the project is not saved.
  bool AskSaveChanges();
  bool NewProject();
  /// AskSaveChanges, then LoadFile; false when cancelled or the file was refused.
  bool OpenProject(const QString& File);
  /// Reads the file into a new project that replaces the current one only
  /// when the read succeeded; a refused file shows its message, changes
  /// nothing and answers false.
  bool LoadFile(const QString& File);
  bool LoadStream(TStream& Stream);
  /// Saves to the project's file (asking a name for a new project); Sign
  /// adds the firm's signature. OXException at status 1 and 2 and for a
  /// refused signature, before anything is written.
  void SaveProject(bool Sign);
  /// Saves a copy under a new name that starts a new life (status 0, new local id).
  void SaveProjectAs();
  /// Writes the autosave copy; never raises (the status text tells).
  void AutoSave();
  void DeleteAutoSave();
  bool CloseProject();
  void RememberLastProject();
  /// Signs the stored file with the approval signature and reads it again;
  /// Result gets the signing's text (empty: nothing was signed, nothing reloaded).
  void ApplyApprovalSignature(const QString& Signature, QString& Result);
  void CheckProject();
  void RunChecks(bool AlwaysShow);
  /// True when printing should stop (errors found and the user said No).
  bool CheckBeforePrint();
  /// The settings keys of the autosave record and of the last project.
  static const QString SavedDocsKey;

  // Keyboard commands (TOxProjeViewKeys.cpp)
  /// A key the component reports before handling it; CanHandle false: consumed.
  void KeyStroke(uint16_t Key, TShiftState Shift, bool& CanHandle);
  /// Draws or moves the network from its active knot: Code 1 up, 2 right,
  /// 3 down, 4 left, 5 rise, 6 fall, 7 run on, 0 stay.
  void KeyboardPipeStep(int32_t Code, TShiftState Shift);
  /// Joins the remembered pipe point with the active knot.
  void ConnectPoints();

  // Gas company queries (TOxProjeViewQuery.cpp)
  /// The subscriber lookup for a meter; OXException when the meter has no
  /// consumption valve before it.
  QString AboneQueryParams(IMeter* Meter) const;
  /// The project check ("0") or the project XML as the bridge sees it ("2").
  QString AbysProjectQueryParams(const QString& ShowXml) const;
  void ApplyAboneReply(const QString& Reply, IMeter* Meter);
  void ShowAbysProjectReply(const QString& Reply);

  /// The guide's distance label for a wall piece of Distance drawing units
  /// at length scale S; empty when the piece is too short to label.
  static QString GuideLabel(double Distance, double S);
  /// The XML value of the project request: bytes below 32, blank, "#", "%",
  /// "&", "*", "+", "<", ">" and bytes from 128 as "%XX".
  static QString EncodeXmlValue(const QByteArray& Cp1254);
  /// A request value percent-encoded from its code page 1254 bytes (only
  /// letters, digits and "-._~" stay).
  static QString EncodeQueryValue(const QString& Value);

  TVectrune* Component = nullptr;
  std::unique_ptr<TOxProje> Proje;
  int32_t ViewMode = 0;
  std::vector<TKatInfo*> ShownKats;
  int32_t ActiveKatTab = 0;
  int32_t ToolKind = 0;
  int32_t CopyKind = 0;
  int32_t CopyKatIndex = -1;
  IPipeKnot* CopyKnot = nullptr;
  int32_t PointMoveMode = 0;
  TFigure* SelectedFigure = nullptr;

  std::function<void()> OnProjectLoaded, OnFileChanged, OnKatListChanged, OnKatChanged, OnModeChanged;
  std::function<void(const QString&)> OnStatusText;
  std::function<void()> OnSaved, OnOpenRequest, OnNewRequest;
  /// Asked for Tab: true means the host handles it.
  std::function<bool()> OnTabQuery;

private:
  IViewShell& Shell() const;
  void SetTool(int32_t Code, uint8_t Mode, const QString& ClassName);
  void Repaint();
  /// Forgets the remembered copy source.
  void ForgetCopySource();
  /// Makes Fresh the view's project (the current one goes).
  void ReplaceProject(std::unique_ptr<TOxProje> Fresh);
  /// Reads a project through Read into a new project; see LoadFile.
  bool LoadInto(const std::function<bool(TOxProje&)>& Read);
  /// Recalculation, sheets on the print component, checks into "prjReportRes".
  void PrepareForSave();
  /// The loose-segment question, the report (and with ClearWindow its
  /// window) emptied, recalculation and the checks; the level, also stored in "prjReportRes".
  int32_t RunProjectChecks(bool ClearWindow);
  /// A prompt placed at the screen point of world point P.
  QPoint ScreenPointOf(const TDoublePoint& P) const;
  void KeyStrokeSteps(uint16_t Key, TShiftState Shift, bool& CanHandle);
  bool KeyTableCommand(uint16_t Key, TShiftState Shift, bool& CanHandle, bool& PipeStep);
  bool fSaving = false;

  IViewShell* fShell = nullptr;
};
