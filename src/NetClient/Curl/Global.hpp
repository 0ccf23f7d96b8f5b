#pragma once

#include "Request.hpp"
#include "Foundation/OS/Event/Chrono.hpp"
#include "Foundation/OS/Event/DeferEvent.hpp"
#include "Foundation/OS/Event/FineTimer.hpp"

#include <boost/intrusive/list.hpp>

#include <curl/curl.h>

#include <cstddef>

class EventLoop;

/**
 * The process's one curl multi handle, driven by the I/O loop: libcurl's
 * socket and timer callbacks become the loop's socket watches and one
 * timer, and finished transfers are collected in one deferred pass per
 * loop iteration.  No thread of its own, no polling.  I/O thread only.
 */
class CurlGlobal {
  CURLM *const multi;

  EventLoop &event_loop;

  DeferEvent read_info_event;

  /* libcurl asks for millisecond time-outs: the coarse timers' one-second
     steps would stall every connect and retry */
  FineTimer timeout_timer;

  using RequestList = boost::intrusive::list<CurlRequest,
    boost::intrusive::member_hook<CurlRequest, CurlRequest::Hook,
                                  &CurlRequest::hook>,
    boost::intrusive::constant_time_size<false>>;

  /** the registered transfers */
  RequestList requests;

  /** set while the destructor ends the transfers that are left */
  bool shutting_down = false;

public:
  /** @throws std::runtime_error */
  explicit CurlGlobal(EventLoop &event_loop);

  /**
   * Transfers still registered are removed and freed first, and their
   * handlers get an error: a request left running at shutdown neither
   * dangles nor leaks its easy handle.
   */
  ~CurlGlobal() noexcept;

  CurlGlobal(const CurlGlobal &) = delete;
  CurlGlobal &operator=(const CurlGlobal &) = delete;

  EventLoop &GetEventLoop() const noexcept {
    return event_loop;
  }

  /**
   * Registers the request's easy handle and lets libcurl start it at
   * once.  Throws std::runtime_error with libcurl's text on failure;
   * nothing changes then.
   */
  void Add(CurlRequest &request);

  /** @throws std::runtime_error with libcurl's text */
  void Remove(CurlRequest &request);

  /** libcurl's socket action, then collect finished transfers. */
  void SocketAction(curl_socket_t fd, int flags) noexcept;

  /** @throws std::runtime_error with libcurl's text */
  template<typename T>
  void SetMultiOption(CURLMoption option, T value) {
    CheckMulti(curl_multi_setopt(multi, option, value));
  }

  /** Registered transfers (diagnostics, shutdown checks). */
  std::size_t CountRequests() const noexcept {
    return requests.size();
  }

  /** libcurl's timer request: negative cancels, 0 becomes 1 ms. */
  void ScheduleTimeout(long timeout_ms) noexcept;

  bool IsTimeoutPending() const noexcept {
    return timeout_timer.IsPending();
  }

  Event::TimePoint GetTimeoutDue() const noexcept {
    return timeout_timer.GetDue();
  }

  /** Hands every finished transfer to its request. */
  void ReadInfo() noexcept;

private:
  static void CheckMulti(CURLMcode code);

  void OnTimeout() noexcept {
    SocketAction(CURL_SOCKET_TIMEOUT, 0);
  }

  static int SocketFunction(CURL *easy, curl_socket_t fd, int what,
                            void *userp, void *socketp) noexcept;
  static int TimerFunction(CURLM *multi, long timeout_ms,
                           void *userp) noexcept;
};

/** The program's CurlGlobal on the I/O loop; null outside a run. */
extern CurlGlobal *global_curl;

/**
 * Initialises libcurl and creates #global_curl on @p loop.
 * @throws std::runtime_error
 */
void
CreateCurlGlobal(EventLoop &loop);

/**
 * Any thread: deletes #global_curl on its loop (waiting for it there),
 * then cleans libcurl up.
 */
void
DrainCurl() noexcept;
