#include "ManagedFileListWidget.hpp"
#include "Storage/Repository/DownloadCheck.hpp"
#include "Storage/Repository/RepositoryGlue.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/List/ListPicker.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/Formatter/NumberFormatter.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/UTF8.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"
#include "Foundation/Util/Exception.hpp"
#include "Toolkit/Controls/FileListItemRenderer.hpp"
#include "Toolkit/Look/DialogLook.hpp"

#include <cstdio>
#include <utility>

namespace {

std::string
FormatModification(Path path)
{
  const auto t = BrokenDateTime::FromTimePoint(File::GetLastModification(path));
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%04u-%02u-%02uT%02u:%02u:%02uZ",
                unsigned(t.year), unsigned(t.month), unsigned(t.day),
                unsigned(t.hour), unsigned(t.minute), unsigned(t.second));
  return buffer;
}

std::string
KeyOf(const char *path)
{
  return std::string{DownloadBaseName(path)};
}

} // namespace

ManagedFileListWidget::~ManagedFileListWidget() noexcept
{
  Net::DownloadManager::RemoveListener(*this);
}

void
ManagedFileListWidget::CreateButtons(ButtonPanel &panel)
{
  update_button = &panel.Add(TranslateTextInContext("Button", "Update"),
                             [this]{ UpdateCursor(); });
  add_button = &panel.Add(TranslateTextInContext("Button", "Add"),
                          [this]{ Add(); });
  abort_button = &panel.Add(TranslateText("Abort"),
                            [this]{ AbortCursor(); });
  update_all_button = &panel.Add(TranslateText("Update all"),
                                 [this]{ UpdateAll(); });
  UpdateButtons();
}

void
ManagedFileListWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  const DialogLook &look = UIGlobals::GetDialogLook();
  CreateList(parent, look, rc,
             row_renderer.CalculateLayout(look.text_font, look.small_font));

  LoadRepositoryFiles();
  RefreshList();
  UpdateButtons();

  Net::DownloadManager::AddListener(*this);
  Net::DownloadManager::Enumerate(*this);
}

void
ManagedFileListWidget::Unprepare() noexcept
{
  refresh_download_timer.Cancel();
  Net::DownloadManager::RemoveListener(*this);
  download_notify.ClearNotification();
  DeleteWindow();
}

void
ManagedFileListWidget::Show(const PixelRect &rc)
{
  ListWidget::Show(rc);

  if (!shown_once) {
    shown_once = true;
    index_requested = true;
    RefreshRepositoryOnFirstShow();
  }
}

void
ManagedFileListWidget::LoadRepositoryFiles() noexcept
{
  repository.Clear();
  try {
    LoadRepository(repository);
  } catch (...) {
    LogError(std::current_exception());
  }
}

void
ManagedFileListWidget::RefreshList() noexcept
{
  items.clear();
  any_out_of_date = false;

  for (const auto &file : repository.files) {
    std::optional<DownloadStatus> status;
    bool is_failed;
    {
      const std::lock_guard lock{mutex};
      if (auto i = downloads.find(file.name); i != downloads.end())
        status = i->second;
      is_failed = failed.contains(file.name);
    }

    /* one row per name: a later index's entry of the same name is the
       same local file */
    if (std::any_of(items.begin(), items.end(), [&](const FileItem &item){
          return item.name == file.name; }))
      continue;

    AllocatedPath path;
    try {
      path = LocalPathForType(file.name.c_str(), file.type);
    } catch (...) {
      continue;
    }

    const bool exists = File::IsRegular(path);
    if (!exists && !status)
      continue;

    FileItem item;
    item.name = file.name;
    item.type = file.type;
    item.failed = is_failed;
    if (exists) {
      item.out_of_date = IsFileOlderThan(path, file.update);
      any_out_of_date |= item.out_of_date;

      char buffer[32];
      FormatByteSize(buffer, sizeof(buffer), File::GetSize(path));
      item.size = buffer;
      item.last_modified = FormatModification(path);
    }
    if (status) {
      item.downloading = true;
      item.download_status = *status;
    }
    items.push_back(std::move(item));
  }

  if (IsDefined())
    GetList().SetLength(std::max<std::size_t>(items.size(), 1));

  if (std::any_of(items.begin(), items.end(),
                  [](const FileItem &i){ return i.downloading; }) &&
      !refresh_download_timer.IsActive())
    refresh_download_timer.Schedule(std::chrono::seconds{1});

  if (IsDefined())
    GetList().Invalidate();
}

