#pragma once

#include "OutputStream.hpp"

#include <string>

/**
 * Collects the bytes written into a string.
 */
class StringOutputStream final : public OutputStream {
  std::string value;

public:
  const std::string &GetValue() const & noexcept {
    return value;
  }

  std::string &&GetValue() && noexcept {
    return std::move(value);
  }

  void Write(std::span<const std::byte> src) override {
    value.append(reinterpret_cast<const char *>(src.data()), src.size());
  }
};
