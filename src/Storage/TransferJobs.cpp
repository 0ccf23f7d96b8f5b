#include "TransferJobs.hpp"
#include "StorageDevice.hpp"
#include "DataLayoutMigration.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"
#include "Foundation/OS/ProxyOperationEnvironment.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

std::string
CutResultText(std::string text)
{
  constexpr std::size_t MAX = 255;
  if (text.size() <= MAX)
    return text;
  text.resize(MAX);
  CropIncompleteUTF8(text.data());
  text.resize(std::strlen(text.c_str()));
  return text;
}

static void
KeepFailedName(std::vector<std::string> &names, std::string name)
{
  if (names.size() < MAX_FAILED_NAMES)
    names.push_back(std::move(name));
}

static std::string
BaseNameOf(const std::string &path)
{
  const Path base = Path{path.c_str()}.GetBase();
  return base.IsNull() ? std::string{} : std::string{base.c_str()};
}

template<typename... Args>
static std::string
Format(const char *format, Args... args)
{
  char buffer[256];
  snprintf(buffer, sizeof(buffer), format, args...);
  CropIncompleteUTF8(buffer);
  return buffer;
}

void
ExportJob::Run(OperationEnvironment &env)
{
  exported = skipped = failed = 0;
  failed_names.clear();
  const unsigned n = unsigned(files.size());
  env.SetProgressRange(n);

  for (unsigned i = 0; i < n; ++i) {
    if (env.IsCancelled())
      break;

    /* a card pulled or a folder removed since the location was picked */
    const std::string name = device != nullptr ? device->GetName()
                                               : std::string{};
    if (name.empty() || !Directory::Exists(Path{name.c_str()})) {
      failed += n - i;
      break;
    }

    const Path base = files[i].GetBase();
    const std::string base_name = base.IsNull() ? std::string{files[i].c_str()}
                                                : std::string{base.c_str()};
    const std::string destination =
      std::string{FLIGHT_EXPORT_FOLDER} + "/" + base_name;

    char text[128];
    snprintf(text, sizeof(text), TranslateText("Exporting: %s"),
             base_name.c_str());
    CropIncompleteUTF8(text);
    env.SetText(text);
    env.SetProgressPosition(i);

    /* a flight exported before stays as it is */
    if (device->Exists(destination)) {
      ++skipped;
      continue;
    }

    try {
      device->CopyIn(files[i], destination, nullptr);
      ++exported;
    } catch (...) {
      ++failed;
      KeepFailedName(failed_names, base_name);
    }
  }

  env.SetProgressPosition(n);
}

/** @p path below @p root (and the separator), or empty. */
static std::string_view
RelativeToRoot(std::string_view path, std::string_view root) noexcept
{
  while (root.size() > 1 && root.back() == '/')
    root.remove_suffix(1);
  if (root.empty() || !path.starts_with(root))
    return {};
  path.remove_prefix(root.size());
  if (root != "/") {
    if (path.empty() || path.front() != '/')
      return {};
    path.remove_prefix(1);
  }
  return path;
}

