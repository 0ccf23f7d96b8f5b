#pragma once

#include "Foundation/Geo/Angle.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/Util/StaticString.hpp"
#include "FlightData/FLARM/FlarmId.hpp"

#include <chrono>
#include <functional>
#include <string_view>

struct MoreData;
struct DerivedInfo;
struct ComputerSettings;
class Waypoints;

/**
 * Team codes: a position relative to the team's reference waypoint as two
 * base-36 characters of bearing (1296 units per turn) followed by the
 * distance in hundreds of metres.
 */
namespace TeamCode {

using Text = StaticString<12>;

Text
Encode(Angle bearing, double distance) noexcept;

/** The location a code names; its bearing characters and at most three
    distance characters are read. */
[[gnu::pure]] GeoPoint
Decode(std::string_view code, const GeoPoint &reference) noexcept;

/** "0".."9" and "A".."Z" are digits 0..35, anything else counts 0. */
[[gnu::pure]] unsigned
DecodeBase36(std::string_view text, std::size_t length) noexcept;

} // namespace TeamCode

/**
 * Makes a FLARM contact the teammate in @p settings (the UI's): its id,
 * no typed code, and its call sign (looked up in the FLARM databases when
 * @p callsign is null; 3 characters kept); the databases note the id.
 */
void
SetTeamFlarm(ComputerSettings &settings, FlarmId id,
             const char *callsign = nullptr) noexcept;

/**
 * The team step of the glide computer: the own code and the teammate's
 * position, from the reference waypoint of the settings.
 */
class TeamCodeComputer {
public:
  using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

private:
  const Waypoints *waypoints;

  /** the reference waypoint last looked up */
  int reference_id = -1;
  bool reference_found = false;
  GeoPoint reference_location = GeoPoint::Invalid();

  std::chrono::steady_clock::time_point last_own_code{};
  bool own_code_computed = false;

public:
  explicit TeamCodeComputer(const Waypoints *_waypoints) noexcept
    :waypoints(_waypoints) {}

  /** The own code (at most every 10 s of @p now), then the teammate. */
  void Update(const MoreData &basic, DerivedInfo &calculated,
              const ComputerSettings &settings,
              std::chrono::steady_clock::time_point now) noexcept;

private:
  /** The cached reference location; null without one. */
  const GeoPoint *LookupReference(int id) noexcept;

  void ComputeOwnTeamCode(const MoreData &basic, DerivedInfo &calculated,
                          const GeoPoint &reference,
                          std::chrono::steady_clock::time_point now) noexcept;

  static void ComputeTeammate(const MoreData &basic, DerivedInfo &calculated,
                              const ComputerSettings &settings,
                              const GeoPoint &reference) noexcept;
};
