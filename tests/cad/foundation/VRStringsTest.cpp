/*
 * Checks the text helpers and a block of name and value pairs that may stand in front of the other
 * content of a stream. The block is a run of NUL-ended strings between two marker strings.
 * WriteTagPairs puts it before the content or replaces the one already there, and ReadTagPairs
 * leaves the stream behind it, or at the start when there is none. The remaining tests cover
 * splitting, pair lookup, hex output and letter case, and random blocks check that reading stays
 * within the bytes given.
 */
#include <gtest/gtest.h>

#include <random>

#include "cad/foundation/VRRecords.h"
#include "cad/foundation/VRStrings.h"

namespace {

TStringArray Parts(std::initializer_list<const char*> p)
{
  TStringArray out;
  for (const char* s : p)
    out.push_back(QString::fromUtf8(s));
  return out;
}

}  // namespace

TEST(VRStringsTest, SplitByChar)
{
  // Every separator makes a cut, so "a,b," has an empty third part and "," alone gives two empty
  // ones. A carriage return turns into a space. With ";," as separator, "a;b,c" is cut at the
  // semicolon only.
  struct Case {
    const char* text;
    const char* sep;
    TStringArray parts;
  } cases[] = {
      {"a,b,", ",", Parts({"a", "b", ""})},
      {",a", ",", Parts({"", "a"})},
      {"a,,b", ",", Parts({"a", "", "b"})},
      {"a\rb,c", ",", Parts({"a b", "c"})},
      {"a;b,c", ";,", Parts({"a", "b,c"})},
      {"abc", ",", Parts({"abc"})},
      {",", ",", Parts({"", ""})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TStringArray p = Parts({"old"});
    EXPECT_EQ(SplitByChar(QString::fromUtf8(c.text), p, QString::fromUtf8(c.sep)), static_cast<int32_t>(c.parts.size()));
    EXPECT_EQ(p, c.parts);
  }
  // An empty text returns 0 and leaves the array as it was, whereas a text with parts replaces the
  // old content.
  TStringArray p = Parts({"kept"});
  EXPECT_EQ(SplitByChar(QString(), p, QStringLiteral(",")), 0);
  EXPECT_EQ(p, Parts({"kept"}));
  EXPECT_EQ(SplitByChar(QStringLiteral("a"), p, QString()), 0);

  QString first = QStringLiteral("f"), second = QStringLiteral("s");
  // Without a separator only the first part is set and second keeps its value, so a caller can put
  // a default there.
  SplitInTwo(QStringLiteral("x"), first, second, QStringLiteral("="));
  EXPECT_EQ(first, QStringLiteral("x"));
  EXPECT_EQ(second, QStringLiteral("s"));
  // The text has three parts; whatever follows the second separator is dropped.
  SplitInTwo(QStringLiteral("ad=Ayşe=x"), first, second, QStringLiteral("="));
  EXPECT_EQ(second, QStringLiteral("Ayşe"));
}

TEST(VRStringsTest, PairsFromTextAndLookups)
{
  T2DStringArr p;
  // <BR>, \r\n, \r and \n each end a line, and \r\n counts once. The empty line gives an empty
  // pair, the line end at the very end adds none, and "d=1=2" keeps only the 1.
  TextToStringPairs(QStringLiteral("a=1<BR>b=2\r\nc\rd=1=2\n\nprjStatus= 2 \n"), p, QStringLiteral("="));
  const T2DStringArr expected = {{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), QStringLiteral("2")},
                                 {QStringLiteral("c"), QString()},           {QStringLiteral("d"), QStringLiteral("1")},
                                 {QString(), QString()},                     {QStringLiteral("prjStatus"), QStringLiteral(" 2 ")}};
  EXPECT_EQ(p, expected);
  // The stored value keeps its spaces; they are trimmed on lookup, and the name is found whatever
  // its case.
  EXPECT_EQ(GetPairValue(QStringLiteral("PRJSTATUS"), QStringLiteral("0"), p), QStringLiteral("2"));
  EXPECT_EQ(GetPairValue(QStringLiteral("yok"), QStringLiteral(" 0 "), p), QStringLiteral(" 0 ")) << "default untrimmed";

  // Names compare with ASCII case only: Turkish letters must match exactly.
  T2DStringArr t;
  // A name not found is added, so "İl" and "il" become two entries. "IL" below then matches the
  // second and replaces Ankara.
  SetPairValue(QStringLiteral("İl"), QStringLiteral("İzmir"), t);
  SetPairValue(QStringLiteral("il"), QStringLiteral("Ankara"), t);
  ASSERT_EQ(t.size(), 2u);
  SetPairValue(QStringLiteral("IL"), QStringLiteral("Bursa"), t);
  EXPECT_EQ(t[1][1], QStringLiteral("Bursa"));
  EXPECT_EQ(t[0][1], QStringLiteral("İzmir")) << "İ and I are different letters";
  EXPECT_EQ(GetPairValue(QStringLiteral("İL"), QString(), t), QStringLiteral("İzmir"));
}

