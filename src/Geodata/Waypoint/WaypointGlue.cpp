#include "WaypointGlue.hpp"
#include "Factory.hpp"
#include "WaypointDetails.hpp"
#include "WaypointReader.hpp"
#include "Waypoints.hpp"
#include "Geodata/GeodataHooks.hpp"
#include "Foundation/IO/FileLineReader.hpp"
#include "Foundation/IO/ZipArchive.hpp"
#include "Foundation/IO/ZipReader.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileType.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/Util/Exception.hpp"
#include "Foundation/Util/StringCompare.hpp"
#include "Foundation/Util/StringStrip.hpp"
#include "FlightData/Profile/Profile.hpp"

#include <algorithm>
#include <vector>

namespace {

/** Logs the error being handled; the pilot hears of it when the file
    (@p exists) is there but could not be read. */
void
LogFileError(std::string_view name, bool exists)
{
  const std::string message = GetFullMessage(std::current_exception());
  LogFormat("Failed to read waypoint file: {}: {}", name, message);
  if (exists)
    AddFileErrorMessage(name, message);
}

void
LogFileError(Path path)
{
  LogFileError(path.ToStringView(), File::Exists(path));
}

/** the list's files that have a waypoint file name */
std::vector<AllocatedPath>
GetWaypointFileList(std::string_view key)
{
  return Profile::GetMultiplePaths(key, GetFileTypePatterns(FileType::WAYPOINT).c_str());
}

bool
LoadWaypointFileList(Waypoints &waypoints, const RasterTerrain *terrain,
                     OperationEnvironment &env, std::string_view key,
                     Waypoint::Origin origin)
{
  bool loaded = false;
  const auto paths = GetWaypointFileList(key);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const WaypointFactory factory(origin, terrain, uint8_t(std::min<std::size_t>(i, 255)));
    try {
      ReadWaypointFile(paths[i], waypoints, factory, env);
      loaded = true;
    } catch (...) {
      LogFileError(paths[i]);
    }
  }
  return loaded;
}

bool
LoadMapFileWaypoints(Waypoints &waypoints, const RasterTerrain *terrain,
                     OperationEnvironment &env)
{
  const auto path = Profile::GetPath("MapFile");
  if (path.IsNull())
    return false;

  std::unique_ptr<ZipArchive> archive;
  try {
    archive = std::make_unique<ZipArchive>(path);
  } catch (...) {
    LogFormat("Failed to load waypoints from map file: {}",
              GetFullMessage(std::current_exception()));
    return false;
  }

  const WaypointFactory factory(Waypoint::Origin::Map, terrain, 0);
  bool loaded = false;

  struct Entry {
    const char *name;
    WaypointFileType type;
  };
  for (const auto &entry : {Entry{"waypoints.zpw", WaypointFileType::WINPILOT},
                            Entry{"waypoints.cup", WaypointFileType::SEEYOU}}) {
    try {
      ZipReader reader(*archive, entry.name);
      ReadWaypointFile(reader, entry.type, reader.GetSize(), waypoints, factory,
                       env, entry.name);
      loaded = true;
    } catch (...) {
      LogFileError(entry.name, archive->Exists(entry.name));
    }
  }

  return loaded;
}

} // namespace

bool
LoadWaypoints(Waypoints &waypoints, const RasterTerrain *terrain,
              OperationEnvironment &env)
{
  waypoints.Clear();

  bool loaded = LoadWaypointFileList(waypoints, terrain, env, "WPFileList",
                                     Waypoint::Origin::Primary);
  loaded = LoadWaypointFileList(waypoints, terrain, env, "WatchedWPFileList",
                                Waypoint::Origin::Watched) || loaded;

  if (!loaded)
    loaded = LoadMapFileWaypoints(waypoints, terrain, env);

  /* the pilot's own waypoints: the file appears with the first one */
  const auto user_path = FindDataFile(FileType::WAYPOINT, "user.cup");
  if (File::Exists(user_path)) {
    try {
      ReadWaypointFile(user_path, waypoints,
                       WaypointFactory(Waypoint::Origin::User, terrain, 0), env);
    } catch (...) {
      LogFileError(user_path);
    }
  }

  waypoints.Optimise();
  LogFormat("LoadWaypoints: loaded {} waypoints", waypoints.size());
  return loaded;
}

