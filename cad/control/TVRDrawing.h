#pragma once
// The drawing document of the CAD control chain TVRPanel > TVRDrawBox >
// TVRDrawing > TVectrune. It owns the drawing's layers (layer 0, "Base
// Layer", is never deleted), its figures in drawing order, the grips of the
// selected figures, the undo list with the figures only undo still holds,
// and an optional host data stream; it publishes the properties and events
// through which the application plugs into a drawing.
//
// Ownership: figures of the drawing's list are owned by the drawing; a figure
// taken out by a delete is marked Deleted and kept (owned) in the held list
// while undo records hold it (UndoRefCount); freeing a figure detaches it
// from the selection and every undo record first.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "cad/control/TPointerSet.h"
#include "cad/control/TVRDrawBox.h"
#include "cad/foundation/TFaceRecord.h"
#include "cad/foundation/TUndoAction.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRTypes.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"

class TBlock;
class TFigure;
class TFigureIndex;
class TLayer;
struct TSettledWalk;
class TMetafile;
class TModPoint;
struct TTaggedItem;
class TfrmPrv;

enum TInsertReason : uint8_t { irCreate, irPaste, irLoad };
enum TRulerMode : uint8_t { rmPage, rmWorld };
enum TMapRescale : uint8_t { rsNever, rsAlways, rsAskUser };

using TInsertEvent = std::function<void(TObject* Sender, TInsertReason Reason)>;
using TBeforeInsertEvent = std::function<void(TObject* Sender, TFigure* Figure, TInsertState& InsertState)>;
using TMoveEvent = std::function<void(TObject* Sender, TFigure* Figure, double dx, double dy)>;
using TFigureEvent = std::function<void(TObject* Sender, TFigure* Figure)>;
using TFigureDeleteEvent = std::function<void(TObject* Sender, TFigure* Figure, bool& CanDelete)>;
using TSnapEvent = std::function<bool(TObject* Sender, TFigure* SnapFigure, double& x, double& y)>;
/// DC: the canvas the engine draws on; Figure: the figure's Identity.
using TUserDrawEvent = std::function<void(TObject* Sender, const QString& CName, TCanvas* DC, int32_t Figure,
                                          bool isGrayed, bool& drawed)>;
using TUserHitEvent = std::function<void(TObject* Sender, const QString& CName, int32_t Figure, double x, double y,
                                         bool& Test, bool& Tested)>;
using TOnCustomUndoEvent = std::function<void(TObject* Sender, bool isRedo)>;
using TBeforeMoveAllEvent = std::function<void(TObject* Sender, double& dx, double& dy)>;
using TAfterMoveAllEvent = std::function<void(TObject* Sender, double dx, double dy)>;
using TLayerInitData = std::function<void(TObject* Sender, TLayer* Layer)>;
using TLayerSaveData = std::function<void(TObject* Sender, TLayer* Layer, TStream& Stream)>;
using TLayerLoadData = std::function<void(TObject* Sender, TLayer* Layer, TStream& Stream)>;
using TCalibrateLayer = std::function<void(TObject* Sender, int32_t LayerNbr, double dist, double cDim)>;
/// The component's label hook: may replace the label text of a figure before it is drawn.
using TLabelTextEvent = std::function<void(TObject* Sender, TFigure* Figure, QString& Text)>;

/// Millimetres per unit of the calibration tool's units (0 nm ... 5 km).
long double CalibrationUnitFactor(uint8_t Unit);
/// The calibration tool's unit: 4 ("m") throughout the program.
inline uint8_t CalibrationUnit = 4;

/// The drawing document.
class TVRDrawing : public TVRDrawBox {
public:
  explicit TVRDrawing(QWidget* Owner = nullptr);
  ~TVRDrawing() override;

  // ==========================================================================
  // Overridden view operations
  // ==========================================================================

  /// The view's refusal of an invalid index, then WorkWidth and WorkHeight
  /// from the new active layer's page size where it has one.
  void SetActiveLayer(int32_t Index) override;
  /// Copies the zero corners into every layer.
  void ZeroChanged() override;
  void ShowStatus(const QString&) override {}
  /// With automatic repaint on: PaintSurface, then SelectionChanged.
  void RepaintSurface() override;
  /// The view's page and the figures, kept as the cached page image; then the
  /// grips (UpdateGUIEventState) and the figure guides, the copy to the
  /// screen and OnSurfacePaint.
  void PaintSurface(TObject* Sender) override;
  int32_t GetLayerCount() const override { return LayerCount(); }
  int32_t GetSelectionCount() const override { return SelectedCount(); }
  /// Layers take the new engine.
  void DrawEngineChanged() override;
  void FreeFigureRegions() override;
  void OffsetFigureRegions(int32_t DX, int32_t DY) override;

  // ==========================================================================
  // Virtual operations of the document
  // ==========================================================================

  virtual void CancelTool() {}
  /// Inserts the action as the newest; drops undone actions and the oldest beyond UndoCount.
  virtual void PushUndo(std::unique_ptr<TUndoAction> Action);
  /// Releases what the action holds by kind; with FreeFigures the deleted
  /// figures only undo still holds are freed (once).
  virtual void FreeUndoAction(std::unique_ptr<TUndoAction> Action, bool FreeFigures);
  /// The status text names the one selected figure (class ">" name), else it is
  /// cleared; then OnSelectionChange, except while the blink timer repaints.
  virtual void SelectionChanged();
  /// The cached page image, UpdateGUIEventState (grips and selection list), the
  /// figure guides, then the copy to the screen; no figure is drawn again.
  virtual void RefreshSelection();
  /// As RefreshSelection without rebuilding the selection: grips and guides over the cache.
  virtual void RepaintHandles() { RedrawHandlesOverCache(); }
  virtual void ExecuteCommand(int32_t) {}
  /// Sets the tool state through the view, gives GUI event 128 the drawing
  /// again and resets the tool state.
  virtual void SetTool(uint8_t Mode, const QString& ClassName, void* Data);

  // ==========================================================================
  // Layers
  // ==========================================================================

  /// Appends a new layer; fires OnLayerInitData; answers its index.
  int32_t AddLayer(const QString& AName);
  /// Frees the layer and every figure on it (also those only undo still
  /// holds, which leave the undo records first); false for 0 or an invalid index.
  bool DeleteLayer(int32_t Index);
  void DeleteAllLayers();
  void ShowAllLayers();
  void FocusLayer(int32_t Index);
  /// Removes the layer's figures (all figures for index 0), with a delete
  /// undo record when WithUndo and RecordUndo.
  void ClearLayer(int32_t Index, bool WithUndo);
  void ClearLayerNoUndo(int32_t Index) { ClearLayer(Index, false); }
  /// The layer at Index; nullptr for an invalid index.
  TLayer* GetLayer(int32_t Index) const;
  /// Index of the layer in the list; -1 when it is not in it.
  int32_t IndexOfLayer(const TLayer* Layer) const;
  int32_t LayerCount() const { return static_cast<int32_t>(fLayers.size()); }
  /// Appends a layer read from a file (bound to the engine and the zero corners).
  TLayer* AppendLayer(std::unique_ptr<TLayer> Layer);

