#include "DataField.hpp"
#include "Foundation/Util/TruncateString.hpp"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

void
DataField::Modified() noexcept
{
  if (on_modified)
    on_modified();
  if (listener != nullptr)
    listener->OnModified(*this);
}

ComboList
DataField::CreateComboList(const char *) const
{
  return {};
}

void
DataField::SetFromCombo(int, const char *) noexcept
{
}

namespace DataFieldDetail {

UI::TimePoint
Now() noexcept
{
  return EventQueue::CurrentTime();
}

unsigned
SpeedUpState::Step(bool up, bool &last_up) noexcept
{
  using namespace std::chrono_literals;
  const auto now = Now();

  if (up != last_up) {
    last_up = up;
    count = 0;
    last_step = now;
    return 1;
  }

  if (now >= last_step + 200ms) {
    count = 0;
    last_step = now;
    return 1;
  }

  if (count < 255)
    ++count;
  if (count > 5) {
    /* a longer pause ends a run of ×10 steps */
    last_step = now + 350ms;
    return 10;
  }

  last_step = now;
  return 1;
}

void
FillPagedWindow(ComboList &list, std::int64_t v, std::int64_t min,
                std::int64_t max, std::int64_t step,
                const std::function<void(ComboList &, std::int64_t)> &append)
{
  if (step <= 0)
    step = 1;

  auto mod = (v - min) % step;
  if (mod < 0)
    mod += step;

  std::int64_t first = v - mod - 254 * step;
  if (first > min)
    list.AppendPaging(ComboList::Item::PREVIOUS_PAGE);
  else
    first = min;

  std::int64_t last = std::min(max, first + 508 * step);

  bool found = false;
  for (std::int64_t x = first; x <= last; x += step) {
    if (!found && x >= v) {
      found = true;
      list.current_index = int(list.size());
      if (v < x)
        append(list, v);
    }
    append(list, x);
  }

  if (v > last) {
    list.current_index = int(list.size());
    append(list, v);
    last = v;
  }

  if (last < max)
    list.AppendPaging(ComboList::Item::NEXT_PAGE);
}

/** The number's text without leading blanks and a plus sign; from_chars
    takes neither. */
static std::string_view
NumberText(const char *text) noexcept
{
  if (text == nullptr)
    return {};
  while (*text == ' ')
    ++text;
  if (*text == '+')
    ++text;
  return text;
}

std::int64_t
ParseInteger(const char *text) noexcept
{
  const std::string_view s = NumberText(text);
  std::int64_t value = 0;
  std::from_chars(s.data(), s.data() + s.size(), value);
  return value;
}

double
ParseDouble(const char *text) noexcept
{
  const std::string_view s = NumberText(text);
  double value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{} || !std::isfinite(value))
    return 0;
  return value;
}

std::string
Format(std::size_t max, const char *format, ...) noexcept
{
  char buffer[256];
  va_list ap;
  va_start(ap, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::vsnprintf(buffer, sizeof(buffer), format, ap);
#pragma GCC diagnostic pop
  va_end(ap);

  char out[256];
  CopyTruncateString(out, std::min(max + 1, sizeof(out)), buffer);
  return out;
}

} // namespace DataFieldDetail
