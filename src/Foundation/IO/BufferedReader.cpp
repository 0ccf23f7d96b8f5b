#include "BufferedReader.hpp"
#include "Reader.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <cstring>
#include <stdexcept>

BufferedReader::BufferedReader(Reader &_reader, std::size_t initial_capacity)
  :reader(_reader), capacity(initial_capacity),
   storage(new char[initial_capacity])
{
}

BufferedReader::~BufferedReader() noexcept = default;

std::span<char>
BufferedReader::GetWritable() noexcept
{
  if (read_position == fill_position) {
    read_position = fill_position = 0;
  } else if (read_position > 0 && fill_position == capacity) {
    const std::size_t n = fill_position - read_position;
    std::memmove(storage.get(), storage.get() + read_position, n);
    read_position = 0;
    fill_position = n;
  }

  return {storage.get() + fill_position, capacity - fill_position};
}

void
BufferedReader::Grow(std::size_t new_capacity)
{
  const std::size_t n = fill_position - read_position;
  std::unique_ptr<char[]> new_storage{new char[new_capacity]};
  std::memcpy(new_storage.get(), storage.get() + read_position, n);
  storage = std::move(new_storage);
  capacity = new_capacity;
  read_position = 0;
  fill_position = n;
}

bool
BufferedReader::Fill()
{
  if (eof)
    return false;

  auto w = GetWritable();
  if (w.empty()) {
    if (capacity > GROW_LIMIT)
      return false;

    Grow(capacity * 2);
    w = GetWritable();
  }

  const std::size_t n = reader.Read(std::as_writable_bytes(w));
  if (n == 0) {
    eof = true;
    return false;
  }

  fill_position += n;
  return true;
}

std::size_t
BufferedReader::Read(std::span<std::byte> dest) noexcept
{
  const auto src = GetBuffered();
  const std::size_t n = std::min(dest.size(), src.size());
  if (n > 0) {
    std::memcpy(dest.data(), src.data(), n);
    Consume(n);
  }
  return n;
}

void
BufferedReader::ReadFull(std::span<std::byte> dest)
{
  while (true) {
    const std::size_t n = Read(dest);
    dest = dest.subspan(n);
    if (dest.empty())
      break;

    if (!Fill())
      throw std::runtime_error("Premature end of file");
  }
}

const char *
BufferedReader::Need(std::size_t n)
{
  while (GetBuffered().size() < n) {
    /* also when more than the largest buffer is asked for */
    if (!Fill())
      throw std::runtime_error("Premature end of file");
  }

  return GetBuffered().data();
}

void
BufferedReader::ReportSkipped(unsigned line) noexcept
{
  ++skipped_count;

  if (overlong_handler) {
    try {
      overlong_handler(line);
    } catch (...) {
      LogError(std::current_exception());
    }
  } else
    LogFormat("Skipped line {}: longer than {} bytes", line, GROW_LIMIT + 1);
}

void
BufferedReader::SkipRestOfLine()
{
  while (true) {
    auto src = GetBuffered();
    if (const void *lf = std::memchr(src.data(), '\n', src.size())) {
      Consume(static_cast<const char *>(lf) - src.data() + 1);
      return;
    }

    Consume(src.size());
    if (!Fill())
      return;
  }
}

char *
BufferedReader::ReadLine()
{
  std::size_t searched = 0;

  while (true) {
    auto src = GetBuffered();
    if (void *p = std::memchr(src.data() + searched, '\n',
                              src.size() - searched)) {
      char *const start = src.data();
      char *const lf = static_cast<char *>(p);
      char *end = lf;
      if (end > start && end[-1] == '\r')
        --end;
      *end = 0;

      Consume(lf + 1 - start);
      ++line_number;
      return start;
    }

    searched = src.size();

    if (Fill())
      continue;

    if (!eof) {
      /* the line does not fit into the largest buffer: report it and go
         on with the next one */
      SkipRestOfLine();
      ++line_number;
      ReportSkipped(line_number);
      searched = 0;
      continue;
    }

    if (src.empty())
      return nullptr;

    /* the last line has no LF */
    if (GetWritable().empty())
      Grow(capacity + 1);

    src = GetBuffered();
    src.data()[src.size()] = 0;
    Consume(src.size());
    ++line_number;
    return src.data();
  }
}

std::exception_ptr
ReadRestWhole(BufferedReader &reader, std::string &text)
{
  try {
    while (true) {
      const auto buffered = reader.GetBuffered();
      text.append(buffered.data(), buffered.size());
      reader.Consume(buffered.size());
      if (!reader.Fill())
        return nullptr;
    }
  } catch (...) {
    text.resize(text.rfind('\n') + 1);
    return std::current_exception();
  }
}
