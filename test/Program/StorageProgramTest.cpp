/*
 * Storage in the running program: a USB stick mounted and unmounted
 * (a mount table of the test's own), the backup manager writing a backup
 * there that GNU tar extracts, a damaged archive refused, and a restore
 * into a changed data folder, which ends in a restart.
 */
#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "support/TempDir.hpp"
#include "Dialogs/Config/InternalLinks.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/PopupMessage.hpp"
#include "Storage/BackupManagerDialog.hpp"
#include "Storage/OS/MountTable.hpp"
#include "Storage/StorageListWidget.hpp"
#include "Storage/StorageManager.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using E2E::TopDialog;
using E2E::TopCaption;
using E2E::ClickButton;
using TestUtil::ReadFile;
using TestUtil::WriteFile;

using E2E::PopupText;

namespace {

std::string
MountLine(unsigned id, const std::string &mount_point)
{
  return std::to_string(id) + " 1 8:17 / " + mount_point +
    " rw,nosuid,nodev shared:1 - vfat /dev/sdz1 rw\n";
}

const std::string ROOT_LINE =
  "22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n";

/** A new mount table in one step, as the kernel changes its own. */
void
WriteMountTable(const fs::path &table, const std::string &text)
{
  WriteFile(table.string() + ".new", text);
  fs::rename(table.string() + ".new", table);
}

bool
WaitForPopup(E2E::Program &program, const std::string &text)
{
  return E2E::Program::WaitFor([&]{
    return PopupText(program).find(text) != std::string::npos;
  }, 30s);
}

bool
WaitForCaption(E2E::Program &program, const std::string &caption)
{
  return E2E::Program::WaitFor([&]{ return TopCaption(program) == caption; }, 30s);
}

/** The backup manager's list, read on the UI thread. */
std::vector<std::string>
ListedBackups(E2E::Program &program)
{
  std::vector<std::string> names;
  program.OnUI([&]{
    auto *d = TopDialog();
    auto *c = d != nullptr ? dynamic_cast<BackupContainer *>(&d->GetWidget())
                           : nullptr;
    if (c != nullptr)
      for (const auto &b : c->GetBackups())
        names.push_back(b.name);
  });
  return names;
}

} // namespace

