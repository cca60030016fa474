#pragma once
// The interactive drawing component that every window showing a drawing
// holds. To the document it adds what a user does with the mouse and the
// keyboard: the tool state machine on the surface, the status texts, the
// keyboard shortcuts, the GUI events reported to the host and the popup menu.
//
// The component is split over several sources by concern:
//   TVectrune.cpp        creation, tool choice, host events
//   TVectruneCommands.cpp the GUI commands by number
//   TVectruneCommandLine.cpp the typed command line
//   TVectruneTools.cpp   presses, moves and releases of the mouse tools, drags, grips
//   TVectruneStatus.cpp  status texts and the GUI events reported to the host
//   TVectruneKeys.cpp    the keyboard shortcuts
//   TVectrunePopup.cpp   the popup menu

#include <QString>
#include <functional>
#include <memory>

#include <QStringList>

#include "cad/control/TVRDrawing.h"

class QAction;
class QMenu;
class TFigureClass;

// ---- mouse tools, keys, status, popup ----

/// How the popup menu is built.
enum TPopStyle : uint8_t { psStandart, psNone, psCancel };
/// How dropped files are handled.
enum TFileDropStyle : uint8_t { dfsNone, dfsManual, dfsAutomatic };

using TCustomCommandEvent = std::function<void(TObject* Sender, const QString& ComName)>;
using TPopClickEvent = std::function<void(TObject* Sender, int32_t MenuIndex)>;
using TFigurePopClickEvent = std::function<void(TObject* Sender, TFigure* Figure, int32_t MenuIndex)>;
using TStatusMessages = std::function<void(TObject* Sender, const QString& Status1, const QString& Status2,
                                           const QString& Status3, const QString& Status4)>;
using TGUIEvent = std::function<void(TObject* Sender, int32_t EventId, int32_t Numval, const QString& StrVal,
                                     double DblVal, bool CEnable)>;
using TMoveByArrowEvent = std::function<void(TObject* Sender, double dx, double dy, bool& CanMove)>;
using TKeyStrokeEvent = std::function<void(TObject* Sender, uint16_t Key, TShiftState Shift, bool& CanHandle)>;
using TKeyStrokeEventVB = std::function<void(TObject* Sender, uint16_t Key, int32_t Shift, bool& CanHandle)>;
using TDropFilesEvent = std::function<void(TObject* Sender, const QString& FileList, double dropX, double dropY)>;

/// GUI events of the status texts.
enum : int32_t { geCoordText = 166, geLengthText = 167, geAngleText = 168 };

/// The drag cursor of moves and grip drags.
inline constexpr TCursor crDrag = -12;

