/*
 * Implements a note figure whose text is wrapped and aligned inside a rectangle that is itself
 * never painted. The box tool's trace gives two opposite corners, the constructor builds the
 * rectangle from them and SetDefaults fills in text, font and height. The prompt, the property ids
 * and the context menu then change those fields and raise Modified, and Draw hands them to the
 * engine each time it runs. SaveToStream and SetTag are two halves of one record layout, so a tag
 * changed in one has to change in the other.
 */
#include "cad/figures/TTextPanel.h"

#include <QAction>
#include <QMenu>
#include <cstring>

#include "cad/control/PaintedOutlines.h"
#include "cad/control/TVRDrawing.h"
#include "cad/figures/TText.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRPrompts.h"
#include "cad/foundation/VRRecords.h"

namespace {
// Shared by the prompt and by the message that refuses a text, so both appear under the same
// title.
const QString kEditCaption = QStringLiteral("Açıklama Ekle");

/// Captions of the alignment items, in alignment order.
const char* const kAlignmentCaptions[9] = {"Üst Sol", "Üst Orta", "Üst Sağ", "Orta Sol", "Merkez",
                                           "Orta Sağ", "Alt Sol", "Alt Orta", "Alt Sağ"};
/// Heights of the three size items.
constexpr double kSizeItems[3] = {8.0, 4.0, 2.0};
// Runs parallel to kSizeItems: the same index picks the caption when the menu is built and the
// height when the item is run.
const char* const kSizeCaptions[3] = {"Büyük Yazı", "Ortaboy Yazı", "Küçük Yazı"};
// Tags taken per menu: 0 for the submenu's own entry, 1 to 9 for the alignments, 10 to 12 for the
// sizes.
constexpr int32_t kMenuTags = 13;

// Can only add a style, never remove one; that is why LoadTags clears the style before a record is
// read.
void SetStyleBit(TFont& Font, uint8_t Bit)
{
  Font.Style = static_cast<TFontStyles>(Font.Style | Bit);
}
} // namespace

// ---------------------------------------------------------------------------
// Class and construction
// ---------------------------------------------------------------------------

const TFigureClass& TTextPanel::StaticClass()
{
  // Built at the first call, not at program start, so the rectangle's class object, which the
  // TClass constructor asks for, is ready whatever order the files are initialised in.
  static const TClass cls;
  return cls;
}

// Only the trace's opposite corners 1 and 3 are used. A missing trace gives no figure, while a
// missing drawing is passed on and dealt with by SetDefaults.
std::unique_ptr<TFigure> TTextPanel::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer,
                                                             TFigure* Trace) const
{
  if (!Trace)
    return nullptr;
  return std::make_unique<TTextPanel>(Trace->GetPoint(1), Drawing, 1, Layer, Trace->GetPoint(3));
}

