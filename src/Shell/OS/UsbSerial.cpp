#include "UsbSerial.hpp"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <system_error>

static std::optional<std::uint16_t>
ReadHexId(const std::filesystem::path &path)
{
  std::ifstream file(path);
  std::string text;
  if (!(file >> text))
    return std::nullopt;
  std::uint16_t value;
  const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(),
                                       value, 16);
  if (ec != std::errc{} || p != text.data() + text.size())
    return std::nullopt;
  return value;
}

std::optional<std::string>
FindUsbSerialPort(std::uint16_t vendor, std::uint16_t product,
                  const char *sysfs_tty)
{
  std::error_code error;
  return FindUsbSerialPort(vendor, product, sysfs_tty, error);
}

std::optional<std::string>
FindUsbSerialPort(std::uint16_t vendor, std::uint16_t product,
                  const char *sysfs_tty, std::error_code &error)
{
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(sysfs_tty, ec), end;
  if (ec) {
    error = ec;
    return std::nullopt;
  }
  for (; !ec && it != end; it.increment(ec)) {
    /* the USB device's folder holds the ids, a few levels above the
       tty's "device" */
    fs::path dir = fs::canonical(it->path() / "device", ec);
    if (ec) {
      ec.clear();
      continue;
    }
    for (unsigned depth = 0; depth < 4 && !dir.empty() &&
           dir != dir.root_path(); ++depth, dir = dir.parent_path()) {
      const auto v = ReadHexId(dir / "idVendor");
      if (!v)
        continue;
      if (*v == vendor && ReadHexId(dir / "idProduct") == product)
        return "/dev/" + it->path().filename().string();
      break;
    }
  }
  return std::nullopt;
}
