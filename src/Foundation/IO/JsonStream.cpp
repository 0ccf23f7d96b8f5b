#include "JsonStream.hpp"
#include "SizeLimit.hpp"

#include <boost/json/serializer.hpp>

namespace Json {

void
ParserOutputStream::Write(std::span<const std::byte> src)
{
  received += src.size();
  CheckInputSize("The JSON answer", received, limit);
  parser.write(reinterpret_cast<const char *>(src.data()), src.size());
}

boost::json::value
ParserOutputStream::Finish()
{
  parser.finish();
  return parser.release();
}

void
Serialize(OutputStream &os, const boost::json::value &value)
{
  boost::json::serializer serializer;
  serializer.reset(&value);

  char buffer[4096];
  while (!serializer.done()) {
    const auto chunk = serializer.read(buffer, sizeof(buffer));
    os.Write(std::as_bytes(std::span{chunk.data(), chunk.size()}));
  }
}

} // namespace Json