  // ==========================================================================
  // Figures in drawing order
  // ==========================================================================

  int32_t FigureCount() const { return static_cast<int32_t>(fFigures.size()); }
  /// The figure at Index; nullptr for an invalid index.
  TFigure* GetFigure(int32_t Index) const;
  int32_t IndexOfFigure(const TFigure* Figure) const;
  /// Appends the figure on top of the drawing order and answers it.
  TFigure* AddFigure(std::unique_ptr<TFigure> Figure);
  /// Inserts at Index (appends beyond the end).
  TFigure* InsertFigure(int32_t Index, std::unique_ptr<TFigure> Figure);
  /// Takes the figure out of the list; the caller owns it (nullptr when not in the list).
  std::unique_ptr<TFigure> TakeFigure(TFigure* Figure);
  /// Frees a figure of the list (or held by undo) after detaching it from
  /// the selection and every undo record.
  void DeleteFigure(TFigure* Figure);
  /// Detaches a figure about to be freed outside the drawing's lists (an
  /// attached figure its owner lets go), and every figure it owns, from the
  /// selection and every undo record.
  void FigureFreed(const TFigure* Figure);
  /// Keeps a figure taken out of the list alive while undo records hold it.
  void HoldFigure(std::unique_ptr<TFigure> Figure);
  /// Lists a figure the drawing does not own (a plan or the network of the
  /// project) on top of the drawing order. It is painted, hit and selected
  /// like any other, but the drawing never frees it and never gives it away:
  /// deletes, groups, clips, attaches and clearing a layer leave it listed,
  /// and deleting its layer only takes it out of the list. Its owner takes it
  /// out with UnlistFigure before freeing it. False for nullptr or a figure
  /// already in the list.
  bool ListFigure(TFigure* Figure);
  /// Takes a figure listed by ListFigure out of the list, the selection and
  /// every undo record; false when it is not listed that way.
  bool UnlistFigure(TFigure* Figure);
  /// The figure was listed by ListFigure and is still listed.
  bool IsListedOnly(const TFigure* Figure) const { return Figure && fListedOnly.count(Figure) > 0; }
  /// Number of figures only undo still holds.
  int32_t HeldFigureCount() const { return static_cast<int32_t>(fHeld.size()); }
  /// True when the figure is one of the figure list's (not held, attached or a member).
  bool IsInFigureList(const TFigure* Figure) const;
  /// The figures of the list that may reach the world rectangle (any corner
  /// order) when drawn or hit, in drawing order; a superset of those that do:
  /// figures whose extent the index cannot bound are always among them.
  /// Reach: extra pixels around the rectangle.
  void FiguresNear(const TDoubleRect& Rect, double Reach, std::vector<TFigure*>& Out);
  /// The same for several rectangles at once: the figures near any of them.
  void FiguresNear(const std::vector<TDoubleRect>& Rects, double Reach, std::vector<TFigure*>& Out);
  /// A figure's outline or place may have changed (see TFigure::NoteGeometryChange).
  void FigureGeometryChanged(TFigure* Figure);
  /// Every selected figure may have changed (an edit of the selection).
  void SelectionGeometryChanged();
  /// Any figure may have changed: the index files every figure anew when next asked.
  void AllGeometryChanged();
  /// Builds the region of a figure whose drawing the last paint skipped
  /// (RegionOwed), as that drawing would have built it.
  void SettleRegion(TFigure* Figure);
  /// Scales every figure in list order about Origin.
  void ScaleAllFigures(const TDoublePoint& Origin, double SX, double SY);
  /// Scales every figure about the extents' minimum x and maximum y; no
  /// undo step (the map scale's rescale).
  void ScaleAllFigures(double SX, double SY);
  /// Union of the bounds of the figures that are not anchored; all 0 when there is none.
  void GetDrawingExtents(TDoubleRect& Rect) override;
  /// Union of the selection list's bounds with their dimension lines; all 0 for none.
  void GetSelectionBounds(TDoubleRect& Rect) override;
  /// Union of the collected selection's bounds; all 0 when nothing is selected.
  void GetCollectedBounds(double& MaxX, double& MaxY, double& MinX, double& MinY);
  /// Snaps (X, Y) to the first figure of a shown layer whose bounds grown by
  /// 10 units hold the point: its vertex within 12 pixels, else the host's
  /// OnSnapToFigure. True when the point was snapped.
  bool SnapToFigures(double& X, double& Y) override;
  /// Paints every shown figure (grayed layers in silver) with its dimension
  /// lines (DrawFigures with RangeCheck), then the detail window.
  void PaintFigures(TVRDrawEngine& Engine);

  // ==========================================================================
  // Selection and grips
  // ==========================================================================

  int32_t SelectedCount() const { return static_cast<int32_t>(fSelection.size()); }
  TFigure* GetSelected(int32_t Index) const;
  /// The next selection order number (library-wide counter).
  int32_t NextSelectionOrder();
  /// A figure of the drawing has just got its grips: something is selected.
  void NoteSelection() { fAnySelected = true; }
  /// A figure whose drawing this is was marked selected or lost the mark
  /// (TFigure::SetSelected): the drawing keeps the marked figures aside, so
  /// that finding the selection costs what it holds, not the whole list.
  void NoteMarked(TFigure* Figure, bool Marked);
  /// Adds a grip to the grip list (owned there) and answers it.
  TModPoint* AddModPoint(TFigure* Figure, int32_t Kind, bool Blink, bool DetailOnly, int32_t Data1, int32_t Data2,
                         int32_t Index, double X, double Y, int32_t Size, TColor Color, uint8_t Shape);
  /// Removes and frees a grip; nullptr is ignored.
  void RemoveModPoint(TModPoint* Grip);
  int32_t ModPointCount() const;

  // ==========================================================================
  // Undo
  // ==========================================================================

