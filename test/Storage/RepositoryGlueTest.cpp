#include "Storage/Repository/FileRepository.hpp"
#include "Storage/Repository/RepositoryGlue.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/SystemSettings.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

namespace {

struct RepositoryGlue : ::testing::Test {
  TestUtil::TempDir dir{"repository"};

  void SetUp() override {
    SetSingleDataPath(Path{dir.Get().c_str()});
    Profile::Clear();
    GetSystemSettings().test_versions = false;
    Profile::Set(REPOSITORY_RELEASE_URI_KEY, "http://127.0.0.1:1/release");
    Profile::Set(REPOSITORY_PROGRAMS_URI_KEY, "http://127.0.0.1:1/programs");
    Profile::Set(REPOSITORY_TESTING_URI_KEY, "http://127.0.0.1:1/testing");
  }

  void TearDown() override {
    Profile::Clear();
    GetSystemSettings().test_versions = false;
  }

  /** Sets the file's modification time to @p t (UTC seconds). */
  static void SetMtime(const std::filesystem::path &p, time_t t) {
    const struct timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
  }
};

std::vector<std::string>
Files(const std::vector<RepositoryLink> &links)
{
  std::vector<std::string> v;
  for (const auto &l : links)
    v.push_back(l.uri + " " + l.file);
  return v;
}

} // namespace

TEST_F(RepositoryGlue, UserRepositoriesKeepTheirNumber)
{
  Profile::Set("UserRepositoriesList",
               "http://127.0.0.1:1/release||http://127.0.0.1:1/x|http://127.0.0.1:1/testing");
  EXPECT_EQ(Files(GetRepositoryUris()), (std::vector<std::string>{
    "http://127.0.0.1:1/release user_repository_zeplor",
    "http://127.0.0.1:1/programs user_repository_programs",
    "http://127.0.0.1:1/x user_repository_2",
    /* the testing address counts as a user's while test versions are off */
    "http://127.0.0.1:1/testing user_repository_3",
  }));

  GetSystemSettings().test_versions = true;
  EXPECT_EQ(Files(GetRepositoryUris()), (std::vector<std::string>{
    "http://127.0.0.1:1/release user_repository_zeplor",
    "http://127.0.0.1:1/programs user_repository_programs",
    "http://127.0.0.1:1/testing user_repository_testing",
    "http://127.0.0.1:1/x user_repository_2",
  }));
}

TEST_F(RepositoryGlue, EditingOneUserRepositoryDeletesOnlyItsIndex)
{
  for (const char *n : {"1", "2", "3", "4"})
    TestUtil::WriteFile(dir.Get() / "cache" / (std::string{"user_repository_"} + n),
                        "name = a.txt\n");

  DeleteStaleUserRepositoryIndexes("http://a|http://b|http://c",
                                   "http://a|http://B|http://c|http://d");
  EXPECT_TRUE(std::filesystem::exists(dir.Get() / "cache/user_repository_1"));
  EXPECT_FALSE(std::filesystem::exists(dir.Get() / "cache/user_repository_2"));
  EXPECT_TRUE(std::filesystem::exists(dir.Get() / "cache/user_repository_3"));
  /* appended: nothing to forget */
  EXPECT_TRUE(std::filesystem::exists(dir.Get() / "cache/user_repository_4"));

  /* a shortened list forgets what is gone */
  DeleteStaleUserRepositoryIndexes("http://a|http://b|http://c", "http://a");
  EXPECT_FALSE(std::filesystem::exists(dir.Get() / "cache/user_repository_3"));
  EXPECT_TRUE(std::filesystem::exists(dir.Get() / "cache/user_repository_1"));
}

TEST_F(RepositoryGlue, LoadRepositoryReadsTheMainIndexThenTheOthers)
{
  Profile::Set("UserRepositoriesList", "http://127.0.0.1:1/u");
  TestUtil::WriteFile(dir.Get() / "cache/repository",
                      "name = main.txt\nuri = http://127.0.0.1:1/main.txt\n");
  TestUtil::WriteFile(dir.Get() / "cache/user_repository_1",
                      "name = user.txt\nuri = http://127.0.0.1:1/user.txt\n");
  /* a broken index keeps the entries before the one with the bad line */
  TestUtil::WriteFile(dir.Get() / "cache/user_repository_zeplor",
                      "name = rel.txt\nuri = http://127.0.0.1:1/rel.txt\n"
                      "name = lost.txt\nuri = http://127.0.0.1:1/lost.txt\nbroken\n");

  FileRepository r;
  LoadRepository(r);
  ASSERT_EQ(r.files.size(), 3u);
  EXPECT_EQ(r.files[0].name, "main.txt");
  EXPECT_EQ(r.files[1].name, "rel.txt");
  EXPECT_EQ(r.files[2].name, "user.txt");
}

TEST_F(RepositoryGlue, OutOfDateByTheUtcDate)
{
  AvailableFile f;
  f.name = "alps.txt";
  f.type = FileType::AIRSPACE;
  f.update = BrokenDate(2026, 5, 17);

  /* missing: out of date */
  EXPECT_TRUE(f.IsOutOfDate());

  const auto path = dir.Get() / "airspace/alps.txt";
  TestUtil::WriteFile(path, "AC R\n");

  /* 2026-05-17T23:59:59Z: the same day */
  SetMtime(path, 1779062399);
  EXPECT_FALSE(f.IsOutOfDate());

  /* 2026-05-16T23:59:59Z: a day older */
  SetMtime(path, 1779062399 - 86400);
  EXPECT_TRUE(f.IsOutOfDate());

  /* without a date never, while the file exists */
  f.update = BrokenDate(0, 0, 0);
  EXPECT_FALSE(f.IsOutOfDate());
}

TEST(RepositoryNames, IndexDownloads)
{
  EXPECT_TRUE(IsRepositoryIndexDownload("cache/repository"));
  EXPECT_TRUE(IsRepositoryIndexDownload("cache/user_repository_2"));
  EXPECT_FALSE(IsRepositoryIndexDownload("airspace/repository.txt"));
  EXPECT_EQ(DownloadBaseName("a/b/c.txt"), "c.txt");
  EXPECT_EQ(DownloadBaseName("c.txt"), "c.txt");
}
