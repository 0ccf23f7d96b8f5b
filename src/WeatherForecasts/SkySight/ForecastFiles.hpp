#pragma once

#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/Path.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

class Reader;

/*
 * The names of the files in the SkySight cache directory and the file
 * operations that the decoder and the cache share.
 */

/** Payload kinds recognised by SniffForecastPayload(). */
enum class ForecastPayload : std::uint8_t {
  NONE, ZIP, GZIP, NETCDF, TIFF, PNG, JPEG,
};

/** Limits of the files the decoder handles. */
namespace SkySightLimits {
constexpr std::uint64_t MAX_DOWNLOAD = 0x8000000;
constexpr std::uint64_t MAX_EXPANDED = 0x10000000;
constexpr unsigned MAX_ZIP_ENTRIES = 1024;
constexpr std::size_t COPY_CHUNK = 0x10000;
}

/** Whether @p path ends with one of @p suffixes (case-insensitive). */
[[gnu::pure]] bool
HasAnySuffix(Path path, std::initializer_list<const char *> suffixes) noexcept;

/** The name without its cache suffix (case-sensitive), or none. */
std::optional<std::string_view>
StripCacheSuffix(std::string_view name) noexcept;

/** "YYYY-MM-DD-HHMM" (UTC) to seconds since 1970; 0 when invalid. */
[[gnu::pure]] std::int64_t
ParseForecastTime(std::string_view text) noexcept;

/** "{region}-{layer}-" */
std::string
ForecastFilePrefix(std::string_view region, std::string_view layer);

/** The forecast time in a cache file name beginning with @p prefix;
    0 when there is none. */
[[gnu::pure]] std::int64_t
ForecastTimeFromFileName(std::string_view name,
                         std::string_view prefix) noexcept;

/** Magic bytes first, then the suffix. */
ForecastPayload
SniffForecastPayload(Path path) noexcept;

/** Removes a trailing ".min" (case-sensitive). */
bool
StripMinSuffix(std::string &path) noexcept;

/** "a.nc.min" and "a.min" both give "a.nc". */
AllocatedPath
GunzippedName(Path path);

/**
 * @p target when it is a regular file not older than @p source (when
 * given); otherwise null.
 * @throws SkySight::ResourceLimitError when the target is too large
 */
AllocatedPath
ReuseIfFresh(Path target, Path source = nullptr);

using CancelCheck = std::function<void()>;

/**
 * Copies the reader into @p path through a temporary file, at most
 * 256 MiB; @p check_cancel is called before each chunk (it throws to
 * stop).
 * @throws SkySight::ResourceLimitError
 */
void
CopyWithLimit(Reader &reader, Path path, const CancelCheck &check_cancel);

/** Inflates a ".min" file beside itself (reusing a fresh result). */
AllocatedPath
GunzipForecast(Path path, const CancelCheck &check_cancel);

void
DeleteIfExists(Path path) noexcept;

/** Deletes the images derived from @p path (and with @p with_inflated
    its ".min" and ".nc" companions). */
void
DeleteDerivedFiles(Path path, bool with_inflated) noexcept;

/** Deletes a downloaded forecast file with everything made from it. */
void
DeleteDownloadedForecast(Path path) noexcept;

/** The displayable image made from (or being) @p path; null if none. */
AllocatedPath
FindDecodedImage(Path path);

/** The ".v2.tif" beside @p path, when it exists. */
AllocatedPath
FindDecodedGeoTiff(Path path);

/** Deletes files modified before the cutoff. */
class OlderThanFileVisitor final : public File::Visitor {
  std::chrono::system_clock::time_point cutoff;

public:
  explicit OlderThanFileVisitor(std::chrono::system_clock::time_point _cutoff) noexcept
    :cutoff(_cutoff) {}

  void Visit(Path path, Path filename) override;
};

/** Deletes forecast files whose forecast time is before the forecast
    cutoff, and other files (live tiles among them) modified before the
    file cutoff. */
class OlderThanForecastTimeVisitor final : public File::Visitor {
  std::int64_t forecast_cutoff;
  std::chrono::system_clock::time_point file_cutoff;

public:
  OlderThanForecastTimeVisitor(std::int64_t _forecast_cutoff,
                               std::chrono::system_clock::time_point _file_cutoff) noexcept
    :forecast_cutoff(_forecast_cutoff), file_cutoff(_file_cutoff) {}

  void Visit(Path path, Path filename) override;
};

/** "*.v2.tif", "*.png", "*.jpg" and "*.jpeg" directly in @p directory. */
void
VisitForecastImages(Path directory, File::Visitor &visitor);
