#pragma once

#include "support/TempDir.hpp"

#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace WaypointTest {

namespace fs = std::filesystem;

/** A temporary folder, removed with everything in it. */
class TempDir : public TestUtil::TempDir {
public:
  TempDir() :TestUtil::TempDir("geodata") {}

  const fs::path &Path() const noexcept {
    return path;
  }

  std::string operator/(const std::string &name) const {
    return (path / name).string();
  }
};

inline void
WriteFile(const std::string &path, std::string_view content)
{
  std::ofstream f(path, std::ios::binary);
  f.write(content.data(), content.size());
  if (!f)
    throw std::runtime_error("cannot write " + path);
}

inline std::string
ReadFile(const std::string &path)
{
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

/**
 * The data directory of this test process (with the log in it); set
 * once, kept until the process ends.
 */
inline const TempDir &
DataDirectory()
{
  static const TempDir dir;
  static const bool initialised = [] {
    SetSingleDataPath(dir.Path().c_str());
    LogString("geodata test log");
    return true;
  }();
  (void)initialised;
  return dir;
}

/** The lines logged since it was made. */
class LogWatch {
  std::size_t start;

  static std::string Read() {
    DataDirectory();
    return ReadFile(GetProcessLog().GetPath().c_str());
  }

public:
  LogWatch() :start(Read().size()) {}

  std::string Text() const {
    return Read().substr(start);
  }

  std::size_t Count(const std::string &what) const {
    const std::string text = Text();
    std::size_t n = 0;
    for (auto p = text.find(what); p != text.npos; p = text.find(what, p + 1))
      ++n;
    return n;
  }

  std::size_t Lines() const {
    return Count("\n");
  }
};

} // namespace WaypointTest
