#include "LuaTestUtil.hpp"
#include "Lua/InputEvent.hpp"
#include "Shell/ExitAction.hpp"
#include "Shell/OS/Signals.hpp"
#include "Foundation/OS/StatusMessage.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>

using namespace LuaTest;
using namespace std::chrono_literals;

namespace {

class LuaStateTest : public ::testing::Test, public Fixture {};

std::string
RunFileError(const std::string &path)
{
  auto state = Lua::NewFullState();
  try {
    Lua::RunFile(state.get(), path.c_str());
  } catch (const std::exception &e) {
    return e.what();
  }
  return {};
}

} // namespace

TEST_F(LuaStateTest, RunFileTable)
{
  const struct {
    const char *name;
    std::string content;
    const char *error; /* part of the message; "" = runs */
  } cases[] = {
    {"empty", "", ""},
    {"bom only", "\xef\xbb\xbf", ""},
    {"lone hash line", "#!/usr/bin/lua", ""},
    {"hash line", "#!/usr/bin/lua\nx = 1\n", ""},
    {"bom, hash, error on line 3", "\xef\xbb\xbf#!/usr/bin/lua\nx = 1\nerror('boom')\n",
     ":3: boom"},
    {"syntax error", "x = = 1", ":1:"},
    {"bytecode", Bytecode("x = 1"), "attempt to load a binary chunk"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string error = RunFileError(Write("t.lua", c.content));
    if (*c.error == 0)
      EXPECT_EQ(error, "");
    else
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }

  EXPECT_EQ(RunFileError(lua_dir + "/missing.lua"), "Failed to open Lua file");
}

TEST_F(LuaStateTest, BytecodeIsRefusedEverywhere)
{
  const std::string chunk = Bytecode("return 42");
  Write("bc.lua", chunk);
  auto state = Lua::NewFullState();
  lua_State *L = state.get();
  lua_pushlstring(L, chunk.data(), chunk.size());
  lua_setglobal(L, "chunk");

  /* load() gives nil and the message */
  for (const char *code : {"f, e = load(chunk)", "f, e = load(chunk, 'x', 'b')",
                           "f, e = load(chunk, 'x', 'bt')",
                           "f, e = loadfile(package.path:gsub('?', 'bc'))"}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(RunLua(L, code), "");
    EXPECT_EQ(Global(L, "f"), "nil");
    EXPECT_NE(Global(L, "e").find("binary chunk"), std::string::npos);
  }

  EXPECT_NE(RunLua(L, "dofile(package.path:gsub('?', 'bc'))").find("binary chunk"),
            std::string::npos);
  EXPECT_NE(RunLua(L, "require 'bc'").find("binary chunk"), std::string::npos);

  /* text still loads */
  EXPECT_EQ(RunLua(L, "v = load('return 7', 'x', 'b')"), "");
  EXPECT_EQ(RunLua(L, "v = load('return 7')()"), "");
  EXPECT_EQ(Global(L, "v"), "7");
}

TEST_F(LuaStateTest, Sandbox)
{
  auto state = Lua::NewFullState();
  lua_State *L = state.get();
  for (const char *name : {"io", "os", "debug", "coroutine", "utf8"})
    EXPECT_EQ(Global(L, name), "nil") << name;
  EXPECT_EQ(RunLua(L, "v = package.loadlib"), "");
  EXPECT_EQ(Global(L, "v"), "nil");
  EXPECT_EQ(RunLua(L, "v = package.cpath"), "");
  EXPECT_EQ(Global(L, "v"), "");
  EXPECT_EQ(RunLua(L, "v = #package.searchers"), "");
  EXPECT_EQ(Global(L, "v"), "2");
  EXPECT_EQ(RunLua(L, "v = zeplor.VERSION"), "");
  EXPECT_EQ(Global(L, "v"), "1.0");

  /* require finds "lua/x.lua" only, never a native library */
  Write("x.lua", "return {answer = 42}");
  Write("y.so", "\x7f" "ELF");
  EXPECT_EQ(RunLua(L, "v = require('x').answer"), "");
  EXPECT_EQ(Global(L, "v"), "42");
  const std::string error = RunLua(L, "require 'y'");
  EXPECT_NE(error.find("module 'y' not found"), std::string::npos) << error;
  EXPECT_EQ(error.find("y.so'"), std::string::npos) << error;

  /* no reading of the standard input */
  EXPECT_NE(RunLua(L, "dofile()"), "");
  EXPECT_NE(RunLua(L, "loadfile()"), "");
}

TEST_F(LuaStateTest, Print)
{
  auto state = Lua::NewFullState();
  lua_State *L = state.get();
  EXPECT_EQ(RunLua(L, "print(1, nil, 'a\\tb')"), "");
  EXPECT_EQ(log.Count("1 nil a b\r\n"), 1u);

  EXPECT_EQ(RunLua(L, "print(string.rep('x', 300) .. 'TAIL')"), "");
  EXPECT_EQ(log.Count(std::string(258, 'x') + "\r\n"), 1u);
  EXPECT_EQ(log.Count("TAIL"), 0u);

  EXPECT_NE(RunLua(L, "tostring = function() return nil end print(1)")
              .find("'tostring' must return a string to 'print'"),
            std::string::npos);
}

TEST_F(LuaStateTest, AlertAndLegacyEvents)
{
  auto state = Lua::NewFullState();
  lua_State *L = state.get();
  EXPECT_EQ(RunLua(L, "alert(nil) alert({})"), "");
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(RunLua(L, "alert('hello') alert(5)"), "");
  EXPECT_EQ(boxes, (std::vector<std::string>{"Lua: hello", "Lua: 5"}));

  EXPECT_NE(RunLua(L, "zeplor.fire_legacy_event()").find("No InputEvent specified"),
            std::string::npos);
  EXPECT_NE(RunLua(L, "zeplor.fire_legacy_event(5)").find("No InputEvent specified"),
            std::string::npos);
  EXPECT_NE(RunLua(L, "zeplor.fire_legacy_event('NoSuchEvent')").find("Unknown InputEvent"),
            std::string::npos);
  /* an event without effect here */
  EXPECT_EQ(RunLua(L, "zeplor.fire_legacy_event('Null')"), "");

  /* scripts come from restores and downloads: no programs, no profiles,
     no task files, no scripts from elsewhere, no sentences or commands
     to the instruments */
  for (const char *code : {"zeplor.fire_legacy_event('Run', '/bin/sh')",
                           "zeplor.fire_legacy_event('SendNMEA', 'PDVSC,S,x,1')",
                           "zeplor.fire_legacy_event('SendNMEAPort1', 'PFLAC,S,NMEAOUT,0')",
                           "zeplor.fire_legacy_event('SendNMEAPort2', '$PFLAC,S,NMEAOUT,0')",
                           "zeplor.fire_legacy_event('ProfileSave', 'x.prf')",
                           "zeplor.fire_legacy_event('ProfileLoad', 'x.prf')",
                           "zeplor.fire_legacy_event('TaskSave', 'logbook.csv')",
                           "zeplor.fire_legacy_event('TaskSave', 'tasks/x.tsk')",
                           "zeplor.fire_legacy_event('AdjustVarioFilter', 'save')",
                           "zeplor.fire_legacy_event('AdjustVarioFilter', 'X1')",
                           "zeplor.fire_legacy_event('ExchangeFrequencies')",
                           "zeplor.fire_legacy_event('RunLuaFile', '/tmp/x.lua')",
                           "zeplor.fire_legacy_event('RunLuaFile', '../x.lua')"}) {
    SCOPED_TRACE(code);
    EXPECT_NE(RunLua(L, code).find("is not available to scripts"), std::string::npos);
  }
}

TEST_F(LuaStateTest, FilesLoadOnlyFromTheLuaFolder)
{
  auto state = Lua::NewFullState();
  lua_State *L = state.get();
  Write("x.lua", "return 42");
  const std::string outside = (dir.Get() / "secret.txt").string();
  TestUtil::WriteFile(outside, "SECRETWORD and more");
  lua_pushstring(L, outside.c_str());
  lua_setglobal(L, "outside");
  lua_pushstring(L, (lua_dir + "/x.lua").c_str());
  lua_setglobal(L, "inside");

  /* a relative name starts in the lua folder */
  EXPECT_EQ(RunLua(L, "v = loadfile('x.lua')() + dofile(inside)"), "");
  EXPECT_EQ(Global(L, "v"), "84");

  for (const char *code : {"f, e = loadfile(outside)", "f, e = loadfile('../secret.txt')",
                           "f, e = loadfile('/etc/passwd')",
                           "f, e = pcall(dofile, outside)",
                           "package.path = outside:gsub('secret.txt', '?.txt') "
                           "f, e = pcall(require, 'secret')"}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(RunLua(L, code), "");
    const std::string error = Global(L, "e");
    EXPECT_NE(error.find("outside the lua folder"), std::string::npos) << error;
    EXPECT_EQ(error.find("SECRETWORD"), std::string::npos) << error;
  }

  /* searchpath finds files of the lua folder only, and tells nothing of
     any other: an existing file answers as a missing one */
  EXPECT_EQ(RunLua(L, "v = package.searchpath('x', '" + lua_dir + "/?.lua')"), "");
  EXPECT_EQ(Global(L, "v"), lua_dir + "/x.lua");
  /* the separator becomes a folder, as in the library */
  EXPECT_EQ(RunLua(L, "v = package.searchpath('lua.x', '" + dir.Get().string() + "/?.lua')"), "");
  EXPECT_EQ(Global(L, "v"), lua_dir + "/x.lua");
  const struct { const char *name, *path; } probes[] = {
    {"secret", "?.txt"},
    {"missing", "?.txt"},
    {"passwd", "/etc/?"},
    {"no-such-file", "/etc/?"},
  };
  std::vector<std::string> answers;
  for (const auto &p : probes) {
    const std::string folder = std::string(p.path).starts_with("/")
      ? "" : dir.Get().string() + "/";
    const std::string code = std::string("f, e = package.searchpath('") + p.name +
      "', '" + folder + p.path + ";" + lua_dir + "/../" + p.path + "')";
    SCOPED_TRACE(code);
    EXPECT_EQ(RunLua(L, code), "");
    EXPECT_EQ(Global(L, "f"), "nil");
    std::string e = Global(L, "e");
    /* the same words, but for the name */
    for (auto i = e.find(p.name); i != e.npos; i = e.find(p.name, i + 1))
      e.replace(i, std::strlen(p.name), "NAME");
    answers.push_back(e);
  }
  EXPECT_EQ(answers[0], answers[1]);
  EXPECT_EQ(answers[2], answers[3]);
  EXPECT_NE(answers[0].find("no file '"), std::string::npos) << answers[0];
}

TEST_F(LuaStateTest, EndlessScriptsStopAfterTheirBudget)
{
  std::vector<std::string> messages;
  decltype(add_status_message)::Scoped status{add_status_message,
    [&](const char *text, const char *data) {
      messages.push_back(std::string(text) + "|" + (data != nullptr ? data : ""));
    }};

  const struct {
    const char *name, *code;
  } cases[] = {
    {"loop.lua", "while true do end"},
    /* a pcall in the script does not keep it going */
    {"pcall.lua", "while true do pcall(function() while true do end end) end"},
    {"error_handler.lua",
     "while true do xpcall(function() while true do end end, "
     "function() while true do end end) end"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    const auto start = std::chrono::steady_clock::now();
    const std::string error = RunFileError(Write(c.name, c.code));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_NE(error.find("script stopped: it ran longer than 2 s"), std::string::npos) << error;
    EXPECT_GE(took, Lua::CALL_BUDGET);
    EXPECT_LT(took, Lua::CALL_BUDGET + 3s);
    EXPECT_EQ(log.Count(std::string("Lua script ") + lua_dir + "/" + c.name +
                        " stopped: it ran longer than 2 s"), 1u);
    EXPECT_EQ(messages, (std::vector<std::string>{
      std::string("Lua script stopped: it ran too long|") + lua_dir + "/" + c.name}));
  }

  /* after the stop the state runs again, with a budget of its own */
  auto state = Lua::NewFullState();
  EXPECT_NO_THROW(Lua::RunFile(state.get(), Write("quick.lua", "x = 1").c_str()));
}

/* finalizers run with the hooks off, at any collection and when the
   state closes: one that loops would hold the UI thread for good */
TEST_F(LuaStateTest, ScriptsGetNoFinalizers)
{
  auto state = Lua::NewFullState();
  lua_State *L = state.get();
  const struct { const char *code, *error; } cases[] = {
    {"setmetatable({}, {__gc = function() end})",
     "__gc is not available to scripts"},
    {"setmetatable({}, {__gc = false})", "__gc is not available to scripts"},
    {"setmetatable(1, {})", "bad argument #1 to 'setmetatable'"},
    {"t = setmetatable({}, {__index = function() return 5 end}) v = t.x "
     ".. tostring(setmetatable(t, nil) == t) .. tostring(getmetatable(t))", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.code);
    const std::string error = RunLua(L, c.code);
    if (*c.error == 0)
      EXPECT_EQ(error, "");
    else
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  EXPECT_EQ(Global(L, "v"), "5truenil");

  /* nor can a script reach a native object's finalizer */
  for (const char *code : {"o = zeplor.GeoPoint:new(7, 50) v = getmetatable(o)",
                           "o = zeplor.timer.new(-1, print) v = getmetatable(o) o:cancel()",
                           "o = zeplor.http.Request:new('http://127.0.0.1:9/') v = getmetatable(o)",
                           "o = zeplor.input_event.new('key_F1', print) v = getmetatable(o) "
                           "o:cancel()"}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(RunLua(L, code), "");
    EXPECT_EQ(Global(L, "v"), "false");
  }
}

TEST_F(LuaStateTest, TimeInADialogDoesNotCount)
{
  /* the pilot takes his time to answer; the UI's loop runs meanwhile */
  decltype(show_message_box)::Scoped slow_box{show_message_box,
    [this](const char *, const char *, unsigned) {
      const auto until = std::chrono::steady_clock::now() + Lua::CALL_BUDGET + 500ms;
      while (std::chrono::steady_clock::now() < until) {
        SDL_Event event{};
        loop->Dispatch(event);
        std::this_thread::sleep_for(50ms);
      }
      return 1;
    }};
  EXPECT_EQ(RunFileError(Write("ask.lua", "alert('ready?') x = 0 for i = 1, 1000 do x = x + i end")), "");
}

TEST_F(LuaStateTest, TerminationStopsARunningScript)
{
  std::thread signal{[] {
    std::this_thread::sleep_for(300ms);
    OnTerminationSignal(SIGTERM);
  }};
  const auto start = std::chrono::steady_clock::now();
  const std::string error = RunFileError(Write("init.lua", "while true do end"));
  const auto took = std::chrono::steady_clock::now() - start;
  signal.join();
  ClearTerminationRequest();
  SetExitAction(ExitAction::NONE);

  EXPECT_NE(error.find("script stopped: the program quits"), std::string::npos) << error;
  EXPECT_LT(took, Lua::CALL_BUDGET);
  EXPECT_EQ(log.Count("Lua script " + lua_dir + "/init.lua stopped: the program quits"), 1u);
}

/* a binding that blocks as a transfer does: checked before and after */
static int
l_block(lua_State *L)
{
  const auto ms = luaL_checkinteger(L, 1);
  Lua::CheckBudget(L);
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  Lua::CheckBudget(L);
  return 0;
}

/* a library call that no check reaches */
static int
l_hold(lua_State *L)
{
  std::this_thread::sleep_for(std::chrono::milliseconds(luaL_checkinteger(L, 1)));
  return 0;
}

static Lua::StatePtr
StateWithBlockingCalls()
{
  auto state = Lua::NewFullState();
  lua_register(state.get(), "block", l_block);
  lua_register(state.get(), "hold", l_hold);
  return state;
}

static std::string
RunFileIn(lua_State *L, const std::string &path)
{
  try {
    Lua::RunFile(L, path.c_str());
  } catch (const std::exception &e) {
    return e.what();
  }
  return {};
}

TEST_F(LuaStateTest, BlockingBindingsAreChecked)
{
  const struct {
    const char *name, *code, *error;
  } cases[] = {
    /* the call that overran ends the script at once */
    {"after.lua", "block(2100) reached = true", "it ran longer than 2 s"},
    /* a pcall does not let a second one start */
    {"pcall.lua", "pcall(block, 2100) pcall(block, 2100) reached = true",
     "it ran longer than 2 s"},
    {"time_left.lua", "block(1500) pcall(block, 1000) pcall(block, 1000) reached = true",
     "it ran longer than 2 s"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    auto state = StateWithBlockingCalls();
    const auto start = std::chrono::steady_clock::now();
    const std::string error = RunFileIn(state.get(), Write(c.name, c.code));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_LT(took, Lua::CALL_BUDGET + 1s);
    EXPECT_EQ(Global(state.get(), "reached"), "nil");
    EXPECT_EQ(log.Count("Lua script " + lua_dir + "/" + c.name + " stopped: "), 1u);
  }

  /* the quit, seen right after the call */
  auto state = StateWithBlockingCalls();
  std::thread signal{[] {
    std::this_thread::sleep_for(200ms);
    OnTerminationSignal(SIGTERM);
  }};
  const std::string error = RunFileIn(state.get(),
    Write("quit.lua", "pcall(block, 500) pcall(block, 500) reached = true"));
  signal.join();
  ClearTerminationRequest();
  SetExitAction(ExitAction::NONE);
  EXPECT_NE(error.find("script stopped: the program quits"), std::string::npos) << error;
  EXPECT_EQ(Global(state.get(), "reached"), "nil");
}

/* a timer gets what its earlier calls left: one that would take the UI
   thread back to back is stopped and cancelled */
TEST_F(LuaStateTest, TimersShareTheirScriptsTime)
{
  auto state = StateWithBlockingCalls();
  lua_State *L = state.get();
  const std::string path = Write("greedy.lua",
    "n = 0 zeplor.timer.new(0.1, function() n = n + 1 block(1500) end)");
  ASSERT_EQ(RunFileIn(L, path), "");

  Advance(100ms);
  EXPECT_EQ(Global(L, "n"), "1");
  EXPECT_EQ(log.Count("stopped"), 0u);

  /* at once again: only half a second is left */
  Advance(100ms);
  EXPECT_EQ(Global(L, "n"), "2");
  EXPECT_EQ(log.Count("Lua script " + path + " stopped: it used up its share of time"), 1u);
  EXPECT_EQ(log.Count("Lua script " + path + ": timer cancelled, its callback ran too long"), 1u);
  /* a stop is no script error: no box to click */
  EXPECT_TRUE(boxes.empty());

  Advance(100ms);
  Advance(1s);
  EXPECT_EQ(Global(L, "n"), "2");
  EXPECT_FALSE(Lua::HasPersistentObjects(L));
}

TEST_F(LuaStateTest, MemoryIsCapped)
{
  const struct {
    const char *name, *code;
  } cases[] = {
    {"rep.lua", "t = {} for i = 1, 6 do t[i] = string.rep('A', 1 << 30) end"},
    {"doubling.lua", "s = 'x' while true do s = s .. s end"},
    {"table.lua", "t = {} for i = 1, 1e9 do t[i] = i end"},
    /* 40 MiB of pieces, then 40 MiB more for their concatenation: few
       and large, so that under load the cap comes well before the
       script's time */
    {"concat.lua", "t = {} for i = 1, 40 do t[i] = ('x'):rep(1 << 20) end s = table.concat(t)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    auto state = Lua::NewFullState();
    const std::string path = Write(c.name, c.code);
    const auto start = std::chrono::steady_clock::now();
    const std::string error = RunFileIn(state.get(), path);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(error, path + ": not enough memory");
    EXPECT_LT(took, Lua::CALL_BUDGET);
    EXPECT_EQ(log.Count("Lua script " + path + ": not enough memory (limit 64 MiB)"), 1u);

    /* the state lives on; what the script kept is let go from outside,
       since loading even a small chunk needs memory */
    for (const char *name : {"t", "s"}) {
      lua_pushnil(state.get());
      lua_setglobal(state.get(), name);
    }
    lua_gc(state.get(), LUA_GCCOLLECT);
    EXPECT_EQ(RunLua(state.get(), "v = ('y'):rep(1000):len()"), "");
    EXPECT_EQ(Global(state.get(), "v"), "1000");
  }

  /* a file past the limit is not even read (sparse: no disk taken) */
  {
    const std::string path = Write("huge.lua", "");
    std::filesystem::resize_file(path, Lua::MEMORY_LIMIT + 1);
    auto state = Lua::NewFullState();
    EXPECT_EQ(RunFileIn(state.get(), path), path + ": not enough memory");
    EXPECT_EQ(log.Count("Lua script " + path + ": not enough memory (limit 64 MiB)"), 1u);
  }

  /* a script that expects it goes on */
  auto state = Lua::NewFullState();
  EXPECT_EQ(RunFileIn(state.get(), Write("careful.lua",
    "ok, e = pcall(string.rep, 'A', 1 << 30) v = tostring(ok) .. ' ' .. e")), "");
  EXPECT_EQ(Global(state.get(), "v"), "false not enough memory");

  /* nothing to copy takes no time */
  EXPECT_EQ(RunLua(state.get(), "v = #string.rep('', math.maxinteger) .. #(''):rep(1e15, '') "
                   ".. ('ab'):rep(3, ',')"), "");
  EXPECT_EQ(Global(state.get(), "v"), "00ab,ab,ab");
}

/* the UI thread held in one library call, seen from another thread */
TEST_F(LuaStateTest, HeldInALibraryCall)
{
  auto state = StateWithBlockingCalls();
  EXPECT_FALSE(Lua::IsHeldInCall(500ms));
  std::atomic_bool seen{false}, done{false};
  std::thread watcher{[&] {
    while (!done) {
      if (Lua::IsHeldInCall(500ms))
        seen = true;
      std::this_thread::sleep_for(20ms);
    }
  }};
  EXPECT_EQ(RunFileIn(state.get(), Write("hold.lua", "hold(1000)")), "");
  const bool held_after = Lua::IsHeldInCall(0ms);
  done = true;
  watcher.join();
  EXPECT_TRUE(seen);
  EXPECT_FALSE(held_after);

  /* Lua code looks at the clock: never held */
  seen = false;
  done = false;
  std::thread watcher2{[&] {
    while (!done) {
      if (Lua::IsHeldInCall(500ms))
        seen = true;
      std::this_thread::sleep_for(20ms);
    }
  }};
  EXPECT_NE(RunFileIn(state.get(), Write("spin.lua", "while true do end")), "");
  done = true;
  watcher2.join();
  EXPECT_FALSE(seen);
}

TEST_F(LuaStateTest, GeoPoint)
{
  auto state = Lua::NewFullState();
  lua_State *L = state.get();
  EXPECT_EQ(RunLua(L, "p = zeplor.GeoPoint:new(180, 90)"), "");
  EXPECT_EQ(RunLua(L, "v = math.abs(p.longitude - 180) < 1e-9 and "
                   "math.abs(p.latitude - 90) < 1e-9"), "");
  EXPECT_EQ(Global(L, "v"), "true");

  const struct { const char *code, *error; } errors[] = {
    {"zeplor.GeoPoint:new(180.1, 0)", "Longitude out of range"},
    {"zeplor.GeoPoint:new(0, -90.1)", "Latitude out of range"},
    {"zeplor.GeoPoint.new(7, 50)", "Invalid parameters"},
    {"zeplor.GeoPoint:new('x', 50)", "Longitude expected"},
    {"zeplor.GeoPoint:new(7, {})", "Latitude expected"},
    {"local q = p.altitude", "Unknown attribute"},
    {"local q = p[1]", "Unknown attribute"},
  };
  for (const auto &e : errors)
    EXPECT_NE(RunLua(L, e.code).find(e.error), std::string::npos) << e.code;

  EXPECT_EQ(RunLua(L, "v = tostring(zeplor.GeoPoint:new(7.5, 50.25))"), "");
  const std::string text = Global(L, "v");
  EXPECT_NE(text.find("N"), std::string::npos) << text;
  EXPECT_NE(text.find("E"), std::string::npos) << text;
  EXPECT_LT(text.find("N"), text.find("E")) << text;
}

TEST_F(LuaStateTest, TimersKeepTheScript)
{
  /* a timer left behind keeps the script; one cancelled before the end
     does not */
  EXPECT_TRUE(Lua::StartFile(Write("keep.lua",
    "n = 0 t = zeplor.timer.new(1, function(t) n = n + 1 print('tick', n) end)").c_str()));
  EXPECT_FALSE(Lua::StartFile(Write("cancel.lua",
    "t = zeplor.timer.new(1, function() end) t:cancel()").c_str()));
  EXPECT_EQ(Lua::CountBackground(), 1u);

  Advance(1100ms);
  Advance(1100ms);
  EXPECT_EQ(log.Count("tick 1\r\n"), 1u);
  EXPECT_EQ(log.Count("tick 2\r\n"), 1u);

  Lua::StopAllBackground();
  EXPECT_EQ(Lua::CountBackground(), 0u);
  Advance(2s);
  EXPECT_EQ(log.Count("tick 3\r\n"), 0u);
}

TEST_F(LuaStateTest, TimerCancelledInItsCallback)
{
  EXPECT_TRUE(Lua::StartFile(Write("self.lua",
    "n = 0 zeplor.timer.new(1, function(t) n = n + 1 print('self', n) "
    "if n == 2 then t:cancel() collectgarbage() end end)").c_str()));
  Advance(1100ms);
  EXPECT_EQ(Lua::CountBackground(), 1u);
  Advance(1100ms);
  /* closed after the callback returned */
  EXPECT_EQ(Lua::CountBackground(), 0u);
  Advance(1100ms);
  EXPECT_EQ(log.Count("self 2\r\n"), 1u);
  EXPECT_EQ(log.Count("self 3\r\n"), 0u);
}

TEST_F(LuaStateTest, NegativePeriodFiresOnce)
{
  EXPECT_TRUE(Lua::StartFile(Write("once.lua",
    "zeplor.timer.new(-1, function() print('once') end)").c_str()));
  Advance(10ms);
  Advance(2s);
  EXPECT_EQ(log.Count("once\r\n"), 1u);
  /* nothing keeps it afterwards */
  EXPECT_EQ(Lua::CountBackground(), 0u);
}

TEST_F(LuaStateTest, TimerErrorsReachTheCatchCallback)
{
  EXPECT_TRUE(Lua::StartFile(Write("err.lua",
    "n = 0 zeplor.timer.new(1, function() n = n + 1 error('bad ' .. n) end)").c_str()));
  Advance(1100ms);
  Advance(1100ms);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find("bad 1"), std::string::npos) << boxes[0];
  EXPECT_EQ(boxes[0].rfind("Lua", 0), 0u) << boxes[0];
  EXPECT_EQ(Lua::CountBackground(), 1u);

  auto state = Lua::NewFullState();
  EXPECT_NE(RunLua(state.get(), "zeplor.timer.new(1)").find("Invalid parameters"),
            std::string::npos);
  EXPECT_NE(RunLua(state.get(), "zeplor.timer.new('x', print)").find("number expected"),
            std::string::npos);
  EXPECT_NE(RunLua(state.get(), "zeplor.timer.new(1, 2)").find("function expected"),
            std::string::npos);
}

TEST_F(LuaStateTest, InputEventNames)
{
  auto state = Lua::NewFullState();
  lua_State *L = state.get();
  for (const char *name : {"key_F1", "key_a", "gesture_DU", "gce_takeoff",
                           "gce_landable_unreachable", "ne_down_in_flap_pos",
                           "ne_unused_57", "ne_up_out_stall"})
    EXPECT_EQ(RunLua(L, std::string("zeplor.input_event.new('") + name +
                  "', function() end):cancel()"), "") << name;

  EXPECT_NE(RunLua(L, "zeplor.input_event.new('nil', print)").find("invalid event"),
            std::string::npos);
  EXPECT_NE(RunLua(L, "zeplor.input_event.new('ne_unused_58', print)").find("invalid option"),
            std::string::npos);
  EXPECT_NE(RunLua(L, "zeplor.input_event.new(1, print)").find("Invalid parameters"),
            std::string::npos);
  EXPECT_NE(RunLua(L, "zeplor.input_event.new('key_F1', 1)").find("function expected"),
            std::string::npos);
  EXPECT_NE(RunLua(L, "zeplor.input_event.clear('gesture_')").find("invalid event"),
            std::string::npos);
}

TEST_F(LuaStateTest, InputEventHandlers)
{
  EXPECT_TRUE(Lua::StartFile(Write("events.lua", R"(
    keys = 0
    zeplor.input_event.new('key_F1', function(h) keys = keys + 1 print('key', keys) end)
    zeplor.input_event.new('gesture_DU', function(h) print('gesture') end)
    zeplor.input_event.new('gce_takeoff', function(h) error('takeoff failed') end)
    zeplor.input_event.new('ne_down_in_flap_pos', function(h)
      print('flap') h:cancel() end)
  )").c_str()));

  EXPECT_TRUE(Lua::FireKeyEvent(0x4000003A));
  EXPECT_FALSE(Lua::FireKeyEvent(0x4000003B));
  EXPECT_TRUE(Lua::HasGestureHandler("DU"));
  EXPECT_FALSE(Lua::HasGestureHandler("UD"));
  EXPECT_TRUE(Lua::FireGesture("DU"));
  EXPECT_FALSE(Lua::FireGesture("UD"));
  EXPECT_EQ(log.Count("key 1\r\n"), 1u);
  EXPECT_EQ(log.Count("gesture\r\n"), 1u);

  /* an error reaches the catch callback; the handler stays */
  EXPECT_TRUE(Lua::FireGlideComputerEvent(19));
  EXPECT_TRUE(Lua::FireGlideComputerEvent(19));
  EXPECT_EQ(boxes.size(), 2u);

  /* a handler that cancels itself while fired */
  EXPECT_TRUE(Lua::FireNMEAEvent(0));
  EXPECT_FALSE(Lua::FireNMEAEvent(0));
  EXPECT_EQ(log.Count("flap\r\n"), 1u);
  EXPECT_EQ(Lua::CountBackground(), 1u);

  Lua::StopAllBackground();
  EXPECT_TRUE(Lua::HasNoInputEventHandlers());
  EXPECT_FALSE(Lua::FireKeyEvent(0x4000003A));
}

TEST_F(LuaStateTest, LastHandlerCancelledClosesTheScript)
{
  EXPECT_TRUE(Lua::StartFile(Write("last.lua", R"(
    zeplor.input_event.new('key_F2', function(h) print('last') h:cancel() end)
    local other = zeplor.input_event.new('key_F3', print)
    zeplor.input_event.clear('key_F3')
  )").c_str()));
  EXPECT_FALSE(Lua::FireKeyEvent(0x4000003C));
  EXPECT_EQ(Lua::CountBackground(), 1u);
  EXPECT_TRUE(Lua::FireKeyEvent(0x4000003B));
  EXPECT_EQ(Lua::CountBackground(), 0u);
  EXPECT_TRUE(Lua::HasNoInputEventHandlers());

  /* a script that only clears what it made ends at once */
  EXPECT_FALSE(Lua::StartFile(Write("cleared.lua",
    "zeplor.input_event.new('gesture_L', print) zeplor.input_event.clear('gesture_L')").c_str()));
  EXPECT_TRUE(Lua::HasNoInputEventHandlers());
}

TEST_F(LuaStateTest, ManyHandlersOfOneKeyAndOneCancellingTheRest)
{
  /* twenty handlers; the fifth clears the key, so the rest stay silent */
  EXPECT_TRUE(Lua::StartFile(Write("many.lua", R"(
    n = 0
    for i = 1, 20 do
      zeplor.input_event.new('key_F6', function()
        n = n + 1 print('many', n)
        if n == 5 then zeplor.input_event.clear('key_F6') end
      end)
    end
    zeplor.input_event.new('key_F7', function() end)
  )").c_str()));
  EXPECT_TRUE(Lua::FireKeyEvent(0x4000003F));
  EXPECT_EQ(log.Count("many 5\r\n"), 1u);
  EXPECT_EQ(log.Count("many 6\r\n"), 0u);
  EXPECT_FALSE(Lua::FireKeyEvent(0x4000003F));
  EXPECT_EQ(Lua::CountBackground(), 1u);
}

#include "Lua/InstallLua.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "Shell/LuaHooks.hpp"

TEST_F(LuaStateTest, RunLuaFileSeam)
{
  InstallLua();

  /* nothing to pick */
  InputEvents::RunEventSeam("RunLuaFile", "");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "RunLuaFile: Not found");

  /* a failing script: its message under the file's caption */
  const std::string bad = Write("bad.lua", "x = 1\nerror('no good')\n");
  InputEvents::RunEventSeam("RunLuaFile", bad);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].rfind("RunLuaFile " + bad + ": ", 0), 0u) << boxes[1];
  EXPECT_NE(boxes[1].find("bad.lua:2: no good"), std::string::npos) << boxes[1];

  /* one that stays, through the start-up's hook */
  EXPECT_TRUE(LuaHooks::start_file(Write("stay.lua",
    "zeplor.input_event.new('gce_landing', print)").c_str()));
  EXPECT_TRUE(LuaHooks::fire_event(16));
  LuaHooks::stop_all_background();
  EXPECT_FALSE(LuaHooks::fire_event(16));
}
