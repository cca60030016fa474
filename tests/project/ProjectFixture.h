#pragma once
// A fresh program state for every project test: the plan and network
// doubles registered, the clock fixed, the settings and program-wide values
// at their defaults, and a project made after all that.

#include <gtest/gtest.h>

#include <memory>

#include "ProjectDoubles.h"
#include "project/BeforeChangeHook.h"
#include "project/OxClock.h"
#include "project/OxConstants.h"
#include "project/OxContext.h"
#include "project/ProgramSettings.h"
#include "project/TOxProje.h"
#include "project/TOxProjeData.h"

/// Day number of 15 March 2023, the fixed "today" of the project tests.
inline constexpr int32_t FixtureToday = 45000;

class ProjectTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    RegisterProjectDoubles();
    OxClock::SetFixed(FixtureToday);
    ProgramSettings::Reset();
    OxSettings::ResetToDefaults();
    OxContext::Reset();
    BeforeChangeHook::Reset();
    Project = std::make_unique<TOxProjeData>();
  }
  void TearDown() override
  {
    Project.reset();
    OxClock::Reset();
    ProgramSettings::Reset();
    OxSettings::ResetToDefaults();
    OxContext::Reset();
    BeforeChangeHook::Reset();
  }

  /// The plan double of a storey.
  static FakePlan* PlanOf(const TKatInfo* Kat) { return dynamic_cast<FakePlan*>(Kat->PlanFigure()); }
  /// The network double of the project.
  FakeNetwork* Network() const { return dynamic_cast<FakeNetwork*>(Project->PipeFigure()); }

  std::unique_ptr<TOxProjeData> Project;
};

/// The project fixture with a project document of program version 2.1.0 build 1863.
class DocumentFileTest : public ProjectTest {
protected:
  void SetUp() override
  {
    ProjectTest::SetUp();
    OxSettings::Global().ProgramVersion = 210;
    OxSettings::Global().ProgramBuild = 1863;
    Project = std::make_unique<TOxProje>();
    Doc = static_cast<TOxProje*>(Project.get());
  }
  TOxProje* Doc = nullptr;
};
