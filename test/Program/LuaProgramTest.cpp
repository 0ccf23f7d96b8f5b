#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "Lua/InputEvent.hpp"
#include "Lua/LuaState.hpp"
#include "Shell/Input/InputEvents.hpp"
#include "Shell/MainWindow.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include "Shell/Input/InputNames.hpp"
#include "Shell/ExitAction.hpp"
#include "Shell/OS/Signals.hpp"
#include "Toolkit/Window/EventQueue.hpp"
#include "support/FakeHttpServer.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

void
WriteScript(E2E::Program &program, const std::string &name, const std::string &text)
{
  const auto folder = std::filesystem::path(program.DataPath()) / "lua";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / name) << text;
}

bool
WaitForLog(E2E::Program &program, const std::string &what)
{
  return E2E::Program::WaitFor([&] {
    return program.Log().find(what) != std::string::npos;
  }, 30s);
}

} // namespace

/* "init.lua" runs at start-up and stays: its timer prints the altitude
   that came over TCP, its F1 handler runs; "Lua" in the "Config3" menu
   lists the scripts and runs the chosen one; shutdown ends the script. */
TEST(ProgramLua, InitScriptTimerKeyAndRunLuaFile)
{
  E2E::Program program;
  WriteScript(program, "init.lua", R"(
    zeplor.timer.new(0.2, function()
      local a = zeplor.blackboard.altitude
      if a then print(string.format('init altitude %.0f', a)) end
    end)
    zeplor.input_event.new('key_F1', function() print('init F1 pressed') end)
    zeplor.input_event.new('gesture_DU', function() print('init gesture DU') end)
    print('init started', zeplor.VERSION)
  )");
  WriteScript(program, "hello.lua", "print('hello from the picker')\n");
  ASSERT_TRUE(program.Start()) << program.Log();
  EXPECT_TRUE(WaitForLog(program, "init started")) << program.Log();
  ASSERT_TRUE(program.WaitForDevice());

  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    program.SendNMEA("GPGGA,120000,5006.000,N,00836.000,E,1,05,0.9,1234.0,M,47.0,M,,");
    program.SendNMEA("GPRMC,120000,A,5006.000,N,00836.000,E,0.0,90.0,180626,,");
    std::this_thread::sleep_for(200ms);
    return program.Log().find("init altitude 1234") != std::string::npos;
  }, 30s)) << program.Log();

  program.Key(SDLK_F1);
  EXPECT_TRUE(WaitForLog(program, "init F1 pressed")) << program.Log();
  /* once per press, however many windows pass the key on */
  program.OnUI([] {});
  const std::string log = program.Log();
  EXPECT_EQ(log.find("init F1 pressed"), log.rfind("init F1 pressed"));
  /* and the key's own event ran as well: F1 opens the quick menu */
  EXPECT_TRUE(E2E::Program::WaitFor([&] {
    return E2E::TopCaption(program).starts_with("Quick Menu");
  }, 20s)) << E2E::TopCaption(program);
  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    return E2E::TopCaption(program).empty();
  }, 10s)) << E2E::TopCaption(program);

  /* "Config3" holds "Lua" on its key 7: the picker, sorted by name */
  /* the script's gesture handler takes "DU" from its "Mode Menu" */
  bool consumed = false, default_mode = false;
  program.OnUI([&] {
    consumed = InputEvents::ProcessGesture("DU");
    default_mode = InputEvents::IsDefaultMode();
  });
  EXPECT_TRUE(consumed);
  EXPECT_TRUE(default_mode);
  EXPECT_TRUE(WaitForLog(program, "init gesture DU")) << program.Log();

  /* as the "Config 3" button of the menu opens it */
  program.OnUI([] { InputEvents::FindEventHandler("Mode")("Config3"); });
  bool config3 = false;
  program.OnUI([&] { config3 = InputEvents::IsMode("Config3"); });
  EXPECT_TRUE(config3);
  program.Key(SDLK_7);
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    return E2E::TopCaption(program) == "Select a file";
  }, 20s)) << E2E::TopCaption(program) << program.Log();
  program.Key(SDLK_RETURN);
  EXPECT_TRUE(WaitForLog(program, "hello from the picker")) << program.Log();
  EXPECT_TRUE(E2E::Program::WaitFor([&] {
    return E2E::TopCaption(program).empty();
  }, 10s)) << E2E::TopCaption(program);

  /* the map table on the running map: zoom clamps at both ends,
     pancursor does nothing outside pan mode, panto pans */
  std::string map_result;
  program.OnUI([&] {
    auto state = Lua::NewFullState();
    lua_State *L = state.get();
    const char *code = R"(
      local m = zeplor.map
      local before = m.location
      m.pancursor(1, 1)
      local same = math.abs(m.location.latitude - before.latitude) < 1e-9
      m.zoom(100)
      m.zoom(-100)
      m.panto(50, 7)
      result = string.format('%s %s %.3f %.3f', tostring(same),
        tostring(m.is_panning), m.location.latitude, m.location.longitude)
      m.leavepan()
      result = result .. ' ' .. tostring(m.is_panning)
    )";
    if (luaL_dostring(L, code) != LUA_OK) {
      map_result = lua_tostring(L, -1);
      return;
    }
    lua_getglobal(L, "result");
    map_result = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "nil";
  });
  EXPECT_EQ(map_result, "true true 50.000 7.000 false");

  /* the scale steps: in to the first, out to the last */
  std::string scales;
  program.OnUI([&] {
    auto state = Lua::NewFullState();
    auto *map = GetMainWindow()->GetMap();
    const auto &p = map->VisibleProjection();
    luaL_dostring(state.get(), "zeplor.map.zoom(100)");
    const double smallest = p.GetMapScale();
    luaL_dostring(state.get(), "zeplor.map.zoom(-100)");
    const double largest = p.GetMapScale();
    scales = std::to_string(p.StepMapScale(smallest, -1) == smallest) + " " +
      std::to_string(p.StepMapScale(largest, 1) == largest) + " " +
      std::to_string(smallest < largest);
  });
  EXPECT_EQ(scales, "1 1 1");

  unsigned background = 0;
  program.OnUI([&] { background = Lua::CountBackground(); });
  EXPECT_EQ(background, 1u);

  EXPECT_EQ(program.Stop(), 0);
  EXPECT_EQ(Lua::CountBackground(), 0u);
  EXPECT_TRUE(Lua::HasNoInputEventHandlers());
}

