#pragma once
// The product's render engine: the drawing engine every document window's
// drawing uses, the place of the installation symbol routines.

#include "cad/foundation/TVRDrawEngine.h"

/// The product's render engine.
class TOXDrawEngine : public TVRDrawEngine {
public:
  TOXDrawEngine();
  ~TOXDrawEngine() override;
};
