// The cost of handing a key press or a glide-computer event to the
// scripts: Lua::FireKeyEvent with 0, 1 and 10 empty handlers of one
// background script, and the glide-computer event with one handler.
// Beside each, the same empty function called directly through lua_pcall
// in a state of its own: the Lua library's own cost, so that the
// difference is what our dispatch adds.  Nothing outside does this job.

#include "Lua/InputEvent.hpp"
#include "Lua/LuaState.hpp"
#include "Foundation/OS/DataPath.hpp"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr unsigned KEY_F5 = 0x4000003E;

/** A data folder of its own with one background script holding
    @p handlers empty handlers of F5 and one of "gce_takeoff". */
class Scripts {
  std::filesystem::path dir;

public:
  explicit Scripts(unsigned handlers) {
    std::string t = (std::filesystem::temp_directory_path() /
                     "zeplor-luabench-XXXXXX").string();
    if (mkdtemp(t.data()) == nullptr)
      std::abort();
    dir = t;
    SetSingleDataPath(dir.c_str());
    std::filesystem::create_directories(dir / "lua");

    const auto path = dir / "lua" / "bench.lua";
    std::ofstream out(path);
    out << "zeplor.input_event.new('gce_takeoff', function() end)\n";
    for (unsigned i = 0; i < handlers; ++i)
      out << "zeplor.input_event.new('key_F5', function() end)\n";
    out.close();
    if (!Lua::StartFile(path.c_str()))
      std::abort();
  }

  ~Scripts() noexcept {
    Lua::StopAllBackground();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void
Rate(benchmark::State &state, unsigned per_iteration = 1)
{
  state.counters["events/s"] = benchmark::Counter(
    double(state.iterations()) * per_iteration, benchmark::Counter::kIsRate);
}

void
BM_FireKeyEvent(benchmark::State &state)
{
  Scripts scripts(unsigned(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(Lua::FireKeyEvent(KEY_F5));
  Rate(state);
}
BENCHMARK(BM_FireKeyEvent)->Arg(0)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

void
BM_FireGlideComputerEvent(benchmark::State &state)
{
  Scripts scripts(0);
  for (auto _ : state)
    benchmark::DoNotOptimize(Lua::FireGlideComputerEvent(19));
  Rate(state);
}
BENCHMARK(BM_FireGlideComputerEvent)->Unit(benchmark::kMicrosecond);

/* the baseline: @p n calls of an empty function through lua_pcall */
void
BM_DirectPcall(benchmark::State &state)
{
  lua_State *L = luaL_newstate();
  luaL_dostring(L, "function f() end");
  const int n = int(state.range(0));
  for (auto _ : state)
    for (int i = 0; i < n; ++i) {
      lua_getglobal(L, "f");
      lua_pushnil(L);
      benchmark::DoNotOptimize(lua_pcall(L, 1, 0, 0));
    }
  lua_close(L);
  Rate(state);
}
BENCHMARK(BM_DirectPcall)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

} // namespace
