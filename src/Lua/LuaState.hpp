#pragma once

#include <chrono>
#include <cstddef>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

struct lua_State;
struct luaL_Reg;

namespace Lua {

/** Closes the interpreter state it owns. */
struct StateDeleter {
  void operator()(lua_State *L) const noexcept;
};

using StatePtr = std::unique_ptr<lua_State, StateDeleter>;

/** An error message as the interpreter produced it (chunk name, line). */
class Error : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

/** A state with the five standard libraries, the text-only loaders and
    the table "zeplor" holding VERSION. */
StatePtr NewBasicState();

/** NewBasicState() with every binding and package.path: the state in
    which scripts run. */
StatePtr NewFullState();

/**
 * The longest one call into a script (its main chunk, a timer, a
 * handler) may run on the UI thread before it is stopped with an error.
 * Time in which a loop of the UI ran (a dialog the script opened) does
 * not count.  A script's calls share this time: each call gets what its
 * earlier calls left, and the time between two calls gives it back, up
 * to CALL_BUDGET, so that no script holds the UI thread more than half
 * of the time however its timers follow each other.
 */
constexpr std::chrono::milliseconds CALL_BUDGET{2000};

/** The memory one state may take; past it the script gets the
    interpreter's "not enough memory" error. */
constexpr std::size_t MEMORY_LIMIT = 64 * 1024 * 1024;

/**
 * Bounds the calls into scripts made in its lifetime: past the call's
 * share of time, or once the program is told to quit (SIGTERM, a forced
 * shutdown), every further instruction raises an error, so that not even
 * a pcall inside the script keeps it running.  The stop is logged with
 * the script's name and shown as a status message.  Time spent in a
 * nested call counts for the outer one too, and the nested call gets no
 * more than the outer one has left, unless a loop of the UI ran it (a
 * timer that fired while the outer script showed a dialog).
 */
class ScopeCallBudget {
public:
  struct Budget {
    lua_State *L;
    Budget *previous;
    std::chrono::steady_clock::time_point last;
    std::chrono::steady_clock::duration used{}, limit;
    unsigned long turns;
    const char *stop_reason = nullptr;
  };

private:
  Budget budget;

public:
  explicit ScopeCallBudget(lua_State *L) noexcept;
  ~ScopeCallBudget() noexcept;
  ScopeCallBudget(const ScopeCallBudget &) = delete;
  ScopeCallBudget &operator=(const ScopeCallBudget &) = delete;

