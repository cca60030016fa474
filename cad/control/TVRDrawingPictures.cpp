// Picture commands of the drawing (flip, transparency, clip figures and their
// undo steps) and the insertion of pictures.
//
// A clip step (kind 6) names the pictures in Figures and their clip figures
// in Before; After keeps each clip figure's place in the figure list before
// it was taken, so that undoing puts it back where it stood. A release step
// (kind 7) names the same pairs; a released clip figure goes on top.

#include <QFileInfo>
#include <QImageReader>

#include "cad/control/TVRDrawing.h"
#include "cad/control/TakeOutOfList.h"
#include "cad/figures/TBMPObject.h"
#include "cad/foundation/TUndoAction.h"
#include "platform/Stream.h"
#include "platform/Ui.h"

namespace {
const QString kPictureClass = QStringLiteral("TBMPObject");

TBMPObject* AsPicture(TFigure* F) { return dynamic_cast<TBMPObject*>(F); }
} // namespace

// ---------------------------------------------------------------------------
// Flip and transparency
// ---------------------------------------------------------------------------

void TVRDrawing::FlipSelectedBitmaps(bool Horizontal)
{
  if (!fAnySelected)
    return;
  ApplyToSelectedOfClass(kPictureClass, [Horizontal](TFigure* F) {
    if (TBMPObject* p = AsPicture(F)) {
      if (Horizontal)
        p->FlipHorizontal();
      else
        p->FlipVertical();
    }
  });
}

void TVRDrawing::SetBitmapTransparent(bool Flag)
{
  if (!fAnySelected)
    return;
  ApplyToSelectedOfClass(kPictureClass, [Flag](TFigure* F) {
    if (TBMPObject* p = AsPicture(F))
      p->SetTransparent(Flag);
  });
}

// ---------------------------------------------------------------------------
// Clip figures
// ---------------------------------------------------------------------------

void TVRDrawing::ClipBitmapByFigure()
{
  AllGeometryChanged();
  TBMPObject* picture = nullptr;
  TFigure* clip = nullptr;
  if (fSelection.size() == 2) {
    for (TFigure* f : fSelection)
      if (!picture && AsPicture(f))
        picture = AsPicture(f);
    for (TFigure* f : fSelection)
      if (f != picture)
        clip = f;
  }
  // The clip figure must be a painted closed figure of the figure list, and a
  // picture holds one clip figure at a time (a second would lose the first).
  if (clip)
    SettleRegion(clip);
  const bool usable = picture && clip && clip->Region && IndexOfFigure(clip) >= 0 && !IsListedOnly(clip) &&
                      !picture->ClipFigure;
  if (!usable) {
    TUi::Current().MessageBox(QStringLiteral("Select a BitmapObj and a Closed Figure for Clipping"),
                              QStringLiteral("Error"), ubOK, icError);
    return;
  }
  const int32_t position = IndexOfFigure(clip);
  if (RecordUndo()) {
    auto action = std::make_unique<TUndoAction>(ukClip);
    action->Figures.push_back(picture);
    action->Before.emplace_back(clip);
    action->After.emplace_back(position);
    PushUndo(std::move(action));
  }
  picture->SetClipFigure(TakeOutOfList(*this, clip));
  if (picture->Selected())
    picture->RebuildHandles();
  RepaintSurface();
  NotifyUpdate(1);
}

void TVRDrawing::ReleaseBitmapClips()
{
  AllGeometryChanged();
  const bool recording = RecordUndo();
  auto action = std::make_unique<TUndoAction>(ukUnclip);
  const std::vector<TFigure*> selection = fSelection;
  for (TFigure* f : selection) {
    TBMPObject* picture = AsPicture(f);
    if (!picture || !picture->ClipFigure)
      continue;
    TFigure* clip = picture->ClipFigure.get();
    if (recording) {
      action->Figures.push_back(picture);
      action->Before.emplace_back(clip);
    }
    AddFigure(picture->TakeClipFigure());
    clip->Select();
    if (picture->Selected())
      picture->RebuildHandles();
    NotifyUpdate(1);
  }
  if (recording && !action->Figures.empty())
    PushUndo(std::move(action));
  RepaintSurface();
}

