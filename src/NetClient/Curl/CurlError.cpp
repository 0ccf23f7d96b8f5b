#include "CurlError.hpp"

namespace {

class CurlErrorCategory final : public std::error_category {
public:
  const char *name() const noexcept override {
    return "curl";
  }

  std::string message(int code) const override {
    return curl_easy_strerror(static_cast<CURLcode>(code));
  }
};

} // namespace

namespace Curl {

const std::error_category &
ErrorCategory() noexcept
{
  static const CurlErrorCategory category;
  return category;
}

} // namespace Curl
