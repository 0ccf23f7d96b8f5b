#include "Forms/List/FileMultiSelectWidget.hpp"
#include "Forms/Widget/PropertyWidgetContainer.hpp"
#include "Forms/DataField/File.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/FormsTestUtil.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/Path.hpp"
#include "support/UiTestDriver.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Item = FileMultiSelectWidget::FileItem;
using Strings = std::vector<std::string>;

class FileMultiSelectTest : public testing::Test {
protected:
  const LayoutValues layout;
  UiTest::Driver ui;
  fs::path root;

  void SetUp() override {
    root = fs::path(testing::TempDir()) /
      (std::string("file-multi-") +
       testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
  }

  void TearDown() override {
    fs::remove_all(root);
  }

  std::string Touch(const std::string &relative) {
    const fs::path p = root / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
    return p.string();
  }

  /* one directory, sorted: directories first */
  std::vector<Item> List() const {
    std::vector<Item> dirs, files;
    for (const auto &e : fs::directory_iterator(root))
      (e.is_directory() ? dirs : files).push_back(
        {e.path().string(), e.is_directory(), false, true});
    auto by_name = [](const Item &a, const Item &b) { return a.path < b.path; };
    std::sort(dirs.begin(), dirs.end(), by_name);
    std::sort(files.begin(), files.end(), by_name);
    dirs.insert(dirs.end(), files.begin(), files.end());
    return dirs;
  }

  void Open(Widget &w) {
    w.Initialise(ui.GetMainWindow(), {0, 0, 300, 200});
    w.Prepare(ui.GetMainWindow(), {0, 0, 300, 200});
    w.Show({0, 0, 300, 200});
  }
};

} // namespace

TEST_F(FileMultiSelectTest, DirectoryModeSelectionSurvivesRefresh)
{
  const std::string a = Touch("a.txt"), b = Touch("b.txt");
  fs::create_directories(root / "maps");
  FileMultiSelectWidget w([this] { return List(); }, {}, "Files");
  unsigned changes = 0;
  std::string entered;
  w.on_selection_changed = [&] { ++changes; };
  w.on_directory_activated = [&](const std::string &p) { entered = p; };
  Open(w);
  ASSERT_EQ(w.GetRowCount(), 3u);
  EXPECT_EQ(w.GetList().GetLength(), 3u);

  /* "Select all": the files, never the directory */
  w.SelectAllFiles();
  EXPECT_EQ(w.GetSelectedCount(), 2u);
  EXPECT_EQ(w.GetSelectedPaths(), (Strings{a, b}));
  EXPECT_GT(changes, 0u);

  /* a directory row is entered, not ticked */
  w.SetAllSelected(false);
  w.OnActivateItem(0);
  EXPECT_EQ(entered, (root / "maps").string());
  EXPECT_EQ(w.GetSelectedCount(), 0u);

  /* a file row toggles */
  w.OnActivateItem(2);
  w.OnActivateItem(1);
  EXPECT_EQ(w.GetSelectedPaths(), (Strings{a, b}));

  /* a deleted file goes, the other stays selected */
  fs::remove(a);
  w.Refresh();
  EXPECT_EQ(w.GetRowCount(), 2u);
  EXPECT_EQ(w.GetSelectedPaths(), (Strings{b}));

  /* SetSelected reports only a change */
  const unsigned before = changes;
  w.SetSelected(1, true);
  EXPECT_EQ(changes, before);
  w.SetSelected(1, false);
  EXPECT_EQ(changes, before + 1);

  /* with a file-activated callback a file row is not ticked */
  std::string activated;
  w.on_file_activated = [&](const std::string &p) { activated = p; };
  w.OnActivateItem(1);
  EXPECT_EQ(activated, b);
  EXPECT_EQ(w.GetSelectedCount(), 0u);

  /* a filter hides files, never directories */
  w.filter = [](const std::string &) { return false; };
  w.Refresh();
  ASSERT_EQ(w.GetRowCount(), 1u);
  EXPECT_TRUE(w.GetItems()[0].is_directory);
  w.Unprepare();
}

