#include "LibraryBounds.hpp"
#include "LuaState.hpp"
#include "Patterns.hpp"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <sys/stat.h>

namespace Lua {

namespace {

/*
 * The count hook runs between instructions of Lua code; a library
 * call is one instruction however long it runs.  These are the calls
 * that can hold the UI thread past the budget, measured on a 64 MiB
 * state (the times are those of the library's own versions):
 * - the pattern functions: an exponential pattern runs for hours;
 * - table.sort: 4 M numbers 1.9 s, huge equal strings for ever;
 * - table.insert, remove and move: a "__len" or a range of 1e15
 *   walks nils without end (1e8 of them 1.8 s);
 * - load and its file forms: 64 MiB of statements parse in 2.0 s;
 * - string.rep, string.format and the other string builders, and
 *   table.concat: at most the 64 MiB of memory, 0.2 s.
 * The io, os, coroutine, utf8 and debug libraries are not opened.
 */
constexpr BoundedCall bounded_calls[] = {
  {"string.find", CallBound::STEPS},
  {"string.match", CallBound::STEPS},
  {"string.gmatch", CallBound::STEPS},
  {"string.gsub", CallBound::STEPS},
  {"table.sort", CallBound::ELEMENTS},
  {"table.insert", CallBound::ELEMENTS},
  {"table.remove", CallBound::ELEMENTS},
  {"table.move", CallBound::ELEMENTS},
  {"load", CallBound::CHUNK},
  {"loadfile", CallBound::CHUNK},
  {"dofile", CallBound::CHUNK},
  {"require", CallBound::CHUNK},
  {"string.rep", CallBound::MEMORY},
  {"string.format", CallBound::MEMORY},
  {"table.concat", CallBound::MEMORY},
};

/* the library's function, called with the arguments as they are */
int
CallOriginal(lua_State *L)
{
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

/*
 * The library's own argument checks, made here: called from a C
 * function, the library's function has no name for its messages.
 */

/* a table, or a value whose metatable has what the call uses */
void
CheckTable(lua_State *L, int arg, bool read, bool write, bool length)
{
  if (lua_type(L, arg) == LUA_TTABLE)
    return;
  bool ok = lua_getmetatable(L, arg);
  if (ok) {
    const struct { bool needed; const char *name; } fields[] = {
      {read, "__index"}, {write, "__newindex"}, {length, "__len"},
    };
    for (const auto &f : fields) {
      if (!f.needed)
        continue;
      lua_pushstring(L, f.name);
      ok = ok && lua_rawget(L, -2) != LUA_TNIL;
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  if (!ok)
    luaL_checktype(L, arg, LUA_TTABLE);
}

/* the length the library would walk, refused past what a state holds */
lua_Integer
CheckLength(lua_State *L)
{
  CheckTable(L, 1, true, true, true);
  const lua_Integer n = luaL_len(L, 1);
  if (n > MAX_ELEMENTS || n < -MAX_ELEMENTS)
    luaL_argerror(L, 1, "array too big");
  return n;
}

/* insert and remove shift the elements between pos and the end; with
   a negative length the library's check lets any pos through */
void
CheckShift(lua_State *L, int arg, lua_Integer pos, lua_Integer end)
{
  if (pos < end && lua_Unsigned(end) - lua_Unsigned(pos) > lua_Unsigned(MAX_ELEMENTS))
    luaL_argerror(L, arg, "position out of bounds");
}

/* the default order, with the budget looked at on every comparison:
   one of two long strings may take milliseconds */
int
l_less_than(lua_State *L)
{
  CheckBudget(L);
  lua_pushboolean(L, lua_compare(L, 1, 2, LUA_OPLT));
  return 1;
}

int
l_sort(lua_State *L)
{
  if (CheckLength(L) > 1) {
    if (lua_isnoneornil(L, 2)) {
      lua_settop(L, 1);
      lua_pushcfunction(L, l_less_than);
    } else
      luaL_checktype(L, 2, LUA_TFUNCTION);
  }
  return CallOriginal(L);
}

int
l_insert(lua_State *L)
{
  const lua_Integer e = CheckLength(L) + 1;
  if (lua_gettop(L) == 3) {
    const lua_Integer pos = luaL_checkinteger(L, 2);
    luaL_argcheck(L, lua_Unsigned(pos) - 1u < lua_Unsigned(e), 2,
                  "position out of bounds");
    CheckShift(L, 2, pos, e);
  }
  return CallOriginal(L);
}

int
l_remove(lua_State *L)
{
  const lua_Integer size = CheckLength(L);
  const lua_Integer pos = luaL_optinteger(L, 2, size);
  /* the library names the first argument here */
  if (pos != size)
    luaL_argcheck(L, lua_Unsigned(pos) - 1u <= lua_Unsigned(size), 1,
                  "position out of bounds");
  CheckShift(L, 1, pos, size);
  return CallOriginal(L);
}

int
l_move(lua_State *L)
{
  const lua_Integer f = luaL_checkinteger(L, 2);
  const lua_Integer e = luaL_checkinteger(L, 3);
  const lua_Integer t = luaL_checkinteger(L, 4);
  const int tt = !lua_isnoneornil(L, 5) ? 5 : 1;
  CheckTable(L, 1, true, false, false);
  CheckTable(L, tt, false, true, false);
  if (e >= f) {
    luaL_argcheck(L, f > 0 || e < LUA_MAXINTEGER + f, 3,
                  "too many elements to move");
    /* the library walks them all, nils too */
    luaL_argcheck(L, lua_Unsigned(e) - lua_Unsigned(f) < lua_Unsigned(MAX_ELEMENTS),
                  3, "too many elements to move");
    luaL_argcheck(L, t <= LUA_MAXINTEGER - (e - f), 4,
                  "destination wrap around");
  }
  return CallOriginal(L);
}

/* a reader of load(): its pieces counted */
int
l_counted_reader(lua_State *L)
{
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_call(L, 0, 1);
  if (lua_type(L, -1) == LUA_TSTRING) {
    const lua_Integer total = lua_tointeger(L, lua_upvalueindex(2)) +
      lua_Integer(lua_rawlen(L, -1));
    if (total > lua_Integer(CHUNK_LIMIT))
      return luaL_error(L, "chunk too big (limit %d MiB)",
                        int(CHUNK_LIMIT >> 20));
    lua_pushinteger(L, total);
    lua_replace(L, lua_upvalueindex(2));
  }
  return 1;
}

int
l_load(lua_State *L)
{
  if (lua_type(L, 1) == LUA_TSTRING) {
    if (lua_rawlen(L, 1) > CHUNK_LIMIT) {
      luaL_pushfail(L);
      lua_pushfstring(L, "chunk too big (limit %d MiB)", int(CHUNK_LIMIT >> 20));
      return 2;
    }
  } else if (lua_type(L, 1) == LUA_TFUNCTION) {
    lua_pushvalue(L, 1);
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, l_counted_reader, 2);
    lua_replace(L, 1);
  }
  return CallOriginal(L);
}

void
Wrap(lua_State *L, const char *table, const char *name, lua_CFunction f)
{
  if (table != nullptr)
    lua_getglobal(L, table);
  else
    lua_pushglobaltable(L);
  lua_getfield(L, -1, name);
  lua_pushcclosure(L, f, 1);
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
}

} // namespace

std::span<const BoundedCall>
GetBoundedCalls() noexcept
{
  return bounded_calls;
}

void
InstallLibraryBounds(lua_State *L)
{
  InstallPatternFunctions(L);
  Wrap(L, "table", "sort", l_sort);
  Wrap(L, "table", "insert", l_insert);
  Wrap(L, "table", "remove", l_remove);
  Wrap(L, "table", "move", l_move);
  Wrap(L, nullptr, "load", l_load);
  /* loadfile, dofile and require load through LoadBoundedFile();
     string.rep copies nothing for an empty result (NewBasicState) */
}

int
LoadBoundedFile(lua_State *L, const char *path)
{
  struct stat st;
  if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) {
    lua_pushfstring(L, "cannot open %s", path);
    return LUA_ERRFILE;
  }
  if (std::size_t(st.st_size) > CHUNK_LIMIT) {
    lua_pushfstring(L, "%s: chunk too big (limit %d MiB)", path,
                    int(CHUNK_LIMIT >> 20));
    return LUA_ERRFILE;
  }
  return luaL_loadfilex(L, path, "t");
}

} // namespace Lua