/* a failing "init.lua" is logged and the program starts all the same */
TEST(ProgramLua, FailingInitScriptIsLogged)
{
  E2E::Program program;
  WriteScript(program, "init.lua", "local x = 1\nerror('broken script')\n");
  ASSERT_TRUE(program.Start()) << program.Log();
  EXPECT_TRUE(WaitForLog(program, "Lua init script failed: ")) << program.Log();
  EXPECT_NE(program.Log().find("init.lua:2: broken script"), std::string::npos)
    << program.Log();
  EXPECT_EQ(program.Stop(), 0);
}

/* a script plays a recorded flight through the program at once */
TEST(ProgramLua, ReplayFromAScript)
{
  E2E::Program program;
  program.Profile("EnableFlightLogger", "0");
  program.ProfileUtc();
  ASSERT_TRUE(program.Start()) << program.Log();

  /* a script replays only files of the data folder */
  const std::string igc = program.DataPath() + "/lad_lod_extensions.igc";
  std::filesystem::copy_file(ZEPLOR_SHARED_DATA_DIR "/igc/lad_lod_extensions.igc", igc);
  std::string result;
  program.OnUI([&] {
    auto state = Lua::NewFullState();
    lua_State *L = state.get();
    lua_pushstring(L, igc.c_str());
    lua_setglobal(L, "igc");
    const char *code = R"(
      local r = zeplor.replay
      local ok = pcall(r.start, '')
      r.start(igc)
      local active = r.is_active
      local n = r.process_all()
      result = string.format('%s %s %s', tostring(ok), tostring(active),
        tostring(n > 100))
    )";
    if (luaL_dostring(L, code) != LUA_OK) {
      result = lua_tostring(L, -1);
      return;
    }
    lua_getglobal(L, "result");
    result = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "nil";
  });
  EXPECT_EQ(result, "false true true") << program.Log();

  /* the processed fixes reach the UI's copy of the flight data */
  auto location_known = [&] {
    bool known = false;
    program.OnUI([&] {
      auto state = Lua::NewFullState();
      luaL_dostring(state.get(), "known = zeplor.blackboard.location ~= nil");
      lua_getglobal(state.get(), "known");
      known = lua_toboolean(state.get(), -1);
    });
    return known;
  };
  EXPECT_TRUE(E2E::Program::WaitFor(location_known, 20s));

  /* and so do the results calculated from them: the clock of the last
     fix, 16:54:18 */
  auto calculated_at_end = [&] {
    bool at_end = false;
    program.OnUI([&] {
      const DerivedInfo &c = GetUIBlackboard().Calculated();
      const auto &t = c.date_time_local;
      at_end = c.date_time_local_available &&
        t.hour * 3600 + t.minute * 60 + t.second == 16 * 3600 + 54 * 60 + 18;
    });
    return at_end;
  };
  EXPECT_TRUE(E2E::Program::WaitFor(calculated_at_end, 20s));

  program.OnUI([&] {
    auto state = Lua::NewFullState();
    luaL_dostring(state.get(), "zeplor.replay.stop() active = zeplor.replay.is_active");
    lua_getglobal(state.get(), "active");
    result = lua_toboolean(state.get(), -1) ? "active" : "stopped";
  });
  EXPECT_EQ(result, "stopped");
  EXPECT_EQ(program.Stop(), 0);
}

