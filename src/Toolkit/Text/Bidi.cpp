#include "Bidi.hpp"
#include "TextClip.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

enum class Type : std::uint8_t {
  L, R, EN, ES, ET, CS, NSM, WS, ON,
};

bool
IsRightToLeft(char32_t c) noexcept
{
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
    (c >= 0xFE70 && c <= 0xFEFF);
}

Type
Classify(char32_t c) noexcept
{
  if (c >= '0' && c <= '9')
    return Type::EN;
  if (c == '+' || c == '-' || c == 0x2212)
    return Type::ES;
  if (c == '#' || c == '$' || c == '%' || c == 0xB0 || c == 0xA2 ||
      c == 0xA3 || c == 0xA5 || c == 0x20AC || c == 0x2030)
    return Type::ET;
  if (c == ',' || c == '.' || c == '/' || c == ':' || c == 0xA0)
    return Type::CS;
  if (c == ' ' || c == '\t')
    return Type::WS;
  if ((c >= 0x0591 && c <= 0x05BD) || c == 0x05BF || c == 0x05C1 ||
      c == 0x05C2 || c == 0x05C4 || c == 0x05C5 || c == 0x05C7 ||
      (c >= 0x064B && c <= 0x065F) || (c >= 0x0300 && c <= 0x036F))
    return Type::NSM;
  if (IsRightToLeft(c))
    return Type::R;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0)
    return Type::L;
  return Type::ON;
}

char32_t
Mirror(char32_t c) noexcept
{
  switch (c) {
  case '(': return ')';
  case ')': return '(';
  case '[': return ']';
  case ']': return '[';
  case '{': return '}';
  case '}': return '{';
  case '<': return '>';
  case '>': return '<';
  case 0xAB: return 0xBB;
  case 0xBB: return 0xAB;
  default: return c;
  }
}

bool
IsNeutral(Type t) noexcept
{
  return t == Type::WS || t == Type::ON || t == Type::ES || t == Type::ET ||
    t == Type::CS;
}

} // namespace

bool
HasRightToLeft(std::string_view text) noexcept
{
  /* the lead bytes of U+0590..U+08FF, and of U+FB1D..U+FEFF */
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = (unsigned char)text[i];
    if (b >= 0xD6 && b <= 0xE0) {
      std::string_view rest = text.substr(i);
      if (IsRightToLeft(NextCodePoint(rest)))
        return true;
    } else if (b == 0xEF) {
      std::string_view rest = text.substr(i);
      if (IsRightToLeft(NextCodePoint(rest)))
        return true;
    }
  }
  return false;
}

std::u32string
VisualOrder(std::string_view text)
{
  std::u32string chars;
  while (!text.empty())
    chars.push_back(NextCodePoint(text));

  const std::size_t n = chars.size();
  std::vector<Type> types(n);
  for (std::size_t i = 0; i < n; ++i)
    types[i] = Classify(chars[i]);

  /* the line's direction: its first strong letter */
  Type base = Type::L;
  for (const Type t : types)
    if (t == Type::L || t == Type::R) {
      base = t;
      break;
    }

  /* marks take the type of what they mark */
  for (std::size_t i = 0; i < n; ++i)
    if (types[i] == Type::NSM)
      types[i] = i > 0 ? types[i - 1] : base;

  /* one separator between two digits joins them ("12.5", "10:30") */
  for (std::size_t i = 1; i + 1 < n; ++i)
    if ((types[i] == Type::CS || types[i] == Type::ES) &&
        types[i - 1] == Type::EN && types[i + 1] == Type::EN)
      types[i] = Type::EN;

  /* units and signs beside digits belong to the number ("50 %" aside) */
  for (std::size_t i = 0; i < n; ++i) {
    if (types[i] != Type::ET)
      continue;
    std::size_t j = i;
    while (j < n && types[j] == Type::ET)
      ++j;
    if ((i > 0 && types[i - 1] == Type::EN) || (j < n && types[j] == Type::EN))
      std::fill(types.begin() + i, types.begin() + j, Type::EN);
    i = j;
  }

  /* digits after a left-to-right letter are left-to-right text */
  Type strong = base;
  for (std::size_t i = 0; i < n; ++i) {
    if (types[i] == Type::L || types[i] == Type::R)
      strong = types[i];
    else if (types[i] == Type::EN && strong == Type::L)
      types[i] = Type::L;
  }

  /* neutrals between two runs of one direction take it (digits count as
     right-to-left there), others the line's */
  auto direction = [](Type t) { return t == Type::L ? Type::L : Type::R; };
  for (std::size_t i = 0; i < n; ++i) {
    if (!IsNeutral(types[i]))
      continue;
    std::size_t j = i;
    while (j < n && IsNeutral(types[j]))
      ++j;
    const Type before = i > 0 ? direction(types[i - 1]) : base;
    const Type after = j < n ? direction(types[j]) : base;
    const Type t = before == after ? before : base;
    std::fill(types.begin() + i, types.begin() + j, t);
    i = j - 1;
  }

  /* levels, and trailing blanks at the line's level */
  const bool rtl = base == Type::R;
  std::vector<std::uint8_t> levels(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Type t = types[i];
    levels[i] = rtl
      ? (t == Type::R ? 1 : 2)
      : (t == Type::R ? 1 : t == Type::EN ? 2 : 0);
  }
  for (std::size_t i = n; i > 0 && (chars[i - 1] == ' ' || chars[i - 1] == '\t'); --i)
    levels[i - 1] = rtl ? 1 : 0;

  for (std::size_t i = 0; i < n; ++i)
    if (levels[i] & 1)
      chars[i] = Mirror(chars[i]);

  /* reverse every run at or above each level, from the highest down to
     the lowest odd one */
  const std::uint8_t highest = n > 0 ? *std::max_element(levels.begin(), levels.end()) : 0;
  for (std::uint8_t level = highest; level >= 1; --level) {
    for (std::size_t i = 0; i < n; ++i) {
      if (levels[i] < level)
        continue;
      std::size_t j = i;
      while (j < n && levels[j] >= level)
        ++j;
      std::reverse(chars.begin() + i, chars.begin() + j);
      std::reverse(levels.begin() + i, levels.begin() + j);
      i = j;
    }
  }

  return chars;
}
