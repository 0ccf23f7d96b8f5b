#include "Storage/Backup.hpp"
#include "Storage/StorageHooks.hpp"
#include "Storage/Tar.hpp"
#include "StorageTestUtil.hpp"
#include "support/LogWatch.hpp"
#include "support/TempDir.hpp"
#include "Foundation/IO/FileReader.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileScan.hpp"

#include <gtest/gtest.h>

#include <set>

#include <sys/stat.h>
#include <unistd.h>

using namespace StorageTest;
using TestUtil::ReadFile;
using TestUtil::WriteFile;
namespace fs = std::filesystem;

namespace {

std::vector<std::string>
EntryNames(const std::string &archive)
{
  StringReader r{archive};
  TarReader tar{r};
  std::vector<std::string> names;
  TarReader::Entry e;
  while (tar.Next(e)) {
    names.push_back(e.name);
    tar.SkipEntry();
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string
Backup(const fs::path &data, const BackupFilter &filter = IsBuiltinBackupExclusion)
{
  StringStream out;
  TestEnvironment env;
  unsigned count = 0;
  std::string error;
  EXPECT_TRUE(CreateBackup(Path{data.c_str()}, out, filter, env, count, error))
    << error;
  return out.data;
}

struct RestoreResult {
  bool ok;
  unsigned restored, failed;
  std::string error;
};

RestoreResult
Restore(const std::string &archive, const fs::path &data,
        TestEnvironment &env, const RestoreMoveFunction &move = MoveFileReplacing)
{
  StringReader r{archive};
  RestoreResult result{};
  result.ok = RestoreBackup(r, Path{data.c_str()}, IsBuiltinBackupExclusion,
                            env, result.restored, result.failed, result.error,
                            move);
  return result;
}

RestoreResult
Restore(const std::string &archive, const fs::path &data)
{
  TestEnvironment env;
  return Restore(archive, data, env);
}

std::string
TarOf(const std::vector<std::pair<std::string, std::string>> &files)
{
  StringStream out;
  for (const auto &[name, content] : files) {
    StringReader r{content};
    TarWriter::AddFile(out, name, r, content.size(), {});
  }
  TarWriter::Finish(out);
  return out.data;
}

/** The type folder for ".cup" files, as the shell's migration says. */
struct WaypointGuess {
  decltype(guess_data_file_directory)::Scoped hook{guess_data_file_directory,
    [](Path file) -> const char * {
      return std::string_view{file.c_str()}.ends_with(".cup") ? "waypoints"
                                                              : nullptr;
    }};
};

} // namespace

TEST(Backup, ExclusionsAndEmptyDirectory)
{
  TestUtil::TempDir data{"backup"};
  EXPECT_EQ(Backup(data), std::string(1024, '\0'));

  for (const char *name : {"x.log", "sub/deep/X.LOG", "old.tar", "cache/a/b",
                           "cachefile.txt", "waypoints/home.cup", "sub/keep"})
    WriteFile(data / name, name);
  EXPECT_EQ(EntryNames(Backup(data)),
            (std::vector<std::string>{"cachefile.txt", "sub/keep",
                                      "waypoints/home.cup"}));
}

TEST(Backup, GrowingAndShrinkingFiles)
{
  TestUtil::TempDir data{"backup"};
  const std::string original(300000, 'g');
  WriteFile(data / "f", original);

  for (const bool grow : {true, false}) {
    SCOPED_TRACE(grow);
    WriteFile(data / "f", original);
    TestEnvironment env;
    unsigned calls = 0;
    /* asked once before the file and once per chunk read from it */
    env.cancel = [&]{
      if (++calls == 2) {
        if (grow)
          WriteFile(data / "f", original + std::string(50000, 'h'));
        else
          truncate((data / "f").c_str(), 1000);
      }
      return false;
    };
    StringStream out;
    unsigned count = 0;
    std::string error;
    const bool ok = CreateBackup(Path{data.c_str()}, out,
                                 IsBuiltinBackupExclusion, env, count, error);
    if (grow) {
      ASSERT_TRUE(ok) << error;
      StringReader r{out.data};
      TarReader tar{r};
      TarReader::Entry e;
      ASSERT_TRUE(tar.Next(e));
      EXPECT_EQ(e.size, original.size());
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(error, "Failed adding file: f: short read in tar data");
    }
  }
}

TEST(Backup, JobLeavesOutTheFilesBeingWritten)
{
  TestUtil::TempDir data{"backup"}, target{"target"};
  WriteFile(data / "igc/2026-05-18-XXX-ABC-01.igc", "recording");
  WriteFile(data / "igc/old.igc", "done");
  WriteFile(data / ".restore_old/0", "left by an interrupted restore");
  SetPrimaryDataPath(Path{data.c_str()});
  decltype(get_files_being_written)::Scoped hook{get_files_being_written, [&]{
    std::vector<AllocatedPath> v;
    v.push_back(AllocatedPath{Path{(data / "igc/2026-05-18-XXX-ABC-01.igc").c_str()}});
    v.push_back(AllocatedPath{Path{"/elsewhere/x.nmea"}});
    return v;
  }};

  unsigned count = 0;
  BackupJob job{target.string(), "zeplor_backup_20260518_120000.tar", count};
  TestEnvironment env;
  job.Run(env);
  DeinitialiseDataPath();
  ASSERT_FALSE(job.failed) << job.error;
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(job.left_out, std::vector<std::string>{"igc/2026-05-18-XXX-ABC-01.igc"});
  EXPECT_EQ(EntryNames(ReadFile(target / "zeplor_backup_20260518_120000.tar")),
            std::vector<std::string>{"igc/old.igc"});
}

TEST(Backup, RoundTripSortsTopLevelFiles)
{
  TestUtil::TempDir data{"restore"};
  WaypointGuess guess;
  WriteFile(data / "waypoints/taken.cup", "on disk");
  WriteFile(data / "waypoints/keep.cup", "untouched");
  WriteFile(data / "profiles/default.prf", "old");

  const std::string archive = TarOf({
    {"home.cup", "to the type folder"},
    {"taken.cup", "stays on top: the name is on disk"},
    {"both.cup", "stays on top: the name is in the archive"},
    {"waypoints/both.cup", "in its folder"},
    {"profiles/default.prf", "new"},
    {"logs/x.log", "never restored"},
  });
  const auto r = Restore(archive, data);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.restored, 5u);
  EXPECT_EQ(r.failed, 0u);

  const auto after = Snapshot(data);
  EXPECT_EQ(after.at("waypoints/home.cup"), "F:to the type folder");
  EXPECT_EQ(after.at("taken.cup"), "F:stays on top: the name is on disk");
  EXPECT_EQ(after.at("waypoints/taken.cup"), "F:on disk");
  EXPECT_EQ(after.at("both.cup"), "F:stays on top: the name is in the archive");
  EXPECT_EQ(after.at("waypoints/both.cup"), "F:in its folder");
  EXPECT_EQ(after.at("waypoints/keep.cup"), "F:untouched");
  EXPECT_EQ(after.at("profiles/default.prf"), "F:new");
  EXPECT_FALSE(after.contains("logs/x.log"));
  EXPECT_FALSE(after.contains(".restore_tmp"));
  EXPECT_FALSE(after.contains(".restore_old"));
}

TEST(Backup, FailedOrCancelledRestoreChangesNothing)
{
  TestUtil::TempDir data{"restore"};
  WriteFile(data / "a.txt", "old a");
  WriteFile(data / "sub/b.txt", "old b");
  const auto before = Snapshot(data);

  const std::string archive = TarOf({{"a.txt", "new a"}, {"sub/b.txt", "new b"},
                                     {"new/c.txt", "new c"}, {"d.txt", "d"}});

  struct Case {
    const char *name;
    /* cancel after this many questions; 0 never */
    unsigned cancel_at;
    /* the move that fails; 0 none */
    unsigned fail_move;
    const char *error;
  };
  for (const Case c : {Case{"cancel while extracting", 3, 0, "Restore cancelled."},
                       Case{"cancel while moving", 6, 0, "Restore cancelled."},
                       Case{"failing move", 0, 3, "disk full"}}) {
    SCOPED_TRACE(c.name);
    TestEnvironment env;
    unsigned asked = 0;
    env.cancel = [&]{ return c.cancel_at != 0 && ++asked >= c.cancel_at; };
    unsigned moves = 0;
    const auto r = Restore(archive, data, env, [&](Path from, Path to){
      if (++moves == c.fail_move)
        throw std::runtime_error("disk full");
      MoveFileReplacing(from, to);
    });
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.restored, 0u);
    EXPECT_EQ(r.error, c.error);
    if (c.cancel_at == 6) {
      EXPECT_GT(moves, 0u);
    }
    EXPECT_EQ(Snapshot(data), before);
  }

