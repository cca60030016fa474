/*
 * Checks the undo record, which pairs a list of figures with Before and After entries holding a
 * stream, a position or a figure pointer. The static readers take an entry list and an index, and
 * answer null or -1 where nothing fits. Streams belong to the record, while figures are only
 * borrowed, so addresses of plain ints can stand for them as long as nothing reads through the
 * pointers.
 */
#include <gtest/gtest.h>

#include "cad/foundation/TUndoAction.h"

namespace {

// Figures are only pointed at: any distinct addresses do.
TFigure* Fig(int& slot) { return reinterpret_cast<TFigure*>(&slot); }

}  // namespace

TEST(TUndoActionTest, NewRecordIsEmpty)
{
  TUndoAction a(ukReplace);
  EXPECT_EQ(a.Kind, 8);
  EXPECT_TRUE(a.Figures.empty());
  EXPECT_TRUE(a.Before.empty());
  EXPECT_TRUE(a.After.empty());
  EXPECT_EQ(a.Chain, 0);
}

TEST(TUndoActionTest, EntriesByKind)
{
  int f1 = 0, f2 = 0;
  TUndoAction modify(ukModify);
  modify.Figures.push_back(Fig(f1));
  auto record = std::make_unique<TMemoryStream>(QByteArray("rec", 3));
  // Taken before the move below, since the entry then owns the stream and the local pointer is
  // null.
  TMemoryStream* raw = record.get();
  modify.Before.emplace_back(std::move(record));
  EXPECT_EQ(TUndoAction::RecordOf(modify.Before, 0), raw);
  EXPECT_EQ(TUndoAction::FigureOf(modify.Before, 0), nullptr);
  EXPECT_EQ(TUndoAction::RecordOf(modify.Before, 1), nullptr);

  TUndoAction order(ukOrder);
  order.Before.emplace_back(int32_t{4});
  order.After.emplace_back(int32_t{0});
  EXPECT_EQ(TUndoAction::PositionOf(order.Before, 0), 4);
  EXPECT_EQ(TUndoAction::PositionOf(order.After, 0), 0);
  EXPECT_EQ(TUndoAction::PositionOf(order.After, 5), -1);

  TUndoAction replace(ukReplace);
  replace.Figures.push_back(Fig(f1));
  replace.Before.emplace_back(Fig(f2));
  EXPECT_EQ(TUndoAction::FigureOf(replace.Before, 0), Fig(f2));
  // Holds searches the entries too: f1 is in Figures, f2 only in Before.
  EXPECT_TRUE(replace.Holds(Fig(f1)));
  EXPECT_TRUE(replace.Holds(Fig(f2)));
}

TEST(TUndoActionTest, ForgettingAFigureLeavesNoDanglingPointer)
{
  int f1 = 0, f2 = 0;
  TUndoAction a(ukClip);
  a.Figures = {Fig(f1), Fig(f2)};
  a.Before.emplace_back(Fig(f1));
  a.ForgetFigure(Fig(f1));
  EXPECT_FALSE(a.Holds(Fig(f1)));
  EXPECT_TRUE(a.Holds(Fig(f2)));
  ASSERT_EQ(a.Figures.size(), 2u) << "positions are kept";
  EXPECT_EQ(a.Figures[0], nullptr);
  EXPECT_EQ(TUndoAction::FigureOf(a.Before, 0), nullptr);
  // The forgotten slots now contain null, yet a query for null must still answer false.
  EXPECT_FALSE(a.Holds(nullptr));
}

TEST(TUndoActionTest, DestroyingTheRecordLeavesItsFiguresAlone)
{
  // A figure that the record points at outlives the record (the drawing
  // frees figures); only the figure records it keeps go with it (checked by
  // the leak sanitizer).
  auto figure = std::make_unique<int>(7);
  {
    TUndoAction a(ukDelete);
    a.Figures.push_back(reinterpret_cast<TFigure*>(figure.get()));
    TUndoAction m(ukModify);
    m.Before.emplace_back(std::make_unique<TMemoryStream>(QByteArray(100, 'x')));
    m.After.emplace_back(std::make_unique<TMemoryStream>(QByteArray(100, 'y')));
  }
  // Had the record freed the figure, this would read released memory.
  EXPECT_EQ(*figure, 7);
}
