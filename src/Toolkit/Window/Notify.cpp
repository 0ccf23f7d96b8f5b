#include "Notify.hpp"

namespace UI {

void
Notify::SendNotification() noexcept
{
  if (pending.exchange(true))
    return;

  if (EventQueue::GetInstance() == nullptr ||
      !EventQueue::PushUserEvent(RunTrampoline, this))
    /* nothing will run it: a flag left set would silence every later
       request */
    pending = false;
}

void
Notify::ClearNotification() noexcept
{
  if (EventQueue *queue = EventQueue::GetInstance())
    queue->PurgeUserEvents(RunTrampoline, this);

  pending = false;
}

void
Notify::ReleaseDroppedEvent(const SDL_Event &event) noexcept
{
  if (event.type == SDL_USEREVENT &&
      event.user.data1 == reinterpret_cast<void *>(RunTrampoline))
    static_cast<Notify *>(event.user.data2)->pending = false;
}

void
Notify::RunTrampoline(void *ctx)
{
  static_cast<Notify *>(ctx)->RunNotification();
}

void
Notify::RunNotification()
{
  if (pending.exchange(false) && callback)
    callback();
}

} // namespace UI