TEST(VRStringsTest, TagBlockBytesWithTurkishText)
{
  TMemoryStream s(QByteArray("\x01\x02", 2));
  const T2DStringArr pairs = {{QStringLiteral("Durum"), QStringLiteral("Onaylı")},
                              {QStringLiteral("ŞEHİR"), QStringLiteral("İzmir ğüşıöçĞÜŞİÖÇ")},
                              {QStringLiteral("Boş"), QString()}};
  WriteTagPairs(s, pairs);
  // The length is summed piece by piece because the bytes contain NULs. Some literals are split so
  // that a hex escape does not swallow the next letter: the E behind \xDE would count as a hex
  // digit.
  const QByteArray expected("<TAG>\0"
                            "Durum\0Onayl\xFD\0"
                            "\xDE" "EH\xDD" "R\0\xDDzmir \xF0\xFC\xFE\xFD\xF6\xE7\xD0\xDC\xDE\xDD\xD6\xC7\0"
                            "Bo\xFE\0\0"
                            "<TAGEND>\0\x01\x02",
                            6 + 6 + 7 + 6 + 19 + 4 + 1 + 9 + 2);
  EXPECT_EQ(s.Bytes().toHex(' '), expected.toHex(' '));
  // Writing ends at position 0, so the block can be read at once without a seek.
  EXPECT_EQ(s.Position(), 0);

  T2DStringArr back;
  ReadTagPairs(s, back);
  EXPECT_EQ(back, pairs);
  EXPECT_EQ(s.Position(), s.Size() - 2) << "just behind <TAGEND>";
}

TEST(VRStringsTest, TagBlockIsReplacedAndTheContentKept)
{
  TMemoryStream s;
  T2DStringArr empty;
  // No pairs still give a block of both markers, 6 and 9 bytes with their NULs.
  WriteTagPairs(s, empty);
  EXPECT_EQ(s.Bytes(), QByteArray("<TAG>\0<TAGEND>\0", 15));

  const QByteArray content("\x00\x00\x00\x00\x00\x00\xF0\x3F payload", 16);
  s.SetBytes(content);
  WriteTagPairs(s, {{QStringLiteral("a"), QStringLiteral("1")}});
  // The second write must remove the first block, of 19 bytes, and put in its own of 20. The
  // content moves by one byte but must not change.
  WriteTagPairs(s, {{QStringLiteral("b"), QStringLiteral("22")}});
  // "\0" and "22" are separate literals because \022 would be read as one octal escape.
  EXPECT_EQ(s.Bytes(), QByteArray("<TAG>\0b\0" "22\0<TAGEND>\0", 20) + content);
}

TEST(VRStringsTest, StreamWithoutBlockReadsAsBefore)
{
  // The first string must equal the marker up to its NUL, so "<TAG>x" and the unfinished "<TA" do
  // not start a block.
  struct Case {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"other bytes", QByteArray("\x00\x00\x00\x00\x00\x00\xF0\x3Fxyz", 11)},
      {"empty", QByteArray()},
      {"a longer first string", QByteArray("<TAG>x\0", 7)},
      {"a shorter one", QByteArray("<TA", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream s(c.bytes);
    s.SetPosition(0);
    // The pair from before must be gone even though there is no block to read. The stream returns
    // to 0, so that its bytes can still be read as content.
    T2DStringArr p = {{QStringLiteral("old"), QStringLiteral("x")}};
    ReadTagPairs(s, p);
    EXPECT_TRUE(p.empty());
    EXPECT_EQ(s.Position(), 0);
  }
}

TEST(VRStringsTest, CutOffBlockReadsAsFarAsItGoes)
{
  // The data end inside the second name, without a NUL. The name is still taken and its value is
  // left empty.
  TMemoryStream s(QByteArray("<TAG>\0a\0" "1\0b", 11));
  T2DStringArr p;
  ReadTagPairs(s, p);
  const T2DStringArr expected = {{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), QString()}};
  EXPECT_EQ(p, expected);
  EXPECT_EQ(s.Position(), s.Size());
}