  /// The stored flag while no OnCustomUndo handler is assigned.
  bool RecordUndo() const { return fRecordUndo && !OnCustomUndo; }
  void SetRecordUndo(bool Flag) { fRecordUndo = Flag; }
  /// An insert record (kind 1) of one figure with the chain value.
  void PushInsertUndo(TFigure* Figure, int32_t Chain);
  /// Frees every undo record with the figures only undo still holds.
  void ClearUndo();
  int32_t UndoListCount() const { return static_cast<int32_t>(fUndoList.size()); }
  TUndoAction* GetUndoAction(int32_t Index) const;
  int32_t UndoPosition() const { return fUndoPosition; }
  int32_t UndoCount = 24;

  // ==========================================================================
  // Map scale
  // ==========================================================================

  long double MapScale() const { return fMapScale; }
  /// 0 is stored as 1; a negative or non-finite value is refused (nothing
  /// changes). Figures are rescaled by the old / new ratio by RescaleToMap.
  void SetMapScale(long double Value);
  /// Sets MapScale from a drawn distance and its real length in
  /// CalibrationUnit; refuses a drawn or real distance of 0 or less.
  /// Answers whether the scale was set.
  bool CalibrateMapScale(const TDoublePoint& P1, const TDoublePoint& P2, double RealDistance);

  // ==========================================================================
  // Host data and host-drawn figures
  // ==========================================================================

  void ResetCustomStream();
  TMemoryStream* CustomStream() const { return fCustomStream.get(); }
  /// Gives the drawing a custom stream (owned).
  void SetCustomStream(std::unique_ptr<TMemoryStream> Stream) { fCustomStream = std::move(Stream); }
  bool DoUserDraw(const QString& CName, TCanvas* DC, int32_t Figure, bool isGrayed);
  bool DoUserHitTest(const QString& CName, int32_t Figure, double x, double y, bool& Test);
  int32_t GetFileVersion() const { return 350; }
  /// The clipboard format number of "Vectrune Figure" records.
  uint16_t ClipboardFormat() const { return fClipboardFormat; }
  /// The drawing's line patterns (the six built-in ones, made by the
  /// constructor); nullptr for an index out of range.
  int32_t GetLinePatternCount() const;
  TPattern* GetLinePattern(int32_t Index) const;
  /// Entries of the brush-pattern list (empty: nothing in the program fills it).
  int32_t GetBrushPatternCount() const { return 0; }

  // ==========================================================================
  // Drawing and block files (TVRDrawingFiles.cpp, TVRDrawingBlocks.cpp)
  // ==========================================================================

  /// The eight bytes every drawing file begins with.
  static const QByteArray& DrawingFileSignature();
  /// Reads a drawing file in place of the drawing's figures, layers, guide
  /// lines and undo steps. The whole file is checked before anything changes:
  /// a file that cannot be read or is damaged raises EStreamError, one without
  /// the signature shows "Not a Valid Stream Format"; the drawing is then left
  /// as it was. True when the file was read.
  bool LoadFromFile(const QString& FileName);
  /// Writes the drawing file through a temporary file renamed over FileName,
  /// then clears the undo list and the modified mark. A failed write raises
  /// EStreamError and leaves the old file, the undo list and the mark.
  void SaveToFile(const QString& FileName);
  /// Reads a drawing file from the stream's position to its end: the layers
  /// are replaced, the figures are added to those already there (they stay
  /// on the layer of their index, the base layer when it is gone). Failures
  /// as LoadFromFile; true when the stream was read.
  bool LoadFromStream(TStream& Stream);
  /// Writes the drawing file at the stream's position and clears the modified mark.
  void SaveToStream(TStream& Stream);
  /// The page as the drawing file's preview picture (at most 85 x 100 pixels).
  QImage MakePreviewImage();
  /// Puts the figures of a drawing file as one new group on the layer (the
  /// base layer for an invalid index), one undo step. Its identity number;
  /// 0 when the file cannot be opened (nothing shown), lacks the signature
  /// ("Not a Valid Stream Format" shown) or has no "Figures" section. A
  /// damaged file raises EStreamError and inserts nothing.
  int32_t InsertDrawingFile(int32_t LayerIndex, const QString& FileName);
  /// Inserts the block file's block with its centre at (X, Y) (see
  /// InsertBlock); nullptr when the file does not begin with "TBlock". A file
  /// that cannot be read or a damaged record raises EStreamError.
  TBlock* InsertBlockFile(int32_t LayerIndex, const QString& FileName, double X, double Y);
  /// Inserts the block record at the stream's position with its centre at
  /// (X, Y), the page centre for (-1, -1): flipped to the drawing's zero
  /// corners, named after the block and its identity number, selected alone,
  /// its members moved to the layer when they all share one, rescaled to
  /// MapScale as RescaleToMap says, one undo step. nullptr (nothing changed)
  /// when the record is not a block; EStreamError for a damaged record.
  TBlock* InsertBlock(int32_t LayerIndex, TStream& Stream, double X, double Y);
  /// Turns an enhanced metafile into editable figures on the layer, all of
  /// them in one new group, selected alone: with (X, Y) = (-1, -1) the group's
  /// centre lands on the page centre, else its minimum corner at (X, Y). Flag
  /// is not used. The group's identity number, 0 when no figure came out. A
  /// metafile whose frame has no width raises EMetafileError before anything
  /// changes (TVRDrawingImport.cpp).
  int32_t ImportMetafile(int32_t LayerIndex, const TMetafile& Metafile, double X, double Y, bool Flag);
  /// Reads an ASCII DXF file and turns it into figures: one new layer per DXF
  /// layer, or one "DXFLayer" holding everything as one group; point entities
  /// only WithPoints. A file that cannot be read is reported (its message
  /// shown) and leaves the drawing as it was; false then (TVRDrawingDxf.cpp).
  bool ImportDXF(const QString& FileName, bool OneLayerPerDxfLayer, bool WithPoints);

  // ==========================================================================
  // Clipboard (TVRDrawingClipboard.cpp)
  // ==========================================================================

  /// The selected figures (each followed by its selected attached figures)
  /// as "Vectrune Figure" records, with the selection's metafile and bitmap
  /// beside them; nothing when nothing is selected. Changes nothing.
  void CopyToClipboard();
  /// CopyToClipboard, then the selection deleted (one undo step).
  void CutToClipboard();
  /// Inserts the clipboard's figures: onto the layer at LayerIndex when it is
  /// valid (else each on the layer its record names), renamed when a figure
  /// of the drawing bears the name, selected, one undo step; into the one
  /// selected painted closed figure as its attached figures instead. An
  /// enhanced metafile alone becomes one selected metafile figure at (0, 0)
  /// on layer 0. Damaged data is refused with a message and changes nothing.
  void PasteFromClipboard(int32_t LayerIndex);
  /// "Vectrune Figure" bytes of the figures: a signed 32-bit count, then each
  /// record's 32-bit length and bytes.
  static QByteArray ClipboardRecords(const std::vector<TFigure*>& Figures);

