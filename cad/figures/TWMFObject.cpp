/*
 * Keeps a metafile picture inside a figure and stretches it between four corners. The tool path
 * runs from StartTool's trace through ToolMouseUp to CreateFromTrace, which asks for a file and
 * builds the mode 1 figure. SetDefaults allocates the Metafile that loading, layout and copying
 * dereference, so it has to run before them on a new figure. Drawing can leave a Region on the
 * figure, and saving writes the picture's bytes into the record that SetTag reads back.
 */
#include "cad/figures/TWMFObject.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <algorithm>
#include <cstring>

#include "cad/control/PaintedOutlines.h"
#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TLayer.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRRecords.h"
#include "platform/Canvas.h"
#include "platform/Ui.h"

// ---------------------------------------------------------------------------
// Class
// ---------------------------------------------------------------------------

const TFigureClass& TWMFObject::StaticClass()
{
  static const TClass cls;
  return cls;
}

std::unique_ptr<TFigure> TWMFObject::TClass::StartTool(TVRDrawing*, double X, double Y) const
{
  // Mode 0 keeps the constructor from loading a file, so the empty name is not opened and the four
  // corners stay at the click.
  auto trace = std::make_unique<TWMFObject>(QString(), X, Y, nullptr, 0, nullptr);
  MakeTraceFigure(*trace);
  return trace;
}

std::unique_ptr<TFigure> TWMFObject::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer,
                                                             TFigure* Trace) const
{
  if (!Trace)
    return nullptr;
  const QString folder = Drawing ? Drawing->DefaultPictureFolder : QString();
  const QString file = TUi::Current().OpenFileName(QStringLiteral("Open"), FileFilter, folder);
  if (file.isEmpty())
    return nullptr;
  const TDoublePoint c1 = Trace->GetPoint(1);
  // Mode 1 makes the constructor read the file; a load error is not caught here and reaches the
  // caller instead of a figure.
  return std::make_unique<TWMFObject>(file, c1.X, c1.Y, Layer, 1, Drawing);
}

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

