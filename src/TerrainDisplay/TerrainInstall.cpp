#include "TerrainInstall.hpp"
#include "Terrain/OpenTerrain.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"

#include <utility>

template<typename F, typename... Args>
static void
Call(const F &f, Args &&...args)
{
  if (f)
    f(std::forward<Args>(args)...);
}

void
InstallTerrain(std::unique_ptr<RasterTerrain> &slot,
               std::unique_ptr<RasterTerrain> terrain,
               const TerrainInstallActions &actions)
{
  Call(actions.suspend_all);

  /* whatever happens, the threads run again */
  struct ResumeGuard {
    const TerrainInstallActions &actions;
    ~ResumeGuard() noexcept {
      try {
        Call(actions.resume_all);
      } catch (...) {
      }
    }
  } resume_guard{actions};

  /* nobody may hold the old terrain when it is deleted */
  Call(actions.unset);
  slot = std::move(terrain);

  Call(actions.install, slot.get());
  if (slot != nullptr)
    Call(actions.apply, std::as_const(*slot));
}

std::unique_ptr<RasterTerrain>
OpenTerrain(Path cache_directory, OperationEnvironment &env) noexcept
{
  try {
    const AllocatedPath path = Profile::GetPath("MapFile");
    if (path.IsNull() || path.empty())
      return nullptr;

    return OpenTerrain(cache_directory, path, env);
  } catch (...) {
    env.SetError(std::current_exception());
    return nullptr;
  }
}
