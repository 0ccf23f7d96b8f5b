#include "GlueLogbook.hpp"
#include "LogbookFile.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "RecordingLogger/IGCWriter.hpp"
#include "RecordingLogger/Logger.hpp"
#include "Foundation/OS/LogFile.hpp"

GlueLogbook::GlueLogbook(UIBlackboard &_blackboard, const Waypoints *_waypoints,
                         Logger *_igc_logger, Path _path)
  :blackboard(_blackboard), waypoints(_waypoints), igc_logger(_igc_logger),
   path(_path)
{
  blackboard.AddListener(*this);
}

GlueLogbook::~GlueLogbook() noexcept
{
  blackboard.RemoveListener(*this);
}

void
GlueLogbook::OnCalculatedUpdate(const MoreData &basic,
                                const DerivedInfo &calculated)
{
  if (basic.gps.replay || basic.gps.simulator)
    return;

  recorder.OnFix(basic, calculated);
}

void
GlueLogbook::FillCrew(LogbookEntry &entry)
{
  const ComputerSettings &settings = blackboard.GetComputerSettings();
  entry.pilot = settings.logger.pilot_name.c_str();
  entry.copilot = settings.logger.copilot_name.c_str();
  entry.aircraft = settings.plane.type.c_str();
  entry.registration = settings.plane.registration.c_str();
  entry.competition_id = settings.plane.competition_id.c_str();
}

std::string
GlueLogbook::GetPlaceName(const GeoPoint &location)
{
  return ::GetPlaceName(waypoints, location,
                        CoordinateFormat(blackboard.GetUISettings().coordinate_format));
}

std::optional<double>
GlueLogbook::GetFieldElevation(const GeoPoint &location)
{
  return ::GetFieldElevation(waypoints, location);
}

std::string
GlueLogbook::GetLogFile()
{
  if (igc_logger == nullptr || !igc_logger->IsLoggerActive())
    return {};

  const AllocatedPath file = igc_logger->GetFilename();
  if (file.IsNull())
    return {};
  return std::string{file.GetBase().c_str()};
}

void
GlueLogbook::FillRecorder(LogbookEntry &entry)
{
  entry.recorder_code = "ZPL";
  entry.recorder_type = std::string{"ZEPLOR,ZEPLOR "} + std::string{IGC_VERSION_TEXT};

  if (igc_logger != nullptr) {
    const AllocatedPath file = igc_logger->GetFilename();
    if (!file.IsNull())
      entry.recorder_serial = ReadIgcHeader(file).serial;
  }
}

void
GlueLogbook::OnFlight(const LogbookEntry &entry)
{
  try {
    MergeIntoLogbook(path, {entry},
                     GetRecorderIds(blackboard.GetComputerSettings().logger));
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "Failed to write the log book");
  }
}
