#include "RaspDownloadGlue.hpp"
#include "RaspMap.hpp"
#include "RaspSelection.hpp"
#include "RaspStore.hpp"
#include "Weather/Selection.hpp"
#include "Storage/Download/BackgroundDownloadProgress.hpp"
#include "Forms/Widget/Widget.hpp"
#include "Storage/Repository/FileRepository.hpp"
#include "Storage/Repository/RepositoryGlue.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileType.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/TruncateString.hpp"

#include <fmt/printf.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <mutex>

#include <utime.h>

namespace {

RaspDownloadGlue *the_glue = nullptr;

/* the configured file's name, read on the UI thread and by the
   listener */
std::mutex name_mutex;

} // namespace

RaspDownloadGlue *
GetRaspDownloadGlue() noexcept
{
  return the_glue;
}

void
SetRaspDownloadGlue(RaspDownloadGlue *glue) noexcept
{
  the_glue = glue;
}

std::string
GetRaspFileBaseName()
{
  const AllocatedPath path = Profile::GetPath("RaspFile");
  if (!path.IsNull() && !path.empty())
    return std::string(path.GetBase().ToStringView());
  return RASP_DEFAULT_FILE;
}

/** Updated from the UI thread; the listener only reads it. */
static std::string &
CachedBaseName() noexcept
{
  static std::string name = RASP_DEFAULT_FILE;
  return name;
}

static void
RefreshCachedBaseName()
{
  std::string name = GetRaspFileBaseName();
  const std::lock_guard lock{name_mutex};
  CachedBaseName() = std::move(name);
}

static bool
IsConfiguredRaspFile(std::string_view base) noexcept
{
  const std::lock_guard lock{name_mutex};
  return base == CachedBaseName();
}

bool
IsRaspRelatedDownload(const char *path) noexcept
{
  if (path == nullptr)
    return false;
  const std::string_view base = DownloadBaseName(path);
  return IsRepositoryIndexDownload(path) || IsConfiguredRaspFile(base);
}

RaspDownloadGlue::RaspDownloadGlue() noexcept
  :download_notify([this] { OnNotify(); }),
   progress_timer([this] { PollDownloadProgress(); }),
   listener(*this)
{
  RefreshCachedBaseName();
}

RaspDownloadGlue::~RaspDownloadGlue() noexcept
{
  Stop();
  if (the_glue == this)
    the_glue = nullptr;
}

void
RaspDownloadGlue::Register() noexcept
{
  if (listener_registered)
    return;
  Net::DownloadManager::AddListener(listener);
  listener_registered = true;
}

void
RaspDownloadGlue::Stop() noexcept
{
  if (listener_registered) {
    Net::DownloadManager::RemoveListener(listener);
    listener_registered = false;
  }
  StopProgress();
  download_seen = false;
  result = NONE;
  download_notify.ClearNotification();
}

void
RaspDownloadGlue::Listener::OnDownloadAdded(const char *path, int64_t,
                                            int64_t) noexcept
{
  if (!IsRaspRelatedDownload(path))
    return;
  glue.download_seen = true;
  glue.download_notify.SendNotification();
}

void
RaspDownloadGlue::Listener::OnDownloadComplete(const char *path) noexcept
{
  if (path == nullptr)
    return;

  if (IsRepositoryIndexDownload(path))
    glue.result = INDEX;
  else {
    const std::string_view base = DownloadBaseName(path);
    const std::string name(base);
    if (!MatchesFileType(name.c_str(), FileType::RASP))
      return;

    /* the repository compares the file's date with its entry's */
    const AllocatedPath local = LocalPathForType(name.c_str(), FileType::RASP);
    if (!local.IsNull())
      utime(local.c_str(), nullptr);

    if (!IsConfiguredRaspFile(base))
      return;
    glue.result = FILE_DONE;
  }
  glue.download_notify.SendNotification();
}

void
RaspDownloadGlue::Listener::OnDownloadError(const char *path,
                                            std::exception_ptr) noexcept
{
  if (path == nullptr || !IsConfiguredRaspFile(DownloadBaseName(path)))
    return;
  glue.result = FILE_FAILED;
  glue.download_notify.SendNotification();
}

void
RaspDownloadGlue::OnNotify() noexcept
{
  if (download_seen.exchange(false) && !progress_shown)
    StartProgress();

  switch (result.exchange(NONE)) {
  case FILE_DONE:
    StopProgress();
    try {
      SetMapOverlay(LoadRaspStore(false));
      RefreshCachedBaseName();
    } catch (...) {
      LogErrorWithMessage(std::current_exception(),
                          "RASP repository update failed");
    }
    ApplyWeatherOverlaySelection(true);
    RefreshWeatherControls();
    break;

  case FILE_FAILED:
    StopProgress();
    break;

  case INDEX:
    CheckRaspUpdate();
    break;

  default:
    break;
  }

  PollDownloadProgress();
}

