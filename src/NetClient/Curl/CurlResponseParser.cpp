#include "CurlResponseParser.hpp"
#include "Easy.hpp"

#include <string>
#include <string_view>

void
CurlResponseParser::SetupCallbacks(CurlEasyHandle &_easy)
{
  easy = _easy.Get();
  error_buffer[0] = 0;
  max_body = _easy.GetLimits().max_body;
  received = 0;
  _easy.SetOption(CURLOPT_ERRORBUFFER, static_cast<char *>(error_buffer));
  _easy.SetOption(CURLOPT_HEADERFUNCTION, &HeaderFunction);
  _easy.SetOption(CURLOPT_HEADERDATA, static_cast<void *>(this));
  _easy.SetOption(CURLOPT_WRITEFUNCTION, &WriteFunction);
  _easy.SetOption(CURLOPT_WRITEDATA, static_cast<void *>(this));
  state = State::HEADERS;
}

static constexpr bool
IsBlank(char ch) noexcept
{
  return static_cast<unsigned char>(ch) <= 0x20;
}

void
CurlResponseParser::HeaderLine(std::span<const char> line) noexcept
{
  if (state == State::BODY || state == State::END)
    return;

  std::string_view s{line.data(), line.size()};

  if (s.starts_with("HTTP/")) {
    /* a new response: a followed redirect or an interim one */
    headers.clear();
    return;
  }

  while (!s.empty() && IsBlank(s.back()))
    s.remove_suffix(1);
  if (s.empty())
    return;

  const auto colon = s.find(':');
  if (colon == s.npos || colon == 0)
    return;

  std::string name{s.substr(0, colon)};
  for (char &ch : name)
    if (ch >= 'A' && ch <= 'Z')
      ch += 'a' - 'A';

  std::string_view value = s.substr(colon + 1);
  while (!value.empty() && IsBlank(value.front()))
    value.remove_prefix(1);

  try {
    /* multimap::emplace inserts after equal keys */
    headers.emplace(std::move(name), std::string{value});
  } catch (...) {
    postponed_error = std::current_exception();
  }
}

void
CurlResponseParser::FinishHeaders()
{
  if (state != State::HEADERS)
    return;

  state = State::BODY;

  long status = 0;
  if (easy == nullptr ||
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
    status = 0;

  handler.OnHeaders(static_cast<std::uint32_t>(status), std::move(headers));
}

void
CurlResponseParser::FinishBody()
{
  FinishHeaders();

  if (state != State::BODY)
    return;

  state = State::END;
  handler.OnEnd();
}

std::size_t
CurlResponseParser::DataReceived(const void *ptr, std::size_t n) noexcept
{
  if (n == 0)
    return 0;

  try {
    received += n;
    if (max_body > 0 && received > max_body)
      throw Curl::BodyTooLargeError(max_body);

    FinishHeaders();
    handler.OnData({static_cast<const std::byte *>(ptr), n});
    return n;
  } catch (CurlResponseHandler::Pause) {
    return CURL_WRITEFUNC_PAUSE;
  } catch (...) {
    postponed_error = std::current_exception();
    return 0;
  }
}

void
CurlResponseParser::Done(CURLcode result) noexcept
{
  if (postponed_error) {
    state = State::END;
    handler.OnError(std::exchange(postponed_error, nullptr));
    return;
  }

  try {
    if (result == CURLE_FILESIZE_EXCEEDED && max_body > 0)
      /* the announced length was above the cap */
      throw Curl::BodyTooLargeError(max_body);

    if (result != CURLE_OK) {
      std::string_view text{error_buffer};
      while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);

      const std::string message = text.empty()
        ? std::string{"CURL failed"}
        : std::string{text};
      throw Curl::MakeError(result, message.c_str());
    }

    FinishBody();
  } catch (...) {
    state = State::END;
    handler.OnError(std::current_exception());
  }
}

std::size_t
CurlResponseParser::HeaderFunction(char *ptr, std::size_t size,
                                   std::size_t nmemb, void *userdata) noexcept
{
  auto &parser = *static_cast<CurlResponseParser *>(userdata);
  const std::size_t n = size * nmemb;
  parser.HeaderLine({ptr, n});
  return n;
}

std::size_t
CurlResponseParser::WriteFunction(char *ptr, std::size_t size,
                                  std::size_t nmemb, void *userdata) noexcept
{
  auto &parser = *static_cast<CurlResponseParser *>(userdata);
  return parser.DataReceived(ptr, size * nmemb);
}
