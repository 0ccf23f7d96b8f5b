#include "AngleDataField.hpp"

#include <cmath>
#include <cstdio>

unsigned
AngleDataField::Import(Angle a) noexcept
{
  const double d = std::round(a.AsBearing().Degrees());
  if (!(d >= 0) || d >= 1e6)
    return 0;
  return unsigned(d) % 360;
}

void
AngleDataField::ModifyValue(unsigned v) noexcept
{
  v %= 360;
  if (v != value) {
    value = v;
    Modified();
  }
}

void
AngleDataField::ModifyValue(int v) noexcept
{
  if (v < 0)
    ModifyValue(unsigned(v % 360 + 360));
  else
    ModifyValue(unsigned(v));
}

void
AngleDataField::Inc() noexcept
{
  ModifyValue((value + step) % 360);
}

void
AngleDataField::Dec() noexcept
{
  ModifyValue((value + 360 - step % 360) % 360);
}

const char *
AngleDataField::GetAsString() const noexcept
{
  std::snprintf(buffer, sizeof(buffer), "%u", value);
  return buffer;
}

const char *
AngleDataField::GetAsDisplayString() const noexcept
{
  std::snprintf(buffer, sizeof(buffer), "%u°", value);
  return buffer;
}

static void
AppendAngle(ComboList &list, unsigned degrees)
{
  char string[16], display[16];
  std::snprintf(string, sizeof(string), "%u", degrees);
  std::snprintf(display, sizeof(display), "%u°", degrees);
  list.Append(int(degrees), string, display);
}

ComboList
AngleDataField::CreateComboList(const char *) const
{
  ComboList list;
  const unsigned v = value, s = std::max(step, 1u);
  const unsigned f = s < 20 ? 1 : s / 10;
  const unsigned d = v < s ? 0 : v - s;

  bool found = false, in_fine = false, fine_done = false;
  for (unsigned g = 0; g < 360;) {
    if (!found && g >= v) {
      found = true;
      list.current_index = int(list.size());
      if (v < g)
        AppendAngle(list, v);
    }
    AppendAngle(list, g);

    unsigned next;
    if (fine && !fine_done && !in_fine && g + s > d) {
      in_fine = true;
      next = d + f;
    } else if (in_fine && g + f > v + s) {
      in_fine = false;
      fine_done = true;
      next = (g / s + 1) * s;
    } else
      next = g + (in_fine ? f : s);

    g = std::max(next, g + 1);
  }

  if (!found) {
    list.current_index = int(list.size());
    AppendAngle(list, v);
  }

  return list;
}

void
AngleDataField::SetFromCombo(int id, const char *) noexcept
{
  ModifyValue(id);
}
