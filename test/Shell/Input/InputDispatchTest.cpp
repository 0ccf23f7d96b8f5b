#include "InputTestUtil.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "Shell/Input/InputEvents.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/Components.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Foundation/OS/StatusMessage.hpp"

#include <gtest/gtest.h>

#include <thread>

using namespace InputTest;
using Strings = std::vector<std::string>;

namespace {

constexpr unsigned RETURN = 13, F5 = 0x4000003E;

/** A menu bar without windows: every button enabled unless listed. */
struct FakeHost final : InputEventsHost {
  bool dialog = false, panning = false;
  std::vector<unsigned> disabled;
  unsigned full_updates = 0, partial_updates = 0;
  const Menu *shown = nullptr;
  std::vector<bool> margins;

  bool HasDialog() const noexcept override { return dialog; }
  bool IsMenuButtonEnabled(unsigned i) const noexcept override {
    return std::find(disabled.begin(), disabled.end(), i) == disabled.end();
  }
  void ShowMenu(const Menu &menu, const Menu *, bool full) override {
    shown = &menu;
    ++(full ? full_updates : partial_updates);
  }
  void UpdatePanMargin(bool menu_mode) noexcept override {
    margins.push_back(menu_mode && panning);
  }
  bool IsPanning() const noexcept override { return panning; }
};

/** The process-wide input events over a fake host, with the status
    messages they post. */
struct DispatchFixture : ::testing::Test {
  FakeHost host;
  Strings messages;
  Hook<void(const char *, const char *)>::Scoped status{add_status_message,
    [this](const char *text, const char *) { messages.emplace_back(text); }};

  DispatchFixture() {
    InputEvents::Reset();
    InputEvents::GetConfig().Clear();
    InputEvents::SetHost(&host);
    program_started = true;
    GetUISettings().menu_timeout = 10;
  }

  ~DispatchFixture() override {
    program_started = false;
    InputEvents::SetFlavour(nullptr);
    InputEvents::SetHost(nullptr);
    InputEvents::Reset();
    InputEvents::GetConfig().Clear();
  }

  void Load(const std::string &text) {
    Parse(InputEvents::GetConfig(), text);
  }
};

} // namespace

TEST_F(DispatchFixture, OverlayModeFollowsTheFlavour)
{
  Load("mode=default\ntype=key\ndata=RETURN\nevent=StatusMessage plain\n\n"
       "mode=default.Traffic\ntype=key\ndata=RETURN\nevent=StatusMessage traffic\n\n"
       "mode=default.Traffic\ntype=key\ndata=A\nevent=Null\n");

  EXPECT_TRUE(InputEvents::ProcessKey(RETURN));
  InputEvents::SetFlavour("Traffic");
  EXPECT_NE(InputEvents::GetOverlayMode(), 0u);
  EXPECT_TRUE(InputEvents::ProcessKey(RETURN));
  InputEvents::SetFlavour(nullptr);
  EXPECT_TRUE(InputEvents::ProcessKey(RETURN));
  EXPECT_EQ(messages, (Strings{"plain", "traffic", "plain"}));

  /* no binding anywhere */
  EXPECT_FALSE(InputEvents::ProcessKey(F5));
}

TEST_F(DispatchFixture, FlavourSetTwiceRefreshesOnce)
{
  Load("mode=default.Traffic\ntype=label\n");
  InputEvents::SetFlavour("Traffic");
  EXPECT_EQ(host.full_updates, 1u);
  InputEvents::SetFlavour("Traffic");
  EXPECT_EQ(host.full_updates, 1u);
  /* a flavour without an overlay mode changes nothing on screen */
  InputEvents::SetFlavour("Vario");
  EXPECT_EQ(host.full_updates, 2u);
  InputEvents::SetFlavour("TA");
  EXPECT_EQ(host.full_updates, 2u);
}

TEST_F(DispatchFixture, DisabledMenuButtonBlocksItsKey)
{
  Load("mode=default\ntype=key\ndata=F5\nevent=StatusMessage menu\n"
       "location=4\nlabel=Item\n\n"
       "mode=default\ntype=key\ndata=A\nevent=StatusMessage free\n");

  host.disabled = {4};
  EXPECT_TRUE(InputEvents::ProcessKey(F5));   /* handled, but nothing ran */
  EXPECT_TRUE(InputEvents::ProcessKey('a'));
  EXPECT_EQ(messages, (Strings{"free"}));
  /* the menu item's run refreshes the buttons (partially) */
  host.disabled.clear();
  const unsigned partial = host.partial_updates;
  EXPECT_TRUE(InputEvents::ProcessKey(F5));
  EXPECT_EQ(messages, (Strings{"free", "menu"}));
  EXPECT_EQ(host.partial_updates, partial + 1);
}

