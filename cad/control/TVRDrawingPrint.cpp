// Printing: one page, tiles over several pages when the page does not fit
// the paper, and the strip print through one metafile; the print preview.

#include <algorithm>
#include <cmath>
#include <limits>

#include "cad/control/TVRDrawing.h"
#include "cad/control/TfrmPrv.h"
#include "cad/figures/TBMPObject.h"
#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TLayer.h"
#include "platform/MetafileCanvas.h"
#include "platform/Printer.h"
#include "platform/Ui.h"

namespace {

/// Ends print space and any job still open however the operation leaves.
struct TPrintGuard {
  TPrintGuard(TVRDrawing& D, TPrinter* Job) : Drawing(D), Printer(Job) {}
  ~TPrintGuard()
  {
    // The job is ended only if still open, so a normal EndDoc before the guard goes out of scope
    // is not repeated. The page methods pass a null printer, which leaves the job open for the
    // caller's next page.
    if (Printer && Printer->Printing())
      Printer->EndDoc();
    Drawing.EndPrintSpace();
  }
  TVRDrawing& Drawing;
  TPrinter* Printer;
};

// Flattens nested groups depth first, keeping the drawing order. A combined group is listed whole,
// because it has to be drawn as one figure.
void CollectInto(TFigure* F, std::vector<TFigure*>& List)
{
  auto* g = dynamic_cast<TFigureGrp*>(F);
  if (!g || g->GroupCombined) {
    List.push_back(F);
    return;
  }
  for (int32_t i = 0; i < g->MemberCount(); ++i)
    if (TFigure* m = g->GetMember(i))
      CollectInto(m, List);
}

/// Refuses a paper or tile side too small to print on.
void CheckTileSide(double Side, const char* What)
{
  // Tiles advance by the side less 2 mm, so a side of 2 or less would give a zero or negative
  // step. The negated test refuses NaN as well.
  if (!(Side > 2))
    throw EPrinterError(QStringLiteral("The %1 of the paper (%2 mm) is too small to print on.")
                            .arg(QLatin1String(What))
                            .arg(Side));
}

int64_t RoundMm(double V) { return static_cast<int64_t>(std::nearbyint(V)); }

}  // namespace

void TVRDrawing::CollectPrintFigures(std::vector<TFigure*>& List) const
{
  List.clear();
  for (const auto& f : fFigures)
    CollectInto(f.get(), List);
}

// ============================================================================
// Print
// ============================================================================

void TVRDrawing::Print(const QString& Title, double Scale)
{
  TPrinter& pr = Printer();
  fPrintSpace.TileX = fPrintSpace.TileY = 0;
  fPrintSpace.StripOffset = 0;
  if (AutoTilePrint && !StripPrint) {
    if (pr.DpiX() <= 0 || pr.DpiY() <= 0)
      throw EPrinterError(QStringLiteral("The printer \"%1\" gives no resolution.").arg(pr.Name()));
    // Pixels become whole millimetres: 4960 pixels at 600 dpi are 209.97 mm, rounded to 210.
    const double paperW = static_cast<double>(RoundMm(pr.PhysicalWidth() / double(pr.DpiX()) * 25.4));
    const double paperH = static_cast<double>(RoundMm(pr.PhysicalHeight() / double(pr.DpiY()) * 25.4));
    // Up to 2 mm of excess is tolerated: on 210 mm paper a drawing 212 mm wide still prints as one
    // page, while 213 mm is tiled. TiledPrint takes the height before the width.
    if (paperW + 2 < WorkWidth() || paperH + 2 < WorkHeight()) {
      TiledPrint(Title, paperH, paperW);
      return;
    }
  }
  // The guard stands before BeginDoc so that an exception while drawing a page still closes the
  // job.
  TPrintGuard guard(*this, &pr);
  pr.SetTitle(Title);
  pr.BeginDoc();
  if (StripPrint)
    StripPrintPage(Scale);
  else
    PrintPage(Scale);
  pr.EndDoc();
}

