#pragma once

#include "Foundation/IO/Digest.hpp"
#include "Foundation/OS/FileType.hpp"

#include <cstdint>
#include <exception>

class CurlGlobal;

namespace Net {

/**
 * Hears of the downloads of the queue.  Calls come on the thread that
 * caused the event (the caller of Enqueue() or Cancel(), the I/O thread
 * for a completion): a listener only stores and hands over to its own
 * thread.  The path is the one given to Enqueue().
 */
class DownloadListener {
public:
  /** Queued (size and position -1) or running; -1 when unknown. */
  virtual void OnDownloadAdded(const char *path, int64_t size,
                               int64_t position) noexcept = 0;

  virtual void OnDownloadComplete(const char *path) noexcept = 0;

  /** Failed with @p error, or cancelled with an empty one. */
  virtual void OnDownloadError(const char *path,
                               std::exception_ptr error) noexcept = 0;

protected:
  ~DownloadListener() noexcept = default;
};

/**
 * The program's one download queue: files fetched over HTTP(S) into the
 * data directory, one at a time, as coroutines on the I/O loop.  A file
 * is written through a temporary file that replaces the target only when
 * the whole body arrived and passed the item's checks.
 */
namespace DownloadManager {

/** Creates the queue on the program's HTTP client (start-up); without
    one nothing is created and every call does nothing. */
void
Initialise();

/** The same over @p curl (tests). */
void
Initialise(CurlGlobal &curl);

/** Stops accepting and running downloads; the running one is cancelled,
    the queue emptied, the listeners not told (early in the shutdown). */
void
BeginDeinitialise() noexcept;

/** Destroys the queue. */
void
Deinitialise() noexcept;

/** Whether the queue exists. */
[[gnu::pure]] bool
IsAvailable() noexcept;

void
AddListener(DownloadListener &listener) noexcept;

/** Once it returns, @p listener is called no more; also from inside a
    notification. */
void
RemoveListener(DownloadListener &listener) noexcept;

/** OnDownloadAdded() for each queued item, the running one with its
    size and position, under the queue lock. */
void
Enumerate(DownloadListener &listener) noexcept;

/**
 * Queues @p uri (http or https only) into @p path (relative: inside the
 * data directory).  A path already queued is ignored.  With @p type, the
 * file must pass CheckDownloadedFile() and with @p sha256 have that
 * digest before it replaces the target.
 */
void
Enqueue(const char *uri, const char *path,
        FileType type = FileType::UNKNOWN,
        const SHA256State::Digest *sha256 = nullptr) noexcept;

/** Removes @p path from the queue, cancelling it when it runs. */
void
Cancel(const char *path) noexcept;

} // namespace DownloadManager

} // namespace Net
