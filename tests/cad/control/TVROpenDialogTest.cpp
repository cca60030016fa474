// The open dialog of drawing files: its titles and filter, and the preview
// of the selected drawing file while the preview button is down.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QToolButton>

#include "TestEnv.h"
#include "cad/control/TVROpenDialog.h"

namespace {

QString FixturePath(const QString& Name) { return QDir(TestEnv::Root()).filePath(Name); }

void WriteFile(const QString& Path, const QByteArray& Bytes)
{
  QFile f(Path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(Bytes);
}

/// A drawing file whose first section is a preview picture of Size.
QByteArray DrawingWithPreview(const QSize& Size, const QByteArray& FirstSection = "Preview")
{
  QImage picture(Size, QImage::Format_RGB32);
  picture.fill(Qt::red);
  QByteArray bmp;
  QBuffer buffer(&bmp);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "BMP");
  QByteArray file = QByteArray::fromHex("7B7DD4EA4C41A9D6") + QByteArray::fromHex("5E0101");
  const uint32_t length = static_cast<uint32_t>(bmp.size());
  for (int i = 0; i < 4; ++i)
    file += static_cast<char>((length >> (8 * i)) & 0xFF);
  return file + FirstSection + '\0' + bmp;
}

}  // namespace

TEST(TVROpenDialogTest, TitlesAndFilter)
{
  TVROpenDialog open;
  EXPECT_EQ(open.windowTitle(), QStringLiteral("Open Vectrune Drawing"));
  EXPECT_EQ(open.acceptMode(), QFileDialog::AcceptOpen);
  EXPECT_EQ(open.nameFilters(), QStringList{QStringLiteral("Vectrune Drawings (*.vrd)")});
  TVROpenDialog save(nullptr, true);
  EXPECT_EQ(save.windowTitle(), QStringLiteral("Save Vectrune Drawing"));
  EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(open.PicturePanel()->objectName(), QStringLiteral("PicturePanel"));
  EXPECT_EQ(open.PreviewButton()->toolTip(), QStringLiteral("Preview"));
}

TEST(TVROpenDialogTest, PreviewFollowsTheButtonAndTheFile)
{
  const QString drawing = FixturePath(QStringLiteral("with-preview.vrd"));
  WriteFile(drawing, DrawingWithPreview(QSize(85, 60)));
  const QString other = FixturePath(QStringLiteral("layers-first.vrd"));
  WriteFile(other, DrawingWithPreview(QSize(85, 60), "Layers"));
  const QString junk = FixturePath(QStringLiteral("junk.vrd"));
  WriteFile(junk, "junk");

  TVROpenDialog dialog;
  EXPECT_FALSE(dialog.PreviewButton()->isChecked());
  // Up: nothing is shown.
  dialog.ShowPreview(drawing);
  EXPECT_TRUE(dialog.PreviewImage().isNull());
  // Pressed: the current file's preview; released: cleared.
  dialog.PreviewButton()->setChecked(true);
  ASSERT_FALSE(dialog.PreviewImage().isNull());
  EXPECT_EQ(dialog.PreviewImage().size(), QSize(85, 60));
  dialog.PreviewButton()->setChecked(false);
  EXPECT_TRUE(dialog.PreviewImage().isNull());
  // A file with no preview first, a damaged or missing file, or a folder
  // shows nothing and raises nothing.
  dialog.PreviewButton()->setChecked(true);
  for (const QString& f : {other, junk, FixturePath(QStringLiteral("missing.vrd")), TestEnv::Root()}) {
    SCOPED_TRACE(f.toStdString());
    dialog.ShowPreview(drawing);
    ASSERT_FALSE(dialog.PreviewImage().isNull());
    dialog.ShowPreview(f);
    EXPECT_TRUE(dialog.PreviewImage().isNull());
  }
}
