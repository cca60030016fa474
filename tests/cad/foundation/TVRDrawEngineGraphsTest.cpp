// Math-graph plotting on a real image and a recording canvas.
#include <gtest/gtest.h>

#include <algorithm>

#include "cad/foundation/TVRDrawEngineGraphs.h"
#include "tests/cad/foundation/EngineBench.h"

namespace {

/// The graph of Formula in (0, 0)-(100, 100) about the centre, 10 pixels a unit.
struct Graph {
  bool Ticks = true, Labels = false, Pi = false;
  double Step = 1;
  TDoubleRect R{0, 0, 100, 100};
  void Draw(EngineBench& B, const QString& Formula) const
  {
    DrawMathGraph(B.Engine, R, clRed, 50, 50, 1, psSolid, clBlue, 10, Formula, Ticks, Labels, Pi, Step);
  }
};

std::vector<QString> Texts(const TRecordingCanvas& C)
{
  std::vector<QString> out;
  for (const QString& call : C.Calls())
    if (call.startsWith(QStringLiteral("TextOut ")))
      out.push_back(call.section(u' ', 3));
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(DrawMathGraph, FormulaXDrawsTheDiagonalWithATickPerUnit)
{
  EngineBench b;
  Graph().Draw(b, QStringLiteral("x"));
  for (auto [x, y] : std::vector<std::pair<int, int>>{{60, 40}, {80, 20}, {30, 70}, {99, 1}})
    EXPECT_EQ(b.At(x, y), clRed) << x << "," << y;
  // Ticks: 4-pixel strokes across each half-axis at every unit.
  for (auto [x, y] : std::vector<std::pair<int, int>>{{70, 48}, {70, 51}, {30, 48}, {90, 49}, {48, 40}, {51, 60}, {49, 20}})
    EXPECT_EQ(b.At(x, y), clBlue) << x << "," << y;
  for (auto [x, y] : std::vector<std::pair<int, int>>{{75, 48}, {48, 45}, {70, 53}, {110, 50}, {50, 110}})
    EXPECT_FALSE(b.Set(x, y)) << x << "," << y;
}

TEST(DrawMathGraph, NamesAreCaseInsensitive)
{
  EngineBench a, b, c;
  Graph().Draw(a, QStringLiteral("Sin(x)"));
  Graph().Draw(b, QStringLiteral("SIN(X)"));
  Graph().Draw(c, QStringLiteral("sin(x)*2/2+0*PI"));
  EXPECT_GT(a.CountSet(), 100);
  EXPECT_EQ(a.Canvas.Image(), b.Canvas.Image());
  EXPECT_EQ(a.Canvas.Image(), c.Canvas.Image());
  EXPECT_EQ(a.At(50 + 16, 50 - 10), clRed);  // sin(1.6) = 0.9996
}

TEST(DrawMathGraph, LabelsInUnitsAndInMultiplesOfPi)
{
  {
    EngineBench b;
    Graph g;
    g.Labels = true;
    g.Step = 2;
    g.Draw(b, QStringLiteral("0"));
    EXPECT_EQ(Texts(b.Canvas), (std::vector<QString>{"-2", "-2", "-4", "-4", "2", "2", "4", "4"}));
  }
  {
    // A step below 1 counts as 1.
    EngineBench half, one;
    Graph g;
    g.Labels = true;
    g.Step = 0.5;
    g.Draw(half, QStringLiteral("0"));
    g.Step = 1;
    g.Draw(one, QStringLiteral("0"));
    EXPECT_EQ(Texts(half.Canvas), Texts(one.Canvas));
    EXPECT_EQ(Texts(one.Canvas).size(), 20u);
  }
  {
    // Pi labels: ticks every Round(10 * pi / 2) = 16 pixels, "1π" at 32; the
    // y axis, 10 pixels each way, keeps its units.
    EngineBench b;
    Graph g;
    g.Labels = true;
    g.Pi = true;
    g.R = TDoubleRect{0, 40, 100, 60};
    g.Draw(b, QStringLiteral("0"));
    const QString pi = QString(QChar(0x03C0));
    EXPECT_EQ(Texts(b.Canvas), (std::vector<QString>{"-1", "-1" + pi, "1", "1" + pi}));
    for (int x : {66, 82, 98, 34, 18})
      EXPECT_EQ(b.At(x, 48), clBlue) << x;
    EXPECT_FALSE(b.Set(60, 48));
    EXPECT_FALSE(b.Set(70, 48));
  }
}

TEST(DrawMathGraph, BadValuesKeepThePreviousOne)
{
  struct Case {
    const char* Formula;
    int X, Y;
  };
  // sqrt of a negative number and a formula that never parses stay on the x axis.
  // (Checked between the ticks, which lie on every tenth column.)
  for (const Case& c : std::vector<Case>{{"sqrt(x)", 25, 50}, {"sqrt(x)", 90, 30}, {"sin(", 25, 50}, {"sin(", 95, 50},
                                          {"1/(x-1)*0+1", 60, 40}}) {
    SCOPED_TRACE(c.Formula);
    EngineBench b;
    Graph().Draw(b, QString::fromLatin1(c.Formula));
    EXPECT_EQ(b.At(c.X, c.Y), clRed);
  }
}

TEST(DrawMathGraph, NothingWithoutWidthAndOnlyTheVisibleColumnsOfAHugeGraph)
{
  {
    EngineBench b;
    Graph g;
    g.R = TDoubleRect{30, 0, 30, 100};
    g.Draw(b, QStringLiteral("x"));
    EXPECT_EQ(b.CountSet(), 0);
  }
  {
    // Two billion columns: only the 200 on the image are evaluated and walked.
    EngineBench b;
    Graph g;
    g.R = TDoubleRect{-1e9, -1e9, 1e9, 1e9};
    g.Labels = true;
    g.Draw(b, QStringLiteral("x"));
    EXPECT_EQ(b.At(60, 40), clRed);
    EXPECT_EQ(b.At(150, 48), clBlue);
  }
}

TEST(DrawMathGraph, TheClipThatWasThereIsPutBack)
{
  EngineBench b;
  const TRegion view = TRegion::Rect(0, 0, 150, 150);
  b.Canvas.SelectClipRegion(&view);
  Graph().Draw(b, QStringLiteral("x"));
  ASSERT_TRUE(b.Canvas.HasClip());
  EXPECT_EQ(b.Canvas.GetClipRegion(), view);

  EngineBench none;
  Graph().Draw(none, QStringLiteral("x"));
  EXPECT_FALSE(none.Canvas.HasClip());
}
