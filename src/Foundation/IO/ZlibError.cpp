#include "ZlibError.hpp"

#include <zlib.h>

const char *
ZlibError::what() const noexcept
{
  /* zError() indexes zlib's table without a range check */
  if (code > Z_NEED_DICT || code < Z_VERSION_ERROR)
    return "";

  const char *msg = zError(code);
  return msg != nullptr ? msg : "";
}
