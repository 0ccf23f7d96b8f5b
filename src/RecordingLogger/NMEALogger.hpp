#pragma once

#include "Device/Descriptor/NmeaLoggerInterface.hpp"
#include "Foundation/OS/Path.hpp"

#include <atomic>
#include <memory>
#include <mutex>

class FileOutputStream;

/**
 * The raw log of received lines: "logs/YYYY-MM-DD_HH-MM.nmea", named
 * after the first line logged, kept open until the program ends.
 */
class NMEALogger final : public NmeaLogger {
  std::mutex mutex;
  std::unique_ptr<FileOutputStream> stream;
  std::atomic_bool enabled{false};
  AllocatedPath directory;

public:
  NMEALogger() noexcept;
  ~NMEALogger() noexcept override;

  /** Where the file goes; default: "logs" in the data directory. */
  void SetDirectory(Path path) noexcept;

  bool IsEnabled() const noexcept {
    return enabled;
  }

  void Enable() noexcept {
    enabled = true;
  }

  void Disable() noexcept {
    enabled = false;
  }

  /** Switches the logger; returns the new state. */
  bool Toggle() noexcept {
    return enabled = !enabled;
  }

  void Log(const char *line) noexcept override;

  /** The open file; null before the first line. */
  AllocatedPath GetPath() noexcept;

private:
  AllocatedPath file_path;
  void Start();
};
