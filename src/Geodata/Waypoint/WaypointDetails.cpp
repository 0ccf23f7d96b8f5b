#include "WaypointDetails.hpp"
#include "Waypoints.hpp"
#include "Foundation/IO/BufferedReader.hpp"
#include "Foundation/IO/FileReader.hpp"
#include "Foundation/IO/Latin1Decoder.hpp"
#include "Foundation/IO/ProgressReader.hpp"
#include "Foundation/IO/ZipArchive.hpp"
#include "Foundation/IO/ZipReader.hpp"
#include "Foundation/OS/FileType.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/Util/Exception.hpp"
#include "Foundation/Util/StringCompare.hpp"
#include "Foundation/Util/StringStrip.hpp"
#include "FlightData/Profile/Profile.hpp"

#include <string>
#include <vector>

std::string_view
ParseDetailsSection(std::string_view line) noexcept
{
  if (line.size() <= 2 || line.front() != '[')
    return {};

  const auto close = line.find(']', 2);
  if (close == line.npos)
    return {};

  std::string_view name = line.substr(1, close - 1);
  if (name.size() > 200)
    name = name.substr(0, 200);
  return name;
}

namespace {

struct Section {
  std::string name;
  std::string text;
  std::vector<std::string> pictures;
  bool active = false;

  void Apply(Waypoints &waypoints) {
    if (!active)
      return;

    if (const WaypointPtr wp = waypoints.LookupName(name)) {
      /* details load while nothing else reads the database */
      auto &target = const_cast<Waypoint &>(*wp);
      target.details = std::move(text);
      target.files = std::move(pictures);
    }
  }

  void Begin(std::string_view _name) {
    name = _name;
    text.clear();
    pictures.clear();
    active = true;
  }
};

/** "key=value" ignoring the key's case; the null view when it is not */
std::string_view
GetValue(std::string_view line, std::string_view key) noexcept
{
  if (!StartsWithIgnoreCase(line, key))
    return {};
  line.remove_prefix(key.size());
  return line;
}

void
ReadDetailsFile(Waypoints &waypoints, Reader &reader, uint64_t size,
                OperationEnvironment &env)
{
  ProgressReader progress(reader, size, env);
  BufferedReader buffered(progress);
  ParseWaypointDetails(waypoints, buffered);
}

} // namespace

void
ParseWaypointDetails(Waypoints &waypoints, BufferedReader &reader)
{
  Latin1Decoder decoder;
  Section section;

  char *raw;
  while ((raw = reader.ReadLine()) != nullptr) {
    const std::string_view line = DecodeTextLine(decoder, raw);
    const std::string_view trimmed = StripString(line);
    if (trimmed.empty())
      continue;

    if (const auto name = ParseDetailsSection(trimmed); name.data() != nullptr) {
      section.Apply(waypoints);
      section.Begin(name);
      continue;
    }

    if (!section.active)
      continue;

    if (const auto image = GetValue(trimmed, "image="); image.data() != nullptr) {
      section.pictures.emplace_back(image);
    } else if (const auto file = GetValue(trimmed, "file=");
               file.data() != nullptr && !file.empty()) {
      /* attached files are not used */
    } else {
      section.text.append(line);
      section.text.push_back('\n');
    }
  }

  section.Apply(waypoints);
}

void
ReadWaypointDetails(Waypoints &waypoints, OperationEnvironment &env)
{
  const auto patterns = GetFileTypePatterns(FileType::WAYPOINTDETAILS);
  for (const auto &path : Profile::GetMultiplePaths("AirfieldFileList", patterns.c_str())) {
    try {
      FileReader reader(path);
      ReadDetailsFile(waypoints, reader, reader.GetSize(), env);
    } catch (...) {
      LogFormat("Failed to read airfield details file {}: {}", path,
                GetFullMessage(std::current_exception()));
    }
  }

  const auto map_path = Profile::GetPath("MapFile");
  if (map_path.IsNull())
    return;

  try {
    const ZipArchive archive(map_path);
    if (!archive.Exists("airfields.txt"))
      return;

    ZipReader reader(archive, "airfields.txt");
    ReadDetailsFile(waypoints, reader, reader.GetSize(), env);
  } catch (...) {
    LogFormat("Failed to read airfield details from map file {}: {}", map_path,
              GetFullMessage(std::current_exception()));
  }
}
