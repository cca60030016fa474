/*
 * Turns mouse input into a run of new pipe on an existing network. The class object finds the
 * network and a free start knot and creates the tool, which collects its own points: moves reshape
 * the last point, and clicks fix it by appending another. Nothing in the network changes until the
 * finished trace comes back to CreateFromTrace, which calls Commit to copy the fixed points into
 * knots and segments. Moving and clicking rely on at least two points, the last being the moving
 * one and the one before it the anchor.
 */
#include "model/network/TPipeLine.h"

#include <cmath>

#include "cad/control/TVRDrawing.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "model/plan/IPlanProject.h"
#include "model/plan/TNet.h"
#include "model/plan/TStairs.h"
#include "project/BeforeChangeHook.h"

namespace {

/// Elevations closer than this are one.
constexpr double kSameElevation = 0.001;

/// The network figure of the drawing, else the network of the project whose
/// plan the drawing shows.
TPipe* NetworkShownIn(const TVRDrawing* Drawing)
{
  if (!Drawing)
    return nullptr;
  for (int32_t i = 0; i < Drawing->FigureCount(); ++i)
    if (auto* net = dynamic_cast<TPipe*>(Drawing->GetFigure(i)))
      return net;
  if (const TNet* plan = PlanShownIn(Drawing); plan && plan->Proje)
    return dynamic_cast<TPipe*>(plan->Proje->Network());
  return nullptr;
}

bool SamePlace(const TPipeKnot& A, const TPipeKnot& B)
{
  // The height test keeps the two ends of a vertical segment distinct; otherwise Commit could drop
  // the upper one as a repeat.
  return SamePoint(A.Position(), B.Position()) && std::fabs(A.Z - B.Z) < kSameElevation;
}

} // namespace

const TFigureClass& TPipeLine::StaticClass()
{
  static const TClass cls;
  return cls;
}

TPipeKnot* TPipeLine::StartKnotAt(const TPipe& Net, double X, double Y)
{
  const TPipeKnot* active = Net.ActiveKnot;
  if (!active)
    return nullptr;
  for (const auto& k : Net.Knots) {
    if (!SamePoint(k->Position(), DoublePoint(X, Y)) || std::fabs(k->Z - active->Z) >= kSameElevation)
      continue;
    // The first knot at this place and elevation decides: when it is occupied the search ends with
    // none instead of trying a later knot.
    if (k->GetPathCount() >= 4 || k->HasDevice || Net.FindEndDeviceAtKnot(k.get()) ||
        Net.FindRegulatorAtKnot(k.get()))
      return nullptr;
    return k.get();
  }
  return nullptr;
}

std::unique_ptr<TFigure> TPipeLine::TClass::CreateToolFigure(TVRDrawing* Drawing, double X, double Y) const
{
  TPipe* net = NetworkShownIn(Drawing);
  if (!net)
    return nullptr;
  TPipeKnot* start = StartKnotAt(*net, X, Y);
  if (!start)
    return nullptr;
  // The run starts at the knot's own position, not at the mouse, so that Commit can find the knot
  // again from the first point.
  return std::make_unique<TPipeLine>(Drawing, start->Position(), net->DisplayFilter != 0, start->Z, net);
}

std::unique_ptr<TFigure> TPipeLine::TClass::CreateFromTrace(TVRDrawing*, TLayer*, TFigure* Trace) const
{
  if (auto* tool = dynamic_cast<TPipeLine*>(Trace))
    tool->Commit();
  // Null is the normal result, since the run now lives in the network and no figure is to be added
  // to the drawing.
  return nullptr;
}