  /* a leftover of an interrupted restore goes first */
  WriteFile(data / ".restore_tmp/stale", "x");
  const auto r = Restore(archive, data);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.restored, 4u);
  EXPECT_FALSE(fs::exists(data / ".restore_tmp"));
  EXPECT_EQ(ReadFile(data / "sub/b.txt"), "new b");
}

TEST(Backup, HostileArchivesStayInside)
{
  TestUtil::TempDir data{"restore"}, outside{"outside"};
  WaypointGuess guess;
  WriteFile(outside / "victim.cup", "outside");
  fs::create_symlink(outside.Get(), data / "waypoints");
  fs::create_symlink(outside / "victim.cup", data / "linked.cup");
  WriteFile(data / "plain.txt", "old");
  /* a linked temporary folder goes as a link, not what it points to */
  fs::create_symlink(outside.Get(), data / ".restore_tmp");
  const auto outside_before = Snapshot(outside);

  /* made by GNU tar: folders, links, a FIFO, a long name, pax headers */
  TestUtil::TempDir src{"src"};
  WriteFile(src / "waypoints/victim.cup", "through the link");
  WriteFile(src / "plain.txt", "restored");
  WriteFile(src / "linked.cup", "through a linked file");
  WriteFile(src / "dir/inner.txt", "inner");
  WriteFile(src / (std::string(120, 'L') + ".txt"), "long");
  fs::create_symlink("/etc/passwd", src / "evil");
  fs::create_hard_link(src / "plain.txt", src / "hard");
  ASSERT_EQ(mkfifo((src / "fifo").c_str(), 0644), 0);

  for (const char *format : {"gnu", "pax"}) {
    SCOPED_TRACE(format);
    const auto archive = src / (std::string(format) + ".tar.out");
    ASSERT_EQ(Shell("cd '" + src.string() + "' && tar --format=" + format +
                    " -cf '" + archive.string() + "' waypoints plain.txt "
                    "linked.cup dir evil hard fifo " + std::string(120, 'L') +
                    ".txt"), 0);
    const auto r = Restore(ReadFile(archive), data);
    ASSERT_TRUE(r.ok) << r.error;
    /* refused: the file behind the linked folder and the linked file;
       the long name that only an extended header gives is not restored */
    EXPECT_EQ(r.failed, 3u);
    EXPECT_EQ(r.restored, 2u);
    EXPECT_EQ(ReadFile(data / "plain.txt"), "restored");
    EXPECT_EQ(ReadFile(data / "dir/inner.txt"), "inner");
    EXPECT_TRUE(fs::is_symlink(data / "linked.cup"));
    EXPECT_FALSE(fs::exists(data / "evil"));
    EXPECT_FALSE(fs::exists(data / "hard"));
    EXPECT_FALSE(fs::exists(data / "fifo"));
    EXPECT_EQ(Snapshot(outside), outside_before);
  }

  /* names the restore refuses */
  const std::string archive = TarOf({{".restore_old/x", "a"}, {"bad\nname", "b"},
                                     {"a/./b", "c"}, {"ok.txt", "d"}});
  const auto r = Restore(archive, data);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.failed, 3u);
  EXPECT_EQ(r.restored, 1u);
  EXPECT_FALSE(fs::exists(data / ".restore_old"));
  EXPECT_EQ(Snapshot(outside), outside_before);
}

