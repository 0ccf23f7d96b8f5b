#include "Number.hpp"

#include <cmath>
#include <limits>

using namespace DataFieldDetail;

void
NumberDataField::SetFormat(const char *format) noexcept
{
  edit_format = format;
  display_format = format;
  display_format.Append(" %s");
}

bool DataFieldInteger::last_up = true;
bool DataFieldFloat::last_up = true;

void
DataFieldInteger::SetAsInteger(int v) noexcept
{
  if (v < min)
    v = min;
  if (v > max)
    v = max;
  if (v != value) {
    value = v;
    Modified();
  }
}

void
DataFieldInteger::Inc() noexcept
{
  const long long v = (long long)value +
    (long long)speed_up.Step(true, last_up) * step;
  SetAsInteger(int(std::min<long long>(v, std::numeric_limits<int>::max())));
}

void
DataFieldInteger::Dec() noexcept
{
  const long long v = (long long)value -
    (long long)speed_up.Step(false, last_up) * step;
  SetAsInteger(int(std::max<long long>(v, std::numeric_limits<int>::min())));
}

std::string
DataFieldInteger::FormatValue(const char *format, int v) const noexcept
{
  /* a display format may end in " %s" without a unit */
  return Format(31, format, v, "");
}

const char *
DataFieldInteger::GetAsString() const noexcept
{
  buffer = Format(128, edit_format.c_str(), value);
  return buffer.c_str();
}

const char *
DataFieldInteger::GetAsDisplayString() const noexcept
{
  buffer = Format(128, display_format.c_str(), value, "");
  return buffer.c_str();
}

ComboList
DataFieldInteger::CreateComboList(const char *reference) const
{
  const std::int64_t v = reference != nullptr
    ? ParseInteger(reference)
    : value;

  ComboList list;
  FillPagedWindow(list, v, min, max, step,
                  [this](ComboList &l, std::int64_t x) {
                    l.Append(int(l.size()),
                             FormatValue(edit_format.c_str(), int(x)),
                             FormatValue(display_format.c_str(), int(x)));
                  });
  return list;
}

void
DataFieldInteger::SetFromCombo(int, const char *string_value) noexcept
{
  const auto v = ParseInteger(string_value);
  SetAsInteger(int(std::clamp<std::int64_t>(v,
                                            std::numeric_limits<int>::min(),
                                            std::numeric_limits<int>::max())));
}

void
DataFieldFloat::SetAsFloat(double v) noexcept
{
  if (v < min)
    v = min;
  if (v > max)
    v = max;
  if (v != value || std::isnan(v)) {
    value = v;
    Modified();
  }
}

void
DataFieldFloat::Inc() noexcept
{
  if (fine && value < 0.95 && step >= 0.5 && min >= 0)
    SetAsFloat(value + 0.1);
  else
    SetAsFloat(value + speed_up.Step(true, last_up) * step);
}

void
DataFieldFloat::Dec() noexcept
{
  if (fine && value <= 1 && step >= 0.5 && min >= 0)
    SetAsFloat(value - 0.1);
  else
    SetAsFloat(value - speed_up.Step(false, last_up) * step);
}

std::string
DataFieldFloat::FormatEdit(double v) const noexcept
{
  return Format(31, edit_format.c_str(), v);
}

std::string
DataFieldFloat::FormatDisplay(double v) const noexcept
{
  return Format(31, display_format.c_str(), v, unit.c_str());
}

const char *
DataFieldFloat::GetAsString() const noexcept
{
  buffer = Format(128, edit_format.c_str(), value);
  return buffer.c_str();
}

const char *
DataFieldFloat::GetAsDisplayString() const noexcept
{
  buffer = Format(128, display_format.c_str(), value, unit.c_str());
  return buffer.c_str();
}

void
DataFieldFloat::AppendComboValue(ComboList &list, double v) const
{
  list.Append(int(list.size()), FormatEdit(v), FormatDisplay(v));
}

static double
TruncQuotient(double a, double b) noexcept
{
  const double q = a / b;
  if (!(q > double(std::numeric_limits<int>::min()) &&
        q < double(std::numeric_limits<int>::max())))
    return 0;
  return double(int(q));
}

ComboList
DataFieldFloat::CreateComboList(const char *reference) const
{
  ComboList list;
  if (!(step > 0))
    return list;

  const double c = reference != nullptr ? ParseDouble(reference) : value;
  const double epsilon = step / 1000;
  const double tenth = step / 10;
  const int n = fine ? 234 : 254;

  double h = TruncQuotient(c - min, step) * step + min - n * step;
  if (h > min + epsilon)
    list.AppendPaging(ComboList::Item::PREVIOUS_PAGE);
  else if (h < min - epsilon)
    h = TruncQuotient(min, step) * step;

  const double last = std::min(max, h + 2 * n * step);

  bool found = false, fine_used = false, in_fine = false;
  bool have_last = false;
  double last_value = h;
  double increment = step;

  for (double x = h; x <= last + epsilon;) {
    if (fine && !fine_used && x <= c + step - tenth + epsilon &&
        x + epsilon >= c - step + tenth) {
      fine_used = in_fine = true;
      increment = tenth;
      x = std::max(min, c - step + tenth);
    } else if (in_fine && x > c + step - tenth + epsilon) {
      in_fine = false;
      increment = step;
      x = std::min(max, TruncQuotient(x + step - tenth, step) * step);
      if (have_last && x <= last_value + epsilon)
        x = last_value + step;
      if (x > last + epsilon)
        break;
    }

    if (x < min - epsilon) {
      x += increment;
      continue;
    }

    if (!found && c <= x + epsilon) {
      found = true;
      list.current_index = int(list.size());
      if (c < x - epsilon)
        AppendComboValue(list, c);
    }

    AppendComboValue(list, x);
    last_value = x;
    have_last = true;
    x += increment;
  }

  if (c > last + epsilon || !found) {
    list.current_index = int(list.size());
    AppendComboValue(list, c);
    last_value = c;
  }

  if (last_value < max - epsilon)
    list.AppendPaging(ComboList::Item::NEXT_PAGE);

  return list;
}

void
DataFieldFloat::SetFromCombo(int, const char *string_value) noexcept
{
  SetAsFloat(ParseDouble(string_value));
}