TEST(StorageProgram, StickBackupAndRestore)
{
  TestUtil::TempDir dir{"storage"};
  const fs::path media = dir / "media", stick = media / "STICK";
  const fs::path table = dir / "mountinfo";
  fs::create_directories(stick);
  WriteMountTable(table, ROOT_LINE);
  GetMountTableConfig().mountinfo = table.string();

  E2E::Program program;
  program.Profile("StorageMountRoots", media.string());
  const fs::path data = program.DataPath();
  const std::string waypoints = ReadFile(ZEPLOR_SHARED_DATA_DIR "/waypoints/cu20.cup");
  WriteFile(data / "waypoints/cu20.cup", waypoints);
  WriteFile(data / "checklists/pre-flight.zpc", "Canopy locked\n");
  WriteFile(data / "cache/tile.png", "cached");
  WriteFile(data / "notes.log", "a log");
  ASSERT_TRUE(program.Start()) << program.Log();
  /* a file of the old layout, at the top: after the start-up's move */
  WriteFile(data / "legacy.cup", waypoints);

  /* the stick is plugged in */
  WriteMountTable(table, ROOT_LINE + MountLine(40, stick.string()));
  ASSERT_TRUE(WaitForPopup(program, "Storage inserted: " + stick.string()))
    << PopupText(program) << program.Log();

  /* the backup manager from its link; the location from the picker */
  program.Post([]{ HandleInternalLink("zeplor://dialog/backup"); });
  ASSERT_TRUE(WaitForCaption(program, "Backup manager")) << program.Log();
  ClickButton(program, "Choose location");
  ASSERT_TRUE(WaitForCaption(program, "Choose location")) << program.Log();
  unsigned listed = 0;
  program.OnUI([&]{
    if (auto *w = dynamic_cast<StorageListWidget *>(&TopDialog()->GetWidget()))
      listed = w->GetDevices().size();
  });
  EXPECT_EQ(listed, 1u);

  /* a second stick while the picker is open: the list follows at once,
     the map's pop-up stays quiet under the dialog */
  const fs::path stick2 = media / "STICK2";
  fs::create_directories(stick2);
  WriteMountTable(table, ROOT_LINE + MountLine(40, stick.string()) +
                  MountLine(41, stick2.string()));
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      if (auto *w = dynamic_cast<StorageListWidget *>(&TopDialog()->GetWidget()))
        listed = w->GetDevices().size();
    });
    return listed == 2;
  }, 30s)) << program.Log();
  ClickButton(program, "Select");
  ASSERT_TRUE(WaitForCaption(program, "Backup manager")) << program.Log();
  std::string header;
  program.OnUI([&]{
    auto *c = dynamic_cast<BackupContainer *>(&TopDialog()->GetWidget());
    header = c->GetTarget();
  });
  EXPECT_EQ(header, stick.string());
  EXPECT_EQ(PopupText(program).find("STICK2"), std::string::npos);

  /* a damaged archive lies there already */
  std::string damaged(2048, '\0');
  damaged.replace(0, 9, "waypoints");
  damaged.replace(148, 8, "0001234 ");
  WriteFile(stick / "zeplor_backup_20200101_000000.tar", damaged);

  E2E::MessageBoxes boxes;
  boxes.Install(program);
  ClickButton(program, "Create backup");
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return ListedBackups(program).size() == 2;
  }, 60s)) << boxes.All() << program.Log();
  const auto backups = ListedBackups(program);
  ASSERT_TRUE(backups[0].starts_with("zeplor_backup_2")) << backups[0];
  EXPECT_EQ(backups[1], "zeplor_backup_20200101_000000.tar");
  const fs::path archive = stick / backups[0];

  /* GNU tar gives the files back byte for byte, without the left-outs */
  const fs::path extracted = dir / "extracted";
  fs::create_directories(extracted);
  ASSERT_EQ(std::system(("tar -xf '" + archive.string() + "' -C '" +
                         extracted.string() + "'").c_str()), 0);
  EXPECT_EQ(ReadFile(extracted / "waypoints/cu20.cup"), waypoints);
  EXPECT_EQ(ReadFile(extracted / "legacy.cup"), waypoints);
  EXPECT_EQ(ReadFile(extracted / "checklists/pre-flight.zpc"), "Canopy locked\n");
  EXPECT_FALSE(fs::exists(extracted / "cache"));
  EXPECT_FALSE(fs::exists(extracted / "notes.log"));
  for (auto i = fs::recursive_directory_iterator(extracted);
       i != fs::recursive_directory_iterator(); ++i) {
    if (i->is_regular_file()) {
      EXPECT_TRUE(fs::exists(data / fs::relative(i->path(), extracted)))
        << i->path();
    }
  }

  /* the damaged one is refused with its reason; nothing changes */
  program.OnUI([&]{
    auto *c = dynamic_cast<BackupContainer *>(&TopDialog()->GetWidget());
    c->GetListWidget().GetList().SetCursorIndex(1);
  });
  ClickButton(program, "Restore backup");
  ASSERT_TRUE(boxes.WaitFor("Restore failed.")) << boxes.All() << program.Log();
  EXPECT_TRUE(boxes.WaitFor("tar header checksum mismatch")) << boxes.All();
  EXPECT_FALSE(fs::exists(data / ".restore_tmp"));
  EXPECT_EQ(ReadFile(data / "waypoints/cu20.cup"), waypoints);

  /* the data changes, then the backup comes back */
  WriteFile(data / "waypoints/cu20.cup", "changed");
  WriteFile(data / "checklists/new.zpc", "kept");
  fs::remove(data / "legacy.cup");
  program.OnUI([&]{
    auto *c = dynamic_cast<BackupContainer *>(&TopDialog()->GetWidget());
    c->GetListWidget().GetList().SetCursorIndex(0);
  });
  ClickButton(program, "Restore backup");
  ASSERT_TRUE(boxes.WaitFor("Restore complete.")) << boxes.All() << program.Log();
  EXPECT_TRUE(boxes.WaitFor("The program restarts now.")) << boxes.All();
  EXPECT_TRUE(boxes.WaitFor("Restoring will overwrite existing data. Continue?"));

  EXPECT_EQ(ReadFile(data / "waypoints/cu20.cup"), waypoints);
  EXPECT_EQ(ReadFile(data / "checklists/new.zpc"), "kept");
  /* the top-level file went into its type folder */
  EXPECT_EQ(ReadFile(data / "waypoints/legacy.cup"), waypoints);
  EXPECT_FALSE(fs::exists(data / "legacy.cup"));
  EXPECT_FALSE(fs::exists(data / ".restore_tmp"));
  EXPECT_FALSE(fs::exists(data / ".restore_old"));

  /* the profile is not saved over the restored one; the run restarts */
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    return program.Log().find("Profile: read-only from now on") != std::string::npos;
  }, 30s)) << program.Log();
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    const std::string log = program.Log();
    return log.find("Finished shutdown") != std::string::npos &&
      program.IsRunning() && GetStorageManager() != nullptr;
  }, 120s)) << program.Log();
  program.OnUI([&]{ boxes.hook.reset(); });

  /* after the restart: both sticks are pulled */
  ASSERT_TRUE(program.WaitStarted()) << program.Log();
  WriteMountTable(table, ROOT_LINE);
  EXPECT_TRUE(WaitForPopup(program, "Storage removed: ")) << program.Log();
  const std::string removed = PopupText(program);
  /* one event, the names joined with ", " */
  std::string rest = removed;
  const auto second = rest.find(stick2.string());
  ASSERT_NE(second, std::string::npos) << removed;
  rest.erase(second, stick2.string().size());
  EXPECT_NE(rest.find(stick.string()), std::string::npos) << removed;
  EXPECT_NE(removed.find(", "), std::string::npos) << removed;

  EXPECT_EQ(program.Stop(), 0);
}

