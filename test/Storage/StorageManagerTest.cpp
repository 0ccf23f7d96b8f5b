#include "Storage/StorageManager.hpp"
#include "Storage/OS/MountTable.hpp"
#include "Storage/BackupManagerDialog.hpp"
#include "StorageTestUtil.hpp"
#include "support/TempDir.hpp"
#include "Foundation/IO/FileReader.hpp"
#include "Foundation/IO/FileOutputStream.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <set>
#include <thread>

using namespace StorageTest;
using TestUtil::ReadFile;
using TestUtil::WriteFile;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string
MountLine(unsigned id, const std::string &mount_point, const char *type = "vfat",
          const char *source = "/dev/sdb1", const char *root = "/")
{
  return std::to_string(id) + " 1 8:17 " + root + " " + mount_point +
    " rw,nosuid,nodev shared:1 - " + type + " " + source + " rw\n";
}

bool
WaitUntil(const std::function<bool()> &f, std::chrono::milliseconds timeout = 20s)
{
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!f()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

struct Recorder final : StorageEventListener {
  std::vector<std::string> texts;
  void OnStorageEvent(const StorageEvent &event) noexcept override {
    texts.push_back(FormatStorageEvent(event));
  }
};

} // namespace

TEST(MountTable, ParseAndFilter)
{
  const std::vector<std::string> roots{"/media", "/run/media"};
  struct Case { std::string line; bool volume; };
  const Case cases[] = {
    {MountLine(1, "/media/pilot/CARD"), true},
    {MountLine(2, "/run/media/pilot/USB\\040STICK", "exfat"), true},
    {MountLine(3, "/media/pilot/disk", "ext4", "/dev/nvme0n1p3"), true},
    {MountLine(4, "/", "ext4", "/dev/sda1"), false},
    {MountLine(5, "/media/ram", "tmpfs", "tmpfs"), false},
    {MountLine(6, "/media/net", "nfs4", "server:/export"), false},
    {MountLine(7, "/media/cd", "iso9660", "/dev/sr0"), false},
    {MountLine(8, "/media/bind", "vfat", "/dev/sdb1", "/sub"), false},
    {MountLine(9, "/media"), true},
    {MountLine(10, "/mediaX/card"), false},
    {MountLine(11, "/mnt/card"), false},
  };
  std::string text;
  for (const auto &c : cases)
    text += c.line;
  text += "garbage line\n";

  const auto entries = ParseMountInfo(text);
  ASSERT_EQ(entries.size(), std::size(cases));
  EXPECT_EQ(entries[1].mount_point, "/run/media/pilot/USB STICK");
  for (std::size_t i = 0; i < entries.size(); ++i)
    EXPECT_EQ(IsVolumeMount(entries[i], roots), cases[i].volume) << cases[i].line;

  EXPECT_EQ(ParseMountRoots("/a:/b/::/c"),
            (std::vector<std::string>{"/a", "/b", "/c"}));
}

TEST(StorageManager, EventsFollowTheMountTable)
{
  TestUtil::TempDir dir{"mounts"};
  const auto media = dir / "media";
  fs::create_directories(media / "A");
  fs::create_directories(media / "B");
  const auto table = (dir / "mountinfo").string();
  MountTableConfig config{table, {media.string()}};
  WriteFile(table, MountLine(1, (media / "A").string()));

  StorageManager manager{{}, std::make_unique<MountStorageMonitor>(config), {}};
  Recorder recorder;
  manager.AddListener(recorder);
  manager.Start();
  ASSERT_EQ(manager.GetDevices().size(), 1u);
  const auto first = manager.GetDevices().front();
  EXPECT_EQ(first->GetId(), (media / "A").string());
  EXPECT_TRUE(first->IsWritable());

  /* the same volume again (another mount id): no event, same object */
  WriteFile(table, MountLine(7, (media / "A").string()));
  EXPECT_FALSE(manager.RescanNow());
  EXPECT_EQ(manager.GetDevices().front(), first);

  /* moved from A to B: one removal and one insertion */
  WriteFile(table, MountLine(8, (media / "B").string(), "vfat", "/dev/sdc1"));
  manager.DeliverPendingEvents();
  EXPECT_EQ(recorder.texts,
            (std::vector<std::string>{"Storage inserted: " + (media / "B").string(),
                                      "Storage removed: " + (media / "A").string()}));

  /* a device found by name; others become directory devices */
  EXPECT_EQ(FindStorageDeviceForPath(nullptr), nullptr);
  EXPECT_EQ(FindStorageDeviceForPath("content://x"), nullptr);
  EXPECT_NE(FindStorageDeviceForPath("/somewhere"), nullptr);
  manager.RemoveListener(recorder);
}

namespace {

/** Enumerates on request: each call waits until the test releases it. */
struct GatedMonitor final : StorageMonitor {
  std::mutex mutex;
  std::condition_variable cond;
  unsigned calls = 0, released = 0;
  unsigned devices = 0;

  std::vector<std::shared_ptr<StorageDevice>> Enumerate() override {
    std::unique_lock lock{mutex};
    const unsigned n = ++calls;
    cond.notify_all();
    cond.wait(lock, [&]{ return released >= n; });
    std::vector<std::shared_ptr<StorageDevice>> v;
    for (unsigned i = 0; i < devices; ++i)
      v.push_back(std::make_shared<LocalFilesystemDevice>(
        Path{("/d" + std::to_string(i)).c_str()}));
    return v;
  }

  void Release(unsigned n, unsigned _devices) {
    const std::lock_guard lock{mutex};
    released = n;
    devices = _devices;
    cond.notify_all();
  }

