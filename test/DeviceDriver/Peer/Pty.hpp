#pragma once

// A pseudo-terminal in place of a serial device: the port opens the slave
// side by its path, the test (or a DevicePeer) plays the device on the
// master side.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace DevicePeer {

class Pty {
  int master = -1;
  std::string slave_name;

  /* a link to the slave that Unplug() removes, like a USB adapter that
     goes away; empty when the slave is used by its own name */
  std::string link;

public:
  /** @param link_path where to put a link to the slave; empty for none */
  explicit Pty(std::string link_path = {}) {
    int slave;
    char name[256];
    if (openpty(&master, &slave, name, nullptr, nullptr) < 0)
      throw std::runtime_error("openpty() failed");

    /* the master side passes bytes unchanged */
    struct termios t;
    tcgetattr(master, &t);
    cfmakeraw(&t);
    tcsetattr(master, TCSANOW, &t);

    close(slave);
    slave_name = name;
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    if (!link_path.empty()) {
      std::filesystem::create_symlink(slave_name, link_path);
      link = std::move(link_path);
    }
  }

  ~Pty() noexcept {
    Unplug();
  }

  Pty(const Pty &) = delete;
  Pty &operator=(const Pty &) = delete;

  /** The path the port opens: the link, or the slave itself. */
  const char *GetSlavePath() const noexcept {
    return link.empty() ? slave_name.c_str() : link.c_str();
  }

  int GetMaster() const noexcept {
    return master;
  }

  /** The device goes away: the slave side hangs up. */
  void CloseMaster() noexcept {
    if (master >= 0)
      close(std::exchange(master, -1));
  }

  /** The device and its path go away. */
  void Unplug() noexcept {
    if (!link.empty()) {
      std::error_code ec;
      std::filesystem::remove(link, ec);
    }
    CloseMaster();
  }

  /** Writes all of @p text to the master; false when it could not. */
  bool Send(std::string_view text) noexcept {
    while (!text.empty()) {
      const ssize_t n = write(master, text.data(), text.size());
      if (n < 0) {
        if (errno != EAGAIN)
          return false;
        struct pollfd pfd{master, POLLOUT, 0};
        if (poll(&pfd, 1, 1000) <= 0)
          return false;
        continue;
      }
      text.remove_prefix(std::size_t(n));
    }
    return true;
  }

  /**
   * Reads until @p size bytes came, or @p timeout_ms passed without a
   * byte.
   */
  std::string Receive(std::size_t size, int timeout_ms = 5000) {
    std::string result;
    while (result.size() < size) {
      struct pollfd pfd{master, POLLIN, 0};
      if (poll(&pfd, 1, timeout_ms) <= 0)
        break;

      char buffer[256];
      const ssize_t n = read(master, buffer,
                             std::min(sizeof(buffer), size - result.size()));
      if (n <= 0)
        break;
      result.append(buffer, std::size_t(n));
    }
    return result;
  }

  /**
   * Fills what the master side holds of the slave's output, through a
   * slave descriptor of our own; returns the number of bytes queued.
   */
  std::size_t FillSlaveOutput() {
    const int slave = open(slave_name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave < 0)
      throw std::runtime_error("cannot open the pty's slave side");

    struct termios t;
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);

    /* the kernel moves queued bytes on to the master's reader in the
       background, which makes room again: fill until a pause changes
       nothing */
    const std::string block(4096, 'f');
    std::size_t total = 0;
    for (bool progress = true; progress;) {
      progress = false;
      ssize_t n;
      while ((n = write(slave, block.data(), block.size())) > 0) {
        total += std::size_t(n);
        progress = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds{100});
    }
    close(slave);
    return total;
  }
};

} // namespace DevicePeer
