/*
 * Carries finished shapes into host-drawn classes and lets the host answer for painting and hit
 * testing before the base shape does. Creation from a trace and cloning both let the base shape
 * build its figure first, then pass it to RecastFigure, which writes it to a memory stream and
 * reads it back into an instance of the wanted class. The CName set there is what later draws and
 * hit tests hand to the drawing.
 */
#include "cad/figures/TUserFigures.h"

#include "cad/control/TVRDrawing.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRRecords.h"
#include "platform/Stream.h"

std::unique_ptr<TFigure> RecastFigure(std::unique_ptr<TFigure> Source, const TFigureClass& Class,
                                      const QString& CName)
{
  if (!Source)
    return nullptr;
  TMemoryStream s;
  Source->SaveToStream(s);
  s.SetPosition(0);
  QString sourceClass;
  // Read only to move past the class name that opens the record; Class decides what is made, and
  // LoadFromStream expects to start behind the name.
  ReadStringZ(s, sourceClass);
  // As the figure factory makes a figure: base construction, defaults, record.
  std::unique_ptr<TFigure> f = Class.NewInstance(Source->Layer, Source->Mode, Source->Drawing);
  f->Loaded = 1;
  // Must come before the load, or the defaults would overwrite the values read from the record.
  f->SetDefaults();
  f->LoadFromStream(s);
  // What the record does not carry.
  f->Layer = Source->Layer;
  f->BasePoints = Source->BasePoints;
  f->SetRotationCenter(Source->RotationCenter());
  f->SetCName(CName);
  f->MakeUniqueName();
  return f;
}

template <class Base>
void TUserFigure<Base>::Draw(TVRDrawEngine& Engine, bool Grayed)
{
  if (this->Drawing) {
    Engine.SetPenMode(pmCopy);
    if (this->Drawing->DoUserDraw(this->CName(), Engine.GetCanvas(), this->Identity, Grayed))
      return;
  }
  Base::Draw(Engine, Grayed);
}

template <class Base>
bool TUserFigure<Base>::HitTest(double X, double Y)
{
  // Two answers come back: the return value says whether the host tested the point, test says
  // whether it hit. A host can therefore report a miss and keep the base shape's test from
  // running.
  bool test = false;
  if (this->Drawing && this->Drawing->DoUserHitTest(this->CName(), this->Identity, X, Y, test))
    return test;
  return Base::HitTest(X, Y);
}

template <class Base>
std::unique_ptr<TFigure> TUserFigure<Base>::Clone()
{
  // ClassType is the class this figure was built with, so the copy returns to it from whatever
  // Base::Clone made.
  return RecastFigure(Base::Clone(), this->ClassType(), this->CName());
}

template <class T, class BaseClass>
std::unique_ptr<TFigure> TUserFigureClass<T, BaseClass>::CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer,
                                                                       TFigure* Trace) const
{
  return RecastFigure(BaseClass::CreateFromTrace(Drawing, Layer, Trace), *this,
                      Drawing ? Drawing->ToolExtraText() : QString());
}

// The template bodies are defined in this source file alone, so each shape needs its explicit
// instantiations here to link.
#define ORNAVEX_USER_FIGURE_CLASS(Name, Base)                                                                         \
  template class TUserFigure<Base>;                                                                                   \
  template class TUserFigureClass<Name, Base::TClass>;                                                                \
  const TFigureClass& Name::StaticClass()                                                                             \
  {                                                                                                                   \
    static const TClass cls(QStringLiteral(#Name), &Base::StaticClass());                                             \
    return cls;                                                                                                       \
  }

ORNAVEX_USER_FIGURE_CLASS(TUserRectangle, TRectangle)
ORNAVEX_USER_FIGURE_CLASS(TUserLine, TLine)
ORNAVEX_USER_FIGURE_CLASS(TUserVertex, TVertex)
ORNAVEX_USER_FIGURE_CLASS(TUserCircle, TCircle)
ORNAVEX_USER_FIGURE_CLASS(TUserArc, TArc)
ORNAVEX_USER_FIGURE_CLASS(TUserEllipse, TEllipse)
ORNAVEX_USER_FIGURE_CLASS(TUserPolyline, TPolyline)
