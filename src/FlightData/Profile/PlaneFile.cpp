#include "PlaneFile.hpp"
#include "ProfileFile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/FileLineReader.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/Util/NumberParser.hpp"
#include "Foundation/Util/TruncateString.hpp"
#include "ProfileMap.hpp"
#include "TaskGlide/GlidePolar.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>

std::string
FormatPolarShape(const PolarShape &shape)
{
  /* speeds in km/h, as every plane file stores them; ten significant
     digits, because three decimals move a polar's coefficients by a
     quarter percent and more */
  return fmt::format("{:.10g},{:.10g},{:.10g},{:.10g},{:.10g},{:.10g}",
                     shape[0].v * 3.6, shape[0].w, shape[1].v * 3.6,
                     shape[1].w, shape[2].v * 3.6, shape[2].w);
}

std::optional<PolarShape>
ParsePolarShape(std::string_view text) noexcept
{
  /* exactly six numbers; blanks may precede a number, nothing may
     follow the last one */
  double values[6];
  for (unsigned i = 0; i < 6; ++i) {
    const auto comma = text.find(',');
    if ((comma == text.npos) != (i == 5))
      return std::nullopt;

    const auto value = ParseDoubleStrict(text.substr(0, comma));
    if (!value)
      return std::nullopt;
    values[i] = *value;

    if (comma != text.npos)
      text.remove_prefix(comma + 1);
  }

  return PolarShape{{{values[0] / 3.6, values[1]}, {values[2] / 3.6, values[3]},
                     {values[4] / 3.6, values[5]}}};
}

bool
IsPolarShapeUsable(const PolarShape &shape) noexcept
{
  return PolarFromThreePoints(shape).IsValid();
}

namespace {

enum Key : unsigned {
  REGISTRATION, COMPETITION_ID, TYPE, HANDICAP, POLAR_NAME, POLAR_INFORMATION,
  REFERENCE_MASS, DRY_MASS, EMPTY_MASS, MAX_BALLAST, MAX_TAKEOFF_MASS,
  DUMP_TIME, MAX_SPEED, WING_AREA, WEGLIDE_TYPE, N_KEYS,
};

constexpr const char *key_names[N_KEYS] = {
  "Registration", "CompetitionID", "Type", "Handicap", "PolarName",
  "PolarInformation", "PolarReferenceMass", "PolarDryMass",
  "PlaneEmptyMass", "MaxBallast", "MaxTakeoffMass", "DumpTime", "MaxSpeed",
  "WingArea", "WeGlideAircraftType",
};

std::optional<Key>
FindKey(std::string_view name) noexcept
{
  for (unsigned i = 0; i < N_KEYS; ++i)
    if (name == key_names[i])
      return Key(i);
  return std::nullopt;
}

/**
 * An unsigned number as C reads it: leading blanks, "0x" hexadecimal, a
 * leading "0" octal, reading stops at the first other character ("120.5"
 * gives 120).  At least one digit is needed and the value must fit.
 */
std::optional<unsigned>
ParseCUnsigned(std::string_view value) noexcept
{
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
    value.remove_prefix(1);

  unsigned base = 10;
  if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X') &&
      HexDigitValue(value[2]) >= 0) {
    base = 16;
    value.remove_prefix(2);
  } else if (value.size() > 1 && value[0] == '0') {
    base = 8;
  }

  std::size_t n = 0;
  while (n < value.size()) {
    const int digit = HexDigitValue(value[n]);
    if (digit < 0 || unsigned(digit) >= base)
      break;
    ++n;
  }

  if (n == 0)
    return std::nullopt;
  return ParseUnsigned(value.substr(0, n), base);
}

/** Copies a text value unless it is not valid UTF-8 (then the field
    keeps what it held). */
template<std::size_t N>
void
StoreText(StaticString<N> &field, std::string_view value, const char *key) noexcept
{
  const std::string copy(value);
  if (!CopyValidatedUTF8(field.buffer(), N, copy.c_str()))
    LogFormat("Plane file: '{}' is not valid UTF-8", key);
}

/** Stores one value; false when it does not parse (the key then counts
    as missing). */
