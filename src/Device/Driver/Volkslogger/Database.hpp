#pragma once

// The Volkslogger's 16 KiB database image and the declaration written
// into it, plus the flight directory.

#include "Foundation/Time/BrokenDateTime.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

struct Declaration;
struct Waypoint;
struct GeoPoint;

namespace Volkslogger {

inline constexpr std::size_t DATABASE_SIZE = 16384, BLOCK_SIZE = 0x3000,
  FDF_SIZE = 0x1000;

/** The 13-byte waypoint record. */
std::array<std::uint8_t, 13>
EncodeWaypoint(std::string_view name, const GeoPoint &location);

/** The zone size byte of a declaration point. */
std::uint8_t
ZoneSize(bool line, double line_width_km, unsigned sector_radius_m,
         unsigned cylinder_radius_m) noexcept;

struct Database {
  struct Table {
    unsigned count = 0, record_length = 0, key_length = 0;
    unsigned first = 0xffff, last = 0xffff;
  };

  std::array<std::uint8_t, DATABASE_SIZE> image;
  std::array<Table, 8> tables;
  std::size_t fdf_cursor = 0;

  /** All 0xFF, with the preset tables. */
  Database() noexcept;

  /** The recorder's image; its table directory replaces the presets of
      the tables it uses. */
  void Load(std::span<const std::uint8_t> data) noexcept;

  /** Empties the declaration area. */
  void ClearDeclaration() noexcept;

  /** Appends one field; false when it does not fit. */
  bool AddField(std::uint8_t id, std::span<const std::uint8_t> data) noexcept;

  /** The declaration's fields in their order. */
  void WriteDeclaration(const Declaration &declaration, const Waypoint *home);

  std::span<std::uint8_t> Fdf() noexcept {
    return std::span{image}.subspan(BLOCK_SIZE);
  }
};

struct DirectoryEntry {
  BrokenDateTime first_fix, last_fix;
  bool first_fix_plausible = false;
  bool takeoff = false;
  unsigned serial = 0;
  std::uint32_t stored = 0;
};

/** Nothing on a format error. */
std::optional<std::vector<DirectoryEntry>>
DecodeDirectory(std::span<const std::uint8_t> data);

} // namespace Volkslogger
