#include "FileTransaction.hpp"
#include "FileOutputStream.hpp"
#include "Foundation/OS/SystemError.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

FileTransaction::FileTransaction(Path _path)
  :path(_path), tmp_path(FileOutputStream::MakeTemporaryPath(_path))
{
  if (!tmp_path.IsNull())
    unlink(tmp_path.c_str());
}

FileTransaction::~FileTransaction() noexcept
{
  if (!tmp_path.IsNull())
    unlink(tmp_path.c_str());
}

void
FileTransaction::Commit()
{
  if (tmp_path.IsNull())
    throw FormatSystemError(ENOENT, "Failed to commit {}", tmp_path);

  /* the data must be on the disk before the new name points to it */
  if (const int fd = open(tmp_path.c_str(), O_RDONLY | O_CLOEXEC);
      fd >= 0) {
    const bool synced = fsync(fd) == 0;
    const int e = errno;
    close(fd);
    if (!synced)
      throw FormatSystemError(e, "Failed to commit {}", tmp_path);
  }

  if (rename(tmp_path.c_str(), path.c_str()) < 0)
    throw FormatSystemError(errno, "Failed to commit {}", tmp_path);

  tmp_path = nullptr;
}
