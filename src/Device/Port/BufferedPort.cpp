#include "BufferedPort.hpp"
#include "DeviceTimeout.hpp"
#include "OperationCancelled.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>

bool
BufferedPort::StopRxThread()
{
  const std::lock_guard lock{mutex};
  running.store(false);
  data_available.notify_all();
  room_available.notify_all();
  return true;
}

bool
BufferedPort::StartRxThread()
{
  const std::lock_guard lock{mutex};
  if (!running.load()) {
    running.store(true);
    read_position = write_position = 0;
  }

  data_available.notify_all();
  room_available.notify_all();
  return true;
}

std::size_t
BufferedPort::Read(std::span<std::byte> dest)
{
  const std::lock_guard lock{mutex};

  const std::size_t n = std::min(dest.size(), write_position - read_position);
  std::copy_n(buffer.begin() + read_position, n, dest.begin());
  read_position += n;
  if (n > 0)
    room_available.notify_all();
  return n;
}

void
BufferedPort::WaitRead(Duration timeout)
{
  using Clock = std::chrono::steady_clock;

  const auto now = Clock::now();

  /* a time-out too large for the clock waits without limit */
  const bool unlimited = timeout > Clock::time_point::max() - now;
  const auto deadline = unlimited ? Clock::time_point::max() : now + timeout;

  std::unique_lock lock{mutex};
  while (read_position == write_position) {
    if (running.load())
      throw OperationCancelled{};

    if (unlimited)
      data_available.wait(lock);
    else if (Clock::now() >= deadline)
      throw DeviceTimeout{"Timeout"};
    else
      data_available.wait_until(lock, deadline);
  }
}

void
BufferedPort::ClearInput() noexcept
{
  const std::lock_guard lock{mutex};
  read_position = write_position = 0;
  room_available.notify_all();
}

std::size_t
BufferedPort::WaitForRoom(std::chrono::milliseconds timeout) noexcept
{
  std::unique_lock lock{mutex};
  const auto room = [this]{
    return running.load()
      ? SIZE_MAX
      : BUFFER_SIZE - (write_position - read_position);
  };
  room_available.wait_for(lock, timeout, [&]{ return room() > 0; });
  return room();
}

bool
BufferedPort::DataReceived(std::span<const std::byte> src) noexcept
{
  if (running.load())
    return handler.DataReceived(src);

  const std::lock_guard lock{mutex};

  /* move the unread bytes to the front, so a chunk never wraps */
  if (read_position > 0) {
    std::copy(buffer.begin() + read_position, buffer.begin() + write_position,
              buffer.begin());
    write_position -= read_position;
    read_position = 0;
  }

  const std::size_t n = std::min(src.size(), BUFFER_SIZE - write_position);
  if (n > 0) {
    std::copy_n(src.begin(), n, buffer.begin() + write_position);
    write_position += n;
    data_available.notify_all();
  }

  return true;
}
