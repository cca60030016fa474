// The file commands of the component: New, Open, Save, Save As and Exit with
// the question whether to save the changes, Import, and the files dropped on
// the component. Drawing files are read and written by the document; the
// component keeps the name of the file its drawing came from.

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "cad/control/TVROpenDialog.h"
#include "cad/control/TVectrune.h"
#include "cad/foundation/TPaintBoxExt.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "platform/Printer.h"
#include "platform/Ui.h"

namespace {

// Every command that would drop the current drawing first goes through AskSaveChanges, and a false
// result there stops it before anything is changed. FileName is the shared state: it is replaced
// after a write or read has succeeded, and FileNameChanged then tells the host. An untitled
// drawing is known by its name alone, so saving one leads to SaveUnderNewName, while a titled one
// is written straight to its file. Dropped drawings take the same path as opened ones, but dropped
// blocks are inserted at the drop point.
QString NameWithoutFolder(const QString& FileName) { return QFileInfo(FileName).fileName(); }

}  // namespace

// The counter is raised before it is used, so a counter of 0 gives "Drawing1". The prefix must
// stay the same as the one IsUntitled looks for.
QString TVectrune::NextUntitledName() { return QStringLiteral("Drawing") + QString::number(++DrawingCounter); }

// No flag is kept: an empty name or one starting with "Drawing" counts as untitled. A name with
// its folder in front does not match, even if the file itself is called Drawing1.
bool TVectrune::IsUntitled() const { return FileName.isEmpty() || FileName.startsWith(QLatin1String("Drawing")); }

void TVectrune::SetOnFileNameChange(TNotifyEvent Handler)
{
  // The new handler is called at once, so the host learns the current name without waiting for a
  // change. An empty handler just ends the reports.
  fOnFileNameChange = std::move(Handler);
  if (fOnFileNameChange)
    fOnFileNameChange(this);
}

void TVectrune::FileNameChanged()
{
  if (fOnFileNameChange)
    fOnFileNameChange(this);
}

// True means the caller may go on and discard the drawing, false that it must stop. True comes
// back when nothing had changed, when the user said No, or when the save went through.
bool TVectrune::AskSaveChanges(bool Exit)
{
  if (UpdateFlag() == 0)
    return true;
  const QString text = Exit ? QStringLiteral("Do you want to save the changes to %1 before exit?")
                            : QStringLiteral("Do you want to save the changes to %1?");
  switch (TUi::Current().MessageBox(text.arg(NameWithoutFolder(FileName)), QStringLiteral("Confirm"), ubYesNoCancel,
                                    icQuestion)) {
  case uaYes:
    // Cancelling the file dialog or refusing to overwrite gives false here, so the caller also
    // stops and the unsaved drawing stays.
    if (IsUntitled())
      return SaveUnderNewName();
    SaveToFile(FileName);
    return true;
  case uaNo: return true;
  // Cancel and every answer other than Yes or No count as a wish to stay.
  default: return false;
  }
}

bool TVectrune::SaveUnderNewName()
{
  QString name = TVROpenDialog::Choose(true, FileName, this);
  if (name.isEmpty())
    return false;
  // The extension is added before the test for an existing file, so the name asked about is the
  // one that is written. "plan" gets the default extension, while "plan.bak" already has a suffix
  // and is kept.
  if (QFileInfo(name).suffix().isEmpty())
    name += QLatin1Char('.') + DefaultExtension;
  if (QFileInfo::exists(name) &&
      TUi::Current().MessageBox(
          QStringLiteral("%1 already exists.Do you want to overwrite the file?").arg(NameWithoutFolder(name)),
          QStringLiteral("Confirm"), ubYesNo, icWarning) != uaYes)
    return false;
  // Written first: a failed write leaves the name as it was.
  SaveToFile(name);
  FileName = name;
  FileNameChanged();
  return true;
}

bool TVectrune::NewDrawing()
{
  if (!AskSaveChanges(false))
    return false;
  // The drawing is emptied only after the question above, and without undo steps. The new name is
  // set last, so the name handler runs when the old content is already gone.
  ClearLayerNoUndo(0);
  DeleteAllLayers();
  // The undo steps of the old drawing have nothing left to act on.
  ClearUndo();
  ResetCustomStream();
  FileName = NextUntitledName();
  FileNameChanged();
  NotifyUpdate(0);
  RepaintSurface();
  return true;
}

// Replaces the drawing without asking about unsaved changes, so callers run AskSaveChanges first.
// False means the file was not read, and the name then stays as it was.
bool TVectrune::OpenDrawingFile(const QString& Name)
{
  // The file's own host stream replaces the old one; a file that cannot be
  // read leaves the old one in place.
  std::unique_ptr<TMemoryStream> kept;
  // The bytes are copied because ResetCustomStream below gives up the current stream before the
  // load. Without a stream, kept stays null, and restoring it on failure puts back that state.
  if (CustomStream())
    kept = std::make_unique<TMemoryStream>(CustomStream()->Bytes());
  ResetCustomStream();
  bool read = false;
  try {
    read = LoadFromFile(Name);
  } catch (...) {
    SetCustomStream(std::move(kept));
    throw;
  }
  if (!read) {
    SetCustomStream(std::move(kept));
    return false;
  }
  FileName = Name;
  FileNameChanged();
  NotifyUpdate(0);
  return true;
}

