#pragma once
// Figure classes and the program-wide registry in which the figure factory
// finds a class by the name stored at the head of a figure record. A figure
// class is described by one TFigureClass object: its name, the constructor
// that runs only the base construction (the factory reads everything else
// from the record), and the class functions that are asked of the class
// rather than of an instance (shape kind, tool creation).

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TFigure;
class TLayer;
class TVRDrawing;

/// The class of a figure: name, base constructor and class functions.
/// A derived figure class derives its class object from its parent's, so it
/// inherits the class functions it does not override.
class TFigureClass {
public:
  virtual ~TFigureClass() = default;

  /// The class name stored in figure records ("TLine").
  virtual QString ClassName() const = 0;
  /// The class this one derives from; nullptr for the base figure class.
  virtual const TFigureClass* Parent() const { return nullptr; }
  /// A new instance through the base construction only (no SetDefaults).
  virtual std::unique_ptr<TFigure> NewInstance(TLayer* Layer, uint8_t Mode, TVRDrawing* Drawing) const = 0;

  /// 0 none, 1 two-point line, 2 four-corner box, 3 circle (point 1 and Radius).
  virtual uint8_t GetShapeKind() const { return 0; }
  /// True only for the metafile figure: its tool commits at the first click.
  virtual bool IsMetafileKind() const { return false; }
  /// True for figures whose vertices are edited one by one: a click on such a
  /// selected figure selects it again.
  virtual bool IsMultiVertex() const { return false; }
  /// The finished figure built from a tool's trace; nullptr in the base.
  virtual std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const;
  /// The trace figure of the class's tool at the first click; nullptr in the base.
  virtual std::unique_ptr<TFigure> StartTool(TVRDrawing* Drawing, double X, double Y) const;
  /// The tool figure of the class; StartTool unless a class overrides it.
  virtual std::unique_ptr<TFigure> CreateToolFigure(TVRDrawing* Drawing, double X, double Y) const;

  /// True when this class is the named class or derives from it.
  bool InheritsFrom(const QString& Name) const;
};

/// Adds a class to the registry unless that very class object is there already.
/// The class object must live as long as the program (a static object).
void RegisterFigureClass(const TFigureClass& Class);
/// The registered classes in the order of registration.
const std::vector<const TFigureClass*>& FigureClasses();
/// The last registered class whose name equals Name exactly (case-sensitive);
/// nullptr when there is none.
const TFigureClass* FindFigureClass(const QString& Name);
/// The last registered class whose name equals Name ignoring ASCII case
/// (tool names); nullptr when there is none.
const TFigureClass* FindFigureClassNoCase(const QString& Name);

/// A class object of the figure class T derived from the class object Base.
/// T has the base constructor T(const TFigureClass&, TLayer*, uint8_t, TVRDrawing*).
template <class T, class Base>
class TFigureClassOf : public Base {
public:
  TFigureClassOf(QString Name, const TFigureClass* ParentClass) : name_(std::move(Name)), parent_(ParentClass) {}
  QString ClassName() const override { return name_; }
  const TFigureClass* Parent() const override { return parent_; }
  std::unique_ptr<TFigure> NewInstance(TLayer* Layer, uint8_t Mode, TVRDrawing* Drawing) const override
  {
    return std::unique_ptr<TFigure>(new T(*this, Layer, Mode, Drawing));
  }

private:
  QString name_;
  const TFigureClass* parent_;
};
