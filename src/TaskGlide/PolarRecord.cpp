#include "TaskGlide/PolarRecord.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/FileLineReader.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/Units/Units.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace {

double
SpeedToText(double v) noexcept
{
  return Units::ToUserUnit(v, Unit::KILOMETER_PER_HOUR);
}

double
SpeedFromText(double v) noexcept
{
  return Units::ToSysUnit(v, Unit::KILOMETER_PER_HOUR);
}

constexpr bool
IsBlank(char ch) noexcept
{
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

/**
 * A decimal number at the start of @p s (leading white space and a sign allowed), independent
 * of the locale.  Infinity and NaN are refused.  On success @p s is advanced past it.
 */
std::optional<double>
NextNumber(std::string_view &s) noexcept
{
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i]))
    ++i;

  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }

  // from_chars takes no sign of its own
  if (i >= s.size() || s[i] == '+' || s[i] == '-')
    return std::nullopt;

  double value;
  const char *first = s.data() + i, *last = s.data() + s.size();
  const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec != std::errc{} || !std::isfinite(value))
    return std::nullopt;

  s.remove_prefix(end - s.data());
  return negative ? -value : value;
}

/** Consumes a comma at the very start of @p s. */
bool
SkipComma(std::string_view &s) noexcept
{
  if (s.empty() || s.front() != ',')
    return false;
  s.remove_prefix(1);
  return true;
}

} // namespace

std::size_t
FormatPolarLine(const PolarRecord &r, std::span<char> buffer, bool include_v_no) noexcept
{
  if (buffer.empty())
    return 0;

  // fmt formats the same digits as printf's "%.3f", but never with a locale's decimal comma
  const auto &s = r.shape;
  auto result = fmt::format_to_n(buffer.data(), buffer.size() - 1,
                                 "{:.0f},{:.0f},{:.3f},{:.3f},{:.3f},{:.3f},{:.3f},{:.3f},{:.3f}",
                                 r.reference_mass, r.max_ballast,
                                 SpeedToText(s[0].v), s[0].w,
                                 SpeedToText(s[1].v), s[1].w,
                                 SpeedToText(s[2].v), s[2].w,
                                 r.wing_area);
  if (include_v_no && result.size < buffer.size() - 1) {
    const std::size_t used = result.size;
    auto more = fmt::format_to_n(buffer.data() + used, buffer.size() - 1 - used,
                                 ",{:.3f}", r.v_no);
    result.size = used + more.size;
  }

  const std::size_t length = std::min<std::size_t>(result.size, buffer.size() - 1);
  buffer[length] = 0;
  return length;
}

std::optional<PolarRecord>
ParsePolarLine(std::string_view s) noexcept
{
  if (!s.empty() && s.front() == '*')
    return std::nullopt;

  double v[8];
  for (unsigned i = 0; i < 8; ++i) {
    const auto n = NextNumber(s);
    if (!n)
      return std::nullopt;
    v[i] = *n;

    if (i < 7 && !SkipComma(s))
      return std::nullopt;
  }

  PolarRecord r;
  r.reference_mass = v[0];
  r.max_ballast = v[1];
  r.shape[0] = {SpeedFromText(v[2]), v[3]};
  r.shape[1] = {SpeedFromText(v[4]), v[5]};
  r.shape[2] = {SpeedFromText(v[6]), v[7]};
  r.wing_area = 0;
  r.v_no = 0;

  if (SkipComma(s)) {
    if (const auto area = NextNumber(s)) {
      r.wing_area = *area;
      if (SkipComma(s))
        if (const auto v_no = NextNumber(s))
          r.v_no = *v_no;
    }
  }

  return r;
}

std::optional<PolarRecord>
ReadPolarLines(NLineReader &reader)
{
  while (const char *line = reader.ReadLine())
    if (auto record = ParsePolarLine(line))
      return record;

  return std::nullopt;
}

std::optional<PolarRecord>
ReadPolarFile(Path path)
{
  FileLineReaderA reader(path);
  return ReadPolarLines(reader);
}

void
WritePolarFile(const PolarRecord &record, Path path)
{
  char line[256];
  const std::size_t length = FormatPolarLine(record, line, false);

  FileOutputStream file(path);
  BufferedOutputStream buffered(file);
  buffered.Write(std::string_view(line, length));
  buffered.WriteChar('\n');
  buffered.Flush();
  file.Commit();
}