bool
StoreKey(Plane &plane, Key key, std::string_view value) noexcept
{
  std::optional<double> d;
  std::optional<unsigned> u;

  switch (key) {
  case REGISTRATION:
    StoreText(plane.registration, value, key_names[key]);
    return true;
  case COMPETITION_ID:
    StoreText(plane.competition_id, value, key_names[key]);
    return true;
  case TYPE:
    StoreText(plane.type, value, key_names[key]);
    return true;
  case POLAR_NAME:
    StoreText(plane.polar_name, value, key_names[key]);
    return true;

  case POLAR_INFORMATION:
    if (const auto shape = ParsePolarShape(value)) {
      plane.polar_shape = *shape;
      return true;
    }
    return false;

  case HANDICAP:
    if ((u = ParseCUnsigned(value)))
      plane.handicap = *u;
    return u.has_value();
  case DUMP_TIME:
    if ((u = ParseCUnsigned(value)))
      plane.dump_time = *u;
    return u.has_value();
  case WEGLIDE_TYPE:
    if ((u = ParseCUnsigned(value)))
      plane.weglide_aircraft_type = *u;
    return u.has_value();

  case MAX_TAKEOFF_MASS:
    d = ParseDoubleStrict(value);
    /* a bad mass must not pass as a limit */
    plane.max_takeoff_mass = d && std::isfinite(*d) && *d >= 0 ? *d : 0;
    return true;

  case REFERENCE_MASS:
  case DRY_MASS:
  case EMPTY_MASS:
  case MAX_BALLAST:
  case MAX_SPEED:
  case WING_AREA:
    d = ParseDoubleStrict(value);
    if (!d)
      return false;
    switch (key) {
    case REFERENCE_MASS: plane.reference_mass = *d; break;
    case DRY_MASS: plane.dry_mass = *d; break;
    case EMPTY_MASS: plane.empty_mass = *d; break;
    case MAX_BALLAST: plane.max_ballast = *d; break;
    case MAX_SPEED: plane.max_speed = *d; break;
    default: plane.wing_area = *d; break;
    }
    return true;

  case N_KEYS:
    break;
  }

  return false;
}

} // namespace

bool
PlaneFile::ReadKeys(Plane &plane, NLineReader &reader)
{
  bool seen[N_KEYS]{};

  char *line;
  while ((line = reader.ReadLine()) != nullptr) {
    const auto entry = ParseProfileLine(line);
    if (!entry)
      continue;

    const auto key = FindKey(entry->key);
    if (!key || seen[*key])
      continue;

    if (StoreKey(plane, *key, entry->value))
      seen[*key] = true;
    else
      LogFormat("Plane file: bad value of '{}'", key_names[*key]);
  }

  const bool valid = seen[POLAR_INFORMATION] && seen[REFERENCE_MASS];
  if (!valid)
    return false;

  if (!seen[REGISTRATION])
    plane.registration.clear();
  if (!seen[COMPETITION_ID])
    plane.competition_id.clear();
  if (!seen[TYPE])
    plane.type.clear();
  if (!seen[POLAR_NAME])
    plane.polar_name.clear();

  if (!seen[EMPTY_MASS]) {
    if (seen[DRY_MASS])
      /* the old dry mass included a standard crew of 90 kg */
      plane.empty_mass = plane.dry_mass - 90;
    else
      plane.empty_mass = plane.reference_mass;
  }

  if (!seen[HANDICAP] || plane.handicap == 0)
    plane.handicap = 100;
  if (!seen[MAX_BALLAST])
    plane.max_ballast = 0;
  if (!seen[MAX_TAKEOFF_MASS])
    plane.max_takeoff_mass = 0;
  if (!seen[DUMP_TIME])
    plane.dump_time = 0;
  if (!seen[WING_AREA])
    plane.wing_area = 0;
  if (!seen[MAX_SPEED])
    plane.max_speed = 55.555;
  if (!seen[WEGLIDE_TYPE])
    plane.weglide_aircraft_type = 0;

  return true;
}

