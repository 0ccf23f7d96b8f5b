#include "TerrainDisplay/Topography/TopographyStore.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "FlightData/Profile/ConfiguredFile.hpp"
#include "Foundation/IO/LineReader.hpp"
#include "Foundation/IO/ZipArchive.hpp"
#include "Foundation/IO/ZipLineReader.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/Util/Exception.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>

namespace {

constexpr std::array<std::string_view, 41> kIcons{
  "landable", "reachable", "turnpoint", "small", "cruise", "town", "mark",
  "terrainwarning", "airport_reachable", "airport_unreachable",
  "outfield_reachable", "target", "teammate_pos", "airport_unreachable2",
  "outfield_unreachable2", "airspacei", "mountain_top", "bridge", "tunnel",
  "tower", "power_plant", "airport_marginal", "outfield_marginal",
  "airport_marginal2", "outfield_marginal2", "marginal", "traffic_safe",
  "traffic_warning", "traffic_alarm", "taskturnpoint", "obstacle",
  "mountain_pass", "weather_station", "thermal_hotspot", "vor", "ndb",
  "castle", "intersection", "reporting_point", "pgtakeoff", "pglanding",
};

/* numbers are read from the start of a field, like the C library does,
   without its locale: leading blanks, a sign, and whatever follows the
   number is left for the caller */

std::string_view
SkipBlanks(std::string_view s) noexcept
{
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  return s;
}

struct PrefixDouble {
  double value = 0;
  /* the characters used; 0 when there is no number */
  std::size_t length = 0;
};

PrefixDouble
ParsePrefixDouble(std::string_view field) noexcept
{
  const std::string_view s = SkipBlanks(field);
  std::size_t skip = field.size() - s.size();
  std::string_view digits = s;
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
    ++skip;
  }

  double value;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(),
                                         value);
  if (ptr == digits.data() || !std::isfinite(value))
    return {};

  /* a value out of range is refused like any other non-number */
  if (ec != std::errc{})
    return {};

  return {value, skip + std::size_t(ptr - digits.data())};
}

/** The integer at the start of the field; nothing when there is none. */
std::optional<long>
ParsePrefixLong(std::string_view field) noexcept
{
  std::string_view s = SkipBlanks(field);
  if (!s.empty() && s.front() == '+')
    s.remove_prefix(1);

  long value;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ptr == s.data())
    return std::nullopt;

  if (ec == std::errc::result_out_of_range)
    return s.front() == '-' ? LONG_MIN : LONG_MAX;

  return value;
}

uint8_t
ParseChannel(std::string_view field) noexcept
{
  return uint8_t(std::clamp(ParsePrefixLong(field).value_or(0), 0L, 255L));
}

/** Splits off the text up to the next comma. */
std::optional<std::string_view>
NextField(std::string_view &rest) noexcept
{
  const auto comma = rest.find(',');
  if (comma == rest.npos)
    return std::nullopt;

  const std::string_view field = rest.substr(0, comma);
  rest.remove_prefix(comma + 1);
  return field;
}

/** The last field of a line: the rest up to the next comma, if any. */
std::string_view
LastField(std::string_view &rest) noexcept
{
  const auto comma = rest.find(',');
  const std::string_view field = rest.substr(0, comma);
  rest = comma == rest.npos ? std::string_view{} : rest.substr(comma + 1);
  return field;
}

/** A plain file name: no folder part and no way out of the folder. */
bool
IsPlainFileName(std::string_view name) noexcept
{
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == name.npos;
}

} // namespace

bool
IsTopographyIcon(std::string_view name) noexcept
{
  return std::find(kIcons.begin(), kIcons.end(), name) != kIcons.end();
}

