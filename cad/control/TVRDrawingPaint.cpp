// Painting of the drawing: the figure walk shared by the screen, printing
// and export, the grips and figure guides drawn over the cached page image,
// and the queries over all figures (faces, heights, isometric extents).

#include <QPainterPath>
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <typeinfo>
#include <utility>
#include <variant>

#include "cad/control/FigureWalk.h"
#include "cad/control/PaintedOutlines.h"
#include "cad/control/SettledWalk.h"
#include "cad/control/TOpenTable.h"
#include "cad/control/TPointerSet.h"
#include "cad/control/TFigureIndex.h"
#include "cad/control/TVRDrawing.h"
#include "cad/control/TVRViewMap.h"
#include "cad/figures/TArc.h"
#include "cad/figures/TCircle.h"
#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TLayer.h"
#include "cad/figures/TLine.h"
#include "cad/figures/TModPoint.h"
#include "cad/figures/TNoted.h"
#include "cad/figures/TPolyline.h"
#include "cad/figures/TRectangle.h"
#include "cad/figures/TText.h"
#include "cad/figures/TVertex.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/TVRMarkerRun.h"
#include "cad/foundation/TVRSurfaceMap.h"
#include "cad/foundation/VRFillStyles.h"
#include "cad/foundation/VRGeometry.h"
#include "platform/CanvasMark.h"
#include "platform/CanvasText.h"
#include "platform/LargeImage.h"
#include "platform/TextGlyphs.h"

namespace {

// The texts out of the view whose last walk only measured them
// (TText::SkipDrawing answered), in drawing order, kept beside the rest of
// what that walk settled (TSettledWalk) while that stands. Under the same
// text scale (a pan: every text keeps its whole-pixel font, and the size
// kept at it) and layers' pens, walking one again that has no change
// pending (Modified) would store what it holds and only owe its region, so
// it is settled as TSettledWalk::ByMark's are; at another scale (a zoom)
// each is walked again.
struct TMeasuredTexts {
  using TPlaced = TSettledWalk::TPlaced;
  std::vector<TPlaced> Measured;
  /// What a text's whole-pixel font depends on besides its own fields: the
  /// view's scale and vertical direction, the engine's device length of a
  /// world unit and the canvas's character extra.
  struct TTextScale {
    double Scale = 0;
    double Unit = 0;
    bool FromTop = false;
    int32_t Extra = 0;
  };
  /// Measured stands for a walk under TextScale (compared bit for bit) and
  /// the layers' pen colours LayerPens (a text's colour follows its layer's).
  bool TextScaleValid = false;
  TTextScale TextScale;
  std::vector<int32_t> LayerPens;
  /// Room the paints work in, kept from paint to paint.
  std::vector<TPlaced> MeasuredNow;
};

}  // namespace

// ---------------------------------------------------------------------------
// Closed figures outlined without a fill to draw (cad/control/PaintedOutlines.h)
// ---------------------------------------------------------------------------

namespace painted_outlines {

namespace {

// The place of a text's glyphs in the glyph store (TState::Glyphs).
struct TGlyphsAt {
  uint32_t At;
};

// The figure an entry is kept for lies beside it (TState::Owners), and a
// text's glyphs in a store of their own (TState::Glyphs): every entry takes
// one cache line, so that a paint keeping thousands writes one line each.
struct alignas(64) TKept {
  // Only the members are set up: a view's paint makes thousands of entries
  // in room the last one left.
  TKept() {}

  // A text's glyphs stand for Path until it is asked for: a view's texts
  // would otherwise each hold a copy of their glyphs from paint to paint. A
  // circle's path, held back by the canvas as one ellipse, stands as its box
  // (TCanvas::HeldEllipse).
  std::variant<std::monostate, TGlyphsAt, QRectF> Stands;
  Qt::FillRule Rule = Qt::OddEvenFill;
  const TVRDrawing* Drawing = nullptr;
  QPainterPath Path;  // with the fill rule the region is made under

  // Glyphs: the store the entry's glyphs lie in.
  QPainterPath Made(const std::vector<TTextGlyphs>& Glyphs) const
  {
    if (const auto* glyphs = std::get_if<TGlyphsAt>(&Stands))
      return Glyphs[glyphs->At].Path(Rule);
    if (const auto* box = std::get_if<QRectF>(&Stands)) {
      QPainterPath path = TPainterCanvas::EllipseOutline(*box);
      path.setFillRule(Rule);
      return path;
    }
    return Path;
  }
};
static_assert(sizeof(TKept) == 64);

struct TState;

// The figure of a slot number plus one (the items of TState::Slots).
struct TKeptKey {
  const TState* State;
  const void* operator()(uint32_t Item) const;
};

// The view count of a drawing: a mark made in view count N reads N % 255 + 1
// (a drawing never counted reads 1, count 0).
struct TViews {
  const TVRDrawing* Drawing = nullptr;
  uint32_t Now = 0;
  // The count at which every figure's mark was last cleared: the marks made
  // since name their counts alone.
  uint32_t ClearedAt = 0;
  // The texts the drawing's last walk only measured (kept here, per drawing
  // and gone with it, beside the walk's own TSettledWalk).
  TMeasuredTexts Texts;
};

// Marks are bytes: at most this many counts may be told apart.
constexpr uint32_t MarkCounts = 255;

uint8_t MarkOf(uint32_t Count) { return static_cast<uint8_t>(Count % MarkCounts + 1); }

// One table per thread: a figure is painted and asked on the thread that
// owns its drawing. An entry is written or erased whenever a figure's
// region becomes owed, so the entry found for an owed figure is its own
// (an address freed and given to another figure is written anew first).
// The entries lie in one array in the order they were kept, found through
// an open table: a view's paint keeps thousands and a view change drops
// them all, one pass over the array instead of a heap node each.
struct TState {
  std::vector<TKept> Kept;
  // The glyphs of the texts kept (TGlyphsAt), in the order they were kept.
  // An entry taken or kept anew leaves its glyphs here until the store is
  // emptied or closed up.
  std::vector<TTextGlyphs> Glyphs;
  // The figure of each entry of Kept, at its place (none: the slot of a
  // figure kept no more): the table's probes read these alone, eight bytes
  // each, instead of an entry's line.
  std::vector<const TFigure*> Owners;
  TOpenTable<uint32_t, TKeptKey> Slots{TKeptKey{this}};  // slot + 1 of each kept figure
  // The drawing of the entries kept since Kept was last empty, while all
  // are of one (Mixed: of more).
  const TVRDrawing* KeptBy = nullptr;
  bool Mixed = false;
  const TVRDrawing* Drawing = nullptr;  // the walk's drawing and
  const TFigure* Figure = nullptr;      // the list figure it draws now
  // The view counts of the drawings that changed their view (few).
  std::vector<TViews> Views;
  // The figures whose region was made since their drawing's last view change
  // (a figure going away leaves it: FigureGone).
  TPointerSet<TFigure> Made;

  const TViews* ViewsOf(const TVRDrawing* Of) const
  {
    for (const TViews& v : Views)
      if (v.Drawing == Of)
        return &v;
    return nullptr;
  }
  TViews& ViewsFor(const TVRDrawing& Of)
  {
    if (const TViews* v = ViewsOf(&Of))
      return const_cast<TViews&>(*v);
    Views.emplace_back().Drawing = &Of;
    return Views.back();
  }

