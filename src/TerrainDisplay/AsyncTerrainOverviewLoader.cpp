#include "AsyncTerrainOverviewLoader.hpp"
#include "Terrain/OpenTerrain.hpp"
#include "Toolkit/Job/Job.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/Util/Exception.hpp"

class AsyncTerrainOverviewLoader::LoaderJob final : public Job {
  const AllocatedPath cache_directory;
  const AllocatedPath map_path;
  RasterTerrain::TileDecoder decoder;

  std::unique_ptr<RasterTerrain> result;

public:
  LoaderJob(Path _cache_directory, Path _map_path,
            RasterTerrain::TileDecoder _decoder)
    :cache_directory(_cache_directory), map_path(_map_path),
     decoder(std::move(_decoder)) {}

  std::unique_ptr<RasterTerrain> TakeResult() noexcept {
    return std::move(result);
  }

  void Run(OperationEnvironment &env) override {
    result = OpenTerrain(cache_directory, map_path, env, std::move(decoder));
  }
};

AsyncTerrainOverviewLoader::AsyncTerrainOverviewLoader() noexcept = default;

AsyncTerrainOverviewLoader::~AsyncTerrainOverviewLoader() noexcept
{
  runner.Cancel();

  try {
    runner.Wait();
  } catch (...) {
    /* a cancelled load: its error means nothing */
  }
}

void
AsyncTerrainOverviewLoader::Start(Path cache_directory, Path _map_path,
                                  OperationEnvironment &env,
                                  UI::Notify *notify,
                                  RasterTerrain::TileDecoder decoder)
{
  map_path = AllocatedPath(_map_path);
  runner.Start(std::make_unique<LoaderJob>(cache_directory, _map_path,
                                           std::move(decoder)),
               env, notify);
}

std::unique_ptr<RasterTerrain>
AsyncTerrainOverviewLoader::Wait()
{
  auto job = runner.Wait();
  if (job == nullptr)
    return nullptr;

  return static_cast<LoaderJob &>(*job).TakeResult();
}

std::unique_ptr<RasterTerrain>
FinishTerrainLoader(std::unique_ptr<AsyncTerrainOverviewLoader> loader) noexcept
{
  if (loader == nullptr)
    return nullptr;

  try {
    return loader->Wait();
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "LoadTerrain failed");
    if (const Path path = loader->GetMapPath(); !path.IsNull())
      AddFileErrorMessage(path.c_str(),
                          GetFullMessage(std::current_exception()));
    return nullptr;
  }
}
