#pragma once

#include "FlightDataBlackboard/BlackboardListener.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"

#include <cstdint>
#include <string_view>

struct MoreData;
struct DerivedInfo;
class UIBlackboard;

/** Appends a line to "flights.log" at each take-off and landing. */
class FlightLogger {
  AllocatedPath path;

  double last_time = -1;
  bool seen_on_ground = false, seen_flying = false;
  BrokenDateTime start_time{}, landing_time{};

public:
  explicit FlightLogger(Path _path) noexcept :path(_path) {}

  void Reset() noexcept;

  void Tick(const MoreData &basic, const DerivedInfo &calculated) noexcept;

private:
  void TickInternal(const MoreData &basic, const DerivedInfo &calculated) noexcept;
  void LogEvent(const BrokenDateTime &date_time, std::string_view type) noexcept;
};

/**
 * Whether the last event of the flight log at @p path is a take-off
 * within a day before @p now (seconds since the epoch, UTC), by its own
 * stamp or by the time the file was written: the run that wrote it ended
 * in the air.  A missing or unreadable file says no.
 */
bool
FlightLogEndsInFlight(Path path, std::int64_t now) noexcept;

/**
 * Whether the newest of the IGC logger's own files in @p folder was cut
 * off while it recorded: it ends with a fix, not with its signature, and
 * was written to within the hour before @p now (seconds since the epoch).
 * The logger records from take-off to landing, so the run that wrote it
 * ended in the air.
 */
bool
RecordingEndsInFlight(Path folder, std::int64_t now) noexcept;

/**
 * Notes at the end of a run whether it ended in the air: the file at
 * @p path then holds the wall-clock time @p now (seconds since the
 * epoch); a run that ended on the ground removes it.  The fixes' own
 * dates play no part (a feed may replay another day).
 */
void
NoteRunEnd(Path path, bool flying, std::int64_t now) noexcept;

/** Whether NoteRunEnd() said, within a day before @p now, that the run
    ended in the air. */
bool
RunEndNoteSaysInFlight(Path path, std::int64_t now) noexcept;

/** The flight logger on the live blackboard's calculated updates. */
class GlueFlightLogger final : public NullBlackboardListener, public FlightLogger {
  UIBlackboard &blackboard;

public:
  GlueFlightLogger(UIBlackboard &_blackboard, Path path);
  ~GlueFlightLogger() noexcept;

  GlueFlightLogger(const GlueFlightLogger &) = delete;
  GlueFlightLogger &operator=(const GlueFlightLogger &) = delete;

  void OnCalculatedUpdate(const MoreData &basic,
                          const DerivedInfo &calculated) override;
};
