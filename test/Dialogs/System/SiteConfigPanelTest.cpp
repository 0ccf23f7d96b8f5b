#include "Dialogs/System/SiteConfigPanel.hpp"
#include "Dialogs/Config/ConfigChanges.hpp"
#include "Device/Config/DeviceConfig.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/SystemSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/DataField/Boolean.hpp"
#include "Forms/DataField/File.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Shell/Components.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct PageFixture {
  fs::path root = fs::temp_directory_path() /
    ("zeplor-site-" + std::to_string(::getpid()));
  UiTest::Driver ui;
  DialogSettings settings{};
  decltype(get_dialog_settings)::Scoped settings_hook{
    get_dialog_settings, [this]() -> const DialogSettings & {
      return settings;
    }};
  SystemSettings saved_system = GetSystemSettings();
  DeviceConfigArray saved_devices = GetDeviceConfigs();

  PageFixture() {
    settings.SetDefaults();
    settings.expert = true;
    for (const char *d : {"maps", "waypoints", "airspace", "flarm",
                          "checklists", "frequencies"})
      fs::create_directories(root / d);
    std::ofstream(root / "waypoints/home.cup") << "name,code\n";
    std::ofstream(root / "airspace/alps.txt") << "AC D\n";
    std::ofstream(root / "frequencies/club.zpf") << "Club : 123.500\n";
    std::ofstream(root / "checklists/glider.zpc") << "[Before]\n";
    SetSingleDataPath(root.c_str());
    Profile::Clear();
    ResetChangeFlags();
  }

  ~PageFixture() {
    Profile::Clear();
    ResetChangeFlags();
    GetSystemSettings() = saved_system;
    GetDeviceConfigs() = saved_devices;
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  void Prepare(RowFormWidget &w) {
    w.Initialise(ui.GetMainWindow(), {0, 0, 600, 600});
    w.Prepare(ui.GetMainWindow(), {0, 0, 600, 600});
  }

  std::string Local(const char *name) const {
    return (root / name).string();
  }
};

std::vector<std::string>
Choices(std::uint32_t value, std::uint32_t device)
{
  DataFieldEnum df;
  FillResolutionChoices(df, value, device);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < df.Count(); ++i)
    names.push_back(df[i].GetDisplayString());
  EXPECT_EQ(df.GetValue(), value);
  return names;
}

} // namespace

TEST(SystemConfigPanel, ResolutionChoices)
{
  const std::vector<std::string> fixed{
    "120 dpi", "140 dpi (5.7\", 640x480 px)", "160 dpi",
    "180 dpi (7.0\", 1024x600 px)", "240 dpi", "260 dpi", "280 dpi",
    "300 dpi", "340 dpi", "360 dpi", "400 dpi", "420 dpi", "520 dpi"};

  auto expected = fixed;
  expected.insert(expected.begin(), "Automatic");
  EXPECT_EQ(Choices(0, 0), expected);
  EXPECT_EQ(Choices(240, 0), expected);

  /* a value of its own takes its place among them */
  auto with200 = expected;
  with200.insert(with200.begin() + 5, "200 dpi");
  EXPECT_EQ(Choices(200, 0), with200);

  auto with600 = expected;
  with600.push_back("600 dpi");
  EXPECT_EQ(Choices(600, 0), with600);

  auto with100 = expected;
  with100.insert(with100.begin() + 1, "100 dpi");
  EXPECT_EQ(Choices(100, 0), with100);

  /* the Screen page: the system's value as the first choice */
  EXPECT_EQ(Choices(0, 160).front(), "Device setting (160 dpi)");
}

TEST(SystemConfigPanel, EnabledDevices)
{
  PageFixture f;
  auto &devices = GetDeviceConfigs();
  for (auto &c : devices) {
    c = DeviceConfig{};
    c.port_type = PortType::Disabled;
  }
  EXPECT_EQ(DescribeEnabledDevices(), "None");

  /* slots 9 and 10 are never listed, nor a disabled one */
  devices[8].port_type = PortType::TcpClient;
  devices[9].port_type = PortType::TcpClient;
  devices[2].port_type = PortType::TcpClient;
  devices[2].enabled = false;
  EXPECT_EQ(DescribeEnabledDevices(), "None");

  devices[0].port_type = PortType::TcpClient;
  devices[0].driver_name = "FLARM";
  devices[3].port_type = PortType::TcpClient;
  devices[3].driver_name = "Generic";
  const std::string text = DescribeEnabledDevices();
  EXPECT_NE(text.find(", "), std::string::npos) << text;
  EXPECT_EQ(text.find("None"), std::string::npos) << text;
}

