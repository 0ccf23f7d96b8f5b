#include "Dialogs/Plane/Install.hpp"
#include "Dialogs/Plane/PlaneDialogs.hpp"
#include "Dialogs/Plane/PolarShapeEditWidget.hpp"
#include "Dialogs/Profile/ProfileDialogs.hpp"
#include "FlightDataBlackboard/FakeDeviceSettingsPort.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightData/Profile/PlaneFile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/Controls/Frame.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Shell/Components.hpp"
#include "Shell/DialogEntries.hpp"
#include "FlightData/Profile/PolarStore.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/ProfilePassword.hpp"
#include "FlightData/Settings/Plane.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/DataField/Editors.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/DataField/Number.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Foundation/Units/Unit.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct DataDir {
  fs::path root = fs::temp_directory_path() /
    ("zeplor-planes-" + std::to_string(::getpid()));

  DataDir() {
    fs::create_directories(root / "profiles");
    SetSingleDataPath(root.c_str());
    Profile::Clear();
  }

  ~DataDir() {
    Profile::Clear();
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  std::string Write(const char *name, std::string_view content) const {
    const fs::path path = root / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }
};

std::string
ReadAll(const fs::path &path)
{
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const PolarStore::Item &
FindItem(std::string_view name)
{
  for (const auto &item : PolarStore::GetAll())
    if (name == item.name)
      return item;
  throw std::runtime_error("no such polar");
}

/** The message boxes shown, answered with @p answer. */
struct MessageBoxes {
  std::vector<std::pair<std::string, std::string>> shown;
  int answer = IDYES;
  decltype(show_message_box)::Scoped hook{show_message_box,
    [this](const char *text, const char *caption, unsigned) {
      shown.emplace_back(text, caption);
      return answer;
    }};
};

/** The text entries, answered in order. */
struct TextEntries {
  std::vector<std::string> answers;
  decltype(DataFieldEditors::text_entry)::Scoped hook{DataFieldEditors::text_entry,
    [this](const char *, char *buffer, std::size_t size,
           const DataFieldEditors::AllowedCharacters &) {
      if (answers.empty())
        return false;
      std::strncpy(buffer, answers.front().c_str(), size - 1);
      buffer[size - 1] = 0;
      answers.erase(answers.begin());
      return true;
    }};
};

struct Passwords {
  std::vector<std::string> answers;
  decltype(password_entry_dialog)::Scoped hook{password_entry_dialog,
    [this](char *buffer, std::size_t size, const char *, bool) {
      if (answers.empty())
        return false;
      std::strncpy(buffer, answers.front().c_str(), size - 1);
      buffer[size - 1] = 0;
      answers.erase(answers.begin());
      return true;
    }};
};

WidgetDialog &
Top()
{
  return *dynamic_cast<WidgetDialog *>(UIGlobals::GetMainWindow()->GetTopDialog());
}

ListControl &
TopList()
{
  return static_cast<ListWidget &>(Top().GetWidget()).GetList();
}

} // namespace

TEST(PlaneDialogs, TypedNamesMustBePlainFileNames)
{
  struct Case {
    const char *name;
    bool plain;
  } cases[] = {
    {"D-4711", true}, {"LS 8 neo", true}, {"Übung", true},
    {"", false}, {".", false}, {"..", false}, {"../x", false}, {"a/b", false},
    {"a\\b", false}, {"/etc", false}, {"a\nb", false}, {"tab\t", false},
    {"...", true}, {".hidden", true},
  };
  for (const auto &c : cases)
    EXPECT_EQ(IsPlainFileName(c.name), c.plain) << c.name;
}

TEST(PlaneDialogs, BuiltInPolarsHaveUsableShapes)
{
  const auto items = PolarStore::GetAll();
  std::vector<std::string> names;
  for (const auto &item : items) {
    names.emplace_back(item.name);
    EXPECT_TRUE(IsPolarShapeUsable(item.ToPolarRecord().shape)) << item.name;
    EXPECT_GT(item.reference_mass, 0) << item.name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"AK-8", "Arcus", "ASK-21",
                                              "Discus 2b", "LS-8 (15m)",
                                              "Para EN B/DHV12"}));
}

