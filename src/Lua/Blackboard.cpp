#include "LuaState.hpp"
#include "Geo.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace Lua {

namespace {

void
PushDateTime(lua_State *L, const BrokenDateTime &dt)
{
  lua_newtable(L);
  if (dt.year >= 1800 && dt.year <= 2500 && dt.month >= 1 && dt.month <= 12 &&
      dt.day >= 1 && dt.day <= 31) {
    SetField(L, -1, "year", dt.year);
    SetField(L, -1, "month", dt.month);
    SetField(L, -1, "day", dt.day);
    if (dt.day_of_week >= 0)
      SetField(L, -1, "wday", dt.day_of_week + 1);
  }
  SetField(L, -1, "hour", dt.hour);
  SetField(L, -1, "min", dt.minute);
  SetField(L, -1, "sec", dt.second);
}

int
l_blackboard_index(lua_State *L)
{
  const IndexKey is{L};
  if (!is)
    return 0;
  const MoreData &basic = GetUIBlackboard().Basic();
  const DerivedInfo &calculated = GetUIBlackboard().Calculated();

  if (is("clock"))
    PushOptionalNumber(L, basic.clock >= 0, basic.clock);
  else if (is("time"))
    PushOptionalNumber(L, bool(basic.time_available) && basic.time >= 0, basic.time);
  else if (is("date_time_utc")) {
    if (bool(basic.time_available))
      PushDateTime(L, basic.date_time_utc);
    else
      lua_pushnil(L);
  } else if (is("location")) {
    if (bool(basic.location_available))
      PushGeoPoint(L, basic.location);
    else
      lua_pushnil(L);
  } else if (is("altitude"))
    PushOptionalNumber(L, basic.HasAltitude(), basic.nav_altitude);
  else if (is("altitude_agl"))
    PushOptionalNumber(L, calculated.altitude_agl_valid, calculated.altitude_agl);
  else if (is("track"))
    PushOptionalAngle(L, bool(basic.track_available), basic.track.Radians());
  else if (is("ground_speed"))
    PushOptionalNumber(L, bool(basic.ground_speed_available), basic.ground_speed);
  else if (is("air_speed"))
    PushOptionalNumber(L, bool(basic.airspeed_available), basic.indicated_airspeed);
  else if (is("bank_angle"))
    PushOptionalAngle(L, bool(basic.attitude.bank_angle_available),
                      basic.attitude.bank_angle.Radians());
  else if (is("pitch_angle"))
    PushOptionalAngle(L, bool(basic.attitude.pitch_angle_available),
                      basic.attitude.pitch_angle.Radians());
  else if (is("heading"))
    PushOptionalAngle(L, bool(basic.attitude.heading_available),
                      basic.attitude.heading.Radians());
  else if (is("g_load"))
    PushOptionalNumber(L, basic.acceleration.available, basic.acceleration.g_load);
  else if (is("static_pressure"))
    PushOptionalNumber(L, bool(basic.static_pressure_available),
                       basic.static_pressure.GetPascal());
  else if (is("pitot_pressure"))
    PushOptionalNumber(L, bool(basic.pitot_pressure_available),
                       basic.pitot_pressure.GetPascal());
  else if (is("dynamic_pressure"))
    PushOptionalNumber(L, bool(basic.dynamic_pressure_available),
                       basic.dynamic_pressure.GetPascal());
  else if (is("temperature"))
    PushOptionalNumber(L, bool(basic.temperature_available), basic.temperature);
  else if (is("humidity"))
    PushOptionalNumber(L, bool(basic.humidity_available), basic.humidity);
  else if (is("voltage"))
    PushOptionalNumber(L, bool(basic.voltage_available), basic.voltage);
  else if (is("battery_level"))
    PushOptionalNumber(L, bool(basic.battery_level_available), basic.battery_level);
  else if (is("noncomp_vario"))
    PushOptionalNumber(L, bool(basic.noncomp_vario_available), basic.noncomp_vario);
  else if (is("total_energy_vario"))
    PushOptionalNumber(L, bool(basic.total_energy_vario_available),
                       basic.total_energy_vario);
  else if (is("netto_vario"))
    PushOptionalNumber(L, bool(basic.netto_vario_available), basic.netto_vario);
  else
    return 0;
  return 1;
}

} // namespace

void
InitBlackboard(lua_State *L)
{
  NewIndexedTable(L, "blackboard", l_blackboard_index, nullptr);
}

} // namespace Lua
