#include "Foundation/OS/Path.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

/* The text of a path, "<null>" for a null one. */
std::string
Show(Path p)
{
  return p.IsNull() ? "<null>" : std::string{p.c_str()};
}

} // namespace

TEST(Path, NullAndEquality)
{
  EXPECT_TRUE(Path{}.IsNull());
  EXPECT_FALSE(Path{""}.IsNull());
  EXPECT_TRUE(Path{}.Equals(nullptr));
  EXPECT_FALSE(Path{""}.Equals(nullptr));
  EXPECT_FALSE(Path{"a"}.Equals("A"));
  EXPECT_TRUE(Path{"a/b"}.Equals(AllocatedPath::FromUTF8("a/b")));

  EXPECT_TRUE(AllocatedPath::FromUTF8(nullptr).IsNull());
  EXPECT_FALSE(AllocatedPath::FromUTF8("").IsNull());
  EXPECT_TRUE(AllocatedPath{Path{}}.IsNull());
}

TEST(Path, Build)
{
  EXPECT_EQ(Show(AllocatedPath::Build("/data", "x.txt")), "/data/x.txt");
  /* the separator is always inserted */
  EXPECT_EQ(Show(AllocatedPath::Build("/", "x")), "//x");
  EXPECT_EQ(Show(AllocatedPath::BuildFromCStrings("a", "b")), "a/b");
  EXPECT_TRUE(AllocatedPath::Build(Path{}, "x").IsNull());

  const AllocatedPath base = AllocatedPath::FromUTF8("/home");
  EXPECT_EQ(Show(AllocatedPath::Build(base, "u")), "/home/u");

  EXPECT_EQ(fmt::format("[{}]", base), "[/home]");
  EXPECT_EQ(fmt::format("[{}]", Path{}), "[]");
}

TEST(Path, TakingApart)
{
  struct Case {
    const char *path, *base, *parent, *suffix;
  } const cases[] = {
    {"name", "name", ".", "<null>"},
    {"/name", "name", "/", "<null>"},
    {"\\name", "name", ".", "<null>"},
    {"a/b/c", "c", "a/b", "<null>"},
    {"a\\b/c", "c", "a\\b", "<null>"},
    {"a/b\\c", "c", "a/b", "<null>"},
    {"a/b/", "<null>", "a/b", "<null>"},
    {"x.tar.gz", "x.tar.gz", ".", ".gz"},
    {".hidden", ".hidden", ".", "<null>"},
    {".hidden.txt", ".hidden.txt", ".", ".txt"},
    {"dir.d/file", "file", "dir.d", "<null>"},
    {"dir.d\\file", "file", "dir.d", "<null>"},
    {"/x/y.IGC", "y.IGC", "/x", ".IGC"},
  };

  for (const auto &c : cases) {
    const Path p{c.path};
    EXPECT_EQ(Show(p.GetBase()), c.base) << c.path;
    EXPECT_EQ(Show(p.GetParent()), c.parent) << c.path;
    EXPECT_EQ(Show(p.GetSuffix()), c.suffix) << c.path;
  }
}

TEST(Path, WithSuffix)
{
  EXPECT_EQ(Show(Path{"a/b.prf"}.WithSuffix(".tmp")), "a/b.tmp");
  EXPECT_EQ(Show(Path{"a/b"}.WithSuffix(".tmp")), "a/b.tmp");
  EXPECT_EQ(Show(Path{"a.d/b"}.WithSuffix(".tmp")), "a.d/b.tmp");
  EXPECT_EQ(Show(Path{"a/.b"}.WithSuffix(".tmp")), "a/.b.tmp");
  EXPECT_EQ(Show(Path{"x.tar.gz"}.WithSuffix(".tmp")), "x.tar.tmp");
}

TEST(Path, RelativeTo)
{
  struct Case {
    const char *path, *base, *expected;
  } const cases[] = {
    {"/data/x/y", "/data", "x/y"},
    {"/database", "/data", "<null>"},   // a prefix is not a parent
    {"/data", "/data", "<null>"},
    {"/data/", "/data", "<null>"},
    {"/data/x", "/data/", "x"},          // base with its separator
    {"C:\\data\\x\\y", "C:\\data", "x\\y"},
    {"/other/x", "/data", "<null>"},
    {"/data/x", "", "<null>"},
  };

  for (const auto &c : cases)
    EXPECT_EQ(Show(Path{c.path}.RelativeTo(c.base)), c.expected)
      << c.path << " in " << c.base;

  EXPECT_TRUE(Path{}.RelativeTo("/data").IsNull());
}

TEST(Path, Tests)
{
  EXPECT_TRUE(IsAbsolutePath("/x"));
  EXPECT_FALSE(IsAbsolutePath("x/y"));
  EXPECT_FALSE(IsAbsolutePath("C:\\x"));
  EXPECT_FALSE(IsAbsolutePath(Path{}));

  EXPECT_TRUE(Path{"x.txt"}.IsBareName());
  EXPECT_FALSE(Path{"a/x.txt"}.IsBareName());
  EXPECT_FALSE(Path{"a\\x.txt"}.IsBareName());

  struct Case {
    const char *path;
    bool parent_reference;
  } const references[] = {
    {"..", true}, {"../x", true}, {"a/..", true}, {"a/../b", true},
    {"a\\..\\b", true}, {"..\\x", true},
    {"a..b", false}, {"...", false}, {"a/..b", false}, {"x../y", false},
    {"", false},
  };
  for (const auto &c : references)
    EXPECT_EQ(Path{c.path}.HasParentReference(), c.parent_reference) << c.path;

  EXPECT_TRUE(Path{"/a/B.TXT"}.EndsWithIgnoreCase(".txt"));
  EXPECT_FALSE(Path{"t"}.EndsWithIgnoreCase(".txt"));
}

TEST(Path, IsValidFilename)
{
  struct Case {
    const char *name;
    bool valid;
  } const cases[] = {
    {"file.txt", true},
    {"my file.v2.txt", true},   // inner dots and spaces
    {"\xc3\xa9t\xc3\xa9.cup", true},
    {"", false},
    {".", false},
    {"..", false},
    {"name.", false},
    {"name ", false},
    {"a:b", false},
    {"a*b", false},
    {"a/b", false},
    {"a\\b", false},
    {"a<b", false},
    {"a>b", false},
    {"a\"b", false},
    {"a|b", false},
    {"a?b", false},
    {"a\tb", false},
    {"a\x1f" "b", false},
  };

  for (const auto &c : cases)
    EXPECT_EQ(Path{c.name}.IsValidFilename(), c.valid) << c.name;

  EXPECT_FALSE(Path{}.IsValidFilename());
}

TEST(Path, SortByBase)
{
  std::vector<Path> paths{"z/b.txt", "a/c.txt", "y/a.txt"};
  std::sort(paths.begin(), paths.end(), PathBaseLess{});
  EXPECT_STREQ(paths[0].c_str(), "y/a.txt");
  EXPECT_STREQ(paths[1].c_str(), "z/b.txt");
  EXPECT_STREQ(paths[2].c_str(), "a/c.txt");
}
