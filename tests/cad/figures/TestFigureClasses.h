#pragma once
// Small figure classes for tests of the figure base, its record and the
// drawing: a two-point line that strokes its segment and keeps start and end
// joins, and a box with class items of its own.

#include <QString>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureFactory.h"
#include "cad/figures/VRFigureClasses.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRRecords.h"

/// A two-point line (shape kind 1) with joins of its ends.
class TTestLine : public TFigure {
public:
  class TClass : public TFigureClassOf<TTestLine, TFigureClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TTestLine"), &TFigure::StaticClass()) {}
    uint8_t GetShapeKind() const override { return 1; }
  };
  static const TFigureClass& StaticClass()
  {
    static const TClass cls;
    return cls;
  }

  TTestLine(const TFigureClass& C, TLayer* L, uint8_t M, TVRDrawing* D) : TFigure(C, L, M, D) {}
  /// A finished line as a tool would make it.
  TTestLine(TVRDrawing* D, TLayer* L, const TDoublePoint& A, const TDoublePoint& B)
      : TFigure(StaticClass(), L, 1, D)
  {
    SetDefaults();
    SetPoint(1, A);
    SetPoint(2, B);
    PointCount = 2;
    PenWidth = 1;
    PenStyle = 0;
  }
  ~TTestLine() override { SetStartJoin(nullptr); }

  void BuildOutlinePath(TVRDrawEngine& Engine) override
  {
    Engine.MoveTo(GetPoint(1));
    Engine.LineTo(GetPoint(2));
  }
  TFigure* PointAdded() override
  {
    ++PointsAdded;
    return this;
  }
  void SetStartJoin(TFigure* Target)
  {
    if (StartJoin)
      std::erase(StartJoin->Joins.Edit(), this);
    StartJoin = Target;
    if (Target)
      Target->Joins.push_back(this);
  }
  void ClearJoinTo(TFigure* Target) override
  {
    if (StartJoin == Target)
      SetStartJoin(nullptr);
  }
  void FollowJoin(TFigure* Target, double DX, double DY) override
  {
    if (StartJoin == Target) {
      TDoublePoint p = GetPoint(1);
      p.X += DX;
      p.Y += DY;
      SetPoint(1, p);
    }
  }

  TFigure* StartJoin = nullptr;
  int PointsAdded = 0;
};

/// A box (shape kind 2) that stores its brush as class items 20 and 90 and
/// reuses tag 220 for a value of its own.
class TTestBox : public TFigure {
public:
  class TClass : public TFigureClassOf<TTestBox, TFigureClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TTestBox"), &TFigure::StaticClass()) {}
    uint8_t GetShapeKind() const override { return 2; }
  };
  static const TFigureClass& StaticClass()
  {
    static const TClass cls;
    return cls;
  }

  TTestBox(const TFigureClass& C, TLayer* L, uint8_t M, TVRDrawing* D) : TFigure(C, L, M, D) {}

  void SetDefaults() override
  {
    TFigure::SetDefaults();
    BrushColor = 0xFFFFFF;
    BrushStyle = 0;
    Extra = 1.5;
  }
  void SaveToStream(TStream& Stream) override
  {
    TFigure::SaveToStream(Stream);
    WriteTaggedInteger(20, Stream, BrushColor);
    WriteTaggedByte(90, Stream, static_cast<uint8_t>(BrushStyle));
    WriteTaggedDouble(220, Stream, Extra);
  }
  void SetTag(uint8_t Tag, const void* Value, int32_t) override
  {
    switch (Tag) {
    case 20: BrushColor.AssignBytes(Value); break;
    case 90: BrushStyle = *static_cast<const uint8_t*>(Value); break;
    case 220: std::memcpy(&Extra, Value, 8); break;
    case 181: Note = TagString(Value); break;
    default: break;
    }
  }
  bool IsAnchored() override { return Anchored; }
  bool IsClosed() override { return true; }

  double Extra = 0;
  QString Note;
  bool Anchored = false;
};

/// Registers the library's classes, the test classes and the base class (each once).
inline void RegisterTestFigureClasses()
{
  RegisterLibraryFigureClasses();
  RegisterFigureClass(TFigure::StaticClass());
  RegisterFigureClass(TTestLine::StaticClass());
  RegisterFigureClass(TTestBox::StaticClass());
}
