#include "Dialogs/Airspace/AirspaceWarningPopups.hpp"
#include "Dialogs/Airspace/AirspaceWarningWidget.hpp"
#include "Dialogs/Airspace/CurrentAirspacesWidget.hpp"
#include "Dialogs/Airspace/AirspaceWarningTexts.hpp"
#include "GlideComputer/GlideComputerHooks.hpp"
#include "GlideComputer/Monitors/AllMonitors.hpp"
#include "Geodata/Airspace/AirspaceWarningManager.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "Geodata/Airspace/AirspaceTestUtil.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Shell/Components.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "TaskGlide/TaskStats.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

/* a restricted circle of 2 NM (3704 m) around 47° N 8° E, GND to FL100,
   and a danger area of 1 NM inside it up to 1500 m */
constexpr const char *OPENAIR =
  "AC R\n"
  "AN ED-R TEST\n"
  "AL GND\n"
  "AH FL100\n"
  "V X=47:00:00 N 008:00:00 E\n"
  "DC 2\n"
  "AC Q\n"
  "AN ED-D INNER\n"
  "AL GND\n"
  "AH 1500m MSL\n"
  "V X=47:00:00 N 008:00:00 E\n"
  "DC 1\n";

const GeoPoint CENTRE = GeoPoint::FromDegrees(8, 47);

GeoPoint
West(double metres)
{
  return FindLatitudeLongitude(CENTRE, Angle::Degrees(270), metres);
}

AircraftState
At(const GeoPoint &location, double altitude)
{
  AircraftState s;
  s.Reset();
  s.location = location;
  s.altitude = altitude;
  s.altitude_agl = altitude - 400;
  s.ground_speed = 50;
  s.true_airspeed = 50;
  s.track = Angle::Degrees(90);
  s.flying = true;
  s.time = 36000;
  return s;
}

/** The main window of the test holds what the popups show. */
struct Host {
  UiTest::Driver &ui;
  std::unique_ptr<Widget> widget;
  unsigned shown = 0;

  explicit Host(UiTest::Driver &_ui) noexcept :ui(_ui) {}

  ~Host() noexcept {
    Set(nullptr);
  }

  void Set(std::unique_ptr<Widget> w) {
    if (widget) {
      widget->Hide();
      widget->Unprepare();
      widget.reset();
    }
    widget = std::move(w);
    if (widget) {
      ++shown;
      const PixelRect rc{0, 300, 640, 420};
      widget->Initialise(ui.GetMainWindow(), rc);
      widget->Prepare(ui.GetMainWindow(), rc);
      widget->Show(rc);
    }
  }
};

class AirspaceWarningPopupTest : public testing::Test {
protected:
  UiTest::Driver ui;
  AirspaceTest::Parsed parsed;
  std::optional<AirspaceWarningManager> manager;
  std::optional<ProtectedAirspaceWarningManager> warnings;
  UIBlackboard blackboard;
  std::optional<AirspaceWarningMonitor> monitor;
  Host host{ui};
  TaskStats task;
  GlidePolar polar{1.5};

  std::vector<unsigned> sounds;
  std::vector<std::string> messages;

  decltype(play_airspace_warning_sound)::Scoped sound_hook{
    play_airspace_warning_sound,
    [this](unsigned state, const AirspaceInterceptSolution &, double) {
      sounds.push_back(state);
    }};
  decltype(add_status_message)::Scoped message_hook{
    add_status_message, [this](const char *text, const char *) {
      messages.push_back(text);
    }};
  decltype(airspace_warning_view)::Scoped view_hook{
    airspace_warning_view, []() -> AirspaceWarningView * {
      return &GetAirspaceWarningPopups();
    }};

  void SetUp() override {
    AirspaceTest::ParseText(parsed, OPENAIR);
    ASSERT_EQ(parsed.airspaces.GetSize(), 2u);

    AirspaceWarningConfig config;
    config.SetDefaults();
    config.warning_time = 30;
    manager.emplace(config, parsed.airspaces);
    warnings.emplace(*manager);
    SetAirspaceWarnings(&*warnings);

    blackboard.SetBasic().Reset();
    blackboard.SetCalculated().Reset();
    blackboard.SetComputerSettings().SetDefaults();
    blackboard.SetUISettings().SetDefaults();
    GetComputerSettings().SetDefaults();

    task.Reset();
    GetAirspaceWarningPopups().SetHost([this](std::unique_ptr<Widget> w) {
      host.Set(std::move(w));
    });
    monitor.emplace(blackboard);
    monitor->Reset();
  }

