#include "ImportDataDialog.hpp"
#include "Foundation/Time/ISO8601.hpp"
#include "StorageDevice.hpp"
#include "StorageLocationPicker.hpp"
#include "StorageManager.hpp"
#include "TransferJobs.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Progress/JobDialog.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/Formatter/NumberFormatter.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>

std::vector<FileMultiSelectWidget::FileItem>
ListImportDirectory(StorageDevice *device, Path root, Path current,
                    ImportFileTable &table)
{
  std::vector<FileMultiSelectWidget::FileItem> items;
  table.clear();
  if (device == nullptr || current.IsNull())
    return items;

  if (current != root) {
    const AllocatedPath parent = current.GetParent();
    if (parent != current && Directory::Exists(parent))
      items.push_back({parent.c_str(), true, true, true});
  }

  const Path relative = current.RelativeTo(root);
  std::vector<DirEntry> entries;
  try {
    entries = device->ListEntries(relative.IsNull() ? std::string_view{}
                                                    : relative.ToStringView());
  } catch (...) {
    /* a location gone meanwhile lists nothing */
    LogError(std::current_exception());
  }

  for (const DirEntry &e : entries) {
    const auto path = AllocatedPath::Build(current, e.name);
    if (!e.is_directory) {
      ImportFileInfo info;
      if (e.size) {
        char buffer[32];
        FormatByteSize(buffer, sizeof(buffer), *e.size);
        info.size_text = buffer;
      }
      if (e.last_modified_ms)
        info.date_text = FormatISO8601UnixMilliseconds(*e.last_modified_ms);
      info.size = e.size;
      table.emplace(path.c_str(), std::move(info));
    }
    items.push_back({path.c_str(), e.is_directory, false, true});
  }

  std::sort(items.begin(), items.end(), CompareFileItems);
  return items;
}

ImportContainer::ImportContainer(Path source)
  :list([this]{
     return ListImportDirectory(device.get(), root, current, table);
   }, {}, TranslateTextInContext("Setting", "Files")),
   current(source), root(source),
   device(FindStorageDeviceForPath(source.c_str()))
{
  caption = TranslateTextInContext("Setting", "Source");

  list.SetSecondText([this](const FileMultiSelectWidget::FileItem &i) {
    if (i.is_directory)
      return std::string{};
    const auto f = table.find(i.path);
    return f != table.end() ? f->second.size_text : std::string{};
  });
  list.on_directory_activated = [this](const std::string &path) {
    SetCurrent(Path{path.c_str()});
  };
}

ImportContainer::~ImportContainer() noexcept = default;

void
ImportContainer::UpdateHeader() noexcept
{
  SetHeaderText(current.IsNull() ? TranslateText("(none)") : current.c_str());
}

void
ImportContainer::SetRoot(Path path)
{
  root = AllocatedPath{path};
  device = FindStorageDeviceForPath(path.c_str());
  SetCurrent(path);
}

void
ImportContainer::SetCurrent(Path path)
{
  current = AllocatedPath{path};
  UpdateHeader();
  list.Refresh();
}

void
ImportContainer::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  PrepareHeader(parent, rc);
  UpdateHeader();
}

static bool
IsContentUri(const std::string &path) noexcept
{
  return path.starts_with("content://");
}

