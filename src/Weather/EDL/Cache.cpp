#include "Cache.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileUtil.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace EDL {

BrokenDateTime
NextFullHour(const BrokenDateTime &t) noexcept
{
  if (!t.IsPlausible())
    return BrokenDateTime::Invalid();
  return TruncateToHour(t) + std::chrono::hours{1};
}

static std::string &
Endpoint() noexcept
{
  static std::string endpoint{DEFAULT_ENDPOINT};
  return endpoint;
}

const std::string &
GetEndpoint() noexcept
{
  return Endpoint();
}

void
SetEndpoint(std::string_view url)
{
  Endpoint() = url.empty() ? std::string{DEFAULT_ENDPOINT} : std::string{url};
}

AllocatedPath
GetCacheFolder()
{
  const Path data = GetPrimaryDataPath();
  if (data == nullptr)
    throw std::runtime_error("No data directory");
  auto path = AllocatedPath::Build(data, "weather");
  for (const char *name : {"edl", "mbtiles"}) {
    std::error_code ec;
    std::filesystem::create_directory(path.c_str(), ec);
    path = AllocatedPath::Build(path, name);
  }
  std::error_code ec;
  std::filesystem::create_directory(path.c_str(), ec);
  return path;
}

std::string
MakeCacheFileName(const Request &r)
{
  return fmt::format("{:04}{:02}{:02}_{:02}{:02}{:02}_{}.mbtiles",
                     r.time.year, r.time.month, r.time.day,
                     r.time.hour, r.time.minute, r.time.second, r.level);
}

AllocatedPath
MakeCachePath(const Request &request)
{
  return AllocatedPath::Build(GetCacheFolder(), MakeCacheFileName(request));
}

std::string
FormatRequestTime(const Request &r)
{
  return fmt::format("{:04}-{:02}-{:02}+{:02}:{:02}:{:02}",
                     r.time.year, r.time.month, r.time.day,
                     r.time.hour, r.time.minute, r.time.second);
}

std::string
MakeRequestUrl(const Request &request, std::string_view endpoint)
{
  if (endpoint.empty())
    endpoint = GetEndpoint();
  return fmt::format("{}?fdate={}&isobare={}", endpoint,
                     FormatRequestTime(request), request.level);
}

/** Exactly @p n decimal digits at @p s. */
static bool
ReadDigits(std::string_view &s, unsigned n, unsigned &value) noexcept
{
  if (s.size() < n)
    return false;
  value = 0;
  for (unsigned i = 0; i < n; ++i) {
    if (s[i] < '0' || s[i] > '9')
      return false;
    value = value * 10 + unsigned(s[i] - '0');
  }
  s.remove_prefix(n);
  return true;
}

static bool
ReadChar(std::string_view &s, char c) noexcept
{
  if (s.empty() || s.front() != c)
    return false;
  s.remove_prefix(1);
  return true;
}

std::optional<BrokenDate>
ParseCacheFileName(std::string_view s) noexcept
{
  unsigned year, month, day, hour, minute, second;
  if (!ReadDigits(s, 4, year) || !ReadDigits(s, 2, month) ||
      !ReadDigits(s, 2, day) || !ReadChar(s, '_') ||
      !ReadDigits(s, 2, hour) || !ReadDigits(s, 2, minute) ||
      !ReadDigits(s, 2, second) || !ReadChar(s, '_'))
    return std::nullopt;

  constexpr std::string_view suffix = ".mbtiles";
  if (!s.ends_with(suffix))
    return std::nullopt;
  s.remove_suffix(suffix.size());
  if (s.empty() || s.size() > 9)
    return std::nullopt;

  unsigned level;
  if (!ReadDigits(s, s.size(), level) || !IsValidLevel(level))
    return std::nullopt;

  const BrokenDateTime t{year, month, day, hour, minute, second};
  if (!t.IsPlausible())
    return std::nullopt;

  return BrokenDate{year, month, day};
}

namespace {

class CachedDayVisitor final : public File::Visitor {
public:
  std::map<BrokenDate, unsigned> days;

  void Visit(Path, Path filename) override {
    if (auto date = ParseCacheFileName(filename.c_str()))
      ++days[*date];
  }
};

class DeleteOtherDaysVisitor final : public File::Visitor {
  const BrokenDate keep;

public:
  unsigned deleted = 0;

  explicit DeleteOtherDaysVisitor(BrokenDate _keep) noexcept
    :keep(_keep) {}

  void Visit(Path path, Path filename) override {
    auto date = ParseCacheFileName(filename.c_str());
    if (!date || *date == keep)
      return;

    std::error_code ec;
    if (std::filesystem::remove(path.c_str(), ec))
      ++deleted;
  }
};

} // namespace

std::vector<CachedDay>
ListCachedDays()
{
  CachedDayVisitor visitor;
  Directory::VisitFiles(GetCacheFolder(), "*.mbtiles", visitor);

  std::vector<CachedDay> result;
  result.reserve(visitor.days.size());
  for (auto i = visitor.days.rbegin(); i != visitor.days.rend(); ++i)
    result.push_back({i->first, i->second});
  return result;
}

unsigned
DeleteOtherDays(BrokenDate keep)
{
  DeleteOtherDaysVisitor visitor{keep};
  Directory::VisitFiles(GetCacheFolder(), "*.mbtiles", visitor);
  return visitor.deleted;
}

std::string
FormatHourText(const BrokenDateTime &t)
{
  return fmt::format("{:04}-{:02}-{:02} {:02}:00 UTC",
                     t.year, t.month, t.day, t.hour);
}

std::string
FormatDateText(const BrokenDate &d)
{
  return fmt::format("{:04}-{:02}-{:02} UTC", d.year, d.month, d.day);
}

} // namespace EDL
