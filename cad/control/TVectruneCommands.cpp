// The GUI commands of the component: one number per thing a host button or
// menu item may run. Each command calls the operation of the view, the
// document or the component that does the work; parameter commands read
// CommandParams, prompt commands ask through the Ui service and change
// nothing when the prompt is cancelled.

#include <iterator>

#include "cad/control/TVectrune.h"
#include "cad/control/VRCommandIds.h"
#include "cad/foundation/VRPrompts.h"
#include "cad/foundation/VRUtils.h"

namespace {

/// A command that selects a tool: its mode and class name.
struct TToolCommand {
  int32_t Id;
  uint8_t Mode;
  // A plain character pointer lets the table be constexpr; ExecuteCommand makes the QString when
  // the command runs. It is empty for the select and zoom-rectangle tools, which name no class.
  const char* ClassName;
};

// A new tool with a fixed class name needs only a row here. Each Id should appear once, because
// the search stops at the first match. cmToolBlockFile is handled in the switch instead, since its
// name comes from CommandParams.
constexpr TToolCommand ToolCommands[] = {
    {cmToolSelect, 0, ""},
    {cmToolLine, 4, "TLine"},
    {cmToolRectangle, 4, "TRectangle"},
    {cmToolCircle, 4, "TCircle"},
    {cmToolEllipse, 4, "TEllipse"},
    {cmToolArc, 4, "TArc"},
    {cmToolPolyline, 4, "TPolyline"},
    {cmToolVertex, 4, "TVertex"},
    {cmToolText, 4, "TText"},
    {cmToolMove, 5, "TMove"},
    {cmToolDuplicate, 5, "TDuplicate"},
    {cmToolRotate, 5, "TRotate"},
    {cmToolMirror, 5, "TMirror"},
    {cmToolArrayPolar, 5, "TArrayPol"},
    {cmToolArrayRect, 5, "TArrayRect"},
    // The class name is a picture class's, but mode 2 asks for a block file.
    {cmToolBlockDialog, 2, "TBmpObject"},
    {cmToolRichText, 4, "TRichText"},
    {cmToolOleObject, 4, "TOleObject"},
    {cmToolMathGraph, 4, "TMathGraph"},
    {cmToolZoomRect, 1, ""},
    {cmToolHDimLine, 4, "THDimLine"},
    {cmToolVDimLine, 4, "TVDimLine"},
    {cmToolADimLine, 4, "TADimLine"},
    {cmToolCDimLine, 4, "TCDimLine"},
    {cmToolArcDimLine, 4, "TArcDimLine"},
    {cmToolDuplicateAsBezier, 5, "TDuplicateAsBezier"},
    {cmToolElpArc, 4, "TElpArc"},
    {cmToolKnife, 5, "TKnife"},
    {cmToolFreehand, 4, "TFreehand"},
    {cmToolTextPanel, 4, "TTextPanel"},
    {cmToolBmpObject, 4, "TBmpObject"},
    {cmToolCalibrate, 5, "TCalibrate"},
};

/// Fixed zoom scales of the zoom commands.
struct TZoomCommand {
  int32_t Id;
  int32_t Scale;
};

// The scale is handed to SetZoomScale as it stands, so cmZoom150 passes 150. Zoom commands without
// a fixed number, such as cmFitToWindow, are cases of the switch.
constexpr TZoomCommand ZoomCommands[] = {
    {cmZoom50, 50}, {cmZoom75, 75}, {cmZoom25, 25}, {cmZoom150, 150}, {cmZoom200, 200}, {cmZoom125, 125}, {cmZoom175, 175},
};

/// Alignment kinds (vertical, horizontal) of the align commands.
struct TAlignCommand {
  int32_t Id;
  uint8_t Vert;
  uint8_t Horz;
};

// Each row sets one of the two kinds and leaves the other at 0: cmAlignRight passes 0 and 2,
// cmAlignBottom passes 2 and 0.
constexpr TAlignCommand AlignCommands[] = {
    {cmAlignTop, 1, 0},  {cmAlignBottom, 2, 0}, {cmAlignVertCentre, 3, 0}, {cmAlignLeft, 0, 1},
    {cmAlignRight, 0, 2}, {cmAlignHorzCentre, 0, 3}, {cmDistributeX, 4, 0},   {cmDistributeY, 0, 4},
};

// Shared by the offset, grid step and page size prompts; the last two replace it with an inch text
// under rsWhitworth.
const QString MmPrompt = QStringLiteral("Enter the value as mm");

}  // namespace

