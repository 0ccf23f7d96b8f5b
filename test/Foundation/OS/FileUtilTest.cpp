#include "Foundation/OS/FileMapping.hpp"
#include "Foundation/OS/FileUtil.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace {

class TempDir : public ::testing::Test {
protected:
  std::string root;

  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() /
                           "zeplor-fileutil-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
  }

  void TearDown() override {
    std::error_code ec;
    /* undo permission changes so that everything can go */
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_directory(ec) && !it->is_symlink(ec))
        chmod(it->path().c_str(), 0755);
    std::filesystem::remove_all(root, ec);
  }

  std::string At(const std::string &relative) const {
    return root + "/" + relative;
  }

  void WriteFile(const std::string &relative, const std::string &content = "x") {
    std::ofstream f(At(relative), std::ios::binary);
    f << content;
  }

  void MakeDir(const std::string &relative) {
    ASSERT_EQ(mkdir(At(relative).c_str(), 0755), 0) << relative;
  }

  void Link(const std::string &target, const std::string &relative) {
    ASSERT_EQ(symlink(target.c_str(), At(relative).c_str()), 0) << relative;
  }
};

struct CollectingVisitor final : File::Visitor {
  std::multiset<std::string> names, paths;

  void Visit(Path path, Path filename) override {
    names.insert(filename.c_str());
    paths.insert(path.c_str());
  }
};

using FileUtil = TempDir;
using FileMappingTest = TempDir;

} // namespace

TEST(FileUtilWildcard, Match)
{
  struct Case {
    const char *pattern, *name;
    bool match;
  } const cases[] = {
    {"*", "", true},
    {"*", "anything", true},
    {"*.txt", "x.txt", true},
    {"*.txt", "X.TXT", true},
    {"*.TXT", "x.txt", true},
    {"*.txt", "x.txtold", false},
    {"*.txt", ".txt", true},
    {"?.cup", "a.cup", true},
    {"?.cup", "ab.cup", false},
    {"a*b*c", "aXbYbZc", true},
    {"a*b*c", "aXbYbZ", false},
    {"*.igc", "2024-01-01.IGC", true},
    {"\xc3\xa9*", "\xc3\x89x", false},   // only ASCII letters ignore case
    {"", "", true},
    {"", "x", false},
    {"**a", "bba", true},
  };

  for (const auto &c : cases)
    EXPECT_EQ(MatchWildcard(c.pattern, c.name), c.match)
      << c.pattern << " " << c.name;

  /* a pattern of many stars against a long name does not explode */
  const std::string stars(30, '*');
  const std::string name(10000, 'a');
  EXPECT_FALSE(MatchWildcard(stars + "b", name));
}

TEST_F(FileUtil, Queries)
{
  WriteFile("file", "12345");
  MakeDir("dir");
  Link(At("file"), "link");
  Link(At("missing"), "dangling");

  struct Case {
    const char *name;
    bool exists, regular, directory;
    std::uint64_t size;
  } const cases[] = {
    {"file", true, true, false, 5},
    {"dir", true, false, true, 0},
    {"link", true, true, false, 5},
    {"dangling", false, false, false, 0},
    {"missing", false, false, false, 0},
  };

  for (const auto &c : cases) {
    const std::string path = At(c.name);
    EXPECT_EQ(File::Exists(path.c_str()), c.exists) << c.name;
    EXPECT_EQ(File::IsRegular(path.c_str()), c.regular) << c.name;
    EXPECT_EQ(Directory::Exists(path.c_str()), c.directory) << c.name;
    EXPECT_EQ(File::GetSize(path.c_str()), c.size) << c.name;
  }

  EXPECT_FALSE(File::Exists(Path{}));
  EXPECT_EQ(File::GetSize(Path{}), 0u);
}

