// The figure base: naming, points, transforms, snapping, style values, pens
// by layer colour, joins and attached figures.

#include <gtest/gtest.h>

#include <cmath>

#include "cad/figures/TLayer.h"
#include "cad/figures/TestFigureClasses.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"

namespace {

// The two null arguments give a line that belongs to no drawing, which is how most tests here use
// it.
std::unique_ptr<TTestLine> Line(double x1, double y1, double x2, double y2)
{
  return std::make_unique<TTestLine>(nullptr, nullptr, DoublePoint(x1, y1), DoublePoint(x2, y2));
}

// For points that went through sine and cosine, where an exact comparison would fail on rounding.
// Z is not compared.
void ExpectNear(const TDoublePoint& A, const TDoublePoint& B)
{
  EXPECT_NEAR(A.X, B.X, 1e-9);
  EXPECT_NEAR(A.Y, B.Y, 1e-9);
}

}  // namespace

TEST(TFigureTest, NewFiguresGetUniqueNamesFromTheirClass)
{
  auto a = Line(0, 0, 1, 1);
  auto b = Line(0, 0, 1, 1);
  // The name is the class name without its leading T, followed by the figure's own Identity;
  // TFigure itself gives "Figure" in the same way.
  EXPECT_EQ(a->Name, QStringLiteral("TestLine%1").arg(a->Identity));
  EXPECT_EQ(a->ClassText(), QStringLiteral("TTestLine"));
  EXPECT_NE(a->Name, b->Name);
  EXPECT_NE(a->Identity, b->Identity);
  TFigure base(TFigure::StaticClass(), nullptr, 1, nullptr);
  EXPECT_EQ(base.Name, QStringLiteral("Figure%1").arg(base.Identity));
  QString type;
  base.GetTypeName(type);
  EXPECT_EQ(type, QStringLiteral("Figure"));
}

TEST(TFigureTest, BaseConstructionAndDefaults)
{
  TFigure f(TFigure::StaticClass(), nullptr, 0, nullptr);
  EXPECT_EQ(f.Mode, 0);
  EXPECT_EQ(f.PenWidth, -1);
  EXPECT_EQ(f.PenStyle, -1);
  EXPECT_EQ(f.RowStyle, -1);
  EXPECT_EQ(f.BrushColor, -1);
  EXPECT_EQ(f.BrushStyle, -1);
  EXPECT_EQ(f.PenColor, 0);
  EXPECT_EQ(f.Modified, 1);
  EXPECT_EQ(f.ActiveVertex, 1);
  EXPECT_EQ(f.HatchSpacing(), 2.0);
  EXPECT_EQ(f.TextureScale, 2);
  EXPECT_EQ(f.Visible, 1);
  // Set to something other than 0 first, so that the reset by SetDefaults can be seen.
  f.UndoRefCount = 3;
  f.SetDefaults();
  EXPECT_EQ(f.UndoRefCount, 0);
  EXPECT_NE(f.ObjectId, 0);
}

TEST(TFigureTest, PointAccess)
{
  TFigure f(TFigure::StaticClass(), nullptr, 1, nullptr);
  EXPECT_EQ(f.GetPoint(1), TDoublePoint{}) << "no points: (0, 0, 0)";
  f.SetPoint(1, DoublePoint(1, 2));
  f.SetPoint(2, DoublePoint(3, 4));
  // Points are numbered from 1, and the count is kept apart from the array: storing a point does
  // not raise it.
  f.PointCount = 2;
  EXPECT_EQ(f.GetPoint(7), DoublePoint(1, 2)) << "beyond the array: point 1";
  // Writing point 5 into an array of two makes room for five and leaves points 3 and 4 at zero.
  f.SetPoint(5, DoublePoint(9, 9));
  ASSERT_EQ(f.Points.size(), 5u);
  EXPECT_EQ(f.GetPoint(3), TDoublePoint{});
  EXPECT_EQ(f.GetPoint(4), TDoublePoint{});
  EXPECT_EQ(f.PointCount, 2) << "growing the array leaves the count";
  // Zero and negative numbers are ignored; neither may write in front of the array or land on
  // point 1.
  f.SetPoint(0, DoublePoint(5, 5));
  f.SetPoint(-4, DoublePoint(5, 5));
  EXPECT_EQ(f.GetPoint(1), DoublePoint(1, 2));
  // Unlike GetPoint, which falls back to point 1, this gives the zero point for a number out of
  // range.
  EXPECT_EQ(f.GetBasePoint(9), TDoublePoint{});
  TDoublePointArr first;
  // Nine points are asked for and two come back: the limit is PointCount, not the five places in
  // the array.
  f.GetFirstPoints(first, 9);
  EXPECT_EQ(first.size(), 2u);
  // Cuts the array back to the count, from five places to two, which drops the point stored at 5.
  f.TrimPoints();
  EXPECT_EQ(f.Points.size(), 2u);
  // Point 3 no longer exists after the trim, so this call must do no harm; the next one addresses
  // a real point.
  f.SetPointZ(3, 1.0);
  f.SetPointZ(2, 1.0);
  EXPECT_EQ(f.GetPoint(2).Z, 1.0);
  f.ClearPoints();
  EXPECT_EQ(f.PointCount, 0);
  EXPECT_TRUE(f.Points.empty());

  // While Loaded, every point the growth adds runs PointAdded.
  auto line = Line(0, 0, 1, 1);
  line->Loaded = 1;
  // Clears what the construction of the line counted, so that only the growth below is measured.
  line->PointsAdded = 0;
  line->SetPoint(5, DoublePoint(1, 1));
  // Growing from two points to five adds points 3, 4 and 5, hence three calls for a single
  // SetPoint.
  EXPECT_EQ(line->PointsAdded, 3);
}

