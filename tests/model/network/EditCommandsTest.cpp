// Moving, joining and deleting on the network, and the commands of its
// context menu: refusals leave the network as it was, deletions leave no
// link to what they freed, every command is one undo step.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <QAction>
#include <QMenu>

#include "model/devices/TInfoLabel.h"
#include "model/network/InsertCommands.h"
#include "platform/Ui.h"
#include "project/BeforeChangeHook.h"
#include "project/OXException.h"
#include "tests/model/network/CalcFixture.h"

namespace {

// Counts in Hooks how often the before-change hook fires; a command that must be one undo step is
// checked by this count being 1. The Select helpers write the network's selection fields directly,
// so no test needs a simulated click.
struct EditTest : CalcTest {
  int Hooks = 0;
  EditTest()
  {
    // The hook is shared state outside the fixture, so whatever an earlier test installed is
    // dropped before this one is set.
    BeforeChangeHook::Reset();
    BeforeChangeHook::Set([this] { ++Hooks; });
  }
  // The installed lambda holds this; it has to be removed before the fixture dies, or a later
  // change would count into a destroyed object.
  ~EditTest() override { BeforeChangeHook::Reset(); }
  // Stores an index, not the pointer. Once segments are added or deleted the index may mean
  // another one, so tests select again before each command that depends on it.
  void Select(TPipePath* S)
  {
    Net->SelectionKind = pskPath;
    Net->SelectionIndex = Net->IndexOfPath(S);
  }
  void SelectPart(TPipePart* P)
  {
    Net->SelectionKind = pskPart;
    Net->SelectionIndex = Net->IndexOfPart(P);
  }
  /// Every link of every part, segment and list points into the network.
  void ExpectNoStaleLinks()
  {
    // An empty link passes, since a knot, segment or part may be unconnected; a link that is set
    // must be found in the network's own list. The lookup goes by address.
    auto knotOk = [&](const TPipeKnot* K) { return !K || Net->IndexOfKnot(K) >= 0; };
    auto pathOk = [&](const TPipePath* S) { return !S || Net->IndexOfPath(S) >= 0; };
    auto partOk = [&](const TPipePart* P) { return !P || Net->IndexOfPart(P) >= 0; };
    EXPECT_TRUE(knotOk(Net->ActiveKnot));
    EXPECT_TRUE(knotOk(Net->RootKnot));
    // This list holds plain knot pointers beside the owning Knots list, so a deletion or join has
    // to update it separately.
    for (const TPipeKnot* k : Net->LiveLineStarts)
      EXPECT_TRUE(knotOk(k));
    for (const auto& s : Net->Paths) {
      EXPECT_TRUE(knotOk(s->Knot1) && knotOk(s->Knot2));
      for (const TPipePath* d : s->Downstream)
        EXPECT_TRUE(pathOk(d));
      EXPECT_TRUE(partOk(s->EndDevice) && partOk(s->EndFitting) && partOk(s->LineLabel));
    }
    for (const auto& p : Net->Parts) {
      EXPECT_TRUE(pathOk(p->Path)) << p->ClassName().toStdString();
      EXPECT_TRUE(knotOk(p->StartKnot) && knotOk(p->EndKnot)) << p->ClassName().toStdString();
      EXPECT_TRUE(knotOk(p->OutKnot()));
    }
    // Captions are checked only for being set, not for membership in another list.
    for (const TInfoLabel* c : Net->Captions)
      EXPECT_NE(c, nullptr);
  }
};

// ---------------------------------------------------------------------------
// Deleting
// ---------------------------------------------------------------------------

TEST_F(EditTest, DeletingTheOnlySegmentBehindTheServiceBoxSelectsTheBox)
{
  // Replaces the fixture's plain root by one that carries a service box, which is what the
  // selection falls back to after the deletion.
  Reset();
  Net->StartAtServiceBox(0, 0, 0);
  // The box's root need not lie at the fixture's default height, so its own Z is passed to keep
  // the segment level.
  TPipePath* s = To(Net->RootKnot, 10, 0, Net->RootKnot->Z);
  Net->Recalculate(false, false);
  Select(s);
  // Commands are numbered from this base, so 100 + 0 is the menu's delete entry. Setting it by
  // hand replaces building the menu first.
  Net->MenuTagBase = 100;
  Net->RunContextMenuItem(100 + 0);
  EXPECT_TRUE(Net->Paths.empty());
  EXPECT_EQ(Net->Knots.size(), 1u) << "the freed end knot leaves the list";
  EXPECT_EQ(Net->SelectionKind, pskPart);
  EXPECT_EQ(Net->GetSelectedPart(), Net->ServiceBoxPart);
  EXPECT_EQ(Net->ActiveKnot, Net->RootKnot);
  EXPECT_EQ(Hooks, 1);
  ExpectNoStaleLinks();
}

TEST_F(EditTest, DeletingARiserPullsTheFollowingRunDownToItsFoot)
{
  // Heights are 50 up to the riser's foot and 80 from its top on; removing the riser must take
  // those 30 away from everything behind it.
  TPipePath* s1 = To(Root, 10, 0);
  TPipePath* riser = To(s1->Knot2, 10, 0, 80);
  TPipePath* run = To(riser->Knot2, 20, 0, 80);
  TPipePath* next = To(run->Knot2, 30, 0, 80);
  Vane(next, 1);
  Net->Recalculate(false, false);
  const size_t knots = Net->Knots.size();

  // The result is the segment before the deleted one; a refused deletion gives nullptr instead, as
  // the next test checks.
  EXPECT_EQ(Net->DeletePath(Net->IndexOfPath(riser)), s1);
  ASSERT_EQ(Net->Paths.size(), 3u);
  EXPECT_EQ(run->GetStartKnot(), s1->Knot2) << "the run starts at the riser's foot";
  EXPECT_DOUBLE_EQ(run->GetEndKnot()->Z, 50);
  EXPECT_DOUBLE_EQ(next->GetEndKnot()->Z, 50) << "everything after it comes down too";
  // Only the riser's top knot goes: the run now starts at the foot knot, which s1 still uses.
  EXPECT_EQ(Net->Knots.size(), knots - 1);
  ExpectNoStaleLinks();
}

TEST_F(EditTest, RefusedDeletionsLeaveTheNetworkUnchanged)
{
  struct TCase {
    const char* Name;
    int Setup; // 0 protected, 1 meter at the end, 2 two more segments at the end
  };
  for (const TCase c : {TCase{"protected", 0}, TCase{"meter at the end", 1}, TCase{"three-way knot", 2}}) {
    SCOPED_TRACE(c.Name);
    Reset();
    TPipePath* s1 = To(Root, 10, 0);
    TPipePath* q = To(s1->Knot2, 20, 0);
    if (c.Setup == 0)
      q->Protected = true;
    if (c.Setup == 1)
      Meter(q);
    // Together with q itself the two added segments make three at q's end, so there is no single
    // following run to attach to the knot before.
    if (c.Setup == 2) {
      To(q->Knot2, 30, 0);
      To(q->Knot2, 20, 10);
    }
    Net->Recalculate(false, false);
    // Taken after the recalculation, so that anything it adds is not mistaken for an effect of the
    // refused deletion.
    const size_t paths = Net->Paths.size(), knots = Net->Knots.size(), parts = Net->Parts.size();
    EXPECT_EQ(Net->DeletePath(Net->IndexOfPath(q)), nullptr);
    EXPECT_EQ(Net->Paths.size(), paths);
    EXPECT_EQ(Net->Knots.size(), knots);
    EXPECT_EQ(Net->Parts.size(), parts);
  }
}

TEST_F(EditTest, DeletingAMeterJoinsTheLineBehindItToItsInputKnot)
{
  TPipePath* s1 = To(Root, 10, 0);
  TCounter* meter = Meter(s1);
  // Starts at the meter's output knot, which disappears with the meter; without the re-linking
  // this segment would keep a link to a knot that is gone.
  TPipePath* behind = To(meter->OutputKnot, 10, 20);
  Vane(behind, 1);
  Net->Recalculate(false, false);
  SelectPart(meter);
  Net->DeleteSelection();
  // From here on the pointer is only a key for the lookup and must not be followed.
  EXPECT_EQ(Net->IndexOfPart(meter), -1);
  EXPECT_EQ(behind->GetStartKnot(), s1->Knot2);
  EXPECT_EQ(Net->GetSelectedPath(), s1);
  // The selection and the active knot both fall back to the segment that ended at the meter, so
  // drawing can go on from there.
  EXPECT_EQ(Net->ActiveKnot, s1->Knot2);
  ExpectNoStaleLinks();

  // A line label is never deleted.
  ASSERT_NE(s1->LineLabel, nullptr);
  TPipePart* label = s1->LineLabel;
  const size_t parts = Net->Parts.size();
  SelectPart(label);
  Net->DeleteSelection();
  EXPECT_EQ(Net->Parts.size(), parts);
  EXPECT_GE(Net->IndexOfPart(label), 0);
}

TEST_F(EditTest, DeleteAfterSegmentKeepsTheSegmentAndItsValve)
{
  TPipePath* s1 = To(Root, 10, 0);
  TPipePath* s2 = To(s1->Knot2, 20, 0);
  TVane* valve = Vane(s2, 1);
  TPipePath* s3 = To(s2->Knot2, 30, 0);
  TPipePath* s4 = To(s3->Knot2, 30, 10);
  Appliance<TKombi>(s4, 20000);
  TPipePath* s5 = To(s3->Knot2, 30, -10);
  Appliance<TKombi>(s5, 20000);
  Net->Recalculate(false, false);
  Select(s2);
  // Zeroed directly before the command, so that only the command's own hook call is counted.
  Hooks = 0;
  Net->MenuTagBase = 100;
  // Command 80 deletes what follows the selected segment: s3 and both its branches go, with their
  // two appliances, leaving s1 and s2.
  Net->RunContextMenuItem(100 + 80);
  EXPECT_EQ(Hooks, 1);
  ASSERT_EQ(Net->Paths.size(), 2u);
  // The valve sits on the very knot where the deletion begins, so it must be told apart from the
  // parts further down.
  EXPECT_GE(Net->IndexOfPart(valve), 0);
  for (const auto& p : Net->Parts)
    EXPECT_FALSE(p->IsAppliance());
  EXPECT_EQ(Net->Knots.size(), 3u) << "root, s1's and s2's end";
  ExpectNoStaleLinks();
}

TEST_F(EditTest, UnusedKnotsGoButMeterOutputsAndTheRootWithABoxStay)
{
  Reset();
  Net->StartAtServiceBox(0, 0, 0);
  TPipePath* s1 = To(Net->RootKnot, 10, 0, Net->RootKnot->Z);
  Meter(s1);
  TPipeKnot* loose = Knot(50, 50);
  // The active knot is deliberately one that will be removed, so the cleanup also has to move
  // ActiveKnot back to the root.
  Net->SetActiveKnot(loose);
  Net->Paths.clear();  // the meter's segment gone behind the network's back
  Net->Parts.erase(Net->Parts.begin() + 1);
  Net->RemoveUnusedKnots();
  EXPECT_EQ(Net->Knots.size(), 1u);
  // With no segments left the root is as unattached as the knots that went; it stays as the place
  // of the service box.
  EXPECT_EQ(Net->Knots.front().get(), Net->RootKnot);
  EXPECT_EQ(Net->ActiveKnot, Net->RootKnot);
}

// ---------------------------------------------------------------------------
// Joining, shifting, setting aside
// ---------------------------------------------------------------------------

TEST_F(EditTest, JoinEndsRefusesWithItsMessages)
{
  TPipePath* s1 = To(Root, 10, 0);
  TPipePath* s2 = To(s1->Knot2, 20, 0);
  TPipeKnot* entry = Knot(20, 5, 50);
  TPipeKnot* high = Knot(20, 5, 60);
  // A knot counts as a live line entry through its mark and its place in LiveLineStarts; both are
  // set here, and a successful join has to clear both.
  entry->StartMark = high->StartMark = 1;
  Net->LiveLineStarts = {entry, high};
  // Has the same height as s2's end and lacks only the mark, so the first refusal can come from
  // nothing else.
  TPipeKnot* plain = Knot(25, 5, 50);
  Net->Recalculate(false, false);
  struct TCase {
    TPipeKnot* End;
    TPipeKnot* Entry;
    const char* Message;
  };
  // Each pair breaks one rule: plain has no start mark, s1's end is continued by s2, and high lies
  // at 60 against 50.
  for (const TCase& c : {TCase{s2->Knot2, plain, "Birleştirilen uç canlı hat başlangıcı olmalıdır"},
                         TCase{s1->Knot2, entry, "Sadece hat sonlarını birleştirilebilirsiniz"},
                         TCase{s2->Knot2, high, "Farklı kotlardaki hat uçları birleştirilemez"}}) {
    SCOPED_TRACE(c.Message);
    try {
      Net->JoinEnds(c.End, c.Entry);
      ADD_FAILURE() << "not refused";
    } catch (const OXException& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.Message));
    }
  }
  // Root, two segment ends, entry, high and plain: the three refusals have neither merged nor
  // dropped a knot.
  EXPECT_EQ(Net->Knots.size(), 6u);

  // Makes the knot that the join removes the active one, so that ActiveKnot must follow to the
  // entry.
  Net->SetActiveKnot(s2->Knot2);
  EXPECT_TRUE(Net->JoinEnds(s2->Knot2, entry));
  // The entry knot survives and s2 is re-linked to it; s2's old end is the knot missing from the
  // count of five.
  EXPECT_EQ(s2->GetEndKnot(), entry);
  EXPECT_EQ(entry->StartMark, 0);
  EXPECT_EQ(Net->LiveLineStarts, std::vector<TPipeKnot*>{high});
  EXPECT_EQ(Net->ActiveKnot, entry);
  EXPECT_EQ(Net->Knots.size(), 5u);
  ExpectNoStaleLinks();
}

