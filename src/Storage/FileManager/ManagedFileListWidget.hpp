#pragma once

#include "Storage/Download/DownloadManager.hpp"
#include "Storage/Repository/FileRepository.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Toolkit/Controls/ListItemRenderer.hpp"
#include "Toolkit/Window/Notify.hpp"
#include "Toolkit/Window/Timer.hpp"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class Button;
class ButtonPanel;

/**
 * The files of the repositories that are in the data directory or being
 * downloaded: their size, date, download state and available updates;
 * "Update", "Add", "Abort" and "Update all".  The downloads run in the
 * queue; this list only queues, cancels and watches them.
 */
class ManagedFileListWidget final : public ListWidget,
                                    Net::DownloadListener {
public:
  struct DownloadStatus {
    int64_t size, position;
  };

  struct FileItem {
    std::string name;
    /** empty while the file is not there */
    std::string size, last_modified;
    FileType type = FileType::UNKNOWN;
    bool downloading = false, failed = false, out_of_date = false;
    DownloadStatus download_status{-1, -1};
  };

  /** a download refused by its check, or failed, with its message */
  struct Problem {
    std::string name;
    std::string message;
  };

private:
  FileRepository repository;
  std::vector<FileItem> items;

  TwoTextRowsRenderer row_renderer;

  /* filled by the download events from any thread */
  std::mutex mutex;
  std::map<std::string, DownloadStatus, std::less<>> downloads;
  std::set<std::string, std::less<>> failed;
  std::vector<Problem> problems;
  bool repository_modified = false, repository_failed = false;

  bool any_out_of_date = false;

  UI::Notify download_notify{[this]{ OnDownloadNotification(); }};
  UI::PeriodicTimer refresh_download_timer{[this]{ OnTimer(); }};

  Button *update_button = nullptr, *add_button = nullptr,
    *abort_button = nullptr, *update_all_button = nullptr;

  bool shown_once = false;

  /* UI thread: this page asked for the index (shown first, "Add") and
     has not yet told of a failure; the last index download failed */
  bool index_requested = false, index_unavailable = false;

public:
  ManagedFileListWidget() noexcept = default;
  ~ManagedFileListWidget() noexcept;

  void CreateButtons(ButtonPanel &panel);

  const std::vector<FileItem> &GetItems() const noexcept {
    return items;
  }

  /** The last download of the main index failed: the empty page says so. */
  bool IsIndexUnavailable() const noexcept {
    return index_unavailable;
  }

  const FileRepository &GetRepository() const noexcept {
    return repository;
  }

  /** The button actions. */
  void UpdateCursor();
  void Add();
  void AbortCursor() noexcept;
  void UpdateAll();

  /* Widget */
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Unprepare() noexcept override;
  void Show(const PixelRect &rc) override;

  /* ListItemRenderer */
  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned index) noexcept override;
  unsigned GetRowHeight() const noexcept override {
    return row_renderer.GetRowHeight();
  }

  /* ListCursorHandler */
  void OnCursorMoved(unsigned index) noexcept override;
  bool CanActivateItem(unsigned index) const noexcept override;
  void OnActivateItem(unsigned index) noexcept override;

private:
  void LoadRepositoryFiles() noexcept;
  void RefreshList() noexcept;
  void UpdateButtons() noexcept;
  [[gnu::pure]] const FileItem *GetCursorItem() const noexcept;
  void Download(const AvailableFile &file);
  void OnDownloadNotification() noexcept;
  void OnTimer() noexcept;

  /* DownloadListener */
  void OnDownloadAdded(const char *path, int64_t size,
                       int64_t position) noexcept override;
  void OnDownloadComplete(const char *path) noexcept override;
  void OnDownloadError(const char *path,
                       std::exception_ptr error) noexcept override;
};

/** The modal "File Manager" dialog. */
void
ShowFileManager();
