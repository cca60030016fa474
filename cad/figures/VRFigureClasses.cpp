#include "cad/figures/VRFigureClasses.h"

#include "cad/figures/TCoil.h"
#include "cad/figures/TFigureFactory.h"
#include "cad/figures/TLine.h"

void RegisterLibraryFigureClasses()
{
  // The library's order: TLine, THellical, TPolyline, TFreeHand, TEllipse,
  // TArc, TElpArc, TCircle, TRectangle, TVertex, TCircleVertex, TBMPObject,
  // TText, TFigureGrp, TBlock, TRotate, TMove, TDuplicate,
  // TDuplicateAsBezier, TMirror, TArrayPol, TArrayRect, TRichText,
  // TOLEObject, TMathGraph, TWMFObject, THDimLine, TVDimLine, TADimLine,
  // TCDimLine, TArcDimLine, TUserRectangle, TUserLine, TUserVertex,
  // TUserCircle, TUserArc, TUserEllipse, TUserPolyline, TKnife, TTextPanel,
  // TPointSet, TKBPolyline, TAngleLine, TCalibrate, TCompass.
  // Each class takes its place in this list as it is added to the library.
  RegisterFigureClass(TLine::StaticClass());
  RegisterFigureClass(THellical::StaticClass());
}
