#include "Channel.hpp"
#include "CaresHandler.hpp"
#include "Foundation/OS/Net/Cancellable.hpp"

#include <memory>

namespace Cares {

class Channel::Request final
  : public Cancellable, public std::enable_shared_from_this<Request> {
  Handler *handler;

  /** queries still outstanding */
  unsigned pending = 2;

  bool any_success = false;

  /** held while queries are outstanding */
  std::shared_ptr<Request> keep_alive;

public:
  explicit Request(Handler &_handler) noexcept
    :handler(&_handler) {}

  void Start(ares_channel channel, const char *name) noexcept {
    keep_alive = shared_from_this();
    StartQuery(channel, name, AF_INET6);
    StartQuery(channel, name, AF_INET);
  }

  /** The outstanding queries go on; their results are dropped. */
  void Cancel() noexcept override {
    handler = nullptr;
  }

private:
  void StartQuery(ares_channel channel, const char *name, int family) noexcept {
    struct ares_addrinfo_hints hints{};
    hints.ai_flags = ARES_AI_ADDRCONFIG;
    hints.ai_family = family;
    ares_getaddrinfo(channel, name, nullptr, &hints, OnResult, this);
  }

  static void OnResult(void *arg, int status, int timeouts,
                       struct ares_addrinfo *result) noexcept;
  void OnResult(int status, struct ares_addrinfo *result) noexcept;
};

void
Channel::Request::OnResult(void *arg, int status, int,
                           struct ares_addrinfo *result) noexcept
{
  static_cast<Request *>(arg)->OnResult(status, result);
}

void
Channel::Request::OnResult(int status, struct ares_addrinfo *result) noexcept
{
  /* keeps this object for the rest of the call, even when the last
     query's answer drops #keep_alive */
  const auto self = keep_alive;

  const bool last = --pending == 0;
  if (last)
    keep_alive.reset();

  if (handler == nullptr) {
    /* cancelled */
  } else if (status == ARES_SUCCESS && result != nullptr &&
             result->nodes != nullptr) {
    any_success = true;

    for (const auto *node = result->nodes; node != nullptr; node = node->ai_next) {
      if ((node->ai_family == AF_INET || node->ai_family == AF_INET6) &&
          node->ai_addr != nullptr)
        handler->OnCaresAddress({node->ai_addr, socklen_t(node->ai_addrlen)});

      if (handler == nullptr)
        break;
    }

    if (last && handler != nullptr)
      handler->OnCaresSuccess();
  } else if (last) {
    if (any_success)
      handler->OnCaresSuccess();
    else if (status == ARES_SUCCESS)
      handler->OnCaresError(std::make_exception_ptr(Error(0, "ares_getaddrinfo() returned no addresses")));
    else
      handler->OnCaresError(std::make_exception_ptr(Error(status, "ares_getaddrinfo() failed")));
  }

  if (result != nullptr)
    ares_freeaddrinfo(result);
}

Channel::SocketWatch::SocketWatch(Channel &channel,
                                  SocketDescriptor _fd) noexcept
  :fd(_fd),
   event(channel.GetEventLoop(),
         [&channel, _fd](unsigned flags){ channel.OnSocketReady(_fd, flags); },
         _fd)
{
}

Channel::Channel(EventLoop &_event_loop)
  :event_loop(_event_loop),
   update_timeout_event(_event_loop, [this]{ UpdateTimeout(); }),
   timeout_timer(_event_loop, [this]{ OnTimeout(); })
{
  /* everything else (servers, time-outs, tries) stays c-ares's default */
  struct ares_options options{};
  options.sock_state_cb = SocketStateCallback;
  options.sock_state_cb_data = this;

  const int code = ares_init_options(&channel, &options, ARES_OPT_SOCK_STATE_CB);
  if (code != ARES_SUCCESS)
    throw Error(code, "ares_init_options() failed");
}

Channel::~Channel() noexcept
{
  /* c-ares reports its pending queries as failed and closes its sockets */
  ares_destroy(channel);

  /* the sockets belong to c-ares: only stop watching */
  sockets.clear();

  timeout_timer.Cancel();
  update_timeout_event.Cancel();
}

void
Channel::SocketStateCallback(void *data, ares_socket_t fd,
                             int readable, int writable) noexcept
{
  static_cast<Channel *>(data)->OnSocketState(SocketDescriptor{fd},
                                              readable, writable);
}

void
Channel::OnSocketState(SocketDescriptor fd, bool readable,
                       bool writable) noexcept
{
  unsigned flags = 0;
  if (readable)
    flags |= SocketEvent::READ;
  if (writable)
    flags |= SocketEvent::WRITE;

  for (auto prev = sockets.before_begin(), i = std::next(prev);
       i != sockets.end(); prev = i++) {
    if (i->fd != fd)
      continue;

    if (flags != 0)
      i->event.Schedule(flags);
    else
      /* stops watching; the socket itself is c-ares's */
      sockets.erase_after(prev);
    return;
  }

  if (flags == 0)
    return;

  auto &watch = sockets.emplace_front(*this, fd);
  watch.event.Schedule(flags);
}

void
Channel::OnSocketReady(SocketDescriptor fd, unsigned flags) noexcept
{
  /* the watch that called us may be gone after this */
  ares_process_fd(channel,
                  (flags & SocketEvent::READ) ? fd.Get() : ARES_SOCKET_BAD,
                  (flags & SocketEvent::WRITE) ? fd.Get() : ARES_SOCKET_BAD);
  update_timeout_event.Schedule();
}

void
Channel::OnTimeout() noexcept
{
  ares_process_fd(channel, ARES_SOCKET_BAD, ARES_SOCKET_BAD);
  update_timeout_event.Schedule();
}

void
Channel::UpdateTimeout() noexcept
{
  timeout_timer.Cancel();

  struct timeval tv;
  if (ares_timeout(channel, nullptr, &tv) != nullptr)
    timeout_timer.Schedule(std::chrono::seconds{tv.tv_sec} +
                           std::chrono::microseconds{tv.tv_usec});
}

void
Channel::Lookup(const char *name, Handler &handler,
                CancellablePointer &cancel_ptr)
{
  auto request = std::make_shared<Request>(handler);
  cancel_ptr = *request;
  request->Start(channel, name);

  UpdateTimeout();
}

} // namespace Cares
