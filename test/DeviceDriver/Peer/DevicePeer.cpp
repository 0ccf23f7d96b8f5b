#include "DevicePeer.hpp"
#include "Device/NMEA/Checksum.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace DevicePeer {

std::string
NmeaLine(std::string_view body)
{
  char checksum[8];
  std::snprintf(checksum, sizeof(checksum), "*%02X", NmeaChecksum(body));
  return "$" + std::string{body} + checksum;
}

std::string
Nmea(std::string_view body)
{
  return NmeaLine(body) + "\r\n";
}

Peer::Peer(int _fd, Clock::duration _lifetime)
  :fd(_fd), lifetime(_lifetime), thread([this]{ Run(); })
{
}

Peer::~Peer() noexcept
{
  {
    const std::lock_guard lock{mutex};
    stop = true;
  }
  cond.notify_all();
  if (thread.joinable())
    thread.join();
}

void
Peer::Expect(std::string_view expect, std::string_view answer)
{
  const std::lock_guard lock{mutex};
  rules.push_back({std::string{expect}, std::string{answer}});
}

void
Peer::SetCallback(Callback f)
{
  const std::lock_guard lock{mutex};
  callback = std::move(f);
}

void
Peer::Send(std::string_view data)
{
  const std::lock_guard lock{mutex};
  if (!silent)
    pending_output.append(data);
}

void
Peer::SendGarbage(std::size_t n)
{
  /* fixed seed: a failing run can be repeated */
  std::minstd_rand random{4711};
  std::string garbage;
  for (std::size_t i = 0; i < n; ++i)
    garbage.push_back(char(random() & 0xff));
  Send(garbage);
}

void
Peer::FallSilent()
{
  const std::lock_guard lock{mutex};
  silent = true;
  pending_output.clear();
}

void
Peer::HangUp()
{
  {
    const std::lock_guard lock{mutex};
    stop = true;
  }
  cond.notify_all();
  if (thread.joinable())
    thread.join();
}

std::string
Peer::GetReceived() const
{
  const std::lock_guard lock{mutex};
  return received;
}

bool
Peer::IsScriptDone() const
{
  const std::lock_guard lock{mutex};
  return next_rule >= rules.size();
}

bool
Peer::WaitReceived(std::string_view text, Clock::duration timeout) const
{
  std::unique_lock lock{mutex};
  return cond.wait_for(
    lock, timeout, [&]{ return received.find(text) != std::string::npos; });
}

bool
Peer::WaitScriptDone(Clock::duration timeout) const
{
  std::unique_lock lock{mutex};
  return cond.wait_for(
    lock, timeout, [&]{ return next_rule >= rules.size(); });
}

void
Peer::Flush(std::unique_lock<std::mutex> &lock) noexcept
{
  while (!pending_output.empty() && !silent) {
    const std::string data = std::move(pending_output);
    pending_output.clear();

    lock.unlock();
    std::string_view rest{data};
    const auto deadline = Clock::now() + 1s;
    while (!rest.empty() && Clock::now() < deadline) {
      const ssize_t n = write(fd, rest.data(), rest.size());
      if (n > 0)
        rest.remove_prefix(std::size_t(n));
      else if (n < 0 && errno != EAGAIN && errno != EINTR)
        break;
      else {
        struct pollfd pfd{fd, POLLOUT, 0};
        poll(&pfd, 1, 20);
      }
    }
    lock.lock();
  }
}

void
Peer::Run() noexcept
{
  const auto deadline = Clock::now() + lifetime;

  std::unique_lock lock{mutex};
  while (!stop && Clock::now() < deadline) {
    Flush(lock);

    lock.unlock();
    struct pollfd pfd{fd, POLLIN, 0};
    const int ready = poll(&pfd, 1, 10);
    char buffer[1024];
    ssize_t n = 0;
    if (ready > 0 && (pfd.revents & POLLIN) != 0)
      n = read(fd, buffer, sizeof(buffer));
    lock.lock();

    if (ready > 0 && (pfd.revents & (POLLHUP | POLLERR)) != 0 && n <= 0) {
      /* the other side closed: nothing more will come */
      lock.unlock();
      std::this_thread::sleep_for(10ms);
      lock.lock();
      continue;
    }

    if (n <= 0)
      continue;

    const std::string_view chunk{buffer, std::size_t(n)};
    received.append(chunk);

    if (!silent) {
      while (next_rule < rules.size()) {
        const auto &rule = rules[next_rule];
        const auto found = received.find(rule.expect, cursor);
        if (found == std::string::npos)
          break;
        cursor = found + rule.expect.size();
        pending_output += rule.answer;
        ++next_rule;
      }

      if (callback) {
        auto f = callback;
        lock.unlock();
        std::string answer = f(chunk);
        lock.lock();
        pending_output += answer;
      }
    }

    cond.notify_all();
  }

  cond.notify_all();
}

} // namespace DevicePeer
