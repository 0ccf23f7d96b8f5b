#include "NetTestUtil.hpp"
#include "Foundation/IO/OutputStream.hpp"
#include "Foundation/IO/StringOutputStream.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <system_error>

using namespace NetTest;
using Mode = FakeHttpServer::Mode;

namespace {

struct CoRequestTest : LoopFixture {
  FakeHttpServer server;
};

class ThrowingStream final : public OutputStream {
public:
  unsigned writes = 0;

  void Write(std::span<const std::byte>) override {
    ++writes;
    throw std::invalid_argument("stream refused");
  }
};

Co::Task<void>
StreamInto(CurlGlobal &curl, std::string url, OutputStream &stream,
           CurlResponse &response)
{
  response = co_await Curl::CoStreamRequest(curl, CurlEasyHandle{url.c_str()},
                                            stream);
}

Co::Task<void>
FetchWithHeadersCallback(CurlGlobal &curl, std::string url, unsigned &calls,
                         CurlResponse &response)
{
  response = co_await Curl::CoRequest(curl, CurlEasyHandle{url.c_str()},
                                      [&calls](std::uint32_t, const Curl::Headers &){
                                        ++calls;
                                      });
}

} // namespace

TEST_F(CoRequestTest, BodyArrivesWhateverTheFraming)
{
  const std::string body(100000, 'z');
  struct Case {
    const char *path;
    FakeHttpServer::Response response;
  };
  const Case cases[] = {
    {"/length", {.body = body}},
    {"/chunked", {.body = body, .mode = Mode::CHUNKED, .drip_size = 7000}},
    {"/nolength", {.body = body, .mode = Mode::NO_LENGTH}},
    {"/drip", {.body = "slowly", .mode = Mode::SLOW_DRIP, .drip_size = 1,
               .drip_interval = 10ms}},
  };

  for (const auto &c : cases) {
    server.Route(c.path, c.response);
    CurlResponse response;
    ASSERT_TRUE(RunTask(Fetch(curl, server.Url(c.path), response))) << c.path;
    EXPECT_EQ(response.status, 200u) << c.path;
    EXPECT_EQ(response.body, c.response.body) << c.path;
  }
}

TEST_F(CoRequestTest, ErrorPageWithoutFailOnErrorIsAResponse)
{
  server.Route("/missing", {.status = 404, .headers = {{"X-Why", "gone"}},
                            .body = "<h1>no such page</h1>"});

  CurlResponse response;
  ASSERT_TRUE(RunTask(Fetch(curl, server.Url("/missing"), response)));
  EXPECT_EQ(response.status, 404u);
  EXPECT_EQ(response.body, "<h1>no such page</h1>");
  ASSERT_EQ(response.headers.count("x-why"), 1u);
}

TEST_F(CoRequestTest, FailOnErrorStatusIsRethrown)
{
  server.Route("/missing", {.status = 404, .body = "nope"});

  CurlEasyHandle easy{server.Url("/missing").c_str()};
  easy.SetFailOnError();
  CurlResponse response;
  try {
    RunTask(Fetch(curl, std::move(easy), response));
    FAIL() << "no exception";
  } catch (const std::system_error &e) {
    EXPECT_EQ(e.code().category(), Curl::ErrorCategory());
    EXPECT_EQ(e.code().value(), CURLE_HTTP_RETURNED_ERROR);
  }
}

TEST_F(CoRequestTest, StreamFailureIsRethrownAsItIs)
{
  server.Route("/big", {.body = std::string(512 * 1024, 'b')});

  ThrowingStream stream;
  CurlResponse response;
  EXPECT_THROW(RunTask(StreamInto(curl, server.Url("/big"), stream, response)),
               std::invalid_argument);
  EXPECT_EQ(stream.writes, 1u);
}

TEST_F(CoRequestTest, StreamGetsTheBody)
{
  server.Route("/file", {.body = "file content"});

  StringOutputStream stream;
  CurlResponse response;
  ASSERT_TRUE(RunTask(StreamInto(curl, server.Url("/file"), stream, response)));
  EXPECT_EQ(response.status, 200u);
  EXPECT_TRUE(response.body.empty());
  EXPECT_EQ(stream.GetValue(), "file content");
}

TEST_F(CoRequestTest, FailureBeforeHeadersSkipsTheHeadersCallback)
{
  server.Route("/slam", {.mode = Mode::CLOSE_AT_ONCE});

  unsigned calls = 0;
  CurlResponse response;
  EXPECT_THROW(RunTask(FetchWithHeadersCallback(curl, server.Url("/slam"),
                                                calls, response)),
               std::system_error);
  EXPECT_EQ(calls, 0u);
}

TEST_F(CoRequestTest, HeadersCallbackSeesTheStatusOnce)
{
  server.Route("/ok", {.body = std::string(200000, 'o'), .mode = Mode::CHUNKED,
                       .drip_size = 1000});

  unsigned calls = 0;
  CurlResponse response;
  ASSERT_TRUE(RunTask(FetchWithHeadersCallback(curl, server.Url("/ok"),
                                               calls, response)));
  EXPECT_EQ(calls, 1u);
  EXPECT_EQ(response.body.size(), 200000u);
}

TEST_F(CoRequestTest, DestroyingTheAwaitingCoroutineCancelsTheTransfer)
{
  server.Route("/hang", {.body = "never", .mode = Mode::HANG});

  unsigned calls = 0;
  CurlResponse response;
  /* the frame is destroyed at the time-out, the transfer still running */
  EXPECT_FALSE(RunTask(FetchWithHeadersCallback(curl, server.Url("/hang"),
                                                calls, response),
                       300ms));
  EXPECT_EQ(server.CountRequests(), 1u);

  server.Stop();
  RunFor(50ms);
  EXPECT_EQ(calls, 0u);
  /* TearDown: no request registered, no easy handle left */
}