void TVRDrawing::PrintPage(double Scale)
{
  TPrinter& pr = Printer();
  TCanvas* canvas = pr.Canvas();
  TVRDrawEngine* engine = GetDrawEngine();
  if (!canvas || !engine)
    return;
  TPrintGuard guard(*this, nullptr);
  FreeFigureRegions();
  std::vector<TFigure*> list;
  CollectPrintFigures(list);
  // Device pixels per millimetre: 600 dpi at scale 1 gives about 23.6.
  fPrintSpace.P = pr.DpiX() / 25.4L * Scale;
  engine->SetPenWidthScale(static_cast<double>(fPrintSpace.P * 0.25L));
  for (TFigure* f : list) {
    if (!f->Visible || (f->Layer && f->Layer->State == lsHidden))
      continue;
    const bool grayed = f->Layer && f->Layer->State == lsGrayed;
    auto* picture = dynamic_cast<TBMPObject*>(f);
    if (picture && picture->Transparent) {
      // The picture's bounds and its own resolution are kept in print space;
      // the picture is keyed straight over what the page already shows (the
      // printer canvas composes it), so no copy of the figures below is made.
      TDoubleRect b{};
      f->GetBoundsRect(b);
      fPrintSpace.PictureBounds = b;
      const double bw = std::fabs(b.Right - b.Left);
      const QImage* own = picture->Picture.get();
      // Image pixels per millimetre: 300 pixels across 50 mm give 6. A picture without width or
      // pixels falls back to the page resolution, which also avoids dividing by zero.
      fPrintSpace.Q = bw > 0 && own && !own->isNull() ? own->width() / static_cast<long double>(bw) : fPrintSpace.P;
    }
    BindPrintConversions(canvas, true, nullptr);
    f->Draw(*engine, grayed);
    f->DrawDimensionLines(*engine, grayed);
  }
}

void TVRDrawing::TiledPrint(const QString& Title, double TileHeight, double TileWidth)
{
  TPrinter& pr = Printer();
  int64_t rows = 1, cols = 1;
  double th = TileHeight, tw = TileWidth;
  if (TileHeight < WorkHeight()) {
    CheckTileSide(TileHeight, "height");
    th = TileHeight - 2;  // neighbouring tiles overlap by 2 mm
    // Rounds up by whole millimetres: a height of 500 on 297 mm paper gives (500 + 294) / 295 =
    // 2.69, so 2 rows. A remainder below 1 mm adds no row because the overlap covers it: 590.5
    // also gives 2, and the second tile reaches 295 + 297 = 592.
    rows = static_cast<int64_t>((WorkHeight() + th - 1) / th);
  }
  if (TileWidth < WorkWidth()) {
    CheckTileSide(TileWidth, "width");
    tw = TileWidth - 2;
    cols = static_cast<int64_t>((WorkWidth() + tw - 1) / tw);
  }
  rows = std::max<int64_t>(rows, 1);
  cols = std::max<int64_t>(cols, 1);
  TPrintGuard guard(*this, &pr);
  pr.SetTitle(Title);
  pr.BeginDoc();
  for (int64_t i = 1; i <= rows; ++i) {
    for (int64_t j = 1; j <= cols; ++j) {
      // The offsets are set anew for each page, since the page method's own guard ends print space
      // when it returns.
      fPrintSpace.TileY = static_cast<double>(i - 1) * th;
      fPrintSpace.TileX = static_cast<double>(j - 1) * tw;
      if (StripPrint)
        StripPrintPage(1);
      else
        PrintPage(1);
      // No new page is asked for after the last tile, which would otherwise leave a blank sheet.
      if (i < rows || j < cols)
        pr.NewPage();
    }
  }
  pr.EndDoc();
  fPrintSpace.TileX = fPrintSpace.TileY = 0;
}

