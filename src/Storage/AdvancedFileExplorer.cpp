#include "AdvancedFileExplorer.hpp"
#include "Foundation/Time/ISO8601.hpp"
#include "DataLayoutMigration.hpp"
#include "Forms/DataField/Editors.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/UIGlobals.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Foundation/Formatter/NumberFormatter.hpp"
#include "Foundation/IO/FileTransaction.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace {

/** snprintf into a fixed buffer, cut at a whole UTF-8 character. */
template<std::size_t N, typename... Args>
void
Format(char (&buffer)[N], const char *format, Args... args) noexcept
{
  std::snprintf(buffer, N, format, args...);
  CropIncompleteUTF8(buffer);
}

/** The base name, or the whole path when it has none. */
const char *
BaseOf(const std::string &path) noexcept
{
  const Path base = Path(path.c_str()).GetBase();
  return base.IsNull() ? path.c_str() : base.c_str();
}

int
Ask(const char *text, const char *caption, unsigned flags = MB_YESNO)
{
  return show_message_box(text, caption, flags);
}

void
Inform(const char *text, const char *caption)
{
  show_message_box(text, caption, MB_OK | MB_ICONINFORMATION);
}

void
Fail(const char *text, const char *caption)
{
  show_message_box(text, caption, MB_OK | MB_ICONERROR);
}

bool
EnterText(const char *caption, char *buffer, std::size_t size)
{
  return DataFieldEditors::text_entry(caption, buffer, size, {}) &&
    buffer[0] != 0;
}

/** Writes @p source into @p target through a temporary file beside it. */
bool
CopyOne(Path source, Path target) noexcept
try {
  FileTransaction transaction(target);
  std::error_code ec;
  std::filesystem::copy_file(source.c_str(),
                             transaction.GetTemporaryPath().c_str(),
                             std::filesystem::copy_options::overwrite_existing,
                             ec);
  if (ec)
    return false;
  transaction.Commit();
  return true;
} catch (...) {
  LogError(std::current_exception());
  return false;
}

/** The profile's settings changed: write them at once, so that a crash
    or a restart finds the new places. */
void
SaveProfile() noexcept
{
  Profile::Save();
}

} // namespace

bool
IsInsideOrEqual(Path path, Path root) noexcept
{
  if (path.IsNull() || root.IsNull())
    return false;
  return path == root || !path.RelativeTo(root).IsNull();
}

std::string
ExplorerHeaderText(Path root, Path current)
{
  if (current.IsNull())
    return TranslateText("(none)");
  const Path relative = current.RelativeTo(root);
  return relative.IsNull() ? std::string("/") : std::string(relative.c_str());
}

std::vector<FileMultiSelectWidget::FileItem>
ListExplorerDirectory(Path root, Path current, bool folders_only,
                      ExplorerTextTable *texts)
{
  std::vector<FileMultiSelectWidget::FileItem> items;
  if (texts != nullptr)
    texts->clear();
  if (current.IsNull())
    return items;

  if (current != root) {
    const AllocatedPath parent = current.GetParent();
    if (parent != current && Directory::Exists(parent))
      items.push_back({parent.c_str(), true, true, true});
  }

  std::vector<DirEntry> entries;
  try {
    entries = ListDirEntries(current);
  } catch (...) {
    LogError(std::current_exception());
  }

  for (const DirEntry &e : entries) {
    if (folders_only && !e.is_directory)
      continue;
    auto path = AllocatedPath::Build(current, e.name);
    if (texts != nullptr && !e.is_directory) {
      ExplorerFileTexts t;
      if (e.size) {
        char buffer[32];
        FormatByteSize(buffer, sizeof(buffer), *e.size);
        t.size = buffer;
      }
      if (e.last_modified_ms)
        t.date = FormatISO8601UnixMilliseconds(*e.last_modified_ms);
      texts->emplace(path.c_str(), std::move(t));
    }
    items.push_back({path.c_str(), e.is_directory, false, true});
  }

  std::sort(items.begin(), items.end(), CompareFileItems);
  return items;
}