TEST(PlaneDialogs, PickingABuiltInPolar)
{
  struct Case {
    const char *name;
    double ballast, wing_area, max_speed;
    unsigned handicap, empty_mass;
  } cases[] = {
    /* no ballast: stays 0; handicap taken */
    {"ASK-21", 0, 17.95, 50, 92, 360},
    /* unknown maximum speed: the fastest point */
    {"Discus 2b", 200, 10.6, 200 / 3.6, 108, 252},
    /* a paraglider: no ballast, its 50 km/h; unknown wing area and
       handicap keep the plane's */
    {"Para EN B/DHV12", 0, 12.5, 50 / 3.6, 77, 6},
  };
  for (const auto &c : cases) {
    Plane plane{};
    plane.max_ballast = 150;
    plane.wing_area = 12.5;
    plane.max_speed = 40;
    plane.handicap = 77;
    ApplyPolarStoreItem(plane, FindItem(c.name));
    EXPECT_STREQ(plane.polar_name.c_str(), c.name);
    EXPECT_EQ(plane.max_ballast, c.ballast) << c.name;
    EXPECT_EQ(plane.wing_area, c.wing_area) << c.name;
    EXPECT_DOUBLE_EQ(plane.max_speed, c.max_speed) << c.name;
    EXPECT_EQ(plane.handicap, c.handicap) << c.name;
    EXPECT_EQ(plane.empty_mass, c.empty_mass) << c.name;
  }

  Plane plane{};
  ApplyPolarStoreItem(plane, FindItem("ASK-21"));
  EXPECT_NEAR(plane.polar_shape[1].v, 101.9 / 3.6, 1e-12);
  EXPECT_EQ(plane.polar_shape[2].w, -2.68);
  EXPECT_EQ(plane.reference_mass, 468);
}

TEST(PlaneDialogs, ImportingAPolarFile)
{
  DataDir dir;
  const std::string good =
    dir.Write("LS8.plr", "* LS 8\n*325,185,70,-0.51,115,-0.85,173,-2.0\n"
                         "325,185,70,-0.51,115,-0.85,173,-2.0,10.5\n");
  const std::string seven = dir.Write("seven.plr", "325,185,70,-0.51,115,-0.85,173\n");
  const std::string comments = dir.Write("comments.plr", "* nothing\n\n");

  Plane plane{};
  plane.max_speed = 44;
  ASSERT_TRUE(ImportPolarFile(plane, Path{good.c_str()}));
  EXPECT_STREQ(plane.polar_name.c_str(), "LS8.plr");
  EXPECT_EQ(plane.reference_mass, 325);
  EXPECT_EQ(plane.max_ballast, 185);
  EXPECT_EQ(plane.wing_area, 10.5);
  EXPECT_EQ(plane.max_speed, 44);
  EXPECT_NEAR(plane.polar_shape[0].v, 70 / 3.6, 1e-12);

  /* nothing of an unread polar reaches the plane */
  for (const std::string &path : {seven, comments, (dir.root / "missing.plr").string()}) {
    Plane before{};
    before.polar_name = "Mine";
    before.reference_mass = 400;
    Plane after = before;
    EXPECT_FALSE(ImportPolarFile(after, Path{path.c_str()})) << path;
    EXPECT_EQ(std::memcmp(&before, &after, sizeof(Plane)), 0) << path;
  }
}

