#include "Foundation/Util/AllocatedArray.hpp"
#include "Foundation/Util/OwnedString.hpp"
#include "Foundation/Util/StaticString.hpp"
#include "Foundation/Util/StringBuilder.hpp"
#include "Foundation/Util/TruncateString.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace std::string_literals;

TEST(UTF8, Validate)
{
  struct Case {
    const char *text;
    bool valid;
  } const cases[] = {
    {"", true},
    {"plain ASCII", true},
    {"caf\xc3\xa9", true},
    {"\xe2\x82\xac", true},                      // euro sign
    {"\xf0\x9f\x98\x80", true},                  // four bytes
    {"\xf8\x88\x80\x80\x80", true},              // five-byte form accepted
    {"\xfc\x84\x80\x80\x80\x80", true},          // six-byte form accepted
    {"\xbf", false},                             // lone continuation
    {"a\xfe", false},
    {"\xff", false},
    {"\xc3", false},                             // lead at the end
    {"\xe2\x82", false},                         // cut three-byte sequence
    {"\xe2\x82x", false},                        // ASCII where a continuation is due
  };

  for (const auto &c : cases) {
    EXPECT_EQ(ValidateUTF8(c.text), c.valid) << c.text;
    EXPECT_EQ(ValidateUTF8View(c.text), c.valid) << c.text;
  }

  /* the view form fails when a sequence runs past the end of the view */
  EXPECT_FALSE(ValidateUTF8View(std::string_view{"\xc3\xa9", 1}));
  EXPECT_TRUE(ValidateUTF8View(std::string_view{"a\0b", 3}));
}

TEST(UTF8, SequenceLength)
{
  const std::pair<unsigned char, std::size_t> cases[] = {
    {0x00, 1}, {0x7f, 1}, {0x80, 0}, {0xbf, 0}, {0xc0, 2}, {0xdf, 2},
    {0xe0, 3}, {0xef, 3}, {0xf0, 4}, {0xf7, 4}, {0xf8, 5}, {0xfb, 5},
    {0xfc, 6}, {0xfd, 6}, {0xfe, 0}, {0xff, 0},
  };
  for (auto [lead, length] : cases)
    EXPECT_EQ(UTF8SequenceLength(lead), length) << int(lead);
}

TEST(UTF8, CropIncomplete)
{
  struct Case {
    std::string input, expected;
  } const cases[] = {
    {"", ""},
    {"abc", "abc"},
    {"caf\xc3\xa9", "caf\xc3\xa9"},                // complete: kept
    {"caf\xc3", "caf"},                            // lone lead at the end
    {"x\xe2\x82\xac", "x\xe2\x82\xac"},
    {"x\xe2\x82", "x"},                            // three-byte cut after two
    {"x\xf0\x9f\x98", "x"},
    {"ab\x80", "a"},                               // ASCII lead with a stray byte
    {"\x80\x80\x80", ""},                          // only continuation bytes
    {"\xbf", ""},
  };

  for (const auto &c : cases) {
    std::string buffer = c.input;
    char *end = CropIncompleteUTF8(buffer.data());
    EXPECT_EQ(std::string(buffer.c_str()), c.expected) << c.input;
    EXPECT_EQ(end, buffer.data() + c.expected.size()) << c.input;
  }
}

TEST(TruncateString, CopyTruncateString)
{
  struct Case {
    std::string source;
    std::size_t size;
    std::string expected;
  } const cases[] = {
    {"\xc3\xa9", 2, ""},                   // no lone lead byte
    {"\xc3\xa9", 3, "\xc3\xa9"},
    {"x\xe2\x82\xac", 4, "x"},             // cut after the second byte
    {"x\xe2\x82\xac", 5, "x\xe2\x82\xac"}, // complete at the very end
    {"hello", 1, ""},
    {"hello", 6, "hello"},
    {"hello", 5, "hell"},
  };

  for (const auto &c : cases) {
    char buffer[16];
    std::memset(buffer, 'Z', sizeof(buffer));
    char *end = CopyTruncateString(buffer, c.size, c.source);
    EXPECT_EQ(std::string(buffer), c.expected) << c.source << " " << c.size;
    EXPECT_EQ(end, buffer + c.expected.size());
    /* nothing written past the buffer's size */
    EXPECT_EQ(buffer[c.size], 'Z');

    std::memset(buffer, 'Z', sizeof(buffer));
    CopyTruncateCString(buffer, c.size, c.source.c_str());
    EXPECT_EQ(std::string(buffer), c.expected) << c.source << " " << c.size;
  }

  /* a default view has a null pointer (UBSan would flag passing it on) */
  char buffer[4] = "abc";
  EXPECT_EQ(CopyTruncateString(buffer, sizeof(buffer), std::string_view{}), buffer);
  EXPECT_STREQ(buffer, "");
}

