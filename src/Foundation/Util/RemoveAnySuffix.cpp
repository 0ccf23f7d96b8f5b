#include "RemoveAnySuffix.hpp"

bool
RemoveAnySuffix(std::string_view &text, std::span<const std::string_view> suffixes) noexcept
{
  for (const std::string_view suffix : suffixes) {
    if (text.ends_with(suffix)) {
      text.remove_suffix(suffix.size());
      return true;
    }
  }
  return false;
}
