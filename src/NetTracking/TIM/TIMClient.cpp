#include "TIMClient.hpp"
#include "NetClient/Curl/CoRequest.hpp"
#include "NetClient/Curl/Easy.hpp"
#include "NetClient/Curl/Setup.hpp"
#include "Foundation/IO/JsonStream.hpp"

#include <boost/json.hpp>

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace json = boost::json;

namespace TIM {

std::string
MakeThermalsURL(const std::string &base_url, unsigned max_age,
                GeoPoint location, unsigned radius)
{
  char query[256];
  std::snprintf(query, sizeof(query),
                "/api/live/thermals/?maxAge=%u&lat=%f&lon=%f&radius=%u",
                max_age, location.latitude.Degrees(),
                location.longitude.Degrees(), radius);
  std::string url = base_url + query;
  if (url.size() > 255)
    url.resize(255);
  return url;
}

static double
ToDouble(const json::value &v)
{
  if (v.is_double())
    return v.get_double();
  if (v.is_int64())
    return double(v.get_int64());
  if (v.is_uint64())
    return double(v.get_uint64());
  throw std::runtime_error("Not a number");
}

/* 2100-01-01: anything later is no report time (and in milliseconds
   or beyond it would overflow the clock's nanoseconds) */
static constexpr std::int64_t MAX_SECONDS = 4102444800;

static std::int64_t
ToSeconds(const json::value &v)
{
  if (v.is_int64() && v.get_int64() >= 0 && v.get_int64() <= MAX_SECONDS)
    return v.get_int64();
  if (v.is_uint64() && v.get_uint64() <= std::uint64_t(MAX_SECONDS))
    return std::int64_t(v.get_uint64());
  if (v.is_double()) {
    const double d = v.get_double();
    if (d >= 0 && d <= double(MAX_SECONDS) && std::floor(d) == d)
      return std::int64_t(d);
  }
  throw std::runtime_error("Invalid time");
}

std::vector<Thermal>
ParseThermals(const json::value &root)
{
  std::vector<Thermal> result;
  for (const json::value &element : root.as_array()) {
    const json::object &o = element.as_object();
    Thermal t;
    t.time = std::chrono::system_clock::time_point{
      std::chrono::seconds{ToSeconds(o.at("time"))}};
    const double lon = ToDouble(o.at("lon")), lat = ToDouble(o.at("lat"));
    t.location = GeoPoint::FromDegrees(lon, lat);
    if (!t.location.Check())
      throw std::runtime_error("Invalid location");
    t.climb_rate = ToDouble(o.at("climbRate"));
    result.push_back(t);
  }
  return result;
}

Co::Task<std::vector<Thermal>>
CoGetThermals(CurlGlobal &curl, std::string base_url, unsigned max_age,
              GeoPoint location, unsigned radius)
{
  const std::string url = MakeThermalsURL(base_url, max_age, location, radius);

  CurlEasyHandle easy = CurlEasyHandle::Create();
  easy.SetURL(url.c_str());
  ApplyDefaultCurlOptions(easy, Curl::RequestKind::API);
  easy.SetFailOnError(true);

  Json::ParserOutputStream parser;
  co_await Curl::CoStreamRequest(curl, std::move(easy), parser);
  co_return ParseThermals(parser.Finish());
}

} // namespace TIM