  // ==========================================================================
  // Published properties
  // ==========================================================================

  TColor DefaultPenColor = 0;
  TColor DefaultBrushColor = 65535;
  TColor DefaultPatternColor = 0;
  int32_t DefaultPenWidth = 1;
  TPenStyle DefaultPenStyle = psSolid;
  TBrushStyle DefaultBrushStyle = bsClear;
  TRowStyle DefaultRowStyle = rsNone;
  double DefaultTextHeight = 8.0;
  double DefaultTextRatio = 0;
  bool DefaultPLineClosed = false;
  TArcStyle DefaultArcStyle = asOpen;
  TMapRescale RescaleToMap = rsNever;
  bool AutoSelect = true;
  TFont Font;
  bool KeyCommands = true;
  QString DefaultPictureFolder;
  bool SaveWithPreview = true;
  TRulerMode RulerMode = rmPage;
  bool ZoomRect = false;
  bool RangeCheck = false;
  bool AutoTilePrint = true;
  bool FigureGuides = true;
  bool NativeFill = false;
  QString TextureFolder;
  bool StripPrint = false;
  int32_t StripCount = 1;
  TDoublePoint CmdLastPoint;
  bool CmdCentimetres = true;
  bool CmdDegrees = true;
  bool CmdRealScale = false;

  // ==========================================================================
  // Published events
  // ==========================================================================

  TNotifyEvent OnSelectionChange;
  TInsertEvent OnObjectInserted;
  TBeforeInsertEvent OnBeforeFigureInsert;
  TMoveEvent OnFigureMoved;
  TFigureEvent OnFigureModify;
  TFigureEvent OnFigureSelect;
  TFigureDeleteEvent OnBeforeDelete;
  TNotifyEvent OnAfterDelete;
  TNotifyEvent OnBeforeUndo;
  TNotifyEvent OnAfterUndo;
  TSnapEvent OnSnapToFigure;
  TNotifyEvent OnSurfacePaint;
  TNotifyEvent OnMapScaleChanged;
  TUserDrawEvent OnUserDraw;
  TUserHitEvent OnUserHitTest;
  TNotifyEvent OnBeforeClear;
  TFigureEvent OnObjectSaved;
  TFigureEvent OnFigureEdit;
  TOnCustomUndoEvent OnCustomUndo;
  TFigureEvent OnBeforeModify;
  TFigureEvent OnBeforeMove;
  TBeforeMoveAllEvent OnBeforeMoveAll;
  TAfterMoveAllEvent OnAfterMoveAll;
  TLayerInitData OnLayerInitData;
  TLayerSaveData OnLayerSaveData;
  TLayerLoadData OnLayerLoadData;
  TCalibrateLayer OnCalibrateLayer;
  TNotifyEvent OnCustomStreamUpdate;
  TNotifyEvent OnCustomStreamLoaded;
  TNotifyEvent OnCustomStreamInit;
  /// The component's label hook (unpublished).
  TLabelTextEvent OnLabelText;

  // ---- selection, painting, undo, editing, insertion ----
  // (TVRDrawingUndo.cpp, TVRDrawingSelection.cpp, TVRDrawingPaint.cpp,
  // TVRDrawingEdit.cpp, TVRDrawingInsert.cpp)

  // --- Undo and redo ---------------------------------------------------

  /// Undoes the action at the undo position (and the older ones chained to it).
  void Undo();
  /// Redoes the newest undone action (and the newer ones chained to it).
  void Redo();
  /// A modify record (kind 0) of Figure, or of every selected figure and the
  /// lines joined to it when Figure is nullptr; pushed. Nothing unless RecordUndo.
  void PushModifyUndo(TFigure* Figure);
  /// Adds Figure and its current record to a modify action the caller pushes.
  void AddModifyRecord(TUndoAction& Action, TFigure* Figure);

  // --- Finding and selecting figures -------------------------------------

  /// The topmost figure (or attached figure) hit at the world point, skipping
  /// hidden layers and, for a LayerIndex other than 0, other layers.
  TFigure* FindFigureAt(int32_t LayerIndex, double X, double Y);
  /// The same walk with the figures' sub-item test at a surface pixel.
  TFigure* TopFigureAt(int32_t LayerIndex, double PX, double PY) override;
  /// Selects the figure under the point (see ClickSelectFigure); a click beside
  /// every figure without Toggle deselects all. False for an invalid layer.
  bool SelectAt(int32_t LayerIndex, bool Toggle, double X, double Y);
  /// Selects, reselects or toggles one figure as a click does.
  bool ClickSelectFigure(int32_t LayerIndex, TFigure* Figure, bool Toggle);
  /// Selects every figure whose bounds lie inside the rectangle (any corner order).
  bool SelectInRect(int32_t LayerIndex, const TDoubleRect& Rect, bool Toggle);
  /// Marks a figure of this drawing selected unless it is unselectable.
  void SelectFigure(TFigure* Figure);
  /// The selected figures by selection order, smallest first.
  void GetSelectionInOrder(std::vector<TFigure*>* List) const;
  /// Rebuilds the grips, the selection list, the kind counts and the GUI events.
  void UpdateGUIEventState();
  /// Number of selected figures of a kind (counted in every kind they descend from).
  int32_t SelectedKindCount(uint8_t Kind) const { return Kind < fKindCounts.size() ? fKindCounts[Kind] : 0; }
  /// Kinds counted by SelectedKindCount.
  enum TSelectedKind : uint8_t {
    skPicture, skLine, skPolyline, skArc, skCircle, skEllipse, skVertex, skGroup, skRectangle, skDimLine
  };

  // --- Grips -------------------------------------------------------------

  /// The first grip within 3 pixels (in world units) of the world point; grips
  /// that are only for the tool mode are never found.
  TModPoint* HandleAt(double X, double Y) override;
  TModPoint* HandleAtPoint(double X, double Y) override { return HandleAt(X, Y); }
  /// The first grip within 3 pixels of a surface pixel.
  TModPoint* HandleAtPixel(int32_t PX, int32_t PY) override;
  /// The first grip within 3 pixels of a pixel of the detail window.
  TModPoint* HandleAtDetailPixel(int32_t PX, int32_t PY) override;
  TModPoint* GetModPoint(int32_t Index) const;
  void StartHandleBlink();
  /// Stops the blinking and leaves every blinking grip visible.
  void StopHandleBlink();
  bool IsHandleBlinking() const;
  /// One tick of the 400 ms blink timer (only while the control has the focus).
  void HandleBlinkTick();
  /// The grips over the cached page image, then the figure guides, to the screen.
  void RedrawHandlesOverCache();
  /// Puts the cached page image back into the background; false when there is
  /// none that fits the background (no paint yet, or the surface was resized).
  bool RestoreCleanImage();

