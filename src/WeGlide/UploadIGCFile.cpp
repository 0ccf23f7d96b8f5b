#include "UploadIGCFile.hpp"
#include "Error.hpp"
#include "Request.hpp"
#include "NetClient/Curl/Setup.hpp"
#include "NetClient/Curl/Easy.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/Util/TruncateString.hpp"

#include <boost/json/value.hpp>

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace json = boost::json;

namespace WeGlide {

/** Fails before anything is sent when the file cannot be read: an
    upload with an empty file part would still carry the pilot's data. */
static void
CheckReadable(Path path)
{
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    throw std::system_error(errno, std::system_category(),
                            fmt::format("Failed to open {}", path.c_str()));
  ::close(fd);
}

static void
AttachFile(curl_mimepart *part, Path path)
{
  /* the file name first: libcurl puts the base name in place of it */
  CURLcode code = curl_mime_filename(part, "igc_file");
  if (code == CURLE_OK)
    code = curl_mime_filedata(part, path.c_str());
  if (code != CURLE_OK)
    throw std::runtime_error(fmt::format("Failed to open {}", path.c_str()));
}

static Co::Task<json::value>
Upload(CurlGlobal &curl, WeGlideSettings settings, std::uint32_t aircraft_id,
       std::string path, ProgressListener &progress)
{
  CheckReadable(Path{path.c_str()});

  CurlEasyHandle easy{MakeURL(settings.api_base_url.c_str(), "/igcfile").c_str()};
  /* the file goes up first: an upload's limits, kept by RequestJson() */
  ApplyDefaultCurlOptions(easy, Curl::RequestKind::UPLOAD);

  CurlMime mime{easy};
  AttachFile(mime.AddPart("file", nullptr), Path{path.c_str()});

  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%u", unsigned(settings.pilot_id));
  mime.AddPart("user_id", buffer);

  const BrokenDate &birth = settings.pilot_birthdate;
  std::snprintf(buffer, sizeof(buffer), "%04u-%02u-%02u",
                unsigned(birth.year), unsigned(birth.month),
                unsigned(birth.day));
  mime.AddPart("date_of_birth", buffer);

  std::snprintf(buffer, sizeof(buffer), "%u", unsigned(aircraft_id));
  mime.AddPart("aircraft_id", buffer);

  easy.SetOption(CURLOPT_MIMEPOST, mime.Get());

  const JsonReply reply =
    co_await RequestJson(curl, std::move(easy), progress);

  if (reply.status != 201)
    throw ResponseToException(reply.status, reply.value);

  co_return reply.value;
}

Co::Task<json::value>
UploadFile(CurlGlobal &curl, WeGlideSettings settings,
           std::uint32_t aircraft_id, Path igc_path,
           ProgressListener &progress)
{
  /* the task starts later: it owns a copy of the path */
  return Upload(curl, std::move(settings), aircraft_id,
                std::string{igc_path.ToStringView()}, progress);
}

template<std::size_t N>
static void
CopyText(char (&dest)[N], const json::object &o, std::string_view key)
{
  const json::string &s = o.at(key).as_string();
  CopyTruncateString(dest, N, std::string_view{s});
}

FlightData
UploadJsonInterpreter(const json::value &value)
{
  const json::object &flight = value.as_array().at(0).as_object();

  FlightData data;
  data.flight_id = flight.at("id").to_number<std::uint64_t>();
  CopyText(data.scoring_date, flight, "scoring_date");
  CopyText(data.registration, flight, "registration");
  CopyText(data.competition_id, flight, "competition_id");

  const json::object &user = flight.at("user").as_object();
  data.user_id = user.at("id").to_number<std::uint32_t>();
  CopyText(data.user_name, user, "name");

  const json::object &aircraft = flight.at("aircraft").as_object();
  data.aircraft_id = aircraft.at("id").to_number<std::uint32_t>();
  CopyText(data.aircraft_name, aircraft, "name");
  CopyText(data.aircraft_kind, aircraft, "kind");
  CopyText(data.aircraft_sc_class, aircraft, "sc_class");

  return data;
}

} // namespace WeGlide
