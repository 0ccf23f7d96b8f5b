#pragma once

#include "FlightData/Settings/WeatherSettings.hpp"
#include "NetClient/auth/JwtBearerSession.hpp"
#include "NetClient/Curl/CoRequest.hpp"
#include "Foundation/OS/Event/CoTask.hpp"
#include "Foundation/Util/Hook.hpp"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CurlGlobal;
class ProgressListener;
class ProfileMap;

using XCThermSettings = WeatherSettings::XCTherm;

namespace XCTherm {

struct Layer {
  const char *key, *parameter, *label, *short_label;
  unsigned altitude;
  bool above_ground;
};

struct Model {
  const char *name, *region, *help;
  std::span<const Layer> layers;
};

/** Two models; an index outside 0..1 means 0. */
const Model &
GetModel(unsigned index) noexcept;

/** The model's first layer matching the settings, or -1. */
int
FindSettingsLayer(const XCThermSettings &settings) noexcept;

/**
 * Forgets the page overlay's stashed slice: of @p parameter, or any when
 * it is empty (a model change).  Default: nothing (no page overlay).
 */
inline Hook<void(std::string_view parameter)> forget_page_stash{
  [](std::string_view){}};

/** Whether the cancel check lets the transfer go on. */
using CancelCheck = std::function<bool()>;

namespace Http {

/** Thrown by the body sink when the cancel check says stop. */
struct TransferCancelled : std::exception {
  const char *what() const noexcept override {
    return "transfer cancelled";
  }
};

/** A GET without extra headers: gzip accepted, https-only redirects,
    60-s time-out. */
Co::Task<CurlResponse>
Get(CurlGlobal &curl, std::string url, CancelCheck go,
    ProgressListener *progress = nullptr,
    std::string ca_file = {});

/** The same with "Authorization: Bearer <token>". */
Co::Task<CurlResponse>
Get(CurlGlobal &curl, std::string url, std::string_view token,
    CancelCheck go, ProgressListener *progress = nullptr,
    std::string ca_file = {});

} // namespace Http

} // namespace XCTherm

class XCThermAPIError : public std::runtime_error {
public:
  enum class Kind : unsigned {
    NETWORK, AUTHENTICATION, FORBIDDEN, NOT_FOUND, SERVER, OTHER,
  };

  const Kind kind;
  const unsigned status;

  XCThermAPIError(Kind _kind, unsigned _status, const std::string &message)
    :std::runtime_error(message), kind(_kind), status(_status) {}

  /** Network for status 0, else by status; @p what names the object. */
  static XCThermAPIError FromStatus(unsigned status, std::string_view what);
  static XCThermAPIError Network(std::string_view what);
};

struct XCThermCacheStats {
  std::vector<unsigned> hours;
  std::int64_t newest_download = 0;
  std::string newest_run_date, newest_run_hour;
  unsigned ahead = 0;
};

/** Valid time of a slice, seconds since 1970; false on a bad date. */
bool
XCThermValidTime(std::string_view run_date, std::string_view run_hour,
                 int step, std::int64_t &out) noexcept;

/**
 * The XC Therm client: the account session, the model and its forecast
 * index, and the slice caches on disk and in memory.
 */
class XCThermAPI {
public:
  struct ForecastSlot {
    std::string run_date, run_hour;
    int first = 0, last = 0, increment = 1;
  };

  struct ParameterInfo {
    std::string name;
    std::vector<ForecastSlot> slots;
  };

  struct SliceMeta {
    std::string run_date, run_hour;
    std::int32_t step = 0;
    std::int64_t downloaded_at = 0;
  };

  /** Where the service is; tests point both at loop-back servers. */
  struct Config {
    std::string account_server = "https://accounts.xctherm.com";
    std::string tile_server = "https://tiles.xctherm.com";
    /** the data directory; empty: the primary data path */
    std::string data_dir;
    /** extra CA file for the tile transfers (tests) */
    std::string ca_file;
    /** seconds since 1970; empty: the system clock */
    std::function<std::time_t()> clock;
  };

  static constexpr unsigned MEMORY_CAPACITY = 12;

  /** The server roots from "XCThermAccountServer" and
      "XCThermTileServer"; an absent or empty key keeps the default. */
  static void LoadServers(const ProfileMap &map, Config &config);

private:
  Config config;
  std::string authenticate_url, refresh_url;
  Net::Client::Auth::JwtBearerSessionConfig session_config;
  Net::Client::Auth::JwtBearerSession session;

