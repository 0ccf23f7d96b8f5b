#pragma once

#include "Foundation/OS/Path.hpp"
#include "Toolkit/Job/Job.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class StorageDevice;

/*
 * The two jobs that move files between the data directory and a storage
 * location: flights out into "zeplor_flights", data files in, each into
 * the subdirectory of its type.  The caller owns the counters and reads
 * them after the job dialog has closed.
 */

/** The folder at the root of a location that flights are exported to. */
constexpr const char *FLIGHT_EXPORT_FOLDER = "zeplor_flights";

/** At most this many failed names are kept for the result message. */
constexpr std::size_t MAX_FAILED_NAMES = 5;

/**
 * Copies flight logs to "zeplor_flights/<base name>" on the device.  A
 * file already there is skipped and counted, never replaced.
 */
class ExportJob final : public Job {
  std::vector<AllocatedPath> files;
  std::shared_ptr<StorageDevice> device;
  unsigned &exported, &skipped, &failed;

public:
  std::vector<std::string> failed_names;

  ExportJob(std::vector<AllocatedPath> _files,
            std::shared_ptr<StorageDevice> _device,
            unsigned &_exported, unsigned &_skipped, unsigned &_failed) noexcept
    :files(std::move(_files)), device(std::move(_device)),
     exported(_exported), skipped(_skipped), failed(_failed) {}

  void Run(OperationEnvironment &env) override;
};

/** One file to import: its path on the location and its size. */
struct ImportFile {
  std::string path;
  std::uint64_t size = 0;
};

/**
 * Copies files from a location into the data directory's type
 * subdirectories.  Errors of single files are counted and the job goes
 * on with the next one.
 */
class ImportJob final : public Job {
  std::vector<ImportFile> items;
  std::string root;
  std::shared_ptr<StorageDevice> device;
  unsigned &imported, &failed;
  bool &cancelled;
  std::vector<std::string> &failed_names;

public:
  ImportJob(std::vector<ImportFile> _items, std::string _root,
            std::shared_ptr<StorageDevice> _device,
            unsigned &_imported, unsigned &_failed, bool &_cancelled,
            std::vector<std::string> &_failed_names) noexcept
    :items(std::move(_items)), root(std::move(_root)),
     device(std::move(_device)), imported(_imported), failed(_failed),
     cancelled(_cancelled), failed_names(_failed_names) {}

  void Run(OperationEnvironment &env) override;
};

/**
 * Where an imported file goes: the data directory's subdirectory for
 * its type (by name, and for ".txt" by content), or the data directory
 * itself.  Null when the base name is not a valid file name.
 */
AllocatedPath
ImportDestinationFor(Path source);

/**
 * Moves a file that landed at the top of the data directory into its
 * type subdirectory, never replacing a file there; returns where the
 * file is now.
 */
AllocatedPath
RelocateIntoTypeDirectory(Path path);

/** "Exported %u file(s)" with the skipped and failed lines, at most 255
    bytes. */
std::string
FormatExportResult(unsigned exported, unsigned skipped, unsigned failed,
                   const std::vector<std::string> &failed_names);

/** The import dialog's result text, at most 255 bytes. */
std::string
FormatImportResult(bool cancelled, unsigned imported, unsigned failed,
                   const std::vector<std::string> &failed_names);

/** Cuts @p text to at most 255 bytes at a whole UTF-8 character. */
std::string
CutResultText(std::string text);
