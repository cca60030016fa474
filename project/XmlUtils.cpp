/*
 * Writes XML as text and reads it into an element tree. The writer functions append to one shared
 * buffer and keep a stack of open element names, so a document starts with XmlReset, pairs each
 * opened tag with a close and is finished before another begins. The tree constructor strips line
 * breaks, indexes all tags once, then lets ParseContent recurse over ranges of that same text,
 * creating child nodes that their parent owns. Size, depth and node limits end a parse with an
 * exception, while malformed tags are tolerated and dropped. Lookups ignore the case of names, and
 * Serialize writes texts exactly as they are stored.
 */
#include "project/XmlUtils.h"

#include <QFile>
#include <QHash>
#include <algorithm>

#include "platform/Cp1254.h"
#include "platform/FormatSettings.h"
#include "project/OXException.h"

// ---------------------------------------------------------------------------
// Splitting
// ---------------------------------------------------------------------------

int32_t SplitOnChar(const QString& Text, TStringArray& Parts, QChar Sep)
{
  return SplitByChar(Text, Parts, QString(Sep));
}

// Outputs without a matching part keep the value they had, so callers should pass empty strings
// when a short text is possible. Parts after the third are ignored.
void SplitInThree(const QString& Text, QString& First, QString& Second, QString& Third, QChar Sep)
{
  TStringArray parts;
  const int32_t n = SplitOnChar(Text, parts, Sep);
  if (n >= 1)
    First = parts[0];
  if (n >= 2)
    Second = parts[1];
  if (n >= 3)
    Third = parts[2];
}

// ---------------------------------------------------------------------------
// Writer
// ---------------------------------------------------------------------------

namespace {

struct XmlWriterState {
  QString Buffer;
  // Names of the elements not yet closed, the innermost last.
  QStringList Open;
};

// One state for the whole program: all writer functions work on the same document, so two
// documents cannot be built in turns.
XmlWriterState& Writer()
{
  static XmlWriterState state;
  return state;
}

bool IsTrimmed(QChar c) { return c.unicode() <= 32; }

// The runtime's trim: blanks and control characters at both ends.
void TrimRange(const QChar* s, qsizetype& begin, qsizetype& end)
{
  // The range is half open. If it holds nothing but blanks, begin moves up to end and the second
  // loop does not run.
  while (begin < end && IsTrimmed(s[begin]))
    ++begin;
  while (end > begin && IsTrimmed(s[end - 1]))
    --end;
}

// Unlike QString::trimmed, this cuts every character up to code 32, other control characters
// included, and leaves a no-break space in place.
QString TrimCtl(const QString& Text)
{
  qsizetype b = 0, e = Text.size();
  TrimRange(Text.constData(), b, e);
  return Text.mid(b, e - b);
}

}  // namespace

// Gives out the live buffer, not a copy; a caller that wants to keep the text must copy it before
// the next XmlReset.
QString& XmlBuffer() { return Writer().Buffer; }

void XmlReset()
{
  Writer().Buffer.clear();
  // Names left over from an abandoned document would otherwise be written by later closing tags.
  Writer().Open.clear();
}

// Name and attributes are written as given, without sanitising or trimming.
void XmlOpenTag(const QString& Name, const QString& Attributes)
{
  QString& b = Writer().Buffer;
  b += u'<';
  b += Name;
  if (!Attributes.isEmpty()) {
    b += u' ';
    b += Attributes;
  }
  b += u'>';
  Writer().Open.append(Name);
}

void XmlCloseTag()
{
  // Debug builds stop on an unmatched close; in release builds the check below turns the call into
  // a no-op.
  Q_ASSERT_X(!Writer().Open.isEmpty(), "XmlCloseTag", "no element is open");
  if (Writer().Open.isEmpty())
    return;
  QString& b = Writer().Buffer;
  b += QStringLiteral("</");
  b += Writer().Open.takeLast();
  b += u'>';
}

void XmlTextElement(const QString& Name, const QString& Text, bool Sanitize)
{
  QString t = Text;
  if (Sanitize)
    XmlSanitize(t);
  const QString n = TrimCtl(Name);
  QString& b = Writer().Buffer;
  // Trimming comes after sanitising, so blanks uncovered by a dropped quote go too. The element is
  // complete in itself and does not touch the stack of open names.
  b += u'<' + n + u'>' + TrimCtl(t) + QStringLiteral("</") + n + u'>';
}

