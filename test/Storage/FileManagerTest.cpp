#include "Storage/FileManager/CountryTable.hpp"
#include "Storage/FileManager/DownloadFilePicker.hpp"
#include "Storage/FileManager/ManagedFileListWidget.hpp"
#include "Storage/Repository/FileRepository.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/SystemSettings.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "support/UiTestDriver.hpp"
#include "support/TempDir.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

AvailableFile
Entry(const char *name, const char *area = "", const char *description = "",
     FileType type = FileType::WAYPOINT)
{
  AvailableFile f;
  f.name = name;
  f.uri = std::string{"http://127.0.0.1:1/"} + name;
  f.description = description;
  std::snprintf(f.area.data(), f.area.size(), "%s", area);
  f.type = type;
  return f;
}

std::vector<std::string>
Listed(const FileRepository &r, FileType type)
{
  std::vector<std::string> names;
  for (const auto *f : FilterDownloadFiles(r, type, nullptr))
    names.push_back(f->name);
  return names;
}

struct Filter : ::testing::Test {
  void SetUp() override {
    Profile::Clear();
    DownloadFilter::Reset();
  }
  void TearDown() override {
    Profile::Clear();
    DownloadFilter::Reset();
  }
};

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

TEST_F(Filter, AreasFromTheProfile)
{
  Profile::Set("DownloadAreaFilter", "DE,,at,de");
  DownloadFilter::Load();
  EXPECT_EQ(DownloadFilter::GetAreas(), (std::vector<std::string>{"at", "de"}));
  EXPECT_EQ(DownloadFilter::GetSummary(), "Austria, Germany");
  /* what does not fit is left out */
  EXPECT_EQ(DownloadFilter::GetSummary(12), "Austria");

  /* read once per run */
  Profile::Set("DownloadAreaFilter", "fr");
  DownloadFilter::Load();
  EXPECT_EQ(DownloadFilter::GetAreas().size(), 2u);

  FileRepository r;
  r.files = {Entry("de.cup", "de"), Entry("fr.cup", "FR"), Entry("all.cup"),
             Entry("DE.cup", "DE"), Entry("map.zpm", "de", "", FileType::MAP)};
  EXPECT_EQ(Listed(r, FileType::WAYPOINT),
            (std::vector<std::string>{"de.cup", "all.cup", "DE.cup"}));

  DownloadFilter::SetAreas({});
  EXPECT_EQ(DownloadFilter::GetSummary(), "All");
  EXPECT_EQ(Listed(r, FileType::WAYPOINT).size(), 4u);
}

TEST_F(Filter, Search)
{
  FileRepository r;
  r.files = {Entry("alpsnorth.cup", "", ""), Entry("jura.cup", "", "Alps North and Jura"),
             Entry("other.cup")};

  DownloadFilter::SetSearchText("alps-north");
  EXPECT_EQ(Listed(r, FileType::WAYPOINT),
            (std::vector<std::string>{"alpsnorth.cup", "jura.cup"}));

  /* nothing but punctuation matches everything */
  DownloadFilter::SetSearchText("--");
  EXPECT_EQ(Listed(r, FileType::WAYPOINT).size(), 3u);

  /* types without the area filter ignore the search */
  DownloadFilter::SetSearchText("nothing");
  r.files.push_back(Entry("club.zpc", "", "", FileType::CHECKLIST));
  EXPECT_EQ(Listed(r, FileType::CHECKLIST), (std::vector<std::string>{"club.zpc"}));
}

TEST_F(Filter, DeviceNameAsAWholePart)
{
  FileRepository r;
  r.files = {Entry("map-lx90.zpm", "", "", FileType::MAP),
             Entry("map.lx90", "", "", FileType::MAP),
             Entry("map-lx900.zpm", "", "", FileType::MAP)};
  DownloadDeviceFilter device{"lx90", true};
  std::vector<std::string> names;
  for (const auto *f : FilterDownloadFiles(r, FileType::MAP, &device))
    names.push_back(f->name);
  EXPECT_EQ(names, (std::vector<std::string>{"map-lx90.zpm", "map.lx90"}));

  device.enabled = false;
  EXPECT_EQ(FilterDownloadFiles(r, FileType::MAP, &device).size(), 3u);
}