// ---- end of mouse tools, keys, status, popup ----
class QDragEnterEvent;
class QDropEvent;
class QMimeData;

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

  // ==========================================================================
  // Mouse tools, keys, status texts and popup menu
  // ==========================================================================

  // --- Published properties and events ---------------------------------

  /// A left press on the surface pans the view instead of selecting or dragging.
  bool DragToPan = false;
  /// False: the surface mouse handlers, drag-over, drop and double click do nothing.
  bool MouseCommands = true;
  TPopStyle PopStyle = psStandart;
  /// Comma-separated captions of host items appended to the popup menu.
  QString CustomPopItems;
  /// The standard zoom and selection items in the popup menu.
  bool DrawingPop = true;
  TFileDropStyle AcceptFiles = dfsNone;

  TCustomCommandEvent OnCustomCommand;
  TPopClickEvent OnPopMenuClicked;
  TFigurePopClickEvent OnFigurePopMenuClicked;
  TStatusMessages OnStatusMessages;
  TNotifyEvent OnRefresh;
  TFigureEvent OnTraceDraw;
  TNotifyEvent OnToolChanged;
  TMoveByArrowEvent OnMoveByArrows;
  TKeyStrokeEvent OnKeyStroke;
  TKeyStrokeEventVB OnKeyStrokeVB;
  TDropFilesEvent OnDropFiles;
  const TGUIEvent& OnGUIEvent() const { return fOnGUIEvent; }
  /// Stores the handler and calls it at once for every registered GUI event
  /// with its current values, so that a host tool bar can synchronise itself.
  void SetOnGUIEvent(TGUIEvent Handler);

  // --- Public state ------------------------------------------------------

  /// Shift or Ctrl adds to (toggles in) the selection.
  bool ShiftSelect = true;
  /// No grip is picked, no move drag armed and a double click does not edit.
  bool LockEditing = false;
  /// The tool's name shown to the user (the tool class, or the dragged trace's name).
  QString CurrentToolText;
  /// Set by whoever needs a second repaint pass; RepaintSurface clears it.
  bool SecondRepaintPending = false;

  // --- Tool state --------------------------------------------------------

  /// The trace of the running tool, band or drag (owned); nullptr when none.
  TFigure* ToolTrace() const { return fToolTrace.get(); }
  /// Clicks of the running tool action; 0 when none runs.
  int32_t ClickCount() const { return fClickCount; }
  /// The figure the last release inserted with a figure tool; nullptr when
  /// that release inserted none.
  TFigure* LastToolFigure() const { return fLastToolFigure; }
  /// The grip of the current grip drag (or the last grip pressed).
  TModPoint* ActiveGrip() const { return fActiveGrip; }
  /// The shift state kept from the last press or move (with the button bits).
  TShiftState ToolShiftState() const { return fToolShift; }
  const QString& CoordText() const { return fCoordText; }
  const QString& LengthText() const { return fLengthText; }
  const QString& AngleText() const { return fAngleText; }
  /// The popup menu (owned), rebuilt for every showing.
  QMenu* PopupMenu() const { return fPopup; }

  // --- Operations --------------------------------------------------------

  /// Fires OnCustomCommand with the name.
  virtual void CustomCommand(const QString& ComName);
  /// SetTool(Mode, ClassName, no data).
  void SelectTool(uint8_t Mode, const QString& ClassName = QString());
  /// Inherited, then the current-tool text becomes the class name, then OnToolChanged.
  void SetTool(uint8_t Mode, const QString& ClassName, void* Data) override;
  /// Repaint (twice when a second pass is pending), then OnRefresh.
  void RepaintSurface() override;
  /// The same as RepaintSurface, under the name hosts call it by.
  void Refresh() { RepaintSurface(); }
  /// The text becomes the angle text (GUI event 168), then OnStatusMessages.
  void ShowStatus(const QString& Text) override;
  /// Fires OnStatusMessages with the coordinate, length and angle texts.
  void DoStatusMessages();
  /// Fires OnFigureModify and marks the drawing modified.
  void DoFigureModify(TFigure* Figure);
  /// A world point in screen pixels (through the attached window when there is one).
  TPoint WorldToScreen(const TDoublePoint& P) const;

  // The steps of the tool state machine.
  void SurfaceMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, double X, double Y) override;
  void SurfaceMouseMove(TObject* Sender, TShiftState Shift, double X, double Y) override;
  void SurfaceMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, double X, double Y) override;
  void SurfaceDblClick() override;
  void SurfaceDragOver(TObject* Sender, int32_t SourceKind, TDragState State, bool& Accept, double X,
                       double Y) override;
  void SurfaceDragDrop(TObject* Sender, int32_t SourceKind, double X, double Y) override;
  /// The end of a platform drag cancels the tool.
  void SurfaceEndDrag(TObject* Sender, TObject* Target, double X, double Y) override;
  void BeginSurfaceDrag() override;
  /// Draws the trace in XOR on the surface (again in the detail window when shown).
  void DrawToolTrace() override;
  void FreeToolTrace() override;
  /// The click count goes back to 0.
  void ResetToolState() override { fClickCount = 0; }
  /// Erases and frees the trace, ends drags; back to selection when no tool action ran.
  void CancelTool() override;
  /// Finishes the running figure tool: builds the figure from the trace and inserts it.
  void CommitToolFigure(TShiftState Shift);
  /// The release of a drag of the selection, a grip or everything.
  void EndSurfaceDrag(double X, double Y);
  /// One pointer step of a running drag.
  using TVRDrawBox::DragMove;
  void DragMove(double X, double Y);
  /// The trace of a grip drag (the grip's figure's edit trace).
  void BeginGripDrag();
  /// The grip's figure follows the pointer on the trace; length and angle texts.
  void DragGrip(double X, double Y);
  /// The figure takes the grip's drag: modify undo, commit, fill, Changed.
  void CommitGripDrag(double X, double Y);
  /// The drop of a grip drag at (X, Y): CommitGripDrag.
  void DropGrip(double X, double Y) { CommitGripDrag(X, Y); }
  /// Makes Grip the active grip and tells its figure it was clicked.
  void ClickGrip(TModPoint* Grip);
  /// The grip is still in the drawing's grip list.
  bool IsGripListed(const TModPoint* Grip) const;

  // Keys.
  /// The key state (bit 0 Shift, bit 1 Ctrl, bit 2 Alt) is the library's.
  bool KeyCommand(uint16_t Key, uint8_t KeyState) override;

  // Popup menu.
  /// Builds the menu for the current selection; false when PopStyle is psCancel.
  bool BuildPopupMenu();
  /// Builds and shows the menu at the press point.
  void ShowPopupMenu(double X, double Y);
  /// The handler of every item: dispatches by the item's tag.
  void PopupItemClick(QAction* Item);
  /// The first tag after the selected figure's own items in the last build.
  int32_t FigureItemLimit() const { return fFigureItemLimit; }