void XmlIntElement(const QString& Name, int64_t Value)
{
  XmlTextElement(Name, QString::number(Value), false);
}

void XmlFloatElement(const QString& Name, double Value)
{
  // The company's systems read a decimal comma whatever the user has set.
  FormatSettings& fs = FormatSettings::Global();
  // The separator is a program-wide setting, so it is changed just for this one conversion and
  // then put back; 39.5 is written as "39,5".
  const QChar saved = fs.DecimalSeparator;
  fs.DecimalSeparator = u',';
  const QString text = FloatToStr(Value);
  fs.DecimalSeparator = saved;
  XmlTextElement(Name, text, false);
}

// The text must be balanced markup of its own, because the stack of open names does not learn
// about it.
void XmlAppendRaw(const QString& Text) { Writer().Buffer += Text; }

// Removes characters instead of escaping them: "Kat <1> & Café" becomes "Kat 1  Caf". ASCII other
// than the five markup characters stays, and above it just the Turkish letters listed here.
void XmlSanitize(QString& Text)
{
  static const QString keep = QStringLiteral("ÇĞÖÜİŞçğöüış");
  static const QString drop = QStringLiteral("\"&'<>");
  QString out;
  out.reserve(Text.size());
  for (const QChar c : Text) {
    if (drop.contains(c))
      continue;
    if (c.unicode() >= 128 && !keep.contains(c))
      continue;
    out += c;
  }
  Text = out;
}

// ---------------------------------------------------------------------------
// Element tree: parsing
// ---------------------------------------------------------------------------
//
// The matching closing tag of an element is the first "</name>" after it
// at which the closings outnumber the nested openings ("<name " or
// "<name>"). Searching the text for it element by element costs quadratic
// time on hostile replies (thousands of unclosed tags), so the parser first
// indexes every "<" and ">" and, per name, the openings and closings with
// their running depth; each match is then two table look-ups.

namespace {

// Parallel arrays with one index per opening or closing of the same name. Pos is ascending because
// tags are added in text order, and the binary search in FindClosing relies on that.
struct TagEvents {
  std::vector<int32_t> Pos;   // position of the "<"
  std::vector<int32_t> End;   // position after the pattern
  std::vector<int32_t> Sum;   // running depth including this event
  std::vector<int32_t> Next;  // first later event with a lower running depth; -1 none
};

}  // namespace

// Working data of a single parse, shared by all levels of the recursion. All positions refer to
// Text, the input after its line breaks were removed.
struct TXmlInfo::ParseContext {
  QString Text;
  std::vector<int32_t> Lt;  // positions of "<"
  std::vector<int32_t> Gt;  // positions of ">"
  QHash<QString, TagEvents> Events;
  // Counts the nodes of the whole tree, not of one level.
  int Nodes = 0;

