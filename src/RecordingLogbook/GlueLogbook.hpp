#pragma once

#include "LogbookRecorder.hpp"
#include "FlightDataBlackboard/BlackboardListener.hpp"
#include "Foundation/OS/Path.hpp"

class UIBlackboard;
class Waypoints;
class Logger;

/**
 * The live log book: records the flight of the running program from the
 * UI blackboard and merges each finished flight into "logbook.csv".
 * Replayed and simulated fixes are ignored.  UI thread.
 */
class GlueLogbook final : public NullBlackboardListener,
                          LogbookRecorder::Handler {
  UIBlackboard &blackboard;
  const Waypoints *waypoints;
  Logger *igc_logger;
  AllocatedPath path;

  LogbookRecorder recorder{*this};

public:
  /**
   * @param waypoints may be null
   * @param igc_logger may be null
   */
  GlueLogbook(UIBlackboard &blackboard, const Waypoints *waypoints,
              Logger *igc_logger, Path path);

  /** A flight still open is not written. */
  ~GlueLogbook() noexcept;

  GlueLogbook(const GlueLogbook &) = delete;
  GlueLogbook &operator=(const GlueLogbook &) = delete;

  void OnCalculatedUpdate(const MoreData &basic,
                          const DerivedInfo &calculated) override;

private:
  /* LogbookRecorder::Handler */
  void FillCrew(LogbookEntry &entry) override;
  std::string GetPlaceName(const GeoPoint &location) override;
  std::optional<double> GetFieldElevation(const GeoPoint &location) override;
  std::string GetLogFile() override;
  void FillRecorder(LogbookEntry &entry) override;
  void OnFlight(const LogbookEntry &entry) override;
};