TEST(TFigureTest, RotationTurnsFromTheBasePoints)
{
  auto line = Line(10, 0, 20, 0);
  const TDoublePoint c = DoublePoint(0, 0);
  line->Rotate(c, std::numbers::pi / 2);
  line->Rotate(c, std::numbers::pi / 2);
  // Two quarter turns without an edit between: one half turn from the base points.
  const TDoublePoint once = RotatePoint(c, DoublePoint(10, 0), std::numbers::pi);
  // Exact equality is intended: both sides come from one turn of (10, 0) by pi. Turning the
  // already turned point a second time would add its own rounding and could miss by a last digit.
  EXPECT_EQ(line->GetPoint(1), once);
  EXPECT_DOUBLE_EQ(line->Angle, std::numbers::pi);

  // An edit marks the figure modified: the next turn starts from the current points.
  line->SetPoint(2, DoublePoint(-30, 0));
  line->SetModified();
  line->Rotate(c, std::numbers::pi / 2);
  // The angle starts anew as well: it is pi / 2 and not the 3 pi / 2 that a third turn in the same
  // run would give.
  EXPECT_DOUBLE_EQ(line->Angle, std::numbers::pi / 2);
  ExpectNear(line->GetPoint(2), DoublePoint(0, -30));
}

TEST(TFigureTest, MoveMovesPointsJoinsAndAttachedFiguresButNotAnAnchoredFigure)
{
  auto box = TTestBox::StaticClass().NewInstance(nullptr, 1, nullptr);
  for (int i = 1; i <= 4; ++i)
    box->SetPoint(i, DoublePoint(i, i));
  // Needed because SetPoint leaves the count at its old value.
  box->PointCount = 4;
  auto joined = Line(1, 1, 9, 9);
  // Ties the first end of the line to the box. Moving the box by (2, 3) then takes that end from
  // (1, 1) to (3, 4), with no call on the line itself.
  joined->SetStartJoin(box.get());
  box->AttachOwned(Line(0, 0, 1, 0));
  box->Move(2, 3);
  EXPECT_EQ(box->GetPoint(4), DoublePoint(6, 7));
  // The centre was never set and reads as zero, so after the move it equals the offset.
  EXPECT_EQ(box->RotationCenter(), DoublePoint(2, 3));
  EXPECT_EQ(joined->GetPoint(1), DoublePoint(3, 4)) << "the joined end follows";
  EXPECT_EQ(box->AttachedFigures[0]->GetPoint(2), DoublePoint(3, 3));

  // Set only after the first move, so the same box shows both behaviours; the second move must
  // leave it at (6, 7).
  static_cast<TTestBox*>(box.get())->Anchored = true;
  box->Move(100, 100);
  EXPECT_EQ(box->GetPoint(4), DoublePoint(6, 7));
}

