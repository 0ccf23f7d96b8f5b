#include "LiveTrack24Client.hpp"
#include "NetClient/ConnectionState.hpp"
#include "NetClient/Curl/CoRequest.hpp"
#include "NetClient/Curl/Easy.hpp"
#include "NetClient/Curl/Global.hpp"
#include "NetClient/Curl/Setup.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "Foundation/OS/Event/CoInjectTask.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <sys/random.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

using namespace std::chrono_literals;

namespace LiveTrack24 {

unsigned
GetVehicleTypeCode(unsigned vehicle_type) noexcept
{
  static constexpr unsigned codes[6] = {8, 1, 64, 128, 2, 4};
  return vehicle_type < 6 ? codes[vehicle_type] : 8;
}

std::uint32_t
GenerateSessionId() noexcept
{
  std::uint32_t r = 0;
  if (getrandom(&r, sizeof(r), GRND_NONBLOCK) != ssize_t(sizeof(r)))
    r = 0;
  return 0x80000000u | (r & 0x7f000000u);
}

std::uint32_t
MakeSessionId(std::uint32_t user_id) noexcept
{
  return GenerateSessionId() | (user_id & 0xffffff);
}

bool
IsPlainServer(std::string_view server) noexcept
{
  if (server.empty())
    return false;

  for (const char ch : server) {
    const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
      (ch >= '0' && ch <= '9') || ch == '.' || ch == '-' || ch == ':' ||
      ch == '[' || ch == ']';
    if (!ok)
      return false;
  }

  return true;
}

std::string
Escape(std::string_view text)
{
  char *escaped = curl_easy_escape(nullptr, text.data(), int(text.size()));
  if (escaped == nullptr)
    throw std::bad_alloc{};
  std::string result{escaped};
  curl_free(escaped);
  return result;
}

/** Cuts @p url to @p max bytes without splitting a character. */
static std::string
Limit(std::string url, std::size_t max)
{
  if (url.size() > max) {
    url.resize(max);
    CropIncompleteUTF8(url.data());
    url.resize(std::strlen(url.c_str()));
  }
  return url;
}

static CurlEasyHandle
MakeRequest(const std::string &url)
{
  CurlEasyHandle easy = CurlEasyHandle::Create();
  easy.SetURL(url.c_str());
  ApplyDefaultCurlOptions(easy, Curl::RequestKind::API);
  easy.SetFailOnError(true);
  /* the password is in the query: it goes to the configured host only */
  easy.SetFollowLocation(false);
  return easy;
}

Co::Task<std::uint32_t>
CoLogin(CurlGlobal &curl, std::string host, std::string username,
        std::string password)
{
  const std::string url =
    Limit("http://" + host + "/client.php?op=login&user=" + Escape(username) +
          "&pass=" + Escape(password), 1023);

  const CurlResponse response =
    co_await Curl::CoRequest(curl, MakeRequest(url));
  co_return ParseLoginAnswer(response.body);
}

std::uint32_t
ParseLoginAnswer(std::string_view body)
{
  std::uint32_t user_id = 0;
  const char *begin = body.data();
  const auto [end, error] = std::from_chars(begin, begin + body.size(), user_id);
  if (error != std::errc{} || end == begin || user_id == 0)
    throw std::runtime_error("Login failed");
  return user_id;
}

void
CheckAnswer(std::string_view body)
{
  if (body.starts_with("OK"))
    return;

  constexpr std::string_view prefix = "NOK : ";
  if (body.starts_with(prefix) && body.size() > prefix.size())
    throw std::runtime_error("Error from server: " +
                             std::string{body.substr(prefix.size())});

  throw std::runtime_error("Error from server");
}

Co::Task<void>
CoSendRequest(CurlGlobal &curl, std::string url)
{
  const CurlResponse response =
    co_await Curl::CoRequest(curl, MakeRequest(url));
  CheckAnswer(response.body);
}

static Co::Task<void>
CoStartTracking(CurlGlobal &curl, const std::string &host,
                std::uint32_t session_id, const std::string &username,
                const std::string &password, unsigned vehicle_type,
                const std::string &vehicle_name)
{
  char head[128];
  std::snprintf(head, sizeof(head),
                "/track.php?leolive=2&sid=%u&pid=%u&client=%s&v=%s",
                unsigned(session_id), 1u, "Zeplor",
                Curl::user_agent_version());
  std::string url = "http://" + host + head +
    "&user=" + Escape(username) + "&pass=" + Escape(password) +
    "&vtype=" + std::to_string(GetVehicleTypeCode(vehicle_type)) +
    "&vname=" + Escape(vehicle_name);
  co_await CoSendRequest(curl, Limit(std::move(url), 2047));
}

static Co::Task<void>
CoSendPosition(CurlGlobal &curl, const std::string &host,
               std::uint32_t session_id, std::uint32_t packet_id,
               GeoPoint location, int altitude, int ground_speed,
               double track, std::chrono::system_clock::time_point time)
{
  char query[512];
  std::snprintf(query, sizeof(query),
                "/track.php?leolive=4&sid=%u&pid=%u&lat=%f&lon=%f&alt=%d&sog=%d&cog=%d&tm=%lld",
                unsigned(session_id), unsigned(packet_id),
                location.latitude.Degrees(), location.longitude.Degrees(),
                altitude, ground_speed,
                int(Angle::Radians(track).AsBearing().Degrees()) % 360,
                (long long)std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count());
  co_await CoSendRequest(curl, Limit("http://" + host + query, 2047));
}

static Co::Task<void>
CoEndTracking(CurlGlobal &curl, const std::string &host,
              std::uint32_t session_id, std::uint32_t packet_id)
{
  char query[128];
  std::snprintf(query, sizeof(query),
                "/track.php?leolive=3&sid=%u&pid=%u&prid=0",
                unsigned(session_id), unsigned(packet_id));
  co_await CoSendRequest(curl, Limit("http://" + host + query, 1023));
}

Client::Client(CurlGlobal *_curl) noexcept
  :curl(_curl)
{
  settings.SetDefaults();
  settings.enabled = false;
  if (curl != nullptr)
    task = std::make_unique<Co::InjectTask>(curl->GetEventLoop());
}

Client::~Client() noexcept
{
  StopAsync();
}

bool
Client::IsBusy() const noexcept
{
  return task && task->IsPending();
}

void
Client::Cancel() noexcept
{
  if (task)
    task->Cancel();
}

void
Client::StopAsync() noexcept
{
  if (!stopped.exchange(true))
    Cancel();
}

void
Client::SetSettings(const TrackingSettings::LiveTrack24 &new_settings)
{
  if (new_settings.server != std::string_view{settings.server} ||
      new_settings.username != std::string_view{settings.username} ||
      new_settings.password != std::string_view{settings.password}) {
    Cancel();
    settings = new_settings;
    session_id = 0;

    host.clear();
    for (const char ch : std::string_view{settings.server})
      if ((unsigned char)ch < 0x80 && host.size() < 255)
        host.push_back(ch);
  } else
    settings = new_settings;
}

void
Client::OnTimer(const MoreData &basic, const DerivedInfo &calculated)
{
  if (stopped || curl == nullptr || !settings.enabled ||
      GetInternetConnectionState() != InternetConnectionState::CONNECTED ||
      !basic.time_available || !basic.gps.real || !basic.location_available)
    return;

  /* anything else is not the server the pilot chose */
  if (!IsPlainServer(host))
    return;

  const auto now = Now();
  if (have_tick && now < last_tick + std::chrono::seconds(settings.interval))
    return;
  last_tick = now;
  have_tick = true;

  if (IsBusy())
    return;

  BrokenDateTime dt = basic.date_time_utc;
  const BrokenDate &date = dt;
  if (date.year < 1800 || date.year > 2500 || date.month < 1 ||
      date.month > 12 || date.day < 1 || date.day > 31) {
    const BrokenDateTime today = BrokenDateTime::NowUTC();
    dt = BrokenDateTime(static_cast<const BrokenDate &>(today),
                        BrokenTime::FromSecondOfDay(unsigned(basic.time) % 86400));
  }

  snapshot.date_time = dt;
  snapshot.location = basic.location;
  snapshot.altitude = (basic.pressure_altitude_available || basic.gps_altitude_available) &&
    basic.nav_altitude > 0
    ? int(basic.nav_altitude) : 0;
  snapshot.ground_speed = basic.ground_speed_available
    ? int(basic.ground_speed * 3.6) : 0;
  snapshot.track = basic.track_available ? basic.track.Radians() : 0;
  snapshot.was_flying = snapshot.flying;
  snapshot.flying = calculated.flight.flying;

  task->Start(Tick(settings), [](std::exception_ptr error) {
    if (error)
      LogErrorWithMessage(error, "LiveTrack24 error");
  });
}

Co::Task<void>
Client::Tick(TrackingSettings::LiveTrack24 s)
{
  CurlGlobal &c = *curl;

  if (!snapshot.flying) {
    if (snapshot.was_flying && session_id != 0) {
      co_await CoEndTracking(c, host, session_id, packet_id);
      session_id = 0;
      last_position = {};
    }
    co_return;
  }

  const auto t = snapshot.date_time.ToUnixTime();

  if (session_id != 0 && t + 60s < last_position) {
    const std::uint32_t old_session = std::exchange(session_id, 0);
    co_await CoEndTracking(c, host, old_session, packet_id);
  }

  last_position = t;

  if (session_id == 0) {
    std::string username{s.username.c_str()}, password{s.password.c_str()};
    std::uint32_t user_id = 0;
    if (!username.empty() && !password.empty())
      user_id = co_await CoLogin(c, host, username, password);
    else
      username.clear(), password.clear();

    session_id = user_id != 0 ? MakeSessionId(user_id) : GenerateSessionId();
    try {
      co_await CoStartTracking(c, host, session_id, username, password,
                               s.vehicle_type, s.vehicle_name.c_str());
    } catch (...) {
      session_id = 0;
      throw;
    }
    packet_id = 2;
  }

  const std::uint32_t pid = packet_id++;
  co_await CoSendPosition(c, host, session_id, pid, snapshot.location,
                          snapshot.altitude, snapshot.ground_speed,
                          snapshot.track, t);
}

} // namespace LiveTrack24
