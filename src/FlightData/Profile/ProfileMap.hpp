#pragma once

#include "RGB8Color.hpp"
#include "Foundation/OS/Path.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

struct GeoPoint;

/**
 * A key/value store of settings: keys and values are byte strings (UTF-8
 * in practice), ordered by byte comparison of the keys.  The store knows
 * nothing about the meaning of keys; the typed getters and setters only
 * define how each kind of value is written as text.
 *
 * Getters return false and leave their output untouched when the key is
 * absent or its text does not parse (GetCString() is the exception).
 *
 * There is no lock: a map is used on one thread at a time.
 */
class ProfileMap {
  using Map = std::map<std::string, std::string, std::less<>>;

  Map values;

  /* set when a key was inserted, changed or removed */
  bool modified = false;

public:
  /** The separator of path lists. */
  static constexpr char PATH_LIST_SEPARATOR = '|';

  using const_iterator = Map::const_iterator;

  const_iterator begin() const noexcept { return values.begin(); }
  const_iterator end() const noexcept { return values.end(); }
  std::size_t size() const noexcept { return values.size(); }
  bool empty() const noexcept { return values.empty(); }

  bool IsModified() const noexcept { return modified; }
  void SetModified(bool _modified = true) noexcept { modified = _modified; }

  /** Empties the map and clears the modified flag. */
  void Clear() noexcept {
    values.clear();
    modified = false;
  }

  [[gnu::pure]] bool Exists(std::string_view key) const noexcept {
    return values.find(key) != values.end();
  }

  /** The stored text, or @p default_value when the key is absent. */
  [[gnu::pure]] const char *Get(std::string_view key,
                                const char *default_value = nullptr) const noexcept;

  /** The stored text as a view; the null view when the key is absent. */
  [[gnu::pure]] std::string_view GetView(std::string_view key) const noexcept;

  /**
   * Inserts the key or replaces its value.  Storing the text that is
   * already there leaves the modified flag alone.
   */
  void SetString(std::string_view key, std::string_view value);

  void Set(std::string_view key, std::string_view value) {
    SetString(key, value);
  }

  /** Erases the key; marks the map modified only when it existed. */
  void Remove(std::string_view key) noexcept;

  /**
   * Copies the value into @p buffer, cut to fit at a whole UTF-8
   * character.  An absent key empties the buffer; a value that is not
   * valid UTF-8 leaves the buffer as it was.  Both return false.
   *
   * @param size the buffer size; must not be 0
   */
  bool GetCString(std::string_view key, char *buffer, std::size_t size) const noexcept;

  /** False only when the value begins with '0' (an empty value is true). */
  bool GetBool(std::string_view key, bool &value) const noexcept;

  /* Integers are read like strtol() with base 0 ("0x" hexadecimal, a
     leading "0" octal, trailing text ignored); a text without any digit
     and a number that does not fit the type fail. */
  bool GetInteger(std::string_view key, int &value) const noexcept;
  bool GetUnsigned(std::string_view key, unsigned &value) const noexcept;
  bool GetLong(std::string_view key, long &value) const noexcept;

  /** A signed integer, truncated to 16 bits. */
  bool GetInt16(std::string_view key, std::int16_t &value) const noexcept;

  /** An unsigned integer; fails above 65535. */
  bool GetUInt16(std::string_view key, std::uint16_t &value) const noexcept;

  /** An unsigned integer; fails above 255. */
  bool GetUInt8(std::string_view key, std::uint8_t &value) const noexcept;

  /**
   * A signed or unsigned integer (by the enumeration's underlying type)
   * stored into the enumeration's width without a range check; loaders
   * check the range themselves where it matters.
   */
  template<typename E>
  requires std::is_enum_v<E>
  bool GetEnum(std::string_view key, E &value) const noexcept {
    using U = std::underlying_type_t<E>;
    if constexpr (std::is_signed_v<U>) {
      long i;
      if (!GetLong(key, i))
        return false;
      value = static_cast<E>(static_cast<U>(i));
    } else {
      unsigned long u;
      if (!GetUnsignedLong(key, u))
        return false;
      value = static_cast<E>(static_cast<U>(u));
    }
    return true;
  }

  /** Read like strtod() in the C locale: trailing text is ignored; NaN
      and infinity fail. */
  bool GetDouble(std::string_view key, double &value) const noexcept;

  /** Exactly '#' and six hexadecimal digits (either case). */
  bool GetColour(std::string_view key, RGB8Color &value) const noexcept;

  /** Longitude, one blank, latitude in degrees; each within its range. */
  bool GetGeoPoint(std::string_view key, GeoPoint &value) const noexcept;

  /**
   * A setting that has an old form: the new key is read as an 8-bit
   * value and used when @p accept takes it; otherwise the old key is read
   * as an unsigned value n and, when n indexes @p old_values, gives
   * old_values[n].
   */
  bool GetLegacy(std::string_view key, bool (*accept)(std::uint8_t),
                 std::string_view old_key,
                 std::span<const std::uint8_t> old_values,
                 std::uint8_t &value) const noexcept;

  /**
   * The path stored under the key, expanded to an absolute path (the
   * local-path prefix becomes the primary data directory, and a data file
   * that has moved between the data directory and its subdirectories is
   * found again).  Null when the key is absent or empty.
   */
  AllocatedPath GetPath(std::string_view key) const;

  /**
   * The paths of a path list, each expanded as by GetPath(); empty parts
   * are skipped.  With @p patterns (a pattern list as of FileType, such
   * as "*.txt\0*.air\0"), only the paths whose file names match one of
   * them are returned.
   */
  std::vector<AllocatedPath> GetMultiplePaths(std::string_view key,
                                              const char *patterns = nullptr) const;

  /** True when GetPath() gives exactly @p path. */
  bool PathIsEqual(std::string_view key, Path path) const;

  void SetBool(std::string_view key, bool value) {
    SetString(key, value ? "1" : "0");
  }

  void SetInteger(std::string_view key, int value);
  void SetUnsigned(std::string_view key, unsigned value);
  void SetLong(std::string_view key, long value);

  template<typename E>
  requires std::is_enum_v<E>
  void SetEnum(std::string_view key, E value) {
    using U = std::underlying_type_t<E>;
    if constexpr (std::is_signed_v<U>)
      SetLong(key, static_cast<long>(value));
    else
      SetUnsignedLong(key, static_cast<unsigned long>(value));
  }

  /** Seventeen significant digits, so the value reads back exactly. */
  void SetDouble(std::string_view key, double value);

  void SetColour(std::string_view key, RGB8Color value);

  void SetGeoPoint(std::string_view key, const GeoPoint &value);

  /**
   * Stores a path: inside the primary data directory with the local-path
   * prefix, so the profile follows the data directory; a null or empty
   * path as an empty value.
   */
  void SetPath(std::string_view key, Path value);

private:
  bool GetUnsignedLong(std::string_view key, unsigned long &value) const noexcept;
  void SetUnsignedLong(std::string_view key, unsigned long value);
};

/**
 * A stored path value expanded to a path of this system: the local-path
 * prefix (with either separator after it) becomes the primary data
 * directory, and backslashes in the rest become slashes.  No file-system
 * lookup.
 */
AllocatedPath
ExpandProfilePath(std::string_view value);

/** The text SetPath() stores for @p path. */
std::string
ContractProfilePath(Path path);