protected:
  /// The status texts; each also sets its GUI event.
  void SetCoordText(const QString& Text);
  void SetLengthText(const QString& Text);
  void SetAngleText(const QString& Text);
  /// The length and angle texts of the running tool's rubber segment at (X, Y).
  void ShowToolStatus(double X, double Y);
  /// " L: (D)  MapScale x D" with two decimals each.
  QString LengthTextOf(double D) const;
  /// The direction of P to Q as an angle text (mirrored under vzTop).
  QString DirectionTextOf(const TDoublePoint& P, const TDoublePoint& Q) const;
  /// The callback through which the component follows each GUI event.
  void DoGUIEvent(int32_t EventId, int32_t Numval, const QString& StrVal, double DblVal, bool CEnable);
  void SubscribeGUIEvents();
  void UnsubscribeGUIEvents();
  /// Starts a rubber band (green dashed rectangle) at the point.
  void StartRubberBand(double X, double Y);
  /// Pans the view from the press (the detail window when the press was there).
  void PanFromPress(double X, double Y);
  /// Adds Shift or Ctrl held while ShiftSelect: the selection toggles.
  bool AddsToSelection(TShiftState Shift) const { return ShiftSelect && (Shift & (ssShift | ssCtrl)) != 0; }
  /// The trace's pixel area on the surface (for showing what XOR changed).
  TRect TracePixelRect(TFigure& Trace) const;
  /// The figure tool's step at a release (modes 4, 5 and others).
  void ToolRelease(TMouseButton Button, TShiftState Shift, double X, double Y);
  /// Moves the selection by the arrows' step unless the host refuses.
  void MoveByArrows(double DX, double DY);
  /// Inserts a block file at the point on the active layer (one insert undo step).
  void InsertBlockAt(const QString& FileName, double X, double Y);

  std::unique_ptr<TFigure> fToolTrace;
  const TFigureClass* fToolClass = nullptr;
  int32_t fClickCount = 0;
  TModPoint* fActiveGrip = nullptr;
  TFigure* fLastToolFigure = nullptr;
  TShiftState fToolShift = 0;
  TDoublePoint fPressPoint;
  TDoublePoint fBandStart;
  TDoublePoint fTraceOffset;
  bool fDoubleClicked = false;
  bool fFirstDragMove = false;
  QString fCoordText;
  QString fLengthText;
  QString fAngleText;
  TGUIEvent fOnGUIEvent;
  QMenu* fPopup = nullptr;  // a child of the component
  int32_t fFigureItemLimit = 20;
  TRect fTraceShown{0, 0, 0, 0};

