#pragma once

#include "Foundation/OS/DataPath.hpp"
#include "support/TempDir.hpp"
#include "support/ScopedCache.hpp"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace PCMetTest {

/** $XDG_CACHE_HOME and the data path in a temporary folder (the cache
    path is fixed at its first use, one test a process). */
struct ScopedCache : TestUtil::ScopedCache {
  ScopedCache() : TestUtil::ScopedCache("pcmet-cache") {}

  /** The "pc_met" cache folder. */
  std::filesystem::path Folder() const {
    return std::filesystem::path{MakeCacheSubdirectory("pc_met").c_str()};
  }
};

} // namespace PCMetTest
