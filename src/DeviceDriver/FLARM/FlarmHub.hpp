#pragma once

// The FLARM Hub of the Flex and Fusion units: flight list and IGC files
// over HTTP on the unit's own Wi-Fi network.

#include "Foundation/OS/Event/CoTask.hpp"
#include "Foundation/OS/Path.hpp"

#include <cstdint>
#include <string>
#include <string_view>

class CurlGlobal;
class ProgressListener;
class RecordedFlightList;
struct RecordedFlightInfo;

namespace FlarmHub {

/** The profile key of the Hub's address ("host" or "host:port"). */
inline constexpr const char *ADDRESS_KEY = "FlarmHubAddress";

/** The Hub's own address on its Wi-Fi network, the setting's default. */
inline constexpr const char *DEFAULT_ADDRESS = "192.168.1.1";

/** The Hub's flight index, kept in a flight's driver data. */
std::int32_t
GetFlightIndex(const RecordedFlightInfo &flight) noexcept;

/**
 * Parses the Hub's flight list (a JSON array) into @p list: elements
 * that are not objects or whose index, timestamp or duration fail the
 * checks are skipped.
 *
 * @throws std::runtime_error "Malformed FLARM Hub flight list"
 */
void
ParseFlightList(std::string_view json, RecordedFlightList &list);

/**
 * Reads the flight list.  Yields false when the Hub does not answer
 * "/api/info"; throws on HTTP and format errors.
 */
Co::Task<bool>
ReadFlightList(CurlGlobal &curl, std::string address,
               RecordedFlightList &list, ProgressListener &progress);

/**
 * Streams the flight @p index into a new file at @p path and commits
 * it; on any failure no file is left.
 */
Co::Task<void>
DownloadFlight(CurlGlobal &curl, std::string address, std::int32_t index,
               AllocatedPath path, ProgressListener &progress);

/** Feeds the Hub's transfer progress into @p progress every 250 ms until
    it is destroyed. */
Co::Task<void>
PollProgress(CurlGlobal &curl, std::string address,
             ProgressListener &progress);

} // namespace FlarmHub
