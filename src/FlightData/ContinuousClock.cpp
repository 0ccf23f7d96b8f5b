#include "ContinuousClock.hpp"
#include "NMEAInfo.hpp"

void
ContinuousClock::Reset() noexcept
{
  day_counter = 0;
  last_time_of_day = -1;
  last_date = BrokenDate::Invalid();
  reference_date = BrokenDate::Invalid();
  last_time = BrokenTime::Invalid();
}

double
ContinuousClock::Apply(double t, BrokenDate &date,
                       const BrokenTime &time) noexcept
{
  int rc = 0;

  if (date.IsPlausible()) {
    /* the date went backwards: a new flight or a different file */
    if (last_date.IsPlausible() && date.DaysSince(last_date) < 0)
      Reset();

    if (reference_date.IsPlausible()) {
      rc = date.DaysSince(reference_date);
      if (rc > 0) {
        day_counter += rc;
        reference_date = date;

        /* the date changed before the time of day wrapped */
        if (rc == 1 && last_time_of_day >= 86340 && t >= last_time_of_day)
          t = 0;
      } else if (rc < 0 && !last_date.IsPlausible())
        Reset();
    }
  }

  last_date = date;
  const double b = last_time_of_day;

  if (t < b) {
    if (rc <= 0 && t < 3600 && b >= 82800) {
      /* wrapped at midnight without a date change (yet) */
      ++day_counter;
      if (date.IsPlausible())
        date.IncrementDay();
      if (reference_date.IsPlausible())
        reference_date.IncrementDay();
    } else if (rc <= 0) {
      if (t + 2 >= b)
        /* jitter */
        t = b;
      else if (t + 43200 < b)
        Reset();
    }
  } else if (rc == -1 && reference_date.IsPlausible()) {
    /* the receiver still reports the previous date after the wrap */
    date = reference_date;
  }

  last_time_of_day = t;
  if (!reference_date.IsPlausible())
    reference_date = date;
  last_time = time;

  return day_counter * 86400. + t;
}

void
ContinuousClock::Update(NMEAInfo &info) noexcept
{
  if (!info.time_available)
    return;

  info.time = Apply(info.time, info.date_time_utc, info.date_time_utc);
}
