// Fitting poly-Bezier curves to points: the shape of every result, the
// straight cases worked by hand, the window in which Newton steps run, and
// inputs that cannot be fitted.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cad/foundation/VRCurves.h"
#include "cad/foundation/VRFitCurve.h"

namespace {

TDoublePointArr Pts(std::initializer_list<std::pair<double, double>> L)
{
  TDoublePointArr out;
  for (auto [x, y] : L)
    out.push_back(TDoublePoint{x, y, 7});
  return out;
}

/// N points on the upper half circle of radius R about the origin, left to right.
TDoublePointArr HalfCircle(int N, double R)
{
  TDoublePointArr out;
  for (int i = 0; i < N; ++i) {
    const double a = 3.141592653589793 * (1.0 - double(i) / (N - 1));
    out.push_back(TDoublePoint{R * std::cos(a), R * std::sin(a), 0});
  }
  return out;
}

BezierCurve To2D(const TDoublePointArr& P)
{
  BezierCurve out;
  for (const TDoublePoint& p : P)
    out.push_back(T2DPoint{p.X, p.Y});
  return out;
}

}  // namespace

TEST(VRFitCurve, EveryResultHasWholePiecesFromTheFirstToTheLastPoint)
{
  struct Case {
    const char* Name;
    TDoublePointArr Points;
    double Tolerance;
  } cases[] = {
      {"two points", Pts({{1, 2}, {4, 6}}), 1},
      {"right angle", Pts({{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}}), 1},
      {"zigzag", Pts({{0, 0}, {1, 5}, {2, 0}, {3, 5}, {4, 0}, {5, 5}, {6, 0}}), 0.5},
      {"repeated points", Pts({{0, 0}, {0, 0}, {3, 3}, {3, 3}, {6, 0}}), 1},
      {"half circle", HalfCircle(20, 50), 1},
      {"huge spacing ratio", Pts({{0, 0}, {1e-9, 0}, {1e9, 1}, {1e9 + 1e-9, 1}}), 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    TDoublePointArr out;
    ASSERT_TRUE(FitBezierToPoints(k.Points, out, k.Tolerance));
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(out.size() % 3, 1u);
    EXPECT_EQ(out.front().X, k.Points.front().X);
    EXPECT_EQ(out.front().Y, k.Points.front().Y);
    EXPECT_EQ(out.back().X, k.Points.back().X);
    EXPECT_EQ(out.back().Y, k.Points.back().Y);
    for (const TDoublePoint& p : out) {
      EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y));
      EXPECT_EQ(p.Z, 0);
    }
  }
}

TEST(VRFitCurve, StraightRunsGiveOneStraightPiece)
{
  // Two points: the handles lie a third of the way along the end tangents.
  TDoublePointArr out;
  ASSERT_TRUE(FitBezierToPoints(Pts({{0, 0}, {9, 0}}), out, 1));
  ASSERT_EQ(out.size(), 4u);
  EXPECT_DOUBLE_EQ(out[1].X, 3);
  EXPECT_DOUBLE_EQ(out[2].X, 6);
  EXPECT_EQ(out[1].Y, 0);
  EXPECT_EQ(out[2].Y, 0);

  // Seven evenly spaced points on a line: chord parameters i / 6 make the
  // least-squares handles exactly the thirds, x(u) = 6u, and the error 0.
  ASSERT_TRUE(FitBezierToPoints(Pts({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}}), out, 1));
  ASSERT_EQ(out.size(), 4u);
  EXPECT_NEAR(out[1].X, 2, 1e-9);
  EXPECT_NEAR(out[2].X, 4, 1e-9);
  EXPECT_NEAR(out[1].Y, 0, 1e-9);
  EXPECT_NEAR(out[2].Y, 0, 1e-9);
}

TEST(VRFitCurve, ToleranceZeroSplitsDownToPairsOfPoints)
{
  // No error is below 0: every run splits until it holds two points. A long
  // run must not exhaust the stack.
  TDoublePointArr pts;
  for (int i = 0; i < 1000; ++i)
    pts.push_back(TDoublePoint{double(i), double(i % 2), 0});
  TDoublePointArr out;
  ASSERT_TRUE(FitBezierToPoints(pts, out, 0));
  EXPECT_EQ(out.size(), 3u * (pts.size() - 1) + 1);
  for (size_t i = 0; i < pts.size(); ++i) {
    EXPECT_EQ(out[3 * i].X, pts[i].X);
    EXPECT_EQ(out[3 * i].Y, pts[i].Y);
  }
}

