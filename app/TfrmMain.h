#pragma once
// The program's main window: the frame around the one document window, with
// the menus, tool bars, view tabs, zoom buttons, side panel and status strip
// of the action table (MainActions.h). It keeps the references to the
// active document, answers the document window's numbered events and keeps
// its commands enabled as the document and its view allow.

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "app/TfrmDocument.h"

#include "app/TfrmReport.h"
#include "project/TOxProjeView.h"

class QAction;
class QLabel;

class QMdiArea;
class QMenu;
class QTabBar;
class QToolBar;
class QWidget;

/// The program's main window.
class TfrmMain : public QMainWindow, public IDocumentHost {
  Q_OBJECT
public:
  explicit TfrmMain(QWidget* parent = nullptr);
  ~TfrmMain() override;

  // --- The active document ---
  TfrmDocument* ActiveDoc() const override { return fActiveDoc; }
  TOxProjeView* ActiveView() const { return fActiveView; }
  TVectrune* ActiveCad() const { return fActiveCad; }
  /// The active view's project; nullptr without a document.
  TOxProje* ActiveProject() const;
  /// The document window, activated: sets the three references.
  void SetActiveDocument(TfrmDocument* Doc, TOxProjeView* View, TVectrune* Cad) override;
  /// The document window goes: the references to it are cleared at once and
  /// the document-closed message is queued.
  void DocumentGone(TfrmDocument* Doc) override;
  /// The document window; created when there is none, otherwise a new
  /// project is started in it (asking about unsaved changes).
  TfrmDocument* EnsureDocument();
  /// The document window, or nullptr.
  TfrmDocument* Document() const { return fDocument; }
  QMdiArea* MdiArea() const { return fMdi; }
  /// A drawing component that is never shown, on which the print and the
  /// isometric drawings are laid out.
  TVectrune* HiddenDrawing() const { return fHiddenDrawing; }

  // --- Document events and command state ---
  /// The document window's callback (TfrmDocument's event handler).
  void DocumentEvent(TfrmDocument* Sender, uint32_t Event, const QString* Text);
  /// Shows the items of addition and live-line projects for Proje.
  void MenusByProjectType(TOxProje* Proje);
  /// The status strip's five panels for the active view and Text.
  void StatusBar(const QString& Text);
  /// Enables the commands for whether a document exists and its view mode.
  void UpdateToolbarState() override;
  /// Presses the tool button of the active view's tool.
  void SyncToolButton();
  /// The signature buttons for Proje (nullptr: none).
  void UpdateSignButtons(TOxProje* Proje);
  /// The document-closed message: clears the references when no document
  /// window is left, then updates the commands.
  void DocumentClosed();

  /// What the project view asks of the shell: the check report window, the
  /// busy cursor and the beep (the property editor is not in this version).
  IViewShell* ViewShell() override { return &fShell; }
  /// The check report window; nullptr until a check showed it.
  TfrmReport* ReportWindow() const { return fReportWindow; }

  /// A new project opens the project information dialog.
  bool ShowProOnNew() const override { return fShowProOnNew; }
  void SetShowProOnNew(bool On) { fShowProOnNew = On; }
  /// The project information dialog (not in this version: nothing is shown).
  bool ProjectDialog(TOxProje* Proje) override;

  // --- Commands ---
  /// The action of the table with that name; nullptr when there is none.
  QAction* Action(const QString& Name) const;
  /// True when a command is bound to the action.
  bool IsWired(const QString& Name) const;
  /// The menu of a path of MainActions ("Dosya", "Görünüm/Katı Model").
  QMenu* Menu(const QString& Path) const;
  /// A strip's tool bar ("tbTop", "tbEditing") or nullptr.
  QToolBar* ToolBar(const QString& Bar) const;
  QTabBar* ViewTabs() const { return fViewTabs; }
  /// The text of status panel I (0-4).
  QString StatusPanel(int I) const;
  void NewDocument();
  void OpenDocument();
  /// Opens the recent project at Index of the recent list.
  void RecentItem(int Index);
  /// Rebuilds the recent-projects items of "Dosya".
  void RebuildRecentMenu();
  /// The recent items of "Dosya", in order.
  QList<QAction*> RecentActions() const;

