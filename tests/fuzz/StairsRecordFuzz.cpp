// A stairs or slab record (the figure record of a straight flight, round
// stairs or a landing slab) read through the figure factory. What was read
// is drawn in the drawing (plain and selected, with grips), turned into 3-D
// faces, normalised and written; the written record must read back and
// write the same bytes again.
#include "cad/control/TVectrune.h"
#include "cad/foundation/TFaceRecord.h"
#include "model/plan/PlanUnit.h"
#include "model/plan/TStairs.h"
#include "platform/Stream.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
QByteArray RecordOf(TFigure& F)
{
  TMemoryStream s;
  F.SaveToStream(s);
  return s.Bytes();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  Fuzz::SetUp();
  static const bool registered = [] {
    InitPlanUnit();
    return true;
  }();
  (void)registered;
  Fuzz::TScene scene;
  TMemoryStream s(Fuzz::Bytes(Data, Size));
  std::unique_ptr<TFigure> f;
  try {
    f = TFigure::CreateFromStream(s, nullptr, scene.D, 1);
  } catch (const EStreamError&) {
    return 0;
  }
  if (!f || !(dynamic_cast<TRectStairs*>(f.get()) || dynamic_cast<TFloor*>(f.get())))
    return 0;
  TFigure* fig = scene.D->AddFigure(std::move(f));
  Fuzz::Paint(*scene.D);
  fig->HitTest(5, 5);
  TFaceList faces;
  fig->CollectFaces(faces);
  if (auto* stairs = dynamic_cast<TRectStairs*>(fig))
    stairs->Normalize();
  const QByteArray first = RecordOf(*fig);
  TMemoryStream again(first);
  std::unique_ptr<TFigure> back = TFigure::CreateFromStream(again, nullptr, scene.D, 1);
  if (!back || RecordOf(*back) != first)
    __builtin_trap();
  return 0;
}
