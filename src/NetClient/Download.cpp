#include "Download.hpp"
#include "Curl/Setup.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"

#include <optional>
#include <stdexcept>

AllocatedPath
ResolveDataPath(std::string_view name)
{
  if (name.starts_with('/'))
    return AllocatedPath{Path{std::string{name}.c_str()}};
  return LocalPath(name);
}

namespace Net {

/**
 * The download behind both entry points: @p expected is checked before
 * the commit, @p digest_out written after it.
 */
static Co::Task<CurlResponse>
CoDownload(CurlGlobal &curl, std::string url,
           std::string username, std::string password,
           AllocatedPath path,
           const SHA256State::Digest *expected,
           SHA256State::Digest *digest_out,
           ProgressListener &progress,
           const DownloadChecks *checks = nullptr)
{
  FileOutputStream file{path, FileOutputStream::Mode::CreateViaTemporary};

  const bool want_digest = expected != nullptr || digest_out != nullptr;
  std::optional<DigestOutputStream<SHA256State>> digest;
  if (want_digest)
    digest.emplace(file);

  OutputStream &sink = want_digest
    ? static_cast<OutputStream &>(*digest)
    : static_cast<OutputStream &>(file);

  CurlEasyHandle easy{url.c_str()};
  ApplyDefaultCurlOptions(easy, checks != nullptr ? checks->kind
                          : Curl::RequestKind::DOWNLOAD);
  easy.SetFollowLocation();
  easy.SetOption(CURLOPT_MAXREDIRS, 10L);
  CurlProgressHolder progress_holder;
  SetCurlProgressCallback(progress_holder, easy, progress);
  easy.SetFailOnError();
  if (checks != nullptr && checks->web_only) {
    easy.SetOption(CURLOPT_PROTOCOLS_STR, "http,https");
    easy.SetOption(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  }
  if (!username.empty())
    easy.SetOption(CURLOPT_USERNAME, username.c_str());
  if (!password.empty())
    easy.SetOption(CURLOPT_PASSWORD, password.c_str());

  CurlResponse response = co_await Curl::CoStreamRequest(curl, std::move(easy),
                                                         sink);

  SHA256State::Digest result{};
  if (want_digest)
    result = digest->GetState().Final();

  if (expected != nullptr && result != *expected)
    /* the stream goes without commit: the old file stays */
    throw std::runtime_error("SHA-256 mismatch of the download");

  if (checks != nullptr && checks->before_commit) {
    /* the bytes are in the temporary file already; it is read by name */
    const auto tmp = FileOutputStream::MakeTemporaryPath(path);
    checks->before_commit(tmp);
  }

  file.Commit();

  if (digest_out != nullptr)
    *digest_out = result;

  co_return response;
}

Co::Task<CurlResponse>
CoDownloadToFile(CurlGlobal &curl, std::string url,
                 std::string username, std::string password,
                 AllocatedPath path, SHA256State::Digest *sha256,
                 ProgressListener &progress)
{
  return CoDownload(curl, std::move(url), std::move(username),
                    std::move(password), std::move(path), nullptr, sha256,
                    progress);
}

Co::Task<CurlResponse>
CoDownloadToFile(CurlGlobal &curl, std::string url, AllocatedPath path,
                 DownloadChecks checks, ProgressListener &progress)
{
  std::optional<SHA256State::Digest> expected;
  if (checks.expected_sha256 != nullptr)
    expected = *checks.expected_sha256;
  checks.expected_sha256 = nullptr;

  /* the coroutine keeps its own copies: the caller's may be gone */
  co_return co_await CoDownload(curl, std::move(url), {}, {}, std::move(path),
                                expected ? &*expected : nullptr, nullptr,
                                progress, &checks);
}

Co::Task<void>
StartDownloadToFile(CurlGlobal &curl, std::string url,
                    std::string username, std::string password,
                    AllocatedPath path,
                    const SHA256State::Digest *expected_sha256,
                    OperationEnvironment &env)
{
  std::optional<SHA256State::Digest> expected;
  if (expected_sha256 != nullptr)
    expected = *expected_sha256;

  co_await CoDownload(curl, std::move(url), std::move(username),
                      std::move(password), std::move(path),
                      expected ? &*expected : nullptr, nullptr, env);
}

} // namespace Net
