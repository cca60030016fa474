/*
 * Hands the class objects of the built-in figures and tools to RegisterFigureClass, one call after
 * another in a fixed sequence. The objects come from the classes' StaticClass functions and carry
 * what is needed to make a figure: in TWMFObject's case, the two steps behind its click tool.
 * There is no branch or state here, so the result depends only on the list and on what
 * RegisterFigureClass does with it.
 */
#include "cad/figures/VRFigureClasses.h"

#include "cad/figures/TArc.h"
#include "cad/figures/TArcDimLine.h"
#include "cad/figures/TBMPObject.h"
#include "cad/figures/TBlock.h"
#include "cad/figures/TCircle.h"
#include "cad/figures/TCoil.h"
#include "cad/figures/TDimLine.h"
#include "cad/figures/TEllipse.h"
#include "cad/figures/TFigureFactory.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TLine.h"
#include "cad/figures/TMathGraph.h"
#include "cad/figures/TOLEObject.h"
#include "cad/figures/TPolyline.h"
#include "cad/figures/TPolylineVariants.h"
#include "cad/figures/TRectangle.h"
#include "cad/figures/TRichText.h"
#include "cad/figures/TText.h"
#include "cad/figures/TTextPanel.h"
#include "cad/figures/TTransformTools.h"
#include "cad/figures/TUserFigures.h"
#include "cad/figures/TVertex.h"
#include "cad/figures/TWMFObject.h"

// Since a drawing's constructor runs this, the calls recur in a process with several drawings. To
// add a class, include its header, put its call at its place and enter the name at the same place
// in the list below, which mirrors the calls.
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
  RegisterFigureClass(TPolyline::StaticClass());
  RegisterFigureClass(TFreeHand::StaticClass());
  RegisterFigureClass(TEllipse::StaticClass());
  RegisterFigureClass(TArc::StaticClass());
  RegisterFigureClass(TElpArc::StaticClass());
  RegisterFigureClass(TCircle::StaticClass());
  RegisterFigureClass(TRectangle::StaticClass());
  RegisterFigureClass(TVertex::StaticClass());
  // The class object of TCircleVertex fetches TVertex's as its parent while being constructed, so
  // the parent would exist even if this call came first; the sequence settles registration order,
  // not construction.
  RegisterFigureClass(TCircleVertex::StaticClass());
  RegisterFigureClass(TBMPObject::StaticClass());
  RegisterFigureClass(TText::StaticClass());
  RegisterFigureClass(TFigureGrp::StaticClass());
  RegisterFigureClass(TBlock::StaticClass());
  RegisterFigureClass(TRotate::StaticClass());
  RegisterFigureClass(TMove::StaticClass());
  RegisterFigureClass(TDuplicate::StaticClass());
  RegisterFigureClass(TDuplicateAsBezier::StaticClass());
  RegisterFigureClass(TMirror::StaticClass());
  RegisterFigureClass(TArrayPol::StaticClass());
  RegisterFigureClass(TArrayRect::StaticClass());
  RegisterFigureClass(TRichText::StaticClass());
  RegisterFigureClass(TOLEObject::StaticClass());
  RegisterFigureClass(TMathGraph::StaticClass());
  // The reference is to an object that TWMFObject::StaticClass keeps in a function-local static,
  // so it stays valid after this function returns.
  RegisterFigureClass(TWMFObject::StaticClass());
  RegisterFigureClass(THDimLine::StaticClass());
  RegisterFigureClass(TVDimLine::StaticClass());
  RegisterFigureClass(TADimLine::StaticClass());
  RegisterFigureClass(TCDimLine::StaticClass());
  RegisterFigureClass(TArcDimLine::StaticClass());
  RegisterFigureClass(TUserRectangle::StaticClass());
  RegisterFigureClass(TUserLine::StaticClass());
  RegisterFigureClass(TUserVertex::StaticClass());
  RegisterFigureClass(TUserCircle::StaticClass());
  RegisterFigureClass(TUserArc::StaticClass());
  RegisterFigureClass(TUserEllipse::StaticClass());
  RegisterFigureClass(TUserPolyline::StaticClass());
  RegisterFigureClass(TKnife::StaticClass());
  RegisterFigureClass(TTextPanel::StaticClass());
  RegisterFigureClass(TPointSet::StaticClass());
  RegisterFigureClass(TKBPolyline::StaticClass());
  RegisterFigureClass(TAngleLine::StaticClass());
  RegisterFigureClass(TCalibrate::StaticClass());
  // A class appended after this one leaves the earlier places unchanged, while one inserted higher
  // up shifts those that follow.
  RegisterFigureClass(TCompass::StaticClass());
}
