#pragma once
// Shared pieces of the drawing's selection, undo, editing and insertion
// tests: a real offscreen component, a box figure, and snapshots of every
// figure's record so that a test can compare a drawing byte for byte.

#include <gtest/gtest.h>

#include <QByteArray>
#include <memory>
#include <utility>
#include <vector>

#include "cad/control/TVectrune.h"
#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureFactory.h"
#include "cad/figures/TLayer.h"
#include "cad/figures/TLine.h"
#include "platform/Stream.h"

/// A box through four corners (shape kind 2) with a brush of its own.
class TEditTestBox : public TFigure {
public:
  class TClass : public TFigureClassOf<TEditTestBox, TFigureClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TEditTestBox"), &TFigure::StaticClass()) {}
    uint8_t GetShapeKind() const override { return 2; }
  };
  static const TFigureClass& StaticClass()
  {
    static const TClass cls;
    return cls;
  }
  TEditTestBox(const TFigureClass& C, TLayer* L, uint8_t M, TVRDrawing* D) : TFigure(C, L, M, D) {}
  TEditTestBox(TVRDrawing* D, TLayer* L, double X1, double Y1, double X2, double Y2)
      : TFigure(StaticClass(), L, 1, D)
  {
    SetDefaults();
    SetPoint(1, DoublePoint(X1, Y1));
    SetPoint(2, DoublePoint(X2, Y1));
    SetPoint(3, DoublePoint(X2, Y2));
    SetPoint(4, DoublePoint(X1, Y2));
    PointCount = 4;
    PenWidth = 1;
    PenStyle = 0;
    BrushStyle = bsClear;
    BrushColor = clNone;
  }
  bool IsClosed() override { return true; }
};

/// The record bytes of a figure.
inline QByteArray RecordBytes(TFigure* Figure)
{
  TMemoryStream s;
  Figure->SaveToStream(s);
  return s.Bytes();
}

/// Every figure of the drawing in drawing order with its record.
using TDrawingSnapshot = std::vector<std::pair<TFigure*, QByteArray>>;

inline TDrawingSnapshot Snapshot(TVRDrawing& D)
{
  TDrawingSnapshot s;
  for (int32_t i = 0; i < D.FigureCount(); ++i)
    s.emplace_back(D.GetFigure(i), RecordBytes(D.GetFigure(i)));
  return s;
}

/// The figures of the drawing in drawing order.
inline std::vector<TFigure*> Order(TVRDrawing& D)
{
  std::vector<TFigure*> v;
  for (int32_t i = 0; i < D.FigureCount(); ++i)
    v.push_back(D.GetFigure(i));
  return v;
}

/// A component of 800 x 600 pixels that repaints nothing on its own, so
/// tests see the document's state and not a painter's.
class TDrawingTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    D = std::make_unique<TVectrune>();
    D->resize(800, 600);
    D->SetAutoRepaint(false);
  }
  void TearDown() override { D.reset(); }

  /// A line on layer Layer (the base layer by default), appended on top.
  TLine* AddTestLine(double X1, double Y1, double X2, double Y2, int32_t Layer = 0)
  {
    auto l = std::make_unique<TLine>(1, X1, Y1, X2, Y2, psSolid, clBlack, rsNone, D->GetLayer(Layer), 1, D.get());
    return static_cast<TLine*>(D->AddFigure(std::move(l)));
  }
  TEditTestBox* AddTestBox(double X1, double Y1, double X2, double Y2, int32_t Layer = 0)
  {
    auto b = std::make_unique<TEditTestBox>(D.get(), D->GetLayer(Layer), X1, Y1, X2, Y2);
    return static_cast<TEditTestBox*>(D->AddFigure(std::move(b)));
  }
  /// Marks figures selected (in the given order) and refreshes the selection.
  void SelectOnly(std::initializer_list<TFigure*> Figures)
  {
    D->DeselectAll(0);
    for (TFigure* f : Figures)
      D->SelectFigure(f);
  }

  std::unique_ptr<TVectrune> D;
};
