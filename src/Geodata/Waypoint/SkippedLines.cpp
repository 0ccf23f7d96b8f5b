#include "SkippedLines.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/StatusMessage.hpp"

#include <fmt/format.h>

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

    const std::string_view name = source.empty()
      ? std::string_view{"waypoint file"} : std::string_view{source};
    LogFormat("{}: skipped {} unreadable line{}: {}",
              name, count, count == 1 ? "" : "s", list);
    AddFileErrorMessage(name,
                        fmt::format("skipped {} unreadable line{}, the first is line {}",
                                    count, count == 1 ? "" : "s", lines[0]));
  } catch (...) {
  }
}