/* entries whose names would leave the folder are logged and counted as
   failed: an archive of only such entries is no "Restore complete." */
TEST(Backup, EntriesSkippedForTheirNamesCountAsFailed)
{
  TestUtil::TempDir data{"restore-names"};
  const TestUtil::LogWatch log;
  const std::string archive = TarOf({{"../up.txt", "a"}, {"a/../../b.txt", "b"},
                                     {"..", "c"}});
  const auto r = Restore(archive, data);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.restored, 0u);
  EXPECT_EQ(r.failed, 3u);
  for (const char *name : {"../up.txt", "a/../../b.txt"})
    EXPECT_EQ(log.Count(std::string("tar: skipped entry with an unusable name '") +
                        name + "'"), 1u) << name;
  EXPECT_FALSE(fs::exists(data.Get().parent_path() / "up.txt"));
}

TEST(Backup, FileNames)
{
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 0;
  t.tm_mday = 2;
  t.tm_hour = 3;
  t.tm_min = 4;
  t.tm_sec = 5;
  EXPECT_EQ(MakeBackupFileName(t), "zeplor_backup_20260102_030405.tar");
  EXPECT_EQ(MakeEntryName(Path{"/d"}, Path{"/d/waypoints/a.cup"}), "waypoints/a.cup");
  EXPECT_EQ(MakeEntryName(Path{"/d"}, Path{"/e/x.nmea"}), "x.nmea");
}

