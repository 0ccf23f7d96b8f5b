#pragma once

#include <initializer_list>
#include <span>
#include <string_view>

/**
 * Cuts the first suffix of @p suffixes (in list order) that @p text ends
 * with (exact bytes); an empty suffix always matches.
 *
 * @return false, leaving the text alone, when none matches
 */
bool
RemoveAnySuffix(std::string_view &text, std::span<const std::string_view> suffixes) noexcept;

inline bool
RemoveAnySuffix(std::string_view &text, std::initializer_list<std::string_view> suffixes) noexcept
{
  return RemoveAnySuffix(text, std::span<const std::string_view>{suffixes.begin(), suffixes.size()});
}
