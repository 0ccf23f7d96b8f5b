#include "GunzipReader.hpp"
#include "ZlibError.hpp"

#include <limits>

GunzipReader::GunzipReader(Reader &_next, bool raw)
  :next(_next)
{
  z = {};
  int result = inflateInit2(&z, raw ? -15 : 31);
  if (result != Z_OK)
    throw ZlibError(result);
}

GunzipReader::~GunzipReader() noexcept
{
  inflateEnd(&z);
}

std::size_t
GunzipReader::Read(std::span<std::byte> dest)
{
  if (eof || dest.empty())
    return 0;

  /* zlib counts in 32 bits */
  if (dest.size() > std::numeric_limits<uInt>::max())
    dest = dest.first(std::numeric_limits<uInt>::max());

  z.next_out = reinterpret_cast<Bytef *>(dest.data());
  z.avail_out = static_cast<uInt>(dest.size());

  int flush = Z_NO_FLUSH;
  do {
    if (input_position == input_fill) {
      input_position = input_fill = 0;
      std::size_t n = next.Read(input);
      input_fill = n;
      flush = n > 0 ? Z_NO_FLUSH : Z_FINISH;
    }

    z.next_in = reinterpret_cast<Bytef *>(input.data() + input_position);
    z.avail_in = static_cast<uInt>(input_fill - input_position);

    int result = inflate(&z, flush);
    input_position = input_fill - z.avail_in;

    if (result == Z_STREAM_END) {
      eof = true;
      break;
    }

    /* with Z_FINISH, zlib reports a buffer error as long as the stream
       is not complete, even when it made progress; only a call without
       any output means truncated input */
    if (result == Z_BUF_ERROR && flush == Z_FINISH &&
        z.avail_out < dest.size())
      break;

    if (result != Z_OK)
      throw ZlibError(result);
  } while (z.avail_out == dest.size());

  return dest.size() - z.avail_out;
}
