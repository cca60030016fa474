// The shipped sheet templates: the generator gives the committed bytes, every
// file reads back through the block reader, and template names resolve in
// the data folder whatever their letter case.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "TestEnv.h"
#include "cad/control/VRBlockFile.h"
#include "cad/figures/TBlock.h"
#include "cad/figures/VRFigureClasses.h"
#include "project/OxUtils.h"
#include "tools/templates/SheetTemplates.h"

namespace {

// The path is built from the fixture folder, so it does not depend on the working directory. The
// closing slash matters, because callers append the bare file name.
QString ShippedFolder() { return TestEnv::FixtureDir() + QStringLiteral("/../../data/Gerekli/"); }

// Gives an empty array when the file cannot be opened. Two missing files would therefore compare
// as equal, so a caller comparing contents has to rule out the empty result first.
QByteArray FileBytes(const QString& Path)
{
  QFile f(Path);
  if (!f.open(QIODevice::ReadOnly))
    return QByteArray();
  return f.readAll();
}

TEST(SheetTemplatesTest, RegeneratingGivesTheCommittedBytes)
{
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const std::vector<QString> written = WriteSheetTemplates(temp.path());
  // Must stop the test on a mismatch, because the loop below indexes the written paths by the
  // position of the expected name.
  ASSERT_EQ(written.size(), 10u);
  const QStringList expected = {"OXDuzelt.vrb",        "OXDuzelt34.vrb",  "oxDetayMerkezi.vrb",
                                "oxDetayMR34.vrb",     "oxDetayBireysel.vrb", "oxDetayIT34.vrb",
                                "kapak34.vrb",         "kapak104.vrb",    "BacaSema.vrb",
                                "oxLinye.vrb"};
  for (int i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].toStdString());
    // Compares by position, so the order in which the generator returns its paths is checked along
    // with the names.
    EXPECT_EQ(QFileInfo(written[i]).fileName(), expected[i]);
    const QByteArray shipped = FileBytes(ShippedFolder() + expected[i]);
    ASSERT_FALSE(shipped.isEmpty());
    EXPECT_TRUE(shipped.startsWith("TBlock"));
    EXPECT_EQ(FileBytes(written[i]), shipped);
  }
  // Building twice in one run gives the same bytes too (nothing depends on counters).
  std::vector<TSheetTemplate> again = BuildSheetTemplates();
  for (TSheetTemplate& t : again) {
    SCOPED_TRACE(t.FileName.toStdString());
    EXPECT_EQ(BlockFileBytes(*t.Block, t.MemberList()), FileBytes(ShippedFolder() + t.FileName));
  }
}

TEST(SheetTemplatesTest, EveryTemplateReadsBackWithItsNamedMembers)
{
  struct TCase {
    const char* File;
    int Members;
    bool ServiceDetails;
  };
  // Registration comes before the first read, so the figure classes are known when the files are
  // parsed.
  RegisterLibraryFigureClasses();
  const TCase cases[] = {{"OXDuzelt.vrb", 25, false},       {"OXDuzelt34.vrb", 26, false},
                         {"oxDetayMerkezi.vrb", 21, true},  {"oxDetayMR34.vrb", 22, true},
                         {"oxDetayBireysel.vrb", 21, true}, {"oxDetayIT34.vrb", 22, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    std::unique_ptr<TBlock> block = ReadBlockFile(ShippedFolder() + c.File, nullptr, nullptr);
    ASSERT_TRUE(block);
    // The stored block name has to match the file name in letter case too: OXDuzelt34.vrb must
    // hold a block named OXDuzelt34.
    EXPECT_EQ(block->BlockName + ".vrb", QString(c.File));
    EXPECT_EQ(block->MemberCount(), c.Members);
    EXPECT_EQ(block->StoredVertZero, vzTop);
    EXPECT_EQ(block->StoredHorzZero, vzLeft);
    for (const char* name : {"sp300mbar1", "sp300mbar2", "sp300mbar3"})
      EXPECT_EQ(block->FindMemberByName(name) != nullptr, c.ServiceDetails) << name;
  }
}

TEST(SheetTemplatesTest, TemplateNamesResolveInTheDataFolderWhateverTheirCase)
{
  const QString folder = DataFolder();
  ASSERT_TRUE(QFileInfo(folder + "OXDuzelt.vrb").isFile()) << folder.toStdString();
  struct TCase {
    const char* Asked;
    const char* Found;
  };
  // The second and third names differ from the stored ones only in case. The last two, an unknown
  // file and an empty name, must resolve to nothing.
  const TCase cases[] = {{"OXDuzelt.vrb", "OXDuzelt.vrb"},
                         {"oxduzelt34.VRB", "OXDuzelt34.vrb"},
                         {"OXDETAYMERKEZI.vrb", "oxDetayMerkezi.vrb"},
                         {"oxDetayIT06.vrb", ""},
                         {"", ""}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Asked);
    const QString path = DataFile(c.Asked);
    // Expects the spelling on disk, not the one asked for: oxduzelt34.VRB must come back as
    // OXDuzelt34.vrb. An empty path has an empty file name, so the unresolved cases pass through
    // the same comparison.
    EXPECT_EQ(QFileInfo(path).fileName(), QString(c.Found));
    if (!path.isEmpty()) {
      EXPECT_EQ(QFileInfo(path).absolutePath() + "/", folder);
    }
  }
}

}  // namespace
