#include "Priority.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

void
SetCurrentThreadNice(int nice) noexcept
{
  /* on Linux the nice value is per thread, addressed by its id */
  if (setpriority(PRIO_PROCESS, gettid(), nice) == 0)
    return;

  const int e = errno;
  static std::atomic_bool logged{false};
  if (e == EPERM || e == EACCES) {
    if (!logged.exchange(true))
      LogFormat("Thread priority {} not allowed: {}", nice, std::strerror(e));
  } else {
    LogFormat("setpriority({}) failed: {}", nice, std::strerror(e));
  }
}
