#pragma once

#include <boost/json/fwd.hpp>

#include <stdexcept>

namespace WeGlide {

/**
 * The error of a reply with an unexpected @p status: "WeGlide status N"
 * with the service's message when the object carries one (422
 * "detail"[0]."msg", then "error_description", then "error").
 *
 * @throws the JSON library's error when @p value is not an object or a
 * message is not a text
 */
std::runtime_error
ResponseToException(unsigned status, const boost::json::value &value);

} // namespace WeGlide
