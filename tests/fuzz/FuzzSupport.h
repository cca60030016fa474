#pragma once
// What every fuzz target shares: a headless program set up once (private
// folders, offscreen Qt, the pinned number format), a small drawing to paint
// on, and the bytes of an input as Qt types.
//
// A target is one file <Reader>Fuzz.cpp defining LLVMFuzzerTestOneInput. It
// hands the input to one reader, catches only the exceptions that reader
// documents for bad input, and does with what was accepted what the program
// does next (draw it, undo it, paste it, play it, parse it again). Anything
// else escaping, a sanitizer report, a hang or a leak is a finding.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

class TVectrune;

namespace Fuzz {
/// Sets the program up on the first call; cheap afterwards.
void SetUp();
/// The input's bytes (copied).
QByteArray Bytes(const uint8_t* Data, size_t Size);
/// A new drawing component of 64 x 48 pixels that repaints only when asked
/// and records undo steps (for a target that needs one of its own; TScene is
/// far cheaper per input).
std::unique_ptr<TVectrune> NewDrawing();
/// The drawing an input is read into: one component of 64 x 48 pixels, made
/// once per process (making one costs far more than a run), that repaints
/// only when asked and records undo steps. It is empty (no figures, no undo
/// steps) while a scene lasts from its start and again after it.
class TScene {
public:
  TScene();
  ~TScene();
  TScene(const TScene&) = delete;
  TScene& operator=(const TScene&) = delete;
  TVectrune* const D;
};
/// Paints the whole drawing on its surface, then once more with every figure
/// selected (grips and selection outlines).
void Paint(TVectrune& Drawing);
}  // namespace Fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);
