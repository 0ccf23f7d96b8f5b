#include "support/DialogProbe.hpp"
#include "support/FakeHttpServer.hpp"
#include "support/ProgramHarness.hpp"
#include "Storage/FileManager/DownloadFilePickerWidget.hpp"
#include "Storage/FileManager/ManagedFileListWidget.hpp"
#include "Storage/Repository/RepositoryGlue.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Foundation/IO/Digest.hpp"
#include "Forms/List/FilePicker.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Shell/Input/InputNames.hpp"
#include "support/TempDir.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using E2E::TopCaption;
using E2E::TopDialog;

namespace {

std::string
Sha256Hex(std::string_view s)
{
  SHA256State state;
  state.Update(std::as_bytes(std::span{s.data(), s.size()}));
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  for (std::byte b : state.Final()) {
    hex += digits[unsigned(b) >> 4];
    hex += digits[unsigned(b) & 15];
  }
  return hex;
}

/** An OpenAir file of about @p size bytes. */
std::string
Airspace(const std::string &name, std::size_t size = 0)
{
  std::string s = "AC R\nAN " + name + "\n";
  while (s.size() < size)
    s += "* padding padding padding padding padding padding\n";
  return s;
}

void
SetOldMtime(const std::filesystem::path &p)
{
  /* 2020-01-01 */
  const struct timespec times[2] = {{1577836800, 0}, {1577836800, 0}};
  utimensat(AT_FDCWD, p.c_str(), times, 0);
}

ManagedFileListWidget *
FileManager()
{
  auto *d = TopDialog();
  return d != nullptr ? dynamic_cast<ManagedFileListWidget *>(&d->GetWidget())
    : nullptr;
}

Button *
FindButton(const char *caption)
{
  auto *d = TopDialog();
  if (d == nullptr)
    return nullptr;
  auto &panel = d->GetButtonPanel();
  for (unsigned i = 0; i < panel.GetCount(); ++i) {
    Button &b = panel.GetButton(i);
    if (static_cast<const TextButtonRenderer &>(b.GetRenderer()).GetCaption() == caption)
      return &b;
  }
  return nullptr;
}

/** The file manager's row of @p name, read on the UI thread. */
std::optional<ManagedFileListWidget::FileItem>
ReadItem(E2E::Program &program, const std::string &name)
{
  std::optional<ManagedFileListWidget::FileItem> item;
  program.OnUI([&]{
    if (auto *w = FileManager())
      for (const auto &i : w->GetItems())
        if (i.name == name)
          item = i;
  });
  return item;
}

/** Puts the cursor on @p name's row and presses @p caption. */
void
PressOn(E2E::Program &program, const std::string &name, const char *caption)
{
  program.OnUI([&]{
    auto *w = FileManager();
    if (w == nullptr)
      return;
    const auto &items = w->GetItems();
    for (unsigned i = 0; i < items.size(); ++i)
      if (items[i].name == name)
        w->GetList().SetCursorIndex(i);
  });
  program.Post([caption]{
    if (auto *b = FindButton(caption))
      b->Click();
  });
}

struct FileManagerProgram : ::testing::Test {
  FakeHttpServer server;
  E2E::Program program;
  std::filesystem::path airspace;

  const std::string alps = Airspace("ALPS", 4000);
  const std::string old_content = Airspace("OLD");
  const std::string new_content = Airspace("NEW");

  /* what the message boxes said, caption first */
  std::vector<std::string> boxes;
  std::optional<decltype(show_message_box)::Scoped> box_hook;

  void SetUp() override {
    airspace = std::filesystem::path{program.DataPath()} / "airspace";

    auto entry = [&](const char *name, const std::string &extra) {
      return std::string{"name = "} + name + "\nuri = " +
        server.Url(std::string{"/files/"} + name) +
        "\ntype = airspace\nupdate = 2026-05-17\n" + extra + "\n";
    };
    server.Route("/repository", {.body =
      "# the test repository\n" +
      entry("alps.txt", "description = The Alps\nsha256 = " + Sha256Hex(alps)) +
      entry("old.txt", "sha256 = " + Sha256Hex(new_content)) +
      entry("bad.txt", "sha256 = " + std::string(63, '0') + "1") +
      entry("portal.txt", "") +
      entry("big.txt", "") +
      "name = fr.cup\nuri = " + server.Url("/files/fr.cup") +
      "\ntype = waypoint\narea = FR\n\n"
      "name = de.cup\nuri = " + server.Url("/files/de.cup") +
      "\ntype = waypoint\narea = de\n"});
    server.Route("/release", {.body = "# nothing\n"});
    server.Route("/programs", {.body = "# nothing\n"});

    FakeHttpServer::Response slow;
    slow.body = alps;
    slow.mode = FakeHttpServer::Mode::SLOW_DRIP;
    slow.drip_size = 40;
    slow.drip_interval = 20ms;
    server.Route("/files/alps.txt", slow);
    server.Route("/files/old.txt", {.body = new_content});
    server.Route("/files/bad.txt", {.body = new_content});
    server.Route("/files/portal.txt",
                 {.body = "\n<!DOCTYPE html><html><body>Please log in</body></html>"});
    FakeHttpServer::Response big = slow;
    big.body = Airspace("BIG", 200000);
    server.Route("/files/big.txt", big);
    server.Route("/files/fr.cup", {.body = "name,code\n\"Paris\",PAR\n"});
    server.Route("/files/de.cup", {.body = "name,code\n\"Berlin\",BER\n"});
    program.Profile("DownloadAreaFilter", "at,DE");

    program.Profile(REPOSITORY_MAIN_URI_KEY, server.Url("/repository"));
    program.Profile(REPOSITORY_RELEASE_URI_KEY, server.Url("/release"));
    program.Profile(REPOSITORY_PROGRAMS_URI_KEY, server.Url("/programs"));
    program.Profile(REPOSITORY_TESTING_URI_KEY, server.Url("/testing"));

    for (const char *name : {"old.txt", "bad.txt", "portal.txt", "big.txt"}) {
      TestUtil::WriteFile(airspace / name, old_content);
      SetOldMtime(airspace / name);
    }

    ASSERT_TRUE(program.Start()) << program.Log();
    program.OnUI([&]{
      box_hook.emplace(show_message_box, [this](const char *text,
                                                const char *caption, unsigned) {
        boxes.push_back(std::string{caption} + ": " + text);
        return 0;
      });
    });
  }

