#include "IgcFlightSummary.hpp"
#include "IgcReplay.hpp"
#include "Device/Port/OperationCancelled.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/FlyingState.hpp"
#include "FlightData/MoreData.hpp"
#include "Foundation/IO/FileLineReader.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"
#include "GlideComputer/FlightPhaseDetector.hpp"
#include "Recording/IGC/IGCFix.hpp"

#include <algorithm>

namespace {

constexpr double DAY = 86400;

void
SetTimeOfDay(double t, unsigned &hour, unsigned &minute, unsigned &second) noexcept
{
  const unsigned s = unsigned(t) % 86400;
  hour = s / 3600;
  minute = s / 60 % 60;
  second = s % 60;
}

} // namespace

IgcFlightSummary
ReadIgcFlightSummary(Path path, const OperationEnvironment *env)
{
  FileLineReaderA reader(path);

  IGCExtensions extensions;
  FlightPhaseDetector detector;
  FlyingState flight;
  flight.Reset();
  DerivedInfo calculated;
  calculated.Reset();

  MoreData basic;
  basic.Reset();

  double day_offset = 0, previous = -1, first = -1, last = -1;
  double takeoff = -1, landing = -1;
  GeoPoint previous_location = GeoPoint::Invalid();
  unsigned lines = 0;

  const char *line;
  while ((line = reader.ReadLine()) != nullptr) {
    if (++lines % 256 == 0 && env != nullptr && env->IsCancelled())
      throw OperationCancelled();

    const std::string_view l{line};
    if (l.starts_with('I')) {
      IGCParseExtensions(l, extensions);
      continue;
    }

    IGCFix fix;
    if (!l.starts_with('B') || !IGCParseFix(l, extensions, fix) || !fix.gps_valid)
      continue;

    double time = fix.TimeOfDay() + day_offset;
    if (previous >= 0 && time < previous - 43200 &&
        time + DAY > previous && time + DAY <= previous + 3600) {
      day_offset += DAY;
      time += DAY;
    }

    if (previous >= 0 && !(time > previous && time <= previous + 43199))
      continue;

    if (first < 0)
      first = time;
    last = time;

    const bool had_speed = fix.gsp >= 0;
    IgcFixToRecord(fix, basic);
    basic.SetTimeOfDay(time);
    basic.clock = time;
    if (!had_speed) {
      if (previous >= 0 && previous_location.IsValid()) {
        basic.ground_speed = previous_location.Distance(fix.location) / (time - previous);
        basic.ground_speed_available.Update(time);
      } else
        basic.ground_speed_available.Clear();
    }
    if (const auto h = basic.GetAnyAltitude())
      basic.nav_altitude = *h;

    const bool was_flying = flight.flying;
    detector.Compute(10, basic, calculated, flight);
    if (!was_flying && flight.flying) {
      if (takeoff < 0)
        takeoff = flight.takeoff_time >= 0 ? flight.takeoff_time : time;
      landing = -1;
    } else if (was_flying && !flight.flying)
      landing = flight.landing_time >= 0 ? flight.landing_time : time;

    previous = time;
    previous_location = fix.location;
  }

  IgcFlightSummary summary;
  if (first < 0)
    return summary;

  const bool was_flying = flight.flying;
  detector.Finish(flight, last);
  if (was_flying && !flight.flying)
    landing = flight.landing_time >= 0 ? flight.landing_time : last;

  const double start = takeoff >= 0 ? takeoff : first;
  const double end = landing >= 0 ? landing : last;

  summary.valid = true;
  summary.has_takeoff = takeoff >= 0;
  summary.has_landing = landing >= 0;
  SetTimeOfDay(start, summary.start_hour, summary.start_minute, summary.start_second);
  SetTimeOfDay(end, summary.end_hour, summary.end_minute, summary.end_second);
  summary.duration = unsigned(std::max(0., end - start));
  return summary;
}