void TVRDrawing::ClipUndoStep(TUndoAction& Action, bool Redo)
{
  AllGeometryChanged();
  // Clipping undone and releasing redone both give the clip figure back.
  const bool giveBack = (Action.Kind == ukClip) != Redo;
  for (size_t i = 0; i < Action.Figures.size(); ++i) {
    TBMPObject* picture = AsPicture(Action.Figures[i]);
    TFigure* clip = TUndoAction::FigureOf(Action.Before, i);
    // A figure freed since (its records forgotten) leaves nothing to do.
    if (!picture || !clip)
      continue;
    if (giveBack) {
      if (picture->ClipFigure.get() != clip)
        continue;
      std::unique_ptr<TFigure> owned = picture->TakeClipFigure();
      const int32_t position = Action.Kind == ukClip ? TUndoAction::PositionOf(Action.After, i) : -1;
      InsertFigure(position >= 0 ? position : FigureCount(), std::move(owned));
      clip->MarkSelected();
      fAnySelected = true;
    } else {
      if (picture->ClipFigure || IndexOfFigure(clip) < 0)
        continue;
      if (Action.Kind == ukClip && i < Action.After.size())
        Action.After[i] = IndexOfFigure(clip);
      picture->SetClipFigure(TakeOutOfList(*this, clip));
    }
    if (picture->Selected())
      picture->RebuildHandles();
  }
  NotifyUpdate(1);
}

// ---------------------------------------------------------------------------
// Common values
// ---------------------------------------------------------------------------

bool TVRDrawing::GetCommonBitmapTransparent() const
{
  bool any = false;
  bool value = false;
  for (TFigure* f : fSelection) {
    const TBMPObject* p = AsPicture(f);
    if (!p)
      continue;
    const bool t = p->Transparent != 0;
    if (any && t != value)
      return false;
    value = t;
    any = true;
  }
  return any && value;
}

bool TVRDrawing::GetCommonBitmapClipped() const
{
  bool any = false;
  for (TFigure* f : fSelection) {
    const TBMPObject* p = AsPicture(f);
    if (!p)
      continue;
    if (!p->ClipFigure)
      return false;
    any = true;
  }
  return any;
}

// ---------------------------------------------------------------------------
// Insertion
// ---------------------------------------------------------------------------

int32_t TVRDrawing::AddBitmapFile(int32_t LayerIndex, const QString& FileName, double X, double Y, bool Transparent,
                                  bool Select)
{
  // A file that cannot be read is reported and adds nothing.
  QString problem;
  if (!QFileInfo(FileName).isFile()) {
    problem = QStringLiteral("The picture file \"%1\" does not exist.").arg(FileName);
  } else {
    QImageReader reader(FileName);
    if (reader.read().isNull())
      problem = TBMPObject::InvalidPictureText + QStringLiteral(": \"%1\"").arg(FileName);
  }
  std::unique_ptr<TBMPObject> picture;
  if (problem.isEmpty()) {
    try {
      picture = std::make_unique<TBMPObject>(FileName, X, Y, InsertionLayer(LayerIndex), 1, this);
    } catch (const EStreamError& e) {
      problem = QString::fromUtf8(e.what());
    }
    if (picture && (!picture->Picture || picture->Picture->isNull()))
      problem = TBMPObject::InvalidPictureText + QStringLiteral(": \"%1\"").arg(FileName);
  }
  if (!problem.isEmpty()) {
    TUi::Current().MessageBox(problem, QStringLiteral("Error"), ubOK, icError);
    return 0;
  }
  TFigure* f = AddFigure(std::move(picture));
  const int32_t identity = FinishInsert(f, Select);
  static_cast<TBMPObject*>(f)->SetTransparent(Transparent);
  RepaintSurface();
  return identity;
}

int32_t TVRDrawing::AddBitmap(int32_t LayerIndex, const QImage& Bitmap, double X, double Y, bool Transparent,
                              bool Select)
{
  // An empty bitmap would make a picture without pixels or size.
  if (Bitmap.isNull())
    return 0;
  TFigure* f = AddFigure(TBMPObject::CreateFromBitmap(Bitmap, X, Y, InsertionLayer(LayerIndex), 1, this));
  const int32_t identity = FinishInsert(f, Select);
  static_cast<TBMPObject*>(f)->SetTransparent(Transparent);
  RepaintSurface();
  return identity;
}