  void Build()
  {
    const QChar* s = Text.constData();
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
      if (s[i] == u'<')
        Lt.push_back(static_cast<int32_t>(i));
      else if (s[i] == u'>')
        Gt.push_back(static_cast<int32_t>(i));
    }
    // Needs the complete Gt list, since a closing tag looks ahead for its ">".
    for (const int32_t p : Lt) {
      if (p + 1 < n && s[p + 1] == u'/') {
        // "</name>": the name runs to the first ">".
        const qsizetype gt = NextOf(Gt, p + 2, n);
        if (gt < 0)
          continue;
        // For "</ab>" at position 10 the ">" is at 14, so the name has 14 - 10 - 2 = 2 characters
        // and the event ends at 15.
        Add(Text.mid(p + 2, gt - p - 2), p, static_cast<int32_t>(gt + 1), -1);
      } else {
        // "<name " or "<name>": the name runs to the first blank or ">".
        qsizetype q = p + 1;
        while (q < n && s[q] != u' ' && s[q] != u'>')
          ++q;
        if (q >= n)
          continue;
        // The name stops at a blank or ">" but not at a slash, so "<b/>" is indexed as "b/" and
        // leaves the depth of "b" alone.
        Add(Text.mid(p + 1, q - p - 1), p, static_cast<int32_t>(q + 1), +1);
      }
    }
    // The stack holds events still waiting for a lower depth. For depths 1, 2, 1, 0 the third
    // event answers the second, and the fourth answers the first and third, giving Next = 3, 2, 3,
    // -1. Each event is pushed once and popped at most once, so the pass is linear.
    for (TagEvents& e : Events) {
      e.Next.assign(e.Sum.size(), -1);
      std::vector<int32_t> stack;
      for (size_t i = 0; i < e.Sum.size(); ++i) {
        while (!stack.empty() && e.Sum[i] < e.Sum[static_cast<size_t>(stack.back())]) {
          e.Next[static_cast<size_t>(stack.back())] = static_cast<int32_t>(i);
          stack.pop_back();
        }
        stack.push_back(static_cast<int32_t>(i));
      }
    }
  }

  void Add(const QString& name, int32_t pos, int32_t end, int delta)
  {
    TagEvents& e = Events[name];
    e.Pos.push_back(pos);
    e.End.push_back(end);
    e.Sum.push_back((e.Sum.empty() ? 0 : e.Sum.back()) + delta);
  }

  /// First position in Sorted at or after From and before Limit; -1 when none.
  static qsizetype NextOf(const std::vector<int32_t>& sorted, qsizetype from, qsizetype limit)
  {
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), from);
    if (it == sorted.end() || *it >= limit)
      return -1;
    return *it;
  }

  /// The matching closing tag of Name searched from From: its "<" and the
  /// position after its ">", which must lie before Limit.
  bool FindClosing(const QString& name, qsizetype from, qsizetype limit, qsizetype& closeAt,
                   qsizetype& closeEnd) const
  {
    const auto found = Events.constFind(name);
    if (found == Events.constEnd())
      return false;
    const TagEvents& e = *found;
    const auto it = std::lower_bound(e.Pos.begin(), e.Pos.end(), from);
    if (it == e.Pos.end())
      return false;
    const size_t s = static_cast<size_t>(it - e.Pos.begin());
    // The depth just before the search start. Comparing with it instead of zero lets the search
    // begin inside elements of the same name and after stray closings.
    const int32_t base = s > 0 ? e.Sum[s - 1] : 0;
    int32_t j = static_cast<int32_t>(s);
    // In "<a><a></a></a>", searched from behind the first tag, base is 1 and the next event has
    // depth 2. One step through Next reaches depth 1, the inner closing, and a second reaches
    // depth 0, the closing wanted. If the first event is a closing, it is the answer itself.
    if (e.Sum[s] > base) {
      // An opening first: past the level it opens, then past ours.
      j = e.Next[s];
      if (j >= 0)
        j = e.Next[static_cast<size_t>(j)];
      if (j < 0)
        return false;
    }
    // A closing tag beyond the parent's content does not count: in "<b><a></b></a>" the inner tag
    // is treated as unclosed.
    if (e.End[static_cast<size_t>(j)] > limit)
      return false;
    closeAt = e.Pos[static_cast<size_t>(j)];
    closeEnd = e.End[static_cast<size_t>(j)];
    return true;
  }
};

TXmlInfo::TXmlInfo(const QString& Name) : fName(Name) {}

TXmlInfo::TXmlInfo(const QString& Name, const QString& Content) : fName(Name)
{
  // Checked before anything is copied or indexed.
  if (Content.size() > MaxInputLength)
    throw OXException(QStringLiteral("XML verisi çok büyük (en fazla %1 karakter okunur).")
                          .arg(MaxInputLength));
  ParseContext ctx;
  ctx.Text.reserve(Content.size());
  // Filtering has to come before Build, because the index stores positions in the filtered text.
  // Removed line breaks leave no blank behind.
  for (const QChar c : Content)
    if (c != u'\r' && c != u'\n' && c.unicode() != 15)
      ctx.Text += c;
  ctx.Build();
  ParseContent(ctx, 0, ctx.Text.size(), 0);
}

// A file that cannot be opened gives a node without content, not an exception; a file over the
// limit throws.
std::unique_ptr<TXmlInfo> TXmlInfo::CreateFromFile(const QString& Name, const QString& FileName)
{
  QFile f(FileName);
  QByteArray bytes;
  if (f.open(QIODevice::ReadOnly)) {
    if (f.size() > MaxInputLength)
      throw OXException(QStringLiteral("XML dosyası çok büyük: %1").arg(FileName));
    // Reading one byte past the limit lets the constructor's own length check refuse a file that
    // grew after its size was tested.
    bytes = f.read(MaxInputLength + 1);
  }
  return std::make_unique<TXmlInfo>(Name, Cp1254ToQString(bytes));
}

