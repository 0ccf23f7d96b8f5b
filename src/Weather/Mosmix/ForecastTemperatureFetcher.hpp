#pragma once

#include "Mosmix.hpp"
#include "Foundation/OS/Event/CoInjectTask.hpp"
#include "Toolkit/Window/Notify.hpp"

#include <exception>
#include <functional>
#include <optional>

class CurlGlobal;

/**
 * Fetches the day's maximum temperature from DWD MOSMIX on the I/O loop
 * for the flight setup; the result is stored in the profile and handed
 * to the callback on the UI thread.  Destroying it abandons a running
 * fetch.
 */
class ForecastTemperatureFetcher {
public:
  using Callback = std::function<void(double kelvin)>;

private:
  CurlGlobal &curl;
  MosmixServers servers;

  BrokenDate date = BrokenDate::Invalid();
  GeoPoint location = GeoPoint::Invalid();

  /* written on the I/O loop, read after complete_notify */
  std::optional<double> result;
  std::exception_ptr error;

  Callback callback;

  UI::Notify complete_notify{[this]{ OnComplete(); }};

  Co::InjectTask task;

public:
  ForecastTemperatureFetcher(CurlGlobal &_curl, MosmixServers _servers) noexcept;
  ~ForecastTemperatureFetcher() noexcept;

  ForecastTemperatureFetcher(const ForecastTemperatureFetcher &) = delete;
  ForecastTemperatureFetcher &operator=(const ForecastTemperatureFetcher &) = delete;

  /** UI thread: starts the fetch of @p _date (UTC) at @p _location. */
  void Start(const BrokenDate &_date, const GeoPoint &_location,
             Callback _callback) noexcept;

  bool IsBusy() const noexcept {
    return task.IsPending();
  }

private:
  Co::Task<void> Run();
  void OnComplete() noexcept;
};
