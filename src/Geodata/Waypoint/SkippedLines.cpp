#include "SkippedLines.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <algorithm>

SkippedLines::~SkippedLines() noexcept
{
  if (count == 0)
    return;

  try {
    std::string list;
    const unsigned n = std::min<unsigned>(count, lines.size());
    for (unsigned i = 0; i < n; ++i) {
      if (i > 0)
        list += ", ";
      list += std::to_string(lines[i]);
    }
    if (count > n)
      list += ", ...";

    LogFormat("{}: skipped {} unreadable line{}: {}",
              source.empty() ? std::string_view{"waypoint file"} : std::string_view{source},
              count, count == 1 ? "" : "s", list);
  } catch (...) {
  }
}