  // --- Painting ----------------------------------------------------------

  /// PaintSurface on the surface whatever the automatic repaint setting.
  void PaintNow();
  /// Every shown figure in drawing order with its dimension lines; with
  /// ARangeCheck figures outside the visible rectangle are skipped.
  void DrawFigures(bool ARangeCheck);
  void DrawAllFigures() { DrawFigures(false); }
  /// Every selected figure of a shown layer (a group whatever its layer), region dropped around.
  void DrawSelectedFigures();
  /// Grips of the figures of shown layers (detail window first when it is on).
  void DrawHandles();
  /// The figures' guide extras when FigureGuides is on.
  void DrawFigureGuides();
  /// The detail window's frame, grid and figures.
  void DrawDetailWindow();
  /// Collects the 3-D faces of shown figures and groups, firing the face events.
  void CollectFaces(TFaceList& Faces) override;
  /// The drawing's own face list (refilled by CollectFigureFaces).
  TFaceList& Faces() { return fFaces; }
  void CollectFigureFaces() { CollectFaces(fFaces); }
  double GetZRangeInRect(const TDoubleRect& Rect) override;
  void GetIsoExtents(double& X1, double& Y1, double& X2, double& Y2) override;
  /// True when the figure is painted: visible, not attached, its layer not hidden.
  bool IsFigureShown(const TFigure* Figure) const;
  /// True when the figure's layer is one of this drawing's and grayed.
  bool IsFigureGrayed(const TFigure* Figure) const;

  // --- Editing commands on the selection ---------------------------------

  void SelectLayerFigures(int32_t LayerIndex);
  void DeselectAll(int32_t LayerIndex);
  /// Toggles the selection of every selectable figure of a shown layer.
  void InvertSelection();
  void DeleteSelection();
  /// Deletes the selected attached figures from their owner.
  void DeleteAttachedSelection();
  /// 1 bring to front, 0 send to back, 3 bring forward, 2 send backwards.
  void ChangeOrder(uint8_t Kind);
  void AlignSelection(uint8_t VertKind, uint8_t HorzKind);
  void SetSelectionStyle(uint8_t Index, int32_t Value);
  void SetSelectionProperty(uint8_t Id, const QString& Text, double Value, uint8_t ByteValue, bool Flag);
  void SetSelectionMoveLock(bool Flag);
  void SetSelectionHandleLock(bool Flag);
  void JoinLineEnd(TFigure* Figure, int32_t PointNo, const TDoublePoint& Point);
  void JoinSelectedLineEnds();
  void ClearSelectedJoins();
  /// Moves every figure; the undo step records every figure moved.
  void MoveAll(double DX, double DY);
  /// Centres the drawing's extents on the page (LastPageMove keeps the offset).
  void CenterOnPage();

  // Moves and figure operations (TVRDrawingMoves.cpp)
  /// Moves the selected figures that are not locked under one modify step.
  void MoveSelection(double DX, double DY);
  /// Moves every figure so that the extents' upper edge lies Distance below
  /// the page's upper edge (LastPageMove keeps the offset); no undo step.
  void AlignToPageTop(double Distance);
  /// Moves every figure; no undo step, no events.
  void OffsetAll(double DX, double DY);
  /// Every selected figure makes (or drops) its dimension lines; one modify step.
  void CreateDimensionLines() { SetSelectionDimensionLines(true); }
  void ClearDimensionLines() { SetSelectionDimensionLines(false); }
  void SetSelectionDimensionLines(bool Create);
  /// Thins every selected polyline's vertices; one modify step.
  void ThinSelectedPolylines();
  /// Traces the outline around the point on every picture of the layer hit
  /// there; the identity of the last polyline made, 0 for none.
  int32_t TraceBitmapOutline(int32_t LayerIndex, double X, double Y);
  /// Asks a new name for the first selected figure; a name another figure
  /// bears is refused with a message.
  void RenameSelectedFigure();
  /// Asks a picture or metafile file and puts it at the page centre; its identity, 0 for none.
  int32_t InsertPictureFile(int32_t LayerIndex, bool Transparent, bool Select);
  /// Puts New at Old's place in the drawing order under one replace step (a
  /// group replacing a non-group gives its members, appended). The figure
  /// that took the place (or nullptr: Old not in the list, New freed).
  TFigure* ReplaceFigure(TFigure* Old, std::unique_ptr<TFigure> New);

  // Constructions on the selection (TVRDrawingTransforms.cpp)
  void MirrorSelection(const TDoublePoint& P1, const TDoublePoint& P2, bool Copy);
  /// Angle in radians, counter-clockwise with the y axis up.
  void RotateSelection(const TDoublePoint& Centre, double Angle);
  void CutSelectionByLine(const TDoublePoint& P1, const TDoublePoint& P2);
  /// Every selected straight line cuts the other selected figures it crosses.
  void BreakAtIntersections();
  /// Welds the selected lines, polylines and arcs that meet end to end into
  /// one polyline; its identity, 0 when they do not form one chain.
  int32_t WeldSelection();
  void OffsetSelection(double Distance);
  void DuplicateSelection(double DX, double DY);
  void DuplicateAsCurves(double DX, double DY);
  void ConvertSelectionToCurves();
  void RectangularArray(int32_t Columns, int32_t Rows, double DX, double DY);
  void PolarArray(const TDoublePoint& Centre, double StepAngle);
  /// Most copies of the selection an array makes.
  static constexpr int64_t MaxArrayCopies = 10000;
  /// The class commands of lines, arcs and pictures: every selected figure of
  /// the class (subclasses included), in selection order, is recorded into
  /// one modify step and changed; a step that recorded nothing is dropped.
  /// True when a figure of the class was changed.
  bool ApplyToSelectedOfClass(const QString& ClassName, const std::function<void(TFigure*)>& Change);
  /// Asks the name of a block file to make in Folder (command "Make Block"):
  /// refuses names with folder parts, joins the path and asks before an
  /// existing file is replaced. The path, or empty when refused or cancelled.
  QString AskBlockFileName(const QString& Folder);

  // Groups and blocks (TVRDrawingGroups.cpp)
  /// One new group of the selected figures at the place of the topmost one;
  /// its identity number, 0 for an empty selection.
  int32_t GroupSelection();
  /// Dissolves the selected groups that are not locked.
  void UngroupSelection();
  /// Writes the selection as one block record into a new block file.
  void SaveSelectionAsBlock(const QString& FileName);

