#include "MountTable.hpp"
#include "Storage/StorageDevice.hpp"
#include "Foundation/IO/FileReader.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Toolkit/Window/Notify.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <system_error>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

MountTableConfig &
GetMountTableConfig() noexcept
{
  static MountTableConfig config;
  return config;
}

std::vector<std::string>
ParseMountRoots(std::string_view list)
{
  std::vector<std::string> roots;
  while (!list.empty()) {
    const auto colon = list.find(':');
    std::string_view part = list.substr(0, colon);
    while (part.size() > 1 && part.ends_with('/'))
      part.remove_suffix(1);
    if (!part.empty())
      roots.emplace_back(part);
    if (colon == list.npos)
      break;
    list.remove_prefix(colon + 1);
  }
  return roots;
}

/** "\040" and the like back to their bytes. */
static std::string
Unescape(std::string_view s)
{
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() &&
        s[i + 1] >= '0' && s[i + 1] <= '3' &&
        s[i + 2] >= '0' && s[i + 2] <= '7' &&
        s[i + 3] >= '0' && s[i + 3] <= '7') {
      out += char((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else
      out += s[i];
  }
  return out;
}

static std::vector<std::string_view>
SplitFields(std::string_view line)
{
  std::vector<std::string_view> fields;
  while (!line.empty()) {
    const auto start = line.find_first_not_of(' ');
    if (start == line.npos)
      break;
    line.remove_prefix(start);
    const auto end = line.find(' ');
    fields.push_back(line.substr(0, end));
    if (end == line.npos)
      break;
    line.remove_prefix(end);
  }
  return fields;
}

std::vector<MountEntry>
ParseMountInfo(std::string_view text)
{
  std::vector<MountEntry> entries;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    const std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == text.npos ? text.size() : nl + 1);

    /* id parent major:minor root mount-point options [optional...] -
       type source super-options */
    const auto fields = SplitFields(line);
    const auto dash = std::find(fields.begin(), fields.end(), "-");
    if (fields.size() < 6 || dash == fields.end() ||
        dash - fields.begin() < 6 || fields.end() - dash < 3)
      continue;

    entries.push_back({Unescape(fields[3]), Unescape(fields[4]),
                       Unescape(dash[1]), Unescape(dash[2])});
  }
  return entries;
}

static constexpr const char *volume_types[] = {
  "vfat", "msdos", "exfat", "ntfs", "ntfs3", "fuseblk", "ext2", "ext3",
  "ext4", "btrfs", "xfs", "f2fs", "hfsplus", "jfs", "reiserfs", "nilfs2",
};

bool
IsVolumeMount(const MountEntry &e, const std::vector<std::string> &roots) noexcept
{
  /* a bind mount of a subdirectory is no volume of its own */
  if (e.root != "/" || !e.source.starts_with("/dev/") || e.mount_point == "/")
    return false;
  if (std::none_of(std::begin(volume_types), std::end(volume_types),
                   [&](const char *t){ return e.fs_type == t; }))
    return false;
  /* the root itself counts too: a stick is often mounted on /mnt */
  return std::any_of(roots.begin(), roots.end(), [&](const std::string &r){
    const std::string_view root = r == "/" ? std::string_view{} : std::string_view{r};
    return e.mount_point == root ||
      (e.mount_point.size() > root.size() + 1 &&
       e.mount_point.starts_with(root) && e.mount_point[root.size()] == '/');
  });
}

/** The canonical path, or empty. */
static std::string
RealPath(const std::string &path) noexcept
{
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) != nullptr ? std::string{buffer}
                                                    : std::string{};
}

static bool
ReadRemovableFlag(const std::string &sys_path) noexcept
{
  const int fd = open((sys_path + "/removable").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  char c = 0;
  const bool one = read(fd, &c, 1) == 1 && c == '1';
  close(fd);
  return one;
}

/** From /sys/block: the partition's disk holds the flag. */
static bool
IsRemovableDevice(const std::string &source) noexcept
{
  const std::string dev = RealPath(source);
  if (dev.empty())
    return false;
  const std::string name = dev.substr(dev.rfind('/') + 1);
  const std::string sys = RealPath("/sys/class/block/" + name);
  if (sys.empty())
    return false;
  if (ReadRemovableFlag(sys))
    return true;
  return ReadRemovableFlag(sys.substr(0, sys.rfind('/')));
}

/** "\x20" in the names of /dev/disk/by-label. */
static std::string
UnescapeLabel(std::string_view s)
{
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' &&
        std::isxdigit((unsigned char)s[i + 2]) &&
        std::isxdigit((unsigned char)s[i + 3])) {
      out += char(std::strtol(std::string{s.substr(i + 2, 2)}.c_str(), nullptr, 16));
      i += 3;
    } else
      out += s[i];
  }
  return out;
}

static std::string
FindLabel(const std::string &source) noexcept
try {
  const std::string dev = RealPath(source);
  if (dev.empty())
    return {};
  DIR *dir = opendir("/dev/disk/by-label");
  if (dir == nullptr)
    return {};
  std::string label;
  while (const dirent *e = readdir(dir)) {
    if (e->d_name[0] == '.')
      continue;
    if (RealPath(std::string{"/dev/disk/by-label/"} + e->d_name) == dev) {
      label = UnescapeLabel(e->d_name);
      break;
    }
  }
  closedir(dir);
  return label;
} catch (...) {
  return {};
}

