#pragma once

#include <cstddef>
#include <cstdint>

class ZipArchive;

/*
 * A ZIP member opened for streaming with random access, in the style of
 * the C stdio calls: failures are results, never exceptions.  A stored
 * member seeks directly; in a deflated member a forward seek decompresses
 * and discards the bytes in between and a backward seek restarts at the
 * member's start.  The discarding is deferred to the next read, so that
 * learning the length (seek to the end and back) costs nothing.
 */
struct ZipEntry;

/**
 * Opens a member by its exact name.  Without an archive, @p name is a
 * plain file (or a path that runs through a ZIP file).
 *
 * @return the entry or nullptr
 */
ZipEntry *
ZipEntryOpen(const ZipArchive *archive, const char *name) noexcept;

/**
 * Reads up to @p count items of @p size bytes from the current position.
 *
 * @return the number of whole items read; 0 at the end; negative on a
 * read or decompression error
 */
long
ZipEntryRead(ZipEntry *entry, void *buffer, std::size_t size,
             std::size_t count) noexcept;

/**
 * @param origin 0 from the start, 1 from the current position, 2 from
 * the end
 * @return the new position, or -1 when it would lie before the start or
 * beyond the end of the member
 */
int64_t
ZipEntrySeek(ZipEntry *entry, int64_t offset, int origin) noexcept;

/** Closes the entry and frees it; nullptr is allowed. */
void
ZipEntryClose(ZipEntry *entry) noexcept;
