#pragma once

#include "Thermal.hpp"
#include "Foundation/OS/Event/CoTask.hpp"

#include <boost/json/fwd.hpp>

#include <string>
#include <vector>

class CurlGlobal;

namespace TIM {

/** The service's default address (scheme and host). */
inline constexpr const char *DEFAULT_BASE_URL = "https://tim.zeplor.org";

/** The request URL of the live thermals around @p location. */
std::string
MakeThermalsURL(const std::string &base_url, unsigned max_age,
                GeoPoint location, unsigned radius);

/**
 * Converts the answer: an array of objects with "time", "lat", "lon"
 * and "climbRate".  Any missing member, wrong type or invalid location
 * fails the whole answer.
 *
 * @throws std::runtime_error or boost::system::system_error
 */
std::vector<Thermal>
ParseThermals(const boost::json::value &root);

/** Fetches the live thermals around @p location. */
Co::Task<std::vector<Thermal>>
CoGetThermals(CurlGlobal &curl, std::string base_url, unsigned max_age,
              GeoPoint location, unsigned radius);

} // namespace TIM
