#pragma once

#include <string>

class AbstractAirspace;
struct AirspaceInterceptSolution;
struct AirspaceWarningConfig;

/** The two text lines of the warning pop-up. */
struct AirspaceWarningLines {
  /** "Inside: NAME" or "Near: NAME", at most 191 bytes */
  std::string first;

  /** distance or height difference and the time to it, at most 63
      bytes; empty inside */
  std::string second;

  bool operator==(const AirspaceWarningLines &) const noexcept = default;
};

/**
 * The lines for a warning of @p state (4 inside) with its intercept
 * @p solution, seen from an aircraft at @p altitude metres.
 */
AirspaceWarningLines
MakeAirspaceWarningLines(const AbstractAirspace &airspace, unsigned state,
                         const AirspaceInterceptSolution &solution,
                         double altitude);

/** The pop-up's text: the lines on two rows or joined by two blanks. */
std::string
MakeAirspaceWarningMessage(const AirspaceWarningLines &lines, bool two_line);

/** Does the pilot's setting allow a clearance for @p airspace (its type,
    or its class when it has none)? */
[[gnu::pure]] bool
IsAirspaceClearanceAllowed(const AbstractAirspace &airspace,
                           const AirspaceWarningConfig &config) noexcept;

/** @p text cut to at most @p max_bytes on a whole UTF-8 character. */
std::string
TruncateUtf8(std::string text, std::size_t max_bytes);
