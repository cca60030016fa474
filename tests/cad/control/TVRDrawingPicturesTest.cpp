// The drawing's picture commands on a real offscreen drawing: flips,
// transparency, clipping by a closed figure and releasing it, each undone
// and redone exactly, and the insertion of pictures from files and bitmaps.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include "cad/figures/TBMPObject.h"
#include "platform/Ui.h"
#include "tests/TestEnv.h"
#include "tests/cad/control/TVRDrawingTestSupport.h"

namespace {

// One row, red at x = 0 and blue at x = 1. A horizontal flip therefore brings blue to pixel (0,
// 0), while a vertical flip of a single row changes no pixel and can only be seen in the flag.
QImage TwoPixels()
{
  QImage img(2, 1, QImage::Format_RGB888);
  img.setPixel(0, 0, qRgb(255, 0, 0));
  img.setPixel(1, 0, qRgb(0, 0, 255));
  return img;
}

// Adds the picture, box and line classes to what the base fixture sets up. D is the drawing under
// test, and the figure pointers the helpers return belong to it.
class DrawingPicturesTest : public TDrawingTest {
protected:
  void SetUp() override
  {
    TDrawingTest::SetUp();
    RegisterFigureClass(TBMPObject::StaticClass());
    RegisterFigureClass(TEditTestBox::StaticClass());
    RegisterFigureClass(TLine::StaticClass());
  }

  // Builds a picture from the two-pixel bitmap and stretches it to the given rectangle.
  // AddPicture(0, 10, 10, 0) has the corners (0, 10), (10, 10), (10, 0) and (0, 0), in that order.
  // The drawing takes the figure over, so callers must not delete the result.
  TBMPObject* AddPicture(double X1, double Y1, double X2, double Y2)
  {
    auto p = TBMPObject::CreateFromBitmap(TwoPixels(), X1, Y1, D->GetLayer(0), 1, D.get());
    const TDoublePoint c[4] = {DoublePoint(X1, Y1), DoublePoint(X2, Y1), DoublePoint(X2, Y2), DoublePoint(X1, Y2)};
    for (int i = 0; i < 4; ++i) {
      // Points are numbered from 1, the array from 0. The base points get the same corners as the
      // current points, so the two sets agree from the start.
      p->SetPoint(i + 1, c[i]);
      p->SetBasePoint(i + 1, c[i]);
    }
    return static_cast<TBMPObject*>(D->AddFigure(std::move(p)));
  }

  /// Undo gives back exactly Before, redo exactly After.
  void ExpectUndoRedo(const TDrawingSnapshot& Before, const TDrawingSnapshot& After)
  {
    // The step to check must be the newest one. Redo comes last, so the drawing is left in its
    // After state and the caller can go on from there.
    D->Undo();
    EXPECT_EQ(Snapshot(*D), Before);
    D->Redo();
    EXPECT_EQ(Snapshot(*D), After);
  }
};

// Writes Data under the test root and returns the full path. The QFile destructor closes the file
// on return, so the bytes are on hand when the path is opened again. An earlier file of the same
// name is replaced.
QString WriteFile(const QString& Name, const QByteArray& Data)
{
  const QString path = TestEnv::Root() + QStringLiteral("/") + Name;
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(Data);
  return path;
}

} // namespace

// ---------------------------------------------------------------------------
// Flip and transparency
// ---------------------------------------------------------------------------

