#include "GeodataHooks.hpp"
#include "Foundation/OS/FileType.hpp"
#include "Foundation/Util/StringCompare.hpp"

#include <cstring>

const char *
GetDataDirectoryForName(const char *name) noexcept
{
  if (name == nullptr)
    return nullptr;

  if (const FileType type = FindFileTypeForName(name); type != FileType::UNKNOWN)
    return GetFileTypeSubdirectory(type);

  if (std::strcmp(name, "notams.json") == 0 ||
      std::strcmp(name, "repository") == 0 ||
      std::strncmp(name, "user_repository_", 16) == 0)
    return "cache";

  return nullptr;
}
