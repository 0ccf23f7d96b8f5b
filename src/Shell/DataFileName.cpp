#include "DataFileName.hpp"

bool
IsDataDirectoryName(std::string_view name) noexcept
{
  if (name.empty() || name.front() == '/')
    return false;

  while (!name.empty()) {
    const auto slash = name.find('/');
    const std::string_view component = name.substr(0, slash);
    if (component == "..")
      return false;
    if (slash == name.npos)
      break;
    name.remove_prefix(slash + 1);
  }
  return true;
}

bool
IsPlainDataFileName(std::string_view name) noexcept
{
  if (name.empty() || name == "." || name == "..")
    return false;
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f)
      return false;
  }
  return true;
}
