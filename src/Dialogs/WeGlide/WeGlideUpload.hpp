#pragma once

#include "Foundation/OS/Path.hpp"
#include "Foundation/Util/Hook.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

class FileMultiSelectWidget;
namespace WeGlide { struct FlightData; }

/** The two modes of the flight list dialog. */
enum class ExportFlightsMode : std::uint8_t {
  EXPORT = 0,
  WEGLIDE_UPLOAD = 1,
};

/**
 * Uploads one IGC file with the active plane's WeGlide aircraft type
 * under a progress dialog, notes the flight id in the log book and shows
 * what the service recorded; errors are shown.  The settings are not
 * tested here.  True when a flight was uploaded.
 */
bool
UploadFlightToWeGlide(Path igc_path);

/** After a recorder download: asks, when the settings are on, have a
    pilot and automatic upload, then uploads. */
void
PromptWeGlideUpload(Path igc_path);

/** The settings are usable, or an error box says what to set. */
bool
VerifyWeGlideConfigured();

/** One file of the dialog "WeGlide Upload" (only ".igc" files). */
void
UploadOneFlightToWeGlide(const std::string &path);

/**
 * All selected files of the dialog "Export flights", one after the
 * other, then a summary; nothing is uploaded when one of them is not an
 * IGC file.  @p upload uploads one file (UploadFlightToWeGlide()).
 */
void
UploadSelectedFlightsToWeGlide(std::span<const std::string> selected,
                               const std::function<bool(Path)> &upload = UploadFlightToWeGlide);

/** "Uploaded %u file(s)" and, with failures, "\nFailed %u." (translated,
    at most 255 bytes). */
std::string
FormatUploadSummary(unsigned uploaded, unsigned failed);

/** The result box's text of an uploaded flight; @p plane_type is the
    plane's aircraft type. */
std::string
FormatUploadedFlight(const WeGlide::FlightData &flight, std::uint32_t plane_type);

/** The flight list dialog: "WeGlide Upload" or "Export flights". */
void
ShowExportFlightsDialog(ExportFlightsMode mode);

/**
 * The storage location for the flight export, chosen by the pilot;
 * none when cancelled.  Default: none (no storage locations in this
 * build).
 */
// Installed by InstallStorageDialogs(): PickStorageLocation().
inline Hook<std::optional<std::string>()> pick_storage_location{
  []() -> std::optional<std::string> { return std::nullopt; }};

/**
 * Copies the files selected in @p list to @p target.  Default: nothing,
 * as when no location is chosen.
 */
// Installed by InstallStorageDialogs(): ExportFlights().
inline Hook<void(FileMultiSelectWidget &list, const std::string &target)>
  export_selected_flights{[](FileMultiSelectWidget &, const std::string &) {}};
