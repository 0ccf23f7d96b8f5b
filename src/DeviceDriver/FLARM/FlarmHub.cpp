#include "FlarmHub.hpp"
#include "Device/Job/RecordedFlight.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/OS/Event/FineTimer.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"
#include "NetClient/Curl/CoRequest.hpp"
#include "NetClient/Curl/Easy.hpp"
#include "NetClient/Curl/Setup.hpp"

#include <boost/json.hpp>
#include <fmt/format.h>

#include <coroutine>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace json = boost::json;
using namespace std::chrono_literals;

namespace FlarmHub {

namespace {

/** Waits on the I/O loop; destroying it cancels the wait. */
class CoSleep {
  FineTimer timer;
  std::coroutine_handle<> continuation;
  bool done = false;

public:
  CoSleep(EventLoop &loop, Event::Duration d) noexcept
    :timer(loop, [this]{
      done = true;
      if (continuation)
        continuation.resume();
    }) {
    timer.Schedule(d);
  }

  bool await_ready() const noexcept {
    return done;
  }

  void await_suspend(std::coroutine_handle<> h) noexcept {
    continuation = h;
  }

  void await_resume() const noexcept {}
};

/** Runs a coroutine beside its owner, which destroys it (on the loop). */
class Background {
  Co::Task<void>::Handle handle;

public:
  explicit Background(Co::Task<void> task) noexcept
    :handle(task.Release()) {
    handle.resume();
  }

  ~Background() noexcept {
    handle.destroy();
  }

