// The drawing's metafile insertion on a real offscreen drawing.

#include <gtest/gtest.h>

#include "cad/figures/TWMFObject.h"
#include "platform/Metafile.h"
#include "tests/cad/control/TVRDrawingTestSupport.h"
#include "tests/platform/EmfFixture.h"

namespace {
// Inserts the same metafile twice into the fixture's drawing, each time with a layer index that
// does not exist, and checks the figure on top after each call. The counters around the loop then
// show one insertion event per call and no undo step, and clearing the source at the end shows
// that the figures hold their own data.
class DrawingMetafilesTest : public TDrawingTest {
protected:
  void SetUp() override
  {
    TDrawingTest::SetUp();
    RegisterFigureClass(TWMFObject::StaticClass());
    RegisterFigureClass(TEditTestBox::StaticClass());
  }
};
} // namespace

TEST_F(DrawingMetafilesTest, AddMetafileInsertsACopyOnTopWithoutAnUndoStep)
{
  AddTestBox(0, 0, 5, 5);
  TMetafile mf;
  mf.LoadFromBytes(SampleEmf());
  int inserted = 0;
  D->OnObjectInserted = [&](TObject*, TInsertReason Reason) {
    EXPECT_EQ(Reason, irCreate);
    ++inserted;
  };
  const int32_t undoBefore = D->UndoListCount();

  struct Case {
    const char* name;
    int32_t layer;
    bool select;
  } cases[] = {{"invalid layer, selected", 7, true}, {"negative layer, not selected", -1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The count before the call is also the index of the new top figure.
    const int32_t count = D->FigureCount();
    const int32_t id = D->AddMetafile(c.layer, mf, 3, 4, c.select);
    ASSERT_EQ(D->FigureCount(), count + 1);
    auto* f = dynamic_cast<TWMFObject*>(D->GetFigure(count));  // on top
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Identity, id);
    EXPECT_NE(id, 0);
    EXPECT_EQ(f->Layer, D->GetLayer(0));
    EXPECT_EQ(f->Selected(), c.select ? 1 : 0);
    EXPECT_EQ(f->Metafile->Bytes(), mf.Bytes());
    EXPECT_TRUE(f->FileName.isEmpty());
    // Point 1 lands on the coordinates passed in.
    EXPECT_EQ(f->GetPoint(1).X, 3);
    EXPECT_EQ(f->GetPoint(1).Y, 4);
    // The 100 mm frame gives a box 100 world units wide and high.
    EXPECT_NEAR(std::fabs(f->GetPoint(2).X - f->GetPoint(1).X), 100, 1e-9);
    // Points 1 and 4 span the height; the absolute value leaves open whether the box runs up or
    // down from Y = 4.
    EXPECT_NEAR(std::fabs(f->GetPoint(4).Y - f->GetPoint(1).Y), 100, 1e-9);
  }
  EXPECT_EQ(inserted, 2);
  EXPECT_EQ(D->UndoListCount(), undoBefore);
  // A copy: the caller's metafile can change without touching the figure.
  mf.Clear();
  // Index 0 is the test box, so index 1 is the first metafile inserted.
  EXPECT_FALSE(dynamic_cast<TWMFObject*>(D->GetFigure(1))->Metafile->Empty());
}
