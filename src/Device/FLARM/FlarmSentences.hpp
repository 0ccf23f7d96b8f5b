#pragma once

#include "FlarmMessagingDatabase.hpp"

#include <cstdint>
#include <optional>

class NmeaFieldReader;
struct FlarmError;
struct FlarmVersion;
struct FlarmState;
struct FlarmProgress;
struct FlarmStatus;
struct TrafficList;

/*
 * The FLARM sentences.  Each handler gets the field reader positioned
 * after the sentence type, the part of the record it fills and the
 * record's clock, with which it stamps.  A sentence that fails a check is
 * ignored without a report.
 */

/** Drops traffic farther away than these limits (metres, both set). */
struct FlarmTrafficFilter {
  double horizontal;
  double vertical;
};

/** PFLAU: status and the most threatening target. */
void
ParsePFLAU(NmeaFieldReader &line, FlarmStatus &status, double clock) noexcept;

/** PFLAA: one aircraft of the traffic list. */
void
ParsePFLAA(NmeaFieldReader &line, TrafficList &list, double clock,
           const FlarmTrafficFilter *filter = nullptr) noexcept;

/** PFLAE: an error report; posts a status message unless the severity
    is 0. */
void
ParsePFLAE(NmeaFieldReader &line, FlarmError &error, double clock) noexcept;

/** PFLAV: versions. */
void
ParsePFLAV(NmeaFieldReader &line, FlarmVersion &version, double clock) noexcept;

/** PFLAJ: flight recorder state. */
void
ParsePFLAJ(NmeaFieldReader &line, FlarmState &state, double clock) noexcept;

/** PFLAQ: progress of an operation. */
void
ParsePFLAQ(NmeaFieldReader &line, FlarmProgress &progress, double clock) noexcept;

/**
 * PFLAM: one field that another aircraft broadcast, as a messaging
 * message (texts decoded and cleaned: valid UTF-8 without control
 * bytes), or nothing when the sentence fails a check.
 */
std::optional<FlarmMessagingRecord>
ParsePFLAM(NmeaFieldReader &line);

/** The untranslated name of a FLARM error severity. */
[[gnu::const]] const char *
GetFlarmSeverityText(unsigned severity) noexcept;

/** The untranslated text of a FLARM error code, "Unknown" when none. */
[[gnu::const]] const char *
GetFlarmErrorText(unsigned code) noexcept;
