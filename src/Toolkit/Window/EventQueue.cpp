#include "EventQueue.hpp"
#include "Timer.hpp"
#include "Notify.hpp"

#include <SDL.h>
#include <fmt/format.h>

#include <cassert>
#include <climits>
#include <stdexcept>
#include <vector>

namespace UI {

void
TimerQueue::Remove(const Timer &timer) noexcept
{
  for (auto i = records.begin(); i != records.end(); ++i) {
    if (i->timer == &timer) {
      records.erase(i);
      return;
    }
  }
}

Timer *
TimerQueue::PopExpired(TimePoint now) noexcept
{
  if (records.empty())
    return nullptr;

  auto first = records.begin();
  if (first->due > now)
    return nullptr;

  Timer *timer = first->timer;
  records.erase(first);
  return timer;
}

void
TimerQueue::Clear() noexcept
{
  for (const TimerRecord &r : records)
    r.timer->pending = false;
  records.clear();
}

} // namespace UI

std::atomic<EventQueue *> EventQueue::instance{nullptr};

EventQueue::EventQueue(ClockFunction _clock)
  :clock(std::move(_clock))
{
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
    throw std::runtime_error(fmt::format("SDL_InitSubSystem(SDL_INIT_EVENTS) has failed: {}",
                                         SDL_GetError()));

  EventQueue *expected = nullptr;
  const bool first = instance.compare_exchange_strong(expected, this);
  assert(first);
  (void)first;
}

EventQueue::~EventQueue() noexcept
{
  EventQueue *expected = this;
  instance.compare_exchange_strong(expected, nullptr);

  /* the callbacks of queued events belong to this run of the user
     interface; a later queue must not run them */
  DropUserEvents();

  {
    const std::lock_guard lock(mutex);
    timers.Clear();
  }

  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

static bool
DropUserEvent(const SDL_Event &event, void *) noexcept
{
  UI::Notify::ReleaseDroppedEvent(event);
  return true;
}

void
EventQueue::DropUserEvents() noexcept
{
  FilterEvents(SDL_USEREVENT, DropUserEvent, nullptr);
}

UI::TimePoint
EventQueue::GetNow() noexcept
{
  if (now == UI::TimePoint{})
    now = clock ? clock() : UI::Clock::now();
  return now;
}

UI::TimePoint
EventQueue::CurrentTime() noexcept
{
  if (EventQueue *queue = EventQueue::GetInstance())
    return queue->GetNow();
  return UI::Clock::now();
}

int
EventQueue::ToWaitTimeout(UI::Duration remaining) noexcept
{
  if (remaining <= UI::Duration::zero())
    return 0;

  const auto ms =
    std::chrono::duration_cast<std::chrono::milliseconds>(remaining).count();
  return ms > INT_MAX ? INT_MAX : int(ms);
}

int
EventQueue::GetWaitTimeout() noexcept
{
  const std::lock_guard lock(mutex);
  if (timers.IsEmpty())
    return -1;

  return ToWaitTimeout(timers.GetEarliestDue() - GetNow());
}

bool
EventQueue::Poll(SDL_Event &event) noexcept
{
  if (quit)
    return false;

  FlushClockCaches();
  if (PopExpiredTimer(event))
    return true;

  return SDL_PollEvent(&event) == 1;
}

bool
EventQueue::Wait(SDL_Event &event) noexcept
{
  while (!quit) {
    FlushClockCaches();
    if (PopExpiredTimer(event))
      return true;

    SDL_PumpEvents();

    const int timeout = GetWaitTimeout();
    const int result = timeout < 0
      ? SDL_WaitEvent(&event)
      : SDL_WaitEventTimeout(&event, timeout);
    if (result == 1) {
      /* the time base is this fetch, not the start of the wait: a
         timer scheduled by this event would fire early by the wait */
      FlushClockCaches();
      return true;
    }
  }

  return false;
}

bool
EventQueue::PushUserEvent(Callback callback, void *ctx) noexcept
{
  SDL_Event event{};
  event.type = SDL_USEREVENT;
  event.user.data1 = reinterpret_cast<void *>(callback);
  event.user.data2 = ctx;
  return SDL_PushEvent(&event) == 1;
}

namespace {

struct UserEventPair {
  EventQueue::Callback callback;
  void *ctx;
};

} // namespace

bool
MatchUserEvent(const SDL_Event &event, EventQueue::Callback callback,
               void *ctx) noexcept
{
  return event.type == SDL_USEREVENT &&
    event.user.data1 == reinterpret_cast<void *>(callback) &&
    event.user.data2 == ctx;
}

static bool
MatchUserEventPair(const SDL_Event &event, void *ctx) noexcept
{
  const auto &pair = *static_cast<const UserEventPair *>(ctx);
  return MatchUserEvent(event, pair.callback, pair.ctx);
}

void
EventQueue::PurgeUserEvents(Callback callback, void *ctx) noexcept
{
  UserEventPair pair{callback, ctx};
  FilterEvents(SDL_USEREVENT, MatchUserEventPair, &pair);
}

void
EventQueue::FilterEvents(Uint32 type,
                         bool (*predicate)(const SDL_Event &event, void *ctx),
                         void *ctx) noexcept
try {
  /* all of them, 256 at a time: an event left behind could outlive the
     object its callback points to.  Every type is taken so that the
     ones put back keep their place among keys and clicks. */
  constexpr int CHUNK = 256;
  std::vector<SDL_Event> taken;

  while (true) {
    const std::size_t old_size = taken.size();
    taken.resize(old_size + CHUNK);
    const int n = SDL_PeepEvents(taken.data() + old_size, CHUNK,
                                 SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    taken.resize(old_size + std::size_t(n > 0 ? n : 0));
    if (n < CHUNK)
      break;
  }

  std::vector<SDL_Event> kept;
  kept.reserve(taken.size());
  for (const SDL_Event &event : taken)
    if (event.type != type || !predicate(event, ctx))
      kept.push_back(event);

  if (!kept.empty())
    SDL_PeepEvents(kept.data(), int(kept.size()), SDL_ADDEVENT, 0, 0);
} catch (...) {
  /* out of memory: whatever was taken is lost, which beats a crash */
}

void
EventQueue::AddTimer(UI::Timer &timer, UI::Duration delay) noexcept
{
  const std::lock_guard lock(mutex);
  timers.Add(GetNow() + delay, timer);
}

void
EventQueue::CancelTimer(const UI::Timer &timer) noexcept
{
  const std::lock_guard lock(mutex);
  timers.Remove(timer);
}

static void
InvokeTimer(void *ctx)
{
  static_cast<UI::Timer *>(ctx)->Invoke();
}

bool
EventQueue::PopExpiredTimer(SDL_Event &event) noexcept
{
  UI::Timer *timer;

  {
    const std::lock_guard lock(mutex);
    timer = timers.PopExpired(GetNow());
  }

  if (timer == nullptr)
    return false;

  event = SDL_Event{};
  event.type = SDL_USEREVENT;
  event.user.data1 = reinterpret_cast<void *>(InvokeTimer);
  event.user.data2 = timer;
  return true;
}

bool
RunUserEvent(const SDL_Event &event)
{
  if (event.type != SDL_USEREVENT)
    return false;

  auto callback = reinterpret_cast<EventQueue::Callback>(event.user.data1);
  if (callback != nullptr)
    callback(event.user.data2);
  return true;
}