  void TearDown() override {
    if (program.IsRunning())
      program.OnUI([&]{ box_hook.reset(); });
    box_hook.reset();
  }

  std::vector<std::string> Boxes() {
    std::vector<std::string> copy;
    program.OnUI([&]{ copy = boxes; });
    return copy;
  }

  void OpenFileManager() {
    program.Post([]{ InputEvents::FindEventHandler("FileManager")(""); });
    ASSERT_TRUE(E2E::Program::WaitFor([&]{
      return TopCaption(program) == "File Manager";
    })) << program.Log();

    /* the first show fetched the indexes from the loop-back server */
    ASSERT_TRUE(E2E::Program::WaitFor([&]{
      bool loaded = false;
      program.OnUI([&]{
        auto *w = FileManager();
        loaded = w != nullptr && w->GetRepository().files.size() == 7;
      });
      return loaded;
    })) << program.Log();
  }
};

} // namespace

TEST_F(FileManagerProgram, AddUpdateAndRefusedDownloads)
{
  OpenFileManager();

  /* the present files are listed, out of date */
  const auto old_item = ReadItem(program, "old.txt");
  ASSERT_TRUE(old_item);
  EXPECT_TRUE(old_item->out_of_date);
  EXPECT_FALSE(ReadItem(program, "alps.txt"));
  bool update_all = false;
  program.OnUI([&]{ update_all = FindButton("Update all")->IsEnabled(); });
  EXPECT_TRUE(update_all);

  /* "Add" offers what is not there yet: the Alps */
  program.Post([]{
    if (auto *b = FindButton("Add"))
      b->Click();
  });
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return TopCaption(program) == "Select a file";
  }));
  program.Key(SDLK_RETURN);

  /* it comes in slowly, with its progress shown on its row */
  bool saw_progress = false;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    const auto item = ReadItem(program, "alps.txt");
    if (item && item->downloading && item->download_status.position > 0 &&
        item->download_status.size == int64_t(alps.size()))
      saw_progress = true;
    return item && !item->downloading && !item->size.empty();
  }, 60s)) << program.Log();
  EXPECT_TRUE(saw_progress);
  EXPECT_EQ(TopCaption(program), "File Manager");
  EXPECT_EQ(TestUtil::ReadFile(airspace / "alps.txt"), alps);
  EXPECT_FALSE(ReadItem(program, "alps.txt")->out_of_date);

  /* "Update" refreshes an out-of-date file */
  PressOn(program, "old.txt", "Update");
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    const auto item = ReadItem(program, "old.txt");
    return item && !item->out_of_date && !item->downloading;
  })) << program.Log();
  EXPECT_EQ(TestUtil::ReadFile(airspace / "old.txt"), new_content);
  EXPECT_TRUE(Boxes().empty());

  /* a wrong digest and a web page: refused, the old file stays, the
     pilot is told */
  PressOn(program, "bad.txt", "Update");
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return Boxes().size() == 1; }))
    << program.Log();
  PressOn(program, "portal.txt", "Update");
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return Boxes().size() == 2; }))
    << program.Log();

  const auto boxes = Boxes();
  EXPECT_EQ(boxes[0].rfind("File Manager: bad.txt\n", 0), 0u) << boxes[0];
  EXPECT_NE(boxes[0].find("SHA-256"), std::string::npos) << boxes[0];
  EXPECT_EQ(boxes[1], "File Manager: portal.txt\nA web page was downloaded instead of the file - the address in the repository is probably wrong.");
  for (const char *name : {"bad.txt", "portal.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(TestUtil::ReadFile(airspace / name), old_content);
    EXPECT_FALSE(std::filesystem::exists(airspace / (std::string{name} + ".tmp")));
    const auto item = ReadItem(program, name);
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->failed);
    EXPECT_TRUE(item->out_of_date);
  }

  /* every request went to the loop-back server: nothing else was asked */
  for (const auto &r : server.GetRequests())
    EXPECT_NE(r.target, "/testing");
}

