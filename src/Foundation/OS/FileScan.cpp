#include "FileScan.hpp"
#include "DataPath.hpp"
#include "Path.hpp"

#include <algorithm>
#include <array>

/* the program's own files in the data folder: never offered as data */
static constexpr std::array IGNORED_FILES{
  std::string_view{"flarm-range.txt"},
  std::string_view{"flights.log"},
  std::string_view{"logbook-files.txt"},
  std::string_view{"logbook.csv"},
  std::string_view{"run-end"},
  std::string_view{"zeplor-checklist.txt"},
  std::string_view{"zeplor-checklist.zpc"},
  std::string_view{"zeplor-flarm.txt"},
  std::string_view{"zeplor-marks.txt"},
  std::string_view{"zeplor-persist.log"},
  std::string_view{"zeplor-startup.log"},
  std::string_view{"zeplor.log"},
  std::string_view{"zeplor-rasp.dat"},
  std::string_view{"user.cup"},
};

bool
IsIgnoredDataFile(std::string_view name, bool checklist) noexcept
{
  if (checklist && name == "zeplor-checklist.txt")
    return false;
  return std::find(IGNORED_FILES.begin(), IGNORED_FILES.end(), name) !=
    IGNORED_FILES.end();
}

namespace {

class FilteringVisitor final : public File::Visitor {
  File::Visitor &next;
  const bool checklist;

public:
  FilteringVisitor(File::Visitor &_next, bool _checklist) noexcept
    :next(_next), checklist(_checklist) {}

  void Visit(Path path, Path filename) override {
    if (!IsIgnoredDataFile(filename.c_str(), checklist))
      next.Visit(path, filename);
  }
};

} // namespace

void
VisitFilesOfType(std::span<const FileType> types, const char *pattern,
                 File::Visitor &visitor, std::vector<std::string> *visited)
{
  const bool checklist =
    std::find(types.begin(), types.end(), FileType::CHECKLIST) != types.end();
  FilteringVisitor filter(visitor, checklist);

  const bool has_subdirectory =
    std::any_of(types.begin(), types.end(), [](FileType t) {
      return GetFileTypeSubdirectory(t) != nullptr;
    });

  if (!has_subdirectory) {
    if (visited != nullptr)
      for (const auto &p : GetDataPaths())
        visited->emplace_back(p.c_str());
    VisitDataFiles(pattern, filter);
    return;
  }

  const Path primary = GetPrimaryDataPath();
  if (visited != nullptr)
    visited->emplace_back(primary.c_str());
  Directory::VisitFiles(primary, pattern, filter, false);

  /* each subdirectory once per scan */
  std::vector<std::string> done;
  auto visit = [&](FileType t) {
    const char *sub = GetFileTypeSubdirectory(t);
    if (sub == nullptr || done.size() >= 8 ||
        std::find(done.begin(), done.end(), sub) != done.end())
      return;
    done.emplace_back(sub);

    const AllocatedPath dir = AllocatedPath::Build(primary, sub);
    if (!Directory::Exists(dir))
      return;
    if (visited != nullptr)
      visited->emplace_back(dir.c_str());
    Directory::VisitFiles(dir, pattern, filter, true);
  };

  for (FileType t : types) {
    visit(t);
    if (t == FileType::WAYPOINTDETAILS)
      visit(FileType::AIRSPACE);
  }
}

bool
IsBuiltinBackupExclusion(std::string_view path) noexcept
{
  if (path == "cache" || path.starts_with("cache/"))
    return true;
  return MatchWildcard("*.log", path) || MatchWildcard("*.tar", path);
}
