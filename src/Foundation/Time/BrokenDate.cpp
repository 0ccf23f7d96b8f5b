#include "BrokenDate.hpp"
#include "BrokenDateTime.hpp"

void
BrokenDate::IncrementDay() noexcept
{
  ++day;
  if (day > DaysInMonth(month, year)) {
    day = 1;
    ++month;
    if (month > 12) {
      month = 1;
      ++year;
    }
  }

  if (day_of_week >= 0) {
    ++day_of_week;
    if (day_of_week > 6)
      day_of_week = 0;
  }
}

int
BrokenDate::DaysSince(const BrokenDate &other) const noexcept
{
  const auto a = BrokenDateTime{*this, BrokenTime{0, 0, 0}}.ToUnixTime();
  const auto b = BrokenDateTime{other, BrokenTime{0, 0, 0}}.ToUnixTime();
  return std::chrono::duration_cast<std::chrono::days>(a - b).count();
}