std::optional<TopographyLine>
ParseTopographyLine(std::string_view line) noexcept
try {
  if (line.empty() || line.front() == '*')
    return std::nullopt;

  std::string_view rest = line;
  TopographyLine l;

  const auto file = NextField(rest);
  if (!file || file->empty())
    return std::nullopt;

  /* the range must be a number followed by the comma */
  const auto range_field = NextField(rest);
  if (!range_field)
    return std::nullopt;
  const PrefixDouble range = ParsePrefixDouble(*range_field);
  if (range.length != range_field->size() && !SkipBlanks(*range_field).empty())
    return std::nullopt;

  const auto icon = NextField(rest);
  const auto label_field = icon ? NextField(rest) : std::nullopt;
  const auto red = label_field ? NextField(rest) : std::nullopt;
  const auto green = red ? NextField(rest) : std::nullopt;
  if (!green)
    return std::nullopt;

  /* the seventh field is required, the ones after it are not */
  const std::string_view blue = LastField(rest);
  if (blue.data() == nullptr)
    return std::nullopt;

  l.file.assign(*file);
  l.range = range.value;
  if (IsTopographyIcon(*icon))
    l.icon.assign(*icon);

  l.label_field = int(std::clamp(ParsePrefixLong(*label_field).value_or(0),
                                 long(INT_MIN), long(INT_MAX)));
  l.color.red = ParseChannel(*red);
  l.color.green = ParseChannel(*green);
  l.color.blue = ParseChannel(blue);

  l.pen_width = 1;
  l.label_range = l.range;
  l.important_label_range = 0;
  l.color.alpha = 0xff;

  if (rest.data() != nullptr) {
    const long pen = ParsePrefixLong(LastField(rest)).value_or(0);
    l.pen_width = pen <= 0 ? 1 : unsigned(std::min(pen, 31L));
  }

  if (rest.data() != nullptr)
    if (const PrefixDouble d = ParsePrefixDouble(LastField(rest)); d.length > 0)
      l.label_range = d.value;

  if (rest.data() != nullptr)
    if (const PrefixDouble d = ParsePrefixDouble(LastField(rest)); d.length > 0)
      l.important_label_range = d.value;

  if (rest.data() != nullptr)
    if (const auto alpha = ParsePrefixLong(LastField(rest))) {
      /* only the low byte counts, and it must not be transparent */
      if ((*alpha & 0xff) == 0)
        return std::nullopt;
      l.color.alpha = uint8_t(*alpha & 0xff);
    }

  return l;
} catch (...) {
  /* out of memory for the strings */
  return std::nullopt;
}

void
TopographyStore::LoadIndex(NLineReader &reader, const char *directory,
                           std::shared_ptr<const ZipArchive> archive)
{
  files.clear();

  const std::string prefix = directory != nullptr
    ? std::string{directory} + "/"
    : std::string{};

  /* the pilot hears of the index's first bad line, the log of all */
  bool index_error_shown = false;
  const auto index_error = [&index_error_shown](unsigned number,
                                                std::string_view line,
                                                std::string_view why) {
    const std::string message = fmt::format("line {} ('{}'){}", number, line, why);
    LogFormat("Error in topology.tpl {}", message);
    if (!index_error_shown) {
      index_error_shown = true;
      AddFileErrorMessage("topology.tpl", message);
    }
  };

  unsigned number = 0;
  char *raw;
  while ((raw = reader.ReadLine()) != nullptr) {
    ++number;

    const std::string_view line{raw};
    if (line.empty() || line.front() == '*')
      continue;

    const auto parsed = ParseTopographyLine(line);
    if (!parsed) {
      index_error(number, line, "");
      continue;
    }

    /* names from the map file must stay inside the folder they are
       read from */
    if (archive == nullptr && !IsPlainFileName(parsed->file)) {
      index_error(number, line, ": not a plain file name");
      continue;
    }

    const std::string path = prefix + parsed->file + ".shp";

    try {
      files.push_back(std::make_unique<TopographyFile>(
        archive, path.c_str(),
        parsed->range * 1000, parsed->label_range * 1000,
        parsed->important_label_range * 1000,
        parsed->color,
        /* 1-based; 0 and below: no labels */
        parsed->label_field > 0 ? parsed->label_field - 1 : -1,
        parsed->icon, parsed->pen_width));
    } catch (...) {
      const std::string message = GetFullMessage(std::current_exception());
      LogFormat("Failed to load topography file {}: {}", path, message);
      AddFileErrorMessage(path, message);
    }
  }
}

bool
TopographyStore::Load() noexcept
try {
  auto map = OpenMapFile();
  if (!map)
    return false;

  auto archive = std::make_shared<const ZipArchive>(std::move(*map));
  ZipLineReaderA reader{*archive, "topology.tpl"};
  LoadIndex(reader, nullptr, std::move(archive));
  return true;
} catch (...) {
  LogErrorWithMessage(std::current_exception(), "No topography in map file");
  return false;
}

unsigned
TopographyStore::ScanVisibility(const WindowProjection &projection,
                                unsigned max_update) noexcept
{
  unsigned count = 0;
  for (const auto &file : files) {
    try {
      if (file->Update(projection))
        ++count;
    } catch (...) {
      LogError(std::current_exception());
      continue;
    }

    if (count >= max_update)
      break;
  }

  update_count += count;
  return count;
}

void
TopographyStore::LoadAll() noexcept
{
  for (const auto &file : files) {
    try {
      file->LoadAll();
    } catch (...) {
      LogError(std::current_exception());
    }
  }
}
