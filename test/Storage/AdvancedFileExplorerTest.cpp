#include "Storage/AdvancedFileExplorer.hpp"
#include "Storage/StorageHooks.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/DataField/Editors.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/Formatter/NumberFormatter.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"
#include "support/LogWatch.hpp"
#include "support/TempDir.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

#include <utime.h>

namespace fs = std::filesystem;
using TestUtil::ReadFile;
using TestUtil::WriteFile;
using Items = std::vector<FileMultiSelectWidget::FileItem>;

namespace {

/** The message boxes shown, as "caption|text|flags"; questions are
    answered from a queue (No when it is empty). */
struct MessageBoxes {
  std::vector<std::string> shown;
  std::deque<int> answers;

  decltype(show_message_box)::Scoped hook{show_message_box,
    [this](const char *text, const char *caption, unsigned flags) {
      shown.push_back(std::string{caption} + "|" + text + "|" +
                      std::to_string(flags));
      if (answers.empty())
        return 7;
      const int a = answers.front();
      answers.pop_front();
      return a;
    }};
};

/** The text entry gives @p text (nothing: the pilot cancelled). */
struct TextEntry {
  std::optional<std::string> text;
  std::vector<std::string> captions, initial;

  decltype(DataFieldEditors::text_entry)::Scoped hook{
    DataFieldEditors::text_entry,
    [this](const char *caption, char *buffer, std::size_t size,
           const DataFieldEditors::AllowedCharacters &) {
      captions.push_back(caption);
      initial.push_back(buffer);
      if (!text)
        return false;
      std::snprintf(buffer, size, "%s", text->c_str());
      return true;
    }};
};

struct RestartQuestions {
  std::vector<std::string> texts;
  decltype(confirm_restart)::Scoped hook{confirm_restart,
    [this](const char *text) { texts.push_back(text); return false; }};
};

class Explorer : public ::testing::Test {
protected:
  TestUtil::LogWatch log;
  TestUtil::TempDir dir{"explorer"};
  fs::path data = dir.Get();
  MessageBoxes boxes;
  TextEntry entry;
  RestartQuestions restart;
  ProfileFileChanges changes;
  decltype(profile_files_changed)::Scoped changes_hook{profile_files_changed,
    [this](const ProfileFileChanges &c) {
      changes.waypoints |= c.waypoints;
      changes.airspace |= c.airspace;
    }};

  void SetUp() override {
    SetSingleDataPath(Path{data.c_str()});
    InitialiseDataPath();
    Profile::Clear();
  }

  void TearDown() override {
    Profile::Clear();
    DeinitialiseDataPath();
  }

  Path Root() const { return Path{data.c_str()}; }

  void Put(const std::string &name, std::string_view content = "x") {
    WriteFile(data / name, content);
  }

  std::string At(const std::string &name) const {
    return (data / name).string();
  }

  /** A list of the data directory with @p names ticked. */
  std::unique_ptr<AdvancedExplorerContainer>
  Select(std::initializer_list<const char *> names) {
    auto c = std::make_unique<AdvancedExplorerContainer>(Root());
    c->GetList().Refresh();
    for (const char *name : names) {
      const int row = c->GetList().FindRow(At(name));
      EXPECT_GE(row, 0) << name;
      c->GetList().SetSelected(unsigned(row), true);
    }
    return c;
  }
};

std::vector<std::string>
Names(const Items &items)
{
  std::vector<std::string> names;
  for (const auto &i : items)
    names.push_back(i.is_parent ? std::string("...")
                    : fs::path(i.path).filename().string() +
                      (i.is_directory ? "/" : ""));
  return names;
}

void
SetTime(const fs::path &path, time_t t)
{
  const utimbuf times{t, t};
  ASSERT_EQ(utime(path.c_str(), &times), 0);
}

WidgetDialog *
Top(UiTest::Driver &ui)
{
  return dynamic_cast<WidgetDialog *>(ui.GetMainWindow().GetTopDialog());
}

void
Click(UiTest::Driver &ui, const char *caption)
{
  auto *d = Top(ui);
  ASSERT_NE(d, nullptr);
  auto &panel = d->GetButtonPanel();
  for (unsigned i = 0; i < panel.GetCount(); ++i) {
    Button &b = panel.GetButton(i);
    if (static_cast<const TextButtonRenderer &>(b.GetRenderer()).GetCaption() == caption) {
      b.Click();
      return;
    }
  }
  ADD_FAILURE() << "no button " << caption;
}

} // namespace

