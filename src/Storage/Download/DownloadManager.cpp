#include "DownloadManager.hpp"
#include "Storage/Repository/DownloadCheck.hpp"
#include "Storage/Repository/RepositoryGlue.hpp"
#include "NetClient/Curl/Global.hpp"
#include "NetClient/Download.hpp"
#include "Foundation/OS/Event/CoInjectTask.hpp"
#include "Foundation/OS/Event/InjectEvent.hpp"
#include "Foundation/OS/Event/Loop.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Net {

namespace {

struct DownloadQueueItem {
  std::uint64_t id;
  std::string uri, path;
  FileType type;
  std::optional<SHA256State::Digest> sha256;
};

/** The body of one download, on the I/O loop. */
Co::Task<void>
RunDownload(CurlGlobal &curl, DownloadQueueItem item, ProgressListener &progress)
{
  const AllocatedPath target = ResolveDataPath(item.path);
  Directory::CreateRecursive(target.GetParent());

  DownloadChecks checks;
  checks.web_only = true;
  if (item.sha256)
    checks.expected_sha256 = &*item.sha256;
  if (item.type != FileType::UNKNOWN)
    checks.before_commit = [type = item.type](Path tmp){
      const unsigned code = CheckDownloadedFile(tmp, type);
      if (const char *message = GetDownloadCheckMessage(code))
        throw DownloadCheckError(code, message);
    };

  const std::string name{DownloadBaseName(item.path)};
  try {
    co_await CoDownloadToFile(curl, std::move(item.uri), target.Clone(),
                              std::move(checks), progress);
  } catch (const DownloadCheckError &) {
    throw;
  } catch (...) {
    std::throw_with_nested(std::runtime_error(fmt::format("Failed to download {}",
                                                          name)));
  }
}

class DownloadManagerThread final : public ProgressListener {
  CurlGlobal &curl;

  Co::InjectTask task;

  /* every transfer is started on the I/O thread, never inside the
     completion of the one before */
  InjectEvent start_event;

  std::mutex mutex;
  int64_t total = -1, position = -1;
  std::list<DownloadQueueItem> queue;
  /** the item the task runs; 0 = none */
  std::uint64_t running_id = 0;
  std::uint64_t next_id = 1;
  bool shutdown = false;

  /* recursive: a listener may remove itself (or queue) while it is
     being told */
  std::recursive_mutex listener_mutex;
  using ListenerList = std::list<DownloadListener *>;
  ListenerList listeners;
  /** the next listener of each walk in progress */
  std::vector<ListenerList::iterator *> cursors;

public:
  explicit DownloadManagerThread(CurlGlobal &_curl) noexcept
    :curl(_curl), task(curl.GetEventLoop()),
     start_event(curl.GetEventLoop(), [this]{ StartFront(); }) {}

  EventLoop &GetEventLoop() const noexcept {
    return curl.GetEventLoop();
  }

  void AddListener(DownloadListener &l) noexcept {
    const std::lock_guard lock{listener_mutex};
    listeners.push_front(&l);
  }

  void RemoveListener(DownloadListener &l) noexcept {
    const std::lock_guard lock{listener_mutex};
    auto i = std::find(listeners.begin(), listeners.end(), &l);
    if (i == listeners.end())
      return;
    for (auto *cursor : cursors)
      if (*cursor == i)
        ++*cursor;
    listeners.erase(i);
  }

  void Enumerate(DownloadListener &l) noexcept {
    const std::lock_guard lock{mutex};
    for (const auto &item : queue) {
      if (item.id == running_id && position >= 0)
        l.OnDownloadAdded(item.path.c_str(), total, position);
      else
        l.OnDownloadAdded(item.path.c_str(), -1, -1);
    }
  }

  void Enqueue(const char *uri, const char *path, FileType type,
               const SHA256State::Digest *sha256) noexcept {
    try {
      /* held until the listeners heard of the new item: a download that
         fails at once must not tell its end before its start */
      const std::lock_guard listeners_lock{listener_mutex};
      {
        const std::lock_guard lock{mutex};
        if (shutdown)
          return;
        if (std::any_of(queue.begin(), queue.end(), [path](const auto &i){
              return i.path == path; }))
          return;

        DownloadQueueItem item{next_id++, uri, path, type, std::nullopt};
        if (sha256 != nullptr)
          item.sha256 = *sha256;
        queue.push_back(std::move(item));
        if (running_id == 0)
          start_event.Schedule();
      }

      NotifyListeners([path](DownloadListener &l){
        l.OnDownloadAdded(path, -1, -1);
      });
    } catch (...) {
      LogError(std::current_exception());
    }
  }

