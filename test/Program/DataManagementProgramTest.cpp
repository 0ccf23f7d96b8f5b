/*
 * Data management in the running program: "Data Management" from the
 * "Config2" menu, flights exported onto a USB stick into
 * "zeplor_flights" with the one already there skipped and left as it
 * was, and data files imported from the stick into their type folders.
 */
#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "support/TempDir.hpp"
#include "Dialogs/Config/ConfigurationDialog.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/Scroll/VScrollWidget.hpp"
#include "Forms/Widget/ArrowPagerWidget.hpp"
#include "Storage/DataManagementDialog.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "RecordingReplay/FlightContainer.hpp"
#include "Shell/Input/InputEvents.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Storage/ImportDataDialog.hpp"
#include "Storage/OS/MountTable.hpp"
#include "Storage/StorageListWidget.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using E2E::TopDialog;
using E2E::TopCaption;
using E2E::ClickButton;
using TestUtil::ReadFile;
using TestUtil::WriteFile;

namespace {

const std::string ROOT_LINE =
  "22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n";

/** A data folder and a USB stick mounted below the program's mount
    root. */
struct Stick {
  TestUtil::TempDir dir{"datamanagement"};
  fs::path media = dir / "media", path = media / "STICK";

  Stick() {
    fs::create_directories(path);
    const fs::path table = dir / "mountinfo";
    WriteFile(table, ROOT_LINE + "40 1 8:17 / " + path.string() +
              " rw,nosuid,nodev shared:1 - vfat /dev/sdz1 rw\n");
    GetMountTableConfig().mountinfo = table.string();
  }
};

bool
WaitForCaption(E2E::Program &program, const std::string &caption)
{
  return E2E::Program::WaitFor([&]{ return TopCaption(program) == caption; }, 30s);
}

/** "Data Management" as the "Config2" menu's key 9 opens it. */
void
OpenDataManagement(E2E::Program &program)
{
  program.OnUI([] { InputEvents::FindEventHandler("Mode")("Config2"); });
  program.Key(SDLK_9);
}

/** The location picker lists the stick; "Select" takes it. */
void
SelectStick(E2E::Program &program)
{
  ASSERT_TRUE(WaitForCaption(program, "Choose location")) << program.Log();
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    std::size_t listed = 0;
    program.OnUI([&]{
      if (auto *w = dynamic_cast<StorageListWidget *>(&TopDialog()->GetWidget()))
        listed = w->GetDevices().size();
    });
    return listed == 1;
  }, 30s)) << program.Log();
  ClickButton(program, "Select");
}

std::string
CaptionOf(const Button &b)
{
  return std::string{static_cast<const TextButtonRenderer &>(b.GetRenderer()).GetCaption()};
}

/** The configuration dialog's shown page, out of its scroll frame;
    null when another dialog is on top. */
Widget *
ShownPage()
{
  auto *d = TopDialog();
  auto *pager = d != nullptr ? dynamic_cast<ArrowPagerWidget *>(&d->GetWidget())
                             : nullptr;
  if (pager == nullptr)
    return nullptr;
  Widget &w = pager->GetCurrentWidget();
  if (auto *scroll = dynamic_cast<VScrollWidget *>(&w))
    return &scroll->GetWidget();
  return &w;
}

} // namespace

TEST(DataManagementProgram, ConfigurationPages)
{
  E2E::Program program;
  ASSERT_TRUE(program.Start()) << program.Log();
  /* the file list's index download fails here: its box is answered */
  E2E::MessageBoxes boxes;
  boxes.Install(program);

  program.Post([] { InputEvents::FindEventHandler("Setup")("System"); });
  ASSERT_TRUE(WaitForCaption(program, "Configuration")) << program.Log();

  /* the embedded buttons start with the export */
  program.Post([] { OpenConfigurationPage(CreateDataManagementPanel); });
  ASSERT_TRUE(WaitForCaption(program, "System > Data Management")) << TopCaption(program);
  std::vector<std::string> rows;
  program.OnUI([&]{
    if (auto *form = dynamic_cast<RowFormWidget *>(ShownPage()))
      for (unsigned i = 0; i < form->GetRowCount(); ++i)
        if (auto *b = dynamic_cast<Button *>(form->GetRow(i).window.get()))
          rows.push_back(CaptionOf(*b));
  });
  EXPECT_EQ(rows, (std::vector<std::string>{"Export flights", "Import data",
                                            "Backup manager",
                                            "Advanced File Explorer"}));

  /* the file manager page keeps one set of buttons, shown again */
  std::vector<unsigned> counts;
  for (int pass = 0; pass < 2; ++pass) {
    program.Post([] { OpenConfigurationPage(CreateFileManagerPanel); });
    ASSERT_TRUE(WaitForCaption(program, "System > File Manager")) << TopCaption(program);
    program.OnUI([&]{
      if (auto *panel = dynamic_cast<FileManagerPanel *>(ShownPage()))
        counts.push_back(panel->GetButtonPanel().GetCount());
    });
    program.Post([] { OpenConfigurationPage(CreateDataManagementPanel); });
    ASSERT_TRUE(WaitForCaption(program, "System > Data Management")) << TopCaption(program);
  }
  EXPECT_EQ(counts, (std::vector<unsigned>{4, 4}));
}