#include "Storage/BackupManagerDialog.hpp"
#include "Foundation/OS/LogFile.hpp"

TEST(BackupActions, RefusedWhileFlyingOrWithoutTarget)
{
  std::vector<std::string> boxes;
  decltype(show_message_box)::Scoped box{show_message_box,
    [&](const char *text, const char *caption, unsigned flags) {
      boxes.push_back(std::string{caption} + ": " + text + " " +
                      std::to_string(flags));
      return 7;  /* No */
    }};

  BackupContainer none{nullptr};
  {
    decltype(is_flying)::Scoped flying{is_flying, []{ return true; }};
    OnCreateBackup(none);
    ShowRestoreDialog("/media/card", "zeplor_backup_20260101_000000.tar");
  }
  OnCreateBackup(none);
  OnDeleteBackup(none);
  BackupContainer empty{"/nowhere"};
  OnDeleteBackup(empty);
  /* answered No: nothing is restored */
  ShowRestoreDialog("/nowhere", "zeplor_backup_20260101_000000.tar");

  EXPECT_EQ(boxes, (std::vector<std::string>{
    "Create backup: Not available while flying. 48",
    "Restore: Not available while flying. 48",
    "Create backup: Select a target first. 16",
    "Delete backup: Select a target first. 16",
    "Delete backup: No backup files found in selected location. 64",
    "Restore: Restoring will overwrite existing data. Continue? 36",
  }));
}

TEST(Backup, CancelledJobLeavesNoArchive)
{
  TestUtil::TempDir data{"backup"}, target{"target"};
  WriteFile(data / "a.txt", std::string(600000, 'a'));
  SetPrimaryDataPath(Path{data.c_str()});
  unsigned count = 0;
  BackupJob job{target.string(), "zeplor_backup_20260518_120000.tar", count};
  TestEnvironment env;
  unsigned asked = 0;
  env.cancel = [&]{ return ++asked > 2; };
  job.Run(env);
  DeinitialiseDataPath();
  EXPECT_TRUE(job.failed);
  EXPECT_EQ(job.error, "Backup cancelled.");
  EXPECT_TRUE(fs::is_empty(target.Get()));
}
