#include "LoggerEvents.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Logger.hpp"
#include "NMEALogger.hpp"
#include "Device/Job/Declaration.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/OrderedTaskPoint.hpp"

Declaration
MakeLoggerDeclaration(const ComputerSettings &settings,
                      const ProtectedTaskManager *task_manager)
{
  Declaration declaration(settings.logger, settings.plane);
  if (task_manager == nullptr)
    return declaration;

  const auto task = task_manager->TaskClone();
  if (task == nullptr)
    return declaration;

  for (unsigned i = 0; i < task->TaskSize(); ++i)
    if (const OrderedTaskPoint *tp = task->GetPoint(i))
      declaration.turnpoints.emplace_back(tp->GetWaypoint(), DeclarationZone{},
                                          false);
  return declaration;
}

void
LoggerInputEvent(LoggerEventContext &c, std::string_view misc)
{
  const bool ask = misc.ends_with(" ask");
  const std::string_view word = misc.substr(0, misc.find(' '));
  const char *id = c.settings.logger.logger_id.c_str();

  if (misc.starts_with("note")) {
    c.logger.LoggerNote(misc.substr(4));
  } else if (word == "start") {
    c.logger.GUIStartLogger(c.basic, MakeLoggerDeclaration(c.settings, c.task_manager),
                            id, !ask);
  } else if (word == "stop") {
    c.logger.GUIStopLogger(c.basic, !ask);
  } else if (word == "toggle") {
    c.logger.GUIToggleLogger(c.basic, MakeLoggerDeclaration(c.settings, c.task_manager),
                             id, !ask);
  } else if (word == "nmea") {
    const bool on = c.nmea_logger.Toggle();
    if (c.show_status)
      c.show_status(on ? N_("NMEA log on") : N_("NMEA log off"));
  } else if (word == "show") {
    if (c.show_status)
      c.show_status(c.logger.IsLoggerActive() ? N_("Logger on") : N_("Logger off"));
  }
}

void
AutoLoggerInputEvent(LoggerEventContext &c, std::string_view misc)
{
  if (c.simulator_mode)
    return;

  switch (c.settings.logger.auto_logger) {
  case AutoLogger::OFF:
    return;
  case AutoLogger::START_ONLY:
    if (!misc.starts_with("start"))
      return;
    break;
  case AutoLogger::ON:
    break;
  }

  LoggerInputEvent(c, misc);
}

void
PilotEventRecord(LoggerEventContext &c)
{
  c.logger.LogPilotEvent(c.basic);
}
