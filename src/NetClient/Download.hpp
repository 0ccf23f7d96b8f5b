#pragma once

#include "Curl/CoRequest.hpp"
#include "Curl/Limits.hpp"
#include "Foundation/IO/Digest.hpp"
#include "Foundation/OS/Event/CoTask.hpp"
#include "Foundation/OS/Path.hpp"

#include <functional>
#include <string>
#include <string_view>

class CurlGlobal;
class OperationEnvironment;
class ProgressListener;

/**
 * Where a download named @p name goes: an absolute path (beginning with
 * "/") as it is, anything else inside the primary data directory.  Names
 * from outside must have been checked before they get here.
 */
AllocatedPath
ResolveDataPath(std::string_view name);

namespace Net {

/**
 * A coroutine on the I/O loop that downloads @p url into @p path through
 * the temporary file "<path>.tmp", which replaces the target only when
 * the whole body arrived: on any failure (transfer, HTTP status of 400
 * or more, disk) the target keeps its old content and no temporary file
 * is left.  Follows up to 10 redirects; the limits are those of a data
 * file download.  An empty @p username or
 * @p password is not sent.  With @p sha256, the body's digest is written
 * there after the commit.  Yields the status and headers.
 */
Co::Task<CurlResponse>
CoDownloadToFile(CurlGlobal &curl, std::string url,
                 std::string username, std::string password,
                 AllocatedPath path, SHA256State::Digest *sha256,
                 ProgressListener &progress);

/**
 * As CoDownloadToFile(), for a caller that knows the file's SHA-256: with
 * @p expected_sha256, a body of another digest fails before the commit,
 * so the target keeps its old content.  Progress goes to @p env.
 */
Co::Task<void>
StartDownloadToFile(CurlGlobal &curl, std::string url,
                    std::string username, std::string password,
                    AllocatedPath path,
                    const SHA256State::Digest *expected_sha256,
                    OperationEnvironment &env);

/**
 * What a download checks before its commit, beside the body's digest.
 */
struct DownloadChecks {
  /** the body's SHA-256 must be this one */
  const SHA256State::Digest *expected_sha256 = nullptr;

  /** only http and https, also for redirects: an address from outside
      must not make libcurl read "file://" or speak another protocol */
  bool web_only = false;

  /** called with the finished temporary file before the commit; it
      throws to refuse the file, which leaves the old target */
  std::function<void(Path tmp_path)> before_commit;

  /** what the file is: its time-out and largest size */
  Curl::RequestKind kind = Curl::RequestKind::DOWNLOAD;
};

/**
 * CoDownloadToFile() with the @p checks; any failed check leaves the
 * target as it was and no temporary file.
 */
Co::Task<CurlResponse>
CoDownloadToFile(CurlGlobal &curl, std::string url, AllocatedPath path,
                 DownloadChecks checks, ProgressListener &progress);

} // namespace Net