TEST(ProfileDialogs, NewRefusesExistingNamesAndPaths)
{
  DataDir dir;
  dir.Write("profiles/one.prf", "A=\"1\"\n");
  UiTest::Driver ui;
  MessageBoxes boxes;
  TextEntries entries;
  entries.answers = {"one", "../evil", "a/b", "two"};

  for (int i = 0; i < 4; ++i)
    /* "New" is the first button of the chooser's list after "Select" */
    ui.Then([] { Top().GetButtonPanel().GetButton(1).Click(); });
  ui.Then([&] {
    EXPECT_EQ(TopList().GetLength(), 2u);
    /* the new profile is selected */
    EXPECT_EQ(TopList().GetCursorIndex(), 1u);
    Top().SetModalResult(3);
  });
  ui.RunModal([] { SelectProfileDialog(nullptr); return 0; });

  ASSERT_EQ(boxes.shown.size(), 3u);
  EXPECT_EQ(boxes.shown[0].first, "one.prf");
  EXPECT_EQ(boxes.shown[0].second, "File exists already.");
  EXPECT_NE(boxes.shown[1].first.find("../evil"), std::string::npos);
  EXPECT_NE(boxes.shown[2].first.find("a/b"), std::string::npos);
  EXPECT_EQ(ReadAll(dir.root / "profiles/one.prf"), "A=\"1\"\n");
  EXPECT_FALSE(fs::exists(dir.root / "evil.prf"));
  EXPECT_FALSE(fs::exists(dir.root / "profiles/a"));
  ASSERT_TRUE(fs::exists(dir.root / "profiles/two.prf"));
  EXPECT_EQ(fs::status(dir.root / "profiles/two.prf").permissions() &
            fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(ProfileDialogs, ChooserHasNoActivateAndADoubleTapChooses)
{
  DataDir dir;
  dir.Write("profiles/b.prf", "");
  const std::string a = dir.Write("profiles/a.prf", "");
  UiTest::Driver ui;
  std::optional<std::string> chosen;
  ui.Then([] {
    auto &panel = Top().GetButtonPanel();
    /* Select, New, Password, Copy, Delete, Cancel */
    EXPECT_EQ(panel.GetCount(), 6u);
    TopList().SetCursorIndex(0);
    static_cast<ListWidget &>(Top().GetWidget()).ActivateCursor();
  });
  ui.RunModal([&] { chosen = SelectProfileDialog(nullptr); return 0; });
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, a);
}

TEST(ProfileDialogs, DeleteAndPasswordProtection)
{
  DataDir dir;
  UiTest::Driver ui;
  MessageBoxes boxes;
  Passwords passwords;

  struct Case {
    const char *stored;
    const char *typed;
    bool deleted;
    bool wrong_shown;
  } cases[] = {
    {nullptr, nullptr, true, false},
    {"hashed", "Secret", true, false},
    {"hashed", "other", false, true},
    /* an older plain value matches in any letter case */
    {"Geheim", "gEHEIM", true, false},
  };
  for (const auto &c : cases) {
    std::string content;
    if (c.stored != nullptr)
      content = std::string("Password=\"") +
        (std::string_view{c.stored} == "hashed" ? MakeStoredPassword("secret")
                                                : std::string{c.stored}) + "\"\n";
    const std::string path = dir.Write("profiles/p.prf", content);
    boxes.shown.clear();
    passwords.answers.clear();
    if (c.typed != nullptr)
      passwords.answers.push_back(c.typed);

    ui.Then([] {
      TopList().SetCursorIndex(0);
      /* Activate, New, Password, Copy, Delete, Close */
      Top().GetButtonPanel().GetButton(4).Click();
      Top().SetModalResult(2);
    });
    ui.RunModal([] { ShowProfileManagerDialog(nullptr, nullptr); return 0; });

    EXPECT_EQ(!fs::exists(path), c.deleted) << (c.stored ? c.stored : "none");
    /* a question only without a password */
    const bool asked = !boxes.shown.empty() && boxes.shown[0].second == "Delete";
    EXPECT_EQ(asked, c.stored == nullptr);
    const bool wrong = !boxes.shown.empty() && boxes.shown[0].first == "Wrong password.";
    EXPECT_EQ(wrong, c.wrong_shown);
  }
}

TEST(ProfileDialogs, AnEmptyNewPasswordRemovesTheProtection)
{
  DataDir dir;
  const std::string path = dir.Write("profiles/p.prf",
                                     "Password=\"" + MakeStoredPassword("x") + "\"\nKeep=\"1\"\n");
  UiTest::Driver ui;
  MessageBoxes boxes;
  Passwords passwords;
  passwords.answers = {"X", ""};

  ui.Then([] {
    TopList().SetCursorIndex(0);
    Top().GetButtonPanel().GetButton(2).Click();
    Top().SetModalResult(2);
  });
  ui.RunModal([] { ShowProfileManagerDialog(nullptr, nullptr); return 0; });

  EXPECT_EQ(ProfileFileHasPassword(Path{path.c_str()}), ProfileHasPassword::NO);
  EXPECT_NE(ReadAll(path).find("Keep"), std::string::npos);
}

TEST(ProfileDialogs, ActivatingTheProfileInUse)
{
  DataDir dir;
  const std::string path = dir.Write("profiles/p.prf", "");
  UiTest::Driver ui;
  MessageBoxes boxes;

  std::optional<std::string> activated;
  ui.Then([] {
    Top().GetButtonPanel().GetButton(0).Click();
    Top().SetModalResult(2);
  });
  ui.RunModal([&] {
    activated = ShowProfileManagerDialog(Path{path.c_str()}, Path{path.c_str()});
    return 0;
  });
  EXPECT_FALSE(activated);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].first, "This profile is already in use.");
}

