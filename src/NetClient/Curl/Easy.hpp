#pragma once

#include "CurlError.hpp"
#include "Limits.hpp"

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace Curl {

/** Easy handles that a CurlEasyHandle owns right now, process-wide: lets
    shutdown checks and benchmarks see that none is left behind. */
std::atomic<long> &
LiveEasyHandles() noexcept;

} // namespace Curl

/** Owns one libcurl easy handle (or none). */
class CurlEasyHandle {
  CURL *handle = nullptr;

  /** the time-out, stall rule and body cap set on this handle, so that
      the request set-up applies them again instead of the defaults */
  std::optional<Curl::Limits> limits;

public:
  CurlEasyHandle() noexcept = default;

  /** A new handle for @p url; throws on failure (nothing is left). */
  explicit CurlEasyHandle(const char *url) {
    /* a local first: a failing option frees the handle */
    CurlEasyHandle easy = Create();
    easy.SetOption(CURLOPT_URL, url);
    *this = std::move(easy);
  }

  /** Takes over a raw handle. */
  explicit CurlEasyHandle(CURL *_handle) noexcept :handle(_handle) {
    if (handle != nullptr)
      ++Curl::LiveEasyHandles();
  }

  CurlEasyHandle(CurlEasyHandle &&src) noexcept
    :handle(std::exchange(src.handle, nullptr)),
     limits(std::exchange(src.limits, std::nullopt)) {}

  ~CurlEasyHandle() noexcept {
    Free();
  }

  CurlEasyHandle &operator=(CurlEasyHandle &&src) noexcept {
    std::swap(handle, src.handle);
    std::swap(limits, src.limits);
    return *this;
  }

  /** @throws std::runtime_error "curl_easy_init() failed" */
  static CurlEasyHandle Create() {
    CURL *h = curl_easy_init();
    if (h == nullptr)
      throw std::runtime_error("curl_easy_init() failed");
    return CurlEasyHandle{h};
  }

  explicit operator bool() const noexcept {
    return handle != nullptr;
  }

  CURL *Get() const noexcept {
    return handle;
  }

  /** Hands the raw handle over; the caller cleans it up. */
  CURL *Release() noexcept {
    if (handle != nullptr)
      --Curl::LiveEasyHandles();
    return std::exchange(handle, nullptr);
  }

  void Free() noexcept {
    if (handle != nullptr)
      curl_easy_cleanup(Release());
  }

  /** Sets one option; throws MakeCurlOptionError() on failure.  A
      time-out, stall or size option is noted in GetLimits(). */
  template<typename T>
  void SetOption(CURLoption option, T value) {
    CURLcode code;
    if constexpr (std::is_same_v<T, bool>)
      code = curl_easy_setopt(handle, option, static_cast<long>(value));
    else if constexpr (std::is_integral_v<T> && sizeof(T) <= sizeof(long))
      code = curl_easy_setopt(handle, option, static_cast<long>(value));
    else
      code = curl_easy_setopt(handle, option, value);
    if (code != CURLE_OK)
      throw MakeCurlOptionError(code);
    if constexpr (std::is_integral_v<T>)
      NoteLimit(option, static_cast<long>(value));
  }

  /** For the 64-bit (curl_off_t) options. */
  void SetOffsetOption(CURLoption option, curl_off_t value) {
    const CURLcode code = curl_easy_setopt(handle, option, value);
    if (code != CURLE_OK)
      throw MakeCurlOptionError(code);
    if (option == CURLOPT_MAXFILESIZE_LARGE && value > 0)
      EditLimits().max_body = static_cast<std::uint64_t>(value);
  }

  /** The limits set on this handle; those of an API request when none
      were. */
  Curl::Limits GetLimits() const {
    return limits ? *limits : Curl::limits_for(Curl::RequestKind::API);
  }

  /** Only notes @p l; ApplyDefaultCurlOptions() sets them. */
  void StoreLimits(const Curl::Limits &l) noexcept {
    limits = l;
  }

  void SetURL(const char *url) {
    SetOption(CURLOPT_URL, url);
  }

