#include "support/FakeHttpServer.hpp"
#include "NetClient/Blocking.hpp"
#include "NetClient/Curl/Easy.hpp"
#include "Foundation/IO/StringOutputStream.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

using namespace std::chrono_literals;
using Mode = FakeHttpServer::Mode;

namespace {

struct Blocking : ::testing::Test {
  FakeHttpServer server;

  static void SetUpTestSuite() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
  }

  bool Post(const char *path, std::string_view body, Net::BlockingResponse &r,
            const char *capture = nullptr, const char *send = nullptr) {
    CurlHeaderList headers;
    headers.Append("Content-Type: application/json");
    return Net::HttpPostToString(server.Url(path).c_str(), headers.Get(),
                                 body.size(), body.data(), r, capture, send);
  }
};

} // namespace

TEST_F(Blocking, ErrorStatusIsNotAFailure)
{
  server.Route("/login", {.status = 401, .body = "denied"});

  Net::BlockingResponse r;
  ASSERT_TRUE(Post("/login", R"({"a":1})", r));
  EXPECT_EQ(r.status, 401);
  EXPECT_EQ(r.body, "denied");
  EXPECT_EQ(r.downloaded, 6);

  const auto request = server.LastRequest();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.body, R"({"a":1})");
  EXPECT_EQ(request.Header("Content-Type"), "application/json");
  EXPECT_TRUE(request.Header("Cookie").empty());
}

TEST_F(Blocking, RedirectIsNotFollowed)
{
  server.Route("/moved", FakeHttpServer::Response::Redirect(server.Url("/there")));

  Net::BlockingResponse r;
  ASSERT_TRUE(Post("/moved", "x", r));
  EXPECT_EQ(r.status, 301);
  EXPECT_EQ(server.CountRequests(), 1u);
}

TEST_F(Blocking, ServerClosingAtOnceFailsQuickly)
{
  server.Route("/slam", {.mode = Mode::CLOSE_AT_ONCE});

  const auto start = std::chrono::steady_clock::now();
  Net::BlockingResponse r;
  EXPECT_FALSE(Post("/slam", "x", r));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_EQ(r.status, 0);
}

/* takes 30 s: run with ZEPLOR_SLOW_TESTS=1 */
TEST_F(Blocking, SilentServerTimesOutAfterThirtySeconds)
{
  if (std::getenv("ZEPLOR_SLOW_TESTS") == nullptr)
    GTEST_SKIP() << "slow: set ZEPLOR_SLOW_TESTS=1";

  server.Route("/silent", {.mode = Mode::HANG_SILENT});

  const auto start = std::chrono::steady_clock::now();
  Net::BlockingResponse r;
  EXPECT_FALSE(Post("/silent", "x", r));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, 29s);
  EXPECT_LT(took, 45s);
}

TEST_F(Blocking, CookieIsSentAndCaptured)
{
  server.Route("/refresh", {.headers = {{"set-cookie", "refreshToken=r2; Path=/; HttpOnly"}},
                            .body = "{}"});

  Net::BlockingResponse r;
  ASSERT_TRUE(Post("/refresh", "", r, "refreshToken", "refreshToken=r1"));
  EXPECT_EQ(r.cookie, "refreshToken=r2; Path=/; HttpOnly\r\n");
  EXPECT_EQ(server.LastRequest().Header("Cookie"), "refreshToken=r1");
  EXPECT_EQ(server.LastRequest().Header("Content-Length"), "0");
}

TEST(CookieHeader, OnlyTheTwoSpellingsAreCaptured)
{
  struct Case {
    const char *line;
    const char *name;
    const char *captured;  /* null: nothing */
  };
  static constexpr Case cases[] = {
    {"set-cookie: token=abc; Path=/\r\n", "token", "token=abc; Path=/\r\n"},
    {"Set-Cookie: token=abc; Path=/\r\n", "token", "token=abc; Path=/\r\n"},
    {"SET-COOKIE: token=abc; Path=/\r\n", "token", nullptr},
    {"Set-cookie: token=abc\r\n", "token", nullptr},
    {"Set-Cookie: other=1\r\n", "token", nullptr},
    {"Set-Cookie: other=1\r\n", "", "other=1\r\n"},
    {"Set-Cookie:\n", "", nullptr},
    {"Content-Type: token\r\n", "token", nullptr},
  };

  for (const auto &c : cases) {
    Net::CookieCapture capture{c.name, {}};
    std::string line = c.line;
    EXPECT_EQ(Net::CookieHeaderFunction(line.data(), 1, line.size(), &capture),
              line.size());
    EXPECT_EQ(capture.text, c.captured != nullptr ? c.captured : "") << c.line;
  }

  /* a later match replaces an earlier one */
  Net::CookieCapture capture{"t", {}};
  std::string a = "Set-Cookie: t=1\r\n", b = "set-cookie: t=2\r\n";
  Net::CookieHeaderFunction(a.data(), 1, a.size(), &capture);
  Net::CookieHeaderFunction(b.data(), 1, b.size(), &capture);
  EXPECT_EQ(capture.text, "t=2\r\n");
}

TEST_F(Blocking, ProgressFunctionCanAbort)
{
  server.Route("/big", {.body = std::string(1 << 20, 'p'), .mode = Mode::SLOW_DRIP,
                        .drip_size = 64 * 1024, .drip_interval = 5ms});

  CurlEasyHandle easy{server.Url("/big").c_str()};
  StringOutputStream body;
  Net::BlockingResponse r;
  std::uint64_t last_total = 0;
  EXPECT_FALSE(Net::PerformBlocking(easy, body, r, nullptr,
                                    [&](std::uint64_t received, std::uint64_t total){
                                      last_total = total;
                                      return received < 100000;
                                    }));
  EXPECT_EQ(last_total, 1u << 20);
}