const ManagedFileListWidget::FileItem *
ManagedFileListWidget::GetCursorItem() const noexcept
{
  if (!IsDefined() || items.empty())
    return nullptr;
  const unsigned i = GetList().GetCursorIndex();
  return i < items.size() ? &items[i] : nullptr;
}

void
ManagedFileListWidget::UpdateButtons() noexcept
{
  const FileItem *item = GetCursorItem();
  if (update_button != nullptr)
    update_button->SetEnabled(item != nullptr &&
                              repository.FindByName(item->name) != nullptr);
  if (abort_button != nullptr)
    abort_button->SetEnabled(item != nullptr && item->downloading);
  if (update_all_button != nullptr)
    update_all_button->SetEnabled(!items.empty() && any_out_of_date);
  if (add_button != nullptr)
    add_button->SetEnabled(true);
}

void
ManagedFileListWidget::OnPaintItem(Canvas &canvas, const PixelRect &rc,
                                   unsigned index) noexcept
{
  if (items.empty()) {
    row_renderer.DrawFirstRow(canvas, rc, index_unavailable
                              ? TranslateText("Failed to download the repository index.")
                              : TranslateText("None"));
    row_renderer.DrawSecondRow(canvas, rc,
                               TranslateText("Press here to download"));
    return;
  }

  if (index >= items.size())
    return;

  const FileItem &item = items[index];
  row_renderer.DrawFirstRow(canvas, rc, item.name);

  char buffer[128];
  if (item.downloading) {
    const auto &s = item.download_status;
    if (s.position < 0) {
      row_renderer.DrawRightFirstRow(canvas, rc, TranslateText("Queued"));
    } else if (s.size > 0) {
      std::snprintf(buffer, sizeof(buffer), "%s (%u%%)",
                    TranslateText("Downloading"),
                    unsigned(s.position * 100 / s.size));
      row_renderer.DrawRightFirstRow(canvas, rc, buffer);
    } else {
      char size[32];
      FormatByteSize(size, sizeof(size), uint64_t(s.position));
      std::snprintf(buffer, sizeof(buffer), "%s (%s)",
                    TranslateText("Downloading"), size);
      row_renderer.DrawRightFirstRow(canvas, rc, buffer);
    }
  } else if (item.failed) {
    row_renderer.DrawRightFirstRow(canvas, rc, TranslateText("Error"));
  }

  row_renderer.DrawSecondRow(canvas, rc, item.size);
  if (item.out_of_date)
    row_renderer.DrawRightSecondRow(canvas, rc,
                                    TranslateText("Update available"));
  else
    row_renderer.DrawRightSecondRow(canvas, rc, item.last_modified);
}

void
ManagedFileListWidget::OnCursorMoved(unsigned) noexcept
{
  UpdateButtons();
}

bool
ManagedFileListWidget::CanActivateItem(unsigned) const noexcept
{
  return items.empty();
}

void
ManagedFileListWidget::OnActivateItem(unsigned) noexcept
{
  if (items.empty())
    Add();
}

void
ManagedFileListWidget::Download(const AvailableFile &file)
{
  if (!NameFitsFileType(file.name.c_str(), file.type)) {
    /* room for the longest translation; a cut name ends on a whole
       character */
    char buffer[1024];
    std::snprintf(buffer, sizeof(buffer),
                  TranslateText("The repository entry \"%s\" has no file name extension that fits its type.  The file would be downloaded but not found again."),
                  file.name.c_str());
    CropIncompleteUTF8(buffer);
    show_message_box(buffer, TranslateText("File Manager"),
                   MB_OK | MB_ICONWARNING);
    return;
  }

  file.RequestDownload();
}

void
ManagedFileListWidget::UpdateCursor()
{
  const FileItem *item = GetCursorItem();
  if (item == nullptr)
    return;

  if (const AvailableFile *file = repository.FindByName(item->name))
    Download(*file);
}

void
ManagedFileListWidget::AbortCursor() noexcept
{
  const FileItem *item = GetCursorItem();
  if (item == nullptr)
    return;

  if (const AvailableFile *file = repository.FindByName(item->name)) {
    const auto relative = file->GetRelativePath();
    Net::DownloadManager::Cancel(relative.c_str());
  } else {
    Net::DownloadManager::Cancel(item->name.c_str());
  }
}

void
ManagedFileListWidget::UpdateAll()
{
  for (const auto &item : items) {
    const AvailableFile *file = repository.FindByName(item.name);
    if (file != nullptr && file->IsOutOfDate())
      file->RequestDownload();
  }
}

