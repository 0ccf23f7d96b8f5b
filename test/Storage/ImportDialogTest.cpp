#include "Storage/ImportDataDialog.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "support/UiTestDriver.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using TestUtil::ReadFile;
using TestUtil::WriteFile;

namespace {

/** The import dialog's body over a location, with its real message
    boxes answered through the driver. */
struct ImportDialog : ::testing::Test {
  TestUtil::TempDir data{"import-data"}, location{"import-location"};
  UiTest::Driver ui;
  std::vector<std::string> texts;
  decltype(show_message_box)::Scoped boxes{show_message_box,
    [this](const char *text, const char *caption, unsigned flags) {
      texts.emplace_back(text);
      return ShowMessageBox(text, caption, flags);
    }};

  void SetUp() override {
    std::setlocale(LC_COLLATE, "C");
    SetSingleDataPath(Path{data.c_str()});
  }

  void TearDown() override {
    DeinitialiseDataPath();
  }

  /** Answers the @p n-th box (from 1) once it is up. */
  void Answer(std::size_t n, int answer) {
    ui.Then([this, n, answer]{
      if (texts.size() < n) {
        /* a progress dialog runs first, and learns of its job's end
           after a delay: look again later */
        ui.AdvanceNow(std::chrono::milliseconds{100});
        Answer(n, answer);
        return;
      }
      ui.GetMainWindow().GetTopDialog()->SetModalResult(answer);
    });
  }

  /** Ticks every file in the dialog and presses "Import". */
  void Import(std::vector<std::pair<std::size_t, int>> answers) {
    WidgetDialog dialog(WidgetDialog::Full{}, ui.GetMainWindow(), ui.GetLook(),
                        "Import data - choose files");
    auto widget = std::make_unique<ImportContainer>(Path{location.c_str()});
    ImportContainer &container = *widget;
    dialog.SetWidget(std::move(widget));
    ui.Then([&]{
      container.GetList().SelectAllFiles();
      ImportSelectedFiles(container);
      dialog.SetModalResult(3);
    });
    for (const auto &a : answers)
      Answer(a.first, a.second);
    ui.RunModal([&]{ return dialog.ShowModal(); }, std::chrono::seconds{60});
    EXPECT_FALSE(ui.TimedOut());
  }
};

} // namespace

TEST_F(ImportDialog, LargeFilesAskOnceThenCancelImportsNothing)
{
  /* three sparse files of 300 MB, each already in the data directory */
  for (const char *name : {"big1.cup", "big2.cup", "big3.cup"}) {
    WriteFile(location / name, "");
    fs::resize_file(location / name, 300ull * 1048576);
    WriteFile(data / "waypoints" / name, "old");
  }

  /* "Yes" to the size, "Cancel" at the first overwrite */
  Import({{1, IDYES}, {2, IDCANCEL}});
  EXPECT_EQ(texts, (std::vector<std::string>{
    "One or more selected files exceed 250 MB. Continue?",
    "'big1.cup' already exists. Overwrite?"}));
  for (const char *name : {"big1.cup", "big2.cup", "big3.cup"})
    EXPECT_EQ(ReadFile(data / "waypoints" / name), "old");

  /* "No" to the size ends at once */
  texts.clear();
  Import({{1, IDNO}});
  EXPECT_EQ(texts, (std::vector<std::string>{
    "One or more selected files exceed 250 MB. Continue?"}));
}

TEST_F(ImportDialog, OverwriteAnswersPerFile)
{
  WriteFile(location / "a.cup", "new a");
  WriteFile(location / "b.cup", "new b");
  WriteFile(location / "c.tsk", "top c");
  WriteFile(data / "waypoints/a.cup", "old a");
  WriteFile(data / "waypoints/b.cup", "old b");

  /* "No" keeps a, "Yes" replaces b; c is new; then the result */
  Import({{1, IDNO}, {2, IDYES}, {3, IDOK}});
  EXPECT_EQ(texts, (std::vector<std::string>{
    "'a.cup' already exists. Overwrite?",
    "'b.cup' already exists. Overwrite?",
    "Import finished: 2 imported."}));
  EXPECT_EQ(ReadFile(data / "waypoints/a.cup"), "old a");
  EXPECT_EQ(ReadFile(data / "waypoints/b.cup"), "new b");
  EXPECT_EQ(ReadFile(data / "tasks/c.tsk"), "top c");
}

TEST_F(ImportDialog, ListingEntersSubdirectories)
{
  WriteFile(location / "sub/inner.cup", "1234");
  WriteFile(location / "B.cup", "");
  WriteFile(location / "a.cup", "12");

  ImportContainer container{Path{location.c_str()}};
  ImportFileTable table;
  auto names = [&](Path current) {
    std::vector<std::string> rows;
    for (const auto &i : ListImportDirectory(container.GetDevice().get(),
                                             Path{location.c_str()}, current,
                                             table))
      rows.push_back((i.is_parent ? "^" : i.is_directory ? "D:" : "") +
                     fs::path(i.path).filename().string());
    return rows;
  };

  EXPECT_EQ(names(Path{location.c_str()}),
            (std::vector<std::string>{"D:sub", "B.cup", "a.cup"}));
  /* the empty file has no size text */
  EXPECT_EQ(table.at((location / "a.cup").string()).size, 2u);
  EXPECT_TRUE(table.at((location / "B.cup").string()).size_text.empty());
  EXPECT_FALSE(table.at((location / "B.cup").string()).size.has_value());

  const std::string sub = (location / "sub").string();
  const auto parent = fs::path(location.Get()).filename().string();
  EXPECT_EQ(names(Path{sub.c_str()}),
            (std::vector<std::string>{"^" + parent, "inner.cup"}));
  EXPECT_EQ(table.size(), 1u);

  /* no device: nothing */
  EXPECT_TRUE(ListImportDirectory(nullptr, Path{location.c_str()},
                                  Path{location.c_str()}, table).empty());
}
