#include "FlarmRangeFile.hpp"
#include "SkippedLineLog.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/BufferedReader.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/IO/FileReader.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <charconv>
#include <exception>
#include <limits>

namespace {

constexpr std::string_view HEADER = "# Zeplor FLARM range estimate";

/**
 * The next unsigned decimal of @p s after leading blanks; a sign fails
 * (the C library's conversion would take "-1" for a huge number).
 */
std::optional<std::uint64_t>
NextNumber(std::string_view &s) noexcept
{
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);

  std::uint64_t value;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{})
    return std::nullopt;

  s.remove_prefix(ptr - s.data());
  return value;
}

constexpr std::uint64_t MAX_U32 = std::numeric_limits<std::uint32_t>::max();

bool
ParsePeriod(std::string_view s, FlarmRangeEstimate &estimate) noexcept
{
  const auto start = NextNumber(s), end = NextNumber(s);
  constexpr std::uint64_t MAX_SECONDS = std::numeric_limits<std::int64_t>::max();
  if (!start || !end || *start > MAX_SECONDS || *end > MAX_SECONDS)
    return false;

  estimate.period_start = std::chrono::sys_seconds{std::chrono::seconds(*start)};
  estimate.period_end = std::chrono::sys_seconds{std::chrono::seconds(*end)};
  return true;
}

bool
ParseSector(std::string_view s, FlarmRangeEstimate &estimate) noexcept
{
  const auto index = NextNumber(s);
  const auto total = NextNumber(s);
  const auto max_range = NextNumber(s);
  if (!index || !total || !max_range ||
      *index >= FlarmRangeEstimate::SECTOR_COUNT || *max_range > MAX_U32)
    return false;

  FlarmRangeSector sector{};
  sector.max_range = std::uint32_t(*max_range);

  std::uint64_t sum = 0;
  int last_nonzero = -1;
  for (unsigned i = 0; i < FlarmRangeSector::BIN_COUNT; ++i) {
    const auto bin = NextNumber(s);
    if (!bin || *bin > MAX_U32)
      return false;

    sector.bins[i] = std::uint32_t(*bin);
    sum += *bin;
    if (*bin != 0)
      last_nonzero = int(i);
  }

  if (sum > MAX_U32 || last_nonzero < 0 ||
      unsigned(last_nonzero) != FlarmRangeSector::BinOf(sector.max_range))
    return false;

  /* the total in the file is not trusted */
  sector.total = std::uint32_t(sum);
  estimate.sectors[*index] = sector;
  return true;
}

} // namespace

void
ReadFlarmRangeText(BufferedReader &reader, FlarmRangeEstimate &estimate,
                   std::string_view name)
{
  SkippedLineLog skipped(name);

  char *line;
  while ((line = reader.ReadLine()) != nullptr) {
    const std::string_view l{line};
    if (l.starts_with("sector ")) {
      if (!ParseSector(l.substr(7), estimate))
        skipped.Report(reader.GetLineNumber(), "invalid sector, skipped");
    } else if (l.starts_with("period ")) {
      if (!ParsePeriod(l.substr(7), estimate))
        skipped.Report(reader.GetLineNumber(), "invalid period, skipped");
    }
  }
}

void
WriteFlarmRangeText(BufferedOutputStream &out,
                    const FlarmRangeEstimate &estimate)
{
  out.Write(HEADER);
  out.WriteChar('\n');

  if (estimate.period_start && estimate.period_end)
    out.Format("period {} {}\n",
               estimate.period_start->time_since_epoch().count(),
               estimate.period_end->time_since_epoch().count());

  for (unsigned i = 0; i < estimate.sectors.size(); ++i) {
    const auto &sector = estimate.sectors[i];
    if (sector.IsEmpty())
      continue;

    out.Format("sector {} {} {}", i, sector.total, sector.max_range);
    for (const auto bin : sector.bins)
      out.Format(" {}", bin);
    out.WriteChar('\n');
  }
}

void
ReadFlarmRangeFile(FlarmRangeStore &store, Path path) noexcept
try {
  {
    const std::lock_guard lock{store.mutex};
    store.path = AllocatedPath{path};
  }

  if (path.IsNull() || !File::IsRegular(path))
    return;

  auto estimate = std::make_unique<FlarmRangeEstimate>();
  {
    FileReader file(path);
    BufferedReader reader(file);
    ReadFlarmRangeText(reader, *estimate, path.c_str());
  }

  const std::lock_guard lock{store.mutex};
  store.estimate = *estimate;
  store.changed = false;
} catch (...) {
  LogErrorWithMessage(std::current_exception(),
                      "Failed to load the FLARM range estimate");
}

void
SaveFlarmRangeEstimate(FlarmRangeStore &store) noexcept
try {
  const std::lock_guard lock{store.mutex};
  if (store.path.IsNull() || !store.changed)
    return;

  FileOutputStream file(store.path);
  BufferedOutputStream out(file);
  WriteFlarmRangeText(out, store.estimate);
  out.Flush();
  file.Commit();
  store.changed = false;
} catch (...) {
  LogErrorWithMessage(std::current_exception(),
                      "Failed to save the FLARM range estimate");
}
