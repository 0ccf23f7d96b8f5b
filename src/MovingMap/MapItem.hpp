#pragma once

#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "FlightData/ThermalLocatorInfo.hpp"
#include "Geodata/Airspace/AbstractAirspace.hpp"
#include "GeodataTypes/Waypoint.hpp"
#include "Task/ObservationZones/ObservationZonePoint.hpp"
#include "Task/Points/TaskPoint.hpp"
#include "Foundation/Units/Unit.hpp"

#include <cstdint>
#include <memory>
#include <string_view>

/** One thing at a touched point of the map; owned by a MapItemList. */
struct MapItem {
  /** also the order of the kinds in the sorted list */
  enum Type : std::uint32_t {
    LOCATION = 0,
    ARRIVAL_ALTITUDE = 1,
    SELF = 2,
    TASK_OZ = 3,
    WEATHER = 4,
    AIRSPACE = 5,
    THERMAL = 6,
    WAYPOINT = 7,
    TRAFFIC = 8,
    OVERLAY = 9,
    RASP = 10,
  };

  Type type;

  explicit MapItem(Type _type) noexcept :type(_type) {}
  virtual ~MapItem() noexcept = default;

  MapItem(const MapItem &) = delete;
  MapItem &operator=(const MapItem &) = delete;
};

/** an elevation nobody knows */
inline constexpr double UNKNOWN_ELEVATION = -100000;

struct LocationMapItem : MapItem {
  GeoPoint location;
  /** from the aircraft; distance -1 when its position is unknown */
  GeoVector vector;
  /** metres; UNKNOWN_ELEVATION when unknown */
  double elevation;

  LocationMapItem(const GeoPoint &_location, const GeoVector &_vector,
                  double _elevation) noexcept
    :MapItem(LOCATION), location(_location), vector(_vector),
     elevation(_elevation) {}
};

struct ArrivalAltitudeMapItem : MapItem {
  double elevation;

  struct Reach {
    /** metres */
    int direct;
    /** metres, around terrain */
    int terrain;
    /** 0 no terrain reach, 1 reachable around terrain, 2 unreachable */
    std::uint8_t validity;
  } reach;

  double safety_height;

  ArrivalAltitudeMapItem(double _elevation, Reach _reach,
                         double _safety_height) noexcept
    :MapItem(ARRIVAL_ALTITUDE), elevation(_elevation), reach(_reach),
     safety_height(_safety_height) {}
};

struct SelfMapItem : MapItem {
  GeoPoint location;
  /** the heading of the own-aircraft symbol */
  Angle bearing;

  SelfMapItem(const GeoPoint &_location, Angle _bearing) noexcept
    :MapItem(SELF), location(_location), bearing(_bearing) {}
};

struct TaskOZMapItem : MapItem {
  int index;
  std::unique_ptr<ObservationZonePoint> oz;
  TaskPointType point_type;
  WaypointPtr waypoint;

  TaskOZMapItem(int _index, const ObservationZonePoint &_oz,
                TaskPointType _point_type, WaypointPtr &&_waypoint)
    :MapItem(TASK_OZ), index(_index), oz(_oz.Clone(_oz.GetReference())),
     point_type(_point_type), waypoint(std::move(_waypoint)) {}
};

struct AirspaceMapItem : MapItem {
  ConstAirspacePtr airspace;

  explicit AirspaceMapItem(ConstAirspacePtr _airspace) noexcept
    :MapItem(AIRSPACE), airspace(std::move(_airspace)) {}
};

struct ThermalMapItem : MapItem {
  ThermalSource thermal;

  explicit ThermalMapItem(const ThermalSource &_thermal) noexcept
    :MapItem(THERMAL), thermal(_thermal) {}
};

struct WaypointMapItem : MapItem {
  WaypointPtr waypoint;
  /** as for the waypoint icons; 0 when not computed */
  std::uint8_t reachability;

  WaypointMapItem(WaypointPtr _waypoint, std::uint8_t _reachability) noexcept
    :MapItem(WAYPOINT), waypoint(std::move(_waypoint)),
     reachability(_reachability) {}
};

struct TrafficMapItem : MapItem {
  std::uint32_t id;
  /** the FLARM colour marking of the id */
  std::uint8_t color;

  TrafficMapItem(std::uint32_t _id, std::uint8_t _color) noexcept
    :MapItem(TRAFFIC), id(_id), color(_color) {}
};

struct OverlayMapItem : MapItem {
  char label[64];
  /** empty when the overlay has no text at the point */
  char info[256];

  /**
   * @p label the overlay's label, the translated "Map overlay" when it
   * is not valid UTF-8; @p info its text at the point, dropped when not
   * valid UTF-8.  Both are cut at a character boundary.
   */
  OverlayMapItem(std::string_view label, std::string_view info) noexcept;
};

struct RaspMapItem : MapItem {
  /** the name of the current RASP field */
  char label[64];

  struct Value {
    double value;
    UnitGroup group;
    bool valid;
  } value;

  /** @p label is cut to 63 bytes at a character boundary */
  RaspMapItem(std::string_view label, Value value) noexcept;
};
