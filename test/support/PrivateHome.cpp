// Every test program gets cache and settings folders of its own: the tests
// of several programs run at once, and none may read or write what another
// left there, nor the user's own folders.  Its log, too: the process log
// keeps the folder of its first line for good, and a test that logged
// first into a temporary data folder of its own would leave every later
// test of the program a log in a folder that is gone.

#include "support/TempDir.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <gtest/gtest.h>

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

/** Opens the process log in the program's own folder before the first
    test, and leaves no data path behind. */
class PrivateLog final : public ::testing::Environment {
public:
  void SetUp() override {
    if (!GetProcessLog().GetPath().IsNull())
      return;
    const auto folder = private_home.root / "log";
    std::filesystem::create_directories(folder);
    SetSingleDataPath(Path{folder.c_str()});
    LogString("test log");
    DeinitialiseDataPath();
  }
};

/* run by RUN_ALL_TESTS(), after every static object exists */
[[maybe_unused]] ::testing::Environment *const private_log =
  ::testing::AddGlobalTestEnvironment(new PrivateLog);

} // namespace