TEST_F(EditTest, ShiftBackAlongTheRunShortensItForwardBridgesTheGap)
{
  for (const bool back : {true, false}) {
    SCOPED_TRACE(back ? "back" : "forward");
    Reset();
    TPipePath* f = To(Root, 10, 0);
    TPipePath* d = To(f->Knot2, 30, 0);
    TPipePath* e = To(d->Knot2, 30, 10);
    Vane(e, 1);
    Net->Recalculate(false, false);
    Net->SetActiveKnot(f->Knot2);
    // The active knot stays at 10. With +5, d's far end goes from 30 to 35 and d simply reaches
    // from 10 to 35. With -5, d runs from 5 to 25, so a new segment from 10 to 5 has to connect
    // it.
    const double dx = back ? 5 : -5;
    Net->ShiftFromActiveKnot(0, 0, dx);
    EXPECT_DOUBLE_EQ(d->GetEndKnot()->X, 30 + dx);
    EXPECT_DOUBLE_EQ(e->GetEndKnot()->X, 30 + dx);
    EXPECT_DOUBLE_EQ(f->Knot2->X, 10) << "the active knot stays";
    if (back) {
      EXPECT_EQ(Net->Paths.size(), 3u);
      EXPECT_EQ(d->GetStartKnot(), f->Knot2);
    } else {
      ASSERT_EQ(Net->Paths.size(), 4u);
      // The connecting segment is appended, so it is the last in the list.
      TPipePath* bridge = Net->Paths.back().get();
      EXPECT_EQ(bridge->GetStartKnot(), f->Knot2);
      EXPECT_EQ(d->GetStartKnot(), bridge->GetEndKnot());
      EXPECT_DOUBLE_EQ(bridge->GetEndKnot()->X, 5);
    }
  }
}

