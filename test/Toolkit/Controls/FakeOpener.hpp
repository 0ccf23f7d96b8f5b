#pragma once

#include "../TempDir.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

/**
 * A fake "xdg-open" first on PATH while the object lives: it appends its
 * argument as one line to a record file.  Nothing real is ever opened.
 */
class FakeOpener {
  TempDir dir;
  std::string record;
  std::string old_path;
  bool had_path;

public:
  FakeOpener() {
    record = dir / "opened.txt";
    const auto script = dir.Write("bin/xdg-open",
                                  "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" +
                                  record + "'\n");
    std::filesystem::permissions(script,
                                 std::filesystem::perms::owner_all |
                                 std::filesystem::perms::group_read |
                                 std::filesystem::perms::others_read);

    const char *p = std::getenv("PATH");
    had_path = p != nullptr;
    old_path = p != nullptr ? p : "";
    setenv("PATH", (dir / "bin" + (had_path ? ":" + old_path : "")).c_str(), 1);
  }

  ~FakeOpener() {
    if (had_path)
      setenv("PATH", old_path.c_str(), 1);
    else
      unsetenv("PATH");
  }

  FakeOpener(const FakeOpener &) = delete;
  FakeOpener &operator=(const FakeOpener &) = delete;

  const TempDir &Dir() const noexcept { return dir; }

  /** The arguments recorded so far. */
  std::vector<std::string> Recorded() const {
    std::vector<std::string> lines;
    std::ifstream in(record);
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }

  /** Waits (at most 10 s) until @p n arguments were recorded. */
  std::vector<std::string> WaitFor(std::size_t n) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto lines = Recorded();
    while (lines.size() < n && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      lines = Recorded();
    }
    return lines;
  }
};
