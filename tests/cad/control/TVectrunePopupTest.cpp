// The component's popup menu (standard items by selection, figure items with
// their modify undo, caption items, host items, the styles) and the
// protocols the plan and the network rely on, shown with a test figure class
// that commits into itself: its tool makes no figure of the drawing, its
// context menu runs its own items and its grips are dragged on its trace.

#include <gtest/gtest.h>

#include <QMenu>

#include "TVRDrawingTestSupport.h"
#include "cad/control/TSurfaceDragState.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TModPoint.h"

namespace {

/// A figure that keeps what its tool made in itself, like the plan's walls.
class TSelfFigure : public TFigure {
public:
  // The class object through which the tool works: registered under its name it is found by
  // SelectTool, StartTool makes the trace and CreateFromTrace is asked for the result.
  class TClass : public TFigureClassOf<TSelfFigure, TFigureClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TSelfFigure"), &TFigure::StaticClass()) {}
    uint8_t GetShapeKind() const override { return 1; }
    // Both points start on the first click, so the trace has no length until ToolMouseMove takes
    // point 2 along. It belongs to no layer or drawing; the caller owns it.
    std::unique_ptr<TFigure> StartTool(TVRDrawing*, double X, double Y) const override
    {
      auto trace = std::make_unique<TSelfFigure>(StaticClass(), nullptr, 0, nullptr);
      trace->SetPoint(1, DoublePoint(X, Y));
      trace->SetPoint(2, DoublePoint(X, Y));
      trace->PointCount = 2;
      return trace;
    }
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing*, TLayer*, TFigure* Trace) const override
    {
      // Commits into the figure the test names; the drawing gets nothing.
      if (Target != nullptr)
        Target->Committed.push_back(Trace->GetPoint(2));
      // Null is a regular answer: the drawing then gains no figure and no undo step, while the
      // tool stays selected.
      return nullptr;
    }
  };
  // One shared object, built on first use, so registration and the figures' constructors refer to
  // the same class.
  static const TFigureClass& StaticClass()
  {
    static const TClass cls;
    return cls;
  }
  // The figure that receives the commits. It is static because CreateFromTrace runs on the class
  // object and knows no figure but the trace. It does not own the figure, so TearDown clears it
  // before the drawing goes.
  static inline TSelfFigure* Target = nullptr;

  // Used for traces; it sets no points, so StartTool does that itself.
  TSelfFigure(const TFigureClass& C, TLayer* L, uint8_t M, TVRDrawing* D) : TFigure(C, L, M, D) {}
  // A figure for the drawing, from (10, 10) to (30, 10). The tests rely on these numbers: X 30 is
  // what an undo must bring back, and point 2 is the grip they drag.
  TSelfFigure(TVRDrawing* D, TLayer* L) : TFigure(StaticClass(), L, 1, D)
  {
    SetDefaults();
    SetPoint(1, DoublePoint(10, 10));
    SetPoint(2, DoublePoint(30, 10));
    PointCount = 2;
  }

  // True tells the caller that the tool is complete, which is the case at the second click; point
  // 2 is already there by then.
  bool ToolMouseUp(int32_t ClickCount, double X, double Y) override
  {
    SetPoint(2, DoublePoint(X, Y));
    return ClickCount == 2;
  }
  void ToolMouseMove(int32_t, double X, double Y) override { SetPoint(2, DoublePoint(X, Y)); }
  // Enter completes the tool and counts as taken. Any other key gives false for both, so it stays
  // free for others.
  bool ToolKeyDown(int32_t&, uint16_t& Key, bool& Complete, uint8_t) override
  {
    Complete = Key == 0x0D;
    return Complete;
  }
  // Numbers its items upward from Tag and then moves Tag past them, so the caller knows where the
  // range ends. Starting at 20 with three items gives tags 20, 21 and 22 and leaves 23.
  void BuildContextMenu(QMenu* Menu, int32_t& Tag) override
  {
    MenuTagBase = Tag;
    for (int i = 0; i < OwnItems; ++i)
      Menu->addAction(QStringLiteral("Item %1").arg(i))->setData(Tag + i);
    Tag += OwnItems;
  }
  // Writes the tag into X of point 2, so an item leaves a visible change: tag 21 sets X to 21, and
  // an undo must return it to 30.
  void RunContextMenuItem(int32_t Tag) override
  {
    Ran.push_back(Tag);
    SetPoint(2, DoublePoint(Tag, 10));
  }
  // Moves only the trace. The figure keeps its points until CommitHandleDrag writes the final
  // place into it.
  void DragHandle(TVRDrawing*, TModPoint* Grip, TShiftState, double X, double Y, TFigure* Trace) override
  {
    Calls.push_back('d');
    if (Trace != nullptr)
      Trace->SetPoint(Grip->Index, DoublePoint(X, Y));
  }
  void CommitHandleDrag(TVRDrawing*, TModPoint* Grip, TShiftState, double X, double Y, TFigure*) override
  {
    Calls.push_back('c');
    SetPoint(Grip->Index, DoublePoint(X, Y));
  }
  // Logs the call and leaves the making of the trace to the base class.
  std::unique_ptr<TFigure> CreateEditTrace() override
  {
    Calls.push_back('t');
    return TFigure::CreateEditTrace();
  }

  // How many items BuildContextMenu adds; with 0 the figure has no items of its own.
  int OwnItems = 0;
  std::vector<int32_t> Ran;
  std::vector<TDoublePoint> Committed;
  // One letter for each call of the grip protocol, in order: t for the trace, d for a drag step, c
  // for the commit.
  std::string Calls;
};

