#include "DataFileName.hpp"

#include <algorithm>
#include <filesystem>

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

std::string
ResolveInsideFolder(const char *folder, std::string_view name)
{
  namespace fs = std::filesystem;
  if (folder == nullptr || *folder == 0 || name.empty())
    return {};

  std::error_code ec;
  fs::path base = fs::weakly_canonical(folder, ec);
  if (ec || base.empty())
    return {};
  if (base.filename().empty())
    base = base.parent_path();

  fs::path path{std::string{name}};
  if (path.is_relative())
    path = base / path;
  const fs::path resolved = fs::weakly_canonical(path, ec);
  if (ec)
    return {};

  const auto [b, r] = std::mismatch(base.begin(), base.end(),
                                    resolved.begin(), resolved.end());
  if (b != base.end() || r == resolved.end())
    return {};
  return resolved.string();
}