TEST(TruncateString, CopyValidated)
{
  char buffer[8] = "keep";
  EXPECT_FALSE(CopyValidatedUTF8(buffer, sizeof(buffer), "bad\xff"));
  EXPECT_STREQ(buffer, "keep");

  EXPECT_TRUE(CopyValidatedUTF8(buffer, 5, "\xc3\xa9\xc3\xa9\xc3\xa9"));
  EXPECT_STREQ(buffer, "\xc3\xa9\xc3\xa9");
}

TEST(UTF8, TruncateCharacters)
{
  const char *three = "\xc3\xa4\xc3\xb6\xc3\xbc";  // three two-byte letters

  char buffer[8];
  EXPECT_EQ(CopyTruncateCharacters(buffer, 6, three, 10), buffer + 4);
  EXPECT_STREQ(buffer, "\xc3\xa4\xc3\xb6");

  EXPECT_EQ(CopyTruncateCharacters(buffer, 6, three, 1), buffer + 2);
  EXPECT_STREQ(buffer, "\xc3\xa4");

  EXPECT_EQ(UTF8ByteLengthOfCharacters("abc", 2, 10), 2u);
  EXPECT_EQ(UTF8ByteLengthOfCharacters("abc", 10, 10), 3u);
  /* a sequence cut short by the NUL is not taken, nor read past */
  EXPECT_EQ(UTF8ByteLengthOfCharacters("a\xe2\x82", 10, 10), 1u);
  /* an invalid byte takes no bytes but uses up the characters */
  EXPECT_EQ(UTF8ByteLengthOfCharacters("a\x80" "b", 10, 10), 1u);
}

TEST(UTF8, ToWide)
{
  EXPECT_EQ(UTF8ToWide(nullptr), u"");
  EXPECT_EQ(UTF8ToWide(""), u"");
  EXPECT_EQ(UTF8ToWide("bad\xff"), u"");
  EXPECT_EQ(UTF8ToWide("a\xc3\xa9\xe2\x82\xac"), u"a\u00e9\u20ac");
  EXPECT_EQ(UTF8ToWide("\xf0\x9f\x98\x80"), u"\U0001F600");   // surrogate pair
  /* valid by the table, but no UTF-16 for these */
  EXPECT_EQ(ConvertUTF8ToWide("\xf8\x88\x80\x80\x80"), u"");
  EXPECT_EQ(ConvertUTF8ToWide("\xed\xa0\x80"), u"");           // surrogate
  EXPECT_EQ(ConvertUTF8ToWide("\xc0\xaf"), u"");               // overlong '/'
  EXPECT_EQ(ConvertUTF8ToWide(std::string_view{}), u"");
}

TEST(UTF8, ASCIIFilters)
{
  char buffer[16];
  CopyASCIIString(buffer, "Gr\xc3\xbc\xc3\x9f" "e");
  EXPECT_STREQ(buffer, "Gre");

  std::memset(buffer, 'Z', sizeof(buffer));
  char *end = CopyASCII(buffer, sizeof(buffer), "ab\xc3\xa9" "cd");
  EXPECT_EQ(std::string(buffer, end), "abcd");
  EXPECT_EQ(buffer[4], 'Z');  // no NUL

  end = CopyASCII(buffer, 2, "abcd");
  EXPECT_EQ(std::string(buffer, end), "ab");
}

TEST(StaticString, AssignAppendFormat)
{
  StaticString<8> s;
  EXPECT_TRUE(s.empty());

  s = "abc";
  s.Append("def");
  EXPECT_EQ(s, "abcdef");

  /* the two-byte letter does not fit: dropped whole */
  s.Append("\xc3\xa9");
  EXPECT_EQ(s, "abcdef");
  s.Append("g\xc3\xa9");
  EXPECT_EQ(s, "abcdefg");

  s.Format("%d-%s", 42, "\xe2\x82\xac\xe2\x82\xac");
  EXPECT_EQ(s, "42-\xe2\x82\xac");  // cut inside the second euro sign

  s = "ab";
  s.AppendFormat("%05u", 7u);
  EXPECT_EQ(s, "ab00007");
  s.AppendFormat("%s", "x");
  EXPECT_EQ(s, "ab00007");

  /* a plain value */
  StaticString<8> copy = s;
  s.clear();
  EXPECT_EQ(copy, "ab00007");
  EXPECT_TRUE(s.empty());
}

TEST(StringBuilder, OverflowKeepsText)
{
  char buffer[8];
  StringBuilder b(buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "");

  for (int i = 0; i < 7; ++i)
    b.AppendChar(char('a' + i));
  EXPECT_THROW(b.AppendChar('h'), StringBuilder::Overflow);
  EXPECT_STREQ(buffer, "abcdefg");

  char buffer2[8];
  StringBuilder b2{std::span{buffer2}};
  try {
    b2.Append("abc");
    b2.Append(std::string_view{"de"});
    b2.Append("fghij", 3);  // would need 9 bytes with the NUL
    FAIL();
  } catch (StringBuilder::Overflow) {
  }
  EXPECT_STREQ(buffer2, "abcde");
  b2.Append("fg", 2);
  EXPECT_STREQ(buffer2, "abcdefg");
  EXPECT_TRUE(b2.IsFull());
}

