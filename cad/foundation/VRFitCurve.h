#pragma once
// Fitting a chain of cubic Bezier pieces to a run of digitised points (the
// least-squares method of Schneider's "An Algorithm for Automatically Fitting
// Digitized Curves", Graphics Gems, 1990): chord-length parameters, a
// least-squares solve for the two inner control points with fixed end
// tangents, Newton-Raphson reparameterisation and splitting at the point of
// worst fit. The figures' conversion to curves fits with tolerance 1.
//
// Errors are squared distances compared with the tolerance; the
// reparameterisation runs (at most 4 rounds) only while the error lies
// between Tolerance and Tolerance squared.

#include <cstdint>

#include "cad/foundation/VRArcBezier.h"
#include "cad/foundation/VRTypes.h"

/// One piece (4 control points) inside the fit; the whole result (3k + 1 points) at its end.
using BezierCurve = T2DPointArray;

/// Result becomes the poly-Bezier fitted to the points (Z ignored; the
/// result has Z = 0), 3k + 1 points that start and end on the first and last
/// input point. Fewer than 2 points, points that all coincide or a point that
/// is not finite give no fit: Result is emptied and the answer is false.
bool FitBezierToPoints(const TDoublePointArr& Points, TDoublePointArr& Result, double Tolerance);

/// Empties Out and fits the first N points of D: the end tangents are the
/// unit vectors from D[0] towards D[1] and from D[N-1] towards D[N-2]. N below
/// 2 (or beyond D) leaves Out empty. NewtonSteps, when given, is raised by
/// the number of Newton steps taken.
void FitBezierCurve(const BezierCurve& D, int32_t N, double Tolerance, BezierCurve& Out,
                    int32_t* NewtonSteps = nullptr);

/// The state of one fit: the points, the tolerance, the result and a count of Newton steps.
struct TCurveFitRun {
  const BezierCurve& D;
  double Tolerance;
  BezierCurve& Out;
  int32_t NewtonSteps = 0;
};

/// Fits the run D[First..Last] with end tangents T1 and T2 into Run.Out,
/// splitting at the worst point until every piece fits.
void FitCubicPiece(TCurveFitRun& Run, int32_t First, int32_t Last, T2DPoint T1, T2DPoint T2);

/// The least-squares piece for D[First..Last] with parameters U (one per
/// point of the run) and end tangents T1, T2.
BezierCurve GenerateBezierPiece(const BezierCurve& D, int32_t First, int32_t Last, const TDoubleArray& U,
                                T2DPoint T1, T2DPoint T2);

/// One Newton-Raphson step that moves U towards the parameter of the point of
/// the piece Q nearest to P; a zero denominator keeps U.
double NewtonRootStep(const BezierCurve& Q, T2DPoint P, double U);

/// Appends a piece: an empty Out takes all four points, otherwise the last three.
void AppendBezierPiece(const BezierCurve& Piece, BezierCurve& Out);