TEST_F(Explorer, ListingHeaderAndFolders)
{
  Put("b.cup", std::string(1500, 'b'));
  Put("a.cup", "a");
  Put("empty.txt", "");
  Put("waypoints/home.cup");
  Put("zeta/inner/deep.cup");
  fs::create_directory(data / "alpha");
  SetTime(data / "a.cup", 1767323045);  // 2026-01-02T03:04:05Z

  ExplorerTextTable texts;
  const Items top = ListExplorerDirectory(Root(), Root(), false, &texts);
  /* at the root: no way up */
  EXPECT_EQ(Names(top), (std::vector<std::string>{
    "alpha/", "waypoints/", "zeta/", "a.cup", "b.cup", "empty.txt"}));
  EXPECT_EQ(ExplorerHeaderText(Root(), Root()), "/");

  char size[32];
  FormatByteSize(size, sizeof(size), 1500);
  EXPECT_EQ(texts.at(At("b.cup")).size, size);
  EXPECT_EQ(texts.at(At("a.cup")).date, "2026-01-02T03:04:05Z");
  /* an empty file has no known size */
  EXPECT_EQ(texts.at(At("empty.txt")).size, "");
  EXPECT_EQ(texts.count(At("alpha")), 0u);

  const fs::path inner = data / "zeta/inner";
  const Items nested = ListExplorerDirectory(Root(), Path{inner.c_str()}, false);
  ASSERT_EQ(Names(nested), (std::vector<std::string>{"...", "deep.cup"}));
  EXPECT_EQ(nested.front().path, At("zeta"));
  EXPECT_EQ(ExplorerHeaderText(Root(), Path{inner.c_str()}), "zeta/inner");
  /* outside the data directory, and no folder at all */
  EXPECT_EQ(ExplorerHeaderText(Root(), Path{"/usr"}), "/");
  EXPECT_EQ(ExplorerHeaderText(Root(), nullptr), "(none)");

  /* the folder picker lists no files */
  EXPECT_EQ(Names(ListExplorerDirectory(Root(), Root(), true)),
            (std::vector<std::string>{"alpha/", "waypoints/", "zeta/"}));
}

TEST_F(Explorer, FolderRowsEnterAndTheParentRowLeadsBack)
{
  Put("waypoints/home.cup");
  AdvancedExplorerContainer c{Root()};
  auto &list = c.GetList();
  list.Refresh();

  list.OnActivateItem(unsigned(list.FindRow(At("waypoints"))));
  EXPECT_EQ(c.GetCurrent(), Path{At("waypoints").c_str()});
  EXPECT_EQ(c.GetHeaderText(), "waypoints");
  ASSERT_EQ(Names(list.GetItems()), (std::vector<std::string>{"...", "home.cup"}));

  list.OnActivateItem(0);
  EXPECT_EQ(c.GetCurrent(), Root());
  EXPECT_EQ(c.GetHeaderText(), "/");
  EXPECT_EQ(Names(list.GetItems()), (std::vector<std::string>{"waypoints/"}));
}

