/*
 * Converts between RTF bytes and a QTextDocument. Reading has two stages: Parse walks the bytes
 * once and collects paragraphs of runs, then Build pours them into the document, so input refused
 * for its size or depth leaves the document as it was. During parsing the state in force is copied
 * at '{' and restored at '}', and its destination decides whether a character becomes text, part
 * of a font name, a colour separator or nothing. WriteRtf builds the body first, collecting fonts
 * and colours as they occur, then puts their tables in front of it.
 */
#include "platform/RichText.h"

#include <QColor>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QVariant>
#include <algorithm>
#include <map>
#include <vector>

#include "platform/Cp1254.h"

namespace {

// ---------------------------------------------------------------------------
// The reader's model: paragraphs of runs, built first and handed to the
// document only when the whole data was accepted.
// ---------------------------------------------------------------------------

enum TListKind : uint8_t { lkNone, lkBullet, lkDecimal, lkLower, lkUpper };

// The defaults are what \plain returns to, apart from the font, which becomes the one named by
// \deff. 24 half-points are 12 pt.
struct TCharState {
  int32_t Font = 0;
  int32_t HalfPoints = 24;
  bool Bold = false, Italic = false, Underline = false, Strike = false;
  int32_t Color = 0;
  /// 0 normal, 1 superscript, 2 subscript.
  uint8_t VAlign = 0;
  // Character compares with this to decide whether the next character extends the last run or
  // opens a new one, so a field added here splits runs as well.
  friend bool operator==(const TCharState&, const TCharState&) = default;
};

// Properties in force while a paragraph is read. They are copied into the paragraph when it ends,
// not when it starts, and stay in force for the following ones until \pard resets them.
struct TParaState {
  /// 0 left, 1 centre, 2 right, 3 justified.
  uint8_t Align = 0;
  TListKind List = lkNone;
  int32_t ListStart = 1;
};

// Where characters and control words of the current group go: into the text, nowhere, or into the
// font table, the colour table or the list description of \pn.
enum TDestination : uint8_t { dText, dSkip, dFontTable, dColorTable, dNumbering };

// Everything that a closing brace undoes. Values that must outlive their group, such as the font
// table, the code page and the default font, are members of the reader instead.
struct TGroupState {
  TCharState Char;
  TParaState Para;
  TDestination Dest = dText;
  int32_t Uc = 1;
};

struct TRun {
  QString Text;
  TCharState Char;
};

struct TParagraph {
  std::vector<TRun> Runs;
  TParaState Para;
};

struct TFontEntry {
  QString Name;
  // 1 selects no code page of its own, so CodePageOf falls back to that of the document.
  int32_t Charset = 1;
};

/// A character of code page 1252 or 1254 (the two differ in eight places).
QChar DecodeByte(uint8_t B, int32_t CodePage)
{
  // The letters in which 1252 departs are answered here, and other bytes share the 1254 table.
  // Byte 0xDD, for example, is U+00DD in 1252 but U+0130 in 1254.
  if (CodePage == 1252) {
    switch (B) {
    case 0xD0: case 0xDD: case 0xDE: case 0xF0: case 0xFD: case 0xFE: return QChar(B);
    case 0x8E: return QChar(0x017D);
    case 0x9E: return QChar(0x017E);
    default: break;
    }
  }
  return Cp1254ToUnicode(B);
}

// Single-use parser: call Parse once, and Build only if it returned true. It keeps a reference to
// the bytes, so they must outlive the reader.
class TRtfReader {
public:
  explicit TRtfReader(const QByteArray& Data) : fData(Data) {}

