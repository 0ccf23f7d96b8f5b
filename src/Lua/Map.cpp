#include "LuaState.hpp"
#include "Geo.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/Pages.hpp"
#include "Shell/Input/InputNames.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "MovingMap/GlueMapWindow.hpp"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <chrono>

namespace Lua {

namespace {

GlueMapWindow *
GetMap() noexcept
{
  auto *w = GetMainWindow();
  return w != nullptr ? w->GetMap() : nullptr;
}

/* pan mode goes on and off as the "Pan" input event does it */
void
Pan(const char *argument)
{
  if (const auto handler = InputEvents::FindEventHandler("Pan"))
    handler(argument);
}

int
l_map_index(lua_State *L)
{
  const IndexKey is{L};
  if (!is)
    return 0;
  auto *map = GetMap();

  if (is("location")) {
    if (map == nullptr)
      return 0;
    if (const auto &p = map->VisibleProjection(); p.IsValid())
      PushGeoPoint(L, p.GetGeoLocation());
    else
      lua_pushnil(L);
  } else if (is("is_panning")) {
    if (map == nullptr)
      return 0;
    lua_pushboolean(L, map->IsPanning());
  } else
    return 0;
  return 1;
}

void
ShowMap() noexcept
{
  if (auto *w = GetMainWindow())
    PageActions::ShowMap(GetUIState(), GetUISettings().pages, *w);
}

int
l_show(lua_State *L)
{
  CheckArgs(L, 0);
  ShowMap();
  return 0;
}

int
l_next(lua_State *L)
{
  CheckArgs(L, 0);
  if (auto *w = GetMainWindow())
    PageActions::Next(GetUIState(), GetUISettings().pages, *w,
                      std::chrono::steady_clock::now());
  return 0;
}

int
l_prev(lua_State *L)
{
  CheckArgs(L, 0);
  if (auto *w = GetMainWindow())
    PageActions::Prev(GetUIState(), GetUISettings().pages, *w,
                      std::chrono::steady_clock::now());
  return 0;
}

int
l_enterpan(lua_State *L)
{
  CheckArgs(L, 0);
  Pan("on");
  return 0;
}

int
l_leavepan(lua_State *L)
{
  CheckArgs(L, 0);
  Pan("off");
  return 0;
}

int
l_disablepan(lua_State *L)
{
  CheckArgs(L, 0);
  if (auto *map = GetMap(); map != nullptr && map->IsPanning())
    Pan("off");
  return 0;
}

int
l_panto(lua_State *L)
{
  CheckArgs(L, 2);
  const double latitude = luaL_checknumber(L, 1);
  const double longitude = luaL_checknumber(L, 2);
  PanMapTo(GeoPoint::FromDegrees(longitude, latitude));
  return 0;
}

int
l_pancursor(lua_State *L)
{
  CheckArgs(L, 2);
  const int dx = int(luaL_checknumber(L, 1));
  const int dy = int(luaL_checknumber(L, 2));
  auto *map = GetMap();
  if (map == nullptr || !map->IsVisible() || !map->IsPanning())
    return 0;
  const auto &projection = map->VisibleProjection();
  if (!projection.IsValid())
    return 0;

  const PixelPoint origin = projection.GetScreenOrigin();
  const PixelRect &rc = projection.GetScreenRect();
  const int width = rc.right - rc.left, height = rc.bottom - rc.top;
  const GeoPoint location = projection.ScreenToGeo(origin.x - dx * width / 4,
                                                   origin.y - dy * height / 4);
  if (!location.IsValid())
    return 0;
  map->SetLocation(location);
  map->FullRedraw();
  return 0;
}

int
l_zoom(lua_State *L)
{
  CheckArgs(L, 1);
  const int steps = int(luaL_checknumber(L, 1));
  ShowMap();
  auto *map = GetMap();
  if (map == nullptr)
    return 0;
  const auto &projection = map->VisibleProjection();
  if (!projection.IsValid())
    return 0;

  /* a positive count zooms in */
  const double scale = projection.StepMapScale(projection.GetMapScale(), -steps);
  if (!map->IsPanning())
    map->DisableAutoZoom();
  map->SetMapScale(scale);
  map->FullRedraw();
  return 0;
}

constexpr luaL_Reg functions[] = {
  {"show", l_show},
  {"next", l_next},
  {"prev", l_prev},
  {"enterpan", l_enterpan},
  {"leavepan", l_leavepan},
  {"disablepan", l_disablepan},
  {"panto", l_panto},
  {"pancursor", l_pancursor},
  {"zoom", l_zoom},
  {nullptr, nullptr},
};

} // namespace

void
InitMap(lua_State *L)
{
  NewIndexedTable(L, "map", l_map_index, functions);
}

} // namespace Lua
