#pragma once

#include "Foundation/OS/Event/CoTask.hpp"

#include <cstdint>
#include <string>

class CurlGlobal;

namespace Net {

/**
 * A coroutine on the I/O loop that fetches the bytes @p offset ..
 * @p offset + @p length - 1 of @p url with one range request.  The
 * server must answer 206 ("The server does not serve byte ranges") and
 * send no more than the range ("The server sent more than the range");
 * the result may be shorter than the range.  Follows up to 10
 * redirects; HTTP errors and a 30-s time-out pass through.
 */
Co::Task<std::string>
CoFetchRange(CurlGlobal &curl, std::string url,
             std::uint64_t offset, std::uint64_t length);

} // namespace Net
