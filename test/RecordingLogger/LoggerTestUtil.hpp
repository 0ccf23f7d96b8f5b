#pragma once

#include "FlightData/NMEAInfo.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace LoggerTest {

/** A real receiver's fix of 3 July 2024 at @p seconds of the day. */
inline NMEAInfo
MakeFix(double seconds, GeoPoint location, bool real = true)
{
  NMEAInfo b;
  b.Reset();
  b.UpdateClock();
  b.alive.Update(b.clock);
  b.SetDate(BrokenDate(2024, 7, 3));
  b.SetTimeOfDay(seconds);
  b.location = location;
  b.location_available.Update(b.clock);
  b.gps_altitude = 500;
  b.gps_altitude_available.Update(b.clock);
  b.baro_altitude = 480;
  b.baro_altitude_available.Update(b.clock);
  b.gps.real = real;
  b.gps.fix_quality = 1;
  b.gps.fix_quality_available.Update(b.clock);
  b.gps.satellites_used = 8;
  b.gps.satellites_used_available.Update(b.clock);
  b.gps.hdop = 1.0;
  for (unsigned i = 0; i < GPSState::MAX_SATELLITES; ++i)
    b.gps.satellite_ids[i] = i < 8 ? int(i + 1) : 0;
  b.gps.satellite_ids_available.Update(b.clock);
  return b;
}

inline const GeoPoint HOME = GeoPoint::FromDegrees(7.25, 46.5);

/** A fresh empty directory below this test program's own temporary
    folder: several runs of the program (whole, shuffled) go at once, and
    a shared folder let one run's recording be read by another. */
inline std::filesystem::path
FreshDirectory(const std::string &name)
{
  static const TestUtil::TempDir program{"logger"};
  const auto dir = program / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::vector<std::string>
ReadLines(const std::filesystem::path &path)
{
  std::vector<std::string> lines;
  std::FILE *f = std::fopen(path.c_str(), "rb");
  if (f == nullptr)
    return lines;
  std::string line;
  int ch;
  while ((ch = std::fgetc(f)) != EOF) {
    if (ch == '\n') {
      lines.push_back(line);
      line.clear();
    } else
      line.push_back(char(ch));
  }
  std::fclose(f);
  return lines;
}

inline std::vector<std::string>
Records(const std::vector<std::string> &lines, char letter)
{
  std::vector<std::string> result;
  for (const auto &l : lines)
    if (!l.empty() && l[0] == letter)
      result.push_back(l);
  return result;
}

} // namespace LoggerTest
