#include "StoppableThread.hpp"
#include "Foundation/OS/SystemError.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

StoppableThread::StoppableThread(const char *_name)
  :Thread(_name),
   stop_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
  if (stop_fd < 0)
    throw MakeErrno("Failed to create the stop event");
}

StoppableThread::~StoppableThread() noexcept
{
  Stop();
  close(stop_fd);
}

void
StoppableThread::Start()
{
  eventfd_t value;
  (void)eventfd_read(stop_fd, &value);

  Thread::Start();
}

void
StoppableThread::Stop() noexcept
{
  if (!IsDefined())
    return;

  (void)eventfd_write(stop_fd, 1);
  Join();
}

bool
StoppableThread::WaitForStop(std::chrono::milliseconds timeout) const noexcept
{
  struct pollfd pfd{};
  pfd.fd = stop_fd;
  pfd.events = POLLIN;
  return poll(&pfd, 1, timeout.count() < 0 ? -1 : int(timeout.count())) > 0;
}

bool
StoppableThread::IsStopped() const noexcept
{
  return WaitForStop(std::chrono::milliseconds{0});
}