/* a start-up script that takes all the memory it can: it gets the
   interpreter's error at the limit, the log names it, start-up goes on */
TEST(ProgramLua, InitScriptPastTheMemoryLimit)
{
  E2E::Program program;
  WriteScript(program, "init.lua",
              "t = {} for i = 1, 6 do t[i] = string.rep('A', 1 << 30) end\n"
              "print('not reached')\n");
  ASSERT_TRUE(program.Start()) << program.Log();
  /* start-up logs its line after the script's own */
  EXPECT_TRUE(WaitForLog(program, "Lua init script failed: ")) << program.Log();
  const std::string log = program.Log();
  EXPECT_NE(log.find("Lua init script failed: "), std::string::npos) << log;
  EXPECT_NE(log.find("/lua/init.lua: not enough memory (limit 64 MiB)"), std::string::npos)
    << log;
  EXPECT_EQ(log.find("not reached"), std::string::npos);
  EXPECT_EQ(program.Stop(), 0);
}

namespace {

bool
QuickMenuOpens(E2E::Program &program, std::chrono::milliseconds within)
{
  program.Key(SDLK_F1);
  const bool opened = E2E::Program::WaitFor([&] {
    return E2E::TopCaption(program).starts_with("Quick Menu");
  }, within);
  program.Key(SDLK_ESCAPE);
  return E2E::Program::WaitFor([&] {
    return E2E::TopCaption(program).empty();
  }, 10s) && opened;
}

} // namespace

/* a timer's request to a server that stalls after its headers holds the
   UI thread for the script's time once, then the timer is cancelled */
