/*
 * Pins the behaviour of the XML helpers through three groups of tests. The split tests cover the
 * delimiter functions, the writer tests build text through free functions that append to one
 * shared buffer, and the rest drive TXmlInfo, a tree parsed from reply text or built by hand. The
 * writer's buffer outlives a test, so a test that reads it calls XmlReset first. The tree tests
 * lead from parsing and path lookup through serializing and moving nodes to size limits and
 * generated input, where a fixed seed makes failures repeatable.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "TestEnv.h"
#include "platform/FormatSettings.h"
#include "project/OXException.h"
#include "project/XmlUtils.h"

namespace {

// Decodes the literal as UTF-8; fromLatin1 would turn the two bytes of "Ş" into two characters.
QString U(const char* s) { return QString::fromUtf8(s); }

}  // namespace

TEST(XmlSplit, PartsAsStored)
{
  // A trailing comma yields a last empty part, so "a,b," gives three, yet the empty string gives
  // none rather than one empty part. A carriage return inside a part is expected back as a space.
  struct Case { const char* text; std::vector<const char*> parts; } cases[] = {
      {"a,b", {"a", "b"}},
      {"a,,b", {"a", "", "b"}},
      {"a,b,", {"a", "b", ""}},
      {",a", {"", "a"}},
      {"", {}},
      {"x\ry", {"x y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TStringArray parts;
    // Asserts rather than expects, because the loop below indexes parts by the expected size and
    // must not run when the counts differ.
    ASSERT_EQ(SplitOnChar(c.text, parts, u','), static_cast<int32_t>(c.parts.size()));
    for (size_t i = 0; i < c.parts.size(); ++i)
      EXPECT_EQ(parts[i], QString::fromLatin1(c.parts[i]));
  }
  // Two parts fill only the first two arguments, so the preset in c shows that an output without a
  // part keeps its old value.
  QString a = "keep1", b = "keep2", c = "keep3";
  SplitInThree("x|y", a, b, c, u'|');
  EXPECT_EQ(a, "x");
  EXPECT_EQ(b, "y");
  EXPECT_EQ(c, "keep3");
}

TEST(XmlWriter, WritesTheSampleDocumentExactly)
{
  XmlReset();
  XmlAppendRaw("<?xml version=\"1.0\" encoding=\"windows-1254\"?>");
  XmlOpenTag("Proje");
  XmlOpenTag("Firma", "No=\"12\"");
  // The element name is trimmed, and with true the value is trimmed and filtered as well. Dropping
  // "&" leaves the blanks on both sides of it, hence the two spaces before "Ort.".
  XmlTextElement(" Unvan ", U("  Şişli Gaz \"Ltd\" & Ort. "), true);
  XmlIntElement("VergiNo", 1234567890);
  // Closing takes no name: it ends the innermost open element, Firma here and Proje at the last
  // call, so calls must pair with XmlOpenTag in nesting order.
  XmlCloseTag();
  // A whole number is written without decimals, and very large or small values switch to an
  // exponent without a plus sign or padding: 1e20 becomes 1E20.
  XmlFloatElement("Uzunluk", 2.5);
  XmlFloatElement("Adet", 3);
  XmlFloatElement("Buyuk", 1e20);
  XmlFloatElement("Kucuk", 1.5e-6);
  XmlTextElement("Adres", "A & B <C>", true);
  // With false the text goes in as given, so "&" and "<b>" stay, while the Adres line above loses
  // the same characters.
  XmlTextElement("Ham", "3 m\xC2\xB3 & <b>", false);
  XmlCloseTag();
  EXPECT_EQ(XmlBuffer(),
            U("<?xml version=\"1.0\" encoding=\"windows-1254\"?>"
              "<Proje><Firma No=\"12\"><Unvan>Şişli Gaz Ltd  Ort.</Unvan>"
              "<VergiNo>1234567890</VergiNo></Firma>"
              "<Uzunluk>2,5</Uzunluk><Adet>3</Adet><Buyuk>1E20</Buyuk><Kucuk>1,5E-6</Kucuk>"
              "<Adres>A  B C</Adres><Ham>3 m³ & <b></Ham></Proje>"));
  XmlReset();
  EXPECT_TRUE(XmlBuffer().isEmpty());
}

TEST(XmlWriter, FloatsUseACommaWhateverTheUserSet)
{
  // Sets the opposite separator to show that the writer uses a comma regardless, and the last
  // check shows that it leaves the global setting as it found it.
  FormatSettings::Global().DecimalSeparator = u'.';
  XmlReset();
  XmlFloatElement("V", 0.25);
  EXPECT_EQ(XmlBuffer(), "<V>0,25</V>");
  EXPECT_EQ(FormatSettings::Global().DecimalSeparator, u'.');
}

TEST(XmlWriter, SanitizeKeepsTurkishLettersOnly)
{
  // Unwanted characters are removed, not replaced: "³", "&", "<" and ">" vanish and their
  // neighbouring blanks remain. The last case keeps the tab but drops "é" and the euro sign.
  struct Case { const char* in; const char* out; } cases[] = {
      {"3 m³ & <b>", "3 m  b"},
      {"Şişli", "Şişli"},
      {"ÇĞÖÜİŞçğöüış", "ÇĞÖÜİŞçğöüış"},
      {"a'b\"c€d é\te", "abcd \te"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    QString t = U(c.in);
    XmlSanitize(t);
    EXPECT_EQ(t, U(c.out));
  }
}

TEST(XmlInfo, ReadsAReplyByPathsInAnyCase)
{
  // The first argument names the holding node and the markup's top elements become its children,
  // so paths start at Sonuc, not at Root.
  const TXmlInfo doc("Root",
                     "<Sonuc>\r\n  <HataKodu>0</HataKodu>\r\n  <HataMesaj></HataMesaj>\r\n"
                     "  <Abone><AboneNo>123</AboneNo></Abone>\r\n</Sonuc>");
  EXPECT_EQ(doc.Name(), "Root");
  ASSERT_EQ(doc.ChildCount(), 1);
  EXPECT_EQ(doc.Child(0)->Name(), "Sonuc");
  EXPECT_EQ(doc.PathText("Sonuc.HataKodu"), "0");
  EXPECT_EQ(doc.PathText("Sonuc.HataMesaj"), "");
  // PathText gives an empty string for an empty element and for an absent one alike; only
  // NodeByPath tells them apart, by returning null for the absent one.
  EXPECT_NE(doc.NodeByPath("Sonuc.HataMesaj"), nullptr);
  EXPECT_EQ(doc.PathText("Sonuc.Abone.AboneNo"), "123");
  EXPECT_EQ(doc.PathText("SONUC.abone.abonENO"), "123");
  EXPECT_EQ(doc.NodeByPath("Sonuc.Bina"), nullptr);
  EXPECT_EQ(doc.PathText("Sonuc.Bina.Adres"), "");
  EXPECT_EQ(doc.NodeByPath("Sonuc.Abone")->Parent(), doc.Child(0));
}

TEST(XmlInfo, NestingOccurrencesAndEmptyElements)
{
  // The outer element must skip the inner closing tag of the same name; ending at the first one
  // would cut the tree short.
  const TXmlInfo nested("Root", "<a><a>x</a></a>");
  ASSERT_EQ(nested.ChildCount(), 1);
  ASSERT_EQ(nested.Child(0)->ChildCount(), 1);
  EXPECT_EQ(nested.Child(0)->Child(0)->Text(), "x");

  const TXmlInfo three("Root", "<a>1</a><a>2</a><a>3</a>");
  EXPECT_EQ(three.CountChildren("A"), 3);
  // Occurrences count from 1. Numbers outside the range, here 5 and 0, fall back to the last
  // match. An index in brackets overrides the argument, and one that is not a number selects the
  // first match, so "a[x]" with 3 gives "1".
  EXPECT_EQ(three.ChildText("a", 2), "2");
  EXPECT_EQ(three.ChildText("a", 5), "3");
  EXPECT_EQ(three.ChildText("a", 0), "3");
  EXPECT_EQ(three.ChildText("a[2]"), "2");
  EXPECT_EQ(three.ChildText("a[x]", 3), "1");
  EXPECT_EQ(three.PathText("a[3]"), "3");

  // The slash inside the quoted "a/b" belongs to the value and must not be taken for the end of an
  // empty element.
  const TXmlInfo empties("Root", "<x/><x></x><x attr=\"v\"/><x attr=\"a/b\" />");
  ASSERT_EQ(empties.ChildCount(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(empties.Child(i)->Name(), "x");
    EXPECT_TRUE(empties.Child(i)->Text().isEmpty());
    EXPECT_EQ(empties.Child(i)->ChildCount(), 0);
  }
  EXPECT_TRUE(empties.Child(0)->AttributeNames().isEmpty());
  EXPECT_EQ(empties.Child(2)->AttributeNames(), QStringList{"attr"});
  EXPECT_EQ(empties.Child(2)->AttributeValues(), QStringList{"v"});
  EXPECT_EQ(empties.Child(3)->AttributeValues(), QStringList{"a/b"});
}

TEST(XmlInfo, ToleratesDeclarationsEscapesAndJunk)
{
  const TXmlInfo decl("Root", "<?xml version=\"1.0\" encoding=\"windows-1254\"?><r><v>1</v></r>");
  ASSERT_EQ(decl.ChildCount(), 1);
  EXPECT_EQ(decl.PathText("r.v"), "1");

  const TXmlInfo esc("Root", "<t>&lt;b&gt; &LT;i&GT; &amp;</t>");
  // ChildText decodes only the two angle bracket escapes, in either case, and leaves "&amp;"
  // alone; Text returns the stored form undecoded.
  EXPECT_EQ(esc.ChildText("t"), "<b> <i> &amp;");
  EXPECT_EQ(esc.Child(0)->Text(), "&lt;b&gt; &LT;i&GT; &amp;");

  struct Case { const char* in; int children; const char* rootText; } cases[] = {
      {"plain text", 0, "plain text"},
      {"a > b < c", 0, "a > b < c"},
      {"<open>never closed", 0, ""},
      {"<a>1</a> trailing", 1, ""},
      {"lead <a>1</a>", 1, "lead "},
      {"</stray><a>1</a>", 1, ""},
      {"<a>1</b>", 0, "1"},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const TXmlInfo doc("Root", c.in);
    EXPECT_EQ(doc.ChildCount(), c.children);
    EXPECT_EQ(doc.Text(), QString::fromLatin1(c.rootText));
  }
  // An unclosed element's content becomes its following siblings.
  const TXmlInfo open("Root", "<list><i>1</i><i>2</i>");
  EXPECT_EQ(open.CountChildren("i"), 2);
}

TEST(XmlInfo, AttributesParseAsTheyAreWritten)
{
  TXmlInfo n("Root", "");
  // Double quoted, bare and single quoted values are all accepted, and AttributesText writes them
  // back with double quotes. A later call replaces the earlier list instead of adding to it.
  n.ParseAttributes("a=\"1\" b=2 c='x'");
  EXPECT_EQ(n.AttributeNames(), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(n.AttributeValues(), (QStringList{"1", "2", "x"}));
  EXPECT_EQ(n.AttributesText(), "a=\"1\" b=\"2\" c=\"x\"");
  // A "=" inside a quoted value stays in the value.
  n.ParseAttributes("u=\"https://h/p?q=1&r=2\" n=3");
  EXPECT_EQ(n.AttributeNames(), (QStringList{"u", "n"}));
  EXPECT_EQ(n.AttributeValues(), (QStringList{"https://h/p?q=1&r=2", "3"}));
  n.ParseAttributes("");
  EXPECT_TRUE(n.AttributeNames().isEmpty());
  n.ParseAttributes("k=\"unterminated");
  EXPECT_EQ(n.AttributeValues(), QStringList{"unterminated"});
}

TEST(XmlInfo, SerializesCompactly)
{
  // The holding node leaves its own tag out of the output, whereas plan includes its tag. That is
  // why reparsing plan's text under a new Root serializes to the same string.
  TXmlInfo root("Root", "");
  TXmlInfo* plan = root.AddChild("Plan", "");
  plan->AddChild("PlanAdi", U("Proje Kapağı"));
  plan->AddIntChild("PlanTipi", 1);
  root.AddChild("Not", "a<b", "k=\"v\" z=1");
  EXPECT_EQ(root.Serialize(), U("<Plan><PlanAdi>Proje Kapağı</PlanAdi><PlanTipi>1</PlanTipi>"
                                "</Plan><Not k=\"v\" z=\"1\">a<b</Not>"));
  EXPECT_EQ(plan->Serialize(),
            U("<Plan><PlanAdi>Proje Kapağı</PlanAdi><PlanTipi>1</PlanTipi></Plan>"));
  // Parsing the output gives the same tree back.
  const TXmlInfo again("Root", plan->Serialize());
  EXPECT_EQ(again.Serialize(), plan->Serialize());
}

TEST(XmlInfo, MovesNodes)
{
  TXmlInfo doc("Root", "<Cevap><Kod>0</Kod><Liste><F>1</F><F>2</F></Liste></Cevap>");
  TXmlInfo* liste = doc.NodeByPath("Cevap.Liste");
  ASSERT_NE(liste, nullptr);
  // A path that is not found returns false and leaves the tree alone. On success doc itself takes
  // over the name and children of the found node, so the children's parent must become doc.
  EXPECT_FALSE(doc.AdoptPath("Cevap.Yok"));
  EXPECT_EQ(doc.Name(), "Root");
  EXPECT_TRUE(doc.AdoptPath("Cevap.Liste"));
  EXPECT_EQ(doc.Name(), "Liste");
  ASSERT_EQ(doc.ChildCount(), 2);
  EXPECT_EQ(doc.Child(1)->Parent(), &doc);
  EXPECT_EQ(doc.ChildText("F", 2), "2");

  TXmlInfo* second = doc.Child(1);
  // Ownership passes to the caller and the parent link is cleared. Since taken keeps the node
  // alive, the second removal can use the same pointer, and gets null because the node is no
  // longer below doc.
  std::unique_ptr<TXmlInfo> taken = doc.RemoveDescendant(second);
  ASSERT_EQ(taken.get(), second);
  EXPECT_EQ(taken->Parent(), nullptr);
  EXPECT_EQ(doc.ChildCount(), 1);
  EXPECT_EQ(doc.RemoveDescendant(second), nullptr);
  doc.AddChildNode(std::move(taken), 0);
  EXPECT_EQ(doc.Child(0)->Text(), "2");
  doc.ClearChildren();
  EXPECT_EQ(doc.ChildCount(), 0);
}

TEST(XmlInfo, ReadsFilesInTheCodePage)
{
  const QString path = TestEnv::Root() + "/reply.xml";
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<Adres>\xDE" "i\xFEli</Adres>");  // "Şişli" in code page 1254
  // Closing flushes the bytes to disk before the parser opens the same path.
  f.close();
  const auto doc = TXmlInfo::CreateFromFile("Root", path);
  EXPECT_EQ(doc->ChildText("Adres"), U("Şişli"));
  const auto none = TXmlInfo::CreateFromFile("Root", TestEnv::Root() + "/missing.xml");
  EXPECT_EQ(none->ChildCount(), 0);
  EXPECT_TRUE(none->Text().isEmpty());
}

TEST(XmlInfo, RefusesHostileSizesAndDepths)
{
  QString deep;
  for (int i = 0; i < TXmlInfo::MaxDepth + 5; ++i)
    deep += "<a>";
  // The closing tags matter: unclosed openings would be dropped instead of nested, and the depth
  // limit would not be reached.
  deep += "x";
  for (int i = 0; i < TXmlInfo::MaxDepth + 5; ++i)
    deep += "</a>";
  EXPECT_THROW(TXmlInfo("Root", deep), OXException);

  QString fine;
  for (int i = 0; i < 50; ++i)
    fine += "<a>";
  for (int i = 0; i < 50; ++i)
    fine += "</a>";
  EXPECT_NO_THROW(TXmlInfo("Root", fine));

  EXPECT_THROW(TXmlInfo("Root", QString(TXmlInfo::MaxInputLength + 1, u' ')), OXException);
  EXPECT_THROW(TXmlInfo("Root", QString("<a/>").repeated(TXmlInfo::MaxNodes + 1)), OXException);
}

TEST(XmlInfo, UnclosedTagsCostLinearTime)
{
  // Each unclosed opening would otherwise search the rest of the text.
  const TXmlInfo open("Root", QString("<a>").repeated(100000) + "x");
  // No time is measured. The input has 300001 characters, so searching the rest for each opening
  // would read roughly 100000 x 150000 characters, and the run would visibly stall.
  EXPECT_EQ(open.ChildCount(), 0);
  const TXmlInfo oneClose("Root", QString("<a>").repeated(100000) + "x</a>");
  // Only the innermost opening finds its closing tag; the others are dropped.
  ASSERT_EQ(oneClose.ChildCount(), 1);
  EXPECT_EQ(oneClose.Child(0)->Text(), "x");
  QString attrs;
  for (int i = 0; i < 100000; ++i)
    attrs += "k=v ";
  TXmlInfo n("Root", "");
  n.ParseAttributes(attrs + "\"");
  EXPECT_EQ(n.AttributeNames().size(), 100000);
}

TEST(XmlInfo, RandomJunkNeverBreaksTheParser)
{
  // Hostile replies: any mixture of tag characters parses into some tree
  // (or a leaf) without failing, and the tree serializes.
  const QString alphabet = QStringLiteral("<<>>//  ab=\"'x?!&;");
  uint32_t seed = 12345;
  auto next = [&seed]() {
    // Unsigned arithmetic wraps by definition. The shift drops the low bits, which repeat quickly
    // in such a generator; the lowest one merely alternates.
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  // The results are discarded because only finishing without an exception or crash counts. The
  // alphabet repeats "<", ">", "/" and the blank so that tag-like text turns up more often.
  for (int round = 0; round < 3000; ++round) {
    QString text;
    const int len = static_cast<int>(next() % 80);
    for (int i = 0; i < len; ++i)
      text += alphabet.at(static_cast<qsizetype>(next() % alphabet.size()));
    SCOPED_TRACE(text.toStdString());
    const TXmlInfo doc("Root", text);
    (void)doc.Serialize();
    (void)doc.PathText("a.b[2].x");
  }
}

TEST(XmlInfo, GeneratedTreesSurviveARoundTrip)
{
  uint32_t seed = 777;
  auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  const QStringList names = {"a", "b", "Abone", "x1"};
  for (int round = 0; round < 200; ++round) {
    TXmlInfo root("Root", "");
    // Holds the elements that may still get children. A child given text is left out, and the raw
    // pointers rely on nodes staying in place while siblings are added.
    std::vector<TXmlInfo*> nodes{&root};
    const int count = 1 + static_cast<int>(next() % 30);
    for (int i = 0; i < count; ++i) {
      TXmlInfo* parent = nodes[next() % nodes.size()];
      // Elements with children carry no text of their own in replies.
      if (!parent->Text().isEmpty())
        continue;
      TXmlInfo* child = parent->AddChild(names[static_cast<qsizetype>(next() % names.size())], "");
      if (next() % 2)
        child->SetText(QString::number(next() % 1000));
      else
        nodes.push_back(child);
    }
    const QString text = root.Serialize();
    SCOPED_TRACE(text.toStdString());
    const TXmlInfo again("Root", text);
    EXPECT_EQ(again.Serialize(), text);
  }
}
