#pragma once
// Device regions used as hit areas (a widened segment, a turned rectangle)
// and the world transforms that mirror or turn a canvas's output.
//
// Regions are polygon regions with the winding fill rule; the caller owns
// the returned region. Every transform set here is paired with
// ResetWorldTransform once the mirrored or turned drawing is done.

#include <cstdint>

#include "cad/foundation/VRTypes.h"
#include "platform/Canvas.h"
#include "platform/Region.h"

/// The segment AB widened by 2 units to both sides and beyond both ends.
TRegion SegmentRegion(const TDoublePoint& A, const TDoublePoint& B);
/// The rectangle P, P + (W, 0), P + (W, H), P + (0, H) turned about P by Angle.
TRegion RotatedRectRegion(const TDoublePoint& P, double W, double H, double Angle);

/// Kind 1 mirrors the canvas across a vertical axis (x -> Offset - x), any
/// other Kind across a horizontal axis (y -> Offset - y).
void SetMirrorTransform(TCanvas& DC, int32_t Kind, double Offset);
/// Turns the canvas output by Angle (radians) about the device origin.
void SetRotationTransform(TCanvas& DC, double Angle);
/// Back to the identity transform.
void ResetWorldTransform(TCanvas& DC);
/// Orders the world corners of a picture area so that C[0] is the left,
/// then the upper, one (sides exchanged in pairs): what is laid into the
/// area is never mirrored.
void OrderAreaCorners(TDoublePoint (&C)[4]);
/// Lays the device quad C (C[0] -> C[1] its top edge) upright: when that edge
/// is turned, turns the canvas by its angle and the corners back by it. Box is
/// the upright box holding the corners, rounded half away. True when the
/// canvas was turned (then ResetWorldTransform once drawn).
bool TurnQuadUpright(TCanvas& DC, TDoublePoint (&C)[4], TRect& Box);
