#include "cad/figures/TFigureFactory.h"

#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureTool.h"

namespace {
// One list for the whole program; built as classes register, never freed
// while the program runs (the class objects are static).
std::vector<const TFigureClass*>& Registry()
{
  static std::vector<const TFigureClass*> list;
  return list;
}

bool SameTextAscii(const QString& A, const QString& B)
{
  if (A.size() != B.size())
    return false;
  for (qsizetype i = 0; i < A.size(); ++i) {
    QChar a = A[i], b = B[i];
    if (a.unicode() < 128)
      a = a.toLower();
    if (b.unicode() < 128)
      b = b.toLower();
    if (a != b)
      return false;
  }
  return true;
}
} // namespace

std::unique_ptr<TFigure> TFigureClass::CreateFromTrace(TVRDrawing*, TLayer*, TFigure*) const { return nullptr; }

std::unique_ptr<TFigure> TFigureClass::StartTool(TVRDrawing*, double X, double Y) const
{
  return StartShapeTool(*this, X, Y);
}

std::unique_ptr<TFigure> TFigureClass::CreateToolFigure(TVRDrawing* Drawing, double X, double Y) const
{
  return StartTool(Drawing, X, Y);
}

bool TFigureClass::InheritsFrom(const QString& Name) const
{
  for (const TFigureClass* c = this; c; c = c->Parent())
    if (c->ClassName() == Name)
      return true;
  return false;
}

void RegisterFigureClass(const TFigureClass& Class)
{
  auto& list = Registry();
  for (const TFigureClass* c : list)
    if (c == &Class)
      return;
  list.push_back(&Class);
}

const std::vector<const TFigureClass*>& FigureClasses() { return Registry(); }

const TFigureClass* FindFigureClass(const QString& Name)
{
  // The last match wins: a program may register its own class under a
  // library class's name to replace it.
  const TFigureClass* found = nullptr;
  for (const TFigureClass* c : Registry())
    if (c->ClassName() == Name)
      found = c;
  return found;
}

const TFigureClass* FindFigureClassNoCase(const QString& Name)
{
  const TFigureClass* found = nullptr;
  for (const TFigureClass* c : Registry())
    if (SameTextAscii(c->ClassName(), Name))
      found = c;
  return found;
}