TEST_F(FileMultiSelectTest, DataFieldModeKeepsVanishedAndSelectedFiles)
{
  SetPrimaryDataPath(Path(root.c_str()));
  const std::string a = Touch("airspace/a.txt");
  const std::string b = Touch("airspace/b.txt");
  const std::string elsewhere = Touch("other/c.txt");

  MultiFileDataField df;
  df.SetFileType(FileType::AIRSPACE);
  df.ScanMultiplePatterns("*.txt\0");
  /* a selected file outside the scan is listed, as not "listed" */
  df.SetSelection({b, elsewhere});

  FileMultiSelectWidget w(df, {}, "Airspace", "Pick the files.");
  Open(w);
  ASSERT_EQ(w.GetRowCount(), 3u);
  EXPECT_FALSE(w.GetItems()[2].listed);
  EXPECT_EQ(w.GetSelectedPaths(), (Strings{b, elsewhere}));

  /* a file that leaves the field's list stays until the dialog closes */
  w.filter = [&](const std::string &p) { return p != a; };
  w.Refresh();
  Strings paths;
  for (const auto &i : w.GetItems())
    paths.push_back(i.path);
  EXPECT_NE(std::find(paths.begin(), paths.end(), a), paths.end());
  EXPECT_EQ(w.GetSelectedPaths(), (Strings{b, elsewhere}));

  w.Unprepare();
  DeinitialiseDataPath();
}

TEST_F(FileMultiSelectTest, EmptyListOffersTheDownloadRow)
{
  unsigned downloads = 0;
  FileMultiSelectWidget w([this] { return List(); }, {}, "Files");
  w.empty_action = [&] { ++downloads; };
  Open(w);
  EXPECT_TRUE(w.IsEmptyMode());
  EXPECT_EQ(w.GetList().GetLength(), 1u);
  w.SetFocus();
  EXPECT_TRUE(w.KeyPress(SDLK_RETURN));
  EXPECT_EQ(downloads, 1u);
  EXPECT_TRUE(w.GetSelectedPaths().empty());

  /* one file: the row is the file's */
  Touch("a.txt");
  w.Refresh();
  EXPECT_FALSE(w.IsEmptyMode());
  EXPECT_EQ(w.GetList().GetLength(), 1u);
  w.OnActivateItem(0);
  EXPECT_EQ(downloads, 1u);
  EXPECT_EQ(w.GetSelectedCount(), 1u);
  w.Unprepare();
}

namespace {

class HeaderOverList final : public PropertyWidgetContainer {
public:
  FileMultiSelectWidget list;

  explicit HeaderOverList(FileMultiSelectWidget::ListFunction f)
    :list(std::move(f), {}, "Files") {
    caption = "Source";
  }

  Widget &GetWidget() noexcept override { return list; }
  const Widget &GetWidget() const noexcept override { return list; }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    PrepareHeader(parent, rc);
    SetHeaderText("/data");
  }
};

} // namespace

TEST_F(FileMultiSelectTest, HeaderContainerGivesTheRestToTheList)
{
  Touch("a.txt");
  HeaderOverList w([this] { return List(); });
  Open(w);
  ASSERT_NE(w.GetHeader(), nullptr);
  EXPECT_TRUE(w.GetHeader()->IsReadOnly());
  EXPECT_EQ(w.GetHeader()->GetText(), "/data");
  EXPECT_TRUE(w.GetHeader()->IsVisible());

  const int h = 200;
  const int body = h - int(Layout::control_height) - int(Layout::GetTextPadding());
  EXPECT_EQ(w.GetBodyRect().GetHeight(), body);
  EXPECT_EQ(w.list.GetList().GetPosition().GetHeight(), body);
  EXPECT_EQ(w.GetHeaderRect().GetHeight(), int(Layout::control_height));

  w.Move({0, 10, 300, 110});
  EXPECT_EQ(w.list.GetList().GetPosition().bottom, 110);
  w.Hide();
  EXPECT_FALSE(w.GetHeader()->IsVisible());
  w.Unprepare();
  EXPECT_EQ(w.GetHeader(), nullptr);
}
