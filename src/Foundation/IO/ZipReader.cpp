#include "ZipReader.hpp"
#include "ZipArchive.hpp"

#include <zzip/zzip.h>

#include <cstdio>
#include <limits>
#include <stdexcept>

ZipReader::ZipReader(const ZipArchive *archive, const char *path)
{
  file = archive != nullptr
    ? zzip_file_open(archive->GetNative(), path, 0)
    : zzip_open(path, 0);

  if (file == nullptr) {
    char msg[256];
    snprintf(msg, sizeof(msg), "Failed to open '%s' from ZIP file", path);
    throw std::runtime_error(msg);
  }
}

ZipReader::~ZipReader() noexcept
{
  zzip_close(file);
}

uint64_t
ZipReader::GetSize() const noexcept
{
  ZZIP_STAT st;
  if (zzip_fstat(file, &st) != 0 || st.st_size < 0)
    return 0;

  return uint64_t(st.st_size);
}

std::size_t
ZipReader::Read(std::span<std::byte> dest)
{
  /* zziplib counts in the signed size type */
  if (dest.size() > std::size_t(std::numeric_limits<zzip_ssize_t>::max()))
    dest = dest.first(std::numeric_limits<zzip_ssize_t>::max());

  const zzip_ssize_t n = zzip_read(file, dest.data(), dest.size());
  if (n < 0)
    throw std::runtime_error("Failed to read from ZIP file");

  return std::size_t(n);
}
