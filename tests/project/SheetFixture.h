#pragma once
// The sheet tests' fixture: a project document, its network double and an
// offscreen drawing component the sheets are drawn on, with the bounds and
// texts of what they drew.

#include <QStringList>
#include <algorithm>
#include <memory>
#include <vector>

#include "ProjectFixture.h"
#include "cad/control/TVectrune.h"
#include "cad/figures/TText.h"

class SheetFixture : public DocumentFileTest {
protected:
  void SetUp() override
  {
    DocumentFileTest::SetUp();
    D = std::make_unique<TVectrune>();
    D->resize(800, 600);
    D->SetAutoRepaint(false);
    Net = Network();
  }
  void TearDown() override
  {
    D.reset();
    DocumentFileTest::TearDown();
  }

  /// Bounds with Left <= Right and Top <= Bottom.
  static TDoubleRect Box(TFigure* F)
  {
    TDoubleRect r{};
    F->GetBoundsRect(r);
    return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
            std::max(r.Top, r.Bottom)};
  }
  /// The union of the bounds of the drawing's figures.
  TDoubleRect Extents() const
  {
    TDoubleRect e{1e9, 1e9, -1e9, -1e9};
    for (int32_t i = 0; i < D->FigureCount(); ++i) {
      const TDoubleRect r = Box(D->GetFigure(i));
      e = {std::min(e.Left, r.Left), std::min(e.Top, r.Top), std::max(e.Right, r.Right),
           std::max(e.Bottom, r.Bottom)};
    }
    return e;
  }
  /// The drawing's texts in drawing order.
  std::vector<TText*> Texts() const
  {
    std::vector<TText*> out;
    for (int32_t i = 0; i < D->FigureCount(); ++i)
      if (auto* t = dynamic_cast<TText*>(D->GetFigure(i)))
        out.push_back(t);
    return out;
  }
  QStringList TextStrings() const
  {
    QStringList out;
    for (TText* t : Texts())
      out << t->Text;
    return out;
  }

  std::unique_ptr<TVectrune> D;
  FakeNetwork* Net = nullptr;
};
