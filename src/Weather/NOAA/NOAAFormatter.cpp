#include "NOAAFormatter.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"
#include "Foundation/Util/TruncateString.hpp"

#include <cstdio>
#include <string_view>

namespace {

/** At most @p max bytes, cut at a whole character. */
std::string
Cut(std::string_view s, std::size_t max)
{
  char buffer[256];
  CopyTruncateString(buffer, std::min(max + 1, sizeof(buffer)), s);
  return buffer;
}

std::string
Translated(std::string_view s)
{
  const std::string key = Cut(s, 63);
  return Cut(TranslateText(key.c_str()), 63);
}

std::string
FormatTemperature(double kelvin)
{
  const Unit unit = Units::GetUserTemperatureUnit();
  char buffer[64];
  snprintf(buffer, sizeof(buffer), "%.0f %s",
           Units::ToUserUnit(kelvin, unit), Units::GetUnitName(unit));
  return buffer;
}

std::string
FormatLine(std::string_view line, const ParsedMETAR &parsed)
{
  const auto colon = line.find(':');
  if (colon == line.npos || colon == 0)
    return std::string(line);

  const std::string_view label = line.substr(0, colon);
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && value.front() == ' ')
    value.remove_prefix(1);

  char buffer[256];
  if (label == "Wind" && parsed.wind_available) {
    const Unit unit = Units::GetUserUnitByGroup(UnitGroup::WIND_SPEED);
    char speed[64];
    snprintf(speed, sizeof(speed), "%.0f %s",
             Units::ToUserUnit(parsed.wind.speed, unit),
             Units::GetUnitName(unit));
    snprintf(buffer, sizeof(buffer), "%s: %.0f° %s",
             TranslateText("Wind"), parsed.wind.bearing.Degrees(), speed);
  } else if (label == "Temperature" && parsed.temperatures_available) {
    snprintf(buffer, sizeof(buffer), "%s: %s", TranslateText("Temperature"),
             FormatTemperature(parsed.temperature).c_str());
  } else if (label == "Dew Point" && parsed.temperatures_available) {
    snprintf(buffer, sizeof(buffer), "%s: %s", TranslateText("Dew Point"),
             FormatTemperature(parsed.dew_point).c_str());
  } else if (label == "Pressure (altimeter)" && parsed.qnh_available) {
    const Unit unit = Units::GetUserPressureUnit();
    char qnh[64];
    snprintf(qnh, sizeof(qnh),
             unit == Unit::INCH_MERCURY ? "%.2f %s" : "%.f %s",
             Units::ToUserUnit(parsed.qnh, unit), Units::GetUnitName(unit));
    snprintf(buffer, sizeof(buffer), "%s: %s", TranslateText("Pressure"),
             qnh);
  } else if (label == "Visibility" && parsed.visibility_available) {
    char distance[64];
    if (parsed.visibility >= 9999) {
      char ten[32];
      FormatUserDistanceSmart(10000, ten);
      snprintf(distance, sizeof(distance), TranslateText("more than %s"),
               ten);
    } else
      FormatUserDistanceSmart(parsed.visibility, distance);
    snprintf(buffer, sizeof(buffer), "%s: %s", TranslateText("Visibility"),
             distance);
  } else if (label == "Sky conditions") {
    snprintf(buffer, sizeof(buffer), "%s: %s",
             TranslateText("Sky Conditions"), Translated(value).c_str());
  } else if (label == "Weather") {
    snprintf(buffer, sizeof(buffer), "%s: %s", TranslateText("Weather"),
             Translated(value).c_str());
  } else {
    snprintf(buffer, sizeof(buffer), "%s: %s", Translated(label).c_str(),
             std::string(value).c_str());
  }
  return Cut(buffer, 255);
}

} // namespace

std::string
FormatDecodedMETAR(const METAR &metar, const ParsedMETAR &parsed)
{
  std::string result;
  std::string_view text{metar.decoded};

  for (unsigned n = 1; !text.empty() || n == 1; ++n) {
    const auto lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    text = lf == text.npos ? std::string_view{} : text.substr(lf + 1);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);

    if (n == 1) {
      if (parsed.name_available) {
        char buffer[256];
        snprintf(buffer, sizeof(buffer), TranslateText("METAR for %s:"),
                 parsed.name);
        result += Cut(buffer, 255);
        result += "\n\n";
      } else {
        result += Cut(line, 255);
        result += '\n';
      }
      continue;
    }

    /* the date line */
    if (n == 2)
      continue;

    result += FormatLine(line, parsed);
    result += '\n';
  }
  return result;
}

std::string
FormatNOAADetails(const NOAAStore::Item &station)
{
  std::string text;
  text.reserve(2048);

  if (station.metar_available) {
    if (station.parsed_metar_available)
      text += FormatDecodedMETAR(station.metar, station.parsed_metar);
    else
      text += station.metar.decoded;
    text += "\n\n";
    text += station.metar.content;
  } else
    text += TranslateText("No METAR available");

  text += "\n\n";

  if (station.taf_available)
    text += station.taf.content;
  else
    text += TranslateText("No TAF available!");

  return text;
}