TEST_F(EditTest, KeyboardKnotMoveAloneWithItsBranchOrFromTheRoot)
{
  // root (0, 0) -> a (10, 0) with a meter (output o at (7, 0)) -> b (20, 0)
  // -> k (30, 0) -> after (40, 0); b -> side (20, 10). K moves by (1, 2, 3).
  enum { kRoot, kA, kO, kB, kK, kAfter, kSide };
  // These values index the knots array below; the two orders must stay the same.
  const struct {
    const char* Name;
    bool FromRoot, WithBranch;
    std::vector<int> Moved;
  } cases[] = {
      {"alone", false, false, {kK}},
      {"with what follows it", false, true, {kK, kAfter}},
      {"from the root down to it, every branch before it", true, false, {kRoot, kA, kO, kB, kK, kSide}},
  };
  // Moving K alone stretches the segments on both sides of it. The root case takes along the side
  // branch, which leaves before K, but not the knot after K.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    TPipePath* ra = To(Root, 10, 0);
    TPipeKnot* o = Meter(ra)->OutKnot();
    ASSERT_NE(o, nullptr);
    TPipePath* ob = To(o, 20, 0);
    TPipePath* bk = To(ob->Knot2, 30, 0);
    TPipePath* ka = To(bk->Knot2, 40, 0);
    TPipePath* bs = To(ob->Knot2, 20, 10);
    Net->Recalculate(false, false);
    TPipeKnot* knots[] = {Root, ra->Knot2, o, ob->Knot2, bk->Knot2, ka->Knot2, bs->Knot2};
    // Copies of the positions, needed because the move changes the knots in place.
    std::vector<TDoublePoint> before;
    for (TPipeKnot* k : knots)
      before.push_back(k->Position());
    // K stands at (30, 0, 50), so this target means a shift of (1, 2, 3) for every knot that moves
    // with it.
    const TDoublePoint to{31, 2, 53};
    Net->MoveKnot(bk->Knot2, to, c.FromRoot, c.WithBranch);
    for (int i = kRoot; i <= kSide; ++i) {
      SCOPED_TRACE(i);
      const bool moved = std::find(c.Moved.begin(), c.Moved.end(), i) != c.Moved.end();
      const TDoublePoint& b = before[static_cast<size_t>(i)];
      const TDoublePoint expected = moved ? TDoublePoint{b.X + 1, b.Y + 2, b.Z + 3} : b;
      EXPECT_EQ(knots[i]->Position(), expected);
    }
  }
}

