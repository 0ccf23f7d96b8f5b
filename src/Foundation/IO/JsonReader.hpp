#pragma once

#include "SizeLimit.hpp"

#include <boost/json/value.hpp>

#include <cstdint>
#include <string_view>

class Reader;

namespace Json {

/**
 * Parses a whole JSON document read from @p reader.
 *
 * @throws boost::system::system_error on a syntax error or a truncated
 * document, InputTooLargeError (naming @p name) for more than @p limit
 * bytes; the reader's errors pass through
 */
boost::json::value
Parse(Reader &reader, std::string_view name = "The JSON file",
      std::uint64_t limit = SizeLimit::JSON);

} // namespace Json
