#include "DigitColumns.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

unsigned
DigitColumns::Column::GetMaxValue() const noexcept
{
  switch (kind) {
  case Kind::Digit: return 9;
  case Kind::Digit0to5: return 5;
  case Kind::Hour: return 23;
  case Kind::Digit0to18: return 18;
  case Kind::Digit0to35: return 35;
  case Kind::Day: return 30;
  case Kind::Month: return 11;
  case Kind::Year: return MAX_YEAR - MIN_YEAR;
  case Kind::Sign:
  case Kind::NorthSouth:
  case Kind::EastWest:
    return 1;
  default:
    return 0;
  }
}

unsigned
DigitColumns::Column::GetWidth() const noexcept
{
  switch (kind) {
  case Kind::Hour:
  case Kind::Digit0to18:
  case Kind::Digit0to35:
  case Kind::Day:
    return 2;
  case Kind::Month:
    return 3;
  case Kind::Unit:
    return 4;
  case Kind::Year:
    return 5;
  default:
    return 1;
  }
}

std::string
DigitColumns::Column::GetText() const
{
  char buffer[16];
  switch (kind) {
  case Kind::Digit:
  case Kind::Digit0to5:
    std::snprintf(buffer, sizeof(buffer), "%u", unsigned(value));
    return buffer;
  case Kind::Hour:
  case Kind::Digit0to18:
  case Kind::Digit0to35:
    std::snprintf(buffer, sizeof(buffer), "%02u", unsigned(value));
    return buffer;
  case Kind::Day:
  case Kind::Month:
    std::snprintf(buffer, sizeof(buffer), "%02u", unsigned(value) + 1);
    return buffer;
  case Kind::Year:
    std::snprintf(buffer, sizeof(buffer), "%04u", unsigned(value) + MIN_YEAR);
    return buffer;
  case Kind::Sign: return value ? "-" : "+";
  case Kind::DecimalPoint: return ".";
  case Kind::Colon: return ":";
  case Kind::NorthSouth: return value ? "S" : "N";
  case Kind::EastWest: return value ? "W" : "E";
  case Kind::Unit: return {};
  case Kind::DegreeMark: return "\xc2\xb0";
  case Kind::MinuteMark: return "'";
  case Kind::SecondMark: return "\"";
  }
  return {};
}

void
DigitColumns::Clear(unsigned n) noexcept
{
  length = std::min(n, MAX_LENGTH);
  for (auto &c : columns)
    c = Column{};
  valid = true;
  cursor = length > 0 ? length - 1 : 0;
}

void
DigitColumns::SetKinds(std::initializer_list<Kind> kinds) noexcept
{
  Clear(kinds.size());
  unsigned i = 0;
  for (Kind k : kinds)
    columns[i++].kind = k;
  cursor = 0;
}

void
DigitColumns::CreateDate() noexcept
{
  SetKinds({Kind::Year, Kind::Colon, Kind::Month, Kind::Colon, Kind::Day});
}

void
DigitColumns::CreateTime() noexcept
{
  SetKinds({Kind::Hour, Kind::Colon, Kind::Digit0to5, Kind::Digit});
}

void
DigitColumns::CreateAngle() noexcept
{
  SetKinds({Kind::Digit0to35, Kind::Digit, Kind::DegreeMark});
}

void
DigitColumns::CreateNumber(bool sign, unsigned n, unsigned decimals) noexcept
{
  const unsigned point = decimals > 0 && decimals <= n ? 1 : 0;
  Clear(std::min(unsigned(sign) + n + point, MAX_LENGTH));

  unsigned i = 0;
  if (sign)
    columns[i++].kind = Kind::Sign;
  for (unsigned d = 0; d < n && i < length; ++d) {
    if (point && d == n - decimals)
      columns[i++].kind = Kind::DecimalPoint;
    if (i < length)
      columns[i++].kind = Kind::Digit;
  }

  cursor = length - 1;
  if (point && decimals < n)
    /* the last digit before the point */
    cursor = unsigned(sign) + (n - decimals) - 1;
}

void
DigitColumns::CreateSigned(unsigned n, unsigned decimals) noexcept
{
  CreateNumber(true, n, decimals);
}