// Fixture for the menu and the self-committing figure, with helpers that flatten a menu into lists
// which can be compared in one step.
class TPopupTest : public TDrawingTest {
protected:
  void SetUp() override
  {
    TSurfaceDragState::Reset();
    // SelectTool finds a figure class by its name, so the test class must be registered before a
    // test asks for it.
    RegisterFigureClass(TSelfFigure::StaticClass());
    TDrawingTest::SetUp();
  }
  void TearDown() override
  {
    // The base class tears down the figures next, after which this pointer would dangle.
    TSelfFigure::Target = nullptr;
    TDrawingTest::TearDown();
    TSurfaceDragState::Reset();
  }
  // The drawing takes ownership; the returned pointer only observes the figure.
  TSelfFigure* AddSelf()
  {
    auto f = std::make_unique<TSelfFigure>(D.get(), D->GetLayer(0));
    return static_cast<TSelfFigure*>(D->AddFigure(std::move(f)));
  }
  /// Caption and tag of every item of the menu, submenus after their parent.
  std::vector<std::pair<QString, int>> Items(QMenu* Menu)
  {
    std::vector<std::pair<QString, int>> out;
    for (QAction* a : Menu->actions()) {
      // A separator carries no data, and an empty value converts to 0, so it shows up as {"-", 0}.
      out.emplace_back(a->isSeparator() ? QStringLiteral("-") : a->text(), a->data().toInt());
      if (a->menu() != nullptr)
        for (const auto& sub : Items(a->menu()))
          out.push_back(sub);
    }
    return out;
  }
  std::vector<QString> Captions(QMenu* Menu)
  {
    std::vector<QString> out;
    for (const auto& i : Items(Menu))
      out.push_back(i.first);
    return out;
  }
  // Searches the submenus as well and returns the first match, or null when no item has the tag.
  // An entry that only opens a submenu is never returned itself.
  QAction* ItemWithTag(QMenu* Menu, int Tag)
  {
    for (QAction* a : Menu->actions()) {
      // Separators are ruled out before the tag counts, since without data they would match a
      // search for 0.
      if (!a->isSeparator() && a->data().toInt() == Tag && a->menu() == nullptr)
        return a;
      if (a->menu() != nullptr)
        if (QAction* found = ItemWithTag(a->menu(), Tag))
          return found;
    }
    return nullptr;
  }
};

}  // namespace

// ============================================================================
// Popup menu
// ============================================================================

