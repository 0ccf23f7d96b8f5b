#pragma once

#include "Foundation/OS/Event/CoTask.hpp"

#include <boost/json/value.hpp>

#include <string>

class CurlGlobal;
class CurlEasyHandle;
class ProgressListener;

namespace WeGlide {

struct JsonReply {
  unsigned status;
  boost::json::value value;
};

/**
 * Runs the transfer of @p easy (its own options already set) with the
 * default options and @p progress, the body parsed as JSON while it
 * arrives.
 *
 * @throws the transfer's errors and the JSON reader's for a body that is
 * not JSON
 */
Co::Task<JsonReply>
RequestJson(CurlGlobal &curl, CurlEasyHandle easy, ProgressListener &progress);

/** "{base}{path}": the request address. */
std::string
MakeURL(const char *base_url, std::string_view path);

} // namespace WeGlide
