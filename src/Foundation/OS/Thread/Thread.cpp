#include "Thread.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/SystemError.hpp"

#include <sched.h>

#include <algorithm>
#include <cassert>
#include <cstring>

Thread::~Thread() noexcept
{
  /* normally the owner joined already; never free memory under a running
     thread */
  if (defined) {
    LogFormat("Thread '{}' destroyed while running; joining it", name);
    Join();
  }
}

void *
Thread::ThreadFunction(void *p) noexcept
{
  Thread &thread = *static_cast<Thread *>(p);

  /* the system keeps at most 15 bytes and a null */
  char short_name[16];
  const std::size_t length = std::min(std::strlen(thread.name),
                                      sizeof(short_name) - 1);
  std::memcpy(short_name, thread.name, length);
  short_name[length] = 0;
  pthread_setname_np(pthread_self(), short_name);

  thread.Run();

  const std::lock_guard lock{thread.finish_mutex};
  thread.finished = true;
  thread.finish_cond.notify_all();
  return nullptr;
}

void
Thread::Start()
{
  assert(!defined);

  finished = false;

  const int error = pthread_create(&handle, nullptr, ThreadFunction, this);
  if (error != 0)
    throw MakeErrno(error, "CreateThread() failed");

  defined = true;
}

void
Thread::Release() noexcept
{
  /* the thread has left Run(); this only waits for its last instructions */
  pthread_join(handle, nullptr);
  defined = false;
}

void
Thread::Join(std::chrono::steady_clock::duration log_interval) noexcept
{
  if (!defined)
    return;

  std::chrono::steady_clock::duration waited{};
  std::unique_lock lock{finish_mutex};
  while (!finish_cond.wait_for(lock, log_interval,
                               [this]{ return finished; })) {
    waited += log_interval;
    lock.unlock();
    LogFormat("Thread '{}' has not ended after {} ms; still waiting",
              name,
              std::chrono::duration_cast<std::chrono::milliseconds>(waited).count());
    lock.lock();
  }
  lock.unlock();

  Release();
}

bool
Thread::TryJoin(std::chrono::milliseconds timeout) noexcept
{
  if (!defined)
    return false;

  {
    std::unique_lock lock{finish_mutex};
    if (!finish_cond.wait_for(lock, timeout, [this]{ return finished; }))
      return false;
  }

  Release();
  return true;
}

void
SetIdlePriority() noexcept
{
  struct sched_param param{};
  param.sched_priority = 0;
  pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
}
