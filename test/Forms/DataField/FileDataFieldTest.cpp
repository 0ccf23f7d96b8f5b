#include "Forms/DataField/File.hpp"
#include "Forms/List/FilePicker.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/List/FileMultiSelectWidget.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/DataField/Edit.hpp"
#include "Forms/FormsTestUtil.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/Path.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"
#include "support/TempDir.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FileFieldTest : public testing::Test {
protected:
  fs::path root;

  void SetUp() override {
    /* a folder of its own: two runs of this program may overlap */
    root = TestUtil::MakeTempDirectory(
      std::string("file-field-") +
      testing::UnitTest::GetInstance()->current_test_info()->name());
    SetPrimaryDataPath(Path(root.c_str()));
  }

  void TearDown() override {
    DeinitialiseDataPath();
    fs::remove_all(root);
  }

  std::string Touch(const std::string &relative) {
    const fs::path p = root / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
    return p.string();
  }

  static std::vector<std::string> Texts(const ComboList &list) {
    std::vector<std::string> texts;
    for (const auto &i : list.items)
      texts.push_back(i.display_string);
    return texts;
  }
};

} // namespace

TEST_F(FileFieldTest, VanishedFilesAndSameNames)
{
  const std::string a = Touch("airspace/a.txt");
  const std::string b = Touch("airspace/b.txt");
  const std::string c1 = Touch("airspace/one/c.txt");
  const std::string c2 = Touch("airspace/two/c.txt");

  FileDataField df;
  df.SetFileType(FileType::AIRSPACE);
  df.ScanFileType(FileType::AIRSPACE);
  df.ForceValue(a);
  EXPECT_FALSE(df.IsLoaded());                // nothing read yet
  EXPECT_STREQ(df.GetAsDisplayString(), "a.txt");

  df.EnsureLoaded();
  fs::remove(a);
  fs::remove(b);

  const ComboList list = df.CreateComboList(nullptr);
  EXPECT_EQ(Texts(list),
            (std::vector<std::string>{"a.txt [Not found]",
                                      "c.txt (" + c1 + ")",
                                      "c.txt (" + c2 + ")"}));
  EXPECT_EQ(list.current_index, 0);
}

TEST_F(FileFieldTest, ListIsBoundedAndTheScanGoesOn)
{
  for (int i = 0; i < 513; ++i)
    Touch("airspace/f" + std::to_string(1000 + i) + ".txt");

  FileDataField df;
  df.SetFileType(FileType::AIRSPACE);
  df.ScanDirectoryTop("*.txt");
  EXPECT_EQ(df.CountFiles(), 512u);

  /* a full list: SetValueByPath overwrites the last item */
  const std::string extra = Touch("airspace/zz.txt");
  df.SetValueByPath(extra);
  EXPECT_EQ(df.GetNumFiles(), 512u);
  EXPECT_EQ(df.GetIndex(), 511u);
  EXPECT_EQ(df.GetValue(), extra);
}

