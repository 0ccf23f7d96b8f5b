#pragma once

// An in-memory Port and an OperationEnvironment for tests of the port
// layer: input arrives in scheduled chunks, output is collected.

#include "Device/Port/DataHandler.hpp"
#include "Device/Port/DeviceTimeout.hpp"
#include "Device/Port/Port.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class NullDataHandler final : public DataHandler {
public:
  bool DataReceived(std::span<const std::byte>) noexcept override {
    return true;
  }
};

class FakePort : public Port {
  using Clock = std::chrono::steady_clock;

  struct Chunk {
    Clock::time_point due;
    std::string data;
  };

  std::deque<Chunk> scheduled;
  std::string input;

public:
  PortStatus status = PortStatus::Ready;

  /** WaitRead() throws at once instead of waiting (for step tests). */
  bool virtual_wait = false;

  /** WaitRead() returns although Read() yields nothing. */
  bool claim_input = false;

  /** At most this many bytes are accepted by one Write(). */
  std::size_t write_limit = std::numeric_limits<std::size_t>::max();

  std::string written;
  std::vector<std::size_t> write_calls;
  std::vector<Duration> wait_timeouts;
  unsigned stop_rx = 0, start_rx = 0, flushes = 0;
  unsigned baud_rate = 0;

  explicit FakePort(DataHandler &handler, PortListener *listener = nullptr)
    :Port(listener, handler) {}

  /** Bytes that have arrived already. */
  void Push(std::string_view data) {
    input.append(data);
  }

  /** Bytes that arrive after @p delay. */
  void Schedule(Duration delay, std::string_view data) {
    scheduled.push_back({Clock::now() + delay, std::string{data}});
  }

  std::string_view Buffered() {
    Arrive();
    return input;
  }

  /* the protected helpers, for the tests */
  using Port::StateChanged;
  using Port::Error;

  PortStatus GetStatus() const noexcept override {
    return status;
  }

  using Port::Write;

  std::size_t Write(std::span<const std::byte> src) override {
    const std::size_t n = std::min(src.size(), write_limit);
    write_calls.push_back(n);
    written.append(reinterpret_cast<const char *>(src.data()), n);
    return n;
  }

  bool Drain() override {
    return true;
  }

  void Flush() override {
    Arrive();
    input.clear();
    ++flushes;
  }

  void SetBaudrate(unsigned b) override {
    baud_rate = b;
  }

  unsigned GetBaudrate() const noexcept override {
    return baud_rate;
  }

  bool StopRxThread() override {
    ++stop_rx;
    return true;
  }

  bool StartRxThread() override {
    ++start_rx;
    return true;
  }

  std::size_t Read(std::span<std::byte> dest) override {
    Arrive();
    const std::size_t n = std::min(dest.size(), input.size());
    std::copy_n(reinterpret_cast<const std::byte *>(input.data()), n,
                dest.data());
    input.erase(0, n);
    return n;
  }

  void WaitRead(Duration timeout) override {
    wait_timeouts.push_back(timeout);

    if (claim_input || !Buffered().empty())
      return;

    if (!virtual_wait) {
      auto until = Clock::now() + std::max(timeout, Duration::zero());
      if (!scheduled.empty())
        until = std::min(until, scheduled.front().due);
      std::this_thread::sleep_until(until);

      if (!Buffered().empty())
        return;
    }

    throw DeviceTimeout("Timeout");
  }

private:
  void Arrive() {
    const auto now = Clock::now();
    while (!scheduled.empty() && scheduled.front().due <= now) {
      input.append(scheduled.front().data);
      scheduled.pop_front();
    }
  }
};

/**
 * Cancelled from a given time on; Sleep() really sleeps (cut short by the
 * cancel) and is recorded.
 */
class TestEnvironment final : public OperationEnvironment {
  using Clock = std::chrono::steady_clock;

public:
  Clock::time_point cancel_at = Clock::time_point::max();
  std::vector<std::chrono::nanoseconds> sleeps;

  /** Called after each sleep. */
  std::function<void()> on_sleep;

  void CancelAfter(Clock::duration d) {
    cancel_at = Clock::now() + d;
  }

  void SetProgressRange(unsigned) noexcept override {}
  void SetProgressPosition(unsigned) noexcept override {}
  void SetProgressExtra(unsigned) noexcept override {}

  bool IsCancelled() const noexcept override {
    return Clock::now() >= cancel_at;
  }

  void SetCancelHandler(CancelHandler) noexcept override {}

  void Sleep(std::chrono::nanoseconds d) noexcept override {
    sleeps.push_back(d);
    std::this_thread::sleep_until(std::min(Clock::now() + d, cancel_at));
    if (on_sleep)
      on_sleep();
  }

  void SetErrorMessage(const char *) noexcept override {}
  void SetText(const char *) noexcept override {}
};
