#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class Reader;
class OutputStream;

/*
 * POSIX ustar archives as the backup writes them: regular files with
 * names of at most 100 bytes.  The reader also copes with what other tar
 * programs write (directories, links, long-name and pax headers), so
 * that the restore can skip what it does not restore.
 */

/** Receives the number of bytes just copied or skipped; may be empty. */
using TarProgress = std::function<void(std::uint64_t bytes)>;

namespace TarWriter {

/** The largest data size that the 11 octal digits of a header hold. */
constexpr std::uint64_t MAX_SIZE = 077777777777ULL;

/** One header block in one write; the name is cut to 100 bytes. */
void
WriteHeader(OutputStream &out, std::string_view name, std::uint64_t size,
            unsigned mode);

/**
 * The whole entry: header, exactly @p size bytes of @p reader, padding.
 * A name longer than 100 bytes ("tar entry name too long") and a size
 * above #MAX_SIZE ("file too large for the archive") are refused before
 * anything is written.
 */
void
AddFile(OutputStream &out, std::string_view name, Reader &reader,
        std::uint64_t size, unsigned mode, const TarProgress &progress);

void
AddFile(OutputStream &out, std::string_view name, Reader &reader,
        std::uint64_t size, const TarProgress &progress);

/** Zero bytes up to the next multiple of 512. */
void
Pad(OutputStream &out, std::uint64_t size);

/** The two zero end blocks. */
void
Finish(OutputStream &out);

} // namespace TarWriter

class TarReader {
public:
  enum class Type : std::uint8_t {
    /** '0' or NUL: a regular file */
    FILE,
    /** '5' or a name ending in "/" */
    DIRECTORY,
    /** links, devices, FIFOs and the like: not restored */
    OTHER,
  };

  struct Entry {
    std::string name;
    std::uint64_t size = 0;
    unsigned mode = 0;
    Type type = Type::FILE;
    /** the header's type flag */
    char type_flag = '0';
  };

private:
  Reader &reader;

  /** the data size of the entry last returned, not consumed yet */
  std::uint64_t remaining = 0;

  /** bytes read from the reader so far */
  std::uint64_t position = 0;

  /** entries that Next() passed over for their names */
  unsigned skipped = 0;

public:
  explicit TarReader(Reader &_reader) noexcept :reader(_reader) {}

  /** The entries Next() skipped (and logged) for a name with a ".."
      component, an empty one or one of an extended header. */
  unsigned GetSkippedCount() const noexcept {
    return skipped;
  }

  /**
   * The next entry with a usable name (backslashes become slashes,
   * leading slashes go, names with a ".." component are skipped).
   * Long-name and pax headers are skipped with the entry they describe,
   * and logged.  False at the end of the archive (a zero or short
   * block).  Throws on a header with a bad checksum or size field, and
   * on an entry larger than what is left of an archive of known size.
   */
  bool Next(Entry &entry);

  /** Reads past the current entry's data (reported) and padding. */
  void SkipEntry(const TarProgress &progress = {});

  /** Copies the current entry's data to @p out (reported), then reads
      past the padding; "short read in tar data" when it is cut. */
  void ExtractEntry(OutputStream &out, const TarProgress &progress = {});

  /** Copies exactly @p count bytes; "short read in tar data". */
  static void ReadData(Reader &reader, OutputStream &out, std::uint64_t count,
                       const TarProgress &progress);

  /** Reads and discards up to @p count bytes; the bytes skipped. */
  static std::uint64_t Skip(Reader &reader, std::uint64_t count,
                            const TarProgress &progress);

  /** A numeric header field: leading blanks, octal digits, then a blank
      or NUL; 0 without digits. */
  static std::uint64_t ParseOctal(const char *field, std::size_t width) noexcept;

private:
  std::size_t ReadBlock(char *block);
  void Consume(std::uint64_t size, const TarProgress &progress);
};
