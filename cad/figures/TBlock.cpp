/*
 * Gives a figure group its block data: a base name, a map scale and the zero corners it was
 * written with. Both ways of saving write the group part first and then the same closing items,
 * which SetTag takes back one by one on reading. The zero corners are written from the live values
 * but read into separate stored fields, so loading a block leaves its live corners alone.
 */
#include "cad/figures/TBlock.h"

#include <cstring>

#include "cad/control/TVRDrawing.h"
#include "cad/foundation/VRRecords.h"

const TFigureClass& TBlock::StaticClass()
{
  static const TClass cls;
  return cls;
}

std::unique_ptr<TFigure> TBlock::TClass::NewInstance(TLayer* Layer, uint8_t Mode, TVRDrawing* Drawing) const
{
  return std::unique_ptr<TFigure>(new TBlock(*this, Layer, Mode, Drawing));
}

TBlock::TBlock(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TFigureGrp(Class, ALayer, AMode, ADrawing)
{
}

TBlock::TBlock(TLayer* ALayer, TVRDrawing* ADrawing) : TFigureGrp(StaticClass(), ALayer, 1, ADrawing)
{
  TBlock::SetDefaults();
}

void TBlock::SetDefaults()
{
  TFigureGrp::SetDefaults();
  MapScale = Drawing ? static_cast<double>(Drawing->MapScale()) : 1.0;
}

void TBlock::GetTypeName(QString& Text) { Text = QStringLiteral("Block"); }

QString TBlock::MakeUniqueName()
{
  // The group's naming runs first and the name it gives is then replaced: BlockName "Door" with
  // Identity 12 becomes "Door12".
  TFigureGrp::MakeUniqueName();
  Name = BlockName + QString::number(Identity);
  return Name;
}

std::unique_ptr<TFigure> TBlock::Clone()
{
  auto copy = std::make_unique<TBlock>(Layer, Drawing);
  CloneMembersInto(*copy);
  copy->SetLabelText(LabelText());
  copy->StoredVertZero = StoredVertZero;
  copy->StoredHorzZero = StoredHorzZero;
  copy->BlockName = BlockName;
  copy->MapScale = MapScale;
  copy->UpdateOutline();
  return copy;
}

void TBlock::WriteBlockItems(TStream& Stream)
{
  WriteTaggedString(180, Stream, BlockName);
  WriteTaggedByte(95, Stream, static_cast<uint8_t>(VertZero & 0xFF));
  WriteTaggedByte(96, Stream, static_cast<uint8_t>(HorzZero & 0xFF));
  WriteTaggedDouble(220, Stream, MapScale);
}

void TBlock::SaveToStream(TStream& Stream)
{
  TFigureGrp::SaveToStream(Stream);
  WriteBlockItems(Stream);
}

void TBlock::SaveToStreamWithMembers(TStream& Stream, const std::vector<TFigure*>& Figures)
{
  WriteGroupRecord(Stream, Figures);
  WriteBlockItems(Stream);
}

void TBlock::SetTag(uint8_t Tag, const void* Value, int32_t Size)
{
  // Claims the whole string range ahead of the switch, so no tag from 180 to 219 reaches the
  // group's SetTag.
  if (Tag >= 180 && Tag <= 219) {
    // The name; the other strings of older blocks carry nothing kept.
    if (Tag == 180)
      BlockName = TagString(Value);
    return;
  }
  switch (Tag) {
  case 95: StoredVertZero = Value ? *static_cast<const uint8_t*>(Value) : 0; break;
  case 96: StoredHorzZero = Value ? *static_cast<const uint8_t*>(Value) : 0; break;
  case 220:
    if (Value)
      std::memcpy(&MapScale, Value, sizeof(double));
    break;
  case 25:
    if (Value) {
      int32_t v = 0;
      std::memcpy(&v, Value, sizeof v);
      // Items 25 and 220 set the same field, so the later one in a record decides.
      MapScale = v;
    }
    break;
  default: TFigureGrp::SetTag(Tag, Value, Size); break;
  }
}
