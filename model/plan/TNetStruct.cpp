#include "model/plan/TNetStruct.h"

#include "cad/foundation/TVRDrawEngine.h"
#include "model/plan/TNet.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"

bool TNetStruct::ContainsPoint(double X, double Y)
{
  TVRDrawEngine* engine = Net ? Net->GetEngine() : nullptr;
  if (!Region || !engine)
    return false;
  const TPoint p = engine->WorldToDevicePointXY(X, Y);
  return Region->Contains(p.X, p.Y);
}

void TNetStruct::FillRegion(TVRDrawEngine& Engine, bool Grayed)
{
  TCanvas* canvas = Engine.GetCanvas();
  if (!Region || !canvas)
    return;
  Engine.SetBrush(Grayed ? clSilver : clGreen, 4);
  canvas->FillRegion(*Region);
}
