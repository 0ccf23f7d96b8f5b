#pragma once

#include "Foundation/OS/LogFile.hpp"

#include <string>
#include <string_view>

/**
 * Reports the lines of a file that a reader could not use: the first
 * few one by one (file, line, reason), the rest as a count at the end,
 * so that a damaged file does not flood the log.
 */
class SkippedLineLog {
  static constexpr unsigned MAX_DETAILED = 10;

  std::string name;
  unsigned count = 0;

public:
  explicit SkippedLineLog(std::string_view _name) :name(_name) {}

  ~SkippedLineLog() noexcept {
    if (count > MAX_DETAILED)
      LogFormat("{}: {} lines skipped in all", name, count);
  }

  SkippedLineLog(const SkippedLineLog &) = delete;
  SkippedLineLog &operator=(const SkippedLineLog &) = delete;

  void Report(unsigned line, std::string_view reason) noexcept {
    if (++count <= MAX_DETAILED)
      LogFormat("{}:{}: {}", name, line, reason);
  }

  unsigned GetCount() const noexcept {
    return count;
  }
};
