#include "Foundation/IO/ZipEntry.hpp"
#include "Foundation/IO/ZipArchive.hpp"
#include "Foundation/IO/ZipReader.hpp"
#include "IOTestUtil.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace IOTest;

namespace {

const std::string members_zip = ZEPLOR_TEST_SOURCE_DIR "/Foundation/IO/data/members.zip";

struct EntryCloser {
  void operator()(ZipEntry *e) const noexcept { ZipEntryClose(e); }
};

using EntryPtr = std::unique_ptr<ZipEntry, EntryCloser>;

/* the whole member, read the ordinary way */
std::string
Expected(const ZipArchive *archive, const char *name)
{
  ZipReader r(archive, name);
  std::string result;
  std::byte buffer[4096];
  while (std::size_t n = r.Read(buffer))
    result.append(reinterpret_cast<const char *>(buffer), n);
  return result;
}

std::string
ReadBytes(ZipEntry *e, std::size_t n)
{
  std::string s(n, '\0');
  const long got = ZipEntryRead(e, s.data(), 1, n);
  EXPECT_GE(got, 0);
  s.resize(got > 0 ? std::size_t(got) : 0);
  return s;
}

/* Random access gives the same bytes as a sequential read, for a deflated
   member, a stored one and a plain file without archive. */
TEST(ZipEntry, SeekAndRead)
{
  const ZipArchive archive(members_zip.c_str());

  struct Case {
    const ZipArchive *archive;
    const char *name;
  };
  const Case cases[] = {
    {&archive, "airspace.txt"},        // deflated, larger than one discard chunk
    {&archive, "dir/stored.txt"},      // stored
    {nullptr, members_zip.c_str()},    // plain file
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string expected = Expected(c.archive, c.name);
    const int64_t size = expected.size();
    ASSERT_GT(size, 10);

    EntryPtr e{ZipEntryOpen(c.archive, c.name)};
    ASSERT_NE(e, nullptr);

    /* the length costs nothing and leaves the position alone */
    EXPECT_EQ(ZipEntrySeek(e.get(), 0, 2), size);
    EXPECT_EQ(ZipEntrySeek(e.get(), 0, 0), 0);
    EXPECT_EQ(ReadBytes(e.get(), size + 100), expected);
    EXPECT_EQ(ReadBytes(e.get(), 10), "");
    EXPECT_EQ(ZipEntrySeek(e.get(), 0, 1), size);

    /* forward, backward and relative seeks */
    const int64_t far = size * 3 / 4, near = size / 5;
    EXPECT_EQ(ZipEntrySeek(e.get(), far, 0), far);
    EXPECT_EQ(ReadBytes(e.get(), 5), expected.substr(far, 5));
    EXPECT_EQ(ZipEntrySeek(e.get(), near, 0), near);
    EXPECT_EQ(ReadBytes(e.get(), 7), expected.substr(near, 7));
    EXPECT_EQ(ZipEntrySeek(e.get(), -3, 1), near + 4);
    EXPECT_EQ(ReadBytes(e.get(), 3), expected.substr(near + 4, 3));
    EXPECT_EQ(ZipEntrySeek(e.get(), -2, 2), size - 2);
    EXPECT_EQ(ReadBytes(e.get(), 10), expected.substr(size - 2));

    /* positions outside the member fail and keep the current one */
    EXPECT_EQ(ZipEntrySeek(e.get(), 4, 0), 4);
    EXPECT_EQ(ZipEntrySeek(e.get(), -1, 0), -1);
    EXPECT_EQ(ZipEntrySeek(e.get(), size + 1, 0), -1);
    EXPECT_EQ(ZipEntrySeek(e.get(), 1, 2), -1);
    EXPECT_EQ(ZipEntrySeek(e.get(), -5, 1), -1);
    EXPECT_EQ(ZipEntrySeek(e.get(), 0, 7), -1);
    EXPECT_EQ(ZipEntrySeek(e.get(), 0, 1), 4);
    EXPECT_EQ(ReadBytes(e.get(), 2), expected.substr(4, 2));
  }
}

/* Counts are whole items; a partial item at the end is consumed but not
   counted. */
TEST(ZipEntry, ItemCounts)
{
  const ZipArchive archive(members_zip.c_str());
  const std::string expected = Expected(&archive, "dir/stored.txt");
  ASSERT_EQ(expected.size(), 15u);

  EntryPtr e{ZipEntryOpen(&archive, "dir/stored.txt")};
  ASSERT_NE(e, nullptr);

  char buffer[32];
  EXPECT_EQ(ZipEntryRead(e.get(), buffer, 4, 2), 2);
  EXPECT_EQ(std::string(buffer, 8), expected.substr(0, 8));
  EXPECT_EQ(ZipEntryRead(e.get(), buffer, 4, 8), 1);
  EXPECT_EQ(ZipEntrySeek(e.get(), 0, 1), 15);
  EXPECT_EQ(ZipEntryRead(e.get(), buffer, 4, 8), 0);
  EXPECT_EQ(ZipEntryRead(e.get(), buffer, 0, 8), 0);
}

TEST(ZipEntry, OpenFailures)
{
  const ZipArchive archive(members_zip.c_str());
  EXPECT_EQ(ZipEntryOpen(&archive, "missing.txt"), nullptr);
  EXPECT_EQ(ZipEntryOpen(&archive, "Airspace.txt"), nullptr);
  EXPECT_EQ(ZipEntryOpen(&archive, nullptr), nullptr);
  EXPECT_EQ(ZipEntryOpen(nullptr, "/nonexistent/zeplor/file"), nullptr);
  ZipEntryClose(nullptr);
}

} // namespace
