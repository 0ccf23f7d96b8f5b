#pragma once

#include "SkySightDecoder.hpp"

#include <boost/json/value.hpp>

#include <cstdint>
#include <string>

/**
 * What the SkySight request queue reports to the catalog that owns it;
 * every call comes on the UI thread.
 */
class SkySightRequestOwner {
public:
  virtual ~SkySightRequestOwner() noexcept = default;

  virtual void OnRegions(boost::json::value &&value) = 0;
  virtual void OnLayers(boost::json::value &&value) = 0;
  virtual void OnLastUpdates(const std::string &layer_ids,
                             boost::json::value &&value) = 0;
  virtual void OnDatafiles(const std::string &layer_ids,
                           boost::json::value &&value) = 0;

  /** the datafiles request failed with an HTTP status other than 429 */
  virtual void OnDatafilesFailed(const std::string &layer_ids) = 0;

  /** it failed otherwise and will be retried */
  virtual void OnDatafilesRetryLater(const std::string &layer_ids) = 0;

  virtual void OnLoggedIn() = 0;

  /** a downloaded file to decode, or a decoded image at hand */
  virtual void OnForecastFile(const std::string &layer,
                              std::int64_t forecast_time,
                              SkySightDecodeRequest &&request) = 0;

  virtual void OnForecastFailed(const std::string &layer,
                                std::int64_t forecast_time) = 0;

  virtual void OnLiveTileFinished() = 0;

  virtual void OnThrottled() = 0;
};
