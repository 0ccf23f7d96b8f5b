#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/IO/FileTransaction.hpp"
#include "Foundation/IO/FileReader.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/StringOutputStream.hpp"
#include "IOTestUtil.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <system_error>

using namespace IOTest;
using Mode = FileOutputStream::Mode;

namespace {

void
WriteString(OutputStream &os, std::string_view s)
{
  os.Write(std::as_bytes(std::span{s}));
}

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

} // namespace

TEST(FileOutputStream, TemporaryName)
{
  EXPECT_EQ(FileOutputStream::MakeTemporaryPath("a/b.prf").ToStringView(), "a/b.prf.tmp");
  EXPECT_EQ(FileOutputStream::MakeTemporaryPath("a/b").ToStringView(), "a/b.tmp");
}

TEST(FileOutputStream, CommitReplacesTarget)
{
  TempDir dir;
  const auto target = dir / "x.prf";

  {
    /* the target does not exist yet */
    FileOutputStream os(target.c_str());
    WriteString(os, "first");
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(std::filesystem::exists(target + ".tmp"));
    os.Commit();
  }
  EXPECT_EQ(ReadFile(target), "first");

  {
    FileOutputStream os(target.c_str(), Mode::CreateViaTemporary);
    WriteString(os, "second");
    WriteString(os, "");
    os.Commit();
  }
  EXPECT_EQ(ReadFile(target), "second");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"x.prf"});
}

TEST(FileOutputStream, WithoutCommitNothingChanges)
{
  TempDir dir;
  const auto target = dir / "x.prf";
  WriteFile(target, "old");

  {
    FileOutputStream os(target.c_str());
    WriteString(os, "new content");
  }
  EXPECT_EQ(ReadFile(target), "old");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"x.prf"});

  /* an exception between writes unwinds the same way */
  try {
    FileOutputStream os(target.c_str());
    BufferedOutputStream bos(os);
    bos.Write("partial");
    bos.Flush();
    throw std::runtime_error("writer failed");
  } catch (const std::runtime_error &) {
  }
  EXPECT_EQ(ReadFile(target), "old");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"x.prf"});

  {
    FileOutputStream os(target.c_str());
    WriteString(os, "cancelled");
    os.Cancel();
    os.Cancel();
  }
  EXPECT_EQ(ReadFile(target), "old");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"x.prf"});
}

TEST(FileOutputStream, LeftoverTemporaryFileIsReplaced)
{
  TempDir dir;
  const auto target = dir / "x.prf";
  WriteFile(target + ".tmp", "debris of a crash, longer than the new content");

  FileOutputStream os(target.c_str());
  WriteString(os, "fresh");
  os.Commit();

  EXPECT_EQ(ReadFile(target), "fresh");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"x.prf"});
}

TEST(FileOutputStream, TwoWritersInOneFolder)
{
  TempDir dir;
  const auto prf = dir / "a.prf", cup = dir / "a.cup";

  FileOutputStream a(prf.c_str()), b(cup.c_str());
  WriteString(a, "profile");
  WriteString(b, "waypoints");
  a.Commit();
  b.Commit();

  EXPECT_EQ(ReadFile(prf), "profile");
  EXPECT_EQ(ReadFile(cup), "waypoints");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"a.cup", "a.prf"}));
}

TEST(FileOutputStream, ReplacementKeepsPermissions)
{
  TempDir dir;
  const auto target = dir / "secret.prf";
  WriteFile(target, "old");
  ASSERT_EQ(chmod(target.c_str(), 0600), 0);

  FileOutputStream os(target.c_str());
  WriteString(os, "new");
  os.Commit();

  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(FileOutputStream, InPlaceAndAppend)
{
  TempDir dir;
  const auto target = dir / "log.txt";

  EXPECT_EQ(ErrorText([&]{ FileOutputStream os(target.c_str(), Mode::AppendToExisting); }),
            "Failed to append to " + target + ": No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(target));

  {
    FileOutputStream os(target.c_str(), Mode::AppendOrCreate);
    WriteString(os, "one\n");
    os.Commit();
  }
  {
    FileOutputStream os(target.c_str(), Mode::AppendToExisting);
    WriteString(os, "two\n");
    os.Commit();
  }
  {
    /* not committed: appended bytes stay */
    FileOutputStream os(target.c_str(), Mode::AppendOrCreate);
    WriteString(os, "three\n");
  }
  EXPECT_EQ(ReadFile(target), "one\ntwo\nthree\n");

  try {
    FileOutputStream os(target.c_str(), Mode::CreateInPlace);
    WriteString(os, "partly");
    throw std::runtime_error("fail");
  } catch (const std::runtime_error &) {
  }
  /* in place: what was written stays */
  EXPECT_EQ(ReadFile(target), "partly");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"log.txt"});
}