void
ManagedFileListWidget::Add()
{
  std::vector<const AvailableFile *> candidates;
  {
    const std::lock_guard lock{mutex};
    for (const auto &file : repository.files) {
      if (file.name.empty() || downloads.contains(file.name))
        continue;
      if (std::any_of(items.begin(), items.end(), [&](const FileItem &i){
            return i.name == file.name; }))
        continue;
      if (std::any_of(candidates.begin(), candidates.end(),
                      [&](const AvailableFile *c){ return c->name == file.name; }))
        continue;
      candidates.push_back(&file);
    }
  }

  if (candidates.empty()) {
    if (repository.empty()) {
      index_requested = true;
      RequestRepositoryDownload(true, true, true);
    }
    return;
  }

  std::vector<FileListEntry> entries;
  entries.reserve(candidates.size());
  for (const auto *c : candidates)
    entries.push_back({c->name, c->description,
                       c->update.year != 0 ? c->update : BrokenDate::Invalid()});

  AddFileListItemRenderer renderer(entries, UIGlobals::GetDialogLook());
  const int i = ListPicker(TranslateText("Select a file"), entries.size(), 0,
                           renderer.GetRowHeight(), renderer);
  if (i < 0 || unsigned(i) >= candidates.size())
    return;

  /* the picker ran a modal loop: copy before the repository may reload */
  const AvailableFile chosen = *candidates[i];
  Download(chosen);
}

void
ManagedFileListWidget::OnTimer() noexcept
{
  bool active;
  {
    const std::lock_guard lock{mutex};
    active = !downloads.empty();
  }

  if (!active) {
    refresh_download_timer.Cancel();
    return;
  }

  Net::DownloadManager::Enumerate(*this);
  RefreshList();
  UpdateButtons();
}

void
ManagedFileListWidget::OnDownloadNotification() noexcept
{
  bool modified, index_failed;
  std::vector<Problem> new_problems;
  {
    const std::lock_guard lock{mutex};
    modified = std::exchange(repository_modified, false);
    index_failed = std::exchange(repository_failed, false);
    new_problems = std::exchange(problems, {});
  }

  if (modified) {
    index_unavailable = false;
    LoadRepositoryFiles();
  }
  if (index_failed)
    index_unavailable = true;

  RefreshList();
  UpdateButtons();

  /* one message per request of this page: the failures of the other
     indexes, or of a request another dialog made, show on the page */
  if (index_failed && std::exchange(index_requested, false))
    show_message_box(TranslateText("Failed to download the repository index."),
                   TranslateText("Error"), MB_OK | MB_ICONERROR);

  for (const auto &p : new_problems) {
    char buffer[320];
    std::snprintf(buffer, sizeof(buffer), "%s\n%s", p.name.c_str(),
                  p.message.c_str());
    show_message_box(buffer, TranslateText("File Manager"),
                   MB_OK | MB_ICONWARNING);
  }
}

void
ManagedFileListWidget::OnDownloadAdded(const char *path, int64_t size,
                                       int64_t position) noexcept
{
  const std::string key = KeyOf(path);
  {
    const std::lock_guard lock{mutex};
    downloads.insert_or_assign(key, DownloadStatus{size, position});
    failed.erase(key);
  }
  download_notify.SendNotification();
}

void
ManagedFileListWidget::OnDownloadComplete(const char *path) noexcept
{
  const std::string key = KeyOf(path);
  {
    const std::lock_guard lock{mutex};
    downloads.erase(key);
    if (key == "repository") {
      repository_modified = true;
      repository_failed = false;
    } else if (key.starts_with("user_repository_")) {
      repository_modified = true;
    }
  }
  download_notify.SendNotification();
}

void
ManagedFileListWidget::OnDownloadError(const char *path,
                                       std::exception_ptr error) noexcept
{
  const std::string key = KeyOf(path);

  /* a refused check, a wrong digest, an HTTP error: the old file
     stayed, the pilot is told why */
  std::string message;
  if (error)
    message = GetFullMessage(error);

  {
    const std::lock_guard lock{mutex};
    downloads.erase(key);
    if (key == "repository") {
      repository_failed = true;
    } else {
      failed.insert(key);
      /* a cancel (no error) needs no message; the other indexes fail
         quietly, as their refresh does in the background */
      if (!message.empty() && !IsRepositoryIndexDownload(key))
        problems.push_back({key, std::move(message)});
    }
  }
  download_notify.SendNotification();
}

void
ShowFileManager()
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return;

  TWidgetDialog<ManagedFileListWidget>
    dialog(WidgetDialog::Full{}, *main, UIGlobals::GetDialogLook(),
           TranslateText("File Manager"));
  auto &widget = dialog.CreateWidget();
  widget.CreateButtons(dialog.GetButtonPanel());
  dialog.AddButton(TranslateText("Close"), 3);
  dialog.ShowModal();
}
