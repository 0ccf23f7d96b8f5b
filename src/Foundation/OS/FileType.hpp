#pragma once

#include <cstdint>
#include <iterator>

class AllocatedPath;

/** The kinds of data file, each with its name patterns and subdirectory. */
enum class FileType : std::uint8_t {
  UNKNOWN = 0,
  AIRSPACE = 1,
  RASP = 2,
  WAYPOINT = 3,
  WAYPOINTDETAILS = 4,
  MAP = 5,
  FLARMNET = 6,
  FLARMDATA = 7,
  IGC = 8,
  NMEA = 9,
  SENSORLOG = 10,
  TASK = 11,
  CHECKLIST = 12,
  FREQUENCY = 13,
  PROFILE = 14,
  PLANE = 15,
  INPUTEVENTS = 16,
  LUA = 17,
  PROGRAM = 18,
};

constexpr unsigned MAX_FILE_TYPE = 18;

/**
 * A pattern list: NUL-terminated strings one after the other, ended by an
 * empty string.  Patterns beginning with '*' are wildcards; the others are
 * exact file names.  Iterating yields each pattern.
 */
class FileTypePatterns {
  const char *list;

public:
  constexpr explicit FileTypePatterns(const char *_list) noexcept :list(_list) {}

  /** the packed form */
  constexpr const char *c_str() const noexcept {
    return list;
  }

  constexpr bool empty() const noexcept {
    return *list == 0;
  }

  class const_iterator {
    const char *p;

  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = const char *;
    using difference_type = std::ptrdiff_t;
    using pointer = const char *const *;
    using reference = const char *const &;

    constexpr const_iterator() noexcept :p(nullptr) {}
    constexpr explicit const_iterator(const char *_p) noexcept :p(_p) {}

    constexpr const char *operator*() const noexcept {
      return p;
    }

    constexpr const_iterator &operator++() noexcept {
      while (*p != 0)
        ++p;
      ++p;
      return *this;
    }

    constexpr const_iterator operator++(int) noexcept {
      auto old = *this;
      ++*this;
      return old;
    }

    /* the end is the empty string */
    constexpr bool operator==(const const_iterator &other) const noexcept {
      if (other.p == nullptr)
        return *p == 0;
      if (p == nullptr)
        return *other.p == 0;
      return p == other.p;
    }
  };

  constexpr const_iterator begin() const noexcept {
    return const_iterator{list};
  }

  constexpr const_iterator end() const noexcept {
    return const_iterator{};
  }
};

/** The type's patterns; an empty list for UNKNOWN and unknown values. */
[[gnu::const]] FileTypePatterns
GetFileTypePatterns(FileType type) noexcept;

/** The type's subdirectory of the data directory ("weather/rasp"), or
    null for UNKNOWN and unknown values. */
[[gnu::const]] const char *
GetFileTypeSubdirectory(FileType type) noexcept;

/** A new path holding the subdirectory name, or null. */
AllocatedPath
GetFileTypeDirectory(FileType type);

/**
 * The first type (in table order) having an exact-name pattern equal to
 * @p name ignoring ASCII case; wildcards are not consulted.  UNKNOWN when
 * none has.
 */
[[gnu::pure]] FileType
FindFileType(const char *name) noexcept;

/**
 * Does the name belong to the type?  An exact-name pattern answers at
 * once; a wildcard match counts only when the name is not the exact name
 * of another type ("zeplor-checklist.txt" is a checklist, not airspace).
 */
[[gnu::pure]] bool
MatchesFileType(const char *name, FileType type) noexcept;

/**
 * The type of a file, judged by its name: FindFileType() when that type
 * has a subdirectory, otherwise the first type with a subdirectory that
 * the name matches.  UNKNOWN when none does.
 */
[[gnu::pure]] FileType
FindFileTypeForName(const char *name) noexcept;
