#include "Signals.hpp"
#include "Shell/ExitAction.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Toolkit/Window/EventQueue.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <thread>

static std::atomic_bool termination_requested{false};
static std::atomic_bool stop_waiting{false};
static std::thread waiter;

static sigset_t
TerminationSet() noexcept
{
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

void
BlockTerminationSignals() noexcept
{
  const sigset_t set = TerminationSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

bool
IsTerminationRequested() noexcept
{
  return termination_requested;
}

void
ClearTerminationRequest() noexcept
{
  termination_requested = false;
}

static void
ForceShutdownOnUiThread(void *) noexcept
{
  SignalShutdown(true);
}

void
OnTerminationSignal(int signo) noexcept
{
  LogFormat("Received signal {}, shutting down", signo);
  SetExitAction(ExitAction::QUIT);
  termination_requested = true;
  /* false when no UI runs: start-up and the restart loop poll the flag */
  EventQueue::PushUserEvent(ForceShutdownOnUiThread, nullptr);
}

static void
WaitForSignals() noexcept
{
  const sigset_t set = TerminationSet();
  const struct timespec timeout{0, 100'000'000};
  std::chrono::steady_clock::time_point since{};
  while (!stop_waiting) {
    const int signo = sigtimedwait(&set, nullptr, &timeout);
    if (signo > 0) {
      OnTerminationSignal(signo);
      if (since == std::chrono::steady_clock::time_point{})
        since = std::chrono::steady_clock::now();
    }

    /* nothing can end a library call from outside: the signal must
       still end the program */
    if (since != std::chrono::steady_clock::time_point{} &&
        std::chrono::steady_clock::now() - since >= TERMINATION_GRACE &&
        is_ui_thread_held()) {
      LogString("The user interface is held by a script; exiting now");
      _exit(EXIT_FAILURE);
    }
  }
}

void
StartTerminationSignalThread()
{
  if (waiter.joinable())
    return;
  stop_waiting = false;
  waiter = std::thread(WaitForSignals);
}

void
StopTerminationSignalThread() noexcept
{
  if (!waiter.joinable())
    return;
  stop_waiting = true;
  waiter.join();
}
