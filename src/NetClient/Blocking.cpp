#include "Blocking.hpp"
#include "Curl/Easy.hpp"
#include "Curl/Setup.hpp"
#include "Foundation/IO/StringOutputStream.hpp"

#include <cstring>
#include <string_view>

namespace Net {

std::size_t
CookieHeaderFunction(char *ptr, std::size_t size, std::size_t nmemb,
                     void *userdata) noexcept
{
  const std::size_t n = size * nmemb;
  auto *capture = static_cast<CookieCapture *>(userdata);
  if (capture == nullptr || capture->name == nullptr)
    return n;

  const std::string_view line{ptr, n};
  if (line.size() < 13)
    return n;

  const std::string_view prefix = line.substr(0, 11);
  if (prefix != "Set-Cookie:" && prefix != "set-cookie:")
    return n;

  if (line.find(capture->name) == line.npos)
    return n;

  try {
    capture->text.assign(line.substr(12));
  } catch (...) {
  }

  return n;
}

namespace {

/** The body stream with the handle's cap: an answer without a length is
    only stopped here. */
struct BlockingSink {
  OutputStream &stream;
  std::uint64_t max_body, received = 0;
};

} // namespace

static std::size_t
WriteToStream(char *ptr, std::size_t size, std::size_t nmemb,
              void *userdata) noexcept
{
  const std::size_t n = size * nmemb;
  auto &sink = *static_cast<BlockingSink *>(userdata);
  sink.received += n;
  if (sink.max_body > 0 && sink.received > sink.max_body)
    return 0;

  try {
    sink.stream.Write({reinterpret_cast<const std::byte *>(ptr), n});
    return n;
  } catch (...) {
    return 0;
  }
}

static int
ProgressToFunction(void *clientp, curl_off_t dltotal, curl_off_t dlnow,
                   curl_off_t, curl_off_t) noexcept
{
  const auto &f = *static_cast<const BlockingProgress *>(clientp);
  try {
    return f(static_cast<std::uint64_t>(dlnow),
             static_cast<std::uint64_t>(dltotal)) ? 0 : 1;
  } catch (...) {
    return 1;
  }
}

bool
PerformBlocking(CurlEasyHandle &easy, OutputStream &body,
                BlockingResponse &response, CookieCapture *cookie,
                const BlockingProgress &progress) noexcept
try {
  response = {};

  /* as the request set-up does: the limits the caller set stay, a
     handle without any gets those of an API request */
  ApplyDefaultCurlOptions(easy);

  BlockingSink sink{body, easy.GetLimits().max_body};
  easy.SetOption(CURLOPT_WRITEFUNCTION, &WriteToStream);
  easy.SetOption(CURLOPT_WRITEDATA, static_cast<void *>(&sink));

  if (cookie != nullptr) {
    easy.SetOption(CURLOPT_HEADERFUNCTION, &CookieHeaderFunction);
    easy.SetOption(CURLOPT_HEADERDATA, static_cast<void *>(cookie));
  }

  if (progress) {
    easy.SetOption(CURLOPT_XFERINFOFUNCTION, &ProgressToFunction);
    easy.SetOption(CURLOPT_XFERINFODATA,
                   const_cast<void *>(static_cast<const void *>(&progress)));
    easy.SetOption(CURLOPT_NOPROGRESS, 0L);
  } else
    easy.SetOption(CURLOPT_NOPROGRESS, 1L);

  if (curl_easy_perform(easy.Get()) != CURLE_OK)
    return false;

  response.status = static_cast<std::int32_t>(easy.GetResponseCode());

  curl_off_t value = 0;
  if (curl_easy_getinfo(easy.Get(), CURLINFO_SIZE_DOWNLOAD_T, &value) == CURLE_OK)
    response.downloaded = value;
  value = 0;
  if (curl_easy_getinfo(easy.Get(), CURLINFO_SPEED_DOWNLOAD_T, &value) == CURLE_OK)
    response.speed = value;

  if (auto *s = dynamic_cast<StringOutputStream *>(&body))
    response.body = s->GetValue();

  if (cookie != nullptr)
    response.cookie = std::move(cookie->text);

  return true;
} catch (...) {
  return false;
}

bool
HttpPostToString(const char *url, curl_slist *headers,
                 std::size_t size, const void *data,
                 BlockingResponse &response,
                 const char *capture_cookie,
                 const char *send_cookie) noexcept
try {
  CurlEasyHandle easy{url};
  ApplyDefaultCurlOptions(easy, Curl::RequestKind::API);
  easy.SetOption(CURLOPT_HTTPHEADER, headers);
  /* a null body would make libcurl read the request body from stdin */
  easy.SetRequestBody(data != nullptr ? data : "", static_cast<long>(size));
  easy.SetTimeout(30);
  if (send_cookie != nullptr)
    easy.SetOption(CURLOPT_COOKIE, send_cookie);

  StringOutputStream body;
  CookieCapture capture{capture_cookie, {}};
  return PerformBlocking(easy, body, response,
                         capture_cookie != nullptr ? &capture : nullptr);
} catch (...) {
  return false;
}

} // namespace Net