  void TearDown() override {
    host.Set(nullptr);
    monitor.reset();
    GetAirspaceWarningPopups().SetHost({});
    SetAirspaceWarnings(nullptr);
  }

  void Fly(const GeoPoint &location, double altitude = 1000) {
    ProtectedAirspaceWarningManager::ExclusiveLease lease(*warnings);
    lease->Update(At(location, altitude), polar, task, false, 1);
  }

  AirspaceWarningWidget *Popup() const {
    return GetAirspaceWarningPopups().GetPopup();
  }

  CurrentAirspacesWidget *Current() const {
    return GetAirspaceWarningPopups().GetCurrent();
  }
};

} // namespace

TEST_F(AirspaceWarningPopupTest, NearThenInsideReplacesThePopupAndPlaysTheInsideSound)
{
  Fly(West(4704));   /* 1 km from the border at 50 m/s */
  monitor->Check();
  ASSERT_NE(Popup(), nullptr);
  EXPECT_EQ(host.shown, 1u);
  EXPECT_EQ(Popup()->GetLines().first, "Near: ED-R TEST");
  EXPECT_FALSE(Popup()->GetLines().second.empty());
  EXPECT_EQ(sounds, std::vector<unsigned>{3});
  EXPECT_TRUE(monitor->IsTimerActive());

  /* closer: the same pop-up with new texts, no sound */
  const std::string before = Popup()->GetMessage();
  Fly(West(4204));
  monitor->Check();
  ASSERT_NE(Popup(), nullptr);
  EXPECT_EQ(host.shown, 1u);
  EXPECT_NE(std::string(Popup()->GetMessage()), before);
  EXPECT_EQ(sounds.size(), 1u);

  /* inside: a new, red pop-up without a second line */
  Fly(West(3000));
  monitor->Check();
  ASSERT_NE(Popup(), nullptr);
  EXPECT_EQ(host.shown, 2u);
  EXPECT_EQ(Popup()->GetState(), unsigned(AirspaceWarning::INSIDE));
  EXPECT_EQ(Popup()->GetLines().first, "Inside: ED-R TEST");
  EXPECT_TRUE(Popup()->GetLines().second.empty());
  EXPECT_STREQ(Popup()->GetMessage(), "Inside: ED-R TEST");
  EXPECT_EQ(sounds, (std::vector<unsigned>{3, 4}));

  /* nothing changed: one comparison, no new pop-up */
  monitor->Check();
  EXPECT_EQ(host.shown, 2u);
}

TEST_F(AirspaceWarningPopupTest, WithoutTheWarningsDialogOnlySounds)
{
  blackboard.SetUISettings().enable_airspace_warning_dialog = false;
  blackboard.SetComputerSettings().airspace.repetitive_sound = true;

  Fly(West(4704));
  monitor->Check();
  EXPECT_EQ(Popup(), nullptr);
  EXPECT_EQ(host.shown, 0u);
  EXPECT_EQ(sounds.size(), 1u);
  EXPECT_FALSE(monitor->IsTimerActive());

  /* no change: silent; a change of the warnings: the sound again */
  monitor->Check();
  EXPECT_EQ(sounds.size(), 1u);
  ui.AdvanceNow(10s);
  ui.Drain();
  EXPECT_EQ(sounds.size(), 1u);

  Fly(West(3000));
  monitor->Check();
  EXPECT_EQ(sounds, (std::vector<unsigned>{3, 4}));
  EXPECT_EQ(Popup(), nullptr);
}

TEST_F(AirspaceWarningPopupTest, AcknowledgedNearWarningWarnsAgainInside)
{
  Fly(West(4704));
  monitor->Check();
  ASSERT_NE(Popup(), nullptr);

  ASSERT_TRUE(Popup()->Acknowledge());
  /* removed after the button's event */
  EXPECT_NE(Popup(), nullptr);
  ui.Drain();
  EXPECT_EQ(Popup(), nullptr);
  EXPECT_EQ(host.widget, nullptr);

  monitor->Check();
  EXPECT_EQ(Popup(), nullptr);

  Fly(West(3000));
  monitor->Check();
  ASSERT_NE(Popup(), nullptr);
  EXPECT_EQ(Popup()->GetState(), unsigned(AirspaceWarning::INSIDE));
}

