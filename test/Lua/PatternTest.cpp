/* our pattern functions against the library's, on generated patterns
   and subjects: the same results, the same messages */

#include "LuaTestUtil.hpp"

extern "C" {
#include <lualib.h>
}

#include <gtest/gtest.h>

#include <random>

using namespace LuaTest;

namespace {

/* one case, every function and several replacements, as one text */
constexpr const char *DRIVER = R"(
local function ser(ok, ...)
  local t = {tostring(ok)}
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    t[#t + 1] = type(v) .. ':' .. tostring(v)
  end
  return table.concat(t, '|')
end

local reps = {
  '<%0>', '%1-%2', '%%', 'x%', '%9', '%a', 7,
  {a = 'A', ab = false, ['1'] = 'one'},
  function(a, b) return b or a end,
  function() return false end,
  function() return {} end,
}

function run(s, p, init, plain)
  local out = {}
  out[#out + 1] = ser(pcall(function() return string.find(s, p, init, plain) end))
  out[#out + 1] = ser(pcall(function() return s:match(p, init) end))
  out[#out + 1] = ser(pcall(function()
    local r, it = {}, string.gmatch(s, p, init)
    for i = 1, 40 do
      local res = table.pack(it())
      if res[1] == nil then break end
      r[#r + 1] = ser(true, table.unpack(res, 1, res.n))
    end
    return table.concat(r, ';')
  end))
  for i, rep in ipairs(reps) do
    local n = (i % 4 == 0) and 1 or (i % 5 == 0) and 0 or nil
    out[#out + 1] = ser(pcall(function() return string.gsub(s, p, rep, n) end))
  end
  return table.concat(out, '\n')
end
)";

constexpr const char *TOKENS[] = {
  "a", "b", "c", "(", ")", "()", ".", "%a", "%d", "%s", "%w", "%p", "%A",
  "%S", "%x", "%u", "%l", "%c", "%g", "%z", "%%", "%.", "%(", "%1", "%2",
  "%0", "[ab]", "[^a]", "[a-c]", "[%d_]", "[]", "[^]", "[a-]", "[%a-z]",
  "[", "]", "%b()", "%bab", "%b", "%f[%w]", "%f[^a]", "%f", "%fa", "*",
  "+", "-", "?", "^", "$", "%", " ", "1", "_", "\0",
};

constexpr char SUBJECT_BYTES[] = "abc() 1_.%\nAB\0x";

std::string
RandomPattern(std::mt19937 &rng)
{
  std::string p;
  const unsigned n = rng() % 9;
  for (unsigned i = 0; i < n; ++i) {
    const std::string_view token = TOKENS[rng() % std::size(TOKENS)];
    p += token.empty() ? std::string_view{"\0", 1} : token;
  }
  return p;
}

std::string
RandomSubject(std::mt19937 &rng)
{
  std::string s;
  const unsigned n = rng() % 14;
  for (unsigned i = 0; i < n; ++i)
    s += SUBJECT_BYTES[rng() % (sizeof(SUBJECT_BYTES) - 1)];
  return s;
}

std::string
RunCase(lua_State *L, const std::string &s, const std::string &p, lua_Integer init,
    int plain)
{
  lua_getglobal(L, "run");
  lua_pushlstring(L, s.data(), s.size());
  lua_pushlstring(L, p.data(), p.size());
  lua_pushinteger(L, init);
  if (plain < 0)
    lua_pushnil(L);
  else
    lua_pushboolean(L, plain);
  if (lua_pcall(L, 4, 1, 0) != LUA_OK)
    return std::string("driver failed: ") + lua_tostring(L, -1);
  std::size_t length;
  const char *text = lua_tolstring(L, -1, &length);
  std::string out{text, length};
  lua_pop(L, 1);
  return out;
}

struct LibraryState {
  lua_State *L = luaL_newstate();
  LibraryState() { luaL_openlibs(L); }
  ~LibraryState() { lua_close(L); }
};

} // namespace

TEST(LuaPatterns, SameAsTheLibrary)
{
  LibraryState library;
  auto ours = Lua::NewBasicState();
  ASSERT_EQ(RunLua(library.L, DRIVER), "");
  ASSERT_EQ(RunLua(ours.get(), DRIVER), "");

  /* ours are in place of the library's */
  lua_getglobal(library.L, "string");
  lua_getfield(library.L, -1, "find");
  const lua_CFunction library_find = lua_tocfunction(library.L, -1);
  lua_settop(library.L, 0);
  lua_getglobal(ours.get(), "string");
  lua_getfield(ours.get(), -1, "find");
  EXPECT_NE(lua_tocfunction(ours.get(), -1), library_find);
  lua_settop(ours.get(), 0);

  std::mt19937 rng{150};
  unsigned errors = 0, matches = 0;
  for (unsigned i = 0; i < 4000; ++i) {
    const std::string s = RandomSubject(rng);
    const std::string p = RandomPattern(rng);
    const lua_Integer init = lua_Integer(rng() % 20) - 5;
    const int plain = int(rng() % 3) - 1;
    const std::string expected = RunCase(library.L, s, p, init, plain);
    const std::string got = RunCase(ours.get(), s, p, init, plain);
    ASSERT_EQ(got, expected) << "subject \"" << s << "\" pattern \"" << p
                             << "\" init " << init << " plain " << plain;
    errors += expected.find("false|string:") != expected.npos;
    matches += expected.find("true|number:") != expected.npos;
  }
  /* the generator reaches both sides */
  EXPECT_GT(errors, 400u);
  EXPECT_GT(matches, 400u);

  /* fixed cases the generator seldom makes */
  const struct { const char *s, *p; } fixed[] = {
    {"hello world from Lua", "(%w+) (%w+)"},
    {"THE (quick) fox", "%f[%a]%a+"},
    {"x = [[a]] y", "%[(=*)%[(.-)%]%1%]"},
    {"aaa", "((((((((((((((((((((((((((((((((((a))))))))))))))))))))))))))))))))))"},
    {"key = value", "^(%w+)%s*=%s*(%w+)$"},
    {"  trim  ", "^%s*(.-)%s*$"},
    {"a,b,,c", "([^,]*)"},
    {"abc", ""},
    {"", ""},
  };
  for (const auto &c : fixed) {
    SCOPED_TRACE(c.p);
    for (lua_Integer init : {1, -2, 0, 30})
      EXPECT_EQ(RunCase(ours.get(), c.s, c.p, init, -1),
                RunCase(library.L, c.s, c.p, init, -1));
  }

  /* a pattern too deep for the library's recursion bound */
  std::string deep;
  for (unsigned i = 0; i < 250; ++i)
    deep += "a?";
  const std::string subject(300, 'a');
  const std::string message = RunCase(ours.get(), subject, deep, 1, -1);
  EXPECT_EQ(message, RunCase(library.L, subject, deep, 1, -1));
  EXPECT_NE(message.find("pattern too complex"), std::string::npos) << message;
}
