#include "NetTestUtil.hpp"
#include "NetClient/Curl/CurlResponseParser.hpp"
#include "NetClient/Curl/Request.hpp"
#include "NetClient/Curl/Setup.hpp"
#include "Foundation/OS/Event/AsioThread.hpp"

#include <thread>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <system_error>
#include <vector>

using namespace NetTest;

namespace {

/** Notes every handler call in order. */
struct RecordingHandler : CurlResponseHandler {
  std::vector<std::string> calls;
  std::uint32_t status = 0;
  Curl::Headers headers;
  std::string body;
  std::exception_ptr error;
  bool pause = false;

  void OnHeaders(std::uint32_t _status, Curl::Headers &&_headers) override {
    calls.emplace_back("headers");
    status = _status;
    headers = std::move(_headers);
  }

  void OnData(std::span<const std::byte> data) override {
    if (pause) {
      calls.emplace_back("paused");
      throw Pause{};
    }
    if (calls.empty() || calls.back() != "data")
      calls.emplace_back("data");
    body.append(reinterpret_cast<const char *>(data.data()), data.size());
  }

  void OnEnd() override {
    calls.emplace_back("end");
  }

  void OnError(std::exception_ptr e) noexcept override {
    calls.emplace_back("error");
    error = std::move(e);
  }

  bool Finished() const {
    return !calls.empty() && (calls.back() == "end" || calls.back() == "error");
  }

  std::string ErrorText() const {
    try {
      if (error)
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
      return e.what();
    }
    return {};
  }

  CURLcode ErrorCode() const {
    try {
      if (error)
        std::rethrow_exception(error);
    } catch (const std::system_error &e) {
      if (e.code().category() == Curl::ErrorCategory())
        return static_cast<CURLcode>(e.code().value());
    } catch (...) {
    }
    return CURLE_OK;
  }
};

using Calls = std::vector<std::string>;

struct CurlCore : LoopFixture {
  FakeHttpServer server;
};

} // namespace

TEST(CurlParser, HeaderLines)
{
  struct Case {
    const char *line;
    const char *name;   /* null: nothing stored */
    const char *value;
  };
  static constexpr Case cases[] = {
    {"Content-Type:   text/html\r\n", "content-type", "text/html"},
    {": orphan value\r\n", nullptr, nullptr},
    {"NoColonHere\r\n", nullptr, nullptr},
    {"X-Empty: \r\n", "x-empty", ""},
    {"X-Tab:\tvalue with  inner blanks \t\r\n", "x-tab", "value with  inner blanks"},
    {"\r\n", nullptr, nullptr},
  };

  for (const auto &c : cases) {
    RecordingHandler handler;
    CurlResponseParser parser{handler};
    const std::string line = c.line;
    parser.HeaderLine({line.data(), line.size()});

    if (c.name == nullptr) {
      EXPECT_TRUE(parser.GetHeaders().empty()) << c.line;
    } else {
      ASSERT_EQ(parser.GetHeaders().size(), 1u) << c.line;
      EXPECT_EQ(parser.GetHeaders().begin()->first, c.name);
      EXPECT_EQ(parser.GetHeaders().begin()->second, c.value);
    }
  }
}

TEST(CurlParser, StatusLineClearsAndRepeatedNamesKeepTheirOrder)
{
  RecordingHandler handler;
  CurlResponseParser parser{handler};
  auto feed = [&](std::string line){ parser.HeaderLine({line.data(), line.size()}); };

  feed("HTTP/1.1 100 Continue\r\n");
  feed("X-Interim: 1\r\n");
  feed("HTTP/1.1 200 OK\r\n");
  feed("Set-Cookie: a=1\r\n");
  feed("set-cookie: b=2\r\n");
  feed("SET-COOKIE: c=3\r\n");

  const auto &h = parser.GetHeaders();
  EXPECT_EQ(h.count("x-interim"), 0u);
  const auto [begin, end] = h.equal_range("set-cookie");
  std::vector<std::string> values;
  for (auto i = begin; i != end; ++i)
    values.push_back(i->second);
  EXPECT_EQ(values, (std::vector<std::string>{"a=1", "b=2", "c=3"}));
}

TEST(CurlParser, EmptyErrorBufferGivesCurlFailedAndLibcurlsText)
{
  curl_global_init(CURL_GLOBAL_DEFAULT);
  RecordingHandler handler;
  CurlResponseParser parser{handler};
  auto easy = CurlEasyHandle::Create();
  parser.SetupCallbacks(easy);

  parser.Done(CURLE_COULDNT_CONNECT);

  EXPECT_EQ(handler.calls, (Calls{"error"}));
  EXPECT_EQ(handler.ErrorText(),
            std::string{"CURL failed: "} + curl_easy_strerror(CURLE_COULDNT_CONNECT));
  EXPECT_EQ(handler.ErrorCode(), CURLE_COULDNT_CONNECT);
}

