#pragma once

#include "NetClient/Curl/Headers.hpp"
#include "Foundation/IO/OutputStream.hpp"
#include "Foundation/OS/Event/CoTask.hpp"
#include "Foundation/OS/Path.hpp"

#include <boost/json/value.hpp>

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

class CurlGlobal;

namespace SkySight {

/**
 * Where the SkySight service is and how the client introduces itself;
 * settings of the client, copied into every transfer.
 */
struct ApiSettings {
  /** the API base; its path is "/api" */
  std::string base_url = "https://skysight.io/api";

  /** the client key of the build, sent with the login */
  std::string client_key = "Mivrak";

  /** "User-Agent" of own requests: name, " v", version, "-PC~git#",
      commit */
  std::string user_agent = "Zeplor v1.0-PC~git#unknown";

  /** a transfer slower than 128 bytes/s for this long is aborted */
  long low_speed_time = 60;

  /** seconds since 1970 for the Retry-After times (any thread); empty:
      the system clock */
  std::function<std::int64_t()> clock;
};

/** "name v1.0-PC~git#abc" */
std::string
MakeUserAgent(std::string_view name, std::string_view version,
              std::string_view revision);

constexpr std::uint64_t JSON_BODY_LIMIT = 0x400000;
constexpr std::uint64_t TILE_BODY_LIMIT = 0x800000;
constexpr std::uint64_t FORECAST_BODY_LIMIT = 0x8000000;
constexpr long JSON_TIME_LIMIT = 60;
constexpr long TILE_TIME_LIMIT = 60;
constexpr long FORECAST_TIME_LIMIT = 600;

/** The base URL, then "/" and @p endpoint unless it is empty. */
std::string
BuildApiUrl(const ApiSettings &settings, std::string_view endpoint);

/**
 * Whether the API key may go to @p url: scheme, host and port equal
 * those of the API base, and the scheme is https (or http to a
 * loop-back address, for tests).  A link named by a server answer to any
 * other host never gets the key.
 */
bool
MayReceiveApiKey(const ApiSettings &settings, const char *url) noexcept;

/** Forwards at most a budget of bytes to another stream. */
class LimitedOutputStream final : public OutputStream {
  OutputStream &sink;
  std::uint64_t remaining;

public:
  LimitedOutputStream(OutputStream &_sink, std::uint64_t limit) noexcept
    :sink(_sink), remaining(limit) {}

  /** @throws ResourceLimitError (nothing of the chunk written) */
  void Write(std::span<const std::byte> src) override;
};

/** @throws std::runtime_error "{what} returned invalid JSON: ..." */
boost::json::value
ParseJsonResponse(std::string_view body, const char *what);

/** The time before which the server asked not to be called again;
    0 when no header names a usable one. */
std::int64_t
ParseRetryAfter(const Curl::Headers &headers, std::int64_t now) noexcept;

/** Whether @p error is libcurl's "could not resolve host" (offline):
    not worth a log line. */
bool
IsHostUnresolved(std::exception_ptr error) noexcept;

/** The login JSON body. */
std::string
MakeLoginBody(std::string_view username, std::string_view password);

/** Posts the credentials to "auth"; yields the parsed reply. */
Co::Task<boost::json::value>
LoginTask(CurlGlobal &curl, ApiSettings settings,
          std::string username, std::string password);

/** An authenticated GET of a catalog URL; yields the parsed body. */
Co::Task<boost::json::value>
JsonRequestTask(CurlGlobal &curl, ApiSettings settings,
                std::string url, std::string api_key);

/**
 * Downloads @p url into @p path through its temporary file "<path>.tmp";
 * on failure the old file stays and no temporary is left.
 * Yields the path.
 */
Co::Task<AllocatedPath>
DownloadFileTask(CurlGlobal &curl, ApiSettings settings,
                 std::string url, AllocatedPath path, std::string api_key,
                 std::uint64_t body_limit, long time_limit, bool verbose);

} // namespace SkySight
