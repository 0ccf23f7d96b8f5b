#pragma once

// A text instrument on a pseudo-terminal's master: a thread that splits
// what arrives into lines, keeps them, and writes back what a callback
// answers to each.

#include "Pty.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace DevicePeer {

class LinePeer {
public:
  /** The bytes to send back for one received line (CR LF removed). */
  using Answer = std::function<std::string(std::string_view line)>;

private:
  Pty &pty;
  Answer answer;
  std::atomic_bool running{true};
  mutable std::mutex mutex;
  std::vector<std::string> lines;
  std::thread thread;

public:
  LinePeer(Pty &_pty, Answer _answer)
    :pty(_pty), answer(std::move(_answer)), thread([this]{ Run(); }) {}

  ~LinePeer() noexcept {
    running = false;
    thread.join();
  }

  LinePeer(const LinePeer &) = delete;
  LinePeer &operator=(const LinePeer &) = delete;

  std::vector<std::string> GetLines() const {
    const std::lock_guard lock{mutex};
    return lines;
  }

  bool HasLine(std::string_view line) const {
    const std::lock_guard lock{mutex};
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

private:
  void Run() {
    std::string input;
    while (running) {
      struct pollfd pfd{pty.GetMaster(), POLLIN, 0};
      if (poll(&pfd, 1, 50) <= 0)
        continue;
      char buffer[256];
      const ssize_t n = read(pty.GetMaster(), buffer, sizeof(buffer));
      if (n <= 0)
        continue;
      input.append(buffer, std::size_t(n));

      std::size_t end;
      while ((end = input.find('\n')) != std::string::npos) {
        std::string line = input.substr(0, end);
        input.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r')
          line.pop_back();
        {
          const std::lock_guard lock{mutex};
          lines.push_back(line);
        }
        if (const auto reply = answer(line); !reply.empty())
          pty.Send(reply);
      }
    }
  }
};

} // namespace DevicePeer