TEST(TFigureTest, ScaleMirrorAndBounds)
{
  auto line = Line(2, 4, 6, 8);
  line->Radius = 2;
  // The factors apply per axis: (2, 4) becomes (1, 8) and (6, 8) becomes (3, 16). The radius goes
  // from 2 to 4, so here it follows the factor 2 and not 0.5.
  line->Scale(DoublePoint(0, 0), 0.5, 2);
  EXPECT_EQ(line->GetPoint(2), DoublePoint(3, 16));
  EXPECT_EQ(line->Radius, 4);
  // The two points define the axis, here the vertical through the origin, so x changes sign and y
  // stays.
  line->Mirror(DoublePoint(0, 0), DoublePoint(0, 1));
  ExpectNear(line->GetPoint(1), DoublePoint(-1, 8));
  double maxX = 0, maxY = 0, minX = 0, minY = 0;
  // The maxima come before the minima in the argument list. The zeros passed in must not take
  // part: the true maximum of x is -1, and comparing with the 0 already there would keep 0.
  line->GetBounds(maxX, maxY, minX, minY);
  EXPECT_EQ(maxX, -1);
  EXPECT_EQ(minX, -3);
  EXPECT_EQ(maxY, 16);
  EXPECT_EQ(minY, 8);
  TDoubleRect r;
  line->GetBoundsRect(r);
  EXPECT_EQ(r, DoubleRect(-3, 8, -1, 16));
  // The corners are given the wrong way round, x from 0 to -5 and y from 20 to 0, and the test
  // must still succeed.
  EXPECT_TRUE(line->IsInsideRect(DoubleRect(0, 20, -5, 0)));
  // This rectangle starts at x = -2 and cuts off the end at -3; overlapping is not enough.
  EXPECT_FALSE(line->IsInsideRect(DoubleRect(-2, 0, 0, 20)));
  // A figure of shape kind 0 leaves the values as they were.
  TFigure none(TFigure::StaticClass(), nullptr, 1, nullptr);
  double a = 1, b = 2, c = 3, d = 4;
  none.GetBounds(a, b, c, d);
  EXPECT_EQ(a + b + c + d, 10);
}

TEST(TFigureTest, SnapToVertexReaches12Pixels)
{
  auto line = Line(10, 10, 50, 50);
  // The vertex is at (10, 10) and y already matches, so x alone decides: 15.9 and 4.1 lie 5.9
  // units away on either side, 16.1 and 3.9 lie 6.1 away.
  struct TCase {
    double x;
    bool snaps;
  } cases[] = {{15.9, true}, {16.1, false}, {4.1, true}, {3.9, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.x);
    double x = c.x, y = 10;
    // Zoom 2: 5.9 units are 11.8 pixels, 6.1 units 12.2.
    EXPECT_EQ(line->SnapToVertex(x, y, 2.0), c.snaps);
    // The coordinates are passed by reference and overwritten on a snap; on a miss they must come
    // back unchanged.
    EXPECT_EQ(x, c.snaps ? 10 : c.x);
  }
}

TEST(TFigureTest, StyleValues)
{
  TFigure f(TFigure::StaticClass(), nullptr, 1, nullptr);
  // Indexes 16 and 17 both end up in PatternColor, so the later call wins.
  f.SetStyleValue(16, 0x11);
  EXPECT_EQ(f.PatternColor, 0x11);
  f.SetStyleValue(17, 0x22);
  EXPECT_EQ(f.PatternColor, 0x22);
  const TFigure before(TFigure::StaticClass(), nullptr, 1, nullptr);
  f.SetStyleValue(6, 99);
  EXPECT_EQ(f.PatternColor, 0x22) << "index 6 changes nothing";
  // Each index gets its own value, 40 to 45, so two swapped members would be noticed.
  for (int i : {0, 1, 2, 3, 4, 5})
    f.SetStyleValue(i, 40 + i);
  EXPECT_EQ(f.PenColor, 40);
  EXPECT_EQ(f.PenWidth, 41);
  EXPECT_EQ(f.BrushColor, 42);
  EXPECT_EQ(f.PenStyle, 43);
  EXPECT_EQ(f.BrushStyle, 44);
  EXPECT_EQ(f.RowStyle, 45);
  // The pattern colour comes first and the background second, which lands in BrushColor. The call
  // also switches BrushStyle to 21, whatever it was before.
  f.SetHatchFill(3, 0x0000FF, 0x00FF00, 1.5);
  EXPECT_EQ(f.BrushStyle, 21);
  EXPECT_EQ(f.HatchKind, 3);
  EXPECT_EQ(f.PatternColor, 0x0000FF);
  EXPECT_EQ(f.BrushColor, 0x00FF00);
  EXPECT_EQ(f.HatchSpacing(), 1.5);
  f.SetPictureFill(QStringLiteral("a.bmp"), 3);
  EXPECT_EQ(f.TextureIndex, 25);
  EXPECT_EQ(f.PictureFile(), QStringLiteral("a.bmp"));
}

