#pragma once

#include "BufferedPort.hpp"
#include "Foundation/OS/Thread/StoppableThread.hpp"

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>

/**
 * The number of a COM port name: "COMn", "COMn:" or "\\.\COMn" with one to
 * three decimal digits ("COM" in upper case).
 *
 * @return the number, or 0 when @p path is no COM port name (as "COM0")
 */
[[gnu::pure]] unsigned
ParseComPortNumber(std::string_view path) noexcept;

/**
 * The device file of a configured serial port path: a COM port name n
 * becomes "/dev/ttyS(n-1)", another name without "/" is looked up in
 * "/dev/", and a path with "/" is used as it is.
 */
std::string
GetSerialDevicePath(std::string_view path);

/**
 * A serial line (termios, raw 8N1, no flow control) with a reader thread
 * of its own, which passes what arrives to BufferedPort::DataReceived().
 *
 * A line that disappears (an unplugged USB adapter: EIO, hang-up) turns
 * the port PortStatus::Failed and is reported through the listener, so
 * that its owner reopens it.
 */
class SerialPort final : public BufferedPort, StoppableThread {
  /** The device; -1 until Open() succeeded. */
  int fd = -1;

  /** The speed given at opening. */
  unsigned baud_rate = 0;

  /** Set by the reader thread when the line is gone. */
  std::atomic<bool> failed{false};

public:
  /** Pause after closing an open line, so that the device settles
      before it is opened again. */
  static constexpr std::chrono::milliseconds CLOSE_DELAY{2000};

  /** The line is not open yet; see Open(). */
  SerialPort(PortListener *_listener, DataHandler &_handler);

  /** Stops the reader thread, closes the line and waits #CLOSE_DELAY. */
  ~SerialPort() noexcept override;

  /**
   * Opens and configures the line and starts the reader thread.
   *
   * @throws std::runtime_error "Invalid serial port path", system errors
   * "Failed to open serial port", "Failed to configure serial port"
   */
  void Open(const char *path, unsigned _baud_rate);

  PortStatus GetStatus() const noexcept override;

  using Port::Write;

  /**
   * Waits at most (bytes × 10 + 1000) ms for the line to take the bytes.
   *
   * @return the number of bytes written
   * @throws "Port is closed", "Port write failed",
   * DeviceTimeout "Port write timeout" when not a single byte could go
   */
  std::size_t Write(std::span<const std::byte> src) override;

  /** Waits (bounded) until the output queue is empty. */
  bool Drain() override;

  /** Discards what the system and the input buffer hold. */
  void Flush() override;

  /** @throws "Port is closed", "Failed to set baud rate" */
  void SetBaudrate(unsigned baud_rate) override;

  unsigned GetBaudrate() const noexcept override;

private:
  /**
   * Waits until the output queue is empty, at most for the time that
   * its bytes need at 10 ms each plus one second.
   *
   * @return false if the queue cannot be read or does not empty in time
   */
  bool WaitOutputEmpty() const noexcept;

  /** The reader thread noticed that the line is gone. */
  void LineFailed(const char *msg) noexcept;
  void LineFailed(std::exception_ptr e) noexcept;

  /* the reader thread */
  void Run() noexcept override;
};