TEST_F(Explorer, RenameRules)
{
  const struct {
    std::optional<std::string> entered;
    int answer;          // to "Destination exists. Overwrite?"
    const char *box;     // the one box shown, or ""
    const char *left;    // what is at "old.cup" afterwards ("" = gone)
    const char *taken;   // what is at "taken.cup" afterwards
  } cases[] = {
    {"a/b", 7, "Rename|Invalid name.|16", "old", "taken"},
    {"a\\b", 7, "Rename|Invalid name.|16", "old", "taken"},
    {"..", 7, "Rename|Invalid name.|16", "old", "taken"},
    {".", 7, "Rename|Invalid name.|16", "old", "taken"},
    {std::nullopt, 7, "", "old", "taken"},
    {"", 7, "", "old", "taken"},
    /* onto an existing name: both stay unless the pilot says yes */
    {"taken.cup", 7, "Rename|Destination exists. Overwrite?|4", "old", "taken"},
    {"taken.cup", 6, "Rename|Destination exists. Overwrite?|4", "", "old"},
    {"new.cup", 7, "", "", "taken"},
  };

  for (const auto &c : cases) {
    const std::string label = c.entered.value_or("(cancelled)") +
      " answered " + std::to_string(c.answer);
    fs::remove_all(data);
    fs::create_directory(data);
    Put("old.cup", "old");
    Put("taken.cup", "taken");
    boxes.shown.clear();
    boxes.answers = {c.answer};
    entry.text = c.entered;
    entry.initial.clear();

    auto explorer = Select({"old.cup"});
    RenameSelectedFile(explorer->GetList());

    EXPECT_EQ(entry.initial, (std::vector<std::string>{"old.cup"})) << label;
    EXPECT_EQ(boxes.shown, *c.box == 0 ? std::vector<std::string>{}
              : std::vector<std::string>{c.box}) << label;
    EXPECT_EQ(fs::exists(data / "old.cup") ? ReadFile(data / "old.cup") : "",
              c.left) << label;
    EXPECT_EQ(ReadFile(data / "taken.cup"), c.taken) << label;
    if (c.entered == "new.cup") {
      EXPECT_EQ(ReadFile(data / "new.cup"), "old");
      /* the list shows the new name */
      EXPECT_GE(explorer->GetList().FindRow(At("new.cup")), 0);
    }
  }

  /* two files ticked, or none */
  boxes.shown.clear();
  entry.captions.clear();
  auto two = Select({"taken.cup", "new.cup"});
  RenameSelectedFile(two->GetList());
  auto none = Select({});
  RenameSelectedFile(none->GetList());
  EXPECT_EQ(boxes.shown, (std::vector<std::string>(2,
    "Rename|Select a single file to rename.|64")));
  EXPECT_TRUE(entry.captions.empty());
}

TEST_F(Explorer, DeleteNamesAtMostFiveFailures)
{
  for (int i = 1; i <= 7; ++i)
    Put("f" + std::to_string(i) + ".cup");
  auto explorer = Select({});
  auto &list = explorer->GetList();
  list.SelectAllFiles();

  /* answered No: nothing goes */
  DeleteSelectedFiles(list);
  EXPECT_EQ(boxes.shown, (std::vector<std::string>{"Delete|Delete 7 items?|4"}));
  EXPECT_TRUE(fs::exists(data / "f7.cup"));

  /* six vanish behind the list's back */
  for (int i = 2; i <= 7; ++i)
    fs::remove(data / ("f" + std::to_string(i) + ".cup"));
  boxes.shown.clear();
  boxes.answers = {6};
  DeleteSelectedFiles(list);
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[1],
            "Delete|Deleted 1 file(s). Failed 6.\n- f2.cup\n- f3.cup\n"
            "- f4.cup\n- f5.cup\n- f6.cup|16");
  EXPECT_FALSE(fs::exists(data / "f1.cup"));
  EXPECT_TRUE(list.GetItems().empty());

  /* one file: asked by name */
  Put("last.cup");
  list.Refresh();
  list.SelectAllFiles();
  boxes.shown.clear();
  boxes.answers = {6};
  DeleteSelectedFiles(list);
  EXPECT_EQ(boxes.shown, (std::vector<std::string>{
    "Delete|Delete 'last.cup'?|4", "Delete|Deleted 1 item(s).|64"}));
  EXPECT_FALSE(fs::exists(data / "last.cup"));

  boxes.shown.clear();
  DeleteSelectedFiles(list);
  EXPECT_EQ(boxes.shown, (std::vector<std::string>{
    "Delete|Select at least one file.|64"}));
}

