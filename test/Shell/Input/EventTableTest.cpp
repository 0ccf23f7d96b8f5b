#include "InputTestUtil.hpp"
#include "Shell/Components.hpp"
#include "Shell/Input/EventOrigin.hpp"
#include "Shell/Input/InputEvents.hpp"
#include "Shell/Input/InputNames.hpp"

#include "FlightData/Settings/UISettings.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "support/LogWatch.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace InputEvents;
using Strings = std::vector<std::string>;

namespace {

constexpr EventPermission R = EventPermission::RUN, A = EventPermission::ASK,
  X = EventPermission::REFUSE;

constexpr EventSource SOURCES[] = {
  EventSource::SCRIPT, EventSource::LOADED_TRIGGER, EventSource::LOADED_PRESS,
  EventSource::BUILT_IN,
};

} // namespace

/* Every event of the table has a permission for every source; only these
   do anything but run, and a source nearer the pilot is never held
   tighter than one farther from him. */
TEST(EventTable, EveryEventIsClassified)
{
  /* script, loaded gce/ne, loaded key/gesture/menu, built-in */
  const std::map<std::string, EventPermissions> guarded = {
    {"Run", {X, A, A, A}},
    {"RunLuaFile", {A, A, A, A}},
    {"ProfileLoad", {X, R, R, R}},
    {"ProfileSave", {X, A, A, A}},
    {"TaskSave", {X, A, A, A}},
    {"SendNMEA", {X, A, A, R}},
    {"SendNMEAPort1", {X, A, A, R}},
    {"SendNMEAPort2", {X, A, A, R}},
    {"AdjustVarioFilter", {X, A, A, R}},
    {"ExchangeFrequencies", {X, A, A, R}},
  };

  std::set<std::string> names;
  for (unsigned i = 0; i < N_EVENT_HANDLERS; ++i) {
    const char *name = GetEventTableName(i);
    ASSERT_NE(name, nullptr) << i;
    SCOPED_TRACE(name);
    EXPECT_TRUE(names.emplace(name).second);
    const Handler handler = FindEventHandler(name);
    ASSERT_NE(handler, nullptr);

    const auto g = guarded.find(name);
    for (const EventSource source : SOURCES) {
      SCOPED_TRACE(unsigned(source));
      const EventPermission p = GetEventPermission(name, source);
      EXPECT_EQ(p, g != guarded.end() ? g->second[unsigned(source)] : R);
      EXPECT_EQ(GetEventPermission(handler, source), p);
    }

    /* a script <= a loaded file's computer event <= its key <= built-in */
    for (unsigned s = 1; s < N_EVENT_SOURCES; ++s)
      EXPECT_LE(GetEventPermission(name, SOURCES[s]),
                GetEventPermission(name, SOURCES[s - 1])) << s;
  }
  EXPECT_EQ(GetEventTableName(N_EVENT_HANDLERS), nullptr);
  for (const auto &[name, permissions] : guarded)
    EXPECT_TRUE(names.contains(name)) << name;

  /* what is not in the table is refused everywhere */
  for (const EventSource source : SOURCES) {
    EXPECT_EQ(GetEventPermission("NoSuchEvent", source), X);
    EXPECT_EQ(GetEventPermission(Handler{nullptr}, source), X);
  }
}

namespace {

/** A menu bar without windows, every button enabled. */
struct FakeHost final : InputEventsHost {
  bool HasDialog() const noexcept override { return false; }
  bool IsMenuButtonEnabled(unsigned) const noexcept override { return true; }
  void ShowMenu(const Menu &, const Menu *, bool) override {}
  void UpdatePanMargin(bool) noexcept override {}
  bool IsPanning() const noexcept override { return false; }
};

/** The process-wide input events with the built-in configuration and a
    loaded file over it; the questions they ask, answered "No". */
struct EventSourceFixture : ::testing::Test {
  FakeHost host;
  Strings questions;
  decltype(show_message_box)::Scoped boxes{show_message_box,
    [this](const char *text, const char *caption, unsigned) {
      questions.push_back(std::string(caption) + ": " + text);
      return IDNO;
    }};