AdvancedExplorerContainer::AdvancedExplorerContainer(Path _root)
  :root(_root), current(_root),
   list([this]{
     return ListExplorerDirectory(root, current, false, &texts);
   }, {}, TranslateTextInContext("Setting", "Files"))
{
  caption = TranslateTextInContext("Storage", "Location");

  list.SetSecondText([this](const FileMultiSelectWidget::FileItem &i) {
    const auto t = texts.find(i.path);
    return t != texts.end() ? t->second.size : std::string{};
  });
  list.SetSecondRightText([this](const FileMultiSelectWidget::FileItem &i) {
    const auto t = texts.find(i.path);
    return t != texts.end() ? t->second.date : std::string{};
  });
  list.on_directory_activated = [this](const std::string &path) {
    SetCurrent(Path(path.c_str()));
  };
}

AdvancedExplorerContainer::~AdvancedExplorerContainer() noexcept = default;

std::string
AdvancedExplorerContainer::GetHeaderText() const
{
  return ExplorerHeaderText(root, current);
}

void
AdvancedExplorerContainer::SetCurrent(Path path)
{
  current = AllocatedPath{path};
  SetHeaderText(GetHeaderText().c_str());
  list.Refresh();
}

void
AdvancedExplorerContainer::Prepare(ContainerWindow &parent,
                                   const PixelRect &rc)
{
  PrepareHeader(parent, rc);
  SetHeaderText(GetHeaderText().c_str());
}

DirectoryPickerContainer::DirectoryPickerContainer(Path _root, Path start)
  :root(_root), current(start),
   list([this]{ return ListExplorerDirectory(root, current, true); },
        {}, TranslateTextInContext("Setting", "Folders"))
{
  caption = TranslateTextInContext("Setting", "Destination");
  list.SetCheckBoxes(false);
  list.on_directory_activated = [this](const std::string &path) {
    SetCurrent(Path(path.c_str()));
  };
}

DirectoryPickerContainer::~DirectoryPickerContainer() noexcept = default;

void
DirectoryPickerContainer::SetCurrent(Path path)
{
  current = AllocatedPath{path};
  SetHeaderText(ExplorerHeaderText(root, current).c_str());
  list.Refresh();
}

void
DirectoryPickerContainer::Prepare(ContainerWindow &parent,
                                  const PixelRect &rc)
{
  PrepareHeader(parent, rc);
  SetHeaderText(ExplorerHeaderText(root, current).c_str());
}

void
DeleteSelectedFiles(FileMultiSelectWidget &list)
{
  const char *caption = TranslateTextInContext("Button", "Delete");
  const auto paths = list.GetSelectedPaths();
  if (paths.empty()) {
    Inform(TranslateText("Select at least one file."), caption);
    return;
  }

  char question[256];
  if (paths.size() == 1)
    Format(question, TranslateText("Delete '%s'?"), BaseOf(paths.front()));
  else
    Format(question, TranslateText("Delete %u items?"), unsigned(paths.size()));
  if (Ask(question, caption) != IDYES)
    return;

  unsigned deleted = 0, failed = 0;
  std::vector<std::string> failed_names;
  for (const auto &path : paths) {
    if (unlink(path.c_str()) == 0) {
      ++deleted;
      continue;
    }
    ++failed;
    if (failed_names.size() < 5)
      failed_names.emplace_back(BaseOf(path));
  }

  if (failed > 0) {
    std::string text;
    {
      char head[256];
      Format(head, TranslateText("Deleted %u file(s). Failed %u."),
             deleted, failed);
      text = head;
    }
    for (const auto &name : failed_names) {
      text += "\n- ";
      text += name;
    }
    char buffer[256];
    Format(buffer, "%s", text.c_str());
    Fail(buffer, caption);
  } else {
    char buffer[128];
    Format(buffer, TranslateText("Deleted %u item(s)."), deleted);
    Inform(buffer, caption);
  }

  list.Refresh();
}

