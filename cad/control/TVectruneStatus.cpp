// The component's status texts (coordinate, length, angle) with their GUI
// events 166-168, and the GUI events reported to the host.

#include <cmath>
#include <numbers>

#include "cad/control/TVectrune.h"
#include "cad/figures/TFigure.h"
#include "cad/figures/TPolyline.h"
#include "cad/figures/TTransformTools.h"
#include "cad/foundation/TEventEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "platform/FormatSettings.h"

namespace {

// Status texts are built here from the running tool's trace and the pointer, then take two routes
// to the host. The three setters store a text and pass it to the matching GUI event, while
// DoStatusMessages hands all stored texts to one handler, so it has to be called after the
// setters. GUI events come back through the component's subscription to DoGUIEvent, which forwards
// them to the host's handler.
int64_t WholeDegrees(double Radians) { return Round(Radians * 180.0 / std::numbers::pi); }

// A quarter turn with the prefix " <: " gives " <: 90°".
QString DegreesText(const char* Prefix, double Radians)
{
  return QString::fromLatin1(Prefix) + IntToStr(WholeDegrees(Radians)) + QChar(0x00B0);
}

}  // namespace

// ============================================================================
// Status texts
// ============================================================================

void TVectrune::SetCoordText(const QString& Text)
{
  fCoordText = Text;
  // An event that is not found is no error: the stored text still reaches the host with
  // DoStatusMessages.
  if (TEventEngine* e = FindGUIEvent(geCoordText))
    e->SetText(Text);
}

void TVectrune::SetLengthText(const QString& Text)
{
  fLengthText = Text;
  if (TEventEngine* e = FindGUIEvent(geLengthText))
    e->SetText(Text);
}

void TVectrune::SetAngleText(const QString& Text)
{
  fAngleText = Text;
  if (TEventEngine* e = FindGUIEvent(geAngleText))
    e->SetText(Text);
}

void TVectrune::ShowStatus(const QString& Text)
{
  // A general message borrows the angle field, so the next angle text replaces it.
  SetAngleText(Text);
  DoStatusMessages();
}

void TVectrune::DoStatusMessages()
{
  if (OnStatusMessages)
    OnStatusMessages(this, fCoordText, fLengthText, fAngleText, QString());
}

// Shows the drawn length in brackets and the length times the map scale behind it: 10 at a scale
// of 2 gives 10 and 20, both with two decimals.
QString TVectrune::LengthTextOf(double D) const
{
  const double scaled = static_cast<double>(MapScale()) * D;
  return QStringLiteral(" L: (") + FloatToStrFixed(D, 2) + QStringLiteral(")  ") + FloatToStrFixed(scaled, 2);
}

QString TVectrune::DirectionTextOf(const TDoublePoint& P, const TDoublePoint& Q) const
{
  double a = DirectionAngle(P, Q);
  // With zero at the top the Y axis is mirrored, so 90 degrees is shown as 270. The test for a > 0
  // keeps a zero angle from becoming 360.
  if (a > 0 && VerticalZero() == vzTop)
    a = 2 * std::numbers::pi - a;
  return DegreesText(" <: ", a);
}

void TVectrune::ShowToolStatus(double X, double Y)
{
  TFigure* trace = fToolTrace.get();
  // The click count doubles as the 1-based index of the point last set, so it has to lie within
  // the trace's points before GetPoint is called.
  if (trace == nullptr || fClickCount <= 0 || fClickCount > trace->PointCount)
    return;
  const TDoublePoint p = trace->GetPoint(fClickCount);
  const TDoublePoint cursor = DoublePoint(X, Y);
  SetLengthText(LengthTextOf(DistanceBetween(p, cursor, true)));
  if (auto* rotate = dynamic_cast<TRotate*>(trace))
    SetAngleText(DegreesText(" <: ", rotate->GetSweepAngle()));
  else
    SetAngleText(DirectionTextOf(p, cursor));
  // From the second click on, a polyline replaces the direction with the angle at its last point,
  // between the previous point and the pointer: directions of 90 and 30 degrees show 60.
  if (dynamic_cast<TPolyline*>(trace) != nullptr && fClickCount > 1) {
    const TDoublePoint before = trace->GetPoint(fClickCount - 1);
    const double d = DirectionAngle(p, before) - DirectionAngle(p, cursor);
    SetAngleText(DegreesText(" <<: ", std::fabs(d)));
  }
}

// ============================================================================
// GUI events
// ============================================================================

void TVectrune::SubscribeGUIEvents()
{
  for (int32_t i = 0; i < GUIEventCount(); ++i) {
    TEventEngine* e = GetGUIEvent(i);
    // The component is the subscription key that UnsubscribeGUIEvents uses later. The callback
    // captures this, so it must be unsubscribed before the component goes away.
    e->Subscribe(this, [this](TObject*, int32_t EventId, int32_t Numval, const QString& StrVal, double DblVal,
                              bool CEnable) { DoGUIEvent(EventId, Numval, StrVal, DblVal, CEnable); });
  }
}

void TVectrune::UnsubscribeGUIEvents()
{
  for (int32_t i = 0; i < GUIEventCount(); ++i)
    GetGUIEvent(i)->Unsubscribe(this);
}

void TVectrune::DoGUIEvent(int32_t EventId, int32_t Numval, const QString& StrVal, double DblVal, bool CEnable)
{
  if (fOnGUIEvent)
    fOnGUIEvent(this, EventId, Numval, StrVal, DblVal, CEnable);
}

void TVectrune::SetOnGUIEvent(TGUIEvent Handler)
{
  fOnGUIEvent = std::move(Handler);
  if (!fOnGUIEvent)
    return;
  // A new handler is given the present state of every GUI event at once, so the host's controls
  // start out in step with the component.
  for (int32_t i = 0; i < GUIEventCount(); ++i) {
    const TEventEngine* e = GetGUIEvent(i);
    fOnGUIEvent(this, e->EventId(), e->Numval(), e->StrVal(), e->DblVal(), e->CEnable());
  }
}