namespace {

RowFormWidget &
TopRows()
{
  return static_cast<RowFormWidget &>(Top().GetWidget());
}

/** Types @p registration into the open plane editor and presses OK. */
void
EnterRegistration(UiTest::Driver &ui, const char *registration)
{
  ui.Then([registration] {
    ASSERT_EQ(Top().GetCaption().rfind("Plane Details", 0), 0u);
    TopRows().LoadValue(0, registration);
    Top().SetModalResult(2);
  });
}

} // namespace

TEST(PlaneDialogs, ListCreatesRenamesAndRefusesNames)
{
  DataDir dir;
  UiTest::Driver ui;
  MessageBoxes boxes;
  boxes.answer = 7; // "No"
  const fs::path planes = dir.root / "planes";

  ui.Then([] {
    EXPECT_EQ(TopList().GetLength(), 0u);
    for (unsigned i = 1; i <= 4; ++i)
      EXPECT_FALSE(Top().GetButtonPanel().GetButton(i).IsEnabled()) << i;
    /* "New" */
    Top().GetButtonPanel().GetButton(0).Click();
  });
  for (const char *refused : {"../x", "a/b", "..", "."})
    EnterRegistration(ui, refused);
  EnterRegistration(ui, "D-1");
  ui.Then([&] {
    EXPECT_EQ(TopList().GetLength(), 1u);
    EXPECT_TRUE(Top().GetButtonPanel().GetButton(1).IsEnabled());
    EXPECT_TRUE(fs::exists(planes / "D-1.zpp"));
    Top().GetButtonPanel().GetButton(0).Click();
  });
  EnterRegistration(ui, "D-3");
  ui.Then([] {
    /* sorted: D-1, D-3; "Edit" D-3 */
    TopList().SetCursorIndex(1);
    Top().GetButtonPanel().GetButton(1).Click();
  });
  /* onto an existing file: the question, "No" reopens the editor */
  EnterRegistration(ui, "D-1");
  EnterRegistration(ui, "D-2");
  ui.Then([&] {
    EXPECT_TRUE(fs::exists(planes / "D-2.zpp"));
    EXPECT_FALSE(fs::exists(planes / "D-3.zpp"));
    EXPECT_TRUE(fs::exists(planes / "D-1.zpp"));
    Top().SetModalResult(2);
  });
  ui.RunModal([] { ShowPlaneListDialog(); return 0; });
  EXPECT_FALSE(ui.TimedOut());

  std::vector<std::string> captions;
  for (const auto &[text, caption] : boxes.shown)
    captions.push_back(caption);
  EXPECT_EQ(captions, (std::vector<std::string>{"Error", "Error", "Error", "Error",
                                                 "Overwrite"}));
  EXPECT_NE(boxes.shown[0].first.find("cannot be used as a file name"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(dir.root / "x.zpp"));
  EXPECT_FALSE(fs::exists(planes / "a"));
  std::vector<std::string> files;
  for (const auto &e : fs::directory_iterator(planes))
    files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"D-1.zpp", "D-2.zpp"}));
  Plane d2{};
  PlaneFile::ReadFile(d2, Path{(planes / "D-2.zpp").c_str()});
  EXPECT_STREQ(d2.registration.c_str(), "D-2");
}

