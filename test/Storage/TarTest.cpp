#include "Storage/Tar.hpp"
#include "StorageTestUtil.hpp"
#include "support/LogWatch.hpp"
#include "support/TempDir.hpp"
#include "Foundation/IO/FileReader.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace StorageTest;
using TestUtil::ReadFile;
using TestUtil::WriteFile;

namespace {

std::string
Archive(const std::vector<std::pair<std::string, std::string>> &files)
{
  StringStream out;
  for (const auto &[name, content] : files) {
    StringReader r{content};
    TarWriter::AddFile(out, name, r, content.size(), {});
  }
  TarWriter::Finish(out);
  return out.data;
}

unsigned
HeaderChecksum(const std::string &h)
{
  unsigned sum = 0;
  for (std::size_t i = 0; i < 512; ++i)
    sum += (i >= 148 && i < 156) ? ' ' : (unsigned char)h[i];
  return sum;
}

std::vector<TarReader::Entry>
ReadAll(const std::string &archive, std::vector<std::string> *data = nullptr,
        unsigned *skipped = nullptr)
{
  StringReader r{archive};
  TarReader tar{r};
  std::vector<TarReader::Entry> entries;
  TarReader::Entry e;
  while (tar.Next(e)) {
    entries.push_back(e);
    StringStream out;
    tar.ExtractEntry(out);
    if (data != nullptr)
      data->push_back(out.data);
  }
  if (skipped != nullptr)
    *skipped = tar.GetSkippedCount();
  return entries;
}

/** A header block as another program may write it. */
std::string
RawHeader(std::string_view name, std::string_view size_field, char type = '0')
{
  std::string h(512, '\0');
  std::memcpy(h.data(), name.data(), std::min<std::size_t>(name.size(), 100));
  std::memcpy(h.data() + 100, "0000644", 7);
  std::memcpy(h.data() + 124, size_field.data(), std::min<std::size_t>(size_field.size(), 12));
  h[156] = type;
  std::memcpy(h.data() + 257, "ustar", 6);
  snprintf(h.data() + 148, 8, "%06o", HeaderChecksum(h));
  h[155] = ' ';
  return h;
}

} // namespace

TEST(TarWriter, HeaderAndPadding)
{
  struct Case { std::uint64_t size, archive_size; };
  for (const Case c : {Case{0, 512 + 1024}, Case{512, 1024 + 1024},
                       Case{513, 512 + 1024 + 1024}}) {
    SCOPED_TRACE(c.size);
    const std::string content(c.size, 'x');
    const std::string a = Archive({{"f.txt", content}});
    ASSERT_EQ(a.size(), c.archive_size);
    EXPECT_EQ(a.substr(100, 8), std::string("0000644\0", 8));
    EXPECT_EQ(a.substr(108, 8), std::string("0000000\0", 8));
    char size[13];
    snprintf(size, sizeof(size), "%011llo", (unsigned long long)c.size);
    EXPECT_EQ(a.substr(124, 12), std::string(size, 12));
    EXPECT_EQ(a[156], '\0');
    EXPECT_EQ(a.substr(257, 6), std::string("ustar\0", 6));
    EXPECT_EQ(a.substr(263, 2), "00");
    char sum[8];
    snprintf(sum, sizeof(sum), "%06o", HeaderChecksum(a));
    EXPECT_EQ(a.substr(148, 8), std::string(sum, 6) + std::string(" \0", 2));
    EXPECT_EQ(a.substr(512, c.size), content);
    /* padding and end blocks are zero */
    EXPECT_EQ(a.find_first_not_of('\0', 512 + c.size), std::string::npos);
  }

  /* no entries: two zero blocks */
  StringStream empty;
  TarWriter::Finish(empty);
  EXPECT_EQ(empty.data, std::string(1024, '\0'));
}

TEST(TarWriter, NameAndSizeLimits)
{
  const std::string name100(100, 'n');
  const std::string a = Archive({{name100, "abc"}});
  EXPECT_EQ(a.substr(0, 100), name100);
  EXPECT_EQ(a[100], '0');  /* no terminating zero: the mode follows */
  auto entries = ReadAll(a);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, name100);

  StringStream out;
  StringReader r{"abc"};
  EXPECT_THROW({
    try {
      TarWriter::AddFile(out, std::string(101, 'n'), r, 3, {});
    } catch (const std::invalid_argument &e) {
      EXPECT_STREQ(e.what(), "tar entry name too long");
      throw;
    }
  }, std::invalid_argument);
  EXPECT_TRUE(out.data.empty());

  /* a sparse file of 8^11 bytes does not fit in 11 octal digits: refused
     before its header, without reading it */
  TestUtil::TempDir dir{"tar"};
  const auto sparse = (dir.Get() / "big").string();
  const int fd = open(sparse.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, off_t(1) << 33), 0);
  close(fd);
  FileReader big{Path{sparse.c_str()}};
  EXPECT_THROW({
    try {
      TarWriter::AddFile(out, "big", big, big.GetSize(), {});
    } catch (const std::invalid_argument &e) {
      EXPECT_STREQ(e.what(), "file too large for the archive");
      throw;
    }
  }, std::invalid_argument);
  EXPECT_TRUE(out.data.empty());
}

TEST(TarWriter, GnuTarExtractsTheSameBytes)
{
  TestUtil::TempDir dir{"tar"};
  std::string binary;
  for (unsigned i = 0; i < 70000; ++i)
    binary += char(i * 7);
  const std::vector<std::pair<std::string, std::string>> files{
    {"empty", ""}, {"waypoints/home.cup", "name,code\n"},
    {"a/b/c.bin", binary}, {std::string(100, 'z'), "long"},
  };
  WriteFile(dir.Get() / "x.tar", Archive(files));
  ASSERT_EQ(Shell("tar -xf '" + (dir.Get() / "x.tar").string() + "' -C '" +
                  dir.Get().string() + "'"), 0);
  for (const auto &[name, content] : files)
    EXPECT_EQ(ReadFile(dir.Get() / name), content) << name;
}

