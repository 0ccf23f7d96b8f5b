#include "SkySightCache.hpp"
#include "ForecastFiles.hpp"
#include "Foundation/OS/FileUtil.hpp"

#include <algorithm>
#include <string>

using std::chrono::system_clock;

static std::int64_t
NowSeconds() noexcept
{
  return std::chrono::duration_cast<std::chrono::seconds>(
    system_clock::now().time_since_epoch()).count();
}

namespace SkySightCache {

namespace {

struct Candidate {
  std::string path;
  std::int64_t time = 0;
  system_clock::time_point modified{};

  bool empty() const noexcept {
    return path.empty();
  }
};

class ImageFinder final : public File::Visitor {
  const std::string prefix;
  const std::int64_t wanted, now;

public:
  Candidate exact, past, future;

  ImageFinder(std::string _prefix, std::int64_t _wanted,
              std::int64_t _now) noexcept
    :prefix(std::move(_prefix)), wanted(_wanted), now(_now) {}

  void Visit(Path path, Path filename) override {
    const auto t = ForecastTimeFromFileName(filename.ToStringView(), prefix);
    if (t <= 0)
      return;

    const auto m = File::GetLastModification(path);
    const Candidate c{std::string{path.ToStringView()}, t, m};

    if (wanted > 0 && t == wanted &&
        (exact.empty() || m > exact.modified))
      exact = c;

    if (t > now) {
      if (future.empty() || t < future.time ||
          (t == future.time && m > future.modified))
        future = c;
    } else {
      if (past.empty() || t > past.time ||
          (t == past.time && m > past.modified))
        past = c;
    }
  }
};

class TimeCollector final : public File::Visitor {
  const std::string prefix;

public:
  std::vector<std::int64_t> times;

  explicit TimeCollector(std::string _prefix) noexcept
    :prefix(std::move(_prefix)) {}

  void Visit(Path, Path filename) override {
    const auto t = ForecastTimeFromFileName(filename.ToStringView(), prefix);
    if (t > 0)
      times.push_back(t);
  }
};

class UsageCounter final : public File::Visitor {
public:
  Usage usage;

  void Visit(Path path, Path) override {
    if (!File::IsRegular(path))
      return;
    ++usage.files;
    usage.bytes += File::GetSize(path);
  }
};

class DownloadedDataRemover final : public File::Visitor {
public:
  Usage deleted;

  void Visit(Path path, Path filename) override {
    if (filename.ToStringView().ends_with(".cache") || !File::IsRegular(path))
      return;

    const auto size = File::GetSize(path);
    File::Delete(path);
    if (File::Exists(path))
      return;

    ++deleted.files;
    deleted.bytes += size;
  }
};

} // namespace

Image
FindForecastImage(Path directory, std::string_view region,
                  std::string_view layer, std::int64_t wanted,
                  std::int64_t now)
{
  ImageFinder finder{ForecastFilePrefix(region, layer), wanted, now};
  VisitForecastImages(directory, finder);

  const Candidate &c = !finder.exact.empty() ? finder.exact
    : !finder.past.empty() ? finder.past
    : finder.future;
  if (c.empty())
    return {};
  return {AllocatedPath::FromUTF8(c.path), c.time};
}

Image
FindForecastImage(Path directory, std::string_view region,
                  std::string_view layer, std::int64_t wanted)
{
  return FindForecastImage(directory, region, layer, wanted, NowSeconds());
}

std::vector<std::int64_t>
CollectForecastTimes(Path directory, std::string_view region,
                     std::string_view layer)
{
  TimeCollector collector{ForecastFilePrefix(region, layer)};
  VisitForecastImages(directory, collector);

  auto &times = collector.times;
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  std::reverse(times.begin(), times.end());
  return std::move(times);
}

Usage
GetUsage(Path directory)
{
  UsageCounter counter;
  Directory::VisitAll(directory, counter);
  return counter.usage;
}

Usage
ClearDownloadedData(Path directory)
{
  DownloadedDataRemover remover;
  Directory::VisitAll(directory, remover);
  return remover.deleted;
}

bool
CleanUp(Path directory, bool date_known, system_clock::time_point now) noexcept
try {
  using std::chrono::hours;

  if (date_known) {
    const auto cutoff = now - hours{12};
    OlderThanForecastTimeVisitor visitor{
      std::chrono::duration_cast<std::chrono::seconds>(cutoff.time_since_epoch()).count(),
      cutoff,
    };
    VisitForecastImages(directory, visitor);
    for (const char *pattern : {"*.nc", "*.min", "*.zip"})
      Directory::VisitFiles(directory, pattern, visitor);
  }

  OlderThanFileVisitor tmp_visitor{now - hours{6}};
  Directory::VisitFiles(directory, "*.tmp", tmp_visitor);

  OlderThanFileVisitor json_visitor{now - hours{1}};
  Directory::VisitFiles(directory, "*.json", json_visitor);

  return date_known;
} catch (...) {
  return date_known;
}

bool
CleanUp(Path directory, bool date_known) noexcept
{
  return CleanUp(directory, date_known, system_clock::now());
}

} // namespace SkySightCache
