#include "Foundation/IO/JsonStream.hpp"
#include "Foundation/IO/StringOutputStream.hpp"

#include <boost/json/parse.hpp>
#include <boost/system/system_error.hpp>
#include <gtest/gtest.h>

#include <string>

namespace {

constexpr std::string_view document = R"({"devices":[{"port":"serial","path":"/dev/ttyUSB0","baud":4800},)"
  R"({"port":"tcp","host":"\u00e9t\u00e9","ok":true,"x":null,"v":-1.5e3}],"n":[1,2,3]})";

/* counts the writes it receives */
class CountingStream final : public OutputStream {
public:
  std::string value;
  std::size_t writes = 0, largest = 0;

  void Write(std::span<const std::byte> src) override {
    ++writes;
    largest = std::max(largest, src.size());
    value.append(reinterpret_cast<const char *>(src.data()), src.size());
  }
};

} // namespace

TEST(JsonStream, SplitAtEveryByte)
{
  const auto expected = boost::json::parse(document);

  for (std::size_t split = 0; split <= document.size(); ++split) {
    SCOPED_TRACE(split);
    Json::ParserOutputStream parser;
    parser.Write(std::as_bytes(std::span{document.substr(0, split)}));
    parser.Write(std::as_bytes(std::span{document.substr(split)}));
    EXPECT_EQ(parser.Finish(), expected);
  }

  /* one byte per write */
  Json::ParserOutputStream parser;
  for (char c : document)
    parser.Write(std::as_bytes(std::span{&c, 1}));
  EXPECT_EQ(parser.Finish(), expected);
}

TEST(JsonStream, Errors)
{
  {
    Json::ParserOutputStream parser;
    EXPECT_THROW(parser.Write(std::as_bytes(std::span{std::string_view{"{\"a\":]"}})),
                 boost::system::system_error);
  }
  {
    /* an incomplete document fails when the stream ends */
    Json::ParserOutputStream parser;
    parser.Write(std::as_bytes(std::span{std::string_view{"{\"a\":[1,"}}));
    EXPECT_THROW(parser.Finish(), boost::system::system_error);
  }
}

TEST(JsonStream, SerializeInPieces)
{
  boost::json::object root;
  root["name"] = std::string(10000, 'x');
  root["list"] = boost::json::array{1, 2.5, "three", nullptr, true};
  const boost::json::value value = root;

  CountingStream sink;
  Json::Serialize(sink, value);
  EXPECT_EQ(boost::json::parse(sink.value), value);
  EXPECT_GE(sink.writes, 3u);
  EXPECT_LE(sink.largest, 4096u);

  StringOutputStream small;
  Json::Serialize(small, boost::json::value(42));
  EXPECT_EQ(small.GetValue(), "42");
}
