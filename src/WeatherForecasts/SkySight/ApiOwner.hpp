#pragma once

#include <cstdint>
#include <string>

/**
 * What the SkySight catalog asks of the client that owns it and what it
 * tells it; every call comes on the UI thread.
 */
class SkySightApiOwner {
public:
  virtual ~SkySightApiOwner() noexcept = default;

  /** the id of the active (shown) layer; empty when none */
  virtual std::string GetActiveLayerId() const = 0;
  virtual std::string GetShownLayerId() const = 0;

  /** the SkySight automatic-update setting */
  virtual bool IsSkySightAutoUpdate() const = 0;

  /** after the catalog was rebuilt: resolve both ids again */
  virtual void RestoreLayers(const std::string &active_id,
                             const std::string &shown_id) = 0;

  /** after the catalog was rebuilt: fill the selection from the profile */
  virtual void LoadSelectedLayers() = 0;

  /** something changed: repaint the map and refresh the views */
  virtual void Invalidate() = 0;

  /** phase 0 waiting for steps, 1 downloading, 2 decoding, 3 throttled,
      4 waiting after a connection failure, 5 finished */
  virtual void OnPreloadProgress(std::uint8_t phase, unsigned total,
                                 unsigned done, unsigned failed,
                                 unsigned seconds) = 0;
  virtual void OnPreloadCancelled() = 0;
  virtual void OnRateLimited() = 0;
  virtual void OnDownloadsResumed() = 0;
};