TEST_F(Explorer, TransferSkipsAsksAndNeverReplacesUnasked)
{
  Put("a.cup", "new a");
  Put("b.cup", "new b");
  Put("waypoints/a.cup", "old a");
  Put("waypoints/b.cup", "old b");
  fs::create_directory(data / "folder");
  const std::string dest = At("waypoints");

  /* copy: a answered No, b answered Yes; a folder is skipped */
  boxes.answers = {7, 6};
  const std::vector<std::string> copy{At("a.cup"), At("b.cup"), At("folder")};
  auto counts = TransferFiles(copy, Root(), Path{dest.c_str()}, false);
  EXPECT_EQ(counts.done, 1u);
  EXPECT_EQ(counts.skipped, 2u);
  EXPECT_EQ(counts.failed, 0u);
  EXPECT_EQ(boxes.shown, (std::vector<std::string>{
    "Copy files|Overwrite 'a.cup' with 'a.cup'?|36",
    "Copy files|Overwrite 'b.cup' with 'b.cup'?|36"}));
  EXPECT_EQ(ReadFile(data / "waypoints/a.cup"), "old a");
  EXPECT_EQ(ReadFile(data / "waypoints/b.cup"), "new b");
  EXPECT_EQ(ReadFile(data / "b.cup"), "new b");
  /* no temporary file is left beside the target */
  unsigned files = 0;
  for ([[maybe_unused]] const auto &e : fs::directory_iterator(data / "waypoints"))
    ++files;
  EXPECT_EQ(files, 2u);

  /* move: onto itself, a vanished file, one answered No, one fresh */
  Put("c.cup", "c");
  Put("gone.cup");
  fs::remove(data / "gone.cup");
  boxes.shown.clear();
  boxes.answers = {7};
  const std::vector<std::string> move{At("waypoints/b.cup"), At("a.cup"),
                                      At("c.cup"), At("gone.cup")};
  counts = TransferFiles(move, Root(), Path{dest.c_str()}, true);
  EXPECT_EQ(counts.done, 1u);
  EXPECT_EQ(counts.skipped, 2u);
  EXPECT_EQ(counts.failed, 1u);
  EXPECT_FALSE(counts.profile_changed);
  EXPECT_EQ(ReadFile(data / "waypoints/a.cup"), "old a");
  EXPECT_EQ(ReadFile(data / "a.cup"), "new a");
  EXPECT_EQ(ReadFile(data / "waypoints/c.cup"), "c");
  EXPECT_FALSE(fs::exists(data / "c.cup"));

  /* a destination outside the data directory takes nothing */
  TestUtil::TempDir outside{"outside"};
  counts = TransferFiles(std::vector<std::string>{At("a.cup")}, Root(),
                         Path{outside.c_str()}, true);
  EXPECT_EQ(counts.skipped, 1u);
  EXPECT_TRUE(fs::exists(data / "a.cup"));
}

TEST_F(Explorer, MovingTheConfiguredWaypointFileUpdatesTheProfile)
{
  Put("mylist.cup", "list");
  Profile::Set("WPFileList", "%LOCAL_PATH%/mylist.cup|/elsewhere/other.cup");

  const auto counts = TransferFiles(std::vector<std::string>{At("mylist.cup")},
                                    Root(), Path{At("waypoints").c_str()}, true);
  /* the folder does not exist: nothing moved, nothing rewritten */
  EXPECT_EQ(counts.failed, 1u);
  EXPECT_FALSE(counts.profile_changed);

  fs::create_directory(data / "waypoints");
  const auto moved = TransferFiles(std::vector<std::string>{At("mylist.cup")},
                                   Root(), Path{At("waypoints").c_str()}, true);
  EXPECT_EQ(moved.done, 1u);
  EXPECT_TRUE(moved.profile_changed);
  EXPECT_STREQ(Profile::Get("WPFileList"),
               "%LOCAL_PATH%/waypoints/mylist.cup|/elsewhere/other.cup");
  EXPECT_TRUE(changes.waypoints);
  EXPECT_FALSE(changes.airspace);
}

