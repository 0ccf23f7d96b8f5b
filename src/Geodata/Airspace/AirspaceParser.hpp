#pragma once

#include <exception>
#include <functional>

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

} // namespace AirspaceParser
