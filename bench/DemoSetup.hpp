#pragma once

// Where the benchmarks that start the whole program find the repository,
// the shared field data and the demo folder.

#include "support/ProgramHarness.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace BenchData {

/** A value of the build folder's CMakeCache.txt (the folder above this
    program's); empty when there is none. */
inline std::string
BuildSetting(std::string_view key)
{
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec)
    return {};
  std::ifstream cache(self.parent_path().parent_path() / "CMakeCache.txt");
  for (std::string line; std::getline(cache, line);)
    if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == ':')
      if (const auto equals = line.find('='); equals != line.npos)
        return line.substr(equals + 1);
  return {};
}

/** The repository: __FILE__ is relative when the compiler cache rewrote
    the paths, so the build folder's record comes first. */
inline std::filesystem::path
SourceRoot()
{
  if (std::string dir = BuildSetting("CMAKE_HOME_DIRECTORY"); !dir.empty())
    return dir;
  return std::filesystem::absolute(std::filesystem::path(__FILE__)).parent_path().parent_path();
}

inline std::filesystem::path
SharedData()
{
  if (const char *dir = std::getenv("ZEPLOR_SHARED_DATA_DIR"))
    return dir;
  if (std::string dir = BuildSetting("ZEPLOR_SHARED_DATA_DIR"); !dir.empty())
    return dir;
  return SourceRoot().parent_path() / "shared/data";
}

/** The demo folder's files and profile, but for the profile keys in
    @p skip; the harness writes the profile: its own lines and the demo's. */
inline void
SetUpDemo(E2E::Program &program, const std::vector<std::string> &skip = {})
{
  namespace fs = std::filesystem;
  const fs::path demo = SourceRoot() / "demo";
  for (const auto &entry : fs::recursive_directory_iterator(demo)) {
    if (!entry.is_regular_file())
      continue;
    const fs::path relative = fs::relative(entry.path(), demo);
    if (relative == "profiles/default.prf")
      continue;
    program.AddFile(entry.path().string(), relative.parent_path().string());
  }

  std::ifstream profile(demo / "profiles/default.prf");
  for (std::string line; std::getline(profile, line);) {
    const auto equals = line.find('=');
    if (equals == line.npos)
      continue;
    const std::string key = line.substr(0, equals);
    if (std::find(skip.begin(), skip.end(), key) != skip.end())
      continue;
    std::string value = line.substr(equals + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    program.Profile(key, value);
  }
}

} // namespace BenchData