TEST_F(FileFieldTest, PatternsRememberedUntilCounted)
{
  for (const char *ext : {"a", "b", "c", "d", "e", "f", "g", "h"})
    Touch(std::string("x.") + ext);

  FileDataField df;
  for (const char *p : {"*.a", "*.b", "*.c", "*.d", "*.e", "*.f", "*.g",
                        "*.h"})
    df.ScanDirectoryTop(p);
  EXPECT_FALSE(df.IsLoaded());
  EXPECT_EQ(df.GetPostponedPatternCount(), 8u);
  EXPECT_EQ(df.CountFiles(), 8u);

  /* a ninth pattern forces the scan at once */
  FileDataField more;
  for (int i = 0; i < 9; ++i)
    more.ScanDirectoryTop("*.a");
  EXPECT_TRUE(more.IsLoaded());

  /* a pattern of 32 bytes too */
  FileDataField longer;
  longer.ScanDirectoryTop("*.aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
  EXPECT_TRUE(longer.IsLoaded());
}

TEST_F(FileFieldTest, SortKeepsTheEmptyItemFirst)
{
  Touch("waypoints/b.cup");
  Touch("waypoints/a.cup");
  FileDataField df;
  df.SetFileType(FileType::WAYPOINT);
  df.AddNull();
  df.Sort(2, true);                       // postponed
  df.ScanDirectoryTop("*.cup");
  ASSERT_EQ(df.GetNumFiles(), 3u);
  EXPECT_EQ(df.GetItem(0).path, "");
  EXPECT_EQ(df.GetItem(1).GetFileName(), "b.cup");
}

TEST_F(FileFieldTest, MultiFileDisplayText)
{
  const std::string a = Touch("airspace/a.txt");
  MultiFileDataField df;
  df.SetFileType(FileType::AIRSPACE);
  df.ScanMultiplePatterns("*.txt\0");
  df.AddValue(a);
  df.AddValue("/gone/old.txt");
  EXPECT_STREQ(df.GetAsDisplayString(), "a.txt old.txt [Not found]");
  df.RemoveValue(a);
  df.RestoreSelection();
  EXPECT_EQ(df.GetPathFiles().size(), 2u);
}

namespace {

class FilePickerTest : public FileFieldTest {
protected:
  const LayoutValues layout;
  UiTest::Driver ui;

  WidgetDialog &Dialog() {
    auto *d = dynamic_cast<WidgetDialog *>(ui.GetMainWindow().GetTopDialog());
    EXPECT_NE(d, nullptr);
    return *d;
  }

  std::vector<std::string> Buttons() {
    std::vector<std::string> captions;
    auto &panel = Dialog().GetButtonPanel();
    for (unsigned i = 0; i < panel.GetCount(); ++i)
      captions.emplace_back(static_cast<TextButtonRenderer &>(
        panel.GetButton(i).GetRenderer()).GetCaption());
    return captions;
  }

  int Run(std::function<int()> show, std::function<void()> steps) {
    ui.Then(std::move(steps));
    const int r = ui.RunModal(show);
    EXPECT_FALSE(ui.TimedOut());
    return r;
  }
};

} // namespace

TEST_F(FilePickerTest, IgcNeverOffersDownload)
{
  EXPECT_FALSE(CanDownloadFileType(FileType::IGC));
  EXPECT_FALSE(CanDownloadFileType(FileType::UNKNOWN));
  EXPECT_TRUE(CanDownloadFileType(FileType::AIRSPACE));

  Touch("igc/flight.igc");
  FileDataField df;
  df.SetFileType(FileType::IGC);
  df.ScanDirectoryTop("*.igc");
  std::vector<std::string> buttons;
  EXPECT_EQ(Run([&]{ return FilePicker("Flight", df, nullptr) ? 1 : 0; }, [&]{
    buttons = Buttons();
    ui.ClickOn(Dialog().GetButtonPanel().GetButton(0));
  }), 1);
  EXPECT_EQ(buttons, (std::vector<std::string>{"Select", "Cancel"}));
  EXPECT_STREQ(df.GetAsDisplayString(), "flight.igc");

  /* empty and nothing to download: nothing shown */
  FileDataField empty;
  empty.SetFileType(FileType::IGC);
  EXPECT_FALSE(FilePicker("Flight", empty, nullptr, true));
}

TEST_F(FilePickerTest, DownloadSelectsTheLastFile)
{
  const std::string got = Touch("airspace/new.txt");
  decltype(show_download_file_picker)::Scoped download{
    show_download_file_picker,
    [&](FileType type) {
      EXPECT_EQ(type, FileType::AIRSPACE);
      return std::vector<std::string>{got};
    }};

  const FormsHooks hooks;
  FileDataField df;
  df.SetFileType(FileType::AIRSPACE);
  df.ScanDirectoryTop("*.none");
  std::vector<std::string> buttons;
  EXPECT_EQ(Run([&]{
    return EditDataFieldByType("Airspace", df, nullptr) ? 1 : 0;
  }, [&]{
    buttons = Buttons();
    ui.Key(SDLK_RETURN);          // the "Press here to download" row
  }), 1);
  EXPECT_EQ(buttons, (std::vector<std::string>{"Download", "Cancel"}));
  EXPECT_EQ(df.GetValue(), got);
}

TEST_F(FilePickerTest, MultiFileSelectAllAndNone)
{
  const std::string a = Touch("airspace/a.txt");
  const std::string b = Touch("airspace/b.txt");
  MultiFileDataField df;
  df.SetFileType(FileType::AIRSPACE);
  df.ScanMultiplePatterns("*.txt\0");

  std::vector<std::string> before, after;
  EXPECT_EQ(Run([&]{ return MultiFilePicker("Files", df, nullptr) ? 1 : 0; },
                [&]{
    before = Buttons();
    ui.ClickOn(Dialog().GetButtonPanel().GetButton(2));   // Select all
    ui.Then([&]{
      after = Buttons();
      ui.ClickOn(Dialog().GetButtonPanel().GetButton(0));
    });
  }), 1);
  EXPECT_EQ(before[2], "Select all");
  EXPECT_EQ(after[2], "Select none");
  EXPECT_EQ(df.GetPathFiles(), (std::vector<std::string>{a, b}));

  /* Cancel restores the stored selection (none) */
  EXPECT_EQ(Run([&]{ return MultiFilePicker("Files", df, nullptr) ? 1 : 0; },
                [&]{ ui.Key(SDLK_ESCAPE); }), 0);
  EXPECT_TRUE(df.GetPathFiles().empty());
}

TEST_F(FilePickerTest, MultiFileListShowsVanishedFilesAndTheHelpText)
{
  const std::string a = Touch("airspace/a.txt");
  MultiFileDataField df;
  df.SetFileType(FileType::AIRSPACE);
  df.ScanMultiplePatterns("*.txt\0");
  /* selected once, gone since */
  const std::string gone = (root / "airspace" / "gone.txt").string();
  df.SetSelection({gone});

  std::vector<std::string> rows;
  bool with_help = false;
  std::vector<std::string> selected;
  EXPECT_EQ(Run([&]{
    return MultiFilePicker("Files", df, "Tick the files to load.") ? 1 : 0;
  }, [&]{
    auto *two = dynamic_cast<TwoWidgets *>(&Dialog().GetWidget());
    with_help = two != nullptr;
    if (two != nullptr) {
      auto &list = dynamic_cast<FileMultiSelectWidget &>(two->GetFirst());
      for (const auto &i : list.GetItems())
        rows.push_back(i.path);
      selected = list.GetSelectedPaths();
    }
    ui.Key(SDLK_ESCAPE);
  }), 0);
  EXPECT_TRUE(with_help);
  EXPECT_EQ(rows, (std::vector<std::string>{a, gone}));
  EXPECT_EQ(selected, (std::vector<std::string>{gone}));
  /* Cancel: the selection as it was loaded */
  EXPECT_TRUE(df.GetPathFiles().empty());
}

TEST_F(FileFieldTest, FindInTheMultiFileList)
{
  const std::string a = Touch("airspace/a.txt");
  const std::string b = Touch("airspace/b.txt");

  MultiFileDataField field;
  field.SetFileType(FileType::AIRSPACE);
  FileDataField &list = field.GetFileDataField();
  list.ScanFileType(FileType::AIRSPACE);
  list.EnsureLoaded();

  EXPECT_EQ(list.Find(a), 0);
  EXPECT_EQ(list.Find(b), 1);
  EXPECT_EQ(list.Find((root / "airspace/c.txt").string()), -1);
  EXPECT_EQ(list.Find(""), -1);
}
