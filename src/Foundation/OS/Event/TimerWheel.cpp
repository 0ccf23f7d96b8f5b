#include "TimerWheel.hpp"

TimerWheel::TimerWheel() noexcept = default;

/* the lists unlink their timers */
TimerWheel::~TimerWheel() noexcept = default;

void
TimerWheel::Insert(CoarseTimer &t, Event::TimePoint now) noexcept
{
  if (t.GetDue() <= now)
    overdue.push_back(t);
  else
    buckets[BucketIndexAt(t.GetDue())].push_back(t);

  empty = false;
}

void
TimerWheel::RunBucket(List &bucket, Event::TimePoint now) noexcept
{
  /* move them out first: callbacks may insert into this bucket */
  List list;
  list.splice(list.end(), bucket);

  while (!list.empty()) {
    CoarseTimer &t = list.front();
    list.pop_front();

    if (t.GetDue() > now)
      /* a later two-minute cycle */
      bucket.push_back(t);
    else
      t.Run();
  }
}

Event::Duration
TimerWheel::Run(Event::TimePoint now) noexcept
{
  while (!overdue.empty()) {
    CoarseTimer &t = overdue.front();
    overdue.pop_front();
    t.Run();
  }

  const std::size_t first = BucketIndexAt(last_time);

  if (now >= last_time && now < last_time + (N_BUCKETS - 1) * RESOLUTION) {
    const std::size_t end = BucketIndexAt(now);
    if (first == end)
      return GetSleep(now);

    last_time = FloorSecond(now);
    for (std::size_t i = first; i != end; i = (i + 1) % N_BUCKETS)
      RunBucket(buckets[i], now);
  } else {
    /* the clock went back, or at least a whole cycle passed */
    last_time = FloorSecond(now);
    for (std::size_t n = 0; n < N_BUCKETS; ++n)
      RunBucket(buckets[(first + n) % N_BUCKETS], now);
  }

  return GetSleep(now);
}

Event::Duration
TimerWheel::GetSleep(Event::TimePoint now) noexcept
{
  if (empty)
    return Event::NO_TIMEOUT;

  const std::size_t start = BucketIndexAt(now);
  const Event::TimePoint second = FloorSecond(now);
  for (std::size_t k = 0; k < N_BUCKETS; ++k)
    if (!buckets[(start + k) % N_BUCKETS].empty())
      return second + (k + 1) * RESOLUTION - now;

  empty = true;
  return Event::NO_TIMEOUT;
}