  TKept* Find(const TFigure* Of)
  {
    const uint32_t slot = Slots.find(Of);
    return slot ? &Kept[slot - 1] : nullptr;
  }
  /// Takes the entry of a figure out of the table (its slot stays, empty).
  std::optional<TKept> Take(const TFigure* Of)
  {
    const uint32_t slot = Slots.find(Of);
    if (!slot)
      return std::nullopt;
    Slots.erase(Of);
    Owners[slot - 1] = nullptr;
    return std::exchange(Kept[slot - 1], TKept{});
  }
  /// Keeps the entries Keep answers true for, in their order, and nothing of
  /// the empty slots nor of the glyphs no entry stands on.
  template <class F>
  void KeepOnly(F&& Keep)
  {
    size_t to = 0;
    std::vector<TTextGlyphs> glyphs;
    for (size_t i = 0; i < Kept.size(); ++i) {
      if (!Owners[i] || !Keep(Kept[i]))
        continue;
      if (auto* at = std::get_if<TGlyphsAt>(&Kept[i].Stands)) {
        glyphs.push_back(std::move(Glyphs[at->At]));
        at->At = static_cast<uint32_t>(glyphs.size() - 1);
      }
      if (to != i) {
        Kept[to] = std::move(Kept[i]);
        Owners[to] = Owners[i];
      }
      ++to;
    }
    Kept.erase(Kept.begin() + static_cast<std::ptrdiff_t>(to), Kept.end());
    Owners.resize(to);
    Glyphs.swap(glyphs);
    Slots.clear();
    Slots.reserve(Kept.size());
    for (size_t i = 0; i < Kept.size(); ++i)
      Slots.insert(static_cast<uint32_t>(i + 1));
  }
};

const void* TKeptKey::operator()(uint32_t Item) const { return State->Owners[Item - 1]; }

// Set when the thread's table is gone: figures and drawings that go after it
// (held in statics) find nothing to leave.
thread_local bool tStateGone = false;

struct TThreadState : TState {
  ~TThreadState() { tStateGone = true; }
};

TState& State()
{
  thread_local TThreadState state;
  return state;
}

}  // namespace

inline __attribute__((always_inline)) TScope::TScope(const TVRDrawing& Drawing, const TFigure& Figure)
    : fDrawing(State().Drawing), fFigure(State().Figure)
{
  State().Drawing = &Drawing;
  State().Figure = &Figure;
}

inline __attribute__((always_inline)) TScope::~TScope()
{
  State().Drawing = fDrawing;
  State().Figure = fFigure;
}

bool BareOutline(TFigure& Figure, bool NativeFill)
{
  if (!State().Drawing || !Figure.AttachedFigures.empty())
    return false;
  // Classes drawn by the base outline, fill and attached figures alone.
  const TFigureClass* cls = &Figure.ClassType();
  if (cls != &TCircle::StaticClass() && cls != &TRectangle::StaticClass() && cls != &TArc::StaticClass())
    return false;
  if (NativeFill)
    return Figure.BrushStyle == bsClear || Figure.BrushStyle < 0;
  // An unset style (-1) reads as code 255: no fill.
  return FillStyleToKind(static_cast<uint8_t>(Figure.BrushStyle)) == fkNone;
}

bool MayOweRegion(const TFigure& Figure)
{
  return State().Figure == &Figure && !Figure.Region;
}

namespace {

// Glyphs: a text's, moved from (none: the canvas's path is kept).
void Keep(TFigure& Figure, TVRDrawEngine& Engine, TTextGlyphs* Glyphs)
{
  TState& s = State();
  // A region owed already stays the one of the path kept first (the region
  // a drawing makes is kept until it is freed).
  if (Owed(Figure) && s.Find(&Figure))
    return;
  // The slots of figures kept no more are closed up once they outnumber the
  // rest, and so are the glyphs no entry stands on (each entry stands on
  // one at most).
  if ((s.Kept.size() >= 64 && s.Slots.size() * 2 < s.Kept.size()) ||
      (s.Glyphs.size() >= 64 && s.Glyphs.size() > 2 * s.Kept.size()))
    s.KeepOnly([](const TKept&) { return true; });
  // Made where it stays: QPainterPath has no move constructor, so an entry
  // moved on its way in would copy it (its shared data counted up and
  // down); the glyphs are moved into their store.
  if (s.Kept.empty()) {
    s.KeptBy = s.Drawing;
    s.Mixed = false;
  } else if (s.Drawing != s.KeptBy) {
    s.Mixed = true;
  }
  TKept& kept = s.Kept.emplace_back();
  s.Owners.push_back(&Figure);
  kept.Drawing = s.Drawing;
  TCanvas* canvas = Engine.GetCanvas();
  // An open path makes no region.
  if (canvas && !canvas->PathOpen()) {
    kept.Rule = canvas->GetPolyFillMode() == rfWinding ? Qt::WindingFill : Qt::OddEvenFill;
    QRectF box;
    if (Glyphs) {
      kept.Stands.emplace<TGlyphsAt>(TGlyphsAt{static_cast<uint32_t>(s.Glyphs.size())});
      s.Glyphs.push_back(std::move(*Glyphs));
    } else if (canvas->HeldEllipse(box)) {
      kept.Stands.emplace<QRectF>(box);
    } else {
      kept.Path = canvas->GetPath();
      kept.Path.setFillRule(kept.Rule);
    }
  }
  if (!s.Slots.insert(static_cast<uint32_t>(s.Kept.size()))) {
    // Kept before: its entry is written anew where it is.
    TKept fresh = std::move(s.Kept.back());
    s.Kept.pop_back();
    s.Owners.pop_back();
    *s.Find(&Figure) = std::move(fresh);
  }
  MarkOwed(Figure);
}

}  // namespace

void KeepPath(TFigure& Figure, TVRDrawEngine& Engine) { Keep(Figure, Engine, nullptr); }

void KeepGlyphs(TFigure& Figure, TVRDrawEngine& Engine, TTextGlyphs&& Glyphs) { Keep(Figure, Engine, &Glyphs); }

void Forget(const TFigure& Figure)
{
  TState& s = State();
  if (!s.Slots.empty())
    s.Take(&Figure);
}

bool SettleFromPath(TFigure& Figure)
{
  const std::optional<TKept> kept = State().Take(&Figure);
  if (!kept)
    return false;
  if (!Figure.Region) {
    Figure.Region = TRegion::Path(kept->Made(State().Glyphs));
    NoteRegionMade(Figure);
  }
  return true;
}

bool PathKept(const TFigure& Figure) { return State().Find(&Figure) != nullptr; }

void DropPaths(const TVRDrawing& Drawing)
{
  TState& s = State();
  // The entries are only read when some may be of another drawing.
  bool others = false;
  if (s.Mixed || s.KeptBy != &Drawing)
    for (size_t i = 0; i < s.Kept.size() && !others; ++i)
      others = s.Owners[i] && s.Kept[i].Drawing != &Drawing;
  if (others) {
    s.KeepOnly([&Drawing](const TKept& K) { return K.Drawing != &Drawing; });
    return;
  }
  // Only this drawing's: the room stays for the next paint's.
  const size_t kept = s.Slots.size();
  s.Kept.clear();
  s.Owners.clear();
  s.Glyphs.clear();
  s.Slots.clear();
  s.Slots.reserve(kept);
}

bool Owed(const TFigure& Figure)
{
  const uint8_t mark = Figure.RegionOwed;
  return mark != 0 && mark == PresentMark(Figure.Drawing);
}

uint8_t PresentMark(const TVRDrawing* Drawing)
{
  const TViews* v = State().ViewsOf(Drawing);
  return MarkOf(v ? v->Now : 0);
}

void MarkOwed(TFigure& Figure) { MarkOwed(Figure, PresentMark(Figure.Drawing)); }

void MarkOwed(TFigure& Figure, uint8_t Mark)
{
  // Written only when it changes: the walk marks thousands of figures again.
  if (Figure.RegionOwed != Mark)
    Figure.RegionOwed = Mark;
}

void NoteRegionMade(TFigure& Figure) { State().Made.insert(&Figure); }

void FigureGone(const TFigure& Figure)
{
  if (tStateGone)
    return;
  TState& s = State();
  if (!s.Made.empty())
    s.Made.erase(&Figure);
}

namespace {

// Takes the figures of the drawing (or of none) out of the regions made;
// Free: their regions are freed too.
void TakeMade(TState& S, const TVRDrawing& Drawing, bool Free)
{
  std::vector<TFigure*> others;
  for (TFigure* f : S.Made) {
    if (f->Drawing != &Drawing && f->Drawing)
      others.push_back(f);
    else if (Free)
      f->Region.reset();
  }
  S.Made.clear();
  for (TFigure* f : others)
    S.Made.insert(f);
}

}  // namespace

bool FreeRegionsMade(const TVRDrawing& Drawing)
{
  TState& s = State();
  TViews& v = s.ViewsFor(Drawing);
  // The next count must not name the mark of a count since the marks were
  // last cleared.
  if (v.Now + 1 - v.ClearedAt >= MarkCounts)
    return false;
  TakeMade(s, Drawing, true);
  ++v.Now;
  return true;
}

void FreedEveryRegion(const TVRDrawing& Drawing)
{
  TState& s = State();
  // The list's figures were freed one by one; those held for undo are
  // freed here, as at any other view change.
  TakeMade(s, Drawing, true);
  TViews& v = s.ViewsFor(Drawing);
  ++v.Now;
  v.ClearedAt = v.Now;
}

namespace {
// The texts out of the view the drawing's last walk only measured.
TMeasuredTexts& MeasuredTextsOf(const TVRDrawing& Drawing) { return State().ViewsFor(Drawing).Texts; }
}  // namespace

void ForgetDrawing(const TVRDrawing& Drawing)
{
  if (tStateGone)
    return;
  std::vector<TViews>& views = State().Views;
  std::erase_if(views, [&Drawing](const TViews& V) { return V.Drawing == &Drawing; });
}

}  // namespace painted_outlines

void MergePlaced(const std::vector<TSettledWalk::TPlaced>& A, const std::vector<TSettledWalk::TPlaced>& B,
                 const std::vector<TSettledWalk::TPlaced>& C, std::vector<TSettledWalk::TPlaced>& Out)
{
  using TPlaced = TSettledWalk::TPlaced;
  Out.clear();
  Out.reserve(A.size() + B.size() + C.size());
  const TPlaced *a = A.data(), *b = B.data(), *c = C.data();
  const TPlaced *const aEnd = a + A.size(), *const bEnd = b + B.size(), *const cEnd = c + C.size();
  // The least of the heads comes next, taken from the first list holding
  // it; every list whose head holds that place moves past it at once (the
  // two lists of figures near the view, now and at the last walk, mostly
  // hold the same figures). A list at its end reads as the last place.
  constexpr int64_t last = std::numeric_limits<int64_t>::max();
  for (;;) {
    const bool inA = a != aEnd, inB = b != bEnd, inC = c != cEnd;
    if (!(inA || inB || inC))
      break;
    const int64_t ka = inA ? a->first : last, kb = inB ? b->first : last, kc = inC ? c->first : last;
    const int64_t k = std::min(ka, std::min(kb, kc));
    const bool atA = inA && ka == k, atB = inB && kb == k, atC = inC && kc == k;
    const TPlaced& p = atA ? *a : atB ? *b : *c;
    if (Out.empty() || Out.back().first != k)
      Out.push_back(p);
    a += atA;
    b += atB;
    c += atC;
  }
}

bool TVRDrawing::IsFigureShown(const TFigure* Figure) const
{
  if (!Figure || !Figure->Visible || Figure->Attached)
    return false;
  return !(Figure->Layer && Figure->Layer->State == lsHidden && IndexOfLayer(Figure->Layer) >= 0);
}

bool TVRDrawing::IsFigureGrayed(const TFigure* Figure) const
{
  return Figure && Figure->Layer && Figure->Layer->State == lsGrayed && IndexOfLayer(Figure->Layer) >= 0;
}

void TVRDrawing::PaintNow() { PaintSurface(Surface()); }

