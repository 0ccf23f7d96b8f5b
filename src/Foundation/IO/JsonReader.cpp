#include "JsonReader.hpp"
#include "Reader.hpp"

#include <boost/json/stream_parser.hpp>

#include <array>

boost::json::value
Json::Parse(Reader &reader, std::string_view name, std::uint64_t limit)
{
  CheckInputSize(name, reader.GetSize(), limit);
  boost::json::stream_parser parser;
  std::uint64_t total = 0;

  std::array<std::byte, 4096> buffer;
  while (true) {
    const std::size_t n = reader.Read(buffer);
    if (n == 0)
      break;
    total += n;
    CheckInputSize(name, total, limit);

    parser.write(reinterpret_cast<const char *>(buffer.data()), n);
  }

  parser.finish();
  return parser.release();
}