void
RaspDownloadGlue::StartProgress() noexcept
{
  progress_shown = true;
  background_download_progress.Begin(TranslateText("Downloading RASP..."));
  background_download_progress.SetProgressRange(100);
  progress_timer.Schedule(std::chrono::milliseconds(200));
  PollDownloadProgress();
}

void
RaspDownloadGlue::StopProgress() noexcept
{
  if (!progress_shown)
    return;
  progress_shown = false;
  progress_timer.Cancel();
  background_download_progress.End();
}

namespace {

/** The first RASP-related download of the queue. */
class Poller final : public Net::DownloadListener {
public:
  bool found = false;
  std::string name;
  int64_t size = -1, position = -1;

  void OnDownloadAdded(const char *path, int64_t _size,
                       int64_t _position) noexcept override {
    if (found || !IsRaspRelatedDownload(path))
      return;
    found = true;
    name = std::string(DownloadBaseName(path));
    size = _size;
    position = _position;
  }

  void OnDownloadComplete(const char *) noexcept override {}
  void OnDownloadError(const char *, std::exception_ptr) noexcept override {}
};

} // namespace

void
RaspDownloadGlue::PollDownloadProgress() noexcept
{
  if (!progress_shown)
    return;

  Poller poller;
  Net::DownloadManager::Enumerate(poller);
  if (!poller.found) {
    if (result.load() != INDEX)
      StopProgress();
    return;
  }

  std::string display = poller.name;
  if (display.empty())
    display = TranslateText("Updating");
  else if (IsRepositoryIndexDownload(poller.name))
    display = TranslateText("Updating repository");

  std::string text;
  const bool known = poller.size > 0 && poller.position >= 0;
  if (known) {
    const unsigned percent =
      unsigned(std::min<int64_t>(poller.position * 100 / poller.size, 100));
    text = fmt::sprintf(TranslateText("%s (%u%%)..."), display.c_str(), percent);
  } else
    text = fmt::sprintf(TranslateText("%s..."), display.c_str());

  char buffer[128];
  CopyTruncateString(buffer, sizeof(buffer), text);
  background_download_progress.SetText(buffer);
  background_download_progress.SetProgressRange(100);
  if (known)
    background_download_progress.SetProgressPosition(
      unsigned(std::min<int64_t>(poller.position * 100 / poller.size, 100)));
}

/** Today's date (UTC). */
static BrokenDate
TodayUTC() noexcept
{
  return BrokenDateTime::NowUTC();
}

static const AvailableFile *
FindRaspEntry(const FileRepository &repository)
{
  return repository.FindByName(GetRaspFileBaseName());
}

void
RaspDownloadGlue::CheckRaspUpdate() noexcept
{
  try {
    RefreshCachedBaseName();
    FileRepository repository;
    LoadRepository(repository);
    if (repository.empty()) {
      RequestRepositoryDownload(false, true, true);
      return;
    }

    const AvailableFile *entry = FindRaspEntry(repository);
    if (entry == nullptr)
      return;

    const AllocatedPath local = LocalPathForType(entry->name.c_str(),
                                                 FileType::RASP);
    bool needed = local.IsNull() || !std::filesystem::exists(local.c_str());
    if (!needed) {
      const BrokenDate today = TodayUTC();
      needed = IsFileOlderThan(local, today) ||
        IsFileOlderThan(local, entry->update);
    }
    if (needed)
      entry->RequestDownload();
  } catch (...) {
    LogErrorWithMessage(std::current_exception(),
                        "RASP repository update failed");
  }
}

void
RaspDownloadGlue::DownloadRaspNow() noexcept
{
  try {
    RefreshCachedBaseName();
    RequestRepositoryDownload(true, true, true);
    FileRepository repository;
    LoadRepository(repository);
    if (const AvailableFile *entry = FindRaspEntry(repository))
      entry->RequestDownload();
  } catch (...) {
    LogErrorWithMessage(std::current_exception(),
                        "RASP repository download failed");
  }
}

void
RaspAutoUpdateCheck()
{
  const ComputerSettings *settings = WeatherMapOverlay::get_computer_settings();
  if (settings == nullptr || !settings->weather.rasp_auto_update)
    return;
  const auto &s = GetRaspSelection();
  if ((s.time_auto || !s.time.IsPlausible()) && GetRaspDownloadGlue() != nullptr)
    GetRaspDownloadGlue()->CheckRaspUpdate();
}