TEST(AreaDisplayName, Table)
{
  EXPECT_EQ(GetCountries().size(), 250u);
  EXPECT_EQ(AreaDisplayName("uk"), "United Kingdom");
  EXPECT_EQ(AreaDisplayName("GB"), "United Kingdom");
  EXPECT_EQ(AreaDisplayName("deu"), "Germany");
  EXPECT_EQ(AreaDisplayName("USA"), "United States");
  EXPECT_EQ(AreaDisplayName("xk"), "Kosovo");
  EXPECT_EQ(AreaDisplayName("alps"), "ALPS");
  EXPECT_EQ(AreaDisplayName("zz"), "ZZ");
  EXPECT_EQ(AreaDisplayName("abcdefghijklmnopq"), "ABCDEFGHIJKLMNO");
}

TEST(DownloadLocalName, FromTheAddress)
{
  struct Case { const char *name, *uri, *local; };
  const Case cases[] = {
    {"alps", "https://127.0.0.1/maps/alps.zpm?x=1", "alps.zpm"},
    {"alps", "https://127.0.0.1/maps/alpine.zpm", "alps"},
    {"alps", "https://127.0.0.1/maps/alps", "alps"},
    {"alps.zpm", "https://127.0.0.1/a/alps.zpm", "alps.zpm"},
  };
  for (const auto &c : cases) {
    AvailableFile f;
    f.name = c.name;
    f.uri = c.uri;
    EXPECT_EQ(DownloadLocalName(f), c.local) << c.uri;
  }
}

TEST_F(Filter, AllThenOkStoresAnEmptySelection)
{
  TestUtil::TempDir dir{"areas"};
  SetSingleDataPath(Path{dir.Get().c_str()});
  TestUtil::WriteFile(dir.Get() / "cache/repository",
                      "name = a.cup\nuri = http://127.0.0.1:1/a\narea = FR\n");
  DownloadFilter::SetAreas({"de", "at"});

  UiTest::Driver ui;
  ui.Then([&]{ Click(ui, "All"); });
  ui.Then([&]{ Click(ui, "OK"); });
  bool changed = false;
  ui.RunModal([&]{ changed = DownloadFilter::EditAreas(); return 0; });
  EXPECT_FALSE(ui.TimedOut());
  EXPECT_TRUE(changed);
  EXPECT_TRUE(DownloadFilter::GetAreas().empty());
  EXPECT_EQ(DownloadFilter::GetSummary(), "All");
  EXPECT_STREQ(Profile::Get("DownloadAreaFilter", "unset"), "");

  /* Cancel changes nothing */
  ui.Then([&]{ Click(ui, "Cancel"); });
  ui.RunModal([&]{ changed = DownloadFilter::EditAreas(); return 0; });
  EXPECT_FALSE(changed);
}

TEST(ManagedFileList, HundredPresentFilesAreAllListed)
{
  TestUtil::TempDir dir{"filelist"};
  SetSingleDataPath(Path{dir.Get().c_str()});
  Profile::Clear();
  GetSystemSettings().test_versions = false;

  std::string index;
  for (unsigned i = 0; i < 100; ++i) {
    const std::string name = "w" + std::to_string(i) + ".cup";
    index += "name = " + name + "\nuri = http://127.0.0.1:1/" + name +
      "\ntype = waypoint\nupdate = 2000-01-01\n";
    TestUtil::WriteFile(dir.Get() / "waypoints" / name, "name,code\n");
  }
  /* listed but not here: not in the list */
  index += "name = absent.cup\nuri = http://127.0.0.1:1/absent.cup\ntype = waypoint\n";
  TestUtil::WriteFile(dir.Get() / "cache/repository", index);

  UiTest::Driver ui;
  std::size_t count = 0;
  bool out_of_date = true, update_enabled = false;
  ui.Then([&]{
    auto *w = dynamic_cast<ManagedFileListWidget *>(&Top(ui)->GetWidget());
    ASSERT_NE(w, nullptr);
    count = w->GetItems().size();
    for (const auto &item : w->GetItems())
      out_of_date = out_of_date && item.out_of_date;
    update_enabled = w->GetList().GetLength() == 100;
  });
  ui.Then([&]{ Click(ui, "Close"); });
  ui.RunModal([]{ ShowFileManager(); return 0; });
  EXPECT_FALSE(ui.TimedOut());
  EXPECT_EQ(count, 100u);
  EXPECT_FALSE(out_of_date);
  EXPECT_TRUE(update_enabled);
  Profile::Clear();
}
