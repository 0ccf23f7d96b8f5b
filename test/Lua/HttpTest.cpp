#include "LuaTestUtil.hpp"
#include "support/FakeHttpServer.hpp"
#include "Lua/Http.hpp"

#include <gtest/gtest.h>

#include <chrono>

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
