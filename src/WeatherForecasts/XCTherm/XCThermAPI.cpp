#include "XCThermAPI.hpp"
#include "Foundation/OS/Translation.hpp"
#include "NetClient/Curl/CoRequest.hpp"
#include "NetClient/Curl/Easy.hpp"
#include "NetClient/Curl/Setup.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/IO/OutputStream.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include <fmt/format.h>

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace XCTherm {

static constexpr Layer icon_ch_layers[] = {
  {"1500amsl", "vertical_wind_1500amsl", N_("Vertical wind 1500 m AMSL"), N_("1500m AMSL"), 1500, false},
  {"2000amsl", "vertical_wind_2000amsl", N_("Vertical wind 2000 m AMSL"), N_("2000m AMSL"), 2000, false},
  {"3000amsl", "vertical_wind_3000amsl", N_("Vertical wind 3000 m AMSL"), N_("3000m AMSL"), 3000, false},
  {"4000amsl", "vertical_wind_4000amsl", N_("Vertical wind 4000 m AMSL"), N_("4000m AMSL"), 4000, false},
  {"5000amsl", "vertical_wind_5000amsl", N_("Vertical wind 5000 m AMSL"), N_("5000m AMSL"), 5000, false},
  {"6000amsl", "vertical_wind_6000amsl", N_("Vertical wind 6000 m AMSL"), N_("6000m AMSL"), 6000, false},
  {"7000amsl", "vertical_wind_7000amsl", N_("Vertical wind 7000 m AMSL"), N_("7000m AMSL"), 7000, false},
  {"8000amsl", "vertical_wind_8000amsl", N_("Vertical wind 8000 m AMSL"), N_("8000m AMSL"), 8000, false},
  {"100agl", "vertical_wind_100agl", N_("Vertical wind 100 m AGL"), N_("100m AGL"), 100, true},
  {"400agl", "vertical_wind_400agl", N_("Vertical wind 400 m AGL"), N_("400m AGL"), 400, true},
};

static constexpr Layer met_ukv_layers[] = {
  {"90000isbl", "vertical_wind_90000isbl", N_("Vertical wind 900 hPa"), "900 hPa", 1000, false},
  {"85000isbl", "vertical_wind_85000isbl", N_("Vertical wind 850 hPa"), "850 hPa", 1500, false},
  {"80000isbl", "vertical_wind_80000isbl", N_("Vertical wind 800 hPa"), "800 hPa", 2000, false},
  {"75000isbl", "vertical_wind_75000isbl", N_("Vertical wind 750 hPa"), "750 hPa", 2500, false},
  {"70000isbl", "vertical_wind_70000isbl", N_("Vertical wind 700 hPa"), "700 hPa", 3000, false},
  {"60000isbl", "vertical_wind_60000isbl", N_("Vertical wind 600 hPa"), "600 hPa", 4200, false},
  {"100agl", "vertical_wind_100agl", N_("Vertical wind 100 m AGL"), N_("100m AGL"), 100, true},
  {"200agl", "vertical_wind_200agl", N_("Vertical wind 200 m AGL"), N_("200m AGL"), 200, true},
  {"400agl", "vertical_wind_400agl", N_("Vertical wind 400 m AGL"), N_("400m AGL"), 400, true},
  {"800agl", "vertical_wind_800agl", N_("Vertical wind 800 m AGL"), N_("800m AGL"), 800, true},
};

static constexpr Model models[] = {
  {"icon-ch", N_("CH (Alps)"),
   N_("Covers the entire Alpine arc from Vienna to Perpignan, forecasting wave throughout the whole Alps region. ICON-CH model."),
   icon_ch_layers},
  {"met-ukv", N_("UKV Model"), N_("United Kingdom. UKV model."), met_ukv_layers},
};

const Model &
GetModel(unsigned index) noexcept
{
  return models[index < std::size(models) ? index : 0];
}

int
FindSettingsLayer(const XCThermSettings &settings) noexcept
{
  const bool agl = settings.parameter == 1;
  const unsigned altitude = agl ? settings.vertical_wind_agl
    : settings.wave_height;
  const auto layers = GetModel(settings.model).layers;
  for (std::size_t i = 0; i < layers.size(); ++i)
    if (layers[i].above_ground == agl && layers[i].altitude == altitude)
      return int(i);
  return -1;
}

namespace Http {

namespace {

/** Collects the body; asks the cancel check before every write. */
class CancelCheckOutputStream final : public OutputStream {
  std::string &body;
  const CancelCheck &go;

public:
  CancelCheckOutputStream(std::string &_body, const CancelCheck &_go) noexcept
    :body(_body), go(_go) {}

  void Write(std::span<const std::byte> src) override {
    if (go && !go())
      throw TransferCancelled{};
    body.append(reinterpret_cast<const char *>(src.data()), src.size());
  }
};

} // namespace

static Co::Task<CurlResponse>
DoGet(CurlGlobal &curl, std::string url, CurlHeaderList headers,
      CancelCheck go, ProgressListener *progress, std::string ca_file)
{
  CurlEasyHandle easy{url.c_str()};
  ApplyDefaultCurlOptions(easy, Curl::RequestKind::FORECAST);
  if (headers.Get() != nullptr)
    easy.SetOption(CURLOPT_HTTPHEADER, headers.Get());
  easy.SetOption(CURLOPT_ACCEPT_ENCODING, "gzip");
  easy.SetFailOnError(false);
  easy.SetFollowLocation(true);
  easy.SetOption(CURLOPT_MAXREDIRS, 5L);
  /* a redirect may go to https only; libcurl drops the custom
     Authorization header when the host or port changes, and
     CURLOPT_UNRESTRICTED_AUTH is never set */
  easy.SetOption(CURLOPT_PROTOCOLS_STR, "http,https");
  easy.SetOption(CURLOPT_REDIR_PROTOCOLS_STR, "https");
  easy.SetTimeout(60);
  if (!ca_file.empty())
    easy.SetOption(CURLOPT_CAINFO, ca_file.c_str());

  CurlProgressHolder holder;
  if (progress != nullptr)
    SetCurlProgressCallback(holder, easy, *progress);

  std::string body;
  CancelCheckOutputStream sink{body, go};
  CurlResponse response =
    co_await Curl::CoStreamRequest(curl, std::move(easy), sink);
  response.body = std::move(body);
  co_return response;
}

Co::Task<CurlResponse>
Get(CurlGlobal &curl, std::string url, CancelCheck go,
    ProgressListener *progress, std::string ca_file)
{
  return DoGet(curl, std::move(url), CurlHeaderList{}, std::move(go),
               progress, std::move(ca_file));
}

Co::Task<CurlResponse>
Get(CurlGlobal &curl, std::string url, std::string_view token,
    CancelCheck go, ProgressListener *progress, std::string ca_file)
{
  CurlHeaderList headers;
  headers.Append(("Authorization: Bearer " + std::string{token}).c_str());
  return DoGet(curl, std::move(url), std::move(headers), std::move(go),
               progress, std::move(ca_file));
}

} // namespace Http

} // namespace XCTherm

