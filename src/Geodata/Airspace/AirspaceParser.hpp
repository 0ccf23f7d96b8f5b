#pragma once

#include "AirspaceAltitude.hpp"

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string_view>

class Airspaces;
class BufferedReader;

/**
 * Reads the airspace text formats OpenAir and TNP (told apart by the
 * first line that either of them knows).
 */
namespace AirspaceParser {

/**
 * Receives the error of one airspace record that was skipped: a runtime
 * error "Error in airspace at line {}: {}" or "Error in line {} ('{}')"
 * around the value error.
 */
using ErrorHandler = std::function<void(std::exception_ptr error)>;

/**
 * Reads the file to its end and adds every airspace it describes (not
 * optimised yet).  A record with an error is skipped up to the next
 * record start (OpenAir "AC", TNP "TITLE=" or "TYPE="), reported to
 * @p on_error (when empty: logged), and reading goes on.
 *
 * @return the number of records skipped
 * @throws std::runtime_error "Unknown airspace filetype" when no line of
 * either format was found; the reader's errors
 */
unsigned
Parse(Airspaces &airspaces, BufferedReader &reader,
      const ErrorHandler &on_error = {});

/**
 * How Parse() shares the work of an OpenAir file between threads: it
 * reads the whole file, cuts it before "AC" lines and reads the pieces in
 * parallel; the results (airspaces, errors, line numbers) are those of
 * reading it line by line.
 */
struct ParseOptions {
  /** at most this many threads; 0: one a core, at most 8; 1: no others */
  unsigned threads = 0;

  /** the least size of a piece in bytes */
  std::size_t min_piece = 32768;
};

unsigned
Parse(Airspaces &airspaces, BufferedReader &reader,
      const ErrorHandler &on_error, const ParseOptions &options);

} // namespace AirspaceParser

/** How ParseAirspaceAltitude() reads a text. */
struct AirspaceAltitudeOptions {
  /** fail at a character that is no number and no known word (else it
      is skipped) */
  bool strict = false;

  /** take "AMSL" for "MSL" */
  bool accept_amsl = false;

  /** the altitude of "UNL", metres above mean sea level */
  double unlimited_altitude = 50000;
};

/**
 * Reads a vertical limit: decimal numbers and the words GND, AGL, SFC,
 * FL, FT, M, MSL, STD, UNL (and AMSL when accepted) in any case and
 * order; the last number and the last reference word count.  A number
 * without a word is feet above mean sea level.
 *
 * @param text advanced to where reading stopped: the end on success, the
 * offending character when a strict read fails
 * @return nothing when a strict read meets a character it does not know
 */
std::optional<AirspaceAltitude>
ParseAirspaceAltitude(std::string_view &text,
                      const AirspaceAltitudeOptions &options = {}) noexcept;