void TVRDrawing::StripPrintPage(double Scale)
{
  TPrinter& pr = Printer();
  TVRDrawEngine* engine = GetDrawEngine();
  if (!pr.Canvas() || !engine)
    return;
  TPrintGuard guard(*this, nullptr);
  FreeFigureRegions();
  const long double dx = pr.DpiX() / 25.4L * Scale;
  const long double dy = pr.DpiY() / 25.4L;
  // One factor serves both axes, taken from the finer one, so pw and ph below are page sizes in
  // millimetres.
  const long double p = std::max(dx, dy);
  if (!(p > 0))
    throw EPrinterError(QStringLiteral("The printer \"%1\" gives no resolution.").arg(pr.Name()));
  const double pw = static_cast<double>(pr.PageWidth() / p);
  const double ph = static_cast<double>(pr.PageHeight() / p);
  // Fewer than one strip prints one.
  int32_t n = std::max<int32_t>(StripCount, 1);
  // Strips lie side by side across the page width, each taking one drawing height. Three strips of
  // 80 mm need 240 mm; on a 203 mm page the user is told and a single strip is printed.
  if (n * WorkHeight() > pw && n > 1) {
    const int64_t required = RoundMm(n * WorkHeight());
    n = 1;
    TUi::Current().MessageBox(QStringLiteral("Çoklu basım için kağıt genişliği uygun değil.Gerekli Genişlik:") +
                                  QString::number(required) + QStringLiteral(" Mevcut Genişlik:") +
                                  QString::number(RoundMm(pw)),
                              QString(), ubOK, icWarning);
  }
  const auto side = [](long double V) {
    // Clamping before the cast keeps the size at 1 or more for an empty drawing and stops a huge
    // one from overflowing the integer.
    return static_cast<int32_t>(std::clamp<long double>(std::nearbyint(V), 1, 32767));
  };
  const int32_t mw = side(p * WorkWidth());
  const int32_t mh = side(n == 1 ? p * WorkHeight() : p * pw);
  TMetafile metafile;
  {
    TMetafileCanvas mc(mw, mh, pr.DpiX() > 0 ? pr.DpiX() : 96);
    fPrintSpace.P = p;
    BindPrintConversions(&mc, true, nullptr);
    engine->SetPenWidthScale(static_cast<double>(p * 0.25L));
    const double tileX = fPrintSpace.TileX, tileY = fPrintSpace.TileY;
    for (int32_t i = 0; i < n; ++i) {
      // Strip i is shifted by i/n of the page width in pixels: with 4800 pixels and 3 strips the
      // offsets are 0, -1600 and -3200.
      fPrintSpace.StripOffset = -static_cast<double>(i) * pr.PageWidth() / n;
      DrawAllFigures();
    }
    fPrintSpace.StripOffset = 0;
    fPrintSpace.TileX = tileX;
    fPrintSpace.TileY = tileY;
    engine->SetPenWidthScale(1);
    // The engine must leave the metafile canvas before it is closed, as mc is destroyed at the end
    // of this block.
    BindEngineToBackground();
    metafile = mc.Close();
  }

  const double W = WorkWidth();
  const double H = n > 1 ? pw : WorkHeight();
  TDoublePoint c[4];
  bool continuation = false;
  if (pw < W && ph > H) {
    // The corners run from the metafile's origin along its width, then to its far corner and the
    // end of its height. Here the width runs down the page, a quarter turn that lets a long
    // drawing continue on further sheets.
    c[0] = DoublePoint(H, 0), c[1] = DoublePoint(H, W), c[2] = DoublePoint(0, W), c[3] = DoublePoint(0, 0);
    continuation = true;
  } else if (pw > WorkWidth() && ph < WorkHeight()) {
    c[0] = DoublePoint(H, 0), c[1] = DoublePoint(H, W), c[2] = DoublePoint(0, W), c[3] = DoublePoint(0, 0);
  } else if (W - 10 > pw && H - 10 > ph) {
    // Both sides exceed the page by more than 10 mm, so the metafile is fitted to the page's exact
    // width and height.
    c[0] = DoublePoint(0, 0), c[1] = DoublePoint(pw, 0), c[2] = DoublePoint(pw, ph), c[3] = DoublePoint(0, ph);
  } else {
    c[0] = DoublePoint(0, 0), c[1] = DoublePoint(W, 0), c[2] = DoublePoint(W, H), c[3] = DoublePoint(0, H);
    // On a landscape page a single strip is moved down to end 10 mm above the lower edge: with ph
    // 200 and height 100, it covers Y 90 to 190.
    if (pw > ph && WorkWidth() > WorkHeight())
      for (TDoublePoint& q : c)
        q.Y += ph - WorkHeight() - 10;
  }

  // Asks for the canvas on each call because the loop below starts new jobs, and captures the
  // corners by reference so that their shifts take effect.
  const auto place = [&]() {
    TCanvas* canvas = pr.Canvas();
    if (!canvas)
      return;
    BindPrintConversions(canvas, true, nullptr);
    canvas->SetBkColor(clWhite);
    TRegionHandle none = TRegionHandle::None();
    engine->DrawMetafileInRect(c[0], c[1], c[2], c[3], clBlack, 1, psSolid, metafile, none);
  };
  place();
  if (continuation && WorkWidth() - 50 > ph && ph > 0) {
    // For a width of 700 and a page height of 280 this is 3, so two more parts follow, with the
    // corners moved up by 280 each time. Each part is a job of its own, and the last is left open
    // for the caller's EndDoc.
    const int64_t k = static_cast<int64_t>(std::ceil(WorkWidth() / ph));
    for (int64_t part = 1; part < k; ++part) {
      pr.EndDoc();
      pr.BeginDoc();
      for (TDoublePoint& q : c)
        q.Y -= ph;
      place();
    }
  }
}

// ============================================================================
// Preview
// ============================================================================

TfrmPrv* TVRDrawing::PreviewForm()
{
  // The form is created on first use and kept, which is why PrintPreview sets the drawing and
  // reads the printer again before each showing.
  if (!fPreview)
    fPreview = new TfrmPrv(this);
  return fPreview;
}

void TVRDrawing::PrintPreview()
{
  TfrmPrv* form = PreviewForm();
  form->SetDrawing(this);
  form->ReadPrinterInfo();
  form->exec();
}
