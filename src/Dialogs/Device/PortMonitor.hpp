#pragma once

#include "Device/Port/DataHandler.hpp"
#include "Toolkit/Window/Notify.hpp"
#include "Toolkit/Window/Timer.hpp"

#include <cstddef>
#include <functional>
#include <mutex>
#include <span>

class DeviceDescriptor;

/**
 * Carries received bytes from the port's thread to the terminal: the
 * port thread only copies into a fixed buffer (what does not fit is
 * dropped) and raises a notification; the UI thread writes the buffer
 * out in small pieces at most every 100 ms.
 */
class PortTerminalBridge final : public DataHandler {
public:
  static constexpr std::size_t BUFFER_SIZE = 1024;
  static constexpr std::size_t CHUNK_SIZE = 64;

  using Sink = std::function<void(const char *data, std::size_t length)>;

private:
  const Sink sink;

  std::mutex mutex;
  char buffer[BUFFER_SIZE];
  std::size_t fill = 0, read = 0;

  UI::Notify notify{[this]{ timer.SchedulePreserve(std::chrono::milliseconds{100}); }};
  UI::Timer timer{[this]{ Flush(); }};

public:
  explicit PortTerminalBridge(Sink _sink) noexcept :sink(std::move(_sink)) {}

  /** Writes every unread byte to the sink.  UI thread. */
  void Flush() noexcept;

  /* DataHandler; the port's thread */
  bool DataReceived(std::span<const std::byte> src) noexcept override;
};

/**
 * The dialog "Port monitor: <port>" over slot @p device: the bytes it
 * receives, with "Clear", "Reconnect" and "Pause".  UI thread.
 */
void
ShowPortMonitor(DeviceDescriptor &device);