namespace {

// Pixels a stroke may reach beyond a figure's bounds besides its pen.
constexpr double PaintReach = 4;
// Pixels a figure's guide extras may reach beyond its bounds: the join and
// centre markers are crosses of GripSize pixels about a point of the figure,
// drawn with a pen of one pixel; twice that leaves room. (Labels and attached
// pictures reach anywhere and are asked for apart.)
constexpr double GuideReach = 2 * (GripSize + 1);

// Figures whose drawing leaves nothing behind but pixels and, for closed
// ones, their region (no sizes or settings measured or copied while
// drawing): one that cannot reach the view need not be drawn; its region is
// made when something asks for it (SettleSkipped, TVRDrawing::SettleRegion).
// An arc's drawing also sets its angles and end points from its own
// geometry alone; SettleSkipped stores the same without drawing.
bool SkipsCleanly(TFigure* Figure)
{
  const TFigureClass* cls = &Figure->ClassType();
  if (cls == &TLine::StaticClass() || cls == &TPolyline::StaticClass() || cls == &TVertex::StaticClass())
    return !Figure->IsClosed();
  // A fill object is made at the first drawing and follows the figure from
  // then on; a figure with a real fill but none yet is drawn to make it.
  if (cls == &TCircle::StaticClass() || cls == &TRectangle::StaticClass() || cls == &TArc::StaticClass())
    return Figure->Fill || Figure->BrushStyle == bsClear || Figure->BrushStyle < 0 || Figure->NativeFill ||
           (Figure->Drawing && Figure->Drawing->NativeFill);
  if (cls != &TFigureGrp::StaticClass())
    return false;
  // A plain group that already carries its first member's settings (its
  // drawing copies them) and whose members all skip cleanly.
  auto* g = static_cast<TFigureGrp*>(Figure);
  if (g->GroupCombined || g->Mirrored || g->DrawScale != 1.0 || g->MemberCount() == 0)
    return false;
  const TFigure& first = *g->GetMember(0);
  if (g->PenStyle != first.PenStyle || g->PenWidth != first.PenWidth || g->PenColor != first.PenColor ||
      g->BrushStyle != first.BrushStyle || g->BrushColor != first.BrushColor)
    return false;
  for (int32_t i = 0; i < g->MemberCount(); ++i)
    if (!SkipsCleanly(g->GetMember(i)))
      return false;
  return true;
}

// The owed mark of the walk's drawing in its present view, taken once per
// walk (a paint changes no view); a figure of another drawing is asked its
// own drawing's.
struct TWalkMark {
  const TVRDrawing* Drawing;
  uint8_t Mark;
  uint8_t Of(const TFigure& Figure) const
  {
    return Figure.Drawing == Drawing ? Mark : painted_outlines::PresentMark(Figure.Drawing);
  }
};

// A skipped figure keeps what its drawing would have stored and owes the
// regions its drawing would have made. KeptBefore: paths were kept when the
// walk began (only those can be a skipped figure's: the walk keeps paths
// for the list figures it draws, and skips each figure at most once).
void SettleSkipped(TFigure* Figure, bool KeptBefore, const TWalkMark& Now)
{
  const TFigureClass* cls = &Figure->ClassType();
  if (cls == &TFigureGrp::StaticClass()) {
    auto* g = static_cast<TFigureGrp*>(Figure);
    for (int32_t i = 0; i < g->MemberCount(); ++i) {
      TFigure* m = g->GetMember(i);
      if (m->Visible && m->IsOnVisibleLayer())
        SettleSkipped(m, KeptBefore, Now);
    }
    return;
  }
  if (cls == &TArc::StaticClass())
    static_cast<TArc*>(Figure)->SettleOutline();
  if (!Figure->Region && Figure->Mode == 1 && Figure->IsClosed()) {
    // Owed (painted_outlines::Owed) while it holds the present mark, which
    // is never 0; a mark carried over from an earlier view is made the
    // present view's (painted_outlines::MarkOwed).
    const uint8_t mark = Now.Of(*Figure);
    if (Figure->RegionOwed != mark) {
      if (KeptBefore)
        painted_outlines::Forget(*Figure);
      painted_outlines::MarkOwed(*Figure, mark);
    }
  }
}

// A figure settled out of the view (SkipsCleanly, SettleSkipped) that the
// same settling leaves as it is until it changes: it makes no region (a
// view change drops regions, and the walk owes them again), and an arc's
// angles were taken already.
bool SettlesOnce(TFigure* Figure)
{
  const TFigureClass* cls = &Figure->ClassType();
  if (cls == &TFigureGrp::StaticClass()) {
    auto* g = static_cast<TFigureGrp*>(Figure);
    for (int32_t i = 0; i < g->MemberCount(); ++i)
      if (!SettlesOnce(g->GetMember(i)))
        return false;
    return !g->IsClosed();
  }
  if (Figure->IsClosed())
    return false;
  if (cls == &TArc::StaticClass()) {
    const auto* a = static_cast<const TArc*>(Figure);
    return !(a->StartAngle == 0 && a->EndAngle == 0);
  }
  return true;
}

// A figure settled out of the view (SkipsCleanly, SettleSkipped) whose
// settling, while nothing changes, only owes its region again after a view
// change (a closed figure of its own, not a group; an arc whose angles were
// taken already): while it has a region or owes one, settling it again
// changes nothing.
bool SettlesByItsMark(TFigure* Figure)
{
  const TFigureClass* cls = &Figure->ClassType();
  if (cls == &TFigureGrp::StaticClass() || !Figure->IsClosed())
    return false;
  if (cls == &TArc::StaticClass()) {
    const auto* a = static_cast<const TArc*>(Figure);
    return !(a->StartAngle == 0 && a->EndAngle == 0);
  }
  return true;
}

using TPlaced = TSettledWalk::TPlaced;

// The figures whose padded bounds come within Reach pixels and the widest pen
// of Visible, with their places in the drawing order; false when the index
// cannot tell them apart from the rest (Visible covers the drawing): every
// figure may reach it then.
bool PlacedNear(const TVRDrawing& Drawing, TFigureIndex& Index, const TDoubleRect& Visible, double Reach,
                std::vector<TPlaced>& Out)
{
  Out.clear();
  double pad = 0;
  return NearPad(Drawing, Index, Reach, pad) && Index.Query(Visible, pad, Out);
}

// The same bits (a rectangle or pad kept beside a query's answers): of
// doubles only, no padding between them.
template <class T>
bool SameBits(const T& A, const T& B)
{
  static_assert(sizeof(T) % sizeof(double) == 0);
  return std::memcmp(&A, &B, sizeof(T)) == 0;
}

// A group's members lie apart from it, and their points apart again: the
// walk asks for the first few of a large group's, and for the points of a
// long run the first few lines.
constexpr size_t FetchedMembers = 4;
constexpr size_t FetchedPointBytes = 256;

void FetchPoints(const TFigure& Figure)
{
  FetchBytesAhead(Figure.Points.data(), std::min(Figure.Points.size() * sizeof(TDoublePoint), FetchedPointBytes));
}

// Starts loading the sizes a text keeps from its last drawings.
inline void FetchKeptMeasures(const TText& Text)
{
  if (const char* m = static_cast<const char*>(Text.KeptMeasures())) {
    FetchAhead(m);
    FetchAhead(m + 64);
    FetchAhead(m + 128);
  }
}

// Starts loading what the paint's walk reads of the figures ahead of I in
// List: the whole of the figure sixteen places after (its class, layer and
// marks, a line's pen, a text's font and measures past the members every
// figure has: up to eight cache lines wherever the object starts), and of
// the one eight places after, whose first lines were asked for eight places
// before, its points and, for a text, its characters, its kept sizes and
// the entry the canvas found it laid out at when it last painted it.
// Each load needs the one before it in place: a group's list of members is
// asked for twelve places ahead, its members eight and their points four.
// After a zoom (Zoomed) a text's entry names, four places ahead, the one it
// was found at before, at the height it mostly comes back to.
inline __attribute__((always_inline)) void PrefetchWalked(const std::vector<TPlaced>& List, size_t I,
                                                          bool Zoomed)
{
  static const TFigureClass* const group = &TFigureGrp::StaticClass();
  if (I + 16 < List.size())
    FetchBytesAhead(List[I + 16].second, sizeof(TText));
  if (I + 12 < List.size()) {
    const TFigure* f = List[I + 12].second;
    if (&f->ClassType() == group)
      FetchAhead(static_cast<const TFigureGrp*>(f)->Members.data());
  }
  if (I + 4 < List.size()) {
    const TFigure* f = List[I + 4].second;
    if (&f->ClassType() == group) {
      const auto& members = static_cast<const TFigureGrp*>(f)->Members;
      for (size_t k = 0; k < members.size() && k < FetchedMembers; ++k)
        FetchPoints(*members[k]);
    } else if (Zoomed && &f->ClassType() == &TText::StaticClass()) {
      canvas_text::FetchOtherAt(static_cast<const TText*>(f)->LaidOutPlace());
    }
  }
  if (I + 8 < List.size()) {
    static const TFigureClass* const text = &TText::StaticClass();
    const TFigure* f = List[I + 8].second;
    FetchPoints(*f);
    if (&f->ClassType() == group) {
      const auto& members = static_cast<const TFigureGrp*>(f)->Members;
      for (size_t k = 0; k < members.size() && k < FetchedMembers; ++k)
        FetchBytesAhead(members[k].get(), sizeof(TFigure));
    }
    if (&f->ClassType() == text) {
      const TText* t = static_cast<const TText*>(f);
      FetchAhead(t->Text.constData());
      canvas_text::FetchAt(t->LaidOutPlace());
      FetchKeptMeasures(*t);
    }
  }
}

// Starts loading what the check of a figure settled by its mark reads, eight
// places ahead: its region and its mark.
void PrefetchMarked(const std::vector<TPlaced>& List, size_t I)
{
  if (I + 8 < List.size()) {
    const TFigure* f = List[I + 8].second;
    FetchAhead(&f->Region);
    FetchAhead(&f->RegionOwed);
  }
}

// The same for a text settled by its mark, whose pending change is read too.
void PrefetchMeasured(const std::vector<TPlaced>& List, size_t I)
{
  if (I + 8 < List.size()) {
    const TFigure* f = List[I + 8].second;
    FetchAhead(&f->Region);
    FetchAhead(&f->Modified);
    FetchAhead(&f->RegionOwed);
  }
}

// The same for a text only measured by the last walk that is walked again
// (at another text scale): the whole text sixteen places ahead and its kept
// sizes eight ahead. Its points, its characters (compared by their storage
// with the kept ones) and its laid-out entry are read only when it is drawn.
void PrefetchMeasuredWalk(const std::vector<TPlaced>& List, size_t I)
{
  if (I + 16 < List.size())
    FetchBytesAhead(List[I + 16].second, sizeof(TText));
  if (I + 8 < List.size())
    FetchKeptMeasures(*static_cast<const TText*>(List[I + 8].second));
}

using TTextScale = TMeasuredTexts::TTextScale;

// The text scale of a walk with Engine (TSettledWalk::TTextScale): false
// when the engine does not map by a plain view's map, whose conversions of
// lengths are products by its scale, or when its canvas measures a text only
// by drawing it (a text out of the view whose size is not kept is then
// drawn).
bool TextScaleNow(const TVRDrawEngine& Engine, TTextScale& Out)
{
  const auto* plain = Engine.OnWorldToDevice.target<TPlainWorldToDevice>();
  const TCanvas* canvas = Engine.GetCanvas();
  if (!plain || !plain->Now || !canvas_text::MeasuresAlone(canvas))
    return false;
  const TSurfaceMap map = plain->Now(plain->View);
  Out.Scale = map.Scale;
  Out.FromTop = map.FromTop;
  Out.Unit = Engine.DeviceLength(1.0);
  Out.Extra = canvas->GetTextCharacterExtra();
  return true;
}

bool SameTextScale(const TTextScale& A, const TTextScale& B)
{
  return SameBits(A.Scale, B.Scale) && SameBits(A.Unit, B.Unit) && A.FromTop == B.FromTop && A.Extra == B.Extra;
}

bool ReachesFar(const TFigure* Figure) { return Figure->ShowLabel || Figure->AttachedBitmap(); }

// Whether the figure's guides (DrawExtras) may draw anything, change the
// engine or call a hook, Own's label hook unset: false only for figures of
// Own and of the classes below exactly, without attached figures, picture
// or label shown, whose own guides then draw nothing (a line or polyline
// with no joined end and no pattern, a group whose members are all such or
// that draws as one). Every field read here moves the figure edition when
// written (TNoted, the setters of the joins and the pattern, and an
// attached figure's Attached).
bool GuidesMayDraw(const TFigure& Figure, const TVRDrawing* Own)
{
  if (Figure.Drawing != Own || !Figure.AttachedFigures.empty() || Figure.AttachedBitmap() || Figure.ShowLabel)
    return true;
  const std::type_info& c = typeid(Figure);
  if (c == typeid(TArc) || c == typeid(TText) || c == typeid(TRectangle) || c == typeid(TVertex))
    return false;
  if (c == typeid(TLine)) {
    const auto& l = static_cast<const TLine&>(Figure);
    return l.StartJoin || l.EndJoin;
  }
  if (c == typeid(TPolyline)) {
    const auto& l = static_cast<const TPolyline&>(Figure);
    return l.StartJoin || l.EndJoin || l.Pattern;
  }
  if (c == typeid(TFigureGrp)) {
    const auto& g = static_cast<const TFigureGrp&>(Figure);
    if (g.GroupCombined)
      return false;
    for (const auto& m : g.Members)
      if (GuidesMayDraw(*m, Own))
        return true;
    return false;
  }
  return true;
}

// Keeps the figures reaching far (Far, in drawing order) that a walk over
// every figure found under Edition and ListChanges, for the paints after
// while nothing changes, and notes them in the index: the page with guides
// kept after the paint shows their labels and pictures, and redrawing its
// grip areas asks them (and the figures near the areas) without walking the
// list again.
void KeepFar(TSettledWalk& Settled, TFigureIndex& Index, const std::vector<TFigure*>& Far, uint64_t Edition,
             uint64_t ListChanges)
{
  Index.NoteFarReaching(Far);
  Settled.FarValid = figure_edition::Now() == Edition && Index.ListChanges() == ListChanges;
  Settled.Far.clear();
  for (TFigure* f : Far) {
    int64_t order = 0;
    if (!Settled.FarValid || !Index.OrderOf(f, order)) {
      Settled.FarValid = false;
      break;
    }
    Settled.Far.emplace_back(order, f);
  }
  Settled.FarEdition = Edition;
  Settled.FarListChanges = ListChanges;
}

// Draws the guides of the figures in Near (a subsequence of Figures in
// drawing order, as figures or placed) and of every figure whose label or
// attached picture may reach anywhere; with EveryFigure, of all figures.
// Hidden layers draw none. Far receives the figures whose label or attached
// picture may reach anywhere.
template <class TNear>
void DrawGuidesNear(const std::vector<std::unique_ptr<TFigure>>& Figures, const std::vector<TNear>& Near,
                    bool EveryFigure, TVRDrawEngine& Engine, std::vector<TFigure*>& Far)
{
  Far.clear();
  size_t next = 0;
  for (size_t i = 0; i < Figures.size(); ++i) {
    PrefetchFigure(Figures, i);
    TFigure* f = Figures[i].get();
    const bool isNear = next < Near.size() && FigureOf(Near[next]) == f;
    if (isNear)
      ++next;
    const bool far = ReachesFar(f);
    if (far)
      Far.push_back(f);
    if (f->Layer && f->Layer->State == lsHidden)
      continue;
    if (!isNear && !EveryFigure && !far)
      continue;
    f->DrawExtras(Engine);
  }
}

} // namespace

