#pragma once

#include <functional>
#include <map>
#include <string>

namespace Curl {

/** Response headers; names in lower case, values in arrival order. */
using Headers = std::multimap<std::string, std::string, std::less<>>;

} // namespace Curl