  bool WaitForCall(unsigned n) {
    std::unique_lock lock{mutex};
    return cond.wait_for(lock, 20s, [&]{ return calls >= n; });
  }
};

} // namespace

TEST(StorageManager, RescanRequestsCoalesce)
{
  auto owned = std::make_unique<GatedMonitor>();
  GatedMonitor &monitor = *owned;
  std::atomic_uint notified{0};
  StorageManager manager{[&]{ ++notified; }, std::move(owned), {}};

  manager.OnStorageTopologyChanged();
  ASSERT_TRUE(monitor.WaitForCall(1));
  /* two changes during the scan: one more scan */
  manager.OnStorageTopologyChanged();
  manager.OnStorageTopologyChanged();
  monitor.Release(1, 1);
  ASSERT_TRUE(monitor.WaitForCall(2));
  monitor.Release(2, 2);
  ASSERT_TRUE(WaitUntil([&]{ return !manager.IsScanning(); }));
  EXPECT_EQ(monitor.calls, 2u);
  EXPECT_EQ(notified, 2u);

  Recorder recorder;
  manager.AddListener(recorder);
  manager.DeliverPendingEvents();
  ASSERT_EQ(recorder.texts.size(), 1u);
  EXPECT_TRUE(recorder.texts[0] == "Storage inserted: /d1" ||
              recorder.texts[0] == "Storage inserted: /d0") << recorder.texts[0];
  manager.RemoveListener(recorder);
}

TEST(StorageManager, DestructionWaitsForTheScan)
{
  auto owned = std::make_unique<GatedMonitor>();
  GatedMonitor &monitor = *owned;
  std::atomic_uint notified{0};
  auto manager = std::make_unique<StorageManager>([&]{ ++notified; },
                                                  std::move(owned), nullptr);
  manager->OnStorageTopologyChanged();
  ASSERT_TRUE(monitor.WaitForCall(1));
  std::thread releaser{[&]{
    std::this_thread::sleep_for(100ms);
    monitor.Release(1, 3);
  }};
  manager.reset();
  releaser.join();
  /* stopping was set before the scan ended: nothing was handed over */
  EXPECT_EQ(notified, 0u);
}

TEST(StorageManager, HotplugMonitorWatchesTheFile)
{
  TestUtil::TempDir dir{"mounts"};
  const auto table = (dir / "mountinfo").string();
  WriteFile(table, "");

  struct Handler final : StorageHotplugHandler {
    std::atomic_uint calls{0};
    void OnStorageTopologyChanged() noexcept override { ++calls; }
  } handler;

  MountHotplugMonitor monitor{handler, table, false};
  monitor.Start();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(handler.calls, 0u);
  /* a new file in place of the old, as a test writes one */
  WriteFile(table + ".new", MountLine(1, "/media/x"));
  fs::rename(table + ".new", table);
  EXPECT_TRUE(WaitUntil([&]{ return handler.calls == 1; }));
  monitor.Stop();

  /* the kernel's own table can be watched too */
  MountHotplugMonitor proc{handler, "/proc/self/mountinfo", false};
  proc.Start();
  proc.Stop();
}

TEST(StorageDevice, CopyAndProbe)
{
  /* 65,537 bytes: two blocks */
  TestEnvironment env;
  StringReader r{std::string(65537, 'c')};
  StringStream out;
  CopyWithProgress(r, out, &env, 65537);
  EXPECT_EQ(env.ranges, std::vector<unsigned>{2});
  EXPECT_EQ(env.positions, (std::vector<unsigned>{0, 1, 2}));
  EXPECT_EQ(out.data.size(), 65537u);

  TestEnvironment quiet;
  StringReader empty{""};
  CopyWithProgress(empty, out, &quiet, 0);
  EXPECT_TRUE(quiet.ranges.empty());

  TestUtil::TempDir dir{"device"};
  EXPECT_TRUE(IsDirectoryWritable(Path{dir.c_str()}));
  EXPECT_FALSE(IsDirectoryWritable(Path{(dir / "missing").c_str()}));
  std::string deep = dir.string();
  while (deep.size() + 16 <= 259)
    deep += "/x";
  fs::create_directories(deep);
  EXPECT_FALSE(IsDirectoryWritable(Path{deep.c_str()}));

  /* listing, the one-level parent of a copy, and backup files */
  LocalFilesystemDevice device{Path{dir.c_str()}};
  WriteFile(dir / "local.csv", "a;b\n");
  device.CopyIn(Path{(dir / "local.csv").c_str()}, "zeplor_flights/logbook.csv",
                nullptr);
  EXPECT_EQ(ReadFile(dir / "zeplor_flights/logbook.csv"), "a;b\n");
  EXPECT_TRUE(fs::exists(dir / "local.csv"));
  WriteFile(dir / "OLD.TAR", "");
  WriteFile(dir / "zeplor_backup_20260101_000000.tar", "x");
  fs::create_directories(dir / "x.tar");

  std::set<std::string> names;
  for (const auto &e : ListBackupFiles(device))
    names.insert(e.name);
  EXPECT_EQ(names, (std::set<std::string>{"OLD.TAR",
                                          "zeplor_backup_20260101_000000.tar"}));
  for (const auto &e : device.ListEntries({})) {
    if (e.name == "OLD.TAR") {
      EXPECT_FALSE(e.size.has_value());
    } else if (e.name == "x.tar") {
      EXPECT_FALSE(e.size || e.last_modified_ms);
    }
  }

  EXPECT_TRUE(device.DeleteFile("OLD.TAR"));
  EXPECT_FALSE(device.DeleteFile("OLD.TAR"));
  EXPECT_FALSE(device.DeleteFile("x.tar"));
}
