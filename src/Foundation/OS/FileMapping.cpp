#include "FileMapping.hpp"
#include "SystemError.hpp"
#include "Foundation/Util/Exception.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace {

class ScopedFD {
  int fd;

public:
  explicit ScopedFD(int _fd) noexcept : fd(_fd) {}
  ~ScopedFD() noexcept { if (fd >= 0) close(fd); }
  ScopedFD(const ScopedFD &) = delete;
  ScopedFD &operator=(const ScopedFD &) = delete;
  int Get() const noexcept { return fd; }
};

} // namespace

FileMapping::FileMapping(Path path)
{
  const ScopedFD fd{open(path.IsNull() ? "" : path.c_str(),
                         O_RDONLY | O_CLOEXEC | O_NOCTTY)};
  if (fd.Get() < 0)
    throw FormatSystemError(errno, "Failed to open {}", path);

  struct stat st;
  if (fstat(fd.Get(), &st) < 0)
    throw FormatSystemError(errno, "Failed to open {}", path);

  if (S_ISDIR(st.st_mode))
    throw FormatSystemError(EISDIR, "Failed to open {}", path);

  if (st.st_size < 0 || std::uint64_t(st.st_size) > MAX_SIZE)
    throw FmtRuntimeError("File too large: {}", path.ToStringView());

  size_ = st.st_size;

  /* mmap() refuses zero bytes (EINVAL), like other systems do */
  data_ = mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd.Get(), 0);
  if (data_ == MAP_FAILED)
    throw FormatSystemError(errno, "Failed to map {}", path);
}

FileMapping::~FileMapping() noexcept
{
  munmap(data_, size_);
}
