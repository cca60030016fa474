// Moves of the selection and of the whole drawing on its page, dimension
// lines of the selection, thinning polylines, tracing a picture's outline,
// renaming, inserting a picture file and replacing one figure by another.

#include <QFileInfo>
#include <QImageReader>
#include <QStringLiteral>
#include <cmath>

#include "cad/control/TVRDrawing.h"
#include "cad/control/TakeOutOfList.h"
#include "cad/figures/TBMPObject.h"
#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TLayer.h"
#include "cad/figures/TLine.h"
#include "cad/figures/TPolyline.h"
#include "cad/figures/TWMFObject.h"
#include "platform/Ui.h"

// ---------------------------------------------------------------------------
// Moves
// ---------------------------------------------------------------------------

void TVRDrawing::MoveSelection(double DX, double DY)
{
  std::vector<TFigure*> figures;
  CollectSelection(figures);
  // Checked before the undo step, so a refused move leaves no step behind. A single NaN or
  // infinite offset would spoil the coordinates of every figure moved.
  if (figures.empty() || !std::isfinite(DX) || !std::isfinite(DY))
    return;
  // Recorded while the figures still have their old geometry.
  PushModifyUndo(nullptr);
  // Lines learn first that they move with the selection, so that a line
  // joined to another selected figure does not follow it a second time.
  for (TFigure* f : figures)
    if (auto* line = dynamic_cast<TLine*>(f); line && !f->Locked)
      line->MovingWithSelection = 1;
  for (TFigure* f : figures) {
    // A locked figure stays where it is, and the host is not told of a move for it.
    if (f->Locked)
      continue;
    f->Move(DX, DY);
    if (OnFigureMoved)
      OnFigureMoved(this, f, DX, DY);
  }
  SelectionGeometryChanged();
  RepaintSurface();
  NotifyUpdate(1);
}

void TVRDrawing::OffsetAll(double DX, double DY)
{
  // A zero offset returns without a notification. Unlike MoveSelection, the walk below moves
  // locked figures too and records no undo step itself.
  if ((DX == 0 && DY == 0) || !std::isfinite(DX) || !std::isfinite(DY))
    return;
  AllGeometryChanged();
  for (int32_t i = 0; i < FigureCount(); ++i)
    fFigures[static_cast<size_t>(i)]->Move(DX, DY);
  NotifyUpdate(1);
}

void TVRDrawing::AlignToPageTop(double Distance)
{
  // With y up, a page height of 200, a distance of 10 and a largest y of 150, dy is 200 - 10 - 150
  // = 40 and the upper edge lands at 190. With y down and a smallest y of 30, dy is 10 - 30 = -20
  // and the edge lands at 10.
  TDoubleRect r;
  GetDrawingExtents(r);
  // The page's upper edge is y = WorkHeight with the y axis up and y = 0
  // with it down; the extents' upper edge is their largest or smallest y.
  const double dy = VerticalZero() == vzBottom ? WorkHeight() - Distance - r.Bottom : Distance - r.Top;
  LastPageMove = DoublePoint(0, dy);
  OffsetAll(0, dy);
}

// ---------------------------------------------------------------------------
// Dimension lines, thinning
// ---------------------------------------------------------------------------

void TVRDrawing::SetSelectionDimensionLines(bool Create)
{
  std::vector<TFigure*> figures;
  CollectSelection(figures);
  if (figures.empty())
    return;
  // One step covers the whole selection, recorded before the first figure changes.
  PushModifyUndo(nullptr);
  for (TFigure* f : figures) {
    if (Create)
      f->CreateDimensionLines();
    else
      f->ClearDimensionLines();
    FigureGeometryChanged(f);
  }
  RepaintSurface();
  NotifyUpdate(1);
}

void TVRDrawing::ThinSelectedPolylines()
{
  // The static_cast below is unchecked: it relies on ApplyToSelectedOfClass handing over only
  // polylines.
  ApplyToSelectedOfClass(QStringLiteral("TPolyline"), [this](TFigure* f) {
    ThinPolylineVertices(*static_cast<TPolyline*>(f));
    FigureGeometryChanged(f);
  });
}

