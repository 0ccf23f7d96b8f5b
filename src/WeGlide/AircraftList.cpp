#include "AircraftList.hpp"
#include "Error.hpp"
#include "Request.hpp"
#include "NetClient/Curl/Easy.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/IO/JsonStream.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/Util/Exception.hpp"
#include "Foundation/Util/TruncateString.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace json = boost::json;

namespace WeGlide {

AircraftList
ParseAircraftList(const json::value &value)
{
  AircraftList list;
  const auto *a = value.if_array();
  if (a == nullptr)
    return list;

  for (const auto &element : *a) {
    const auto *o = element.if_object();
    if (o == nullptr)
      continue;

    const auto *id = o->if_contains("id");
    const auto *name = o->if_contains("name");
    if (id == nullptr || !id->is_number() ||
        name == nullptr || !name->is_string())
      continue;

    AircraftType type;
    type.id = id->to_number<std::uint32_t>();
    CopyTruncateString(type.name, sizeof(type.name),
                       std::string_view{name->get_string()});
    list.push_back(type);
  }

  std::sort(list.begin(), list.end(),
            [](const AircraftType &a, const AircraftType &b) {
              return std::strcoll(a.name, b.name) < 0;
            });
  return list;
}

void
WriteAircraftCache(const json::value &value)
{
  const auto path = MakeCacheFilePath(AIRCRAFT_CACHE_NAME);
  if (path.IsNull())
    throw std::runtime_error("No cache directory");
  FileOutputStream file{path};
  Json::Serialize(file, value);
  file.Commit();
}

Co::Task<AircraftList>
DownloadAircraftList(CurlGlobal &curl, const char *base_url,
                     ProgressListener &progress)
{
  CurlEasyHandle easy{MakeURL(base_url, "/aircraft").c_str()};
  easy.SetTimeout(25);

  const JsonReply reply =
    co_await RequestJson(curl, std::move(easy), progress);

  if (reply.status != 200)
    throw ResponseToException(reply.status, reply.value);

  AircraftList list = ParseAircraftList(reply.value);
  if (!list.empty()) {
    try {
      WriteAircraftCache(reply.value);
    } catch (const std::exception &e) {
      LogFormat("WeGlide: failed to update aircraft cache: {}",
                GetFullMessage(e));
    }
  }

  co_return list;
}

AircraftList
LoadAircraftList() noexcept
{
  try {
    const auto path = MakeCacheFilePath(AIRCRAFT_CACHE_NAME);
    if (path.IsNull())
      return {};
    std::ifstream file{path.c_str()};
    if (!file)
      return {};

    std::string text, line;
    while (std::getline(file, line)) {
      text += line;
      text += '\n';
    }
    if (text.empty())
      return {};

    return ParseAircraftList(json::parse(text));
  } catch (...) {
    /* a broken cache is no cache */
    return {};
  }
}

bool
FindAircraftName(std::uint32_t id, char (&name)[96]) noexcept
{
  for (const auto &type : LoadAircraftList())
    if (type.id == id) {
      std::memcpy(name, type.name, sizeof(name));
      return true;
    }
  return false;
}

} // namespace WeGlide
