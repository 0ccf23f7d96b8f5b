#include "LuaTestUtil.hpp"
#include "Lua/InputEvent.hpp"

#include <gtest/gtest.h>

#include <cstring>

using namespace LuaTest;
using namespace std::chrono_literals;

namespace {

class LuaLifetimeTest : public ::testing::Test, public Fixture {};

} // namespace

/* the error box of one callback runs a loop of the UI; in it another
   callback ends the script's last persistent object: the state must
   outlive the first callback's frame, and close once it returned */
TEST_F(LuaLifetimeTest, StateOutlivesTheCallbackShowingItsError)
{
  /* the first callback fails; the second ends the last object */
  const struct {
    const char *name, *first, *second;
    bool first_is_event, second_is_event;
  } cases[] = {
    {"two timers",
     "zeplor.timer.new(3, function(t) t:cancel() error('x') end)",
     "zeplor.timer.new(8, function(t) t:cancel() end)", false, false},
    {"a failed transfer",
     "zeplor.timer.new(3, function(t) t:cancel() "
     "zeplor.http.Request:new('http://127.0.0.1:9/'):perform() end)",
     "zeplor.timer.new(8, function(t) t:cancel() end)", false, false},
    {"a handler, then a timer",
     "zeplor.input_event.new('gce_landing', function(h) h:cancel() error('x') end)",
     "zeplor.timer.new(8, function(t) t:cancel() end)", true, false},
    {"a timer, then a handler",
     "zeplor.timer.new(3, function(t) t:cancel() error('x') end)",
     "zeplor.input_event.new('gce_takeoff', function(h) h:cancel() end)", false, true},
    {"two handlers",
     "zeplor.input_event.new('gce_landing', function(h) h:cancel() error('x') end)",
     "zeplor.input_event.new('gce_takeoff', function(h) h:cancel() end)", true, true},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> shown;
    unsigned alive_in_box = 0;
    bool second_ran = false;
    decltype(show_message_box)::Scoped box{show_message_box,
      [&](const char *text, const char *caption, unsigned) {
        shown.push_back(std::string(caption) + ": " + text);
        /* the box's loop: the second callback runs meanwhile */
        if (c.second_is_event)
          second_ran = Lua::FireGlideComputerEvent(19);
        else
          second_ran = Advance(8s) > 0;
        alive_in_box = Lua::CountBackground();
        return 1;
      }};

    ASSERT_TRUE(Lua::StartFile(Write("two.lua", std::string(c.first) + "\n" +
                                     c.second).c_str()));
    if (c.first_is_event)
      EXPECT_TRUE(Lua::FireGlideComputerEvent(16));
    else
      Advance(3100ms);

    EXPECT_TRUE(second_ran);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Lua: ", 0), 0u) << shown[0];
    EXPECT_GT(shown[0].size(), 5u);
    /* kept while the first frame waited in its box, closed after */
    EXPECT_EQ(alive_in_box, 1u);
    EXPECT_EQ(Lua::CountBackground(), 0u);
    EXPECT_TRUE(Lua::HasNoInputEventHandlers());
    Advance(10s);
  }
}

/* the shutdown may come while a callback waits in its box: the state of
   that callback is left alone, the others close */
TEST_F(LuaLifetimeTest, ShutdownLeavesABusyStateAlone)
{
  ASSERT_TRUE(Lua::StartFile(Write("idle.lua",
    "zeplor.timer.new(100, function() end)").c_str()));
  ASSERT_TRUE(Lua::StartFile(Write("busy.lua",
    "zeplor.timer.new(1, function(t) t:cancel() error('x') end)").c_str()));

  unsigned left = 99;
  decltype(show_message_box)::Scoped box{show_message_box,
    [&](const char *, const char *, unsigned) {
      Lua::StopAllBackground();
      left = Lua::CountBackground();
      return 1;
    }};
  Advance(1100ms);
  EXPECT_EQ(left, 1u);
  EXPECT_EQ(log.Count("busy.lua: still running at shutdown, not closed"), 1u);
  /* its last timer went: closed on the way out */
  EXPECT_EQ(Lua::CountBackground(), 0u);
}

#include "Lua/InstallLua.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "Shell/Input/EventOrigin.hpp"

/* a script that starts itself: at once (nested) or from a timer
   (queued to the main loop), the chain ends at its bound */
TEST_F(LuaLifetimeTest, ScriptStartingItselfEndsAtTheChainBound)
{
  InstallLua();
  unsigned questions = 0;
  decltype(show_message_box)::Scoped yes{show_message_box,
    [&](const char *, const char *, unsigned) { ++questions; return IDYES; }};

  const struct { const char *name, *code; } cases[] = {
    {"nested.lua", "print('nested') zeplor.fire_legacy_event('RunLuaFile', 'nested.lua')"},
    {"queued.lua", "print('queued') zeplor.timer.new(-1, function() "
                   "zeplor.fire_legacy_event('RunLuaFile', 'queued.lua') end)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(c.name, c.code);
    InputEvents::RunEventSeam("RunLuaFile", path);
    for (unsigned i = 0; i < 3 * Lua::MAX_SCRIPT_CHAIN; ++i)
      Advance(10ms);

    EXPECT_EQ(log.Count(std::string(c.name, std::strlen(c.name) - 4) + "\r\n"),
              Lua::MAX_SCRIPT_CHAIN);
    EXPECT_EQ(log.Count("Lua script " + path + " not started: 9 scripts started "
                        "one by another (from " + path + ")"), 1u);
    EXPECT_EQ(Lua::CountBackground(), 0u);
  }
  /* asked once per script, the answer kept */
  EXPECT_EQ(questions, 2u);
  InputEvents::ForgetPilotAnswers();
}

/* the script started by a running one runs in its caller's time */
TEST_F(LuaLifetimeTest, NestedScriptRunsInItsCallersTime)
{
  InstallLua();
  decltype(show_message_box)::Scoped yes{show_message_box,
    [&](const char *, const char *, unsigned) { return IDYES; }};
  const std::string inner = Write("spin.lua", "while true do end");
  const std::string outer = Write("outer.lua",
    "zeplor.fire_legacy_event('RunLuaFile', 'spin.lua') while true do end");

  const auto start = std::chrono::steady_clock::now();
  InputEvents::RunEventSeam("RunLuaFile", outer);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, Lua::CALL_BUDGET - 100ms);
  EXPECT_LT(took, Lua::CALL_BUDGET + 1s);
  EXPECT_EQ(log.Count("Lua script " + inner + " stopped: it used up its share of time"), 1u);
  EXPECT_EQ(log.Count("Lua script " + outer + " stopped:"), 1u);
  InputEvents::ForgetPilotAnswers();
}
