#include "LogbookGlue.hpp"
#include "Components.hpp"
#include "MainWindow.hpp"
#include "RecordingLogbook/LogbookFile.hpp"
#include "RecordingLogbook/LogbookUpdate.hpp"
#include "RecordingLogger/Logger.hpp"
#include "RecordingLogger/NMEALogger.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"

void
UpdateLogbookFromFiles()
{
  const ComputerSettings &settings = GetComputerSettings();

  LogbookUpdateContext context;
  if (data_components != nullptr)
    context.settings.waypoints = data_components->waypoints.get();
  context.settings.handicap = settings.contest.handicap;
  /* the flying state of a paraglider's file needs the paraglider's
     speeds, as in the glide computer */
  if (settings.polar.glide_polar_task.IsValid())
    context.settings.polar = settings.polar.glide_polar_task;
  context.settings.coordinate_format =
    CoordinateFormat(GetUISettings().coordinate_format);
  context.settings.recorder_ids = GetRecorderIds(settings.logger);

  /* the files being written now are left for later */
  if (backend_components != nullptr) {
    if (auto &logger = backend_components->igc_logger;
        logger && logger->IsLoggerActive())
      context.recording_now.push_back(logger->GetFilename());
    if (auto &logger = backend_components->nmea_logger)
      context.recording_now.push_back(logger->GetPath());
  }

  UpdateLogbook(context);
}