XCThermAPIError
XCThermAPIError::Network(std::string_view what)
{
  return {Kind::NETWORK, 0, fmt::format("Network error ({})", what)};
}

XCThermAPIError
XCThermAPIError::FromStatus(unsigned status, std::string_view what)
{
  if (status == 0)
    return Network(what);

  Kind kind;
  std::string message;
  if (status == 401) {
    kind = Kind::AUTHENTICATION;
    message = "Authentication expired or invalid. Check XCTherm credentials in Config \u2192 Weather \u2192 XCTherm.";
  } else if (status == 403) {
    kind = Kind::FORBIDDEN;
    message = "Access denied by XCTherm server. Your account may not have access to this region.";
  } else if (status == 404) {
    kind = Kind::NOT_FOUND;
    message = fmt::format("Forecast slot not available on server ({}).", what);
  } else if (status >= 500 && status <= 599) {
    kind = Kind::SERVER;
    message = fmt::format("XCTherm server error (HTTP {}). Will retry.", status);
  } else {
    kind = Kind::OTHER;
    message = fmt::format("Unexpected HTTP {} from XCTherm server.", status);
  }
  message += fmt::format(" [{}]", what);
  return {kind, status, message};
}

static bool
ParseInt(std::string_view s, std::int64_t &out) noexcept
{
  if (s.empty())
    return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc{} && p == s.data() + s.size();
}

