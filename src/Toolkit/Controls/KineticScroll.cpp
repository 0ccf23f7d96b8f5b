#include "KineticScroll.hpp"

#include <chrono>
#include <cmath>

using namespace std::chrono_literals;

UI::TimePoint
KineticScroll::Now() noexcept
{
  return EventQueue::CurrentTime();
}

double
KineticScroll::ElapsedSeconds(UI::TimePoint now) const noexcept
{
  if (!clock_set)
    return -1;
  return std::chrono::duration<double>(now - clock).count();
}

void
KineticScroll::Reset(int position) noexcept
{
  steady = false;
  last_position = position;
  end_position = position;
  velocity = 0;
  clock = Now();
  clock_set = true;
}

void
KineticScroll::MouseMove(int position) noexcept
{
  const auto now = Now();
  if (!clock_set || now - clock < 15ms)
    return;

  const auto ns =
    std::chrono::duration_cast<std::chrono::nanoseconds>(now - clock).count();
  velocity = double(position - last_position) * 1e9 / double(ns);
  clock = now;
  last_position = position;
}

void
KineticScroll::MouseUp(int position) noexcept
{
  const auto now = Now();
  if (clock_set && now - clock <= 200ms) {
    end_position = last_position + int(velocity * stopping_time / 2);
  } else {
    steady = true;
    end_position = position;
  }
}

int
KineticScroll::GetPosition() noexcept
{
  if (steady)
    return end_position;

  const double t = ElapsedSeconds(Now());
  if (t < 0 || t >= stopping_time) {
    steady = true;
    return end_position;
  }

  const double vt = velocity * t;
  const int position =
    last_position + int(vt - t * vt / (2 * stopping_time));
  if (position == end_position)
    steady = true;
  return position;
}
