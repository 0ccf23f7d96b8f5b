#include "ProgressDownload.hpp"
#include "DownloadManager.hpp"
#include "Forms/Progress/ProgressDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "NetClient/Download.hpp"
#include "Toolkit/Window/Notify.hpp"
#include "Toolkit/Window/Timer.hpp"

#include <mutex>
#include <string>

namespace {

/** Drives one progress dialog from the events of its own download. */
class DownloadProgress final : public Net::DownloadListener {
  ProgressDialog &dialog;
  const std::string path;

  UI::PeriodicTimer update_timer{[this]{ Net::DownloadManager::Enumerate(*this); }};
  UI::Notify notify{[this]{ OnNotify(); }};

  std::mutex mutex;
  bool range_set = false, done = false, success = false;
  std::exception_ptr error;

public:
  DownloadProgress(ProgressDialog &_dialog, const char *_path)
    :dialog(_dialog), path(_path) {
    update_timer.Schedule(std::chrono::seconds{1});
    Net::DownloadManager::AddListener(*this);
  }

  ~DownloadProgress() noexcept {
    Net::DownloadManager::RemoveListener(*this);
    update_timer.Cancel();
    notify.ClearNotification();
  }

  std::exception_ptr TakeError() noexcept {
    const std::lock_guard lock{mutex};
    return std::exchange(error, {});
  }

  /* DownloadListener; on the UI thread, except completion */
  void OnDownloadAdded(const char *_path, int64_t size,
                       int64_t position) noexcept override {
    if (path != _path)
      return;

    /* Enqueue() and Enumerate() are called on the UI thread */
    const std::lock_guard lock{mutex};
    if (done)
      return;
    if (!range_set && size >= 0) {
      range_set = true;
      dialog.SetProgressRange(unsigned(size / 1024));
    }
    if (range_set && position >= 0)
      dialog.SetProgressPosition(unsigned(position / 1024));
  }

  void OnDownloadComplete(const char *_path) noexcept override {
    if (path != _path)
      return;
    const std::lock_guard lock{mutex};
    if (done)
      return;
    done = success = true;
    notify.SendNotification();
  }

  void OnDownloadError(const char *_path,
                       std::exception_ptr _error) noexcept override {
    if (path != _path)
      return;
    const std::lock_guard lock{mutex};
    if (done)
      return;
    done = true;
    error = std::move(_error);
    notify.SendNotification();
  }

private:
  void OnNotify() noexcept {
    bool ok;
    {
      const std::lock_guard lock{mutex};
      ok = success;
    }
    dialog.SetModalResult(ok ? JobProgressDialog::RESULT_OK
                          : JobProgressDialog::RESULT_CANCEL);
  }
};

} // namespace

AllocatedPath
DownloadWithProgressDialog(const char *caption, const char *uri,
                           const char *path, FileType type,
                           const SHA256State::Digest *sha256)
{
  if (uri == nullptr || *uri == 0 || path == nullptr || *path == 0)
    return nullptr;

  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr || !Net::DownloadManager::IsAvailable())
    return nullptr;

  ProgressDialog dialog(*main, UIGlobals::GetDialogLook(), caption);
  const Path base = Path{path}.GetBase();
  dialog.SetText(base.IsNull() ? path : base.c_str());
  dialog.AddCancelButton({});

  int result;
  std::exception_ptr error;
  {
    DownloadProgress progress(dialog, path);
    Net::DownloadManager::Enqueue(uri, path, type, sha256);
    result = dialog.ShowModal();
    error = progress.TakeError();
  }

  if (result == JobProgressDialog::RESULT_OK)
    return ResolveDataPath(path);

  Net::DownloadManager::Cancel(path);
  if (error)
    std::rethrow_exception(error);
  return nullptr;
}
