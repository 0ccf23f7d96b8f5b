#include "SerialPortDetection.hpp"
#include "Device/Port/SerialPort.hpp"
#include "Foundation/IO/WholeFile.hpp"
#include "Foundation/Util/StringStrip.hpp"
#include "Foundation/Util/TruncateString.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/* the lengths the picker takes of outside names */
constexpr std::size_t MAX_BLUETOOTH_NAME = 128;
constexpr std::size_t MAX_FRIENDLY_NAME = 256;

struct DirCloser {
  void operator()(DIR *d) const noexcept { closedir(d); }
};

using DirPtr = std::unique_ptr<DIR, DirCloser>;

/** The names in a directory (without "." and ".."); nullopt when it
    cannot be read. */
std::optional<std::vector<std::string>>
ListDirectory(const std::string &path)
{
  const DirPtr dir{opendir(path.c_str())};
  if (!dir)
    return std::nullopt;

  std::vector<std::string> names;
  while (const dirent *e = readdir(dir.get())) {
    const std::string_view name = e->d_name;
    if (name != "." && name != "..")
      names.emplace_back(name);
  }

  return names;
}

std::optional<std::string>
ReadLink(const std::string &path)
{
  char buffer[PATH_MAX];
  const ssize_t n = readlink(path.c_str(), buffer, sizeof(buffer));
  if (n <= 0 || std::size_t(n) >= sizeof(buffer))
    return std::nullopt;
  return std::string{buffer, std::size_t(n)};
}

std::string
RealPath(const std::string &path)
{
  char *resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr)
    return {};
  std::string result{resolved};
  std::free(resolved);
  return result;
}

bool
IsRegularFile(const std::string &path) noexcept
{
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

/**
 * Text from a device or another program, made fit for a list: at most
 * @p max_size - 1 bytes, cut at a whole character, control characters
 * as blanks, trimmed; empty when it is not UTF-8.
 */
std::string
CleanText(std::string_view text, std::size_t max_size)
{
  text = StripString(text);
  if (!ValidateUTF8View(text))
    return {};

  std::string buffer(max_size, '\0');
  const char *end = CopyTruncateString(buffer.data(), max_size, text);
  buffer.resize(end - buffer.data());

  for (char &ch : buffer)
    if ((unsigned char)ch < 0x20 || ch == 0x7f)
      ch = ' ';

  return std::string{StripString(buffer)};
}

/** A small sysfs attribute without its line end; empty when missing. */
std::string
ReadAttribute(const std::string &path)
{
  char buffer[512];
  if (!IsRegularFile(path) || !ReadFileToBuffer(path.c_str(), buffer, sizeof(buffer)))
    return {};
  return CleanText(buffer, MAX_FRIENDLY_NAME);
}

/** "00:11:22:AA:BB:CC" → "001122aabbcc"; empty for other names. */
std::string
AddressKey(std::string_view name)
{
  if (name.size() != 17)
    return {};

  std::string key;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char ch = name[i];
    if (i % 3 == 2) {
      if (ch != ':')
        return {};
    } else if ((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f')) {
      key.push_back(ch);
    } else if (ch >= 'A' && ch <= 'F') {
      key.push_back(char(ch - 'A' + 'a'));
    } else {
      return {};
    }
  }

  return key;
}

/**
 * The paired devices that BlueZ keeps: "<adapter>/<address>/info", whose
 * "[General]" section holds "Name=" and "SupportedTechnologies=".  A
 * device that speaks only LE goes to @p le_names.
 */
bool
ReadBluetoothNames(const std::string &storage, BluetoothNameMap &classic_names,
                   BluetoothNameMap &le_names)
{
  auto adapters = ListDirectory(storage);
  if (!adapters)
    return false;

  std::sort(adapters->begin(), adapters->end());

  for (const auto &adapter : *adapters) {
    auto devices = ListDirectory(storage + '/' + adapter);
    if (!devices)
      continue;

    std::sort(devices->begin(), devices->end());

    for (const auto &device : *devices) {
      const std::string key = AddressKey(device);
      if (key.empty())
        continue;

      const std::string info = storage + '/' + adapter + '/' + device + "/info";
      if (!IsRegularFile(info))
        continue;

      FILE *file = std::fopen(info.c_str(), "r");
      if (file == nullptr)
        continue;

      std::string name, technologies;
      bool general = false;
      char line[1024];
      while (std::fgets(line, sizeof(line), file) != nullptr) {
        const std::string_view l = StripString(line);
        if (l.starts_with('['))
          general = l == "[General]";
        else if (general && l.starts_with("Name="))
          name = CleanText(l.substr(5), MAX_BLUETOOTH_NAME);
        else if (general && l.starts_with("SupportedTechnologies="))
          technologies = l.substr(22);
      }
      std::fclose(file);

      if (name.empty())
        continue;

      const bool le_only = technologies.find("LE") != technologies.npos &&
        technologies.find("BR/EDR") == technologies.npos;
      (le_only ? le_names : classic_names)[key] = std::move(name);
    }
  }

  return true;
}

/** Kernel device names in order, numbers by value ("ttyS2" < "ttyS10"). */
bool
NaturalLess(std::string_view a, std::string_view b) noexcept
{
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const bool da = a[i] >= '0' && a[i] <= '9';
    const bool db = b[j] >= '0' && b[j] <= '9';
    if (da && db) {
      std::size_t ei = i, ej = j;
      while (ei < a.size() && a[ei] >= '0' && a[ei] <= '9') ++ei;
      while (ej < b.size() && b[ej] >= '0' && b[ej] <= '9') ++ej;
      std::string_view na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
      while (na.size() > 1 && na.front() == '0') na.remove_prefix(1);
      while (nb.size() > 1 && nb.front() == '0') nb.remove_prefix(1);
      if (na.size() != nb.size())
        return na.size() < nb.size();
      if (na != nb)
        return na < nb;
      i = ei;
      j = ej;
    } else {
      if (a[i] != b[j])
        return a[i] < b[j];
      ++i;
      ++j;
    }
  }

  return a.size() - i < b.size() - j;
}