TEST_F(TPopupTest, StandardItemsFollowTheSelection)
{
  // Present in each case below. "Zoom" is the entry that opens the submenu, and its six items
  // follow because Items lists a submenu right after its parent.
  const std::vector<QString> zoom{"Zoom",        "Zoom In",  "Zoom Out", "Actual Size",
                                  "Fit To Page", "Zoom 50%", "Zoom 200%"};
  auto with = [&](std::vector<QString> More) {
    std::vector<QString> all = zoom;
    all.insert(all.end(), More.begin(), More.end());
    return all;
  };
  const std::vector<QString> order{"Order", "Bring To Front", "Send To Back", "Bring Forward", "Send Backwards"};
  struct TCase {
    const char* Name;
    int Select;  // lines selected of three
    int Lines;
    std::vector<QString> Want;
  };
  // Starts as a copy of the order entries, as the menu shows them before the items for the
  // selection.
  std::vector<QString> two = order;
  for (const char* c : {"Group Selection", "Rotate Selection", "Lock Selection", "UnLock Selection",
                        "Weld Into Polyline", "Create Dimension Lines", "Clear Dimension Lines"})
    two.push_back(QString::fromLatin1(c));
  // With a single line there is neither an order to change nor a group to form, so both the Order
  // submenu and Group Selection are absent.
  std::vector<QString> oneOfOne{"Rotate Selection", "Lock Selection", "UnLock Selection", "Weld Into Polyline",
                                "Create Dimension Lines", "Clear Dimension Lines"};
  const TCase cases[] = {
      {"nothing selected", 0, 3, with({"Create Dimension Lines", "Clear Dimension Lines"})},
      {"one line of one: no order", 1, 1, with(oneOfOne)},
      {"two lines of three", 2, 3, with(two)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    std::vector<TFigure*> lines;
    // The lines are 5 long and start 10 apart, so no two of them touch.
    for (int i = 0; i < c.Lines; ++i)
      lines.push_back(AddTestLine(10 * i, 0, 10 * i + 5, 0));
    for (int i = 0; i < c.Select; ++i)
      D->SelectFigure(lines[static_cast<size_t>(i)]);
    ASSERT_TRUE(D->BuildPopupMenu());
    EXPECT_EQ(Captions(D->PopupMenu()), c.Want);
    // Tags of figure items begin at 20, so a limit of 20 means that no figure added any.
    EXPECT_EQ(D->FigureItemLimit(), 20);
    TearDown();
  }
}

TEST_F(TPopupTest, StylesDrawingPopAndHostItems)
{
  // Switches off the standard items only: the menu is still built and BuildPopupMenu returns true,
  // but it is empty.
  D->DrawingPop = false;
  ASSERT_TRUE(D->BuildPopupMenu());
  EXPECT_TRUE(D->PopupMenu()->actions().isEmpty());
  D->CustomPopItems = QStringLiteral("First,Second");
  std::vector<int32_t> clicked;
  D->OnPopMenuClicked = [&](TObject*, int32_t I) { clicked.push_back(I); };
  ASSERT_TRUE(D->BuildPopupMenu());
  // The host's text is split at the comma and numbered from 500, with a separator in front.
  const std::vector<std::pair<QString, int>> want{{"-", 0}, {"First", 500}, {"Second", 501}};
  EXPECT_EQ(Items(D->PopupMenu()), want);
  // The event carries the position in the host's list, not the tag, so 501 reports 1. Triggering
  // the second item first shows that the order of clicks plays no part.
  ItemWithTag(D->PopupMenu(), 501)->trigger();
  ItemWithTag(D->PopupMenu(), 500)->trigger();
  EXPECT_EQ(clicked, (std::vector<int32_t>{1, 0}));

  // psNone: only the host's items; psCancel: no menu at all.
  D->DrawingPop = true;
  D->PopStyle = psNone;
  ASSERT_TRUE(D->BuildPopupMenu());
  // The same list as before although DrawingPop is on again: psNone leaves out the standard items
  // regardless.
  EXPECT_EQ(Items(D->PopupMenu()), want);
  EXPECT_EQ(D->FigureItemLimit(), 0);
  D->PopStyle = psCancel;
  EXPECT_FALSE(D->BuildPopupMenu());
  D->SurfaceMouseDown(nullptr, mbRight, 0, 50, 50);
  EXPECT_FALSE(D->PopupMenu()->isVisible());
}

// The press itself opens the menu, and only in the selection tool; while a figure tool is chosen
// the right button belongs to that tool.
TEST_F(TPopupTest, ARightPressInSelectionShowsTheMenu)
{
  D->show();
  D->SurfaceMouseDown(nullptr, mbRight, 0, 50, 50);
  EXPECT_TRUE(D->PopupMenu()->isVisible());
  // Otherwise the last check would still see the menu of the first press.
  D->PopupMenu()->hide();
  D->SelectTool(4, QStringLiteral("TLine"));
  D->SurfaceMouseDown(nullptr, mbRight, 0, 50, 50);
  EXPECT_FALSE(D->PopupMenu()->isVisible());
}

// Two kinds of item with different receivers: the figure runs its own items and the component
// records an undo step around them, while caption items only report to the host.
TEST_F(TPopupTest, FigureItemsRunWithAModifyUndoCaptionItemsGoToTheHost)
{
  TSelfFigure* f = AddSelf();
  f->OwnItems = 3;
  // Kind 2 shows the figure's own items and its captions; kind 3, used at the end, shows the
  // captions alone.
  f->PopupKind = 2;
  f->SetPopupCaptions(QStringLiteral("A, B"));
  D->SelectFigure(f);
  std::vector<std::pair<TFigure*, int32_t>> host;
  D->OnFigurePopMenuClicked = [&](TObject*, TFigure* F, int32_t I) { host.emplace_back(F, I); };
  // With the standard items gone, the list holds nothing but what the figure contributes.
  D->DrawingPop = false;
  ASSERT_TRUE(D->BuildPopupMenu());
  // Own items count from 20 and captions from 110; the blank after the comma in "A, B" is not part
  // of the caption.
  const std::vector<std::pair<QString, int>> want{{"-", 0},   {"Item 0", 20}, {"Item 1", 21},
                                                  {"Item 2", 22}, {"A", 110},     {"B", 111}};
  EXPECT_EQ(Items(D->PopupMenu()), want);
  // Three own items starting at 20 end before 23, and the captions do not raise this limit.
  EXPECT_EQ(D->FigureItemLimit(), 23);

  ItemWithTag(D->PopupMenu(), 21)->trigger();
  EXPECT_EQ(f->Ran, std::vector<int32_t>{21});
  EXPECT_EQ(f->GetPoint(2).X, 21);
  EXPECT_EQ(D->UndoListCount(), 1);
  D->Undo();
  EXPECT_EQ(f->GetPoint(2).X, 30);

  ItemWithTag(D->PopupMenu(), 111)->trigger();
  // Tag 111 less the base of 110 gives index 1, reported together with the figure.
  EXPECT_EQ(host, (std::vector<std::pair<TFigure*, int32_t>>{{f, 1}}));
  EXPECT_EQ(f->Ran.size(), 1u);

  // Captions only: no separator, no own items.
  f->PopupKind = 3;
  // PopupKind takes effect when the menu is built, so the change needs a new build.
  ASSERT_TRUE(D->BuildPopupMenu());
  const std::vector<std::pair<QString, int>> captions{{"A", 110}, {"B", 111}};
  EXPECT_EQ(Items(D->PopupMenu()), captions);
  EXPECT_EQ(D->FigureItemLimit(), 20);
}

TEST_F(TPopupTest, StandardItemsActAndSubmenusDoNothing)
{
  TLine* a = AddTestLine(0, 0, 10, 0);
  TLine* b = AddTestLine(20, 0, 30, 0);
  // One of two lines is selected, so the Order submenu is there and the effect on the other line
  // can be checked too.
  SelectOnly({a});
  ASSERT_TRUE(D->BuildPopupMenu());
  // Triggering an entry that only opens a submenu must neither change the order nor record
  // anything.
  for (QAction* item : D->PopupMenu()->actions())
    if (item->menu() != nullptr)
      item->trigger();
  EXPECT_EQ(D->UndoListCount(), 0);
  EXPECT_EQ(D->GetFigure(0), a);

  ItemWithTag(D->PopupMenu(), 3)->trigger();  // Bring To Front
  // The front is the end of the figure list, so the line moves from index 0 to index 1.
  EXPECT_EQ(D->GetFigure(1), a);
  ItemWithTag(D->PopupMenu(), 9)->trigger();  // Lock Selection
  // Locking sets the move lock and the grip lock together, and only on the selected line.
  EXPECT_EQ(a->Locked, 1);
  EXPECT_EQ(a->HandlesLocked, 1);
  EXPECT_EQ(b->Locked, 0);
  ItemWithTag(D->PopupMenu(), 10)->trigger();
  EXPECT_EQ(a->Locked, 0);
  const int32_t zoom = D->ZoomScale();
  ItemWithTag(D->PopupMenu(), 12)->trigger();  // Zoom In
  EXPECT_EQ(D->ZoomScale(), zoom + 10);
  ItemWithTag(D->PopupMenu(), 17)->trigger();
  // This item sets 200 outright, while Zoom In added 10 to the present value.
  EXPECT_EQ(D->ZoomScale(), 200);
}

// ============================================================================
// Protocols of a figure that commits into itself
// ============================================================================

TEST_F(TPopupTest, AToolThatCommitsIntoItsFigureLeavesTheDrawingAlone)
{
  TSelfFigure* target = AddSelf();
  // Must be set before the first commit; CreateFromTrace drops the result while it is null.
  TSelfFigure::Target = target;
  D->SelectTool(4, QStringLiteral("TSelfFigure"));
  D->SurfaceMouseUp(nullptr, mbLeft, 0, 0, 0);
  D->SurfaceMouseMove(nullptr, 0, 4, 4);
  D->SurfaceMouseUp(nullptr, mbLeft, 0, 5, 5);
  // A right release commits too, and Enter through the tool's keys.
  D->SurfaceMouseUp(nullptr, mbLeft, 0, 0, 0);
  D->SurfaceMouseUp(nullptr, mbRight, 0, 7, 8);
  D->SurfaceMouseUp(nullptr, mbLeft, 0, 0, 0);
  // Enter carries no position, so the commit takes point 2 from this last move, which is why the
  // third entry reads 9.
  D->SurfaceMouseMove(nullptr, 0, 9, 9);
  EXPECT_TRUE(D->KeyCommand(0x0D, 0));
  ASSERT_EQ(target->Committed.size(), 3u);
  EXPECT_EQ(target->Committed[0].X, 5);
  EXPECT_EQ(target->Committed[1].Y, 8);
  EXPECT_EQ(target->Committed[2].X, 9);
  EXPECT_EQ(D->FigureCount(), 1);
  EXPECT_EQ(D->UndoListCount(), 0);
  // The tool remains chosen with no clicks pending, which is what let the three rounds follow each
  // other without selecting it again.
  EXPECT_EQ(D->ToolMode(), 4);
  EXPECT_EQ(D->ClickCount(), 0);
}

TEST_F(TPopupTest, GripDragProtocolAndDropGrip)
{
  TSelfFigure* f = AddSelf();
  D->SelectFigure(f);
  TModPoint* grip = nullptr;
  // Takes the grip that stands for point 2, the end at (30, 10).
  for (TModPoint* g : f->Handles)
    if (g->Index == 2)
      grip = g;
  ASSERT_NE(grip, nullptr);
  D->SurfaceMouseDown(nullptr, mbLeft, 0, grip->X, grip->Y);
  // Two moves give only one d in the log: the first merely gets the drag under way, the second
  // drags.
  D->SurfaceMouseMove(nullptr, 0, 31, 10);
  D->SurfaceMouseMove(nullptr, 0, 40, 20);
  D->SurfaceMouseUp(nullptr, mbLeft, 0, 40, 20);
  EXPECT_EQ(f->Calls, "tdc");
  EXPECT_EQ(f->GetPoint(2).X, 40);
  EXPECT_EQ(D->UndoListCount(), 1);

  // DropGrip forgets a grip that left the grip list.
  D->ClickGrip(f->Handles.front());
  // Deselecting takes the clicked grip off the list while it is still the active one, the state
  // that DropGrip has to clear up.
  D->DeselectAll(0);
  D->DropGrip(0, 0);
  EXPECT_EQ(D->ActiveGrip(), nullptr);
  EXPECT_EQ(D->UndoListCount(), 1);
}

TEST_F(TPopupTest, DoFigureModifyFiresTheEventAndMarksModified)
{
  TSelfFigure* f = AddSelf();
  // Adding the figure may have set the modified flag; clearing it makes sure that the 1 checked
  // below comes from DoFigureModify.
  D->NotifyUpdate(0);
  std::vector<TFigure*> seen;
  D->OnFigureModify = [&](TObject*, TFigure* F) { seen.push_back(F); };
  D->DoFigureModify(f);
  EXPECT_EQ(seen, std::vector<TFigure*>{f});
  EXPECT_EQ(D->UpdateFlag(), 1);
  int refreshed = 0;
  D->OnRefresh = [&](TObject*) { ++refreshed; };
  D->Refresh();
  EXPECT_EQ(refreshed, 1);
}
