#include "Error.hpp"

#include <boost/json/value.hpp>

#include <fmt/format.h>

namespace json = boost::json;

namespace WeGlide {

static std::runtime_error
WithMessage(unsigned status, const json::value &message)
{
  const json::string &text = message.as_string();
  return std::runtime_error(fmt::format("WeGlide status {}: {}", status,
                                        std::string_view{text}));
}

std::runtime_error
ResponseToException(unsigned status, const json::value &value)
{
  const json::object &o = value.as_object();

  if (status == 422) {
    if (const auto *detail = o.if_contains("detail")) {
      const json::object &first = detail->as_array().at(0).as_object();
      if (const auto *msg = first.if_contains("msg"))
        return WithMessage(status, *msg);
    }
  }

  if (const auto *d = o.if_contains("error_description"))
    return WithMessage(status, *d);

  if (const auto *e = o.if_contains("error"))
    return WithMessage(status, *e);

  return std::runtime_error(fmt::format("WeGlide status {}", status));
}

} // namespace WeGlide