TEST(DataManagementProgram, ExportSkipsTheFlightAlreadyOnTheStick)
{
  Stick stick;
  E2E::Program program;
  program.Profile("StorageMountRoots", stick.media.string());
  /* the log book leaves the recorded files where they are */
  program.Profile("EnableFlightLogger", "0");
  const fs::path data = program.DataPath();
  const std::string igc = ReadFile(ZEPLOR_SHARED_DATA_DIR "/igc/example.igc");
  ASSERT_FALSE(igc.empty());
  for (const char *name : {"2026-05-01-ZEP-01.igc", "2026-05-02-ZEP-01.igc",
                           "2026-05-03-ZEP-01.igc"})
    WriteFile(data / "igc" / name, igc);
  /* exported on an earlier day */
  WriteFile(stick.path / "zeplor_flights/2026-05-02-ZEP-01.igc", "the earlier copy");
  ASSERT_TRUE(program.Start()) << program.Log();
  E2E::MessageBoxes boxes;
  boxes.Install(program);

  OpenDataManagement(program);
  ASSERT_TRUE(WaitForCaption(program, "Data Management")) << program.Log();
  E2E::ClickRowButton(program, "Export flights");
  ASSERT_TRUE(WaitForCaption(program, "Export flights")) << program.Log();
  ClickButton(program, "Choose location");
  SelectStick(program);
  ASSERT_TRUE(WaitForCaption(program, "Export flights")) << program.Log();

  /* the header names the folder on the stick */
  std::string header;
  program.OnUI([&]{
    if (auto *c = dynamic_cast<FlightContainer *>(&TopDialog()->GetWidget()))
      if (auto *h = c->GetHeader())
        header = h->GetText();
  });
  EXPECT_EQ(header, (stick.path / "zeplor_flights").string());

  ClickButton(program, "Select all");
  ClickButton(program, "Export");
  ASSERT_TRUE(boxes.WaitFor("Exported ")) << boxes.All() << program.Log();
  EXPECT_NE(boxes.All().find("Export flights: Exported 2 file(s)\nSkipped 1 existing."),
            std::string::npos) << boxes.All();

  EXPECT_EQ(ReadFile(stick.path / "zeplor_flights/2026-05-02-ZEP-01.igc"),
            "the earlier copy");
  for (const char *name : {"2026-05-01-ZEP-01.igc", "2026-05-03-ZEP-01.igc"})
    EXPECT_EQ(ReadFile(stick.path / "zeplor_flights" / name), igc) << name;

  ClickButton(program, "Back");
  ASSERT_TRUE(WaitForCaption(program, "Data Management")) << program.Log();
  /* the stick chosen for the export is the import's source, unasked */
  E2E::ClickRowButton(program, "Import data");
  ASSERT_TRUE(WaitForCaption(program, "Import data - choose files")) << program.Log();
  std::string source;
  program.OnUI([&]{
    if (auto *c = dynamic_cast<ImportContainer *>(&TopDialog()->GetWidget()))
      source = c->GetRoot().c_str();
  });
  EXPECT_EQ(source, stick.path.string());
  ClickButton(program, "Back");
  ASSERT_TRUE(WaitForCaption(program, "Data Management")) << program.Log();
  ClickButton(program, "Back");
  EXPECT_TRUE(WaitForCaption(program, "")) << TopCaption(program);
}

TEST(DataManagementProgram, ImportFromADirectoryIntoTypeFolders)
{
  Stick stick;
  E2E::Program program;
  program.Profile("StorageMountRoots", stick.media.string());
  const fs::path data = program.DataPath();
  const std::string cup = ReadFile(ZEPLOR_SHARED_DATA_DIR "/waypoints/cu20.cup");
  WriteFile(stick.path / "club.cup", cup);
  WriteFile(stick.path / "contest.tsk", "<Task/>\n");
  WriteFile(stick.path / "photos/glider.jpg", "jpeg");
  ASSERT_TRUE(program.Start()) << program.Log();
  E2E::MessageBoxes boxes;
  boxes.Install(program);

  OpenDataManagement(program);
  ASSERT_TRUE(WaitForCaption(program, "Data Management")) << program.Log();
  /* no location in this run yet: the picker first */
  E2E::ClickRowButton(program, "Import data");
  SelectStick(program);
  ASSERT_TRUE(WaitForCaption(program, "Import data - choose files")) << program.Log();

  std::vector<std::string> rows;
  program.OnUI([&]{
    if (auto *c = dynamic_cast<ImportContainer *>(&TopDialog()->GetWidget()))
      for (const auto &i : c->GetList().GetItems())
        rows.push_back(fs::path(i.path).filename().string());
  });
  EXPECT_EQ(rows, (std::vector<std::string>{"photos", "club.cup", "contest.tsk"}));

  ClickButton(program, "Select all");
  ClickButton(program, "Import");
  ASSERT_TRUE(boxes.WaitFor("Import finished")) << boxes.All() << program.Log();
  EXPECT_NE(boxes.All().find("Import data: Import finished: 2 imported."),
            std::string::npos) << boxes.All();
  EXPECT_EQ(ReadFile(data / "waypoints/club.cup"), cup);
  EXPECT_EQ(ReadFile(data / "tasks/contest.tsk"), "<Task/>\n");
  EXPECT_FALSE(fs::exists(data / "photos"));
  /* the stick keeps its files */
  EXPECT_TRUE(fs::exists(stick.path / "club.cup"));

  ClickButton(program, "Back");
  ASSERT_TRUE(WaitForCaption(program, "Data Management")) << program.Log();
  ClickButton(program, "Back");
  EXPECT_TRUE(WaitForCaption(program, "")) << TopCaption(program);
}
