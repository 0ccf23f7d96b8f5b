#pragma once

#include "Foundation/OS/FileType.hpp"
#include "Foundation/Util/Hook.hpp"

#include <string>
#include <vector>

class FileDataField;
class MultiFileDataField;

/**
 * Lets the user fetch files of a type from the file repository and
 * gives the local paths of those downloaded.  Default: nothing can be
 * downloaded (empty).  Installed by the start-up: ShowDownloadFilePicker().
 */
inline Hook<std::vector<std::string>(FileType type)> show_download_file_picker{
  [](FileType) { return std::vector<std::string>{}; }};

/** False for unknown files and IGC flights. */
[[gnu::pure]] bool
CanDownloadFileType(FileType type) noexcept;

/** True when the field's value was set. */
bool
FilePicker(const char *caption, FileDataField &df, const char *help_text,
           bool skip_if_empty = false);

/** True when the selection was confirmed. */
bool
MultiFilePicker(const char *caption, MultiFileDataField &df,
                const char *help_text);
