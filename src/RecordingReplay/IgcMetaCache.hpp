#pragma once

#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Toolkit/Job/AsyncJobRunner.hpp"

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace UI { class Notify; }

/**
 * The take-off-to-landing summaries of IGC files, read on a job thread
 * and kept for the whole run.
 */
class IgcMetaCache {
public:
  struct CacheEntry {
    std::string path;
    /** "HH:MM - HH:MM (duration)", empty when unknown */
    std::string text;
    /** seconds; only for a complete flight */
    unsigned flight_time = 0;
    /** take-off and landing were both found */
    bool complete = false;
  };

  struct FlightTime {
    unsigned seconds;
    bool complete;
  };

private:
  mutable std::mutex mutex;
  std::deque<CacheEntry> entries;

  AsyncJobRunner runner;
  NullOperationEnvironment env;

  class FillJob;

public:
  IgcMetaCache() noexcept;
  ~IgcMetaCache() noexcept;

  std::optional<CacheEntry> Lookup(const std::string &path) const;
  std::optional<std::string> GetText(const std::string &path) const;
  std::optional<FlightTime> GetFlightTime(const std::string &path) const;

  /**
   * Reads the paths not cached yet on the job thread; @p progress is
   * sent after each new entry, @p done when the job has ended.  A
   * running job is cancelled and collected first.
   */
  void Start(std::vector<std::string> paths, UI::Notify *progress,
             UI::Notify *done);

  /** Cancels a running job and collects it. */
  void Cancel() noexcept;

  /** Collects a finished job. */
  void Collect() noexcept;

  bool IsBusy() const noexcept {
    return runner.IsBusy();
  }

  /** Computes one entry (the job's step; any thread). */
  static CacheEntry ReadEntry(const std::string &path,
                              const OperationEnvironment *env = nullptr);

private:
  /** Inserts @p entry unless its path is cached meanwhile. */
  void Insert(CacheEntry &&entry);
};

/** The program's cache. */
IgcMetaCache &
GetIgcMetaCache() noexcept;
