#pragma once

#include "Port.hpp"
#include "DataHandler.hpp"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

/**
 * Base of the ports that receive on a thread of their own (serial reader
 * thread, I/O thread).  While the receive thread "runs", each received
 * chunk goes straight to the DataHandler; while it is stopped, chunks are
 * kept in a 16 KiB input buffer for Read() and WaitRead().  A new port
 * starts stopped, so its first input waits for StartRxThread().
 */
class BufferedPort : public Port, protected DataHandler {
public:
  static constexpr std::size_t BUFFER_SIZE = 16384;

private:
  std::mutex mutex;

  /** Signalled whenever the buffer or the receive mode changes. */
  std::condition_variable data_available;

  /** Signalled whenever a read, a flush or a mode change makes room. */
  std::condition_variable room_available;

  /* under #mutex; the unread bytes are read_position..write_position */
  std::size_t read_position = 0, write_position = 0;
  std::array<std::byte, BUFFER_SIZE> buffer;

  /**
   * The receive mode: true passes chunks to the handler.  Written under
   * #mutex, read without it by the receiving thread, so a chunk that
   * arrives while the mode is switched may still go the old way.
   */
  std::atomic<bool> running{false};

public:
  BufferedPort(PortListener *_listener, DataHandler &_handler) noexcept
    :Port(_listener, _handler) {}

  bool StopRxThread() override;

  /** Discards what was buffered while stopped. */
  bool StartRxThread() override;

  std::size_t Read(std::span<std::byte> dest) override;

  /**
   * @throws DeviceTimeout "Timeout" when nothing arrived in time,
   * OperationCancelled when the receive thread runs (its bytes go to the
   * handler, so a driver must not wait for them)
   */
  void WaitRead(Duration timeout) override;

protected:
  /** Empties the input buffer. */
  void ClearInput() noexcept;

  /**
   * How many bytes the next chunk may have without losing any: without
   * limit (SIZE_MAX) while the receive thread runs, else the free space
   * of the buffer.  A full buffer waits up to @p timeout for the driver
   * to read; 0 means it is still full.  A receiving thread of its own
   * calls this before it reads, so a slow driver leaves the bytes in
   * the line instead of losing them.
   */
  std::size_t WaitForRoom(std::chrono::milliseconds timeout) noexcept;

  /**
   * Called by the receiving thread with each chunk.  A full buffer drops
   * the excess of a chunk.
   */
  bool DataReceived(std::span<const std::byte> src) noexcept override;
};
