// Host-drawn figures: drawn and hit-tested as their base shape unless the
// host answers, made by the tools with the host's name, copied and stored
// with it.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>

#include "RecordBytes.h"
#include "cad/control/TVectrune.h"
#include "cad/figures/TUserFigures.h"
#include "platform/Canvas.h"
#include "TestFigureClasses.h"
#include "ToolDriver.h"

namespace {

constexpr double kPi = 3.141592653589793;

/// One host-drawn class with a base shape of the same geometry.
struct Shape {
  const char* Class;
  // Makes a new base figure at every call. The tests call it more than once for a shape, to get
  // the plain figure and the ones that are turned into host-drawn figures.
  std::function<std::unique_ptr<TFigure>(TVRDrawing*, TLayer*)> MakeBase;
  // A point that must hit the shape, worked out from its geometry: the circle's is 50 + 20 = 70 at
  // the height of its centre, and the line's is the middle of (10,10) and (90,70).
  TDoublePoint OnOutline;
};

std::vector<Shape> Shapes()
{
  return {
      {"TUserRectangle",
       [](TVRDrawing* D, TLayer* L) {
         return std::make_unique<TRectangle>(2, 20, 20, 80, 60, psSolid, clBlue, bsSolid, clYellow, L, 1, D);
       },
       DoublePoint(50, 20)},
      {"TUserLine",
       [](TVRDrawing* D, TLayer* L) {
         return std::make_unique<TLine>(2, 10, 10, 90, 70, psSolid, clRed, 0, L, 1, D);
       },
       DoublePoint(50, 40)},
      {"TUserVertex", [](TVRDrawing* D, TLayer* L) { return std::make_unique<TVertex>(L, 40, 40, 1, D); },
       DoublePoint(40, 40)},
      {"TUserCircle",
       [](TVRDrawing* D, TLayer* L) {
         return std::make_unique<TCircle>(2, 50, 40, 20, psSolid, clGreen, bsClear, clWhite, L, 1, D);
       },
       DoublePoint(70, 40)},
      {"TUserArc",
       [](TVRDrawing* D, TLayer* L) {
         return std::make_unique<TArc>(2, 50, 40, 20, 0, kPi, psSolid, clBlack, bsClear, clWhite, asOpen, L, 1, D);
       },
       DoublePoint(50, 60)},
      {"TUserEllipse",
       [](TVRDrawing* D, TLayer* L) {
         return std::make_unique<TEllipse>(2, 50, 40, 30, 15, 0, psSolid, clBlack, bsClear, clWhite, L, 1, D);
       },
       DoublePoint(80, 40)},
      {"TUserPolyline",
       [](TVRDrawing* D, TLayer* L) {
         return std::make_unique<TPolyline>(TDoublePointArr{DoublePoint(10, 10), DoublePoint(90, 10), DoublePoint(50, 70)},
                                            2, psSolid, clBlack, bsClear, clWhite, 0, true, L, 1, D);
       },
       DoublePoint(50, 10)},
  };
}

class UserFiguresTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The classes have to be registered before AddHost looks one up by name, because it uses the
    // result without testing it for null.
    RegisterTestFigureClasses();
    // The same size as the images used for rendering below.
    Drawing.resize(420, 320);
  }

  /// A host-drawn figure of the class with the base shape's geometry, in the drawing.
  TFigure* AddHost(const Shape& S, const QString& CName)
  {
    std::unique_ptr<TFigure> f =
        RecastFigure(S.MakeBase(&Drawing, Drawing.GetLayer(0)), *FindFigureClass(QString::fromLatin1(S.Class)), CName);
    return Drawing.AddFigure(std::move(f));
  }
  /// The figure drawn alone on a white image by the drawing's engine.
  QImage Render(TFigure& F)
  {
    QImage image(420, 320, QImage::Format_RGB32);
    image.fill(Qt::white);
    TVRDrawEngine* engine = Drawing.GetDrawEngine();
    TPainterCanvas canvas(&image);
    engine->SetCanvas(&canvas);
    // Drops the hit region left by an earlier draw, so that each rendering starts from the same
    // state.
    F.FreeRegion();
    F.Draw(*engine, false);
    // The engine belongs to the drawing and outlives this function, while the canvas is local.
    // Taking it back keeps the engine from pointing at a destroyed canvas.
    engine->SetCanvas(nullptr);
    return image;
  }

  TVectrune Drawing;
};

