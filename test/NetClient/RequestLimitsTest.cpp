// Every request ends: a stalled answer by its time-out or the stall
// rule, an answer above its cap by the cap, whatever the framing; the
// limits a client set are the ones the request set-up applies.

#include "NetTestUtil.hpp"
#include "NetClient/Blocking.hpp"
#include "NetClient/Curl/Limits.hpp"
#include "NetClient/Curl/Setup.hpp"
#include "Foundation/IO/StringOutputStream.hpp"

#include <chrono>
#include <string>

using namespace NetTest;
using Mode = FakeHttpServer::Mode;
using Curl::RequestKind;

namespace {

constexpr std::uint64_t CAP = 4096;

/** Short limits for every kind, so that a stall ends in about two
    seconds. */
Curl::Limits
ShortLimits(RequestKind) noexcept
{
  return {2s, 10, 1s, CAP};
}

struct RequestLimits : LoopFixture {
  FakeHttpServer server;
  TestSeam<Curl::Limits(RequestKind)>::Scoped short_limits{Curl::limits_for,
                                                       ShortLimits};

  RequestLimits() {
    server.Route("/stall", {.body = "never", .mode = Mode::HANG});
    server.Route("/big-chunked", {.body = std::string(3 * CAP, 'x'),
                                  .mode = Mode::CHUNKED, .drip_size = 512});
    server.Route("/big-no-length", {.body = std::string(3 * CAP, 'x'),
                                    .mode = Mode::NO_LENGTH});
    server.Route("/big", {.body = std::string(3 * CAP, 'x')});
    server.Route("/fits", {.body = std::string(CAP, 'x'),
                           .mode = Mode::CHUNKED, .drip_size = 1000});
  }

  ~RequestLimits() noexcept {
    server.Stop();
  }

  /** Runs a request of @p easy; its error (null when it succeeded) and
      how long it took. */
  std::pair<std::exception_ptr, std::chrono::steady_clock::duration>
  Run(CurlEasyHandle easy, CurlResponse &response) {
    const auto start = std::chrono::steady_clock::now();
    std::exception_ptr error;
    try {
      EXPECT_TRUE(RunTask(Fetch(curl, std::move(easy), response), 20s));
    } catch (...) {
      error = std::current_exception();
    }
    return {error, std::chrono::steady_clock::now() - start};
  }
};

std::string
What(std::exception_ptr e)
{
  try {
    std::rethrow_exception(e);
  } catch (const std::exception &x) {
    return x.what();
  } catch (...) {
    return "?";
  }
}

bool
IsBodyTooLarge(std::exception_ptr e)
{
  try {
    std::rethrow_exception(e);
  } catch (const Curl::BodyTooLargeError &x) {
    return x.GetLimit() == CAP;
  } catch (...) {
    return false;
  }
}

} // namespace

/* A stall after the headers ends with an error within the time-out; a
   body above the cap ends with the error that names the cap, announced
   or not; a body at the cap arrives whole. */
TEST_F(RequestLimits, StallAndOversizedBodyEndTheRequest)
{
  const struct {
    const char *path;
    bool too_large;
  } cases[] = {
    {"/stall", false},
    {"/big-chunked", true},
    {"/big-no-length", true},
    {"/big", true},
  };

  for (const auto &c : cases) {
    CurlEasyHandle easy{server.Url(c.path).c_str()};
    ApplyDefaultCurlOptions(easy, RequestKind::API);
    CurlResponse response;
    const auto [error, elapsed] = Run(std::move(easy), response);
    ASSERT_TRUE(error) << c.path;
    EXPECT_LT(elapsed, 5s) << c.path;
    EXPECT_EQ(IsBodyTooLarge(error), c.too_large) << c.path << ": "
                                                  << What(error);
    if (c.too_large) {
      EXPECT_NE(What(error).find("limit of 4 KiB"), std::string::npos)
        << What(error);
    }
  }

  CurlResponse response;
  const auto [error, elapsed] = Run(CurlEasyHandle{server.Url("/fits").c_str()},
                                    response);
  EXPECT_FALSE(error) << What(error);
  EXPECT_EQ(response.body.size(), CAP);
}

/* The request set-up applies the default options again: a handle that
   got none still has limits, and a client's own time-out and cap set
   after the defaults are the ones that hold. */
TEST_F(RequestLimits, ClientLimitsSurviveTheRequestSetUp)
{
  {
    /* no defaults applied by the client */
    CurlResponse response;
    const auto [error, elapsed] = Run(CurlEasyHandle{server.Url("/stall").c_str()},
                                      response);
    EXPECT_TRUE(error);
    EXPECT_LT(elapsed, 5s);
  }

  {
    /* the client's own longer time-out and slower stall rule win over
       the kind's 2 s */
    CurlEasyHandle easy{server.Url("/stall").c_str()};
    ApplyDefaultCurlOptions(easy, RequestKind::API);
    easy.SetOption(CURLOPT_TIMEOUT_MS, 3500L);
    easy.SetOption(CURLOPT_LOW_SPEED_TIME, 60L);
    CurlResponse response;
    const auto [error, elapsed] = Run(std::move(easy), response);
    EXPECT_TRUE(error);
    EXPECT_GE(elapsed, 3s);
    EXPECT_LT(elapsed, 8s);
  }

  {
    /* the client's smaller cap */
    CurlEasyHandle easy{server.Url("/fits").c_str()};
    ApplyDefaultCurlOptions(easy, RequestKind::API);
    easy.SetOffsetOption(CURLOPT_MAXFILESIZE_LARGE, 1000);
    CurlResponse response;
    const auto [error, elapsed] = Run(std::move(easy), response);
    ASSERT_TRUE(error);
    EXPECT_EQ(What(error), "The answer is larger than its limit of 1000 bytes");
  }
}

/* A blocking transfer ends on a stall and on a body above the cap too;
   an answer within the cap arrives. */
TEST_F(RequestLimits, BlockingTransfersHaveTheLimits)
{
  for (const char *path : {"/stall", "/big-chunked"}) {
    CurlEasyHandle easy{server.Url(path).c_str()};
    StringOutputStream body;
    Net::BlockingResponse response;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Net::PerformBlocking(easy, body, response)) << path;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << path;
    EXPECT_LE(body.GetValue().size(), CAP) << path;
  }

  CurlEasyHandle easy{server.Url("/fits").c_str()};
  StringOutputStream body;
  Net::BlockingResponse response;
  EXPECT_TRUE(Net::PerformBlocking(easy, body, response));
  EXPECT_EQ(response.body.size(), CAP);
}

/* The built-in limits: every kind has a time-out, a stall rule and a
   cap, and a data file may be far larger than an answer. */
TEST(DefaultLimits, EveryKindIsBounded)
{
  for (auto kind : {RequestKind::API, RequestKind::UPLOAD, RequestKind::TILE,
                    RequestKind::IMAGE, RequestKind::FORECAST,
                    RequestKind::DOWNLOAD, RequestKind::RECORDER}) {
    const auto l = Curl::DefaultLimits(kind);
    EXPECT_GT(l.timeout.count(), 0);
    EXPECT_GT(l.low_speed_bytes, 0);
    EXPECT_GE(l.low_speed_time, 1s);
    EXPECT_LT(l.low_speed_time, l.timeout);
    EXPECT_GT(l.max_body, 0u);
  }
  EXPECT_EQ(Curl::DefaultLimits(RequestKind::API).max_body, 16u << 20);
  EXPECT_GT(Curl::DefaultLimits(RequestKind::DOWNLOAD).max_body,
            Curl::DefaultLimits(RequestKind::API).max_body);
}