// ---------------------------------------------------------------------------
// Tracing, renaming
// ---------------------------------------------------------------------------

int32_t TVRDrawing::TraceBitmapOutline(int32_t LayerIndex, double X, double Y)
{
  // No fallback to layer 0 here: an unknown layer has no pictures to trace.
  const TLayer* layer = GetLayer(LayerIndex);
  if (!layer)
    return 0;
  // The pictures are gathered first because AddFigure below adds to fFigures, which could
  // invalidate a loop running over that list.
  std::vector<TBMPObject*> pictures;
  for (auto& f : fFigures)
    if (f->Layer == layer)
      if (auto* p = dynamic_cast<TBMPObject*>(f.get()))
        pictures.push_back(p);
  // Each picture that yields an outline adds a figure, so several may be inserted; the identity of
  // the last one is returned, or 0 when there was none.
  int32_t last = 0;
  for (TBMPObject* p : pictures)
    if (std::unique_ptr<TFigure> outline = p->TraceAreaAt(X, Y))
      last = AddFigure(LayerIndex, std::move(outline), true);
  if (last)
    RepaintSurface();
  return last;
}

void TVRDrawing::RenameSelectedFigure()
{
  std::vector<TFigure*> figures;
  CollectSelection(figures);
  if (figures.empty())
    return;
  // Only the first figure of the selection is renamed, however many are selected.
  TFigure* figure = figures.front();
  QString name = figure->Name;
  TUi& ui = TUi::Current();
  if (!ui.InputQuery(QStringLiteral("Edit Name"), QStringLiteral("Enter the new name for the selected figure"), name))
    return;
  if (name == figure->Name)
    return;
  // Joins are stored by figure name: two figures of one name would tie a
  // loaded line to the wrong one.
  if (!name.isEmpty()) {
    // Figures owned by listed ones count as well, so a name used inside another figure is refused
    // too. An empty name skips this check: any number of figures may go unnamed.
    std::vector<const TFigure*> all;
    for (auto& f : fFigures) {
      all.push_back(f.get());
      f->CollectOwnedFigures(all);
    }
    for (const TFigure* f : all)
      if (f != figure && f->Name == name) {
        ui.MessageBox(QStringLiteral("Another figure is already named \"%1\".").arg(name), QStringLiteral("Edit Name"),
                      ubOK, icWarning);
        return;
      }
  }
  figure->Name = name;
}

// ---------------------------------------------------------------------------
// Picture files
// ---------------------------------------------------------------------------