  // --- Side panel ---
  static constexpr int SidePanelWidth = 170;
  bool SidePanelExpanded() const;
  void SetSidePanelExpanded(bool Expanded);
  /// A click on the caption strip: collapses an expanded panel, expands a
  /// collapsed one when its state button is enabled.
  void SidePanelCaptionClicked();
  /// The side panel: pnSide above, pnBot below, for the property editor's panels.
  QWidget* SidePanel() const { return fSideZemin; }
  QWidget* SideTop() const { return fSide; }
  QWidget* SideBottom() const { return fBot; }

  // --- Start-up (TfrmMainStartup.cpp) ---
  /// Runs once right after the window is made, its steps in a fixed order;
  /// a step that fails is told once the window is up and the next one runs.
  /// Arguments as QCoreApplication::arguments gives them: the project they
  /// name is opened, else the last autosave (MakeStartupPlan).
  void InitMainWindow(const QStringList& Arguments);
  /// The file the start opened; empty when it opened none.
  QString StartupFile() const;
  /// Files dropped on the window or on its drawing (OpenDroppedProject).
  bool DropFiles(const QStringList& Files);
  /// The side caption strip, the view tabs and the storey tabs from the
  /// system's button face.
  void ApplySystemColours();
  /// The window is shown (the document window, shown with it, fits and
  /// focuses its drawing); after the first show the start's messages follow.
  void FormShow();
  /// Places the approval-status strip (shown and resized).
  void PlaceApprovalStrip();
  /// Before the window goes: writes ShowProOnNew.
  void FormDestroy();
  /// The start's state, a child object of the window.
  class TStartupState* fStartup = nullptr;
  // --- end of start-up ---

protected:
  void closeEvent(QCloseEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  /// The shell the document's view asks.
  class TMainShell : public IViewShell {
  public:
    explicit TMainShell(TfrmMain& Main) : fMain(Main) {}
    void SetBusy(bool On) override;
    void ClearReportWindow() override;
    void ShowCheckReport(int32_t Level) override;
    void Beep() override;

  private:
    TfrmMain& fMain;
  };

  void BuildActions();
  void BuildMenus();
  void BuildBars();
  void BuildStrips();
  void WireCommands();
  /// Binds a command to an action; the command runs guarded and only when
  /// the action is enabled.
  void Wire(const QString& Name, std::function<void()> Command);
  /// Wire for a command of the active view / drawing (nothing without one).
  void WireView(const QString& Name, void (*Command)(TOxProjeView&));
  void WireCad(const QString& Name, void (*Command)(TVectrune&));
  /// Enables an action: wired and Allowed.
  void SetAllowed(const QString& Name, bool Allowed);
  void ViewTabChanged(int Index);
  void ApplyViewModeToTools(int32_t Mode);
  void SelectTool(const QString& Button);
  /// Opens File in the document (asking about unsaved changes); on success
  /// the view tab goes to 0 and the saved state is stored.
  bool OpenInDocument(const QString& File, bool FirstStorey);

  QMdiArea* fMdi = nullptr;
  QPointer<TfrmDocument> fDocument;
  TfrmDocument* fActiveDoc = nullptr;
  TOxProjeView* fActiveView = nullptr;
  TVectrune* fActiveCad = nullptr;
  TVectrune* fHiddenDrawing = nullptr;
  std::map<QString, QAction*> fActions;
  std::map<QString, std::function<void()>> fCommands;
  std::map<QString, QMenu*> fMenus;
  std::map<QString, QToolBar*> fBars;
  QMenu* fHesapPopup = nullptr;
  QMenu* fKatTabPop = nullptr;
  QAction* fRecentEnd = nullptr;
  QList<QAction*> fRecent;
  QTabBar* fViewTabs = nullptr;
  bool fSyncingTabs = false;
  int fViewTab = 0;
  bool fShowProOnNew = false;
  /// The window is being destroyed: no document-closed message is queued.
  bool fClosingDown = false;
  QWidget* fPropsCaption = nullptr;
  QWidget* fSideZemin = nullptr;
  QWidget* fSide = nullptr;
  QWidget* fBot = nullptr;
  QWidget* fList = nullptr;
  QWidget* fWeb = nullptr;
  QWidget* fSignStrip = nullptr;
  QLabel* fStatus[5] = {};
  TMainShell fShell{*this};
  QPointer<TfrmReport> fReportWindow;
};