TEST(TFigureTest, HitTestOfALineWithoutDrawing)
{
  auto line = Line(0, 0, 100, 0);
  line->PenWidth = 1;
  EXPECT_TRUE(line->HitTest(50, 1.9)) << "within the tolerance of the segment";
  EXPECT_FALSE(line->HitTest(50, 3.5));
  // The point lies on the endless line through both ends but 10 units past the segment, so the
  // distance must be taken to the segment.
  EXPECT_FALSE(line->HitTest(110, 0));
  TFigure none(TFigure::StaticClass(), nullptr, 1, nullptr);
  EXPECT_FALSE(none.HitTest(0, 0));
  // Returns a plain pointer to the figure that was hit; ownership stays with the caller's
  // unique_ptr.
  EXPECT_EQ(line->FigureAt(50, 0), line.get());
}

TEST(TFigureTest, PenOfLayerColourFollowsTheLayer)
{
  QImage image(50, 50, QImage::Format_RGB32);
  image.fill(Qt::white);
  TPainterCanvas canvas(&image);
  TVRDrawEngine engine;
  // The engine draws through the canvas and the canvas into the image, so they are declared in
  // that order and go away in reverse.
  engine.SetCanvas(&canvas);
  TLayer blue(QStringLiteral("blue")), red(QStringLiteral("red"));
  // Colours here have blue in the high byte and red in the low one, so 0xFF0000 is blue. QImage
  // pixels are the other way round.
  blue.PenColor = 0xFF0000;
  red.PenColor = 0x0000FF;
  auto line = Line(1, 1, 40, 40);
  line->PenColor = clLayerColor;
  // The line only points to its layer. Both layers are declared before it and therefore outlive
  // it.
  line->Layer = &blue;
  line->Draw(engine, false);
  EXPECT_EQ(engine.GetPenColor(), 0xFF0000);
  // Only the layer is exchanged; PenColor still holds the marker, and the real colour is looked up
  // at each drawing.
  line->Layer = &red;
  line->Draw(engine, false);
  EXPECT_EQ(engine.GetPenColor(), 0x0000FF);
  line->Draw(engine, true);
  EXPECT_EQ(engine.GetPenColor(), clSilver) << "grayed";
  // (20, 20) lies on the diagonal stroke. The mask removes the alpha byte that pixel() returns,
  // and silver reads the same in either byte order.
  EXPECT_EQ(image.pixel(20, 20) & 0xFFFFFF, 0xC0C0C0u) << "the stroke reached the image";
}

TEST(TFigureTest, DestroyingAJoinedFigureClearsTheJoin)
{
  auto line = Line(0, 0, 1, 1);
  {
    auto box = TTestBox::StaticClass().NewInstance(nullptr, 1, nullptr);
    // A join is recorded on both sides, as StartJoin in the line and as an entry in the box's
    // Joins. Whichever figure goes first has to clear the other side, or a dangling pointer stays
    // behind.
    line->SetStartJoin(box.get());
    ASSERT_EQ(box->Joins.size(), 1u);
  }
  EXPECT_EQ(line->StartJoin, nullptr);
  // And the other way round: a destroyed line leaves the target's list.
  auto box = TTestBox::StaticClass().NewInstance(nullptr, 1, nullptr);
  line->SetStartJoin(box.get());
  line.reset();
  EXPECT_TRUE(box->Joins.empty());
}

TEST(TFigureTest, AttachedFiguresAreOwnedAndDetachedBackWithoutADrawing)
{
  auto owner = Line(0, 0, 10, 0);
  owner->AttachOwned(Line(1, 1, 2, 2));
  // A borrowed pointer: the owner's list holds the figure, so it is valid only until the figure is
  // detached.
  TFigure* att = owner->AttachedFigures[0].get();
  att->SetSelected(1);
  TFigureList sel;
  owner->SetSelected(1);
  owner->CollectSelected(sel);
  // The count is the owner plus its attached figure, so collecting goes down into the attached
  // ones.
  EXPECT_EQ(sel.size(), 2u);
  // From here on the pointer must not be used, not even to read a member.
  EXPECT_TRUE(owner->Detach(att)) << "without a drawing the detached figure is freed";
  EXPECT_TRUE(owner->AttachedFigures.empty());
  // A figure that is not in the list is refused, and nothing is freed.
  EXPECT_FALSE(owner->Detach(owner.get()));
  owner->AttachOwned(Line(1, 1, 2, 2));
  owner->DetachAll();
  EXPECT_TRUE(owner->AttachedFigures.empty());
}