  // Fails only when groups nest deeper than MaxRtfDepth. Other malformed input is tolerated:
  // unknown words are ignored, and data that ends early yields the paragraphs read so far.
  bool Parse(QString& Error)
  {
    // There is a current paragraph from the start, so Character and \par can use back() without a
    // check.
    fParagraphs.emplace_back();
    std::vector<TGroupState> stack;
    TGroupState state;
    qsizetype i = 0;
    const qsizetype n = fData.size();
    int32_t skip = 0;  // fallback characters still to drop after \u
    bool closed = false;
    while (i < n) {
      const char c = fData[i];
      if (c == '{') {
        if (static_cast<int32_t>(stack.size()) >= MaxRtfDepth) {
          Error = QStringLiteral("Zengin metin %1 düzeyden derin iç içe gruplar içeriyor.").arg(MaxRtfDepth);
          return false;
        }
        // The inner group starts with a copy of the outer state. A pending \* or fallback count
        // does not reach across the brace.
        stack.push_back(state);
        fStarred = false;
        skip = 0;
        ++i;
        continue;
      }
      if (c == '}') {
        ++i;
        skip = 0;
        if (stack.empty())
          break;  // the document's own group is closed: the rest is not read
        if (stack.size() == 1) {
          // The document ends: its last paragraph has the properties in force now.
          fParagraphs.back().Para = state.Para;
          closed = true;
        }
        // The inner state is kept for a moment because two things survive the group: a font entry
        // that had no closing ';' and the list description of \pn.
        const TGroupState inner = state;
        state = stack.back();
        stack.pop_back();
        if (inner.Dest == dFontTable)
          CommitFont();
        // A \pn group describes the paragraph around it, so its list goes to the outer state:
        // after {\*\pn\pndec\pnstart3} the paragraph is decimal from 3. Inside a skipped or table
        // group the description is dropped.
        if (inner.Dest == dNumbering && state.Dest == dText) {
          state.Para.List = inner.Para.List;
          state.Para.ListStart = inner.Para.ListStart;
        }
        if (stack.empty())
          break;
        continue;
      }
      if (c == '\\') {
        ++i;
        if (i >= n)
          break;
        const char d = fData[i];
        if (IsLetter(d)) {
          const qsizetype start = i;
          while (i < n && IsLetter(fData[i]) && i - start < 32)
            ++i;
          const QByteArray word = fData.mid(start, i - start);
          bool hasParam = false;
          int64_t param = 0;
          bool negative = false;
          // A '-' is a sign only when a digit follows; otherwise it ends the word and is read as
          // text.
          if (i < n && fData[i] == '-' && i + 1 < n && IsDigit(fData[i + 1])) {
            negative = true;
            ++i;
          }
          int32_t digits = 0;
          while (i < n && IsDigit(fData[i])) {
            // Digits past the tenth are consumed but not added, so param cannot overflow 64 bits.
            // \fs99999999999 gives 9999999999, is cut to 2147483647 below, and \fs then limits
            // that to 3276.
            if (digits < 10)
              param = param * 10 + (fData[i] - '0');
            ++digits;
            ++i;
            hasParam = true;
          }
          if (negative)
            param = -param;
          // One space after a control word belongs to the word; a second one is text.
          if (i < n && fData[i] == ' ')
            ++i;
          const int32_t value = static_cast<int32_t>(std::clamp<int64_t>(param, INT32_MIN, INT32_MAX));
          // Handled before the fallback count and the destinations, because the raw bytes may
          // contain braces and backslashes that would upset the group structure. The clamp keeps a
          // negative or too large length within the data.
          if (word == "bin") {
            // Binary data of that many bytes, never looked at.
            i += std::clamp<int64_t>(param, 0, n - i);
            continue;
          }
          if (skip > 0 && word != "u") {
            --skip;
            continue;
          }
          ControlWord(word, hasParam, value, state, skip);
          continue;
        }
        ++i;
        if (d == '\'') {
          if (i + 2 > n)
            break;
          bool ok = false;
          // The two hex digits are one byte in the code page of the current font. A pair that is
          // not a number is dropped and does not use up a fallback character.
          const int v = QByteArray(fData.constData() + i, 2).toInt(&ok, 16);
          i += 2;
          if (!ok)
            continue;
          if (skip > 0) {
            --skip;
            continue;
          }
          Character(DecodeByte(static_cast<uint8_t>(v), CodePageOf(state)), state);
          continue;
        }
        if (skip > 0) {
          --skip;
          continue;
        }
        switch (d) {
        case '\\': case '{': case '}': Character(QChar(d), state); break;
        case '~': Character(QChar(0x00A0), state); break;
        case '_': Character(QChar(0x2011), state); break;
        case '*': fStarred = true; break;
        case '\r': case '\n': ControlWord("par", false, 0, state, skip); break;
        default: break;  // \- and unknown symbols
        }
        continue;
      }
      ++i;
      // Line breaks in the data only lay out the RTF source. They are neither text nor fallback
      // characters, so they are passed over before the count is looked at.
      if (c == '\r' || c == '\n' || c == 0)
        continue;
      if (skip > 0) {
        --skip;
        continue;
      }
      // The cast to uint8_t matters where char is signed: byte 0xFE would otherwise arrive as a
      // negative value.
      Character(DecodeByte(static_cast<uint8_t>(c), CodePageOf(state)), state);
    }
    if (!closed)
      fParagraphs.back().Para = state.Para;
    return true;
  }

