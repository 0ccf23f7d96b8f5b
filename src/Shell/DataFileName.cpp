#include "DataFileName.hpp"
#include "Foundation/Util/StringCompare.hpp"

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

bool
IsTaskFileName(std::string_view name) noexcept
{
  if (!IsDataDirectoryName(name))
    return false;

  /* a file written elsewhere may separate with "\" */
  std::string_view rest = name;
  while (true) {
    const auto separator = rest.find_first_of("/\\");
    if (rest.substr(0, separator) == "..")
      return false;
    if (separator == rest.npos)
      break;
    rest.remove_prefix(separator + 1);
  }

  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f)
      return false;
  }

  /* a stem, then ".tsk" in any case */
  constexpr std::string_view extension = ".tsk";
  return rest.size() > extension.size() &&
    StringEndsWithIgnoreCase(rest, extension);
}
