// Figures the drawing lists but does not own: its edits pass them by, and
// they leave the list only through their owner.

#include <gtest/gtest.h>

#include "cad/control/TVectrune.h"
#include "cad/figures/TLayer.h"
#include "cad/figures/TLine.h"
#include "platform/Ui.h"

namespace {
// Builds a line that knows its drawing and layer but is not yet in the figure list, so the test
// decides whether the drawing owns it (AddFigure) or merely lists it (ListFigure). The tests then
// run edits, layer deletion and the drawing's destruction over listed lines and check that the
// owner's pointer stays good.
std::unique_ptr<TLine> Line(TVRDrawing* D, TLayer* Layer)
{
  return std::make_unique<TLine>(1, 0, 0, 10, 10, 0, 0, 0, Layer, 1, D);
}
}  // namespace

TEST(TVRDrawingListed, EditsPassListedFiguresBy)
{
  TScriptedUi ui;
  TScopedUi scoped{ui};
  TVectrune d;
  std::unique_ptr<TLine> owned = Line(&d, d.GetLayer(0));
  TFigure* own = d.AddFigure(Line(&d, d.GetLayer(0)));
  ASSERT_TRUE(d.ListFigure(owned.get()));
  // Listing is refused for a figure already in the list, whether listed or owned.
  EXPECT_FALSE(d.ListFigure(owned.get()));
  EXPECT_FALSE(d.ListFigure(own));
  EXPECT_TRUE(d.IsListedOnly(owned.get()));
  EXPECT_FALSE(d.IsListedOnly(own));
  ASSERT_EQ(d.FigureCount(), 2);

  d.SelectFigure(owned.get());
  EXPECT_EQ(d.GroupSelection(), 0) << "a listed figure alone makes no group";
  d.SelectFigure(owned.get());
  d.SelectFigure(own);
  d.DeleteSelection();
  EXPECT_EQ(d.FigureCount(), 1);
  EXPECT_EQ(d.GetFigure(0), owned.get());
  // Taking would hand over ownership the drawing does not have, so it yields null.
  EXPECT_EQ(d.TakeFigure(owned.get()), nullptr);
  d.ClearLayer(0, true);
  EXPECT_EQ(d.FigureCount(), 1);

  // Selected first, so that unlisting also has to drop the selection and its grips.
  d.SelectFigure(owned.get());
  EXPECT_TRUE(d.UnlistFigure(owned.get()));
  EXPECT_FALSE(d.UnlistFigure(owned.get()));
  EXPECT_EQ(d.FigureCount(), 0);
  EXPECT_EQ(d.SelectedCount(), 0);
  EXPECT_EQ(d.ModPointCount(), 0);
}

TEST(TVRDrawingListed, DeletingTheLayerOrTheDrawingLeavesTheFigureToItsOwner)
{
  std::unique_ptr<TLine> owned;
  {
    TVectrune d;
    const int32_t layer = d.AddLayer("Mimari");
    owned = Line(&d, d.GetLayer(layer));
    d.ListFigure(owned.get());
    ASSERT_TRUE(d.DeleteLayer(layer));
    EXPECT_EQ(d.FigureCount(), 0);
    EXPECT_EQ(owned->Layer, nullptr);
    // The old layer is gone; the line gets a live one and is listed again so the drawing is
    // destroyed with it still in the list.
    owned->Layer = d.GetLayer(0);
    d.ListFigure(owned.get());
    owned->Drawing = nullptr;  // the owner lets the drawing go first
  }
  EXPECT_DOUBLE_EQ(owned->GetPoint(2).X, 10);
}
