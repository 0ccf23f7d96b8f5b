#pragma once

#include <functional>
#include <string_view>

class Logger;
class NMEALogger;
class ProtectedTaskManager;
struct NMEAInfo;
struct ComputerSettings;
struct Declaration;

/**
 * What the "Logger", "AutoLogger" and "PilotEvent" input events act on.
 * The input events fill it on the UI thread and show an exception in a
 * message box titled "Logger Error".
 */
struct LoggerEventContext {
  Logger &logger;
  NMEALogger &nmea_logger;
  const NMEAInfo &basic;
  const ComputerSettings &settings;
  /** null: no declaration */
  const ProtectedTaskManager *task_manager;
  /** the program runs as simulator */
  bool simulator_mode;
  /** a short status message; empty: none shown */
  std::function<void(const char *text)> show_status;
};

/** Crew and glider from the settings, the points of the ordered task. */
Declaration
MakeLoggerDeclaration(const ComputerSettings &settings,
                      const ProtectedTaskManager *task_manager);

/**
 * The "Logger" input event: "start", "start ask", "stop", "stop ask",
 * "toggle", "toggle ask", "nmea", "show" and "note<text>".
 */
void
LoggerInputEvent(LoggerEventContext &context, std::string_view misc);

/**
 * The "AutoLogger" input event: nothing in simulator mode or with the
 * setting "Off"; "Start only" passes on only "start".
 */
void
AutoLoggerInputEvent(LoggerEventContext &context, std::string_view misc);

/** The recorder's part of the "PilotEvent" input event: an E record. */
void
PilotEventRecord(LoggerEventContext &context);
