#pragma once

#include "PortState.hpp"

#include <chrono>
#include <cstddef>
#include <exception>
#include <span>
#include <string_view>

class PortListener;
class DataHandler;
class OperationEnvironment;
class ClockStamp;

/**
 * A byte stream to one external device.  A port is open from its
 * construction to its destruction.  Received bytes go to the DataHandler
 * while the receive thread runs, or collect in the port's input buffer for
 * Read() while it is stopped.
 *
 * Failures are exceptions: DeviceTimeout for time-outs, OperationCancelled
 * for cancels, runtime and system errors for the rest.
 */
class Port {
protected:
  /** May be null. */
  PortListener *const listener;

  DataHandler &handler;

public:
  using Duration = std::chrono::steady_clock::duration;

  Port(PortListener *_listener, DataHandler &_handler) noexcept
    :listener(_listener), handler(_handler) {}

  Port(const Port &) = delete;
  Port &operator=(const Port &) = delete;

  virtual ~Port() noexcept = default;

  [[gnu::pure]] virtual PortStatus GetStatus() const noexcept = 0;

  /**
   * Waits while the state is PortStatus::Connecting, checking for a cancel
   * every 200 ms.
   *
   * @return true if the port ended up PortStatus::Ready
   * @throws OperationCancelled
   */
  virtual bool WaitUntilReady(OperationEnvironment &env);

  /**
   * May accept fewer bytes than given.
   *
   * @return the number of bytes accepted
   */
  virtual std::size_t Write(std::span<const std::byte> src) = 0;

  /**
   * Waits until the written bytes have left the port.
   *
   * @return false on failure
   */
  virtual bool Drain() = 0;

  /** Discards buffered input. */
  virtual void Flush() = 0;

  /** Ports without a line speed ignore it. */
  virtual void SetBaudrate(unsigned baud_rate) = 0;

  /** 0 where there is no line speed. */
  [[gnu::pure]] virtual unsigned GetBaudrate() const noexcept = 0;

  /** A mode that drivers switch around long transfers; unused here. */
  virtual bool SetLongTransferMode([[maybe_unused]] bool enable) {
    return false;
  }

  /** Whether the link wants small transfer blocks. */
  [[gnu::pure]] virtual bool PrefersSmallTransfers() const noexcept {
    return false;
  }

  /**
   * Stops pushing received bytes to the handler; they collect in the
   * input buffer from now on.
   */
  virtual bool StopRxThread() = 0;

  /** Resumes pushing received bytes to the handler. */
  virtual bool StartRxThread() = 0;

  /**
   * Copies what is buffered now, without waiting.
   *
   * @return the number of bytes copied, 0 when nothing is there
   */
  virtual std::size_t Read(std::span<std::byte> dest) = 0;

  /**
   * Returns as soon as input is buffered.
   *
   * @throws DeviceTimeout when @p timeout runs out
   */
  virtual void WaitRead(Duration timeout) = 0;

  /** The port at the bottom of a chain of wrapper ports. */
  virtual Port &GetInnermostPort() noexcept {
    return *this;
  }

  /* Blocking I/O for drivers that stopped the receive thread.  Reads
     check for a cancel at least every 500 ms. */

  /**
   * Waits for input in steps of at most 500 ms.
   *
   * @throws OperationCancelled, DeviceTimeout "Port read timeout"
   */
  void WaitReadCancellable(OperationEnvironment &env, Duration timeout);

  /**
   * WaitReadCancellable(), then Read().
   *
   * @return the number of bytes read (at least 1)
   * @throws std::runtime_error "Port read failed" when no byte came
   */
  std::size_t WaitAndRead(std::span<std::byte> dest,
                          OperationEnvironment &env, Duration timeout);

  /** The same, until @p deadline. */
  std::size_t WaitAndRead(std::span<std::byte> dest,
                          OperationEnvironment &env,
                          const ClockStamp &deadline);

  /**
   * Fills all of @p dest: waits at most @p first_timeout for the first
   * bytes, @p subsequent_timeout for each further chunk, and
   * @p total_timeout in all.
   */
  void FullRead(std::span<std::byte> dest, OperationEnvironment &env,
                Duration first_timeout, Duration subsequent_timeout,
                Duration total_timeout);

  void FullRead(std::span<std::byte> dest, OperationEnvironment &env,
                Duration timeout) {
    FullRead(dest, env, timeout, timeout, timeout);
  }

  /**
   * Reads one byte that is already buffered.
   *
   * @throws std::runtime_error "Port read failed"
   */
  std::byte ReadByte();

  /** Reads bytes until @p ch arrives. */
  void WaitForChar(std::byte ch, OperationEnvironment &env, Duration timeout);

  void WaitForChar(char ch, OperationEnvironment &env, Duration timeout) {
    WaitForChar(static_cast<std::byte>(ch), env, timeout);
  }

  /**
   * Reads until @p token has arrived in one piece; nothing after it is
   * consumed.
   */
  void ExpectString(std::string_view token, OperationEnvironment &env,
                    Duration timeout);

  /**
   * Discards input until the line has been quiet for @p quiet_time, or
   * @p total_time has passed.
   */
  void FlushUntilQuiet(OperationEnvironment &env, Duration quiet_time,
                       Duration total_time);

  /**
   * Stops the receive thread, discards input until 50 ms of quiet (at most
   * 300 ms) and starts the receive thread again (also after an error).
   */
  void FlushInputPaused(OperationEnvironment &env);

  /*
   * The overloads below are hidden in a port type that overrides Write();
   * callers use them through Port, or the port type adds
   * "using Port::Write".
   */

  /** One Write() of the text's bytes. */
  std::size_t Write(std::string_view text) {
    return Write(std::as_bytes(std::span{text.data(), text.size()}));
  }

  /** One Write() of one byte. */
  std::size_t WriteByte(std::byte b) {
    return Write(std::span{&b, 1});
  }

  std::size_t WriteByte(char ch) {
    return WriteByte(static_cast<std::byte>(ch));
  }

  /**
   * Writes everything, retrying every 20 ms while the port accepts
   * nothing.
   *
   * @throws OperationCancelled, DeviceTimeout "Port write timeout"
   */
  void FullWrite(std::span<const std::byte> src, OperationEnvironment &env,
                 Duration timeout);

  void FullWrite(std::string_view text, OperationEnvironment &env,
                 Duration timeout) {
    FullWrite(std::as_bytes(std::span{text.data(), text.size()}),
              env, timeout);
  }

protected:
  /** Tells the listener (if any) that the state may have changed. */
  void StateChanged() noexcept;

  /** Reports @p msg to the listener (if any). */
  void Error(const char *msg) noexcept;

  /**
   * Reports the full message of @p e (with its nested exceptions) to the
   * listener (if any).
   */
  void Error(std::exception_ptr e) noexcept;
};
