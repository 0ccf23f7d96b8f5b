#include "DisplayCapabilities.hpp"

#include <atomic>

namespace {

/* written by the UI thread, read by drawing code on any thread */
std::atomic<std::uint8_t> display_mode{0};

} // namespace

void
SetDisplayMode(std::uint8_t mode) noexcept
{
  display_mode.store(mode, std::memory_order_relaxed);
}

std::uint8_t
GetDisplayMode() noexcept
{
  return display_mode.load(std::memory_order_relaxed);
}
