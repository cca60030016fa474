// The document window: its drawing and engine, the forwarded events, the
// storey tabs, autosave and closing.

#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "app/TCoolTabSet.h"
#include "app/TfrmDocument.h"
#include "cad/control/TVectrune.h"
#include "model/devices/TOXDrawEngine.h"
#include "project/TOxProjeView.h"

namespace {
/// A host that records what the window tells it.
class TTestHost : public IDocumentHost {
public:
  TfrmDocument* ActiveDoc() const override { return Active; }
  void SetActiveDocument(TfrmDocument* Doc, TOxProjeView* View, TVectrune* Cad) override
  {
    Active = Doc;
    ActiveView = View;
    ActiveCad = Cad;
  }
  void UpdateToolbarState() override { ++ToolbarUpdates; }
  void DocumentGone(TfrmDocument* Doc) override
  {
    Gone.push_back(Doc);
    // The view and the drawing are still there when the host is told.
    ViewAtGone = Doc->View();
    CadAtGone = Doc->Drawing();
    if (Active == Doc) {
      Active = nullptr;
      ActiveView = nullptr;
      ActiveCad = nullptr;
    }
  }

  TfrmDocument* Active = nullptr;
  TOxProjeView* ActiveView = nullptr;
  TVectrune* ActiveCad = nullptr;
  int ToolbarUpdates = 0;
  std::vector<TfrmDocument*> Gone;
  TOxProjeView* ViewAtGone = nullptr;
  TVectrune* CadAtGone = nullptr;
};
}  // namespace

TEST(DocumentWindowTest, TheDrawingKeepsTheProductEngineAndTheHostHearsOfTheEnd)
{
  TTestHost host;
  auto doc = std::make_unique<TfrmDocument>(&host, nullptr);
  TVectrune* cad = doc->Drawing();
  EXPECT_NE(dynamic_cast<TOXDrawEngine*>(cad->GetDrawEngine()), nullptr);
  cad->CreateEngine();
  EXPECT_NE(dynamic_cast<TOXDrawEngine*>(cad->GetDrawEngine()), nullptr);

  doc->Activate();
  EXPECT_EQ(host.Active, doc.get());
  EXPECT_EQ(host.ActiveCad, cad);
  TfrmDocument* raw = doc.get();
  doc.reset();
  ASSERT_EQ(host.Gone.size(), 1u);
  EXPECT_EQ(host.Gone[0], raw);
  EXPECT_NE(host.ViewAtGone, nullptr);
  EXPECT_EQ(host.CadAtGone, cad);
  EXPECT_EQ(host.Active, nullptr);
}
