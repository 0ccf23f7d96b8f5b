#include "Storage/Repository/FileRepository.hpp"
#include "Foundation/IO/LineReader.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

/** The lines of a string. */
class StringLineReader final : public NLineReader {
  std::istringstream in;
  std::string line;

public:
  explicit StringLineReader(const std::string &text) :in(text) {}

  char *ReadLine() override {
    if (!std::getline(in, line))
      return nullptr;
    return line.data();
  }
};

struct ParseResult {
  bool ok;
  FileRepository repository;
};

ParseResult
Parse(const std::string &text)
{
  ParseResult r;
  StringLineReader reader{text};
  r.ok = ParseRepositoryIndex(r.repository, reader);
  return r;
}

std::vector<std::string>
Names(const FileRepository &r)
{
  std::vector<std::string> names;
  for (const auto &f : r.files)
    names.push_back(f.name);
  return names;
}

} // namespace

TEST(RepositoryIndex, FullEntry)
{
  const auto r = Parse("# comment\n"
                       "\n"
                       "  name = alps.txt  \n"
                       "uri= https://example.org/alps.txt\n"
                       "\tdescription =  Alpine airspace \n"
                       "area = de\n"
                       "type = airspace\n"
                       "update = 2026-05-17\n"
                       "sha256 = ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\n"
                       "colour = red\n");
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.repository.files.size(), 1u);
  const auto &f = r.repository.files.front();
  EXPECT_EQ(f.name, "alps.txt");
  EXPECT_EQ(f.uri, "https://example.org/alps.txt");
  EXPECT_EQ(f.description, "Alpine airspace");
  EXPECT_STREQ(f.GetArea(), "de");
  EXPECT_EQ(f.type, FileType::AIRSPACE);
  EXPECT_EQ(f.update.year, 2026);
  EXPECT_EQ(f.update.month, 5);
  EXPECT_EQ(f.update.day, 17);
  EXPECT_TRUE(f.HasSha256());
  EXPECT_EQ(f.sha256[0], std::byte{0xba});
  EXPECT_EQ(f.sha256[31], std::byte{0xad});
  EXPECT_STREQ(f.GetRelativePath().c_str(), "airspace/alps.txt");
  EXPECT_EQ(r.repository.FindByName("alps.txt"), &f);
  EXPECT_EQ(r.repository.FindByName("Alps.txt"), nullptr);
}

TEST(RepositoryIndex, Table)
{
  struct Case {
    const char *what;
    const char *text;
    bool ok;
    std::vector<std::string> names;
  };

  const Case cases[] = {
    {"keys before the name are ignored",
     "uri = http://x/ignored\ntype = map\nname = a.txt\nuri = http://x/a\n",
     true, {"a.txt"}},
    {"a second entry without uri stops and keeps the first",
     "name = a.txt\nuri = http://x/a\nname = b.txt\nname = c.txt\nuri = http://x/c\n",
     false, {"a.txt"}},
    {"a line without = stops",
     "name = a.txt\nuri = http://x/a\nname = b.txt\nuri = http://x/b\ngarbage\nname = c.txt\nuri = http://x/c\n",
     false, {"a.txt"}},
    {"an empty key stops",
     "name = a.txt\nuri = http://x/a\n = value\n",
     false, {}},
    {"a name of ../x stops the parse",
     "name = a.txt\nuri = http://x/a\nname = ../x\nuri = http://x/x\nname = c.txt\nuri = http://x/c\n",
     false, {"a.txt"}},
    {"win64 package kept",
     "name = z.zip\nuri = http://x/z\ntype = win64-zip\ndevice = win64\n",
     true, {"z.zip"}},
    {"package without device dropped",
     "name = z.zip\nuri = http://x/z\ntype = deb\nname = a.txt\nuri = http://x/a\n",
     true, {"a.txt"}},
    {"package for another device dropped",
     "name = z.zip\nuri = http://x/z\ntype = kobo\ndevice = kobo\n",
     true, {}},
    {"empty file", "", true, {}},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = Parse(c.text);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(Names(r.repository), c.names);
  }
}

TEST(RepositoryIndex, ValuesThatAreIgnoredOrCut)
{
  const auto r = Parse("name = a.txt\nuri = http://x/a\ndevice = win64\ntype = win64-zip\n"
                       "name = b.txt\nuri = http://x/b\nupdate = 2026-05\nsha256 = abc\ntype = nonsense\n"
                       "name = c.txt\nuri = http://x/c\nsha256 = zz7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\n"
                       "area = \xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4x\n"
                       "name = d.txt\nuri = http://x/d\narea = abcdefghij\n");
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.repository.files.size(), 4u);

  EXPECT_EQ(r.repository.files[0].type, FileType::PROGRAM);

  const auto &b = r.repository.files[1];
  EXPECT_EQ(b.update.year, 0);
  EXPECT_FALSE(b.HasSha256());
  EXPECT_EQ(b.type, FileType::UNKNOWN);

  const auto &c = r.repository.files[2];
  EXPECT_FALSE(c.HasSha256());
  /* four two-byte characters do not fit in 7 bytes: three stay */
  EXPECT_STREQ(c.GetArea(), "\xc3\xa4\xc3\xa4\xc3\xa4");

  EXPECT_STREQ(r.repository.files[3].GetArea(), "abcdefg");
}

TEST(RepositoryIndex, NameFitsFileType)
{
  EXPECT_TRUE(NameFitsFileType("alps.txt", FileType::AIRSPACE));
  EXPECT_FALSE(NameFitsFileType("alps", FileType::AIRSPACE));
  EXPECT_TRUE(NameFitsFileType("alps.zpm", FileType::MAP));
  EXPECT_FALSE(NameFitsFileType("", FileType::MAP));
}
