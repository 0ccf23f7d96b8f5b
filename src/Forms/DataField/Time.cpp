#include "Time.hpp"
#include "Foundation/Formatter/TimeFormatter.hpp"

#include <cinttypes>
#include <cstdio>

using namespace DataFieldDetail;

bool DataFieldTime::last_up = true;

void
DataFieldTime::ModifyValue(std::chrono::seconds v) noexcept
{
  std::int64_t x = v.count();
  if (x < min)
    x = min;
  if (x > max)
    x = max;
  if (x != value) {
    value = x;
    Modified();
  }
}

void
DataFieldTime::Inc() noexcept
{
  ModifyValue(std::chrono::seconds{value +
                                   std::int64_t(speed_up.Step(true, last_up)) * step});
}

void
DataFieldTime::Dec() noexcept
{
  ModifyValue(std::chrono::seconds{value -
                                   std::int64_t(speed_up.Step(false, last_up)) * step});
}

const char *
DataFieldTime::GetAsString() const noexcept
{
  std::snprintf(buffer, sizeof(buffer), "%" PRId64, value);
  return buffer;
}

const char *
DataFieldTime::GetAsDisplayString() const noexcept
{
  FormatTimeSpan(buffer, std::chrono::seconds{value}, max_tokens, " ");
  return buffer;
}

ComboList
DataFieldTime::CreateComboList(const char *reference) const
{
  const std::int64_t v = reference != nullptr ? ParseInteger(reference) : value;

  ComboList list;
  FillPagedWindow(list, v, min, max, step,
                  [this](ComboList &l, std::int64_t x) {
                    char string[32], display[128];
                    std::snprintf(string, sizeof(string), "%" PRId64, x);
                    FormatTimeSpan(display, std::chrono::seconds{x},
                                   max_tokens, " ");
                    l.Append(int(x), string, display);
                  });
  return list;
}

void
DataFieldTime::SetFromCombo(int id, const char *) noexcept
{
  ModifyValue(std::chrono::seconds{id});
}