void TVRDrawing::DrawFigures(bool ARangeCheck)
{
  TVRDrawEngine* engine = GetDrawEngine();
  if (!engine)
    return;
  if (!fSettled)
    fSettled = std::make_unique<TSettledWalk>();
  TSettledWalk& settled = *fSettled;
  TDoubleRect visible{};
  GetVisibleRect(visible);
  // The figures that may reach the view, in drawing order: a subsequence of the list.
  // Only the view's own picture is culled: a print or an export through
  // another canvas shows other parts of the drawing.
  const bool onView = engine->GetCanvas() == BackgroundCanvas() && !engine->Printing && !Isometric();
  // The index answered the figures near the view with their places; when
  // it did not, every figure is near. The lists are made in the room the
  // last paint left (taken: a paint within this one makes its own).
  std::vector<TPlaced> nearNow = std::exchange(settled.NearNow, {});
  std::vector<TPlaced> again = std::exchange(settled.AgainNow, {});
  std::vector<TPlaced> byMark = std::exchange(settled.ByMarkNow, {});
  // The texts only measured by the last walk are taken out of their store
  // (held per drawing, which a paint within this one may grow): put back at
  // the end when this walk stands for the next.
  TMeasuredTexts& textsBefore = painted_outlines::MeasuredTextsOf(*this);
  std::vector<TPlaced> measured = std::exchange(textsBefore.MeasuredNow, {});
  std::vector<TPlaced> measuredBefore = std::exchange(textsBefore.Measured, {});
  std::vector<TPlaced> visit = std::exchange(settled.Visit, {});
  nearNow.clear();
  again.clear();
  byMark.clear();
  measured.clear();
  // The guides of the same paint ask for the figures a little farther
  // round the same view: both are answered by one query.
  settled.GuideNearValid = false;
  bool placed = false;
  double pad = 0, guidePad = 0;
  if (onView && NearPad(*this, *fIndex, PaintReach, pad)) {
    // Only when the guides will ask (DrawFigureGuides).
    if (FigureGuides && !OnLabelText && NearPad(*this, *fIndex, GuideReach, guidePad) && guidePad >= pad &&
        fIndex->Query(visible, guidePad, pad, settled.GuideNear, nearNow)) {
      placed = true;
      settled.GuideNearValid = true;
      settled.GuideEdition = figure_edition::Now();
      settled.GuideListChanges = fIndex->ListChanges();
      settled.GuideChanges = fIndex->Changes();
      settled.GuideRect = visible;
      settled.GuidePad = guidePad;
    } else {
      placed = fIndex->Query(visible, pad, nearNow);
    }
  }
  // On the view's own raster picture closed figures without a fill to draw
  // are only stroked, and owe their regions as the paths they were stroked
  // from (cad/control/PaintedOutlines.h).
  const bool outlines = onView && engine->GetCanvas()->SupportsRasterOps();
  // After a view change no path is kept (they went with the regions): a
  // skipped figure then has none to forget.
  const bool keptBefore = !painted_outlines::State().Slots.empty();
  const TWalkMark markNow{this, painted_outlines::PresentMark(this)};
  // The walk over every figure is left out when nothing changed since the
  // last one that settled the figures out of the view (cad/control/SettledWalk.h),
  // and the list holds no figure the index answers everywhere (whose
  // drawing might do anything).
  const uint64_t edition = figure_edition::Now();
  const uint64_t listChanges = fIndex->ListChanges(), changes = fIndex->Changes();
  auto sameLayers = [&] {
    if (settled.Layers.size() != fLayers.size())
      return false;
    for (size_t i = 0; i < fLayers.size(); ++i)
      if (settled.Layers[i] != fLayers[i].get())
        return false;
    return true;
  };
  const bool walkSettled = placed && !ARangeCheck && settled.Valid && settled.Edition == edition &&
                           settled.ListChanges == listChanges && settled.Changes == changes &&
                           settled.Engine == engine && settled.Canvas == engine->GetCanvas() &&
                           settled.Outlines == outlines && settled.NativeFill == NativeFill && sameLayers() &&
                           fIndex->NoLooseFigures();
  settled.Valid = false;
  // A text out of the view that its walk only measured is settled by its
  // mark at the next paint under the same text scale and layers' pens (a
  // pan): its whole-pixel font, and with it the size kept under that font,
  // stays as it was. Its walk would store the size, colour and grayed state
  // it holds from the last (or, after a direct write of its string, font or
  // heights, a size no one reads before its next drawing writes its own),
  // and only owe its region.
  TTextScale textScale;
  const bool textScaleKnown = placed && !ARangeCheck && TextScaleNow(*engine, textScale);
  std::vector<int32_t> layerPens;
  if (textScaleKnown) {
    layerPens.reserve(fLayers.size());
    for (const auto& l : fLayers)
      layerPens.push_back(l->PenColor);
  }
  const bool textsStand = walkSettled && textScaleKnown && textsBefore.TextScaleValid &&
                          SameTextScale(textsBefore.TextScale, textScale) && textsBefore.LayerPens == layerPens;
  // The text scale moved since the last walk (a zoom): the texts drawn were
  // mostly laid out at another height.
  const bool zoomed =
      textScaleKnown && textsBefore.TextScaleValid && !SameTextScale(textsBefore.TextScale, textScale);
  // Once a text out of the view is to be measured (after a zoom, at a
  // height not seen before), the strings of the texts near the view are
  // laid out first, as their drawing will lay them out: one out of the view
  // with the same string and font then takes the laid-out line's advance
  // instead of being shaped once more.
  std::function<void()> layOutNear;
  if (placed)
    layOutNear = [&] {
      for (const TPlaced& p : nearNow)
        if (&p.second->ClassType() == &TText::StaticClass() && IsFigureShown(p.second))
          static_cast<const TText*>(p.second)->LayOutAhead(*engine);
    };
  // What a figure out of the view needs at the next paint.
  enum TNext { Settled, WalkAgain, ByMark, Measured };
  // A text's drawing stores its size on the device: one out of the view
  // that measured the same last time takes that size without being drawn,
  // as does one measured as its drawing would measure it (TText::SkipDrawing);
  // Next is what it needs at the next paint. False when it is to be drawn.
  auto measureAway = [&](TFigure* f, TNext& Next) __attribute__((always_inline)) {
    if (!static_cast<TText*>(f)->SkipDrawing(*engine, IsFigureGrayed(f), &layOutNear))
      return false;
    SettleSkipped(f, keptBefore, markNow);
    // Its colour follows a layer's pen the walk compares.
    const bool penKnown = f->PenColor != clLayerColor || !f->Layer || IndexOfLayer(f->Layer) >= 0;
    Next = textScaleKnown && f->Drawing == this && penKnown ? Measured : WalkAgain;
    return true;
  };
  // Walks one figure; what a figure out of the view needs at the next paint
  // (what its walk does may differ after a view change).
  // Inlined: the walk visits tens of thousands of figures, and the call
  // with its captures cost more than the work for most of them.
  auto walk = [&](TFigure* f, bool isNear) __attribute__((always_inline)) {
    if (!IsFigureShown(f))
      return Settled;
    if (!isNear && ARangeCheck)
      return Settled;
    if (!isNear && SkipsCleanly(f)) {
      SettleSkipped(f, keptBefore, markNow);
      if (f->Drawing != this)
        return WalkAgain;
      if (SettlesOnce(f))
        return Settled;
      return SettlesByItsMark(f) ? ByMark : WalkAgain;
    }
    if (TNext n = WalkAgain; !isNear && &f->ClassType() == &TText::StaticClass() && measureAway(f, n))
      return n;
    if (ARangeCheck) {
      TDoubleRect b{};
      f->GetBoundsRect(b);
      if (!DoubleRectsIntersect(b, visible))
        return WalkAgain;
    }
    const bool grayed = IsFigureGrayed(f);
    if (outlines) {
      painted_outlines::TScope scope(*this, *f);
      f->Draw(*engine, grayed);
    } else {
      f->Draw(*engine, grayed);
    }
    f->DrawDimensionLines(*engine, grayed);
    return WalkAgain;
  };
  // The guides of this paint ask each figure near the view that their last
  // such paint did not see (every one after an edit) whether its guides may
  // draw: answered here, where the walk has just read the figure, instead of
  // read again there (TSettledWalk::Answered).
  settled.AnsweredValid = false;
  settled.Answered.clear();
  const bool answer = placed && settled.GuideNearValid;
  const bool seenStands =
      settled.SeenValid && settled.SeenEdition == edition && settled.SeenListChanges == listChanges;
  size_t seenAt = 0;
  auto answerGuides = [&](int64_t Order, const TFigure* f) {
    if (seenStands) {
      const std::vector<TPlaced>& seen = settled.Seen;
      while (seenAt < seen.size() && seen[seenAt].first < Order)
        ++seenAt;
      if (seenAt < seen.size() && seen[seenAt].first == Order && seen[seenAt].second == f)
        return;
    }
    settled.Answered.push_back({Order, f, GuidesMayDraw(*f, this)});
  };
  auto note = [&](TNext Next, int64_t Order, TFigure* f) {
    if (Next == WalkAgain)
      again.emplace_back(Order, f);
    else if (Next == ByMark)
      byMark.emplace_back(Order, f);
    else if (Next == Measured)
      measured.emplace_back(Order, f);
  };
  bool knowAgain = placed && !ARangeCheck;
  if (walkSettled) {
    // The figures near the view now and at the last walk, and those out of
    // it to be walked again; every other figure keeps what it settled.
    MergePlaced(nearNow, settled.Near, settled.Again, visit);
    // Those settled by their marks, in the same order, are only settled
    // again (owing their regions in the present view) when they have no
    // region and owe none now: nothing else their walk reads has changed.
    // One near the view now is walked as such. The texts only measured are
    // settled so too while they stand; else (after a zoom), and for a text
    // with a change pending, each is walked in its place in the order.
    size_t marked = 0, measuredAt = 0;
    // Walks a text of those to be drawn in its place in the order: a call
    // apart, so that the walk's own loops keep the steps they inline.
    auto walkDrawn = [&](size_t At) __attribute__((noinline)) {
      const auto& [order, f] = measuredBefore[At];
      note(walk(f, false), order, f);
    };
    // Walks a text of those in its place in the order. Being a text out of
    // the view, the walk would skip none of them cleanly (SkipsCleanly
    // answers no text): a shown one is measured here as the walk measures
    // it, and only one that is to be drawn takes the whole walk.
    auto walkMeasured = [&](size_t At) __attribute__((always_inline)) {
      const auto& [order, f] = measuredBefore[At];
      TNext n = Settled;
      if (IsFigureShown(f) && !measureAway(f, n))
        walkDrawn(At);
      else
        note(n, order, f);
    };
    auto settleMarked = [&](int64_t Before) __attribute__((always_inline)) {
      for (; marked < settled.ByMark.size() && settled.ByMark[marked].first < Before; ++marked) {
        PrefetchMarked(settled.ByMark, marked);
        const auto& [order, f] = settled.ByMark[marked];
        if (!f->Region && f->RegionOwed != markNow.Mark)
          SettleSkipped(f, keptBefore, markNow);
        byMark.emplace_back(order, f);
      }
      for (; measuredAt < measuredBefore.size() && measuredBefore[measuredAt].first < Before; ++measuredAt) {
        if (!textsStand) {
          PrefetchMeasuredWalk(measuredBefore, measuredAt);
          walkMeasured(measuredAt);
          continue;
        }
        PrefetchMeasured(measuredBefore, measuredAt);
        const auto& [order, f] = measuredBefore[measuredAt];
        if (f->Modified) {
          walkMeasured(measuredAt);
          continue;
        }
        if (!f->Region && f->RegionOwed != markNow.Mark)
          SettleSkipped(f, keptBefore, markNow);
        measured.emplace_back(order, f);
      }
    };
    size_t next = 0;
    for (size_t i = 0; i < visit.size(); ++i) {
      // The figures lie scattered in memory: fetched a few ahead.
      PrefetchWalked(visit, i, zoomed);
      const auto& [order, f] = visit[i];
      settleMarked(order);
      if (marked < settled.ByMark.size() && settled.ByMark[marked].first == order)
        ++marked;
      if (measuredAt < measuredBefore.size() && measuredBefore[measuredAt].first == order)
        ++measuredAt;
      const bool isNear = next < nearNow.size() && nearNow[next].first == order;
      if (isNear)
        ++next;
      const TNext n = walk(f, isNear);
      if (!isNear)
        note(n, order, f);
      else if (answer)
        answerGuides(order, f);
    }
    settleMarked(std::numeric_limits<int64_t>::max());
  } else {
    // The guides of this paint, asking only the figures near the view, take
    // the figures reaching far from this walk over every figure instead of
    // walking them all again.
    std::vector<TFigure*> far;
    size_t next = 0;
    // By index: a figure's drawing must not invalidate the walk.
    for (int32_t i = 0; i < FigureCount(); ++i) {
      TFigure* f = fFigures[static_cast<size_t>(i)].get();
      if (answer && ReachesFar(f))
        far.push_back(f);
      const bool isNear = !placed || (next < nearNow.size() && nearNow[next].second == f);
      if (isNear)
        ++next;
      const TNext n = walk(f, isNear);
      if (answer && isNear)
        answerGuides(nearNow[next - 1].first, f);
      if (n == Settled || isNear || !knowAgain)
        continue;
      int64_t order = 0;
      if (fIndex->OrderOf(f, order))
        note(n, order, f);
      else
        knowAgain = false;
    }
    if (answer)
      KeepFar(settled, *fIndex, far, edition, listChanges);
  }
  if (answer) {
    settled.AnsweredValid = true;
    settled.AnsweredEdition = edition;
    settled.AnsweredListChanges = listChanges;
  }
  // What this walk settled stands for the next while nothing changed
  // during it either.
  if (knowAgain && figure_edition::Now() == edition && fIndex->ListChanges() == listChanges &&
      fIndex->Changes() == changes) {
    settled.Valid = true;
    settled.Edition = edition;
    settled.ListChanges = listChanges;
    settled.Changes = changes;
    settled.Engine = engine;
    settled.Canvas = engine->GetCanvas();
    settled.Outlines = outlines;
    settled.NativeFill = NativeFill;
    settled.Layers.clear();
    for (const auto& l : fLayers)
      settled.Layers.push_back(l.get());
    settled.Near.swap(nearNow);
    settled.Again.swap(again);
    settled.ByMark.swap(byMark);
    TMeasuredTexts& textsAfter = painted_outlines::MeasuredTextsOf(*this);
    textsAfter.Measured = std::move(measured);
    textsAfter.TextScaleValid = textScaleKnown;
    textsAfter.TextScale = textScale;
    textsAfter.LayerPens = std::move(layerPens);
    measured = std::move(measuredBefore);
  }
  settled.NearNow = std::move(nearNow);
  settled.AgainNow = std::move(again);
  settled.ByMarkNow = std::move(byMark);
  painted_outlines::MeasuredTextsOf(*this).MeasuredNow = std::move(measured);
  settled.Visit = std::move(visit);
}

