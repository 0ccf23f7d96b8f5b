#pragma once

#include "support/TempDir.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

namespace TestUtil {

/**
 * The lines the process log got since the watch was made.  When no test
 * of this program opened the log yet, it is opened in a temporary data
 * folder of its own.
 */
class LogWatch {
  std::size_t start;

  static std::string Read() {
    static const TempDir dir{"test-log"};
    if (GetProcessLog().GetPath().IsNull()) {
      SetSingleDataPath(dir.Get().c_str());
      LogString("test log");
    }
    return ReadFile(GetProcessLog().GetPath().c_str());
  }

public:
  LogWatch() :start(Read().size()) {}

  /** The new lines. */
  std::string Text() const {
    const std::string all = Read();
    return all.size() > start ? all.substr(start) : std::string{};
  }

  /** The new lines without their time stamps. */
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(Text());
    for (std::string line; std::getline(in, line);) {
      if (line.ends_with('\r'))
        line.pop_back();
      if (line.starts_with('[')) {
        if (const auto end = line.find("] "); end != line.npos)
          line.erase(0, end + 2);
      }
      lines.push_back(line);
    }
    return lines;
  }

  /** How often @p what appears in the new lines. */
  std::size_t Count(const std::string &what) const {
    const std::string text = Text();
    std::size_t n = 0;
    for (auto p = text.find(what); p != text.npos; p = text.find(what, p + 1))
      ++n;
    return n;
  }
};

} // namespace TestUtil
