#include "EventLoop.hpp"
#include "EventLoopTurns.hpp"
#include "EventQueue.hpp"
#include "TopWindow.hpp"

#include <atomic>
#include <chrono>

namespace UI {

static std::atomic<unsigned long> event_loop_turns{0};

/* after this long without input the screen is painted at the pace of
   TopWindow::RefreshPaced() */
static constexpr unsigned PACED_IDLE_MS = 2000;

unsigned long
GetEventLoopTurns() noexcept
{
  return event_loop_turns.load(std::memory_order_relaxed);
}

bool
EventLoop::Get(SDL_Event &event)
{
  if (bulk) {
    if (queue.Poll(event))
      return true;

    /* the burst is over: paint its result before waiting; new data
       alone are painted at a calmer pace */
    if (top_window != nullptr) {
      if (top_window->IsPacedWhenIdle() && IsUserIdle(PACED_IDLE_MS))
        top_window->RefreshPaced();
      else
        top_window->RefreshIfInvalidated();
    }

    bulk = false;
  }

  if (queue.Wait(event)) {
    bulk = true;
    return true;
  }

  return false;
}

/** Events that show a user at work. */
static constexpr bool
IsUserInput(Uint32 type) noexcept
{
  switch (type) {
  case SDL_KEYDOWN:
  case SDL_KEYUP:
  case SDL_MOUSEMOTION:
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP:
    return true;

  default:
    return false;
  }
}

void
EventLoop::Dispatch(const SDL_Event &event)
{
  event_loop_turns.fetch_add(1, std::memory_order_relaxed);

  if (RunUserEvent(event))
    return;

  if (top_window != nullptr && top_window->OnEvent(event) &&
      IsUserInput(event.type))
    ResetUserIdle();
}

} // namespace UI

/* nanoseconds of the steady clock; 0 = never */
static std::atomic<int64_t> last_user_input{0};

static int64_t
SteadyNanoseconds() noexcept
{
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
    std::chrono::steady_clock::now().time_since_epoch()).count();
}

void
ResetUserIdle() noexcept
{
  last_user_input = SteadyNanoseconds();
}

bool
IsUserIdle(unsigned ms) noexcept
{
  return SteadyNanoseconds() >= last_user_input + int64_t(ms) * 1000000;
}
