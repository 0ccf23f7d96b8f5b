#pragma once

// The interactive flight download from a recorder slot: pick a flight,
// download it (over the driver, or from a FLARM Hub over HTTP), store it
// under its IGC name in "igc" and offer the next one.

#include "Foundation/OS/Event/CoTask.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/Util/Hook.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class DeviceDescriptor;
struct DeviceConfig;
class OperationEnvironment;
class ProgressListener;
class RecordedFlightList;
struct RecordedFlightInfo;

/**
 * The whole flow for one reserved slot; returns when the user is done or
 * an error was shown.  UI thread.
 */
void
DownloadFlarmFlights(DeviceDescriptor &device);

/** The picker's text of a flight: "YYYY/MM/DD hh:mm-hh:mm". */
std::string
FormatDownloadItem(const RecordedFlightInfo &flight);

/**
 * Whether a FLARM of @p device_type keeps its logs on a Hub (the Flex
 * and Fusion families).
 */
[[gnu::pure]] bool
IsFlarmHubDevice(std::string_view device_type) noexcept;

/**
 * Where the slot's Hub answers: the slot's address when it is a TCP
 * client with one, else the "FlarmHubAddress" setting (by default the
 * Hub's own address on its Wi-Fi network).
 */
std::string
GetFlarmHubAddress(const DeviceConfig &config);

/**
 * The name of a downloaded flight's file: FormatIGCFilename() with the
 * header's manufacturer and logger id reduced to letters and digits, and
 * with the flight number of the day when the header gives none.
 */
std::string
MakeDownloadFileName(Path downloaded, const RecordedFlightList &list,
                     const RecordedFlightInfo &flight);

/**
 * Picks the flight to download: the items and the preselected one;
 * the chosen index, or nothing on cancel.  The pickers of the dialog
 * layer install themselves here.  Default: the preselected flight.
 */
inline Hook<std::optional<unsigned>(const char *caption,
                                    const std::vector<std::string> &items,
                                    unsigned selected)>
pick_flight_to_download{
  [](const char *, const std::vector<std::string> &items,
     unsigned selected) -> std::optional<unsigned> {
    if (selected < items.size())
      return selected;
    return std::nullopt;
  }};

/** An asynchronous operation that reports to a progress sink. */
using CoOperation = std::function<Co::Task<bool>(ProgressListener &progress)>;

/**
 * Runs @p operation on the I/O loop under a progress dialog with Cancel:
 * nothing when it did not complete (cancelled), else its result; what it
 * throws is rethrown.  The dialog layer installs its co-dialog here.
 * Default: runs it without a dialog, waiting on the calling thread, and
 * ends it when @p env is cancelled.
 */
std::optional<bool>
RunCoOperationWaiting(const char *caption, const CoOperation &operation,
                      OperationEnvironment &env);

inline Hook<std::optional<bool>(const char *caption,
                                const CoOperation &operation,
                                OperationEnvironment &env)>
run_co_operation{RunCoOperationWaiting};

/** Brings the log book up to date after a download.  The log book
    installs it.  Default: nothing. */
inline Hook<void()> update_logbook{[]{}};

/** Offers the upload of a downloaded flight file.  The upload service
    installs it.  Default: nothing. */
inline Hook<void(Path path)> prompt_weglide_upload{[](Path) {}};
