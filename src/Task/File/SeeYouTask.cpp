#include "SeeYouTask.hpp"

#include "Foundation/Geo/Angle.hpp"
#include "Foundation/IO/BufferedReader.hpp"
#include "Foundation/IO/Latin1Decoder.hpp"
#include "Foundation/IO/MemoryReader.hpp"
#include "Foundation/Util/CSV.hpp"
#include "Foundation/Util/NumberParser.hpp"
#include "Foundation/Util/StringCompare.hpp"
#include "Foundation/Util/StringStrip.hpp"
#include "Foundation/Util/UTF8.hpp"
#include "Geodata/Waypoint/CupReader.hpp"
#include "Geodata/Waypoint/Factory.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Task/Factory/AbstractTaskFactory.hpp"
#include "Task/ObservationZones/AnnularSectorZone.hpp"
#include "Task/ObservationZones/CylinderZone.hpp"
#include "Task/ObservationZones/KeyholeZone.hpp"
#include "Task/ObservationZones/LineSectorZone.hpp"
#include "Task/ObservationZones/SectorZone.hpp"
#include "Task/ObservationZones/SymmetricSectorZone.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/AATPoint.hpp"
#include "Task/Points/ASTPoint.hpp"
#include "Task/Points/FinishPoint.hpp"
#include "Task/Points/StartPoint.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>

