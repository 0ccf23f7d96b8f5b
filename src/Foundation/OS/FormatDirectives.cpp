#include "FormatDirectives.hpp"

#include <array>
#include <cstdint>

namespace {

/* what a printf argument is read as; NONE for directives that read none */
enum class Kind : std::uint8_t {
  NONE, INT, UINT, DOUBLE, CHAR, WCHAR, STRING, WSTRING, POINTER, COUNT,
  INVALID,
};

constexpr std::size_t MAX_ARGUMENTS = 32;

struct Arguments {
  std::array<Kind, MAX_ARGUMENTS> kind{};
  std::array<std::string_view, MAX_ARGUMENTS> spec{}; // {} fields only
  std::size_t n = 0;
  bool bad = false;

  void Set(std::size_t position, Kind k, std::string_view s = {}) noexcept {
    if (position >= MAX_ARGUMENTS) {
      bad = true;
      return;
    }
    if (position >= n)
      n = position + 1;
    if (kind[position] != Kind::NONE &&
        (kind[position] != k || spec[position] != s))
      bad = true; // one argument read as two kinds
    kind[position] = k;
    spec[position] = s;
  }
};

bool
IsDigit(char c) noexcept
{
  return c >= '0' && c <= '9';
}

/** Reads a decimal number followed by '$'; advances only on success. */
bool
ParsePosition(std::string_view s, std::size_t &i, std::size_t &position) noexcept
{
  std::size_t j = i, value = 0;
  while (j < s.size() && IsDigit(s[j]) && value < 1000)
    value = value * 10 + std::size_t(s[j++] - '0');
  if (j == i || j >= s.size() || s[j] != '$' || value == 0)
    return false;
  position = value - 1;
  i = j + 1;
  return true;
}

Kind
ConversionKind(char c, std::string_view length) noexcept
{
  const bool wide = length == "l";
  switch (c) {
  case 'd': case 'i':
    return Kind::INT;
  case 'o': case 'u': case 'x': case 'X':
    return Kind::UINT;
  case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
    return Kind::DOUBLE;
  case 'c':
    return wide ? Kind::WCHAR : Kind::CHAR;
  case 'C':
    return Kind::WCHAR;
  case 's':
    return wide ? Kind::WSTRING : Kind::STRING;
  case 'S':
    return Kind::WSTRING;
  case 'p':
    return Kind::POINTER;
  case 'n':
    return Kind::COUNT;
  case 'm':
    return Kind::NONE;
  default:
    return Kind::INVALID;
  }
}

/* The arguments a text reads as a printf format, the way the C library
   parses it: a '%' that starts no valid directive is printed as it is. */
Arguments
PrintfArguments(std::string_view s) noexcept
{
  Arguments a;
  std::size_t next = 0; // the next argument without a position
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%')
      continue;

    std::size_t j = i + 1;
    if (j < s.size() && s[j] == '%') {
      i = j;
      continue;
    }

    /* read only when positional, which sets it; -O3 cannot see that */
    std::size_t position = 0;
    const bool positional = ParsePosition(s, j, position);
    while (j < s.size() && (s[j] == '-' || s[j] == '+' || s[j] == ' ' ||
                            s[j] == '#' || s[j] == '0' || s[j] == '\'' ||
                            s[j] == 'I'))
      ++j;

    /* a "*" width or precision reads an int of its own */
    std::size_t star[2];
    unsigned n_stars = 0;
    bool bad_star = false;
    auto number_or_star = [&]() {
      if (j < s.size() && s[j] == '*') {
        ++j;
        std::size_t p;
        if (ParsePosition(s, j, p))
          star[n_stars++] = p;
        else if (positional)
          bad_star = true;
        else
          star[n_stars++] = next++;
      } else {
        while (j < s.size() && IsDigit(s[j]))
          ++j;
      }
    };
    number_or_star();
    if (j < s.size() && s[j] == '.') {
      ++j;
      number_or_star();
    }

    const std::size_t length_start = j;
    if (j + 1 < s.size() && ((s[j] == 'h' && s[j + 1] == 'h') ||
                             (s[j] == 'l' && s[j + 1] == 'l')))
      j += 2;
    else if (j < s.size() && (s[j] == 'h' || s[j] == 'l' || s[j] == 'L' ||
                              s[j] == 'q' || s[j] == 'j' || s[j] == 'z' ||
                              s[j] == 'Z' || s[j] == 't'))
      ++j;
    const std::string_view length = s.substr(length_start, j - length_start);

    if (j >= s.size())
      break;
    const Kind kind = ConversionKind(s[j], length);
    if (kind == Kind::INVALID)
      continue; // printed as text

    if (bad_star)
      a.bad = true;
    for (unsigned k = 0; k < n_stars; ++k)
      a.Set(star[k], Kind::INT);
    if (kind != Kind::NONE) {
      /* the length modifier is part of the kind: "%ld" reads a long */
      const std::string_view tag = kind == Kind::INT || kind == Kind::UINT ||
        kind == Kind::DOUBLE ? length : std::string_view{};
      a.Set(positional ? position : next++, kind, tag);
    }
    i = j;
  }
  return a;
}

/* The fields of a {} format: "{}" takes the next argument, "{N}" the
   argument N; what follows a ':' must be the same in both texts. */
Arguments
BraceArguments(std::string_view s) noexcept
{
  Arguments a;
  std::size_t next = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '{' && i + 1 < s.size() && s[i + 1] == '{') {
      ++i;
      continue;
    }
    if (s[i] != '{')
      continue;

    const std::size_t close = s.find('}', i + 1);
    if (close == s.npos)
      break;
    const std::string_view field = s.substr(i + 1, close - i - 1);
    const std::size_t colon = field.find(':');
    const std::string_view id = field.substr(0, colon);
    const std::string_view spec = colon == field.npos
      ? std::string_view{} : field.substr(colon);

    std::size_t position;
    if (id.empty()) {
      position = next++;
    } else {
      position = 0;
      for (const char c : id) {
        if (!IsDigit(c) || position > 1000) {
          a.bad = true; // a named field: no caller passes names
          break;
        }
        position = position * 10 + std::size_t(c - '0');
      }
    }
    a.Set(position, Kind::STRING, spec);
    i = close;
  }
  return a;
}

bool
Covers(const Arguments &source, const Arguments &translation) noexcept
{
  if (translation.bad)
    return false;
  for (std::size_t i = 0; i < translation.n; ++i) {
    const Kind k = translation.kind[i];
    if (k == Kind::NONE)
      continue;
    if (k == Kind::COUNT)
      return false;
    if (i >= source.n || source.kind[i] != k ||
        source.spec[i] != translation.spec[i])
      return false;
  }
  return true;
}

} // namespace

bool
IsSafeTranslatedFormat(std::string_view source,
                       std::string_view translation) noexcept
{
  if (translation.find('%') != translation.npos &&
      !Covers(PrintfArguments(source), PrintfArguments(translation)))
    return false;

  if (translation.find('{') != translation.npos &&
      !Covers(BraceArguments(source), BraceArguments(translation)))
    return false;

  return true;
}