bool
XCThermValidTime(std::string_view run_date, std::string_view run_hour,
                 int step, std::int64_t &out) noexcept
{
  if (run_date.size() != 8 || run_hour.size() != 2)
    return false;

  std::int64_t year, month, day, hour;
  if (!ParseInt(run_date.substr(0, 4), year) ||
      !ParseInt(run_date.substr(4, 2), month) ||
      !ParseInt(run_date.substr(6, 2), day) ||
      !ParseInt(run_hour, hour))
    return false;

  const std::chrono::year_month_day ymd{std::chrono::year(int(year)),
                                        std::chrono::month(unsigned(month)),
                                        std::chrono::day(unsigned(day))};
  if (month < 1 || month > 12 || day < 1 || !ymd.ok())
    return false;

  const std::int64_t days =
    std::chrono::sys_days{ymd}.time_since_epoch().count();
  out = (days * 24 + hour + step) * 3600;
  return true;
}

/** The value of "key=" in a header line, up to the next space. */
static std::optional<std::string_view>
HeaderField(std::string_view line, std::string_view key) noexcept
{
  std::size_t pos = 0;
  while ((pos = line.find(key, pos)) != line.npos) {
    if ((pos == 0 || line[pos - 1] == ' ') &&
        line.substr(pos + key.size()).starts_with('=')) {
      auto value = line.substr(pos + key.size() + 1);
      return value.substr(0, value.find(' '));
    }
    ++pos;
  }
  return std::nullopt;
}

static bool
HasMagic(std::string_view text) noexcept
{
  return text.starts_with("#XCTHERMv2") || text.starts_with("#XCTHERMv1");
}

XCThermAPI::XCThermAPI()
  :XCThermAPI(Config{}) {}

XCThermAPI::XCThermAPI(Config _config)
  :config(std::move(_config)),
   session(session_config, [this]{ return Now(); })
{
  SetServers(config.account_server, config.tile_server);
}

XCThermAPI &
XCThermAPI::Instance()
{
  static XCThermAPI instance;
  return instance;
}

std::time_t
XCThermAPI::Now() const noexcept
{
  if (config.clock)
    return config.clock();
  return std::time(nullptr);
}

void
XCThermAPI::LoadServers(const ProfileMap &map, Config &config)
{
  if (const char *url = map.Get("XCThermAccountServer"); url != nullptr && *url != 0)
    config.account_server = url;
  if (const char *url = map.Get("XCThermTileServer"); url != nullptr && *url != 0)
    config.tile_server = url;
}

void
XCThermAPI::SetServers(std::string_view account, std::string_view tile)
{
  if (!account.empty())
    config.account_server = account;
  if (!tile.empty())
    config.tile_server = tile;

  authenticate_url = config.account_server + "/api/accounts/authenticate";
  refresh_url = config.account_server + "/api/accounts/refresh-token";
  session_config = {
    .name = "xctherm",
    .authenticate_url = authenticate_url.c_str(),
    .refresh_url = refresh_url.c_str(),
    .token_key = "jwtToken",
    .user_key = "email",
    .password_key = "password",
    .refresh_cookie = "refreshToken",
    .lifetime = 840,
  };
}

void
XCThermAPI::ForgetIndexAndCaches() noexcept
{
  index_ready.store(false, std::memory_order_release);
  parameters.clear();
  {
    const std::lock_guard lock{mutex};
    disk_index.clear();
    memory.clear();
    recent.clear();
  }
}

void
XCThermAPI::ForgetPass() noexcept
{
  ForgetIndexAndCaches();
  cache_root.clear();
}

void
XCThermAPI::Prepare(const XCThermSettings &settings)
{
  EnsureCacheDirectory();
  ApplySettings(settings);
}

