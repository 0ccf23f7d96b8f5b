#pragma once

/*
 * A small syntax check of IGC files: known record letters, LF line
 * ends, the A record first, B records as long as the I record says, G
 * lines only at the end.  Returns the problems found, empty when the
 * file is valid.  A cut last line (no line end) is allowed when
 * @p allow_cut_tail is set and then not checked.
 */

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace IgcChecker {

inline bool
IsDigits(const std::string &s, std::size_t pos, std::size_t n)
{
  if (s.size() < pos + n)
    return false;
  for (std::size_t i = pos; i < pos + n; ++i)
    if (s[i] < '0' || s[i] > '9')
      return false;
  return true;
}

inline std::vector<std::string>
CheckText(const std::string &text, bool allow_cut_tail = false)
{
  std::vector<std::string> errors;
  auto error = [&errors](unsigned n, const std::string &what, const std::string &line) {
    errors.push_back("line " + std::to_string(n) + ": " + what + ": \"" + line + "\"");
  };

  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    if (end == std::string::npos) {
      if (!allow_cut_tail)
        errors.push_back("last line has no line end");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }

  if (lines.empty()) {
    errors.push_back("no complete line");
    return errors;
  }

  std::size_t b_length = 35;
  bool seen_i = false, seen_b = false, seen_g = false;
  unsigned g_lines = 0;

  for (unsigned n = 1; n <= lines.size(); ++n) {
    const std::string &line = lines[n - 1];
    if (line.empty()) {
      error(n, "empty line", line);
      continue;
    }
    for (const char ch : line)
      if ((unsigned char)ch < 0x20 || (unsigned char)ch > 0x7e)
        error(n, "control or 8-bit byte", line);
    if (line.size() > 255)
      error(n, "longer than 255", line);

    if (n == 1 && line[0] != 'A')
      error(n, "the first record is no A record", line);

    if (seen_g && line[0] != 'G') {
      error(n, "record after the G record", line);
      continue;
    }

    switch (line[0]) {
    case 'A':
      if (n != 1 || line.size() < 7)
        error(n, "misplaced or short A record", line);
      break;
    case 'H':
      if (seen_b || line.size() < 5)
        error(n, "H record after the fixes or short", line);
      break;
    case 'I': {
      if (seen_i || seen_b || !IsDigits(line, 1, 2)) {
        error(n, "bad I record", line);
        break;
      }
      const unsigned count = std::stoul(line.substr(1, 2));
      if (line.size() != 3 + 7 * count) {
        error(n, "I record length", line);
        break;
      }
      for (unsigned i = 0; i < count; ++i) {
        const std::size_t p = 3 + 7 * i;
        if (!IsDigits(line, p, 4)) {
          error(n, "I record columns", line);
          break;
        }
        const unsigned first = std::stoul(line.substr(p, 2));
        const unsigned last = std::stoul(line.substr(p + 2, 2));
        if (first != b_length + 1 || last < first)
          error(n, "I record columns out of sequence", line);
        b_length = last;
      }
      seen_i = true;
      break;
    }
    case 'C':
      if (seen_b || line.size() < 18)
        error(n, "C record after the fixes or short", line);
      break;
    case 'B':
      seen_b = true;
      if (line.size() != b_length)
        error(n, "B record length " + std::to_string(line.size()) +
              " instead of " + std::to_string(b_length), line);
      else if (!IsDigits(line, 1, 6) || !IsDigits(line, 7, 7) ||
               (line[14] != 'N' && line[14] != 'S') ||
               !IsDigits(line, 15, 8) ||
               (line[23] != 'E' && line[23] != 'W') ||
               (line[24] != 'A' && line[24] != 'V'))
        error(n, "B record fields", line);
      break;
    case 'E':
      if (!IsDigits(line, 1, 6) || line.size() < 10)
        error(n, "bad E record", line);
      break;
    case 'F':
      if (!IsDigits(line, 1, 6) || (line.size() - 7) % 2 != 0)
        error(n, "bad F record", line);
      break;
    case 'L':
      if (line.size() < 4)
        error(n, "short L record", line);
      break;
    case 'G':
      seen_g = true;
      ++g_lines;
      break;
    case 'D': case 'J': case 'K':
      break;
    default:
      error(n, "unknown record", line);
    }
  }

  return errors;
}

inline std::string
ReadFile(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::string>
CheckFile(const std::string &path, bool allow_cut_tail = false)
{
  return CheckText(ReadFile(path), allow_cut_tail);
}

} // namespace IgcChecker