TEST_F(EditTest, SetAsideShiftsTheCollinearLevelRunOnly)
{
  TPipePath* a = To(Root, 10, 0);
  TPipePath* b = To(a->Knot2, 20, 0);
  TPipePath* c = To(b->Knot2, 30, 0);
  TPipePath* turn = To(c->Knot2, 30, 10);
  Net->Recalculate(false, false);
  // Called on the middle segment to show that the shift spreads both ways along the straight run.
  // The run heads towards +X, so right is -Y.
  b->SetAsideRight();
  for (TPipePath* s : {a, b, c}) {
    EXPECT_DOUBLE_EQ(s->Knot1->PlanShiftY, -1.2);
    EXPECT_DOUBLE_EQ(s->Knot2->PlanShiftY, -1.2);
  }
  // Only the far end is unshifted; the turning segment's start is the knot it shares with c, which
  // carries the shift.
  EXPECT_DOUBLE_EQ(turn->Knot2->PlanShiftY, 0);
  b->ClearAside();
  for (TPipePath* s : {a, b, c})
    EXPECT_DOUBLE_EQ(s->Knot1->PlanShiftY, 0);
}

// ---------------------------------------------------------------------------
// Mirroring, copying, turning
// ---------------------------------------------------------------------------

TEST_F(EditTest, MirrorBranchCodes)
{
  // Left and right end at (0, 10) and (20, 10), mirror images about x = 10 where they branch off.
  // The other branches exist to be refused.
  TPipePath* main = To(Root, 10, 0);
  TPipePath* left = To(main->Knot2, 0, 10);
  TPipePath* right = To(main->Knot2, 20, 10);
  TPipePath* leg = To(left->Knot2, -5, 15);
  Vane(leg, 1);
  TPipePath* diag = To(main->Knot2, 25, 20);
  TPipeKnot* high = To(main->Knot2, 20, -10, 60)->Knot2;
  Net->Recalculate(false, false);
  // The heights differ here: left ends at 50, high at 60.
  EXPECT_EQ(Net->MirrorBranch(left->Knot2, high), 1);
  EXPECT_EQ(Net->MirrorBranch(Root, right->Knot2), 5);
  // Code 4 covers two knots not branching from the same knot, as here, and also a knot paired with
  // itself, as in the next check.
  EXPECT_EQ(Net->MirrorBranch(main->Knot2, right->Knot2), 4);
  EXPECT_EQ(Net->MirrorBranch(left->Knot2, left->Knot2), 4);
  // Seen from the common knot, diag's end is 25 away at (15, 20), left's about 14.1 at (-10, 10).
  EXPECT_EQ(Net->MirrorBranch(left->Knot2, diag->Knot2), 3);
  EXPECT_EQ(Hooks, 0) << "refusals change nothing";

  const size_t paths = Net->Paths.size();
  EXPECT_EQ(Net->MirrorBranch(left->Knot2, right->Knot2), 0);
  EXPECT_EQ(Hooks, 1);
  // Only what lies behind left's end is copied, which is the single segment leg; left and right
  // themselves stay.
  ASSERT_EQ(Net->Paths.size(), paths + 1);
  TPipePath* copy = Net->Paths.back().get();
  EXPECT_EQ(copy->GetStartKnot(), right->Knot2);
  // Leg runs from (0, 10) to (-5, 15); mirrored about x = 10 its end lands at (25, 15).
  ExpectAnchor(copy->GetEndKnot()->Position(), 25, 15);
}