void TVRDrawing::DrawSelectedFigures()
{
  TVRDrawEngine* engine = GetDrawEngine();
  if (!engine)
    return;
  for (TFigure* f : fSelection) {
    const bool group = f->ClassType().InheritsFrom(QStringLiteral("TFigureGrp"));
    if (!group && f->Layer && f->Layer->State == lsHidden)
      continue;
    // The region is the screen's; a picture is drawn at another scale.
    f->FreeRegion();
    f->Draw(*engine, false);
    f->DrawDimensionLines(*engine, false);
    f->FreeRegion();
  }
}

namespace {

/// Whether a figure's class draws its grips as markers of the grip walk's
/// run and nothing else without interrupting it first: these classes
/// exactly, whose grip drawing is the figure's own (DrawFigureHandles) or
/// the polyline's. A class derived from them may draw more (the network's
/// figures draw their selected parts after their grips): not vouched for.
/// Answered once per class of a walk.
class TGripRunClasses {
public:
  bool DrawsGripsOnly(const TFigure& Figure)
  {
    const std::type_info* c = &typeid(Figure);
    for (size_t i = 0; i < fCount; ++i)
      if (fKnown[i].Class == c)
        return fKnown[i].Only;
    const bool only = *c == typeid(TLine) || *c == typeid(TArc) || *c == typeid(TCircle) || *c == typeid(TRectangle) ||
                      *c == typeid(TText) || *c == typeid(TFigureGrp) || *c == typeid(TPolyline) ||
                      *c == typeid(TVertex);
    if (fCount < std::size(fKnown))
      fKnown[fCount++] = {c, only};
    return only;
  }

private:
  struct TKnown {
    const std::type_info* Class;
    bool Only;
  };
  TKnown fKnown[16];
  size_t fCount = 0;
};

} // namespace

