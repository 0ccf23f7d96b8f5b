#include "Stream.hpp"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

J2kStream *
jas_stream_create() noexcept
{
  return new (std::nothrow) J2kStream();
}

void
J2kStream::SetupBuffer(unsigned mode) noexcept
{
  FreeBuffer();

  buffer_mode = mode & BUFFER_MODE_MASK;
  if (buffer_mode != BUFFER_NONE) {
    auto *b = static_cast<uint8_t *>(std::malloc(PUTBACK_SIZE + BUFFER_SIZE));
    if (b != nullptr) {
      buffer_base = b;
      buffer_size = BUFFER_SIZE;
      buffer_mode |= BUFFER_OWNED;
    } else {
      buffer_mode = BUFFER_NONE;
    }
  }

  if (buffer_base == nullptr) {
    buffer_base = tiny_buffer;
    buffer_size = 1;
  }

  buffer_start = buffer_base + PUTBACK_SIZE;
  ptr = buffer_start;
  count = 0;
}

void
J2kStream::FreeBuffer() noexcept
{
  if (buffer_mode & BUFFER_OWNED)
    std::free(buffer_base);
  buffer_mode &= ~BUFFER_OWNED;
  buffer_base = buffer_start = ptr = nullptr;
  buffer_size = 0;
  count = 0;
}

bool
J2kStream::Fill() noexcept
{
  if ((buffer_mode & BUFFER_WRITE) && Flush() < 0)
    return false;

  if (buffer_start == nullptr || ops == nullptr) {
    flags |= FLAG_ERROR;
    return false;
  }

  buffer_mode |= BUFFER_READ;
  ptr = buffer_start;
  const int n = ops->read(object, reinterpret_cast<char *>(buffer_start),
                          buffer_size);
  if (n <= 0) {
    count = 0;
    flags |= n < 0 ? FLAG_ERROR : FLAG_EOF;
    return false;
  }

  count = std::min(n, buffer_size);
  return true;
}

int
J2kStream::Read(void *buffer, int n) noexcept
{
  if (n <= 0)
    return 0;

  auto *dest = static_cast<uint8_t *>(buffer);
  int done = 0;

  if ((buffer_mode & BUFFER_MODE_MASK) == BUFFER_NONE && transfer_limit < 0) {
    /* unbuffered: take what was put back, then go straight through */
    while (done < n && count > 0) {
      const int ch = ReadByte();
      if (ch < 0)
        return done;
      dest[done++] = uint8_t(ch);
    }

    if (done == n || (flags & (FLAG_EOF | FLAG_ERROR | FLAG_LIMIT)))
      return done;

    if (buffer_mode & BUFFER_WRITE) {
      if (Flush() < 0)
        return done;
    }

    while (done < n) {
      const int r = ops->read(object, reinterpret_cast<char *>(dest + done),
                              n - done);
      if (r <= 0) {
        flags |= r < 0 ? FLAG_ERROR : FLAG_EOF;
        break;
      }
      done += r;
      transfer_count += r;
    }

    return done;
  }

  while (done < n) {
    if (count <= 0 || (transfer_limit >= 0 && transfer_count >= transfer_limit)) {
      /* refills and sets the flags */
      const int ch = ReadByte();
      if (ch < 0)
        break;
      dest[done++] = uint8_t(ch);
      continue;
    }

    int chunk = std::min(count, n - done);
    if (transfer_limit >= 0)
      chunk = std::min(chunk, transfer_limit - transfer_count);
    if (flags & (FLAG_EOF | FLAG_ERROR | FLAG_LIMIT))
      break;

    std::memcpy(dest + done, ptr, chunk);
    ptr += chunk;
    count -= chunk;
    transfer_count += chunk;
    done += chunk;
  }

  return done;
}

int
J2kStream::PutBack(int ch) noexcept
{
  if (ptr == nullptr || ptr <= buffer_base || (buffer_mode & BUFFER_WRITE))
    return -1;

  flags &= ~FLAG_EOF;
  buffer_mode |= BUFFER_READ;
  *--ptr = uint8_t(ch);
  ++count;
  --transfer_count;
  return ch;
}