TXmlInfo::~TXmlInfo() = default;

void TXmlInfo::ParseContent(ParseContext& Ctx, qsizetype Begin, qsizetype End, int Depth)
{
  // Bounds the recursion, and with it the use of the call stack; the root content has depth 0.
  if (Depth > MaxDepth)
    throw OXException(
        QStringLiteral("XML verisi çok derin iç içe (en fazla %1 düzey okunur).").arg(MaxDepth));
  const QString& t = Ctx.Text;
  const QChar* s = t.constData();
  TrimRange(s, Begin, End);
  {
    const qsizetype lt = ParseContext::NextOf(Ctx.Lt, Begin, End);
    const qsizetype gt = ParseContext::NextOf(Ctx.Gt, Begin, End);
    // Without a "<" followed by a ">" the whole range is plain text. That also holds when a ">"
    // comes first, as in "5 > 3".
    if (lt < 0 || gt < 0 || lt > gt) {
      fText = t.mid(Begin, End - Begin);
      return;
    }
  }
  qsizetype pos = Begin;
  for (;;) {
    while (pos < End && IsTrimmed(s[pos]))
      ++pos;
    const qsizetype lt = ParseContext::NextOf(Ctx.Lt, pos, End);
    if (lt < 0)
      break;
    const qsizetype gt = ParseContext::NextOf(Ctx.Gt, lt + 1, End);
    if (gt < 0)
      break;
    // Text between child elements replaces what was stored before: "a<b/>c<d/>" leaves "c" as the
    // text of the parent.
    if (lt > pos)
      fText = t.mid(pos, lt - pos);
    const QString tag = t.mid(lt + 1, gt - lt - 1);
    const qsizetype blank = tag.indexOf(u' ');
    QString name = blank < 0 ? tag : tag.left(blank);
    name.remove(u'/');
    // The attributes are what remains of the tag without its name and final slash: from Plan
    // ID="1"/ this leaves ID="1".
    QString attrs = tag;
    const qsizetype at = name.isEmpty() ? -1 : attrs.indexOf(name);
    if (at >= 0)
      attrs.remove(at, name.size());
    attrs = TrimCtl(attrs);
    if (attrs.endsWith(u'/'))
      attrs.chop(1);
    attrs = TrimCtl(attrs);

    // A self-closed tag has no content, so no closing tag is looked up.
    if (tag.endsWith(u'/')) {
      if (++Ctx.Nodes > MaxNodes)
        throw OXException(QStringLiteral("XML verisinde çok fazla öğe var."));
      auto child = std::unique_ptr<TXmlInfo>(new TXmlInfo(name));
      child->ParseAttributes(attrs);
      AddChildNode(std::move(child));
      pos = gt + 1;
      continue;
    }
    qsizetype closeAt = 0, closeEnd = 0;
    if (!Ctx.FindClosing(name, gt + 1, End, closeAt, closeEnd)) {
      // An unclosed tag (an XML declaration among them) is dropped; what
      // follows it is read as its siblings.
      pos = gt + 1;
      continue;
    }
    // Counted before the node is created, so the limit also stops a flood of small elements that
    // stays within the depth limit.
    if (++Ctx.Nodes > MaxNodes)
      throw OXException(QStringLiteral("XML verisinde çok fazla öğe var."));
    auto child = std::unique_ptr<TXmlInfo>(new TXmlInfo(name));
    // The child reads just the range between its own tags, with closeAt as its limit; the parent
    // then goes on behind the closing tag.
    child->ParseContent(Ctx, gt + 1, closeAt, Depth + 1);
    child->ParseAttributes(attrs);
    AddChildNode(std::move(child));
    pos = closeEnd;
  }
}

