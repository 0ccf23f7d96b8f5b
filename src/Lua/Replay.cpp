#include "LuaState.hpp"
#include "Shell/Components.hpp"
#include "Shell/BackendAccess.hpp"
#include "Shell/Input/EventHandlers.hpp"
#include "RecordingReplay/Replay.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "GlideComputer/MergeThread.hpp"
#include "GlideComputer/CalculationThread.hpp"
#include "GlideComputer/GlideComputerHooks.hpp"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <sys/stat.h>

#include <string>

namespace Lua {

namespace {

Replay *
GetReplay() noexcept
{
  return backend_components != nullptr ? backend_components->replay.get()
                                        : nullptr;
}

int
l_replay_index(lua_State *L)
{
  const IndexKey is{L};
  if (!is)
    return 0;
  const Replay *replay = GetReplay();

  if (is("time_scale")) {
    lua_pushinteger(L, replay != nullptr ? (long long)replay->GetTimeScale() : 0);
  } else if (is("virtual_time")) {
    const double t = replay != nullptr ? replay->GetVirtualTime() : -1;
    PushOptionalNumber(L, t >= 0, t);
  } else if (is("is_active")) {
    lua_pushboolean(L, replay != nullptr && replay->IsActive());
  } else
    return 0;
  return 1;
}

int
l_set_time_scale(lua_State *L)
{
  CheckArgs(L, 1);
  const float scale = float(luaL_checknumber(L, 1));
  if (Replay *replay = GetReplay())
    replay->SetTimeScale(scale);
  return 0;
}

int
l_fast_forward(lua_State *L)
{
  CheckArgs(L, 1);
  const double seconds = luaL_checknumber(L, 1);
  CheckBudget(L);
  Replay *replay = GetReplay();
  const bool done = replay != nullptr && replay->IsActive() &&
    replay->FastForwardBy(seconds);
  CheckBudget(L);
  lua_pushboolean(L, done);
  return 1;
}

/* only a regular file of the data folder (links resolved), so that a
   script learns nothing of others, nor reads a device without end;
   empty when refused */
std::string
ReplayFilePath(const char *path)
{
  const std::string resolved =
    ResolveInsideFolder(GetPrimaryDataPath().c_str(), path);
  struct stat st;
  if (resolved.empty() || ::stat(resolved.c_str(), &st) != 0 ||
      !S_ISREG(st.st_mode))
    return {};
  return resolved;
}

/* the replay's own errors stay in the log (they may name other files);
   the script sees "Replay", or why a file of its own did not play */
const char *
StartReplay(lua_State *L, const char *path) noexcept
{
  Replay *replay = GetReplay();
  if (replay == nullptr)
    return "Replay";
  try {
    const std::string file = ReplayFilePath(path);
    if (file.empty()) {
      LogFormat("Replay refused for a script: {} is no file of the data folder",
                path);
      return "Replay";
    }
    /* the search for the first fix reads the file in the script's time */
    replay->Start(Path(file.c_str()), {}, [L]{
      return !IsQuitting() && RemainingBudget(L).count() > 0;
    });
    return nullptr;
  } catch (const ReplayNoFixError &) {
    LogErrorWithMessage(std::current_exception(), "Replay");
    return "Replay: No fixes in this file";
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "Replay");
    return "Replay";
  }
}

int
l_start(lua_State *L)
{
  CheckArgs(L, 1);
  const char *path = luaL_checkstring(L, 1);
  if (*path == 0)
    return luaL_error(L, "Replay");
  CheckBudget(L);
  const char *error = StartReplay(L, path);
  CheckBudget(L);
  if (error != nullptr)
    return luaL_error(L, "%s", error);
  return 0;
}

int
l_stop(lua_State *)
{
  if (Replay *replay = GetReplay())
    replay->Stop();
  return 0;
}

unsigned
ProcessAll() noexcept
{
  Replay *replay = GetReplay();
  if (replay == nullptr || !replay->IsActive() || backend_components == nullptr ||
      !backend_components->merge_thread || !backend_components->calculation_thread)
    return 0;

  auto &merge = *backend_components->merge_thread;
  merge.Trigger();
  SuspendAllThreads();
  unsigned n = 0;
  try {
    n = replay->ProcessAll(merge, *backend_components->calculation_thread, 1.0);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "Replay");
  }
  ResumeAllThreads();
  merge.Trigger();

  if (n > 0) {
    /* the calculated results too, not only the fixes */
    send_data_notify();
    InputEvents::TriggerMapRedraw();
  }
  return n;
}

int
l_process_all(lua_State *L)
{
  /* the whole flight on the UI thread: first see that time is left */
  CheckBudget(L);
  const unsigned n = ProcessAll();
  CheckBudget(L);
  lua_pushinteger(L, n);
  return 1;
}

constexpr luaL_Reg functions[] = {
  {"set_time_scale", l_set_time_scale},
  {"fast_forward", l_fast_forward},
  {"start", l_start},
  {"stop", l_stop},
  {"process_all", l_process_all},
  {nullptr, nullptr},
};

} // namespace

void
InitReplay(lua_State *L)
{
  NewIndexedTable(L, "replay", l_replay_index, functions);
}

} // namespace Lua
