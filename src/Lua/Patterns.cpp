/*
 * string.find, match, gmatch and gsub, matching as Lua 5.4 does, with
 * the same results and messages, but counting their steps: the
 * interpreter's count hook sees no step of a library call, and one
 * pattern can hold the UI thread for minutes.
 */

#include "Patterns.hpp"
#include "LuaState.hpp"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cctype>
#include <cstddef>
#include <cstring>

namespace Lua {

namespace {

constexpr char ESCAPE = '%';
constexpr const char *SPECIALS = "^$*+?.([%-";
/* the library's bounds, which its messages are about */
constexpr int MAX_CAPTURES = 32;
constexpr int MAX_DEPTH = 200;

constexpr std::ptrdiff_t CAPTURE_OPEN = -1;
constexpr std::ptrdiff_t CAPTURE_POSITION = -2;

/* steps between two looks at the budget */
constexpr unsigned long STEPS_PER_CHECK = 4096;

struct Matcher {
  lua_State *L;
  const char *subject, *subject_end;
  const char *pattern_end;
  int depth;
  int level;
  unsigned long steps;
  struct {
    const char *start;
    std::ptrdiff_t length;
  } captures[MAX_CAPTURES];

  void Reset() noexcept {
    level = 0;
    depth = MAX_DEPTH;
  }