TEST(ProgramLua, TimerRequestToAStalledServer)
{
  FakeHttpServer server;
  server.Route("/stall", {.body = "never", .mode = FakeHttpServer::Mode::HANG});
  E2E::Program program;
  WriteScript(program, "init.lua", "zeplor.timer.new(0.5, function() "
              "zeplor.http.Request:new('" + server.Url("/stall") + "'):perform() end)\n");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(server.WaitForRequests(1, 30s)) << program.Log();

  /* while the request stalls: at most the script's time */
  EXPECT_TRUE(QuickMenuOpens(program, Lua::CALL_BUDGET + 1s));
  EXPECT_TRUE(WaitForLog(program, "init.lua: timer cancelled, its callback ran too long"))
    << program.Log();
  /* and at once from then on */
  EXPECT_TRUE(QuickMenuOpens(program, 1s));
  EXPECT_EQ(server.CountRequests(), 1u);
  EXPECT_EQ(program.Stop(), 0);
}

/* SIGTERM, or the quit as the harness asks for it, ends the program
   within 3 s while a script requests from a stalled server over and over */
TEST(ProgramLua, QuitWhileAScriptWaitsForAServer)
{
  for (const bool signal : {true, false}) {
    SCOPED_TRACE(signal ? "SIGTERM" : "quit request");
    FakeHttpServer server;
    server.Route("/stall", {.body = "never", .mode = FakeHttpServer::Mode::HANG});
    E2E::Program program;
    WriteScript(program, "init.lua", "zeplor.timer.new(0.2, function() while true do "
                "pcall(function() zeplor.http.Request:new('" + server.Url("/stall") +
                "'):perform() end) end end)\n");
    ASSERT_TRUE(program.Start()) << program.Log();
    ASSERT_TRUE(server.WaitForRequests(1, 30s)) << program.Log();

    if (signal)
      OnTerminationSignal(SIGTERM);
    else
      EventQueue::PushUserEvent([](void *) { SignalShutdown(true); }, nullptr);
    const bool ended = E2E::Program::WaitFor([&] { return program.IsFinished(); }, 3s);
    const int code = program.Stop();
    ClearTerminationRequest();
    SetExitAction(ExitAction::NONE);
    EXPECT_TRUE(ended) << program.Log();
    EXPECT_EQ(code, 0);
  }
}

#include "Shell/Components.hpp"
#include "RecordingLogger/Logger.hpp"
#include "Recording/IGC/GRecord.hpp"

#include <atomic>
#include <cmath>
#include <cstdio>

/* in flight, a timer's pattern that would run for hours: stopped within
   the script's time, the pilot's key answered meanwhile; SIGTERM during
   a second one ends the program cleanly, the recording signed */
