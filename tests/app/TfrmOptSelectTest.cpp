// The pick-one form: preselection, and what OK and Cancel answer.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QTimer>

#include "app/TfrmOptSelect.h"

namespace {
const QStringList kItems{QStringLiteral("Daire 1"), QStringLiteral("Daire 2"), QStringLiteral("Daire 3")};
}

TEST(TfrmOptSelectTest, PreselectsOnlyAnIndexInsideTheList)
{
  const struct {
    // The last valid index is 2; 3 equals the count and, like -1 and 100, selects nothing.
    int32_t Index;
    int32_t Selected;
  } cases[] = {{0, 0}, {2, 2}, {-1, -1}, {3, -1}, {100, -1}};
  // One form serves all rows, so Prepare() must replace the old items; the count of 3 would grow
  // otherwise.
  TfrmOptSelect form;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Index);
    form.Prepare(QStringLiteral("İç Tesisat Gizle"), QStringLiteral("Tesisat hangi diğer birim ile eş?"), kItems,
                 c.Index);
    EXPECT_EQ(form.SelectedIndex(), c.Selected);
    EXPECT_EQ(form.List()->count(), 3);
    EXPECT_FALSE(form.List()->isEditable());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("İç Tesisat Gizle"));
    EXPECT_EQ(form.Label()->text(), QStringLiteral("Tesisat hangi diğer birim ile eş?"));
  }
}

TEST(TfrmOptSelectTest, OkAnswersTheSelectionAndCancelKeepsTheIndex)
{
  TfrmOptSelect form;
  const struct {
    int32_t Index;
    bool Accept;
    bool Result;
    // Index 5 preselects nothing, yet OK still answers true and hands back -1; Cancel leaves 1 as
    // it was.
    int32_t After;
  } cases[] = {{1, true, true, 1}, {5, true, true, -1}, {1, false, false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Index << " accept " << c.Accept);
    // SelectOption() blocks until the form is closed. The zero timer, started before, fires inside
    // its event loop and accepts or rejects the form there.
    QTimer::singleShot(0, &form, [&form, &c] { c.Accept ? form.accept() : form.reject(); });
    int32_t index = c.Index;
    EXPECT_EQ(form.SelectOption(QStringLiteral("c"), QStringLiteral("p"), kItems, index), c.Result);
    EXPECT_EQ(index, c.After);
  }
}
