#include "AirspaceWarningTexts.hpp"
#include "Geodata/Airspace/AbstractAirspace.hpp"
#include "Geodata/Airspace/AirspaceInterceptSolution.hpp"
#include "FlightData/Settings/AirspaceWarningConfig.hpp"
#include "Foundation/Formatter/TimeFormatter.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/OS/Translation.hpp"

#include <chrono>

std::string
TruncateUtf8(std::string text, std::size_t max_bytes)
{
  if (text.size() <= max_bytes)
    return text;
  std::size_t n = max_bytes;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xc0) == 0x80)
    --n;
  text.resize(n);
  return text;
}

AirspaceWarningLines
MakeAirspaceWarningLines(const AbstractAirspace &airspace, unsigned state,
                         const AirspaceInterceptSolution &solution,
                         double altitude)
{
  AirspaceWarningLines lines;
  const bool inside = state == 4;
  lines.first = inside ? TranslateTextInContext("Status", "Inside")
    : TranslateText("Near");
  lines.first += ": ";
  lines.first += airspace.GetName();
  lines.first = TruncateUtf8(std::move(lines.first), 191);

  if (inside)
    return lines;

  char buffer[64];
  if (solution.distance > 0) {
    FormatUserDistanceSmart(solution.distance, buffer, true, 0, 100);
    lines.second = buffer;
    lines.second += "  ";
  } else if (solution.elapsed_time >= 0) {
    FormatRelativeUserAltitude(solution.altitude - altitude, buffer, true);
    lines.second = buffer;
    lines.second += "  ";
  }

  if (solution.elapsed_time >= 0) {
    FormatTimeSpan(buffer,
                   std::chrono::seconds(unsigned(solution.elapsed_time)), 2);
    lines.second += buffer;
  }

  lines.second = TruncateUtf8(std::move(lines.second), 63);
  return lines;
}

std::string
MakeAirspaceWarningMessage(const AirspaceWarningLines &lines, bool two_line)
{
  std::string message;
  if (lines.second.empty())
    message = lines.first;
  else
    message = lines.first + (two_line ? "\n" : "  ") + lines.second;
  return TruncateUtf8(std::move(message), 255);
}

bool
IsAirspaceClearanceAllowed(const AbstractAirspace &airspace,
                           const AirspaceWarningConfig &config) noexcept
{
  const unsigned type = unsigned(airspace.GetType());
  const unsigned index = type != 0 ? type : unsigned(airspace.GetClass());
  return index < config.class_clearances.size() &&
    config.class_clearances[index];
}