TEST_F(UserFiguresTest, WithoutAHandlerEachIsItsBaseShape)
{
  for (const Shape& s : Shapes()) {
    SCOPED_TRACE(s.Class);
    TFigure* base = Drawing.AddFigure(s.MakeBase(&Drawing, Drawing.GetLayer(0)));
    TFigure* host = AddHost(s, QStringLiteral("Vana"));
    EXPECT_EQ(host->ClassName(), QString::fromLatin1(s.Class));
    const QImage want = Render(*base);
    EXPECT_EQ(Render(*host), want);
    QImage white(420, 320, QImage::Format_RGB32);
    white.fill(Qt::white);
    // Without this check two figures that both draw nothing would count as equal.
    EXPECT_NE(want, white);
    // Both figures have been drawn by now, so the comparison also covers shapes whose hit test
    // depends on a region made while drawing.
    EXPECT_EQ(host->HitTest(s.OnOutline.X, s.OnOutline.Y), base->HitTest(s.OnOutline.X, s.OnOutline.Y));
    EXPECT_TRUE(host->HitTest(s.OnOutline.X, s.OnOutline.Y));
    QString type;
    host->GetTypeName(type);
    // The vertex's type name is spelt as the library always spelt it.
    const QString name = QString::fromLatin1(s.Class + 1);
    // The expected name is the class name without its leading T, with the vertex as the one
    // exception.
    EXPECT_EQ(type, name == QStringLiteral("UserVertex") ? QStringLiteral("UserVertext") : name);
  }
}

TEST_F(UserFiguresTest, TheHostDrawsAndTestsTheKindsItKnows)
{
  struct Call {
    QString CName;
    TCanvas* DC;
    int32_t Figure;
    bool Grayed;
  };
  std::vector<Call> calls;
  Drawing.OnUserDraw = [&](TObject*, const QString& CName, TCanvas* DC, int32_t Figure, bool isGrayed,
                           bool& drawed) {
    calls.push_back({CName, DC, Figure, isGrayed});
    // The flag is the host's answer: true means the figure has been drawn and the base shape is
    // left out, false hands the drawing back to the library.
    drawed = CName == QStringLiteral("Vana");
  };
  Drawing.OnUserHitTest = [](TObject*, const QString& CName, int32_t, double, double, bool& Test, bool& Tested) {
    if (CName == QStringLiteral("Vana")) {
      // Two separate answers: Tested says that the host has decided, and Test is what it decided.
      // A name it does not know leaves both alone, and the base shape's test applies.
      Tested = true;
      Test = false;
    }
  };
  for (const Shape& s : Shapes()) {
    SCOPED_TRACE(s.Class);
    TFigure* base = Drawing.AddFigure(s.MakeBase(&Drawing, Drawing.GetLayer(0)));
    TFigure* valve = AddHost(s, QStringLiteral("Vana"));
    TFigure* meter = AddHost(s, QStringLiteral("Sayac"));
    // Calls from the previous shape are dropped, so that exactly one call can be expected for one
    // rendering.
    calls.clear();
    // The host drew the valve: nothing of the base shape.
    QImage white(420, 320, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(Render(*valve), white);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].CName, QStringLiteral("Vana"));
    // The host is told which figure is meant by its Identity, not by its position in the drawing.
    EXPECT_EQ(calls[0].Figure, valve->Identity);
    EXPECT_NE(calls[0].DC, nullptr);
    EXPECT_FALSE(calls[0].Grayed);
    // The meter is left to the library.
    EXPECT_EQ(Render(*meter), Render(*base));
    // Tested and not hit: unselectable there.
    EXPECT_FALSE(valve->HitTest(s.OnOutline.X, s.OnOutline.Y));
    EXPECT_TRUE(meter->HitTest(s.OnOutline.X, s.OnOutline.Y));
  }
  // Outside a drawing the base shape draws and tests, the host is not asked.
  auto free = RecastFigure(Shapes()[1].MakeBase(nullptr, nullptr), TUserLine::StaticClass(), QStringLiteral("Vana"));
  calls.clear();
  TVRDrawEngine* engine = Drawing.GetDrawEngine();
  QImage image(420, 320, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    TPainterCanvas canvas(&image);
    engine->SetCanvas(&canvas);
    free->Draw(*engine, false);
    engine->SetCanvas(nullptr);
  }
  // The figure carries the name the host would claim, so an empty list shows that it is the
  // absence of a drawing that keeps the host out.
  EXPECT_TRUE(calls.empty());
}

