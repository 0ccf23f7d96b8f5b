#include "Images.hpp"
#include "MovingMap/PCMetMarker.hpp"
#include "NetClient/Download.hpp"
#include "NetClient/Curl/CoRequest.hpp"
#include "NetClient/Curl/Easy.hpp"
#include "NetClient/Curl/Setup.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"

#include <array>
#include <stdexcept>

namespace PCMet {

namespace {

constexpr ImageArea kLocalRadarAreas[] = {
  {"pro", "Prötzel"}, {"drs", "Dresden"}, {"eis", "Eisberg"},
  {"asb", "Borkum"}, {"ess", "Essen"}, {"fbg", "Feldberg"},
  {"fld", "Flechtdorf"}, {"boo", "Boostedt"}, {"hnr", "Hannover"},
  {"mem", "Memmingen"}, {"isn", "Isen"}, {"neu", "Neuhaus"},
  {"nhb", "Neuheilenbach"}, {"oft", "Offenthal"}, {"ros", "Rostock"},
  {"tur", "Türkheim"}, {"umd", "Ummendorf"},
  {"eddb", "EDDB"}, {"eddc", "EDDC"}, {"edde", "EDDE"}, {"eddf", "EDDF"},
  {"eddg", "EDDG"}, {"eddh", "EDDH"}, {"eddk", "EDDK"}, {"eddl", "EDDL"},
  {"eddm", "EDDM"}, {"eddn", "EDDN"}, {"eddp", "EDDP"}, {"eddr", "EDDR"},
  {"edds", "EDDS"}, {"eddt", "EDDT"}, {"eddv", "EDDV"}, {"eddw", "EDDW"},
};

constexpr ImageArea kRadarAreas[] = {
  {"rx", "Deutschland"}, {"rxn", "Deutschland Nord"},
  {"rxm", "Deutschland Mitte"}, {"rxs", "Deutschland Süd"},
  {"eu", "Europa"}, {"fa", "Alpen"},
};

constexpr ImageArea kSatRadLightningAreas[] = {
  {"eh", "Europa"},
};

constexpr ImageArea kLightningAreas[] = {
  {"0", "Europa"},
};

constexpr ImageArea kSatelliteAreas[] = {
  {"vis_hrv_eu", "Mitteleuropa HRV"}, {"ir_rgb_eu", "Mitteleuropa RGB"},
  {"ir_108_eu", "Mitteleuropa IR"},
  {"vis_hrv_ce", "Mitteleuropa HRV"}, {"ir_rgb_ce", "Mitteleuropa RGB"},
  {"ir_108_ce", "Mitteleuropa IR"},
  {"vis_hrv_mdl", "Deutschland HRV"}, {"ir_rgb_mdl", "Deutschland RGB"},
  {"ir_108_mdl", "Deutschland IR"},
  {"vis_hrv_ndl", "Deutschland Nord HRV"},
  {"ir_rgb_ndl", "Deutschland Nord RGB"},
  {"ir_108_ndl", "Deutschland Nord IR"},
  {"vis_hrv_sdl", "Deutschland Süd HRV"},
  {"ir_rgb_sdl", "Deutschland Süd RGB"},
  {"ir_108_sdl", "Deutschland Süd IR"},
};

constexpr char kLightningPage[] = "blitzkarte_bild.htm";
/* the cache name of the lightning script's picture */
constexpr char kLightningFile[] = "blitzkarte.png";

constexpr ImageType kImageTypes[] = {
  {"rad_lokal/einzelstandorte.htm", "Lokale RADAR-Bilder", kLocalRadarAreas},
  {"rad/index.htm", "RADAR", kRadarAreas},
  {"satradblitz/index.htm", "SAT RAD BLITZ", kSatRadLightningAreas},
  {kLightningPage, "Blitzkarte", kLightningAreas},
  {"sat/index.htm", "Satellitenbilder", kSatelliteAreas},
};

struct GeoreferenceRow {
  const char *page;
  const char *key;
  ImageGeoreference georeference;
};

const GeoreferenceRow kGeoreferences[] = {
  {"sat/index.htm", "eu", {1000, 750, 750, 6.4813, 563.728, -287.134}},
  {"sat/index.htm", "ce", {1000, 750, 750, 2.5819, 566.107, -1249.418}},
  {"sat/index.htm", "mdl", {1000, 750, 750, 1.1987, 488.056, -3148.038}},
  {"sat/index.htm", "ndl", {1000, 750, 750, 1.1984, 510.923, -2816.887}},
  {"sat/index.htm", "sdl", {1000, 750, 750, 1.1993, 460.644, -3586.498}},
  {"rad/index.htm", "rx", {600, 750, 698, 1.5493, 288.0, -2367.354}},
  {"rad/index.htm", "rxn", {1000, 750, 698, 0.8864, 479.0, -4123.05}},
  {"rad/index.htm", "rxm", {1000, 750, 698, 0.8605, 477.0, -4597.03}},
  {"rad/index.htm", "rxs", {1000, 750, 698, 0.8581, 492.0, -4829.36}},
  {"rad/index.htm", "eu", {1000, 750, 697, 3.2799, 581.0, -968.0}},
  {"rad/index.htm", "fa", {1000, 750, 697, 1.0745, 457.0, -4099.72}},
  {"satradblitz/index.htm", "eh", {1000, 750, 727, 2.3699, 625.0, -1446.53}},
};

constexpr std::size_t kMaxURL = 255;

std::string
CutURL(std::string url) noexcept
{
  if (url.size() > kMaxURL)
    url.resize(kMaxURL);
  return url;
}

/** The page in memory: an authenticated GET that fails on HTTP errors. */
Co::Task<std::string>
CoFetchPage(CurlGlobal &curl, std::string url, std::string username,
            std::string password, OperationEnvironment &env)
{
  CurlEasyHandle easy{url.c_str()};
  ApplyDefaultCurlOptions(easy, Curl::RequestKind::IMAGE);
  CurlProgressHolder progress_holder;
  SetCurlProgressCallback(progress_holder, easy, env);
  easy.SetFailOnError();
  if (!username.empty())
    easy.SetOption(CURLOPT_USERNAME, username.c_str());
  if (!password.empty())
    easy.SetOption(CURLOPT_PASSWORD, password.c_str());

  CurlResponse response = co_await Curl::CoRequest(curl, std::move(easy));
  co_return std::move(response.body);
}

} // namespace

std::span<const ImageType>
GetImageTypes() noexcept
{
  return kImageTypes;
}

std::string
MakePageURL(std::string_view base_url, std::string_view page,
            std::string_view area)
{
  std::string url{base_url};
  url += "/fw/bilder/";
  url += page;
  url += page == kLightningPage ? "?maxage=" : "?type=";
  url += area;
  return CutURL(std::move(url));
}

std::string
ExtractImagePath(std::string_view html)
{
  static constexpr std::string_view a = "<img name=\"bild\" src=\"/";
  static constexpr std::string_view b = "src=\"../scripts/karte.php?";

  std::string_view value;
  if (const auto i = html.find(a); i != html.npos) {
    /* from A's last character, the slash */
    const auto start = i + a.size() - 1;
    const auto end = html.find('"', start);
    if (end != html.npos)
      value = html.substr(start, end - start);
  } else if (const auto j = html.find(b); j != html.npos) {
    /* from "../scripts/" */
    const auto start = j + 5;
    const auto end = html.find('"', start);
    if (end != html.npos)
      value = html.substr(start, end - start);
  }

  if (value.empty())
    throw std::runtime_error("No IMG tag found in pc_met HTML");

  /* only these two forms exist: the path never names another host */
  if (value.starts_with("../scripts/"))
    return "/fw/" + std::string{value.substr(3)};
  return std::string{value};
}

std::string
ImageFileName(std::string_view path)
{
  if (const auto src = path.find("src="); src != path.npos)
    path = path.substr(src + 4);
  if (const auto end = path.find_first_of("?#"); end != path.npos)
    path = path.substr(0, end);

  const auto slash = path.rfind('/');
  if (slash == path.npos)
    throw std::runtime_error("Malformed IMG tag in pc_met HTML");

  const std::string_view name = path.substr(slash + 1);
  if (name == "karte.php")
    return kLightningFile;

  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of("\\:") != name.npos)
    throw std::runtime_error("Malformed IMG tag in pc_met HTML");

