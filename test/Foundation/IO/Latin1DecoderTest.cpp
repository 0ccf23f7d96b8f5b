#include "Foundation/IO/Latin1Decoder.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using Mode = Latin1Decoder::Mode;

TEST(Latin1ToUTF8, Conversion)
{
  std::array<char, 16> buffer;

  const char *ascii = "plain";
  EXPECT_EQ(Latin1ToUTF8(ascii, buffer), ascii);

  const char *result = Latin1ToUTF8("Z\xfcrich", buffer);
  ASSERT_NE(result, nullptr);
  EXPECT_STREQ(result, "Z\xc3\xbcrich");

  /* "\xe9t\xe9" needs 5 bytes and a terminator */
  EXPECT_NE(Latin1ToUTF8("\xe9t\xe9", std::span{buffer}.first(6)), nullptr);
  EXPECT_EQ(Latin1ToUTF8("\xe9t\xe9", std::span{buffer}.first(5)), nullptr);
  EXPECT_EQ(Latin1ToUTF8("abcdefgh\xe9", std::span{buffer}.first(8)), nullptr);

  const std::string_view view_ascii = "plain";
  EXPECT_EQ(Latin1ToUTF8(view_ascii, buffer).data(), view_ascii.data());
  EXPECT_EQ(Latin1ToUTF8(std::string_view{"\xe9t\xe9"}, std::span{buffer}.first(5)),
            "\xc3\xa9t\xc3\xa9");
  EXPECT_EQ(Latin1ToUTF8(std::string_view{"\xe9t\xe9"}, std::span{buffer}.first(4)).data(),
            nullptr);
}

TEST(Latin1Decoder, SwitchesToLatin1)
{
  Latin1Decoder d;
  EXPECT_STREQ(d.Decode("\xc3\xbc valid UTF-8"), "\xc3\xbc valid UTF-8");
  EXPECT_EQ(d.GetMode(), Mode::UNDECIDED);

  EXPECT_STREQ(d.Decode("\x5a\xfc\x72\x69\x63\x68"), "\x5a\xc3\xbc\x72\x69\x63\x68");
  EXPECT_EQ(d.GetMode(), Mode::LATIN1);

  /* from now on, valid UTF-8 is converted byte by byte, too */
  EXPECT_STREQ(d.Decode("\xc3\xbc"), "\xc3\x83\xc2\xbc");
  /* and a BOM no longer counts */
  EXPECT_STREQ(d.Decode("\xef\xbb\xbfx"), "\xc3\xaf\xc2\xbb\xc2\xbfx");
  EXPECT_EQ(d.GetMode(), Mode::LATIN1);
}

TEST(Latin1Decoder, ByteOrderMark)
{
  Latin1Decoder d;
  EXPECT_STREQ(d.Decode("\xef\xbb\xbf" "first"), "first");
  EXPECT_EQ(d.GetMode(), Mode::UTF8);
  EXPECT_STREQ(d.Decode("\xc3\xbc"), "\xc3\xbc");

  try {
    d.Decode("Z\xfcrich");
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "Invalid UTF-8");
  }

  /* a line that is only the BOM */
  Latin1Decoder d2;
  EXPECT_STREQ(d2.Decode("\xef\xbb\xbf"), "");
  EXPECT_EQ(d2.GetMode(), Mode::UTF8);

  Latin1Decoder d3;
  EXPECT_EQ(d3.Decode(std::string_view{"\xef\xbb\xbf"}).data(), nullptr);
  EXPECT_EQ(d3.GetMode(), Mode::UTF8);

  /* short lines are no BOM */
  Latin1Decoder d4;
  EXPECT_STREQ(d4.Decode("\xef"), "\xc3\xaf");
  EXPECT_EQ(d4.GetMode(), Mode::LATIN1);

  /* a BOM on a later line still fixes UTF-8 */
  Latin1Decoder d5;
  EXPECT_STREQ(d5.Decode("ascii"), "ascii");
  EXPECT_STREQ(d5.Decode("\xef\xbb\xbf" "later"), "later");
  EXPECT_EQ(d5.GetMode(), Mode::UTF8);
}

TEST(Latin1Decoder, AsciiIsNotCopied)
{
  const char *line = "pure ASCII";
  for (const Mode mode : {Mode::UNDECIDED, Mode::UTF8, Mode::LATIN1}) {
    Latin1Decoder d(mode);
    EXPECT_EQ(d.Decode(line), line);
    const std::string_view view{line};
    EXPECT_EQ(d.Decode(view).data(), view.data());
  }
}

TEST(Latin1Decoder, Views)
{
  Latin1Decoder d;
  std::string_view a{"ab\xe9" "cd", 3};
  EXPECT_EQ(DecodeTextLine(d, a), "ab\xc3\xa9");
  EXPECT_EQ(d.GetMode(), Mode::LATIN1);
  EXPECT_EQ(DecodeTextLine(d, "").data(), nullptr);

  /* a sequence cut by the end of the view is invalid */
  Latin1Decoder d2;
  EXPECT_EQ(DecodeTextLine(d2, std::string_view{"x\xc3\xbc", 2}), "x\xc3\x83");
  EXPECT_EQ(d2.GetMode(), Mode::LATIN1);

  Latin1Decoder strict(Mode::UTF8);
  EXPECT_THROW(DecodeTextLine(strict, "\xff"), std::runtime_error);

  /* the buffer grows for long lines */
  Latin1Decoder d3;
  const std::string long_line(10000, '\xe9');
  const auto result = DecodeTextLine(d3, long_line);
  EXPECT_EQ(result.size(), 20000u);
  const char *c = d3.Decode(long_line.c_str());
  EXPECT_EQ(std::strlen(c), 20000u);
}
