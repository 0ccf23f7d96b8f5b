#include "Loop.hpp"
#include "Foundation/OS/SystemError.hpp"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <condition_variable>
#include <exception>

static int
CreateEpoll()
{
  const int fd = epoll_create1(EPOLL_CLOEXEC);
  if (fd < 0)
    throw MakeErrno("Failed to create the poll set");
  return fd;
}

static int
CreateWakeFD(int epoll_fd)
{
  const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) {
    const int e = errno;
    close(epoll_fd);
    throw MakeErrno(e, "Failed to create the wake-up event");
  }
  return fd;
}

EventLoop::EventLoop()
  :epoll_fd(CreateEpoll()),
   wake_fd(CreateWakeFD(epoll_fd)),
   wake_event(*this, [this](unsigned flags){ OnWakeup(flags); },
              SocketDescriptor{wake_fd}),
   thread_id(std::thread::id{}),
   alive(false)
{
}

EventLoop::EventLoop(std::thread::id id)
  :EventLoop()
{
  thread_id.store(id);
  alive.store(id != std::thread::id{});
}

EventLoop::~EventLoop() noexcept
{
  {
    const std::lock_guard lock{mutex};
    inject.clear();
  }

  defer.clear();
  idle.clear();

  wake_event.Cancel();
  ready_sockets.clear();
  sockets.clear();

  close(wake_fd);
  close(epoll_fd);
}

static constexpr uint32_t
ToEpoll(unsigned flags) noexcept
{
  uint32_t events = 0;
  if (flags & SocketEvent::READ)
    events |= EPOLLIN | EPOLLRDHUP;
  if (flags & SocketEvent::WRITE)
    events |= EPOLLOUT;
  return events;
}

static constexpr unsigned
FromEpoll(uint32_t events) noexcept
{
  unsigned flags = 0;
  /* as with select(): an error or hang-up makes the socket both readable
     (recv() reports it) and writable (a failed connect) */
  if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))
    flags |= SocketEvent::READ;
  if (events & (EPOLLOUT | EPOLLHUP | EPOLLERR))
    flags |= SocketEvent::WRITE;
  return flags;
}

bool
EventLoop::AddFD(int fd, unsigned flags, SocketEvent &event) noexcept
{
  struct epoll_event e{};
  e.events = ToEpoll(flags);
  e.data.ptr = &event;
  if (epoll_ctl(epoll_fd, EPOLL_CTL_ADD, fd, &e) < 0)
    return false;

  sockets.push_back(event);
  return true;
}

bool
EventLoop::ModifyFD(int fd, unsigned flags, SocketEvent &event) noexcept
{
  struct epoll_event e{};
  e.events = ToEpoll(flags);
  e.data.ptr = &event;
  return epoll_ctl(epoll_fd, EPOLL_CTL_MOD, fd, &e) == 0;
}

void
EventLoop::RemoveFD(int fd) noexcept
{
  epoll_ctl(epoll_fd, EPOLL_CTL_DEL, fd, nullptr);
}

void
EventLoop::Wakeup() noexcept
{
  eventfd_write(wake_fd, 1);
}

void
EventLoop::AddInject(InjectEvent &event) noexcept
{
  bool wake;

  {
    const std::lock_guard lock{mutex};
    if (event.hook.is_linked())
      return;

    /* a waiting loop needs a wake-up, unless one is on its way for the
       events queued before */
    wake = !busy && inject.empty();
    if (wake)
      ++wakeup_count;

    /* no need to set "again": the loop runs the inject list under this
       lock right before it decides to wait */
    inject.push_back(event);
  }

  if (wake)
    Wakeup();
}

void
EventLoop::RemoveInject(InjectEvent &event) noexcept
{
  const std::lock_guard lock{mutex};
  event.hook.unlink();
}

void
EventLoop::AddDefer(DeferEvent &event) noexcept
{
  if (!event.hook.is_linked())
    defer.push_back(event);
  again = true;
}

void
EventLoop::AddIdle(IdleEvent &event) noexcept
{
  if (!event.hook.is_linked())
    idle.push_back(event);
  again = true;
}

void
EventLoop::InjectBreak() noexcept
{
  {
    const std::lock_guard lock{mutex};
    quit_injected = true;
    ++wakeup_count;
  }

  Wakeup();
}

void
EventLoop::OnWakeup(unsigned) noexcept
{
  eventfd_t value;
  eventfd_read(wake_fd, &value);

  std::unique_lock lock{mutex};
  if (quit_injected) {
    quit = true;
    return;
  }

  RunInject(lock);
}

void
EventLoop::RunInject(std::unique_lock<std::mutex> &lock) noexcept
{
  while (!inject.empty() && !quit) {
    InjectEvent &event = inject.front();
    inject.pop_front();

    lock.unlock();
    event.Run();
    lock.lock();
  }
}

