#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

struct J2kDecoder;
struct J2kTile;

/**
 * The number of worker threads for tile decoding on this machine: one
 * per hardware thread, at most 8; 0 (decode on the reading thread) when
 * there is only one.
 */
unsigned
J2kDefaultTileThreads() noexcept;

/**
 * Worker threads that decode complete tiles (tier-1 and reconstruction)
 * while the decoding thread reads on in the code stream.  Only the
 * decoding thread calls the methods; it alone delivers the tiles to the
 * callback target, in the order they were queued, so the target gets the
 * PutTileData() calls of a serial decode in the same order (the marker
 * callbacks of the next tiles may come before them).  Up to twice as
 * many complete tiles as threads are held at a time.
 *
 * The workers read nothing of the decoder but its options, the
 * component table and the compute_tile function of its code-stream
 * state, which stay unchanged while tiles are queued.  Threads
 * are started as tiles arrive (never more than there are tiles to work
 * on) and inherit the decoding thread's scheduling class.
 */
class J2kTileWorkers {
  struct Job {
    enum class State : uint8_t { QUEUED, RUNNING, DONE };

    std::unique_ptr<J2kTile> tile;
    State state = State::QUEUED;
    int result = 0;
  };

  class Worker;

  J2kDecoder &decoder;

  const unsigned max_threads;

  /** queued tiles held at most; bounds the memory of a decode */
  const std::size_t max_jobs;

  std::mutex mutex;

  /** workers wait here for a job or the stop */
  std::condition_variable work_cond;

  /** the decoding thread waits here for a job to finish */
  std::condition_variable done_cond;

  /** in queue order; workers keep pointers to elements, so only the
      front is ever removed */
  std::deque<Job> jobs;

  unsigned idle_threads = 0;

  bool stop = false;

  /** a tile failed: it and every later one are not delivered */
  bool failed = false;

  std::vector<std::unique_ptr<Worker>> threads;

public:
  /** Starts no thread yet; throws std::bad_alloc. */
  J2kTileWorkers(J2kDecoder &_decoder, unsigned _max_threads);

  /** Drops what was not delivered and joins the threads (a running
      tile is finished first). */
  ~J2kTileWorkers() noexcept;

  J2kTileWorkers(const J2kTileWorkers &) = delete;
  J2kTileWorkers &operator=(const J2kTileWorkers &) = delete;

  /**
   * Queues a tile whose packets have all arrived, and delivers the
   * tiles at the front of the queue that are finished.  With the queue
   * full, waits for (or decodes itself) the oldest tile first.
   *
   * @return -1 when a tile failed (then nothing more is delivered)
   */
  int Submit(std::unique_ptr<J2kTile> tile) noexcept;

  /**
   * Waits for every queued tile and delivers them in order.
   *
   * @return -1 when a tile failed
   */
  int Flush() noexcept;

private:
  void Work() noexcept;

  /** the first job no thread has taken, or null; mutex held */
  Job *FindQueued() noexcept;

  /** Decodes @p job; called with the mutex held, which it releases
      while decoding. */
  void Run(Job &job, std::unique_lock<std::mutex> &lock) noexcept;

  /** Delivers finished jobs at the front; with @p wait, first waits for
      the front job (helping with queued ones meanwhile). */
  void DeliverFront(bool wait) noexcept;

  void StartThread() noexcept;
};
