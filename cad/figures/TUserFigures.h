#pragma once
// Host-drawn figures: seven library shapes whose drawing and hit test the
// application may take over. Each keeps the geometry, grips, transforms and
// record of its base shape and adds only the meaning of its CName (stored in
// the base record): before it draws or hit-tests, the figure asks its
// drawing's OnUserDraw or OnUserHitTest with its CName and falls back to its
// base shape when the host does not answer. A figure not yet in a drawing is
// always its base shape.
//
// New figures of these classes (from a tool's trace, or copies) are made as
// the base shape would make them and then carried over into the host-drawn
// class through the figure record, so that they hold exactly what the base
// shape holds.

#include <QString>
#include <memory>

#include "cad/figures/TArc.h"
#include "cad/figures/TCircle.h"
#include "cad/figures/TEllipse.h"
#include "cad/figures/TFigureFactory.h"
#include "cad/figures/TLine.h"
#include "cad/figures/TPolyline.h"
#include "cad/figures/TRectangle.h"
#include "cad/figures/TVertex.h"

/// Source carried over into a new figure of Class through its record, with
/// its layer, mode, drawing, base points and rotation centre, a name of its
/// own and CName; nullptr when Source is.
std::unique_ptr<TFigure> RecastFigure(std::unique_ptr<TFigure> Source, const TFigureClass& Class,
                                      const QString& CName);

/// The host-drawn form of the shape Base.
template <class Base>
class TUserFigure : public Base {
public:
  TUserFigure(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
      : Base(Class, ALayer, AMode, ADrawing)
  {
  }
  /// In a drawing: pen mode copy, then the host's OnUserDraw; the base shape
  /// when the host did not draw it.
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;
  /// The host's answer when it tested the point, else the base shape's test.
  bool HitTest(double X, double Y) override;
  /// The base shape's copy in this class, with the CName.
  std::unique_ptr<TFigure> Clone() override;
};

/// The class object of a host-drawn class T over the shape class BaseClass:
/// the shape's tool; the finished figure is of class T and takes the
/// drawing's current host-figure name as its CName.
template <class T, class BaseClass>
class TUserFigureClass : public TFigureClassOf<T, BaseClass> {
public:
  TUserFigureClass(QString Name, const TFigureClass* ParentClass)
      : TFigureClassOf<T, BaseClass>(std::move(Name), ParentClass)
  {
  }
  std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
};

#define ORNAVEX_USER_FIGURE(Name, Base, TypeName)                                                                     \
  class Name : public TUserFigure<Base> {                                                                             \
  public:                                                                                                             \
    using TClass = TUserFigureClass<Name, Base::TClass>;                                                              \
    static const TFigureClass& StaticClass();                                                                         \
    Name(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)                              \
        : TUserFigure<Base>(Class, ALayer, AMode, ADrawing)                                                           \
    {                                                                                                                 \
    }                                                                                                                 \
    void GetTypeName(QString& Text) override { Text = QStringLiteral(TypeName); }                                     \
  };

ORNAVEX_USER_FIGURE(TUserRectangle, TRectangle, "UserRectangle")
ORNAVEX_USER_FIGURE(TUserLine, TLine, "UserLine")
ORNAVEX_USER_FIGURE(TUserVertex, TVertex, "UserVertext")
ORNAVEX_USER_FIGURE(TUserCircle, TCircle, "UserCircle")
ORNAVEX_USER_FIGURE(TUserArc, TArc, "UserArc")
ORNAVEX_USER_FIGURE(TUserEllipse, TEllipse, "UserEllipse")
ORNAVEX_USER_FIGURE(TUserPolyline, TPolyline, "UserPolyline")

#undef ORNAVEX_USER_FIGURE
