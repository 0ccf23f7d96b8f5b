#pragma once

#include "Foundation/Geo/FlatGeoPoint.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/Util/RadioFrequency.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/** The runway of a landable waypoint; every field may be unknown. */
struct Runway {
  static constexpr uint16_t UNKNOWN_DIRECTION = 0xffff;

  /** degrees 0..359; UNKNOWN_DIRECTION when not known */
  uint16_t direction = UNKNOWN_DIRECTION;

  /** metres; 0 = unknown */
  uint16_t length = 0;

  /** metres; 0 = unknown */
  uint16_t width = 0;

  constexpr bool IsDirectionDefined() const noexcept {
    return direction != UNKNOWN_DIRECTION;
  }

  constexpr bool IsLengthDefined() const noexcept {
    return length != 0;
  }

  constexpr bool IsWidthDefined() const noexcept {
    return width != 0;
  }

  constexpr bool operator==(const Runway &) const noexcept = default;
};

/** Where a waypoint's elevation comes from. */
enum class ElevationSource : uint8_t {
  None = 0,
  /** stated by the waypoint file */
  File = 1,
  /** taken from the terrain or from a measured height */
  Terrain = 2,
};

/**
 * One named point: turn point, airfield, outlanding field, pass, beacon
 * and so on.  Stored waypoints are shared as WaypointPtr and never changed;
 * an edit replaces the stored object by an edited copy.
 */
struct Waypoint {
  enum class Type : uint8_t {
    Turnpoint = 0,
    Airport = 1,
    Landable = 2,
    MountainTop = 3,
    MountainPass = 4,
    Bridge = 5,
    Tunnel = 6,
    Tower = 7,
    PowerPlant = 8,
    TransmitterMast = 9,
    ThermalHotspot = 10,
    Marker = 11,
    Vor = 12,
    Ndb = 13,
    Dam = 14,
    Castle = 15,
    Intersection = 16,
    ControlPoint = 17,
    PgTakeOff = 18,
    PgLandingZone = 19,
  };

  static constexpr unsigned NUM_TYPES = 20;

  enum class Origin : uint8_t {
    /** temporary points of the program; never written to a file */
    None = 0,
    /** the user's own file and new waypoints of the editor */
    User = 1,
    /** a file of the primary list */
    Primary = 2,
    /** a file of the watched list */
    Watched = 3,
    /** the map file */
    Map = 4,
  };

  struct Flags {
    bool turn_point:1 = false;
    bool home:1 = false;
    bool start_point:1 = false;
    bool finish_point:1 = false;
    bool watched:1 = false;

    /** the five flags as bits: turn point 1, home 2, start 4, finish 8,
        watched 16 */
    constexpr uint8_t ToBits() const noexcept {
      return uint8_t(turn_point) | uint8_t(home) << 1 |
        uint8_t(start_point) << 2 | uint8_t(finish_point) << 3 |
        uint8_t(watched) << 4;
    }

    static constexpr Flags FromBits(uint8_t bits) noexcept {
      Flags f;
      f.turn_point = bits & 1;
      f.home = bits & 2;
      f.start_point = bits & 4;
      f.finish_point = bits & 8;
      f.watched = bits & 16;
      return f;
    }

    constexpr bool operator==(const Flags &o) const noexcept {
      return ToBits() == o.ToBits();
    }
  };

  GeoPoint location;

  /** the location in the database's flat projection; written by the
      database only */
  FlatGeoPoint flat_location{0, 0};

  /** metres; valid only when elevation_source is not None */
  double elevation = 0;

  std::string shortname;
  std::string name;
  std::string comment;
  std::string details;

  /** attached picture files, in the order of their source */
  std::vector<std::string> files;

  /** given by the database on insertion (1, 2, 3 ...); 0 before */
  uint32_t id = 0;

  Runway runway;

  RadioFrequency radio_frequency = RadioFrequency::Null();

  Flags flags;

  Type type = Type::Turnpoint;

  Origin origin = Origin::None;

  /** index of the file within its profile list */
  uint8_t file_num = 0;

  ElevationSource elevation_source = ElevationSource::None;

  /** A turn point at @p _location with every other field at its default. */
  explicit Waypoint(const GeoPoint &_location) noexcept
    :location(_location) {}

  bool IsLandable() const noexcept {
    return type == Type::Airport || type == Type::Landable;
  }

  bool IsAirport() const noexcept {
    return type == Type::Airport;
  }

  bool IsTurnpoint() const noexcept {
    return flags.turn_point;
  }

  bool HasElevation() const noexcept {
    return elevation_source != ElevationSource::None;
  }

  /** the elevation, or 0 when none is known */
  double GetElevationOr0() const noexcept {
    return HasElevation() ? elevation : 0.;
  }

  /** Sets an elevation stated by a file. */
  void SetElevation(double value, ElevationSource source = ElevationSource::File) noexcept {
    elevation = value;
    elevation_source = source;
  }
};

using WaypointPtr = std::shared_ptr<const Waypoint>;

/**
 * The English display text of a type ("Mountain Top"); "Unknown" for a
 * value above the last type.  Translate before showing it.
 */
[[gnu::const]]
const char *
GetWaypointTypeText(Waypoint::Type type) noexcept;
