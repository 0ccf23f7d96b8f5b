#include "Signals.hpp"
#include "Shell/ExitAction.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Toolkit/Window/EventQueue.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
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
  while (!stop_waiting) {
    const int signo = sigtimedwait(&set, nullptr, &timeout);
    if (signo > 0)
      OnTerminationSignal(signo);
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