void
RenameSelectedFile(FileMultiSelectWidget &list)
{
  const char *caption = TranslateText("Rename");
  const auto paths = list.GetSelectedPaths();
  if (paths.size() != 1) {
    Inform(TranslateText("Select a single file to rename."), caption);
    return;
  }

  const std::string &path = paths.front();
  char name[256];
  Format(name, "%s", BaseOf(path));
  if (!EnterText(TranslateText("Rename file"), name, sizeof(name)))
    return;

  if (std::strchr(name, '/') != nullptr || std::strchr(name, '\\') != nullptr) {
    Fail(TranslateText("Invalid name."), caption);
    return;
  }

  const Path old_path{path.c_str()};
  if (old_path.GetBase().IsNull() || old_path.GetBase() == old_path) {
    Fail(TranslateText("Cannot determine parent path."), caption);
    return;
  }

  const auto new_path = AllocatedPath::Build(old_path.GetParent(), name);
  if (new_path.HasParentReference() || std::strcmp(name, ".") == 0) {
    Fail(TranslateText("Invalid name."), caption);
    return;
  }

  if (new_path == old_path)
    return;

  bool ok;
  if (File::Exists(new_path)) {
    if (Ask(TranslateText("Destination exists. Overwrite?"), caption) != IDYES)
      return;
    ok = File::Replace(old_path, new_path);
  } else
    ok = File::RenameNoReplace(old_path, new_path);

  if (!ok) {
    Fail(TranslateText("Rename failed."), caption);
    return;
  }
  list.Refresh();
}

TransferCounts
TransferFiles(std::span<const std::string> paths, Path root,
              Path destination, bool move)
{
  const char *caption = move ? TranslateText("Move files")
    : TranslateText("Copy files");

  TransferCounts counts;
  for (const auto &p : paths) {
    const Path source{p.c_str()};
    const Path base = source.GetBase();
    if (base.IsNull() || Directory::Exists(source)) {
      ++counts.skipped;
      continue;
    }

    const auto target = AllocatedPath::Build(destination, base.c_str());
    if (target == source || !IsInsideOrEqual(target, root) ||
        target.HasParentReference()) {
      ++counts.skipped;
      continue;
    }

    const bool exists = File::Exists(target);
    if (exists) {
      char question[256];
      Format(question, TranslateText("Overwrite '%s' with '%s'?"),
             target.GetBase().c_str(), base.c_str());
      if (Ask(question, caption, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        ++counts.skipped;
        continue;
      }
    }

    if (!move) {
      if (CopyOne(source, target))
        ++counts.done;
      else
        ++counts.failed;
      continue;
    }

    /* only what the pilot agreed to is replaced; a file that appeared
       meanwhile stays */
    const bool ok = exists ? File::Replace(source, target)
      : File::RenameNoReplace(source, target);
    if (!ok) {
      ++counts.failed;
      continue;
    }
    ++counts.done;
    if (RelocateProfilePaths(source, target))
      counts.profile_changed = true;
  }
  return counts;
}

std::optional<TransferDestination>
PickTransferDestination(Path root, Path start)
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return std::nullopt;

  WidgetDialog dialog(WidgetDialog::Full{}, *parent, UIGlobals::GetDialogLook(),
                      TranslateTextInContext("Menu", "Transfer files"));
  auto widget = std::make_unique<DirectoryPickerContainer>(root, start);
  DirectoryPickerContainer &picker = *widget;

  dialog.AddButton(TranslateTextInContext("Button", "Create folder"),
                   [&picker]{ CreateFolderInPicker(picker); });
  dialog.AddButton(TranslateTextInContext("Button", "Move"), 101);
  dialog.AddButton(TranslateText("Copy"), 102);
  dialog.AddButton(TranslateText("Cancel"), 3);
  dialog.SetWidget(std::move(widget));

  const int result = dialog.ShowModal();
  if (result != 101 && result != 102)
    return std::nullopt;
  return TransferDestination{result == 101, AllocatedPath{picker.GetCurrent()}};
}

void
CreateFolderInPicker(DirectoryPickerContainer &picker)
{
  const char *caption = TranslateTextInContext("Button", "Create folder");
  char name[256] = "";
  if (!EnterText(TranslateText("Create folder"), name, sizeof(name)))
    return;

  const auto path = AllocatedPath::Build(picker.GetCurrent(), name);
  if (!Path(name).IsValidFilename() || path.HasParentReference()) {
    Fail(TranslateText("Invalid folder name."), caption);
    return;
  }

  if (File::Exists(path)) {
    Inform(TranslateText("Folder already exists."), caption);
    return;
  }

  Directory::Create(path);
  if (!Directory::Exists(path)) {
    Fail(TranslateText("Failed to create folder."), caption);
    return;
  }
  picker.SetCurrent(path);
}

