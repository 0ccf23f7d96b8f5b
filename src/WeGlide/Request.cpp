#include "Request.hpp"
#include "NetClient/Curl/CoRequest.hpp"
#include "NetClient/Curl/Easy.hpp"
#include "NetClient/Curl/Setup.hpp"
#include "Foundation/IO/JsonStream.hpp"

namespace WeGlide {

Co::Task<JsonReply>
RequestJson(CurlGlobal &curl, CurlEasyHandle easy, ProgressListener &progress)
{
  ApplyDefaultCurlOptions(easy);

  /* both must outlive the transfer */
  CurlProgressHolder progress_holder;
  SetCurlProgressCallback(progress_holder, easy, progress);
  Json::ParserOutputStream parser;

  const CurlResponse response =
    co_await Curl::CoStreamRequest(curl, std::move(easy), parser);

  co_return JsonReply{response.status, parser.Finish()};
}

std::string
MakeURL(const char *base_url, std::string_view path)
{
  std::string url{base_url};
  url.append(path);
  return url;
}

} // namespace WeGlide
