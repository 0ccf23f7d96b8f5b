#pragma once

#include "Foundation/OS/OperationEnvironment.hpp"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

/**
 * Settings an LX instrument reported, by name, with a stale flag for a
 * request that is on its way.  The receive thread stores; a dialog or job
 * thread waits with a deadline.
 *
 * Names and values come from the device, so the store is bounded: names
 * longer than #MAX_NAME and names beyond the first #MAX_NAMES are dropped,
 * values are cut to #MAX_VALUE bytes.
 */
class LXSettingStore {
public:
  static constexpr std::size_t MAX_NAME = 32;
  static constexpr std::size_t MAX_VALUE = 128;
  static constexpr std::size_t MAX_NAMES = 64;

  using Clock = std::chrono::steady_clock;

private:
  struct Entry {
    std::string value;
    bool stale = false;
  };

  mutable std::mutex mutex;
  std::condition_variable cond;
  std::map<std::string, Entry, std::less<>> map;

public:
  /** @return false when the name was dropped */
  bool Set(std::string_view name, std::string_view value);

  void MarkStale(std::string_view name);

  /**
   * Waits until @p name is present and not stale.
   *
   * @return the value, or nothing when @p deadline passed
   * @throws OperationCancelled
   */
  std::optional<std::string> Wait(std::string_view name,
                                   OperationEnvironment &env,
                                   Clock::time_point deadline);

  /** The value, stale or not. */
  std::optional<std::string> Get(std::string_view name) const;

  std::size_t size() const {
    const std::lock_guard lock{mutex};
    return map.size();
  }

  void Clear();
};
