#include "Foundation/IO/MemoryReader.hpp"
#include "Foundation/IO/FileReader.hpp"
#include "Foundation/IO/ProgressReader.hpp"
#include "Foundation/IO/FileDescriptor.hpp"
#include "Foundation/IO/WholeFile.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "IOTestUtil.hpp"

#include <gtest/gtest.h>

#include <array>
#include <fcntl.h>
#include <unistd.h>

using namespace IOTest;

namespace {

template<typename F>
std::string
ErrorText(F &&f)
{
  try {
    f();
  } catch (const std::exception &e) {
    return e.what();
  }
  return "(no exception)";
}

class RecordingEnvironment final : public NullOperationEnvironment {
public:
  unsigned range = 0;
  std::vector<unsigned> positions;

  void SetProgressRange(unsigned r) noexcept override {
    range = r;
  }

  void SetProgressPosition(unsigned p) noexcept override {
    positions.push_back(p);
  }
};

} // namespace

TEST(MemoryReader, Pieces)
{
  const char data[] = "0123456789";
  MemoryReader r(data, 10);
  EXPECT_EQ(r.GetSize(), 0u);

  std::array<std::byte, 4> buffer;
  EXPECT_EQ(r.Read(buffer), 4u);
  EXPECT_EQ(r.Read(buffer), 4u);
  EXPECT_EQ(r.Read(buffer), 2u);
  EXPECT_EQ(char(buffer[1]), '9');
  EXPECT_EQ(r.Read(buffer), 0u);

  MemoryReader empty(data, 0);
  EXPECT_EQ(empty.Read(buffer), 0u);
}

TEST(FileReader, ReadAndErrors)
{
  TempDir dir;
  WriteFile(dir / "empty", "");
  WriteFile(dir / "data", "hello");

  std::array<std::byte, 16> buffer;
  {
    FileReader r((dir / "empty").c_str());
    EXPECT_EQ(r.GetSize(), 0u);
    EXPECT_EQ(r.Read(buffer), 0u);
  }
  {
    FileReader r((dir / "data").c_str());
    EXPECT_EQ(r.GetSize(), 5u);
    r.Skip(1);
    EXPECT_EQ(r.Read(buffer), 4u);
    EXPECT_EQ(char(buffer[0]), 'e');
    r.Seek(0);
    EXPECT_EQ(r.Read(buffer), 5u);
    EXPECT_EQ(ErrorText([&]{ r.Seek(-1); }), "Failed to seek: Invalid argument");
  }

  const auto missing = dir / "missing";
  EXPECT_EQ(ErrorText([&]{ FileReader r(missing.c_str()); }),
            "Failed to open " + missing + ": No such file or directory");

  const auto folder = dir / "";
  EXPECT_EQ(ErrorText([&]{ FileReader r(folder.c_str()); }),
            "Failed to open " + folder + ": Is a directory");

  EXPECT_EQ(ErrorText([&]{ FileReader r(nullptr); }),
            "Failed to open : No such file or directory");
}

TEST(FileReader, SeekBeyond2GiB)
{
  TempDir dir;
  const auto path = dir / "sparse";
  const off_t offset = (off_t(5) << 30) + 3;
  {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, "tail", 4, offset), 4);
    close(fd);
  }

  FileReader r(path.c_str());
  EXPECT_EQ(r.GetSize(), uint64_t(offset) + 4);

  std::array<std::byte, 8> buffer;
  r.Seek(offset);
  ASSERT_EQ(r.Read(buffer), 4u);
  EXPECT_EQ(char(buffer[0]), 't');

  r.Seek(1);
  r.Skip(offset);
  ASSERT_EQ(r.Read(buffer), 3u);
  EXPECT_EQ(char(buffer[0]), 'a');
}

TEST(ProgressReader, Positions)
{
  const std::string data(2048, 'x');

  {
    MemoryReader inner(data.data(), data.size());
    RecordingEnvironment env;
    ProgressReader r(inner, 2048, env);
    EXPECT_EQ(env.range, 1024u);

    std::array<std::byte, 512> buffer;
    while (r.Read(buffer) > 0) {}
    EXPECT_EQ(env.positions, (std::vector<unsigned>{256, 512, 768, 1024}));
    EXPECT_EQ(r.GetSize(), 0u);
  }

  {
    /* unknown size: no positions */
    MemoryReader inner(data.data(), data.size());
    RecordingEnvironment env;
    ProgressReader r(inner, 0, env);
    std::array<std::byte, 512> buffer;
    while (r.Read(buffer) > 0) {}
    EXPECT_TRUE(env.positions.empty());
  }

  {
    /* a source longer than announced stays within the range */
    MemoryReader inner(data.data(), data.size());
    RecordingEnvironment env;
    ProgressReader r(inner, 1024, env);
    std::array<std::byte, 1024> buffer;
    while (r.Read(buffer) > 0) {}
    EXPECT_EQ(env.positions, (std::vector<unsigned>{1024, 1024}));
  }
}

TEST(WholeFile, ReadAndOverwrite)
{
  TempDir dir;
  const auto path = dir / "f";
  WriteFile(path, "0123456789");

  char buffer[5];
  EXPECT_TRUE(ReadFileToBuffer(path.c_str(), buffer, sizeof(buffer)));
  EXPECT_STREQ(buffer, "0123");

  char one[1] = {'x'};
  EXPECT_TRUE(ReadFileToBuffer(path.c_str(), one, 1));
  EXPECT_EQ(one[0], 0);

  EXPECT_FALSE(ReadFileToBuffer((dir / "missing").c_str(), buffer, sizeof(buffer)));

  EXPECT_TRUE(WriteStringToExistingFile(path.c_str(), "ab"));
  EXPECT_EQ(ReadFile(path), "ab23456789");

  EXPECT_FALSE(WriteStringToExistingFile((dir / "missing").c_str(), "ab"));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(FileDescriptor, FullReadAndWrite)
{
  TempDir dir;
  const auto path = dir / "f";
  WriteFile(path, "abcdef");

  FileDescriptor fd;
  ASSERT_TRUE(fd.OpenReadOnly(path.c_str()));

  std::array<std::byte, 4> buffer;
  fd.FullRead(buffer);
  EXPECT_EQ(char(buffer[3]), 'd');
  EXPECT_EQ(ErrorText([&]{ fd.FullRead(buffer); }), "Unexpected end of file");
  EXPECT_EQ(ErrorText([&]{ fd.FullWrite(std::as_bytes(std::span{"x", 1})); }),
            "Failed to write: Bad file descriptor");
  fd.Close();

  FileDescriptor missing;
  EXPECT_FALSE(missing.OpenReadOnly((dir / "missing").c_str()));

  const int w = open(path.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(w, 0);
  FileDescriptor out(w);
  const std::string big(300000, 'z');
  out.FullWrite(std::as_bytes(std::span{big}));
  out.Close();
  EXPECT_EQ(ReadFile(path), big);
}