  return std::string{name};
}

Co::Task<AllocatedPath>
CoDownloadImage(std::string page, std::string area,
                WeatherSettings::PCMet settings, CurlGlobal &curl,
                OperationEnvironment &env)
{
  const std::string base{settings.www_url.c_str()};
  const std::string username{settings.username.c_str()};
  const std::string password{settings.password.c_str()};

  const std::string html =
    co_await CoFetchPage(curl, MakePageURL(base, page, area), username,
                         password, env);

  const std::string image_path = ExtractImagePath(html);
  const std::string name = ImageFileName(image_path);

  const auto dir = MakeCacheSubdirectory("pc_met");
  auto path = AllocatedPath::Build(dir, name);
  /* the pictures carry their time in the name, so a cached one is the
     same picture; the lightning map is always "blitzkarte.png" and a
     cached one would be an old map shown as the current one */
  if (File::IsRegular(path) && name != kLightningFile)
    co_return path;

  /* appended to the configured address, never used as an address of its
     own: the credentials go to that server only */
  co_await Net::StartDownloadToFile(curl, CutURL(base + image_path),
                                    username, password, path.Clone(),
                                    nullptr, env);
  co_return path;
}

const ImageGeoreference *
FindGeoreference(std::string_view page, std::string_view area) noexcept
{
  std::string_view key = area;
  if (page == "sat/index.htm") {
    if (const auto u = area.rfind('_'); u != area.npos)
      key = area.substr(u + 1);
  } else if (page != "rad/index.htm" && page != "satradblitz/index.htm")
    return nullptr;

  for (const auto &row : kGeoreferences)
    if (page == row.page && key == row.key)
      return &row.georeference;
  return nullptr;
}

} // namespace PCMet
