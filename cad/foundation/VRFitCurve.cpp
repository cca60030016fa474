#include "cad/foundation/VRFitCurve.h"

#include <cmath>
#include <vector>

namespace {

constexpr int32_t kMaxIterations = 4;

T2DPoint Sub(T2DPoint A, T2DPoint B) { return T2DPoint{A.X - B.X, A.Y - B.Y}; }
T2DPoint Add(T2DPoint A, T2DPoint B) { return T2DPoint{A.X + B.X, A.Y + B.Y}; }
T2DPoint Mul(T2DPoint A, double F) { return T2DPoint{A.X * F, A.Y * F}; }
double Dot(T2DPoint A, T2DPoint B) { return A.X * B.X + A.Y * B.Y; }
double Length(T2DPoint A) { return std::sqrt(Dot(A, A)); }
double Distance(T2DPoint A, T2DPoint B) { return Length(Sub(A, B)); }

/// A zero vector stays zero.
T2DPoint Normalized(T2DPoint A)
{
  const double l = Length(A);
  return l != 0 ? Mul(A, 1.0 / l) : A;
}

/// A multiplied by L over its length; a zero vector stays zero.
T2DPoint ScaledTo(T2DPoint A, double L)
{
  const double l = Length(A);
  return l != 0 ? Mul(A, L / l) : A;
}

double B0(double U) { return (1 - U) * (1 - U) * (1 - U); }
double B1(double U) { return 3 * U * (1 - U) * (1 - U); }
double B2(double U) { return 3 * U * U * (1 - U); }
double B3(double U) { return U * U * U; }

/// De Casteljau's scheme on the control points of a curve of any degree.
T2DPoint BezierValue(BezierCurve V, double U)
{
  for (size_t level = 1; level < V.size(); ++level)
    for (size_t i = 0; i + level < V.size(); ++i)
      V[i] = Add(Mul(V[i], 1 - U), Mul(V[i + 1], U));
  return V.empty() ? T2DPoint{} : V[0];
}

/// The straight-handled piece: both inner points a third of the chord along the tangents.
BezierCurve ThirdOfChordPiece(T2DPoint A, T2DPoint B, T2DPoint T1, T2DPoint T2)
{
  const double l = Distance(A, B) / 3.0;
  return BezierCurve{A, Add(A, ScaledTo(T1, l)), Add(B, ScaledTo(T2, l)), B};
}

/// u from 0 to 1 by the chord lengths of the run; a run of zero length gets
/// evenly spaced parameters instead of a division by zero.
TDoubleArray ChordLengthParameters(const BezierCurve& D, int32_t First, int32_t Last)
{
  TDoubleArray u(static_cast<size_t>(Last - First + 1), 0.0);
  for (int32_t i = First + 1; i <= Last; ++i)
    u[i - First] = u[i - First - 1] + Distance(D[i], D[i - 1]);
  const double total = u.back();
  const double count = static_cast<double>(u.size() - 1);
  for (size_t i = 1; i < u.size(); ++i)
    u[i] = total > 0 ? u[i] / total : static_cast<double>(i) / count;
  return u;
}

/// The largest squared distance of an inner point from the piece at its
/// parameter and where it occurs (the later index on equal values). A run
/// whose errors do not compare (NaN) splits in its middle.
double MaxFitError(const BezierCurve& D, int32_t First, int32_t Last, const BezierCurve& Piece,
                   const TDoubleArray& U, int32_t& Split)
{
  Split = First + (Last - First) / 2;
  double worst = 0;
  for (int32_t i = First + 1; i < Last; ++i) {
    const T2DPoint v = Sub(BezierValue(Piece, U[i - First]), D[i]);
    const double dist = Dot(v, v);
    if (dist >= worst) {
      worst = dist;
      Split = i;
    }
  }
  return worst;
}

/// One Newton step for every point of the run.
TDoubleArray ReparameterizePoints(const BezierCurve& D, int32_t First, int32_t Last, const TDoubleArray& U,
                                  const BezierCurve& Piece, int32_t& Steps)
{
  TDoubleArray out(U.size());
  for (int32_t i = First; i <= Last; ++i) {
    out[i - First] = NewtonRootStep(Piece, D[i], U[i - First]);
    ++Steps;
  }
  return out;
}

bool Finite(T2DPoint P) { return std::isfinite(P.X) && std::isfinite(P.Y); }

}  // namespace

void AppendBezierPiece(const BezierCurve& Piece, BezierCurve& Out)
{
  if (Piece.size() < 4)
    return;
  if (Out.empty())
    Out.insert(Out.end(), Piece.begin(), Piece.begin() + 4);
  else
    Out.insert(Out.end(), Piece.begin() + 1, Piece.begin() + 4);
}

double NewtonRootStep(const BezierCurve& Q, T2DPoint P, double U)
{
  if (Q.size() < 4)
    return U;
  BezierCurve q1(3), q2(2);
  for (size_t i = 0; i < 3; ++i)
    q1[i] = Mul(Sub(Q[i + 1], Q[i]), 3.0);
  for (size_t i = 0; i < 2; ++i)
    q2[i] = Mul(Sub(q1[i + 1], q1[i]), 2.0);
  const T2DPoint qu = BezierValue(Q, U);
  const T2DPoint q1u = BezierValue(q1, U);
  const T2DPoint q2u = BezierValue(q2, U);
  const T2DPoint diff = Sub(qu, P);
  const double numerator = Dot(diff, q1u);
  const double denominator = Dot(q1u, q1u) + Dot(diff, q2u);
  if (denominator == 0 || !std::isfinite(denominator))
    return U;
  return U - numerator / denominator;
}

