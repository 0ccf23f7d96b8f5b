#pragma once

#include "support/TempDir.hpp"
#include "Foundation/OS/DataPath.hpp"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace TestUtil {

/** $XDG_CACHE_HOME and the data path (its "data" folder) in a new
    temporary folder while it lives; the old cache home comes back after.
    The cache path is fixed at its first use, so one such folder a
    process. */
class ScopedCache {
  std::optional<std::string> old;

public:
  std::filesystem::path root;

  explicit ScopedCache(std::string_view name) : root(MakeTempDirectory(name)) {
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

  ScopedCache(const ScopedCache &) = delete;
  ScopedCache &operator=(const ScopedCache &) = delete;
};

} // namespace TestUtil