// A figure built this way has no points and no network, which is why the other methods test for
// both.
TPipeLine::TPipeLine(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TWallPath(Class, ALayer, AMode, ADrawing)
{
}

TPipeLine::TPipeLine(TVRDrawing* ADrawing, const TDoublePoint& P, bool AFilterOn, double AElevation, TPipe* APipe)
    : TWallPath(StaticClass(), nullptr, 0, ADrawing)
{
  PointCount = 0;
  // Pipe must be set before the AddPoint calls, because AddPoint hands it to each knot it creates.
  Pipe = APipe;
  Elevation = AElevation;
  FilterOn = AFilterOn;
  AddPoint(P, AElevation);
  AddPoint(P, AElevation);
}

void TPipeLine::AddPoint(const TDoublePoint& P, double Z)
{
  Points.push_back(std::make_unique<TPipeKnot>(Pipe, P, Z));
}

// Needs two points, or the index would wrap around. A smaller Y means higher: with Elevation 10,
// the anchor at Y 100 and the mouse at 80, the result is 10 - (80 - 100) = 30.
double TPipeLine::VerticalElevation(double Y) const { return Elevation - (Y - Points[Points.size() - 2]->Y); }

void TPipeLine::ToolMouseMove(int32_t, double X, double Y)
{
  if (Points.size() < 2)
    return;
  TPipeKnot& last = *Points.back();
  const TPipeKnot& before = *Points[Points.size() - 2];
  if (ToolShift & (ssShift | ssAlt)) {
    last.X = before.X;
    last.Y = before.Y;
    last.Z = VerticalElevation(Y);
    return;
  }
  // Each axis locks on its own. With the anchor at (100, 50), a mouse at (102, 90) gives (100,
  // 90), and one at (102, 51) locks both axes and lands on the anchor. A difference of exactly 3
  // does not lock.
  last.X = std::fabs(X - before.X) < LockDistance ? before.X : X;
  last.Y = std::fabs(Y - before.Y) < LockDistance ? before.Y : Y;
  last.Z = Elevation;
}

bool TPipeLine::ToolMouseUp(int32_t ClickCount, double X, double Y)
{
  if (ToolShift & ssRight)
    return true;
  if (ClickCount <= 1 || Points.size() < 2)
    return false;
  if (ToolShift & (ssShift | ssAlt)) {
    // Worked out once, before Elevation changes and before a point is added, since
    // VerticalElevation reads both. A second call after the assignment would count the step twice.
    Elevation = VerticalElevation(Y);
    TPipeKnot& last = *Points.back();
    const TPipeKnot& before = *Points[Points.size() - 2];
    last.X = before.X;
    last.Y = before.Y;
    last.Z = Elevation;
    // Only Shift fixes the raised point by adding a new one. With Alt alone the laying elevation
    // changes and the last point goes on following the mouse.
    if (ToolShift & ssShift)
      AddPoint(last.Position(), Elevation);
    return false;
  }
  AddPoint(DoublePoint(X, Y), Elevation);
  return false;
}

void TPipeLine::Commit()
{
  if (!Pipe || Points.size() < 2)
    return;
  TPipeKnot* from = Pipe->FindKnotAt(Points.front()->Position());
  if (!from)
    return;
  // The last point followed the mouse; a point on the one before adds no segment.
  std::vector<const TPipeKnot*> run;
  const TPipeKnot* previous = Points.front().get();
  for (size_t i = 1; i + 1 < Points.size(); ++i) {
    if (SamePlace(*Points[i], *previous))
      continue;
    run.push_back(Points[i].get());
    previous = Points[i].get();
  }
  if (run.empty())
    return;
  // Called only once there is something to add, so an empty run leaves no undo step. The
  // suspension then lasts to the end of the method and covers the recalculation too.
  BeforeChangeHook::Call();
  BeforeChangeHook::Suspend quiet;
  for (const TPipeKnot* p : run) {
    TPipeKnot* k = Pipe->AddKnot(p->Position(), p->Z);
    Pipe->AddPath(from, k, false);
    // Each new knot starts the next segment: from start S, the points A and B give the segments
    // S-A and A-B.
    from = k;
  }
  Pipe->Recalculate(false, true);
  Pipe->Changed();
}

double TPipeLine::MeasureLength(const TDoublePoint& A, const TDoublePoint& B) const
{
  const double scale = Pipe ? Pipe->MapScale : 0;
  // A distance of 50 at MapScale 100 gives 5 m. Without a network the result is 0, which
  // LengthLabel turns into no label.
  return PointDistance(A, B, false) * scale / 1000;
}

QString TPipeLine::LengthLabel(const QString& Prefix, double Metres)
{
  if (Metres == 0)
    return {};
  // The magnitude is tested because a downward run is negative: -0.4 shows as -40 cm, while -2
  // stays in metres.
  if (std::fabs(Metres) < 1)
    return Prefix + FormatNumber4(Metres * 100) + QStringLiteral(" cm");
  return Prefix + FormatNumber4(Metres) + QStringLiteral(" m");
}

void TPipeLine::Draw(TVRDrawEngine& Engine, bool)
{
  // In XOR mode, drawing the same shape a second time removes it, so the preview can move without
  // repainting what lies beneath. The pen must go back to copy mode at the end.
  Engine.SetPenMode(pmXor);
  const bool vertical = (ToolShift & (ssShift | ssAlt)) != 0;
  for (size_t i = 0; i + 1 < Points.size(); ++i) {
    const TPipeKnot& a = *Points[i];
    const TPipeKnot& b = *Points[i + 1];
    const bool last = i + 2 == Points.size();
    QString prefix;
    double value = 0;
    if (last && vertical) {
      // The height is shown as a line along Y. With the anchor at the laying elevation, a.Y - d
      // comes out as the mouse's Y, so the line ends level with the mouse.
      const double d = b.Z - a.Z;
      Engine.DrawLineWithEndsXY(clLime, 1, a.X, a.Y, a.X, a.Y - d, psSolid, rsBothSolid, 1.2, 3.5, false);
      prefix = QStringLiteral("H = ");
      value = Pipe ? d * Pipe->MapScale / 1000 : 0;
    } else {
      // A fixed vertical segment has no extent in plan, so it falls to the other branch and is
      // marked with a circle.
      if (!SamePoint(a.Position(), b.Position()) || std::fabs(a.Z - b.Z) < kSameElevation) {
        Engine.DrawLineWithEndsXY(clLime, 1, a.X, a.Y, b.X, b.Y, psSolid, rsBothSolid, 1.2, 3.5, false);
      } else {
        TRegionHandle none = TRegionHandle::None();
        Engine.DrawCircleXY(clBlack, 1, a.X, a.Y, 1, psSolid, clLime, bsSolid, none, false);
      }
      value = MeasureLength(a.Position(), b.Position());
    }
    if (last) {
      const QString text = LengthLabel(prefix, value);
      if (!text.isEmpty())
        Engine.DrawXorText(MidPoint(a.Position(), b.Position()), clLime, text, QStringLiteral("Arial"), 8);
    }
  }
  Engine.SetPenMode(pmCopy);
}