TEST(OwnedString, DuplicateAndReplace)
{
  EXPECT_EQ(DuplicateString(nullptr), nullptr);

  OwnedCString holder = DuplicateString("first");
  EXPECT_STREQ(holder.get(), "first");

  /* replacing with a text inside the old array is safe */
  ReplaceOwnedString(holder, holder.get() + 2);
  EXPECT_STREQ(holder.get(), "rst");

  ReplaceOwnedString(holder, nullptr);
  EXPECT_EQ(holder, nullptr);
}

TEST(AllocatedArray, GrowDiscard)
{
  AllocatedArray<std::uint32_t> a;
  EXPECT_EQ(a.capacity(), 0u);

  std::uint32_t *p = a.GrowDiscard(4);
  EXPECT_EQ(a.capacity(), 4u);
  p[3] = 1;

  /* enough room: nothing happens, contents kept */
  EXPECT_EQ(a.GrowDiscard(2), p);
  EXPECT_EQ(a[3], 1u);

  a.GrowDiscard(100);
  EXPECT_EQ(a.capacity(), 100u);
}

TEST(UTF8, CheckedSequenceLength)
{
  struct Case {
    std::string text;
    std::size_t length;
  } const cases[] = {
    {"a", 1},
    {"\xc3\xa9", 2},                       // é
    {"\xc3" "A", 0},                       // lead without continuation
    {"\xa9", 0},                           // lone continuation
    {"\xe2\x82\xac", 3},
    {"\xe2\x82", 0},                       // cut at the end
    {"\xf0\x9f\x98\x80", 4},
    {"\xfd\xbf\xbf\xbf\xbf\xbf", 6},
    {"\xfe", 0},
    {"\xff", 0},
    {"\xc0\x80", 2},                       // overlong passes
  };

  for (const auto &c : cases) {
    EXPECT_EQ(CheckedUTF8SequenceLength(std::string_view{c.text}), c.length)
      << c.text;
    EXPECT_EQ(CheckedUTF8SequenceLength(c.text.c_str()), c.length) << c.text;
  }
}

TEST(UTF8, LastCharacters)
{
  EXPECT_EQ(UTF8LastCharacters("abcdef", 2), "ef");
  EXPECT_EQ(UTF8LastCharacters("ab", 5), "ab");
  EXPECT_EQ(UTF8LastCharacters("Z\xc3\xbcrich", 5), "\xc3\xbcrich");
  EXPECT_EQ(UTF8LastCharacters("", 0), "");
  /* counting stops at the broken byte: "ab" counts 2, so all of it stays */
  EXPECT_EQ(UTF8LastCharacters("ab\xff" "cd", 2), "ab\xff" "cd");
  EXPECT_EQ(UTF8LastCharacters("abc\xff", 1), "c\xff");
}

TEST(UTF8, Encode)
{
  struct Case {
    char32_t ch;
    std::string bytes;
  } const cases[] = {
    {U'A', "A"},
    {0xE9, "\xc3\xa9"},
    {0x20AC, "\xe2\x82\xac"},
    {0x1F600, "\xf0\x9f\x98\x80"},
    {0x200000, "\xf8\x88\x80\x80\x80"},
    {0x7FFFFFFF, "\xfd\xbf\xbf\xbf\xbf\xbf"},
    {0x80000000, ""},
  };

  for (const auto &c : cases) {
    char buffer[8];
    char *end = EncodeUTF8(c.ch, buffer);
    EXPECT_EQ(std::string(buffer, end), c.bytes) << unsigned(c.ch);
    if (!c.bytes.empty()) {
      EXPECT_EQ(CheckedUTF8SequenceLength(std::string_view(buffer, end - buffer)),
                c.bytes.size());
    }
  }
}

TEST(UTF8, RemoveLastCharacter)
{
  struct Case {
    std::string text, after;
  } const cases[] = {
    {"", ""},
    {"a", ""},
    {"Z\xc3\xbc", "Z"},                    // "Zü" -> "Z", still valid
    {"\xe2\x82\xac", ""},
    {"ab\xff", "ab"},                      // a broken byte goes alone
    {"a\xc3", "a"},                        // a cut sequence too
  };

  for (const auto &c : cases) {
    char buffer[16];
    std::strcpy(buffer, c.text.c_str());
    const std::size_t n = RemoveLastUTF8Character(buffer, c.text.size());
    EXPECT_EQ(std::string(buffer), c.after) << c.text;
    EXPECT_EQ(n, c.after.size());
  }
}
