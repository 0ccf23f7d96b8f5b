#include "Overlays.hpp"
#include "NetClient/Curl/CoRequest.hpp"
#include "NetClient/Curl/Easy.hpp"
#include "NetClient/Curl/Setup.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace PCMet {

namespace {

constexpr const char *kAreaNames[] = {"Nord", "Süd"};
constexpr const char *kAreaCodes[] = {"nord", "sued"};
constexpr char kPrefix[] = "nb_cosde_ome";
constexpr unsigned kLevel = 3000;
constexpr std::size_t kMaxURL = 256;

const char *
AreaCode(unsigned area) noexcept
{
  return kAreaCodes[area < 2 ? area : 0];
}

/** Among the matching files, the newest one not dated in the future. */
class LatestOverlayVisitor final : public File::Visitor {
  const std::chrono::system_clock::time_point now =
    std::chrono::system_clock::now();
  std::chrono::system_clock::time_point best_time{};

public:
  AllocatedPath best;

  void Visit(Path path, Path) override {
    const auto t = File::GetLastModification(path);
    if (t > now || (!best.IsNull() && t <= best_time))
      return;
    best = AllocatedPath{path};
    best_time = t;
  }
};

AllocatedPath
FindLatestOverlay(unsigned area, unsigned level, unsigned step)
{
  char pattern[128];
  std::snprintf(pattern, sizeof(pattern), "%s_%s_lv_%06u_p_%03u_*.tiff",
                kPrefix, AreaCode(area), level, step);
  LatestOverlayVisitor visitor;
  Directory::VisitFiles(MakeCacheSubdirectory("pc_met"), pattern, visitor);
  return std::move(visitor.best);
}

unsigned
RunHour(const BrokenDateTime &now_utc) noexcept
{
  return now_utc.hour - now_utc.hour % 3;
}

} // namespace

OverlayInfo::OverlayInfo(const OverlayInfo &src)
  :area(src.area), level(src.level), step(src.step), label(src.label),
   path(src.path.Clone())
{
}

OverlayInfo &
OverlayInfo::operator=(const OverlayInfo &src)
{
  if (this != &src)
    *this = OverlayInfo{src};
  return *this;
}

bool
HasFtpCredentials(const WeatherSettings::PCMet &settings) noexcept
{
  return !settings.ftp_username.empty() && !settings.ftp_password.empty();
}

std::vector<OverlayInfo>
ListOverlays()
{
  std::vector<OverlayInfo> list;
  for (unsigned area = 0; area < 2; ++area) {
    for (unsigned step = 2; step <= 6; ++step) {
      char label[64];
      std::snprintf(label, sizeof(label), "%s %s %um +%uh", "Vertikal",
                    kAreaNames[area], kLevel, step);
      CropIncompleteUTF8(label);
      list.push_back({area, kLevel, step, label,
                      FindLatestOverlay(area, kLevel, step)});
    }
  }
  return list;
}

std::string
FormatRun(const BrokenDateTime &now_utc)
{
  char buffer[16];
  std::snprintf(buffer, sizeof(buffer), "%04u", RunHour(now_utc) * 100);
  return buffer;
}

std::string
MakeOverlayFileName(const OverlayInfo &info, const BrokenDateTime &now_utc)
{
  char name[kMaxURL];
  std::snprintf(name, sizeof(name), "%s_%s_lv_%06u_p_%03u_%s.tiff", kPrefix,
                AreaCode(info.area), info.level, info.step,
                FormatRun(now_utc).c_str());
  return name;
}

Co::Task<Overlay>
CoDownloadOverlay(OverlayInfo info, BrokenDateTime now_utc,
                  WeatherSettings::PCMet settings, CurlGlobal &curl,
                  OperationEnvironment &env)
{
  const std::string_view base{settings.ftp_url.c_str()};
  const bool tls = base.starts_with("ftps://");
  if (!tls && !base.starts_with("ftp://"))
    throw std::runtime_error("The pc_met FTP address is not an ftp:// or ftps:// address");

  const std::string name = MakeOverlayFileName(info, now_utc);
  std::string url{base};
  url += '/';
  url += name;
  if (url.size() >= kMaxURL)
    url.resize(kMaxURL - 1);

  const auto path = AllocatedPath::Build(MakeCacheSubdirectory("pc_met"),
                                         name);

  {
    FileOutputStream file{path, FileOutputStream::Mode::CreateViaTemporary};

    CurlEasyHandle easy{url.c_str()};
    ApplyDefaultCurlOptions(easy, Curl::RequestKind::FORECAST);
    CurlProgressHolder progress_holder;
    SetCurlProgressCallback(progress_holder, easy, env);
    easy.SetFailOnError();
    /* FTP only, no redirects: the login reaches the configured host and
       nothing else */
    easy.SetOption(CURLOPT_PROTOCOLS_STR, "ftp,ftps");
    easy.SetFollowLocation(false);
    easy.SetOption(CURLOPT_FTP_SKIP_PASV_IP, 1L);
    /* a fresh login each time: a control connection kept for reuse
       stalled the next passive data connection on the event loop */
    easy.SetOption(CURLOPT_FORBID_REUSE, 1L);
    if (tls)
      easy.SetOption(CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    easy.SetOption(CURLOPT_USERNAME, settings.ftp_username.c_str());
    easy.SetOption(CURLOPT_PASSWORD, settings.ftp_password.c_str());

    co_await Curl::CoStreamRequest(curl, std::move(easy), file);
    file.Commit();
  }

  Overlay result;
  result.run_time = now_utc;
  result.run_time.hour = RunHour(now_utc);
  result.run_time.minute = result.run_time.second = 0;
  result.valid_time = result.run_time;
  unsigned hour = result.valid_time.hour + info.step;
  while (hour > 23) {
    hour -= 24;
    result.valid_time.IncrementDay();
  }
  result.valid_time.hour = hour;
  result.path = path.Clone();
  co_return result;
}

Co::Task<void>
CoDownloadOverlayInto(OverlayInfo info, BrokenDateTime now_utc,
                      WeatherSettings::PCMet settings, CurlGlobal &curl,
                      OperationEnvironment &env, Overlay &result)
{
  result = co_await CoDownloadOverlay(std::move(info), now_utc,
                                      std::move(settings), curl, env);
}

} // namespace PCMet