  void Cancel(const char *path) noexcept {
    std::uint64_t id;
    {
      const std::lock_guard lock{mutex};
      auto i = FindPath(path);
      if (i == queue.end())
        return;

      id = i->id;
      if (id != running_id) {
        /* not started: it goes at once */
        queue.erase(i);
      }
    }

    if (id == running_id) {
      task.Cancel();

      const std::lock_guard lock{mutex};
      auto i = FindId(id);
      if (i == queue.end())
        /* it ended meanwhile, and its listeners were told */
        return;

      queue.erase(i);
      running_id = 0;
      total = position = -1;
      if (!queue.empty() && !shutdown)
        start_event.Schedule();
    }

    NotifyListeners([path](DownloadListener &l){
      l.OnDownloadError(path, {});
    });
  }

  void BeginDeinitialise() noexcept {
    {
      const std::lock_guard lock{mutex};
      if (shutdown)
        return;
      shutdown = true;
    }

    start_event.Cancel();
    task.Cancel();

    const std::lock_guard lock{mutex};
    queue.clear();
    running_id = 0;
    total = position = -1;
  }

  /* ProgressListener, from the transfer on the I/O thread */
  void SetProgressRange(unsigned range) noexcept override {
    const std::lock_guard lock{mutex};
    total = range;
  }

  void SetProgressPosition(unsigned value) noexcept override {
    const std::lock_guard lock{mutex};
    position = value;
  }

  void SetProgressExtra(unsigned) noexcept override {}

private:
  std::list<DownloadQueueItem>::iterator FindPath(const char *path) noexcept {
    return std::find_if(queue.begin(), queue.end(), [path](const auto &i){
      return i.path == path;
    });
  }

  std::list<DownloadQueueItem>::iterator FindId(std::uint64_t id) noexcept {
    return std::find_if(queue.begin(), queue.end(), [id](const auto &i){
      return i.id == id;
    });
  }

  template<typename F>
  void NotifyListeners(F &&f) noexcept {
    const std::lock_guard lock{listener_mutex};
    auto i = listeners.begin();
    cursors.push_back(&i);
    while (i != listeners.end()) {
      DownloadListener &l = **i;
      ++i;
      f(l);
    }
    cursors.pop_back();
  }

  /** I/O thread. */
  void StartFront() noexcept {
    const std::lock_guard lock{mutex};
    if (shutdown || queue.empty() || running_id != 0)
      return;

    const DownloadQueueItem &item = queue.front();
    running_id = item.id;
    position = 0;
    total = -1;

    task.Start(RunDownload(curl, item, *this),
               [this](std::exception_ptr error){ OnCompletion(std::move(error)); });
  }

  /** I/O thread, from the end of the transfer. */
  void OnCompletion(std::exception_ptr error) noexcept {
    std::string path;
    {
      const std::lock_guard lock{mutex};
      auto i = FindId(running_id);
      running_id = 0;
      total = position = -1;
      if (i == queue.end())
        return;

      path = std::move(i->path);
      queue.erase(i);
      if (!queue.empty() && !shutdown)
        start_event.Schedule();
    }

    if (error) {
      LogError(error);
      NotifyListeners([&](DownloadListener &l){
        l.OnDownloadError(path.c_str(), error);
      });
    } else {
      NotifyListeners([&](DownloadListener &l){
        l.OnDownloadComplete(path.c_str());
      });
    }
  }
};

DownloadManagerThread *instance;

} // namespace

namespace DownloadManager {

void
Initialise(CurlGlobal &curl)
{
  if (instance == nullptr)
    instance = new DownloadManagerThread(curl);
}

void
Initialise()
{
  if (global_curl == nullptr) {
    LogString("No HTTP client: no downloads");
    return;
  }

  Initialise(*global_curl);
}

void
BeginDeinitialise() noexcept
{
  if (instance != nullptr)
    instance->BeginDeinitialise();
}

void
Deinitialise() noexcept
{
  auto *t = instance;
  if (t == nullptr)
    return;

  t->BeginDeinitialise();
  instance = nullptr;

  /* its events belong to the I/O loop: it goes there */
  try {
    t->GetEventLoop().InjectCall([t]{ delete t; });
  } catch (...) {
    LogError(std::current_exception());
  }
}

bool
IsAvailable() noexcept
{
  return instance != nullptr;
}

void
AddListener(DownloadListener &listener) noexcept
{
  if (instance != nullptr)
    instance->AddListener(listener);
}

void
RemoveListener(DownloadListener &listener) noexcept
{
  if (instance != nullptr)
    instance->RemoveListener(listener);
}

void
Enumerate(DownloadListener &listener) noexcept
{
  if (instance != nullptr)
    instance->Enumerate(listener);
}

void
Enqueue(const char *uri, const char *path, FileType type,
        const SHA256State::Digest *sha256) noexcept
{
  if (instance != nullptr && uri != nullptr && path != nullptr &&
      *uri != 0 && *path != 0)
    instance->Enqueue(uri, path, type, sha256);
}

void
Cancel(const char *path) noexcept
{
  if (instance != nullptr && path != nullptr)
    instance->Cancel(path);
}

} // namespace DownloadManager

} // namespace Net
