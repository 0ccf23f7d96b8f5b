#include "String.hpp"

#include <cstring>

void
DataFieldString::ModifyValue(std::string_view _value)
{
  if (_value == value)
    return;
  value.assign(_value);
  Modified();
}

const char *
PasswordDataField::GetAsDisplayString() const noexcept
{
  stars.assign(std::min<std::size_t>(GetValue().size(), 32), '*');
  return stars.c_str();
}

const char *
PrefixDataField::GetAllowedCharacters() const noexcept
{
  if (allowed_characters) {
    const char *s = allowed_characters("");
    return s != nullptr ? s : "";
  }
  return "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
}

void
PrefixDataField::Inc() noexcept
{
  const char *allowed = GetAllowedCharacters();
  if (*allowed == 0)
    return;

  const std::string &value = GetValue();
  const char *p = value.empty() ? nullptr : std::strchr(allowed, value[0]);
  if (p == nullptr)
    ModifyValue(std::string_view(allowed, 1));
  else if (p[1] != 0)
    ModifyValue(std::string_view(p + 1, 1));
  else
    ModifyValue({});
}

void
PrefixDataField::Dec() noexcept
{
  const char *allowed = GetAllowedCharacters();
  const std::string &value = GetValue();

  if (value.empty()) {
    const std::size_t n = std::strlen(allowed);
    if (n > 0)
      ModifyValue(std::string_view(allowed + n - 1, 1));
    return;
  }

  const char *p = std::strchr(allowed, value[0]);
  if (p == nullptr || p == allowed)
    ModifyValue({});
  else
    ModifyValue(std::string_view(p - 1, 1));
}

const char *
PrefixDataField::GetAsDisplayString() const noexcept
{
  const std::string &value = GetValue();
  return value.empty() ? "*" : value.c_str();
}
