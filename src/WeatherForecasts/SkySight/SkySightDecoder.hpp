#pragma once

#include "Legend.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/OS/Thread/StandbyThread.hpp"
#include "Toolkit/Window/Notify.hpp"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

/** One unit of work of the forecast decoder. */
struct SkySightDecodeRequest {
  enum Kind : std::uint8_t {
    /** nothing to do: the result is #output */
    ReadyFile = 0,
    /** #input was just downloaded: find, unpack and convert its payload */
    DownloadedFile = 1,
    /** convert the netCDF file #input into the GeoTIFF #output */
    NetCdfToGeoTiff = 2,
  };

  Kind kind = ReadyFile;
  AllocatedPath input, output;

  /** deleted after a successful conversion */
  AllocatedPath cleanup1, cleanup2;

  SkySightDecodeRequest Clone() const {
    return {kind, input.Clone(), output.Clone(), cleanup1.Clone(),
            cleanup2.Clone()};
  }
};

/** A request for a freshly downloaded file. */
SkySightDecodeRequest
MakeDecodeRequest(Path path);

/** Throws "SkySight forecast decode cancelled" when the run is to end. */
using DecodeCancelCheck = std::function<void()>;

/**
 * Works out what a downloaded file holds: unpacks a ZIP entry, inflates
 * ".min", gives the payload its true suffix and plans the conversion of
 * a netCDF grid.
 */
SkySightDecodeRequest
PlanForecastDecode(Path input, const DecodeCancelCheck &check_cancel);

/**
 * Colours the grid of @p variable through @p legend into an RGBA GeoTIFF
 * (EPSG:4326) at @p output; published only after validation.
 */
void
ConvertNetCdfToGeoTiff(Path input, Path output, const char *variable,
                       const SkySight::Legend &legend,
                       const DecodeCancelCheck &check_cancel);

/** The whole run of one request on the caller's thread; the image. */
AllocatedPath
RunForecastDecode(const SkySightDecodeRequest &request, const char *variable,
                  const SkySight::Legend &legend,
                  const DecodeCancelCheck &check_cancel);

/**
 * Decodes one forecast file at a time on the standby thread
 * "SkySightFileDecoder"; the result is delivered on the UI thread.
 */
class SkySightFileDecodeJob final : private StandbyThread {
public:
  using SuccessCallback = std::function<void(Path image)>;
  using ErrorCallback = std::function<void(std::exception_ptr error)>;

  enum State : std::uint8_t {
    IDLE = 0, RUNNING = 1, FINISHED = 2, FAILED = 3,
  };

private:
  UI::Notify notify{[this]{ OnNotification(); }};

  SkySightDecodeRequest request;
  std::string variable;
  SkySight::Legend legend;

  AllocatedPath result;
  std::exception_ptr error;

  SuccessCallback on_success;
  ErrorCallback on_error;

  std::atomic_bool cancel{false};
  State state = IDLE;

public:
  SkySightFileDecodeJob() noexcept;
  ~SkySightFileDecodeJob() noexcept override;

  /** UI thread; waits for an earlier run to end first. */
  void Start(SkySightDecodeRequest request, std::string variable,
             SkySight::Legend legend,
             SuccessCallback on_success, ErrorCallback on_error);

  /** UI thread: ends the run and the thread; no callback runs for it. */
  void Cancel() noexcept;

  /** The shutdown's stop: the same as Cancel(); may be called again. */
  void Stop() noexcept {
    Cancel();
  }

  State GetState() noexcept;

private:
  void ThrowIfCancelled() const;
  void OnNotification() noexcept;
  void Tick(std::unique_lock<std::mutex> &lock) noexcept override;
};
