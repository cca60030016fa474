// Records read into live figures (undo, redo, group refills): all or nothing.
// Every cut of another valid record of the figure is either accepted whole or
// refused; a refused one leaves the figure's record byte for byte as it was,
// and the drawing still paints.

#include "TVRDrawingTestSupport.h"

#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TPolyline.h"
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

}  // namespace
