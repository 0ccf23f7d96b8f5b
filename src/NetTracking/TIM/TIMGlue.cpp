#include "TIMGlue.hpp"
#include "NetClient/ConnectionState.hpp"
#include "NetClient/Curl/Global.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Foundation/OS/Event/CoInjectTask.hpp"
#include "Foundation/OS/LogFile.hpp"

TIMGlue::TIMGlue(CurlGlobal &_curl, std::string _base_url)
  :curl(_curl), base_url(std::move(_base_url)),
   task(std::make_unique<Co::InjectTask>(_curl.GetEventLoop()))
{
}

TIMGlue::~TIMGlue() noexcept
{
  Stop();
}

void
TIMGlue::Stop() noexcept
{
  if (!stopped.exchange(true))
    task->Cancel();
}

bool
TIMGlue::IsBusy() const noexcept
{
  return task->IsPending();
}

void
TIMGlue::OnTimer(const NMEAInfo &basic)
{
  if (stopped || !basic.gps.real || !basic.location_available ||
      GetInternetConnectionState() != InternetConnectionState::CONNECTED ||
      IsBusy())
    return;

  const auto now = Now();
  if (last_request != std::chrono::steady_clock::time_point{} &&
      now < last_request + INTERVAL)
    return;
  last_request = now;

  task->Start(Update(basic.location), [](std::exception_ptr error) {
    if (error)
      LogErrorWithMessage(error, "ThermalInfoMap request failed");
  });
}

Co::Task<void>
TIMGlue::Update(GeoPoint location)
{
  auto result = co_await TIM::CoGetThermals(curl, base_url, 1, location, 20);

  const std::lock_guard lock{mutex};
  thermals = std::move(result);
}

std::vector<TIM::Thermal>
TIMGlue::GetThermals() const
{
  const std::lock_guard lock{mutex};
  return thermals;
}
