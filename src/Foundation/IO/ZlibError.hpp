#pragma once

#include <exception>

/**
 * A failure of zlib; the message is zlib's own text for the code.
 */
class ZlibError : public std::exception {
  int code;

public:
  explicit ZlibError(int _code) noexcept :code(_code) {}

  int GetCode() const noexcept {
    return code;
  }

  const char *what() const noexcept override;
};
