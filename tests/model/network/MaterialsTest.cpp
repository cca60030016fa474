// Material rows of the network: pipe metres per size, the junction fittings
// in walk order, and the meter summary.

#include <gtest/gtest.h>

#include <QStringList>

#include "platform/FormatSettings.h"
#include "tests/model/network/CalcFixture.h"

namespace {

struct MaterialsTest : CalcTest {
  MaterialsTest() { FormatSettings::ResetToDefaults(); }
  QStringList Rows()
  {
    QStringList rows;
    Net->AddMaterials(rows);
    return rows;
  }
  /// The rows after the pipe rows.
  QStringList FittingRows()
  {
    QStringList rows = Rows();
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [](const QString& R) { return R.startsWith(QStringLiteral("Doğalgaz Borusu")); }),
               rows.end());
    return rows;
  }
};

TEST_F(MaterialsTest, PipeMetresPerSizeRoundedPerSegment)
{
  // 2125 mm and 1375 mm of DN25 are 2.12 + 1.38 m; 1 m of DN40; the
  // quantity takes "." whatever the decimal separator.
  TPipePath* a = To(Root, 0.1, 0);
  TPipePath* b = To(a->Knot2, 0.2, 0);
  TPipePath* c = To(b->Knot2, 0.3, 0);
  a->UserLength = 2125;
  b->UserLength = 1375;
  c->UserLength = 1000;
  c->DiameterIndex = 4;
  EXPECT_EQ(Rows().mid(0, 2), (QStringList{"Doğalgaz Borusu,DN25,3.5", "Doğalgaz Borusu,DN40,1"}));
  Net->CalcEnabled = false;
  EXPECT_TRUE(Rows().isEmpty());
}

TEST_F(MaterialsTest, JunctionRowsInWalkOrder)
{
  // Root -> a (DN32) -> straight on b (DN25): a reduction, no elbow;
  // b turns into c (DN25): an elbow; c ends in a tee of d (DN20) and e
  // (DN15); d ends in a cross; e ends in four continuations (no row).
  TPipePath* a = To(Root, 1, 0);
  a->DiameterIndex = 3;
  TPipePath* b = To(a->Knot2, 2, 0);
  TPipePath* c = To(b->Knot2, 2, 1);
  TPipePath* d = To(c->Knot2, 2, 2);
  TPipePath* e = To(c->Knot2, 3, 1);
  d->DiameterIndex = 1;
  e->DiameterIndex = 0;
  for (double x : {1.0, 3.0})
    To(d->Knot2, x, 2);
  To(d->Knot2, 2, 3);
  for (double y : {0.0, 2.0})
    To(e->Knot2, 3, y);
  To(e->Knot2, 4, 1);
  To(e->Knot2, 3, 1, 60);
  Net->Recalculate(false, false);
  EXPECT_EQ(FittingRows(), (QStringList{
                               "REDÜKSİYON,DN32 X DN25,1",
                               "DİRSEK,DN25,1",
                               "TE,DN25 X DN20 X DN15,1",
                               "HAÇ,DN20 X DN25 X DN25 X DN25,1",
                           }));
}

TEST_F(MaterialsTest, OnlyTheRootAndTheLiveLineStartsAreWalked)
{
  // A start knot off the root's tree: its pipe counts, its elbow only when
  // it is a live-line start.
  To(Root, 1, 0);
  TPipeKnot* start = Knot(10, 0, 50);
  TPipePath* s = To(start, 11, 0);
  To(s->Knot2, 11, 1);
  Project.Addition = true;
  Net->RiserStarts.push_back(start);
  Net->Recalculate(false, false);
  EXPECT_EQ(FittingRows(), QStringList{});
  EXPECT_EQ(Rows().first(), QStringLiteral("Doğalgaz Borusu,DN25,10.38"));
  Net->RiserStarts.clear();
  Project.LiveLine = true;
  Net->LiveLineStarts.push_back(start);
  Net->Recalculate(false, false);
  EXPECT_EQ(FittingRows(), QStringList{"DİRSEK,DN25,1"});
}

TEST_F(MaterialsTest, MeterSummaryInSizeOrder)
{
  TPipePath* s = To(Root, 1, 0);
  for (uint8_t size : {1, 0, 0})
    Meter(To(s->Knot2, 2, size))->SizeIndex = size;
  QStringList rows;
  Net->GetCounterSizeCounts(rows);
  EXPECT_EQ(rows, (QStringList{"G4x2", "G6x1"}));
}

} // namespace
