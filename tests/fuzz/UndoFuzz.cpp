// The record of a modify undo step (class name first, as recorded) reloaded
// in place onto live figures of several kinds, undone and redone, with a
// paint after each step and a full paint (plain and selected) at the end.
#include "cad/control/TVectrune.h"
#include "cad/figures/TCircle.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TLine.h"
#include "cad/figures/TPolyline.h"
#include "cad/figures/TText.h"
#include "cad/foundation/TUndoAction.h"
#include "platform/Stream.h"
#include "project/OXException.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  Fuzz::SetUp();
  Fuzz::TScene scene;
  TVectrune* d = scene.D;
  TLayer* layer = d->GetLayer(0);
  std::vector<TFigure*> live;
  live.push_back(d->AddFigure(std::make_unique<TLine>(1, 2, 3, 40, 30, psSolid, clBlack, rsNone, layer, 1, d)));
  live.push_back(d->AddFigure(std::make_unique<TPolyline>(
      TDoublePointArr{{5, 5, 0}, {30, 8, 0}, {20, 40, 0}}, 1, psSolid, clBlack, bsClear, clNone, rsNone, true, layer,
      1, d)));
  live.push_back(d->AddFigure(std::make_unique<TText>(QStringLiteral("Abc"), 10, 10, 8, 0, QStringLiteral("Arial"), 1,
                                                      clBlack, layer, 1, d)));
  live.push_back(
      d->AddFigure(std::make_unique<TCircle>(1, 30, 20, 10, psSolid, clBlack, bsClear, clNone, layer, 1, d)));
  auto group = std::make_unique<TFigureGrp>(layer, d);
  group->AddFigure(std::make_unique<TLine>(1, 0, 0, 10, 10, psSolid, clBlack, rsNone, layer, 1, d));
  group->AddFigure(std::make_unique<TLine>(1, 10, 0, 0, 10, psSolid, clBlack, rsNone, layer, 1, d));
  live.push_back(d->AddFigure(std::move(group)));
  const QByteArray record = Fuzz::Bytes(Data, Size);
  for (TFigure* f : live) {
    auto action = std::make_unique<TUndoAction>(ukModify);
    action->Figures.push_back(f);
    action->Before.emplace_back(std::make_unique<TMemoryStream>(record));
    d->PushUndo(std::move(action));
    try {
      d->Undo();
      d->PaintNow();
      d->Redo();
    } catch (const EStreamError&) {
    } catch (const OXException&) {
    }
    d->PaintNow();  // a refused record must have left a figure that paints
  }
  Fuzz::Paint(*d);
  return 0;
}
