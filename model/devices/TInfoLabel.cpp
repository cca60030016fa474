#include "model/devices/TInfoLabel.h"

#include <algorithm>

#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "platform/Colors.h"

TInfoLabel::TInfoLabel(bool AIsoAllowed) : FontName(QStringLiteral("Arial")), IsoAllowed(AIsoAllowed) {}

TInfoLabel::~TInfoLabel() = default;

void TInfoLabel::Attach(TNet* Plan, TPipe* Pipe, void* AOwner, int32_t AKind)
{
  HostPlan = Plan;
  HostPipe = Pipe;
  Owner = AOwner;
  Kind = AKind;
}

TDoublePoint TInfoLabel::GetAnchor() const
{
  TDoublePoint p;
  if ((Kind == ilWallVent || Kind == ilWallDevice) && Owner)
    static_cast<const TNetPath*>(Owner)->GetLabelAnchor(Kind, p);
  return p;
}

void TInfoLabel::GetBounds(TDoublePoint& TopLeft, TDoublePoint& BottomRight) const
{
  const TDoublePoint a = GetAnchor();
  TopLeft = OffsetPoint(a, OffsetX, OffsetY);
  BottomRight = OffsetPoint(TopLeft, TextWidth, TextHeight);
}

bool TInfoLabel::HitTest(double X, double Y) const
{
  if (!Region || !HostPlan)
    return false;
  return HostPlan->PointInRegion(*Region, X, Y);
}

bool TInfoLabel::IsOwnerAlive() const
{
  if ((Kind != ilWallVent && Kind != ilWallDevice) || !HostPlan || !Owner)
    return false;
  const auto& walls = HostPlan->Paths;
  return std::any_of(walls.begin(), walls.end(), [this](const auto& w) { return w.get() == Owner; });
}

bool TInfoLabel::HasText() const
{
  return std::any_of(Lines.begin(), Lines.end(), [](const QString& l) { return !l.isEmpty(); });
}

void TInfoLabel::Draw(TVRDrawEngine& Engine, bool Greyed)
{
  Region.reset();
  if (Kind == ilNotAttached || !HasText())
    return;
  const TDoublePoint a = GetAnchor();
  TRegionHandle handle;
  double w = 0;
  double h = 0;
  Engine.DrawMarkupLines(a, Lines, FontName, static_cast<TFontStyles>(FontStyle), Greyed ? clSilver : clBlack,
                         FontHeight, handle, w, h, OffsetX, OffsetY);
  TextWidth = w;
  TextHeight = h;
  if (handle.HasRegion())
    Region = *handle.Get();
}
