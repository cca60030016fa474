#pragma once
// One storey of the project (TKatInfo) and one duplex pairing of units on
// adjacent storeys (TDublex).

#include <QString>
#include <cstdint>
#include <memory>

class TFigure;
class TOxProjeData;
class IPlan;
class IPlanRegion;

/// Storey kinds, in the order the stored byte holds them.
enum TKatKind : uint8_t { kkBodrum, kkZemin, kkNormal, kkAsma, kkCati };

/// One storey: kind, height, elevations, number, duplex mark and its plan (owned).
class TKatInfo {
public:
  TKatInfo(uint8_t AKind, TOxProjeData* AProject, int32_t AHeight);
  ~TKatInfo();
  TKatInfo(const TKatInfo&) = delete;
  TKatInfo& operator=(const TKatInfo&) = delete;

  /// TopCm in drawing units; for the ground storey with a mezzanine the mezzanine's BottomLevel.
  double TopLevel() const;
  /// BottomCm in drawing units.
  double BottomLevel() const;
  /// The storey's name with its duplex suffix ("1. NORMAL KAT(DUBLEKS)").
  QString KatName() const;
  /// The storey's name without a duplex suffix.
  QString PlainKatName() const;
  /// The name for printing with the numbers combined onto this storey.
  QString CombinedKatName() const;

  /// The plan's figure (owned), nullptr without a plan.
  TFigure* PlanFigure() const { return fPlanFigure.get(); }
  /// Gives the storey its plan (the figure must implement IPlan); the old plan is returned.
  std::unique_ptr<TFigure> SetPlanFigure(std::unique_ptr<TFigure> Figure);
  /// Takes the plan away from the storey.
  std::unique_ptr<TFigure> TakePlanFigure() { return SetPlanFigure(nullptr); }

  uint8_t Kind = kkZemin;
  int32_t Height = 0;
  uint8_t ShownInProject = 1;
  uint8_t CombinedInPrint = 0;
  uint8_t PrintGroupBase = 0;
  QString CombinedNumbers;
  /// The storey's plan (the interface of PlanFigure), nullptr without one.
  IPlan* Plan = nullptr;
  int32_t TopCm = 0;
  int32_t BottomCm = 0;
  int32_t Number = 0;
  uint8_t DublexMark = 0;
  uint8_t OldDublexMark = 0;
  TKatInfo* DublexPartner = nullptr;
  QString UnitsText;
  TOxProjeData* Project = nullptr;

private:
  QString NameAt(int32_t Depth) const;
  std::unique_ptr<TFigure> fPlanFigure;
};

/// A duplex pairing: up to three unit regions (not owned) and the head storey.
class TDublex {
public:
  TDublex(IPlanRegion* ARegion1, IPlanRegion* ARegion2) : Region1(ARegion1), Region2(ARegion2) {}

  /// Sums over the present regions.
  double GetArea() const;
  double GetVolume() const;
  double GetBuiltArea() const;
  double GetNetArea() const;
  /// The region is one of the three.
  bool HasRegion(const IPlanRegion* Region) const;

  IPlanRegion* Region1 = nullptr;
  IPlanRegion* Region2 = nullptr;
  IPlanRegion* Region3 = nullptr;
  TKatInfo* Head = nullptr;
};
