#pragma once

#include <stdexcept>

namespace Cares {

/** A c-ares failure: "text: c-ares's text for the code". */
class Error : public std::runtime_error {
  int code;

public:
  Error(int _code, const char *text);

  int GetCode() const noexcept {
    return code;
  }
};

/** Holds one reference to the c-ares library initialisation. */
class LibraryInit {
public:
  /** Throws Error "ares_library_init() failed". */
  LibraryInit();
  ~LibraryInit() noexcept;

  LibraryInit(const LibraryInit &) = delete;
  LibraryInit &operator=(const LibraryInit &) = delete;
};

} // namespace Cares