/** The stable "/dev/serial/by-id" name of each kernel device. */
std::map<std::string, std::string, std::less<>>
ReadDeviceIds(const std::string &by_id, bool &readable)
{
  std::map<std::string, std::string, std::less<>> ids;

  auto names = ListDirectory(by_id);
  readable = names.has_value();
  if (!names)
    return ids;

  /* several links to one device: the first name wins, whatever the
     directory order */
  std::sort(names->begin(), names->end());

  for (const auto &name : *names) {
    const auto target = ReadLink(by_id + '/' + name);
    if (!target)
      continue;

    const auto slash = target->rfind('/');
    const std::string device = slash == target->npos
      ? *target : target->substr(slash + 1);
    if (!device.empty())
      ids.emplace(device, "/dev/serial/by-id/" + name);
  }

  return ids;
}

/** The description of the USB device above @p device (a real sysfs
    path): "manufacturer product"; empty when it is no USB device. */
std::string
ReadUsbDescription(std::string device, const std::string &sysfs_devices)
{
  while (device.size() > sysfs_devices.size() &&
         device.starts_with(sysfs_devices)) {
    if (IsRegularFile(device + "/idVendor")) {
      const std::string manufacturer = ReadAttribute(device + "/manufacturer");
      const std::string product = ReadAttribute(device + "/product");
      if (manufacturer.empty() || product.starts_with(manufacturer))
        return product;
      if (product.empty())
        return manufacturer;
      return CleanText(manufacturer + ' ' + product, MAX_FRIENDLY_NAME);
    }

    device.erase(device.rfind('/'));
  }

  return {};
}

SerialPortDetection
Detect(std::string_view root_view)
{
  const std::string root{root_view};
  SerialPortDetection result;

  BluetoothNameMap classic_names, le_names;
  result.bluetooth_names_readable =
    result.bluetooth_le_names_readable =
    ReadBluetoothNames(root + "/var/lib/bluetooth", classic_names, le_names);

  const std::string tty_class = root + "/sys/class/tty";
  auto ttys = ListDirectory(tty_class);
  if (!ttys)
    return result;
  result.serial_ports_found = true;

  const auto ids = ReadDeviceIds(root + "/dev/serial/by-id",
                                 result.device_ids_readable);

  const std::string real_root = root.empty() ? std::string{} : RealPath(root);
  const std::string sysfs_devices = RealPath(root + "/sys/devices");

  std::sort(ttys->begin(), ttys->end(), NaturalLess);

  for (const auto &name : *ttys) {
    const std::string dir = tty_class + '/' + name;
    const bool rfcomm = name.starts_with("rfcomm");
    const bool has_device = ReadLink(dir + "/device").has_value();
    if (!has_device && !rfcomm)
      /* a virtual terminal, a pseudo-terminal or the console */
      continue;

    /* the serial core lists every possible UART; type 0 means that none
       answered at this address */
    if (ReadAttribute(dir + "/type") == "0")
      continue;

    std::string sysfs_path, friendly;
    if (has_device) {
      const std::string device = RealPath(dir + "/device");
      if (!sysfs_devices.empty())
        friendly = ReadUsbDescription(device, sysfs_devices);
      sysfs_path = device.starts_with(real_root)
        ? device.substr(real_root.size()) : device;
    }

    const auto id = ids.find(name);
    const std::string device_path = id != ids.end() ? id->second : sysfs_path;
    const std::string port_name = "/dev/" + name;
    const std::string address = rfcomm ? ReadAttribute(dir + "/address") : std::string{};

    const SerialPortEntry entry{
      port_name, name, device_path, friendly, address,
    };
    result.ports.push_back(ClassifySerialPort(entry, classic_names, le_names));
  }

  UnhideWithoutOutgoingBluetooth(result.ports);
  return result;
}

} // namespace

SerialPortDetection
DetectSerialPorts(std::string_view root) noexcept
{
  try {
    return Detect(root);
  } catch (...) {
    /* out of memory: no list */
    return {};
  }
}

bool
SerialPortExists(std::string_view path, std::string_view root_view) noexcept
try {
  if (path.empty())
    return false;

  const std::string root{root_view};
  const std::string device = root + GetSerialDevicePath(path);
  struct stat st;
  if (stat(device.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
    return false;

  /* a link such as /dev/serial/by-id/... names the kernel's tty */
  std::string real = RealPath(device);
  if (real.empty())
    real = device;
  const auto slash = real.rfind('/');
  const std::string name = slash == real.npos ? real : real.substr(slash + 1);
  return ReadAttribute(root + "/sys/class/tty/" + name + "/type") != "0";
} catch (...) {
  return false;
}
