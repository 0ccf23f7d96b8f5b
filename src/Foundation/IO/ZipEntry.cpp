#include "ZipEntry.hpp"
#include "ZipArchive.hpp"

#include <zzip/zzip.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <new>

struct ZipEntry {
  ZZIP_FILE *const file;

  /** the uncompressed size */
  const int64_t size;

  const bool compressed;

  /** the position the caller sees */
  int64_t position = 0;

  /** where zziplib stands; UNKNOWN after an error */
  int64_t actual = 0;

  static constexpr int64_t UNKNOWN = std::numeric_limits<int64_t>::max();

  /** scratch space for discarding, allocated at the first skip */
  std::unique_ptr<std::byte[]> discard;

  ZipEntry(ZZIP_FILE *_file, int64_t _size, bool _compressed) noexcept
    :file(_file), size(_size), compressed(_compressed) {}

  ~ZipEntry() noexcept {
    zzip_close(file);
  }

  /** Moves zziplib to the caller's position. */
  bool Realise() noexcept;
};

static constexpr std::size_t DISCARD_CHUNK = 32768;

bool
ZipEntry::Realise() noexcept
{
  if (actual == position)
    return true;

  if (!compressed) {
    const zzip_off_t result = zzip_seek(file, position, SEEK_SET);
    if (result != position) {
      actual = UNKNOWN;
      return false;
    }
    actual = position;
    return true;
  }

  if (position < actual) {
    if (zzip_rewind(file) < 0) {
      actual = UNKNOWN;
      return false;
    }
    actual = 0;
  }

  if (discard == nullptr) {
    discard.reset(new (std::nothrow) std::byte[DISCARD_CHUNK]);
    if (discard == nullptr)
      return false;
  }

  while (actual < position) {
    const std::size_t n = std::size_t(std::min<int64_t>(position - actual,
                                                        DISCARD_CHUNK));
    const zzip_ssize_t nbytes = zzip_read(file, discard.get(), n);
    if (nbytes <= 0) {
      /* the member is shorter than its directory entry says, or broken */
      actual = UNKNOWN;
      return false;
    }
    actual += nbytes;
  }

  return true;
}

ZipEntry *
ZipEntryOpen(const ZipArchive *archive, const char *name) noexcept
{
  if (name == nullptr)
    return nullptr;

  ZZIP_FILE *file = archive != nullptr
    ? zzip_file_open(archive->GetNative(), name, 0)
    : zzip_open(name, 0);
  if (file == nullptr)
    return nullptr;

  ZZIP_STAT st;
  if (zzip_fstat(file, &st) != 0 || st.st_size < 0) {
    zzip_close(file);
    return nullptr;
  }

  auto *entry = new (std::nothrow) ZipEntry(file, st.st_size,
                                            st.d_compr != 0);
  if (entry == nullptr)
    zzip_close(file);
  return entry;
}

long
ZipEntryRead(ZipEntry *entry, void *buffer, std::size_t size,
             std::size_t count) noexcept
{
  if (size == 0 || count == 0)
    return 0;

  if (count > std::size_t(std::numeric_limits<long>::max()) / size)
    return -1;

  if (!entry->Realise())
    return -1;

  const int64_t left = entry->size - entry->position;
  std::size_t wanted = std::size_t(std::min<int64_t>(left, int64_t(size * count)));
  auto *dest = static_cast<std::byte *>(buffer);
  std::size_t done = 0;
  while (done < wanted) {
    const zzip_ssize_t n = zzip_read(entry->file, dest + done, wanted - done);
    if (n < 0) {
      entry->actual = ZipEntry::UNKNOWN;
      return -1;
    }
    if (n == 0)
      break;
    done += std::size_t(n);
  }

  entry->position += done;
  entry->actual = entry->position;
  return long(done / size);
}

int64_t
ZipEntrySeek(ZipEntry *entry, int64_t offset, int origin) noexcept
{
  int64_t base;
  switch (origin) {
  case 0:
    base = 0;
    break;

  case 1:
    base = entry->position;
    break;

  case 2:
    base = entry->size;
    break;

  default:
    return -1;
  }

  if ((offset > 0 && base > std::numeric_limits<int64_t>::max() - offset))
    return -1;

  const int64_t target = base + offset;
  if (target < 0 || target > entry->size)
    return -1;

  entry->position = target;
  return target;
}

void
ZipEntryClose(ZipEntry *entry) noexcept
{
  delete entry;
}
