#include "BufferedOutputStream.hpp"
#include "OutputStream.hpp"

#include <cstring>

BufferedOutputStream::BufferedOutputStream(OutputStream &_os,
                                           std::size_t _capacity)
  :os(_os), capacity(_capacity), storage(new std::byte[_capacity])
{
}

BufferedOutputStream::~BufferedOutputStream() noexcept = default;

bool
BufferedOutputStream::TryAppend(std::span<const std::byte> src) noexcept
{
  if (read_position == fill_position) {
    read_position = fill_position = 0;
  } else if (read_position > 0 && fill_position == capacity) {
    const std::size_t n = fill_position - read_position;
    std::memmove(storage.get(), storage.get() + read_position, n);
    read_position = 0;
    fill_position = n;
  }

  if (capacity - fill_position < src.size())
    return false;

  if (!src.empty())
    std::memcpy(storage.get() + fill_position, src.data(), src.size());
  fill_position += src.size();
  return true;
}

void
BufferedOutputStream::Write(std::span<const std::byte> src)
{
  if (TryAppend(src))
    return;

  Flush();

  if (TryAppend(src))
    return;

  /* larger than the whole buffer */
  os.Write(src);
}

void
BufferedOutputStream::WriteIndent(unsigned n)
{
  while (n > 0) {
    static constexpr char tabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    const unsigned chunk = std::min<unsigned>(n, sizeof(tabs) - 1);
    Write(std::string_view{tabs, chunk});
    n -= chunk;
  }
}

void
BufferedOutputStream::Flush()
{
  if (read_position == fill_position)
    return;

  os.Write({storage.get() + read_position, fill_position - read_position});
  read_position = fill_position = 0;
}

void
BufferedOutputStream::VFormat(fmt::string_view format, fmt::format_args args)
{
  fmt::basic_memory_buffer<char, 500> buffer;
  fmt::vformat_to(std::back_inserter(buffer), format, args);
  Write(std::string_view{buffer.data(), buffer.size()});
}
