#pragma once

#include "Foundation/OS/FileType.hpp"
#include "Foundation/OS/Path.hpp"

#include <cstdint>
#include <span>
#include <string>

class RowFormWidget;
class WndProperty;

/*
 * The save operations of the settings pages: each stores one row into
 * its settings field and the profile, and says whether it changed.
 */

/** How a path is stored: "%LOCAL_PATH%/…" inside the data directory,
    else as given. */
std::string
StoredPath(Path path);

/** A chosen file under @p key (an empty path stores ""). */
bool
SaveFileValue(Path selected, const char *key);

/** The listed files under @p key, joined by "|", empty ones skipped. */
bool
SaveFileListValue(std::span<const Path> files, const char *key);

/** The file of a one-file row under @p key. */
bool
SaveFileValue(const RowFormWidget &form, unsigned row, const char *key);

/** The files of a several-files row under @p key. */
bool
SaveFileListValue(const RowFormWidget &form, unsigned row, const char *key);

/**
 * Adds a several-files row of @p type: the data directory's files of
 * that type to choose from, those stored under @p key selected.
 */
WndProperty *
AddMultipleFiles(RowFormWidget &form, const char *caption, const char *help,
                 const char *key, FileType type);

bool
SaveStringValue(const RowFormWidget &form, unsigned row, const char *key,
                std::string &field);

bool
SaveEnumValue(const RowFormWidget &form, unsigned row, const char *key,
              std::uint8_t &field);

/** SaveEnumValue() without the profile. */
bool
SaveEnumField(const RowFormWidget &form, unsigned row, std::uint8_t &field);

/**
 * The row's whole seconds against @p seconds rounded to the nearest
 * whole second (ties to even); on a difference both the profile and the
 * field take the row's value.
 */
bool
SaveDurationValue(const RowFormWidget &form, unsigned row, const char *key,
                  double &seconds);

/** The comparison of SaveDurationValue(). */
[[gnu::const]] bool
DurationDiffers(double field_seconds, long row_seconds) noexcept;

/** Sets the duration row to @p seconds without calling its listener. */
void
SetDurationValueRaw(RowFormWidget &form, unsigned row, long seconds) noexcept;
