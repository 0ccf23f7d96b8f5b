#pragma once

// The test peer of the device drivers: a thread that plays an instrument
// on the other end of a link (a pseudo-terminal's master, a loopback
// socket).  It answers scripted byte sequences, or hands every chunk to a
// callback for binary protocols, records everything it received, and can
// fall silent, drop the line or send garbage.  It never outlives its
// deadline.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace DevicePeer {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

/** "$" + @p body + "*XX\r\n" with the NMEA checksum of @p body. */
std::string
Nmea(std::string_view body);

/** "$" + @p body + "*XX" without the line end. */
std::string
NmeaLine(std::string_view body);

class Peer {
public:
  /** Whatever the peer should write back; empty for nothing. */
  using Callback = std::function<std::string(std::string_view chunk)>;

private:
  struct Rule {
    std::string expect;
    std::string answer;
  };

  /* not owned: the Pty or socket owns it */
  const int fd;

  const Clock::duration lifetime;

  mutable std::mutex mutex;
  mutable std::condition_variable cond;

  std::vector<Rule> rules;
  std::size_t next_rule = 0;
  /* where in #received the next rule is looked for */
  std::size_t cursor = 0;
  Callback callback;

  std::string received;
  std::string pending_output;
  bool silent = false, stop = false;

  std::thread thread;

public:
  /**
   * @param fd a non-blocking or blocking descriptor the peer reads and
   * writes; it stays open while the peer runs
   * @param lifetime the peer ends by itself after this long
   */
  explicit Peer(int fd, Clock::duration lifetime = 10s);

  ~Peer() noexcept;

  Peer(const Peer &) = delete;
  Peer &operator=(const Peer &) = delete;

  /**
   * When @p expect has arrived (after what earlier rules matched), writes
   * @p answer.  Rules are matched in the order they were added.
   */
  void Expect(std::string_view expect, std::string_view answer = {});

  /** Hands every received chunk to @p f and writes what it returns. */
  void SetCallback(Callback f);

  /** Writes @p data soon, from the peer's thread. */
  void Send(std::string_view data);

  /** Sends "$body*XX\r\n". */
  void SendNmea(std::string_view body) {
    Send(Nmea(body));
  }

  /** @p n bytes that no protocol understands. */
  void SendGarbage(std::size_t n);

  /** From now on, nothing is answered or sent. */
  void FallSilent();

  /** Stops at once; the test closes the link itself (drop the line). */
  void HangUp();

  /** Everything received so far. */
  std::string GetReceived() const;

  /** Whether every rule has been answered. */
  bool IsScriptDone() const;

  /** Waits until @p text has been received; false on time-out. */
  bool WaitReceived(std::string_view text, Clock::duration timeout = 2s) const;

  /** Waits until every rule has been answered; false on time-out. */
  bool WaitScriptDone(Clock::duration timeout = 2s) const;

private:
  void Run() noexcept;
  void Flush(std::unique_lock<std::mutex> &lock) noexcept;
};

} // namespace DevicePeer
