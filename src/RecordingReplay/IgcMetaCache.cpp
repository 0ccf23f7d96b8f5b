#include "IgcMetaCache.hpp"
#include "IgcFlightSummary.hpp"
#include "Device/Port/OperationCancelled.hpp"
#include "Foundation/Formatter/TimeFormatter.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Toolkit/Job/Job.hpp"
#include "Toolkit/Window/Notify.hpp"

#include <fmt/format.h>

#include <chrono>

class IgcMetaCache::FillJob final : public Job {
  IgcMetaCache &cache;
  std::vector<std::string> paths;
  UI::Notify *progress;

public:
  FillJob(IgcMetaCache &_cache, std::vector<std::string> &&_paths,
          UI::Notify *_progress) noexcept
    :cache(_cache), paths(std::move(_paths)), progress(_progress) {}

  void Run(OperationEnvironment &env) override {
    for (const auto &path : paths) {
      if (env.IsCancelled())
        return;
      if (cache.Lookup(path))
        continue;

      cache.Insert(ReadEntry(path, &env));
      if (progress != nullptr)
        progress->SendNotification();
    }
  }
};

IgcMetaCache::IgcMetaCache() noexcept = default;

IgcMetaCache::~IgcMetaCache() noexcept
{
  Cancel();
}

std::optional<IgcMetaCache::CacheEntry>
IgcMetaCache::Lookup(const std::string &path) const
{
  const std::lock_guard lock{mutex};
  for (const auto &e : entries)
    if (e.path == path)
      return e;
  return std::nullopt;
}

std::optional<std::string>
IgcMetaCache::GetText(const std::string &path) const
{
  if (auto e = Lookup(path))
    return std::move(e->text);
  return std::nullopt;
}

std::optional<IgcMetaCache::FlightTime>
IgcMetaCache::GetFlightTime(const std::string &path) const
{
  if (auto e = Lookup(path))
    return FlightTime{e->flight_time, e->complete};
  return std::nullopt;
}

void
IgcMetaCache::Insert(CacheEntry &&entry)
{
  const std::lock_guard lock{mutex};
  for (const auto &e : entries)
    if (e.path == entry.path)
      return;
  entries.push_back(std::move(entry));
}

IgcMetaCache::CacheEntry
IgcMetaCache::ReadEntry(const std::string &path, const OperationEnvironment *env)
{
  CacheEntry entry;
  entry.path = path;

  IgcFlightSummary summary;
  try {
    summary = ReadIgcFlightSummary(Path(path.c_str()), env);
  } catch (const OperationCancelled &) {
    throw;
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "Failed to read IGC metadata");
    return entry;
  }

  if (summary.has_takeoff) {
    entry.complete = summary.has_landing;
    if (entry.complete)
      entry.flight_time = summary.duration;
  }

  if (summary.valid) {
    char span[32];
    FormatTimeSpan(span, std::chrono::seconds{summary.duration}, 2, " ");
    entry.text = fmt::format("{:02}:{:02} - {:02}:{:02} ({})",
                             summary.start_hour, summary.start_minute,
                             summary.end_hour, summary.end_minute, span);
    if (entry.text.size() > 63)
      entry.text.resize(63);
  }

  return entry;
}

void
IgcMetaCache::Start(std::vector<std::string> paths, UI::Notify *progress,
                    UI::Notify *done)
{
  Cancel();
  runner.Start(std::make_unique<FillJob>(*this, std::move(paths), progress),
               env, done);
}

void
IgcMetaCache::Cancel() noexcept
{
  runner.Cancel();
  try {
    runner.Wait();
  } catch (const OperationCancelled &) {
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "IGC metadata worker failed");
  }
}

void
IgcMetaCache::Collect() noexcept
{
  if (runner.IsBusy())
    return;

  try {
    runner.Wait();
  } catch (const OperationCancelled &) {
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "IGC metadata worker failed");
  }
}

IgcMetaCache &
GetIgcMetaCache() noexcept
{
  static IgcMetaCache cache;
  return cache;
}