int32_t TVRDrawing::InsertPictureFile(int32_t LayerIndex, bool Transparent, bool Select)
{
  // The metafile branch hands GetLayer's answer straight to the figure, without InsertionLayer's
  // fallback, so the index is brought into range first.
  if (LayerIndex < 0 || LayerIndex >= LayerCount())
    LayerIndex = 0;
  QStringList patterns;
  for (const QByteArray& f : QImageReader::supportedImageFormats())
    patterns << QStringLiteral("*.") + QString::fromLatin1(f);
  patterns << QStringLiteral("*.wmf") << QStringLiteral("*.emf");
  const QString filter = QStringLiteral("All pictures|") + patterns.join(QLatin1Char(';'));
  const QString file = TUi::Current().OpenFileName(QStringLiteral("Insert Picture"), filter, DefaultPictureFolder);
  if (file.isEmpty())
    return 0;
  const double cx = WorkWidth() / 2, cy = WorkHeight() / 2;
  // Only the last suffix counts, in upper case: "plan.v2.emf" gives EMF. Metafiles take a path of
  // their own; every other file goes to AddBitmapFile.
  const QString ext = QFileInfo(file).suffix().toUpper();
  int32_t identity = 0;
  if (ext == QStringLiteral("WMF") || ext == QStringLiteral("EMF")) {
    std::unique_ptr<TWMFObject> meta;
    QString problem;
    // A failed load leaves meta null and its message in problem, which is what the test below
    // relies on.
    try {
      meta = std::make_unique<TWMFObject>(file, cx, cy, GetLayer(LayerIndex), 1, this);
    } catch (const std::exception& e) {
      problem = QString::fromUtf8(e.what());
    }
    if (!meta) {
      TUi::Current().MessageBox(problem, QStringLiteral("Error"), ubOK, icError);
      return 0;
    }
    identity = FinishInsert(AddFigure(std::move(meta)), Select);
  } else {
    identity = AddBitmapFile(LayerIndex, file, cx, cy, Transparent, Select);
  }
  // The figure is looked up again because AddBitmapFile gives only its identity, and the insertion
  // handler may have changed the list meanwhile. Identity 0 means nothing was inserted and must
  // match no figure.
  TFigure* f = nullptr;
  for (auto& g : fFigures)
    if (g->Identity == identity && identity)
      f = g.get();
  if (!f)
    return 0;
  f->KeepRatio = 1;
  // Brings the middle of the bounds to the page centre, wherever loading placed the figure: with x
  // from 10 to 50 and cx at 100, the move is 100 - 30 = 70.
  double maxX = 0, maxY = 0, minX = 0, minY = 0;
  f->GetBounds(maxX, maxY, minX, minY);
  f->Move(cx - (minX + maxX) / 2, cy - (minY + maxY) / 2);
  FigureGeometryChanged(f);
  RepaintSurface();
  NotifyUpdate(1);
  return identity;
}

// ---------------------------------------------------------------------------
// Replacing a figure
// ---------------------------------------------------------------------------

TFigure* TVRDrawing::ReplaceFigure(TFigure* Old, std::unique_ptr<TFigure> New)
{
  // All refusals come before the first change, so a null answer here leaves the drawing as it was;
  // New is destroyed all the same, since this method owns it.
  const int32_t position = IndexOfFigure(Old);
  if (position < 0 || !New || IsListedOnly(Old))
    return nullptr;
  auto* group = dynamic_cast<TFigureGrp*>(New.get());
  // A group is broken up only when it replaces a single figure; a group replacing a group goes in
  // whole.
  const bool byMembers = group && !dynamic_cast<TFigureGrp*>(Old);
  // An empty group would take the figure away and put nothing in its place.
  if (byMembers && group->MemberCount() == 0)
    return nullptr;
  std::unique_ptr<TUndoAction> action = StartStep(ukReplace);
  Old->Deselect();
  Old->Deleted = 1;
  Unselect(Old);
  TFigure* placed = nullptr;
  if (!byMembers) {
    New->Drawing = this;
    // The new figure takes the old one's place in the drawing order. Old is still listed at this
    // point and is taken out below by pointer, not by position.
    placed = InsertFigure(position, std::move(New));
    placed->Select();
    RecordNewFigure(action.get(), placed);
  } else {
    // A group replacing a single figure gives its members, on top.
    for (auto& m : group->ReleaseMembers()) {
      TFigure* f = AppendNew(action.get(), std::move(m), true);
      if (!placed)
        placed = f;
    }
    // The group is freed only after its members have moved into the drawing.
    New.reset();
  }
  std::unique_ptr<TFigure> owned = TakeOutOfList(*this, Old);
  // The step lists Old by plain pointer, so the figure must outlive its removal: HoldFigure takes
  // ownership, and the stored position tells where it stood. Without a step nothing refers to it
  // and it is destroyed, so a caller must not use Old afterwards.
  if (action) {
    action->Figures.push_back(Old);
    ++Old->UndoRefCount;
    Old->StoredListPosition = position;
    HoldFigure(std::move(owned));
  } else {
    DestroyFigure(std::move(owned));
  }
  fAnySelected = true;
  FinishConstruction(std::move(action), placed != nullptr);
  return placed;
}