  Background(const Background &) = delete;
  Background &operator=(const Background &) = delete;
};

std::string
Url(std::string_view address, std::string_view path)
{
  return fmt::format("http://{}{}", address, path);
}

/** a request on a fresh connection that is not kept */
CurlEasyHandle
MakeRequest(const std::string &url)
{
  CurlEasyHandle easy{url.c_str()};
  /* the hub answers a flight request only once it has read the flight
     from the FLARM */
  ApplyDefaultCurlOptions(easy, Curl::RequestKind::RECORDER);
  easy.SetOption(CURLOPT_FRESH_CONNECT, 1L);
  easy.SetOption(CURLOPT_FORBID_REUSE, 1L);
  return easy;
}

/** @p n numbers separated by the characters of @p format */
bool
ScanNumbers(std::string_view s, const char *separators, unsigned *out,
            unsigned n) noexcept
{
  for (unsigned i = 0; i < n; ++i) {
    std::size_t digits = 0;
    std::uint64_t value = 0;
    while (digits < s.size() && s[digits] >= '0' && s[digits] <= '9') {
      value = value * 10 + unsigned(s[digits] - '0');
      if (value > 0xffffffffu)
        return false;
      ++digits;
    }
    if (digits == 0)
      return false;
    out[i] = unsigned(value);
    s.remove_prefix(digits);

    if (i + 1 < n) {
      if (s.empty() || s.front() != separators[i])
        return false;
      s.remove_prefix(1);
    }
  }
  return true;
}

bool
ParseFlight(const json::object &o, RecordedFlightInfo &flight) noexcept
{
  const auto *index = o.if_contains("index");
  const auto *timestamp = o.if_contains("timestamp");
  const auto *duration = o.if_contains("duration");
  if (index == nullptr || timestamp == nullptr || duration == nullptr ||
      !timestamp->is_string() || !duration->is_string())
    return false;

  std::int64_t i;
  if (index->is_int64())
    i = index->get_int64();
  else if (index->is_uint64() && index->get_uint64() <= 0x7fffffff)
    i = std::int64_t(index->get_uint64());
  else
    return false;
  if (i < 0 || i > 0x7fffffff)
    return false;

  unsigned t[6];
  if (!ScanNumbers(timestamp->get_string(), "--T::", t, 6) ||
      t[0] < 1800 || t[0] > 2500 || t[1] < 1 || t[1] > 12 ||
      t[2] < 1 || t[2] > 31 || t[3] > 23 || t[4] > 59 || t[5] > 59)
    return false;

  unsigned d[3];
  if (!ScanNumbers(duration->get_string(), "::", d, 3) ||
      d[0] > 999 || d[1] > 59 || d[2] > 59)
    return false;

  flight.date = BrokenDate{t[0], t[1], t[2]};
  flight.start_time = BrokenTime{t[3], t[4], t[5]};
  const unsigned end = (t[3] * 3600 + t[4] * 60 + t[5] +
                        d[0] * 3600 + d[1] * 60 + d[2]) % 86400;
  flight.end_time = BrokenTime::FromSecondOfDay(end);

  const std::int32_t i32 = std::int32_t(i);
  std::memcpy(flight.driver_data.data(), &i32, sizeof(i32));
  return true;
}

} // namespace

std::int32_t
GetFlightIndex(const RecordedFlightInfo &flight) noexcept
{
  std::int32_t i;
  std::memcpy(&i, flight.driver_data.data(), sizeof(i));
  return i;
}

void
ParseFlightList(std::string_view text, RecordedFlightList &list)
{
  boost::system::error_code ec;
  const json::value value = json::parse(text, ec);
  if (ec || !value.is_array())
    throw std::runtime_error("Malformed FLARM Hub flight list");

  for (const auto &element : value.get_array()) {
    if (list.full())
      break;
    if (!element.is_object())
      continue;

    RecordedFlightInfo flight;
    if (ParseFlight(element.get_object(), flight))
      *list.Append() = flight;
  }
}

Co::Task<void>
PollProgress(CurlGlobal &curl, std::string address, ProgressListener &progress)
{
  const std::string url = Url(address, "/api/transfer/progress");

  while (true) {
    try {
      CurlEasyHandle easy = MakeRequest(url);
      easy.SetFailOnError();
      easy.SetTimeout(5);
      const auto response = co_await Curl::CoRequest(curl, std::move(easy));

      boost::system::error_code ec;
      const auto value = json::parse(response.body, ec);
      if (!ec && value.is_object()) {
        const auto &o = value.get_object();
        const auto *total = o.if_contains("total");
        const auto *loaded = o.if_contains("loaded");
        if (total != nullptr && loaded != nullptr &&
            total->is_number() && loaded->is_number()) {
          const double t = total->to_number<double>();
          const double l = loaded->to_number<double>();
          if (t >= 1 && t <= 4294967295. && l >= 0 && l < t) {
            progress.SetProgressRange(unsigned(t));
            progress.SetProgressPosition(unsigned(l));
          }
        }
      }
    } catch (...) {
      /* the next round tries again */
    }

    co_await CoSleep(curl.GetEventLoop(), 250ms);
  }
}

Co::Task<bool>
ReadFlightList(CurlGlobal &curl, std::string address,
               RecordedFlightList &list, ProgressListener &progress)
{
  try {
    CurlEasyHandle easy = MakeRequest(Url(address, "/api/info"));
    easy.SetFailOnError();
    easy.SetOption(CURLOPT_CONNECTTIMEOUT, 3L);
    easy.SetTimeout(5);
    co_await Curl::CoRequest(curl, std::move(easy));
  } catch (...) {
    co_return false;
  }

  const Background poller{PollProgress(curl, address, progress)};

  const auto response =
    co_await Curl::CoRequest(curl, MakeRequest(Url(address, "/api/flarm/igc")));
  if (response.status != 200)
    throw std::runtime_error(fmt::format("Failed to read the FLARM flight list: HTTP status {}",
                                         response.status));

  ParseFlightList(response.body, list);
  co_return true;
}

Co::Task<void>
DownloadFlight(CurlGlobal &curl, std::string address, std::int32_t index,
               AllocatedPath path, ProgressListener &progress)
{
  /* not committed unless everything arrived: no partial file stays */
  FileOutputStream file{path};

  const Background poller{PollProgress(curl, address, progress)};

  const auto response =
    co_await Curl::CoStreamRequest(curl,
                                   MakeRequest(Url(address, fmt::format("/api/flarm/igc/{}", index))),
                                   file);
  if (response.status != 200)
    throw std::runtime_error(fmt::format("Failed to download the IGC file: HTTP status {}",
                                         response.status));

  file.Commit();
}

} // namespace FlarmHub
