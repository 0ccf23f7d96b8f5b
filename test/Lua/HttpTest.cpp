#include "LuaTestUtil.hpp"
#include "support/FakeHttpServer.hpp"
#include "Lua/Http.hpp"
#include "Shell/ExitAction.hpp"
#include "Shell/OS/Signals.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

using namespace LuaTest;
using namespace std::chrono_literals;
using Mode = FakeHttpServer::Mode;

namespace {

class LuaHttpTest : public ::testing::Test, public Fixture {
protected:
  FakeHttpServer server;
  Lua::StatePtr state = Lua::NewFullState();
  lua_State *L = state.get();

  ~LuaHttpTest() noexcept override {
    Lua::SetHttpTimeout(30s);
  }

  std::string Perform(const std::string &path) {
    return RunLua(L, "r = zeplor.http.Request:new('" + server.Url(path) +
               "'):perform()");
  }

  std::string Eval(const std::string &expression) {
    EXPECT_EQ(RunLua(L, "v = " + expression), "");
    return Global(L, "v");
  }

  struct Run {
    std::string error;
    std::chrono::steady_clock::duration took;
  };

  /** Runs a script file: its error (empty if none) and how long it took. */
  Run RunTimed(const std::string &path) {
    Run run;
    const auto start = std::chrono::steady_clock::now();
    try {
      Lua::RunFile(L, path.c_str());
    } catch (const std::exception &e) {
      run.error = e.what();
    }
    run.took = std::chrono::steady_clock::now() - start;
    return run;
  }
};

} // namespace

TEST_F(LuaHttpTest, StatusHeadersAndBody)
{
  server.Route("/missing", {.status = 404,
    .headers = {{"X-Thing", "first"}, {"X-Thing", "last"}, {"Content-Type", "text/plain"}},
    .body = "not here"});
  EXPECT_EQ(Perform("/missing"), "");
  EXPECT_EQ(Eval("r.status"), "404");
  EXPECT_EQ(Eval("r.body"), "not here");
  EXPECT_EQ(Eval("r.headers['x-thing']"), "last");
  EXPECT_EQ(Eval("r.headers['content-type']"), "text/plain");
  EXPECT_EQ(Eval("r.headers['X-Thing']"), "nil");

  server.Route("/binary", {.body = std::string("a\0b\0\xff", 5)});
  EXPECT_EQ(Perform("/binary"), "");
  EXPECT_EQ(Eval("#r.body"), "5");
  EXPECT_EQ(Eval("r.body:byte(2) + r.body:byte(4)"), "0");
  EXPECT_EQ(Eval("r.body:byte(5)"), "255");

  /* the same request twice */
  server.Route("/again", {.body = "x"});
  EXPECT_EQ(RunLua(L, "q = zeplor.http.Request:new('" + server.Url("/again") + "')"
                " a = q:perform() b = q:perform()"), "");
  EXPECT_EQ(Eval("a.body .. b.body .. b.status"), "xx200");
}

TEST_F(LuaHttpTest, Errors)
{
  EXPECT_NE(RunLua(L, "zeplor.http.Request.new('x')").find("Invalid parameters"),
            std::string::npos);
  EXPECT_NE(RunLua(L, "zeplor.http.Request:new({})").find("URL expected"),
            std::string::npos);

  /* nothing but http and https, also where a redirect leads */
  const std::string secret = Write("secret.txt", "SECRET");
  const std::string error = RunLua(L, "zeplor.http.Request:new('file://" + secret +
                                "'):perform()");
  EXPECT_EQ(error.find("SECRET"), std::string::npos);
  EXPECT_NE(error.find("CURL failed: "), std::string::npos) << error;

  server.Route("/to-file", FakeHttpServer::Response::Redirect("file://" + secret));
  const std::string redirect = Perform("/to-file");
  if (redirect.empty())
    /* not followed: the redirect itself */
    EXPECT_EQ(Eval("r.status"), "301");
  else
    EXPECT_NE(redirect.find("CURL failed: "), std::string::npos) << redirect;
  EXPECT_EQ(Eval("r and r.body or ''").find("SECRET"), std::string::npos);

  EXPECT_NE(RunLua(L, "zeplor.http.Request:new('http://127.0.0.1:1/'):perform()")
              .find("CURL failed: "), std::string::npos);
}