TEST(SystemConfigPanel, TestVersionsRevertWithoutSave)
{
  PageFixture f;
  GetSystemSettings().test_versions = false;
  GetSystemSettings().custom_dpi = 200;

  {
    SystemConfigPanel page{f.ui.GetLook()};
    f.Prepare(page);
    EXPECT_EQ(page.GetValueEnum(SystemConfigPanel::RESOLUTION), 200u);
    static_cast<DataFieldBoolean &>(
      page.GetDataField(SystemConfigPanel::TEST_VERSIONS)).ModifyValue(true);
    /* at once */
    EXPECT_TRUE(GetSystemSettings().test_versions);
    /* Escape: no Save() */
    page.Unprepare();
  }
  EXPECT_FALSE(GetSystemSettings().test_versions);

  {
    SystemConfigPanel page{f.ui.GetLook()};
    f.Prepare(page);
    static_cast<DataFieldBoolean &>(
      page.GetDataField(SystemConfigPanel::TEST_VERSIONS)).ModifyValue(true);
    bool changed = false;
    EXPECT_TRUE(page.Save(changed));
    /* the installation's file: no profile change */
    EXPECT_FALSE(changed);
    page.Unprepare();
  }
  EXPECT_TRUE(GetSystemSettings().test_versions);
  EXPECT_EQ(GetSystemSettings().custom_dpi, 200u);
}

TEST(SiteConfigPanel, EachRowRaisesItsFlag)
{
  struct Case {
    SiteConfigPanel::Row row;
    const char *file;
    bool ConfigChanges::*flag;
  };
  const Case cases[] = {
    {SiteConfigPanel::AIRSPACE, "airspace/alps.txt", &ConfigChanges::airspace},
    {SiteConfigPanel::WAYPOINTS, "waypoints/home.cup", &ConfigChanges::waypoints},
    {SiteConfigPanel::WATCHED_WAYPOINTS, "waypoints/home.cup", &ConfigChanges::waypoints},
    {SiteConfigPanel::CHECKLIST, "checklists/glider.zpc", &ConfigChanges::checklist},
    /* "changed" only: nothing reloads it */
    {SiteConfigPanel::FREQUENCIES, "frequencies/club.zpf", nullptr},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    PageFixture f;
    SiteConfigPanel page{f.ui.GetLook()};
    f.Prepare(page);

    /* nothing touched: nothing changes */
    bool changed = false;
    EXPECT_TRUE(page.Save(changed));
    EXPECT_FALSE(changed);

    DataField &df = page.GetDataField(c.row);
    if (auto *multi = dynamic_cast<MultiFileDataField *>(&df))
      multi->AddValue(f.Local(c.file).c_str());
    else
      static_cast<FileDataField &>(df).SetValueByPath(f.Local(c.file).c_str());

    changed = false;
    EXPECT_TRUE(page.Save(changed));
    EXPECT_TRUE(changed);

    const ConfigChanges &flags = GetConfigChanges();
    for (bool ConfigChanges::*flag : {&ConfigChanges::airspace,
                                      &ConfigChanges::waypoints,
                                      &ConfigChanges::checklist,
                                      &ConfigChanges::map_file,
                                      &ConfigChanges::flarm_db,
                                      &ConfigChanges::airfield_details,
                                      &ConfigChanges::repositories})
      EXPECT_EQ(flags.*flag, flag == c.flag);
    page.Unprepare();
  }
}

TEST(SiteConfigPanel, UserRepositoriesStored)
{
  PageFixture f;
  Profile::Set("UserRepositoriesList", "https://a.example/repo");
  SiteConfigPanel page{f.ui.GetLook()};
  f.Prepare(page);
  EXPECT_EQ(page.GetControl(SiteConfigPanel::USER_REPOSITORIES).GetText(),
            "https://a.example/repo");

  page.LoadValue(SiteConfigPanel::USER_REPOSITORIES,
                 "https://a.example/repo|https://b.example/repo");
  bool changed = false;
  EXPECT_TRUE(page.Save(changed));
  EXPECT_TRUE(changed);
  EXPECT_TRUE(GetConfigChanges().repositories);
  EXPECT_STREQ(Profile::Get("UserRepositoriesList", ""),
               "https://a.example/repo|https://b.example/repo");
  page.Unprepare();
}

TEST(SiteConfigPanel, EditedRepositoryForgetsItsCachedIndex)
{
  PageFixture f;
  Profile::Set("UserRepositoriesList", "https://a.example/r|https://b.example/r|https://c.example/r");
  fs::create_directories(f.root / "cache");
  for (const char *n : {"1", "2", "3"})
    std::ofstream(f.root / "cache" / (std::string{"user_repository_"} + n)) << "name = x.txt\n";

  SiteConfigPanel page{f.ui.GetLook()};
  f.Prepare(page);
  page.LoadValue(SiteConfigPanel::USER_REPOSITORIES,
                 "https://a.example/r|https://B.example/r|https://c.example/r");
  bool changed = false;
  EXPECT_TRUE(page.Save(changed));
  page.Unprepare();

  EXPECT_TRUE(fs::exists(f.root / "cache/user_repository_1"));
  EXPECT_FALSE(fs::exists(f.root / "cache/user_repository_2"));
  EXPECT_TRUE(fs::exists(f.root / "cache/user_repository_3"));
}
