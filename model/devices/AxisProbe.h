#pragma once
// The pipe tool's axis probe: from a point, step along one axis direction
// until the plan's snap offers a point on the ray (a wall point ahead).

#include <cstdint>

class TNet;
class TVRDrawing;

/// Walks from (X, Y) in steps of one drawing unit in Direction (1 smaller y,
/// 2 larger x, 3 larger y, 4 smaller x). At each step the plan's pipe-tool
/// snap is asked; a snapped point on the ray, beyond the start, ends the walk
/// with true and (X, Y) moved there. False, (X, Y) unchanged, for another
/// direction, without plan or drawing, or when the walk leaves the drawing's
/// page (0, 0, WorkWidth, WorkHeight).
bool ProbeAxisToWall(double& X, double& Y, int32_t Direction, TNet* Plan, TVRDrawing* Drawing);