// Replaces all attributes of the node. From ID="5" Ad='x' n=3 it takes the pairs ID and 5, Ad and
// x, n and 3; names and values share one index in the two lists.
void TXmlInfo::ParseAttributes(const QString& Text)
{
  fAttrNames.clear();
  fAttrValues.clear();
  const qsizetype n = Text.size();
  // Searches only move forward, so each remembers its last answer: long
  // attribute texts stay linear.
  qsizetype quoteFrom = -1, quoteAt = -1, blankFrom = -1, blankAt = -1;
  auto nextQuote = [&](qsizetype from) {
    // The remembered position stays valid while the new start lies between the old start and the
    // hit. A result of -1 also holds for every later start.
    if (quoteFrom < 0 || from < quoteFrom || (quoteAt >= 0 && from > quoteAt)) {
      quoteFrom = from;
      quoteAt = Text.indexOf(u'"', from);
    }
    return quoteAt;
  };
  auto nextBlank = [&](qsizetype from) {
    if (blankFrom < 0 || from < blankFrom || (blankAt >= 0 && from > blankAt)) {
      blankFrom = from;
      blankAt = Text.indexOf(u' ', from);
    }
    return blankAt;
  };
  qsizetype start = 0;
  // Starting at 1 keeps a leading "=" from making a pair without a name.
  qsizetype searchFrom = 1;
  while (searchFrom < n) {
    const qsizetype eq = Text.indexOf(u'=', searchFrom);
    if (eq < 0)
      break;
    const QString name = TrimCtl(Text.mid(start, std::max<qsizetype>(0, eq - start)));
    const qsizetype q = nextQuote(eq);
    const qsizetype b = nextBlank(eq);
    QString value;
    bool last = false;
    // The value is quoted if the next quote comes before the next blank. In a=5 b="y" the blank
    // comes first, so the first value is 5 and the quote is left for b.
    if (q >= 0 && (b < 0 || q < b)) {
      const qsizetype close = Text.indexOf(u'"', q + 1);
      // Without a closing quote the rest of the text becomes the value and the loop ends.
      if (close < 0) {
        value = Text.mid(q + 1);
        last = true;
      } else {
        value = Text.mid(q + 1, close - q - 1);
        start = close + 1;
      }
    } else if (b >= 0) {
      value = Text.mid(eq + 1, b - eq - 1);
      start = b + 1;
    } else {
      value = Text.mid(eq + 1);
      last = true;
    }
    value = TrimCtl(value);
    if (value.size() >= 2 && value.startsWith(u'\'') && value.endsWith(u'\''))
      value = value.mid(1, value.size() - 2);
    fAttrNames.append(name);
    fAttrValues.append(value);
    if (last)
      break;
    // A "=" inside a quoted value belongs to the value, not to a next pair.
    searchFrom = std::max(eq + 1, start);
  }
}

// ---------------------------------------------------------------------------
// Element tree: access and editing
// ---------------------------------------------------------------------------

void TXmlInfo::AddChildNode(std::unique_ptr<TXmlInfo> Node, int Index)
{
  if (!Node)
    return;
  Node->fParent = this;
  // A negative index, or one at or past the end, appends.
  if (Index < 0 || Index >= ChildCount())
    fChildren.push_back(std::move(Node));
  else
    fChildren.insert(fChildren.begin() + Index, std::move(Node));
}

// The returned pointer is borrowed: the parent owns the node, and the pointer stays valid until
// that node is removed or destroyed. Text is stored as given, neither parsed nor sanitised.
TXmlInfo* TXmlInfo::AddChild(const QString& Name, const QString& Text, const QString& Attributes)
{
  auto child = std::unique_ptr<TXmlInfo>(new TXmlInfo(Name));
  child->fText = Text;
  child->ParseAttributes(Attributes);
  TXmlInfo* raw = child.get();
  AddChildNode(std::move(child));
  return raw;
}

TXmlInfo* TXmlInfo::AddIntChild(const QString& Name, int32_t Value, const QString& Attributes)
{
  return AddChild(Name, QString::number(Value), Attributes);
}

void TXmlInfo::ClearChildren() { fChildren.clear(); }

int TXmlInfo::CountChildren(const QString& Name) const
{
  int n = 0;
  for (const auto& c : fChildren)
    if (c->fName.compare(Name, Qt::CaseInsensitive) == 0)
      ++n;
  return n;
}

TXmlInfo* TXmlInfo::ChildByName(const QString& Name, int K) const
{
  QString name = Name;
  const qsizetype open = name.indexOf(u'[');
  const qsizetype close = name.indexOf(u']');
  // A bracketed number in the name overrides K, so "Birim[2]" asks for the second one. An
  // unreadable number counts as 1, and zero or less leaves K as passed.
  if (open >= 0 && close >= 0) {
    bool ok = false;
    int k = name.mid(open + 1, close - open - 1).trimmed().toInt(&ok);
    if (!ok)
      k = 1;
    name.truncate(open);
    if (k > 0)
      K = k;
  }
  TXmlInfo* result = nullptr;
  int count = 0;
  for (const auto& c : fChildren) {
    if (c->fName.compare(name, Qt::CaseInsensitive) != 0)
      continue;
    // Remembers the latest match, so with fewer than K matches the last one is returned; nullptr
    // means that no child has the name.
    result = c.get();
    if (++count == K)
      break;
  }
  return result;
}