  /** Why the call was stopped; null while it was not. */
  const char *GetStopReason() const noexcept {
    return budget.stop_reason;
  }
};

/**
 * Held by every native frame that calls into a state or may run a loop
 * of the UI for it (a callback, its error box, a transfer): while one is
 * on the stack the state is not closed; the outermost one's
 * CheckPersistent() closes it.
 */
class ScopeEntry {
  lua_State *const L;

public:
  explicit ScopeEntry(lua_State *L) noexcept;
  ~ScopeEntry() noexcept;
  ScopeEntry(const ScopeEntry &) = delete;
  ScopeEntry &operator=(const ScopeEntry &) = delete;
};

/** Whether a native frame of @p L is on the stack. */
[[gnu::pure]] bool IsEntered(lua_State *L) noexcept;

/** The outcome of CallScript(). */
struct CallResult {
  /** lua_pcall's result; on failure the error value is on the stack */
  int status;
  /** why the budget stopped the call, else null */
  const char *stop_reason;
  /** it failed for want of memory */
  bool out_of_memory;
};

/**
 * lua_pcall() of the function below @p nargs arguments under a
 * ScopeCallBudget, with no results; a memory error is logged with the
 * script's name.
 */
CallResult CallScript(lua_State *L, int nargs) noexcept;

/**
 * For a binding that may block (a transfer, a dialog, a file): raises
 * the stop error when the running call has used its time up or the
 * program quits.  Call it before and after the blocking part.
 */
void CheckBudget(lua_State *L);

/** The time the running call of @p L has left; CALL_BUDGET outside a
    bounded call. */
std::chrono::milliseconds RemainingBudget(lua_State *L) noexcept;

/**
 * Hides the metatable on top of the stack from getmetatable(): a script
 * that replaced a native object's "__gc" would skip its clean-up (and
 * leave hooks that point into a closed state) or run its own finalizer
 * beyond every time check.
 */
void ProtectMetatable(lua_State *L);

/** Marks the running call of @p L as out of time: a wait bound by
    RemainingBudget() that ran to its end took it all, even when the
    clock says a little is left. */
void UseUpBudget(lua_State *L) noexcept;

/** Whether the program quits: scripts must stop.  Not pure: the signal
    thread sets the request. */
bool IsQuitting() noexcept;

/**
 * Whether the UI thread has been inside a script for at least @p d
 * without looking at the clock and without running a loop of the UI:
 * held in one library call that no budget check reaches.  Any thread.
 */
bool IsHeldInCall(std::chrono::steady_clock::duration d) noexcept;

/** The script's file, named in the log lines of its state. */
void SetScriptName(lua_State *L, const char *path);

/** The name that SetScriptName() gave, else "?". */
[[gnu::pure]] const char *GetScriptName(lua_State *L) noexcept;

/**
 * Counts @p size bytes that an object of the script holds outside the
 * interpreter (a transfer's handle) against MEMORY_LIMIT; false, and
 * nothing counted, when they do not fit.
 */
bool ReserveMemory(lua_State *L, std::size_t size) noexcept;
void ReleaseMemory(lua_State *L, std::size_t size) noexcept;

/**
 * The file that a script may load as @p name: it must lie inside the
 * "lua" folder of the data folder, where a relative name starts (links
 * resolved).  Empty when it lies outside.
 */
std::string ResolveScriptPath(std::string_view name);

/** Loads the file (text only) and runs its main chunk; throws on every
    failure. */
void RunFile(lua_State *L, const char *path);

/**
 * The longest chain of scripts started one by another (RunLuaFile from
 * a running script, at once or from its timer): the pilot's own start
 * is the first.
 */
constexpr unsigned MAX_SCRIPT_CHAIN = 8;

/** The state whose call runs now (innermost), else null. */
[[gnu::pure]] lua_State *GetRunningState() noexcept;

/** Where @p L stands in its chain of starts: 1 for the pilot's own. */
[[gnu::pure]] unsigned GetChainDepth(lua_State *L) noexcept;
void SetChainDepth(lua_State *L, unsigned depth) noexcept;

/**
 * Runs the script at @p path in a fresh full state.  True when it left
 * timers or handlers behind and stays as a background script; else its
 * state is closed.  Throws what RunFile() throws, after closing the state.
 * Started from a running script, it is one more link of that script's
 * chain; past MAX_SCRIPT_CHAIN it is refused (logged, false).
 */
bool StartFile(const char *path);

/** Closes every background script (shutdown). */
void StopAllBackground() noexcept;

/** The number of background scripts (tests, benchmarks). */
[[gnu::pure]] unsigned CountBackground() noexcept;

/* the persistent objects that keep a script alive */
void InitPersistent(lua_State *L);
void AddPersistentObject(lua_State *L, void *object);
void RemovePersistentObject(lua_State *L, void *object);
bool HasPersistentObjects(lua_State *L);
using PersistentCallback = void (*)(lua_State *L);
void SetPersistentCallback(lua_State *L, PersistentCallback callback);
/** After every callback, outside its ScopeEntry: closes a background
    state left with nothing persistent and no native frame or Lua code of
    it running.  The caller must not touch @p L afterwards unless it knows
    the state is still alive. */
void CheckPersistent(lua_State *L);

/* errors */
using CatchCallback = void (*)(lua_State *L, std::exception_ptr error);
void SetCatchCallback(lua_State *L, CatchCallback callback);
void CallCatchCallback(lua_State *L, std::exception_ptr error);
/** The error value on top as a Lua::Error, popped. */
Error PopError(lua_State *L);
/** Its own message and those nested, joined by "; ". */
std::string GetFullMessage(std::exception_ptr error) noexcept;
void PushException(lua_State *L, std::exception_ptr error);
[[noreturn]] void RaiseException(lua_State *L, std::exception_ptr error);

/* values under a light-userdata key of the registry */
void PushRegistry(lua_State *L, const void *key);
/** Stores the value on top (popped) under @p key. */
void SetRegistry(lua_State *L, const void *key);
void ClearRegistry(lua_State *L, const void *key);

/* conversions */
double ToAngle(lua_State *L, int idx);
void PushAngle(lua_State *L, double radians);
void PushOptionalAngle(lua_State *L, bool valid, double radians);
void PushOptionalNumber(lua_State *L, bool valid, double value);
void SetField(lua_State *L, int table, const char *name, long long value);

/** "Invalid parameters" unless the stack holds @p n values. */
void CheckArgs(lua_State *L, int n);

/** A table in "zeplor" whose __index is @p index, with these functions. */
void NewIndexedTable(lua_State *L, const char *name, int (*index)(lua_State *),
                     const luaL_Reg *functions);

/** The key that an __index function looks up: its second value, when
    it is a string. */
class IndexKey {
  const char *name;

public:
  explicit IndexKey(lua_State *L) noexcept;

  /** Whether the key is a string; no other key names a field. */
  explicit operator bool() const noexcept {
    return name != nullptr;
  }

  /** Whether the (string) key is @p key. */
  bool operator()(const char *key) const noexcept {
    return std::strcmp(name, key) == 0;
  }

  const char *c_str() const noexcept {
    return name;
  }
};

/* the registration functions, in the order NewFullState() calls them */
void InitLog(lua_State *L);
void InitHttp(lua_State *L);
void InitTimer(lua_State *L);
void InitGeo(lua_State *L);
void InitMap(lua_State *L);
void InitBlackboard(lua_State *L);
void InitDialogs(lua_State *L);
void InitLegacy(lua_State *L);
void InitAirspace(lua_State *L);
void InitTask(lua_State *L);
void InitSettings(lua_State *L);
void InitWind(lua_State *L);
void InitLogger(lua_State *L);
void InitTracking(lua_State *L);
void InitReplay(lua_State *L);
void InitInputEvent(lua_State *L);

/** The catch callback of InitDialogs(): a "Lua" error box. */
void ReportCallbackError(lua_State *L, std::exception_ptr error);

} // namespace Lua