void
ImportJob::Run(OperationEnvironment &env)
{
  std::uint64_t total = 0;
  for (const auto &item : items)
    total += item.size;
  const unsigned range = total / 1024 > 0
    ? unsigned(std::min<std::uint64_t>(total / 1024, 0xffffffffu))
    : 1;
  env.SetProgressRange(range);
  env.SetProgressPosition(0);
  imported = failed = 0;
  cancelled = false;

  if (device == nullptr) {
    failed = unsigned(items.size());
    return;
  }

  const auto scaled = [range](std::uint64_t bytes) {
    return unsigned(std::min<std::uint64_t>(bytes / 1024, range));
  };

  std::uint64_t done = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ImportFile &item = items[i];
    if (env.IsCancelled()) {
      cancelled = true;
      break;
    }

    if (root.empty() || !Directory::Exists(Path{root.c_str()})) {
      failed += unsigned(items.size() - i);
      break;
    }

    const std::string_view relative = RelativeToRoot(item.path, root);
    if (!relative.empty() && device->IsDirectory(relative))
      continue;

    const std::string base_name = BaseNameOf(item.path);
    try {
      char text[128];
      snprintf(text, sizeof(text), "%s\n%s", TranslateText("Importing"),
               base_name.c_str());
      CropIncompleteUTF8(text);
      env.SetText(text);

      const unsigned start = scaled(done);
      SubOperationEnvironment sub{env, start,
                                  start + (scaled(done + item.size) - start)};

      if (relative.empty())
        throw std::runtime_error("bad relative path");
      const auto destination = ImportDestinationFor(Path{item.path.c_str()});
      if (destination.IsNull())
        throw std::runtime_error("Invalid import destination");
      const auto parent = destination.GetParent();
      Directory::CreateRecursive(parent);
      if (!Directory::Exists(parent))
        throw std::runtime_error("Import destination directory unavailable");

      device->CopyOut(relative, destination, &sub);
      RelocateIntoTypeDirectory(destination);
      ++imported;
    } catch (...) {
      ++failed;
      KeepFailedName(failed_names,
                     base_name.empty() ? item.path : base_name);
    }

    done += item.size;
    env.SetProgressPosition(scaled(done));
  }

  env.SetProgressPosition(range);
}

AllocatedPath
ImportDestinationFor(Path source)
{
  const Path base = source.GetBase();
  if (base.IsNull() || !base.IsValidFilename())
    return nullptr;

  if (const char *dir = GetMigrationTarget(source); dir != nullptr)
    return LocalPath(std::string{dir} + "/" + base.c_str());
  return LocalPath(base.c_str());
}

AllocatedPath
RelocateIntoTypeDirectory(Path path)
{
  const Path relative = path.RelativeTo(GetPrimaryDataPath());
  if (relative.IsNull() || std::strchr(relative.c_str(), '/') != nullptr)
    return AllocatedPath{path};
  const Path base = path.GetBase();
  if (base.IsNull())
    return AllocatedPath{path};

  const char *dir = GetMigrationTarget(path);
  if (dir == nullptr)
    return AllocatedPath{path};

  auto candidate = LocalPath(std::string{dir} + "/" + base.c_str());
  if (candidate == path || File::Exists(candidate))
    return AllocatedPath{path};

  Directory::CreateRecursive(candidate.GetParent());
  /* a file appearing there meanwhile is not replaced either */
  if (!File::RenameNoReplace(path, candidate))
    return AllocatedPath{path};
  return candidate;
}

std::string
FormatExportResult(unsigned exported, unsigned skipped, unsigned failed,
                   const std::vector<std::string> &failed_names)
{
  std::string text = Format(TranslateText("Exported %u file(s)"), exported);
  if (skipped > 0)
    text += Format(TranslateText("\nSkipped %u existing."), skipped);
  if (failed > 0) {
    text += Format(TranslateText("\nFailed %u."), failed);
    for (const auto &name : failed_names)
      text += Format("\n- %s", name.c_str());
  }
  return CutResultText(std::move(text));
}

std::string
FormatImportResult(bool cancelled, unsigned imported, unsigned failed,
                   const std::vector<std::string> &failed_names)
{
  std::string text;
  if (cancelled) {
    text = Format(TranslateText("Import canceled. Imported %u file(s)."),
                  imported);
    if (failed > 0)
      text += Format(TranslateText("\nFailed %u."), failed);
  } else if (failed > 0) {
    text = Format(TranslateText("Import finished: %u imported, %u failed."),
                  imported, failed);
    for (const auto &name : failed_names)
      text += Format("\n- %s", name.c_str());
  } else
    text = Format(TranslateText("Import finished: %u imported."), imported);
  return CutResultText(std::move(text));
}