void TVRDrawing::DrawHandles()
{
  TVRDrawEngine* engine = GetDrawEngine();
  TCanvas* canvas = BackgroundCanvas();
  if (!engine || !canvas)
    return;
  // Only figures that are or hold selected figures have grips, and figures
  // of classes that may draw grips of their own.
  std::vector<TFigure*> roots;
  GripFigures(roots);
  if (DetailWindow()) {
    // Grips of the selected figures in the window, with the figures told so
    // that grips meant only for the window are drawn too.
    BindEngineToBackgroundDetail();
    ClipToDetail(*canvas);
    for (TFigure* f : roots) {
      if (!f->Selected() || (f->Layer && f->Layer->State == lsHidden))
        continue;
      f->InDetail = 1;
      f->DrawHandles(*engine, IsFigureGrayed(f));
      f->InDetail = 0;
    }
    ClearClip(*canvas);
    BindEngineToBackground();
  }
  ClipToDrawingArea(*canvas);
  // The grips of figures of the classes that draw nothing else among them
  // are one run of markers; any other figure's drawing interrupts it.
  TGripRun run(*engine);
  TGripRunClasses classes;
  for (size_t i = 0; i < roots.size(); ++i) {
    // Thousands of figures lie scattered in memory, each with its grip
    // list apart: both are fetched a few ahead.
    PrefetchFigureAndGrips(roots, i);
    TFigure* f = roots[i];
    if (f->Layer && f->Layer->State == lsHidden)
      continue;
    const bool inRun = classes.DrawsGripsOnly(*f);
    if (inRun)
      run.Vouch(f);
    else
      run.Interrupt();
    f->DrawHandles(*engine, IsFigureGrayed(f));
    if (!inRun)
      run.Interrupt();
  }
  ClearClip(*canvas);
}

void TVRDrawing::DrawFigureGuides()
{
  // The paint's walk left its answers for this paint's guides only.
  const bool guideNearValid = fSettled && std::exchange(fSettled->GuideNearValid, false);
  if (!FigureGuides)
    return;
  TVRDrawEngine* engine = GetDrawEngine();
  TCanvas* canvas = BackgroundCanvas();
  if (!engine || !canvas)
    return;
  if (DetailWindow()) {
    BindEngineToBackgroundDetail();
    ClipToDetail(*canvas);
    for (auto& f : fFigures)
      if (!(f->Layer && f->Layer->State == lsHidden))
        f->DrawExtrasInDetail(*engine);
    ClearClip(*canvas);
    BindEngineToBackground();
  }
  if (!fSettled)
    fSettled = std::make_unique<TSettledWalk>();
  TSettledWalk& settled = *fSettled;
  // Only figures that may reach the view draw guides there; labels and
  // attached pictures reach beyond the bounds, and a label hook may give any
  // figure a label (every figure is asked then, as when the index does not
  // tell the figures near the view from the rest).
  std::vector<TPlaced> near = std::exchange(settled.NearNow, {});
  near.clear();
  bool placed = false;
  if (!OnLabelText && !Isometric()) {
    TDoubleRect visible{};
    GetVisibleRect(visible);
    // The paint's walk answered them already when nothing the query reads
    // changed since (cad/control/SettledWalk.h).
    double pad = 0;
    if (guideNearValid && NearPad(*this, *fIndex, GuideReach, pad) &&
        settled.GuideEdition == figure_edition::Now() && settled.GuideListChanges == fIndex->ListChanges() &&
        settled.GuideChanges == fIndex->Changes() && SameBits(settled.GuidePad, pad) &&
        SameBits(settled.GuideRect, visible)) {
      near.swap(settled.GuideNear);
      placed = true;
    } else {
      placed = PlacedNear(*this, *fIndex, visible, GuideReach, near);
    }
  }
  ClipToDrawingArea(*canvas);
  const uint64_t edition = figure_edition::Now(), listChanges = fIndex->ListChanges();
  if (placed && settled.FarValid && settled.FarEdition == edition && settled.FarListChanges == listChanges) {
    // The figures reaching far are those the last walk over every figure
    // found (no label, picture or list changed since; the index's note of
    // them holds as well): only they and the figures near the view are asked.
    // Of those near, the figures near at the last such paint whose guides
    // drew nothing are passed over unread (TSettledWalk::Seen); the others
    // are asked whether theirs may draw.
    std::vector<TPlaced> drawn = std::exchange(settled.DrawnNow, {});
    drawn.clear();
    const bool seenValid =
        settled.SeenValid && settled.SeenEdition == edition && settled.SeenListChanges == listChanges;
    const std::vector<TPlaced>& seen = settled.Seen;
    const std::vector<TPlaced>& drew = settled.Drawn;
    // Those the paint's walk answered (while nothing changed since) are
    // not read again either.
    const bool answeredValid = std::exchange(settled.AnsweredValid, false) && settled.AnsweredEdition == edition &&
                               settled.AnsweredListChanges == listChanges;
    const std::vector<TSettledWalk::TAnswered>& answered = settled.Answered;
    size_t s = 0, d = 0, a = 0;
    for (size_t i = 0; i < near.size(); ++i) {
      const TPlaced& p = near[i];
      if (seenValid) {
        while (s < seen.size() && seen[s].first < p.first)
          ++s;
        if (s < seen.size() && seen[s] == p) {
          while (d < drew.size() && drew[d].first < p.first)
            ++d;
          if (d < drew.size() && drew[d] == p)
            drawn.push_back(p);
          continue;
        }
      }
      if (answeredValid) {
        while (a < answered.size() && answered[a].Order < p.first)
          ++a;
        if (a < answered.size() && answered[a].Order == p.first && answered[a].Figure == p.second) {
          if (answered[a].MayDraw)
            drawn.push_back(p);
          continue;
        }
      }
      if (!seenValid)
        PrefetchFigure(near, i);
      if (GuidesMayDraw(*p.second, this))
        drawn.push_back(p);
    }
    std::vector<TPlaced> asked = std::exchange(settled.Visit, {});
    MergePlaced(drawn, settled.Far, {}, asked);
    for (size_t i = 0; i < asked.size(); ++i) {
      // The figures lie scattered in memory: fetched a few ahead.
      PrefetchSelected(asked, i, true);
      TFigure* f = asked[i].second;
      if (!(f->Layer && f->Layer->State == lsHidden))
        f->DrawExtras(*engine);
    }
    settled.FarValid = figure_edition::Now() == edition && fIndex->ListChanges() == listChanges;
    settled.SeenValid = settled.FarValid;
    settled.SeenEdition = edition;
    settled.SeenListChanges = listChanges;
    settled.Seen.swap(near);
    settled.Drawn.swap(drawn);
    settled.NearNow = std::move(near);
    settled.DrawnNow = std::move(drawn);
    settled.Visit = std::move(asked);
    ClearClip(*canvas);
    return;
  }
  settled.SeenValid = false;
  std::vector<TFigure*> far;
  DrawGuidesNear(fFigures, near, !placed, *engine, far);
  KeepFar(settled, *fIndex, far, edition, listChanges);
  settled.NearNow = std::move(near);
  ClearClip(*canvas);
}