void
PlaneFile::WriteKeys(const Plane &plane, BufferedOutputStream &os)
{
  const auto f = [](double value) { return fmt::format("{:f}", value); };

  WriteProfileLine(os, "Registration", plane.registration.c_str());
  WriteProfileLine(os, "CompetitionID", plane.competition_id.c_str());
  WriteProfileLine(os, "Type", plane.type.c_str());
  WriteProfileLine(os, "Handicap", fmt::format("{}", plane.handicap));
  WriteProfileLine(os, "PolarName", plane.polar_name.c_str());
  WriteProfileLine(os, "PolarInformation", FormatPolarShape(plane.polar_shape));
  WriteProfileLine(os, "PolarReferenceMass", f(plane.reference_mass));
  WriteProfileLine(os, "PolarDryMass", f(plane.dry_mass));
  WriteProfileLine(os, "PlaneEmptyMass", f(plane.empty_mass));
  WriteProfileLine(os, "MaxBallast", f(plane.max_ballast));
  WriteProfileLine(os, "MaxTakeoffMass", f(plane.max_takeoff_mass));
  WriteProfileLine(os, "DumpTime", f(plane.dump_time));
  WriteProfileLine(os, "MaxSpeed", f(plane.max_speed));
  WriteProfileLine(os, "WingArea", f(plane.wing_area));
  WriteProfileLine(os, "WeGlideAircraftType",
                   fmt::format("{}", plane.weglide_aircraft_type));
}

void
PlaneFile::ReadFile(Plane &plane, Path path) noexcept
try {
  plane.loaded = false;
  FileLineReaderA reader{path};
  plane.loaded = ReadKeys(plane, reader);
  if (!plane.loaded)
    LogFormat("Plane file {} is not valid", path);
} catch (...) {
  plane.loaded = false;
  LogError(std::current_exception());
}

void
PlaneFile::WriteFile(const Plane &plane, Path path)
{
  if (const AllocatedPath parent = path.GetParent(); !parent.IsNull())
    Directory::CreateRecursive(parent);

  FileOutputStream file{path, FileOutputStream::Mode::CreateViaTemporary};
  BufferedOutputStream os{file};
  WriteKeys(plane, os);
  os.Flush();
  file.Commit();
}

AllocatedPath
PlaneFile::GetDirectory()
{
  return LocalPath("planes");
}

AllocatedPath
PlaneFile::FindByRegistration(std::string_view registration, Path directory)
{
  if (registration.empty())
    return nullptr;

  struct Finder final : File::Visitor {
    std::string_view registration;
    AllocatedPath result;

    void Visit(Path path, Path) override {
      if (!result.IsNull())
        return;

      Plane plane{};
      ReadFile(plane, path);
      if (plane.loaded && plane.registration == registration)
        result = AllocatedPath{path};
    }
  } finder;
  finder.registration = registration;

  if (directory.IsNull())
    VisitDataFiles("*.zpp", finder);
  else
    Directory::VisitFiles(directory, "*.zpp", finder);
  return std::move(finder.result);
}

AllocatedPath
PlaneFile::Create(Path directory, std::string_view registration,
                  std::string_view competition_id, std::string_view type,
                  const GlidePolar &polar)
{
  if (registration.empty())
    return nullptr;

  const PolarCoefficients &coefficients = polar.GetIdealPolar();
  if (!coefficients.IsValid()) {
    LogFormat("Plane profile for {} not created: unusable polar", registration);
    return nullptr;
  }

  std::string name;
  for (const char ch : registration)
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
        (ch >= '0' && ch <= '9') || ch == '-' || ch == '_')
      name.push_back(ch);

  if (name.empty()) {
    LogFormat("Plane profile for {} not created: no file name", registration);
    return nullptr;
  }

  Plane plane{};
  plane.registration = registration;
  plane.competition_id = competition_id;
  plane.type = type;
  plane.reference_mass = polar.GetReferenceMass();
  plane.empty_mass = polar.GetDryMass();
  plane.dry_mass = polar.GetDryMass() + polar.GetCrewMass();
  plane.max_ballast = polar.GetBallastCapacity();
  plane.wing_area = polar.GetWingArea();
  plane.handicap = 100;
  plane.max_speed = 75;
  plane.polar_shape = {{{25, 0}, {36.111, 0}, {50, 0}}};
  PolarPointsFromCoefficients(plane.polar_shape, coefficients);

  Directory::CreateRecursive(directory);

  AllocatedPath path = AllocatedPath::Build(directory, fmt::format("{}.zpp", name));
  for (unsigned i = 2; File::Exists(path); ++i) {
    if (i > 99) {
      LogFormat("Plane profile for {} not created: all file names taken",
                registration);
      return nullptr;
    }
    path = AllocatedPath::Build(directory, fmt::format("{}-{}.zpp", name, i));
  }

  try {
    WriteFile(plane, path);
  } catch (...) {
    LogError(std::current_exception());
    return nullptr;
  }

  LogFormat("Created plane profile {} for {}", Path(path), registration);
  return path;
}