TEST_F(FileUtil, ModificationTimeAndTouch)
{
  WriteFile("file");
  const std::string file = At("file");
  const struct timespec times[2] = {{1, 0}, {1, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);

  EXPECT_EQ(File::GetLastModification(file.c_str()).time_since_epoch().count(),
            1'000'000'000);
  EXPECT_EQ(File::GetLastModification(root.c_str()).time_since_epoch().count(), 0);
  EXPECT_EQ(File::GetLastModification(At("missing").c_str())
              .time_since_epoch().count(), 0);

  EXPECT_TRUE(File::Touch(file.c_str()));
  EXPECT_GT(File::GetLastModification(file.c_str()).time_since_epoch(),
            std::chrono::hours(24 * 365 * 50));

  /* never creates a file */
  EXPECT_FALSE(File::Touch(At("new").c_str()));
  EXPECT_FALSE(File::Exists(At("new").c_str()));
}

TEST_F(FileUtil, DeleteReplaceCreate)
{
  WriteFile("a", "new");
  WriteFile("b", "old");

  EXPECT_TRUE(File::Replace(At("a").c_str(), At("b").c_str()));
  EXPECT_FALSE(File::Exists(At("a").c_str()));
  EXPECT_EQ(File::GetSize(At("b").c_str()), 3u);
  EXPECT_FALSE(File::Replace(At("a").c_str(), At("c").c_str()));

  File::Delete(std::string_view{At("b")});
  EXPECT_FALSE(File::Exists(At("b").c_str()));
  File::Delete("");  // nothing happens
  File::Delete(Path{});

  const AllocatedPath deep = AllocatedPath::Build(root, "x/y/z");
  Directory::CreateRecursive(deep);
  EXPECT_TRUE(Directory::Exists(deep));
  Directory::CreateRecursive(deep);  // existing: nothing happens
  EXPECT_TRUE(Directory::Exists(deep));
}

TEST_F(FileUtil, RenameNoReplaceNeverOverwrites)
{
  WriteFile("a", "moved");
  WriteFile("b", "kept");

  /* an existing target stays as it was, and so does the source */
  EXPECT_FALSE(File::RenameNoReplace(At("a").c_str(), At("b").c_str()));
  EXPECT_EQ(File::GetSize(At("a").c_str()), 5u);
  EXPECT_EQ(File::GetSize(At("b").c_str()), 4u);

  EXPECT_TRUE(File::RenameNoReplace(At("a").c_str(), At("c").c_str()));
  EXPECT_FALSE(File::Exists(At("a").c_str()));
  EXPECT_EQ(File::GetSize(At("c").c_str()), 5u);

  /* a missing source, a target folder that is a file */
  EXPECT_FALSE(File::RenameNoReplace(At("a").c_str(), At("d").c_str()));
  EXPECT_FALSE(File::RenameNoReplace(At("c").c_str(), At("b/c").c_str()));
  EXPECT_TRUE(File::Exists(At("c").c_str()));
}

TEST_F(FileUtil, VisitFilesMatchesOnlyThePattern)
{
  WriteFile("a.txt");
  WriteFile("X.TXT");
  WriteFile("x.txtold");
  MakeDir("sub");
  WriteFile("sub/b.txt");
  MakeDir("sub.txt");  // a directory is never a file match

  CollectingVisitor flat;
  Directory::VisitFiles(root.c_str(), "*.txt", flat, false);
  EXPECT_EQ(flat.names, (std::multiset<std::string>{"X.TXT", "a.txt"}));
  EXPECT_EQ(flat.paths.count(At("a.txt")), 1u);

  CollectingVisitor deep;
  Directory::VisitFiles(root.c_str(), "*.txt", deep, true);
  EXPECT_EQ(deep.names, (std::multiset<std::string>{"X.TXT", "a.txt", "b.txt"}));
  EXPECT_EQ(deep.paths.count(At("sub/b.txt")), 1u);

  /* a trailing separator is not doubled */
  CollectingVisitor all;
  Directory::VisitAll((root + "/").c_str(), all, false);
  EXPECT_EQ(all.paths.count(At("x.txtold")), 1u);
  EXPECT_EQ(all.names.size(), 3u);

  /* a directory that cannot be listed is skipped */
  CollectingVisitor none;
  Directory::VisitAll(At("missing").c_str(), none, true);
  EXPECT_TRUE(none.names.empty());
}

TEST_F(FileUtil, WalkEndsDespiteLinkLoop)
{
  MakeDir("a");
  WriteFile("a/f.txt");
  Link(root, "a/loop");        // back to the top
  Link(At("a/f.txt"), "a/file-link.txt");

  CollectingVisitor files;
  Directory::VisitAll(root.c_str(), files, true);
  EXPECT_EQ(files.names, (std::multiset<std::string>{"f.txt", "file-link.txt"}));

  struct Entries final : Directory::DirEntryVisitor {
    std::vector<std::pair<std::string, bool>> seen;
    void Visit(Path, Path name, bool is_directory) override {
      seen.emplace_back(name.c_str(), is_directory);
    }
  } entries;
  Directory::VisitDirectoriesAndFiles(root.c_str(), entries, true);
  std::sort(entries.seen.begin(), entries.seen.end());
  const std::vector<std::pair<std::string, bool>> expected{
    {"a", true}, {"f.txt", false}, {"file-link.txt", false}, {"loop", true}};
  EXPECT_EQ(entries.seen, expected);
}

TEST_F(FileUtil, ListDirEntries)
{
  WriteFile("data.bin", "123");
  WriteFile("empty", "");
  MakeDir("sub");
  WriteFile("sub/inner");
  const struct timespec times[2] = {{2, 0}, {2, 5'000'000}};
  ASSERT_EQ(utimensat(AT_FDCWD, At("data.bin").c_str(), times, 0), 0);

  auto entries = ListDirEntries(root.c_str());
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry &a, const DirEntry &b) { return a.name < b.name; });
  ASSERT_EQ(entries.size(), 3u);

  EXPECT_EQ(entries[0].name, "data.bin");
  EXPECT_FALSE(entries[0].is_directory);
  EXPECT_EQ(entries[0].size, std::optional<std::uint64_t>{3});
  EXPECT_EQ(entries[0].last_modified_ms, std::optional<std::int64_t>{2005});

  EXPECT_EQ(entries[1].name, "empty");
  EXPECT_FALSE(entries[1].size.has_value());
  EXPECT_TRUE(entries[1].last_modified_ms.has_value());

  EXPECT_EQ(entries[2].name, "sub");
  EXPECT_TRUE(entries[2].is_directory);
  EXPECT_FALSE(entries[2].size.has_value());
  EXPECT_FALSE(entries[2].last_modified_ms.has_value());
}