void
SetMissingElevations(Waypoints &waypoints, const RasterTerrain &terrain)
{
  std::vector<WaypointPtr> missing;
  waypoints.VisitAll([&missing](const WaypointPtr &wp) {
    if (wp->elevation_source != ElevationSource::File)
      missing.push_back(wp);
  });

  const WaypointFactory factory(Waypoint::Origin::None, &terrain);
  for (const auto &wp : missing) {
    Waypoint copy(*wp);
    copy.elevation_source = ElevationSource::None;
    factory.FallbackElevation(copy);

    if (copy.elevation_source != wp->elevation_source ||
        (copy.HasElevation() && wp->HasElevation() && copy.elevation != wp->elevation))
      waypoints.Replace(wp, std::move(copy));
  }

  waypoints.Optimise();
}

AllocatedPath
GetWaypointFilePath(const Waypoint &wp)
{
  std::vector<AllocatedPath> list;
  switch (wp.origin) {
  case Waypoint::Origin::Primary:
    /* the list as LoadWaypoints() numbered it */
    list = GetWaypointFileList("WPFileList");
    break;

  case Waypoint::Origin::Watched:
    list = GetWaypointFileList("WatchedWPFileList");
    break;

  case Waypoint::Origin::Map:
    list = Profile::GetMultiplePaths("MapFile");
    break;

  default:
    return nullptr;
  }

  if (wp.file_num >= list.size())
    return nullptr;
  return std::move(list[wp.file_num]);
}

namespace {

bool
IsOpenAirLine(std::string_view line) noexcept
{
  return line.size() > 3 && line.starts_with("AC ") && line[3] > ' ';
}

bool
IsTNPLine(std::string_view line) noexcept
{
  return StartsWithIgnoreCase(line, "INCLUDE=") ||
    StartsWithIgnoreCase(line, "TYPE=") ||
    StartsWithIgnoreCase(line, "TITLE=");
}

enum class TextFileKind { NONE, AIRSPACE, DETAILS };

TextFileKind
ClassifyTextFile(Path path)
{
  FileLineReaderA reader(path);

  bool section = false, details = false;
  unsigned tnp = 0, openair = 0;

  unsigned n = 0;
  char *raw;
  while (n < 64 && (raw = reader.ReadLine()) != nullptr) {
    const std::string_view line = StripString(raw);
    if (line.empty())
      continue;
    ++n;

    if (ParseDetailsSection(line).data() != nullptr) {
      section = true;
    } else if (StartsWithIgnoreCase(line, "image=") ||
               StartsWithIgnoreCase(line, "file=")) {
      if (section)
        details = true;
    } else if (IsTNPLine(line)) {
      ++tnp;
      if (!section && !details && tnp >= 2)
        return TextFileKind::AIRSPACE;
    } else if (IsOpenAirLine(line)) {
      ++openair;
      if (!section && !details)
        return TextFileKind::AIRSPACE;
    } else if (tnp + openair > 0 && section) {
      return TextFileKind::NONE;
    }
  }

  return section && details && tnp == 0 && openair == 0
    ? TextFileKind::DETAILS
    : TextFileKind::NONE;
}

} // namespace

const char *
GetDataDirectoryForFile(Path path)
{
  const Path name = path.GetBase();
  if (name.IsNull())
    return nullptr;

  if (!name.EndsWithIgnoreCase(".txt"))
    return GetDataDirectoryForName(name.c_str());

  if (const FileType type = FindFileType(name.c_str()); type != FileType::UNKNOWN)
    return GetFileTypeSubdirectory(type);

  TextFileKind kind;
  try {
    kind = ClassifyTextFile(path);
  } catch (...) {
    return nullptr;
  }

  switch (kind) {
  case TextFileKind::AIRSPACE:
    return GetFileTypeSubdirectory(FileType::AIRSPACE);
  case TextFileKind::DETAILS:
    return GetFileTypeSubdirectory(FileType::WAYPOINTDETAILS);
  case TextFileKind::NONE:
    break;
  }
  return nullptr;
}
