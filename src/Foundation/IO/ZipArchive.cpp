#include "ZipArchive.hpp"
#include "FileDescriptor.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/Util/Exception.hpp"

#include <zzip/zzip.h>

ZipArchive::ZipArchive(Path path)
{
  FileDescriptor fd;
  if (!fd.OpenReadOnly(path))
    throw FmtRuntimeError("Failed to open ZIP archive {}", path.ToStringView());

  zzip_error_t error;
  dir = zzip_dir_fdopen(fd.Get(), &error);
  if (dir == nullptr) {
    fd.Close();
    throw FmtRuntimeError("Failed to open ZIP archive {}", path.ToStringView());
  }

  /* the archive owns the descriptor now */
  fd.Steal();
}

ZipArchive::~ZipArchive() noexcept
{
  if (dir != nullptr)
    zzip_dir_close(dir);
}

bool
ZipArchive::Exists(const char *name) const noexcept
{
  ZZIP_STAT st;
  return zzip_dir_stat(dir, name, &st, 0) == 0;
}

std::string
ZipArchive::NextName() noexcept
{
  ZZIP_DIRENT entry;
  if (!zzip_dir_read(dir, &entry) || entry.d_name == nullptr)
    return {};

  return entry.d_name;
}