namespace {

using Shape = ObservationZone::Shape;

constexpr std::string_view kTaskMarker = "-----Related Tasks-----";
constexpr unsigned kMaxFields = 30;
constexpr unsigned kMaxZones = 30;
constexpr double kWaypointMatchRange = 10;
constexpr double kFeet = 0.3048;
constexpr double kOneDegree = 0.01745329251993791;
/** a radius this close to the FAI-style default is the default */
constexpr double kFaiRadiusTolerance = 0.5;

struct ZoneRecord {
  bool given = false;
  int style = 1;
  double r1 = 500;
  bool r1_given = false;
  Angle a1 = Angle::Zero();
  bool a1_given = false;
  double r2 = 200;
  Angle a2 = Angle::Zero();
  Angle a12 = Angle::Zero();
  double max_alt = 0;
  bool line = false;
};

bool
IsTaskLine(std::string_view line) noexcept
{
  return !line.empty() && (line.front() == '"' || line.front() == ',');
}

bool
IsMarker(std::string_view line) noexcept
{
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
    line.remove_suffix(1);
  return StringIsEqualIgnoreCase(line, kTaskMarker);
}

/** A field as UTF-8: kept when valid, else taken as Latin-1. */
std::string
DecodeField(std::string_view field)
{
  std::string text;
  if (ValidateUTF8View(field)) {
    text = field;
  } else {
    std::string buffer(field.size() * 2 + 1, '\0');
    text = Latin1ToUTF8(field, {buffer.data(), buffer.size()});
  }

  /* a quote inside a quoted field is written doubled */
  for (std::size_t pos = 0; (pos = text.find("\"\"", pos)) != text.npos; ++pos)
    text.erase(pos, 1);
  return text;
}

Angle
ParseDegrees(std::string_view text) noexcept
{
  const auto value = ParseDouble(text);
  return Angle::Degrees(value ? *value : 0.);
}

double
ParseAltitude(std::string_view text) noexcept
{
  double factor = 1;
  if (RemoveSuffix(text, "ft"))
    factor = kFeet;
  else
    RemoveSuffix(text, "m");
  const auto value = ParseDouble(text);
  return value ? *value * factor : 0.;
}

/** Splits @p rest at commas and passes each token. */
template<typename F>
void
ForEachToken(std::string_view rest, F &&f)
{
  while (true) {
    const auto comma = rest.find(',');
    f(rest.substr(0, comma));
    if (comma == rest.npos)
      break;
    rest.remove_prefix(comma + 1);
  }
}

bool
TakeValue(std::string_view token, std::string_view key, std::string_view &value) noexcept
{
  if (!token.starts_with(key))
    return false;
  value = token.substr(key.size());
  return true;
}

/** "HH", "HH:MM" or "HH:MM:SS"; 0 for anything else. */
unsigned
ParseTaskTime(std::string_view value) noexcept
{
  if (value.size() != 2 && value.size() != 5 && value.size() != 8)
    return 0;
  if ((value.size() >= 5 && value[2] != ':') || (value.size() == 8 && value[5] != ':'))
    return 0;

  unsigned total = 0;
  static constexpr unsigned kFactors[] = {3600, 60, 1};
  for (std::size_t i = 0, part = 0; i < value.size(); i += 3, ++part) {
    const auto n = ParseUnsigned(value.substr(i, 2));
    if (!n)
      return 0;
    total += *n * kFactors[part];
  }
  return total;
}

void
ParseZoneToken(std::string_view token, ZoneRecord &r) noexcept
{
  std::string_view v;
  if (TakeValue(token, "Style=", v)) {
    const auto style = ParseUnsigned(v);
    r.style = style && *style <= 1000 ? int(*style) : 1;
  } else if (TakeValue(token, "R1=", v)) {
    if (const double d = ParseCupTaskDistance(v); d > 0) {
      r.r1 = d;
      r.r1_given = true;
    }
  } else if (TakeValue(token, "A1=", v)) {
    r.a1 = ParseDegrees(v);
    r.a1_given = true;
  } else if (TakeValue(token, "R2=", v)) {
    if (const double d = ParseCupTaskDistance(v); d > 0)
      r.r2 = d;
  } else if (TakeValue(token, "A2=", v)) {
    r.a2 = ParseDegrees(v);
  } else if (TakeValue(token, "A12=", v)) {
    r.a12 = ParseDegrees(v);
  } else if (TakeValue(token, "MaxAlt=", v)) {
    r.max_alt = ParseAltitude(v);
  } else if (TakeValue(token, "Line=", v)) {
    r.line = v.starts_with('1');
  }
}

void
ParseObsZoneLine(std::string_view rest, std::array<ZoneRecord, kMaxZones> &zones) noexcept
{
  const auto comma = rest.find(',');
  const std::string_view index_text = rest.substr(0, comma);
  if (index_text.empty())
    return;
  for (const char ch : index_text)
    if (ch < '0' || ch > '9')
      return;
  const auto index = ParseUnsigned(index_text);
  if (!index || *index >= kMaxZones)
    return;

  ZoneRecord &r = zones[*index];
  r.given = true;
  if (comma != rest.npos)
    ForEachToken(rest.substr(comma + 1), [&r](std::string_view token) {
      ParseZoneToken(token, r);
    });
}

constexpr bool
Near(double value, double reference, double tolerance = 2) noexcept
{
  return std::fabs(value - reference) <= tolerance;
}

bool
NearDegrees(Angle value, double degrees, double tolerance = 2) noexcept
{
  return Near(value.Degrees(), degrees, tolerance);
}

std::unique_ptr<ObservationZonePoint>
MakeZone(const ZoneRecord &r, bool aat, unsigned i, unsigned last,
         const std::vector<WaypointPtr> &waypoints)
{
  const GeoPoint &location = waypoints[i]->location;
  const bool intermediate = i > 0 && i < last;

  if (!r.given)
    return SymmetricSectorZone::CreateFaiSector(location, intermediate);

  if (!aat && intermediate && NearDegrees(r.a2, 180) && Near(r.r2, 500)) {
    if (NearDegrees(r.a1, 45) && Near(r.r1, 10000)) {
      auto zone = std::make_unique<KeyholeZone>(location, r.r1, r.a1 * 2);
      zone->SetInnerRadius(r.r2);
      return zone;
    }
    if (NearDegrees(r.a1, 45) && Near(r.r1, 20000))
      return KeyholeZone::CreateBgaFixedCourse(location);
    if (NearDegrees(r.a1, 90) && Near(r.r1, 10000))
      return KeyholeZone::CreateBgaEnhancedOption(location);
  }

  if (!intermediate && r.line)
    return std::make_unique<LineSectorZone>(location, 2 * r.r1);

  if (NearDegrees(r.a1, 180, 1))
    return std::make_unique<CylinderZone>(location, r.r1);

  if (!aat) {
    if (r.style == 0)
      return std::make_unique<CylinderZone>(location, r.r1);
    if (r.style == 1) {
      const double radius = r.r1_given ? r.r1 : 3000.;
      const Angle angle = r.a1_given ? r.a1 * 2 : Angle::QuarterCircle();
      if (radius >= 3000 && NearDegrees(angle, 90, 1)) {
        /* a radius of its own stays (20 km turn points are common) */
        auto zone = SymmetricSectorZone::CreateFaiSector(location, intermediate);
        if (r.r1_given && !Near(r.r1, zone->GetRadius(), kFaiRadiusTolerance))
          zone->SetRadius(r.r1);
        return zone;
      }
      return std::make_unique<SymmetricSectorZone>(location, radius, angle);
    }
    return SymmetricSectorZone::CreateFaiSector(location, intermediate);
  }

  if (!intermediate)
    return std::make_unique<CylinderZone>(location, r.r1);

  const GeoPoint &start = waypoints[0]->location;
  const GeoPoint &next = waypoints[i + 1]->location;
  const GeoPoint &previous = waypoints[i - 1]->location;

  Angle direction;
  switch (r.style) {
  case 0:
    direction = r.a12 + Angle::HalfCircle();
    break;
  case 2:
    direction = start.EllipsoidBearing(location);
    break;
  case 3:
    direction = next.EllipsoidBearing(location);
    break;
  case 4:
    direction = previous.EllipsoidBearing(location);
    break;
  default:
    direction = next.EllipsoidBearing(location)
      .HalfAngle(start.EllipsoidBearing(location)).Reciprocal();
    break;
  }

  const Angle start_radial = (direction - r.a1).AsBearing();
  const Angle end_radial = (direction + r.a1).AsBearing();
  if (r.r2 > 0 && r.a2.AsBearing().Radians() < kOneDegree)
    return std::make_unique<AnnularSectorZone>(location, r.r1, start_radial, end_radial, r.r2);
  return std::make_unique<SectorZone>(location, r.r1, start_radial, end_radial);
}

WaypointPtr
ResolveWaypoint(const WaypointPtr &file_wp, const Waypoints *database) noexcept
{
  if (database != nullptr) {
    if (WaypointPtr found = database->LookupName(file_wp->name);
        found != nullptr && found->location.Distance(file_wp->location) <= kWaypointMatchRange)
      return found;
    if (WaypointPtr found = database->GetNearest(file_wp->location, kWaypointMatchRange);
        found != nullptr && found->location.Distance(file_wp->location) <= kWaypointMatchRange)
      return found;
  }
  return file_wp;
}

std::unique_ptr<OrderedTask>
DoReadSeeYouTask(BufferedReader &reader, const TaskBehaviour &behaviour,
                 const Waypoints *database, unsigned index, std::string_view source_name)
{
  Waypoints file_waypoints;
  const WaypointFactory factory{Waypoint::Origin::None};
  if (!ParseSeeYouFile(factory, file_waypoints, reader, source_name))
    return nullptr;
  file_waypoints.Optimise();

  /* the task line with the index, and its option and zone lines */
  std::string task_line;
  std::vector<std::string> extra_lines;
  unsigned task_number = 0;
  bool found = false;
  while (const char *raw = reader.ReadLine()) {
    const std::string_view line{raw};
    if (IsTaskLine(line)) {
      if (found)
        break;
      if (task_number++ == index) {
        task_line = line;
        found = true;
      }
    } else if (found && (line.starts_with("Options,") || line.starts_with("ObsZone="))) {
      extra_lines.emplace_back(line);
    }
  }
  if (!found)
    return nullptr;

  /* a quoted empty field ("") is there (files write an unknown landing
     so); only unquoted empty fields at the end are padding */
  std::vector<std::string_view> fields;
  std::size_t n = 0;
  {
    std::string_view rest{task_line};
    while (rest.data() != nullptr && fields.size() < kMaxFields) {
      const bool quoted = StripLeftView(rest).starts_with('"');
      fields.push_back(NextCSVField(rest));
      if (quoted || !fields.back().empty())
        n = fields.size();
    }
  }
  if (n < 5)
    return nullptr;

  bool aat = false;
  unsigned task_time = 0;
  std::array<ZoneRecord, kMaxZones> zones{};
  for (const std::string &extra : extra_lines) {
    std::string_view line{extra};
    if (line.starts_with("Options,")) {
      ForEachToken(line.substr(8), [&](std::string_view token) {
        std::string_view v;
        if (TakeValue(token, "WpDis=", v)) {
          if (v == "False")
            aat = true;
        } else if (TakeValue(token, "TaskTime=", v)) {
          task_time = ParseTaskTime(v);
        }
      });
    } else {
      ParseObsZoneLine(line.substr(8), zones);
    }
  }

  auto task = std::make_unique<OrderedTask>(behaviour);
  task->SetFactory(aat ? TaskFactoryType::Aat : TaskFactoryType::Racing);

  OrderedTaskSettings settings = task->GetOrderedTaskSettings();
  if (aat)
    settings.aat_min_time = task_time;
  const double max_alt = zones[0].max_alt;
  settings.start_constraints.max_height =
    max_alt > 0 && max_alt < 1e9 ? unsigned(max_alt) : 0u;
  settings.start_constraints.max_height_ref = AltitudeReference::Msl;
  task->SetOrderedTaskSettings(settings);

  std::vector<WaypointPtr> waypoints;
  for (std::size_t f = 2; f + 2 <= n; ++f) {
    const std::string name = DecodeField(fields[f]);
    WaypointPtr file_wp = file_waypoints.LookupName(name);
    if (file_wp == nullptr)
      return nullptr;
    waypoints.push_back(ResolveWaypoint(file_wp, database));
  }

  AbstractTaskFactory &task_factory = task->GetFactory();
  const TaskBehaviour &task_behaviour = task->GetTaskBehaviour();
  const unsigned last = unsigned(waypoints.size()) - 1;
  for (unsigned i = 0; i <= last; ++i) {
    const ZoneRecord &r = i < kMaxZones ? zones[i] : ZoneRecord{};
    auto zone = MakeZone(r, aat, i, last, waypoints);

    std::unique_ptr<OrderedTaskPoint> point;
    if (i == 0)
      point = std::make_unique<StartPoint>(std::move(zone), waypoints[i], task_behaviour,
                                           task->GetOrderedTaskSettings());
    else if (i == last)
      point = std::make_unique<FinishPoint>(std::move(zone), waypoints[i], task_behaviour,
                                            task->GetOrderedTaskSettings());
    else if (aat)
      point = std::make_unique<AATPoint>(std::move(zone), waypoints[i], task_behaviour);
    else
      point = std::make_unique<ASTPoint>(std::move(zone), waypoints[i], task_behaviour);

    task_factory.Append(*point, false);
  }

  return task;
}

/* writing */

std::string
FormatMetres(double value)
{
  if (std::fabs(value - std::round(value)) <= 0.05)
    return fmt::format("{:.0f}m", value);
  return fmt::format("{:.1f}m", value);
}

std::string
FormatDegrees(Angle angle)
{
  const double value = angle.Degrees();
  if (std::fabs(value - std::round(value)) <= 0.05)
    return fmt::format("{:.0f}", value);
  return fmt::format("{:.2f}", value);
}

std::string
FormatCoordinate(Angle angle, bool longitude)
{
  const auto v = (long long)std::llround(std::fabs(angle.Radians()) * 3437746.770786);
  const long long degrees = v / 60000;
  const long long rest = v % 60000;
  const char hemisphere = longitude ? (angle.Radians() < 0 ? 'W' : 'E')
                                    : (angle.Radians() < 0 ? 'S' : 'N');
  if (longitude)
    return fmt::format("{:03}{:02}.{:03}{}", degrees, rest / 1000, rest % 1000, hemisphere);
  return fmt::format("{:02}{:02}.{:03}{}", degrees, rest / 1000, rest % 1000, hemisphere);
}

std::string
QuoteField(std::string_view value)
{
  std::string out = "\"";
  for (const char ch : value) {
    if (ch == '"')
      out += '"';
    out += ch;
  }
  out += '"';
  return out;
}

/** The zone tokens of a point; nothing when the form cannot express the zone. */
std::optional<std::string>
ZoneTokens(const OrderedTaskPoint &point, bool aat, bool intermediate)
{
  const ObservationZonePoint &oz = point.GetObservationZone();

  switch (oz.GetShape()) {
  case Shape::Line: {
    const double radius = static_cast<const LineSectorZone &>(oz).GetRadius();
    if (intermediate || !(radius > 0))
      return std::nullopt;
    return ",Style=1,R1=" + FormatMetres(radius) + ",Line=1";
  }

  case Shape::Cylinder:
  case Shape::MatCylinder: {
    const double radius = static_cast<const CylinderZone &>(oz).GetRadius();
    if (!(radius > 0))
      return std::nullopt;
    return ",Style=0,R1=" + FormatMetres(radius) + ",A1=180";
  }

  case Shape::Sector:
  case Shape::AnnularSector: {
    const auto &z = static_cast<const SectorZone &>(oz);
    const Angle span = (z.GetEndRadial() - z.GetStartRadial()).AsBearing();
    const bool annular = oz.GetShape() == Shape::AnnularSector;
    const double inner = annular ? static_cast<const AnnularSectorZone &>(oz).GetInnerRadius() : 0;
    if (!aat || !intermediate || span.Radians() < kOneDegree ||
        span.Radians() > 6.26573201465771 || !(z.GetRadius() > 0) ||
        (annular && !(inner > 0)))
      return std::nullopt;

    std::string tokens = ",Style=0,R1=" + FormatMetres(z.GetRadius()) +
      ",A1=" + FormatDegrees(span.Half()) + ",A12=" +
      FormatDegrees((z.GetStartRadial() + span.Half() + Angle::HalfCircle()).AsBearing());
    if (annular)
      tokens += ",R2=" + FormatMetres(inner) + ",A2=0";
    else
      tokens += ",A2=180";
    return tokens;
  }

  case Shape::FaiSector:
  case Shape::SymmetricQuadrant: {
    const auto &z = static_cast<const SymmetricSectorZone &>(oz);
    const double radius = z.GetRadius();
    const Angle angle = z.GetSectorAngle();
    const double fai_radius = intermediate ? 10000. : 1000.;
    const bool right_angle = NearDegrees(angle, 90, 1);
    if (Near(radius, fai_radius, kFaiRadiusTolerance) && right_angle)
      return std::string{",Style=1"};
    /* such tokens read back as an FAI-style sector with that radius: a
       quadrant with its arc in the boundary cannot be written so */
    if (radius >= 3000 && right_angle && oz.GetShape() != Shape::FaiSector)
      return std::nullopt;
    if (radius > 0 && angle.Radians() > 0)
      return ",Style=1,R1=" + FormatMetres(radius) + ",A1=" + FormatDegrees(angle.Half());
    return std::nullopt;
  }

  case Shape::BgaFixedCourse:
  case Shape::BgaEnhancedOption:
  case Shape::CustomKeyhole: {
    const auto &z = static_cast<const KeyholeZone &>(oz);
    if (!intermediate || !Near(z.GetInnerRadius(), 500, 0.5))
      return std::nullopt;
    const bool fixed_course = Near(z.GetRadius(), 20000, 0.5) &&
      NearDegrees(z.GetSectorAngle(), 90, 0.5);
    const bool enhanced = Near(z.GetRadius(), 10000, 0.5) &&
      NearDegrees(z.GetSectorAngle(), 180, 0.5);
    if (fixed_course && oz.GetShape() != Shape::BgaEnhancedOption)
      return std::string{",Style=1,R1=20000m,A1=45,R2=500m,A2=180"};
    if (enhanced && oz.GetShape() != Shape::BgaFixedCourse)
      return std::string{",Style=1,R1=10000m,A1=90,R2=500m,A2=180"};
    return std::nullopt;
  }

  case Shape::DaecKeyhole:
  case Shape::BgaStart:
    break;
  }

  return std::nullopt;
}

} // namespace