void TVectrune::ExecuteCommand(int32_t Id, const TCommandParams& Params)
{
  // The values stay after the command, so a later call with only an Id reads them again. Data is
  // copied as a bare pointer: the QString it names must still exist whenever cmToolBlockFile runs.
  CommandParams = Params;
  ExecuteCommand(Id);
}

void TVectrune::ExecuteCommand(int32_t Id)
{
  // The three tables are searched before the switch and return on a match, so a case below for an
  // Id that is in a table would never run.
  for (const TToolCommand& t : ToolCommands) {
    if (t.Id == Id) {
      // SetTool also copies the class name to CurrentToolText, so choosing the select tool empties
      // that text.
      SetTool(t.Mode, QString::fromLatin1(t.ClassName), nullptr);
      return;
    }
  }
  for (const TZoomCommand& z : ZoomCommands) {
    if (z.Id == Id) {
      SetZoomScale(z.Scale);
      return;
    }
  }
  for (const TAlignCommand& a : AlignCommands) {
    if (a.Id == Id) {
      AlignSelection(a.Vert, a.Horz);
      return;
    }
  }

  const TCommandParams& p = CommandParams;
  // Being unsigned, it needs only an upper bound in the cases below. Where a case tests it against
  // the last enum value, a larger number leaves the setting unchanged instead of being cast to a
  // value outside the enum.
  const uint8_t small = p.SmallValue;
  switch (Id) {
  // --- Files ---------------------------------------------------------------
  case cmNew: NewDrawing(); break;
  case cmOpen: cOpenDrawing(); break;
  case cmSave: SaveDrawing(); break;
  case cmSaveAs: SaveDrawingAs(); break;
  case cmExit: ExitApplication(); break;
  case cmImport: ImportDrawing(); break;
  case cmPrint: PrintDrawing(1); break;
  case cmPrintPreview: PrintPreview(); break;
  case cmPrinterSetup: PrinterSetup(); break;
  case cmExport: ExportDrawing(); break;
  case cmCut: CutToClipboard(); break;
  case cmCopy: CopyToClipboard(); break;
  case cmPaste: PasteFromClipboard(ActiveLayer()); break;

  // --- Editing -------------------------------------------------------------
  case cmUndo: Undo(); break;
  case cmRedo: Redo(); break;
  case cmDelete: DeleteSelection(); break;
  case cmClearAll: ClearLayer(0, true); break;
  case cmGroup: GroupSelection(); break;
  case cmUngroup: UngroupSelection(); break;
  // ChangeOrder takes its direction as a number: 1 to the front, 0 to the back, 3 forward, 2
  // backward.
  case cmBringToFront: ChangeOrder(1); break;
  case cmSendToBack: ChangeOrder(0); break;
  case cmBringForward: ChangeOrder(3); break;
  case cmSendBackward: ChangeOrder(2); break;
  case cmInvertArcs: InvertSelectedArcs(); break;
  // These three commands act through SetArcStyle; cmArcStyle further down sets the default arc
  // style instead.
  case cmArcOpen: SetArcStyle(asOpen); break;
  case cmArcPie: SetArcStyle(asPie); break;
  case cmArcChord: SetArcStyle(asChord); break;
  case cmFlipHorizontal: FlipSelectedBitmaps(true); break;
  case cmFlipVertical: FlipSelectedBitmaps(false); break;
  case cmBitmapTransparent: SetBitmapTransparent(p.Flag); break;
  case cmBitmapClip:
    // One command number serves both directions: Flag on clips, Flag off releases. cmJoinLines
    // uses Flag in the same way.
    if (p.Flag)
      ClipBitmapByFigure();
    else
      ReleaseBitmapClips();
    break;
  case cmJoinLines:
    if (p.Flag)
      JoinSelectedLineEnds();
    else
      ClearSelectedJoins();
    break;
  case cmWeld: WeldSelection(); break;
  case cmStraighten: StraightenSelectedPolylines(); break;
  case cmCurve: CurveSelectedPolylines(); break;
  case cmPolylineClosed: SetDefaultPLineClosed(p.Flag); break;
  case cmInsertPicture: InsertPictureFile(ActiveLayer(), false, true); break;
  case cmMakeBlock: {
    QString folder;
    ReadSettingString(QStringLiteral("BlockDir"), folder);
    const QString file = AskBlockFileName(folder);
    // An empty name means no file was chosen, so nothing is saved.
    if (!file.isEmpty())
      SaveSelectionAsBlock(file);
    break;
  }
  // Passes 0 as the layer, whereas the typed SELECTALL word passes the active layer.
  case cmSelectAll: SelectLayerFigures(0); break;
  case cmDeselectAll: DeselectAll(0); break;
  case cmInvertSelection: InvertSelection(); break;
  case cmOffsetSelection: {
    // 3 mm is the value the prompt starts with; InputFloat writes the user's number back into the
    // same variable.
    double distance = 3;
    if (InputFloat(QStringLiteral("Offset Selection..."), MmPrompt, distance))
      OffsetSelection(distance);
    break;
  }
  case cmConvertToCurves: ConvertSelectionToCurves(); break;
  case cmBreakAtIntersections: BreakAtIntersections(); break;
  case cmToolBlockFile: {
    // The cast cannot be checked, so Data must point to a QString or be null; null gives an empty
    // name.
    const auto* name = static_cast<const QString*>(p.Data);
    // Mode 3 takes the block file's name in place of a class name, so CurrentToolText shows that
    // name while the tool is chosen.
    SetTool(3, name ? *name : QString(), nullptr);
    break;
  }

  case cmCommandLine: ExecuteCommandLine(p.Text); break;

  // --- Zoom ----------------------------------------------------------------
  case cmActualSize: ActualSize(); break;
  case cmFitToWindow: FitToWindow(); break;
  case cmZoomIn: ZoomIn(); break;
  case cmZoomOut: ZoomOut(); break;

  // --- Default attributes and text -----------------------------------------
  case cmFontBold: SetSelectionProperty(12, QString(), 0, 0, p.Flag); break;
  case cmFontItalic: SetSelectionProperty(13, QString(), 0, 0, p.Flag); break;
  case cmFontUnderline: SetSelectionProperty(14, QString(), 0, 0, p.Flag); break;
  case cmFontStrikeOut: SetSelectionProperty(15, QString(), 0, 0, p.Flag); break;
  case cmFontColor: SetSelectionProperty(10, QString(), p.IntValue, 0, false); break;
  case cmFontName: SetSelectionProperty(7, p.Text, 0, 0, false); break;
  case cmCharset:
    // SmallValue is a position in CharsetTable, not a charset number, so it must be below the
    // table's size before it is used as an index.
    if (small < std::size(CharsetTable))
      SetSelectionProperty(9, QString(), CharsetTable[small], CharsetTable[small], false);
    break;
  case cmPenColor: SetDefaultPenColor(p.IntValue); break;
  case cmBrushColor: SetDefaultBrushColor(p.IntValue); break;
  case cmPatternColor: SetDefaultPatternColor(p.IntValue); break;
  case cmPenStyle:
    if (small <= psInsideFrame)
      SetDefaultPenStyle(static_cast<TPenStyle>(small));
    break;
  case cmBrushStyle: SetDefaultBrushStyle(small); break;
  case cmRowStyle:
    if (small <= rsLeftCircle)
      SetDefaultRowStyle(static_cast<TRowStyle>(small));
    break;
  // The host sends a position counted from 0, so 0 gives width 1 and 4 gives width 5. The sum is
  // an int, so 255 gives 256 and does not wrap to 0.
  case cmPenWidth: SetDefaultPenWidth(small + 1); break;
  case cmArcStyle:
    if (small <= asChord)
      SetDefaultArcStyle(static_cast<TArcStyle>(small));
    break;
  case cmTextHeight: SetDefaultTextHeight(p.DblValue); break;

  // --- View settings -------------------------------------------------------
  case cmToggleGrids: SetGrids(!Grids()); break;
  case cmToggleRulers: SetRulerVisible(!RulerVisible()); break;
  case cmToggleGuides: SetGuidesVisible(!GuidesVisible()); break;
  case cmToggleSnapToGrids: SetSnapToGrids(!SnapToGrids()); break;
  case cmToggleSnapToGuides: SetSnapToGuides(!SnapToGuides()); break;
  case cmToggleSnapToNearPoint: SetSnapToNearPoint(!SnapToNearPoint()); break;
  case cmToggleCenterGuide: SetCenterGuide(!CenterGuide()); break;
  case cmGridColor: SetGridColor(p.IntValue); break;
  case cmGuideColor: SetGuideColor(p.IntValue); break;
  case cmBackGround: SetBackGround(p.IntValue); break;
  case cmPageColor: SetPageColor(p.IntValue); break;
  case cmGuideTrace:
    if (small <= gtCustom)
      SetGuideTrace(static_cast<TGuideTraces>(small));
    break;
  case cmRulerSystem:
    if (small <= rsWhitworth)
      SetRulerSystem(static_cast<TRulerSystem>(small));
    break;
  case cmPageLayout:
    if (small <= plCustom)
      SetPageLayout(static_cast<TPageLayout>(small));
    break;
  case cmPageOrient:
    if (small <= poPortrait)
      SetPageOrient(static_cast<TPageOrient>(small));
    break;
  case cmRulerMode:
    if (small <= rmWorld)
      SetRulerMode(static_cast<TRulerMode>(small));
    break;
  case cmGridType:
    if (small <= grtCross)
      SetGridType(static_cast<TGridType>(small));
    break;
  case cmGridStep: {
    // The step is kept in the ruler system's unit, so the typed number is not converted.
    double step = GridStep();
    const QString prompt =
        RulerSystem() == rsWhitworth ? QStringLiteral("Enter the value as 1/16 Inch") : MmPrompt;
    if (InputFloat(QStringLiteral("Grid Step..."), prompt, step))
      SetGridStep(step);
    break;
  }
  case cmMapScale: {
    double scale = static_cast<double>(MapScale());
    // The number is the X of 1/X: entering 50 asks for a scale of 1:50. The typed REALSCALE word
    // accepts whole numbers only, while this prompt reads a floating-point value.
    if (InputFloat(QStringLiteral("Map Scale..."), QStringLiteral("Enter the value as 1/X"), scale))
      SetMapScale(scale);
    break;
  }
  case cmPageWidth:
  case cmPageHeight: {
    const bool width = Id == cmPageWidth;
    const QString caption = width ? QStringLiteral("Page Width...") : QStringLiteral("Page Height...");
    const bool inches = RulerSystem() == rsWhitworth;
    // The page size is kept in millimetres, so inches are converted both ways. A width of 210 is
    // offered as about 8.27, and an entered 8.5 is stored as 215.9.
    const double factor = inches ? 25.4 : 1.0;
    double value = (width ? WorkWidth() : WorkHeight()) / factor;
    if (!InputFloat(caption, inches ? QStringLiteral("Enter the value as Inch") : MmPrompt, value))
      break;
    if (width)
      SetWorkWidth(value * factor);
    else
      SetWorkHeight(value * factor);
    break;
  }
  default: break;
  }
}