void
ImportSelectedFiles(ImportContainer &container)
{
  const char *caption = TranslateTextInContext("Menu", "Import data");

  if (container.GetDevice() == nullptr) {
    show_message_box(TranslateText("The selected import location is no longer available."),
                     caption, MB_OK | MB_ICONWARNING);
    return;
  }

  const auto selected = container.GetList().GetSelectedPaths();
  if (selected.empty())
    return;

  std::vector<std::string> files;
  bool dropped_directory = false;
  for (const auto &path : selected) {
    if (IsContentUri(path) || !Directory::Exists(Path{path.c_str()}))
      files.push_back(path);
    else
      dropped_directory = true;
  }
  if (files.empty()) {
    show_message_box(TranslateText("Only files can be imported."), caption,
                     MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (dropped_directory)
    show_message_box(TranslateText("Selected directories are skipped. Only files will be imported."),
                     caption, MB_OK | MB_ICONINFORMATION);

  const ImportFileTable &table = container.GetTable();
  const auto size_of = [&table](const std::string &path) -> std::optional<std::uint64_t> {
    const auto f = table.find(path);
    return f != table.end() ? f->second.size : std::nullopt;
  };

  /* asked once, however many large files are ticked */
  for (const auto &path : files) {
    const auto size = size_of(path);
    if (size && *size > IMPORT_SIZE_QUESTION_BYTES) {
      if (show_message_box(TranslateText("One or more selected files exceed 250 MB. Continue?"),
                           caption, MB_YESNO) != IDYES)
        return;
      break;
    }
  }

  std::vector<ImportFile> items;
  for (const auto &path : files) {
    const auto destination = ImportDestinationFor(Path{path.c_str()});
    if (!destination.IsNull() && File::IsRegular(destination)) {
      char text[256];
      const Path base = destination.GetBase();
      snprintf(text, sizeof(text),
               TranslateText("'%s' already exists. Overwrite?"),
               base.IsNull() ? destination.c_str() : base.c_str());
      CropIncompleteUTF8(text);
      const int answer = show_message_box(text, caption, MB_YESNOCANCEL);
      if (answer == IDCANCEL)
        return;
      if (answer != IDYES)
        continue;
    }
    items.push_back({path, size_of(path).value_or(0)});
  }
  if (items.empty())
    return;

  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return;

  const std::size_t n = items.size();
  unsigned imported = 0, failed = 0;
  bool cancelled = false;
  std::vector<std::string> failed_names;
  ImportJob job{std::move(items), container.GetRoot().c_str(),
                container.GetDevice(), imported, failed, cancelled,
                failed_names};
  try {
    JobDialog(*main, UIGlobals::GetDialogLook(), TranslateText("Importing"),
              job, true);
  } catch (...) {
    ShowError(std::current_exception(), caption);
    return;
  }

  const bool was_cancelled = cancelled || imported + failed < n;
  show_message_box(FormatImportResult(was_cancelled, imported, failed,
                                      failed_names).c_str(),
                   caption, was_cancelled ? MB_OK | MB_ICONINFORMATION : MB_OK);
}

/** The last location while it is still there. */
static AllocatedPath
UsableLastLocation()
{
  const Path last = GetLastStorageLocation();
  if (last.IsNull())
    return nullptr;
  const std::string path{last.c_str()};
  if (IsContentUri(path) ? FindStorageDeviceForPath(path.c_str()) != nullptr
                         : Directory::Exists(last))
    return AllocatedPath{last};
  return nullptr;
}

void
ShowImportDataDialog()
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return;

  AllocatedPath source = UsableLastLocation();
  if (source.IsNull())
    source = PickStorageLocation();
  if (source.IsNull())
    return;

  WidgetDialog dialog(WidgetDialog::Full{}, *main, UIGlobals::GetDialogLook(),
                      TranslateText("Import data - choose files"));
  auto widget = std::make_unique<ImportContainer>(source);
  ImportContainer &container = *widget;

  dialog.AddButton(TranslateTextInContext("Button", "Choose location"),
                   [&container]{
    if (const auto chosen = PickStorageLocation(); !chosen.IsNull()) {
      SetLastStorageLocation(chosen);
      container.SetRoot(chosen);
    }
  });
  dialog.AddButton(TranslateTextInContext("Button", "Select all"),
                   [&container]{ container.GetList().SelectAllFiles(); });
  dialog.AddButton(TranslateTextInContext("Button", "Select none"),
                   [&container]{ container.GetList().SetAllSelected(false); });
  dialog.AddButton(TranslateText("Import"),
                   [&container]{ ImportSelectedFiles(container); });
  dialog.AddButton(TranslateTextInContext("Button", "Back"), 3);
  dialog.SetWidget(std::move(widget));
  dialog.ShowModal();
}
