// Speed of the I/O event loop: the round trip of EventLoop::InjectCall from
// another thread (µs, median and 99th percentile), and ns per schedule and
// per cancel of a coarse timer among 10,000 pending ones (the wheel promises
// constant time).

#include "Foundation/OS/Event/AsioThread.hpp"
#include "Foundation/OS/Event/CoarseTimer.hpp"
#include "Foundation/OS/Event/Loop.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

void
InjectCallRoundTrip(benchmark::State &state)
{
  AsioThread thread;
  EventLoop &loop = thread.GetEventLoop();
  thread.Start();
  loop.InjectCall([]{});

  std::vector<double> us;
  us.reserve(200000);

  unsigned n = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    loop.InjectCall([&n]{ ++n; });
    const auto t1 = std::chrono::steady_clock::now();
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }

  thread.Stop();
  benchmark::DoNotOptimize(n);

  if (!us.empty()) {
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  }
}

BENCHMARK(InjectCallRoundTrip)->UseRealTime()->MinTime(1.0);

constexpr unsigned N_TIMERS = 10000;

void
CoarseTimers(benchmark::State &state)
{
  EventLoop loop;
  std::vector<std::unique_ptr<CoarseTimer>> timers;
  for (unsigned i = 0; i < N_TIMERS; ++i)
    timers.emplace_back(std::make_unique<CoarseTimer>(loop, []{}));

  using Clock = std::chrono::steady_clock;
  Clock::duration schedule{}, cancel{};

  for (auto _ : state) {
    const auto t0 = Clock::now();
    /* spread over every second of the wheel and beyond */
    for (unsigned i = 0; i < N_TIMERS; ++i)
      timers[i]->Schedule(std::chrono::milliseconds{(i * 7919) % 300000 + 1});

    const auto t1 = Clock::now();
    /* in another order than they were scheduled */
    for (unsigned i = 0; i < N_TIMERS; ++i)
      timers[(i * 4099) % N_TIMERS]->Cancel();

    const auto t2 = Clock::now();
    schedule += t1 - t0;
    cancel += t2 - t1;
  }

  const double n = double(state.iterations()) * N_TIMERS;
  if (n > 0) {
    state.counters["schedule_ns"] =
      std::chrono::duration<double, std::nano>(schedule).count() / n;
    state.counters["cancel_ns"] =
      std::chrono::duration<double, std::nano>(cancel).count() / n;
  }
}

BENCHMARK(CoarseTimers);

} // namespace
