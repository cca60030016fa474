// Closed figures outlined on the view's own picture without a fill to draw.
//
// A circle, rectangle or arc whose fill draws nothing and that holds no
// attached figures is only stroked: the clip its fill would be drawn in
// leaves no pixel. Drawn by the view's figure walk, such a figure without a
// region keeps the device path it was stroked from instead of turning it
// into a region there and then; the region is made from that same path when
// something first asks for it (TVRDrawing::SettleRegion), so it is the one
// the drawing would have made, whatever is written into the figure after.
// A text drawn by the walk owes its glyph region the same way, kept as the
// shared glyph outline and its transform until the region is asked for.
//
// A figure's owed mark (TFigure::RegionOwed) names the view of its drawing
// it was owed in: a view change makes every mark of the drawing stale at
// once, and frees only the regions made since the last one (each place that
// makes a figure's region reports it, NoteRegionMade), instead of visiting
// every figure. Read the mark through Owed, never directly.
// (Implemented beside the figure walk, in TVRDrawingPaint.cpp.)
#pragma once

#include <cstdint>

class TFigure;
class TVRDrawEngine;
class TVRDrawing;
struct TTextGlyphs;

namespace painted_outlines {

/// Set by the view's figure walk around the drawing of one list figure on
/// the view's own raster picture.
class TScope {
public:
  TScope(const TVRDrawing& Drawing, const TFigure& Figure);
  ~TScope();
  TScope(const TScope&) = delete;
  TScope& operator=(const TScope&) = delete;

private:
  const TVRDrawing* fDrawing;
  const TFigure* fFigure;
};

/// The figure (closed, Mode 1) is of a class drawn by the base outline and
/// fill and its fill draws nothing: no clip need be set for it.
bool BareOutline(TFigure& Figure, bool NativeFill);

/// The figure has no region and is the list figure the view's walk draws
/// now: its region may be owed (KeepPath) instead of made.
bool MayOweRegion(const TFigure& Figure);

/// Keeps the engine canvas's closed path (not used up) as the figure's owed
/// region and marks it owed; a path kept before for the owed region stays.
void KeepPath(TFigure& Figure, TVRDrawEngine& Engine);

/// Keeps a text's glyphs, set aside from the engine canvas's closed path
/// (platform/TextGlyphs.h) or noted as the canvas painted them
/// (platform/TextPaintCapture.h), as the figure's owed region, as KeepPath keeps
/// the path they stand for; the path is made from them when it is asked for.
void KeepGlyphs(TFigure& Figure, TVRDrawEngine& Engine, TTextGlyphs&& Glyphs);

/// Forgets any path kept for the figure: its region becomes owed from its
/// outline as it is when asked (call before marking it owed).
void Forget(const TFigure& Figure);

/// A path was kept for the figure: its region is made from it (unless it
/// has one) and the path is dropped. False when none was kept.
bool SettleFromPath(TFigure& Figure);

/// A path is kept for the figure: while its region is owed, the walk drew
/// it (a figure the walk skipped owes its region from its outline as it is
/// when asked).
bool PathKept(const TFigure& Figure);

/// Drops the paths kept for the drawing's figures (their regions are freed
/// for a view change).
void DropPaths(const TVRDrawing& Drawing);

// ---------------------------------------------------------------------------
// Owed marks and the regions made since a view change
// ---------------------------------------------------------------------------

/// The figure owes its region now: it is marked in its drawing's present
/// view.
bool Owed(const TFigure& Figure);

/// The mark a figure of the drawing (or of none) owing its region in the
/// present view holds.
uint8_t PresentMark(const TVRDrawing* Drawing);

/// Marks the figure's region owed in its drawing's present view.
void MarkOwed(TFigure& Figure);
/// The same with the present mark of the figure's drawing already looked up
/// (PresentMark), as a walk over many figures of one drawing has it.
void MarkOwed(TFigure& Figure, uint8_t Mark);

/// The figure's region was just made: a view change of its drawing frees it.
void NoteRegionMade(TFigure& Figure);

/// The figure goes away: it is never visited through the regions made again.
void FigureGone(const TFigure& Figure);

/// A view change of the drawing: frees the regions made for its figures
/// since the last one and leaves every owed mark of its figures stale. False
/// (nothing done) when the marks must be cleared by visiting every figure
/// instead (the view count is about to come round to a mark still counted);
/// then FreedEveryRegion follows.
bool FreeRegionsMade(const TVRDrawing& Drawing);

/// The regions and marks of every figure of the drawing were freed by
/// visiting each (TFigure::FreeRegion): the view count moves on and no mark
/// made before counts again.
void FreedEveryRegion(const TVRDrawing& Drawing);

/// The drawing goes away (its view count with it).
void ForgetDrawing(const TVRDrawing& Drawing);

}  // namespace painted_outlines
