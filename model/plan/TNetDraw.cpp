// How a storey plan draws itself: its lists in order, the trace of a dragged
// grip, the selection's highlight, the unit and outline frames and the
// extras over a grayed plan.
//
// A failure inside a paint never leaves the paint: the failing list stops,
// the rest is drawn, and the failure's text is shown once after the paint.

#include <QCoreApplication>
#include <QTimer>
#include <cmath>

#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "model/devices/TInfoLabel.h"
#include "model/plan/IPlanProject.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetRegion.h"
#include "model/plan/TNetStruct.h"
#include "model/plan/TWallTools.h"
#include "platform/CanvasFrame.h"
#include "platform/FormatSettings.h"
#include "platform/Ui.h"

namespace {

/// The failure text of a list: "<List> Draw Hatası:(0):<Code>".
QString DrawFailureText(const char* List, int Code)
{
  // For "Path" and 4 this gives "Path Draw Hatası:(0):4"; the number tells which list failed.
  return QStringLiteral("%1 Draw Hatası:(0):%2").arg(QLatin1String(List)).arg(Code);
}

/// Runs one list's drawing; a failure keeps the first text of the paint.
template <typename F>
void DrawList(QString& Failure, const QString& Text, F&& Body)
{
  try {
    Body();
  } catch (const std::exception&) {
    // If walls and stairs both fail in one paint, only the text for the walls is kept.
    if (Failure.isEmpty())
      Failure = Text;
  }
}

/// A value rounded to 0.01 (halves to even) as the general number text.
QString Hundredths(double Value) { return FloatToStr(std::nearbyint(Value * 100) / 100); }

// A plan without a project has every option off.
bool Option(const TNet& Plan, TPlanOption O) { return Plan.Proje && Plan.Proje->PlanOption(O); }

} // namespace

TColor TNet::DrawColor(bool AGrayed) const
{
  if (AGrayed)
    return clSilver;
  return ResolvedPenColor();
}

// Mode 1 paints the full plan; any other mode draws only the trace of walls and structs. Each list
// runs in its own DrawList, so a failure in one leaves the others to draw. AGrayed is kept in
// Grayed, which DrawExtras reads afterwards.
void TNet::Draw(TVRDrawEngine& AEngine, bool AGrayed)
{
  Grayed = AGrayed ? 1 : 0;
  QString failure;
  TVRDrawEngine* engine = GetEngine();
  if (Mode == 1 && RegionsOutdated) {
    // The flag is cleared before the work, so a rebuild that fails is not tried again on every
    // paint.
    RegionsOutdated = 0;
    if (engine)
      DrawList(failure, QStringLiteral("Region Update Hatası:2"), [&] {
        BuildWallsRegion(engine);
        UpdateRegionShapes(engine, false);
      });
  }
  // In XOR mode drawing the same trace a second time restores what was under it, so a dragged
  // shape can be erased without a full repaint.
  AEngine.SetPenMode(Mode == 1 ? pmCopy : pmXor);
  // The fill goes down first so that the structs, walls and labels drawn later stay visible on it.
  if (Mode == 1 && !AGrayed && FillWalls && WallsRegion)
    AEngine.FillRegion(*WallsRegion, RGBToColor(240, 240, 240), bsSolid);
  const TColor c = DrawColor(AGrayed);

  if (Mode == 1) {
    DrawList(failure, DrawFailureText("Struct", 3), [&] {
      for (const auto& s : Structs)
        s->Draw(AEngine, AGrayed);
    });
    DrawList(failure, DrawFailureText("Path", 4), [&] {
      for (size_t i = 0; i < Paths.size(); ++i) {
        // Brings each wall's Index in line with its place in Paths, which insertions and deletions
        // may have shifted.
        Paths[i]->Index = static_cast<int32_t>(i);
        Paths[i]->Draw(AEngine, c);
      }
    });
    if (ShowRoomLabels)
      DrawList(failure, DrawFailureText("RegName", 5), [&] {
        const bool withFigures = Option(*this, poShowAreaVolume);
        for (const auto& r : Rooms) {
          if (HideUndefinedLabels && r->Kind == rkUndefined)
            continue;
          const double h = r->LabelTextHeight;
          TDoublePoint p = OffsetPoint(r->LabelPoint, r->LabelOffsetX, r->LabelOffsetY);
          const QString caption = r->GetCaption();
          AEngine.DrawCenteredText(p, c, caption, QStringLiteral("Tahoma"), h);
          if (withFigures) {
            // Each line moves by the text height plus 1: with height 8 the area sits 9 and the
            // volume 18 from the caption along Y, both in size 7.5.
            TDoublePoint q = ShiftY(p, h + 1);
            AEngine.DrawCenteredText(q, c, Hundredths(r->GetArea()) + QStringLiteral("m²"), QStringLiteral("Tahoma"),
                                     h - 0.5);
            q = ShiftY(q, h + 1);
            AEngine.DrawCenteredText(q, c, Hundredths(r->GetVolume(false, nullptr)) + QStringLiteral("m³"),
                                     QStringLiteral("Tahoma"), h - 0.5);
          }
          TFont font;
          font.Name = QStringLiteral("Tahoma");
          double w = 0, th = 0;
          AEngine.MeasureText(w, th, caption, font, h, 0, 0);
          // The box is centred on the caption and leaves out the area and volume lines. A caption
          // 40 wide and 8 high at (100, 50) gives 80 to 120 by 46 to 54. Rooms skipped above keep
          // their former box.
          r->LabelBox = TDoubleRect{p.X - w / 2, p.Y - th / 2, p.X + w / 2, p.Y + th / 2};
        }
      });
    DrawList(failure, DrawFailureText("Stairs", 6), [&] {
      for (const auto& s : Stairs) {
        s->PenStyle = StairsStyle ? psDot : psSolid;
        s->Draw(AEngine, AGrayed);
      }
    });
  } else {
    DrawList(failure, DrawFailureText("Trace", 7), [&] {
      for (const auto& w : Paths)
        w->DrawTrace(AEngine);
      for (const auto& s : Structs)
        s->DrawHighlighted(AEngine);
    });
  }
  if (RoomRect && !HideUndefinedLabels && !AGrayed)
    RoomRect->Draw(AEngine);

  // A paint without failure forgets the last shown text, so the same fault is announced again if
  // it returns later.
  if (failure.isEmpty()) {
    DrawFailure.clear();
    ShownDrawFailure.clear();
  } else if (failure != ShownDrawFailure) {
    // Shown after the paint, once for a fault that the next paints repeat.
    ShownDrawFailure = failure;
    DrawFailure = failure;
    // The zero timer lets the paint finish before the message box opens, as a box opened inside a
    // paint would start its own event loop there. The text is captured by value because the local
    // is gone by then. Without an application object the text is only kept in DrawFailure.
    if (QCoreApplication::instance())
      QTimer::singleShot(0, QCoreApplication::instance(), [failure] {
        TUi::Current().MessageBox(failure, QStringLiteral("Hata"), ubOK, icError);
      });
  }
}

