/*
 * 200 concurrent GETs of a 64 KiB body from a loop-back server through
 * CurlGlobal on an event loop, and the same 200 URLs fetched side by side
 * by the curl command (--parallel, the same libcurl) as the outside
 * anchor.  CurlGlobal runs twice: with a new multi handle per batch (new
 * connections, as each curl process makes) and with the connections kept.
 * All report requests/s and MB/s; the curl run adds the ratios ours/curl
 * (new connections) and kept/curl.  A CurlGlobal run fails when an easy
 * handle or a registered request is left.
 */

#include "support/FakeHttpServer.hpp"
#include "NetClient/Curl/CoRequest.hpp"
#include "NetClient/Curl/Easy.hpp"
#include "NetClient/Curl/Global.hpp"
#include "Foundation/OS/Event/CoTask.hpp"
#include "Foundation/OS/Event/FineTimer.hpp"
#include "Foundation/OS/Event/Loop.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr unsigned N_REQUESTS = 200;
constexpr std::size_t BODY_SIZE = 64 * 1024;

/** the last CurlGlobal figures (new connections, reused ones), for the
    ratios */
double our_requests_per_second[2] = {0, 0};

FakeHttpServer &
Server()
{
  static FakeHttpServer server;
  static const bool routed = []{
    const std::string body(BODY_SIZE, 'b');
    for (unsigned i = 0; i < N_REQUESTS; ++i)
      server.Route("/body/" + std::to_string(i), {.body = body});
    return true;
  }();
  (void)routed;
  return server;
}

struct Batch {
  EventLoop &loop;
  unsigned remaining = N_REQUESTS;
  std::size_t bytes = 0;
  unsigned failures = 0;
};

Co::Task<void>
Get(CurlGlobal &curl, std::string url, Batch &batch)
{
  try {
    const auto response = co_await Curl::CoRequest(curl, CurlEasyHandle{url.c_str()});
    if (response.status == 200)
      batch.bytes += response.body.size();
    else
      ++batch.failures;
  } catch (...) {
    ++batch.failures;
  }

  if (--batch.remaining == 0)
    batch.loop.Break();
}

void
Detach(Co::Task<void> task)
{
  auto handle = task.Release();
  handle.promise().completion = [](void *ctx, std::exception_ptr) noexcept {
    Co::Task<void>::Handle::from_address(ctx).destroy();
  };
  handle.promise().completion_context = handle.address();
  handle.resume();
}

void
BM_CurlGlobal(benchmark::State &state)
{
  curl_global_init(CURL_GLOBAL_DEFAULT);
  auto &server = Server();
  const long handles_before = Curl::LiveEasyHandles();

  std::vector<std::string> urls;
  for (unsigned i = 0; i < N_REQUESTS; ++i)
    urls.push_back(server.Url("/body/" + std::to_string(i)));

  /* range 1: connections kept between the batches; 0: a new CurlGlobal
     per batch, so every batch connects anew as the curl command does */
  const bool reuse = state.range(0) != 0;

  {
    EventLoop loop;
    auto curl = std::make_unique<CurlGlobal>(loop);
    FineTimer watchdog{loop, [&]{ loop.Break(); }};

    std::size_t bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
      if (!reuse)
        curl = std::make_unique<CurlGlobal>(loop);

      Batch batch{loop};
      for (const auto &url : urls)
        Detach(Get(*curl, url, batch));
      watchdog.Schedule(std::chrono::seconds{60});
      loop.Run();
      watchdog.Cancel();

      if (batch.remaining != 0 || batch.failures != 0) {
        state.SkipWithError("requests failed or did not finish");
        break;
      }
      bytes += batch.bytes;

      if (curl->CountRequests() != 0) {
        state.SkipWithError("a request is still registered");
        break;
      }
    }
    const std::chrono::duration<double> elapsed =
      std::chrono::steady_clock::now() - start;
    if (elapsed.count() > 0)
      our_requests_per_second[reuse] = double(state.iterations()) * N_REQUESTS /
        elapsed.count();

    state.counters["requests/s"] = benchmark::Counter(
      double(state.iterations()) * N_REQUESTS, benchmark::Counter::kIsRate);
    state.counters["MB/s"] = benchmark::Counter(double(bytes) / 1e6,
                                                benchmark::Counter::kIsRate);
  }

  if (Curl::LiveEasyHandles() != handles_before)
    state.SkipWithError("an easy handle was left behind");

  state.SetLabel(reuse ? "CurlGlobal, 200 at once, connections kept"
                 : "CurlGlobal, 200 at once, new connections");
}
BENCHMARK(BM_CurlGlobal)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)
  ->UseRealTime()->MinTime(2.0);

void
BM_CurlCommand(benchmark::State &state)
{
  if (std::system("command -v curl >/dev/null 2>&1") != 0) {
    state.SkipWithError("the curl command is not installed");
    return;
  }

  auto &server = Server();

  char config_path[] = "/tmp/zeplor-bench-curl-XXXXXX";
  const int fd = mkstemp(config_path);
  if (fd < 0) {
    state.SkipWithError("cannot write the curl configuration");
    return;
  }
  close(fd);
  {
    std::ofstream config{config_path};
    for (unsigned i = 0; i < N_REQUESTS; ++i)
      config << "url = \"" << server.Url("/body/" + std::to_string(i)) << "\"\n"
             << "output = \"/dev/null\"\n";
  }

  const std::string command = std::string{"curl --parallel --parallel-max 200 "
                                          "--fail --silent --show-error --no-progress-meter -K '"} +
    config_path + "'";

  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("curl failed");
      break;
    }
  const std::chrono::duration<double> elapsed =
    std::chrono::steady_clock::now() - start;

  unlink(config_path);

  state.counters["requests/s"] = benchmark::Counter(
    double(state.iterations()) * N_REQUESTS, benchmark::Counter::kIsRate);
  state.counters["MB/s"] = benchmark::Counter(
    double(state.iterations()) * N_REQUESTS * BODY_SIZE / 1e6,
    benchmark::Counter::kIsRate);

  /* ours/curl in requests/s; the same bodies, so also in MB/s */
  if (elapsed.count() > 0) {
    const double curl_rate = double(state.iterations()) * N_REQUESTS /
      elapsed.count();
    if (our_requests_per_second[0] > 0)
      state.counters["ours/curl"] = our_requests_per_second[0] / curl_rate;
    if (our_requests_per_second[1] > 0)
      state.counters["kept/curl"] = our_requests_per_second[1] / curl_rate;
  }
  state.SetLabel("curl --parallel, whole process");
}
BENCHMARK(BM_CurlCommand)->Unit(benchmark::kMillisecond)->UseRealTime()
  ->MinTime(2.0);

} // namespace