void
XCThermAPI::ApplySettings(const XCThermSettings &settings)
{
  session.SetCredentials(settings.email.c_str(), settings.password.c_str());
  SetModel(XCTherm::GetModel(settings.model >= 2 ? 0 : settings.model).name);
}

void
XCThermAPI::SetModel(std::string_view name)
{
  if (name == model)
    return;

  model = name;
  ForgetIndexAndCaches();

  XCTherm::forget_page_stash({});

  if (!cache_root.empty())
    ReloadDiskIndex();
}

Co::Task<bool>
XCThermAPI::FetchIndex(CurlGlobal &curl)
{
  LogFormat("xctherm: fetching index for model='{}'", model);
  std::string url = fmt::format("{}/{}/index.json", GetTileBase(), model);
  if (url.size() > 255)
    url.resize(255);

  CurlResponse response;
  try {
    response = co_await XCTherm::Http::Get(curl, url, XCTherm::CancelCheck{},
                                           nullptr, config.ca_file);
  } catch (...) {
    LogString("xctherm: index fetch failed (network)");
    throw XCThermAPIError::Network("index.json");
  }

  if (response.status != 200) {
    LogFormat("xctherm: index fetch failed http={}", response.status);
    throw XCThermAPIError::FromStatus(response.status, "index.json");
  }

  co_return ParseIndex(response.body);
}

Co::Task<bool>
XCThermAPI::EnsureIndex(CurlGlobal &curl)
{
  if (IsIndexReady())
    co_return true;
  co_return co_await FetchIndex(curl);
}

/** An integer member, or @p fallback when absent or not a number. */
static std::int64_t
GetInt(const boost::json::object &o, std::string_view key,
       std::int64_t fallback) noexcept
{
  const auto *v = o.if_contains(key);
  if (v == nullptr)
    return fallback;
  if (v->is_int64())
    return v->get_int64();
  if (v->is_uint64())
    return std::int64_t(std::min<std::uint64_t>(v->get_uint64(), INT32_MAX));
  if (v->is_double())
    return std::int64_t(v->get_double());
  return fallback;
}

bool
XCThermAPI::ParseIndex(std::string_view text)
{
  index_ready.store(false, std::memory_order_release);
  parameters.clear();

  boost::system::error_code ec;
  const boost::json::value root = boost::json::parse(text, ec);
  if (ec) {
    LogFormat("xctherm: index.json is not valid JSON: {}", ec.message());
    return false;
  }

  if (!root.is_object()) {
    LogString("xctherm: index.json root is not an object");
    return false;
  }

  const auto *params = root.as_object().if_contains("parameters");
  if (params == nullptr || !params->is_object()) {
    LogString("xctherm: no 'parameters' object in index.json");
    return false;
  }

  for (const auto &member : params->as_object()) {
    const std::string_view key = member.key();
    if (!key.starts_with("vertical_wind_") || !member.value().is_object())
      continue;

    const auto *slots = member.value().as_object().if_contains("slots");
    if (slots == nullptr || !slots->is_array())
      continue;

    ParameterInfo info;
    info.name = key;
    for (const auto &s : slots->as_array()) {
      if (!s.is_object())
        continue;
      const auto &so = s.as_object();
      const auto *run = so.if_contains("run");
      if (run == nullptr || !run->is_string())
        continue;

      const std::string_view r = run->as_string();
      if (r.size() <= 12 || r[4] != '-' || r[7] != '-' || r[10] != 'T')
        continue;

      ForecastSlot slot;
      slot.run_date = std::string{r.substr(0, 4)} + std::string{r.substr(5, 2)}
        + std::string{r.substr(8, 2)};
      slot.run_hour = r.substr(11, 2);

      std::int64_t first = 0, last = 0, increment = 1;
      if (const auto *steps = so.if_contains("steps");
          steps != nullptr && steps->is_object()) {
        const auto &st = steps->as_object();
        first = GetInt(st, "min", 0);
        last = GetInt(st, "max", 0);
        increment = GetInt(st, "step", 1);
      }
      first = std::clamp<std::int64_t>(first, INT32_MIN / 2, INT32_MAX / 2);
      if (increment <= 0)
        /* a negative increment would never reach the last step either */
        increment = 1;
      if (last > first + 168)
        last = first + 168;

      slot.first = int(first);
      slot.last = int(last);
      slot.increment = int(std::min<std::int64_t>(increment, INT32_MAX));
      info.slots.push_back(std::move(slot));
    }

    if (!info.slots.empty())
      parameters.push_back(std::move(info));
  }

  const bool ready = !parameters.empty();
  index_ready.store(ready, std::memory_order_release);
  LogFormat("xctherm: index parsed, {} vertical_wind parameters",
            parameters.size());
  return ready;
}

