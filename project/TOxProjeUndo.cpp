// The project's own undo history (snapshots of the active plan, the network
// and the plan figures, and move records) and the modified test.

#include <QByteArray>
#include <algorithm>
#include <cstring>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigure.h"
#include "cad/foundation/VRRecords.h"
#include "cad/foundation/VRStrings.h"
#include "platform/Stream.h"
#include "project/INetwork.h"
#include "project/IPlan.h"
#include "project/OxProjectFile.h"
#include "project/TOxProje.h"

namespace {
constexpr uint8_t EntrySnapshot = 0;
constexpr uint8_t EntryMove = 1;

void WriteRecord(TStream& S, TFigure* F)
{
  WriteWithLength(S, [F](TStream& R) {
    if (F)
      F->SaveToStream(R);
  });
}

/// The record of a snapshot when it begins with the class name Prefix (case
/// ignored); nullptr for an empty, cut or foreign record or one that fails to read.
std::unique_ptr<TFigure> ReadRecord(TSectionReader& R, const char* Prefix, TVRDrawing* Drawing)
{
  int32_t len = 0;
  if (!R.Int(len) || len <= 0 || len > R.Stream().Remaining())
    return nullptr;
  QByteArray bytes(len, Qt::Uninitialized);
  R.Stream().ReadBuffer(bytes.data(), len);
  const QByteArray prefix(Prefix);
  if (bytes.left(prefix.size()).toLower() != prefix)
    return nullptr;
  try {
    TMemoryStream record(bytes);
    return TFigure::CreateFromStream(record, nullptr, Drawing, 1);
  } catch (const std::exception&) {
    return nullptr;
  }
}
}  // namespace

void TOxProje::Push(bool Limited, TMemoryStream* Record)
{
  // A limited push into a full list frees the oldest entry: its buffer takes
  // the new entry, whose bytes then land on memory already in use instead of
  // fresh pages.
  std::unique_ptr<TMemoryStream> entry;
  if (Limited && !UndoList.empty() && static_cast<int32_t>(UndoList.size()) >= UndoLimit &&
      !(UndoPos > 0 && UndoState == 2)) {
    entry = std::move(UndoList.back());
    UndoList.pop_back();
    entry->SetSize(0);
    entry->SetPosition(0);
  } else {
    entry = std::make_unique<TMemoryStream>();
  }
  if (Record) {
    entry->WriteByte(EntryMove);
    entry->WriteBuffer(Record->Bytes().constData(), Record->Size());
  } else {
    // Room for a snapshot the size of the newest one and some more, so that
    // writing the records does not grow the stream record by record.
    const int64_t room = UndoList.empty() ? 0 : UndoList.front()->Size();
    entry->SetSize(room + room / 4 + 4096);
    entry->WriteByte(EntrySnapshot);
    WriteSnapshot(*entry);
    entry->SetSize(entry->Position());
  }
  // The entries undone before this push cannot be redone any more.
  if (UndoPos > 0 && UndoState == 2)
    UndoList.erase(UndoList.begin(), UndoList.begin() + std::min<size_t>(UndoPos, UndoList.size()));
  UndoList.insert(UndoList.begin(), std::move(entry));
  UndoPos = 0;
  while (Limited && static_cast<int32_t>(UndoList.size()) > UndoLimit)
    UndoList.pop_back();
  UndoState = 1;
}

void TOxProje::PushSnapshot() { Push(true, nullptr); }

void TOxProje::PushMoveRecord(TMemoryStream& Record) { Push(true, &Record); }

void TOxProje::ClearUndo()
{
  UndoList.clear();
  UndoPos = 0;
  UndoState = 0;
}

void TOxProje::WriteSnapshot(TStream& S)
{
  WriteRecord(S, ActiveNet ? ActiveNet->PlanFigure() : nullptr);
  WriteRecord(S, PipeFigure());
  S.WriteInt32(static_cast<int32_t>(PlanFigures.size()));
  for (auto& f : PlanFigures)
    WriteRecord(S, f.get());
}

