#include "Drivers.hpp"
#include "Internal.hpp"
#include "Device/Interface/AbstractDevice.hpp"

using namespace DriverUtil;

namespace {

bool
ReadIntInRange(NmeaFieldReader &r, int &value, int min, int max) noexcept
{
  int v;
  if (!r.ReadInt(v) || v < min || v > max)
    return false;
  value = v;
  return true;
}

class XCTracerDevice final : public AbstractDevice {
  /* the last accepted fix: a fix is stored only when it is newer */
  double last_time = -1;
  unsigned last_year = 0, last_month = 0, last_day = 0;

public:
  bool ParseNMEA(const char *line, NMEAInfo &info) override {
    if (!VerifyNmeaChecksum(line))
      return false;

    NmeaFieldReader r{line};
    const auto type = r.ReadView();
    if (type == "$LXWP0")
      return ParseLXWP0(r, info);
    if (type == "$XCTRC")
      return ParseXCTRC(r, info);
    return false;
  }

private:
  static bool ParseLXWP0(NmeaFieldReader &r, NMEAInfo &info) noexcept {
    r.Skip(2);

    double value;
    if (r.ReadDouble(value))
      info.ProvidePressureAltitude(value);
    if (r.ReadDouble(value))
      SetTotalEnergyVario(info, value);
    r.Skip(5);

    Angle heading;
    if (r.ReadBearing(heading))
      SetTrack(info, heading);
    return true;
  }

  bool IsNewer(double time, unsigned year, unsigned month,
               unsigned day) const noexcept {
    if (year != last_year)
      return year > last_year;
    if (month != last_month)
      return month > last_month;
    if (day != last_day)
      return day > last_day;
    return time > last_time;
  }

  bool ParseXCTRC(NmeaFieldReader &r, NMEAInfo &info) noexcept {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0,
      hundredths = 0;
    double latitude = 0, longitude = 0;
    /* all nine are read, so that the rest stays in place */
    const bool have_year = ReadIntInRange(r, year, 1800, 2500);
    const bool have_month = ReadIntInRange(r, month, 1, 12);
    const bool have_day = ReadIntInRange(r, day, 1, 31);
    const bool have_hour = ReadIntInRange(r, hour, 0, 23);
    const bool have_minute = ReadIntInRange(r, minute, 0, 59);
    const bool have_second = ReadIntInRange(r, second, 0, 59);
    const bool have_hundredths = ReadIntInRange(r, hundredths, 0, 99);
    const bool have_latitude = ReadInRange(r, latitude, -90, 90);
    const bool have_longitude = ReadInRange(r, longitude, -180, 180);

    if (have_year && have_month && have_day && have_hour && have_minute &&
        have_second && have_hundredths && have_latitude && have_longitude) {
      const double time = hour * 3600 + minute * 60 + second +
        hundredths / 100.;
      if (IsNewer(time, year, month, day)) {
        last_time = time;
        last_year = year;
        last_month = month;
        last_day = day;

        info.SetTimeOfDay(time);
        info.SetDate(BrokenDate(year, month, day));
        info.location = GeoPoint(Angle::Degrees(longitude),
                                 Angle::Degrees(latitude));
        info.location_available.Update(info.clock);
        info.gps.real = true;
      }
    }

    double value;
    if (r.ReadDouble(value))
      SetGpsAltitude(info, value);

    double ground_speed = 0;
    const bool have_speed = r.ReadDouble(ground_speed);
    if (have_speed)
      SetGroundSpeed(info, ground_speed);

    if (r.ReadDouble(value) && have_speed && ground_speed > 2)
      SetTrack(info, Angle::Degrees(value));

    if (r.ReadDouble(value))
      SetTotalEnergyVario(info, value);
    r.Skip(3);

    if (r.ReadDouble(value))
      SetStaticPressure(info, AtmosphericPressure::HectoPascal(value));
    if (ReadInRange(r, value, 0, 100))
      SetBatteryLevel(info, value);
    return true;
  }
};

} // namespace

std::unique_ptr<Device>
CreateXCTracerDevice(const DeviceConfig &, Port &)
{
  return std::make_unique<XCTracerDevice>();
}