// Does not run SetDefaults: until a record's items arrive, the fields hold their initial values
// from the class declaration.
TTextPanel::TTextPanel(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TRectangle(Class, ALayer, AMode, ADrawing)
{
}

TTextPanel::TTextPanel(const TDoublePoint& C1, TVRDrawing* ADrawing, uint8_t, TLayer* ALayer, const TDoublePoint& C3)
    : TRectangle(StaticClass(), 1, C1.X, C1.Y, C3.X, C3.Y, psClear, clBlack, bsClear, clWhite, ALayer, 1, ADrawing)
{
  // The base constructor cannot reach this class's override, so the note's own defaults have to be
  // applied here, after the rectangle exists.
  TTextPanel::SetDefaults();
}

// Starts from a fresh font so that nothing of an earlier one remains. Without a drawing it stops
// early, and TextHeight, Alignment and CharSpacing keep the values they had.
void TTextPanel::SetDefaults()
{
  TRectangle::SetDefaults();
  Text = DefaultText;
  Font = TFont{};
  Font.Style = 0;
  if (!Drawing)
    return;
  Font.Name = Drawing->Font.Name;
  Font.Charset = Drawing->Font.Charset;
  Font.Style = Drawing->Font.Style;
  Font.Color = Drawing->Font.Color;
  TextHeight = Drawing->DefaultTextHeight;
  Alignment = 4;
  CharSpacing = 0;
}

void TTextPanel::GetTypeName(QString& TypeName) { TypeName = QStringLiteral("TTextPanel"); }

// ---------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------

void TTextPanel::ReplaceText(const QString& Search, const QString& Replacement)
{
  // Modified is raised only when something was replaced, so a search that finds nothing leaves the
  // note as it was.
  if (ReplaceFirstIgnoringCase(Text, Search, Replacement))
    Modified = 1;
}

bool TTextPanel::EditDialog()
{
  // The prompt works on a copy: cancelling, or typing a text that is refused, leaves Text and
  // Modified untouched.
  QString value = Text;
  if (!InputMemo(kEditCaption, QStringLiteral("Açıklamayı yazınız"), value))
    return false;
  // A character a record cannot hold is refused here, where it was typed.
  if (!AcceptTypedText(value, kEditCaption))
    return false;
  Text = value;
  Modified = 1;
  return true;
}

bool TTextPanel::SetPropertyValue(int32_t Id, const QString& AText, bool Flag, int32_t ByteValue, double Value)
{
  // The pen colour is a noted field: it is handed over as a value and written back.
  TColor pen = PenColor;
  // A colour change and an unknown id answer false here, so they do not raise Modified; the caller
  // is told true in either case.
  const bool changed = SetTextProperty(Id, AText, Flag, ByteValue, Value, Text, Font, TextHeight, pen);
  PenColor = pen;
  if (changed)
    Modified = 1;
  return true;
}

// ---------------------------------------------------------------------------
// Drawing, hit test, transforms
// ---------------------------------------------------------------------------

void TTextPanel::Draw(TVRDrawEngine& Engine, bool)
{
  // The box never shows, whatever a record asked for.
  BrushStyle = bsClear;
  PenStyle = psClear;
  // The region is kept from one paint to the next and made only when there is none. It is built
  // from all four corners, so it follows a turned box; after the corners change, the old region
  // must be dropped for a new one to be made here.
  if (!Region) {
    Region = Engine.CreateQuadRegion(GetPoint(1), GetPoint(2), GetPoint(3), GetPoint(4));
    painted_outlines::NoteRegionMade(*this);
  }
  // Alignment 5 gives row 1, column 2, which becomes vertical 0 and horizontal 2: middle right.
  // Alignment 6 gives row 2, column 0, which becomes vertical 2 and horizontal 1: bottom left.
  const int32_t row = Alignment / 3, column = Alignment % 3;
  // The engine counts its own way: vertical 0 middle, 2 bottom, else top;
  // horizontal 0 centred, 2 right, else left.
  const uint8_t vAlign = row == 1 ? 0 : row == 2 ? 2 : 1;
  const uint8_t hAlign = column == 1 ? 0 : column == 2 ? 2 : 1;
  // clLayerColor is a marker and not a colour to paint with, so it is resolved before the font is
  // selected.
  TColor color = Font.Color;
  if (color == clLayerColor)
    color = ResolvedPenColor();
  const TVRDrawEngine::TSavedTextFont saved =
      Engine.SelectTextFont(Font.Name, Font.Style, TextHeight, 0, CharSpacing, 0, Font.Charset, color);
  // Corners 1 and 3 are the opposite ones the engine's box runs between.
  Engine.DrawTextInBox(GetPoint(1), GetPoint(2), GetPoint(3), GetPoint(4), Text, vAlign, hAlign);
  // Has to follow every SelectTextFont above, or the next text drawn with this engine would start
  // from the note's font.
  Engine.RestoreTextFont(saved);
}

bool TTextPanel::HitTest(double X, double Y) { return PointInOwnRegion(X, Y); }

// Goes straight to the general figure's scaling. TextHeight and CharSpacing are not touched here,
// so the letters are not resized along with the box.
void TTextPanel::Scale(const TDoublePoint& Origin, double SX, double SY) { TFigure::Scale(Origin, SX, SY); }

// The constructor has already filled the copy from the drawing's defaults, so each field of the
// note must be copied over them; a field added to the class needs its line here too.
std::unique_ptr<TFigure> TTextPanel::Clone()
{
  auto copy = std::make_unique<TTextPanel>(GetPoint(1), Drawing, 1, Layer, GetPoint(3));
  // A turned note stays turned: all four corners and the turn are copied.
  CopyGeometryTo(*copy);
  copy->Text = Text;
  copy->Alignment = Alignment;
  copy->TextHeight = TextHeight;
  copy->CharSpacing = CharSpacing;
  copy->Font = Font;
  // The constructor left the copy's pen black, and it is PenColor that the record stores, so
  // without this line a saved copy would come back black.
  copy->PenColor = PenColor;
  return copy;
}

// ---------------------------------------------------------------------------
// Context menu
// ---------------------------------------------------------------------------

void TTextPanel::BuildContextMenu(QMenu* Menu, int32_t& Tag)
{
  // The base is noted and the tags are reserved even when there is no menu, so the tags handed out
  // after this figure are the same either way.
  MenuTagBase = Tag;
  Tag += kMenuTags;
  if (!Menu)
    return;
  QMenu* sub = Menu->addMenu(QStringLiteral("Yaslama"));
  // The submenu's own entry carries item 0, which RunContextMenuItem ignores.
  sub->menuAction()->setData(MenuTagBase);
  for (int32_t i = 0; i < 9; ++i) {
    QAction* a = sub->addAction(QString::fromUtf8(kAlignmentCaptions[i]));
    a->setData(MenuTagBase + 1 + i);
    a->setCheckable(true);
    a->setChecked(Alignment == i);
  }
  Menu->addSeparator()->setData(0);
  for (int32_t i = 0; i < 3; ++i)
    Menu->addAction(QString::fromUtf8(kSizeCaptions[i]))->setData(MenuTagBase + 10 + i);
}

// Relies on the MenuTagBase that BuildContextMenu stored. With a base of 100, tag 105 is item 5
// and sets alignment 4, and tag 111 is item 11 and sets height 4.0. A tag outside items 1 to 12
// returns before Modified is raised.
void TTextPanel::RunContextMenuItem(int32_t Tag)
{
  const int32_t item = Tag - MenuTagBase;
  if (item >= 1 && item <= 9)
    Alignment = static_cast<uint8_t>(item - 1);
  else if (item >= 10 && item <= 12)
    TextHeight = kSizeItems[item - 10];
  else
    return;
  Modified = 1;
}

// ---------------------------------------------------------------------------
// Record
// ---------------------------------------------------------------------------

void TTextPanel::SaveToStream(TStream& Stream)
{
  TRectangle::SaveToStream(Stream);
  // A string item ends at its NUL: a text is stored up to its first one.
  WriteTaggedString(180, Stream, Text.left(Text.indexOf(QChar(0))));
  // With no NUL in the name indexOf answers -1, and QString::left with a negative count gives the
  // whole string, so an ordinary name is written in full.
  WriteTaggedString(181, Stream, Font.Name.left(Font.Name.indexOf(QChar(0))));
  WriteTaggedInteger(21, Stream, PenColor);
  WriteTaggedDouble(221, Stream, TextHeight);
  WriteTaggedDouble(222, Stream, CharSpacing);
  if (Font.Style & fsBold)
    WriteTaggedByte(100, Stream, 1);
  if (Font.Style & fsItalic)
    WriteTaggedByte(101, Stream, 1);
  if (Font.Style & fsStrikeOut)
    WriteTaggedByte(102, Stream, 1);
  if (Font.Style & fsUnderline)
    WriteTaggedByte(103, Stream, 1);
  WriteTaggedByte(104, Stream, Alignment);
}

void TTextPanel::LoadTags(TStream& Stream)
{
  // Must come before the record is read: tags 100 to 103 only switch styles on, so an old bold
  // would survive a record that has no bold item.
  Font.Style = 0;
  TRectangle::LoadTags(Stream);
}

void TTextPanel::SetTag(uint8_t Tag, const void* Value, int32_t Size)
{
  // The rectangle sees each tag first; the cases below then add the note's own meaning, also for a
  // tag the base may have used.
  TRectangle::SetTag(Tag, Value, Size);
  if (!Value)
    return;
  // Value is an untyped pointer with no promise of alignment, so the bytes are copied out instead
  // of being read through a cast pointer.
  auto readInt = [Value] {
    int32_t v = 0;
    std::memcpy(&v, Value, sizeof v);
    return v;
  };
  auto readDouble = [Value] {
    double v = 0;
    std::memcpy(&v, Value, sizeof v);
    return v;
  };
  switch (Tag) {
  case 21:
    PenColor = readInt();
    // Draw takes its colour from the font, so the stored pen colour is put there as well.
    Font.Color = PenColor;
    break;
  case 100: SetStyleBit(Font, fsBold); break;
  case 101: SetStyleBit(Font, fsItalic); break;
  case 102: SetStyleBit(Font, fsStrikeOut); break;
  case 103: SetStyleBit(Font, fsUnderline); break;
  case 104: Alignment = *static_cast<const uint8_t*>(Value); break;
  case 180: Text = TagString(Value); break;
  case 181: Font.Name = TagString(Value); break;
  case 221: TextHeight = readDouble(); break;
  case 222: CharSpacing = readDouble(); break;
  default: break;
  }
}