bool
XCThermAPI::FindSlotForOffset(std::string_view parameter, unsigned h,
                              unsigned k, std::string &run_date,
                              std::string &run_hour, int &step) const
{
  for (const auto &p : parameters) {
    if (p.name != parameter)
      continue;

    for (auto i = p.slots.rbegin(); i != p.slots.rend(); ++i) {
      std::int64_t r;
      if (!ParseInt(i->run_hour, r))
        continue;
      std::int64_t d = std::int64_t(h) - r;
      if (d < 0)
        d += 24;
      const std::int64_t s = d + k;
      if (s >= i->first && s <= i->last &&
          (s - i->first) % i->increment == 0) {
        run_date = i->run_date;
        run_hour = i->run_hour;
        step = int(s);
        return true;
      }
    }
  }

  LogFormat("xctherm: FindSlotForOffset: no slot for {} +{}h from {}UTC",
            parameter, k, h);
  return false;
}

std::vector<unsigned>
XCThermAPI::ListForecastHours(std::string_view parameter) const
{
  std::set<unsigned> hours;
  for (const auto &p : parameters) {
    if (p.name != parameter)
      continue;
    for (const auto &s : p.slots) {
      std::int64_t r;
      if (!ParseInt(s.run_hour, r))
        continue;
      const std::int64_t end = std::min<std::int64_t>(s.last,
                                                      std::int64_t(s.first) + 168);
      unsigned n = 0;
      for (std::int64_t step = s.first; step <= end && n < 168;
           step += s.increment, ++n)
        hours.insert(unsigned((((step + r) % 24) + 24) % 24));
    }
  }
  return {hours.begin(), hours.end()};
}

Co::Task<bool>
XCThermAPI::DownloadSlice(CurlGlobal &curl, std::string parameter,
                          std::string run_date, std::string run_hour,
                          int step, std::string &data,
                          std::size_t *byte_count,
                          ProgressListener *progress,
                          XCTherm::CancelCheck go)
{
  data.clear();
  const std::string step_text = fmt::format("{:03}", step);
  std::string url = fmt::format("{}/{}/{}/{}/{}/{}.geojson", GetTileBase(),
                                model, run_date, run_hour, step_text,
                                parameter);
  if (url.size() > 511)
    url.resize(511);
  const std::string description = parameter + " " + run_date + "/" +
    run_hour + "Z step " + step_text;

  LogFormat("xctherm: downloading {}", url);

  const auto still_go = [&go]{ return !go || go(); };

  CurlResponse response;
  try {
    response = co_await XCTherm::Http::Get(curl, url,
                                           session.GetAccessToken(), go,
                                           progress, config.ca_file);
  } catch (const XCTherm::Http::TransferCancelled &) {
    co_return false;
  } catch (...) {
    if (!still_go())
      co_return false;
    LogFormat("xctherm: download failed (network) {}", description);
    throw XCThermAPIError::Network(description);
  }

  if (!still_go())
    co_return false;

  if (response.status != 200) {
    LogFormat("xctherm: download failed http={}", response.status);
    throw XCThermAPIError::FromStatus(response.status, description);
  }

  data = std::move(response.body);
  if (byte_count != nullptr)
    *byte_count = data.size();
  LogFormat("xctherm: {:.1f} KB decompressed", double(data.size()) / 1024);

  std::int64_t r = 0;
  ParseInt(run_hour, r);
  const unsigned hour = unsigned((((r + step) % 24) + 24) % 24);
  StoreSlice(parameter, hour,
             SliceMeta{run_date, run_hour, step, std::int64_t(Now())}, data);

  co_return !data.empty();
}