TEST_F(Explorer, CreateFolderChecks)
{
  Put("file.cup");
  fs::create_directory(data / "existing");

  const struct {
    std::optional<std::string> entered;
    const char *box;
    const char *entered_folder;  // the picker's folder afterwards
  } cases[] = {
    {"a/b", "Create folder|Invalid folder name.|16", ""},
    {"..", "Create folder|Invalid folder name.|16", ""},
    {"bad?", "Create folder|Invalid folder name.|16", ""},
    {"existing", "Create folder|Folder already exists.|64", ""},
    {"file.cup", "Create folder|Folder already exists.|64", ""},
    {std::nullopt, "", ""},
    {"", "", ""},
    {"fresh", "", "fresh"},
  };

  for (const auto &c : cases) {
    const std::string label = c.entered.value_or("(cancelled)");
    boxes.shown.clear();
    entry.text = c.entered;
    entry.captions.clear();
    DirectoryPickerContainer picker{Root(), Root()};
    picker.GetList().Refresh();
    CreateFolderInPicker(picker);

    EXPECT_EQ(entry.captions, (std::vector<std::string>{"Create folder"})) << label;
    EXPECT_EQ(boxes.shown, *c.box == 0 ? std::vector<std::string>{}
              : std::vector<std::string>{c.box}) << label;
    EXPECT_EQ(ExplorerHeaderText(Root(), picker.GetCurrent()),
              *c.entered_folder == 0 ? "/" : c.entered_folder) << label;
  }
  EXPECT_TRUE(fs::is_directory(data / "fresh"));
  EXPECT_FALSE(fs::exists(data / "a"));

  /* the folder it is in vanished */
  fs::create_directory(data / "brief");
  DirectoryPickerContainer picker{Root(), Path{At("brief").c_str()}};
  fs::remove(data / "brief");
  boxes.shown.clear();
  entry.text = "sub";
  CreateFolderInPicker(picker);
  EXPECT_EQ(boxes.shown, (std::vector<std::string>{
    "Create folder|Failed to create folder.|16"}));
}

TEST_F(Explorer, TransferThroughThePickerOffersTheRestart)
{
  Put("mylist.cup", "list");
  Put("waypoints/keep.cup");
  Profile::Set("WPFileList", "%LOCAL_PATH%/mylist.cup");

  UiTest::Driver ui;
  auto explorer = Select({"mylist.cup"});
  auto &list = explorer->GetList();

  /* the picker starts at the root without a way up, then enters a folder */
  std::vector<std::string> rows_at_root;
  std::string header;
  ui.Then([&]{
    auto *picker = dynamic_cast<DirectoryPickerContainer *>(&Top(ui)->GetWidget());
    ASSERT_NE(picker, nullptr);
    rows_at_root = Names(picker->GetList().GetItems());
    picker->GetList().OnActivateItem(
      unsigned(picker->GetList().FindRow(At("waypoints"))));
    header = ExplorerHeaderText(Root(), picker->GetCurrent());
  });
  ui.Then([&]{ Click(ui, "Move"); });
  ui.RunModal([&]{
    TransferSelectedFiles(list, explorer->GetRoot(), explorer->GetCurrent());
    return 0;
  });
  ASSERT_FALSE(ui.TimedOut());

  EXPECT_EQ(rows_at_root, (std::vector<std::string>{"waypoints/"}));
  EXPECT_EQ(header, "waypoints");
  EXPECT_EQ(ReadFile(data / "waypoints/mylist.cup"), "list");
  EXPECT_STREQ(Profile::Get("WPFileList"), "%LOCAL_PATH%/waypoints/mylist.cup");
  EXPECT_EQ(restart.texts, (std::vector<std::string>{
    "Moved 1 file(s). Skipped 0. Failed 0."}));
  EXPECT_TRUE(boxes.shown.empty());
  /* the list follows */
  EXPECT_LT(list.FindRow(At("mylist.cup")), 0);

  /* a picked folder that vanished before "Copy" */
  Put("other.cup");
  list.Refresh();
  list.SetSelected(unsigned(list.FindRow(At("other.cup"))), true);
  fs::create_directory(data / "brief");
  ui.Then([&]{
    auto *picker = dynamic_cast<DirectoryPickerContainer *>(&Top(ui)->GetWidget());
    ASSERT_NE(picker, nullptr);
    picker->GetList().OnActivateItem(
      unsigned(picker->GetList().FindRow(At("brief"))));
    fs::remove(data / "brief");
  });
  ui.Then([&]{ Click(ui, "Copy"); });
  ui.RunModal([&]{
    TransferSelectedFiles(list, explorer->GetRoot(), explorer->GetCurrent());
    return 0;
  });
  ASSERT_FALSE(ui.TimedOut());
  EXPECT_EQ(boxes.shown, (std::vector<std::string>{
    "Transfer to|Invalid destination folder.|16"}));
  EXPECT_TRUE(fs::exists(data / "other.cup"));

  /* cancelled: nothing happens */
  boxes.shown.clear();
  ui.Then([&]{ Click(ui, "Cancel"); });
  ui.RunModal([&]{
    TransferSelectedFiles(list, explorer->GetRoot(), explorer->GetCurrent());
    return 0;
  });
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(restart.texts.size(), 1u);
}