TEST_F(CurlCore, TimerRequests)
{
  curl.ScheduleTimeout(0);
  ASSERT_TRUE(curl.IsTimeoutPending());
  EXPECT_EQ(curl.GetTimeoutDue() - loop.CachedNow(), 1ms);

  curl.ScheduleTimeout(250);
  EXPECT_EQ(curl.GetTimeoutDue() - loop.CachedNow(), 250ms);

  curl.ScheduleTimeout(-1);
  EXPECT_FALSE(curl.IsTimeoutPending());
}

TEST_F(CurlCore, RedirectLeavesOnlyTheLastResponsesHeaders)
{
  auto moved = FakeHttpServer::Response::Redirect(server.Url("/new"));
  moved.headers.emplace_back("X-Old", "1");
  server.Route("/old", moved);
  server.Route("/new", {.status = 200, .headers = {{"X-New", "2"}}, .body = "here"});

  RecordingHandler handler;
  CurlEasyHandle easy{server.Url("/old").c_str()};
  easy.SetFollowLocation();
  CurlRequest request{curl, std::move(easy), handler};
  request.Start();

  ASSERT_TRUE(RunUntil([&]{ return handler.Finished(); }));
  EXPECT_EQ(handler.calls, (Calls{"headers", "data", "end"}));
  EXPECT_EQ(handler.status, 200u);
  EXPECT_EQ(handler.headers.count("x-old"), 0u);
  ASSERT_EQ(handler.headers.count("x-new"), 1u);
  EXPECT_EQ(handler.headers.find("x-new")->second, "2");
  EXPECT_EQ(handler.body, "here");
  EXPECT_FALSE(request.IsRegistered());
}

TEST_F(CurlCore, ResponseWithoutBodyGivesHeadersThenEnd)
{
  server.Route("/empty", {.status = 204});

  RecordingHandler handler;
  CurlRequest request{curl, CurlEasyHandle{server.Url("/empty").c_str()}, handler};
  request.Start();

  ASSERT_TRUE(RunUntil([&]{ return handler.Finished(); }));
  EXPECT_EQ(handler.calls, (Calls{"headers", "end"}));
  EXPECT_EQ(handler.status, 204u);
}

TEST_F(CurlCore, RefusedConnectionIsACurlError)
{
  /* a port that was just free: nobody listens there */
  unsigned port;
  {
    FakeHttpServer gone;
    port = gone.GetPort();
  }

  RecordingHandler handler;
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
  CurlRequest request{curl, CurlEasyHandle{url.c_str()}, handler};
  request.Start();

  ASSERT_TRUE(RunUntil([&]{ return handler.Finished(); }));
  EXPECT_EQ(handler.calls, (Calls{"error"}));
  EXPECT_EQ(handler.ErrorCode(), CURLE_COULDNT_CONNECT);
}

TEST_F(CurlCore, PauseFromOnDataEndsNothing)
{
  server.Route("/big", {.body = std::string(256 * 1024, 'x')});

  RecordingHandler handler;
  handler.pause = true;
  {
    CurlRequest request{curl, CurlEasyHandle{server.Url("/big").c_str()}, handler};
    request.Start();

    ASSERT_TRUE(RunUntil([&]{ return !handler.calls.empty() &&
                                     handler.calls.back() == "paused"; }));
    RunFor(300ms);
    EXPECT_EQ(handler.calls, (Calls{"headers", "paused"}));
    EXPECT_TRUE(request.IsRegistered());
  }

  /* destroyed while paused: removed, and nothing follows */
  RunFor(50ms);
  EXPECT_EQ(handler.calls, (Calls{"headers", "paused"}));
}

TEST_F(CurlCore, DefaultsReplaceTheCallersUserAgent)
{
  server.Route("/ua", {.body = "ok"});

  CurlEasyHandle easy{server.Url("/ua").c_str()};
  easy.SetOption(CURLOPT_USERAGENT, "Mine/9.9");
  easy.SetOption(CURLOPT_CONNECTTIMEOUT, 999L);

  CurlResponse response;
  ASSERT_TRUE(RunTask(Fetch(curl, std::move(easy), response)));
  EXPECT_EQ(response.status, 200u);
  EXPECT_EQ(server.LastRequest().Header("User-Agent"),
            std::string{"Zeplor/"} + Curl::user_agent_version());
}

