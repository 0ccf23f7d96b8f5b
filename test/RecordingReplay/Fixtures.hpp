#pragma once

#include "RecordingReplay/Replay.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "support/TempDir.hpp"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace ReplayTest {

using namespace TestUtil;

/** "DDMMmmmNDDDMMmmmE" of a location in degrees. */
inline std::string
IgcLocation(double latitude, double longitude)
{
  const auto part = [](double deg, unsigned width, char pos, char neg) {
    const long thousandths = std::lround(std::fabs(deg) * 60000);
    return fmt::format("{:0{}}{:05}{}", thousandths / 60000, width,
                       thousandths % 60000, deg < 0 ? neg : pos);
  };
  return part(latitude, 2, 'N', 'S') + part(longitude, 3, 'E', 'W');
}

inline std::string
BRecord(unsigned time, double latitude, double longitude, int pressure_altitude,
        int gnss_altitude, char validity = 'A', std::string_view extra = {})
{
  return fmt::format("B{:02}{:02}{:02}{}{}{:05}{:05}{}\n", time / 3600 % 24,
                     time / 60 % 60, time % 60, IgcLocation(latitude, longitude),
                     validity, pressure_altitude, gnss_altitude, extra);
}

/**
 * An IGC file: fixes every @p step seconds from @p start, the first
 * @p standing intervals standing, then flying north at @p speed m/s.
 */
inline std::string
IgcFlight(unsigned start, unsigned count, unsigned step, double speed,
          unsigned standing = 0)
{
  std::string s = "AXXXABC\nHFDTE040516\n";
  double latitude = 47;
  for (unsigned i = 0; i < count; ++i) {
    if (i > standing)
      latitude += speed * step / 111195.;
    s += BRecord(start + i * step, latitude, 8, 500 + int(i), 550 + int(i));
  }
  return s;
}

/** "$<body>*hh". */
inline std::string
Nmea(std::string_view body)
{
  unsigned char sum = 0;
  for (const char c : body)
    sum ^= static_cast<unsigned char>(c);
  return fmt::format("${}*{:02X}\n", body, sum);
}

/** A replay on a test clock that the test steps. */
struct Rig {
  DeviceBlackboard blackboard;
  std::chrono::steady_clock::time_point t{std::chrono::hours(1)};
  Replay replay{blackboard, nullptr, [this]{ return t; }};

  NMEAInfo Published() {
    auto r = blackboard.LockReplayData();
    return *r;
  }

  /**
   * Ticks as the UI timer would, the clock moving by each delay, for
   * @p seconds of clock time or until the replay ends; the number of
   * ticks that published a new record.
   */
  unsigned Run(double seconds) {
    const auto end = t + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(seconds));
    unsigned published = 0;
    double last_clock = Published().clock;
    bool last_alive = bool(Published().alive);
    while (t < end) {
      const auto delay = replay.Tick();
      const NMEAInfo p = Published();
      if (p.alive && (!last_alive || p.clock != last_clock))
        ++published;
      last_clock = p.clock;
      last_alive = bool(p.alive);
      if (!delay)
        break;
      t += *delay;
    }
    return published;
  }

  /** Ticks until no fast-forward runs (or the replay ends). */
  void FinishFastForward() {
    for (unsigned i = 0; i < 100000 && replay.IsFastForwarding(); ++i) {
      if (!replay.Tick())
        break;
      t += std::chrono::milliseconds(20);
    }
  }
};

} // namespace ReplayTest
