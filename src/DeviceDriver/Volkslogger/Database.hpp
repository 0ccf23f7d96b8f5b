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
#include <utility>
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

/** A declaration point's zone as the recorder holds it. */
struct DeclarationZone {
  bool line = false;
  /** degrees */
  unsigned sector_angle = 0;
  double line_width_km = 0;
  unsigned cylinder_radius_m = 0, sector_radius_m = 0;
};

/** The zone of a 16-byte declaration point. */
DeclarationZone
DecodeDeclarationZone(std::span<const std::uint8_t, 16> point) noexcept;

struct Database {
  /** records end below this offset of the block */
  static constexpr std::size_t RECORD_LIMIT = 0x2fff;

  struct Table {
    unsigned count = 0, record_length = 0, key_length = 0;
    unsigned first = 0xffff, last = 0xffff;
  };

  std::array<std::uint8_t, DATABASE_SIZE> image;
  std::array<Table, 8> tables;
  std::size_t fdf_cursor = 0;
  /** the next free offset of the block, behind the table directory */
  std::size_t db_cursor = 48;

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

  /**
   * Appends a record to table @p t (0 waypoints, 1 pilots, 3 routes);
   * false when the table is closed, the record does not have the table's
   * length or it does not fit.
   */
  bool AddRecord(unsigned t, std::span<const std::uint8_t> record) noexcept;

  bool AddWaypoint(std::string_view name, const GeoPoint &location) noexcept;
  bool AddPilot(std::string_view name) noexcept;

  /** A route of up to ten points; unused points are blank waypoints. */
  bool AddRoute(std::string_view name,
                std::span<const std::pair<std::string_view, GeoPoint>> points) noexcept;

  /** Ends table @p t and writes its directory entry; an empty table
      stays unused. */
  void CloseTable(unsigned t) noexcept;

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
