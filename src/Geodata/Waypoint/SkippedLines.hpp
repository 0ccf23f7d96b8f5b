#pragma once

#include <array>
#include <string>
#include <string_view>

/**
 * Collects the lines of one file that a reader had to skip and logs them
 * as one line when the file is done (also when an error ended it):
 * "{source}: skipped {n} unreadable line(s): 3, 7, 12".  At most ten
 * line numbers are listed.  The pilot gets one status message naming
 * the file and its first skipped line.
 */
class SkippedLines {
  std::string source;
  std::array<unsigned, 10> lines;
  unsigned count = 0;

public:
  explicit SkippedLines(std::string_view _source) :source(_source) {}
  ~SkippedLines() noexcept;

  SkippedLines(const SkippedLines &) = delete;
  SkippedLines &operator=(const SkippedLines &) = delete;

  void Add(unsigned line) noexcept {
    if (count < lines.size())
      lines[count] = line;
    ++count;
  }

  unsigned GetCount() const noexcept {
    return count;
  }
};