void TVRDrawing::DrawDetailWindow()
{
  TVRDrawEngine* engine = GetDrawEngine();
  TCanvas* canvas = BackgroundCanvas();
  if (!DetailWindow() || !engine || !canvas)
    return;
  BindEngineToBackgroundDetail();
  ClipToDetail(*canvas);
  const TRect r = DetailRect();
  const bool active = DetailPressed();
  auto frame = [&](bool Fill) {
    engine->SetPenMode(pmCopy);
    engine->SetPen(active ? 3 : 2, psSolid, active ? TColor(255) : clBlack);
    engine->SetBrush(PageColor(), Fill ? bsSolid : bsClear);
    canvas->Rectangle(r.Left + 1, r.Top + 1, r.Right, r.Bottom);
  };
  frame(true);
  DrawGrid(*engine);
  DrawGuides(*engine);
  // Only figures that reach into the window's own world area; an isometric
  // window shows projected figures, whose plane bounds say nothing about it.
  TDoubleRect shown{};
  const bool zoom = DetailStyle() == dsZoom;
  if (zoom) {
    double x1 = r.Left, y1 = r.Top, z1 = 0, x2 = r.Right, y2 = r.Bottom, z2 = 0;
    DetailToWorld(x1, y1, z1);
    DetailToWorld(x2, y2, z2);
    shown = TDoubleRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  }
  const bool isometric = DetailStyle() == dsIsometry;
  for (int32_t i = 0; i < FigureCount(); ++i) {
    TFigure* f = fFigures[static_cast<size_t>(i)].get();
    const bool group = f->ClassType().InheritsFrom(QStringLiteral("TFigureGrp"));
    if (!group && !IsFigureShown(f))
      continue;
    if (zoom) {
      TDoubleRect b{};
      f->GetBoundsRect(b);
      if (!DoubleRectsIntersect(b, shown))
        continue;
    }
    f->DrawInDetail(*engine, isometric);
  }
  frame(false);
  ClearClip(*canvas);
  BindEngineToBackground();
}

bool TVRDrawing::RestoreCleanImage()
{
  if (!BackgroundCanvas() || fClean.isNull() || fClean.size() != fBackground.size() ||
      fClean.format() != fBackground.format() || fClean.bytesPerLine() != fBackground.bytesPerLine())
    return false;
  // The pixels are copied in place: the background canvas keeps painting on
  // this image, so the image itself must not be replaced.
  std::memcpy(fBackground.bits(), fClean.constBits(), static_cast<size_t>(fClean.sizeInBytes()));
  canvas_mark::Forget();
  return true;
}

void TVRDrawing::RedrawHandlesOverCache()
{
  // Only the grips and guides are drawn again: the figures come from the
  // page image kept by the last full paint.
  if (RedrawFromGuided(false))
    return;
  if (!RestoreCleanImage())
    return;
  BindEngineToBackground();
  DrawHandles();
  DrawFigureGuides();
  BlitBackground();
}

void TVRDrawing::CollectFaces(TFaceList& Faces)
{
  Faces.clear();
  for (int32_t i = 0; i < FigureCount(); ++i) {
    TFigure* f = fFigures[static_cast<size_t>(i)].get();
    const bool group = f->ClassType().InheritsFrom(QStringLiteral("TFigureGrp"));
    if (!group && f->Layer && f->Layer->State == lsHidden)
      continue;
    f->CollectFaces(Faces);
    if (OnCollectFigureFaces)
      OnCollectFigureFaces(this, f, Faces);
  }
  if (OnCollectFaces)
    OnCollectFaces(this, Faces);
}

double TVRDrawing::GetZRangeInRect(const TDoubleRect& Rect)
{
  bool any = false;
  double low = 0, high = 0;
  for (auto& f : fFigures) {
    if (f->Layer && f->Layer->State == lsHidden)
      continue;
    double lo = 0, hi = 0;
    if (!f->GetZRangeInRect(Rect, lo, hi))
      continue;
    if (!any) {
      low = lo, high = hi;
      any = true;
    } else {
      low = std::min(low, lo);
      high = std::max(high, hi);
    }
  }
  return any ? (low + high) / 2 : 0;
}

void TVRDrawing::GetIsoExtents(double& X1, double& Y1, double& X2, double& Y2)
{
  bool any = false;
  for (auto& f : fFigures) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    f->GetIsoBounds(x1, y1, x2, y2);
    if (!any) {
      X1 = x1, Y1 = y1, X2 = x2, Y2 = y2;
      any = true;
    } else {
      X1 = std::min(X1, x1);
      Y1 = std::min(Y1, y1);
      X2 = std::max(X2, x2);
      Y2 = std::max(Y2, y2);
    }
  }
}

// ---------------------------------------------------------------------------
// Grips over the page with guides
// ---------------------------------------------------------------------------

namespace {

// Pixels a grip marker or a figure's selection marks may reach beyond the
// point or bounds they belong to, besides the grip's size and the pen.
constexpr int32_t GripReach = 8;
// Beyond this many areas a run of them is taken as the one rectangle around it.
constexpr size_t MaxGripRects = 4096;

// The rectangle around Rects[From, To) (From < To).
TRect RectAround(const std::vector<TRect>& Rects, size_t From, size_t To)
{
  TRect box = Rects[From];
  for (size_t i = From + 1; i < To; ++i) {
    const TRect& r = Rects[i];
    box = TRect{std::min(box.Left, r.Left), std::min(box.Top, r.Top), std::max(box.Right, r.Right),
                std::max(box.Bottom, r.Bottom)};
  }
  return box;
}

// Replaces the first Owed rectangles and the rest each by the rectangle
// around them; Owed becomes the count of the first kind (0 or 1). The list
// keeps its room: the next selection change collects as many areas again,
// and room made anew is memory the system hands out page by page.
void BoxRects(std::vector<TRect>& Rects, size_t& Owed)
{
  TRect boxed[2];
  size_t n = 0;
  if (Owed > 0)
    boxed[n++] = RectAround(Rects, 0, Owed);
  if (Owed < Rects.size())
    boxed[n++] = RectAround(Rects, Owed, Rects.size());
  Owed = Owed > 0 ? 1 : 0;
  Rects.assign(boxed, boxed + n);
}

} // namespace

namespace {

/// The device areas that Grips and the marks of the selected figures may
/// cover on a surface of w x h pixels (the view's Map), added to Out. With
/// MayBox, more than MaxGripRects of them are added as the one rectangle
/// around them, and the answer is true. Bounds and Pens, when given, hold
/// each selected figure's bounds and pen width (beside Selection) as they
/// are now; otherwise the figures are asked.
bool CollectGripAreas(const std::vector<TModPoint*>& Grips, const std::vector<TFigure*>& Selection,
                      const TDoubleRect* Bounds, const int32_t* Pens, const TSurfaceMap& Map, int32_t w,
                      int32_t h, bool MayBox, std::vector<TRect>& Out)
{
  // An area is the box floor(low - Pad) .. ceil(high + Pad) + 1 cut to the
  // surface. Rounding to whole numbers and cutting to whole-number limits
  // commute, so each bound is cut first and then rounded by truncation
  // (exact within the surface), without a library call per bound: a
  // rectangle over a large drawing collects tens of thousands of areas. An
  // area whose high side is at or before -1 or whose low side is at or after
  // the surface's size is empty; otherwise each bound needs only the cut on
  // its other side.
  auto low = [](double V) { return V > 0 ? static_cast<int32_t>(V) : 0; };
  auto high = [](double V, int32_t Size) {
    const double v = std::min(V, double(Size));
    const int32_t t = static_cast<int32_t>(v);
    return std::min((double(t) < v ? t + 1 : t) + 1, Size);
  };
  // On a surface of no pixels every area is empty. On any other an area of
  // finite sides that is not cut away above has a pixel at least each way
  // (every pad is positive); an area of other sides is the whole surface.
  if (w <= 0 || h <= 0)
    return false;
  // Past MaxGripRects areas the caller takes them as the one rectangle
  // around them. With MayBox, the areas past that many are not listed: the
  // extremes of their unrounded sides are kept, and the rectangle is made
  // of them and of the listed areas at the end. Each side of an area is a
  // nondecreasing function of its unrounded side, so it is the rectangle
  // the listed areas would have given.
  const size_t from = Out.size();
  double minL = HUGE_VAL, minT = HUGE_VAL, maxR = -HUGE_VAL, maxB = -HUGE_VAL;
  bool past = false, whole = false;
  auto area = [&](double L, double T, double R, double B, bool Finite) {
    if (Finite && (R <= -1 || B <= -1 || L >= w || T >= h))
      return;
    if (past) {
      if (!Finite) {
        whole = true;
        return;
      }
      minL = std::min(minL, L);
      minT = std::min(minT, T);
      maxR = std::max(maxR, R);
      maxB = std::max(maxB, B);
      return;
    }
    Out.push_back(Finite ? TRect{low(L), low(T), high(R, w), high(B, h)} : TRect{0, 0, w, h});
    past = MayBox && Out.size() - from > MaxGripRects;
  };
  // The area of the surface points (X1, Y1) and (X2, Y2).
  auto add = [&](double X1, double Y1, double X2, double Y2, double Pad) {
    const double l = std::min(X1, X2) - Pad, t = std::min(Y1, Y2) - Pad;
    const double r = std::max(X1, X2) + Pad, b = std::max(Y1, Y2) + Pad;
    area(l, t, r, b, std::isfinite(l) && std::isfinite(t) && std::isfinite(r) && std::isfinite(b));
  };
  Out.reserve(Out.size() + (MayBox ? std::min(Grips.size() + Selection.size(), MaxGripRects + 1)
                                   : Grips.size() + Selection.size()));
  // The map kept apart from what the loops write.
  const TSurfaceMap map = Map;
  size_t next = 0;
  for (; next < Grips.size() && !past; ++next) {
    const TModPoint* g = Grips[next];
    // A grip is one point: mapped once.
    double x = g->X, y = g->Y;
    map.Apply(x, y);
    // Its sides are finite when it is (the pad is small).
    const double pad = std::max(g->Size, 0) + GripReach;
    area(x - pad, y - pad, x + pad, y + pad, std::isfinite(x) && std::isfinite(y));
  }
  // The grips past the limit (tens of thousands): only their extremes, as
  // the area above keeps them once past, in a loop of their own.
  const double wide = w, tall = h;
  for (; next < Grips.size(); ++next) {
    const TModPoint* g = Grips[next];
    double x = g->X, y = g->Y;
    map.Apply(x, y);
    if (!(std::isfinite(x) && std::isfinite(y))) {
      whole = true;
      continue;
    }
    const double pad = std::max(g->Size, 0) + GripReach;
    const double l = x - pad, t = y - pad, r = x + pad, b = y + pad;
    if (r <= -1 || b <= -1 || l >= wide || t >= tall)
      continue;
    minL = std::min(minL, l);
    minT = std::min(minT, t);
    maxR = std::max(maxR, r);
    maxB = std::max(maxB, b);
  }
  for (size_t i = 0; i < Selection.size(); ++i) {
    TDoubleRect b{};
    int32_t pen = 0;
    if (Bounds) {
      b = Bounds[i];
      pen = Pens[i];
    } else {
      PrefetchSelected(Selection, i, true);
      TFigure* f = Selection[i];
      f->GetBoundsRect(b);
      pen = f->PenWidth;
    }
    map.Apply(b.Left, b.Top);
    map.Apply(b.Right, b.Bottom);
    add(b.Left, b.Top, b.Right, b.Bottom, std::max<int32_t>(pen, 0) + GripReach);
  }
  if (!past)
    return false;
  TRect box = whole ? TRect{0, 0, w, h} : RectAround(Out, from, Out.size());
  if (minL <= maxR) {
    box.Left = std::min(box.Left, low(minL));
    box.Top = std::min(box.Top, low(minT));
    box.Right = std::max(box.Right, high(maxR, w));
    box.Bottom = std::max(box.Bottom, high(maxB, h));
  }
  Out.resize(from);
  Out.push_back(box);
  return true;
}

} // namespace

