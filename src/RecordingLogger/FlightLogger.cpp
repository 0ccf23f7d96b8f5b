#include "FlightLogger.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/OS/LogFile.hpp"

void
FlightLogger::Reset() noexcept
{
  last_time = -1;
  seen_on_ground = seen_flying = false;
  start_time = landing_time = BrokenDateTime{};
}

void
FlightLogger::LogEvent(const BrokenDateTime &dt, std::string_view type) noexcept
try {
  FileOutputStream file(path, FileOutputStream::Mode::AppendOrCreate);
  BufferedOutputStream os(file);
  os.Format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02} {}\n",
            dt.year, dt.month, dt.day, dt.hour, dt.minute, dt.second, type);
  os.Flush();
  file.Commit();
} catch (...) {
  LogError(std::current_exception());
}

void
FlightLogger::TickInternal(const MoreData &basic,
                           const DerivedInfo &calculated) noexcept
{
  const auto &flight = calculated.flight;

  if (seen_on_ground && flight.flying) {
    start_time = basic.date_time_utc;
    if (!flight.on_ground) {
      seen_on_ground = false;
      LogEvent(start_time, "start");
      start_time = BrokenDateTime{};
    }
  }

  if (seen_flying && flight.on_ground) {
    landing_time = basic.date_time_utc;
    if (!flight.flying) {
      seen_flying = false;
      LogEvent(landing_time, "landing");
      landing_time = BrokenDateTime{};
    }
  }

  if (flight.flying && !flight.on_ground)
    seen_flying = true;
  if (!flight.flying && flight.on_ground)
    seen_on_ground = true;
}

void
FlightLogger::Tick(const MoreData &basic, const DerivedInfo &calculated) noexcept
{
  if (basic.gps.replay || basic.gps.simulator || !basic.time_available ||
      !basic.date_time_utc.BrokenDate::IsPlausible())
    return;

  if (last_time >= 0) {
    const double dt = basic.time - last_time;
    if (dt < 0 || dt > 300) {
      Reset();
    } else if (dt < 0.5) {
      return;
    } else {
      TickInternal(basic, calculated);
    }
  }

  last_time = basic.time;
}

GlueFlightLogger::GlueFlightLogger(UIBlackboard &_blackboard, Path path)
  :FlightLogger(path), blackboard(_blackboard)
{
  blackboard.AddListener(*this);
}

GlueFlightLogger::~GlueFlightLogger() noexcept
{
  blackboard.RemoveListener(*this);
}

void
GlueFlightLogger::OnCalculatedUpdate(const MoreData &basic,
                                     const DerivedInfo &calculated)
{
  Tick(basic, calculated);
}