TEST_F(DrawingPicturesTest, FlipChangesOnlySelectedPicturesAndUndoesExactly)
{
  TBMPObject* p = AddPicture(0, 10, 10, 0);
  TBMPObject* other = AddPicture(20, 10, 30, 0);
  TLine* line = AddTestLine(0, 0, 5, 5);
  // The line is selected along with the picture: the flip has to pass over it and still record
  // just one step.
  SelectOnly({p, line});
  const TDrawingSnapshot before = Snapshot(*D);
  const int32_t steps = D->UndoListCount();

  D->FlipSelectedBitmaps(true);
  EXPECT_EQ(p->FlippedHorizontal, 1);
  // QImage::pixel returns alpha in the top byte, so the mask leaves 0xRRGGBB for the comparison.
  // Blue, formerly on the right, is now at x = 0.
  EXPECT_EQ(p->Picture->pixel(0, 0) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(other->FlippedHorizontal, 0);
  EXPECT_EQ(D->UndoListCount(), steps + 1);
  const TDrawingSnapshot flipped = Snapshot(*D);
  EXPECT_EQ(flipped[2].second, before[2].second);
  ExpectUndoRedo(before, flipped);
  // The same pointer is read after undo and redo, so both must change the picture in place and
  // also restore its pixels.
  EXPECT_EQ(p->Picture->pixel(0, 0) & 0xFFFFFF, 0x0000FFu);

  D->FlipSelectedBitmaps(false);
  EXPECT_EQ(p->FlippedVertical, 1);
  // The second flip builds on the first: its undo has to stop at the horizontally flipped state,
  // not at the start. The snapshot argument is taken before the helper calls Undo.
  ExpectUndoRedo(flipped, Snapshot(*D));
}

// With only a line selected, all three commands must leave the undo list and the figures alone,
// and both common getters answer false.
TEST_F(DrawingPicturesTest, CommandsWithoutASelectedPictureRecordNothing)
{
  AddPicture(0, 10, 10, 0);
  TLine* line = AddTestLine(0, 0, 5, 5);
  SelectOnly({line});
  const TDrawingSnapshot before = Snapshot(*D);
  const int32_t steps = D->UndoListCount();
  D->FlipSelectedBitmaps(true);
  D->SetBitmapTransparent(true);
  D->ReleaseBitmapClips();
  EXPECT_EQ(D->UndoListCount(), steps);
  EXPECT_EQ(Snapshot(*D), before);
  EXPECT_FALSE(D->GetCommonBitmapTransparent());
  EXPECT_FALSE(D->GetCommonBitmapClipped());
}

TEST_F(DrawingPicturesTest, TransparencyIsSetUndoneAndRedone)
{
  TBMPObject* a = AddPicture(0, 10, 10, 0);
  TBMPObject* b = AddPicture(20, 10, 30, 0);
  SelectOnly({a, b});
  const TDrawingSnapshot before = Snapshot(*D);
  EXPECT_FALSE(D->GetCommonBitmapTransparent());
  D->SetBitmapTransparent(true);
  EXPECT_EQ(a->Transparent, 1);
  EXPECT_EQ(b->Transparent, 1);
  EXPECT_TRUE(D->GetCommonBitmapTransparent());
  const TDrawingSnapshot after = Snapshot(*D);
  ExpectUndoRedo(before, after);
  // Differing flags share no value.
  b->Transparent = 0;
  EXPECT_FALSE(D->GetCommonBitmapTransparent());
}

// ---------------------------------------------------------------------------
// Clip figures
// ---------------------------------------------------------------------------

TEST_F(DrawingPicturesTest, ClipTakesTheClosedFigureIntoThePictureAndUndoPutsItBack)
{
  TBMPObject* p = AddPicture(0, 10, 10, 0);
  TEditTestBox* box = AddTestBox(2, 8, 6, 3);
  TLine* line = AddTestLine(0, 0, 5, 5);
  D->PaintNow();  // closed figures get their regions when painted
  SelectOnly({p, box});
  const TDrawingSnapshot before = Snapshot(*D);

  D->ClipBitmapByFigure();
  // The picture now holds the very same box object, and the drawing's own list no longer has it.
  // The box pointer stays valid throughout, because undo hands the object back instead of building
  // a new one.
  EXPECT_EQ(p->ClipFigure.get(), box);
  EXPECT_EQ(D->IndexOfFigure(box), -1);
  EXPECT_EQ(Order(*D), (std::vector<TFigure*>{p, line}));
  EXPECT_EQ(D->GetUndoAction(0)->Kind, ukClip);
  D->UpdateGUIEventState();
  EXPECT_TRUE(D->GetCommonBitmapClipped());
  const TDrawingSnapshot clipped = Snapshot(*D);

  D->Undo();
  EXPECT_EQ(p->ClipFigure, nullptr);
  // The box returns to index 1, between picture and line, and not to the end of the list. It is
  // also selected again, as it was before the command.
  EXPECT_EQ(Order(*D), (std::vector<TFigure*>{p, box, line}));
  EXPECT_EQ(box->Selected(), 1);
  EXPECT_EQ(Snapshot(*D), before);
  D->Redo();
  EXPECT_EQ(p->ClipFigure.get(), box);
  EXPECT_EQ(Snapshot(*D), clipped);
}

TEST_F(DrawingPicturesTest, ClipRefusesEverySelectionButOnePictureAndOnePaintedClosedFigure)
{
  // Collects the messages the commands raise, for the checks below. It is declared before scoped,
  // so it is destroyed after it.
  TScriptedUi ui;
  TScopedUi scoped(ui);
  TBMPObject* p = AddPicture(0, 10, 10, 0);
  TEditTestBox* box = AddTestBox(2, 8, 6, 3);
  TEditTestBox* box2 = AddTestBox(12, 8, 16, 3);
  TLine* line = AddTestLine(0, 0, 5, 5);
  TEditTestBox* unpainted = nullptr;
  D->PaintNow();
  // Added after PaintNow, so this box has no region yet. That alone sets it apart from the boxes
  // that can be used for clipping.
  unpainted = AddTestBox(22, 8, 26, 3);

  struct Case {
    const char* Name;
    std::vector<TFigure*> Selection;
  } cases[] = {
      {"picture alone", {p}},
      {"two boxes", {box, box2}},
      {"three figures", {p, box, box2}},
      {"an open line", {p, line}},
      {"a box never painted", {p, unpainted}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    D->DeselectAll(0);
    for (TFigure* f : c.Selection)
      D->SelectFigure(f);
    ui.ClearCalls();
    // Taken after the case has made its selection, so the comparison covers only what the refused
    // command does.
    const TDrawingSnapshot before = Snapshot(*D);
    const int32_t steps = D->UndoListCount();
    D->ClipBitmapByFigure();
    // Stops here if there is no message, since the next lines read the first entry.
    ASSERT_EQ(ui.Calls().size(), 1u);
    EXPECT_EQ(ui.Calls()[0].Text, QStringLiteral("Select a BitmapObj and a Closed Figure for Clipping"));
    EXPECT_EQ(ui.Calls()[0].Icon, icError);
    EXPECT_EQ(ui.Calls()[0].Buttons, ubOK);
    EXPECT_EQ(Snapshot(*D), before);
    EXPECT_EQ(D->UndoListCount(), steps);
    EXPECT_EQ(p->ClipFigure, nullptr);
  }
}

TEST_F(DrawingPicturesTest, ReleaseGivesTheClipFigureBackOnTopAndUndoesExactly)
{
  TBMPObject* p = AddPicture(0, 10, 10, 0);
  TEditTestBox* box = AddTestBox(2, 8, 6, 3);
  TLine* line = AddTestLine(0, 0, 5, 5);
  D->PaintNow();
  SelectOnly({p, box});
  D->ClipBitmapByFigure();
  SelectOnly({p});
  // A move of the group in clip mode 2 while clipped is kept by the release.
  p->Move(1, 1);
  const TDrawingSnapshot clipped = Snapshot(*D);

  D->ReleaseBitmapClips();
  EXPECT_EQ(p->ClipFigure, nullptr);
  // Before clipping the box stood at index 1; the release appends it at the end instead, above the
  // line.
  EXPECT_EQ(Order(*D), (std::vector<TFigure*>{p, line, box}));
  EXPECT_EQ(box->Selected(), 1);
  // The box was made with x = 2 and moved by 1 along with its picture, which gives 3.
  EXPECT_EQ(box->GetPoint(1).X, 3);
  EXPECT_EQ(D->GetUndoAction(0)->Kind, ukUnclip);
  const TDrawingSnapshot released = Snapshot(*D);

  D->Undo();
  EXPECT_EQ(p->ClipFigure.get(), box);
  EXPECT_EQ(Snapshot(*D), clipped);
  D->Redo();
  EXPECT_EQ(Snapshot(*D), released);
  // Back through the clip step too: the drawing as it was before clipping.
  D->Undo();
  // Move was called on the figure itself and left no undo step, so these two undos take back the
  // release and then the clip. The box is at index 1 again.
  D->Undo();
  EXPECT_EQ(Order(*D), (std::vector<TFigure*>{p, box, line}));
}

// ---------------------------------------------------------------------------
// Insertion
// ---------------------------------------------------------------------------

TEST_F(DrawingPicturesTest, AddBitmapFileInsertsThePictureOrReportsAndAddsNothing)
{
  TScriptedUi ui;
  TScopedUi scoped(ui);
  QImage img(36, 18, QImage::Format_RGB32);
  img.fill(Qt::red);
  const QString good = TestEnv::Root() + QStringLiteral("/add.png");
  ASSERT_TRUE(img.save(good, "PNG"));

  const int32_t id = D->AddBitmapFile(5, good, 3, 4, true, true);
  // A nonzero result is the identity of the new figure; 0 stands for failure.
  ASSERT_NE(id, 0);
  ASSERT_EQ(D->FigureCount(), 1);
  auto* p = dynamic_cast<TBMPObject*>(D->GetFigure(0));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Identity, id);
  EXPECT_EQ(p->Layer, D->GetLayer(0));  // an invalid layer index is the base layer
  EXPECT_EQ(p->Transparent, 1);
  EXPECT_EQ(p->Selected(), 1);
  EXPECT_EQ(p->GetPoint(1).X, 3);
  EXPECT_TRUE(ui.Calls().empty());

  // Holds the picture inserted above, so each failing file must leave that one unchanged as well
  // as add nothing.
  const TDrawingSnapshot before = Snapshot(*D);
  struct Case {
    const char* Name;
    QString Path;
  } cases[] = {
      {"missing", TestEnv::Root() + QStringLiteral("/nowhere.png")},
      {"not a picture", WriteFile(QStringLiteral("junk.png"), QByteArray("no picture in here"))},
      {"cut short", WriteFile(QStringLiteral("cut.png"), QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ui.ClearCalls();
    EXPECT_EQ(D->AddBitmapFile(0, c.Path, 0, 0, false, true), 0);
    ASSERT_EQ(ui.Calls().size(), 1u);
    EXPECT_TRUE(ui.Calls()[0].Text.contains(c.Path));
    EXPECT_EQ(Snapshot(*D), before);
  }
}

TEST_F(DrawingPicturesTest, AddBitmapHoldsACopyOfTheBitmap)
{
  QImage img = TwoPixels();
  const int32_t id = D->AddBitmap(0, img, 1, 2, false, false);
  ASSERT_NE(id, 0);
  auto* p = dynamic_cast<TBMPObject*>(D->GetFigure(0));
  ASSERT_NE(p, nullptr);
  // Turning the caller's pixel green must not reach the figure, whose pixel stays red.
  img.setPixel(0, 0, qRgb(0, 255, 0));
  EXPECT_EQ(p->Picture->pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(p->Transparent, 0);
  EXPECT_EQ(p->Selected(), 0);
  EXPECT_TRUE(p->FileName.isEmpty());
  // A null image is refused with 0, and the figure count stays at 1.
  EXPECT_EQ(D->AddBitmap(0, QImage(), 0, 0, false, false), 0);
  EXPECT_EQ(D->FigureCount(), 1);
}

TEST_F(DrawingPicturesTest, ModifyStepOfAClippedPictureReloadsTheSameClipFigure)
{
  TBMPObject* p = AddPicture(0, 10, 10, 0);
  TEditTestBox* box = AddTestBox(2, 8, 6, 3);
  D->PaintNow();
  SelectOnly({p, box});
  D->ClipBitmapByFigure();
  SelectOnly({p});
  const TDrawingSnapshot before = Snapshot(*D);
  // Has to come before the changes: the step keeps the state that Undo returns to.
  D->PushModifyUndo(p);
  p->Move(4, -2);
  p->FlipVertical();
  const TDrawingSnapshot after = Snapshot(*D);
  // The clip figure follows its picture: x goes from 2 to 6 with the move by 4, and the vertical
  // flip leaves x alone.
  EXPECT_EQ(box->GetPoint(1).X, 6);
  D->Undo();
  // The clip figure is the same object, back in place; the undo steps that
  // name it (the clip step) still find it.
  EXPECT_EQ(p->ClipFigure.get(), box);
  EXPECT_EQ(box->GetPoint(1).X, 2);
  EXPECT_EQ(Snapshot(*D), before);
  D->Redo();
  EXPECT_EQ(Snapshot(*D), after);
  // The first undo takes back the move and flip, the second the clip, which returns the box to
  // index 1 of the drawing.
  D->Undo();
  D->Undo();
  EXPECT_EQ(p->ClipFigure, nullptr);
  EXPECT_EQ(D->IndexOfFigure(box), 1);
}
