/*
 * Places, draws and hit-tests a note label for an owner it knows only by a raw pointer and a kind.
 * Attach has to come first, because the kind decides which type the owner pointer is cast to. Draw
 * then measures the text and keeps its region and size, on which HitTest and GetBounds rely until
 * the next drawing.
 */
#include "model/devices/TInfoLabel.h"

#include <algorithm>

#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "model/devices/TPipePart.h"
#include "model/network/TPipe.h"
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
  if (!Owner)
    return p;
  // A kind that doesn't fit the owner's real type would make these casts read the wrong object. A
  // line note on a segment from (0, 0) to (10, 0) starts at the middle (5, 0) and lands on (7, 2).
  switch (Kind) {
  case ilWallVent:
  case ilWallDevice: static_cast<const TNetPath*>(Owner)->GetLabelAnchor(Kind, p); break;
  case ilLine: {
    const auto* path = static_cast<const TPipePath*>(Owner);
    if (path->Knot1 && path->Knot2)
      p = OffsetPoint(MidPoint(path->Knot1->Position(), path->Knot2->Position()), 2, 2);
    break;
  }
  case ilReduction: {
    const TPipeKnot* k = static_cast<const TPipePath*>(Owner)->GetStartKnot();
    if (k)
      p = OffsetPoint(k->Position(), 2, 2);
    break;
  }
  case ilPart: static_cast<TPipePart*>(Owner)->GetLabelPoint(LabelNumber, LabelSelector, p); break;
  default: break;
  }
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
  if (!Region)
    return false;
  if (HostPlan)
    return HostPlan->PointInRegion(*Region, X, Y);
  if (HostPipe)
    return HostPipe->PointInRegion(*Region, X, Y);
  return false;
}

bool TInfoLabel::IsOwnerAlive() const
{
  // Only addresses are compared and Owner is never dereferenced, so the test also works when the
  // owner has already been freed. GetAnchor does dereference it.
  if (!Owner)
    return false;
  auto holds = [this](const auto& List) {
    return std::any_of(List.begin(), List.end(), [this](const auto& o) { return o.get() == Owner; });
  };
  switch (Kind) {
  case ilWallVent:
  case ilWallDevice: return HostPlan && holds(HostPlan->Paths);
  case ilLine:
  case ilReduction: return HostPipe && holds(HostPipe->Paths);
  case ilPart: return HostPipe && holds(HostPipe->Parts);
  default: return false;
  }
}

bool TInfoLabel::HasText() const
{
  return std::any_of(Lines.begin(), Lines.end(), [](const QString& l) { return !l.isEmpty(); });
}

void TInfoLabel::Draw(TVRDrawEngine& Engine, bool Greyed)
{
  // The old region goes before the early return, so a label that lost its text can no longer be
  // hit where it used to stand.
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