  // Replaces the whole content. The language property is removed when the data named none, so a
  // value from an earlier read does not linger; setting an invalid QVariant removes a dynamic
  // property.
  void Build(QTextDocument& Document) const
  {
    Document.clear();
    if (fLanguage >= 0)
      Document.setProperty(RtfLanguageProperty, fLanguage);
    else
      Document.setProperty(RtfLanguageProperty, QVariant());
    QTextCursor cursor(&Document);
    QTextList* list = nullptr;
    TParaState listPara;
    for (size_t p = 0; p < fParagraphs.size(); ++p) {
      const TParagraph& para = fParagraphs[p];
      QTextBlockFormat bf;
      bf.setAlignment(para.Para.Align == 1   ? Qt::AlignHCenter
                      : para.Para.Align == 2 ? Qt::AlignRight
                      : para.Para.Align == 3 ? Qt::AlignJustify
                                             : Qt::AlignLeft);
      // A cleared document already has one block, which takes the first paragraph; inserting one
      // for it would leave an empty line on top. Later blocks get an empty character format so
      // they do not inherit that of the run before.
      if (p == 0)
        cursor.setBlockFormat(bf);
      else
        cursor.insertBlock(bf, QTextCharFormat());
      for (const TRun& run : para.Runs)
        cursor.insertText(run.Text, CharFormat(run.Char));
      if (para.Para.List == lkNone) {
        list = nullptr;
        continue;
      }
      // Consecutive paragraphs with the same kind and start number join one list, which is what
      // makes the numbering run on. A paragraph without a list in between ends it, and the next
      // list paragraph starts a new one.
      if (list && listPara.List == para.Para.List && listPara.ListStart == para.Para.ListStart) {
        list->add(cursor.block());
        continue;
      }
      QTextListFormat lf;
      lf.setStyle(para.Para.List == lkBullet    ? QTextListFormat::ListDisc
                  : para.Para.List == lkDecimal ? QTextListFormat::ListDecimal
                  : para.Para.List == lkLower   ? QTextListFormat::ListLowerAlpha
                                                : QTextListFormat::ListUpperAlpha);
      SetListStart(lf, para.Para.ListStart);
      lf.setIndent(1);
      list = cursor.createList(lf);
      listPara = para.Para;
    }
  }

private:
  static bool IsLetter(char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'); }
  static bool IsDigit(char C) { return C >= '0' && C <= '9'; }

  // The font's charset goes before the document's code page, so one document can mix both pages.
  // Called for each byte, since the font can change between two of them.
  int32_t CodePageOf(const TGroupState& State) const
  {
    const auto f = fFonts.find(State.Char.Font);
    if (f != fFonts.end()) {
      if (f->second.Charset == 162)
        return 1254;
      if (f->second.Charset == 0)
        return 1252;
    }
    return fCodePage;
  }

  QTextCharFormat CharFormat(const TCharState& C) const
  {
    QTextCharFormat f;
    const auto font = fFonts.find(C.Font);
    if (font != fFonts.end() && !font->second.Name.isEmpty())
      f.setFontFamilies({font->second.Name});
    // Half-points to points: 21 becomes 10.5. The limits correspond to 1 and 1638 pt.
    f.setFontPointSize(std::clamp(C.HalfPoints, 2, 3276) / 2.0);
    f.setFontWeight(C.Bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(C.Italic);
    f.setFontUnderline(C.Underline);
    f.setFontStrikeOut(C.Strike);
    // Index 0 means the default colour and sets nothing, as does an index beyond the table or an
    // entry without components.
    if (C.Color > 0 && C.Color < static_cast<int32_t>(fColors.size()) && fColors[C.Color].isValid())
      f.setForeground(fColors[C.Color]);
    if (C.VAlign == 1)
      f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (C.VAlign == 2)
      f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    return f;
  }

  void Character(QChar C, TGroupState& State)
  {
    // Control characters and the document's own markers are not text.
    const char16_t u = C.unicode();
    // Tab is kept although it lies below 0x20, and the line separator passes because \line comes
    // through here. A paragraph separator would make insertText start a block of its own, and
    // Build's paragraphs would no longer match the blocks one to one.
    if ((u < 0x20 && u != '\t') || u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFC || u == QChar::ParagraphSeparator)
      return;
    switch (State.Dest) {
    case dText: {
      std::vector<TRun>& runs = fParagraphs.back().Runs;
      if (runs.empty() || !(runs.back().Char == State.Char))
        runs.push_back(TRun{QString(), State.Char});
      runs.back().Text.append(C);
      break;
    }
    case dFontTable:
      if (C == QLatin1Char(';'))
        CommitFont();
      else if (fFontName.size() < 256)
        fFontName.append(C);
      break;
    case dColorTable:
      // Each ';' closes one entry. An entry without \red, \green or \blue is stored as an invalid
      // colour, so that later entries keep their index: "{\colortbl ;\red255;}" puts red at 1.
      if (C == QLatin1Char(';')) {
        if (fColors.size() < 4096)
          fColors.push_back(fColorSet ? QColor(fRed, fGreen, fBlue) : QColor());
        fRed = fGreen = fBlue = 0;
        fColorSet = false;
      }
      break;
    default: break;
    }
  }

  // Stores the pending entry, if an id was read, and resets the fields. Calling it again is
  // harmless, which matters because the ';', the next \f and the closing brace all call it: the id
  // is then -1 and nothing is stored.
  void CommitFont()
  {
    if (fFontId >= 0 && fFonts.size() < 4096)
      fFonts[fFontId] = TFontEntry{fFontName.trimmed(), fFontCharset};
    fFontId = -1;
    fFontName.clear();
    fFontCharset = 1;
  }

  void StartDestination(TGroupState& State, TDestination Dest)
  {
    State.Dest = Dest;
    fStarred = false;
  }

  // Acts on one control word according to the destination of S. The order counts: known
  // destinations, then unknown ones marked \*, then the words of the table being read, and last
  // those of the document itself.
  void ControlWord(const QByteArray& W, bool HasParam, int32_t V, TGroupState& S, int32_t& Skip)
  {
    // Switches such as \b are on without a number or with a nonzero one; \b0 turns them off.
    const bool on = !HasParam || V != 0;
    // Destinations first: an unknown one marked with \* is skipped whole.
    if (W == "fonttbl") return StartDestination(S, dFontTable);
    if (W == "colortbl") return StartDestination(S, dColorTable);
    if (W == "pn") {
      // Bullet from 1 is what holds if the group names no style. The words that follow in the
      // group overwrite it.
      S.Para.List = lkBullet;
      S.Para.ListStart = 1;
      return StartDestination(S, dNumbering);
    }
    // Groups whose content must not show up as text, with or without \*. The number text in pntext
    // is among them because the list itself produces the marker. Of a field, fldinst is dropped
    // while its result is read as normal text.
    static const char* const kSkipped[] = {
        "stylesheet", "info",   "pict",      "object",    "header",   "footer",    "headerl",    "headerr",
        "headerf",    "footerl", "footerr",  "footerf",   "footnote", "fldinst",   "pntext",     "pntxta",
        "pntxtb",     "listtext", "listtable", "listoverridetable", "themedata", "datastore", "xmlnstbl",
        "rsidtbl",    "generator", "shp",    "shpinst",   "nonshppict", "bkmkstart", "bkmkend", "latentstyles",
        "colorschememapping", "objdata", "result", "revtbl", "filetbl", "annotation", "atnid", "comment"};
    for (const char* s : kSkipped)
      if (W == s)
        return StartDestination(S, dSkip);
    if (fStarred && S.Dest != dSkip) {
      // An ignorable destination this reader does not know.
      return StartDestination(S, dSkip);
    }
    fStarred = false;
    if (S.Dest == dSkip)
      return;
    if (S.Dest == dFontTable) {
      if (W == "f") {
        // Finishes a previous entry that lacked its ';'. It also resets the charset, so \fcharset
        // has to come after \f.
        CommitFont();
        fFontId = V;
      } else if (W == "fcharset") {
        fFontCharset = V;
      }
      return;
    }
    if (S.Dest == dColorTable) {
      const int32_t c = std::clamp(V, 0, 255);
      if (W == "red") fRed = c, fColorSet = true;
      else if (W == "green") fGreen = c, fColorSet = true;
      else if (W == "blue") fBlue = c, fColorSet = true;
      return;
    }
    if (S.Dest == dNumbering) {
      if (W == "pnlvlblt") S.Para.List = lkBullet;
      else if (W == "pndec") S.Para.List = lkDecimal;
      else if (W == "pnlcltr") S.Para.List = lkLower;
      else if (W == "pnucltr") S.Para.List = lkUpper;
      else if (W == "pnlcrm") S.Para.List = lkLower;
      else if (W == "pnucrm") S.Para.List = lkUpper;
      else if (W == "pnstart") S.Para.ListStart = std::clamp(V, 0, 32767);
      return;
    }
    // Document.
    if (W == "ansicpg") fCodePage = V == 1252 ? 1252 : 1254;
    else if (W == "deff") fDefaultFont = V, S.Char.Font = V;
    else if (W == "deflang") fLanguage = std::clamp(V, 0, 0xFFFF);
    // Paragraphs.
    else if (W == "par") {
      // The paragraph takes the properties in force at its end. At the limit of 1000000 no further
      // paragraph is opened, and later text collects in the last one.
      fParagraphs.back().Para = S.Para;
      if (fParagraphs.size() < 1000000)
        fParagraphs.emplace_back();
    } else if (W == "pard") S.Para = TParaState{};
    else if (W == "ql") S.Para.Align = 0;
    else if (W == "qc") S.Para.Align = 1;
    else if (W == "qr") S.Para.Align = 2;
    else if (W == "qj") S.Para.Align = 3;
    // Characters.
    else if (W == "plain") {
      S.Char = TCharState{};
      S.Char.Font = fDefaultFont;
    } else if (W == "f") S.Char.Font = V;
    else if (W == "fs") S.Char.HalfPoints = HasParam ? std::clamp(V, 2, 3276) : 24;
    else if (W == "b") S.Char.Bold = on;
    else if (W == "i") S.Char.Italic = on;
    else if (W == "ul" || W == "uld" || W == "uldb" || W == "ulw" || W == "uldash" || W == "ulth") S.Char.Underline = on;
    else if (W == "ulnone") S.Char.Underline = false;
    else if (W == "strike") S.Char.Strike = on;
    else if (W == "cf") S.Char.Color = std::max(V, 0);
    else if (W == "super") S.Char.VAlign = 1;
    else if (W == "sub") S.Char.VAlign = 2;
    else if (W == "nosupersub") S.Char.VAlign = 0;
    else if (W == "uc") S.Uc = std::clamp(V, 0, 16);
    else if (W == "u") {
      // The number is a signed 16-bit value: U+FB01 is written as -1279, and the cast turns it
      // back into 64257. Code points above U+FFFF arrive as two such halves, appended one after
      // the other.
      Character(QChar(static_cast<char16_t>(static_cast<uint16_t>(V))), S);
      Skip = S.Uc;
    } else if (W == "line") Character(QChar(QChar::LineSeparator), S);
    else if (W == "tab") Character(QLatin1Char('\t'), S);
    else if (W == "emdash") Character(QChar(0x2014), S);
    else if (W == "endash") Character(QChar(0x2013), S);
    else if (W == "bullet") Character(QChar(0x2022), S);
    else if (W == "lquote") Character(QChar(0x2018), S);
    else if (W == "rquote") Character(QChar(0x2019), S);
    else if (W == "ldblquote") Character(QChar(0x201C), S);
    else if (W == "rdblquote") Character(QChar(0x201D), S);
  }

  const QByteArray& fData;
  std::vector<TParagraph> fParagraphs;
  std::map<int32_t, TFontEntry> fFonts;
  std::vector<QColor> fColors;
  int32_t fCodePage = 1254;
  int32_t fDefaultFont = 0;
  int32_t fLanguage = -1;
  bool fStarred = false;
  // Font table entry being read.
  int32_t fFontId = -1;
  int32_t fFontCharset = 1;
  QString fFontName;
  // Colour table entry being read.
  int32_t fRed = 0, fGreen = 0, fBlue = 0;
  bool fColorSet = false;
};

// ---------------------------------------------------------------------------
// Writer
// ---------------------------------------------------------------------------

void AppendText(QByteArray& Out, const QString& Text)
{
  for (const QChar ch : Text) {
    const char16_t u = ch.unicode();
    if (u == '\\' || u == '{' || u == '}') {
      Out.append('\\').append(char(u));
    } else if (u == '\t') {
      Out.append("\\tab ");
    } else if (u == QChar::LineSeparator || u == '\n') {
      Out.append("\\line ");
    } else if (u == 0x00A0) {
      Out.append("\\~");
    } else if (u >= 0x20 && u < 0x7F) {
      Out.append(char(u));
    } else if (u < 0x20) {
      // Other control characters have no place in the text.
    } else {
      uint8_t b = 0;
      if (Cp1254FromUnicode(ch, b) && b >= 0x80)
        Out.append("\\'").append(QByteArray::number(b, 16).rightJustified(2, '0'));
      else
        Out.append("\\u").append(QByteArray::number(static_cast<int16_t>(u))).append('?');
    }
  }
}

/// The list format's property holding the first number.
constexpr int kListStartProperty = QTextFormat::UserProperty + 1;

} // namespace

// 1 when the format carries no start number, as for a list not made by Build.
int32_t ListStart(const QTextListFormat& Format)
{
  return Format.hasProperty(kListStartProperty) ? Format.intProperty(kListStartProperty) : 1;
}

// Kept in a user property, which Qt itself does not interpret; code that numbers the items has to
// ask ListStart.
void SetListStart(QTextListFormat& Format, int32_t Start) { Format.setProperty(kListStartProperty, Start); }

// Returns false, with the message in Error if given, for data that is too large or nested too
// deeply, and then leaves the document untouched. Data that does not begin with "{\rtf", including
// empty data, is taken as plain 1254 text and succeeds.
bool ReadRtf(const QByteArray& Rtf, QTextDocument& Document, QString* Error)
{
  QString error;
  if (Rtf.size() > MaxRtfBytes) {
    error = QStringLiteral("Zengin metin çok büyük (%1 bayt, en çok %2).").arg(Rtf.size()).arg(MaxRtfBytes);
  } else if (!Rtf.startsWith("{\\rtf")) {
    Document.clear();
    Document.setProperty(RtfLanguageProperty, QVariant());
    Document.setPlainText(Cp1254ToQString(Rtf));
    return true;
  } else {
    TRtfReader reader(Rtf);
    if (reader.Parse(error)) {
      reader.Build(Document);
      return true;
    }
  }
  if (Error)
    *Error = error;
  return false;
}

// Each block resets its paragraph properties and each fragment is a group of its own, so nothing
// has to be switched off again afterwards. Roman lists are written as letters, and alpha of
// colours is lost.
QByteArray WriteRtf(const QTextDocument& Document)
{
  // Fonts and colours as the text uses them, in order of first use.
  QStringList fonts;
  std::vector<QColor> colors;
  auto fontIndex = [&](const QString& Name) {
    qsizetype at = fonts.indexOf(Name);
    if (at < 0) {
      fonts.append(Name);
      at = fonts.size() - 1;
    }
    return at;
  };
  // Answers the index counted from 1, because the table written below starts with an empty entry
  // for the default colour. Colours are compared by rgb(), so two that differ in alpha alone share
  // an entry.
  auto colorIndex = [&](const QColor& C) {
    for (size_t i = 0; i < colors.size(); ++i)
      if (colors[i].rgb() == C.rgb())
        return static_cast<qsizetype>(i + 1);
    colors.push_back(C);
    return static_cast<qsizetype>(colors.size());
  };
  const QString defaultFamily = Document.defaultFont().family();
  // Registered first so that it gets index 0, the font that \deff0 names.
  fontIndex(defaultFamily);

  // The body is written before the header because the font and colour tables are complete only
  // once each fragment has been seen.
  QByteArray body;
  for (QTextBlock block = Document.begin(); block.isValid(); block = block.next()) {
    // \par separates blocks and does not follow the last one: three blocks give two \par, which
    // the reader turns back into three paragraphs.
    if (block != Document.begin())
      body.append("\\par\n");
    body.append("\\pard");
    const Qt::Alignment a = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
      body.append("\\qc");
    else if (a & Qt::AlignRight)
      body.append("\\qr");
    else if (a & Qt::AlignJustify)
      body.append("\\qj");
    if (QTextList* list = block.textList()) {
      const QTextListFormat lf = list->format();
      switch (lf.style()) {
      case QTextListFormat::ListDecimal: body.append("{\\*\\pn\\pnlvlbody\\pndec"); break;
      case QTextListFormat::ListLowerAlpha:
      case QTextListFormat::ListLowerRoman: body.append("{\\*\\pn\\pnlvlbody\\pnlcltr"); break;
      case QTextListFormat::ListUpperAlpha:
      case QTextListFormat::ListUpperRoman: body.append("{\\*\\pn\\pnlvlbody\\pnucltr"); break;
      default: body.append("{\\*\\pn\\pnlvlblt"); break;
      }
      // Bullets have no start number. A decimal list from 5 becomes
      // {\*\pn\pnlvlbody\pndec\pnstart5}.
      if (lf.style() != QTextListFormat::ListDisc && lf.style() != QTextListFormat::ListCircle &&
          lf.style() != QTextListFormat::ListSquare)
        body.append("\\pnstart").append(QByteArray::number(ListStart(lf)));
      body.append('}');
    } else {
      body.append(' ');  // ends the control word; after a group it would be text
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      if (!frag.isValid())
        continue;
      const QTextCharFormat f = frag.charFormat();
      const QStringList families = f.fontFamilies().toStringList();
      const QString family = families.isEmpty() ? defaultFamily : families.first();
      body.append("{\\f").append(QByteArray::number(fontIndex(family)));
      const double pt = f.fontPointSize() > 0 ? f.fontPointSize() : Document.defaultFont().pointSizeF();
      // Points to half-points, within the range the reader accepts: 10.5 pt is written as \fs21.
      body.append("\\fs").append(QByteArray::number(std::clamp(qRound(pt * 2), 2, 3276)));
      if (f.fontWeight() >= QFont::Bold)
        body.append("\\b");
      if (f.fontItalic())
        body.append("\\i");
      if (f.fontUnderline())
        body.append("\\ul");
      if (f.fontStrikeOut())
        body.append("\\strike");
      if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        body.append("\\cf").append(QByteArray::number(colorIndex(f.foreground().color())));
      if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        body.append("\\super");
      else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        body.append("\\sub");
      // Ends the last control word. Without it, bold "ar" would be written as \bar and read as a
      // different word.
      body.append(' ');
      AppendText(body, frag.text());
      body.append('}');
    }
  }

  QByteArray out("{\\rtf1\\ansi\\ansicpg1254\\deff0");
  const QVariant lang = Document.property(RtfLanguageProperty);
  if (lang.isValid())
    out.append("\\deflang").append(QByteArray::number(lang.toInt()));
  out.append("{\\fonttbl");
  for (qsizetype i = 0; i < fonts.size(); ++i) {
    // The charset makes the reader decode the \'hh bytes of AppendText as 1254 whatever font the
    // run uses.
    out.append("{\\f").append(QByteArray::number(i)).append("\\fnil\\fcharset162 ");
    AppendText(out, fonts[i]);
    out.append(";}");
  }
  out.append("}\n");
  if (!colors.empty()) {
    out.append("{\\colortbl ;");
    for (const QColor& c : colors)
      out.append("\\red").append(QByteArray::number(c.red()))
          .append("\\green").append(QByteArray::number(c.green()))
          .append("\\blue").append(QByteArray::number(c.blue())).append(';');
    out.append("}\n");
  }
  out.append("\\viewkind4\\uc1");
  out.append(body);
  out.append("\n}\n");
  return out;
}
