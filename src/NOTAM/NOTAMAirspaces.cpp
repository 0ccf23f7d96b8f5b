#include "NOTAMAirspaces.hpp"
#include "Geodata/Airspace/AirspaceCircle.hpp"
#include "Geodata/Airspace/AirspacePolygon.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/Util/Exception.hpp"

#include <cmath>
#include <exception>
#include <string>

unsigned
GetNOTAMFilterReasons(const NOTAM &notam, const NOTAMSettings &settings,
                      TimePoint now) noexcept
{
  unsigned reasons = 0;

  if (!settings.show_ifr && notam.traffic == "I")
    reasons |= NOTAMFilterReason::IFR_ONLY;

  if (settings.show_only_effective &&
      (now < notam.effective_start ||
       (!notam.is_permanent && now > notam.effective_end)))
    reasons |= NOTAMFilterReason::NOT_EFFECTIVE;

  if (settings.max_radius_m != 0 &&
      notam.geometry.radius_m > double(settings.max_radius_m))
    reasons |= NOTAMFilterReason::RADIUS;

  if (!notam.selection_code.empty() &&
      MatchesHiddenQCode(notam.selection_code, settings.hidden_qcodes.c_str()))
    reasons |= NOTAMFilterReason::HIDDEN_QCODE;

  return reasons;
}

