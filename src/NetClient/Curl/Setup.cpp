#include "Setup.hpp"
#include "Easy.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <mutex>

namespace Curl {

const char *
GetUserAgent() noexcept
{
  static char buffer[32];
  static std::once_flag once;
  std::call_once(once, []{
    std::snprintf(buffer, sizeof(buffer), "Zeplor/%s", user_agent_version());
  });
  return buffer;
}

} // namespace Curl

void
ApplyDefaultCurlOptions(CurlEasyHandle &easy, const Curl::Limits &limits)
{
  easy.SetOption(CURLOPT_USERAGENT, Curl::GetUserAgent());
  easy.SetOption(CURLOPT_NOSIGNAL, 1L);
  easy.SetOption(CURLOPT_CONNECTTIMEOUT, 10L);
  easy.SetOption(CURLOPT_HTTPAUTH, static_cast<unsigned long>(CURLAUTH_ANY));

  easy.StoreLimits(limits);
  easy.SetOption(CURLOPT_TIMEOUT_MS,
                 std::max<long>(1, static_cast<long>(limits.timeout.count())));
  easy.SetOption(CURLOPT_LOW_SPEED_LIMIT, std::max(1L, limits.low_speed_bytes));
  easy.SetOption(CURLOPT_LOW_SPEED_TIME,
                 std::max<long>(1, static_cast<long>(limits.low_speed_time.count())));
  /* refuses an announced length at once; the write callbacks count the
     bytes of an answer without one */
  if (limits.max_body > 0 &&
      limits.max_body <= std::uint64_t(std::numeric_limits<curl_off_t>::max()))
    easy.SetOffsetOption(CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(limits.max_body));
}

void
ApplyDefaultCurlOptions(CurlEasyHandle &easy, Curl::RequestKind kind)
{
  ApplyDefaultCurlOptions(easy, Curl::limits_for(kind));
}

void
ApplyDefaultCurlOptions(CurlEasyHandle &easy)
{
  ApplyDefaultCurlOptions(easy, easy.GetLimits());
}

static int
ProgressCallback(void *clientp, curl_off_t dltotal, curl_off_t dlnow,
                 curl_off_t ultotal, curl_off_t ulnow) noexcept
{
  const auto &holder = *static_cast<const CurlProgressHolder *>(clientp);
  const curl_off_t total = dltotal + ultotal;
  if (holder.listener != nullptr && total > 0 && total <= 0xffffffff) {
    holder.listener->SetProgressRange(static_cast<unsigned>(total));
    const curl_off_t position = (dltotal != 0 ? dlnow : 0) +
      (ultotal != 0 ? ulnow : 0);
    holder.listener->SetProgressPosition(static_cast<unsigned>(position));
  }

  return 0;
}

void
SetCurlProgressCallback(CurlProgressHolder &holder, CurlEasyHandle &easy,
                        ProgressListener &listener)
{
  holder.listener = &listener;
  easy.SetOption(CURLOPT_XFERINFOFUNCTION, &ProgressCallback);
  easy.SetOption(CURLOPT_XFERINFODATA, static_cast<void *>(&holder));
  easy.SetOption(CURLOPT_NOPROGRESS, 0L);
}