void TVectrune::cOpenDrawing()
{
  if (!AskSaveChanges(false))
    return;
  const QString name = TVROpenDialog::Choose(false, QString(), this);
  if (!name.isEmpty())
    OpenDrawingFile(name);
}

void TVectrune::SaveDrawing()
{
  if (IsUntitled())
    SaveUnderNewName();
  else
    SaveToFile(FileName);
}

void TVectrune::SaveDrawingAs() { SaveUnderNewName(); }

bool TVectrune::ExitApplication()
{
  if (!AskSaveChanges(true))
    return false;
  if (OnTerminate)
    OnTerminate(this);
  else
    QCoreApplication::quit();
  return true;
}

void TVectrune::ImportDrawing()
{
  // Filter 1 is preselected. After the dialog, 2 means DXF, and any other value is read as a
  // drawing file into the active layer.
  int32_t filter = 1;
  const QString name =
      TUi::Current().OpenFileNameAndFilter(QStringLiteral("Import"), ImportFilter(), QString(), filter);
  if (name.isEmpty())
    return;
  if (filter == 2)
    ImportDXF(name, false, false);
  else
    InsertDrawingFile(ActiveLayer(), name);
}

bool TVectrune::PrintDrawing(double Scale)
{
  TPrinter& printer = Printer();
  // The orientation is set before the dialog opens, so the dialog starts from the page's own
  // setting and the user can still change it.
  printer.SetLandscape(PageOrient() == poLandscape);
  if (!TUi::Current().PrintDialog(printer))
    return false;
  Print(FileName, Scale);
  return true;
}

void TVectrune::PrinterSetup() { TUi::Current().PrinterSetupDialog(Printer()); }

void TVectrune::ExportDrawing()
{
  int32_t filter = 1;
  QString name = TUi::Current().SaveFileNameAndFilter(QStringLiteral("Export"), ExportFilter(), QString(), filter);
  if (name.isEmpty())
    return;
  static const char* const Extensions[] = {"wmf", "bmp", "dxf"};
  // An index outside 1 to 3 falls back to the first format, which keeps the array access below in
  // range.
  if (filter < 1 || filter > 3)
    filter = 1;
  const QString extension = QString::fromLatin1(Extensions[filter - 1]);
  // The chosen format decides the ending, ignoring case: with filter 3, "plan.DXF" stays as it is
  // and "plan.bmp" becomes "plan.bmp.dxf".
  if (QFileInfo(name).suffix().toLower() != extension)
    name += QLatin1Char('.') + extension;
  switch (filter) {
  case 1: ExportWMF(name); break;
  case 2: ExportBMP(name); break;
  default: ExportDXF(name); break;
  }
}

void TVectrune::OpenDroppedDrawing(const QString& Name)
{
  if (AskSaveChanges(false))
    OpenDrawingFile(Name);
}

void TVectrune::DropFiles(const QStringList& Files, const TPoint& SurfacePoint)
{
  if (Files.isEmpty())
    return;
  const TDoublePoint p = PointToDoublePoint(SurfacePoint);
  // The engine converts the surface pixel in place to world coordinates. Without an engine the
  // values stay in surface units.
  double x = p.X, y = p.Y, z = 0;
  if (TVRDrawEngine* engine = GetDrawEngine())
    engine->DeviceToWorld(x, y, z);
  // A manual drop without a handler is not lost: it goes on to the automatic handling below.
  if (AcceptFiles == dfsManual && OnDropFiles) {
    OnDropFiles(this, Files.join(QLatin1Char('\n')), x, y);
    return;
  }
  // Just the first file counts here. Its ending decides between opening a drawing and inserting a
  // block, and other endings do nothing.
  const QString& first = Files.constFirst();
  const QString extension = QLatin1Char('.') + QFileInfo(first).suffix().toLower();
  if (extension == QLatin1Char('.') + DefaultExtension)
    OpenDroppedDrawing(first);
  else if (extension == QLatin1String(".vrb"))
    InsertBlockFile(ActiveLayer(), first, x, y);
}

// Web addresses and other non-local URLs are left out. Both drag handlers treat an empty list as a
// drag that belongs to the base class.
QStringList TVectrune::LocalFilesOf(const QMimeData* Data)
{
  QStringList files;
  if (!Data)
    return files;
  for (const QUrl& url : Data->urls())
    if (url.isLocalFile())
      files << url.toLocalFile();
  return files;
}

void TVectrune::dragEnterEvent(QDragEnterEvent* Event)
{
  if (!LocalFilesOf(Event->mimeData()).isEmpty())
    Event->acceptProposedAction();
  else
    TVRDrawing::dragEnterEvent(Event);
}

void TVectrune::dropEvent(QDropEvent* Event)
{
  const QStringList files = LocalFilesOf(Event->mimeData());
  if (files.isEmpty()) {
    TVRDrawing::dropEvent(Event);
    return;
  }
  Event->acceptProposedAction();
  // Qt gives the position relative to this component, while DropFiles expects it relative to the
  // surface, hence the mapping.
  QPoint at = Event->position().toPoint();
  if (QWidget* surface = Surface())
    at = surface->mapFrom(this, at);
  DropFiles(files, TPoint{at.x(), at.y()});
}
