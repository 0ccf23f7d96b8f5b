#pragma once

#include <boost/json/value.hpp>

class Reader;

namespace Json {

/**
 * Parses a whole JSON document read from @p reader.
 *
 * @throws boost::system::system_error on a syntax error or a truncated
 * document; the reader's errors pass through
 */
boost::json::value
Parse(Reader &reader);

} // namespace Json
