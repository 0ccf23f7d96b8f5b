#pragma once

// A thread that plays an emulated device (anything with
// "std::string Feed(std::string_view)") on a descriptor (a pty's master
// side): it answers what the driver writes and sends what the test
// queues, such as recorded traffic.  Header-only, so that the program
// tests can use it too.

#include "FlarmEmulator.hpp"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace DevicePeer {

template<typename Emulator>
class EmulatorPeerThread {
  const int fd;
  Emulator &emulator;

  std::mutex mutex;
  std::string outgoing;

  std::atomic_bool stop{false};
  std::thread thread;

public:
  EmulatorPeerThread(int _fd, Emulator &_emulator)
    :fd(_fd), emulator(_emulator), thread([this]{ Run(); }) {}

  ~EmulatorPeerThread() noexcept {
    stop = true;
    thread.join();
  }

  EmulatorPeerThread(const EmulatorPeerThread &) = delete;
  EmulatorPeerThread &operator=(const EmulatorPeerThread &) = delete;

  /** Queues @p data to be written soon. */
  void Send(std::string_view data) {
    const std::lock_guard lock{mutex};
    outgoing.append(data);
  }

private:
  void Write(const std::string &data) {
    for (std::size_t done = 0; done < data.size() && !stop;) {
      const ssize_t n = write(fd, data.data() + done, data.size() - done);
      if (n > 0) {
        done += std::size_t(n);
        continue;
      }
      struct pollfd pfd{fd, POLLOUT, 0};
      poll(&pfd, 1, 20);
    }
  }

  void Run() noexcept {
    char buffer[8192];
    while (!stop) {
      std::string pending;
      {
        const std::lock_guard lock{mutex};
        pending.swap(outgoing);
      }
      Write(pending);

      struct pollfd pfd{fd, POLLIN, 0};
      if (poll(&pfd, 1, 10) <= 0)
        continue;
      const ssize_t n = read(fd, buffer, sizeof(buffer));
      if (n <= 0)
        continue;
      Write(emulator.Feed({buffer, std::size_t(n)}));
    }
  }
};

using FlarmPeerThread = EmulatorPeerThread<FlarmEmulator>;

} // namespace DevicePeer