  // Polylines (TVRDrawingPolylines.cpp)
  void CloseSelectedPolylines();
  void OpenSelectedPolylines();
  /// Every segment of every selected polyline becomes a curve.
  void CurveSelectedPolylines();
  /// Every segment of every selected polyline becomes straight.
  void StraightenSelectedPolylines();

  // Arcs (TVRDrawingArcs.cpp)
  void InvertSelectedArcs();
  /// Style of the selected arcs and elliptic arcs; the default with none selected.
  void SetArcStyle(TArcStyle Style);

  // Pictures (TVRDrawingPictures.cpp)
  void FlipSelectedBitmaps(bool Horizontal);
  void SetBitmapTransparent(bool Flag);
  /// The selected closed figure becomes the clip figure of the selected picture.
  void ClipBitmapByFigure();
  /// Every selected picture's clip figure goes back into the drawing.
  void ReleaseBitmapClips();

  // --- Insertion and default attributes ----------------------------------

  /// Puts a figure made elsewhere on top of the drawing order (an invalid layer
  /// index is the base layer); answers its identity number.
  int32_t AddFigure(int32_t LayerIndex, std::unique_ptr<TFigure> Figure, bool Select);
  /// A line on top of the drawing order with an insert undo record; its identity.
  int32_t AddLine(int32_t LayerIndex, int32_t PenWidth, double X1, double Y1, double X2, double Y2,
                  TPenStyle PenStyle, TColor PenColor, TRowStyle RowStyle, bool Select);
  /// The layer an insertion puts figures on: the index, or the base layer when invalid.
  TLayer* InsertionLayer(int32_t LayerIndex) const;
  // The insertion operations of the figure classes (each in the file of its
  // class's commands); none records an undo step.
  int32_t AddVertex(int32_t LayerIndex, bool Select, double X, double Y);
  /// Nothing (0) for fewer than two points.
  int32_t AddPolyline(int32_t LayerIndex, const TDoublePointArr& Points, int32_t PenWidth, TPenStyle PenStyle,
                      TColor PenColor, TRowStyle RowStyle, TBrushStyle BrushStyle, TColor BrushColor, bool Closed,
                      bool Select);
  /// A closed polyline without row ends.
  int32_t AddPolygon(int32_t LayerIndex, const TDoublePointArr& Points, int32_t PenWidth, TPenStyle PenStyle,
                     TColor PenColor, TBrushStyle BrushStyle, TColor BrushColor, bool Select);
  int32_t AddEllipse(int32_t LayerIndex, int32_t PenWidth, double X, double Y, double RX, double RY, double Angle,
                     TPenStyle PenStyle, TColor PenColor, TBrushStyle BrushStyle, TColor BrushColor, bool Select);
  int32_t AddCircle(int32_t LayerIndex, int32_t PenWidth, double X, double Y, double Radius, TPenStyle PenStyle,
                    TColor PenColor, TBrushStyle BrushStyle, TColor BrushColor, bool Select);
  int32_t AddArc(int32_t LayerIndex, int32_t PenWidth, double X, double Y, double Radius, double StartAngle,
                 double EndAngle, TPenStyle PenStyle, TColor PenColor, TBrushStyle BrushStyle, TColor BrushColor,
                 TArcStyle ArcStyle, bool Select);
  int32_t AddRectangle(int32_t LayerIndex, int32_t PenWidth, double X1, double Y1, double X2, double Y2,
                       TPenStyle PenStyle, TColor PenColor, TBrushStyle BrushStyle, TColor BrushColor, bool Select);
  /// 0 when the picture file cannot be read (nothing is added).
  int32_t AddBitmapFile(int32_t LayerIndex, const QString& FileName, double X, double Y, bool Transparent,
                        bool Select);
  int32_t AddBitmap(int32_t LayerIndex, const QImage& Bitmap, double X, double Y, bool Transparent, bool Select);
  int32_t AddText(int32_t LayerIndex, const QString& Text, double X, double Y, double Angle, double Height,
                  double CharWidth, const QString& FontName, uint8_t Charset, TColor Color, bool Select);
  /// A metafile figure holding a copy of the metafile, first corner at (X, Y).
  int32_t AddMetafile(int32_t LayerIndex, const TMetafile& Metafile, double X, double Y, bool Select);

  void SetDefaultPenColor(TColor Value);
  void SetDefaultBrushColor(TColor Value);
  void SetDefaultPatternColor(TColor Value);
  void SetDefaultPenWidth(int32_t Value);
  void SetDefaultPenStyle(TPenStyle Value);
  void SetDefaultBrushStyle(int32_t Value);
  void SetDefaultRowStyle(TRowStyle Value);
  void SetDefaultTextHeight(double Value);
  void SetDefaultTextRatio(double Value);
  void SetRulerMode(TRulerMode Value);
  /// Closes or opens the selected polylines; the default with none selected.
  void SetDefaultPLineClosed(bool Value);
  /// SetArcStyle: the selected arcs, or the default with none selected.
  void SetDefaultArcStyle(TArcStyle Value) { SetArcStyle(Value); }

  TPenStyle GetCommonPenStyle() const;
  int32_t GetCommonPenWidth() const;
  TColor GetCommonPenColor() const;
  TRowStyle GetCommonRowStyle() const;
  int32_t GetCommonBrushStyle() const;
  TColor GetCommonBrushColor() const;
  TColor GetCommonPatternColor() const;
  bool GetCommonLineJoined() const;
  double GetCommonTextHeight() const;
  bool GetCommonPolylineClosed() const;
  TArcStyle GetCommonArcStyle() const;
  bool GetCommonBitmapTransparent() const;
  bool GetCommonBitmapClipped() const;
  /// The one selected text's font, else the drawing's Font.
  TFont GetCommonFont() const;

  /// After the figures' faces were collected (the host adds its own).
  std::function<void(TObject* Sender, TFaceList& Faces)> OnCollectFaces;
  /// After each figure added its faces.
  std::function<void(TObject* Sender, TFigure* Figure, TFaceList& Faces)> OnCollectFigureFaces;

  /// Offset the last CenterOnPage applied (library-wide).
  static inline TDoublePoint LastPageMove{};

  // ---- printing and export (TVRDrawingPrint.cpp, TVRDrawingExport.cpp) ----

