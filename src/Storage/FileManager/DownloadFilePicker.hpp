#pragma once

#include "Foundation/OS/FileType.hpp"

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct AvailableFile;
struct FileRepository;

/** A caller's filter by device name. */
struct DownloadDeviceFilter {
  std::string name;
  bool enabled = true;
};

/**
 * The countries and the search text that every download picker filters
 * by; the countries are kept in the profile ("DownloadAreaFilter").
 */
namespace DownloadFilter {

/** Reads the profile on the first call of the run. */
void
Load();

/** "All", or the selected countries joined with ", " as far as they fit
    in @p size bytes. */
std::string
GetSummary(std::size_t size = 256);

/** The selected area codes: lower case, sorted, unique. */
const std::vector<std::string> &
GetAreas() noexcept;

/** Sets the selection (normalised) without storing it. */
void
SetAreas(std::vector<std::string> areas);

/** No area selected, the file concerns every area, or its area is
    selected. */
[[gnu::pure]] bool
MatchesArea(const AvailableFile &file) noexcept;

/** The search text, reduced to letters and digits, occurs in the name
    or the description reduced the same way. */
[[gnu::pure]] bool
MatchesSearch(const AvailableFile &file) noexcept;

const std::string &
GetSearchText() noexcept;

void
SetSearchText(std::string_view text);

/** The "Countries" dialog; true when it changed (and stored) the
    selection. */
bool
EditAreas();

/** Forgets what was loaded (tests). */
void
Reset() noexcept;

} // namespace DownloadFilter

/** The text shown for an area code: a country name for a known two-letter
    code ("uk" is GB), else the code upper-cased (at most 15 bytes). */
std::string
AreaDisplayName(std::string_view code);

/** Whether the countries and the search filter apply to @p type:
    airspace, RASP, waypoints, waypoint details and maps. */
constexpr bool
DownloadTypeHasAreaFilter(FileType type) noexcept
{
  return type >= FileType::AIRSPACE && type <= FileType::MAP;
}

/** The repository entries a picker of @p type lists, in repository
    order. */
std::vector<const AvailableFile *>
FilterDownloadFiles(const FileRepository &repository, FileType type,
                    const DownloadDeviceFilter *device);

/** The name under which a picked entry is stored: the name, or the last
    segment of its address when that is the name and an extension. */
std::string
DownloadLocalName(const AvailableFile &file);

/**
 * Lets the pilot tick repository files of @p type, downloads them one
 * after the other in the foreground and returns the paths of those that
 * arrived.
 */
std::vector<std::string>
ShowDownloadFilePicker(FileType type, DownloadDeviceFilter *device);
