#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>

class Path;

/*
 * The largest inputs the readers of outside files and answers take (the
 * README lists them with their reasons).  A larger one is refused
 * before it is read, so an oversized or endless input cannot take the
 * memory the flight needs.
 */
namespace SizeLimit {

/** Waypoint files: a country file is 1 to 3 MiB, a world file about 8. */
constexpr std::uint64_t WAYPOINT_FILE = 16u << 20;
/** Airspace files: a country file is 0.5 to 5 MiB. */
constexpr std::uint64_t AIRSPACE_FILE = 16u << 20;
/** JSON files and answers read as a whole: NOTAM answers of a 500 km
    circle are a few MiB, the others are far smaller. */
constexpr std::uint64_t JSON = 16u << 20;
/** Text files a pilot writes by hand: input events, checklists,
    documents, repository indexes. */
constexpr std::uint64_t TEXT_FILE = 4u << 20;
/** The log book: a row per flight, 300 bytes each. */
constexpr std::uint64_t LOGBOOK = 16u << 20;

} // namespace SizeLimit

/** An input above its limit; the text names it. */
class InputTooLargeError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

/**
 * Throws InputTooLargeError "NAME is too large (SIZE bytes; the limit
 * is LIMIT)" when @p size is above @p limit.
 */
void
CheckInputSize(std::string_view name, std::uint64_t size, std::uint64_t limit);

/** The same for the file @p path (nothing happens when it cannot be
    examined: its reader reports that). */
void
CheckFileSize(Path path, std::uint64_t limit);
