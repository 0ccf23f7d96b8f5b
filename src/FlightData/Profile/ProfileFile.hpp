#pragma once

#include <optional>
#include <string_view>

class Path;
class ProfileMap;
class BufferedOutputStream;

/*
 * Profile files: one "key=value" entry per line.  Empty lines and lines
 * beginning with '#' are comments.  The key is everything before the
 * first '=' (a line without '=' or beginning with it is ignored); it
 * holds only the characters of the program's own keys (letters, digits
 * and '_'), any other line is no entry.  A value
 * that begins with a double quote ends at the next double quote (anything
 * after it is ignored; without a closing quote the line is ignored);
 * otherwise the value is the rest of the line.  There are no escapes; a
 * later line with the same key wins.
 */

struct ProfileLine {
  std::string_view key, value;
};

/** Is @p key made of the characters of the program's own keys only? */
[[gnu::pure]] bool
IsProfileKey(std::string_view key) noexcept;

/** One line (without its line end) of a profile file; nullopt for a line
    that holds no entry. */
[[gnu::pure]] std::optional<ProfileLine>
ParseProfileLine(std::string_view line) noexcept;

/**
 * Writes one entry so that ParseProfileLine() reads the value back
 * unchanged: quoted, or unquoted when the value holds a double quote.
 * What no line can carry is mended and logged with the key (never with
 * the value, which may be private): a carriage return or line feed
 * becomes a blank, and a value beginning with a double quote is written
 * empty.  A key that cannot be read back is not written (and logged).
 */
void
WriteProfileLine(BufferedOutputStream &os, std::string_view key,
                 std::string_view value);

namespace Profile {

/**
 * Reads a profile file into @p map (which is not cleared first).  Old
 * single-file keys are turned into their path lists, and keys of the old
 * "Vega" settings are dropped.
 *
 * @return the number of lines that hold no entry (comments not
 * counted), each logged
 * @throws std::system_error when the file cannot be opened or read
 */
unsigned
LoadFile(ProfileMap &map, Path path);

/**
 * Writes @p map to the file through a temporary file that is synced and
 * renamed over the target, creating missing parent directories.  On
 * failure the old file stays as it was.  When the old file has lines
 * that hold no entry (comments, broken lines), which the new one cannot
 * carry, the old file is first kept as "<name>.bak" and that is logged.
 *
 * @throws std::system_error
 */
void
SaveFile(const ProfileMap &map, Path path);

} // namespace Profile