TEST(ProgramLua, EndlessPatternInFlight)
{
  E2E::Program program;
  program.Profile("UTCOffsetSigned", "0");
  program.Profile("LocalTimeSource", "0");
  program.Profile("LoggerTimeStepCruise", "1");
  program.Profile("LoggerID", "e2e");
  WriteScript(program, "init.lua", R"(
    local function pattern()
      print('pattern start')
      string.find(string.rep('a', 5000), string.rep('a-', 12) .. 'b')
    end
    zeplor.input_event.new('key_UP', function()
      zeplor.timer.new(-1, pattern)
      -- the second when the first's time has come back
      zeplor.timer.new(5, function(t) t:cancel() pattern() end)
    end)
  )");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  /* standing, rolling, then circling: the recorder starts at take-off and
     goes on while the UI thread is busy */
  constexpr double lat0 = 47, lon0 = 8, radius = 80;
  constexpr double metres_per_degree = 6371000 * M_PI / 180;
  std::atomic_bool stop_sending{false};
  std::thread sender{[&] {
    double north = 0, angle = 0;
    int altitude = 500;
    unsigned t = 10 * 3600;
    E2E::IgcFix last{};
    bool have_last = false;
    for (unsigned i = 0; !stop_sending; ++i) {
      const double speed = i < 20 ? 0 : 20;
      if (i < 30)
        north += speed * 2;
      else {
        angle += speed * 2 / radius;
        altitude += 2;
      }
      t += 2;
      const double n = north - radius + radius * std::cos(angle);
      const double e = radius * std::sin(angle);
      const E2E::IgcFix fix{t, lat0 + n / metres_per_degree,
                            lon0 + e / (metres_per_degree * std::cos(lat0 * M_PI / 180)),
                            altitude, altitude, true};
      /* after the end, nothing takes them */
      for (const auto &s : E2E::FixSentences(fix, have_last ? &last : nullptr, "010624"))
        program.SendNMEA(s);
      last = fix;
      have_last = true;
      std::this_thread::sleep_for(100ms);
    }
  }};
  /* also when an assertion ends the test early */
  struct Joiner {
    std::atomic_bool &stop;
    std::thread &thread;
    ~Joiner() { stop = true; if (thread.joinable()) thread.join(); }
  } joiner{stop_sending, sender};

  const auto logging = [&] {
    bool active = false;
    program.OnUI([&]{
      active = backend_components != nullptr && backend_components->igc_logger &&
        backend_components->igc_logger->IsLoggerActive();
    });
    return active;
  };
  EXPECT_TRUE(E2E::Program::WaitFor(logging, 60s)) << program.Log();

  const auto count = [&](const std::string &what) {
    const std::string log = program.Log();
    std::size_t n = 0;
    for (auto i = log.find(what); i != log.npos; i = log.find(what, i + 1))
      ++n;
    return n;
  };

  /* the first pattern: stopped, the UI thread answering meanwhile (an
     event posted to it waits at most that long) */
  program.Key(SDLK_UP);
  ASSERT_TRUE(E2E::Program::WaitFor([&] { return count("pattern start") == 1; }, 10s))
    << program.Log();
  const auto started = std::chrono::steady_clock::now();
  /* the pilot's key pressed meanwhile */
  program.Key(SDLK_F1);
  EXPECT_TRUE(program.OnUI([] {}));
  const auto answered = std::chrono::steady_clock::now();
  EXPECT_TRUE(E2E::Program::WaitFor([&] {
    return E2E::TopCaption(program).starts_with("Quick Menu");
  }, 5s));
  const auto menu = std::chrono::steady_clock::now();
  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(WaitForLog(program, "init.lua stopped: it ran longer than 2 s"))
    << program.Log();
  const auto stopped = std::chrono::steady_clock::now();
  EXPECT_LT(answered - started, Lua::CALL_BUDGET + 1s);
  EXPECT_LT(stopped - started, Lua::CALL_BUDGET + 1s);
  std::printf("pattern stopped after %.2f s; the UI answered after %.2f s, "
              "the quick menu was open after %.2f s\n",
              std::chrono::duration<double>(stopped - started).count(),
              std::chrono::duration<double>(answered - started).count(),
              std::chrono::duration<double>(menu - started).count());

  /* the second: SIGTERM while it runs */
  ASSERT_TRUE(E2E::Program::WaitFor([&] { return count("pattern start") == 2; }, 20s))
    << program.Log();
  const auto signalled = std::chrono::steady_clock::now();
  OnTerminationSignal(SIGTERM);
  const bool ended = E2E::Program::WaitFor([&] { return program.IsFinished(); }, 10s);
  const auto end = std::chrono::steady_clock::now();
  stop_sending = true;
  sender.join();
  const int code = program.Stop();
  ClearTerminationRequest();
  SetExitAction(ExitAction::NONE);
  EXPECT_TRUE(ended) << program.Log();
  EXPECT_EQ(code, 0);
  EXPECT_LT(end - signalled, Lua::CALL_BUDGET);
  EXPECT_NE(program.Log().find("init.lua stopped: the program quits"), std::string::npos)
    << program.Log();

  /* the flight's file, signed */
  std::vector<std::filesystem::path> igc;
  for (const auto &e : std::filesystem::directory_iterator(
         std::filesystem::path(program.DataPath()) / "igc"))
    igc.push_back(e.path());
  ASSERT_EQ(igc.size(), 1u);
  GRecord g;
  EXPECT_NO_THROW(g.VerifyGRecordInFile(igc[0].c_str()));
  std::printf("SIGTERM during the pattern: exit code %d after %.2f s\n",
              code, std::chrono::duration<double>(end - signalled).count());
}
