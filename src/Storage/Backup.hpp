#pragma once

#include "Foundation/OS/Path.hpp"
#include "Toolkit/Job/Job.hpp"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Reader;
class OutputStream;
class OperationEnvironment;

/** Returns true for an entry name to leave out. */
using BackupFilter = std::function<bool(std::string_view name)>;

/** Moves a file into place, replacing a file there (tests inject
    failures). */
using RestoreMoveFunction = std::function<void(Path from, Path to)>;

/** The temporary folders of a restore inside the data directory. */
constexpr const char *RESTORE_TMP = ".restore_tmp";
constexpr const char *RESTORE_OLD = ".restore_old";

/**
 * The progress of backup and restore in KiB, with the bytes done and the
 * current entry name as the text.
 */
class ArchiveProgress {
  OperationEnvironment &env;
  std::uint64_t total;
  unsigned range;
  std::string name;
  std::uint64_t done = 0;

public:
  ArchiveProgress(OperationEnvironment &_env, std::uint64_t _total) noexcept;

  unsigned GetRange() const noexcept { return range; }

  void SetPosition(std::uint64_t bytes) noexcept;
  void Advance(std::uint64_t n) noexcept { SetPosition(done + n); }
  void SetName(std::string_view _name) noexcept;
  void UpdateText(std::string_view _name) noexcept;
};

/** "zeplor_backup_YYYYMMDD_HHMMSS.tar" of a local time. */
std::string
MakeBackupFileName(const std::tm &local);

/** "%s device not found." with the translated @p word. */
std::string
FormatDeviceNotFound(const char *word);

/** The entry name of @p file: relative to @p data_dir with slashes, or
    the base name for a file outside it. */
std::string
MakeEntryName(Path data_dir, Path file);

/**
 * Writes every file below @p data_dir that @p filter does not leave out
 * as a ustar archive to @p out (not committed).  False with @p error on
 * failure or cancel ("Backup cancelled.").
 */
bool
CreateBackup(Path data_dir, OutputStream &out, const BackupFilter &filter,
             OperationEnvironment &env, unsigned &count, std::string &error);

/**
 * Restores the archive's regular files into @p data_dir through
 * ".restore_tmp": every entry stays inside the data directory, an entry
 * that would not is refused (logged, counted in @p failed), and a failed
 * or cancelled restore leaves the data directory as it was.
 */
bool
RestoreBackup(Reader &archive, Path data_dir, const BackupFilter &filter,
              OperationEnvironment &env, unsigned &restored, unsigned &failed,
              std::string &error);

bool
RestoreBackup(Reader &archive, Path data_dir, const BackupFilter &filter,
              OperationEnvironment &env, unsigned &restored, unsigned &failed,
              std::string &error, const RestoreMoveFunction &move);

/** rename(), or a copy and delete across file systems; throws. */
void
MoveFileReplacing(Path from, Path to);

/** Copies through "<to>.tmp" that replaces @p to on commit; throws. */
void
CopyFileReplacing(Path from, Path to);

/** The whole data directory into a backup file at a location's root. */
class BackupJob final : public Job {
public:
  std::string target;
  std::string file_name;
  unsigned &count;

  /** the entry names left out because they are being written */
  std::vector<std::string> left_out;
  bool failed = false;
  std::string error;

  BackupJob(std::string _target, std::string _file_name,
            unsigned &_count) noexcept
    :target(std::move(_target)), file_name(std::move(_file_name)),
     count(_count) {}

  void Run(OperationEnvironment &env) override;
};

class RestoreJob final : public Job {
public:
  std::string source;
  std::string backup_file;
  unsigned &restored, &failed_count;

  bool failed = false;
  std::string error;

  RestoreJob(std::string _source, std::string _backup_file,
             unsigned &_restored, unsigned &_failed) noexcept
    :source(std::move(_source)), backup_file(std::move(_backup_file)),
     restored(_restored), failed_count(_failed) {}

  void Run(OperationEnvironment &env) override;
};