void
PlaneFile::ApplyToSettings(const Plane &plane, ComputerSettings &settings,
                           GlidePolar &polar) noexcept
{
  settings.contest.handicap = plane.handicap;
  settings.plane.competition_id = plane.competition_id;
  settings.plane.registration = plane.registration;
  settings.plane.type = plane.type;
  settings.plane.weglide_aircraft_type = plane.weglide_aircraft_type;

  if (!(plane.reference_mass > 0))
    return;

  const PolarCoefficients coefficients = PolarFromThreePoints(plane.polar_shape);
  if (!coefficients.IsValid())
    return;

  polar.SetIdealPolar(coefficients);
  polar.SetReferenceMass(plane.reference_mass);
  polar.SetDryMass(plane.empty_mass);
  polar.SetBallastCapacity(plane.max_ballast);
  polar.SetBallastRatio(plane.max_ballast / plane.reference_mass);
  polar.SetWingArea(plane.wing_area);
  polar.SetVMax(75);
  polar.Update();

  /* the range [v_min + 10, 75] is empty for a polar whose minimum speed
     lies above 65 m/s: then the 75 m/s stand.  A wing whose fastest
     measured point lies below v_min + 10 (a paraglider) may be limited to
     that point: it flies no faster. */
  if (plane.max_speed > 0) {
    const double fastest = std::max({plane.polar_shape[0].v,
                                     plane.polar_shape[1].v,
                                     plane.polar_shape[2].v});
    double low = polar.GetVMin() + 10;
    if (fastest > polar.GetVMin() && fastest < low)
      low = fastest;
    const double high = 75;
    if (low <= high) {
      polar.SetVMax(std::clamp(plane.max_speed, low, high));
      polar.Update();
    }
  }
}

std::optional<PolarRecord>
PlaneFile::LoadOldProfilePolar(const ProfileMap &profile) noexcept
{
  const char *value = profile.Get("PolarInformation");
  if (value == nullptr)
    return std::nullopt;
  return ParsePolarLine(value);
}

namespace {

template<std::size_t N>
void
LoadOldText(const ProfileMap &profile, const char *key, StaticString<N> &field) noexcept
{
  const char *value = profile.Get(key);
  if (value == nullptr)
    field.clear();
  else
    CopyValidatedUTF8(field.buffer(), N, value);
}

} // namespace

void
PlaneFile::LoadFromProfile(Plane &plane, const ProfileMap &profile) noexcept
{
  try {
    if (const AllocatedPath path = profile.GetPath("PlanePath"); !path.IsNull()) {
      /* a file that fails leaves the record as it was */
      Plane file{};
      ReadFile(file, path);
      if (file.loaded) {
        plane = file;
        return;
      }
    }
  } catch (...) {
    LogError(std::current_exception());
  }

  plane.loaded = false;

  LoadOldText(profile, "AircraftReg", plane.registration);
  LoadOldText(profile, "AircraftRego", plane.competition_id);
  LoadOldText(profile, "AircraftType", plane.type);
  LoadOldText(profile, "PolarName", plane.polar_name);

  bool have_max_speed = false;
  if (const auto polar = LoadOldProfilePolar(profile); polar && polar->IsValid()) {
    plane.polar_shape = polar->shape;
    plane.reference_mass = polar->reference_mass;
    plane.max_ballast = polar->max_ballast;
    plane.wing_area = polar->wing_area;
    if (polar->v_no > 0) {
      plane.max_speed = polar->v_no;
      have_max_speed = true;
    }
  } else {
    plane.reference_mass = 0;
    plane.max_ballast = 0;
    plane.wing_area = 0;
  }

  if (!have_max_speed) {
    double speed = 0;
    profile.GetDouble("SafteySpeed", speed);
    plane.max_speed = speed;
  }

  if (double crew; profile.GetDouble("CrewWeightTemplate", crew))
    plane.dry_mass = plane.empty_mass + crew;

  plane.dump_time = 120;
  profile.GetUnsigned("BallastSecsToEmpty", plane.dump_time);
  plane.handicap = 100;
  profile.GetUnsigned("Handicap", plane.handicap);
  plane.weglide_aircraft_type = 0;
  profile.GetUnsigned("WeGlideAircraftType", plane.weglide_aircraft_type);
}
