// Every test program gets cache and settings folders of its own: the tests
// of several programs run at once, and none may read or write what another
// left there, nor the user's own folders.

#include "TestUtil/TempDir.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct PrivateHome {
  TestUtil::TempDir root{"home"};

  PrivateHome() {
    for (const auto &[variable, folder] :
         {std::pair{"XDG_CACHE_HOME", "cache"},
          std::pair{"XDG_CONFIG_HOME", "config"}}) {
      const auto path = root / folder;
      std::filesystem::create_directories(path);
      setenv(variable, path.c_str(), 1);
    }
  }
};

/* before main(): the cache and settings paths are fixed at their first use */
const PrivateHome private_home;

} // namespace
