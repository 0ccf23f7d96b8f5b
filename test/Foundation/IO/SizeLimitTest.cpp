#include "Foundation/IO/FileReader.hpp"
#include "Foundation/IO/JsonReader.hpp"
#include "Foundation/IO/JsonStream.hpp"
#include "Foundation/IO/MemoryReader.hpp"
#include "Foundation/IO/SizeLimit.hpp"
#include "Foundation/OS/Path.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(SizeLimit, RefusedOnlyAboveTheLimitWithTheName)
{
  struct Case {
    std::uint64_t size, limit;
    const char *message;
  } cases[] = {
    {0, 0, nullptr},
    {1024, 1024, nullptr},
    {1025, 1024, "a.cup is too large (1025 bytes; the limit is 1 KiB)"},
    {(16u << 20) + 1, 16u << 20, "a.cup is too large (16777217 bytes; the limit is 16 MiB)"},
    {100u << 20, 16u << 20, "a.cup is too large (104857600 bytes; the limit is 16 MiB)"},
    {11, 10, "a.cup is too large (11 bytes; the limit is 10 bytes)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.size);
    if (c.message == nullptr) {
      EXPECT_NO_THROW(CheckInputSize("a.cup", c.size, c.limit));
      continue;
    }
    try {
      CheckInputSize("a.cup", c.size, c.limit);
      ADD_FAILURE() << "not refused";
    } catch (const InputTooLargeError &e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

/* a file a byte over the limit is refused before a byte of it is read;
   sparse, so that the test does not write 16 MiB */
TEST(SizeLimit, JsonFileAtAndOverTheLimit)
{
  const TestUtil::TempDir dir;
  const auto path = dir / "big.json";
  TestUtil::WriteFile(path, "[1]");
  std::filesystem::resize_file(path, SizeLimit::JSON);
  {
    /* at the limit it is read (and then fails on the NUL padding) */
    FileReader reader{Path{path.c_str()}};
    EXPECT_THROW(Json::Parse(reader, path.native()), boost::system::system_error);
  }

  std::filesystem::resize_file(path, SizeLimit::JSON + 1);
  FileReader reader{Path{path.c_str()}};
  try {
    Json::Parse(reader, path.native());
    ADD_FAILURE() << "not refused";
  } catch (const InputTooLargeError &e) {
    EXPECT_EQ(std::string{e.what()}, path.native() +
              " is too large (16777217 bytes; the limit is 16 MiB)");
  }
}

/* a reader of unknown size (a ZIP member, a pipe) is counted as it comes */
TEST(SizeLimit, JsonOfUnknownSizeAndStreamedAnswers)
{
  class UnknownSize final : public Reader {
    MemoryReader reader;
  public:
    explicit UnknownSize(std::string_view s) noexcept :reader(s.data(), s.size()) {}
    std::size_t Read(std::span<std::byte> dest) override { return reader.Read(dest); }
    uint64_t GetSize() const noexcept override { return 0; }
  };

  const std::string document = "[" + std::string(10000, ' ') + "1]";
  UnknownSize small{document};
  EXPECT_EQ(Json::Parse(small, "doc", document.size()).as_array().size(), 1u);
  UnknownSize large{document};
  EXPECT_THROW(Json::Parse(large, "doc", document.size() - 1), InputTooLargeError);

  const auto bytes = std::as_bytes(std::span{document.data(), document.size()});
  Json::ParserOutputStream fits{document.size()};
  fits.Write(bytes.first(5000));
  fits.Write(bytes.subspan(5000));
  EXPECT_EQ(fits.Finish().as_array().size(), 1u);

  Json::ParserOutputStream over{document.size() - 1};
  over.Write(bytes.first(5000));
  try {
    over.Write(bytes.subspan(5000));
    ADD_FAILURE() << "not refused";
  } catch (const InputTooLargeError &e) {
    EXPECT_STREQ(e.what(), "The JSON answer is too large (10003 bytes; the limit is 10002 bytes)");
  }
}
