#pragma once

// A BlueFly vario for a peer thread: it records the commands it gets
// and answers "BST", "BLF" and "BFF n" with the lines the test set.
// Header-only, for the program tests too.

#include <mutex>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

namespace DevicePeer {

class BlueFlyEmulator {
  mutable std::mutex mutex;
  std::string line;
  std::vector<std::string> commands;

public:
  /* what "BST" is answered with (the "BST " and "SET " lines) */
  std::string settings_answer;
  /* what "BLF" is answered with */
  std::string list_answer;
  /* what "BFF n" is answered with */
  std::string flight_answer;

  /** The command bodies received ("BOM 4"), without "$" and checksum. */
  std::vector<std::string> Commands() const {
    const std::lock_guard lock{mutex};
    return commands;
  }

  std::string Feed(std::string_view chunk) {
    const std::lock_guard lock{mutex};
    std::string out;
    for (const char ch : chunk) {
      if (ch == '\r')
        continue;
      if (ch != '\n') {
        line.push_back(ch);
        continue;
      }
      std::string body = std::exchange(line, {});
      if (!body.empty() && body[0] == '$')
        body.erase(0, 1);
      if (const auto star = body.find('*'); star != body.npos)
        body.erase(star);
      commands.push_back(body);
      if (body == "BST")
        out += settings_answer;
      else if (body == "BLF")
        out += list_answer;
      else if (body.rfind("BFF ", 0) == 0)
        out += flight_answer;
    }
    return out;
  }
};

} // namespace DevicePeer
