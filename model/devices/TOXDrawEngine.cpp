/*
 * Defines the engine's constructor and destructor, which add no steps.
 */
#include "model/devices/TOXDrawEngine.h"

TOXDrawEngine::TOXDrawEngine() = default;

TOXDrawEngine::~TOXDrawEngine() = default;