TEST(TFigureTest, RarelySetMembersReadEmptyUntilSetAndGiveBackWhatWasSet)
{
  auto fresh = Line(0, 0, 1, 1);
  EXPECT_TRUE(fresh->PopupCaptions().isEmpty());
  EXPECT_TRUE(fresh->IntPoints().empty());
  EXPECT_TRUE(fresh->CName().isEmpty());
  EXPECT_TRUE(fresh->PictureFile().isEmpty());
  EXPECT_TRUE(fresh->LabelText().isEmpty());
  EXPECT_EQ(fresh->AttachedBitmap(), nullptr);
  EXPECT_EQ(fresh->CustomData(), nullptr);
  EXPECT_EQ(fresh->Height3D(), 0.0);
  EXPECT_EQ(fresh->DraggedHandle(), nullptr);

  // Each member alone, set and read back, then cleared: the others stay unset.
  struct Case {
    const char* Name;
    // Plain function pointers, so the lambdas in the table can't capture anything. They can still
    // use the grip because it is static.
    void (*Set)(TFigure&);
    bool (*IsSet)(const TFigure&);
    void (*Clear)(TFigure&);
  };
  // A grip address that is only compared, never followed.
  static TModPoint* const grip = reinterpret_cast<TModPoint*>(uintptr_t{0x1000});
  // The height case uses -0.0, which compares equal to 0 but has its sign bit set. A store that
  // skipped values equal to 0 would lose it, so IsSet looks at the sign as well.
  const Case cases[] = {
      {"captions", [](TFigure& f) { f.SetPopupCaptions(QStringLiteral("A, B")); },
       [](const TFigure& f) { return f.PopupCaptions() == QStringLiteral("A, B"); },
       [](TFigure& f) { f.SetPopupCaptions(QString()); }},
      {"int points", [](TFigure& f) { f.EditIntPoints().push_back(TPoint{3, -4}); },
       [](const TFigure& f) { return f.IntPoints().size() == 1 && f.IntPoints()[0].Y == -4; },
       [](TFigure& f) { f.EditIntPoints().clear(); }},
      {"host name", [](TFigure& f) { f.SetCName(QStringLiteral("Vana")); },
       [](const TFigure& f) { return f.CName() == QStringLiteral("Vana"); }, [](TFigure& f) { f.SetCName(QString()); }},
      {"picture", [](TFigure& f) { f.SetPictureFile(QStringLiteral("a.bmp")); },
       [](const TFigure& f) { return f.PictureFile() == QStringLiteral("a.bmp"); },
       [](TFigure& f) { f.SetPictureFile(QString()); }},
      {"label", [](TFigure& f) { f.SetLabelText(QStringLiteral("Şekil")); },
       [](const TFigure& f) { return f.LabelText() == QStringLiteral("Şekil"); },
       [](TFigure& f) { f.SetLabelText(QString()); }},
      {"bitmap", [](TFigure& f) { f.SetAttachedBitmap(std::make_unique<QImage>(2, 3, QImage::Format_RGB32)); },
       [](const TFigure& f) { return f.AttachedBitmap() && f.AttachedBitmap()->height() == 3; },
       [](TFigure& f) { f.SetAttachedBitmap(nullptr); }},
      {"custom data", [](TFigure& f) { f.SetCustomData(std::make_unique<TMemoryStream>(QByteArray("ab", 2))); },
       [](const TFigure& f) { return f.CustomData() && f.CustomData()->Bytes() == QByteArray("ab", 2); },
       [](TFigure& f) { f.SetCustomData(nullptr); }},
      {"height", [](TFigure& f) { f.SetHeight3D(-0.0); },
       [](const TFigure& f) { return f.Height3D() == 0 && std::signbit(f.Height3D()); },
       [](TFigure& f) { f.SetHeight3D(0); }},
      {"dragged grip", [](TFigure& f) { f.SetDraggedHandle(grip); },
       [](const TFigure& f) { return f.DraggedHandle() == grip; }, [](TFigure& f) { f.SetDraggedHandle(nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = Line(0, 0, 1, 1);
    c.Set(*f);
    EXPECT_TRUE(c.IsSet(*f));
    // Setting one member must leave the other eight unset, which catches two of them sharing a
    // place.
    for (const Case& other : cases)
      if (&other != &c)
        EXPECT_FALSE(other.IsSet(*f)) << other.Name;
    c.Clear(*f);
    // After clearing, the member must read as on a fresh figure, even though room may already have
    // been made for it.
    EXPECT_FALSE(c.IsSet(*f));
  }
}

TEST(TFigureTest, MembersKeptOffTheFigureReadTheirDefaultsUntilSet)
{
  auto fresh = Line(0, 0, 1, 1);
  EXPECT_EQ(fresh->HatchSpacing(), 2.0);
  EXPECT_EQ(fresh->UserValue1(), 0);
  EXPECT_EQ(fresh->UserValue2(), 0);
  EXPECT_EQ(fresh->RotationCenter(), TDoublePoint{});

  struct Case {
    const char* Name;
    void (*Set)(TFigure&);
    bool (*IsSet)(const TFigure&);
  };
  // The members checked here have a default instead of an empty state: 2.0 for the spacing, 0 for
  // the user values and the centre.
  const Case cases[] = {
      {"hatch spacing", [](TFigure& f) { f.SetHatchSpacing(0.5); },
       [](const TFigure& f) { return f.HatchSpacing() == 0.5; }},
      {"user value 1", [](TFigure& f) { f.SetUserValue1(-7); }, [](const TFigure& f) { return f.UserValue1() == -7; }},
      {"user value 2", [](TFigure& f) { f.SetUserValue2(9); }, [](const TFigure& f) { return f.UserValue2() == 9; }},
      {"centre", [](TFigure& f) { f.SetRotationCenter(TDoublePoint{3, -4, 5}); },
       [](const TFigure& f) { return f.RotationCenter() == TDoublePoint{3, -4, 5}; }},
      // A negative zero is a value of its own.
      {"centre -0", [](TFigure& f) { f.SetRotationCenter(DoublePoint(0, -0.0)); },
       [](const TFigure& f) { return std::signbit(f.RotationCenter().Y); }},
      // X and Y alone keep the Z set before.
      {"centre X and Y",
       [](TFigure& f) {
         f.SetRotationCenter(TDoublePoint{1, 1, 6});
         // The form with two arguments replaces X and Y alone, so the 6 from the call before must
         // survive.
         f.SetRotationCenter(2, 3);
       },
       [](const TFigure& f) { return f.RotationCenter() == TDoublePoint{2, 3, 6}; }},
      // A move carries an unset centre along.
      {"centre moved", [](TFigure& f) { f.Move(1, 2); },
       [](const TFigure& f) { return f.RotationCenter() == DoublePoint(1, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case needs a new figure: the moved centre is (1, 2) only if it starts from an untouched
    // (0, 0).
    auto f = Line(0, 0, 1, 1);
    c.Set(*f);
    EXPECT_TRUE(c.IsSet(*f));
  }
}

TEST(TFigureTest, SparseListReadsAsAnEmptyListUntilFilled)
{
  TSparseList<int> list;
  // Code that expects a vector can read the list even before it holds anything.
  const std::vector<int>& none = list;
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(list.begin(), list.end());
  // Operations that leave an unmade list empty are safe on it.
  list.erase(list.begin(), list.end());
  list.clear();
  list.assign(none.begin(), none.end());
  std::vector<int> plain;
  // Swapping two empty lists must work as well and leave both empty.
  list.swap(plain);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.size(), 0u);

  plain = {4, 5, 6, 7};
  // The contents change sides: the list takes the four numbers and the plain vector is left with
  // what the list had, nothing.
  list.swap(plain);
  EXPECT_TRUE(plain.empty());
  EXPECT_EQ(list, (std::vector<int>{4, 5, 6, 7}));
  // Removes the 5 and returns a pointer to the element that moved into its place, the 6.
  int* next = list.erase(list.begin() + 1);
  EXPECT_EQ(*next, 6);
  // From {4, 6, 7} this removes all between the first and the last element, here the 6 alone; with
  // the 8 added next the list is {4, 7, 8}.
  list.erase(list.begin() + 1, list.end() - 1);
  list.push_back(8);
  EXPECT_EQ(list, (std::vector<int>{4, 7, 8}));
  // 4 + 8 + 7; the sum goes through three different ways of access.
  EXPECT_EQ(list.front() + list.back() + list[1], 19);
  // Edit gives the vector itself, for operations the list does not offer; the position must come
  // from that same vector.
  list.Edit().insert(list.Edit().begin(), 1);
  EXPECT_EQ(std::vector<int>(list), (std::vector<int>{1, 4, 7, 8}));
  list.clear();
  EXPECT_TRUE(list.empty());
}