TEST(VRFitCurve, NewtonStepsRunOnlyInsideTheToleranceWindow)
{
  // The error of the first piece fitted to a half circle with chord
  // parameters, computed here from the same least-squares piece.
  // Four points: the split runs that follow hold two and three points, which
  // the least-squares piece fits exactly, so every step counted belongs to
  // the first run.
  const TDoublePointArr pts = HalfCircle(4, 40);
  const BezierCurve d = To2D(pts);
  const int n = static_cast<int>(d.size());
  TDoubleArray u(n, 0.0);
  for (int i = 1; i < n; ++i)
    u[i] = u[i - 1] + std::hypot(d[i].X - d[i - 1].X, d[i].Y - d[i - 1].Y);
  for (double& v : u)
    v /= u.back();
  // The end tangents the fit takes: towards the second and the last but one point.
  const double l1 = std::hypot(d[1].X - d[0].X, d[1].Y - d[0].Y);
  const double l2 = std::hypot(d[n - 2].X - d[n - 1].X, d[n - 2].Y - d[n - 1].Y);
  const T2DPoint t1{(d[1].X - d[0].X) / l1, (d[1].Y - d[0].Y) / l1};
  const T2DPoint t2{(d[n - 2].X - d[n - 1].X) / l2, (d[n - 2].Y - d[n - 1].Y) / l2};
  const BezierCurve piece = GenerateBezierPiece(d, 0, n - 1, u, t1, t2);
  double worst = 0;
  for (int i = 1; i < n - 1; ++i) {
    const TDoublePoint q = BezierPoint(TDoublePoint{piece[0].X, piece[0].Y}, TDoublePoint{piece[1].X, piece[1].Y},
                                       TDoublePoint{piece[2].X, piece[2].Y}, TDoublePoint{piece[3].X, piece[3].Y},
                                       u[i]);
    worst = std::max(worst, (q.X - d[i].X) * (q.X - d[i].X) + (q.Y - d[i].Y) * (q.Y - d[i].Y));
  }
  ASSERT_GT(worst, 1.0);  // a window between sqrt(worst) and worst exists

  struct Case {
    const char* Name;
    double Tolerance;
    bool Steps;
  } cases[] = {
      {"tolerance 1 never iterates", 1.0, false},
      {"error below the tolerance: one piece", worst * 1.01, false},
      {"error above the tolerance squared: split at once", std::sqrt(worst) * 0.99, false},
      {"error inside the window", (std::sqrt(worst) + worst) / 2, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    BezierCurve out;
    int32_t steps = 0;
    FitBezierCurve(d, n, k.Tolerance, out, &steps);
    EXPECT_EQ(steps > 0, k.Steps) << steps;
    // One round takes one step for every point of the first run.
    if (k.Steps) {
      EXPECT_EQ(steps % n, 0);
    }
    EXPECT_EQ(out.size() % 3, 1u);
  }
}

TEST(VRFitCurve, NewtonStepWorkedValues)
{
  // Q(u) = (3u, 0): Q' = (3, 0), Q'' = 0. From u = 0.2 towards P = (1.5, 1):
  // Q - P = (-0.9, -1), numerator -2.7, denominator 9, new u = 0.2 + 0.3.
  const BezierCurve line{{0, 0}, {1, 0}, {2, 0}, {3, 0}};
  EXPECT_DOUBLE_EQ(NewtonRootStep(line, T2DPoint{1.5, 1}, 0.2), 0.5);
  // A piece shrunk to a point has no derivative: the parameter stays.
  const BezierCurve dot{{2, 2}, {2, 2}, {2, 2}, {2, 2}};
  EXPECT_EQ(NewtonRootStep(dot, T2DPoint{5, 5}, 0.3), 0.3);
}

TEST(VRFitCurve, InputsThatCannotBeFittedGiveNoFit)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* Name;
    TDoublePointArr Points;
  } cases[] = {
      {"no points", {}},
      {"one point", Pts({{1, 1}})},
      {"all points coincide", Pts({{2, 3}, {2, 3}, {2, 3}})},
      {"a NaN point", Pts({{0, 0}, {nan, 1}, {4, 4}})},
      {"an infinite point", Pts({{0, 0}, {std::numeric_limits<double>::infinity(), 1}})},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    TDoublePointArr out = Pts({{9, 9}});
    EXPECT_FALSE(FitBezierToPoints(k.Points, out, 1));
    EXPECT_TRUE(out.empty());
  }
}
