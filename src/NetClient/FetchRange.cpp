#include "FetchRange.hpp"
#include "Curl/CoRequest.hpp"
#include "Curl/Easy.hpp"
#include "Curl/Setup.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace Net {

Co::Task<std::string>
CoFetchRange(CurlGlobal &curl, std::string url,
             std::uint64_t offset, std::uint64_t length)
{
  if (url.empty())
    throw std::invalid_argument("No URL to fetch");
  if (length == 0)
    throw std::invalid_argument("Empty byte range");
  if (offset > std::numeric_limits<std::uint64_t>::max() - length + 1)
    throw std::invalid_argument("Byte range out of bounds");

  const std::uint64_t last = offset + (length - 1);
  const std::string range = fmt::format("{}-{}", offset, last);

  CurlEasyHandle easy{url.c_str()};
  if (!easy)
    throw std::runtime_error("curl_easy_init() failed");
  ApplyDefaultCurlOptions(easy, Curl::RequestKind::FORECAST);
  easy.SetFollowLocation();
  easy.SetOption(CURLOPT_MAXREDIRS, 10L);
  easy.SetFailOnError();
  easy.SetTimeout(30);
  easy.SetOption(CURLOPT_RANGE, range.c_str());
  /* a server that ignores the range must not make us hold a whole
     file */
  const std::uint64_t max_size = length + 4096 < length
    ? std::numeric_limits<std::uint64_t>::max()
    : length + 4096;
  easy.SetOffsetOption(CURLOPT_MAXFILESIZE_LARGE,
                       static_cast<curl_off_t>(std::min<std::uint64_t>(
                         max_size,
                         std::numeric_limits<curl_off_t>::max())));

  CurlResponse response = co_await Curl::CoRequest(curl, std::move(easy));
  if (response.status != 206)
    throw std::runtime_error("The server does not serve byte ranges");
  if (response.body.size() > length)
    throw std::runtime_error("The server sent more than the range");

  co_return std::move(response.body);
}

} // namespace Net
