#pragma once

struct lua_State;
struct GeoPoint;

namespace Lua {

/** A GeoPoint object, or nil for an invalid point. */
void PushGeoPoint(lua_State *L, const GeoPoint &point);

} // namespace Lua