  void SetPrivate(void *p) {
    SetOption(CURLOPT_PRIVATE, p);
  }

  void SetFailOnError(bool value = true) {
    SetOption(CURLOPT_FAILONERROR, value);
  }

  void SetFollowLocation(bool value = true) {
    SetOption(CURLOPT_FOLLOWLOCATION, value);
  }

  void SetTimeout(long seconds) {
    SetOption(CURLOPT_TIMEOUT, seconds);
  }

  /** A POST of @p size bytes at @p data (not copied). */
  void SetRequestBody(const void *data, long size) {
    SetOption(CURLOPT_POST, 1L);
    SetOption(CURLOPT_POSTFIELDS, data);
    SetOption(CURLOPT_POSTFIELDSIZE, size);
  }

  long GetResponseCode() const noexcept {
    long status = 0;
    if (curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
      return 0;
    return status;
  }

private:
  Curl::Limits &EditLimits() {
    if (!limits)
      limits = Curl::limits_for(Curl::RequestKind::API);
    return *limits;
  }

  void NoteLimit(CURLoption option, long value) {
    using namespace std::chrono;
    switch (option) {
    case CURLOPT_TIMEOUT:
      if (value > 0)
        EditLimits().timeout = seconds{value};
      break;
    case CURLOPT_TIMEOUT_MS:
      if (value > 0)
        EditLimits().timeout = milliseconds{value};
      break;
    case CURLOPT_LOW_SPEED_LIMIT:
      if (value > 0)
        EditLimits().low_speed_bytes = value;
      break;
    case CURLOPT_LOW_SPEED_TIME:
      if (value > 0)
        EditLimits().low_speed_time = seconds{value};
      break;
    case CURLOPT_MAXFILESIZE:
      if (value > 0)
        EditLimits().max_body = static_cast<std::uint64_t>(value);
      break;
    default:
      break;
    }
  }
};

/** Owns a libcurl string list of header lines. */
class CurlHeaderList {
  curl_slist *head = nullptr;

public:
  CurlHeaderList() noexcept = default;

  CurlHeaderList(CurlHeaderList &&src) noexcept
    :head(std::exchange(src.head, nullptr)) {}

  ~CurlHeaderList() noexcept {
    if (head != nullptr)
      curl_slist_free_all(head);
  }

  CurlHeaderList &operator=(CurlHeaderList &&src) noexcept {
    std::swap(head, src.head);
    return *this;
  }

  curl_slist *Get() const noexcept {
    return head;
  }

  /** One whole header line, e.g. "Content-Type: application/json".
      @throws std::runtime_error; the list stays as it was */
  void Append(const char *line) {
    curl_slist *n = curl_slist_append(head, line);
    if (n == nullptr)
      throw std::runtime_error("curl_slist_append() failed");
    head = n;
  }
};

/** Owns a libcurl multipart form (or none). */
class CurlMime {
  curl_mime *mime = nullptr;

public:
  CurlMime() noexcept = default;

  explicit CurlMime(const CurlEasyHandle &easy)
    :mime(curl_mime_init(easy.Get())) {
    if (mime == nullptr)
      throw std::runtime_error("curl_mime_init() failed");
  }

  CurlMime(CurlMime &&src) noexcept
    :mime(std::exchange(src.mime, nullptr)) {}

  ~CurlMime() noexcept {
    if (mime != nullptr)
      curl_mime_free(mime);
  }

  CurlMime &operator=(CurlMime &&src) noexcept {
    std::swap(mime, src.mime);
    return *this;
  }

  curl_mime *Get() const noexcept {
    return mime;
  }

  /** A new part named @p name holding the zero-terminated @p data. */
  curl_mimepart *AddPart(const char *name, const char *data) {
    curl_mimepart *part = curl_mime_addpart(mime);
    if (part == nullptr)
      throw std::runtime_error("curl_mime_addpart() failed");
    CURLcode code = curl_mime_name(part, name);
    if (code == CURLE_OK && data != nullptr)
      code = curl_mime_data(part, data, CURL_ZERO_TERMINATED);
    if (code != CURLE_OK)
      throw MakeCurlOptionError(code);
    return part;
  }
};