TWMFObject::TWMFObject(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TFigure(Class, ALayer, AMode, ADrawing)
{
}

TWMFObject::TWMFObject(const QString& AMetafileFile, double X, double Y, TLayer* ALayer, uint8_t AMode,
                       TVRDrawing* ADrawing)
    : TFigure(StaticClass(), ALayer, AMode, ADrawing)
{
  // Allocates Metafile for the load below; the qualified name calls this class's version directly,
  // since the object is still under construction.
  TWMFObject::SetDefaults();
  for (int32_t i = 1; i <= 4; ++i) {
    SetPoint(i, DoublePoint(X, Y));
    SetBasePoint(i, DoublePoint(X, Y));
  }
  if (Mode == 1) {
    FileName = QFileInfo(AMetafileFile).fileName();
    Metafile->LoadFromFile(AMetafileFile);
    LayOutCorners(X, Y);
  }
}

std::unique_ptr<TWMFObject> TWMFObject::CreateFromMetafile(const TMetafile& AMetafile, double X, double Y,
                                                           TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
{
  auto figure = std::make_unique<TWMFObject>(StaticClass(), ALayer, AMode, ADrawing);
  // The constructor used here leaves Metafile null, so the defaults must be set before the picture
  // is assigned through it.
  figure->SetDefaults();
  *figure->Metafile = AMetafile;
  for (int32_t i = 1; i <= 4; ++i) {
    figure->SetPoint(i, DoublePoint(X, Y));
    figure->SetBasePoint(i, DoublePoint(X, Y));
  }
  if (AMode == 1)
    figure->LayOutCorners(X, Y);
  return figure;
}

// Puts in a new empty Metafile, so a call on a filled figure drops its picture. Clear pen and
// clear brush together make Draw skip the box outline.
void TWMFObject::SetDefaults()
{
  TFigure::SetDefaults();
  PointCount = 4;
  Metafile = std::make_unique<TMetafile>();
  KeepRatio = 1;
  PenWidth = 1;
  PenColor = 0;
  BrushColor = clSilver;  // red, green and blue 192
  BrushStyle = bsClear;
  PenStyle = psClear;
}

// A frame of 5000 by 3000 gives 50 by 30; a right-hand zero makes the width -50 and a top zero
// makes the height -30, which reverses the direction the layout grows in.
void TWMFObject::MetafileWorldSize(const TMetafile& AMetafile, int32_t AHorzZero, int32_t AVertZero, double& Width,
                                   double& Height)
{
  // The frame is in hundredths of a millimetre; a world unit is a millimetre.
  Width = AMetafile.MMWidth() / 100.0;
  Height = AMetafile.MMHeight() / 100.0;
  if (AHorzZero == vzRight)
    Width = -Width;
  if (AVertZero == vzTop)
    Height = -Height;
}

// From (10, 100) with size 50 by 30 the corners are (10, 100), (60, 100), (60, 70) and (10, 70); a
// height of -30 puts the last two at Y 130. Base points get the same values as the points.
void TWMFObject::LayOutCorners(double X, double Y)
{
  double w = 0, h = 0;
  MetafileWorldSize(*Metafile, HorzZero, VertZero, w, h);
  const TDoublePoint c[4] = {DoublePoint(X, Y), DoublePoint(X + w, Y), DoublePoint(X + w, Y - h),
                             DoublePoint(X, Y - h)};
  for (int32_t i = 0; i < 4; ++i) {
    SetPoint(i + 1, c[i]);
    SetBasePoint(i + 1, c[i]);
  }
}

void TWMFObject::GetTypeName(QString& Text) { Text = QStringLiteral("WMFObject"); }

bool TWMFObject::ToolMouseUp(int32_t, double, double) { return true; }

// ---------------------------------------------------------------------------
// Drawing and hit test
// ---------------------------------------------------------------------------

void TWMFObject::Draw(TVRDrawEngine& Engine, bool Grayed)
{
  const TColor pen = ResolvedPenColor();
  const TColor brush = ResolvedBrushColor();
  Engine.SetPenMode(Mode == 1 ? pmCopy : pmXor);
  if (!Metafile)
    return;
  // A figure that already has a Region passes None() instead of a fresh handle. The one handle
  // serves both draw calls, and Region changes only if the handle holds a region afterwards.
  TRegionHandle region;
  if (Region)
    region = TRegionHandle::None();
  if (!(PenStyle == psClear && BrushStyle == bsClear)) {
    TDoublePointArr corners;
    for (int32_t i = 1; i <= 4; ++i)
      corners.push_back(GetPoint(i));
    Engine.DrawStyledPolygon(corners, Grayed ? clSilver : pen, std::max<int32_t>(PenWidth, 0), PenStyle,
                             Grayed ? clSilver : brush, BrushStyle, region, nullptr);
  }
  // The engine takes the corners in drawing order: top-left, along the top,
  // opposite, below the first (the figure's corners 1 to 4).
  Engine.DrawMetafileInRect(GetPoint(1), GetPoint(2), GetPoint(3), GetPoint(4), Grayed ? clSilver : pen,
                            std::max<int32_t>(PenWidth, 0), PenStyle, *Metafile, region);
  if (const TRegion* made = region.Get()) {
    Region = *made;
    painted_outlines::NoteRegionMade(*this);
  }
}

bool TWMFObject::HitTest(double X, double Y)
{
  if (TFigure::HitTest(X, Y))
    return true;
  return PointInOwnRegion(X, Y);
}

// ---------------------------------------------------------------------------
// Copies and record
// ---------------------------------------------------------------------------

std::unique_ptr<TFigure> TWMFObject::Clone()
{
  auto copy = std::make_unique<TWMFObject>(StaticClass(), Layer, Mode, Drawing);
  // Defaults come first, since set later they would overwrite the copied style and replace the
  // picture. Points are copied as they stand rather than laid out again, which keeps a scaled or
  // turned box.
  copy->SetDefaults();
  copy->FileName = FileName;
  copy->ShapeAngle = ShapeAngle;
  copy->Points = Points;
  copy->BasePoints = BasePoints;
  copy->PointCount = PointCount;
  if (Metafile)
    *copy->Metafile = *Metafile;
  copy->SetRotationCenter(RotationCenter());
  copy->Angle = Angle;
  // Kept so that the copy looks like the original.
  copy->PenWidth = PenWidth;
  copy->PenColor = PenColor;
  copy->PenStyle = PenStyle;
  copy->BrushColor = BrushColor;
  copy->BrushStyle = BrushStyle;
  copy->KeepRatio = KeepRatio;
  copy->Modified = 1;
  return copy;
}

void TWMFObject::SaveToStream(TStream& Stream)
{
  TFigure::SaveToStream(Stream);
  WriteTaggedString(180, Stream, FileName);
  WriteTaggedByte(90, Stream, static_cast<uint8_t>(BrushStyle));
  WriteTaggedInteger(20, Stream, BrushColor);
  // Without a Metafile an empty blob is written, which SetTag takes as a cleared picture.
  WriteTaggedBlob(150, Stream, Metafile ? Metafile->SavedBytes() : QByteArray());
}

void TWMFObject::SetTag(uint8_t Tag, const void* Value, int32_t Size)
{
  switch (Tag) {
  case 180: FileName = TagString(Value); break;
  case 90:
    if (Value && Size >= 1)
      BrushStyle = StyleFromByte(*static_cast<const uint8_t*>(Value));
    break;
  case 20:
    if (Value && Size >= 4) {
      int32_t v;
      // Copied bytewise because Value carries no promise of int32_t alignment.
      std::memcpy(&v, Value, 4);
      BrushColor = v;
    }
    break;
  case 150: {
    // The record constructor allocates no Metafile, so one may have to be made here.
    if (!Metafile)
      Metafile = std::make_unique<TMetafile>();
    if (!Value || Size <= 0) {
      Metafile->Clear();
      break;
    }
    // A broken metafile refuses the whole record (EMetafileError is a stream error).
    Metafile->LoadFromBytes(QByteArray(static_cast<const char*>(Value), Size));
    Modified = 1;
    break;
  }
  default: TFigure::SetTag(Tag, Value, Size); break;
  }
}

// ---------------------------------------------------------------------------
// Popup
// ---------------------------------------------------------------------------

void TWMFObject::BuildContextMenu(QMenu* Menu, int32_t& NextTag)
{
  // The tag is reserved even when Menu is null: with NextTag 200 this item gets 200 and the next
  // caller starts at 201.
  MenuTagBase = NextTag;
  NextTag += 1;
  if (Menu)
    Menu->addAction(QStringLiteral("Clone As Edit-Objects"))->setData(MenuTagBase);
}

void TWMFObject::RunContextMenuItem(int32_t Tag)
{
  if (Tag != MenuTagBase)
    return;
  // Stream errors from the import end in a message box instead of leaving the menu handler; other
  // exceptions pass through.
  try {
    CloneAsEditObjects();
  } catch (const EStreamError& e) {
    TUi::Current().MessageBox(e.Message(), QStringLiteral("Vectrune"), ubOK, icError);
  }
}

int32_t TWMFObject::CloneAsEditObjects()
{
  if (!Drawing || !Metafile)
    return 0;
  // A copy: the import selects and groups, which must not touch this figure's picture.
  const TMetafile picture = *Metafile;
  return Drawing->ImportMetafile(Drawing->ActiveLayer(), picture, -1, -1, true);
}