TEST_F(Explorer, OrganizeFilesSortsLooseFilesAndSavesTheProfile)
{
  Put("task.tsk", "<Task/>");
  Put("mylist.cup", "list");
  Put("notes.bin", "?");
  Put("profiles/pilot.prf", "WPFileList=\"%LOCAL_PATH%/mylist.cup\"\n");
  Profile::SetFiles(At("profiles/pilot.prf").c_str());
  Profile::LoadCurrent();

  auto explorer = Select({});
  auto &list = explorer->GetList();

  /* answered No: nothing moves */
  OrganizeFiles(list);
  EXPECT_EQ(boxes.shown, (std::vector<std::string>{
    "Organize files|Organize 2 file(s)?\nSkipped unknown: 1\nSkipped conflicts: 0|4"}));
  EXPECT_TRUE(fs::exists(data / "task.tsk"));

  boxes.shown.clear();
  boxes.answers = {6};
  OrganizeFiles(list);
  EXPECT_EQ(ReadFile(data / "tasks/task.tsk"), "<Task/>");
  EXPECT_EQ(ReadFile(data / "waypoints/mylist.cup"), "list");
  EXPECT_TRUE(fs::exists(data / "notes.bin"));
  EXPECT_EQ(restart.texts, (std::vector<std::string>{
    "Organized 2 file(s). Failed 0.\nSkipped unknown: 1\nSkipped conflicts: 0"}));
  EXPECT_NE(ReadFile(data / "profiles/pilot.prf")
            .find("WPFileList=\"%LOCAL_PATH%/waypoints/mylist.cup\""),
            std::string::npos);
  EXPECT_GE(list.FindRow(At("tasks")), 0);

  /* once more: nothing left to do, no marker written */
  boxes.shown.clear();
  OrganizeFiles(list);
  EXPECT_EQ(boxes.shown, (std::vector<std::string>{
    "Organize files|No files to organize.\nSkipped unknown: 1\nSkipped conflicts: 0|64"}));
  EXPECT_FALSE(fs::exists(data / ".zeplor-subdir-layout-v1"));
}

TEST_F(Explorer, DialogButtonsSelectAndClose)
{
  Put("a.cup");
  Put("b.cup");
  Put("waypoints/c.cup");

  UiTest::Driver ui;
  std::vector<std::string> captions;
  std::string caption;
  unsigned all = 0, none = 1;
  ui.Then([&]{
    auto *d = Top(ui);
    ASSERT_NE(d, nullptr);
    caption = d->GetCaption();
    auto &panel = d->GetButtonPanel();
    for (unsigned i = 0; i < panel.GetCount(); ++i)
      captions.emplace_back(static_cast<const TextButtonRenderer &>(
        panel.GetButton(i).GetRenderer()).GetCaption());
  });
  ui.Then([&]{ Click(ui, "Select all"); });
  ui.Then([&]{
    auto &explorer = dynamic_cast<AdvancedExplorerContainer &>(Top(ui)->GetWidget());
    /* the files, never the folder */
    all = unsigned(explorer.GetList().GetSelectedPaths().size());
    EXPECT_EQ(explorer.GetList().GetSelectedCount(), 2u);
  });
  ui.Then([&]{ Click(ui, "Select none"); });
  ui.Then([&]{
    auto &explorer = dynamic_cast<AdvancedExplorerContainer &>(Top(ui)->GetWidget());
    none = explorer.GetList().GetSelectedCount();
  });
  ui.Then([&]{ Click(ui, "Back"); });
  ui.RunModal([]{ ShowAdvancedFileExplorerDialog(); return 0; });
  ASSERT_FALSE(ui.TimedOut());

  EXPECT_EQ(caption, "Advanced File Explorer");
  EXPECT_EQ(captions, (std::vector<std::string>{
    "Organize files", "Transfer to", "Delete", "Rename", "Select all",
    "Select none", "Back"}));
  EXPECT_EQ(all, 2u);
  EXPECT_EQ(none, 0u);
}
