#pragma once

#include "Recording/IGC/GRecord.hpp"
#include "Recording/IGC/IGCFix.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"

#include <string>
#include <sys/types.h>
#include <string_view>
#include <vector>

struct NMEAInfo;

/** "Linux" and the dotted version of the recorder, after "ZEPLOR ". */
constexpr std::string_view IGC_VERSION_TEXT = "Linux 1.0";

/**
 * Writes one IGC file and digests it for the security record.  The file
 * is written in place: a flight cut short (power loss, a killed
 * process) keeps every record flushed so far.
 *
 * The file holds only whole records: when a flush fails (a full disk),
 * the records since the last good flush are dropped and whatever part
 * of them reached the file is cut off again, so that records written
 * once space returns follow a whole line.  Only the records in the file
 * are digested, and the signature stays valid.
 */
class IGCWriter {
  /** the file, written in place */
  class File {
    AllocatedPath path;
    int fd;

  public:
    /** @throws std::system_error "Failed to create {}" */
    explicit File(Path path);
    ~File() noexcept;
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    /** @throws std::system_error "Failed to write to {}" */
    void Write(std::string_view text);
    /** @throws std::system_error "Failed to sync {}" */
    void Sync();
    /** Cuts the file to @p size; the next write goes there.
        @throws std::system_error "Failed to truncate {}" */
    void Truncate(off_t size);
  };

  File file;
  GRecord grecord;
  IGCFix fix;

  /** the records since the last flush, each with its line end */
  std::string pending;
  /** where each record of #pending ends */
  std::vector<std::size_t> pending_ends;

  /** the size of the whole records in the file */
  off_t written = 0;

  /** the write-through after each B record */
  bool sync_fixes = true;

public:
  /** @throws std::system_error "Failed to create {}" */
  explicit IGCWriter(Path path, const IGCKey &key = DEFAULT_IGC_KEY);

  /** Only for measuring what the per-record sync costs. */
  void SetSyncFixes(bool enable) noexcept {
    sync_fixes = enable;
  }

  /**
   * @param date the date of the file name; always written, so that a
   * reader never has to guess the day of the flight
   */
  void WriteHeader(const BrokenDate &date,
                   std::string_view pilot_name, std::string_view copilot_name,
                   std::string_view aircraft_model,
                   std::string_view aircraft_registration,
                   std::string_view competition_id,
                   std::string_view serial, std::string_view gps_device,
                   bool simulated);

  void StartDeclaration(const BrokenDateTime &date_time, unsigned n_turnpoints);
  void AddDeclaration(const GeoPoint &location, std::string_view name);
  void EndDeclaration();

  /** @return false (nothing written) when the record gives no fix */
  bool LogPoint(const NMEAInfo &basic);

  /** @return false when the record gives no fix */
  bool LogEvent(const NMEAInfo &basic, std::string_view event);

  void LogFRecord(const BrokenTime &time, const int *satellite_ids);
  void LogEmptyFRecord(const BrokenTime &time);

  void LoggerNote(std::string_view text);

  void LogGPSSourceChange(const BrokenTime &time, char device,
                          std::string_view name);

  /**
   * Writes the records since the last flush.  On failure they are lost
   * and the file is cut back to its whole records.
   *
   * @throws std::system_error
   */
  void Flush();

  /** Finishes the security record and appends the G lines (flushed;
      on failure the file keeps its records without them). */
  void Sign();

  /** The size of the whole records in the file. */
  off_t GetWrittenSize() const noexcept {
    return written;
  }

  const IGCFix &GetLastFix() const noexcept {
    return fix;
  }

private:
  void WriteLine(std::string_view line);
  void WriteLine(std::string_view prefix, std::string_view value);
  bool FillFix(const NMEAInfo &basic) noexcept;
  void WriteFix(const NMEAInfo &basic);
  /** Writes @p text; on failure cuts the file back to #written. */
  void WriteWhole(std::string_view text);
};
