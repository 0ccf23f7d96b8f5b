#pragma once

#include "Foundation/IO/Digest.hpp"
#include "Foundation/OS/FileType.hpp"
#include "Foundation/OS/Path.hpp"

/**
 * Downloads @p uri into @p path through the queue under a modal progress
 * dialog with Cancel; @p type and @p sha256 are checked before the file
 * replaces the old one (see Net::DownloadManager::Enqueue()).  Returns the file's full path; null when the pilot
 * cancelled (the download is cancelled then).
 *
 * @throws the download's error
 */
AllocatedPath
DownloadWithProgressDialog(const char *caption, const char *uri,
                           const char *path,
                           FileType type = FileType::UNKNOWN,
                           const SHA256State::Digest *sha256 = nullptr);
