#pragma once

// The public scorer igc-xc-score, an outside optimiser that the contest
// and log book benchmarks time beside their own figures.  scripts/bench
// installs it with npm under its build folder and puts it on the PATH;
// otherwise an npx installation is used.  Its "--help" exits 1, so it is
// found by scoring a file.

#include <cstdlib>
#include <optional>
#include <string>

/** The command that runs igc-xc-score on @p igc_file, or none. */
inline std::optional<std::string>
FindIgcXcScore(const std::string &igc_file)
{
  if (std::system("command -v node >/dev/null 2>&1") != 0)
    return std::nullopt;

  for (const char *command : {"igc-xc-score", "npx --no-install igc-xc-score"}) {
    const std::string probe = std::string(command) + " \"" + igc_file +
      "\" out=/dev/null scoring=XContest quiet=true maxtime=5 >/dev/null 2>&1";
    if (std::system(probe.c_str()) == 0)
      return std::string(command);
  }
  return std::nullopt;
}