  /// Paints every figure onto Canvas at BasePixelScale x Scale device pixels
  /// per millimetre, the page's top-left corner at device (OffsetX, OffsetY).
  void DrawToCanvas(TCanvas* Canvas, int32_t OffsetX, int32_t OffsetY, double Scale);
  /// The drawing's extents as an enhanced metafile at 10 pixels per millimetre.
  TMetafile MakeExportMetafile();
  /// The export metafile written as a Windows metafile (.wmf).
  void ExportWMF(const QString& FileName);
  /// The selected figures as an enhanced metafile at BasePixelScale pixels per millimetre.
  TMetafile MakeSelectionMetafile();
  /// The selected figures as a bitmap at the resolution; raises EStreamError
  /// for a bitmap larger than MaxExportPixels (nothing is made).
  QImage MakeSelectionBitmap(int32_t PixelsPerInch);
  /// The page as a Windows bitmap file at BasePixelScale pixels per millimetre.
  void ExportBMP(const QString& FileName);
  /// The drawing as an ASCII DXF file (millimetres).
  void ExportDXF(const QString& FileName);
  /// Prints on the current printer: in tiles when the page does not fit the
  /// paper (AutoTilePrint), else one job of PrintPage or StripPrintPage.
  void Print(const QString& Title, double Scale);
  /// The figures one by one onto the current printer page.
  void PrintPage(double Scale);
  /// The page in tiles of the given size (millimetres), 2 mm overlap, one job.
  void TiledPrint(const QString& Title, double TileHeight, double TileWidth);
  /// The page through one metafile, in StripCount strips side by side.
  void StripPrintPage(double Scale);
  /// Shows the print preview window modally.
  void PrintPreview();
  /// Largest bitmap (pixels) an export or the selection bitmap makes.
  static constexpr int64_t MaxExportPixels = int64_t(1) << 26;

  /// The print-space conversions (world millimetres to device pixels).
  void ExportWorldToDevice(double& X, double& Y, double& Z) const;
  void PrintWorldToDevice(double& X, double& Y, double& Z) const;
  void PictureWorldToDevice(double& X, double& Y, double& Z) const;
  /// Binds the engine to Canvas with the export, print or picture conversions.
  void BindExportConversions(TCanvas* Canvas);
  void BindPrintConversions(TCanvas* Canvas, bool Printing, const QImage* Background);
  void BindPictureConversions(TCanvas* Canvas);

  /// The state of print space kept between calls.
  struct TPrintSpace {
    long double F = 4;  ///< export: device pixels per millimetre
    long double P = 4;  ///< print: device pixels per millimetre
    long double Q = 4;  ///< a transparent picture's own pixels per millimetre
    int32_t DeviceX = 0, DeviceY = 0;
    bool Flip = false;
    double TileX = 0, TileY = 0;
    double StripOffset = 0;
    TDoubleRect PictureBounds{};
  };
  const TPrintSpace& PrintSpace() const { return fPrintSpace; }
  /// After printing or export: regions dropped, pen-width scale 1, the engine
  /// bound to the view again.
  void EndPrintSpace();
  /// The drawing's extents at 10 pixels per millimetre onto the canvas that
  /// MakeCanvas makes for the picture's size (the export metafile's picture).
  void DrawExportPicture(const std::function<TCanvas*(int32_t Width, int32_t Height)>& MakeCanvas);

  /// The drawing's print preview window (a child window; made at the first preview).
  TfrmPrv* PreviewForm();

protected:
  TPrintSpace fPrintSpace;
  TfrmPrv* fPreview = nullptr;
  /// The figures PrintPage prints, in drawing order: groups replaced by their
  /// members (recursively) unless combined.
  void CollectPrintFigures(std::vector<TFigure*>& List) const;
public:

protected:
  /// The selected figures in drawing order, each followed by its selected attached figures.
  void CollectSelection(std::vector<TFigure*>& List) const;
  /// The figures of the list that are selected or own a selected attached
  /// figure, in list order (every figure of the list when many are marked).
  void MarkedListFigures(std::vector<TFigure*>& Out) const;
  /// The figures asked to draw grips: the marked list figures and every
  /// figure the index answers everywhere (loose), in list order.
  void GripFigures(std::vector<TFigure*>& Out) const;
  /// Adds the marked list figures with their places in the drawing order;
  /// false when the list is to be walked instead.
  bool MarkedListOrder(std::vector<std::pair<int64_t, TFigure*>>& Out) const;
  /// Deselects the figures of the layer (every layer for 0) without the
  /// refresh; false when there was nothing to do.
  bool DropSelection(int32_t LayerIndex);
  /// Takes a figure that only undo holds back into the caller's hands.
  std::unique_ptr<TFigure> TakeHeldFigure(TFigure* Figure);
  /// Takes a figure out of the figure list and keeps it in the held list.
  void HoldOutOfList(TFigure* Figure);
  /// Puts a held figure (or keeps a listed one) at Position of the figure list.
  void PutBackFigure(TFigure* Figure, int32_t Position);
  /// Reloads a figure in place from one of its stored records.
  void ReloadFigure(TFigure* Figure, TMemoryStream* Record);
  /// Moves the figure at From to To in the drawing order; To is clamped to the list.
  void MoveFigureInList(int32_t From, int32_t To);
  void UndoAction(TUndoAction& Action);
  void RedoAction(TUndoAction& Action);
  /// Undo (Redo false) or redo of a group (kind 4) or ungroup (kind 5) step.
  void GroupUndoStep(TUndoAction& Action, bool Redo);
  /// Undo (Redo false) or redo of a clip (kind 6) or release-clip (kind 7) step.
  void ClipUndoStep(TUndoAction& Action, bool Redo);
  /// Builds the six built-in line patterns (constructor).
  void BuildLinePatterns();
  /// Tells a GUI event its values when it is registered.
  void TellGUIEvent(int32_t Id, int32_t Numval, const QString& StrVal, double DblVal);
  void EnableGUIEvent(int32_t Id, bool Flag);
  /// A new figure of the drawing at the end of the list: select, event, modified.
  int32_t FinishInsert(TFigure* Figure, bool Select);
  // The constructions' undo bookkeeping (TVRDrawingTransforms.cpp).
  /// A new undo step of the kind while undo is recorded, else nullptr.
  std::unique_ptr<TUndoAction> StartStep(uint8_t Kind);
  /// The selected figures of the figure list that the drawing owns.
  void CollectReplaceableSelection(std::vector<TFigure*>& List);
  /// Remembers a figure the step made (replace steps: the second list).
  void RecordNewFigure(TUndoAction* Action, TFigure* Figure);
  /// Takes a figure out of the list for a replace step: kept for undo by the
  /// step, or freed when there is none.
  void RemoveReplaced(TUndoAction* Action, TFigure* Figure);
  /// Appends a figure the step made (selected when Select) and records it.
  TFigure* AppendNew(TUndoAction* Action, std::unique_ptr<TFigure> Figure, bool Select);
  /// An array's end: the insert event and the step when it made a copy; repaint, modified.
  void FinishArray(std::unique_ptr<TUndoAction> Action, bool Any);
  /// Pushes the step when it made a figure; the selection, repaint, modified.
  void FinishConstruction(std::unique_ptr<TUndoAction> Action, bool HoldsNew);
  /// A new selected figure made by Make from each selected figure, in one
  /// insert step; with TextGlyphs a text's glyph group joins member by member.
  void InsertMadeFigures(const std::function<std::unique_ptr<TFigure>(TFigure*)>& Make, bool TextGlyphs);
  /// Brush-colour and brush-style rules of the default attributes.
  void ApplyBrushColorRule(TColor Value);
  void ApplyBrushStyleRule(int32_t Value);