TEST_F(EditTest, CopyBranchAndRotate)
{
  TPipePath* main = To(Root, 10, 0);
  TPipePath* a = To(main->Knot2, 10, 10);
  To(a->Knot2, 15, 10);
  TPipeKnot* target = Knot(40, 0);
  Net->Recalculate(false, false);
  Net->CopyBranchTo(main->Knot2, target, false, nullptr);
  ASSERT_EQ(Net->Paths.size(), 5u);
  // The copy is moved by target minus source, 40 - 10 = 30 in X, so (10, 10) becomes (40, 10).
  // Copies are appended with the feeding segment before the one it feeds.
  ExpectAnchor(Net->Paths[3]->GetEndKnot()->Position(), 40, 10);
  ExpectAnchor(Net->Paths[4]->GetEndKnot()->Position(), 45, 10);
  EXPECT_EQ(Net->Paths[4]->GetStartKnot(), Net->Paths[3]->GetEndKnot());

  Net->RotateNetwork(DoublePoint(0, 0), M_PI / 2);
  // A quarter turn takes (10, 0) to (0, 10). It is compared with a tolerance because the cosine of
  // M_PI / 2 is not exactly zero in floating point.
  ExpectNear(main->Knot2->Position(), 0, 10);
  EXPECT_DOUBLE_EQ(main->Knot2->Z, 50);
}

// ---------------------------------------------------------------------------
// The menu
// ---------------------------------------------------------------------------

/// "caption=command" of every item (submenus by their caption and ">").
QStringList Items(const QMenu& Menu, int32_t Base)
{
  QStringList list;
  for (QAction* a : Menu.actions()) {
    if (a->isSeparator()) {
      list << "-";
      // Zero lies below any positive base, so a separator cannot be taken for command 0, the
      // deletion.
      EXPECT_EQ(a->data().toInt(), 0);
    } else if (a->menu()) {
      EXPECT_EQ(a->data().toInt(), 0);
      list << a->text() + ">" + Items(*a->menu(), Base).join(',');
    } else {
      list << a->text() + "=" + QString::number(a->data().toInt() - Base);
    }
  }
  return list;
}

