#pragma once

#include "Port.hpp"
#include "DataHandler.hpp"

#include <atomic>
#include <chrono>
#include <memory>
#include <span>
#include <string_view>

/**
 * Wraps a device slot's port and forwards every call to it.  While its
 * trace is on, calls, their results and the bytes that pass are written
 * to the log as hex dumps, for diagnosing device traffic.  The trace
 * starts on and switches itself off at the first call after its end.
 */
class DumpPort final : public Port, DataHandler {
  using Clock = std::chrono::steady_clock;

  std::unique_ptr<Port> port;

  /**
   * Nanoseconds of the steady clock until which the trace is on: 0 is
   * off, the largest value on for ever.  Written by the device slot,
   * read (and switched off when expired) by the traced calls.
   */
  std::atomic<Clock::rep> until{FOREVER};

  static constexpr Clock::rep OFF = 0;
  static constexpr Clock::rep FOREVER = Clock::duration::max().count();

public:
  explicit DumpPort(std::unique_ptr<Port> _port) noexcept
    :Port(nullptr, *this), port(std::move(_port)) {}

  /** The wrapped port. */
  Port &GetPort() const noexcept {
    return *port;
  }

  void Disable() noexcept {
    until.store(OFF);
  }

  void Enable() noexcept {
    until.store(FOREVER);
  }

  /** Traces from now for @p duration. */
  void EnableTemporarily(Clock::duration duration) noexcept;

  /** Whether the trace is on now (without switching it off). */
  bool IsEnabled() const noexcept;

  /**
   * One log line per 16 bytes: @p prefix, the offset (4 hex digits), the
   * bytes in hex and as characters (a full stop outside 0x20..0x7f).
   */
  static void HexDump(std::string_view prefix, std::span<const std::byte> data) noexcept;

  /* forwarded without a trace */

  PortStatus GetStatus() const noexcept override {
    return port->GetStatus();
  }

  bool WaitUntilReady(OperationEnvironment &env) override {
    return port->WaitUntilReady(env);
  }

  bool SetLongTransferMode(bool enable) override {
    return port->SetLongTransferMode(enable);
  }

  bool PrefersSmallTransfers() const noexcept override {
    return port->PrefersSmallTransfers();
  }

  unsigned GetBaudrate() const noexcept override {
    return port->GetBaudrate();
  }

  Port &GetInnermostPort() noexcept override {
    return port->GetInnermostPort();
  }

  /* traced */

  using Port::Write;
  std::size_t Write(std::span<const std::byte> src) override;
  bool Drain() override;
  void Flush() override;
  void SetBaudrate(unsigned baud_rate) override;
  bool StopRxThread() override;
  bool StartRxThread() override;
  std::size_t Read(std::span<std::byte> dest) override;
  void WaitRead(Duration timeout) override;

private:
  /** Whether to trace this call; switches an expired trace off. */
  bool CheckEnabled() noexcept;

  bool DataReceived(std::span<const std::byte>) noexcept override {
    return true;
  }
};
