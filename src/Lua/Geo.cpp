#include "Geo.hpp"
#include "LuaState.hpp"
#include "Foundation/Formatter/GeoPointFormatter.hpp"
#include "Foundation/Geo/GeoPoint.hpp"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cmath>
#include <new>

namespace Lua {

namespace {

constexpr const char *GEO_POINT = "zeplor.GeoPoint";
constexpr double DEG_TO_RAD = 0.017453292519943295;
constexpr double MAX_LATITUDE = 1.5707963268;

struct LuaGeoPoint {
  double longitude, latitude; /* radians */
};

void
NewGeoPoint(lua_State *L, double longitude, double latitude)
{
  auto *p = static_cast<LuaGeoPoint *>(lua_newuserdatauv(L, sizeof(LuaGeoPoint), 0));
  p->longitude = longitude;
  p->latitude = latitude;
  luaL_setmetatable(L, GEO_POINT);
}

int
l_geo_new(lua_State *L)
{
  CheckArgs(L, 3);
  luaL_argcheck(L, lua_isnumber(L, 2), 2, "Longitude expected");
  const double longitude = lua_tonumber(L, 2) * DEG_TO_RAD;
  /* NaN does not compare and passes */
  luaL_argcheck(L, !(longitude < -M_PI || longitude > M_PI), 2,
                "Longitude out of range");
  luaL_argcheck(L, lua_isnumber(L, 3), 3, "Latitude expected");
  const double latitude = lua_tonumber(L, 3) * DEG_TO_RAD;
  luaL_argcheck(L, !(latitude < -MAX_LATITUDE || latitude > MAX_LATITUDE), 3,
                "Latitude out of range");
  NewGeoPoint(L, longitude, latitude);
  return 1;
}

int
l_geo_index(lua_State *L)
{
  const auto &p = *static_cast<const LuaGeoPoint *>(luaL_checkudata(L, 1, GEO_POINT));
  const IndexKey is{L};
  if (is && is("longitude"))
    PushAngle(L, p.longitude);
  else if (is && is("latitude"))
    PushAngle(L, p.latitude);
  else
    return luaL_error(L, "Unknown attribute");
  return 1;
}

int
l_geo_tostring(lua_State *L)
{
  const auto &p = *static_cast<const LuaGeoPoint *>(luaL_checkudata(L, 1, GEO_POINT));
  char buffer[32];
  const GeoPoint point{Angle::Radians(p.longitude), Angle::Radians(p.latitude)};
  if (FormatGeoPoint(point, buffer, sizeof(buffer), CoordinateFormat::DDMMSS) == nullptr)
    buffer[0] = 0;
  lua_pushstring(L, buffer);
  return 1;
}

} // namespace

void
PushGeoPoint(lua_State *L, const GeoPoint &point)
{
  if (point.latitude.Radians() > M_PI)
    lua_pushnil(L);
  else
    NewGeoPoint(L, point.longitude.Radians(), point.latitude.Radians());
}

void
InitGeo(lua_State *L)
{
  luaL_checkversion(L);

  lua_getglobal(L, "zeplor");
  lua_newtable(L);
  lua_pushcfunction(L, l_geo_new);
  lua_setfield(L, -2, "new");
  lua_setfield(L, -2, "GeoPoint");
  lua_pop(L, 1);

  luaL_newmetatable(L, GEO_POINT);
  ProtectMetatable(L);
  lua_pushcfunction(L, l_geo_index);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, l_geo_tostring);
  lua_setfield(L, -2, "__tostring");
  lua_pop(L, 1);
}

} // namespace Lua
