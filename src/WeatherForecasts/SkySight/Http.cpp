#include "Http.hpp"
#include "Foundation/Util/StringCompare.hpp"
#include "Errors.hpp"
#include "NetClient/Curl/CoRequest.hpp"
#include "NetClient/Curl/Easy.hpp"
#include "NetClient/Curl/CurlError.hpp"
#include "NetClient/Curl/Setup.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/IO/StringOutputStream.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/object.hpp>

#include <curl/curl.h>

#include <chrono>
#include <charconv>
#include <limits>
#include <memory>
#include <system_error>

namespace SkySight {

std::string
MakeUserAgent(std::string_view name, std::string_view version,
              std::string_view revision)
{
  std::string s{name};
  s += " v";
  s += version;
  s += "-PC~git#";
  s += revision;
  return s;
}

std::string
BuildApiUrl(const ApiSettings &settings, std::string_view endpoint)
{
  std::string url = settings.base_url;
  if (!endpoint.empty()) {
    url.push_back('/');
    url.append(endpoint);
  }
  return url;
}

namespace {

struct UrlDeleter {
  void operator()(CURLU *u) const noexcept { curl_url_cleanup(u); }
};

struct CurlStringDeleter {
  void operator()(char *s) const noexcept { curl_free(s); }
};

struct Origin {
  std::string scheme, host, port;

  bool operator==(const Origin &) const noexcept = default;
};

std::optional<Origin>
GetOrigin(const char *url) noexcept
{
  std::unique_ptr<CURLU, UrlDeleter> u{curl_url()};
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url, 0) != CURLUE_OK)
    return std::nullopt;

  Origin origin;
  const std::pair<CURLUPart, std::string *> parts[] = {
    {CURLUPART_SCHEME, &origin.scheme},
    {CURLUPART_HOST, &origin.host},
    {CURLUPART_PORT, &origin.port},
  };
  for (auto [part, out] : parts) {
    char *value = nullptr;
    if (curl_url_get(u.get(), part, &value, CURLU_DEFAULT_PORT) != CURLUE_OK)
      return std::nullopt;
    std::unique_ptr<char, CurlStringDeleter> owned{value};
    *out = value;
  }

  /* host names are case-blind */
  for (char &ch : origin.host)
    ch = ToLowerASCII(ch);
  return origin;
}

bool
IsLoopbackHost(std::string_view host) noexcept
{
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

} // namespace

bool
MayReceiveApiKey(const ApiSettings &settings, const char *url) noexcept
{
  const auto base = GetOrigin(settings.base_url.c_str());
  const auto target = GetOrigin(url);
  if (!base || !target || !(*base == *target))
    return false;

  return target->scheme == "https" ||
    (target->scheme == "http" && IsLoopbackHost(target->host));
}

void
LimitedOutputStream::Write(std::span<const std::byte> src)
{
  if (remaining < src.size())
    throw ResourceLimitError{"SkySight response exceeds its size limit"};

  sink.Write(src);
  remaining -= src.size();
}

boost::json::value
ParseJsonResponse(std::string_view body, const char *what)
{
  boost::json::parse_options options;
  options.max_depth = 32;

  boost::system::error_code ec;
  auto value = boost::json::parse(body, ec, {}, options);
  if (ec)
    throw std::runtime_error(fmt::format("{} returned invalid JSON: {}",
                                         what, ec.message()));
  return value;
}

std::int64_t
ParseRetryAfter(const Curl::Headers &headers, std::int64_t now) noexcept
{
  constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();

  const auto [begin, end] = headers.equal_range("retry-after");
  for (auto i = begin; i != end; ++i) {
    const std::string &value = i->second;

    std::uint64_t seconds;
    const char *first = value.data(), *last = first + value.size();
    if (!value.empty() && value.find_first_not_of("0123456789") == value.npos) {
      const auto r = std::from_chars(first, last, seconds);
      if (r.ec == std::errc{} && r.ptr == last) {
        const std::int64_t t = seconds > std::uint64_t(MAX - now)
          ? MAX
          : now + std::int64_t(seconds);
        if (t != 0)
          return t;
        continue;
      }
    }

    const time_t date = curl_getdate(value.c_str(), nullptr);
    if (date != -1 && std::int64_t(date) > now)
      return date;
  }

  return 0;
}

