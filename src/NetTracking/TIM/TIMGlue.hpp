#pragma once

#include "Thermal.hpp"
#include "TIMClient.hpp"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct NMEAInfo;
class CurlGlobal;
namespace Co { class InjectTask; }

/**
 * Fetches the Thermal Information Map's live thermals near the aircraft
 * at most once a minute and keeps the latest list.  The tick runs on the
 * UI thread, the request on the I/O loop.
 */
class TIMGlue {
public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  static constexpr std::chrono::seconds INTERVAL{60};

private:
  CurlGlobal &curl;
  const std::string base_url;
  Clock clock;

  std::chrono::steady_clock::time_point last_request{};

  mutable std::mutex mutex;
  std::vector<TIM::Thermal> thermals;

  std::unique_ptr<Co::InjectTask> task;
  std::atomic<bool> stopped{false};

public:
  explicit TIMGlue(CurlGlobal &_curl,
                   std::string _base_url = TIM::DEFAULT_BASE_URL);
  ~TIMGlue() noexcept;

  TIMGlue(const TIMGlue &) = delete;
  TIMGlue &operator=(const TIMGlue &) = delete;

  void SetClock(Clock _clock) noexcept {
    clock = std::move(_clock);
  }

  /** UI thread, while the map is switched on. */
  void OnTimer(const NMEAInfo &basic);

  /** Cancels a running request; safe to call twice. */
  void Stop() noexcept;

  bool IsBusy() const noexcept;

  std::vector<TIM::Thermal> GetThermals() const;

private:
  std::chrono::steady_clock::time_point Now() const noexcept {
    return clock ? clock() : std::chrono::steady_clock::now();
  }

  Co::Task<void> Update(GeoPoint location);
};
