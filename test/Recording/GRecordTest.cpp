#include "Recording/IGC/GRecord.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::string
Digest(const std::vector<std::string> &lines, const IGCKey &key = DEFAULT_IGC_KEY)
{
  GRecord g(key);
  for (const auto &l : lines)
    g.AppendRecordToBuffer(l);
  g.FinalizeBuffer();
  return g.GetDigest();
}

const std::vector<std::string> BASE = {
  "AZPLABC",
  "HFDTE030724",
  "HFPLTPILOTINCHARGE:Anna Muster",
  "HFFTYFRTYPE:ZEPLOR,ZEPLOR Linux 1.0",
  "B1000004530000S00715000EA001230013503608",
};

std::vector<std::string>
With(std::size_t at, const std::string &line)
{
  auto v = BASE;
  v.insert(v.begin() + at, line);
  return v;
}

std::vector<std::string>
Replace(std::size_t at, const std::string &line)
{
  auto v = BASE;
  v[at] = line;
  return v;
}

std::string
WriteFile(const std::string &name, const std::vector<std::string> &lines,
          const std::string &g_text)
{
  const auto path = std::filesystem::path(::testing::TempDir()) / name;
  std::ofstream out(path, std::ios::binary);
  for (const auto &l : lines)
    out << l << '\n';
  for (std::size_t i = 0; i < g_text.size(); i += 16)
    out << 'G' << g_text.substr(i, 16) << '\n';
  return path;
}

} // namespace

TEST(GRecord, PlainMD5FromTheStandardState)
{
  /* with the standard initial values each context is RFC 1321's MD5;
     55 and 56 bytes take one and two final blocks */
  IGCKey standard{};
  for (unsigned i = 0; i < 4; ++i) {
    standard[4 * i + 0] = 0x67452301;
    standard[4 * i + 1] = 0xefcdab89;
    standard[4 * i + 2] = 0x98badcfe;
    standard[4 * i + 3] = 0x10325476;
  }
  struct Case { std::string text; const char *md5; } cases[] = {
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
    {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
    {std::string(200, 'a'), "887f30b43b2867f4a9accceee7d16e6c"},
  };
  for (const auto &c : cases) {
    const std::string d = Digest({c.text}, standard);
    ASSERT_EQ(d.size(), 128u);
    for (unsigned i = 0; i < 4; ++i)
      EXPECT_EQ(d.substr(32 * i, 32), c.md5) << c.text.size();
  }

  /* a long line fed whole or in pieces digests alike */
  const std::string line(200, 'B');
  GRecord pieces;
  for (const char ch : line)
    pieces.AppendRecordToBuffer(std::string(1, ch));
  pieces.FinalizeBuffer();
  EXPECT_EQ(pieces.GetDigest(), Digest({line}));
}

TEST(GRecord, LineRules)
{
  const std::string base = Digest(BASE);

  /* lines that never enter the digest */
  EXPECT_EQ(Digest(With(2, "HOPCOMMENT:anything")), base);
  EXPECT_EQ(Digest(With(5, "LXGDsome note")), base);
  EXPECT_EQ(Digest(With(5, "LPLTpilot note")), base);
  EXPECT_EQ(Digest(With(5, "")), base);
  EXPECT_EQ(Digest(With(5, "G0123456789abcdef")), base);
  /* characters that are filtered */
  EXPECT_EQ(Digest(Replace(2, "HFPLTPILOTINCHARGE:Anna, Muster$*~")), base);

  /* lines and characters that count */
  EXPECT_NE(Digest(With(5, "LZPL100000GPS:C Name")), base);
  EXPECT_NE(Digest(Replace(2, "HFPLTPILOTINCHARGE:Anna Mustar")), base);
  EXPECT_NE(Digest(Replace(4, "B1000004530000S00715000EA001230013503609")), base);

  /* the key decides */
  IGCKey other = DEFAULT_IGC_KEY;
  other[7] ^= 1;
  EXPECT_NE(Digest(BASE, other), base);

  /* commas count from a "6.5" recorder type on */
  const auto v65 = Replace(3, "HFFTYFRTYPE:ZEPLOR,ZEPLOR Linux 6.5 x");
  auto v65_comma = v65;
  v65_comma.push_back("LZPL,");
  auto v65_plain = v65;
  v65_plain.push_back("LZPL");
  EXPECT_NE(Digest(v65_comma), Digest(v65_plain));
}

TEST(GRecord, KeyText)
{
  const std::string text = FormatIGCKey(DEFAULT_IGC_KEY);
  ASSERT_EQ(text.size(), 128u);
  IGCKey key{};
  ASSERT_TRUE(ParseIGCKey(text, key));
  EXPECT_EQ(key, DEFAULT_IGC_KEY);
  EXPECT_FALSE(ParseIGCKey(text.substr(1), key));
  EXPECT_FALSE(ParseIGCKey(text.substr(1) + "x", key));
}

TEST(GRecord, VerifyFiles)
{
  const std::string good = Digest(BASE);

  GRecord g;
  EXPECT_NO_THROW(g.VerifyGRecordInFile(WriteFile("good.igc", BASE, good).c_str()));

  /* a comma in the pilot name is no change, a letter is */
  EXPECT_NO_THROW(g.VerifyGRecordInFile(
    WriteFile("comma.igc", Replace(2, "HFPLTPILOTINCHARGE:Anna, Muster"), good).c_str()));

  struct Case { const char *name; std::vector<std::string> lines; std::string g; const char *error; };
  const Case cases[] = {
    {"letter.igc", Replace(2, "HFPLTPILOTINCHARGE:Anna Mustar"), good, "Invalid G record"},
    {"unsigned.igc", BASE, "", "Invalid G record"},
    {"large.igc", BASE, good + "0", "G record too large"},
  };
  for (const auto &c : cases) {
    try {
      g.VerifyGRecordInFile(WriteFile(c.name, c.lines, c.g).c_str());
      ADD_FAILURE() << c.name << " verified";
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), c.error) << c.name;
    }
  }

  /* another key verifies only its own files */
  IGCKey other = DEFAULT_IGC_KEY;
  other[0] ^= 0x80000000;
  GRecord o(other);
  EXPECT_THROW(o.VerifyGRecordInFile(WriteFile("good2.igc", BASE, good).c_str()),
               std::runtime_error);
  EXPECT_NO_THROW(o.VerifyGRecordInFile(
    WriteFile("own.igc", BASE, Digest(BASE, other)).c_str()));

  /* appending to a finished record */
  const std::string path = WriteFile("append.igc", BASE, "");
  GRecord a;
  for (const auto &l : BASE)
    a.AppendRecordToBuffer(l);
  a.FinalizeBuffer();
  a.AppendGRecordToFile(path.c_str());
  EXPECT_EQ(ReadGRecordFromFile(path.c_str()), good);
  EXPECT_NO_THROW(g.VerifyGRecordInFile(path.c_str()));
}
