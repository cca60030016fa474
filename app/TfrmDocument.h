#pragma once
// The document window: one drawing with the product's render engine, the
// project view that owns the project, the storey tabs above the drawing and
// the autosave timer. It forwards the drawing's events to the view, turns
// the view's events into numbered document events for the main window,
// keeps the storey tabs and its caption in step with the project, and saves
// a copy of the project at an interval.
//
// The host puts the window into a sub-window of its MDI area, calls
// Activate when that sub-window becomes the active one and deletes the
// window after an accepted close (the window does not delete itself).

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

class QCloseEvent;
class QShowEvent;
class QString;
class QTimer;
class IViewShell;
class TCoolTabSet;
class TOxProje;
class TOxProjeView;
class TVectrune;
class TfrmDocument;

/// Document events the window raises (the main window acts on some of them).
enum TDocEvent : uint32_t {
  deActivated = 0,        ///< the window became the active document
  deOpenRequest = 1,      ///< the view asks to open a project
  deProjectChanged = 14,  ///< the project's kind or settings changed
  deActivatedAfter = 15,  ///< activated, and after the project dialog
  deSaved = 17,           ///< saved or loaded, and its file exists
  deViewModeChanged = 18, ///< the view mode changed
  deToolChanged = 19,     ///< the drawing's tool changed
  deStatusText = 20,      ///< a status text (with text), or activation (without)
  deClosing = 22          ///< the close query was accepted
};

/// What the document window asks of the window that hosts it.
class IDocumentHost {
public:
  virtual ~IDocumentHost() = default;
  /// The active document window; nullptr when none.
  virtual TfrmDocument* ActiveDoc() const = 0;
  /// The active document, its view and its drawing become these.
  virtual void SetActiveDocument(TfrmDocument* Doc, TOxProjeView* View, TVectrune* Cad) = 0;
  /// The tool bars follow the documents that exist.
  virtual void UpdateToolbarState() = 0;
  /// Called from the window's destructor before its view and drawing go:
  /// the host drops every reference to them at once.
  virtual void DocumentGone(TfrmDocument* Doc) = 0;

  /// The shell the project view asks (property editor, firm data, print
  /// component ...); nullptr leaves the view its defaults. Asked once, when
  /// the view is created; it must outlive the window.
  virtual IViewShell* ViewShell() { return nullptr; }
  /// A new project from the drawing (Ctrl+N) opens the project dialog.
  virtual bool ShowProOnNew() const { return false; }
  /// The project information dialog for the project; true when confirmed.
  virtual bool ProjectDialog(TOxProje* /*Proje*/) { return false; }
  /// The information-centre form is hidden (a new project started).
  virtual void HideInfoCentre() {}
};

/// The handler of the document events: the sender, the event number and,
/// for a status text, the text (nullptr otherwise).
using TDocEventHandler = std::function<void(TfrmDocument* Sender, uint32_t Event, const QString* Text)>;

/// The document window.
class TfrmDocument : public QWidget {
public:
  /// The drawing, its engine and settings, the project view with a new
  /// project, the storey tabs and the running autosave timer.
  TfrmDocument(IDocumentHost* Owner, TDocEventHandler DocEvent, QWidget* Parent = nullptr);
  /// Stops the timer, detaches the drawing's and the view's events, tells
  /// the host (DocumentGone), then frees the view and then the drawing.
  ~TfrmDocument() override;
  TfrmDocument(const TfrmDocument&) = delete;
  TfrmDocument& operator=(const TfrmDocument&) = delete;

  TOxProjeView* View() const { return fView.get(); }
  TVectrune* Drawing() const { return fDrawing; }
  TCoolTabSet* KatTab() const { return fKatTab; }

  /// Makes this window the host's active document (once per activation):
  /// event 0, focus, toolbars, events 15 and 20 without text.
  void Activate();
  /// Calls the document-event handler when there is one.
  void RaiseDocEvent(uint32_t Event, const QString* Text = nullptr);
  /// The caption from the project's file, owner, name and region.
  void RenewCaption();
  /// One tab per storey shown in the project; the selected index kept where it can be.
  void RebuildKatTabs();
  /// The tab follows the view's active storey (no view rebuild).
  void SyncKatTab();
  /// Asks the view about unsaved changes; true (and event 22) when the window may close.
  bool CloseQuery();

  /// One autosave tick as the timer runs it: nothing is saved while a
  /// command runs or a modal dialog is open; the timer runs on afterwards.
  void AutoSaveTick();
  /// The timer's interval in milliseconds.
  int AutoSaveInterval() const;
  /// The timer runs.
  bool AutoSaveActive() const;

protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

private:
  class TDocDrawing;
  /// The view's and the drawing's events, the project bound, the tabs and caption.
  void Bind();
  void WireDrawing();
  void WireView();
  void DetachEvents();
  void KatTabClicked(int32_t Index);
  void NewRequest();
  void RunProjectDialog();
  void ApplyAutoSaveInterval();
  void RestartAutoSave();

  IDocumentHost* fOwner = nullptr;
  TDocEventHandler fDocEvent;
  TVectrune* fDrawing = nullptr;  // a child widget, freed after the view
  TCoolTabSet* fKatTab = nullptr;
  QTimer* fAutoSave = nullptr;
  std::unique_ptr<TOxProjeView> fView;
  /// The tab strip's change handler is detached while the window moves the tab.
  bool fSyncingTabs = false;
};