bool TOxProje::RestoreSnapshot(TStream& S)
{
  TSectionReader r(S);
  std::unique_ptr<TFigure> planFigure = ReadRecord(r, "tnet", Cad);
  IPlan* plan = dynamic_cast<IPlan*>(planFigure.get());
  if (!plan)
    return false;
  std::unique_ptr<TFigure> networkFigure = ReadRecord(r, "tpipe", Cad);
  if (!dynamic_cast<INetwork*>(networkFigure.get()))
    return false;
  int32_t count = 0;
  std::vector<std::unique_ptr<TFigure>> figures;
  if (r.Int(count) && count >= 0 && count <= S.Remaining() / 4)
    for (int32_t i = 0; i < count; ++i) {
      int32_t len = 0;
      if (!r.Int(len) || len < 0 || len > S.Remaining()) {
        figures.clear();
        break;
      }
      QByteArray bytes(len, Qt::Uninitialized);
      S.ReadBuffer(bytes.data(), len);
      try {
        TMemoryStream record(bytes);
        if (auto f = TFigure::CreateFromStream(record, nullptr, Cad, 1))
          figures.push_back(std::move(f));
      } catch (const std::exception&) {
        figures.clear();
        break;
      }
    }
  TKatInfo* kat = KatOfNet(ActiveNet);
  if (!ActiveNet || !kat)
    return false;
  // Nothing of the project has changed up to here: a snapshot that fails to
  // restore leaves it as it was.
  ClearPlanFigures();
  plan->SetElevations(ActiveNet->TopElevation(), ActiveNet->BottomElevation());
  plan->SetOnChange([this] { Changed(); });
  plan->SetPageHeight(PageHeight);
  const bool planListed = Cad && Cad->IsListedOnly(kat->PlanFigure());
  const bool pipeListed = Cad && PipeFigure() && Cad->IsListedOnly(PipeFigure());
  FreeKatPlan(kat);
  kat->SetPlanFigure(std::move(planFigure));
  ActiveNet = plan;
  AdoptPipe(std::move(networkFigure));
  if (planListed)
    Cad->ListFigure(kat->PlanFigure());
  if (pipeListed)
    Cad->ListFigure(PipeFigure());
  for (auto& f : figures)
    AddPlanFigure(std::move(f));
  return true;
}

void TOxProje::Undo()
{
  if (UndoState == 0 || UndoList.empty())
    return;
  UndoPos = UndoState == 1 ? 0 : UndoPos + 1;
  if (UndoPos >= static_cast<int32_t>(UndoList.size())) {
    UndoPos = static_cast<int32_t>(UndoList.size()) - 1;
    return;
  }
  TMemoryStream* entry = UndoList[static_cast<size_t>(UndoPos)].get();
  entry->SetPosition(0);
  const uint8_t kind = entry->Size() > 0 ? entry->ReadByte() : EntryMove;
  if (UndoState == 1 && kind == EntrySnapshot) {
    Push(false, nullptr);
    UndoPos = 1;
    entry = UndoList[1].get();
    entry->SetPosition(1);
  }
  if (kind == EntrySnapshot)
    RestoreSnapshot(*entry);
  else
    RevertMoveRecord(*entry);
  UndoState = 2;
}

void TOxProje::Redo()
{
  if (UndoState != 2 || UndoList.empty())
    return;
  if (--UndoPos < 0) {
    UndoPos = 0;
    return;
  }
  TMemoryStream* entry = UndoList[static_cast<size_t>(UndoPos)].get();
  entry->SetPosition(0);
  const uint8_t kind = entry->Size() > 0 ? entry->ReadByte() : EntryMove;
  if (kind == EntrySnapshot)
    RestoreSnapshot(*entry);
  else
    ApplyMoveRecord(*entry);
  UndoState = 2;
}

void TOxProje::MoveAll(double DX, double DY)
{
  for (TKatInfo* k : Kats)
    if (TFigure* f = k->PlanFigure())
      f->Move(DX, DY);
  if (TFigure* f = PipeFigure())
    f->Move(DX, DY);
  for (auto& f : PlanFigures)
    f->Move(DX, DY);
}