TEST_F(CurlCore, AddingAHandleTwiceThrowsAndTheFirstTransferGoesOn)
{
  server.Route("/once", {.body = "first"});

  RecordingHandler handler;
  CurlRequest request{curl, CurlEasyHandle{server.Url("/once").c_str()}, handler};
  request.Start();

  try {
    curl.Add(request);
    FAIL() << "no exception";
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), curl_multi_strerror(CURLM_ADDED_ALREADY));
  }
  EXPECT_TRUE(request.IsRegistered());

  ASSERT_TRUE(RunUntil([&]{ return handler.Finished(); }));
  EXPECT_EQ(handler.calls, (Calls{"headers", "data", "end"}));
  EXPECT_EQ(handler.body, "first");
  EXPECT_EQ(server.CountRequests(), 1u);
}

TEST_F(CurlCore, TlsIsVerifiedAgainstTheGivenCA)
{
  FakeHttpServer tls_server{true};
  tls_server.Route("/secure", {.body = "secret"});

  {
    CurlEasyHandle easy{tls_server.Url("/secure").c_str()};
    easy.SetOption(CURLOPT_CAINFO, tls_server.GetCAFile().c_str());
    CurlResponse response;
    ASSERT_TRUE(RunTask(Fetch(curl, std::move(easy), response)));
    EXPECT_EQ(response.status, 200u);
    EXPECT_EQ(response.body, "secret");
  }

  /* without the test CA: the system's store does not know it */
  RecordingHandler handler;
  CurlRequest request{curl, CurlEasyHandle{tls_server.Url("/secure").c_str()}, handler};
  request.Start();
  ASSERT_TRUE(RunUntil([&]{ return handler.Finished(); }));
  EXPECT_EQ(handler.calls, (Calls{"error"}));
  EXPECT_EQ(handler.ErrorCode(), CURLE_PEER_FAILED_VERIFICATION);
}

TEST(CurlGlobalShutdown, RunningTransferEndsWithAnErrorAndFreesItsHandle)
{
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const long before = Curl::LiveEasyHandles();

  EventLoop loop;
  FakeHttpServer server;
  server.Route("/hang", {.mode = FakeHttpServer::Mode::HANG_SILENT});

  auto global = std::make_unique<CurlGlobal>(loop);
  RecordingHandler handler;
  CurlRequest request{*global, CurlEasyHandle{server.Url("/hang").c_str()}, handler};
  request.Start();

  FineTimer tick{loop, [&]{ loop.Break(); }};
  for (int i = 0; i < 500 && server.CountRequests() == 0; ++i) {
    tick.Schedule(2ms);
    loop.Run();
  }
  ASSERT_EQ(server.CountRequests(), 1u);

  global.reset();

  EXPECT_EQ(handler.calls, (Calls{"error"}));
  EXPECT_EQ(handler.ErrorText(), "HTTP client shut down");
  EXPECT_FALSE(request.IsRegistered());
  EXPECT_EQ(request.Get(), nullptr);
  EXPECT_EQ(Curl::LiveEasyHandles(), before);
}

static Co::Task<void>
FetchAndMark(CurlGlobal &curl, std::string url, CurlResponse &response,
             bool &done)
{
  response = co_await Curl::CoRequest(curl, CurlEasyHandle{url.c_str()});
  done = true;
}

TEST(CurlGlobalLifetime, CreatedAndDrainedFromAnotherThread)
{
  AsioThread thread;
  thread.Start();

  CreateCurlGlobal(thread.GetEventLoop());
  ASSERT_NE(global_curl, nullptr);
  EXPECT_EQ(&global_curl->GetEventLoop(), &thread.GetEventLoop());

  FakeHttpServer server;
  server.Route("/x", {.body = "x"});
  CurlResponse response;
  bool done = false;
  thread.GetEventLoop().InjectCall([&]{
    auto handle = FetchAndMark(*global_curl, server.Url("/x"), response,
                               done).Release();
    handle.promise().completion = [](void *ctx, std::exception_ptr) noexcept {
      Co::Task<void>::Handle::from_address(ctx).destroy();
    };
    handle.promise().completion_context = handle.address();
    handle.resume();
  });
  ASSERT_TRUE(server.WaitForRequests(1));
  for (int i = 0; i < 1000; ++i) {
    bool finished = false;
    thread.GetEventLoop().InjectCall([&]{ finished = done; });
    if (finished)
      break;
    std::this_thread::sleep_for(2ms);
  }
  thread.GetEventLoop().InjectCall([&]{ EXPECT_TRUE(done); });
  EXPECT_EQ(response.body, "x");

  DrainCurl();
  EXPECT_EQ(global_curl, nullptr);
  /* a second drain finds nothing to do */
  DrainCurl();

  thread.Stop();
}