std::unique_ptr<OrderedTask>
ReadSeeYouTask(BufferedReader &reader, const TaskBehaviour &behaviour,
               const Waypoints *waypoints, unsigned index, std::string_view source_name) noexcept
{
  try {
    return DoReadSeeYouTask(reader, behaviour, waypoints, index, source_name);
  } catch (...) {
    return nullptr;
  }
}

std::unique_ptr<OrderedTask>
ReadSeeYouTask(std::string_view text, const TaskBehaviour &behaviour, unsigned index) noexcept
{
  try {
    MemoryReader memory{text.data(), text.size()};
    BufferedReader reader{memory};
    return DoReadSeeYouTask(reader, behaviour, nullptr, index, "CUP text");
  } catch (...) {
    return nullptr;
  }
}

std::vector<std::string>
ListSeeYouTasks(BufferedReader &reader)
{
  std::vector<std::string> names;

  bool in_tasks = false;
  while (const char *raw = reader.ReadLine()) {
    const std::string_view line{raw};
    if (!in_tasks) {
      in_tasks = IsMarker(line);
      continue;
    }

    if (line.starts_with('"')) {
      std::string_view rest = line;
      names.push_back(DecodeField(NextCSVField(rest)));
    } else if (line.starts_with(',')) {
      names.emplace_back();
    }
  }

  return names;
}

