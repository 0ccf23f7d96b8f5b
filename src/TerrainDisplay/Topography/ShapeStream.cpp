#include "TerrainDisplay/Topography/ShapeStream.hpp"
#include "Foundation/IO/ZipEntry.hpp"

#include <algorithm>
#include <cstring>
#include <new>

bool
ShapeStream::Open(const ZipArchive *archive, const char *name,
                  std::size_t _capacity) noexcept
{
  Close();

  entry = ZipEntryOpen(archive, name);
  if (entry == nullptr)
    return false;

  size = ZipEntrySeek(entry, 0, 2);
  window.reset(new (std::nothrow) std::byte[_capacity]);
  if (size < 0 || window == nullptr) {
    Close();
    return false;
  }

  capacity = _capacity;
  return true;
}

void
ShapeStream::Close() noexcept
{
  ZipEntryClose(entry);
  entry = nullptr;
  window.reset();
  capacity = 0;
  window_offset = 0;
  window_size = 0;
  size = 0;
}

std::size_t
ShapeStream::ReadDirect(int64_t offset, void *dest, std::size_t n) noexcept
{
  if (offset < 0 || offset > size || ZipEntrySeek(entry, offset, 0) != offset)
    return 0;

  const long nbytes = ZipEntryRead(entry, dest, 1, n);
  return nbytes > 0 ? std::size_t(nbytes) : 0;
}

std::size_t
ShapeStream::ReadSomeAt(int64_t offset, void *dest, std::size_t n) noexcept
{
  if (entry == nullptr || offset < 0 || offset >= size || n == 0)
    return 0;

  n = std::size_t(std::min<int64_t>(int64_t(n), size - offset));

  if (offset >= window_offset &&
      offset + int64_t(n) <= window_offset + int64_t(window_size)) {
    std::memcpy(dest, window.get() + (offset - window_offset), n);
    return n;
  }

  /* large pieces go past the window */
  if (n >= capacity / 2)
    return ReadDirect(offset, dest, n);

  window_offset = offset;
  window_size = ReadDirect(offset, window.get(), capacity);
  n = std::min(n, window_size);
  std::memcpy(dest, window.get(), n);
  return n;
}

bool
ShapeStream::ReadAt(int64_t offset, void *dest, std::size_t n) noexcept
{
  return n == 0 || ReadSomeAt(offset, dest, n) == n;
}