TEST_F(FileManagerProgram, QuitDuringADownloadKeepsTheOldFile)
{
  OpenFileManager();

  const std::size_t before = server.CountRequests();
  PressOn(program, "big.txt", "Update");
  ASSERT_TRUE(server.WaitForRequests(before + 1));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    const auto item = ReadItem(program, "big.txt");
    return item && item->downloading;
  }));

  program.OnUI([&]{ box_hook.reset(); });
  EXPECT_EQ(program.Stop(), 0) << program.Log();
  EXPECT_EQ(TestUtil::ReadFile(airspace / "big.txt"), old_content);
  EXPECT_FALSE(std::filesystem::exists(airspace / "big.txt.tmp"));
}

TEST_F(FileManagerProgram, DownloadPickerFiltersByCountry)
{
  /* a file field's "Download": the picker of the waypoint files */
  std::optional<std::vector<std::string>> result;
  program.Post([&]{ result = show_download_file_picker(FileType::WAYPOINT); });
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return TopCaption(program) == "Download";
  })) << program.Log();

  /* the index is fetched on the first show; the French file is not
     offered to a pilot who chose Germany and Austria */
  std::vector<std::string> offered;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    offered.clear();
    program.OnUI([&]{
      auto *d = TopDialog();
      auto *w = d != nullptr
        ? dynamic_cast<DownloadFilePickerWidget *>(&d->GetWidget()) : nullptr;
      if (w != nullptr)
        for (const auto &f : w->GetFiles())
          offered.push_back(f.name);
    });
    return !offered.empty();
  })) << program.Log();
  EXPECT_EQ(offered, (std::vector<std::string>{"de.cup"}));

  program.Post([]{
    if (auto *b = FindButton("Download"))
      b->Click();
  });
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    bool done = false;
    program.OnUI([&]{ done = result.has_value(); });
    return done;
  })) << program.Log();

  std::vector<std::string> paths;
  program.OnUI([&]{ paths = *result; });
  const auto waypoints = std::filesystem::path{program.DataPath()} / "waypoints";
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0], (waypoints / "de.cup").string());
  EXPECT_EQ(TestUtil::ReadFile(waypoints / "de.cup"), "name,code\n\"Berlin\",BER\n");
  EXPECT_FALSE(std::filesystem::exists(waypoints / "fr.cup"));
  EXPECT_EQ(TopCaption(program), "");
}

/* Without a reachable repository: one message for each time the page
   asked for the index, and the empty page says that it failed. */
TEST(FileManagerOffline, OneMessagePerAttempt)
{
  FakeHttpServer server;  /* every index answers 404 */
  E2E::Program program;
  program.Profile(REPOSITORY_MAIN_URI_KEY, server.Url("/repository"));
  program.Profile(REPOSITORY_RELEASE_URI_KEY, server.Url("/release"));
  program.Profile(REPOSITORY_PROGRAMS_URI_KEY, server.Url("/programs"));
  program.Profile(REPOSITORY_TESTING_URI_KEY, server.Url("/testing"));
  ASSERT_TRUE(program.Start()) << program.Log();

  std::vector<std::string> boxes;
  std::optional<decltype(show_message_box)::Scoped> box_hook;
  program.OnUI([&]{
    box_hook.emplace(show_message_box, [&](const char *text, const char *,
                                           unsigned) {
      boxes.push_back(text);
      return 0;
    });
  });
  auto count = [&]{
    std::size_t n = 0;
    program.OnUI([&]{ n = boxes.size(); });
    return n;
  };
  auto unavailable = [&]{
    bool u = false;
    program.OnUI([&]{
      if (auto *w = FileManager())
        u = w->IsIndexUnavailable() && w->GetItems().empty();
    });
    return u;
  };

  program.Post([]{ InputEvents::FindEventHandler("FileManager")(""); });
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return TopCaption(program) == "File Manager";
  })) << program.Log();

  /* the first show asked for all three indexes: one message */
  ASSERT_TRUE(server.WaitForRequests(3));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return count() >= 1; }));
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(count(), 1u);
  EXPECT_TRUE(unavailable());
  program.OnUI([&]{
    EXPECT_EQ(boxes.front(), "Failed to download the repository index.");
  });

  /* "Add" with nothing known asks again: one more */
  program.Post([]{
    if (auto *b = FindButton("Add"))
      b->Click();
  });
  ASSERT_TRUE(server.WaitForRequests(6));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return count() >= 2; }));
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(count(), 2u);
  EXPECT_TRUE(unavailable());

  program.OnUI([&]{ box_hook.reset(); });
  EXPECT_EQ(program.Stop(), 0) << program.Log();
}