TEST_F(FileUtil, RemoveRecursiveLeavesLinkTargets)
{
  MakeDir("keep");
  WriteFile("keep/precious");
  MakeDir("tree");
  MakeDir("tree/sub");
  WriteFile("tree/sub/f");
  Link(At("keep"), "tree/sub/dirlink");
  Link(At("keep/precious"), "tree/filelink");
  Link(At("nowhere"), "tree/dangling");

  EXPECT_TRUE(Directory::RemoveRecursive(At("tree").c_str()));
  EXPECT_FALSE(File::Exists(At("tree").c_str()));
  EXPECT_TRUE(File::IsRegular(At("keep/precious").c_str()));

  /* not a directory: nothing to do, and that is success */
  EXPECT_TRUE(Directory::RemoveRecursive(At("keep/precious").c_str()));
  EXPECT_TRUE(File::Exists(At("keep/precious").c_str()));
  EXPECT_TRUE(Directory::RemoveRecursive(At("missing").c_str()));

  /* a link to a directory is no directory: its target stays */
  Link(At("keep"), "keeplink");
  EXPECT_TRUE(Directory::RemoveRecursive(At("keeplink").c_str()));
  EXPECT_TRUE(File::Exists(At("keep/precious").c_str()));
}

TEST_F(FileUtil, RemoveRecursiveKeepsWhatItCannotRemove)
{
  /* tree/ holds a removable file and a folder whose file cannot be
     deleted; root ignores permissions, so the removal runs as "nobody" */
  MakeDir("tree");
  WriteFile("tree/a.txt");
  MakeDir("tree/locked");
  WriteFile("tree/locked/f");

  const bool as_root = geteuid() == 0;
  const uid_t nobody = 65534;
  if (as_root) {
    ASSERT_EQ(chmod(root.c_str(), 0755), 0);
    ASSERT_EQ(chown(At("tree").c_str(), nobody, nobody), 0);
    ASSERT_EQ(chown(At("tree/a.txt").c_str(), nobody, nobody), 0);
  }
  ASSERT_EQ(chmod(At("tree/locked").c_str(), 0555), 0);

  const std::string tree = At("tree");
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (as_root && (setgid(nobody) != 0 || setuid(nobody) != 0))
      _exit(2);
    _exit(Directory::RemoveRecursive(tree.c_str()) ? 1 : 0);
  }

  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 2) << "could not drop privileges";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "RemoveRecursive reported success";

  EXPECT_FALSE(File::Exists(At("tree/a.txt").c_str()));
  EXPECT_TRUE(File::Exists(At("tree/locked/f").c_str()));
  EXPECT_TRUE(Directory::Exists(tree.c_str()));
}

