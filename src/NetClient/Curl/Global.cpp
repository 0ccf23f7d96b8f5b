#include "Global.hpp"
#include "Foundation/OS/Event/Loop.hpp"
#include "Foundation/OS/Event/SocketEvent.hpp"

#include <stdexcept>

CurlGlobal *global_curl;

namespace {

/** One socket that libcurl asked us to watch; libcurl owns the socket. */
class CurlSocket {
  CurlGlobal &global;
  const curl_socket_t fd;
  SocketEvent event;

public:
  CurlSocket(CurlGlobal &_global, EventLoop &loop, curl_socket_t _fd) noexcept
    :global(_global), fd(_fd),
     event(loop, [this](unsigned flags){ OnSocketReady(flags); },
           SocketDescriptor(_fd)) {}

  ~CurlSocket() noexcept {
    /* never closes: the descriptor is libcurl's */
    event.Cancel();
  }

  void Schedule(unsigned flags) noexcept {
    event.Schedule(flags);
  }

private:
  void OnSocketReady(unsigned flags) noexcept {
    /* error and hang-up bits are not libcurl's business: the read or
       write tells it */
    global.SocketAction(fd, static_cast<int>(flags & (CURL_CSELECT_IN |
                                                      CURL_CSELECT_OUT)));
  }
};

} // namespace

static_assert(SocketEvent::READ == CURL_CSELECT_IN);
static_assert(SocketEvent::WRITE == CURL_CSELECT_OUT);

void
CurlGlobal::CheckMulti(CURLMcode code)
{
  if (code != CURLM_OK)
    throw std::runtime_error(curl_multi_strerror(code));
}

CurlGlobal::CurlGlobal(EventLoop &_loop)
  :multi(curl_multi_init()),
   event_loop(_loop),
   read_info_event(_loop, [this]{ ReadInfo(); }),
   timeout_timer(_loop, [this]{ OnTimeout(); })
{
  if (multi == nullptr)
    throw std::runtime_error("curl_multi_init() failed");

  try {
    SetMultiOption(CURLMOPT_SOCKETFUNCTION, &SocketFunction);
    SetMultiOption(CURLMOPT_SOCKETDATA, static_cast<void *>(this));
    SetMultiOption(CURLMOPT_TIMERFUNCTION, &TimerFunction);
    SetMultiOption(CURLMOPT_TIMERDATA, static_cast<void *>(this));
  } catch (...) {
    curl_multi_cleanup(multi);
    throw;
  }
}

CurlGlobal::~CurlGlobal() noexcept
{
  shutting_down = true;

  if (!requests.empty()) {
    const auto error = std::make_exception_ptr(
      std::runtime_error("HTTP client shut down"));
    /* a handler may destroy other requests: take one at a time */
    while (!requests.empty()) {
      CurlRequest &request = requests.front();
      requests.pop_front();
      request.Abort(error);
    }
  }

  timeout_timer.Cancel();
  read_info_event.Cancel();
  curl_multi_cleanup(multi);
}

void
CurlGlobal::Add(CurlRequest &request)
{
  if (shutting_down)
    throw std::runtime_error("HTTP client shut down");

  CheckMulti(curl_multi_add_handle(multi, request.Get()));

  if (!request.hook.is_linked())
    requests.push_back(request);

  SocketAction(CURL_SOCKET_TIMEOUT, 0);
}

void
CurlGlobal::Remove(CurlRequest &request)
{
  request.hook.unlink();
  CheckMulti(curl_multi_remove_handle(multi, request.Get()));
}

void
CurlGlobal::SocketAction(curl_socket_t fd, int flags) noexcept
{
  int running_handles;
  curl_multi_socket_action(multi, fd, flags, &running_handles);
  read_info_event.Schedule();
}

void
CurlGlobal::ScheduleTimeout(long timeout_ms) noexcept
{
  if (timeout_ms < 0) {
    timeout_timer.Cancel();
    return;
  }

  /* 0 means "as soon as possible"; running it inside libcurl's callback
     would re-enter libcurl */
  if (timeout_ms < 1)
    timeout_ms = 1;

  timeout_timer.Schedule(std::chrono::milliseconds{timeout_ms});
}

void
CurlGlobal::ReadInfo() noexcept
{
  CURLMsg *msg;
  int msgs_in_queue;
  while ((msg = curl_multi_info_read(multi, &msgs_in_queue)) != nullptr) {
    if (msg->msg != CURLMSG_DONE)
      continue;

    void *p = nullptr;
    if (curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &p) != CURLE_OK ||
        p == nullptr)
      continue;

    /* the handler may destroy the request */
    static_cast<CurlRequest *>(p)->Done(msg->data.result);
  }
}

int
CurlGlobal::SocketFunction(CURL *, curl_socket_t fd, int what,
                           void *userp, void *socketp) noexcept
{
  auto &global = *static_cast<CurlGlobal *>(userp);
  auto *s = static_cast<CurlSocket *>(socketp);

  if (what == CURL_POLL_REMOVE) {
    delete s;
    return 0;
  }

  if (s == nullptr) {
    s = new CurlSocket(global, global.event_loop, fd);
    curl_multi_assign(global.multi, fd, s);
  }

  if (what != CURL_POLL_NONE)
    s->Schedule(static_cast<unsigned>(what) &
                (SocketEvent::READ | SocketEvent::WRITE));

  return 0;
}

int
CurlGlobal::TimerFunction(CURLM *, long timeout_ms, void *userp) noexcept
{
  static_cast<CurlGlobal *>(userp)->ScheduleTimeout(timeout_ms);
  return 0;
}

void
CreateCurlGlobal(EventLoop &loop)
{
  curl_global_init(CURL_GLOBAL_DEFAULT);

  loop.InjectCall([&loop]{
    global_curl = new CurlGlobal(loop);
  });
}

void
DrainCurl() noexcept
{
  if (CurlGlobal *const global = global_curl; global != nullptr) {
    try {
      global->GetEventLoop().InjectCall([global]{
        /* a second drain may have come first */
        if (global_curl == global) {
          global_curl = nullptr;
          delete global;
        }
      });
    } catch (...) {
    }
  }

  curl_global_cleanup();
}
