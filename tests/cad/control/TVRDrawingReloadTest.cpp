// Records read into live figures (undo, redo, group refills): all or nothing.
// Every cut of another valid record of the figure is either accepted whole or
// refused; a refused one leaves the figure's record byte for byte as it was,
// and the drawing still paints.

#include "TVRDrawingTestSupport.h"

#include <functional>
#include <limits>

#include "cad/figures/TBlock.h"
#include "cad/figures/TCircle.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TPolyline.h"
#include "cad/figures/TText.h"
#include "cad/foundation/TUndoAction.h"
#include "cad/foundation/VRRecords.h"
#include "tests/cad/figures/RecordBytes.h"

namespace {

class TVRDrawingReloadTest : public TDrawingTest {
protected:
  /// Reads Record (class name first) into F in place as undo does (a group
  /// refills its own members); false when refused.
  static bool Reload(TFigure* F, const QByteArray& Record)
  {
    TMemoryStream s(Record);
    QString className;
    ReadStringZ(s, className);
    auto* group = dynamic_cast<TFigureGrp*>(F);
    if (group)
      group->SetReloadMembers(true);
    bool accepted = true;
    try {
      F->LoadFromStream(s);
    } catch (const EStreamError&) {
      accepted = false;
    }
    if (group)
      group->SetReloadMembers(false);
    return accepted;
  }
};

TEST_F(TVRDrawingReloadTest, ARefusedRecordLeavesTheFigureAsItWas)
{
  std::vector<TFigure*> live;
  live.push_back(AddTestLine(0, 0, 10, 5));
  live.push_back(D->AddFigure(std::make_unique<TPolyline>(TDoublePointArr{{0, 0, 0}, {8, 2, 0}, {4, 9, 0}}, 1, psSolid,
                                                          clBlack, bsClear, clNone, rsNone, true, D->GetLayer(0), 1,
                                                          D.get())));
  auto group = std::make_unique<TFigureGrp>(D->GetLayer(0), D.get());
  group->AddFigure(std::make_unique<TLine>(1, 0, 0, 10, 10, psSolid, clBlack, rsNone, D->GetLayer(0), 1, D.get()));
  group->AddFigure(std::make_unique<TLine>(1, 10, 0, 0, 10, psSolid, clBlack, rsNone, D->GetLayer(0), 1, D.get()));
  live.push_back(D->AddFigure(std::move(group)));

  for (TFigure* f : live) {
    SCOPED_TRACE(f->ClassName().toStdString());
    ASSERT_TRUE(Reload(f, RecordBytes(f)));  // a new group writes its outline once it has read one
    const QByteArray before = RecordBytes(f);
    std::unique_ptr<TFigure> other = f->Clone();
    other->Move(3, 4);
    const QByteArray moved = RecordBytes(other.get());
    int refused = 0;
    for (qsizetype k = 1; k < moved.size(); ++k) {
      if (Reload(f, moved.left(k))) {
        ASSERT_TRUE(Reload(f, before));  // accepted: back for the next cut
        ASSERT_EQ(RecordBytes(f), before);
      } else {
        ++refused;
        ASSERT_EQ(RecordBytes(f), before) << "cut at " << k;
      }
    }
    EXPECT_GT(refused, 0);
    ASSERT_TRUE(Reload(f, moved));
    EXPECT_EQ(RecordBytes(f), moved);
  }
  D->PaintNow();
}

// A modify step whose record claims far more points than it holds: undo
// refuses it, the figure keeps its points, and painting costs nothing extra.
TEST_F(TVRDrawingReloadTest, UndoOfARecordClaimingMorePointsIsRefused)
{
  TLine* line = AddTestLine(0, 0, 10, 5);
  const QByteArray before = RecordBytes(line);
  const QByteArray damaged = Bytes{}.Z("TLine").Z("Line1").I32(24, 1835139076).I32(25, 1).B;
  auto action = std::make_unique<TUndoAction>(ukModify);
  action->Figures.push_back(line);
  action->Before.emplace_back(std::make_unique<TMemoryStream>(damaged));
  D->PushUndo(std::move(action));
  EXPECT_THROW(D->Undo(), EStreamError);
  EXPECT_EQ(RecordBytes(line), before);
  D->PaintNow();
}

// A record holding a coordinate, angle, size or scale that is no number or
// infinite (the writers store only finite values) is damaged: the factory
// (file, block, paste) refuses it, and so does undo, which leaves the figure
// byte for byte as it was. Nested members are read the same way.
TEST_F(TVRDrawingReloadTest, RecordsHoldingNonFiniteValuesAreRefused)
{
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  TLayer* layer = D->GetLayer(0);
  TVRDrawing* d = D.get();
  const auto line = [&] { return std::make_unique<TLine>(1, 0, 0, 10, 5, psSolid, clBlack, rsNone, layer, 1, d); };
  const auto circle = [&] {
    return std::make_unique<TCircle>(1, 30, 20, 10, psSolid, clBlack, bsClear, clNone, layer, 1, d);
  };
  const auto text = [&] {
    return std::make_unique<TText>(QStringLiteral("Abc"), 10, 10, 8, 0, QStringLiteral("Arial"), 1, clBlack, layer,
                                   1, d);
  };
  const auto curve = [&] {
    auto p = std::make_unique<TPolyline>(TDoublePointArr{{0, 0, 0}, {8, 2, 0}, {4, 9, 0}}, 1, psSolid, clBlack,
                                         bsClear, clNone, rsNone, false, layer, 1, d);
    p->Segment(1)->Kind = skCurve;
    p->Segment(1)->Control1 = DoublePoint(2, 3);
    p->Segment(1)->Control2 = DoublePoint(5, 1);
    return p;
  };
  const auto block = [&] {
    auto b = std::make_unique<TBlock>(layer, d);
    b->AddFigure(line());
    return b;
  };
  struct Case {
    const char* What;
    std::function<std::unique_ptr<TFigure>()> Make;
    std::function<void(TFigure&)> Spoil;
  };
  const Case cases[] = {
      {"point x NaN", line, [&](TFigure& f) { f.SetPoint(1, DoublePoint(nan, 0)); }},
      {"point y -inf", line, [&](TFigure& f) { f.SetPoint(2, DoublePoint(4, -inf)); }},
      {"angle", line, [&](TFigure& f) { f.Angle = inf; }},
      {"shape angle", line, [&](TFigure& f) { f.ShapeAngle = nan; }},
      {"hatch spacing", line, [&](TFigure& f) { f.SetHatchSpacing(inf); }},
      {"arrow head width", line, [&](TFigure& f) { static_cast<TLine&>(f).RowHeadWidth = nan; }},
      {"circle radius", circle, [&](TFigure& f) { f.Radius = inf; }},
      {"text height", text, [&](TFigure& f) { static_cast<TText&>(f).TextHeight = inf; }},
      {"text spacing", text, [&](TFigure& f) { static_cast<TText&>(f).CharSpacing = -nan; }},
      {"curve control", curve, [&](TFigure& f) { static_cast<TPolyline&>(f).Segment(1)->Control1.X = inf; }},
      {"block scale", block, [&](TFigure& f) { static_cast<TBlock&>(f).MapScale = nan; }},
      {"block member point", block,
       [&](TFigure& f) { static_cast<TBlock&>(f).GetMember(0)->SetPoint(1, DoublePoint(nan, nan)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::unique_ptr<TFigure> spoilt = c.Make();
    c.Spoil(*spoilt);
    const QByteArray record = RecordBytes(spoilt.get());
    {
      TMemoryStream s(record);
      EXPECT_THROW(TFigure::CreateFromStream(s, layer, d, 1), EStreamError);
    }
    TFigure* live = D->AddFigure(c.Make());
    const QByteArray before = RecordBytes(live);
    EXPECT_FALSE(Reload(live, record));
    EXPECT_EQ(RecordBytes(live), before);
  }
  // Two finite values of an old text record whose product is not.
  std::unique_ptr<TFigure> big = text();
  static_cast<TText&>(*big).TextHeight = 1e300;
  {
    TMemoryStream s(RecordBytes(big.get()) + Bytes{}.D(220, 1e300).B);
    EXPECT_THROW(TFigure::CreateFromStream(s, layer, d, 1), EStreamError);
  }
  D->PaintNow();
}

}  // namespace
