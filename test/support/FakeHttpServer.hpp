#pragma once

#include <chrono>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

/**
 * An HTTP/1.1 server on 127.0.0.1 (a free port) for network tests, with
 * a thread per connection so that both the I/O loop and blocking callers
 * can use it.  Routes are scripted per path; every request is recorded.
 * With TLS, it makes a CA and a server certificate for 127.0.0.1 and
 * "localhost" at start: clients trust it only through GetCAFile().
 *
 *   FakeHttpServer server;
 *   server.Route("/a", {.body = "hello"});
 *   ... fetch server.Url("/a") ...
 *   EXPECT_EQ(server.LastRequest().method, "GET");
 */
class FakeHttpServer {
public:
  using HeaderList = std::vector<std::pair<std::string, std::string>>;

  struct Request {
    std::string method, target, version;
    /** names as the client sent them */
    HeaderList headers{};
    std::string body{};

    /** the first value of a header, names compared case-blind; empty
        when absent */
    std::string Header(std::string_view name) const;
  };

  enum class Mode {
    /** with Content-Length */
    NORMAL,
    /** Transfer-Encoding: chunked, one chunk per drip_size bytes */
    CHUNKED,
    /** no length: the body ends when the server closes */
    NO_LENGTH,
    /** with Content-Length, drip_size bytes every drip_interval */
    SLOW_DRIP,
    /** the status line and headers (the body's Content-Length: give a
        body, else the answer is complete), then nothing until Stop() */
    HANG,
    /** no answer at all until Stop() */
    HANG_SILENT,
    /** announces the whole length, sends half the body and closes */
    CLOSE_MID_BODY,
    /** closes as soon as the request arrived */
    CLOSE_AT_ONCE,
  };

  struct Response {
    unsigned status = 200;
    HeaderList headers{};
    std::string body{};
    Mode mode = Mode::NORMAL;
    std::size_t drip_size = 1;
    std::chrono::milliseconds drip_interval{5};

    /** with a "Range: bytes=first-last" request, answer 206 with that
        slice of the body and a Content-Range (416 when it starts past
        the end) */
    bool byte_ranges = false;

    /** with byte_ranges: ignore the Range header and answer 200 with
        the whole body, like a server without range support */
    bool ranges_as_200 = false;

    /** a body served by byte ranges */
    static Response Ranges(std::string body) {
      Response r;
      r.body = std::move(body);
      r.byte_ranges = true;
      return r;
    }

    /** a redirect to @p location */
    static Response Redirect(std::string location, unsigned status = 301) {
      Response r;
      r.status = status;
      r.headers.emplace_back("Location", std::move(location));
      return r;
    }

    /** @p body gzip-compressed, with "Content-Encoding: gzip" */
    static Response Gzip(std::string_view body, unsigned status = 200);
  };

  using Handler = std::function<Response(const Request &)>;

private:
  struct Tls;
  std::unique_ptr<Tls> tls;

  int listen_fd = -1;
  int wake_pipe[2] = {-1, -1};
  unsigned port = 0;

  std::thread listener;

  mutable std::mutex mutex;
  std::condition_variable cond;
  bool stopping = false;

  std::map<std::string, Handler, std::less<>> routes;
  std::vector<Request> requests;
  std::vector<int> client_fds;
  struct Connection {
    std::thread thread;
    std::shared_ptr<std::atomic_bool> done;
  };
  std::vector<Connection> connections;
  unsigned n_connections = 0;

public:
  /** Listens at once; throws when it cannot. */
  explicit FakeHttpServer(bool use_tls = false);

  /** Stop(), then the CA file is removed. */
  ~FakeHttpServer() noexcept;

  FakeHttpServer(const FakeHttpServer &) = delete;
  FakeHttpServer &operator=(const FakeHttpServer &) = delete;

  unsigned GetPort() const noexcept {
    return port;
  }

  /** "http://127.0.0.1:<port><path>" ("https" with TLS). */
  std::string Url(std::string_view path) const;

  /** The PEM file of the test CA; empty without TLS. */
  std::string GetCAFile() const;

  /** Answers requests for @p path (without the query); unknown paths
      get 404. */
  void Route(std::string path, Response response);
  void Route(std::string path, Handler handler);

  std::vector<Request> GetRequests() const;
  std::size_t CountRequests() const;
  unsigned CountConnections() const;

  /** The last request; an empty one when none came. */
  Request LastRequest() const;

  /** Waits until @p n requests have come; false on time-out. */
  bool WaitForRequests(std::size_t n,
                       std::chrono::milliseconds timeout = std::chrono::seconds{10}) const;

  /** Closes every connection and ends the hanging answers; idempotent. */
  void Stop() noexcept;

private:
  void RunListener() noexcept;
  void RunConnection(int fd, std::atomic_bool &done) noexcept;

  /** Sleeps up to @p d; false when the server stops meanwhile. */
  bool Sleep(std::chrono::milliseconds d);
  void WaitForStop();

  Handler FindRoute(std::string_view target) const;
};