MountStorageDevice::MountStorageDevice(const std::string &mount_point,
                                       std::string _source,
                                       std::string _label, bool _removable)
  :LocalFilesystemDevice(Path{mount_point.c_str()}),
   source(std::move(_source)), label(std::move(_label)),
   removable(_removable)
{
}

std::string
MountStorageDevice::GetLabel() const
{
  return label;
}

bool
MountStorageDevice::IsWritable() const noexcept
{
  return IsDirectoryWritable(root);
}

std::unique_ptr<OutputStream>
MountStorageDevice::OpenWrite(std::string_view path, bool replace)
{
  /* a card may be pulled mid-write: the old file stays until commit */
  return std::make_unique<FileOutputStream>(Resolve(path),
    replace ? FileOutputStream::Mode::CreateViaTemporary
            : FileOutputStream::Mode::AppendOrCreate);
}

void
MountStorageDevice::CopyOut(std::string_view path, Path local,
                            OperationEnvironment *env)
{
  FileReader reader{Resolve(path)};
  FileOutputStream out{local};
  CopyWithProgress(reader, out, env, reader.GetSize());
  out.Commit();
}

void
MountStorageDevice::CopyIn(Path local, std::string_view path,
                           OperationEnvironment *env)
{
  const auto target = Resolve(path);
  if (const auto parent = target.GetParent(); !parent.IsNull())
    Directory::Create(parent);

  FileReader reader{local};
  FileOutputStream out{target};
  CopyWithProgress(reader, out, env, reader.GetSize());
  out.Commit();
}

std::optional<StorageDevice::Space>
MountStorageDevice::GetFreeSpace() const noexcept
{
  struct statvfs s;
  if (statvfs(root.c_str(), &s) != 0)
    return std::nullopt;
  return Space{std::uint64_t(s.f_blocks) * s.f_frsize,
               std::uint64_t(s.f_bavail) * s.f_frsize};
}

/** The whole file, or empty when it cannot be read. */
static std::string
ReadWholeFile(int fd)
{
  std::string text;
  char buffer[4096];
  while (true) {
    const ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n <= 0)
      break;
    text.append(buffer, std::size_t(n));
  }
  return text;
}

static std::string
ReadWholeFile(const std::string &path)
{
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return {};
  std::string text = ReadWholeFile(fd);
  close(fd);
  return text;
}

std::vector<std::shared_ptr<StorageDevice>>
MountStorageMonitor::Enumerate()
{
  std::vector<std::shared_ptr<StorageDevice>> list;
  std::vector<std::string> seen;
  for (const auto &e : ParseMountInfo(ReadWholeFile(config.mountinfo))) {
    if (!IsVolumeMount(e, config.roots))
      continue;

    /* a later mount over the same point hides the earlier one */
    if (auto i = std::find(seen.begin(), seen.end(), e.mount_point);
        i != seen.end()) {
      list.erase(list.begin() + (i - seen.begin()));
      seen.erase(i);
    }

    seen.push_back(e.mount_point);
    list.push_back(std::make_shared<MountStorageDevice>(e.mount_point,
                     e.source, FindLabel(e.source), IsRemovableDevice(e.source)));
  }
  return list;
}

struct MountHotplugMonitor::Private {
  UI::Notify notify;

  explicit Private(StorageHotplugHandler &handler) noexcept
    :notify([&handler]{ handler.OnStorageTopologyChanged(); }) {}
};

MountHotplugMonitor::MountHotplugMonitor(StorageHotplugHandler &_handler,
                                         std::string _path, bool _via_ui)
  :handler(_handler), path(std::move(_path)), via_ui(_via_ui),
   p(std::make_unique<Private>(_handler))
{
}

MountHotplugMonitor::~MountHotplugMonitor() noexcept
{
  Stop();
}

void
MountHotplugMonitor::Start()
{
  if (thread.joinable())
    return;
  wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd < 0)
    throw std::system_error(errno, std::system_category(),
                            "Failed to create eventfd");
  thread = std::thread{[this]{ Run(); }};
}

void
MountHotplugMonitor::Stop() noexcept
{
  if (thread.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto n = write(wake_fd, &one, sizeof(one));
    thread.join();
  }
  if (wake_fd >= 0) {
    close(wake_fd);
    wake_fd = -1;
  }
  p->notify.ClearNotification();
}

void
MountHotplugMonitor::Run() noexcept
{
  std::string last = ReadWholeFile(path);

  while (true) {
    /* opened anew each time: a test's file may be replaced by a new
       one; the kernel's table marks changes after the open */
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::string now = fd >= 0 ? ReadWholeFile(fd) : std::string{};
    if (now != last) {
      last = std::move(now);
      if (via_ui)
        p->notify.SendNotification();
      else
        handler.OnStorageTopologyChanged();
    }

    struct pollfd fds[2] = {
      {wake_fd, POLLIN, 0},
      {fd, POLLPRI, 0},
    };
    /* the kernel's table signals its changes; a plain file is looked
       at often */
    const int timeout = path.starts_with("/proc/") ? 5000 : 300;
    const int r = poll(fds, fd >= 0 ? 2 : 1, timeout);
    if (fd >= 0)
      close(fd);
    if (r < 0 && errno != EINTR)
      break;
    if (fds[0].revents & POLLIN)
      break;
  }
}