/* the slice caches */

std::string
XCThermAPI::MakeCacheFileName(std::string_view parameter, unsigned hour)
{
  std::string name = fmt::format("{}_{:02}.xctcache", parameter, hour);
  if (name.size() > 127)
    name.resize(127);
  return name;
}

std::string
XCThermAPI::GetModelDirectory() const
{
  if (cache_root.empty() || model.empty())
    return {};
  return cache_root + "/" + model;
}

std::string
XCThermAPI::GetSlicePath(std::string_view parameter, unsigned hour) const
{
  const std::string dir = GetModelDirectory();
  if (dir.empty())
    return {};
  return dir + "/" + MakeCacheFileName(parameter, hour);
}

void
XCThermAPI::EnsureCacheDirectory()
{
  if (!cache_root.empty())
    return;

  const std::string data = config.data_dir.empty()
    ? std::string{GetPrimaryDataPath().c_str()}
    : config.data_dir;
  std::error_code ec;
  fs::create_directory(data + "/weather", ec);
  cache_root = data + "/weather/xctherm";
  fs::create_directory(cache_root, ec);
  LogFormat("xctherm: disk cache dir = {}", cache_root);
  ReloadDiskIndex();
}

static std::int64_t
ModificationTime(const fs::path &path)
{
  struct stat st;
  if (stat(path.c_str(), &st) != 0)
    return 0;
  return std::int64_t(st.st_mtime);
}

void
XCThermAPI::ReloadDiskIndex()
{
  const std::string dir = GetModelDirectory();
  if (dir.empty())
    return;

  {
    const std::lock_guard lock{mutex};
    disk_index.clear();
  }

  std::error_code ec;
  fs::create_directories(dir, ec);

  const std::int64_t cutoff = std::int64_t(Now()) - 24 * 3600;
  unsigned indexed = 0, dropped = 0;
  try {
    for (const auto &entry : fs::directory_iterator{dir}) {
      if (!entry.is_regular_file())
        continue;
      const std::string name = entry.path().filename().string();
      if (!name.ends_with(".xctcache"))
        continue;

      if (ModificationTime(entry.path()) < cutoff) {
        fs::remove(entry.path(), ec);
        ++dropped;
        continue;
      }

      const auto dot = name.rfind('.');
      const auto underscore = name.rfind('_', dot);
      if (underscore == name.npos || underscore == 0)
        continue;
      std::int64_t hour;
      if (!ParseInt(std::string_view{name}.substr(underscore + 1,
                                                  dot - underscore - 1), hour) ||
          hour < 0 || hour > 23)
        continue;

      char buffer[512];
      std::ifstream file{entry.path(), std::ios::binary};
      file.read(buffer, sizeof(buffer));
      const std::string_view head{buffer, std::size_t(file.gcount())};
      const auto newline = head.find('\n');
      if (newline == head.npos || !HasMagic(head))
        continue;
      const std::string_view line = head.substr(0, newline);

      const auto run_date = HeaderField(line, "run_date");
      const auto run_hour = HeaderField(line, "run_hour");
      const auto step_text = HeaderField(line, "step");
      std::int64_t step;
      if (!run_date || run_date->size() != 8 ||
          !run_hour || run_hour->size() != 2 ||
          !step_text || !ParseInt(*step_text, step))
        continue;

      std::int64_t downloaded = 0;
      if (const auto d = HeaderField(line, "downloaded_at"); d)
        if (!ParseInt(*d, downloaded))
          downloaded = 0;
      if (downloaded == 0)
        downloaded = ModificationTime(entry.path());

      const std::lock_guard lock{mutex};
      disk_index[name.substr(0, underscore)][unsigned(hour)] =
        SliceMeta{std::string{*run_date}, std::string{*run_hour},
                  std::int32_t(step), downloaded};
      ++indexed;
    }
  } catch (const std::exception &e) {
    LogFormat("xctherm: disk cache scan failed: {}", e.what());
  }

  LogFormat("xctherm: disk cache indexed {} slices for {} (dropped {} stale)",
            indexed, model, dropped);
}

