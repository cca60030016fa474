#pragma once
// Small walks over the network's segments that the parts' queries share.
// They read the segments' knots, not the marks of a calculation pass.

#include <cstdint>
#include <vector>

class TPipe;
class TPipeKnot;
class TPipePart;
class TPipePath;
class TVane;

/// The segments of Net whose start knot is Knot, in list order.
std::vector<TPipePath*> PathsLeaving(const TPipe& Net, const TPipeKnot* Knot);
/// The parts of Net that stand on Segment, in list order.
std::vector<TPipePart*> PartsOn(const TPipe& Net, const TPipePath* Segment);
/// The first valve of Kind on Segment (any kind when Kind < 0); nullptr when none.
TVane* ValveOn(const TPipe& Net, const TPipePath* Segment, int32_t Kind);
/// Segment and every segment below it (through output knots of meters and
/// line regulators too), each once, depth first.
std::vector<TPipePath*> SubtreeFrom(const TPipe& Net, TPipePath* Segment);
