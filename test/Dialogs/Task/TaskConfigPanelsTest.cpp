#include "Dialogs/Task/TaskConfigPanels.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Shell/Components.hpp"
#include "Foundation/Units/UnitPresets.hpp"
#include "Foundation/Units/Units.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct PageFixture {
  UiTest::Driver ui;
  std::unique_ptr<Widget> widget;

  explicit PageFixture(std::unique_ptr<Widget> (*factory)()) {
    Profile::Clear();
    GetComputerSettings().SetDefaults();
    Units::SetUserUnits(GetUnitPreset(UnitSystem::EUROPEAN));
    widget = factory();
    const PixelRect rc{0, 0, 640, 480};
    widget->Initialise(ui.GetMainWindow(), rc);
    widget->Prepare(ui.GetMainWindow(), rc);
  }

  ~PageFixture() {
    widget->Unprepare();
    widget.reset();
    Profile::Clear();
    GetComputerSettings().SetDefaults();
  }

  RowFormWidget &Form() const { return static_cast<RowFormWidget &>(*widget); }

  /* as the pilot picks an entry: the page's listener hears it */
  void Choose(unsigned row, unsigned id) {
    static_cast<DataFieldEnum &>(Form().GetDataField(row)).ModifyValue(id);
  }

  std::string Caption(unsigned row) const {
    return Form().GetControl(row).GetCaption();
  }

  bool Save() {
    bool changed = false;
    EXPECT_TRUE(widget->Save(changed));
    return changed;
  }
};

std::string
ProfileValue(const char *key)
{
  const char *v = Profile::GetMap().Get(key, nullptr);
  return v != nullptr ? v : "(none)";
}

} // namespace

TEST(TaskConfigPages, ZoneSizeRowsFollowThePointType)
{
  PageFixture f(CreateTaskDefaultsConfigPanel);
  /* the defaults: start and finish cylinders */
  EXPECT_EQ(f.Caption(1), "Radius");
  EXPECT_EQ(f.Caption(4), "Radius");

  f.Choose(0, unsigned(TaskPointFactoryType::StartLine));
  EXPECT_EQ(f.Caption(1), "Gate width");
  f.Choose(3, unsigned(TaskPointFactoryType::FinishLine));
  EXPECT_EQ(f.Caption(4), "Gate width");
  f.Choose(0, unsigned(TaskPointFactoryType::StartCylinder));
  EXPECT_EQ(f.Caption(1), "Radius");

  /* the racing task's start types only */
  auto &start = static_cast<DataFieldEnum &>(f.Form().GetDataField(0));
  EXPECT_EQ(start.Count(), 4u);

  EXPECT_TRUE(f.Save());
  /* back at its default: not stored */
  EXPECT_EQ(ProfileValue("StartType"), "(none)");
  EXPECT_EQ(ProfileValue("FinishType"), "13");
  EXPECT_EQ(ProfileValue("TurnpointType"), "(none)");
  EXPECT_EQ(GetComputerSettings().task.sector_defaults_finish_type,
            TaskPointFactoryType::FinishLine);
  EXPECT_TRUE(f.Form().GetRow(11).expert);
}

TEST(TaskConfigPages, RouteRowsFollowTheModes)
{
  PageFixture f(CreateRouteConfigPanel);
  const auto available = [&](unsigned row) { return f.Form().GetRow(row).available; };

  /* "None" by default */
  EXPECT_FALSE(available(1));
  EXPECT_FALSE(available(2));
  EXPECT_TRUE(available(6));
  f.Choose(0, 1);
  EXPECT_TRUE(available(1));
  EXPECT_TRUE(available(2));
  f.Choose(4, 0);
  EXPECT_FALSE(available(6));
  for (unsigned row : {1u, 2u, 5u})
    EXPECT_TRUE(f.Form().GetRow(row).expert) << row;

  EXPECT_TRUE(f.Save());
  EXPECT_EQ(ProfileValue("RoutePlannerMode"), "1");
  EXPECT_EQ(ProfileValue("TurningReach"), "0");
  EXPECT_EQ(ProfileValue("RoutePlannerAllowClimb"), "(none)");
  EXPECT_FALSE(f.Save());
}

TEST(TaskConfigPages, RulesStoreOnlyRealChanges)
{
  PageFixture f(CreateTaskRulesConfigPanel);
  RowFormWidget &form = f.Form();

  /* less than 1 % of the 5 km/h step: not a change */
  form.LoadValue(0, 0.04);
  EXPECT_FALSE(f.Save());
  EXPECT_EQ(ProfileValue("StartMaxSpeed"), "(none)");

  form.LoadValue(0, 100.);
  form.LoadValue(3, 1234.);
  EXPECT_TRUE(f.Save());
  const double stored = std::strtod(ProfileValue("StartMaxSpeed").c_str(), nullptr);
  EXPECT_NEAR(stored, 100 / 3.6, 1e-9);
  EXPECT_DOUBLE_EQ(GetComputerSettings().task.ordered_defaults.start_constraints.max_speed,
                   stored);
  EXPECT_EQ(ProfileValue("StartMaxHeight"), "1234");

  for (unsigned row : {1u, 4u, 6u, 10u, 11u, 12u})
    EXPECT_TRUE(form.GetRow(row).expert) << row;
  for (unsigned row : {0u, 3u, 5u, 8u, 9u})
    EXPECT_FALSE(form.GetRow(row).expert) << row;
}
