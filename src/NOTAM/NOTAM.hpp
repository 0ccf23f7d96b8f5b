#pragma once

#include "Geodata/Airspace/AirspaceAltitude.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/Time/Clock.hpp"

#include <cstdint>
#include <string>
#include <vector>

/**
 * One NOTAM as the program uses it.  A feature with several geometries
 * gives several records that differ only in #geometry, so #id is not
 * unique within a list.
 */
struct NOTAM {
  struct NOTAMGeometry {
    enum class Type : std::uint32_t {
      /** the position is known, the radius is not */
      POINT = 0,
      CIRCLE = 1,
      POLYGON = 2,
    };

    Type type = Type::POINT;

    /** the point, the circle's centre or the polygon's centroid */
    GeoPoint center = GeoPoint::Invalid();

    /** a circle's radius; for a polygon the largest distance from
        #center to a ring point; 0 for a point */
    double radius_m = 0;

    /** the polygon ring as received, a closing point included */
    std::vector<GeoPoint> points;
  };

  /** the boundary of a NOTAM that gives none */
  static constexpr AirspaceAltitude UNSET_ALTITUDE{-1, 0, 0, AltitudeDatum::MSL};

  std::string id;
  std::string last_updated;
  std::string number;
  std::string series;
  std::string type;
  std::string text;

  /** zero when absent */
  TimePoint effective_start{};
  /** zero when absent or permanent */
  TimePoint effective_end{};
  /** "effectiveEnd" was "PERM" */
  bool is_permanent = false;

  NOTAMGeometry geometry;

  AirspaceAltitude lower = UNSET_ALTITUDE;
  AirspaceAltitude upper = UNSET_ALTITUDE;

  std::string classification;
  /** the Q-code */
  std::string selection_code;
  std::string minimum_fl;
  std::string maximum_fl;
  std::string icao_location;
  std::string location;
  std::string traffic;
};

/** The outcome of one NOTAM load as the listeners see it. */
struct NOTAMLoadNotification {
  bool success = false;
  /** the pilot asked for this load: show the count */
  bool report_success = false;
  /** NOTAM records held now */
  std::uint32_t count = 0;
  /** the first failure since the last success: show it */
  bool report_failure = false;
};

/** Told about NOTAM changes, on the UI thread only. */
class NOTAMListener {
public:
  virtual ~NOTAMListener() noexcept = default;

  /** The NOTAM list, or the airspaces built from it, changed. */
  virtual void OnNOTAMsChanged() = 0;

  /** One load finished. */
  virtual void OnNOTAMsLoaded(const NOTAMLoadNotification &notification) = 0;
};