public:
  // ==========================================================================
  // File commands (TVectruneFiles.cpp)
  // ==========================================================================

  /// Untitled drawings are "Drawing" followed by the next value of this
  /// library-wide counter (every component created and every New takes one).
  static inline int32_t DrawingCounter = 0;
  /// "Drawing" followed by the next counter value.
  static QString NextUntitledName();
  /// Full path of the drawing's file, or its untitled name.
  QString FileName = NextUntitledName();
  /// Appended to saved names without an extension; dropped files with it are opened.
  QString DefaultExtension = QStringLiteral("vrd");
  /// Ends the program once Exit was confirmed; without a handler the Qt
  /// application quits.
  TNotifyEvent OnTerminate;
  const TNotifyEvent& OnFileNameChange() const { return fOnFileNameChange; }
  /// Stores the handler and calls it once at once.
  void SetOnFileNameChange(TNotifyEvent Handler);

  /// FileName is empty or begins with "Drawing".
  bool IsUntitled() const;
  /// After the save-changes question: an empty drawing with a new untitled
  /// name, not modified. False when the user cancelled.
  bool NewDrawing();
  /// After the save-changes question: the drawing file chosen in the open
  /// dialog. A file that cannot be read keeps the drawing, its name and mark.
  void cOpenDrawing();
  /// Writes the drawing to FileName; an untitled drawing asks a name first.
  void SaveDrawing();
  /// Asks a name (and before overwriting a file), then writes the drawing there.
  void SaveDrawingAs();
  /// The save-changes question for Exit, then OnTerminate; false when cancelled.
  bool ExitApplication();
  /// The file chosen in the Import dialog: a drawing file (first filter) goes
  /// in as one group on the current layer, a DXF file (second filter) is
  /// imported onto one new layer without its points.
  void ImportDrawing();
  /// The filter of the Import dialog: one entry per kind of file it takes.
  static QString ImportFilter()
  {
    return QStringLiteral("Vectrune Drawings|*.vrd|AutoCad DXF File (*.dxf)|*.DXF;*.dxf");
  }
  /// The printer's paper turned as the page is, the print dialog, then the
  /// drawing printed under FileName at Scale; false when the dialog was cancelled.
  bool PrintDrawing(double Scale);
  /// The printer-setup dialog for the current printer.
  void PrinterSetup();
  /// The export dialog, then a Windows metafile, a bitmap or a DXF file by the
  /// filter chosen; the name gets that kind's extension unless it has it.
  void ExportDrawing();
  static QString ExportFilter()
  {
    return QStringLiteral(
        "Windows Meta File (*.wmf)|*.WMF|Windows Bitmap (*.bmp)|*.BMP|Autocad Exchange Format (*.dxf)|*.DXF");
  }
  /// The save-changes question, then the drawing file is opened.
  void OpenDroppedDrawing(const QString& Name);
  /// Files dropped at a surface pixel: all of them to OnDropFiles under
  /// dfsManual with a handler; otherwise the first one only: a drawing file
  /// is opened, a block file inserted at the drop point, others ignored.
  void DropFiles(const QStringList& Files, const TPoint& SurfacePoint);
  /// The local files among the dropped items (other addresses never count).
  static QStringList LocalFilesOf(const QMimeData* Data);

protected:
  /// The save-changes question (Exit: the exit wording); false when the
  /// command is to end (Cancel, or the save dialog cancelled).
  bool AskSaveChanges(bool Exit);
  /// The save dialog (and the overwrite question), then the write; false when
  /// nothing was written.
  bool SaveUnderNewName();
  /// Reads the file in place of the drawing; false (drawing, name, mark and
  /// host stream kept) when it cannot be read.
  bool OpenDrawingFile(const QString& Name);
  void FileNameChanged();
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

private:
  TNotifyEvent fOnFileNameChange;
};