void
XCThermAPI::InsertMemoryLocked(const std::string &parameter, unsigned hour,
                               MemoryEntry entry)
{
  memory[parameter][hour] = std::move(entry);

  const std::pair<std::string, unsigned> key{parameter, hour};
  recent.remove(key);
  recent.push_front(key);

  while (recent.size() > MEMORY_CAPACITY) {
    const auto [p, h] = recent.back();
    recent.pop_back();
    if (auto i = memory.find(p); i != memory.end()) {
      i->second.erase(h);
      if (i->second.empty())
        memory.erase(i);
    }
  }
}

void
XCThermAPI::EraseLocked(std::string_view parameter, unsigned hour)
{
  if (auto i = disk_index.find(parameter); i != disk_index.end()) {
    i->second.erase(hour);
    if (i->second.empty())
      disk_index.erase(i);
  }
  if (auto i = memory.find(parameter); i != memory.end()) {
    i->second.erase(hour);
    if (i->second.empty())
      memory.erase(i);
  }
  recent.remove_if([&](const auto &e){
    return e.first == parameter && e.second == hour;
  });
}

void
XCThermAPI::StoreSlice(const std::string &parameter, unsigned hour,
                       const SliceMeta &meta, std::string text)
{
  std::string header = fmt::format("{} run_date={} run_hour={} step={} downloaded_at={}\n",
                                   "#XCTHERMv2", meta.run_date, meta.run_hour,
                                   meta.step, meta.downloaded_at);
  if (header.size() > 127) {
    header.resize(126);
    header.push_back('\n');
  }

  const std::string path = GetSlicePath(parameter, hour);
  if (!path.empty()) {
    try {
      std::error_code ec;
      fs::create_directories(GetModelDirectory(), ec);
      FileOutputStream file{Path{path.c_str()}};
      file.Write(std::as_bytes(std::span{header}));
      file.Write(std::as_bytes(std::span{text}));
      file.Commit();
    } catch (const std::exception &e) {
      LogFormat("xctherm: failed to persist {} @{:02}h: {}",
                parameter, hour, e.what());
    } catch (...) {
    }
  }

  const std::lock_guard lock{mutex};
  disk_index[parameter][hour] = meta;
  InsertMemoryLocked(parameter, hour, MemoryEntry{std::move(text), meta});
}

std::string
XCThermAPI::GetSliceData(std::string_view parameter, unsigned hour)
{
  const std::lock_guard lock{mutex};

  if (auto i = memory.find(parameter); i != memory.end())
    if (auto j = i->second.find(hour); j != i->second.end()) {
      const std::pair<std::string, unsigned> key{std::string{parameter}, hour};
      recent.remove(key);
      recent.push_front(key);
      return j->second.text;
    }

  const auto i = disk_index.find(parameter);
  if (i == disk_index.end() || !i->second.contains(hour))
    return {};

  std::string contents;
  try {
    std::ifstream file{GetSlicePath(parameter, hour), std::ios::binary};
    if (!file)
      return {};
    char chunk[65536];
    while (file.read(chunk, sizeof(chunk)) || file.gcount() > 0)
      contents.append(chunk, std::size_t(file.gcount()));
  } catch (...) {
    return {};
  }

  const auto newline = contents.find('\n');
  if (newline == contents.npos || !HasMagic(contents))
    return {};
  const std::string_view line{contents.data(), newline};

  const auto run_date = HeaderField(line, "run_date");
  const auto run_hour = HeaderField(line, "run_hour");
  const auto step_text = HeaderField(line, "step");
  std::int64_t step;
  if (!run_date || !run_hour || !step_text || !ParseInt(*step_text, step))
    return {};

  std::int64_t downloaded = 0;
  if (const auto d = HeaderField(line, "downloaded_at"); d)
    if (!ParseInt(*d, downloaded))
      downloaded = 0;

  MemoryEntry entry{contents.substr(newline + 1),
                    SliceMeta{std::string{*run_date}, std::string{*run_hour},
                              std::int32_t(step), downloaded}};
  std::string text = entry.text;
  InsertMemoryLocked(std::string{parameter}, hour, std::move(entry));
  return text;
}

