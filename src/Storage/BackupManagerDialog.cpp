#include "BackupManagerDialog.hpp"
#include "Foundation/Time/ISO8601.hpp"
#include "Backup.hpp"
#include "StorageHooks.hpp"
#include "StorageLocationPicker.hpp"
#include "StorageManager.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/Progress/JobDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Foundation/Formatter/NumberFormatter.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/Exception.hpp"
#include "Toolkit/Look/DialogLook.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <strings.h>

std::vector<DirEntry>
ListBackupFiles(StorageDevice &device) noexcept
try {
  std::vector<DirEntry> files;
  for (auto &e : device.ListEntries({}))
    if (!e.is_directory && e.name.size() >= 4 &&
        strcasecmp(e.name.c_str() + e.name.size() - 4, ".tar") == 0)
      files.push_back(std::move(e));
  return files;
} catch (...) {
  return {};
}

void
BackupContainer::BackupListWidget::Prepare(ContainerWindow &parent,
                                           const PixelRect &rc)
{
  const DialogLook &look = UIGlobals::GetDialogLook();
  CreateList(parent, look, rc,
             row_renderer.CalculateLayout(look.text_font, look.small_font));
}

void
BackupContainer::BackupListWidget::OnPaintItem(Canvas &canvas,
                                               const PixelRect &rc,
                                               unsigned i) noexcept
{
  if (i >= backups.size())
    return;
  const BackupItem &item = backups[i];
  row_renderer.DrawFirstRow(canvas, rc, item.name);
  if (!item.size_text.empty())
    row_renderer.DrawRightSecondRow(canvas, rc, item.size_text);
  if (!item.date_text.empty())
    row_renderer.DrawSecondRow(canvas, rc, item.date_text);
}

BackupContainer::BackupContainer(const char *_target)
  :list(backups), target(_target != nullptr ? _target : "")
{
  caption = TranslateTextInContext("Storage", "Target");
}

BackupContainer::~BackupContainer() noexcept = default;

void
BackupContainer::SetTarget(std::string path)
{
  target = std::move(path);
  SetHeaderText(target.empty() ? TranslateText("(none)") : target.c_str());
  Refresh();
}

void
BackupContainer::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  PrepareHeader(parent, rc);
  SetHeaderText(target.empty() ? TranslateText("(none)") : target.c_str());
  Refresh();
}

void
BackupContainer::Unprepare() noexcept
{
  PropertyWidgetContainer::Unprepare();
  backups.clear();
}

void
BackupContainer::Refresh()
{
  backups.clear();
  if (!target.empty()) {
    if (const auto device = FindStorageDeviceForPath(target.c_str())) {
      try {
        for (const auto &e : ListBackupFiles(*device)) {
          BackupItem item{e.name, e.name, {}, {}};
          if (e.size) {
            char buffer[32];
            FormatByteSize(buffer, sizeof(buffer), *e.size);
            item.size_text = buffer;
          }
          if (e.last_modified_ms)
            item.date_text = FormatISO8601UnixMilliseconds(*e.last_modified_ms);
          backups.push_back(std::move(item));
        }
      } catch (...) {
        LogError(std::current_exception());
      }
    }
  }

  std::sort(backups.begin(), backups.end(), [](const auto &a, const auto &b){
    return a.name > b.name;
  });
  UpdateList();
}

void
BackupContainer::UpdateList() noexcept
{
  if (!list.IsDefined())
    return;
  ListControl &control = list.GetList();
  const unsigned cursor = control.GetCursorIndex();
  control.SetLength(backups.size());
  if (!backups.empty())
    control.SetCursorIndex(cursor < backups.size() ? cursor : 0);
  control.Invalidate();
}

bool
BackupContainer::GetSelectedBackup(std::string &path) const noexcept
{
  if (backups.empty() || !list.IsDefined())
    return false;
  const unsigned i = list.GetList().GetCursorIndex();
  if (i >= backups.size())
    return false;
  path = backups[i].path;
  return true;
}

void
BackupContainer::RemoveSelectedBackup() noexcept
{
  if (!list.IsDefined())
    return;
  const unsigned i = list.GetList().GetCursorIndex();
  if (i >= backups.size())
    return;
  backups.erase(backups.begin() + i);
  UpdateList();
}

/** Runs @p job under the progress dialog; false when it did not run to
    its end (cancelled). */
static bool
RunJob(const char *caption, Job &job)
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return false;
  return JobDialog(*parent, UIGlobals::GetDialogLook(), caption, job, true);
}

static std::string
TwoParagraphs(const char *a, const std::string &b)
{
  std::string text = a;
  text += "\n\n";
  text += b;
  return text;
}

void
OnCreateBackup(BackupContainer &container)
{
  const char *caption = TranslateTextInContext("Button", "Create backup");
  if (is_flying()) {
    show_message_box(TranslateText("Not available while flying."), caption,
                     MB_OK | MB_ICONWARNING);
    return;
  }
  if (container.GetTarget().empty()) {
    show_message_box(TranslateText("Select a target first."), caption,
                     MB_OK | MB_ICONERROR);
    return;
  }

  const std::time_t now = std::time(nullptr);
  std::tm local;
  localtime_r(&now, &local);

  unsigned count = 0;
  BackupJob job{container.GetTarget(), MakeBackupFileName(local), count};
  bool completed;
  try {
    completed = RunJob(TranslateText("Creating backup"), job);
  } catch (...) {
    job.failed = true;
    job.error = GetFullMessage(std::current_exception());
    completed = true;
  }
  if (!completed)
    return;

  if (job.failed) {
    show_message_box(TwoParagraphs(TranslateText("Backup failed."),
                                   job.error).c_str(),
                     caption, MB_OK | MB_ICONERROR);
    return;
  }

  container.Refresh();
  if (!job.left_out.empty()) {
    std::string text = TwoParagraphs(TranslateText("Backup complete."),
                                     TranslateText("Left out, being written right now:"));
    for (const auto &name : job.left_out) {
      text += '\n';
      text += name;
    }
    show_message_box(text.c_str(), caption, MB_OK | MB_ICONINFORMATION);
  }
}

