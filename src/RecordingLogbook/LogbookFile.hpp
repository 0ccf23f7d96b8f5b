#pragma once

#include "LogbookEntry.hpp"
#include "Foundation/OS/Path.hpp"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct LoggerSettings;

/** The 27 column names of "logbook.csv", in file order. */
extern const char *const logbook_columns[27];

/** "logbook.csv" in the data directory (moved up from "logs" first). */
AllocatedPath
GetLogbookPath();

/** "logbook-files.txt" in the data directory. */
AllocatedPath
GetLogbookIndexPath();

/** The configured recorders' identities, normalised, empty ones left out. */
std::vector<std::string>
GetRecorderIds(const LoggerSettings &settings);

/**
 * The rows of a log book in file order; a missing file gives none.
 *
 * @throws std::exception when an existing file cannot be read
 */
std::vector<LogbookEntry>
ReadLogbook(Path path);

/**
 * Writes the whole log book through a temporary file that replaces the
 * old one only when complete.  Lines of the old file that read as no row
 * are kept as they stand, after the rows: a rewrite loses nothing the
 * pilot typed.
 *
 * @throws std::exception
 */
void
WriteLogbook(Path path, const std::vector<LogbookEntry> &entries);

/** The row's text without line end. */
std::string
FormatLogbookRow(const LogbookEntry &entry);

/**
 * Merges new flights: a flight already there is completed (or replaced
 * by a better recording); the file is written only when it changed.
 *
 * @param added if not null, gets the number of rows the file gained
 * @return whether the file was written
 * @throws std::exception
 */
bool
MergeIntoLogbook(Path path, const std::vector<LogbookEntry> &entries,
                 const std::vector<std::string> &recorder_ids,
                 unsigned *added = nullptr);

/** Merges one entry into @p list; true when the list changed. */
bool
MergeLogbookEntry(std::vector<LogbookEntry> &list, const LogbookEntry &e,
                  const std::vector<std::string> &recorder_ids);

/** The key of a recorded file in the index: "name;size". */
std::string
MakeLogbookIndexKey(std::string_view name, std::uint64_t size);

/** The keys of the index; a missing or unreadable file gives none (the
    latter is logged). */
std::set<std::string>
ReadLogbookIndex(Path path) noexcept;

/** @throws std::exception */
void
AppendLogbookIndex(Path path, const std::vector<std::string> &keys);

/**
 * Deletes the index and moves the log book to a dated name in
 * @p folder (or beside it).
 *
 * @return the new path; nothing when there was no log book
 * @throws std::runtime_error "Failed to rename the log book"
 */
std::optional<AllocatedPath>
ArchiveLogbook(Path logbook, Path index, std::optional<Path> folder);

/**
 * Notes the WeGlide number of the flight recorded in @p file_name.
 *
 * @return false when no row names that file (nothing is written)
 * @throws std::exception
 */
bool
NoteWeGlideFlightInLogbook(Path logbook, std::string_view file_name,
                           std::uint64_t flight_id);