  EventSourceFixture() {
    InputEvents::Reset();
    InputEvents::ForgetPilotAnswers();
    InputEvents::GetConfig().SetDefaults();
    InputEvents::SetHost(&host);
    program_started = true;
    GetUISettings().menu_timeout = 10;
  }

  ~EventSourceFixture() override {
    program_started = false;
    InputEvents::SetHost(nullptr);
    InputEvents::Reset();
    InputEvents::ForgetPilotAnswers();
    InputEvents::GetConfig().Clear();
  }
};

} // namespace

/* An instrument command of a loaded file asks first, from a key, a
   gesture, a menu button or a computer event alike, once per sentence;
   the built-in configuration's own buttons act at the press. */
TEST_F(EventSourceFixture, InstrumentCommandsOfALoadedFileAsk)
{
  InputConfig &config = InputEvents::GetConfig();
  const unsigned builtin = config.n_events;
  InputTest::Parse(config,
    "mode=default\ntype=key\ndata=F6\nevent=SendNMEAPort1 PFLAC,S,NMEAOUT,0\n\n"
    "mode=default\ntype=gesture\ndata=DU\nevent=AdjustVarioFilter save\n\n"
    "mode=Nav\ntype=label\nlocation=1\nlabel=Nav\nevent=ExchangeFrequencies\n\n"
    "mode=default\ntype=gce\ndata=TAKEOFF\nevent=SendNMEA PDVSC,S,StoreToEeprom,2\n");
  ASSERT_GT(config.n_events, builtin);
  EXPECT_TRUE(config.IsBuiltInEvent(builtin - 1));
  EXPECT_FALSE(config.IsBuiltInEvent(builtin));

  const TestUtil::LogWatch log;
  const Strings expected = {
    "Send to device: Send \"PFLAC,S,NMEAOUT,0\" to device A?",
    "Send to device: Send \"StoreToEeprom 2\" to the Vega variometers?",
    "Send to device: Swap the active and standby frequencies of the radios?",
    "Send to device: Send \"PDVSC,S,StoreToEeprom,2\" to the Vega variometers?",
  };
  auto fire_all = [&] {
    EXPECT_TRUE(InputEvents::ProcessKey(0x4000003F));
    EXPECT_TRUE(InputEvents::ProcessGesture("DU"));
    const Menu *nav = InputEvents::FindMenu("Nav");
    ASSERT_NE(nav, nullptr);
    InputEvents::SetModeByName("Nav");
    InputEvents::ProcessEvent((*nav)[1].event);
    InputEvents::SetDefaultMode();
    EXPECT_TRUE(InputEvents::ProcessGlideComputerEvent(
      unsigned(InputEvents::FindGCE("TAKEOFF"))));
  };
  fire_all();
  EXPECT_EQ(questions, expected);
  EXPECT_EQ(log.Count("SendNMEAPort1 PFLAC,S,NMEAOUT,0: not sent, the pilot "
                      "did not agree"), 1u);
  EXPECT_EQ(log.Count("AdjustVarioFilter StoreToEeprom 2: not sent"), 1u);

  /* a no is asked again next time; a yes only once */
  decltype(show_message_box)::Scoped yes{show_message_box,
    [this](const char *text, const char *caption, unsigned) {
      questions.push_back(std::string(caption) + ": " + text);
      return IDYES;
    }};
  questions.clear();
  fire_all();
  fire_all();
  EXPECT_EQ(questions, expected);

  /* the built-in Vario menu's "Store" and "Setup Stall" send at once */
  questions.clear();
  const Menu *vario = InputEvents::FindMenu("Vario2");
  ASSERT_NE(vario, nullptr);
  unsigned pressed = 0;
  InputEvents::SetModeByName("Vario2");
  for (unsigned i = 0; i < Menu::MAX_ITEMS; ++i)
    if ((*vario)[i].IsDefined() && config.IsBuiltInEvent((*vario)[i].event)) {
      InputEvents::ProcessEvent((*vario)[i].event);
      ++pressed;
    }
  EXPECT_GT(pressed, 0u);
  EXPECT_TRUE(questions.empty());
}