bool
IsHostUnresolved(std::exception_ptr error) noexcept
{
  try {
    std::rethrow_exception(error);
  } catch (const std::system_error &e) {
    return e.code().category() == Curl::ErrorCategory() &&
      e.code().value() == CURLE_COULDNT_RESOLVE_HOST;
  } catch (...) {
    return false;
  }
}

std::string
MakeLoginBody(std::string_view username, std::string_view password)
{
  boost::json::object o;
  o["username"] = username;
  o["password"] = password;
  o["device_type"] = "Zeplor";
  o["device_serial"] = 0;
  return boost::json::serialize(o);
}

static std::int64_t
Now() noexcept
{
  return std::chrono::duration_cast<std::chrono::seconds>(
    std::chrono::system_clock::now().time_since_epoch()).count();
}

/** The common set-up of every transfer. */
static CurlEasyHandle
MakeEasy(const ApiSettings &settings, const std::string &url, long time_limit,
         std::uint64_t body_limit)
{
  CurlEasyHandle easy{url.c_str()};
  ApplyDefaultCurlOptions(easy, Curl::Limits{
      std::chrono::seconds{time_limit}, 128,
      std::chrono::seconds{settings.low_speed_time}, body_limit});
  easy.SetFailOnError(false);
  /* the service is spoken to over the web only */
  easy.SetOption(CURLOPT_PROTOCOLS_STR, "http,https");
  return easy;
}

/** The key header (only towards the API host itself) and the own user
    agent; with an empty key no header list at all. */
static void
SetKeyHeaders(CurlEasyHandle &easy, CurlHeaderList &headers,
              const ApiSettings &settings, const std::string &url,
              const std::string &api_key)
{
  if (api_key.empty())
    return;

  if (MayReceiveApiKey(settings, url.c_str()))
    headers.Append(("X-API-Key: " + api_key).c_str());
  headers.Append(("User-Agent: " + settings.user_agent).c_str());
  easy.SetOption(CURLOPT_HTTPHEADER, headers.Get());
}

static void
CheckStatus(const ApiSettings &settings, const CurlResponse &response)
{
  if (response.status != 200 && response.status != 201)
    throw HttpStatusError(response.status, "SkySight HTTP request failed",
                          ParseRetryAfter(response.headers,
                                          settings.clock ? settings.clock() : Now()));
}

/** The transfer; the client's cap on an announced length reads as the
    one of the sink. */
static Co::Task<CurlResponse>
LimitedRequest(CurlGlobal &curl, CurlEasyHandle easy, OutputStream &sink,
               Curl::CoRequest::HeadersCallback on_headers = {})
{
  try {
    co_return co_await Curl::CoStreamRequest(curl, std::move(easy), sink,
                                             std::move(on_headers));
  } catch (const Curl::BodyTooLargeError &) {
    throw ResourceLimitError{"SkySight response exceeds its size limit"};
  }
}

Co::Task<boost::json::value>
LoginTask(CurlGlobal &curl, ApiSettings settings,
          std::string username, std::string password)
{
  const std::string url = BuildApiUrl(settings, "auth");
  CurlEasyHandle easy = MakeEasy(settings, url, JSON_TIME_LIMIT, JSON_BODY_LIMIT);

  CurlHeaderList headers;
  headers.Append(("X-API-Key: " + settings.client_key).c_str());
  headers.Append(("User-Agent: " + settings.user_agent).c_str());
  headers.Append("Content-Type: application/json");
  easy.SetOption(CURLOPT_HTTPHEADER, headers.Get());

  const std::string body = MakeLoginBody(username, password);
  easy.SetRequestBody(body.data(), long(body.size()));

  StringOutputStream string_sink;
  LimitedOutputStream sink{string_sink, JSON_BODY_LIMIT};
  const CurlResponse response =
    co_await LimitedRequest(curl, std::move(easy), sink);
  CheckStatus(settings, response);

  co_return ParseJsonResponse(string_sink.GetValue(), "SkySight login");
}