std::optional<std::string>
WriteSeeYouTask(const OrderedTask &task)
{
  const unsigned count = task.TaskSize();
  const OrderedTaskSettings &settings = task.GetOrderedTaskSettings();
  const auto type = task.GetFactoryType();
  const bool aat = type == TaskFactoryType::Aat;

  if (count < 2 || count > 27 || task.GetOptionalStartPointCount() > 0 ||
      (type != TaskFactoryType::Racing && !aat) ||
      settings.finish_constraints.min_height != 0 ||
      (settings.start_constraints.max_height != 0 &&
       settings.start_constraints.max_height_ref != AltitudeReference::Msl) ||
      (aat && settings.aat_min_time >= 360000))
    return std::nullopt;

  /* a unique name per distinct waypoint */
  std::vector<std::string> names;
  std::string waypoint_lines;
  for (unsigned i = 0; i < count; ++i) {
    const Waypoint &wp = task.GetPoint(i)->GetWaypoint();
    const std::string base = wp.name.empty() ? std::string{"TP"} : wp.name;

    std::string name = base;
    bool reused = false;
    for (unsigned suffix = 2;; ++suffix) {
      int earlier = -1;
      for (unsigned j = 0; j < i; ++j)
        if (names[j] == name) {
          earlier = int(j);
          break;
        }

      if (earlier < 0)
        break;
      if (task.GetPoint(earlier)->GetWaypoint().location.Distance(wp.location) <=
          kWaypointMatchRange) {
        reused = true;
        break;
      }
      if (suffix > 99)
        return std::nullopt;
      name = fmt::format("{} {}", base, suffix);
    }

    names.push_back(name);
    if (reused)
      continue;

    waypoint_lines += QuoteField(name);
    waypoint_lines += ",\"\",,";
    waypoint_lines += FormatCoordinate(wp.location.latitude, false);
    waypoint_lines += ',';
    waypoint_lines += FormatCoordinate(wp.location.longitude, true);
    waypoint_lines += ',';
    if (wp.HasElevation())
      waypoint_lines += FormatMetres(wp.elevation);
    waypoint_lines += ",1\n";
  }

  std::string zone_lines;
  for (unsigned i = 0; i < count; ++i) {
    const auto tokens = ZoneTokens(*task.GetPoint(i), aat, i > 0 && i + 1 < count);
    if (!tokens)
      return std::nullopt;
    zone_lines += fmt::format("ObsZone={}", i);
    zone_lines += *tokens;
    if (i == 0 && settings.start_constraints.max_height != 0)
      zone_lines += ",MaxAlt=" + FormatMetres(settings.start_constraints.max_height);
    zone_lines += '\n';
  }

  std::string text = "CUP:name,code,country,lat,lon,elev,style,rwdir,rwlen,rwwidth,freq,desc\n";
  text += waypoint_lines;
  text += kTaskMarker;
  text += '\n';

  text += QuoteField(task.GetName());
  text += ',';
  text += QuoteField(names.front());
  for (const auto &name : names) {
    text += ',';
    text += QuoteField(name);
  }
  text += ',';
  text += QuoteField(names.back());
  text += '\n';

  if (aat) {
    const unsigned t = settings.aat_min_time;
    text += fmt::format("Options,WpDis=False,TaskTime={:02}:{:02}:{:02}\n", t / 3600,
                        (t / 60) % 60, t % 60);
  } else {
    text += "Options,WpDis=True\n";
  }

  text += zone_lines;
  return text;
}
