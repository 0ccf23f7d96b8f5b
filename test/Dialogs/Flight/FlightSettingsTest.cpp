#include "Dialogs/Flight/FlightSettingActions.hpp"
#include "Dialogs/Flight/FlightSetupDialog.hpp"
#include "Dialogs/Flight/StatusDialog.hpp"
#include "Dialogs/Flight/WindSettingsDialog.hpp"
#include "FlightDataBlackboard/FakeDeviceSettingsPort.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/Geo/Angle.hpp"
#include "TaskGlide/GlidePolar.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class FlightSettingActionsTest : public testing::Test {
protected:
  FakeDeviceSettingsPort port;
  unsigned pushed = 0;
  ComputerSettings settings;

  Hook<DeviceSettingsPort *()>::Scoped port_hook{
    SettingsActions::GetDeviceSettingsPort, [this] { return &port; }};
  Hook<void(const ComputerSettings &)>::Scoped push_hook{
    SettingsActions::PushComputerSettings,
    [this](const ComputerSettings &) { ++pushed; }};

  void SetUp() override {
    settings.SetDefaults();
    GlidePolar &polar = settings.polar.glide_polar_task;
    polar.SetIdealPolar({0.00157, -0.0734, 1.48});
    polar.SetReferenceMass(400);
    polar.SetDryMass(300);
    polar.SetCrewMass(90);
    polar.SetBallastCapacity(100);
    polar.SetVMax(75);
    polar.Update();
    Profile::GetMap().Clear();
  }
};

} // namespace

TEST_F(FlightSettingActionsTest, MacCreadySwitchesAutoOffAndReachesEachSlotOnce)
{
  settings.task.auto_mc = true;
  FlightSettingActions::SetMacCready(settings, 2.0, true);

  EXPECT_FALSE(settings.task.auto_mc);
  ASSERT_NE(Profile::Get("AutoMc"), nullptr);
  EXPECT_STREQ(Profile::Get("AutoMc"), "0");
  EXPECT_DOUBLE_EQ(settings.polar.glide_polar_task.GetMC(), 2.0);
  EXPECT_EQ(port.sent, (std::vector<std::string>{"mc=2"}));
  EXPECT_EQ(pushed, 1u);
}

TEST_F(FlightSettingActionsTest, MacCreadyWithAutoOffLeavesTheProfileAlone)
{
  settings.task.auto_mc = false;
  FlightSettingActions::SetMacCready(settings, 1.5, false);
  EXPECT_EQ(Profile::Get("AutoMc"), nullptr);
  EXPECT_TRUE(port.sent.empty());
}

TEST_F(FlightSettingActionsTest, CrewAndBallastRecomputeThePolarAndSendBallast)
{
  const double mass_before = settings.polar.glide_polar_task.GetTotalMass();
  FlightSettingActions::SetCrewMass(settings, 100, true);
  EXPECT_DOUBLE_EQ(settings.polar.glide_polar_task.GetTotalMass(),
                   mass_before + 10);
  EXPECT_EQ(port.Count("crew="), 1u);
  EXPECT_EQ(port.Count("ballast="), 1u);
  EXPECT_EQ(pushed, 1u);

  port.sent.clear();
  FlightSettingActions::SetBallastLitres(settings, 50, true);
  EXPECT_DOUBLE_EQ(settings.polar.glide_polar_task.GetBallastLitres(), 50);
  EXPECT_EQ(port.sent.front(), "ballast=0.5");
  EXPECT_EQ(pushed, 2u);
}

TEST_F(FlightSettingActionsTest, WithoutBallastCapacityNoBallastIsSent)
{
  settings.polar.glide_polar_task.SetBallastCapacity(0);
  settings.polar.glide_polar_task.Update();
  FlightSettingActions::SetCrewMass(settings, 80, true);
  EXPECT_EQ(port.sent, (std::vector<std::string>{"crew=80"}));
}

TEST_F(FlightSettingActionsTest, QNHIsStoredValidAndSent)
{
  settings.pressure_available.Clear();
  FlightSettingActions::SetQNH(settings, 1020, true);
  EXPECT_DOUBLE_EQ(settings.pressure.GetHectoPascal(), 1020);
  EXPECT_TRUE(settings.pressure_available);
  EXPECT_EQ(port.sent, (std::vector<std::string>{"qnh=1020"}));
}

TEST(FlightSetupRows, BallastMaximum)
{
  static constexpr struct { double capacity, maximum; } cases[] = {
    {0, 400}, {3, 400}, {4.9, 400}, {5, 5}, {100, 100}, {183, 185},
  };
  for (const auto &c : cases)
    EXPECT_DOUBLE_EQ(BallastRowMaximum(c.capacity), c.maximum) << c.capacity;
}

TEST(FlightSetupRows, WingLoadingWarnsOnlyAboveAGivenMaximumMass)
{
  GlidePolar polar(0);
  polar.SetIdealPolar({0.00157, -0.0734, 1.48});
  polar.SetReferenceMass(400);
  polar.SetDryMass(511);
  polar.SetCrewMass(90);
  polar.Update();
  ASSERT_DOUBLE_EQ(polar.GetTotalMass(), 601);

  EXPECT_TRUE(IsAboveMaxTakeoffMass(polar, 600));
  EXPECT_FALSE(IsAboveMaxTakeoffMass(polar, 601));
  EXPECT_FALSE(IsAboveMaxTakeoffMass(polar, 0));
}

TEST(WindRows, BearingRoundsToWholeDegreesBelow360)
{
  static constexpr struct { double degrees; unsigned shown; } cases[] = {
    {359.6, 0}, {359.4, 359}, {0, 0}, {0.5, 1}, {-10, 350}, {720.2, 0},
    {180.49, 180},
  };
  for (const auto &c : cases)
    EXPECT_EQ(WindBearingDegrees(Angle::Degrees(c.degrees)), c.shown)
      << c.degrees;
}

TEST(StatusTexts, GPSLock)
{
  NMEAInfo basic;
  basic.Reset();
  EXPECT_STREQ(GetGPSLockText(basic), "Disconnected");

  basic.alive.Update(10);
  EXPECT_STREQ(GetGPSLockText(basic), "Fix invalid");

  basic.location_available.Update(10);
  EXPECT_STREQ(GetGPSLockText(basic), "2D fix");

  basic.gps_altitude_available.Update(10);
  EXPECT_STREQ(GetGPSLockText(basic), "3D fix");
}