  std::array<int32_t, 10> fKindCounts{};
  // shared_ptr: the pattern class is only declared here.
  std::vector<std::shared_ptr<TPattern>> fLinePatterns;
  TFaceList fFaces;
  QTimer* fBlinkTimer = nullptr;
  bool fBlinkRepaint = false;
  // ---- end of selection, painting, undo, editing, insertion ----


protected:
  void RegisterDrawingEvents();
  /// Frees a figure owned by the caller after detaching it from everything.
  void DestroyFigure(std::unique_ptr<TFigure> Figure);
  /// Removes Figure from the selection list.
  void Unselect(TFigure* Figure);
  /// Every undo record forgets Figure.
  void ForgetInUndo(const TFigure* Figure);
  /// Every undo record forgets each of Figures (one pass over the records).
  void ForgetAllInUndo(const std::unordered_set<const TFigure*>& Figures);

  std::vector<std::unique_ptr<TLayer>> fLayers;
  std::vector<std::unique_ptr<TFigure>> fFigures;
  std::vector<std::unique_ptr<TFigure>> fHeld;
  /// Figures of fFigures that the drawing lists but does not own: their
  /// entries are released, never reset.
  std::unordered_set<const TFigure*> fListedOnly;
  std::vector<TFigure*> fSelection;
  bool fAnySelected = false;
  /// Every figure marked selected whose drawing this is (see NoteMarked).
  TPointerSet<TFigure> fMarked;
  /// The grips in the order they were made (each knows its slot here). A
  /// removed grip leaves an empty slot until the list is next read, so that
  /// dropping the grips of many figures at once costs what they hold, not
  /// their number times the list.
  mutable std::vector<TModPoint*> fGrips;
  mutable size_t fGripHoles = 0;
  /// Closes the empty slots of removed grips, keeping the order of the rest.
  void CompactGrips() const;
  std::vector<std::unique_ptr<TUndoAction>> fUndoList;
  int32_t fUndoPosition = 0;
  bool fRecordUndo = true;
  std::unique_ptr<TMemoryStream> fCustomStream;
  /// Spatial index of the figure list (bounds per figure, kept up to date lazily).
  std::unique_ptr<TFigureIndex> fIndex;
  /// While regions are dropped for a view change no figure's geometry changes.
  bool fDroppingRegions = false;
  /// What the view's last figure walk left settled out of the view
  /// (cad/control/SettledWalk.h).
  std::unique_ptr<TSettledWalk> fSettled;
  /// The cached page image with the figure guides drawn over it (no grips),
  /// and the grip rectangles (pixels) drawn over it since.
  QImage fGuided;
  /// Set by a full paint: fGuided is the background as that paint left it,
  /// not yet copied (TakeGuided).
  bool fGuidedOwed = false;
  /// Makes fGuided the picture a full paint left when it is owed: copied
  /// from the background while nothing drew there since, else dropped (the
  /// caller then draws the grips and guides over the clean page).
  void TakeGuided();
  std::vector<TRect> fGripRects;
  /// UpdateGUIEventState leaves the grips to its caller.
  bool fGripsDeferred = false;
  /// UpdateGUIEventState, calling AfterGrips (when given) once the grips are
  /// built and the selection listed, before anything else runs: the walk
  /// that builds the grips then also measures each selected figure's bounds
  /// and pen width into fSelectedBounds and fSelectedPens (beside
  /// fSelection), for AfterGrips to read while they hold.
  void UpdateGUIEventState(const std::function<void()>& AfterGrips);
  std::vector<TDoubleRect> fSelectedBounds;
  std::vector<int32_t> fSelectedPens;
  /// The grips and guides over the cached page with guides: only the areas
  /// grips took since it was made are drawn again. False when there is no
  /// usable cache (the caller draws everything).
  bool RedrawFromGuided(bool RebuildSelection);
  /// Device rectangles that the grips and selection marks of the current
  /// selection may cover.
  void CollectGripRects(std::vector<TRect>& Out);
  long double fMapScale = 50;
  uint16_t fClipboardFormat = 0;

  // Grip storage and the figures a rectangle selection marked.
  /// Storage of the grips: blocks that never move, in address order, and
  /// the places removed grips left for the next ones. A selection of
  /// thousands of figures makes its grips without a heap block and a map
  /// entry each; the blocks go when no grip is left.
  static constexpr size_t GripBlockSize = 1024;
  mutable std::vector<std::unique_ptr<TModPoint[]>> fGripBlocks;
  /// The unused places of the newest block, and the places removed grips left.
  mutable TModPoint* fGripFill = nullptr;
  mutable TModPoint* fGripFillEnd = nullptr;
  mutable std::vector<TModPoint*> fFreeGrips;
  /// True when Grip is a grip of this drawing's list (never reads a pointer
  /// that is not one of its own).
  bool HoldsGrip(const TModPoint* Grip) const;
  TModPoint* NewGrip();
  void ReleaseGrips() const;
  /// The list figures a rectangle selection marked, in drawing order, while
  /// they are all that is marked and the list has not changed since
  /// (fPickedAt: the index's count of list changes then); any mark or
  /// unmark forgets them.
  std::vector<TFigure*> fPicked;
  uint64_t fPickedAt = 0;

  // Reading a drawing file (TVRDrawingFiles.cpp): checked whole, then applied.
  struct TDrawingFileRead;
  /// Checks and reads the bytes after the signature; EStreamError when damaged.
  void ReadDrawingFile(TStream& Stream, TDrawingFileRead& Read);
  /// Puts what was read into the drawing (nothing here can fail).
  void ApplyDrawingFile(TDrawingFileRead& Read);
  void ApplyDocumentItems(const std::vector<TTaggedItem>& Items);
  void ApplyJoins(const std::vector<std::pair<uint8_t, QString>>& Joins);
  /// The selection's pictures for other programs on the clipboard: an
  /// enhanced metafile and a PNG of the bitmap at 80 dots per inch; empty
  /// when there is none to give.
  QByteArray SelectionMetafileForClipboard();
  QByteArray SelectionBitmapForClipboard();

};
