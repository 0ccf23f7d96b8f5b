#include "LuaState.hpp"
#include "LibraryBounds.hpp"
#include "Shell/ExitAction.hpp"
#include "Shell/OS/Signals.hpp"
#include "Shell/Version.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileType.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Toolkit/Window/EventLoopTurns.hpp"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace Lua {

namespace {

using SteadyClock = std::chrono::steady_clock;

/* what a state keeps of its own: its memory and its share of time */
struct StateInfo {
  std::size_t used = 0;
  std::string name;
  /* the time its next call may take; refilled by the time between
     calls, up to CALL_BUDGET */
  SteadyClock::duration credit = CALL_BUDGET;
  SteadyClock::time_point last_end{};
  unsigned depth = 0;
  /* native frames of this state on the stack (ScopeEntry) */
  unsigned entries = 0;
  /* its place in a chain of scripts started one by another */
  unsigned chain = 1;
};

StateInfo &
GetInfo(lua_State *L) noexcept
{
  void *ud;
  lua_getallocf(L, &ud);
  return *static_cast<StateInfo *>(ud);
}

/* refuses to grow past the limit; shrinking never fails, as the
   interpreter requires */
void *
Allocate(void *ud, void *ptr, std::size_t osize, std::size_t nsize) noexcept
{
  auto &info = *static_cast<StateInfo *>(ud);
  const std::size_t old = ptr != nullptr ? osize : 0;
  if (nsize == 0) {
    std::free(ptr);
    info.used -= old;
    return nullptr;
  }

  if (nsize > old && nsize - old > MEMORY_LIMIT - std::min(info.used, MEMORY_LIMIT))
    return nullptr;

  void *p = std::realloc(ptr, nsize);
  if (p == nullptr)
    /* the interpreter takes a shrink for granted: keep the larger block */
    return nsize <= old ? ptr : nullptr;
  info.used = info.used - old + nsize;
  return p;
}

/* instructions between two looks at the clock */
constexpr int HOOK_COUNT = 1000;

/* the calls into scripts, innermost first; UI thread */
thread_local ScopeCallBudget::Budget *current_budget = nullptr;

/* what another thread sees of them: calls running, and when one of them
   last looked at the clock, at which turn of the UI's loops */
std::atomic<unsigned> active_calls{0};
std::atomic<SteadyClock::rep> last_progress{0};
std::atomic<unsigned long> progress_turns{0};

ScopeCallBudget::Budget *
FindBudget(lua_State *L) noexcept
{
  auto *b = current_budget;
  while (b != nullptr && b->L != L)
    b = b->previous;
  return b;
}

/* the time since the last look counts, unless a loop of the UI ran
   meanwhile: then the script waited in a dialog */
void
Account(ScopeCallBudget::Budget &b) noexcept
{
  const auto now = SteadyClock::now();
  const unsigned long turns = UI::GetEventLoopTurns();
  if (turns == b.turns)
    b.used += now - b.last;
  b.last = now;
  b.turns = turns;

  last_progress.store(now.time_since_epoch().count(), std::memory_order_relaxed);
  progress_turns.store(turns, std::memory_order_relaxed);
}

const char *
Verdict(const ScopeCallBudget::Budget &b) noexcept
{
  if (IsQuitting())
    return "the program quits";
  if (b.used >= b.limit)
    return b.limit >= CALL_BUDGET
      ? "it ran longer than 2 s"
      : "it used up its share of time";
  return nullptr;
}

void BudgetHook(lua_State *L, lua_Debug *ar);

/* the first stop is logged; every instruction fails from now on, even
   after a pcall */
[[noreturn]] void
Stop(lua_State *L, ScopeCallBudget::Budget &b, const char *reason,
     const char *source)
{
  if (b.stop_reason == nullptr) {
    b.stop_reason = reason;
    const char *name = GetInfo(L).name.empty() && source != nullptr
      ? source : GetScriptName(L);
    LogFormat("Lua script {} stopped: {}", name, reason);
    if (!IsQuitting())
      AddStatusMessage(TranslateText("Lua script stopped: it ran too long"),
                       name);
  }

  lua_sethook(L, BudgetHook, LUA_MASKCOUNT, 1);
  luaL_error(L, "script stopped: %s", b.stop_reason);
  __builtin_unreachable();
}

void
BudgetHook(lua_State *L, lua_Debug *ar)
{
  auto *const budget = FindBudget(L);
  if (budget == nullptr) {
    if (lua_gethookcount(L) != HOOK_COUNT)
      lua_sethook(L, BudgetHook, LUA_MASKCOUNT, HOOK_COUNT);
    return;
  }

  const char *reason = budget->stop_reason;
  if (reason == nullptr) {
    Account(*budget);
    reason = Verdict(*budget);
    if (reason == nullptr) {
      if (lua_gethookcount(L) != HOOK_COUNT)
        lua_sethook(L, BudgetHook, LUA_MASKCOUNT, HOOK_COUNT);
      return;
    }
  }

  lua_getinfo(L, "S", ar);
  Stop(L, *budget, reason, ar->source != nullptr && *ar->source == '@'
       ? ar->source + 1 : ar->short_src);
}

/* the message handler of xpcall: not run for a stop, which raises its
   error inside the hook, where no hook would end an endless handler */
int
l_handler_guard(lua_State *L)
{
  if (const auto *b = FindBudget(L); b != nullptr && b->stop_reason != nullptr)
    return 1;
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

int
l_xpcall(lua_State *L)
{
  luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_pushvalue(L, 2);
  lua_pushcclosure(L, l_handler_guard, 1);
  lua_replace(L, 2);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

/* the interpreter runs finalizers with the hooks off, also while the
   state closes: a script's finalizer would escape every time check */
int
l_setmetatable(lua_State *L)
{
  /* the library's own checks, here so that their messages name the
     function */
  luaL_checktype(L, 1, LUA_TTABLE);
  const int t = lua_type(L, 2);
  luaL_argexpected(L, t == LUA_TNIL || t == LUA_TTABLE, 2, "nil or table");
  if (t == LUA_TTABLE) {
    lua_pushliteral(L, "__gc");
    const bool finalizer = lua_rawget(L, 2) != LUA_TNIL;
    lua_pop(L, 1);
    if (finalizer)
      return luaL_error(L, "__gc is not available to scripts");
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

/* the library's loop runs once per copy, also for empty ones: an empty
   result must not take 2^63 turns */
int
l_rep(lua_State *L)
{
  size_t l, lsep;
  luaL_checklstring(L, 1, &l);
  luaL_checkinteger(L, 2);
  luaL_optlstring(L, 3, "", &lsep);
  if (l + lsep == 0) {
    lua_pushliteral(L, "");
    return 1;
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

} // namespace

bool
IsQuitting() noexcept
{
  return IsTerminationRequested() || IsForceClose();
}

bool
IsHeldInCall(SteadyClock::duration d) noexcept
{
  if (active_calls.load() == 0 ||
      UI::GetEventLoopTurns() != progress_turns.load(std::memory_order_relaxed))
    return false;
  const SteadyClock::time_point last{
    SteadyClock::duration{last_progress.load(std::memory_order_relaxed)}};
  return SteadyClock::now() - last >= d;
}

void
SetScriptName(lua_State *L, const char *path)
{
  GetInfo(L).name = path;
}

const char *
GetScriptName(lua_State *L) noexcept
{
  const std::string &name = GetInfo(L).name;
  return name.empty() ? "?" : name.c_str();
}

bool
ReserveMemory(lua_State *L, std::size_t size) noexcept
{
  StateInfo &info = GetInfo(L);
  if (size > MEMORY_LIMIT - std::min(info.used, MEMORY_LIMIT))
    return false;
  info.used += size;
  return true;
}

void
ReleaseMemory(lua_State *L, std::size_t size) noexcept
{
  GetInfo(L).used -= size;
}

ScopeCallBudget::ScopeCallBudget(lua_State *L) noexcept
  :budget{L, current_budget, SteadyClock::now(), {}, {},
          UI::GetEventLoopTurns()}
{
  StateInfo &info = GetInfo(L);
  if (info.depth++ == 0 && info.last_end != SteadyClock::time_point{})
    info.credit = std::min<SteadyClock::duration>(
      CALL_BUDGET, info.credit + (budget.last - info.last_end));
  budget.limit = info.credit;

  /* called straight from another script (no loop of the UI between, so
     not a timer firing in its dialog): it runs in that script's time */
  if (auto *outer = current_budget;
      outer != nullptr && outer->turns == budget.turns) {
    Account(*outer);
    const auto left = outer->used < outer->limit
      ? outer->limit - outer->used : SteadyClock::duration::zero();
    budget.limit = std::min(budget.limit, left);
  }
  current_budget = &budget;

  if (active_calls++ == 0) {
    last_progress.store(budget.last.time_since_epoch().count(),
                        std::memory_order_relaxed);
    progress_turns.store(budget.turns, std::memory_order_relaxed);
  }
}

ScopeCallBudget::~ScopeCallBudget() noexcept
{
  lua_State *L = budget.L;
  Account(budget);
  StateInfo &info = GetInfo(L);
  info.credit = budget.used < info.credit
    ? info.credit - budget.used : SteadyClock::duration::zero();
  if (--info.depth == 0)
    info.last_end = budget.last;

  current_budget = budget.previous;
  --active_calls;
  lua_sethook(L, BudgetHook, LUA_MASKCOUNT, HOOK_COUNT);
}

void
CheckBudget(lua_State *L)
{
  auto *const b = FindBudget(L);
  if (b == nullptr)
    return;
  const char *reason = b->stop_reason;
  if (reason == nullptr) {
    Account(*b);
    reason = Verdict(*b);
    if (reason == nullptr)
      return;
  }
  Stop(L, *b, reason, nullptr);
}

std::chrono::milliseconds
RemainingBudget(lua_State *L) noexcept
{
  auto *const b = FindBudget(L);
  if (b == nullptr)
    return CALL_BUDGET;
  Account(*b);
  if (b->stop_reason != nullptr || b->used >= b->limit)
    return std::chrono::milliseconds::zero();
  return std::chrono::ceil<std::chrono::milliseconds>(b->limit - b->used);
}

void
ProtectMetatable(lua_State *L)
{
  lua_pushboolean(L, false);
  lua_setfield(L, -2, "__metatable");
}

void
UseUpBudget(lua_State *L) noexcept
{
  if (auto *const b = FindBudget(L); b != nullptr && b->used < b->limit)
    b->used = b->limit;
}

ScopeEntry::ScopeEntry(lua_State *_L) noexcept
  :L(_L)
{
  ++GetInfo(L).entries;
}

ScopeEntry::~ScopeEntry() noexcept
{
  --GetInfo(L).entries;
}

lua_State *
GetRunningState() noexcept
{
  return current_budget != nullptr ? current_budget->L : nullptr;
}

unsigned
GetChainDepth(lua_State *L) noexcept
{
  return GetInfo(L).chain;
}

void
SetChainDepth(lua_State *L, unsigned depth) noexcept
{
  GetInfo(L).chain = depth;
}

bool
IsEntered(lua_State *L) noexcept
{
  return GetInfo(L).entries > 0;
}

CallResult
CallScript(lua_State *L, int nargs) noexcept
{
  CallResult result;
  {
    const ScopeEntry entry{L};
    const ScopeCallBudget budget{L};
    result.status = lua_pcall(L, nargs, 0, 0);
    result.stop_reason = budget.GetStopReason();
  }
  /* the library's buffers raise the same text as a plain error */
  result.out_of_memory = result.status == LUA_ERRMEM ||
    (result.status != LUA_OK && lua_type(L, -1) == LUA_TSTRING &&
     std::strcmp(lua_tostring(L, -1), "not enough memory") == 0);
  if (result.out_of_memory)
    LogFormat("Lua script {}: not enough memory (limit {} MiB)",
              GetScriptName(L), MEMORY_LIMIT >> 20);
  return result;
}

std::string
ResolveScriptPath(std::string_view name)
{
  return ResolveInsideFolder(
    MakeLocalPath(GetFileTypeSubdirectory(FileType::LUA)).c_str(), name);
}

void
StateDeleter::operator()(lua_State *L) const noexcept
{
  void *ud;
  lua_getallocf(L, &ud);
  lua_close(L);
  delete static_cast<StateInfo *>(ud);
}

namespace {

/* "load" with the mode forced to text: the interpreter does not verify
   precompiled chunks, and a crafted one corrupts memory */
int
l_load(lua_State *L)
{
  if (lua_gettop(L) < 3)
    lua_settop(L, 3);
  lua_pushliteral(L, "t");
  lua_replace(L, 3);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

/* without a file name these would read the standard input and block */
int
l_loadfile(lua_State *L)
{
  const char *name = luaL_checkstring(L, 1);
  const int env = !lua_isnone(L, 3) ? 3 : 0;
  const std::string path = ResolveScriptPath(name);
  if (path.empty()) {
    luaL_pushfail(L);
    lua_pushfstring(L, "cannot open %s: outside the lua folder", name);
    return 2;
  }
  if (LoadBoundedFile(L, path.c_str()) == LUA_OK) {
    if (env != 0) {
      lua_pushvalue(L, env);
      if (!lua_setupvalue(L, -2, 1))
        lua_pop(L, 1);
    }
    return 1;
  }
  luaL_pushfail(L);
  lua_insert(L, -2);
  return 2;
}

int
l_dofile(lua_State *L)
{
  const char *name = luaL_checkstring(L, 1);
  lua_settop(L, 1);
  bool loaded = false;
  {
    const std::string path = ResolveScriptPath(name);
    if (path.empty())
      /* an error that tells nothing of the file */
      lua_pushfstring(L, "cannot open %s: outside the lua folder", name);
    else
      loaded = LoadBoundedFile(L, path.c_str()) == LUA_OK;
  }
  if (!loaded)
    return lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - 1;
}

/* package.searchpath tried only files of the lua folder: it must not
   tell whether a file elsewhere exists */
int
l_searchpath(lua_State *L)
{
  const char *name = luaL_checkstring(L, 1);
  const char *path = luaL_checkstring(L, 2);
  const char *sep = luaL_optstring(L, 3, ".");
  const char *rep = luaL_optstring(L, 4, LUA_DIRSEP);

  std::string module = name;
  if (*sep != 0)
    for (std::size_t i = 0; (i = module.find(sep, i)) != module.npos;
         i += std::strlen(rep))
      module.replace(i, std::strlen(sep), rep);

  std::string tried;
  std::string_view templates{path};
  while (!templates.empty()) {
    const auto end = std::min(templates.find(*LUA_PATH_SEP), templates.size());
    std::string file{templates.substr(0, end)};
    templates.remove_prefix(std::min(end + 1, templates.size()));
    if (file.empty())
      continue;
    for (std::size_t i = 0; (i = file.find(*LUA_PATH_MARK, i)) != file.npos;
         i += module.size())
      file.replace(i, 1, module);

    const std::string resolved = ResolveScriptPath(file);
    if (!resolved.empty()) {
      if (std::FILE *f = std::fopen(resolved.c_str(), "r")) {
        std::fclose(f);
        lua_pushstring(L, file.c_str());
        return 1;
      }
    }
    tried += "\n\tno file '";
    tried += file;
    tried += resolved.empty() ? "' (outside the lua folder)" : "'";
  }
  luaL_pushfail(L);
  lua_pushstring(L, tried.c_str());
  return 2;
}

/* require's searcher for Lua files, text only */
int
l_searcher_lua(lua_State *L)
{
  const char *name = luaL_checkstring(L, 1);
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "searchpath");
  lua_pushstring(L, name);
  lua_getfield(L, -3, "path");
  lua_call(L, 2, 2);
  if (lua_isnil(L, -2))
    return 1; /* the list of files tried */
  const char *filename = lua_tostring(L, -2);
  /* a script may point package.path anywhere */
  if (ResolveScriptPath(filename).empty())
    return luaL_error(L, "module '%s': file '%s' is outside the lua folder",
                      name, filename);
  if (LoadBoundedFile(L, filename) != LUA_OK)
    return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s",
                      name, filename, lua_tostring(L, -1));
  lua_pushstring(L, filename);
  return 2;
}

/* no native code: no loadlib, no cpath, only the preload and the text
   searcher */
void
RestrictPackage(lua_State *L)
{
  lua_getglobal(L, "package");
  lua_pushnil(L);
  lua_setfield(L, -2, "loadlib");
  lua_pushliteral(L, "");
  lua_setfield(L, -2, "cpath");
  lua_pushcfunction(L, l_searchpath);
  lua_setfield(L, -2, "searchpath");

  lua_getfield(L, -1, "searchers");
  lua_rawgeti(L, -1, 1); /* the preload searcher */
  lua_createtable(L, 2, 0);
  lua_insert(L, -2);
  lua_rawseti(L, -2, 1);
  lua_pushvalue(L, -3); /* package, as the standard searchers keep it */
  lua_pushcclosure(L, l_searcher_lua, 1);
  lua_rawseti(L, -2, 2);
  lua_setfield(L, -3, "searchers");
  lua_pop(L, 2);
}

int
Panic(lua_State *L)
{
  const char *message = lua_tostring(L, -1);
  LogFormat("Lua: error outside a protected call: {}",
            message != nullptr ? message : "?");
  return 0;
}

void
ReplaceLoaders(lua_State *L)
{
  lua_getglobal(L, "load");
  lua_pushcclosure(L, l_load, 1);
  lua_setglobal(L, "load");
  lua_register(L, "loadfile", l_loadfile);
  lua_register(L, "dofile", l_dofile);
}

} // namespace

StatePtr
NewBasicState()
{
  auto info = std::make_unique<StateInfo>();
  StatePtr state{lua_newstate(Allocate, info.get())};
  if (!state)
    throw std::bad_alloc();
  info.release();
  lua_State *L = state.get();
  lua_atpanic(L, Panic);
  /* warn() writes nowhere: no standard error for scripts */
  lua_setwarnf(L, nullptr, nullptr);

  lua_pushboolean(L, true);
  lua_setfield(L, LUA_REGISTRYINDEX, "LUA_NOENV");

  static constexpr luaL_Reg libs[] = {
    {"_G", luaopen_base},
    {LUA_LOADLIBNAME, luaopen_package},
    {LUA_TABLIBNAME, luaopen_table},
    {LUA_STRLIBNAME, luaopen_string},
    {LUA_MATHLIBNAME, luaopen_math},
  };
  for (const auto &lib : libs) {
    luaL_requiref(L, lib.name, lib.func, 1);
    lua_pop(L, 1);
  }

  ReplaceLoaders(L);
  RestrictPackage(L);
  lua_getglobal(L, "xpcall");
  lua_pushcclosure(L, l_xpcall, 1);
  lua_setglobal(L, "xpcall");
  lua_getglobal(L, "setmetatable");
  lua_pushcclosure(L, l_setmetatable, 1);
  lua_setglobal(L, "setmetatable");
  lua_getglobal(L, "string");
  lua_getfield(L, -1, "rep");
  lua_pushcclosure(L, l_rep, 1);
  lua_setfield(L, -2, "rep");
  lua_pop(L, 1);
  InstallLibraryBounds(L);
  lua_sethook(L, BudgetHook, LUA_MASKCOUNT, HOOK_COUNT);

  lua_newtable(L);
  lua_pushstring(L, zeplor_version);
  lua_setfield(L, -2, "VERSION");
  lua_setglobal(L, "zeplor");
  return state;
}

StatePtr
NewFullState()
{
  StatePtr state = NewBasicState();
  lua_State *L = state.get();

  InitLog(L);
  InitPersistent(L);
  InitHttp(L);
  InitTimer(L);
  InitGeo(L);
  InitMap(L);
  InitBlackboard(L);
  InitDialogs(L);
  InitLegacy(L);
  InitAirspace(L);
  InitTask(L);
  InitSettings(L);
  InitWind(L);
  InitLogger(L);
  InitTracking(L);
  InitReplay(L);
  InitInputEvent(L);

  /* require finds a module only as "NAME.lua" in the "lua" folder */
  const auto folder = MakeLocalPath(GetFileTypeSubdirectory(FileType::LUA));
  std::string path = folder.c_str();
  path += "/?.lua";
  lua_getglobal(L, "package");
  lua_pushstring(L, path.c_str());
  lua_setfield(L, -2, "path");
  lua_pop(L, 1);
  return state;
}

namespace {

struct FileCloser {
  void operator()(std::FILE *f) const noexcept { std::fclose(f); }
};

std::string
ReadWholeFile(const char *path)
{
  std::unique_ptr<std::FILE, FileCloser> file{std::fopen(path, "rb")};
  if (!file)
    throw std::runtime_error("Failed to open Lua file");
  if (std::fseek(file.get(), 0, SEEK_END) != 0)
    throw std::runtime_error("Failed to seek Lua file");
  const long size = std::ftell(file.get());
  if (size < 0)
    throw std::runtime_error("Failed to size Lua file");
  /* read outside the interpreter's memory: a file past the limit could
     never run, and must not take the program's memory first */
  if (std::size_t(size) > MEMORY_LIMIT) {
    LogFormat("Lua script {}: not enough memory (limit {} MiB)",
              path, MEMORY_LIMIT >> 20);
    throw Error(std::string(path) + ": not enough memory");
  }
  /* the parser runs outside every time check */
  if (std::size_t(size) > CHUNK_LIMIT)
    throw Error(std::string(path) + ": chunk too big (limit " +
                std::to_string(CHUNK_LIMIT >> 20) + " MiB)");
  if (std::fseek(file.get(), 0, SEEK_SET) != 0)
    throw std::runtime_error("Failed to rewind Lua file");
  std::string buffer(std::size_t(size), '\0');
  if (std::fread(buffer.data(), 1, buffer.size(), file.get()) != buffer.size())
    throw std::runtime_error("Failed to read Lua file");
  return buffer;
}

} // namespace

void
RunFile(lua_State *L, const char *path)
{
  const std::string buffer = ReadWholeFile(path);
  std::string_view text{buffer};
  if (text.size() >= 3 && text.starts_with("\xef\xbb\xbf"))
    text.remove_prefix(3);
  if (text.starts_with('#')) {
    /* keep the line feed, so that line numbers stay right */
    const auto lf = text.find('\n');
    text = lf == text.npos ? std::string_view{} : text.substr(lf);
  }

  const std::string chunkname = std::string("@") + path;
  SetScriptName(L, path);
  const int loaded = luaL_loadbufferx(L, text.data(), text.size(),
                                      chunkname.c_str(), "t");
  if (loaded == LUA_ERRMEM)
    throw Error(std::string(path) + ": not enough memory");
  if (loaded != LUA_OK)
    throw PopError(L);

  const auto result = CallScript(L, 0);
  if (result.out_of_memory) {
    lua_pop(L, 1);
    throw Error(std::string(path) + ": not enough memory");
  }
  if (result.status != LUA_OK)
    throw PopError(L);
}

/* persistent objects */

static constexpr const char *PERSISTENT_TABLE = "zeplor.persistent_table";
static constexpr const char *PERSISTENT_CALLBACK = "zeplor.persistent_callback";
static constexpr const char *CATCH_CALLBACK = "zeplor.catch_callback";

void
InitPersistent(lua_State *L)
{
  lua_newtable(L);
  lua_setfield(L, LUA_REGISTRYINDEX, PERSISTENT_TABLE);
}

static void
SetPersistent(lua_State *L, void *object, bool value)
{
  lua_getfield(L, LUA_REGISTRYINDEX, PERSISTENT_TABLE);
  if (lua_istable(L, -1)) {
    lua_pushlightuserdata(L, object);
    if (value)
      lua_pushboolean(L, true);
    else
      lua_pushnil(L);
    lua_rawset(L, -3);
  }
  lua_pop(L, 1);
}

void
AddPersistentObject(lua_State *L, void *object)
{
  SetPersistent(L, object, true);
}

void
RemovePersistentObject(lua_State *L, void *object)
{
  SetPersistent(L, object, false);
}

bool
HasPersistentObjects(lua_State *L)
{
  lua_getfield(L, LUA_REGISTRYINDEX, PERSISTENT_TABLE);
  bool result = false;
  if (lua_istable(L, -1)) {
    lua_pushnil(L);
    if (lua_next(L, -2)) {
      result = true;
      lua_pop(L, 2);
    }
  }
  lua_pop(L, 1);
  return result;
}

void
SetPersistentCallback(lua_State *L, PersistentCallback callback)
{
  lua_pushlightuserdata(L, reinterpret_cast<void *>(callback));
  lua_setfield(L, LUA_REGISTRYINDEX, PERSISTENT_CALLBACK);
}

void
CheckPersistent(lua_State *L)
{
  lua_getfield(L, LUA_REGISTRYINDEX, PERSISTENT_CALLBACK);
  auto callback = reinterpret_cast<PersistentCallback>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  if (callback == nullptr)
    return;

  if (HasPersistentObjects(L))
    return;

  /* an outer frame of it is still on the stack (a callback whose error
     box ran this one): that frame checks again on its way out */
  if (IsEntered(L))
    return;

  /* never close a state from inside its own running code */
  lua_Debug ar;
  if (lua_getstack(L, 0, &ar))
    return;

  callback(L);
}

/* errors */

void
SetCatchCallback(lua_State *L, CatchCallback callback)
{
  lua_pushlightuserdata(L, reinterpret_cast<void *>(callback));
  lua_setfield(L, LUA_REGISTRYINDEX, CATCH_CALLBACK);
}

void
CallCatchCallback(lua_State *L, std::exception_ptr error)
{
  lua_getfield(L, LUA_REGISTRYINDEX, CATCH_CALLBACK);
  auto callback = reinterpret_cast<CatchCallback>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  if (callback != nullptr)
    callback(L, std::move(error));
}

Error
PopError(lua_State *L)
{
  const char *text = lua_tostring(L, -1);
  Error error(text != nullptr ? text : "Unknown error");
  lua_pop(L, 1);
  return error;
}

static void
AppendMessages(std::string &out, const std::exception &e)
{
  if (!out.empty())
    out += "; ";
  out += e.what();
  try {
    std::rethrow_if_nested(e);
  } catch (const std::exception &nested) {
    AppendMessages(out, nested);
  } catch (...) {
  }
}

std::string
GetFullMessage(std::exception_ptr error) noexcept
{
  try {
    std::rethrow_exception(error);
  } catch (const std::exception &e) {
    std::string out;
    AppendMessages(out, e);
    return out;
  } catch (...) {
    return "Unknown exception";
  }
}

void
PushException(lua_State *L, std::exception_ptr error)
{
  lua_pushstring(L, GetFullMessage(std::move(error)).c_str());
}

void
RaiseException(lua_State *L, std::exception_ptr error)
{
  PushException(L, std::move(error));
  /* the exception object is gone before the jump */
  error = nullptr;
  lua_error(L);
  __builtin_unreachable();
}

/* registry */

void
PushRegistry(lua_State *L, const void *key)
{
  lua_rawgetp(L, LUA_REGISTRYINDEX, key);
}

void
SetRegistry(lua_State *L, const void *key)
{
  lua_rawsetp(L, LUA_REGISTRYINDEX, key);
}

void
ClearRegistry(lua_State *L, const void *key)
{
  lua_pushnil(L);
  lua_rawsetp(L, LUA_REGISTRYINDEX, key);
}

/* conversions */

double
ToAngle(lua_State *L, int idx)
{
  return luaL_checknumber(L, idx) * 0.017453292519943295;
}

void
PushAngle(lua_State *L, double radians)
{
  lua_pushnumber(L, radians * 57.2957795131);
}

void
PushOptionalAngle(lua_State *L, bool valid, double radians)
{
  if (valid)
    PushAngle(L, radians);
  else
    lua_pushnil(L);
}

void
PushOptionalNumber(lua_State *L, bool valid, double value)
{
  if (valid)
    lua_pushnumber(L, value);
  else
    lua_pushnil(L);
}

void
SetField(lua_State *L, int table, const char *name, long long value)
{
  table = lua_absindex(L, table);
  lua_pushinteger(L, value);
  lua_setfield(L, table, name);
}

void
CheckArgs(lua_State *L, int n)
{
  if (lua_gettop(L) != n)
    luaL_error(L, "Invalid parameters");
}

void
NewIndexedTable(lua_State *L, const char *name, int (*index)(lua_State *),
                const luaL_Reg *functions)
{
  lua_getglobal(L, "zeplor");
  lua_newtable(L);
  lua_newtable(L);
  lua_pushcfunction(L, index);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  if (functions != nullptr)
    luaL_setfuncs(L, functions, 0);
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
}

IndexKey::IndexKey(lua_State *L) noexcept
  :name(lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : nullptr)
{
}

} // namespace Lua