/* A paraglider has no registration: its type names the file. */
TEST(PlaneDialogs, NewPlaneWithoutRegistration)
{
  DataDir dir;
  UiTest::Driver ui;
  MessageBoxes boxes;
  const fs::path planes = dir.root / "planes";

  ui.Then([] { Top().GetButtonPanel().GetButton(0).Click(); });
  /* nothing that could name the file */
  EnterRegistration(ui, "");
  ui.Then([] {
    ASSERT_EQ(Top().GetCaption().rfind("Plane Details", 0), 0u);
    TopRows().LoadValue(3, "Para EN B/DHV12");
    Top().SetModalResult(2);
  });
  ui.Then([&] {
    EXPECT_EQ(TopList().GetLength(), 1u);
    Top().SetModalResult(2);
  });
  ui.RunModal([] { ShowPlaneListDialog(); return 0; });
  EXPECT_FALSE(ui.TimedOut());

  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].second, "Error");
  Plane para{};
  PlaneFile::ReadFile(para, Path{(planes / "Para EN B-DHV12.zpp").c_str()});
  ASSERT_TRUE(para.loaded);
  EXPECT_STREQ(para.registration.c_str(), "");
  EXPECT_STREQ(para.type.c_str(), "Para EN B/DHV12");
}

TEST(PlaneDialogs, PolarEditorKeepsAnInvalidShapeOut)
{
  UiTest::Driver ui;
  Plane plane{};
  ApplyPolarStoreItem(plane, FindItem("LS-8 (15m)"));
  const PolarShape before = plane.polar_shape;

  ui.Then([] {
    auto &rows = TopRows();
    /* the points in one panel below the reference mass */
    auto &points = dynamic_cast<PolarShapeEditWidget &>(*rows.GetRow(3).widget);
    auto &invalid = dynamic_cast<WndFrame &>(*rows.GetRow(1).window);
    EXPECT_EQ(invalid.GetText(), "Invalid");
    EXPECT_EQ(invalid.GetTextColor(), Color(255, 0, 0));
    EXPECT_FALSE(invalid.IsVisible());

    /* the middle point sinks most: no usable polar */
    points.GetField(1, true).SetAsFloat(-3.0);
    EXPECT_EQ(rows.GetControl(0).GetText(), "Custom");
    EXPECT_TRUE(invalid.IsVisible());
    rows.LoadValue(2, 350.0, UnitGroup::MASS);
    Top().SetModalResult(2);
  });
  bool confirmed = false;
  ui.RunModal([&] { confirmed = ShowPlanePolarDialog(plane); return 0; });
  ASSERT_TRUE(confirmed);
  EXPECT_STREQ(plane.polar_name.c_str(), "Custom");
  EXPECT_EQ(plane.reference_mass, 350);
  EXPECT_EQ(std::memcmp(&plane.polar_shape, &before, sizeof(before)), 0);
}

