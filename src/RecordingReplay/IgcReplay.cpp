#include "IgcReplay.hpp"
#include "FlightData/NMEAInfo.hpp"

void
IgcFixToRecord(const IGCFix &fix, NMEAInfo &data) noexcept
{
  const double time = fix.TimeOfDay();
  data.clock = time;
  data.alive.Update(time);
  data.SetTimeOfDay(time);

  data.location = fix.location;
  data.location_available.Update(time);

  /* a GNSS altitude of 0 in the file means none, whatever the geoid */
  if (fix.ellipsoid_valid ? fix.ellipsoid_altitude != 0 : fix.gps_altitude != 0) {
    data.gps_altitude = fix.gps_altitude;
    data.gps_altitude_available.Update(time);
  } else
    data.gps_altitude_available.Clear();

  if (fix.ellipsoid_valid && fix.ellipsoid_altitude != 0) {
    data.ellipsoid_altitude = fix.ellipsoid_altitude;
    data.ellipsoid_altitude_available.Update(time);
  } else
    data.ellipsoid_altitude_available.Clear();

  if (fix.pressure_altitude != 0) {
    data.baro_altitude = data.pressure_altitude = fix.pressure_altitude;
    data.baro_altitude_available.Update(time);
    data.pressure_altitude_available.Update(time);
  } else {
    data.baro_altitude_available.Clear();
    data.pressure_altitude_available.Clear();
  }

  if (fix.enl >= 0) {
    data.engine_noise_level = unsigned(fix.enl);
    data.engine_noise_level_available.Update(time);
  }

  if (fix.rpm >= 0) {
    data.engine_revolutions = float(fix.rpm) / 60;
    data.engine_revolutions_available.Update(time);
  }

  if (fix.trt >= 0) {
    data.track = Angle::Degrees(fix.trt).AsBearing();
    data.track_available.Update(time);
  }

  if (fix.gsp >= 0) {
    data.ground_speed = fix.gsp / 3.6;
    data.ground_speed_available.Update(time);
  }

  if (fix.tas >= 0 && fix.ias >= 0) {
    data.true_airspeed = fix.tas / 3.6;
    data.indicated_airspeed = fix.ias / 3.6;
    data.airspeed_real = true;
    data.airspeed_available.Update(time);
  } else if (fix.tas >= 0) {
    if (data.baro_altitude_available)
      data.ProvideTrueAirspeedAtAltitude(fix.tas / 3.6, data.baro_altitude);
    else
      data.ProvideTrueAirspeed(fix.tas / 3.6);
  } else if (fix.ias >= 0)
    data.ProvideIndicatedAirspeed(fix.ias / 3.6);

  if (fix.siu >= 0) {
    data.gps.satellites_used = fix.siu;
    data.gps.satellites_used_available.Update(time);
  }

  data.gps.real = false;
  data.gps.replay = true;
}

IgcReplay::IgcReplay(Path path)
  :reader(path)
{
}

bool
IgcReplay::Update(NMEAInfo &data)
{
  const char *line;
  while ((!keep_reading || keep_reading()) &&
         (line = reader.ReadLine()) != nullptr) {
    const std::string_view l{line};

    if (l.starts_with('B')) {
      IGCFix fix;
      if (IGCParseFix(l, extensions, fix) && fix.gps_valid) {
        IgcFixToRecord(fix, data);
        return true;
      }
      continue;
    }

    BrokenDate date;
    if (IGCParseDateRecord(l, date))
      data.SetDate(date);
    else if (l.starts_with('I'))
      IGCParseExtensions(l, extensions);
  }

  return false;
}