bool
XCThermAPI::HasSlice(std::string_view parameter, unsigned hour) const
{
  return GetSliceMeta(parameter, hour).has_value();
}

bool
XCThermAPI::IsSliceFromRun(std::string_view parameter, unsigned hour,
                           std::string_view run_date,
                           std::string_view run_hour) const
{
  const auto meta = GetSliceMeta(parameter, hour);
  return meta && meta->run_date == run_date && meta->run_hour == run_hour;
}

std::optional<XCThermAPI::SliceMeta>
XCThermAPI::GetSliceMeta(std::string_view parameter, unsigned hour) const
{
  const std::lock_guard lock{mutex};
  const auto i = disk_index.find(parameter);
  if (i == disk_index.end())
    return std::nullopt;
  const auto j = i->second.find(hour);
  if (j == i->second.end())
    return std::nullopt;
  return j->second;
}

std::vector<unsigned>
XCThermAPI::ListCachedHours(std::string_view parameter) const
{
  std::vector<unsigned> hours;
  const std::lock_guard lock{mutex};
  if (const auto i = disk_index.find(parameter); i != disk_index.end())
    for (const auto &[hour, meta] : i->second)
      hours.push_back(hour);
  return hours;
}

XCThermCacheStats
XCThermAPI::GetCacheStats(std::string_view parameter) const
{
  XCThermCacheStats stats;
  const std::int64_t now = Now();
  const std::lock_guard lock{mutex};
  const auto i = disk_index.find(parameter);
  if (i == disk_index.end())
    return stats;

  for (const auto &[hour, meta] : i->second) {
    stats.hours.push_back(hour);
    if (meta.downloaded_at != 0 && meta.downloaded_at > stats.newest_download) {
      stats.newest_download = meta.downloaded_at;
      stats.newest_run_date = meta.run_date;
      stats.newest_run_hour = meta.run_hour;
    }
    std::int64_t valid;
    if (XCThermValidTime(meta.run_date, meta.run_hour, meta.step, valid) &&
        valid > now)
      ++stats.ahead;
  }
  std::sort(stats.hours.begin(), stats.hours.end());
  return stats;
}

unsigned
XCThermAPI::SweepStaleRuns(std::string_view parameter, unsigned utc_hour)
{
  std::vector<unsigned> stale;
  {
    const std::lock_guard lock{mutex};
    const auto i = disk_index.find(parameter);
    if (i == disk_index.end())
      return 0;

    for (const auto &[b, meta] : i->second) {
      std::string run_date, run_hour;
      int step;
      if (FindSlotForOffset(parameter, utc_hour, (b + 24 - utc_hour) % 24,
                            run_date, run_hour, step) &&
          (run_date != meta.run_date || run_hour != meta.run_hour))
        stale.push_back(b);
    }

    for (unsigned b : stale)
      EraseLocked(parameter, b);
  }

  std::error_code ec;
  for (unsigned b : stale)
    fs::remove(GetSlicePath(parameter, b), ec);
  return unsigned(stale.size());
}

void
XCThermAPI::DeleteParameter(std::string_view parameter)
{
  std::vector<unsigned> hours;
  {
    const std::lock_guard lock{mutex};
    if (const auto i = disk_index.find(parameter); i != disk_index.end()) {
      for (const auto &[hour, meta] : i->second)
        hours.push_back(hour);
      disk_index.erase(i);
    }
    if (const auto i = memory.find(parameter); i != memory.end())
      memory.erase(i);
    recent.remove_if([&](const auto &e){ return e.first == parameter; });
  }

  std::error_code ec;
  for (unsigned h : hours)
    fs::remove(GetSlicePath(parameter, h), ec);

  XCTherm::forget_page_stash(parameter);
}