TEST(PlaneDialogs, PolarPointsEditInTheUsersUnits)
{
  UiTest::Driver ui;
  Plane plane{};
  ApplyPolarStoreItem(plane, FindItem("ASK-21"));

  ui.Then([] {
    /* no registration: the title alone */
    EXPECT_EQ(Top().GetCaption(), "Plane Polar");
    auto &points = dynamic_cast<PolarShapeEditWidget &>(*TopRows().GetRow(3).widget);
    /* km/h and m/s: the speed of point 2 as typed in the list */
    EXPECT_NEAR(points.GetField(1, false).GetValue(), 101.9, 1e-9);
    EXPECT_EQ(points.GetField(2, true).GetValue(), -2.68);
    /* a point typed in: kept, and the polar is "Custom" */
    points.GetField(0, false).SetAsFloat(80);
    Top().SetModalResult(2);
  });
  bool confirmed = false;
  ui.RunModal([&] { confirmed = ShowPlanePolarDialog(plane); return 0; });
  ASSERT_TRUE(confirmed);
  EXPECT_STREQ(plane.polar_name.c_str(), "Custom");
  EXPECT_NEAR(plane.polar_shape[0].v, 80 / 3.6, 1e-12);
  /* untouched points keep their exact values */
  EXPECT_EQ(plane.polar_shape[1].v, 101.9 / 3.6);
  EXPECT_EQ(plane.polar_shape[2].w, -2.68);
}

TEST(PlaneDialogs, ActivatingSendsOnlyWhatIsNew)
{
  DataDir dir;
  UiTest::Driver ui;
  MessageBoxes boxes;
  FakeDeviceSettingsPort port;
  unsigned pushed = 0;
  Hook<DeviceSettingsPort *()>::Scoped port_hook{
    SettingsActions::GetDeviceSettingsPort, [&port] { return &port; }};
  Hook<void(const ComputerSettings &)>::Scoped push_hook{
    SettingsActions::PushComputerSettings,
    [&pushed](const ComputerSettings &) { ++pushed; }};
  ComputerSettings &settings = GetComputerSettings();
  settings.SetDefaults();

  const std::string a = dir.Write("planes/A.zpp",
                                  "Registration=\"A\"\n"
                                  "PolarInformation=\"70,-0.51,115,-0.85,173,-2.0\"\n"
                                  "PolarReferenceMass=\"325\"\n"
                                  "MaxTakeoffMass=\"525\"\nHandicap=\"108\"\n");
  /* a plane flying the built-in default polar */
  GlidePolar default_polar(0);
  default_polar.SetIdealPolar(PlaneFile::DEFAULT_POLAR);
  default_polar.SetReferenceMass(400);
  default_polar.SetVMax(75);
  default_polar.Update();
  ASSERT_FALSE(PlaneFile::Create(Path{(dir.root / "planes").c_str()}, "B", "", "",
                                 default_polar).IsNull());

  auto activate = [](unsigned i) {
    return [i] {
      TopList().SetCursorIndex(i);
      Top().GetButtonPanel().GetButton(4).Click();
    };
  };

  /* a new plane: its MTOW and its polar go out once */
  ui.Then([] {
    /* the first button is the highlighted default */
    EXPECT_EQ(Top().GetButtonPanel().GetSelectedIndex(), 0);
  });
  ui.Then(activate(0));
  ui.RunModal([] { ShowPlaneListDialog(); return 0; });
  EXPECT_STREQ(settings.plane.registration.c_str(), "A");
  EXPECT_EQ(port.Count("mtow=525"), 1u);
  EXPECT_EQ(port.Count("polar="), 1u);
  EXPECT_GT(pushed, 0u);

  /* the active plane again (a double tap and Yes): nothing goes out */
  port.sent.clear();
  ui.Then([] {
    TopList().SetCursorIndex(0);
    static_cast<ListWidget &>(Top().GetWidget()).ActivateCursor();
  });
  ui.Then([&] {
    EXPECT_TRUE(port.sent.empty());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, "Activate plane \"A\"?");
    /* "Edit": only the handicap */
    Top().GetButtonPanel().GetButton(1).Click();
  });
  ui.Then([] {
    ASSERT_EQ(Top().GetCaption().rfind("Plane Details", 0), 0u);
    TopRows().LoadValue(4, 112);
    Top().SetModalResult(2);
  });
  ui.Then([&] {
    /* written over its own file without a question, and read again */
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(ReadAll(a).find("Handicap=\"112\""), std::string::npos);
    EXPECT_EQ(settings.plane.handicap, 112u);
    EXPECT_EQ(settings.contest.handicap, 112u);
    EXPECT_TRUE(port.sent.empty());
  });
  /* the plane flying the default polar: no polar goes out */
  ui.Then(activate(1));
  ui.RunModal([] { ShowPlaneListDialog(); return 0; });
  EXPECT_FALSE(ui.TimedOut());
  EXPECT_STREQ(settings.plane.registration.c_str(), "B");
  EXPECT_EQ(port.Count("polar="), 0u);
  settings.SetDefaults();
}