TEST_F(EditTest, MenuTreesPerSelection)
{
  TPipePath* s1 = To(Root, 10, 0);
  TCounter* meter = Meter(s1);
  Net->Recalculate(false, false);
  // The insertion submenu copies the insertion table, each tag past the base.
  QStringList inserts;
  for (const TInsertCommand& c : InsertCommands())
    inserts << c.Caption + "=" + QString::number(c.Tag);
  // Guards the comparison below: the expected text is built from the same table as the menu, so an
  // empty table would otherwise match unnoticed.
  ASSERT_TRUE(inserts.contains(QString::fromUtf8("Sayaç=16")));
  const QString tail = QString::fromUtf8("Tesisat Parçası Ekle>") + inserts.join(',') + QString::fromUtf8(
      "|Iniş-Çıkış Ekle=20|Hattı Böl=40|Tesisatı Kaydır>Sağa Kaydır=41,Sola Kaydır=42,İleri Kaydır=43,Geri "
      "Kaydır=44|Hat parçasını kaçır>Sağa Kaçır=45,Sola Kaçır=46,Kaçırmayı kaldır=47|Üst kata çık=51|Tüm katlara "
      "çık=81|İzometrik Çizim Oranı=50");
  struct TCase {
    const char* Name;
    TPipePart* Part;
    TPipePath* Path;
    QString Expected;
    int32_t Reserved;
  };
  const TCase cases[] = {
      {"segment", nullptr, s1,
       QString::fromUtf8("Seçimi Sil=0|-|") + tail + QString::fromUtf8("|Kısaltılmış Gösterim=52|Bu hattan sonrasını sil=80"),
       90},
      {"meter", meter, nullptr,
       QString::fromUtf8("Seçimi Sil=0|-|") + tail +
           QString::fromUtf8("|Sayaca Bağlı İç Tesisatı Sil=48|Sayaca Bağlı İç Tesisatı İzometride Gizle=49"),
       90},
      {"line label", s1->LineLabel, nullptr, QString::fromUtf8("Bağlantı çizgisini göster=69|İlgili Hattı Seç=70"),
       71},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Path)
      Select(c.Path);
    else
      SelectPart(c.Part);
    QMenu menu;
    // Goes in as the first number of the menu and comes back past the reserved range. 400 becomes
    // 490 for a segment or meter and 471 for a line label, where a following menu could begin.
    int32_t tag = 400;
    Net->BuildContextMenu(&menu, tag);
    EXPECT_EQ(tag, 400 + c.Reserved);
    EXPECT_EQ(Items(menu, 400).join('|'), c.Expected);
  }
}

TEST_F(EditTest, HidingAMetersInnerInstallationAsksWhichUnitItEquals)
{
  TPipePath* a = To(Root, 10, 0);
  // The valve on the meter's own line gets number 1; it is missing from the choices offered, which
  // name only the other units.
  Vane(a, 1)->UnitNumber = "1";
  TPipePath* m = To(a->Knot2, 20, 0);
  TCounter* meter = Meter(m);
  TPipePath* out = To(meter->OutputKnot, 20, -10);
  Vane(To(Root, 0, 10), 1)->UnitNumber = "2";
  Vane(To(Root, 0, -10), 1, 1)->UnitNumber = "3";
  Net->Recalculate(false, false);
  ASSERT_EQ(meter->GetOutletPath(), out);
  SelectPart(meter);
  TScriptedUi ui;
  TScopedUi scoped(ui);

  // Answers are queued before the call, because the scripted dialog takes them at the moment it is
  // asked.
  ui.QueueOption(false);
  Net->ToggleCounterInnerInIso();
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Caption, QString::fromUtf8("İç Tesisat Gizle"));
  EXPECT_EQ(ui.Calls()[0].Text, QString::fromUtf8("Tesisat hangi diğer birim ile eş?"));
  EXPECT_EQ(ui.Calls()[0].Items, QStringList({QString::fromUtf8("D2 ile aynı"), QString::fromUtf8("DÜK3 ile aynı")}));
  EXPECT_TRUE(meter->InnerShown) << "a cancelled choice changes nothing";

  // Accepts the entry at index 1 of the offered list, the one for unit 3.
  ui.QueueOption(true, 1);
  Net->ToggleCounterInnerInIso();
  EXPECT_FALSE(meter->InnerShown);
  EXPECT_EQ(meter->SameAsNumber, 1);
  EXPECT_EQ(meter->SameAsText, QString::fromUtf8("DÜK3"));
  // Hiding works by excluding the segments behind the meter, and showing them has to include them
  // again.
  EXPECT_FALSE(out->Included);

  // Shown again at once, without a question.
  SelectPart(meter);
  // Recorded calls pile up; without clearing them the check for no question would see the earlier
  // two.
  ui.ClearCalls();
  Net->ToggleCounterInnerInIso();
  EXPECT_TRUE(ui.Calls().empty());
  EXPECT_TRUE(meter->InnerShown);
  EXPECT_TRUE(out->Included);
}