TEST(TarReader, Names)
{
  std::string a = RawHeader("\\dir\\file.txt", "00000000003") + "abc" +
    std::string(509, '\0');
  a += RawHeader("///top", "0") ;
  a += RawHeader("////", "00000000001") + "x" + std::string(511, '\0');
  for (const char *bad : {"..", "../up", "a/../b", "a/.."})
    a += RawHeader(bad, "00000000001") + "y" + std::string(511, '\0');
  a += RawHeader("last", "1 ") + "z" + std::string(511, '\0');
  a += std::string(1024, '\0');

  std::vector<std::string> data;
  unsigned skipped = 0;
  const TestUtil::LogWatch log;
  const auto entries = ReadAll(a, &data, &skipped);
  /* the four with ".." and the one whose name is nothing but slashes */
  EXPECT_EQ(skipped, 5u);
  EXPECT_EQ(log.Count("tar: skipped entry with an unusable name"), 5u);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "dir/file.txt");
  EXPECT_EQ(data[0], "abc");
  EXPECT_EQ(entries[1].name, "top");
  EXPECT_EQ(entries[1].size, 0u);
  EXPECT_EQ(entries[2].name, "last");
  EXPECT_EQ(data[2], "z");
}

TEST(TarReader, CutAndEndlessArchives)
{
  const std::string complete = Archive({{"a", std::string(600, 'a')},
                                        {"b", "bb"}});
  /* without the end blocks: like a complete one */
  EXPECT_EQ(ReadAll(complete.substr(0, complete.size() - 1024)).size(), 2u);

  /* cut inside the data of an archive of unknown size */
  const std::string cut = complete.substr(0, 512 + 300);
  {
    StringReader r{cut, false};
    TarReader tar{r};
    TarReader::Entry e;
    ASSERT_TRUE(tar.Next(e));
    StringStream out;
    EXPECT_THROW(tar.ExtractEntry(out), std::runtime_error);
  }
  {
    StringReader r{cut, false};
    TarReader tar{r};
    TarReader::Entry e;
    ASSERT_TRUE(tar.Next(e));
    tar.SkipEntry();
    EXPECT_FALSE(tar.Next(e));
  }
  /* of known size: the entry is refused before any byte */
  {
    StringReader r{cut};
    TarReader tar{r};
    TarReader::Entry e;
    EXPECT_THROW(tar.Next(e), std::runtime_error);
  }
}

TEST(TarReader, DamagedHeadersFail)
{
  std::string bad_sum = Archive({{"a", "abc"}});
  bad_sum[0] = 'b';
  std::string oversize = RawHeader("a", "777777777777") + std::string(1024, '\0');
  std::string binary = RawHeader("a", "00000000003");
  binary[124] = char(0x80);
  for (const std::string *a : {&bad_sum, &oversize, &binary}) {
    StringReader r{*a, false};
    TarReader tar{r};
    TarReader::Entry e;
    EXPECT_THROW(tar.Next(e), std::runtime_error);
  }

  /* the old signed checksum is accepted */
  std::string h = RawHeader("\xe4.txt", "0");
  int sum = 0;
  for (std::size_t i = 0; i < 512; ++i)
    sum += (i >= 148 && i < 156) ? ' ' : int((signed char)h[i]);
  snprintf(h.data() + 148, 8, "%06o", unsigned(sum));
  h[155] = ' ';
  EXPECT_EQ(ReadAll(h + std::string(1024, '\0')).size(), 1u);
}

TEST(TarReader, GnuTarEntryTypes)
{
  TestUtil::TempDir dir{"tar"};
  const auto src = dir.Get() / "src";
  WriteFile(src / "dir/regular.txt", "regular");
  WriteFile(src / (std::string(120, 'L') + ".txt"), "long");
  std::filesystem::create_symlink("/etc/passwd", src / "link");
  std::filesystem::create_hard_link(src / "dir/regular.txt", src / "hard");
  ASSERT_EQ(mkfifo((src / "fifo").c_str(), 0644), 0);

  for (const char *format : {"gnu", "pax"}) {
    SCOPED_TRACE(format);
    const auto archive = dir.Get() / (std::string(format) + ".tar");
    ASSERT_EQ(Shell("cd '" + src.string() + "' && tar --format=" + format +
                    " -cf '" + archive.string() + "' dir link hard fifo " +
                    std::string(120, 'L') + ".txt"), 0);
    std::vector<std::string> data;
    const auto entries = ReadAll(ReadFile(archive), &data);
    std::map<std::string, TarReader::Type> types;
    for (const auto &e : entries)
      types[e.name] = e.type;
    EXPECT_EQ(types["dir"], TarReader::Type::DIRECTORY);
    EXPECT_EQ(types["dir/regular.txt"], TarReader::Type::FILE);
    EXPECT_EQ(types["link"], TarReader::Type::OTHER);
    EXPECT_EQ(types["hard"], TarReader::Type::OTHER);
    EXPECT_EQ(types["fifo"], TarReader::Type::OTHER);
    /* the long name comes in an extended header: that entry is skipped */
    EXPECT_EQ(types.size(), 5u);
    for (const auto &e : entries)
      EXPECT_EQ(e.name.find("LLLL"), std::string::npos) << e.name;
  }
}