TEST_F(DispatchFixture, ChainStopsWhenInputEndsAndInactiveInputIsIgnored)
{
  /* only events of the table run: the dialog seam of one ends input */
  InputEvents::InstallEventSeam("FileManager", [](std::string_view) {
    program_started = false;
  });
  auto &c = InputEvents::GetConfig();
  const auto status = InputEvents::FindEventHandler("StatusMessage");
  unsigned e = c.AppendEvent(status, "third", 0);
  e = c.AppendEvent(status, "second", e);
  e = c.AppendEvent(InputEvents::FindEventHandler("FileManager"), {}, e);
  c.SetKeyEvent(0, F5, e);

  EXPECT_TRUE(InputEvents::ProcessKey(F5));
  InputEvents::InstallEventSeam("FileManager", {});
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(InputEvents::ProcessKey(F5));
  EXPECT_FALSE(InputEvents::ProcessGlideComputerEvent(0));
}

TEST_F(DispatchFixture, GlideComputerQueueKeepsTenInOrderFromAnyThread)
{
  std::string file;
  for (unsigned i = 0; i < 11; ++i)
    file += "mode=default\ntype=gce\ndata=" +
      std::string(InputEvents::GetGCEName(i)) +
      "\nevent=StatusMessage " + std::to_string(i) + "\n\n";
  Load(file);

  std::thread t1([] {
    for (unsigned i = 0; i < 5; ++i)
      InputEvents::QueueGlideComputerEvent(i);
  });
  t1.join();
  std::thread t2([] {
    for (unsigned i = 5; i < 11; ++i)
      InputEvents::QueueGlideComputerEvent(InputEvents::GetGCEName(i));
  });
  t2.join();

  InputEvents::ProcessQueues();
  EXPECT_EQ(messages, (Strings{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
  messages.clear();
  InputEvents::ProcessQueues();
  EXPECT_TRUE(messages.empty());

  /* out-of-range and unknown events never reach the queue */
  InputEvents::QueueGlideComputerEvent(28u);
  InputEvents::QueueGlideComputerEvent("NOPE");
  InputEvents::QueueGlideComputerEvent(nullptr);
  InputEvents::ProcessQueues();
  EXPECT_TRUE(messages.empty());
}

TEST_F(DispatchFixture, NmeaEventsAreBounded)
{
  Load("mode=default\ntype=ne\ndata=COUNT\nevent=StatusMessage count\n\n"
       "mode=default\ntype=ne\ndata=UP_IN_FLAP_ZERO\nevent=StatusMessage up\n\n"
       "mode=default\ntype=ne\ndata=DOWN_IN_FLAP_ZERO\nevent=StatusMessage down\n");
  EXPECT_TRUE(InputEvents::ProcessNmeaEvent(130));
  EXPECT_FALSE(InputEvents::ProcessNmeaEvent(131));
  EXPECT_FALSE(InputEvents::ProcessNmeaEvent(132));
  EXPECT_FALSE(InputEvents::ProcessNmeaEvent(~0u));
  InputEvents::QueueNmeaEvent(5000);

  /* switch bit 1 going up then down */
  InputEvents::ProcessSwitches(2, 0);
  InputEvents::ProcessQueues();
  InputEvents::ProcessSwitches(2, 0);
  InputEvents::ProcessSwitches(0, 0);
  InputEvents::ProcessQueues();
  EXPECT_EQ(messages, (Strings{"count", "up", "down"}));
}

TEST_F(DispatchFixture, TakeoffSetsTheQuickMenuPhase)
{
  /* a new pass starts on the ground */
  EXPECT_EQ(InputEvents::GetQuickMenuPhase(), InputEvents::QuickMenuPhase::GROUND);
  InputEvents::ProcessGlideComputerEvent(unsigned(InputEvents::FindGCE("TAKEOFF")));
  EXPECT_EQ(InputEvents::GetQuickMenuPhase(), InputEvents::QuickMenuPhase::FLIGHT);
  InputEvents::ProcessGlideComputerEvent(unsigned(InputEvents::FindGCE("LANDING")));
  EXPECT_EQ(InputEvents::GetQuickMenuPhase(), InputEvents::QuickMenuPhase::AFTER);
}

TEST_F(DispatchFixture, MenuTimesOut)
{
  Load("mode=default\ntype=key\ndata=F5\nevent=Mode Menu\n");

  /* the event that opened it leaves the ticks at 0: 11th tick */
  InputEvents::ProcessKey(F5);
  ASSERT_TRUE(InputEvents::IsMode("Menu"));
  for (unsigned tick = 1; tick <= 10; ++tick) {
    InputEvents::ProcessMenuTimer();
    EXPECT_TRUE(InputEvents::IsMode("Menu")) << tick;
  }
  InputEvents::ProcessMenuTimer();
  EXPECT_TRUE(InputEvents::IsDefaultMode());

  /* ShowMenu() runs one step at once: 10th tick; a dialog stops it */
  InputEvents::ShowMenu();
  for (unsigned tick = 1; tick <= 9; ++tick) {
    InputEvents::ProcessMenuTimer();
    if (tick == 5) {
      host.dialog = true;
      for (unsigned i = 0; i < 30; ++i)
        InputEvents::ProcessMenuTimer();
      host.dialog = false;
    }
    EXPECT_TRUE(InputEvents::IsMode("Menu")) << tick;
  }
  InputEvents::ProcessMenuTimer();
  EXPECT_TRUE(InputEvents::IsDefaultMode());
}

TEST_F(DispatchFixture, FullUpdateWaitsForTheDialog)
{
  host.dialog = true;
  InputEvents::SetModeByName("Menu");
  EXPECT_EQ(host.full_updates, 0u);
  host.dialog = false;
  InputEvents::ProcessMenuTimer();
  EXPECT_EQ(host.full_updates, 1u);
  EXPECT_EQ(host.partial_updates, 0u);
}

TEST_F(DispatchFixture, PanningMakesTheDefaultModeReadAsPan)
{
  Load("mode=pan\ntype=key\ndata=A\nevent=StatusMessage pan\n");
  EXPECT_FALSE(InputEvents::ProcessKey('A'));
  host.panning = true;
  EXPECT_EQ(InputEvents::GetEffectiveMode(), 1u);
  EXPECT_TRUE(InputEvents::ProcessKey('A'));
  EXPECT_EQ(messages, (Strings{"pan"}));

  /* the menu over the panned map asks for the margin, closing it not */
  InputEvents::ShowMenu();
  ASSERT_FALSE(host.margins.empty());
  EXPECT_TRUE(host.margins.back());
  InputEvents::SetDefaultMode();
  EXPECT_FALSE(host.margins.back());
}

TEST_F(DispatchFixture, GesturesRunTheirChainAndGiveHints)
{
  Load("mode=default\ntype=gesture\ndata=DU\nevent=Mode Menu\n\n"
       "mode=default\ntype=gesture\ndata=U\nevent=StatusMessage up\n"
       "event=Zoom in\n");
  EXPECT_TRUE(InputEvents::IsGesture("U"));
  EXPECT_FALSE(InputEvents::IsGesture("L"));
  EXPECT_STREQ(InputEvents::GetGestureHint("U"), "Zoom in");
  EXPECT_STREQ(InputEvents::GetGestureHint("DU"), "Menu");
  EXPECT_EQ(InputEvents::GetGestureHint("L"), nullptr);

  EXPECT_TRUE(InputEvents::ProcessGesture("U"));
  EXPECT_FALSE(InputEvents::ProcessGesture("UDU"));
  EXPECT_EQ(messages, (Strings{"up"}));
  EXPECT_TRUE(InputEvents::ProcessGesture("DU"));
  EXPECT_TRUE(InputEvents::IsMode("Menu"));
}

#include "Shell/LuaHooks.hpp"

/* the scripts' hooks: a key reaches them and its own event too; a
   handled gesture goes no further; an event reaches them only while no
   binding of its own runs */
TEST_F(DispatchFixture, ScriptHooksSeeKeysGesturesAndUnboundEvents)
{
  Load("mode=default\ntype=key\ndata=F5\nevent=StatusMessage key event\n\n"
       "mode=default\ntype=gesture\ndata=DU\nevent=StatusMessage gesture event\n\n"
       "mode=default\ntype=gce\ndata=TAKEOFF\nevent=StatusMessage takeoff event\n");

  std::vector<unsigned> keys, ids;
  Strings gestures;
  decltype(LuaHooks::fire_key)::Scoped key{LuaHooks::fire_key, [&](unsigned k) {
    keys.push_back(k);
    return true;
  }};
  decltype(LuaHooks::fire_gesture)::Scoped gesture{LuaHooks::fire_gesture,
    [&](std::string_view g) {
      gestures.emplace_back(g);
      return g == "UD";
    }};
  decltype(LuaHooks::has_gesture_handler)::Scoped has{LuaHooks::has_gesture_handler,
    [](std::string_view g) { return g == "UD"; }};
  decltype(LuaHooks::fire_event)::Scoped event{LuaHooks::fire_event,
    [&](unsigned id) {
      ids.push_back(id);
      return true;
    }};

  EXPECT_TRUE(InputEvents::ProcessKey(F5));
  EXPECT_EQ(keys, std::vector<unsigned>{F5});

  EXPECT_TRUE(InputEvents::ProcessGesture("UD"));
  EXPECT_TRUE(InputEvents::IsGesture("UD"));
  EXPECT_TRUE(InputEvents::ProcessGesture("DU"));
  EXPECT_EQ(gestures, (Strings{"UD", "DU"}));

  const unsigned takeoff = unsigned(InputEvents::FindGCE("TAKEOFF"));
  const unsigned landing = unsigned(InputEvents::FindGCE("LANDING"));
  EXPECT_TRUE(InputEvents::ProcessGlideComputerEvent(takeoff));
  EXPECT_TRUE(InputEvents::ProcessGlideComputerEvent(landing));
  EXPECT_TRUE(InputEvents::ProcessNmeaEvent(3));
  EXPECT_EQ(ids, (std::vector<unsigned>{landing, 28 + 3}));

  EXPECT_EQ(messages, (Strings{"key event", "gesture event", "takeoff event"}));
}

#include "Foundation/OS/LogFile.hpp"
#include "Forms/Dialog/MessageBox.hpp"

/* one event file binds "Run" to a key, a gesture and start-up: each
   asks, "No" the default; its sentences ask too, from its key as from a
   computer event: its key is not the pilot's consent to what it sends */
TEST_F(DispatchFixture, RunAndSentencesOfALoadedFileAsk)
{
  Load("mode=default\ntype=key\ndata=F5\nevent=Run /nonexistent/zeplor-run-key\n\n"
       "mode=default\ntype=gesture\ndata=U\nevent=Run /nonexistent/zeplor-run-gesture\n\n"
       "mode=default\ntype=gce\ndata=STARTUP_REAL\nevent=Run /nonexistent/zeplor-run-startup\n\n"
       "mode=default\ntype=key\ndata=RETURN\nevent=SendNMEAPort1 PFLAC,R,ID\n\n"
       "mode=default\ntype=gce\ndata=TAKEOFF\nevent=SendNMEAPort1 PFLAC,S,NMEAOUT,0\n\n"
       "mode=default\ntype=ne\ndata=DOWN_IN_FLAP_POS\nevent=SendNMEAPort2 PFLAC,R,ID\n");
  Strings questions;
  decltype(show_message_box)::Scoped box{show_message_box,
    [&](const char *text, const char *, unsigned flags) {
      questions.emplace_back(text);
      EXPECT_EQ(flags & 0xf0f, MB_YESNO | MB_DEFBUTTON2);
      return 0;
    }};

  EXPECT_TRUE(InputEvents::ProcessKey(F5));
  EXPECT_TRUE(InputEvents::ProcessGesture("U"));
  InputEvents::QueueGlideComputerEvent("STARTUP_REAL");
  InputEvents::ProcessQueues();
  EXPECT_EQ(questions, (Strings{
    "Start the program \"/nonexistent/zeplor-run-key\"?",
    "Start the program \"/nonexistent/zeplor-run-gesture\"?",
    "Start the program \"/nonexistent/zeplor-run-startup\"?"}));

  questions.clear();
  EXPECT_TRUE(InputEvents::ProcessKey(RETURN));
  EXPECT_EQ(questions, (Strings{"Send \"PFLAC,R,ID\" to device A?"}));
  questions.clear();
  InputEvents::QueueGlideComputerEvent("TAKEOFF");
  InputEvents::ProcessQueues();
  const int flap = InputEvents::FindNE("DOWN_IN_FLAP_POS");
  ASSERT_GE(flap, 0);
  EXPECT_TRUE(InputEvents::ProcessNmeaEvent(unsigned(flap)));
  EXPECT_EQ(questions, (Strings{
    "Send \"PFLAC,S,NMEAOUT,0\" to device A?",
    "Send \"PFLAC,R,ID\" to device B?"}));
}
