#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FakeDeviceSettingsPort.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using FakePort = FakeDeviceSettingsPort;

class SettingsActionsTest : public testing::Test {
protected:
  FakePort port;
  unsigned pushed = 0, marked = 0;
  ComputerSettings settings;

  Hook<DeviceSettingsPort *()>::Scoped port_hook{
    SettingsActions::GetDeviceSettingsPort, [this] { return &port; }};
  Hook<void(const ComputerSettings &)>::Scoped push_hook{
    SettingsActions::PushComputerSettings, [this](const ComputerSettings &) { ++pushed; }};
  Hook<void()>::Scoped mark_hook{
    SettingsActions::MarkComputerSettingsChanged, [this] { ++marked; }};

  void SetUp() override {
    GlidePolar &polar = settings.polar.glide_polar_task;
    polar.SetIdealPolar({0.00157, -0.0734, 1.48});
    polar.SetReferenceMass(400);
    polar.SetDryMass(300);
    polar.SetCrewMass(90);
    polar.SetBallastCapacity(100);
    polar.SetVMax(75);
    polar.Update();
    settings.polar.degradation_factor = 0.9;
    settings.polar.bugs = 1;
    settings.plane.dump_time = 120;
  }
};

} // namespace

TEST_F(SettingsActionsTest, MacCreadyBelowThresholdIsZeroAndSentOnce)
{
  SettingsActions::SetMacCready(settings, 0.005, true);
  EXPECT_EQ(settings.polar.glide_polar_task.GetMC(), 0);
  EXPECT_EQ(port.sent, (std::vector<std::string>{"mc=0"}));
  EXPECT_EQ(pushed, 1u);
  EXPECT_EQ(marked, 1u);

  /* a value from an instrument is applied but not sent back */
  SettingsActions::SetMacCready(settings, 1.5, false);
  EXPECT_EQ(settings.polar.glide_polar_task.GetMC(), 1.5);
  EXPECT_EQ(port.sent.size(), 1u);
  EXPECT_EQ(pushed, 2u);
}

TEST_F(SettingsActionsTest, EmptyMassSendsBallastOnlyOnRealChange)
{
  SettingsActions::SetEmptyMass(settings, 300.05, true);
  EXPECT_EQ(port.sent, (std::vector<std::string>{"empty=300.05"}));

  port.sent.clear();
  SettingsActions::SetEmptyMass(settings, 300.25, true);
  ASSERT_EQ(port.sent.size(), 3u);
  EXPECT_EQ(port.sent[0], "empty=300.25");
  EXPECT_EQ(port.sent[1], "ballast=0");
  EXPECT_EQ(settings.polar.glide_polar_task.GetDryMass(), 300.25);

  /* no ballast without a reference mass */
  port.sent.clear();
  settings.polar.glide_polar_task.SetReferenceMass(0);
  SettingsActions::SetEmptyMass(settings, 310, true);
  EXPECT_EQ(port.sent, (std::vector<std::string>{"empty=310"}));
}

TEST_F(SettingsActionsTest, BugsBallastAndMasses)
{
  SettingsActions::SetBugs(settings, 0.8, true);
  EXPECT_EQ(settings.polar.bugs, 0.8);
  EXPECT_DOUBLE_EQ(settings.polar.glide_polar_task.GetBugs(), 0.72);
  EXPECT_EQ(port.sent, (std::vector<std::string>{"bugs=0.8"}));

  port.sent.clear();
  SettingsActions::SetBallast(settings, 0.5, true);
  EXPECT_EQ(settings.polar.glide_polar_task.GetBallastLitres(), 50);
  ASSERT_EQ(port.sent.size(), 2u);
  EXPECT_EQ(port.sent[0], "ballast=0.5");
  /* (300 + 90 + 50) / 400 */
  EXPECT_EQ(port.sent[1], "overload=1.1");

  port.sent.clear();
  SettingsActions::SetMaxTakeoffMass(settings, 0, true);
  SettingsActions::SetMaxTakeoffMass(settings, 525, true);
  EXPECT_EQ(settings.plane.max_takeoff_mass, 525);
  EXPECT_EQ(port.sent, (std::vector<std::string>{"mtow=525"}));

  port.sent.clear();
  SettingsActions::SetTransponderCode(settings, 7000, false);
  EXPECT_EQ(settings.radio.transponder_code, 7000u);
  SettingsActions::SetTransponderCode(settings, 4321, true);
  EXPECT_EQ(port.sent, (std::vector<std::string>{"xpdr=4321"}));
}

TEST_F(SettingsActionsTest, BallastDumpingNeedsBallastAndDumpTime)
{
  SettingsActions::SetBallastDumping(settings, true);
  EXPECT_FALSE(settings.polar.ballast_timer_active);

  settings.polar.glide_polar_task.SetBallastLitres(40);
  settings.plane.dump_time = 0;
  SettingsActions::SetBallastDumping(settings, true);
  EXPECT_FALSE(settings.polar.ballast_timer_active);

  settings.plane.dump_time = 120;
  SettingsActions::SetBallastDumping(settings, true);
  EXPECT_TRUE(settings.polar.ballast_timer_active);
  SettingsActions::SetBallastDumping(settings, false);
  EXPECT_FALSE(settings.polar.ballast_timer_active);
}

TEST_F(SettingsActionsTest, RadioFrequenciesAndExchange)
{
  const auto f = RadioFrequency::FromKiloHertz(123450);
  SettingsActions::SetActiveFrequency(settings, f, "Tower", false);
  SettingsActions::SetStandbyFrequency(settings, RadioFrequency::FromKiloHertz(118000),
                                       nullptr, true);
  EXPECT_EQ(settings.radio.active_frequency, f);
  EXPECT_STREQ(settings.radio.active_name.c_str(), "Tower");
  EXPECT_EQ(settings.radio.standby_frequency.GetKiloHertz(), 118000u);
  EXPECT_TRUE(settings.radio.standby_name.empty());
  EXPECT_EQ(marked, 2u);
  /* only the one asked to be sent went out */
  EXPECT_EQ(port.sent, (std::vector<std::string>{"standby=118000 (null)"}));

  /* a long name is cut to whole characters */
  SettingsActions::SetActiveFrequency(settings, f, "Ä123456789012345678901234567890", false);
  EXPECT_EQ(settings.radio.active_name.length(), 31u);

  port.sent.clear();
  SettingsActions::ExchangeRadioFrequencies(false);
  EXPECT_TRUE(port.sent.empty());
  SettingsActions::ExchangeRadioFrequencies(true);
  EXPECT_EQ(port.sent, (std::vector<std::string>{"exchange"}));
}