void TVRDrawing::CollectGripRects(std::vector<TRect>& Out)
{
  CompactGrips();
  CollectGripAreas(fGrips, fSelection, nullptr, nullptr, ViewSurfaceMap(*this), fBackground.width(),
                   fBackground.height(), false, Out);
}

void TVRDrawing::TakeGuided()
{
  if (!std::exchange(fGuidedOwed, false))
    return;
  // The mark the paint set holds while no drawing call reached the
  // background since: it still holds that paint's picture.
  const TCanvas* canvas = BackgroundCanvas();
  if (canvas && canvas_mark::Untouched(*canvas))
    CopyIntoLargeImage(fGuided, fBackground);
  else
    fGuided = QImage();
}

bool TVRDrawing::RedrawFromGuided(bool RebuildSelection)
{
  TVRDrawEngine* engine = GetDrawEngine();
  TCanvas* canvas = BackgroundCanvas();
  // The detail window keeps grips of its own: everything is drawn again then.
  if (!engine || !canvas || DetailWindow() || fClean.isNull() || fClean.size() != fBackground.size() ||
      fClean.format() != fBackground.format() || fClean.bytesPerLine() != fBackground.bytesPerLine())
    return false;
  TakeGuided();
  // The picture with grips and guides is kept: outside the areas the grips
  // and the selected figures take it is the clean page with its guides.
  // Thousands of areas (a rectangle over a large part of the drawing) are
  // taken as the rectangle around them: everything in it is drawn again,
  // which is what those areas held anyway, and the rest of the page stays.
  // The areas of now added to fGripRects; more than MaxGripRects of them
  // come as the rectangle around them (true).
  auto collectBoxing = [this](bool Measured) {
    CompactGrips();
    return CollectGripAreas(fGrips, fSelection, Measured ? fSelectedBounds.data() : nullptr,
                            Measured ? fSelectedPens.data() : nullptr, ViewSurfaceMap(*this),
                            fBackground.width(), fBackground.height(), true, fGripRects);
  };
  auto keep = [&] {
    fGripRects.clear();
    CopyIntoLargeImage(fGuided, fBackground);
    collectBoxing(false);
  };
  // The view's own screen copy (none while the drawing paints on a host's
  // canvas), asked for when it is needed.
  auto screenCanvas = [this]() -> TCanvas* {
    return AttachedCanvas() == nullptr && Surface() ? Surface()->Canvas() : nullptr;
  };
  // The background is the kept picture but for the areas owed, and the
  // screen copy is the background: marked, so that the next redraw knows
  // whether anything else drew on either since.
  auto leaveMarks = [canvas, &screenCanvas] {
    canvas_mark::Set(*canvas);
    if (TCanvas* screen = screenCanvas())
      canvas_mark::Set(*screen);
  };
  const bool usable = fGuided.size() == fClean.size() && fGuided.format() == fClean.format();
  // fGripRects holds the areas the kept picture owes (its grips and
  // selection marks); the areas of the grips and selection now are added.
  // Every area is given its clean pixels, the grips are drawn and the
  // guides over them, clipped to those areas: elsewhere the cache is the
  // picture.
  size_t owed = usable ? fGripRects.size() : 0;
  // With the kept picture usable, the areas of now are collected as soon as
  // the grips are built, from the bounds the same walk measured (nothing
  // runs in between: the GUI events are told after); without it they are
  // collected once everything is drawn again.
  bool collected = false, boxed = false;
  if (RebuildSelection) {
    fGripsDeferred = true;
    if (usable)
      UpdateGUIEventState([&] {
        boxed = collectBoxing(true);
        collected = true;
      });
    else
      UpdateGUIEventState();
    fGripsDeferred = false;
    fAnySelected = !fSelection.empty();
  }
  if (!usable) {
    // No cache: everything over the clean page as before.
    RestoreCleanImage();
    BindEngineToBackground();
    DrawHandles();
    DrawFigureGuides();
    keep();
    BlitBackground();
    leaveMarks();
    return true;
  }
  // The areas owed and the areas of now, each as one rectangle (those of
  // now may come boxed already).
  if ((collected ? boxed : collectBoxing(false)) || fGripRects.size() > MaxGripRects)
    BoxRects(fGripRects, owed);
  // The background holds the kept picture but for the areas it owes when
  // nothing drew on it since this left it (the mark set below): those areas
  // are given their clean pixels next. Anything else drawn there (a tool's
  // feedback, the engine, the host) forgot the mark, and figures the index
  // answers everywhere may draw grips of their own outside every area: then
  // all is copied back.
  const bool kept = canvas_mark::Untouched(*canvas) && fIndex->NoLooseFigures();
  if (!kept)
    std::memcpy(fBackground.bits(), fGuided.constBits(), static_cast<size_t>(fGuided.sizeInBytes()));
  const int32_t depth = fBackground.depth() / 8;
  auto copyRect = [depth](QImage& To, const QImage& From, const TRect& R) {
    for (int32_t y = R.Top; y < R.Bottom; ++y)
      std::memcpy(To.scanLine(y) + R.Left * depth, From.constScanLine(y) + R.Left * depth,
                  static_cast<size_t>(R.Right - R.Left) * depth);
  };
  TRegion area;
  std::vector<TDoubleRect> worldAreas;
  worldAreas.reserve(fGripRects.size());
  for (const TRect& r : fGripRects) {
    copyRect(fBackground, fClean, r);
    area.CombineWith(TRegion::Rect(r.Left, r.Top, r.Right, r.Bottom), rcOr);
    // The world rectangle around the area's four corners (the view may be turned).
    double xs[4] = {double(r.Left), double(r.Right), double(r.Left), double(r.Right)};
    double ys[4] = {double(r.Top), double(r.Top), double(r.Bottom), double(r.Bottom)};
    for (int k = 0; k < 4; ++k)
      SurfaceToWorld(xs[k], ys[k]);
    worldAreas.push_back(TDoubleRect{*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4),
                                     *std::max_element(xs, xs + 4), *std::max_element(ys, ys + 4)});
  }
  BindEngineToBackground();
  DrawHandles();
  if (FigureGuides && !worldAreas.empty()) {
    std::vector<TFigure*> near;
    // A label hook may give any figure a label: every figure is asked then.
    if (!OnLabelText) {
      // The markers are drawn with a one-pixel pen whatever the figure's
      // pen: the index is asked with the guides' own reach only.
      double pad = GuideReach;
      SurfaceToWorldLen(pad);
      if (Isometric() || !std::isfinite(pad) || !fIndex->Query(worldAreas, std::fabs(pad), near)) {
        near.clear();
        for (const auto& f : fFigures)
          near.push_back(f.get());
      }
    }
    ClipToDrawingArea(*canvas);
    fClipRegion.CombineWith(area, rcAnd);
    canvas->SelectClipRegion(&fClipRegion);
    engine->ClipRegion = &fClipRegion;
    if (!OnLabelText && fIndex->FarReachingKnown()) {
      // The index answered the figures whose labels and pictures reach
      // anywhere with those near the areas.
      for (size_t i = 0; i < near.size(); ++i) {
        PrefetchSelected(near, i, true);
        TFigure* f = near[i];
        if (!(f->Layer && f->Layer->State == lsHidden))
          f->DrawExtras(*engine);
      }
    } else {
      std::vector<TFigure*> far;
      DrawGuidesNear(fFigures, near, static_cast<bool>(OnLabelText), *engine, far);
    }
    ClearClip(*canvas);
  }
  // The areas owed before that the grips have left now hold the page with
  // its guides: the cache takes them, and owes only the areas of now.
  for (size_t i = 0; i < owed; ++i)
    copyRect(fGuided, fBackground, fGripRects[i]);
  fGripRects.erase(fGripRects.begin(), fGripRects.begin() + static_cast<std::ptrdiff_t>(owed));
  // The view's screen copy is the background as the last redraw left it
  // while nothing drew on it since: with the background kept too, the
  // picture changed only in the areas, and only they are copied to it.
  TCanvas* screen = screenCanvas();
  if (kept && screen && canvas_mark::Untouched(*screen)) {
    screen->SelectClipRegion(&area);
    screen->BitBlt(0, 0, fBackground, rop3SrcCopy);
    screen->SelectClipRegion(nullptr);
    Surface()->Invalidate();
  } else {
    BlitBackground();
  }
  leaveMarks();
  return true;
}
