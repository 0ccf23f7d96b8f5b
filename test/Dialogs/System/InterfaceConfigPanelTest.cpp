#include "Dialogs/System/InterfaceConfigPanel.hpp"
#include "Dialogs/Config/ConfigChanges.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/DataField/Boolean.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/DataField/File.hpp"
#include "Forms/Info/ProgramInfo.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Shell/Components.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct InterfaceFixture {
  fs::path root = fs::temp_directory_path() /
    ("zeplor-interface-" + std::to_string(::getpid()));
  UiTest::Driver ui;
  DialogSettings settings{};
  decltype(get_dialog_settings)::Scoped settings_hook{
    get_dialog_settings, [this]() -> const DialogSettings & {
      return settings;
    }};
  decltype(get_program_info)::Scoped info{get_program_info, []{
    return ProgramInfo{"Zeplor", "7.1.0.3", "test"};
  }};
  UISettings saved = GetUISettings();
  InterfaceConfigPanel panel{ui.GetLook()};

  InterfaceFixture() {
    settings.SetDefaults();
    settings.expert = true;
    fs::create_directories(root / "input");
    std::ofstream(root / "input/b.zpi") << "\n";
    std::ofstream(root / "input/a.zpi") << "\n";
    std::ofstream(root / "xx.mo") << "";
    SetSingleDataPath(root.c_str());
    Profile::Clear();
    ResetChangeFlags();
  }

  ~InterfaceFixture() {
    panel.Unprepare();
    Profile::Clear();
    ResetChangeFlags();
    GetUISettings() = saved;
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  void Prepare() {
    panel.Initialise(ui.GetMainWindow(), {0, 0, 600, 600});
    panel.Prepare(ui.GetMainWindow(), {0, 0, 600, 600});
  }

  DataFieldEnum &Language() {
    return static_cast<DataFieldEnum &>(
      panel.GetDataField(InterfaceConfigPanel::LANGUAGE));
  }

  bool Save() {
    bool changed = false;
    EXPECT_TRUE(panel.Save(changed));
    return changed;
  }
};

} // namespace

TEST(InterfaceConfigPanel, LanguageValues)
{
  struct Case {
    const char *stored;
    const char *choose;  /**< null: English, "": Automatic */
    const char *expected;
  };
  for (const Case c : {
         Case{nullptr, nullptr, "none"},
         Case{"none", "", "auto"},
         Case{"none", "de.mo", "de.mo"},
         Case{"auto", "xx.mo", "%LOCAL_PATH%/xx.mo"},
       }) {
    SCOPED_TRACE(c.expected);
    InterfaceFixture f;
    if (c.stored != nullptr)
      Profile::Set("LanguageFile", c.stored);
    f.Prepare();

    if (c.choose == nullptr)
      f.Language().SetValue(InterfaceConfigPanel::ENGLISH);
    else if (*c.choose == 0)
      f.Language().SetValue(InterfaceConfigPanel::AUTOMATIC);
    else {
      bool found = false;
      for (std::size_t i = 2; i < f.Language().Count(); ++i)
        if (f.Language()[i].GetDisplayString().find(c.choose) !=
            std::string::npos) {
          f.Language().SetValue(f.Language()[i].id);
          found = true;
          break;
        }
      ASSERT_TRUE(found);
    }

    EXPECT_TRUE(f.Save());
    EXPECT_STREQ(Profile::Get("LanguageFile", ""), c.expected);
    EXPECT_TRUE(GetConfigChanges().language);
  }
}

TEST(InterfaceConfigPanel, StoredLanguageSelectsItsEntry)
{
  for (const auto &[stored, display] : {
         std::pair{"", "Automatic"}, std::pair{"auto", "Automatic"},
         std::pair{"none", "English"},
         std::pair{"%LOCAL_PATH%/xx.mo", "xx.mo"},
       }) {
    SCOPED_TRACE(stored);
    InterfaceFixture f;
    Profile::Set("LanguageFile", stored);
    f.Prepare();
    EXPECT_STREQ(f.Language().GetAsDisplayString(), display);
    /* nothing chosen: nothing stored */
    EXPECT_FALSE(f.Save());
    EXPECT_FALSE(GetConfigChanges().language);
  }
}

TEST(InterfaceConfigPanel, InputFilesSortedAndAskForRestart)
{
  EXPECT_EQ(SortFileList("b|a||c"), "a|b|c");
  EXPECT_EQ(SortFileList(""), "");

  InterfaceFixture f;
  f.Prepare();
  auto &files = static_cast<MultiFileDataField &>(
    f.panel.GetDataField(InterfaceConfigPanel::INPUT_FILES));
  files.AddValue((f.root / "input/b.zpi").c_str());
  files.AddValue((f.root / "input/a.zpi").c_str());

  EXPECT_TRUE(f.Save());
  EXPECT_STREQ(Profile::Get("InputFileList", ""),
               "%LOCAL_PATH%/input/a.zpi|%LOCAL_PATH%/input/b.zpi");
  EXPECT_TRUE(GetConfigChanges().restart_required);
}

TEST(InterfaceConfigPanel, StartupNotices)
{
  {
    /* seen this version: "Show release notes" off; on stores "" */
    InterfaceFixture f;
    Profile::Set("LastSeenNewsVersion", "7.1.0.3");
    f.Prepare();
    EXPECT_FALSE(f.panel.GetValueBoolean(InterfaceConfigPanel::SHOW_RELEASE_NOTES));
    static_cast<DataFieldBoolean &>(
      f.panel.GetDataField(InterfaceConfigPanel::SHOW_RELEASE_NOTES)).SetValue(true);
    EXPECT_TRUE(f.Save());
    EXPECT_STREQ(Profile::Get("LastSeenNewsVersion", "x"), "");
  }
  {
    /* never seen: on; off stores the version */
    InterfaceFixture f;
    f.Prepare();
    EXPECT_TRUE(f.panel.GetValueBoolean(InterfaceConfigPanel::SHOW_RELEASE_NOTES));
    EXPECT_TRUE(f.panel.GetValueBoolean(InterfaceConfigPanel::SHOW_QUICK_GUIDE));
    static_cast<DataFieldBoolean &>(
      f.panel.GetDataField(InterfaceConfigPanel::SHOW_RELEASE_NOTES)).SetValue(false);
    static_cast<DataFieldBoolean &>(
      f.panel.GetDataField(InterfaceConfigPanel::SHOW_QUICK_GUIDE)).SetValue(false);
    f.panel.LoadValueEnum(InterfaceConfigPanel::DISCLAIMER_ACCEPTED, 1u);
    EXPECT_TRUE(f.Save());
    EXPECT_STREQ(Profile::Get("LastSeenNewsVersion", ""), "7.1.0.3");
    EXPECT_STREQ(Profile::Get("HideQuickGuideDialogOnStartup", ""), "1");
    EXPECT_STREQ(Profile::Get("DisclaimerAcknowledgedVersion", ""), "7.1.0.3");
    EXPECT_FALSE(Profile::Exists("HideRadarStaleWarning"));
  }
}