TEST_F(LuaHttpTest, TricklingServerTimesOut)
{
  Lua::SetHttpTimeout(1s);
  server.Route("/drip", {.body = std::string(100000, 'x'), .mode = Mode::SLOW_DRIP,
                         .drip_size = 1, .drip_interval = 50ms});
  RunLua(L, "q = zeplor.http.Request:new('" + server.Url("/drip") + "')");
  const auto start = std::chrono::steady_clock::now();
  const std::string error = RunLua(L, "q:perform()");
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_NE(error.find("CURL failed: Timeout was reached"), std::string::npos) << error;
  EXPECT_LT(took, 10s);
}

/* a server that stalls after its headers holds the UI thread only for
   the script's time, and a timer that overran is not called again */
TEST_F(LuaHttpTest, AStalledServerTakesOnlyTheScriptsTime)
{
  server.Route("/stall", {.body = "never", .mode = Mode::HANG});
  const std::string path = Write("stall.lua",
    "zeplor.http.Request:new('" + server.Url("/stall") + "'):perform() reached = true");
  const auto [error, took] = RunTimed(path);
  EXPECT_NE(error.find("script stopped: it ran longer than 2 s"), std::string::npos) << error;
  EXPECT_GE(took, Lua::CALL_BUDGET - 100ms);
  EXPECT_LT(took, Lua::CALL_BUDGET + 1s);
  EXPECT_EQ(Global(L, "reached"), "nil");

  const std::string timer = Write("timer.lua",
    "zeplor.timer.new(0.5, function() pcall(function() zeplor.http.Request:new('" +
    server.Url("/stall") + "'):perform() end) end)");
  auto state2 = Lua::NewFullState();
  Lua::RunFile(state2.get(), timer.c_str());
  Advance(600ms);
  EXPECT_EQ(log.Count("Lua script " + timer + ": timer cancelled, its callback ran too long"), 1u);
  Advance(600ms);
  Advance(600ms);
  EXPECT_EQ(server.CountRequests(), 2u);
  EXPECT_FALSE(Lua::HasPersistentObjects(state2.get()));
}

TEST_F(LuaHttpTest, QuitEndsATransfer)
{
  server.Route("/stall", {.body = "never", .mode = Mode::HANG});
  const std::string path = Write("quit.lua",
    "pcall(function() zeplor.http.Request:new('" + server.Url("/stall") +
    "'):perform() end) reached = true");
  std::thread signal{[] {
    std::this_thread::sleep_for(200ms);
    OnTerminationSignal(SIGTERM);
  }};
  const auto [error, took] = RunTimed(path);
  signal.join();
  ClearTerminationRequest();
  SetExitAction(ExitAction::NONE);
  EXPECT_NE(error.find("script stopped: the program quits"), std::string::npos) << error;
  /* curl asks at least once a second; well before the budget ends */
  EXPECT_LT(took, Lua::CALL_BUDGET - 200ms);
  EXPECT_EQ(Global(L, "reached"), "nil");
}

/* what a request holds outside the interpreter counts against its memory */
TEST_F(LuaHttpTest, RequestsCountAgainstTheMemoryLimit)
{
  server.Route("/x", {.body = "x"});
  const std::string url = server.Url("/x");
  const std::string error = RunLua(L, "r = {} for i = 1, 5000 do r[i] = "
                                   "zeplor.http.Request:new('" + url + "') end");
  EXPECT_NE(error.find("not enough memory"), std::string::npos) << error;
  EXPECT_EQ(RunLua(L, "r = nil collectgarbage() "
                   "v = zeplor.http.Request:new('" + url + "'):perform().body"), "");
  EXPECT_EQ(Global(L, "v"), "x");
}