TEST_F(AirspaceWarningPopupTest, ClearanceButtonFollowsTheClassSetting)
{
  /* restricted (1): clearance off by default */
  Fly(West(4704));
  GetComputerSettings().airspace.class_clearances[1] = false;
  monitor->Check();
  ASSERT_NE(Popup(), nullptr);
  EXPECT_FALSE(IsAirspaceClearanceAllowed(*Popup()->GetAirspace(),
                                          GetComputerSettings().airspace));

  GetComputerSettings().airspace.class_clearances[1] = true;
  EXPECT_TRUE(IsAirspaceClearanceAllowed(*Popup()->GetAirspace(),
                                         GetComputerSettings().airspace));
  ASSERT_TRUE(Popup()->Clearance());
  ui.Drain();
  EXPECT_EQ(Popup(), nullptr);
  EXPECT_TRUE(ProtectedAirspaceWarningManager::Lease(*warnings)->HasClearance(
    *parsed.Find("ED-R TEST")));
}

TEST_F(AirspaceWarningPopupTest, CurrentAirspacesCoveredFirstThenCleared)
{
  const auto outer = parsed.Find("ED-R TEST");
  const auto inner = parsed.Find("ED-D INNER");
  ASSERT_NE(outer, nullptr);
  ASSERT_NE(inner, nullptr);

  /* inside the cleared outer one only (above the inner top): no strip */
  warnings->SetClearance(outer, true);
  Fly(CENTRE, 2000);
  monitor->Check();
  EXPECT_EQ(Popup(), nullptr);
  EXPECT_EQ(Current(), nullptr);

  /* inside both: the inner one is covered by the clearance */
  Fly(CENTRE, 1000);
  monitor->Check();
  EXPECT_EQ(Popup(), nullptr);
  ASSERT_NE(Current(), nullptr);
  const auto &entries = Current()->GetEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].airspace, inner);
  EXPECT_FALSE(entries[0].cleared);
  EXPECT_EQ(entries[1].airspace, outer);
  EXPECT_TRUE(entries[1].cleared);
  EXPECT_EQ(Current()->GetRowsWindow().GetRevokeButton(0), nullptr);
  ASSERT_NE(Current()->GetRowsWindow().GetRevokeButton(1), nullptr);

  /* the same rows again: the strip stays */
  const unsigned shown = host.shown;
  Fly(CENTRE, 1001);
  monitor->Check();
  EXPECT_EQ(host.shown, shown);

  /* "Revoke" runs the check right after its event: the outer airspace
     warns */
  ui.ClickOn(*Current()->GetRowsWindow().GetRevokeButton(1));
  ui.Drain();
  EXPECT_FALSE(ProtectedAirspaceWarningManager::Lease(*warnings)->HasClearance(*outer));
  EXPECT_EQ(Current(), nullptr);
  ASSERT_NE(Popup(), nullptr);
  EXPECT_EQ(Popup()->GetAirspace(), outer);
}

/* The repeat timer copies what the sound needs under the shared lock and
   plays after releasing it: the calculation thread's exclusive lock is
   never kept waiting by a sound. */
TEST_F(AirspaceWarningPopupTest, NoSoundWhileTheManagerIsLocked)
{
  blackboard.SetComputerSettings().airspace.repetitive_sound = true;

  std::atomic_bool writer_got_lock{false};
  std::vector<bool> locked_during_sound;
  decltype(play_airspace_warning_sound)::Scoped probe{
    play_airspace_warning_sound,
    [&](unsigned state, const AirspaceInterceptSolution &, double) {
      sounds.push_back(state);
      /* another thread must get the exclusive lock while a sound plays */
      writer_got_lock = false;
      std::thread writer([&]{
        ProtectedAirspaceWarningManager::ExclusiveLease lease(*warnings);
        writer_got_lock = true;
      });
      const auto deadline = std::chrono::steady_clock::now() + 5s;
      while (!writer_got_lock && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
      locked_during_sound.push_back(!writer_got_lock);
      writer.join();
    }};

  Fly(West(3000));
  monitor->Check();
  ASSERT_TRUE(monitor->IsTimerActive());
  for (unsigned i = 0; i < 8; ++i) {
    ui.AdvanceNow(500ms);
    ui.Drain();
  }

  /* the check's sound and at least two repetitions (every second inside) */
  ASSERT_GE(locked_during_sound.size(), 3u);
  for (bool locked : locked_during_sound)
    EXPECT_FALSE(locked);
}
