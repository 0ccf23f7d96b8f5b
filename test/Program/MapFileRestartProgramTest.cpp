#include "support/ProgramHarness.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "TerrainDisplay/Topography/TopographyStore.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const std::string DEMO_MAP = ZEPLOR_TEST_SOURCE_DIR "/../demo/maps/demo.zpm";

std::size_t
Count(const std::string &text, const std::string &what)
{
  std::size_t n = 0;
  for (auto i = text.find(what); i != text.npos; i = text.find(what, i + 1))
    ++n;
  return n;
}

bool
WaitForTerrain(E2E::Program &program)
{
  return E2E::Program::WaitFor([&]{
    bool loaded = false;
    program.OnUI([&]{
      loaded = data_components != nullptr && data_components->terrain != nullptr &&
        data_components->terrain->GetMap().IsDefined();
    });
    return loaded;
  }, 60s);
}

struct FileId {
  ino_t inode;
  std::int64_t mtime;

  static FileId Of(const std::string &path) {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0)
      return {0, 0};
    return {st.st_ino,
            std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  }

  bool operator==(const FileId &) const = default;
};

std::uint32_t
CacheVersion(const std::string &path)
{
  std::ifstream f(path, std::ios::binary);
  f.seekg(20);
  std::uint32_t version = 0;
  f.read(reinterpret_cast<char *>(&version), sizeof(version));
  return version;
}

} // namespace

/* The terrain cache the first start writes for the demo map is what the
   next start reads: no error line, no second full pass (the file stays
   as it was).  A cache of another version is replaced quietly. */
TEST(MapFileProgram, TerrainCacheIsReusedByTheNextStart)
{
  E2E::Program program;
  const std::string map = program.AddFile(DEMO_MAP, "", "demo.zpm");
  program.Profile("MapFile", map);
  const std::string cache = program.DataPath() + "/terrain";
  const char *const failed = "Failed to load terrain cache";

  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(WaitForTerrain(program)) << program.Log();
  EXPECT_EQ(program.Stop(), 0);
  ASSERT_TRUE(fs::exists(cache)) << program.Log();
  const FileId written = FileId::Of(cache);

  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(WaitForTerrain(program)) << program.Log();
  EXPECT_EQ(program.Stop(), 0);
  EXPECT_EQ(Count(program.Log(), failed), 0u) << program.Log();
  EXPECT_TRUE(FileId::Of(cache) == written);

  /* written by another version */
  {
    std::fstream f(cache, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(20);
    const std::uint32_t version = 10;
    f.write(reinterpret_cast<const char *>(&version), sizeof(version));
  }
  const FileId poked = FileId::Of(cache);
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(WaitForTerrain(program)) << program.Log();
  EXPECT_EQ(program.Stop(), 0);
  EXPECT_EQ(Count(program.Log(), failed), 0u) << program.Log();
  EXPECT_FALSE(FileId::Of(cache) == poked);
  EXPECT_EQ(CacheVersion(cache), 11u);
}

namespace {

/* whether every layer of the demo topography holds shapes for a view
   over its features */
bool
TopographyLoaded(E2E::Program &program)
{
  return E2E::Program::WaitFor([&]{
    std::size_t layers = 0, loaded = 0;
    program.OnUI([&]{
      if (data_components == nullptr || !data_components->topography)
        return;
      const TopographyStore &store = *data_components->topography;
      GlueMapWindow *m = GetMainWindow()->GetMap();
      m->SetFollowMode(MapWindow::FollowMode::PAN);
      m->SetLocation(GeoPoint::FromDegrees(-121.55, 47.84));
      m->SetMapScaleNow(5000);
      m->FullRedraw();
      layers = store.size();
      for (std::size_t i = 0; i < store.size(); ++i)
        if (store[i].GetLoadedCount() > 0)
          ++loaded;
    });
    return layers == 4 && loaded == layers;
  }, 60s);
}

} // namespace

/* A restart during which start-up imports a recording into the log book
   keeps the map's topography, each time. */
TEST(MapFileProgram, TopographyAfterARestartWithAnImport)
{
  E2E::Program program;
  const std::string map = program.AddFile(DEMO_MAP, "", "demo.zpm");
  program.Profile("MapFile", map);
  program.Profile("EnableFlightLogger", "1");

  ASSERT_TRUE(program.Start()) << program.Log();
  EXPECT_TRUE(TopographyLoaded(program)) << program.Log();
  EXPECT_EQ(program.Stop(), 0);

  const fs::path index = fs::path(program.DataPath()) / "logbook-files.txt";
  for (const char *file : {"example.igc", "MD_85ugkjj1.IGC"}) {
    program.AddFile(ZEPLOR_SHARED_DATA_DIR "/igc/" + std::string(file), "igc");
    const auto before = fs::exists(index) ? fs::file_size(index) : 0;
    ASSERT_TRUE(program.Start()) << program.Log();
    /* the import runs under its progress dialog at the end of start-up */
    ASSERT_TRUE(E2E::Program::WaitFor([&]{
      return fs::exists(index) && fs::file_size(index) > before;
    }, 300s)) << program.Log();
    EXPECT_TRUE(TopographyLoaded(program)) << file << "\n" << program.Log();
    EXPECT_EQ(program.Stop(), 0);
  }
}
