#pragma once

#include "support/TempDir.hpp"
#include "Foundation/OS/DataPath.hpp"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace TestUtil {

/**
 * $XDG_CONFIG_HOME and the data path (its "data" folder) in a new
 * temporary folder while it lives, so that the credential store works
 * and never touches the user's own; the old settings home comes back
 * after.
 */
class ScopedCredentialStore : public TempDir {
  std::optional<std::string> old;

public:
  ScopedCredentialStore() :TempDir("credentials") {
    if (const char *v = std::getenv("XDG_CONFIG_HOME"))
      old = v;
    setenv("XDG_CONFIG_HOME", (path / "config").c_str(), 1);
    std::filesystem::create_directories(path / "data");
    SetSingleDataPath((path / "data").c_str());
    InitialiseDataPath();
  }

  ~ScopedCredentialStore() noexcept {
    DeinitialiseDataPath();
    if (old)
      setenv("XDG_CONFIG_HOME", old->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
};

} // namespace TestUtil
