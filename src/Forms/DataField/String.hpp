#pragma once

#include "DataField.hpp"

#include <functional>
#include <string>

class DataFieldString : public DataField {
  std::string value;

protected:
  DataFieldString(Type type, const char *_value,
                  DataFieldListener *listener) noexcept
    :DataField(type, false, listener), value(_value != nullptr ? _value : "") {}

public:
  explicit DataFieldString(const char *_value,
                           DataFieldListener *listener = nullptr) noexcept
    :DataFieldString(Type::String, _value, listener) {}

  const std::string &GetValue() const noexcept { return value; }

  /** Without notification. */
  void SetValue(std::string_view _value) { value.assign(_value); }

  /** Notifies when the text differs. */
  void ModifyValue(std::string_view _value);

  const char *GetAsString() const noexcept override { return value.c_str(); }
};

/** Shows one "*" per byte of its text, at most 32. */
class PasswordDataField final : public DataFieldString {
  mutable std::string stars;

public:
  explicit PasswordDataField(const char *_value) noexcept
    :DataFieldString(_value, nullptr) {}

  const char *GetAsDisplayString() const noexcept override;
};

/** A text stepped by its first character through a set of allowed ones. */
class PrefixDataField final : public DataFieldString {
public:
  using AllowedCharacters = std::function<const char *(const char *)>;

private:
  AllowedCharacters allowed_characters;

public:
  explicit PrefixDataField(const char *_value = "",
                           AllowedCharacters _allowed = {},
                           DataFieldListener *listener = nullptr) noexcept
    :DataFieldString(Type::Prefix, _value, listener),
     allowed_characters(std::move(_allowed)) {}

  const AllowedCharacters &GetAllowedCharactersFunction() const noexcept {
    return allowed_characters;
  }

  /** The function's answer for the empty text, or A to Z. */
  [[gnu::pure]] const char *GetAllowedCharacters() const noexcept;

  void Inc() noexcept override;
  void Dec() noexcept override;

  const char *GetAsDisplayString() const noexcept override;
};