void
DigitColumns::CreateUnsigned(unsigned n, unsigned decimals) noexcept
{
  CreateNumber(false, n, decimals);
}

void
DigitColumns::CreateCoordinate(Kind h, Kind first,
                               CoordinateFormat format) noexcept
{
  using enum Kind;
  switch (format) {
  case CoordinateFormat::DDMMSS:
  case CoordinateFormat::UTM:
    SetKinds({h, first, Digit, DegreeMark, Digit0to5, Digit, MinuteMark,
              Digit0to5, Digit, SecondMark});
    break;
  case CoordinateFormat::DDMMSS_S:
    SetKinds({h, first, Digit, DegreeMark, Digit0to5, Digit, MinuteMark,
              Digit0to5, Digit, DecimalPoint, Digit, SecondMark});
    break;
  case CoordinateFormat::DDMM_MMM:
    SetKinds({h, first, Digit, DegreeMark, Digit0to5, Digit, DecimalPoint,
              Digit, Digit, Digit, MinuteMark});
    break;
  case CoordinateFormat::DD_DDDDD:
    SetKinds({h, first, Digit, DecimalPoint, Digit, Digit, Digit, Digit, Digit,
              DegreeMark});
    break;
  default:
    Clear(0);
    break;
  }
}

void
DigitColumns::CreateLatitude(CoordinateFormat format) noexcept
{
  CreateCoordinate(Kind::NorthSouth, Kind::Digit, format);
}

void
DigitColumns::CreateLongitude(CoordinateFormat format) noexcept
{
  CreateCoordinate(Kind::EastWest, Kind::Digit0to18, format);
}

static bool
IsCalendar(DigitColumns::Kind k) noexcept
{
  using enum DigitColumns::Kind;
  return k == Day || k == Month || k == Year;
}

void
DigitColumns::Increment(unsigned i) noexcept
{
  valid = true;
  while (i < length) {
    Column &c = columns[i];
    if (c.IsToggle()) {
      c.value ^= 1;
      return;
    }
    if (!c.IsNumber())
      return;

    if (c.value < c.GetMaxValue()) {
      ++c.value;
      return;
    }
    if (IsCalendar(c.kind))
      return;

    c.value = 0;
    /* carry into the nearest number column on the left */
    unsigned j = i;
    while (j > 0 && !columns[j - 1].IsNumber())
      --j;
    if (j == 0)
      return;
    i = j - 1;
  }
}

void
DigitColumns::Decrement(unsigned i) noexcept
{
  valid = true;
  while (i < length) {
    Column &c = columns[i];
    if (c.IsToggle()) {
      c.value ^= 1;
      return;
    }
    if (!c.IsNumber())
      return;

    if (c.value > 0) {
      --c.value;
      return;
    }
    if (IsCalendar(c.kind))
      return;

    c.value = c.GetMaxValue();
    unsigned j = i;
    while (j > 0 && !columns[j - 1].IsNumber())
      --j;
    if (j == 0)
      return;
    i = j - 1;
  }
}

unsigned
DigitColumns::NextEditable(unsigned from) const noexcept
{
  for (unsigned i = from + 1; i < length; ++i)
    if (columns[i].IsEditable())
      return i;
  return from;
}

unsigned
DigitColumns::PreviousEditable(unsigned from) const noexcept
{
  for (unsigned i = from; i > 0; --i)
    if (columns[i - 1].IsEditable())
      return i - 1;
  return from;
}

void
DigitColumns::SetDate(const BrokenDate &date) noexcept
{
  /* the year column holds only 1900..2099: clamp rather than wrap */
  const unsigned year = std::clamp<unsigned>(date.year, MIN_YEAR, MAX_YEAR);
  const unsigned month = std::clamp<unsigned>(date.month, 1, 12);
  const unsigned day = std::clamp<unsigned>(date.day, 1, 31);
  columns[0].value = year - MIN_YEAR;
  columns[2].value = month - 1;
  columns[4].value = day - 1;
}