  std::string model = "icon-ch";
  std::vector<ParameterInfo> parameters;
  std::atomic_bool index_ready{false};

  struct MemoryEntry {
    std::string text;
    SliceMeta meta;
  };

  mutable std::mutex mutex;
  std::map<std::string, std::map<unsigned, SliceMeta>, std::less<>> disk_index;
  std::map<std::string, std::map<unsigned, MemoryEntry>, std::less<>> memory;
  std::list<std::pair<std::string, unsigned>> recent;
  std::string cache_root;

public:
  XCThermAPI();
  explicit XCThermAPI(Config _config);

  XCThermAPI(const XCThermAPI &) = delete;
  XCThermAPI &operator=(const XCThermAPI &) = delete;

  static XCThermAPI &Instance();

  /** The server roots from the settings (empty keeps the current). */
  void SetServers(std::string_view account, std::string_view tile);

  /**
   * Forgets what an earlier pass of the program left: the index of its
   * tile server, the slice caches and the cache folder of its data
   * folder.  A new pass (the restart loop) may have other servers and
   * another data folder; Prepare() finds the folder again.
   */
  void ForgetPass() noexcept;

  void Prepare(const XCThermSettings &settings);
  void ApplySettings(const XCThermSettings &settings);
  void SetModel(std::string_view name);

  const std::string &GetModelName() const noexcept {
    return model;
  }

  std::string GetTileBase() const {
    return config.tile_server + "/forecast";
  }

  Net::Client::Auth::JwtBearerSession &GetSession() noexcept {
    return session;
  }

  bool IsIndexReady() const noexcept {
    return index_ready.load(std::memory_order_acquire);
  }

  const std::vector<ParameterInfo> &GetParameters() const noexcept {
    return parameters;
  }

  bool EnsureAccessToken() noexcept {
    return session.EnsureAccessToken();
  }

  Co::Task<bool> FetchIndex(CurlGlobal &curl);
  Co::Task<bool> EnsureIndex(CurlGlobal &curl);

  bool ParseIndex(std::string_view text);

  bool FindSlotForOffset(std::string_view parameter, unsigned h, unsigned k,
                         std::string &run_date, std::string &run_hour,
                         int &step) const;

  std::vector<unsigned> ListForecastHours(std::string_view parameter) const;

  Co::Task<bool> DownloadSlice(CurlGlobal &curl, std::string parameter,
                               std::string run_date, std::string run_hour,
                               int step, std::string &data,
                               std::size_t *byte_count,
                               ProgressListener *progress,
                               XCTherm::CancelCheck go);

  /* the slice caches */

  void EnsureCacheDirectory();
  void ReloadDiskIndex();

  std::string GetSliceData(std::string_view parameter, unsigned hour);
  bool HasSlice(std::string_view parameter, unsigned hour) const;
  bool IsSliceFromRun(std::string_view parameter, unsigned hour,
                      std::string_view run_date,
                      std::string_view run_hour) const;
  std::optional<SliceMeta> GetSliceMeta(std::string_view parameter,
                                        unsigned hour) const;
  std::vector<unsigned> ListCachedHours(std::string_view parameter) const;
  XCThermCacheStats GetCacheStats(std::string_view parameter) const;
  unsigned SweepStaleRuns(std::string_view parameter, unsigned utc_hour);
  void DeleteParameter(std::string_view parameter);

  /** Writes the file and updates both caches. */
  void StoreSlice(const std::string &parameter, unsigned hour,
                  const SliceMeta &meta, std::string text);

  /** "<data>/weather/xctherm/<model>"; empty before the first
      EnsureCacheDirectory(). */
  std::string GetModelDirectory() const;

  /** "<parameter>_<HH>.xctcache" */
  static std::string MakeCacheFileName(std::string_view parameter,
                                       unsigned hour);

private:
  /** The server index, the parameters and the slice caches. */
  void ForgetIndexAndCaches() noexcept;

  std::time_t Now() const noexcept;
  std::string GetSlicePath(std::string_view parameter, unsigned hour) const;
  void InsertMemoryLocked(const std::string &parameter, unsigned hour,
                          MemoryEntry entry);
  void EraseLocked(std::string_view parameter, unsigned hour);
};
