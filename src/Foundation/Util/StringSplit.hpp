#pragma once

#include <iterator>
#include <tuple>
#include <string_view>
#include <utility>

/*
 * A view whose data() is null is the end marker: there is no more text.
 * A view with a valid pointer and size 0 is an empty token.  The
 * difference decides whether a trailing empty token is produced.
 */

constexpr bool
IsNullView(std::string_view s) noexcept
{
  return s.data() == nullptr;
}

/**
 * Splits at the first @p separator: (text before it, text after it).
 * Without a separator: (the whole view, the null view).
 */
constexpr std::pair<std::string_view, std::string_view>
SplitString(std::string_view s, char separator) noexcept
{
  const auto i = s.find(separator);
  if (i == s.npos)
    return {s, {}};

  return {s.substr(0, i), std::string_view{s.data() + i + 1, s.size() - i - 1}};
}

/**
 * Walks the tokens of a text: "a,b" gives a and b, "a," gives a and an
 * empty token, an empty (non-null) text gives one empty token.
 *
 *   StringSplitter s{line, ','};
 *   for (auto token = s.Next(); !IsNullView(token); token = s.Next()) ...
 *
 * or: for (std::string_view token : StringSplitter{line, ','}) ...
 */
class StringSplitter {
  std::string_view current, rest;
  char separator;

public:
  constexpr StringSplitter(std::string_view text, char _separator) noexcept
    : rest(text), separator(_separator) {}

  /** The next token; the null view at the end. */
  constexpr std::string_view Next() noexcept {
    if (IsNullView(rest))
      current = {};
    else
      std::tie(current, rest) = SplitString(rest, separator);
    return current;
  }

  constexpr std::string_view GetCurrent() const noexcept { return current; }
  constexpr std::string_view GetRest() const noexcept { return rest; }

  class Iterator {
    StringSplitter *splitter = nullptr;
    std::string_view token;

  public:
    using iterator_category = std::input_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string_view *;
    using reference = const std::string_view &;

    constexpr Iterator() noexcept = default;
    constexpr explicit Iterator(StringSplitter &s) noexcept
      : splitter(&s), token(s.Next()) {}

    constexpr reference operator*() const noexcept { return token; }
    constexpr pointer operator->() const noexcept { return &token; }

    constexpr Iterator &operator++() noexcept {
      token = splitter->Next();
      return *this;
    }

    constexpr void operator++(int) noexcept { ++*this; }

    constexpr bool operator==(const Iterator &other) const noexcept {
      return IsNullView(token) == IsNullView(other.token) &&
        (IsNullView(token) || token.data() == other.token.data());
    }
  };

  constexpr Iterator begin() noexcept { return Iterator{*this}; }
  constexpr Iterator end() const noexcept { return {}; }
};
