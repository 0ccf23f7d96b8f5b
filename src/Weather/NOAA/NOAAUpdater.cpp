#include "NOAAUpdater.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "NetClient/Curl/CoRequest.hpp"
#include "NetClient/Curl/Easy.hpp"
#include "NetClient/Curl/Setup.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/Util/StringStrip.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <stdexcept>

namespace NOAA {

std::string
GetServerUrl()
{
  const char *url = Profile::Get("NOAAServerUrl");
  return url != nullptr && *url != 0 ? url : DEFAULT_SERVER;
}

StationResult::StationResult(const NOAAStore::Item &_item) noexcept
  :item(&_item)
{
  std::copy_n(_item.code, sizeof(code), code);
}

namespace {

/** Reads @p digits digits (or at least one up to @p digits when
    @p exact is false) from @p s; advances it. */
bool
ReadNumber(std::string_view &s, unsigned &value, unsigned max_digits,
           bool exact) noexcept
{
  std::size_t n = 0;
  while (n < s.size() && n < max_digits && s[n] >= '0' && s[n] <= '9')
    ++n;
  if (n == 0 || (exact && n != max_digits))
    return false;
  std::from_chars(s.data(), s.data() + n, value);
  s.remove_prefix(n);
  return true;
}

bool
Skip(std::string_view &s, char c) noexcept
{
  if (s.empty() || s.front() != c)
    return false;
  s.remove_prefix(1);
  return true;
}

/** 7-bit characters only, at most 1023 bytes, no trailing blanks. */
void
CopyText(char (&dest)[1024], std::string_view src) noexcept
{
  if (src.size() > sizeof(dest) - 1)
    src = src.substr(0, sizeof(dest) - 1);
  *CopyASCII(dest, sizeof(dest) - 1, src) = 0;
  StripRight(dest);
}

bool
IsTooOld(const BrokenDateTime &last_update, const BrokenDateTime &now,
         std::chrono::seconds limit) noexcept
{
  return now.ToUnixTime() - last_update.ToUnixTime() > limit;
}

CurlEasyHandle
MakeRequest(const std::string &url)
{
  CurlEasyHandle easy{url.c_str()};
  ApplyDefaultCurlOptions(easy, Curl::RequestKind::API);
  easy.SetFailOnError(true);
  return easy;
}

Co::Task<std::string>
Fetch(std::string url, CurlGlobal &curl, ProgressListener &progress)
{
  CurlEasyHandle easy = MakeRequest(url);
  CurlProgressHolder holder;
  SetCurlProgressCallback(holder, easy, progress);
  CurlResponse response = co_await Curl::CoRequest(curl, std::move(easy));
  co_return std::move(response.body);
}

} // namespace

METAR
ParseMETARFile(std::string_view text, const BrokenDateTime &now)
{
  const auto lf = text.find('\n');
  if (lf == text.npos)
    throw std::runtime_error("Malformed METAR text");

  const auto slash = text.find('/', lf + 1);
  if (slash == text.npos)
    throw std::runtime_error("Malformed METAR text");

  METAR metar;
  {
    std::string_view s = text.substr(slash + 1);
    while (!s.empty() && s.front() == ' ')
      s.remove_prefix(1);
    unsigned year, month, day, hhmm;
    if (!ReadNumber(s, year, 4, true) || !Skip(s, '.') ||
        !ReadNumber(s, month, 2, false) || !Skip(s, '.') ||
        !ReadNumber(s, day, 2, false) || !Skip(s, ' ') ||
        !ReadNumber(s, hhmm, 4, true))
      throw std::runtime_error("Malformed METAR time stamp");
    metar.last_update = BrokenDateTime(year, month, day, hhmm / 100,
                                       hhmm % 100, 0);
    if (!metar.last_update.IsPlausible())
      throw std::runtime_error("Malformed METAR time stamp");
  }

  if (IsTooOld(metar.last_update, now, std::chrono::hours(24)))
    throw std::runtime_error("METAR is too old");

  std::size_t ob = text.starts_with("ob:") ? 0 : text.find("\nob:");
  if (ob == text.npos)
    throw std::runtime_error("Malformed METAR text");
  const std::string_view decoded = text.substr(0, ob);
  if (text[ob] == '\n')
    ++ob;

  std::string_view code = text.substr(ob + 3);
  while (!code.empty() && code.front() == ' ')
    code.remove_prefix(1);
  code = code.substr(0, code.find_first_of("\r\n"));

  CopyText(metar.content, code);
  CopyText(metar.decoded, decoded);
  return metar;
}

TAF
ParseTAFFile(std::string_view text, const BrokenDateTime &now)
{
  TAF taf;
  {
    std::string_view s = text;
    unsigned year, month, day, hour, minute;
    if (!ReadNumber(s, year, 4, true) || !Skip(s, '/') ||
        !ReadNumber(s, month, 2, false) || !Skip(s, '/') ||
        !ReadNumber(s, day, 2, false) || !Skip(s, ' ') ||
        !ReadNumber(s, hour, 2, false) || !Skip(s, ':') ||
        !ReadNumber(s, minute, 2, false))
      throw std::runtime_error("Malformed TAF time stamp");
    taf.last_update = BrokenDateTime(year, month, day, hour, minute, 0);
    if (!taf.last_update.IsPlausible())
      throw std::runtime_error("Malformed TAF time stamp");
  }

  if (IsTooOld(taf.last_update, now, std::chrono::hours(48)))
    throw std::runtime_error("TAF is too old");

  const auto lf = text.find('\n');
  if (lf == text.npos || lf + 1 >= text.size())
    throw std::runtime_error("Malformed TAF text");

  CopyText(taf.content, text.substr(lf + 1));
  if (taf.content[0] == 0)
    throw std::runtime_error("Malformed TAF text");
  return taf;
}

Co::Task<METAR>
DownloadMETAR(std::string server, std::string code, CurlGlobal &curl,
              ProgressListener &progress)
{
  const std::string body =
    co_await Fetch(fmt::format("{}/data/observations/metar/decoded/{}.TXT",
                               server, code), curl, progress);
  co_return ParseMETARFile(body, BrokenDateTime::NowUTC());
}

Co::Task<TAF>
DownloadTAF(std::string server, std::string code, CurlGlobal &curl,
            ProgressListener &progress)
{
  const std::string body =
    co_await Fetch(fmt::format("{}/data/forecasts/taf/stations/{}.TXT",
                               server, code), curl, progress);
  co_return ParseTAFFile(body, BrokenDateTime::NowUTC());
}

Co::Task<bool>
Update(std::string server, StationResult &result, CurlGlobal &curl,
       ProgressListener &progress)
{
  bool metar_ok = false, taf_ok = false;

  try {
    result.metar = co_await DownloadMETAR(server, result.code, curl,
                                          progress);
    result.parsed_ok = ParseDecoded(*result.metar, result.parsed);
    metar_ok = true;
  } catch (...) {
    LogError(std::current_exception());
  }

  try {
    result.taf = co_await DownloadTAF(server, result.code, curl, progress);
    taf_ok = true;
  } catch (...) {
    LogError(std::current_exception());
  }

  co_return metar_ok && taf_ok;
}

Co::Task<bool>
UpdateAll(std::string server, std::vector<StationResult> &results,
          CurlGlobal &curl, ProgressListener &progress)
{
  bool ok = true;
  for (StationResult &result : results)
    if (!co_await Update(server, result, curl, progress))
      ok = false;
  co_return ok;
}

std::vector<StationResult>
MakeResults(const NOAAStore &store)
{
  std::vector<StationResult> results;
  results.reserve(store.Count());
  for (const NOAAStore::Item &item : store)
    results.emplace_back(item);
  return results;
}

void
Apply(NOAAStore &store, const StationResult &result) noexcept
{
  NOAAStore::Item *item = store.Find(result.item);
  if (item == nullptr)
    return;

  if (result.metar) {
    item->metar = *result.metar;
    item->metar_available = true;
    item->parsed_metar_available = false;
    item->parsed_metar = result.parsed;
    item->parsed_metar_available = result.parsed_ok;
  }

  if (result.taf) {
    item->taf = *result.taf;
    item->taf_available = true;
  }
}

} // namespace NOAA
