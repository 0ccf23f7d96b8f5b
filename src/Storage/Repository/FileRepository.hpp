#pragma once

#include "Foundation/IO/Digest.hpp"
#include "Foundation/OS/FileType.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/Time/BrokenDate.hpp"

#include <array>
#include <string>
#include <vector>

class NLineReader;

/** One entry of a repository index. */
struct AvailableFile {
  /** the name the file is stored under; the key of lookups */
  std::string name;

  std::string description;

  /** the download address */
  std::string uri;

  /** at most 7 bytes (a whole UTF-8 character at the end); empty when
      the file concerns every area */
  std::array<char, 8> area{};

  FileType type = FileType::UNKNOWN;

  /** all zero when the index gives no date */
  BrokenDate update{0, 0, 0};

  /** all zero when the index gives none */
  SHA256State::Digest sha256{};

  bool IsEmpty() const noexcept {
    return name.empty();
  }

  const char *GetArea() const noexcept {
    return area.data();
  }

  bool HasSha256() const noexcept;

  void Clear() noexcept {
    *this = AvailableFile{};
  }

  /** "type directory/name", the name alone for a type without one; null
      for an empty name. */
  AllocatedPath GetRelativePath() const;

  /** The local file is missing, or dated (UTC) before #update. */
  bool IsOutOfDate() const noexcept;

  /** Queues the download into the type directory, with the type and the
      digest as the checks of the download. */
  void RequestDownload() const;
};

/** The entries of the indexes, in index order. */
struct FileRepository {
  std::vector<AvailableFile> files;

  bool empty() const noexcept {
    return files.empty();
  }

  void Clear() noexcept {
    files.clear();
  }

  /** The first entry with exactly this name, or null. */
  [[gnu::pure]] const AvailableFile *
  FindByName(std::string_view name) const noexcept;
};

/**
 * Appends the entries of one index file; false when it stopped at a
 * malformed line (the entries before it stay).
 */
bool
ParseRepositoryIndex(FileRepository &repository, NLineReader &reader);

/** Whether the file would be found again under its type. */
[[gnu::pure]] bool
NameFitsFileType(const char *name, FileType type) noexcept;

/** data directory + type directory + name. */
AllocatedPath
LocalPathForType(const char *name, FileType type);

/** Whether the file at @p path (a modification date) is older than
    @p update by its UTC date; false for an entry without a date. */
bool
IsFileOlderThan(Path path, const BrokenDate &update) noexcept;