TEST_F(FileMappingTest, MapsContent)
{
  WriteFile("data", "hello");
  const FileMapping m{At("data").c_str()};
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(std::memcmp(m.data(), "hello", 5), 0);
}

TEST_F(FileMappingTest, Errors)
{
  const std::string missing = At("missing");
  try {
    FileMapping m{missing.c_str()};
    FAIL();
  } catch (const std::system_error &e) {
    EXPECT_EQ(e.code().value(), ENOENT);
    EXPECT_EQ(std::string(e.what()),
              "Failed to open " + missing + ": No such file or directory");
  }

  WriteFile("empty", "");
  const std::string empty = At("empty");
  try {
    FileMapping m{empty.c_str()};
    FAIL();
  } catch (const std::system_error &e) {
    EXPECT_EQ(std::string(e.what()).rfind("Failed to map " + empty + ": ", 0), 0u)
      << e.what();
  }

  try {
    FileMapping m{root.c_str()};
    FAIL();
  } catch (const std::system_error &e) {
    EXPECT_EQ(e.code().value(), EISDIR);
  }
}

TEST_F(FileMappingTest, SizeLimit)
{
  constexpr off_t GiB = off_t(1) << 30;
  const std::string exact = At("exact"), over = At("over");
  ASSERT_EQ(truncate((WriteFile("exact", ""), exact.c_str()), GiB), 0);
  ASSERT_EQ(truncate((WriteFile("over", ""), over.c_str()), GiB + 1), 0);

  {
    const FileMapping m{exact.c_str()};
    EXPECT_EQ(m.size(), std::size_t(GiB));
    EXPECT_EQ(static_cast<const char *>(m.data())[GiB - 1], 0);
  }

  try {
    FileMapping m{over.c_str()};
    FAIL();
  } catch (const std::system_error &) {
    FAIL() << "a size error is no system error";
  } catch (const std::runtime_error &e) {
    EXPECT_EQ(std::string(e.what()), "File too large: " + over);
  }
}

TEST_F(FileUtil, ReplaceOverAnExistingFileDeleteOfAMissingOne)
{
  WriteFile("new", "the new contents");
  WriteFile("old", "old");
  WriteFile("other", "kept");

  /* the destination takes the source's contents */
  EXPECT_TRUE(File::Replace(At("new").c_str(), At("old").c_str()));
  EXPECT_FALSE(File::Exists(At("new").c_str()));
  EXPECT_EQ(File::GetSize(At("old").c_str()), 16u);

  /* a missing file: nothing happens to the folder */
  File::Delete(std::string_view{At("missing")});
  File::Delete(At("missing").c_str());
  EXPECT_FALSE(File::Exists(At("missing").c_str()));
  EXPECT_EQ(File::GetSize(At("old").c_str()), 16u);
  EXPECT_EQ(File::GetSize(At("other").c_str()), 4u);

  /* a refused move (no source) leaves the destination as it was */
  EXPECT_FALSE(File::Replace(At("new").c_str(), At("other").c_str()));
  EXPECT_EQ(File::GetSize(At("other").c_str()), 4u);
}
