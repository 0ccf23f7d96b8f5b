#pragma once

#include <stdexcept>

namespace SkySight {

/** A response or an expanded forecast file exceeds its size limit; the
    request queue treats it apart from other failures. */
class ResourceLimitError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

} // namespace SkySight