static constexpr char
LowerByte(char c) noexcept
{
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

static constexpr bool
IsSeparator(char c) noexcept
{
  return c == ' ' || c == '\t' || c == ',';
}

bool
MatchesHiddenQCode(std::string_view qcode, std::string_view hidden) noexcept
{
  if (qcode.empty() || hidden.empty())
    return false;

  std::size_t i = 0;
  while (i < hidden.size()) {
    while (i < hidden.size() && IsSeparator(hidden[i]))
      ++i;
    const std::size_t start = i;
    while (i < hidden.size() && !IsSeparator(hidden[i]))
      ++i;

    const std::string_view token = hidden.substr(start, i - start);
    if (token.empty() || token.size() > qcode.size())
      continue;

    bool match = true;
    for (std::size_t j = 0; j < token.size(); ++j) {
      if (LowerByte(token[j]) != LowerByte(qcode[j])) {
        match = false;
        break;
      }
    }
    if (match)
      return true;
  }

  return false;
}

NOTAMFilterStats
CountNOTAMFilterStats(const std::vector<NOTAM> &notams,
                      const NOTAMSettings &settings, TimePoint now) noexcept
{
  NOTAMFilterStats stats;
  for (const auto &notam : notams) {
    ++stats.total;
    const unsigned reasons = GetNOTAMFilterReasons(notam, settings, now);
    if (reasons & NOTAMFilterReason::IFR_ONLY)
      ++stats.ifr_only;
    if (reasons & NOTAMFilterReason::NOT_EFFECTIVE)
      ++stats.not_effective;
    if (reasons & NOTAMFilterReason::HIDDEN_QCODE)
      ++stats.hidden_qcode;
    if (reasons & NOTAMFilterReason::RADIUS)
      ++stats.radius;
    if (reasons == 0)
      ++stats.shown;
  }
  return stats;
}

/** A limit that a NOTAM does not give: the surface or the top. */
static AirspaceAltitude
LimitOr(const AirspaceAltitude &limit, double unset_metres) noexcept
{
  if (limit.altitude == -1)
    return AirspaceAltitude::MSL(unset_metres);
  return limit;
}

static AirspacePtr
MakeShape(const NOTAM &notam, bool for_details)
{
  using Type = NOTAM::NOTAMGeometry::Type;
  const auto &geometry = notam.geometry;

  switch (geometry.type) {
  case Type::POINT:
    if (!geometry.center.IsValid()) {
      LogFormat("NOTAM: Invalid point coordinates for NOTAM {}/{}, skipping",
                notam.id, notam.number);
      return nullptr;
    }
    return std::make_shared<AirspaceCircle>(geometry.center, 500.);

  case Type::CIRCLE: {
    double radius = geometry.radius_m;
    if (!std::isfinite(radius) || radius <= 0) {
      LogFormat("NOTAM: Invalid circle radius {:.1f} for NOTAM {}/{}, skipping",
                radius, notam.id, notam.number);
      return nullptr;
    }

    if (radius > MAX_NOTAM_CIRCLE_RADIUS) {
      if (!for_details) {
        LogFormat("NOTAM: Circle radius {:.1f} exceeds max {:.0f} for NOTAM {}/{}, skipping",
                  radius, MAX_NOTAM_CIRCLE_RADIUS, notam.id, notam.number);
        return nullptr;
      }

      LogFormat("NOTAM: Circle radius {:.1f} exceeds max {:.0f} for NOTAM {}/{}, capping for details",
                radius, MAX_NOTAM_CIRCLE_RADIUS, notam.id, notam.number);
      radius = MAX_NOTAM_CIRCLE_RADIUS;
    }

    if (!geometry.center.IsValid()) {
      LogFormat("NOTAM: Invalid circle coordinates for NOTAM {}/{}, skipping",
                notam.id, notam.number);
      return nullptr;
    }

    return std::make_shared<AirspaceCircle>(geometry.center, radius);
  }

  case Type::POLYGON:
    if (geometry.points.size() < 3) {
      LogFormat("NOTAM: Invalid polygon with {} points for NOTAM {}/{}, skipping (minimum 3 required)",
                geometry.points.size(), notam.id, notam.number);
      return nullptr;
    }

    for (const auto &p : geometry.points) {
      if (!p.IsValid()) {
        LogFormat("NOTAM: Invalid polygon point coordinates for NOTAM {}/{}, skipping",
                  notam.id, notam.number);
        return nullptr;
      }
    }

    return std::make_shared<AirspacePolygon>(geometry.points);
  }

  LogFormat("NOTAM: Unknown geometry type {} for NOTAM {}/{}, skipping",
            unsigned(geometry.type), notam.id, notam.number);
  return nullptr;
}

AirspacePtr
ConvertNOTAMToAirspace(const NOTAM &notam, bool for_details) noexcept
try {
  auto airspace = MakeShape(notam, for_details);
  if (airspace == nullptr)
    return nullptr;

  std::string name = !notam.text.empty()
    ? notam.text
    : !notam.number.empty() ? notam.number : "NOTAM " + notam.id;
  std::string station = !notam.number.empty() ? notam.number : notam.id;

  airspace->SetProperties(std::move(name), std::move(station),
                          AirspaceClass::UNCLASSIFIED,
                          AbstractAirspace::NOTAM_TYPE,
                          LimitOr(notam.lower, 0),
                          LimitOr(notam.upper, 20000));
  return airspace;
} catch (...) {
  LogFormat("NOTAM: Failed to convert NOTAM {}/{}: {}", notam.id, notam.number,
            GetFullMessage(std::current_exception()));
  return nullptr;
}

NOTAMAirspaceUpdate
UpdateAirspaces(Airspaces &airspaces, const std::vector<NOTAM> &notams,
                const NOTAMSettings &settings, TimePoint now,
                const NOTAMAirspaceSet &previous)
{
  LogFormat("NOTAM: UpdateAirspaces - converting {} NOTAMs to airspaces",
            notams.size());

  std::vector<AirspacePtr> kept;
  for (const Airspace &value : airspaces.QueryAll())
    if (!previous.contains(value.GetAirspacePtr()))
      kept.push_back(value.GetMutablePtr());
  LogFormat("NOTAM: Saved {} non-injected airspaces", kept.size());

  Airspaces fresh;
  for (auto &airspace : kept)
    fresh.Add(std::move(airspace));
  LogFormat("NOTAM: Restored {} non-injected airspaces", kept.size());

  NOTAMAirspaceUpdate result;
  try {
    for (const auto &notam : notams) {
      if (!IsNOTAMDisplayed(notam, settings, now)) {
        ++result.filtered;
        continue;
      }

      auto airspace = ConvertNOTAMToAirspace(notam, false);
      if (airspace == nullptr)
        continue;

      try {
        result.airspaces.insert(airspace);
        fresh.Add(std::move(airspace));
      } catch (...) {
        LogFormat("NOTAM: Error creating airspace for NOTAM '{}': {}",
                  notam.number, GetFullMessage(std::current_exception()));
        throw;
      }
      ++result.added;
    }

    fresh.Optimise();
  } catch (const std::exception &e) {
    LogFormat("NOTAM: Failed to rebuild airspaces: {}", e.what());
    throw;
  } catch (...) {
    LogString("NOTAM: Failed to rebuild airspaces");
    throw;
  }

  airspaces.Swap(fresh);

  LogFormat("NOTAM: UpdateAirspaces completed - added {} NOTAMs, filtered {} NOTAMs",
            result.added, result.filtered);
  return result;
}
