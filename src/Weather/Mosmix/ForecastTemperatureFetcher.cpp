#include "ForecastTemperatureFetcher.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "NetClient/Curl/Global.hpp"
#include "Foundation/OS/LogFile.hpp"

ForecastTemperatureFetcher::ForecastTemperatureFetcher(CurlGlobal &_curl,
                                                       MosmixServers _servers) noexcept
  :curl(_curl), servers(std::move(_servers)), task(_curl.GetEventLoop())
{
}

ForecastTemperatureFetcher::~ForecastTemperatureFetcher() noexcept
{
  task.Cancel();
  complete_notify.ClearNotification();
}

void
ForecastTemperatureFetcher::Start(const BrokenDate &_date,
                                  const GeoPoint &_location,
                                  Callback _callback) noexcept
{
  if (task.IsPending())
    return;

  date = _date;
  location = _location;
  callback = std::move(_callback);
  result.reset();
  error = nullptr;

  task.Start(Run(), [this](std::exception_ptr e) {
    error = std::move(e);
    complete_notify.SendNotification();
  });
}

Co::Task<void>
ForecastTemperatureFetcher::Run()
{
  result = co_await MosmixFetchForecastTemperature(curl, servers, location,
                                                   date);
}

void
ForecastTemperatureFetcher::OnComplete() noexcept
{
  if (error) {
    LogErrorWithMessage(error, "MOSMIX forecast temperature");
    return;
  }

  try {
    StoreMosmixForecast(Profile::GetMap(), date, result);
    Profile::Save();
  } catch (...) {
    LogError(std::current_exception());
  }

  if (result && callback)
    callback(*result);
}