void
TransferSelectedFiles(FileMultiSelectWidget &list, Path root, Path current)
{
  const auto paths = list.GetSelectedPaths();
  if (paths.empty()) {
    Inform(TranslateText("Select at least one file."),
           TranslateText("Transfer to"));
    return;
  }

  const auto choice = PickTransferDestination(root, current);
  if (!choice)
    return;

  if (!Directory::Exists(choice->directory) ||
      !IsInsideOrEqual(choice->directory, root)) {
    Fail(TranslateText("Invalid destination folder."),
         TranslateText("Transfer to"));
    return;
  }

  const auto counts = TransferFiles(paths, root, choice->directory,
                                    choice->move);
  if (counts.profile_changed)
    SaveProfile();

  const char *caption = choice->move ? TranslateText("Move files")
    : TranslateText("Copy files");
  char text[256];
  Format(text, choice->move
         ? TranslateText("Moved %u file(s). Skipped %u. Failed %u.")
         : TranslateText("Copied %u file(s). Skipped %u. Failed %u."),
         counts.done, counts.skipped, counts.failed);

  if (counts.profile_changed) {
    if (counts.failed > 0) {
      std::string s = text;
      s += '\n';
      s += TranslateText("Restart recommended for moved configured files.");
      Format(text, "%s", s.c_str());
      Fail(text, caption);
    } else
      confirm_restart(text);
  } else if (counts.failed > 0)
    Fail(text, caption);
  else
    Inform(text, caption);

  list.Refresh();
}

void
OrganizeFiles(FileMultiSelectWidget &list)
{
  const char *caption = TranslateTextInContext("Button", "Organize files");
  const Path data = GetPrimaryDataPath();
  if (data.IsNull())
    return;

  const MigrationPlan plan = BuildMigrationPlan(data);
  char text[256];
  if (plan.moves.empty()) {
    Format(text, TranslateText("No files to organize.\nSkipped unknown: %u\nSkipped conflicts: %u"),
           plan.unknown, plan.conflicts);
    Inform(text, caption);
    return;
  }

  Format(text, TranslateText("Organize %u file(s)?\nSkipped unknown: %u\nSkipped conflicts: %u"),
         unsigned(plan.moves.size()), plan.unknown, plan.conflicts);
  if (Ask(text, caption) != IDYES)
    return;

  const OrganizeCounts counts = ApplyOrganizePlan(plan);
  if (counts.profile_changed)
    SaveProfile();

  Format(text, TranslateText("Organized %u file(s). Failed %u.\nSkipped unknown: %u\nSkipped conflicts: %u"),
         counts.organized, counts.failed, plan.unknown, plan.conflicts);
  if (counts.profile_changed)
    confirm_restart(text);
  else
    Inform(text, caption);

  list.Refresh();
}

void
ShowAdvancedFileExplorerDialog()
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  const Path data = GetPrimaryDataPath();
  if (parent == nullptr || data.IsNull())
    return;

  WidgetDialog dialog(WidgetDialog::Full{}, *parent, UIGlobals::GetDialogLook(),
                      TranslateTextInContext("Menu", "Advanced File Explorer"));
  auto widget = std::make_unique<AdvancedExplorerContainer>(data);
  AdvancedExplorerContainer &explorer = *widget;
  FileMultiSelectWidget &list = explorer.GetList();

  dialog.AddButton(TranslateTextInContext("Button", "Organize files"),
                   [&list]{ OrganizeFiles(list); });
  dialog.AddButton(TranslateText("Transfer to"), [&explorer]{
    TransferSelectedFiles(explorer.GetList(), explorer.GetRoot(),
                          explorer.GetCurrent());
  });
  dialog.AddButton(TranslateTextInContext("Button", "Delete"),
                   [&list]{ DeleteSelectedFiles(list); });
  dialog.AddButton(TranslateText("Rename"),
                   [&list]{ RenameSelectedFile(list); });
  dialog.AddButton(TranslateTextInContext("Button", "Select all"),
                   [&list]{ list.SelectAllFiles(); });
  dialog.AddButton(TranslateTextInContext("Button", "Select none"),
                   [&list]{ list.SetAllSelected(false); });
  dialog.AddButton(TranslateTextInContext("Button", "Back"), 3);
  dialog.SetWidget(std::move(widget));
  dialog.ShowModal();
}