TEST_F(EditTest, DispatchAsksItsPromptsAndRunsOneUndoStep)
{
  TPipePath* f = To(Root, 10, 0);
  TPipePath* d = To(f->Knot2, 30, 0);
  Vane(d, 1);
  Net->Recalculate(false, false);
  Net->MapScale = 100;  // 1 cm is 0.1 unit
  Select(d);
  // The shift starts at the active knot, not at the selected segment's end, so f stays and d is
  // the first to change.
  Net->SetActiveKnot(f->Knot2);
  TScriptedUi ui;
  TScopedUi scoped(ui);
  QMenu menu;
  int32_t tag = 100;
  // Also makes 100 the base for the commands run below; this test does not set MenuTagBase itself.
  Net->BuildContextMenu(&menu, tag);

  struct TCase {
    const char* Name;
    int32_t Command;
    bool Ok;
    const char* Entry;
    double EndX;
  };
  // The moving case comes last, since the three share one network and the first two expect the end
  // still at 30.
  for (const TCase& c : {TCase{"cancelled", 41, false, "", 30}, TCase{"zero", 41, true, "0", 30},
                         TCase{"right 20 cm", 41, true, "20", 30}}) {
    SCOPED_TRACE(c.Name);
    Hooks = 0;
    ui.ClearCalls();
    ui.QueueInput(c.Ok, c.Entry);
    Net->RunContextMenuItem(100 + c.Command);
    ASSERT_EQ(ui.Calls().size(), 1u);
    EXPECT_EQ(ui.Calls()[0].Caption, "Kayma Mesafesi");
    EXPECT_EQ(ui.Calls()[0].Text, "cm cinsinden giriniz");
    EXPECT_EQ(ui.Calls()[0].InitialValue, "10");
    // The hook count is one whatever the answer, even when the prompt is cancelled or the distance
    // is zero.
    EXPECT_EQ(Hooks, 1);
    // 20 cm are 200 mm, at scale 100 two units, so the end goes from 30 to 32. EndX is not used
    // for that case.
    EXPECT_NEAR(d->GetEndKnot()->X, c.Command == 41 && QString(c.Entry) == "20" ? 32 : c.EndX, 1e-9);
  }

  // The drawing ratio keeps its absolute value; a cancelled prompt nothing.
  Select(d);
  ui.QueueInput(true, "-80");
  Net->RunContextMenuItem(100 + 50);
  EXPECT_EQ(d->DrawRatio, 80);
  ui.QueueInput(false);
  Net->RunContextMenuItem(100 + 50);
  EXPECT_EQ(d->DrawRatio, 80);

  // A real length shorter than the drawn one clears the user length.
  Select(d);
  const double drawn = d->GetLength();
  // The prompt takes metres while lengths are kept in millimetres, hence the division by 1000 and
  // the factor of 1000 in the stored value.
  ui.QueueInput(true, QString::number(drawn * 2 / 1000));
  Net->RunContextMenuItem(100 + 52);
  EXPECT_NEAR(d->UserLength, drawn * 2, 1e-6);
  ui.QueueInput(true, QString::number(drawn / 2 / 1000));
  Net->RunContextMenuItem(100 + 52);
  EXPECT_EQ(d->UserLength, 0);

  // Insertion and splitting run through the menu's tags too, one hook each.
  Select(f);
  Hooks = 0;
  const size_t parts = Net->Parts.size();
  // Commands up to the insertion table's tags add the chosen part to the selected segment; f is
  // selected again because the earlier steps worked on d.
  Net->RunContextMenuItem(100 + 2);
  EXPECT_EQ(Net->Parts.size(), parts + 1);
  EXPECT_EQ(Hooks, 1);
  Select(f);
  Hooks = 0;
  const size_t paths = Net->Paths.size();
  Net->RunContextMenuItem(100 + 40);
  EXPECT_EQ(Net->Paths.size(), paths + 1);
  EXPECT_EQ(Hooks, 1);

  // Tags of separators and numbers outside the table do nothing harmful.
  Hooks = 0;
  // Both numbers lie below the base of 100 and are turned away before the hook, so no undo step
  // arises.
  Net->RunContextMenuItem(0);
  Net->RunContextMenuItem(99);
  EXPECT_EQ(Hooks, 0);
  // A number past the base fires the hook even when no command belongs to it.
  Net->RunContextMenuItem(100 + 77);
  EXPECT_EQ(Hooks, 1);
}

// ---------------------------------------------------------------------------
// Live lines
// ---------------------------------------------------------------------------

