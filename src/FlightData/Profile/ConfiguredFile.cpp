#include "ConfiguredFile.hpp"
#include "Profile.hpp"
#include "Foundation/IO/FileReader.hpp"
#include "Foundation/IO/ZipArchive.hpp"

std::unique_ptr<FileReader>
OpenConfiguredFile(std::string_view key)
{
  const AllocatedPath path = Profile::GetPath(key);
  if (path.IsNull())
    return nullptr;

  return std::make_unique<FileReader>(path);
}

std::optional<ZipArchive>
OpenMapFile()
{
  const AllocatedPath path = Profile::GetPath("MapFile");
  if (path.IsNull())
    return std::nullopt;

  return std::optional<ZipArchive>{std::in_place, path};
}