void
EventLoop::RunDeferred() noexcept
{
  while (!defer.empty() && !quit) {
    DeferEvent &event = defer.front();
    defer.pop_front();
    event.Run();
  }
}

bool
EventLoop::RunOneIdle() noexcept
{
  if (idle.empty())
    return false;

  IdleEvent &event = idle.front();
  idle.pop_front();
  event.Run();
  return true;
}

void
EventLoop::Wait(Event::Duration timeout) noexcept
{
  int ms;
  if (timeout < Event::Duration::zero())
    ms = -1;
  else {
    const auto c = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
    ms = int(std::min<decltype(c)>(c, 0x7fffffff));
  }

  std::array<struct epoll_event, 64> events;
  const int n = epoll_wait(epoll_fd, events.data(), int(events.size()), ms);

  /* no callback runs before every reported event is on the ready list,
     so each pointer is still valid here */
  for (int i = 0; i < n; ++i) {
    SocketEvent &event = *static_cast<SocketEvent *>(events[i].data.ptr);
    event.ready_flags = FromEpoll(events[i].events);
    event.hook.unlink();
    ready_sockets.push_back(event);
  }
}

void
EventLoop::Run() noexcept
{
  if (thread_id.load() == std::thread::id{})
    thread_id.store(std::this_thread::get_id());

  assert(IsInside());

  quit = false;
  wake_event.Schedule(SocketEvent::READ);
  now_cache = {};

  while (!quit) {
    again = false;

    const Event::TimePoint now = CachedNow();
    const Event::Duration fine = fine_timers.Run(now);
    const Event::Duration coarse = coarse_timers.Run(now);

    Event::Duration timeout;
    if (fine < Event::Duration::zero())
      timeout = coarse;
    else if (coarse < Event::Duration::zero())
      timeout = fine;
    else
      timeout = std::min(fine, coarse);

    if (quit)
      break;

    RunDeferred();
    if (quit)
      break;

    if (RunOneIdle())
      continue;

    {
      std::unique_lock lock{mutex};
      RunInject(lock);
      if (quit)
        break;

      if (again)
        continue;

      busy = false;
    }

    Wait(timeout);

    now_cache = {};

    {
      const std::lock_guard lock{mutex};
      busy = true;
    }

    while (!ready_sockets.empty() && !quit) {
      SocketEvent &event = ready_sockets.front();
      ready_sockets.pop_front();
      sockets.push_back(event);
      event.Dispatch();
    }
  }

  {
    const std::lock_guard lock{mutex};
    busy = true;
  }

  wake_event.Cancel();
}

void
EventLoop::InjectCall(const std::function<void()> &f)
{
  if (!IsAlive() || IsInside()) {
    f();
    return;
  }

  std::mutex sync_mutex;
  std::condition_variable sync_cond;
  bool done = false;
  std::exception_ptr error;

  InjectEvent event(*this, [&]{
    try {
      f();
    } catch (...) {
      error = std::current_exception();
    }

    const std::lock_guard lock{sync_mutex};
    done = true;
    sync_cond.notify_one();
  });

  event.Schedule();

  {
    std::unique_lock lock{sync_mutex};
    sync_cond.wait(lock, [&]{ return done; });
  }

  if (error)
    std::rethrow_exception(error);
}

void
SocketEvent::Open(SocketDescriptor _fd) noexcept
{
  assert(!fd.IsDefined());
  assert(scheduled_flags == 0);
  fd = _fd;
}

SocketDescriptor
SocketEvent::ReleaseSocket() noexcept
{
  Cancel();
  return std::exchange(fd, SocketDescriptor::Undefined());
}

void
SocketEvent::Close() noexcept
{
  if (!fd.IsDefined())
    return;

  Cancel();
  fd.Close();
}

bool
SocketEvent::Schedule(unsigned flags) noexcept
{
  if (flags == scheduled_flags)
    return true;

  if (!fd.IsDefined())
    return false;

  if (scheduled_flags == 0) {
    if (!loop.AddFD(fd.Get(), flags, *this))
      return false;
  } else if (flags != 0) {
    if (!loop.ModifyFD(fd.Get(), flags, *this))
      return false;
  } else {
    loop.RemoveFD(fd.Get());
    hook.unlink();
    ready_flags = 0;
  }

  scheduled_flags = flags;
  return true;
}

void
DeferEvent::Schedule() noexcept
{
  loop.AddDefer(*this);
}

void
IdleEvent::Schedule() noexcept
{
  loop.AddIdle(*this);
}

void
InjectEvent::Schedule() noexcept
{
  loop.AddInject(*this);
}

void
InjectEvent::Cancel() noexcept
{
  loop.RemoveInject(*this);
}