// Walks down from the children of this node, one name per dot; a part may carry an index, as in
// "Birim[2].Cihazlar". A missing step or an empty path gives nullptr.
TXmlInfo* TXmlInfo::NodeByPath(const QString& Path) const
{
  if (Path.isEmpty())
    return nullptr;
  const TXmlInfo* node = this;
  for (const QString& part : Path.split(u'.')) {
    node = node->ChildByName(part, 1);
    if (!node)
      return nullptr;
  }
  return const_cast<TXmlInfo*>(node);
}

QString TXmlInfo::NodeText() const
{
  // Works on a copy and decodes just these two entities; others, such as "&amp;", stay as they
  // are.
  QString t = fText;
  t.replace(QStringLiteral("&lt;"), QStringLiteral("<"), Qt::CaseInsensitive);
  t.replace(QStringLiteral("&gt;"), QStringLiteral(">"), Qt::CaseInsensitive);
  return t;
}

QString TXmlInfo::ChildText(const QString& Name, int K) const
{
  const TXmlInfo* n = ChildByName(Name, K);
  // A missing child and an empty one both give an empty string; use ChildByName where the
  // difference matters.
  return n ? n->NodeText() : QString();
}

QString TXmlInfo::PathText(const QString& Path) const
{
  const TXmlInfo* n = NodeByPath(Path);
  return n ? n->NodeText() : QString();
}

QString TXmlInfo::AttributesText() const
{
  QString out;
  for (qsizetype i = 0; i < fAttrNames.size(); ++i) {
    if (i > 0)
      out += u' ';
    out += fAttrNames.at(i) + QStringLiteral("=\"") + fAttrValues.value(i) + u'"';
  }
  return out;
}

// Finds the node by address, first among the direct children and then deeper, and hands its
// ownership to the caller with the parent link cleared.
std::unique_ptr<TXmlInfo> TXmlInfo::RemoveDescendant(const TXmlInfo* Node)
{
  if (!Node)
    return nullptr;
  for (auto it = fChildren.begin(); it != fChildren.end(); ++it) {
    if (it->get() == Node) {
      std::unique_ptr<TXmlInfo> out = std::move(*it);
      fChildren.erase(it);
      out->fParent = nullptr;
      return out;
    }
  }
  for (const auto& c : fChildren)
    if (auto out = c->RemoveDescendant(Node))
      return out;
  return nullptr;
}

// Turns this node into the one found at Path, taking over its name, text, attributes and children;
// everything else below this node is destroyed. When nothing is found the node stays unchanged.
bool TXmlInfo::AdoptPath(const QString& Path)
{
  TXmlInfo* found = NodeByPath(Path);
  if (!found || found == this)
    return false;
  // Detach the found node before the old children (its ancestors) go.
  std::unique_ptr<TXmlInfo> taken = RemoveDescendant(found);
  if (!taken)
    return false;
  ClearChildren();
  fName = taken->fName;
  fText = taken->fText;
  fAttrNames = taken->fAttrNames;
  fAttrValues = taken->fAttrValues;
  // Going through AddChildNode points each child's parent link at this node instead of the one
  // about to be destroyed.
  for (auto& c : taken->fChildren)
    AddChildNode(std::move(c));
  taken->fChildren.clear();
  return true;
}

QString TXmlInfo::Serialize() const
{
  QString out;
  SerializeTo(out);
  return out;
}

void TXmlInfo::SerializeTo(QString& Out) const
{
  // A node named "Root" is a mere wrapper: its tags, attributes and own text are left out and just
  // its children are written.
  const bool root = fName == QLatin1String("Root");
  if (!root) {
    Out += u'<' + fName;
    if (!fAttrNames.isEmpty())
      Out += u' ' + AttributesText();
    // The text goes out unescaped and ahead of all children, so a caller must sanitise typed text
    // before storing it.
    Out += u'>' + fText;
  }
  for (const auto& c : fChildren)
    c->SerializeTo(Out);
  if (!root)
    Out += QStringLiteral("</") + fName + u'>';
}