namespace {
bool ReadMove(TStream& S, double& DX, double& DY)
{
  TSectionReader r(S);
  QString name;
  return r.Str(name) && name == QLatin1String("MoveAll") && r.Dbl(DX) && r.Dbl(DY);
}
}  // namespace

void TOxProje::ApplyMoveRecord(TStream& S)
{
  double dx = 0, dy = 0;
  if (ReadMove(S, dx, dy))
    MoveAll(dx, dy);
}

void TOxProje::RevertMoveRecord(TStream& S)
{
  double dx = 0, dy = 0;
  if (ReadMove(S, dx, dy))
    MoveAll(-dx, -dy);
}

void TOxProje::WriteMoveRecord(TStream& S, double DX, double DY)
{
  SaveStringZ(S, QStringLiteral("MoveAll"));
  S.WriteDouble(DX);
  S.WriteDouble(DY);
}

namespace {
/// Raised by the comparing stream when the image outgrows the stored one.
struct TImageDiffers {};

/// A stream over a buffer of fixed size, the size of the stored image it is
/// compared with afterwards: no growing on the way, and an image that
/// outgrows the stored one is known to differ at once.
class TFixedStream : public TStream {
public:
  /// Writes into Buffer, made Capacity bytes long (kept between uses, so that
  /// its pages are not faulted in afresh each time).
  TFixedStream(QByteArray& Buffer, int64_t Capacity) : data_(Buffer)
  {
    data_.resize(static_cast<qsizetype>(Capacity));
  }
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* Buffer, int64_t Count) override
  {
    if (Count <= 0)
      return 0;
    if (pos_ > data_.size() || Count > data_.size() - pos_)
      throw TImageDiffers{};
    if (pos_ > size_)
      std::memset(data_.data() + size_, 0, static_cast<size_t>(pos_ - size_));
    std::memcpy(data_.data() + pos_, Buffer, static_cast<size_t>(Count));
    pos_ += Count;
    size_ = std::max(size_, pos_);
    return Count;
  }
  int64_t Position() const override { return pos_; }
  void SetPosition(int64_t Pos) override
  {
    if (Pos < 0)
      throw EStreamError(QStringLiteral("Geçersiz akış konumu."));
    pos_ = Pos;
  }
  int64_t Size() const override { return size_; }
  void SetSize(int64_t NewSize) override
  {
    if (NewSize < 0 || NewSize > data_.size())
      throw TImageDiffers{};
    size_ = NewSize;
    pos_ = std::min(pos_, size_);
  }
  bool Equals(const QByteArray& Stored) const
  {
    return size_ == Stored.size() && std::memcmp(data_.constData(), Stored.constData(), static_cast<size_t>(size_)) == 0;
  }

private:
  QByteArray& data_;
  int64_t pos_ = 0;
  int64_t size_ = 0;
};
}  // namespace

void TOxProje::WriteComparableImage(TStream& Image)
{
  // The uncompressed image answers the modified test as the compressed one
  // would, without paying for level 9.
  WriteSections(Image);
  WriteXmlSection(Image);
  // The attribute bag at the end: the image is only compared, never read.
  for (const auto& pair : Attributes) {
    WriteStringZ(Image, pair[0]);
    WriteStringZ(Image, pair[1]);
  }
}

QByteArray TOxProje::ComparableImage()
{
  TMemoryStream image;
  WriteComparableImage(image);
  return image.Bytes();
}

bool TOxProje::IsModified()
{
  if (!SavedState)
    return true;
  // Written into one buffer of the stored image's size: no growing on the
  // way, and an image that outgrows the stored one stops at once.
  try {
    TFixedStream now(CompareBuffer, SavedState->Size());
    WriteComparableImage(now);
    return !now.Equals(SavedState->Bytes());
  } catch (const TImageDiffers&) {
    return true;
  }
}

void TOxProje::StoreSavedState()
{
  try {
    SavedState = std::make_unique<TMemoryStream>(ComparableImage());
  } catch (const std::exception&) {
  }
}

void TOxProje::SetSavedState(TMemoryStream& Stream) { SavedState = std::make_unique<TMemoryStream>(Stream.Bytes()); }