void
DigitColumns::SetTime(unsigned minutes) noexcept
{
  valid = minutes != 0xFFFF;
  if (!valid)
    minutes = 0;
  minutes %= 24 * 60;
  columns[0].value = minutes / 60;
  columns[2].value = (minutes % 60) / 10;
  columns[3].value = minutes % 10;
}

void
DigitColumns::SetAngle(Angle angle) noexcept
{
  long degrees = std::lround(angle.Degrees());
  degrees %= 360;
  if (degrees < 0)
    degrees += 360;
  columns[0].value = degrees / 10;
  columns[1].value = degrees % 10;
}

void
DigitColumns::SetValue(int value) noexcept
{
  long long v = value;
  if (length > 0 && columns[0].IsToggle()) {
    columns[0].value = v < 0;
    v = v < 0 ? -v : v;
  } else if (v < 0)
    v = 0;

  unsigned point = length;
  for (unsigned i = 0; i < length; ++i)
    if (columns[i].kind == Kind::DecimalPoint) {
      point = i;
      break;
    }

  for (unsigned i = point; i > 0; --i) {
    Column &c = columns[i - 1];
    if (!c.IsNumber())
      continue;
    c.value = v % 10;
    v /= 10;
  }

  for (unsigned i = point + 1; i < length; ++i)
    if (columns[i].kind == Kind::Digit)
      columns[i].value = 0;
}

void
DigitColumns::SetValue(double value) noexcept
{
  const double t = std::trunc(std::clamp(value, -2e9, 2e9));
  SetValue(int(t));
}

void
DigitColumns::SetDegrees(double degrees, CoordinateFormat format,
                         bool latitude) noexcept
{
  double v = degrees;
  switch (format) {
  case CoordinateFormat::DDMMSS:
  case CoordinateFormat::UTM:
    v += 1. / 7200;
    break;
  case CoordinateFormat::DDMMSS_S: v += 1. / 72000; break;
  case CoordinateFormat::DDMM_MMM: v += 1. / 120000; break;
  case CoordinateFormat::DD_DDDDD: v += 0.000005; break;
  }

  const unsigned whole = std::min(unsigned(v), latitude ? 90u : 180u);
  Value(1) = whole / 10;
  Value(2) = whole % 10;

  switch (format) {
  case CoordinateFormat::DDMMSS:
  case CoordinateFormat::UTM:
  case CoordinateFormat::DDMMSS_S: {
    const unsigned long c = (unsigned long)(v * 360000) % 360000;
    Value(4) = c / 60000;
    Value(5) = (c / 6000) % 10;
    Value(7) = (c % 6000) / 1000;
    Value(8) = (c % 1000) / 100;
    if (format == CoordinateFormat::DDMMSS_S)
      Value(10) = (c % 100) / 10;
    break;
  }
  case CoordinateFormat::DDMM_MMM: {
    const unsigned long c = (unsigned long)(v * 600000) % 600000;
    Value(4) = c / 100000;
    Value(5) = (c % 100000) / 10000;
    Value(7) = (c % 10000) / 1000;
    Value(8) = (c % 1000) / 100;
    Value(9) = (c % 100) / 10;
    break;
  }
  case CoordinateFormat::DD_DDDDD: {
    const unsigned long c = (unsigned long)(v * 1000000) % 1000000;
    Value(4) = c / 100000;
    Value(5) = (c % 100000) / 10000;
    Value(6) = (c % 10000) / 1000;
    Value(7) = (c % 1000) / 100;
    Value(8) = (c % 100) / 10;
    break;
  }
  }
}

void
DigitColumns::SetLatitude(Angle angle, CoordinateFormat format) noexcept
{
  if (length < 3)
    return;
  const double d = std::remainder(angle.Degrees(), 360.);
  columns[0].value = d < 0;
  SetDegrees(std::fabs(d), format, true);
}

void
DigitColumns::SetLongitude(Angle angle, CoordinateFormat format) noexcept
{
  if (length < 3)
    return;
  double d = std::remainder(angle.Degrees(), 360.);
  if (d == -180.)
    d = 180.;
  columns[0].value = d < 0;
  SetDegrees(std::fabs(d), format, false);
}