BezierCurve GenerateBezierPiece(const BezierCurve& D, int32_t First, int32_t Last, const TDoubleArray& U,
                                T2DPoint T1, T2DPoint T2)
{
  double c00 = 0, c01 = 0, c11 = 0, x0 = 0, x1 = 0;
  const T2DPoint a = D[First];
  const T2DPoint b = D[Last];
  for (int32_t i = First; i <= Last; ++i) {
    const double u = U[i - First];
    const T2DPoint a1 = Mul(T1, B1(u));
    const T2DPoint a2 = Mul(T2, B2(u));
    c00 += Dot(a1, a1);
    c01 += Dot(a1, a2);
    c11 += Dot(a2, a2);
    const T2DPoint r = Sub(D[i], Add(Mul(a, B0(u) + B1(u)), Mul(b, B2(u) + B3(u))));
    x0 += Dot(a1, r);
    x1 += Dot(a2, r);
  }
  double det = c00 * c11 - c01 * c01;
  if (det == 0)
    det = c00 * c11 * 1e-11;
  const double alphaL = (x0 * c11 - x1 * c01) / det;
  const double alphaR = (c00 * x1 - c01 * x0) / det;
  // A zero determinant that stays zero gives NaN: such a run is as poorly
  // conditioned as a tiny alpha and gets the same straight handles.
  if (!(alphaL >= 1e-6) || !(alphaR >= 1e-6) || !std::isfinite(alphaL) || !std::isfinite(alphaR))
    return ThirdOfChordPiece(a, b, T1, T2);
  return BezierCurve{a, Add(a, ScaledTo(T1, alphaL)), Add(b, ScaledTo(T2, alphaR)), b};
}

void FitCubicPiece(TCurveFitRun& Run, int32_t First, int32_t Last, T2DPoint T1, T2DPoint T2)
{
  // The splits are worked off an explicit stack, left run first, so that
  // a long run of points cannot exhaust the call stack.
  struct TJob {
    int32_t First, Last;
    T2DPoint T1, T2;
  };
  std::vector<TJob> jobs{TJob{First, Last, T1, T2}};
  const BezierCurve& d = Run.D;
  const double tol = Run.Tolerance;
  while (!jobs.empty()) {
    const TJob job = jobs.back();
    jobs.pop_back();
    if (job.Last - job.First < 2) {
      AppendBezierPiece(ThirdOfChordPiece(d[job.First], d[job.Last], job.T1, job.T2), Run.Out);
      continue;
    }
    TDoubleArray u = ChordLengthParameters(d, job.First, job.Last);
    BezierCurve piece = GenerateBezierPiece(d, job.First, job.Last, u, job.T1, job.T2);
    int32_t split = 0;
    double error = MaxFitError(d, job.First, job.Last, piece, u, split);
    if (error < tol) {
      AppendBezierPiece(piece, Run.Out);
      continue;
    }
    bool fitted = false;
    if (error < tol * tol) {
      for (int32_t round = 0; round < kMaxIterations; ++round) {
        u = ReparameterizePoints(d, job.First, job.Last, u, piece, Run.NewtonSteps);
        piece = GenerateBezierPiece(d, job.First, job.Last, u, job.T1, job.T2);
        error = MaxFitError(d, job.First, job.Last, piece, u, split);
        if (error < tol) {
          fitted = true;
          break;
        }
      }
    }
    if (fitted) {
      AppendBezierPiece(piece, Run.Out);
      continue;
    }
    const T2DPoint v1 = Sub(d[split - 1], d[split]);
    const T2DPoint v2 = Sub(d[split], d[split + 1]);
    const T2DPoint centre = Normalized(Mul(Add(v1, v2), 0.5));
    // Right run pushed first: the left one is fitted (and appended) first.
    jobs.push_back(TJob{split, job.Last, Mul(centre, -1.0), job.T2});
    jobs.push_back(TJob{job.First, split, job.T1, centre});
  }
}

void FitBezierCurve(const BezierCurve& D, int32_t N, double Tolerance, BezierCurve& Out, int32_t* NewtonSteps)
{
  Out.clear();
  if (N < 2 || static_cast<size_t>(N) > D.size())
    return;
  const T2DPoint left = Normalized(Sub(D[1], D[0]));
  const T2DPoint right = Normalized(Sub(D[N - 2], D[N - 1]));
  TCurveFitRun run{D, Tolerance, Out};
  FitCubicPiece(run, 0, N - 1, left, right);
  if (NewtonSteps)
    *NewtonSteps += run.NewtonSteps;
}

bool FitBezierToPoints(const TDoublePointArr& Points, TDoublePointArr& Result, double Tolerance)
{
  Result.clear();
  if (Points.size() < 2)
    return false;
  BezierCurve d;
  d.reserve(Points.size());
  bool spread = false;
  for (const TDoublePoint& p : Points) {
    const T2DPoint q{p.X, p.Y};
    if (!Finite(q))
      return false;
    if (!d.empty() && !(q == d.front()))
      spread = true;
    d.push_back(q);
  }
  if (!spread)
    return false;
  BezierCurve out;
  FitBezierCurve(d, static_cast<int32_t>(d.size()), Tolerance, out);
  Result.reserve(out.size());
  for (const T2DPoint& p : out)
    Result.push_back(TDoublePoint{p.X, p.Y, 0});
  return !Result.empty();
}