namespace {

/** Deletes one file of a device on the job thread. */
class DeleteBackupJob final : public Job {
  std::shared_ptr<StorageDevice> device;
  std::string path;

public:
  DeleteBackupJob(std::shared_ptr<StorageDevice> _device,
                  std::string _path) noexcept
    :device(std::move(_device)), path(std::move(_path)) {}

  void Run(OperationEnvironment &env) override {
    env.SetText(path.c_str());
    if (!device->DeleteFile(path))
      throw std::runtime_error(fmt::format("Failed to delete {}", path));
  }
};

} // namespace

void
OnDeleteBackup(BackupContainer &container)
{
  const char *caption = TranslateTextInContext("Button", "Delete backup");
  if (container.GetTarget().empty()) {
    show_message_box(TranslateText("Select a target first."), caption,
                     MB_OK | MB_ICONERROR);
    return;
  }
  std::string path;
  if (!container.GetSelectedBackup(path)) {
    show_message_box(TranslateText("No backup files found in selected location."),
                     caption, MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (show_message_box(TranslateText("Delete this backup?"), caption,
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;

  auto device = FindStorageDeviceForPath(container.GetTarget().c_str());
  if (!device) {
    show_message_box(FormatDeviceNotFound(TranslateTextInContext("Storage", "Target")).c_str(),
                     caption, MB_OK | MB_ICONERROR);
    return;
  }

  /* the file goes while the pilot waits, so that a failure is seen */
  DeleteBackupJob job{std::move(device), path};
  try {
    if (!RunJob(caption, job))
      return;
  } catch (...) {
    show_message_box(GetFullMessage(std::current_exception()).c_str(),
                     caption, MB_OK | MB_ICONERROR);
    container.Refresh();
    return;
  }
  container.RemoveSelectedBackup();
}

void
ShowRestoreDialog(const char *location, const char *backup_file)
{
  const char *caption = TranslateTextInContext("Button", "Restore");
  if (is_flying()) {
    show_message_box(TranslateText("Not available while flying."), caption,
                     MB_OK | MB_ICONWARNING);
    return;
  }
  if (show_message_box(TranslateText("Restoring will overwrite existing data. Continue?"),
                       caption, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;

  unsigned restored = 0, failed = 0;
  RestoreJob job{location != nullptr ? location : "",
                 backup_file != nullptr ? backup_file : "", restored, failed};
  try {
    if (!RunJob(TranslateText("Restoring backup"), job))
      return;
  } catch (...) {
    job.failed = true;
    job.error = GetFullMessage(std::current_exception());
  }

  if (job.failed) {
    show_message_box(TwoParagraphs(TranslateText("Restore failed."),
                                   job.error).c_str(),
                     caption, MB_OK | MB_ICONERROR);
    if (restored == 0)
      return;
  }

  /* the files on disk are newer than what this run holds in memory */
  Profile::SetReadOnly();

  char text[256];
  if (failed == 0)
    snprintf(text, sizeof(text), "%s", TranslateText("Restore complete."));
  else
    snprintf(text, sizeof(text),
             TranslateText("Restore finished with %u failed files."), failed);
  announce_restart(text);
}

void
ShowBackupManagerDialogWithTarget(const char *target)
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return;

  if (target == nullptr && !GetLastStorageLocation().IsNull())
    target = GetLastStorageLocation().c_str();

  WidgetDialog dialog(WidgetDialog::Full{}, *parent, UIGlobals::GetDialogLook(),
                      TranslateTextInContext("Menu", "Backup manager"));
  auto widget = std::make_unique<BackupContainer>(target);
  BackupContainer &container = *widget;

  dialog.AddButton(TranslateTextInContext("Button", "Choose location"),
                   [&container]{
    if (const auto chosen = PickStorageLocation(); !chosen.IsNull())
      container.SetTarget(chosen.c_str());
  });
  dialog.AddButton(TranslateTextInContext("Button", "Create backup"),
                   [&container]{ OnCreateBackup(container); });
  dialog.AddButton(TranslateTextInContext("Button", "Restore backup"),
                   [&container]{
    const char *caption = TranslateTextInContext("Button", "Restore backup");
    std::string path;
    if (container.GetTarget().empty())
      show_message_box(TranslateText("Select a target first."), caption,
                       MB_OK | MB_ICONERROR);
    else if (container.GetSelectedBackup(path))
      ShowRestoreDialog(container.GetTarget().c_str(), path.c_str());
    else
      show_message_box(TranslateText("No backup files found in selected location."),
                       caption, MB_OK | MB_ICONINFORMATION);
  });
  dialog.AddButton(TranslateTextInContext("Button", "Delete backup"),
                   [&container]{ OnDeleteBackup(container); });
  dialog.AddButton(TranslateTextInContext("Button", "Back"), 3);
  dialog.GetButtonPanel().StartSelection(0);
  dialog.SetWidget(std::move(widget));
  dialog.ShowModal();
}

void
ShowBackupDialog()
{
  ShowBackupManagerDialogWithTarget(nullptr);
}
