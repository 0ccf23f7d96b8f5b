#include "ReplaceProfilePath.hpp"
#include "Profile.hpp"
#include "ProfileFile.hpp"
#include "ProfileMap.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/Util/StringSplit.hpp"

#include <string>
#include <vector>

namespace {

enum class Kind : bool { SINGLE, LIST };

struct FileKey {
  const char *key;
  Kind kind;

  /* the change flag, or null */
  bool ProfileFileChanges::*flag;
};

/* in the order in which they are fixed */
constexpr FileKey file_keys[] = {
  { "MapFile", Kind::SINGLE, &ProfileFileChanges::map },
  { "WPFileList", Kind::LIST, &ProfileFileChanges::waypoints },
  { "WatchedWPFileList", Kind::LIST, &ProfileFileChanges::waypoints },
  { "AirfieldFileList", Kind::LIST, &ProfileFileChanges::airfields },
  { "AirspaceFileList", Kind::LIST, &ProfileFileChanges::airspace },
  { "FlarmFile", Kind::SINGLE, &ProfileFileChanges::flarm },
  { "RaspFile", Kind::SINGLE, &ProfileFileChanges::rasp },
  { "ChecklistFile", Kind::SINGLE, &ProfileFileChanges::checklist },
  { "InputFile", Kind::SINGLE, &ProfileFileChanges::input },
  { "InputFileList", Kind::LIST, &ProfileFileChanges::input },
  { "PlanePath", Kind::SINGLE, nullptr },
};

bool
ReplaceSingle(ProfileMap &map, const char *key, Path old_path,
              const std::string &replacement)
{
  const std::string_view value = map.GetView(key);
  if (value.empty() || !(ExpandProfilePath(value) == old_path))
    return false;

  map.SetString(key, replacement);
  return true;
}

bool
ReplaceInList(ProfileMap &map, const char *key, Path old_path,
              const std::string &replacement)
{
  const std::string_view value = map.GetView(key);
  if (value.empty())
    return false;

  std::string joined;
  bool replaced = false;
  bool first = true;
  for (const std::string_view token : StringSplitter{value, ProfileMap::PATH_LIST_SEPARATOR}) {
    if (!first)
      joined += ProfileMap::PATH_LIST_SEPARATOR;
    first = false;

    if (!token.empty() && ExpandProfilePath(token) == old_path) {
      joined += replacement;
      replaced = true;
    } else
      joined += token;
  }

  if (!replaced)
    return false;

  map.SetString(key, joined);
  return true;
}

class CollectPathsVisitor final : public File::Visitor {
public:
  std::vector<AllocatedPath> paths;

  void Visit(Path path, Path) override {
    paths.emplace_back(path);
  }
};

} // namespace

bool
ReplaceProfilePath(ProfileMap &map, Path old_path, Path new_path,
                   ProfileFileChanges *changes)
{
  if (old_path.empty())
    return false;

  const std::string replacement = ContractProfilePath(new_path);

  bool changed = false;
  for (const FileKey &k : file_keys) {
    const bool key_changed = k.kind == Kind::SINGLE
      ? ReplaceSingle(map, k.key, old_path, replacement)
      : ReplaceInList(map, k.key, old_path, replacement);
    if (!key_changed)
      continue;

    changed = true;
    if (changes != nullptr && k.flag != nullptr)
      changes->*(k.flag) = true;
  }

  return changed;
}

void
Profile::UpdateMigratedProfiles(std::span<const ProfilePathMove> moves) noexcept
{
  CollectPathsVisitor visitor;
  try {
    VisitDataFiles("*.prf", visitor);
  } catch (...) {
    LogError(std::current_exception());
  }

  for (const AllocatedPath &path : visitor.paths) {
    try {
      ProfileMap map;
      LoadFile(map, path);

      bool changed = false;
      for (const ProfilePathMove &move : moves)
        changed |= ReplaceProfilePath(map, move.from, move.to);

      if (changed)
        SaveFile(map, path);
    } catch (...) {
      LogFormat("Failed to update migrated profile: {}", path);
      LogError(std::current_exception());
    }
  }

  /* the profile in memory follows, or its next save would write the old
     paths back over the rewritten file */
  if (IsLoaded()) {
    try {
      for (const ProfilePathMove &move : moves)
        ReplaceProfilePath(GetMap(), move.from, move.to);
    } catch (...) {
      LogError(std::current_exception());
    }
  }

  const Path current = GetCurrentPath();
  if (current.IsNull())
    return;

  for (const ProfilePathMove &move : moves) {
    if (move.from == current) {
      try {
        SetFiles(AllocatedPath{move.to}.c_str());
      } catch (...) {
        LogError(std::current_exception());
      }
      break;
    }
  }
}