void TNet::DrawInDetail(TVRDrawEngine& AEngine, bool Skip)
{
  if (Skip)
    return;
  // Set only while Draw runs, so code called from it can tell a detail drawing from a normal one.
  DetailDrawn = 1;
  Draw(AEngine, false);
  DetailDrawn = 0;
}

void TNet::DrawHandles(TVRDrawEngine& AEngine, bool AGrayed)
{
  TFigure::DrawHandles(AEngine, AGrayed);
  // For rooms, walls and structs SelIndex counts from 1 and 0 means none, hence the - 1 at each
  // access; info labels count from 0.
  if (Selected() && !InDetail) {
    switch (SelKind) {
    case skRoom:
      // An index left beyond the end, as after rooms were removed, is reset here and nothing is
      // highlighted in this paint.
      if (SelIndex > static_cast<int32_t>(Rooms.size()))
        SelIndex = 0;
      else if (SelIndex >= 1)
        Rooms[SelIndex - 1]->DrawHighlight(AEngine, AGrayed);
      break;
    case skWall:
      if (SelIndex >= 1 && SelIndex <= static_cast<int32_t>(Paths.size()))
        Paths[SelIndex - 1]->DrawHighlight(AEngine, AGrayed);
      break;
    case skStruct:
      if (SelIndex >= 1 && SelIndex <= static_cast<int32_t>(Structs.size()))
        Structs[SelIndex - 1]->FillRegion(AEngine, AGrayed);
      break;
    case skInfoLabel:
      if (SelIndex >= 0 && SelIndex < static_cast<int32_t>(InfoLabels.size()) && InfoLabels[SelIndex]->Region)
        AEngine.FillRegion(*InfoLabels[SelIndex]->Region, clRed, bsFDiagonal);
      break;
    default: break;
    }
  }
  // The frames are drawn straight on the canvas, so an engine without one ends here, after the
  // highlight.
  TCanvas* canvas = AEngine.GetCanvas();
  if (!canvas)
    return;
  if (Option(*this, poFrameUnits))
    for (const auto& u : Units)
      if (u->DisplayRegion) {
        // The unit in HitUnit stands out with a red frame 3 wide; the others get a blue one 2
        // wide.
        const bool current = u.get() == HitUnit;
        FrameRegion(*canvas, *u->DisplayRegion, current ? RGBToColor(255, 0, 0) : RGBToColor(0, 0, 200), current ? 3 : 2);
      }
  // One option governs both outline lists; the second is framed later, so its red covers the green
  // where they coincide.
  if (Option(*this, poFrameOutlines)) {
    for (const auto& o : Outlines)
      if (o->DisplayRegion)
        FrameRegion(*canvas, *o->DisplayRegion, clGreen, 2);
    for (const auto& o : Outlines2)
      if (o->DisplayRegion)
        FrameRegion(*canvas, *o->DisplayRegion, clRed, 2);
  }
}

void TNet::DrawExtras(TVRDrawEngine& AEngine)
{
  // Uses the state left by the last Draw, so that call has to come first; a plan drawn in its own
  // colours gets no extras.
  if (!Grayed)
    return;
  for (const auto& w : Paths)
    w->DrawUnitBoundaryMark(AEngine);
  for (const TDoublePoint& p : SnapPoints)
    AEngine.DrawMarker(1, clGray, p.X, p.Y, 0, 2, false);
}

void TNet::DrawExtrasInDetail(TVRDrawEngine& AEngine)
{
  TFigure::DrawExtrasInDetail(AEngine);
}

void TNetRegion::DrawHighlight(TVRDrawEngine& Engine, bool Secondary)
{
  // A room without a display region shows no highlight. Hatching instead of a solid fill keeps the
  // plan beneath readable.
  if (DisplayRegion)
    Engine.FillRegion(*DisplayRegion, Secondary ? clSilver : clRed, bsFDiagonal);
}
