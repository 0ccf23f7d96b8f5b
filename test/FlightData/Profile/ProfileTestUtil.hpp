#pragma once

#include "support/TempDir.hpp"
#include "FlightData/Profile/Language.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace ProfileTest {

namespace fs = std::filesystem;

using TestUtil::MakeTempDirectory;
using TestUtil::ReadFile;
using TestUtil::WriteFile;

/**
 * The process log goes to a folder of its own that outlives the test's
 * data directory; each test reads what was logged after its start.
 */
inline Path
OpenProcessLog()
{
  if (GetProcessLog().GetPath().IsNull()) {
    static const TestUtil::TempDir dir{"profile-log"};
    SetSingleDataPath(dir.c_str());
    LogString("test log opened");
    DeinitialiseDataPath();
  }
  return GetProcessLog().GetPath();
}

/**
 * A data directory, per-user folders and a clean language environment
 * for one test; the process-wide profile starts empty.
 */
class Fixture : public testing::Test {
  std::map<std::string, std::optional<std::string>> saved_environment;
  std::size_t log_offset = 0;

protected:
  fs::path root, data, config;

  void SetUp() override {
    const Path log = OpenProcessLog();
    log_offset = ReadFile(log.c_str()).size();

    root = MakeTempDirectory("profile");
    data = root / "data";
    config = root / "config";
    fs::create_directories(data);

    SetEnvironment("HOME", root.c_str());
    SetEnvironment("XDG_CONFIG_HOME", config.c_str());
    SetEnvironment("XDG_CACHE_HOME", (root / "cache").c_str());
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
      SetEnvironment(name, nullptr);

    SetSingleDataPath(data.c_str());
    InitialiseDataPath();
    Profile::Clear();
  }

  void TearDown() override {
    Profile::Clear();
    ResetLanguage();
    DeinitialiseDataPath();

    for (const auto &[name, value] : saved_environment) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }

    std::error_code ec;
    fs::remove_all(root, ec);
  }

  /** Sets (or with null, removes) a variable until the test ends. */
  void SetEnvironment(const char *name, const char *value) {
    if (!saved_environment.contains(name)) {
      const char *old = std::getenv(name);
      saved_environment[name] = old != nullptr ? std::optional<std::string>{old} : std::nullopt;
    }

    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }

  /** What the log received since the test began. */
  std::string NewLog() const {
    const std::string all = ReadFile(GetProcessLog().GetPath().c_str());
    return log_offset <= all.size() ? all.substr(log_offset) : all;
  }
};

} // namespace ProfileTest
