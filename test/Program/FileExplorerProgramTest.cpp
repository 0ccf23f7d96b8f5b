/*
 * The file explorer in the running program, from "Data Management" of
 * the "Config2" menu: "Organize files" sorts the loose files of the data
 * folder into their type folders, the saved profile names the new
 * places, and the restart is offered.
 */
#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "support/TempDir.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Storage/AdvancedFileExplorer.hpp"

#include <SDL_keycode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using E2E::TopCaption;
using E2E::ClickButton;
using E2E::ReadProfile;
using TestUtil::ReadFile;
using TestUtil::WriteFile;

namespace {

bool
WaitForCaption(E2E::Program &program, const std::string &caption)
{
  return E2E::Program::WaitFor([&]{ return TopCaption(program) == caption; }, 30s);
}

/** "Data Management" as the "Config2" menu's key 9 opens it, then its
    explorer row. */
void
OpenExplorer(E2E::Program &program)
{
  program.OnUI([] { InputEvents::FindEventHandler("Mode")("Config2"); });
  program.Key(SDLK_9);
  ASSERT_TRUE(WaitForCaption(program, "Data Management")) << program.Log();
  E2E::ClickRowButton(program, "Advanced File Explorer");
}

} // namespace

TEST(FileExplorerProgram, OrganizeFilesMovesLooseFilesAndTheProfileFollows)
{
  E2E::Program program;
  const fs::path data = program.DataPath();
  const std::string waypoints =
    ReadFile(ZEPLOR_SHARED_DATA_DIR "/waypoints/cu20.cup");
  WriteFile(data / "mylist.cup", waypoints);
  WriteFile(data / "task.tsk", "<Task type=\"RT\"/>\n");
  /* the start-up's own move ran before: the files stay loose */
  WriteFile(data / ".zeplor-subdir-layout-v1", "");
  program.Profile("WPFileList", "%LOCAL_PATH%/mylist.cup");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(fs::exists(data / "mylist.cup"));

  /* "Yes" to everything but the restart, which would end the run */
  E2E::MessageBoxes boxes;
  boxes.answer = [](const std::string &text) {
    return text.find("Restart now?") != std::string::npos ? 7 /* No */ : IDYES;
  };
  boxes.Install(program);

  OpenExplorer(program);
  ASSERT_TRUE(WaitForCaption(program, "Advanced File Explorer")) << program.Log();

  ClickButton(program, "Organize files");
  ASSERT_TRUE(boxes.WaitFor("Restart now?")) << boxes.All() << program.Log();
  EXPECT_TRUE(boxes.WaitFor("Organize files: Organize 2 file(s)?")) << boxes.All();
  EXPECT_TRUE(boxes.WaitFor("Organized 2 file(s). Failed 0.")) << boxes.All();

  EXPECT_EQ(ReadFile(data / "waypoints/mylist.cup"), waypoints);
  EXPECT_TRUE(fs::exists(data / "tasks/task.tsk"));
  EXPECT_FALSE(fs::exists(data / "mylist.cup"));
  EXPECT_FALSE(fs::exists(data / "task.tsk"));
  EXPECT_EQ(ReadProfile(data.string() + "/profiles/default.prf")["WPFileList"],
            "%LOCAL_PATH%/waypoints/mylist.cup");

  /* the explorer stays open, and shows the new folders */
  EXPECT_EQ(TopCaption(program), "Advanced File Explorer");
  bool listed = false;
  program.OnUI([&]{
    auto *d = E2E::TopDialog();
    auto *c = d != nullptr
      ? dynamic_cast<AdvancedExplorerContainer *>(&d->GetWidget()) : nullptr;
    listed = c != nullptr &&
      c->GetList().FindRow((data / "waypoints").string()) >= 0 &&
      c->GetList().FindRow((data / "mylist.cup").string()) < 0;
  });
  EXPECT_TRUE(listed);

  /* back to the data management dialog, then to the map */
  ClickButton(program, "Back");
  EXPECT_TRUE(WaitForCaption(program, "Data Management")) << TopCaption(program);
  ClickButton(program, "Back");
  EXPECT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); }, 30s));
  EXPECT_EQ(program.Stop(), 0);
}
