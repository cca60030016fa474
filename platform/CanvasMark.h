#pragma once
// A sure sign that nothing was drawn on a painter canvas since a moment.
//
// The owner of a canvas's image may keep a copy of the picture it left there
// (the view keeps the page with its guides) and copy it back before drawing
// again. When nothing drew on the image in between, the image still holds
// what the owner left, and only the parts the owner changes need their
// pixels back. Every drawing call of a painter canvas (and handing out its
// painter) forgets that canvas's mark, and so does the canvas going.

class TCanvas;

namespace canvas_mark {

/// Marks Canvas as drawn on by nothing from now on: a few canvases per
/// thread (the oldest mark gives way); only a painter canvas takes a mark.
void Set(const TCanvas& Canvas);
/// True when Canvas holds a mark of this thread: no drawing call reached it
/// since the mark was set.
bool Untouched(const TCanvas& Canvas);
/// Forgets every mark of this thread: the owner of an image wrote into it
/// without its canvas.
void Forget();

}  // namespace canvas_mark