  /* raises the budget's error when the call's time is up */
  void Step(unsigned long n = 1) {
    steps += n;
    if (steps >= STEPS_PER_CHECK) {
      steps = 0;
      CheckBudget(L);
    }
  }
};

void
InitMatcher(Matcher &m, lua_State *L, const char *s, std::size_t ls,
            const char *p, std::size_t lp) noexcept
{
  m.L = L;
  m.subject = s;
  m.subject_end = s + ls;
  m.pattern_end = p + lp;
  m.steps = 0;
  m.Reset();
}

/* the start of a subject as the library counts: 1-based, negative
   from the end, clamped at 1 */
std::size_t
StartIndex(lua_Integer pos, std::size_t length) noexcept
{
  if (pos > 0)
    return std::size_t(pos);
  if (pos == 0)
    return 1;
  if (pos < -lua_Integer(length))
    return 1;
  return length + std::size_t(pos) + 1;
}

bool
MatchesClass(int c, int cls) noexcept
{
  bool result;
  switch (std::tolower(cls)) {
  case 'a': result = std::isalpha(c); break;
  case 'c': result = std::iscntrl(c); break;
  case 'd': result = std::isdigit(c); break;
  case 'g': result = std::isgraph(c); break;
  case 'l': result = std::islower(c); break;
  case 'p': result = std::ispunct(c); break;
  case 's': result = std::isspace(c); break;
  case 'u': result = std::isupper(c); break;
  case 'w': result = std::isalnum(c); break;
  case 'x': result = std::isxdigit(c); break;
  /* not in the manual, still in the library */
  case 'z': result = c == 0; break;
  default: return cls == c;
  }
  return std::isupper(cls) ? !result : result;
}

/* the end of the single-character class at p */
const char *
ClassEnd(Matcher &m, const char *p)
{
  const char c = *p++;
  if (c == ESCAPE) {
    if (p == m.pattern_end)
      luaL_error(m.L, "malformed pattern (ends with '%%')");
    return p + 1;
  }
  if (c == '[') {
    if (*p == '^')
      ++p;
    /* a set ends at the first ']' after at least one member */
    do {
      if (p == m.pattern_end)
        luaL_error(m.L, "malformed pattern (missing ']')");
      m.Step();
      if (*p++ == ESCAPE && p < m.pattern_end)
        ++p;
    } while (*p != ']');
    return p + 1;
  }
  return p;
}

/* [set]: p at '[', end at its ']' */
bool
MatchesSet(Matcher &m, int c, const char *p, const char *end)
{
  bool found = true;
  if (p[1] == '^') {
    found = false;
    ++p;
  }
  while (++p < end) {
    m.Step();
    if (*p == ESCAPE) {
      ++p;
      if (MatchesClass(c, (unsigned char)*p))
        return found;
    } else if (p[1] == '-' && p + 2 < end) {
      p += 2;
      if ((unsigned char)p[-2] <= c && c <= (unsigned char)*p)
        return found;
    } else if ((unsigned char)*p == c)
      return found;
  }
  return !found;
}

bool
MatchesOne(Matcher &m, const char *s, const char *p, const char *ep)
{
  if (s >= m.subject_end)
    return false;
  const int c = (unsigned char)*s;
  switch (*p) {
  case '.':
    return true;
  case ESCAPE:
    return MatchesClass(c, (unsigned char)p[1]);
  case '[':
    return MatchesSet(m, c, p, ep - 1);
  default:
    return (unsigned char)*p == c;
  }
}

const char *Match(Matcher &m, const char *s, const char *p);

/* %bxy */
const char *
MatchBalance(Matcher &m, const char *s, const char *p)
{
  if (p >= m.pattern_end - 1)
    luaL_error(m.L, "malformed pattern (missing arguments to '%%b')");
  if (*s != *p)
    return nullptr;
  const char open = p[0], close = p[1];
  int count = 1;
  while (++s < m.subject_end) {
    m.Step();
    if (*s == close) {
      if (--count == 0)
        return s + 1;
    } else if (*s == open)
      ++count;
  }
  return nullptr;
}

/* x*: as many as match, then back */
const char *
ExpandMost(Matcher &m, const char *s, const char *p, const char *ep)
{
  std::ptrdiff_t n = 0;
  while (MatchesOne(m, s + n, p, ep)) {
    m.Step();
    ++n;
  }
  for (; n >= 0; --n) {
    m.Step();
    if (const char *e = Match(m, s + n, ep + 1))
      return e;
  }
  return nullptr;
}

/* x-: as few as match */
const char *
ExpandLeast(Matcher &m, const char *s, const char *p, const char *ep)
{
  for (;;) {
    m.Step();
    if (const char *e = Match(m, s, ep + 1))
      return e;
    if (!MatchesOne(m, s, p, ep))
      return nullptr;
    ++s;
  }
}

const char *
OpenCapture(Matcher &m, const char *s, const char *p, std::ptrdiff_t what)
{
  if (m.level >= MAX_CAPTURES)
    luaL_error(m.L, "too many captures");
  m.captures[m.level].start = s;
  m.captures[m.level].length = what;
  ++m.level;
  const char *e = Match(m, s, p);
  if (e == nullptr)
    --m.level;
  return e;
}

const char *
CloseCapture(Matcher &m, const char *s, const char *p)
{
  int i = m.level - 1;
  while (i >= 0 && m.captures[i].length != CAPTURE_OPEN)
    --i;
  if (i < 0)
    luaL_error(m.L, "invalid pattern capture");
  m.captures[i].length = s - m.captures[i].start;
  const char *e = Match(m, s, p);
  if (e == nullptr)
    m.captures[i].length = CAPTURE_OPEN;
  return e;
}

/* %1..%9 in a pattern */
const char *
MatchBackReference(Matcher &m, const char *s, int digit)
{
  const int i = digit - '1';
  if (i < 0 || i >= m.level || m.captures[i].length == CAPTURE_OPEN)
    luaL_error(m.L, "invalid capture index %%%d", i + 1);
  const std::size_t length = std::size_t(m.captures[i].length);
  m.Step(length);
  if (std::size_t(m.subject_end - s) >= length &&
      std::memcmp(m.captures[i].start, s, length) == 0)
    return s + length;
  return nullptr;
}

/* the end of the match of the pattern from p at s, or null */
const char *
Match(Matcher &m, const char *s, const char *p)
{
  if (m.depth-- == 0)
    luaL_error(m.L, "pattern too complex");

  while (s != nullptr && p != m.pattern_end) {
    m.Step();
    switch (*p) {
    case '(':
      s = p[1] == ')'
        ? OpenCapture(m, s, p + 2, CAPTURE_POSITION)
        : OpenCapture(m, s, p + 1, CAPTURE_OPEN);
      p = m.pattern_end;
      continue;

    case ')':
      s = CloseCapture(m, s, p + 1);
      p = m.pattern_end;
      continue;

    case '$':
      if (p + 1 == m.pattern_end) {
        if (s != m.subject_end)
          s = nullptr;
        p = m.pattern_end;
        continue;
      }
      break;

    case ESCAPE:
      if (p[1] == 'b') {
        s = MatchBalance(m, s, p + 2);
        p += 4;
        continue;
      }
      if (p[1] == 'f') {
        p += 2;
        if (*p != '[')
          luaL_error(m.L, "missing '[' after '%%f' in pattern");
        const char *ep = ClassEnd(m, p);
        const int previous = s == m.subject ? 0 : (unsigned char)s[-1];
        const int current = (unsigned char)*s;
        if (!MatchesSet(m, previous, p, ep - 1) &&
            MatchesSet(m, current, p, ep - 1))
          p = ep;
        else
          s = nullptr;
        continue;
      }
      if (std::isdigit((unsigned char)p[1])) {
        s = MatchBackReference(m, s, (unsigned char)p[1]);
        p += 2;
        continue;
      }
      break;
    }

    /* a single-character class, with its repetition */
    const char *ep = ClassEnd(m, p);
    if (!MatchesOne(m, s, p, ep)) {
      if (*ep == '*' || *ep == '?' || *ep == '-')
        p = ep + 1;
      else
        s = nullptr;
      continue;
    }
    switch (*ep) {
    case '?':
      if (const char *e = Match(m, s + 1, ep + 1)) {
        s = e;
        p = m.pattern_end;
      } else
        p = ep + 1;
      break;
    case '+':
      s = ExpandMost(m, s + 1, p, ep);
      p = m.pattern_end;
      break;
    case '*':
      s = ExpandMost(m, s, p, ep);
      p = m.pattern_end;
      break;
    case '-':
      s = ExpandLeast(m, s, p, ep);
      p = m.pattern_end;
      break;
    default:
      ++s;
      p = ep;
    }
  }

  ++m.depth;
  return s;
}

/* capture i as the library gives it: its length, or CAPTURE_POSITION
   with the position pushed */
std::ptrdiff_t
GetCapture(Matcher &m, int i, const char *s, const char *e, const char **start)
{
  if (i >= m.level) {
    if (i != 0)
      luaL_error(m.L, "invalid capture index %%%d", i + 1);
    *start = s;
    return e - s;
  }
  const std::ptrdiff_t length = m.captures[i].length;
  *start = m.captures[i].start;
  if (length == CAPTURE_OPEN)
    luaL_error(m.L, "unfinished capture");
  else if (length == CAPTURE_POSITION)
    lua_pushinteger(m.L, (m.captures[i].start - m.subject) + 1);
  return length;
}

void
PushCapture(Matcher &m, int i, const char *s, const char *e)
{
  const char *start;
  const std::ptrdiff_t length = GetCapture(m, i, s, e, &start);
  if (length != CAPTURE_POSITION)
    lua_pushlstring(m.L, start, std::size_t(length));
}

/* s null: no whole match in place of missing captures */
int
PushCaptures(Matcher &m, const char *s, const char *e)
{
  const int n = m.level == 0 && s != nullptr ? 1 : m.level;
  luaL_checkstack(m.L, n, "too many captures");
  for (int i = 0; i < n; ++i)
    PushCapture(m, i, s, e);
  return n;
}

bool
HasSpecials(const char *p, std::size_t lp) noexcept
{
  for (std::size_t i = 0; i < lp; ++i)
    if (p[i] != 0 && std::strchr(SPECIALS, p[i]) != nullptr)
      return true;
  return false;
}

/* a plain search, its comparisons counted */
const char *
FindPlain(Matcher &m, const char *s, std::size_t ls, const char *p,
          std::size_t lp)
{
  if (lp == 0)
    return s;
  if (lp > ls)
    return nullptr;
  const char *const last = s + (ls - lp);
  while (s <= last) {
    const void *hit = std::memchr(s, *p, std::size_t(last - s) + 1);
    if (hit == nullptr)
      return nullptr;
    const char *candidate = static_cast<const char *>(hit);
    m.Step(1 + std::size_t(candidate - s) / 64 + lp / 64);
    if (std::memcmp(candidate + 1, p + 1, lp - 1) == 0)
      return candidate;
    s = candidate + 1;
  }
  return nullptr;
}

int
FindOrMatch(lua_State *L, bool find)
{
  std::size_t ls, lp;
  const char *s = luaL_checklstring(L, 1, &ls);
  const char *p = luaL_checklstring(L, 2, &lp);
  const std::size_t init = StartIndex(luaL_optinteger(L, 3, 1), ls) - 1;
  if (init > ls) {
    luaL_pushfail(L);
    return 1;
  }

  Matcher m;
  InitMatcher(m, L, s, ls, p, lp);

  if (find && (lua_toboolean(L, 4) || !HasSpecials(p, lp))) {
    if (const char *hit = FindPlain(m, s + init, ls - init, p, lp)) {
      lua_pushinteger(L, (hit - s) + 1);
      lua_pushinteger(L, lua_Integer((hit - s) + lp));
      return 2;
    }
    luaL_pushfail(L);
    return 1;
  }

  const bool anchored = *p == '^';
  if (anchored) {
    ++p;
    --lp;
  }
  InitMatcher(m, L, s, ls, p, lp);
  const char *from = s + init;
  do {
    m.Reset();
    m.Step();
    if (const char *e = Match(m, from, p)) {
      if (find) {
        lua_pushinteger(L, (from - s) + 1);
        lua_pushinteger(L, e - s);
        return PushCaptures(m, nullptr, nullptr) + 2;
      }
      return PushCaptures(m, from, e);
    }
  } while (from++ < m.subject_end && !anchored);
  luaL_pushfail(L);
  return 1;
}

int
l_find(lua_State *L)
{
  return FindOrMatch(L, true);
}

int
l_match(lua_State *L)
{
  return FindOrMatch(L, false);
}

struct GmatchState {
  const char *from;
  const char *pattern;
  const char *last_match;
  Matcher m;
};

int
l_gmatch_next(lua_State *L)
{
  auto *g = static_cast<GmatchState *>(lua_touserdata(L, lua_upvalueindex(3)));
  g->m.L = L;
  for (const char *from = g->from; from <= g->m.subject_end; ++from) {
    g->m.Reset();
    g->m.Step();
    const char *e = Match(g->m, from, g->pattern);
    if (e != nullptr && e != g->last_match) {
      g->from = g->last_match = e;
      return PushCaptures(g->m, from, e);
    }
  }
  return 0;
}

int
l_gmatch(lua_State *L)
{
  std::size_t ls, lp;
  const char *s = luaL_checklstring(L, 1, &ls);
  const char *p = luaL_checklstring(L, 2, &lp);
  std::size_t init = StartIndex(luaL_optinteger(L, 3, 1), ls) - 1;
  /* the strings stay referenced by the closure */
  lua_settop(L, 2);
  auto *g = static_cast<GmatchState *>(lua_newuserdatauv(L, sizeof(GmatchState), 0));
  if (init > ls)
    init = ls + 1;
  InitMatcher(g->m, L, s, ls, p, lp);
  g->from = s + init;
  g->pattern = p;
  g->last_match = nullptr;
  lua_pushcclosure(L, l_gmatch_next, 3);
  return 1;
}

/* the replacement string with its %0..%9 and %% */
void
AppendReplacement(Matcher &m, luaL_Buffer &b, const char *s, const char *e)
{
  lua_State *L = m.L;
  std::size_t l;
  const char *text = lua_tolstring(L, 3, &l);
  const char *p;
  while ((p = static_cast<const char *>(std::memchr(text, ESCAPE, l))) != nullptr) {
    m.Step(1 + std::size_t(p - text) / 64);
    luaL_addlstring(&b, text, std::size_t(p - text));
    ++p;
    if (*p == ESCAPE)
      luaL_addchar(&b, *p);
    else if (*p == '0')
      luaL_addlstring(&b, s, std::size_t(e - s));
    else if (std::isdigit((unsigned char)*p)) {
      const char *start;
      const std::ptrdiff_t length = GetCapture(m, *p - '1', s, e, &start);
      if (length == CAPTURE_POSITION)
        luaL_addvalue(&b);
      else
        luaL_addlstring(&b, start, std::size_t(length));
    } else
      luaL_error(L, "invalid use of '%c' in replacement string", ESCAPE);
    l -= std::size_t(p + 1 - text);
    text = p + 1;
  }
  luaL_addlstring(&b, text, l);
}

/* whether the match was replaced (not kept as it stands) */
bool
AppendValue(Matcher &m, luaL_Buffer &b, const char *s, const char *e, int type)
{
  lua_State *L = m.L;
  switch (type) {
  case LUA_TFUNCTION: {
    lua_pushvalue(L, 3);
    const int n = PushCaptures(m, s, e);
    lua_call(L, n, 1);
    break;
  }
  case LUA_TTABLE:
    PushCapture(m, 0, s, e);
    lua_gettable(L, 3);
    break;
  default:
    AppendReplacement(m, b, s, e);
    return true;
  }

  if (!lua_toboolean(L, -1)) {
    lua_pop(L, 1);
    luaL_addlstring(&b, s, std::size_t(e - s));
    return false;
  }
  if (!lua_isstring(L, -1))
    luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
  luaL_addvalue(&b);
  return true;
}

int
l_gsub(lua_State *L)
{
  std::size_t ls, lp;
  const char *src = luaL_checklstring(L, 1, &ls);
  const char *p = luaL_checklstring(L, 2, &lp);
  const char *last_match = nullptr;
  const int type = lua_type(L, 3);
  const lua_Integer max_n = luaL_optinteger(L, 4, lua_Integer(ls) + 1);
  if (type != LUA_TNUMBER && type != LUA_TSTRING && type != LUA_TFUNCTION &&
      type != LUA_TTABLE)
    luaL_typeerror(L, 3, "string/function/table");

  luaL_Buffer b;
  luaL_buffinit(L, &b);
  const bool anchored = *p == '^';
  if (anchored) {
    ++p;
    --lp;
  }

  Matcher m;
  InitMatcher(m, L, src, ls, p, lp);
  lua_Integer n = 0;
  bool changed = false;
  while (n < max_n) {
    m.Reset();
    m.Step();
    const char *e = Match(m, src, p);
    if (e != nullptr && e != last_match) {
      ++n;
      changed = AppendValue(m, b, src, e, type) || changed;
      src = last_match = e;
    } else if (src < m.subject_end)
      luaL_addchar(&b, *src++);
    else
      break;
    if (anchored)
      break;
  }

  if (!changed)
    lua_pushvalue(L, 1);
  else {
    luaL_addlstring(&b, src, std::size_t(m.subject_end - src));
    luaL_pushresult(&b);
  }
  lua_pushinteger(L, n);
  return 2;
}

} // namespace

void
InstallPatternFunctions(lua_State *L)
{
  static constexpr luaL_Reg functions[] = {
    {"find", l_find},
    {"match", l_match},
    {"gmatch", l_gmatch},
    {"gsub", l_gsub},
    {nullptr, nullptr},
  };
  lua_getglobal(L, "string");
  luaL_setfuncs(L, functions, 0);
  lua_pop(L, 1);
}

} // namespace Lua