Co::Task<boost::json::value>
JsonRequestTask(CurlGlobal &curl, ApiSettings settings,
                std::string url, std::string api_key)
{
  CurlEasyHandle easy = MakeEasy(settings, url, JSON_TIME_LIMIT, JSON_BODY_LIMIT);
  CurlHeaderList headers;
  SetKeyHeaders(easy, headers, settings, url, api_key);

  StringOutputStream string_sink;
  LimitedOutputStream sink{string_sink, JSON_BODY_LIMIT};
  const CurlResponse response =
    co_await LimitedRequest(curl, std::move(easy), sink);
  CheckStatus(settings, response);

  co_return ParseJsonResponse(string_sink.GetValue(), "SkySight request");
}

namespace {

/** The progress lines of a live tile download. */
struct TileProgress {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_line{};
  curl_off_t last_bytes = 0;
  bool logged = false;

  static int Callback(void *clientp, curl_off_t dltotal, curl_off_t dlnow,
                      curl_off_t, curl_off_t) noexcept {
    auto &p = *static_cast<TileProgress *>(clientp);
    const auto now = std::chrono::steady_clock::now();
    if (dlnow > p.last_bytes &&
        (!p.logged || now - p.last_line >= std::chrono::seconds{5})) {
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - p.start).count();
      if (dltotal > 0)
        LogFormat("SkySight live tile: received {} of {} bytes after {} seconds",
                  (long long)dlnow, (long long)dltotal, (long long)seconds);
      else
        LogFormat("SkySight live tile: received {} bytes after {} seconds",
                  (long long)dlnow, (long long)seconds);
      p.last_bytes = dlnow;
      p.last_line = now;
      p.logged = true;
    }
    return 0;
  }
};

} // namespace

Co::Task<AllocatedPath>
DownloadFileTask(CurlGlobal &curl, ApiSettings settings,
                 std::string url, AllocatedPath path, std::string api_key,
                 std::uint64_t body_limit, long time_limit, bool verbose)
{
  /* first: an unwritable cache fails at once */
  FileOutputStream file{path, FileOutputStream::Mode::CreateViaTemporary};

  CurlEasyHandle easy = MakeEasy(settings, url, time_limit, body_limit);
  CurlHeaderList headers;
  SetKeyHeaders(easy, headers, settings, url, api_key);

  TileProgress progress;
  Curl::CoRequest::HeadersCallback on_headers;
  if (verbose) {
    easy.SetOption(CURLOPT_XFERINFOFUNCTION, &TileProgress::Callback);
    easy.SetOption(CURLOPT_XFERINFODATA, static_cast<void *>(&progress));
    easy.SetOption(CURLOPT_NOPROGRESS, 0L);

    on_headers = [](std::uint32_t status, const Curl::Headers &h){
      const auto i = h.find("content-type");
      if (i != h.end())
        LogFormat("SkySight live tile: HTTP {} content type '{}'",
                  status, i->second);
      else
        LogFormat("SkySight live tile: HTTP {} with no content type", status);
    };
  }

  LimitedOutputStream sink{file, body_limit};
  const CurlResponse response =
    co_await LimitedRequest(curl, std::move(easy), sink,
                            std::move(on_headers));
  CheckStatus(settings, response);

  file.Commit();
  if (verbose)
    LogString("SkySight live tile: response completed");
  co_return std::move(path);
}

} // namespace SkySight
