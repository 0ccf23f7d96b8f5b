#pragma once

#include "Foundation/OS/FileType.hpp"
#include "Foundation/OS/Path.hpp"

#include <stdexcept>
#include <string>

/**
 * The plausibility of a downloaded file for its declared type, from its
 * first 4096 bytes: 0 accepted, 1 not checked, 2 unreadable, 3 empty,
 * 4 a web page, 5 does not look like the type.
 */
unsigned
CheckDownloadedFile(Path path, FileType type) noexcept;

/** The message of a check code, null for 0 and 1. */
[[gnu::pure]] const char *
GetDownloadCheckMessage(unsigned code) noexcept;

/** A download refused by CheckDownloadedFile() before its commit. */
class DownloadCheckError : public std::runtime_error {
  unsigned code;

public:
  DownloadCheckError(unsigned _code, const std::string &message)
    :std::runtime_error(message), code(_code) {}

  unsigned GetCode() const noexcept {
    return code;
  }
};
