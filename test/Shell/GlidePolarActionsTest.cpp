#include "Shell/GlidePolarActions.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/MainWindow.hpp"

#include "FlightDataBlackboard/FakeDeviceSettingsPort.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/OS/StatusMessage.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class GlidePolarActionsTest : public testing::Test {
protected:
  FakeDeviceSettingsPort port;
  ComputerSettings &settings = GetUIBlackboard().SetComputerSettings();
  std::vector<std::string> messages;

  Hook<DeviceSettingsPort *()>::Scoped port_hook{
    SettingsActions::GetDeviceSettingsPort, [this] { return &port; }};
  Hook<void(const ComputerSettings &)>::Scoped push_hook{
    SettingsActions::PushComputerSettings, [](const ComputerSettings &) {}};
  Hook<void(const char *, const char *)>::Scoped status{add_status_message,
    [this](const char *text, const char *data) {
      messages.push_back(std::string(text) + "|" + (data ? data : ""));
    }};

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
    settings.polar.bugs = 1;
    settings.plane.dump_time = 120;
  }

  static void Run(const char *event, const char *argument) {
    const auto handler = InputEvents::FindEventHandler(event);
    ASSERT_NE(handler, nullptr);
    handler(argument);
  }
};

} // namespace

TEST(GlidePolarSteps, BallastAndBugsTable)
{
  struct Case { bool bugs; double from; const char *argument; double to; };
  const Case cases[] = {
    {false, 0.95, "up", 1}, {false, 0.9, "up", 1}, {false, 0.3, "up", 0.4},
    {false, 0.05, "down", 0}, {false, 0.5, "down", 0.4},
    {false, 0.4, "max", 1}, {false, 0.4, "min", 0},
    {true, 0.55, "down", 0.5}, {true, 0.6, "down", 0.5},
    {true, 0.95, "up", 1}, {true, 0.9, "up", 1}, {true, 0.7, "up", 0.8},
    {true, 0.5, "min", 0.5}, {true, 0.7, "max", 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.bugs << " " << c.from << " " << c.argument);
    const auto next = c.bugs ? GlidePolarActions::NextBugs(c.from, c.argument)
                             : GlidePolarActions::NextBallast(c.from, c.argument);
    ASSERT_TRUE(next);
    EXPECT_NEAR(*next, c.to, 1e-9);
  }
  EXPECT_FALSE(GlidePolarActions::NextBallast(0.5, "show"));
  EXPECT_FALSE(GlidePolarActions::NextBugs(0.5, ""));
}

/* Clamped at 5 m/s: nothing changes and nothing is sent; a change
   switches auto MacCready off. */
TEST_F(GlidePolarActionsTest, MacCreadyStep)
{
  settings.polar.glide_polar_task.SetMC(5);
  settings.task.auto_mc = true;
  EXPECT_FALSE(GlidePolarActions::StepMacCready(settings, 0.1, false));
  EXPECT_TRUE(port.sent.empty());
  EXPECT_TRUE(settings.task.auto_mc);

  EXPECT_TRUE(GlidePolarActions::StepMacCready(settings, -0.5, false));
  EXPECT_NEAR(settings.polar.glide_polar_task.GetMC(), 4.5, 1e-9);
  EXPECT_FALSE(settings.task.auto_mc);
  EXPECT_EQ(port.sent, std::vector<std::string>{"mc=4.5"});
}

/* In abort mode the safety value moves (clamped at 10) and the devices
   learn the value the glide computer flies. */
TEST_F(GlidePolarActionsTest, AbortModeMovesSafetyValue)
{
  settings.polar.glide_polar_task.SetMC(2);
  settings.task.safety_mc = 10;
  EXPECT_FALSE(GlidePolarActions::StepMacCready(settings, 0.1, true));
  EXPECT_TRUE(port.sent.empty());

  settings.task.safety_mc = 1;
  EXPECT_TRUE(GlidePolarActions::StepMacCready(settings, 0.5, true));
  EXPECT_NEAR(settings.task.safety_mc, 1.5, 1e-9);
  EXPECT_EQ(settings.polar.glide_polar_task.GetMC(), 2);
  EXPECT_EQ(port.sent, std::vector<std::string>{"mc=1.5"});

  /* crossing above the MacCready value: the MacCready value again */
  port.sent.clear();
  EXPECT_TRUE(GlidePolarActions::StepMacCready(settings, 1, true));
  EXPECT_EQ(port.sent, std::vector<std::string>{"mc=2"});

  /* above both: nothing to tell */
  port.sent.clear();
  EXPECT_TRUE(GlidePolarActions::StepMacCready(settings, 1, true));
  EXPECT_TRUE(port.sent.empty());
}

TEST_F(GlidePolarActionsTest, ApplyAbortMacCready)
{
  settings.polar.glide_polar_task.SetMC(2);
  settings.task.safety_mc = 0.5;
  GlidePolarActions::ApplyAbortMacCready(settings, true);
  GlidePolarActions::ApplyAbortMacCready(settings, false);
  EXPECT_EQ(port.sent, (std::vector<std::string>{"mc=0.5", "mc=2"}));

  port.sent.clear();
  settings.task.safety_mc = 3;
  GlidePolarActions::ApplyAbortMacCready(settings, true);
  EXPECT_TRUE(port.sent.empty());
}

TEST_F(GlidePolarActionsTest, BallastEvent)
{
  settings.polar.glide_polar_task.SetBallastFraction(0.456);
  Run("Ballast", "show");
  EXPECT_EQ(messages, std::vector<std::string>{"Ballast %|45"});

  Run("Ballast", "max");
  EXPECT_DOUBLE_EQ(settings.polar.glide_polar_task.GetBallastFraction(), 1);
  EXPECT_EQ(port.Count("ballast="), 1u);

  /* already full: nothing sent */
  Run("Ballast", "up");
  EXPECT_EQ(port.Count("ballast="), 1u);

  messages.clear();
  Run("Ballast", "toggle");
  Run("Ballast", "toggle");
  EXPECT_EQ(messages, (std::vector<std::string>{"Ballast dump started|",
                                                "Ballast dump stopped|"}));

  messages.clear();
  settings.plane.dump_time = 0;
  Run("Ballast", "toggle");
  EXPECT_EQ(messages, std::vector<std::string>{
    "Ballast dump time is 0 in plane profile|"});
  EXPECT_FALSE(settings.polar.ballast_timer_active);
}

TEST_F(GlidePolarActionsTest, BugsEvent)
{
  settings.polar.bugs = 0.55;
  Run("Bugs", "down");
  EXPECT_DOUBLE_EQ(settings.polar.bugs, 0.5);
  EXPECT_EQ(port.sent, std::vector<std::string>{"bugs=0.5"});

  Run("Bugs", "min");
  EXPECT_EQ(port.sent.size(), 1u);

  Run("Bugs", "show");
  EXPECT_EQ(messages, std::vector<std::string>{"Bugs performance|50"});
}

/* No task manager before start-up: the event does nothing. */
TEST_F(GlidePolarActionsTest, MacCreadyEventWithoutTaskManager)
{
  settings.polar.glide_polar_task.SetMC(1);
  Run("MacCready", "up");
  Run("MacCready", "show");
  EXPECT_EQ(settings.polar.glide_polar_task.GetMC(), 1);
  EXPECT_TRUE(messages.empty());
}