TEST(StorageProgram, LogbookExportToStick)
{
  TestUtil::TempDir dir{"storage"};
  const fs::path media = dir / "media", stick = media / "CARD";
  const fs::path table = dir / "mountinfo";
  fs::create_directories(stick);
  WriteMountTable(table, ROOT_LINE + MountLine(50, stick.string()));
  GetMountTableConfig().mountinfo = table.string();

  E2E::Program program;
  program.Profile("StorageMountRoots", media.string());
  const std::string book = "takeoff;landing\n";
  WriteFile(fs::path(program.DataPath()) / "logbook.csv", book);
  ASSERT_TRUE(program.Start()) << program.Log();

  E2E::MessageBoxes boxes;
  boxes.Install(program);
  program.Post([]{ InputEvents::FindEventHandler("Logbook")(""); });
  ASSERT_TRUE(WaitForCaption(program, "Log book")) << program.Log();
  ClickButton(program, "Export");
  ASSERT_TRUE(WaitForCaption(program, "Choose location")) << program.Log();
  ClickButton(program, "Scan");
  EXPECT_TRUE(boxes.WaitFor("Scan: No changes. 1 device(s).")) << boxes.All();
  ClickButton(program, "Select");
  ASSERT_TRUE(boxes.WaitFor("Log book: The log book was copied to " +
                            stick.string() + ".")) << boxes.All();
  EXPECT_EQ(ReadFile(stick / "zeplor_flights/logbook.csv"), book);

  program.OnUI([&]{ boxes.hook.reset(); });
  EXPECT_EQ(program.Stop(), 0);
}
