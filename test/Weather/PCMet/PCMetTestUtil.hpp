#pragma once

#include "Foundation/OS/DataPath.hpp"
#include "TestUtil/TempDir.hpp"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace PCMetTest {

/** $XDG_CACHE_HOME and the data path in a temporary folder (the cache
    path is fixed at its first use, one test a process). */
struct ScopedCache {
  std::filesystem::path root = TestUtil::MakeTempDirectory("pcmet-cache");
  std::optional<std::string> old;

  ScopedCache() {
    if (const char *o = std::getenv("XDG_CACHE_HOME"))
      old = o;
    setenv("XDG_CACHE_HOME", root.c_str(), 1);
    std::filesystem::create_directories(root / "data");
    SetSingleDataPath((root / "data").c_str());
    InitialiseDataPath();
  }

  ~ScopedCache() noexcept {
    DeinitialiseDataPath();
    if (old)
      setenv("XDG_CACHE_HOME", old->c_str(), 1);
    else
      unsetenv("XDG_CACHE_HOME");
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  /** The "pc_met" cache folder. */
  std::filesystem::path Folder() const {
    return std::filesystem::path{MakeCacheSubdirectory("pc_met").c_str()};
  }
};

} // namespace PCMetTest
