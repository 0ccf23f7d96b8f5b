#pragma once

#include "LogbookEntry.hpp"
#include "Foundation/Formatter/GeoPointFormatter.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/OS/Path.hpp"

#include <optional>
#include <string>

struct MoreData;
struct DerivedInfo;
class Waypoints;

/** What the header of an IGC file says; empty when absent. */
struct IgcHeaderSummary {
  std::string pilot, copilot, glider_type, glider_id, competition_id;
  std::string manufacturer, serial, recorder_type;
};

/** The header lines up to the first B record; a read error gives an
    empty summary. */
IgcHeaderSummary
ReadIgcHeader(Path path) noexcept;

/**
 * The name of the place at @p location: the nearest landing field within
 * 3 km, the nearest turn point within 1 km, else the coordinates.
 *
 * @param waypoints may be null
 */
std::string
GetPlaceName(const Waypoints *waypoints, const GeoPoint &location,
             CoordinateFormat format);

/** The elevation of a landing field within 3 km, if it is known. */
std::optional<double>
GetFieldElevation(const Waypoints *waypoints, const GeoPoint &location) noexcept;

/** Where a recording came to rest. */
struct RestPoint {
  BrokenDateTime time;
  GeoPoint location;
};

/**
 * Turns fixes into log book rows: takeoff, release, launch method,
 * highest altitude and landing; one finished flight at a time goes to
 * the handler.
 */
class LogbookRecorder {
public:
  class Handler {
  public:
    virtual void FillCrew(LogbookEntry &entry) = 0;
    virtual std::string GetPlaceName(const GeoPoint &location) = 0;
    virtual std::optional<double> GetFieldElevation(const GeoPoint &location) = 0;
    virtual std::string GetLogFile() = 0;
    virtual void FillRecorder(LogbookEntry &entry) = 0;
    virtual void OnFlight(const LogbookEntry &entry) = 0;

  protected:
    ~Handler() noexcept = default;
  };

private:
  Handler &handler;

  LogbookEntry entry;

  bool open = false, landed = false;
  double landing_noted_at = 0;
  double takeoff_time = 0;
  bool self_launch = false;
  double loud_since = -1;
  double takeoff_altitude = 0;
  bool launch_checked = false, winch_climb = false;
  bool seen_on_ground = false;
  /** fix time of the first located fix since the last flight that was
      not flying; -1 = none.  The live recorder sees only some of the
      fixes (the UI takes the newest when they come fast), maybe none
      that said "on ground". */
  double still_since = -1;
  bool began_in_flight = false;

public:
  explicit LogbookRecorder(Handler &_handler) noexcept
    :handler(_handler) {}

  bool IsOpen() const noexcept {
    return open;
  }

  void OnFix(const MoreData &basic, const DerivedInfo &calculated);

  /** The end of a recording: an open flight is finished. */
  void Finish(const MoreData &basic, const DerivedInfo &calculated,
              const std::optional<RestPoint> &rest);

  /** The UTC date-time of fix time @p t. */
  static BrokenDateTime ToDateTime(const MoreData &basic, double t) noexcept;

private:
  void StartFlight(const MoreData &basic, const DerivedInfo &calculated);
  void UpdateFlight(const MoreData &basic, const DerivedInfo &calculated);
  void NoteLanding(const MoreData &basic, const DerivedInfo &calculated);
  void ClassifyLaunch(const DerivedInfo &calculated) noexcept;
  void Emit(const DerivedInfo &calculated);
  bool TakeoffSeenFromGround(const MoreData &basic,
                             const DerivedInfo &calculated);
};
