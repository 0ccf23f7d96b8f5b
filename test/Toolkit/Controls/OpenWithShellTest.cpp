#include "Toolkit/Controls/OpenWithShell.hpp"
#include "FakeOpener.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

void
SetMode(const std::string &path, fs::perms perms)
{
  fs::permissions(path, perms);
}

constexpr auto kReadable = fs::perms::owner_read | fs::perms::owner_write |
  fs::perms::group_read | fs::perms::others_read;

} // namespace

TEST(OpenWithShellTest, OpensLinksAndDocumentsOnly)
{
  FakeOpener opener;
  const auto &dir = opener.Dir();

  const auto text = dir.Write("notes/read me.txt", "hello\n");
  SetMode(text, kReadable);
  const auto binary = dir.Write("tool", "\x7f" "ELF");
  SetMode(binary, kReadable | fs::perms::owner_exec);
  const auto script = dir.Write("run.sh", "#!/bin/sh\necho hi\n");
  SetMode(script, kReadable | fs::perms::others_exec);
  const auto desktop = dir.Write("launch.Desktop", "[Desktop Entry]\n");
  SetMode(desktop, kReadable);
  /* a harmless name leading to a desktop entry */
  fs::create_symlink(desktop, dir / "innocent.txt");
  fs::create_directories(dir / "folder");

  struct Case {
    const char *name;
    std::string target;
    bool opens;
  };

  const Case cases[] = {
    {"telephone", "tel:+4930123456", true},
    {"web page", "https://example.org/a?b=c&d", true},
    {"text file as URI", "file://" + fs::path(text).parent_path().string() +
     "/read%20me.txt", true},
    {"text file on localhost", "file://localhost" + text, true},
    {"plain path", text, true},
    {"executable", "file://" + binary, false},
    {"executable path", binary, false},
    {"script", "file://" + script, false},
    {"desktop entry", "file://" + desktop, false},
    {"link to a desktop entry", dir / "innocent.txt", false},
    {"folder", "file://" + (dir / "folder"), false},
    {"missing file", "file://" + (dir / "missing.txt"), false},
    {"missing path", dir / "missing.txt", false},
    {"other host", "file://example.org" + text, false},
    {"control character", "https://example.org/\nrm", false},
    {"tab", "tel:\t123", false},
    {"encoded control character", "file://" + (dir / "read%0Ame.txt"), false},
    {"empty", "", false},
  };

  std::vector<std::string> expected;
  for (const auto &c : cases) {
    EXPECT_EQ(IsSafeToOpen(c.target), c.opens) << c.name;
    EXPECT_EQ(OpenWithShell(c.target), c.opens) << c.name;
    if (c.opens) {
      expected.push_back(c.target);
      /* one at a time, so that the order is known */
      EXPECT_EQ(opener.WaitFor(expected.size()).size(), expected.size())
        << c.name;
    }
  }

  /* exactly the accepted targets, each as one argument, unchanged */
  EXPECT_EQ(opener.Recorded(), expected);
}

TEST(OpenWithShellTest, MissingOpenerFails)
{
  TempDir empty;
  const char *old = std::getenv("PATH");
  const std::string saved = old != nullptr ? old : "";
  setenv("PATH", empty.Get().c_str(), 1);
  EXPECT_FALSE(OpenWithShell("https://example.org/"));
  setenv("PATH", saved.c_str(), 1);
}
