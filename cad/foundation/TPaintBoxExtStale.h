#pragma once
// The dynamic property by which a surface's owner marks the screen copy
// stale without composing it: the box's next platform paint asks the owner
// to compose (the owner clears it whenever it composes).

inline constexpr char SurfaceStaleProperty[] = "ornavexSurfaceStale";