TEST(FileOutputStream, Errors)
{
  TempDir dir;
  const auto missing = dir / "no/such/x.prf";

  EXPECT_EQ(ErrorText([&]{ FileOutputStream os(missing.c_str()); }),
            "Failed to create temporary file " + missing +
            ".tmp: No such file or directory");
  EXPECT_EQ(ErrorText([&]{ FileOutputStream os(missing.c_str(), Mode::CreateInPlace); }),
            "Failed to create " + missing + ": No such file or directory");

  /* no path: nothing is created in the current folder */
  EXPECT_EQ(ErrorText([&]{ FileOutputStream os(nullptr); }),
            "Failed to create temporary file : No such file or directory");
  EXPECT_EQ(ErrorText([&]{ FileOutputStream os(""); }),
            "Failed to create temporary file : No such file or directory");
  EXPECT_EQ(ErrorText([&]{ FileTransaction t(nullptr); t.Commit(); }),
            "Failed to commit : No such file or directory");

  /* a rename onto a directory fails: the temporary file goes away and
     the directory stays */
  const auto sub = dir / "sub";
  std::filesystem::create_directory(sub);
  std::filesystem::create_directory(sub + "/inner");
  {
    FileOutputStream os(sub.c_str());
    WriteString(os, "x");
    const auto text = ErrorText([&]{ os.Commit(); });
    EXPECT_TRUE(text.starts_with("Failed to rename file: ")) << text;
  }
  EXPECT_TRUE(std::filesystem::is_directory(sub));
  EXPECT_EQ(dir.List(), std::vector<std::string>{"sub"});
}

TEST(FileOutputStream, WriteErrorNamesTheTarget)
{
  if (!std::filesystem::exists("/dev/full"))
    GTEST_SKIP() << "no /dev/full";

  FileOutputStream os("/dev/full", Mode::AppendToExisting);
  EXPECT_EQ(ErrorText([&]{ WriteString(os, "x"); }),
            "Failed to write to /dev/full: No space left on device");
}

TEST(FileTransaction, CommitAndDiscard)
{
  TempDir dir;
  const auto target = dir / "flight.igc";
  WriteFile(target, "old");
  WriteFile(target + ".tmp", "leftover");

  {
    FileTransaction t(target.c_str());
    EXPECT_EQ(t.GetTemporaryPath().ToStringView(), target + ".tmp");
    /* the leftover is gone */
    EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
    WriteFile(target + ".tmp", "discarded");
  }
  EXPECT_EQ(ReadFile(target), "old");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"flight.igc"});

  {
    FileTransaction t(target.c_str());
    WriteFile(t.GetTemporaryPath().c_str(), "new");
    t.Commit();
  }
  EXPECT_EQ(ReadFile(target), "new");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"flight.igc"});

  {
    FileTransaction t(target.c_str());
    /* nothing written */
    EXPECT_EQ(ErrorText([&]{ t.Commit(); }),
              "Failed to commit " + target + ".tmp: No such file or directory");
  }
  EXPECT_EQ(ReadFile(target), "new");
}

TEST(CopyReaderToStream, WholeFile)
{
  TempDir dir;
  std::string data(200000, 0);
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = char(i * 7);
  WriteFile(dir / "src", data);

  FileReader reader((dir / "src").c_str());
  StringOutputStream sos;
  CopyReaderToStream(reader, sos);
  EXPECT_EQ(sos.GetValue(), data);
}