int
J2kStream::Flush() noexcept
{
  if (!(buffer_mode & BUFFER_WRITE))
    return 0;

  const int n = int(ptr - buffer_start);
  buffer_mode &= ~BUFFER_WRITE;
  ptr = buffer_start;
  count = 0;

  if (n > 0) {
    const int written = ops->write(object,
                                   reinterpret_cast<const char *>(buffer_start),
                                   n);
    if (written != n) {
      flags |= FLAG_ERROR;
      return -1;
    }
  }

  return 0;
}

int
J2kStream::Write(const void *buffer, int n) noexcept
{
  if (n <= 0)
    return 0;

  if ((flags & FLAG_ERROR) || ops == nullptr || buffer_start == nullptr ||
      !(open_mode & (OPEN_WRITE | OPEN_APPEND)))
    return 0;

  if (buffer_mode & BUFFER_READ) {
    /* drop read data first, as a seek would */
    if (Seek(0, 1) < 0)
      return 0;
  }

  if (transfer_limit >= 0) {
    if (transfer_count >= transfer_limit) {
      flags |= FLAG_LIMIT;
      return 0;
    }
    n = std::min(n, transfer_limit - transfer_count);
  }

  const auto *src = static_cast<const uint8_t *>(buffer);

  if ((buffer_mode & BUFFER_MODE_MASK) == BUFFER_NONE) {
    const int written = ops->write(object, reinterpret_cast<const char *>(src), n);
    if (written < 0) {
      flags |= FLAG_ERROR;
      return 0;
    }
    transfer_count += written;
    if (written < n)
      flags |= FLAG_ERROR;
    return written;
  }

  int done = 0;
  while (done < n) {
    buffer_mode |= BUFFER_WRITE;
    const int space = buffer_size - int(ptr - buffer_start);
    if (space <= 0) {
      if (Flush() < 0)
        break;
      continue;
    }

    const int chunk = std::min(space, n - done);
    std::memcpy(ptr, src + done, chunk);
    ptr += chunk;
    done += chunk;
    transfer_count += chunk;
  }

  return done;
}

int
J2kStream::WriteByte(int ch) noexcept
{
  const uint8_t b = uint8_t(ch);
  return Write(&b, 1) == 1 ? b : -1;
}

long
J2kStream::Seek(long offset, int origin) noexcept
{
  if (ops == nullptr)
    return -1;

  flags &= ~FLAG_EOF;

  if (buffer_mode & BUFFER_READ) {
    if (origin == 1)
      offset -= count;
  } else if (buffer_mode & BUFFER_WRITE) {
    if (Flush() < 0)
      return -1;
  }

  buffer_mode &= ~(BUFFER_READ | BUFFER_WRITE);
  ptr = buffer_start;
  count = 0;

  const long position = ops->seek(object, offset, origin);
  return position < 0 ? -1 : position;
}

long
J2kStream::Tell() noexcept
{
  if (ops == nullptr)
    return -1;

  long adjust = 0;
  if (buffer_mode & BUFFER_READ)
    adjust = -count;
  else if (buffer_mode & BUFFER_WRITE)
    adjust = ptr - buffer_start;

  const long position = ops->seek(object, 0, 1);
  if (position < 0)
    return -1;

  return position + adjust;
}

long
J2kStream::Length() noexcept
{
  const long old_position = Tell();
  if (old_position < 0)
    return -1;

  const long length = Seek(0, 2);
  if (length < 0)
    return -1;

  if (Seek(old_position, 0) < 0)
    return -1;

  return length;
}

long
J2kStream::Skip(long n) noexcept
{
  long done = 0;
  uint8_t scratch[1024];
  while (done < n) {
    const int chunk = int(std::min<long>(n - done, sizeof(scratch)));
    const int r = Read(scratch, chunk);
    done += r;
    if (r < chunk)
      break;
  }
  return done;
}