TEST(ProfileDialogs, TheDefaultButtonMovesOffADisabledOne)
{
  /* no profile: "Activate" is disabled, "New" takes the highlight */
  DataDir dir;
  UiTest::Driver ui;
  ui.Then([] {
    EXPECT_FALSE(Top().GetButtonPanel().GetButton(0).IsEnabled());
    EXPECT_EQ(Top().GetButtonPanel().GetSelectedIndex(), 1);
    Top().SetModalResult(2);
  });
  ui.RunModal([] { ShowProfileManagerDialog(nullptr, nullptr); return 0; });
}

TEST(ProfileDialogs, TheCursorStartsOnTheGivenProfile)
{
  DataDir dir;
  dir.Write("profiles/a.prf", "");
  const std::string b = dir.Write("profiles/b.prf", "");
  dir.Write("profiles/c.prf", "");
  UiTest::Driver ui;

  ui.Then([] {
    EXPECT_EQ(TopList().GetCursorIndex(), 1u);
    EXPECT_EQ(Top().GetButtonPanel().GetSelectedIndex(), 0);
    Top().SetModalResult(2);
  });
  ui.RunModal([&] { ShowProfileManagerDialog(nullptr, Path{b.c_str()}); return 0; });

  /* the start-up dialog's chooser, through the hook the dialogs install */
  InstallPlaneAndProfileDialogs();
  std::optional<std::string> chosen;
  ui.Then([] {
    EXPECT_EQ(Top().GetCaption(), "Select profile");
    EXPECT_EQ(TopList().GetCursorIndex(), 1u);
    TopList().SetCursorIndex(2);
    /* "Select" */
    Top().GetButtonPanel().GetButton(0).Click();
  });
  ui.RunModal([&] { chosen = select_profile_dialog(b.c_str()); return 0; });
  select_profile_dialog.Reset();
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, (dir.root / "profiles/c.prf").string());
}

TEST(PlaneDialogs, AnImportThatFailsChangesNothingAndSaysSo)
{
  DataDir dir;
  dir.Write("broken.plr", "* no polar in here\n325,185,70\n");
  UiTest::Driver ui;
  MessageBoxes boxes;
  Plane plane{};
  ApplyPolarStoreItem(plane, FindItem("AK-8"));
  const Plane before = plane;

  /* "Import", then the only file in the picker */
  ui.Then([] { Top().GetButtonPanel().GetButton(3).Click(); });
  ui.Then([] {
    auto *list = dynamic_cast<ListWidget *>(&Top().GetWidget());
    ASSERT_NE(list, nullptr) << Top().GetCaption();
    list->GetList().SetCursorIndex(list->GetList().GetLength() - 1);
    list->ActivateCursor();
  });
  ui.Then([&] {
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, "Failed to load file.");
    EXPECT_EQ(TopRows().GetControl(0).GetText(), "AK-8");
    Top().SetModalResult(2);
  });
  ui.RunModal([&] { ShowPlanePolarDialog(plane); return 0; });
  EXPECT_FALSE(ui.TimedOut());
  EXPECT_STREQ(plane.polar_name.c_str(), "AK-8");
  EXPECT_EQ(std::memcmp(&plane.polar_shape, &before.polar_shape,
                        sizeof(before.polar_shape)), 0);
  EXPECT_EQ(plane.reference_mass, before.reference_mass);
}
