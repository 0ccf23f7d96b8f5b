#pragma once

#include <cstddef>

class FlightStatistics;
class GlidePolar;
class CuSonde;
struct ContestStatistics;

/*
 * The info texts of the analysis pages.  Each formats into the caller's
 * buffer (nothing for a null buffer or size 0) and never ends in a cut
 * UTF-8 character; @p landscape picks the long form where one exists.
 * The statistics texts take the statistics lock themselves.
 */

void
FormatBarographText(char *buffer, std::size_t size,
                    const FlightStatistics &fs) noexcept;

void
FormatClimbText(char *buffer, std::size_t size,
                const FlightStatistics &fs) noexcept;

void
FormatTaskSpeedText(char *buffer, std::size_t size,
                    const FlightStatistics &fs,
                    const GlidePolar &polar) noexcept;

void
FormatPolarText(char *buffer, std::size_t size, const GlidePolar &polar,
                bool landscape) noexcept;

void
FormatMacCreadyText(char *buffer, std::size_t size,
                    const GlidePolar &polar) noexcept;

/** @p sonde is a copy taken under its lock. */
void
FormatTemperatureText(char *buffer, std::size_t size,
                      const CuSonde &sonde) noexcept;

/** What the task text shows, from the derived record's task figures. */
struct AnalysisTaskFigures {
  bool valid = false, aat = false;
  /** metres; negative: no task */
  double distance_remaining = -1;
  /** seconds */
  double time_remaining = 0, aat_time_remaining = 0;
  /** m/s */
  double aat_target_speed = 0;
};

void
FormatTaskText(char *buffer, std::size_t size, const AnalysisTaskFigures &task,
               bool landscape) noexcept;

void
FormatContestText(char *buffer, std::size_t size,
                  const ContestStatistics &contest, unsigned contest_kind,
                  bool landscape) noexcept;

/** "%5.0f unit" of a height above 0, else "---". */
void
FormatOptionalAltitude(char *buffer, std::size_t size, double height) noexcept;