BrokenDate
DigitColumns::GetDate() const noexcept
{
  if (!valid)
    return BrokenDate{0, 0, 0, -1};

  const unsigned year = Value(0) + MIN_YEAR;
  const unsigned month = Value(2) + 1;
  /* the day column does not know the month: no 31 February */
  const unsigned day = std::min(Value(4) + 1,
                                BrokenDate::DaysInMonth(month, year));
  return BrokenDate{year, month, day, -1};
}

unsigned
DigitColumns::GetTime() const noexcept
{
  if (!valid)
    return 0xFFFF;
  return Value(0) * 60 + Value(2) * 10 + Value(3);
}

unsigned
DigitColumns::GetPositiveInteger() const noexcept
{
  unsigned n = 0;
  for (unsigned i = 0; i < length; ++i) {
    const Column &c = columns[i];
    if (c.kind == Kind::DecimalPoint)
      break;
    if (c.kind == Kind::Digit)
      n = n * 10 + c.value;
    else if (c.kind == Kind::Digit0to35)
      n = n * 100 + c.value;
  }
  return n;
}

double
DigitColumns::GetPositiveFraction() const noexcept
{
  double fraction = 0, scale = 0.1;
  bool after_point = false;
  for (unsigned i = 0; i < length; ++i) {
    const Column &c = columns[i];
    if (c.kind == Kind::DecimalPoint)
      after_point = true;
    else if (after_point && c.kind == Kind::Digit) {
      fraction += c.value * scale;
      scale /= 10;
    }
  }
  return fraction;
}

bool
DigitColumns::IsNegative() const noexcept
{
  return length > 0 && columns[0].IsToggle() && columns[0].value == 1;
}

int
DigitColumns::GetIntegerValue() const noexcept
{
  const int n = int(GetPositiveInteger());
  return IsNegative() ? -n : n;
}

double
DigitColumns::GetValue() const noexcept
{
  const double v = GetPositiveInteger() + GetPositiveFraction();
  return IsNegative() ? -v : v;
}

Angle
DigitColumns::GetAngle() const noexcept
{
  return Angle::Degrees(GetValue());
}

double
DigitColumns::GetGeoDegrees(CoordinateFormat format,
                            bool latitude) const noexcept
{
  double degrees = Value(1) * 10 + Value(2);
  switch (format) {
  case CoordinateFormat::DDMMSS:
  case CoordinateFormat::UTM:
  case CoordinateFormat::DDMMSS_S:
    degrees += (Value(4) * 10 + Value(5)) / 60.
      + (Value(7) * 10 + Value(8)) / 3600.;
    if (format == CoordinateFormat::DDMMSS_S)
      degrees += Value(10) / 36000.;
    break;
  case CoordinateFormat::DDMM_MMM:
    degrees += (Value(4) * 10 + Value(5)) / 60.
      + (Value(7) * 100 + Value(8) * 10 + Value(9)) / 60000.;
    break;
  case CoordinateFormat::DD_DDDDD: {
    unsigned n = 0;
    for (unsigned i = 4; i <= 8; ++i)
      n = n * 10 + Value(i);
    degrees += n * 0.00001;
    break;
  }
  }

  /* the degree columns reach 99 and 189: never give an impossible
     position */
  degrees = std::min(degrees, latitude ? 90. : 180.);
  return columns[0].value ? -degrees : degrees;
}

Angle
DigitColumns::GetLatitude(CoordinateFormat format) const noexcept
{
  if (!valid || length < 3)
    return Angle::Radians(Angle::kFullTurn);
  return Angle::Degrees(GetGeoDegrees(format, true));
}

Angle
DigitColumns::GetLongitude(CoordinateFormat format) const noexcept
{
  if (!valid || length < 3)
    return Angle::Radians(Angle::kFullTurn);
  return Angle::Degrees(GetGeoDegrees(format, false));
}

std::string
DigitColumns::ToString() const
{
  std::string s;
  for (unsigned i = 0; i < length; ++i) {
    const Column &c = columns[i];
    if (c.IsEditable() && !valid)
      s += ' ';
    else
      s += c.GetText();
  }
  return s;
}
