#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class Port;
class Path;
class OperationEnvironment;
struct RecordedFlightInfo;
class RecordedFlightList;

/* The line protocol of the LXNAV loggers: log book and flight download. */
namespace Nano {

/** The logger's file name sits at the start of the driver data, its size
    after it. */
inline constexpr std::size_t FILE_NAME_SIZE = 16;

/** Letters, digits, '.', '_' and '-', not starting with '.'. */
bool IsSafeLoggerFileName(std::string_view name) noexcept;

std::string_view GetFileName(const RecordedFlightInfo &flight) noexcept;
std::uint32_t GetFileSize(const RecordedFlightInfo &flight) noexcept;

/** One "PLXVC,LOGBOOK,A," answer (the fields after that prefix). */
bool ParseLogbookEntry(const char *fields, RecordedFlightInfo &flight);

/** The newest 128 flights, newest first. */
bool ReadLogbook(Port &port, RecordedFlightList &list,
                 OperationEnvironment &env);

/**
 * Downloads row by row into a ".partial" file next to @p path and
 * resumes from it.
 *
 * @return false when @p path exists already (the partial file stays)
 * @throws std::runtime_error for a file name that must not become a path,
 * after too many retries, and on write errors
 */
bool DownloadFlight(Port &port, const RecordedFlightInfo &flight, Path path,
                    OperationEnvironment &env);

} // namespace Nano