TEST(VRStringsTest, TagMarkersAreOnlyMarkers)
{
  // A later "<TAG>" is an ordinary string (an old file may hold one as data).
  TMemoryStream old(QByteArray("<TAG>\0<TAG>\0v\0<TAGEND>\0", 24));
  T2DStringArr p;
  ReadTagPairs(old, p);
  const T2DStringArr expected = {{QStringLiteral("<TAG>"), QStringLiteral("v")}};
  EXPECT_EQ(p, expected);

  // The writer refuses what could not be read back, and changes nothing.
  const QByteArray before("xyz", 3);
  // Written as a value, "<TAGEND>" would end the block early on reading. A NUL inside a value
  // would cut it in two, and the rest would be taken for the next name.
  const T2DStringArr bad[] = {{{QStringLiteral("<TAG>"), QStringLiteral("v")}},
                              {{QStringLiteral("n"), QStringLiteral("<TAGEND>")}},
                              {{QStringLiteral("n"), QStringLiteral("a") + QChar(0)}}};
  for (const T2DStringArr& pairs : bad) {
    TMemoryStream s(before);
    EXPECT_THROW(WriteTagPairs(s, pairs), EStreamError);
    EXPECT_EQ(s.Bytes(), before);
  }
}

TEST(VRStringsTest, StreamToHex)
{
  // Each byte gives two digits, so leading zeros stay: 0x0F becomes "0F".
  TMemoryStream s(QByteArray("\x00\x0F\xA5\xFF", 4));
  EXPECT_EQ(StreamToHex(s), QStringLiteral("000FA5FF"));
  EXPECT_EQ(s.Position(), 4);
  TMemoryStream empty;
  EXPECT_EQ(StreamToHex(empty), QString());
}

TEST(VRStringsTest, SplitCommandLine)
{
  // The result counts the arguments behind the command word, so "MOVE 10,20" has three parts but
  // returns 2. Space and comma both separate, which gives "A 1, 2" an empty part between them,
  // while a separator at the end adds none.
  struct Case {
    const char* text;
    int32_t result;
    TStringArray parts;
  } cases[] = {
      {"MOVE 10,20", 2, Parts({"MOVE", "10", "20"})},
      {"A 1, 2", 3, Parts({"A", "1", "", "2"})},
      {"ZOOM", 0, Parts({"ZOOM"})},
      {"ZOOM ", 0, Parts({"ZOOM"})},
      {"L 1,", 1, Parts({"L", "1"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TStringArray p;
    EXPECT_EQ(SplitCommandLine(QString::fromUtf8(c.text), p), c.result);
    EXPECT_EQ(p, c.parts);
  }
  TStringArray p = Parts({"kept"});
  // An empty text returns -1, which sets it apart from a command without arguments, and leaves the
  // array alone.
  EXPECT_EQ(SplitCommandLine(QString(), p), -1);
  EXPECT_EQ(p, Parts({"kept"}));
}

TEST(VRStringsTest, AsciiCaseAndTrim)
{
  EXPECT_EQ(LowerCase(QStringLiteral("ABCİI")), QStringLiteral("abcİi"));
  EXPECT_EQ(UpperCase(QStringLiteral("abcıi")), QStringLiteral("ABCıI"));
  EXPECT_TRUE(SameText(QStringLiteral("PrjStatus"), QStringLiteral("PRJSTATUS")));
  EXPECT_EQ(Trim(QStringLiteral("\t 2 \r\n")), QStringLiteral("2"));
}

TEST(VRStringsTest, RandomBlocksReadWithinTheirBytes)
{
  std::mt19937 rng(1254);
  const char* pieces[] = {"<TAG>", "<TAGEND>", "a", "", "\xFD"};
  for (int round = 0; round < 2000; ++round) {
    QByteArray bytes;
    const int n = static_cast<int>(rng() % 6);
    // Strings together up to five pieces. About one time in four the NUL is left out, so a piece
    // runs into the next and markers appear damaged, such as "<TAG>a", or unfinished at the end.
    for (int i = 0; i < n; ++i) {
      bytes += pieces[rng() % 5];
      if (rng() % 4)
        bytes += '\0';
    }
    TMemoryStream s(bytes);
    T2DStringArr p;
    ReadTagPairs(s, p);
    EXPECT_LE(s.Position(), s.Size());
    // The number of pairs stays bound to the size of the input, so a damaged block cannot make the
    // array grow without limit.
    EXPECT_LE(p.size(), static_cast<size_t>(bytes.size()));
  }
}
