#include "cad/control/TVectrune.h"

TVectrune::TVectrune(QWidget* Owner) : TVRDrawing(Owner) {}

TVectrune::~TVectrune() = default;