int
J2kStream::Copy(J2kStream &from, J2kStream &to, long n) noexcept
{
  constexpr int CHUNK = 8192;
  uint8_t *chunk_buffer = static_cast<uint8_t *>(std::malloc(CHUNK));
  if (chunk_buffer == nullptr)
    return -1;

  const bool all = n < 0;
  int result = 0;
  while (all || n > 0) {
    const int want = all ? CHUNK : int(std::min<long>(n, CHUNK));
    const int got = from.Read(chunk_buffer, want);
    if (got > 0 && to.Write(chunk_buffer, got) != got) {
      result = -1;
      break;
    }

    if (!all)
      n -= got;

    if (got < want) {
      if (!all || from.IsError())
        result = -1;
      break;
    }
  }

  std::free(chunk_buffer);
  return result;
}

int
J2kStream::Close(J2kStream *stream) noexcept
{
  if (stream == nullptr)
    return 0;

  int result = 0;
  if (stream->Flush() < 0)
    result = -1;

  if (stream->ops != nullptr && stream->ops->close(stream->object) != 0)
    result = -1;

  stream->FreeBuffer();
  delete stream;
  return result;
}

/* memory streams */

static int
MemoryRead(void *object, char *buffer, int count)
{
  auto &m = *static_cast<J2kMemoryStream *>(object);
  if (count <= 0 || m.position >= m.length)
    return 0;

  const std::size_t n = std::min<std::size_t>(count, m.length - m.position);
  std::memcpy(buffer, m.data + m.position, n);
  m.position += n;
  return int(n);
}

static int
MemoryWrite(void *object, const char *buffer, int count)
{
  auto &m = *static_cast<J2kMemoryStream *>(object);
  if (count < 0)
    return -1;

  if (m.position > std::size_t(INT_MAX) - std::size_t(count))
    return -1;

  const std::size_t end = m.position + count;
  if (end > m.capacity) {
    std::size_t new_capacity = std::max<std::size_t>(m.capacity, 1);
    while (new_capacity < end)
      new_capacity *= 2;

    auto *p = static_cast<uint8_t *>(std::realloc(m.data, new_capacity));
    if (p == nullptr)
      return -1;
    m.data = p;
    m.capacity = new_capacity;
  }

  if (m.position > m.length)
    std::memset(m.data + m.length, 0, m.position - m.length);

  std::memcpy(m.data + m.position, buffer, count);
  m.position = end;
  m.length = std::max(m.length, end);
  return count;
}

static long
MemorySeek(void *object, long offset, int origin)
{
  auto &m = *static_cast<J2kMemoryStream *>(object);
  long base;
  switch (origin) {
  case 0:
    base = 0;
    break;

  case 1:
    base = long(m.position);
    break;

  case 2:
    base = long(m.length);
    break;

  default:
    return -1;
  }

  if (offset > 0 && base > LONG_MAX - offset)
    return -1;

  const long position = base + offset;
  if (position < 0)
    return -1;

  m.position = std::size_t(position);
  return position;
}

static int
MemoryClose(void *object)
{
  auto *m = static_cast<J2kMemoryStream *>(object);
  std::free(m->data);
  delete m;
  return 0;
}

static constexpr J2kStreamOps memory_stream_ops = {
  MemoryRead,
  MemoryWrite,
  MemorySeek,
  MemoryClose,
};

J2kStream *
J2kMemoryStream::Open() noexcept
{
  auto *m = new (std::nothrow) J2kMemoryStream();
  if (m == nullptr)
    return nullptr;

  m->data = static_cast<uint8_t *>(std::malloc(INITIAL_CAPACITY));
  if (m->data == nullptr) {
    delete m;
    return nullptr;
  }
  m->capacity = INITIAL_CAPACITY;

  J2kStream *stream = jas_stream_create();
  if (stream == nullptr) {
    MemoryClose(m);
    return nullptr;
  }

  stream->open_mode = J2kStream::OPEN_READ | J2kStream::OPEN_WRITE |
    J2kStream::OPEN_BINARY;
  stream->ops = &memory_stream_ops;
  stream->object = m;
  stream->SetupBuffer(J2kStream::BUFFER_NONE);
  return stream;
}