TEST_F(EditTest, LiveLineStartRefusalsAndTheEntryItLeaves)
{
  TPipePath* s1 = To(Root, 10, 0);
  TPipePath* s2 = To(s1->Knot2, 20, 0);
  TPipePath* s3 = To(s2->Knot2, 30, 0);
  Appliance<TKombi>(s3, 20000);
  Net->Recalculate(false, false);
  struct TCase {
    TPipePath* Path;
    const char* Message;
  };
  // Marks s1's start as a live line entry, which makes s1 live already; s3 is refused because an
  // appliance ends it.
  Root->StartMark = 1;
  for (const TCase& c : {TCase{s1, "Zaten canlı hat."}, TCase{s3, "Uç hatta uygulanamaz."}}) {
    SCOPED_TRACE(c.Message);
    const size_t paths = Net->Paths.size();
    try {
      c.Path->MakeLiveLineStart();
      ADD_FAILURE() << "not refused";
    } catch (const OXException& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.Message));
    }
    EXPECT_EQ(Net->Paths.size(), paths);
  }
  Root->StartMark = 0;
  // Fetched before the command, because s2 is deleted by it and only its end knot lives on, as the
  // new entry.
  TPipeKnot* end = s2->GetEndKnot();
  Select(s2);
  Net->MenuTagBase = 100;
  Net->RunContextMenuItem(100 + 89);
  EXPECT_EQ(Net->IndexOfPath(s2), -1);
  EXPECT_EQ(end->StartMark, 1);
  EXPECT_EQ(Net->LiveLineStarts, std::vector<TPipeKnot*>{end});
  ExpectNoStaleLinks();
}

TEST_F(EditTest, MakeLiveLineKeepsOnlyTheMeterBranches)
{
  TPipePath* s = To(Root, 10, 0);
  TPipePath* toMeter = To(s->Knot2, 20, 0);
  Meter(toMeter);
  TPipePath* other = To(s->Knot2, 10, 10);
  To(other->Knot2, 10, 20);
  Net->Recalculate(false, false);
  // Of the two branches behind s only the one leading to a meter survives; the other goes together
  // with the segment that follows it.
  s->MakeLiveLine();
  Net->Recalculate(false, false);
  EXPECT_EQ(Net->IndexOfPath(other), -1);
  EXPECT_GE(Net->IndexOfPath(toMeter), 0);
  EXPECT_EQ(Net->LiveLineStarts, std::vector<TPipeKnot*>{s->Knot2});
  ExpectNoStaleLinks();
}

// ---------------------------------------------------------------------------
// Double click and fills
// ---------------------------------------------------------------------------

TEST_F(EditTest, DoubleClickStepsLabelsAndRiserSymbols)
{
  TPipePath* s1 = To(Root, 10, 0);
  TPipePath* riser = To(s1->Knot2, 10, 0, 80);
  TPipePath* above = To(riser->Knot2, 10, 0, 90);
  Vane(To(above->Knot2, 20, 0, 90), 1);
  Net->Recalculate(false, false);
  ASSERT_NE(s1->LineLabel, nullptr);
  auto* label = static_cast<THatLabel*>(s1->LineLabel);
  SelectPart(label);
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(Net->EditDialog());
    seen.push_back(label->Quadrant);
  }
  // Four double clicks lead once round the quadrants, 4 wrapping to 1, so the label must have
  // started in 1.
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 1}));

  Select(riser);
  // Starts at the last position to check that the step wraps to 1 instead of reaching 5.
  riser->RiserSymbolPos = 4;
  EXPECT_TRUE(Net->EditDialog());
  EXPECT_EQ(riser->RiserSymbolPos, 1);

  Select(s1);
  s1->SecondRegionHit = true;
  // False is returned although the symbol has been flipped, so the result does not tell whether
  // anything changed.
  EXPECT_FALSE(Net->EditDialog());
  EXPECT_TRUE(s1->EndSymbolFlipped);
}

TEST_F(EditTest, NumberFlatsFromAValveUpwards)
{
  TPipePath* s1 = To(Root, 10, 0);
  TVane* first = Vane(To(s1->Knot2, 10, 5), 1);
  first->UnitNumber = "4";
  // Created before the nearer valve on purpose: the numbers follow distance from the first valve,
  // about 20.6 here against 5.4, not the order of creation.
  TVane* far = Vane(To(s1->Knot2, 30, 0, 50), 1);
  TVane* near = Vane(To(s1->Knot2, 12, 0, 50), 1);
  // Directly above the first valve but still numbered after far: the whole level at 50 is finished
  // before the next height.
  TVane* upper = Vane(To(s1->Knot2, 10, 5, 80), 1);
  TVane* lower = Vane(To(s1->Knot2, 10, 5, 20), 1);
  // A valve below the starting one is left out, so its number has to survive.
  lower->UnitNumber = "1";
  Net->NumberFlatsFrom(first);
  EXPECT_EQ(near->UnitNumber, "5");
  EXPECT_EQ(far->UnitNumber, "6");
  EXPECT_EQ(upper->UnitNumber, "7");
  EXPECT_EQ(lower->UnitNumber, "1");
}

} // namespace