TEST_F(UserFiguresTest, ToolsMakeFiguresWithTheHostName)
{
  // The part before the > names the class and the part after it the host's own name. ToolClassName
  // gives the tool driver what it needs to start this tool.
  Drawing.SetTool(4, QStringLiteral("TUserLine>Boru"), nullptr);
  TToolDriver tool(Drawing);
  ASSERT_TRUE(tool.SetTool(Drawing.ToolClassName()));
  tool.Click(0, 0);
  tool.MoveTo(40, 30);
  TFigure* line = tool.Click(40, 30);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->ClassName(), QStringLiteral("TUserLine"));
  EXPECT_EQ(line->CName(), QStringLiteral("Boru"));
  EXPECT_EQ(line->Mode, 1);
  EXPECT_EQ(line->Layer, Drawing.GetLayer(0));
  ExpectPoint(line->GetPoint(2), 40, 30);
  EXPECT_TRUE(line->Name.startsWith(QStringLiteral("UserLine")));

  // A polyline from a trace of n points has n - 2 points.
  Drawing.SetTool(4, QStringLiteral("TUserPolyline>Hat"), nullptr);
  ASSERT_TRUE(tool.SetTool(Drawing.ToolClassName()));
  tool.Click(0, 0);
  tool.Click(40, 0);
  tool.Click(40, 40);
  // The right click ends the polyline. Three left clicks were made before it and the figure has
  // three points, so the closing click adds none.
  auto* pl = dynamic_cast<TUserPolyline*>(tool.Click(80, 40, ssRight));
  ASSERT_NE(pl, nullptr);
  EXPECT_EQ(pl->CName(), QStringLiteral("Hat"));
  EXPECT_EQ(pl->PointCount, 3);

  Drawing.SetTool(4, QStringLiteral("TUserCircle>Sayac"), nullptr);
  ASSERT_TRUE(tool.SetTool(Drawing.ToolClassName()));
  tool.Click(10, 10);
  tool.MoveTo(20, 10);
  TFigure* circle = tool.Click(20, 10);
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->ClassName(), QStringLiteral("TUserCircle"));
  // The second click lies on the circle, so the radius is the distance from (10,10) to (20,10).
  EXPECT_EQ(circle->Radius, 10);
  EXPECT_EQ(circle->CName(), QStringLiteral("Sayac"));
}

TEST_F(UserFiguresTest, ClonesAndRecordsKeepClassAndName)
{
  for (const Shape& s : Shapes()) {
    SCOPED_TRACE(s.Class);
    // The name holds letters outside ASCII, so a record that stored it in too narrow an encoding
    // would be caught.
    TFigure* host = AddHost(s, QStringLiteral("Regülatör"));
    host->SetRotationCenter(DoublePoint(3, 4));
    std::unique_ptr<TFigure> copy = host->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ClassName(), host->ClassName());
    EXPECT_EQ(copy->CName(), host->CName());
    EXPECT_EQ(copy->Layer, host->Layer);
    EXPECT_EQ(copy->Drawing, host->Drawing);
    EXPECT_NE(copy->Name, host->Name);
    // The rotation centre is not compared for the vertex; the other classes must carry it over to
    // the copy.
    if (copy->ClassName() != QStringLiteral("TUserVertex"))
      ExpectPoint(copy->RotationCenter(), 3, 4);
    for (int32_t i = 1; i <= host->PointCount; ++i)
      ExpectPoint(copy->GetPoint(i), host->GetPoint(i).X, host->GetPoint(i).Y);

    auto back = ReadRecord(RecordOf(*host), &Drawing);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ClassName(), host->ClassName());
    EXPECT_EQ(back->CName(), QStringLiteral("Regülatör"));
    // Writing the figure that was read must give the same bytes again, so nothing is lost or
    // changed on the way. Hex text keeps a failure readable.
    EXPECT_EQ(RecordOf(*back).toHex(), RecordOf(*host).toHex());
  }
}

} // namespace
