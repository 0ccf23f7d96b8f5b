#include "LuaTestUtil.hpp"
#include "Lua/LibraryBounds.hpp"

extern "C" {
#include <lualib.h>
}

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string_view>

using namespace LuaTest;
using namespace std::chrono_literals;

namespace {

class LuaLibraryBoundsTest : public ::testing::Test, public Fixture {};

struct Hostile {
  const char *code;
  /* the error it ends with */
  const char *error;
};

/* calls held by nothing but their bound; each of the code's table */
const std::multimap<std::string_view, Hostile> hostile = {
  {"string.find", {"string.find(string.rep('a', 5000), string.rep('a-', 12) .. 'b')",
                   "script stopped"}},
  {"string.find", {"string.find(string.rep('a', 1 << 24), string.rep('a', 1 << 16) .. 'b', 1, true)",
                   "script stopped"}},
  {"string.match", {"string.match(string.rep('a', 5000), string.rep('(a-)', 12) .. 'b')",
                    "script stopped"}},
  {"string.gmatch", {"for _ in string.gmatch(string.rep('a', 5000), string.rep('a-', 12) .. 'b') do end",
                     "script stopped"}},
  {"string.gsub", {"string.gsub(string.rep('a', 5000), string.rep('a-', 12) .. 'b', '')",
                   "script stopped"}},
  {"string.gsub", {"string.gsub(string.rep('a', 1 << 16), 'a-b', '%0%0')",
                   "script stopped"}},
  {"table.sort", {"local s = string.rep('a', 1 << 24) local t = {} "
                  "for i = 1, 1 << 20 do t[i] = s end table.sort(t)", "script stopped"}},
  {"table.sort", {"table.sort(setmetatable({}, {__len = function() return 1 << 40 end}))",
                  "array too big"}},
  {"table.insert", {"table.insert(setmetatable({}, {__len = function() return 1e15 end}), 1, 0)",
                    "array too big"}},
  {"table.insert", {"table.insert(setmetatable({}, {__len = function() return -5 end}), "
                    "math.mininteger, 0)", "position out of bounds"}},
  {"table.remove", {"table.remove(setmetatable({}, {__len = function() return -1 end}), "
                    "math.mininteger)", "position out of bounds"}},
  {"table.move", {"table.move({}, 1, 1e15, 1)", "too many elements to move"}},
  {"load", {"assert(load(string.rep('x = 1 ', 1 << 20)))", "chunk too big (limit 4 MiB)"}},
  {"load", {"local n = 0 assert(load(function() n = n + 1 "
            "if n < 4096 then return string.rep(' ', 4096) end end))",
            "chunk too big (limit 4 MiB)"}},
  {"loadfile", {"assert(loadfile('big.lua'))", "chunk too big (limit 4 MiB)"}},
  {"dofile", {"dofile('big.lua')", "chunk too big (limit 4 MiB)"}},
  {"require", {"require('big')", "chunk too big (limit 4 MiB)"}},
  {"string.rep", {"local s = string.rep('a', 60000000, '')", "not enough memory"}},
  {"string.format", {"local s = string.rep('x', 1 << 25) s = string.format('%s%s', s, s)",
                     "not enough memory"}},
  {"table.concat", {"local t = {} for i = 1, 1 << 20 do t[i] = 'abcdefghijklmnopqrstuvwxyz' end "
                    "local s = table.concat(t)", "not enough memory"}},
};

} // namespace

TEST_F(LuaLibraryBoundsTest, EveryLongCallEndsWithinTheBudget)
{
  /* a chunk past the limit, of plain statements */
  {
    const std::string path = Write("big.lua", "");
    std::string text;
    while (text.size() <= Lua::CHUNK_LIMIT)
      text += "x = 1\n";
    TestUtil::WriteFile(path, text);
  }

  for (const auto &call : Lua::GetBoundedCalls()) {
    const auto [b, e] = hostile.equal_range(call.name);
    EXPECT_NE(b, e) << call.name << " has no case";
    for (auto i = b; i != e; ++i) {
      SCOPED_TRACE(i->second.code);
      auto state = Lua::NewFullState();
      const std::string path = Write("hostile.lua", i->second.code);
      std::string error;
      const auto start = std::chrono::steady_clock::now();
      try {
        Lua::RunFile(state.get(), path.c_str());
      } catch (const std::exception &x) {
        error = x.what();
      }
      const auto took = std::chrono::steady_clock::now() - start;
      EXPECT_LT(took, Lua::CALL_BUDGET + 500ms);
      EXPECT_NE(error.find(i->second.error), std::string::npos) << error;
    }
  }

  /* the main chunk itself */
  auto state = Lua::NewFullState();
  try {
    Lua::RunFile(state.get(), (lua_dir + "/big.lua").c_str());
    ADD_FAILURE() << "ran";
  } catch (const std::exception &x) {
    EXPECT_NE(std::string_view{x.what()}.find("chunk too big (limit 4 MiB)"),
              std::string_view::npos) << x.what();
  }
}

/* the wrapped functions keep the library's behaviour and messages */
TEST_F(LuaLibraryBoundsTest, WrappedCallsKeepTheLibrarysWays)
{
  auto state = Lua::NewFullState();
  lua_State *L = state.get();
  lua_State *library = luaL_newstate();
  luaL_openlibs(library);
  for (const char *code : {
      "t = {3, 1, 2} table.sort(t) v = table.concat(t, ',')",
      "t = {3, 1, 2} table.sort(t, function(a, b) return a > b end) v = table.concat(t, ',')",
      "t = {'b', 'a'} table.sort(t, nil) v = table.concat(t)",
      "t = {2, 'a'} v = select(2, pcall(table.sort, t))",
      "table.sort({}, 5) v = 'fewer than two: not checked'",
      "t = {1, 2} table.insert(t, 1, 0) table.insert(t, 9) v = table.concat(t, ',')",
      "t = {1, 2, 3} v = table.remove(t, 1) .. table.remove(t) .. #t",
      "v = table.concat(table.move({1, 2, 3}, 1, 3, 2), ',')",
      "v = select(2, pcall(table.sort))",
      "v = select(2, pcall(table.sort, {2, 1}, 5))",
      "v = select(2, pcall(function() table.sort({2, 1}, 5) end))",
      "v = select(2, pcall(table.insert, {1}, 5, 0))",
      "v = select(2, pcall(table.insert, {1}, 5, 0, 1))",
      "v = select(2, pcall(table.remove, {1}, 5))",
      "v = select(2, pcall(table.move, {}, 1, 'x', 1))",
      "v = select(2, pcall(table.move, {}, 1, 2, math.maxinteger))",
      "v = select(2, pcall(table.move, 1, 1, 2, 1))",
      "v = load('return 1 + 1')()",
      "local parts = {'return ', '4'} v = load(function() return table.remove(parts, 1) end)()",
      "v = select(2, load('x ='))",
    }) {
    SCOPED_TRACE(code);
    EXPECT_EQ(RunLua(L, code), "");
    EXPECT_EQ(RunLua(library, code), "");
    EXPECT_EQ(Global(L, "v"), Global(library, "v"));
  }
  lua_close(library);
}
