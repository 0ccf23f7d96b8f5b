#include "support/ProgramHarness.hpp"
#include "support/FakeHttpServer.hpp"
#include "support/DetachedTask.hpp"
#include "NetClient/Curl/CoRequest.hpp"
#include "NetClient/Curl/Easy.hpp"
#include "NetClient/Curl/Global.hpp"
#include "Foundation/OS/Event/CoTask.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

using namespace std::chrono_literals;

namespace {

/** What a request made on the program's I/O thread came back with. */
struct Outcome {
  std::mutex mutex;
  std::atomic_bool done{false};
  CurlResponse response;
  std::string error;
};

Co::Task<void>
FetchInto(CurlGlobal &curl, std::string url, std::shared_ptr<Outcome> outcome)
{
  CurlResponse response;
  try {
    response = co_await Curl::CoRequest(curl, CurlEasyHandle{url.c_str()});
  } catch (const std::exception &e) {
    const std::lock_guard lock{outcome->mutex};
    outcome->error = e.what();
  }

  {
    const std::lock_guard lock{outcome->mutex};
    outcome->response = std::move(response);
  }
  outcome->done = true;
}

} // namespace

TEST(ProgramHttpClient, FetchesThroughTheProgramsOwnCurl)
{
  FakeHttpServer server;
  server.Route("/hello", {.headers = {{"Content-Type", "text/plain"}},
                          .body = "hello from 127.0.0.1"});

  E2E::Program program;
  ASSERT_TRUE(program.Start()) << program.Log();

  auto outcome = std::make_shared<Outcome>();
  ASSERT_TRUE(program.OnCurl([&](CurlGlobal &curl){
    E2E::StartDetached(FetchInto(curl, server.Url("/hello"), outcome));
  }));

  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return outcome->done.load(); }, 20s));
  {
    const std::lock_guard lock{outcome->mutex};
    EXPECT_EQ(outcome->error, "");
    EXPECT_EQ(outcome->response.status, 200u);
    EXPECT_EQ(outcome->response.body, "hello from 127.0.0.1");
  }
  EXPECT_EQ(server.LastRequest().Header("User-Agent").rfind("Zeplor/", 0), 0u);

  EXPECT_EQ(program.Stop(), 0);
}

TEST(ProgramHttpClient, QuittingWithAHangingTransferExitsCleanly)
{
  FakeHttpServer server;
  server.Route("/hang", {.mode = FakeHttpServer::Mode::HANG_SILENT});

  const long handles_before = Curl::LiveEasyHandles();

  E2E::Program program;
  ASSERT_TRUE(program.Start()) << program.Log();

  auto outcome = std::make_shared<Outcome>();
  std::size_t registered = 0;
  ASSERT_TRUE(program.OnCurl([&](CurlGlobal &curl){
    E2E::StartDetached(FetchInto(curl, server.Url("/hang"), outcome));
    registered = curl.CountRequests();
  }));
  EXPECT_EQ(registered, 1u);
  ASSERT_TRUE(server.WaitForRequests(1, 20s));
  EXPECT_FALSE(outcome->done);

  EXPECT_EQ(program.Stop(), 0);

  /* the drain ended the transfer: its coroutine saw the error and went */
  EXPECT_TRUE(outcome->done);
  {
    const std::lock_guard lock{outcome->mutex};
    EXPECT_EQ(outcome->error, "HTTP client shut down");
  }
  EXPECT_EQ(global_curl, nullptr);
  EXPECT_EQ(Curl::LiveEasyHandles(), handles_before);
  EXPECT_FALSE(program.OnCurl([](CurlGlobal &){}));
}
