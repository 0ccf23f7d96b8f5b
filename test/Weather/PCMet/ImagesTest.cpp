#include "PCMetTestUtil.hpp"
#include "NetClient/NetTestUtil.hpp"
#include "Weather/PCMet/Images.hpp"
#include "MovingMap/PCMetMarker.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

using namespace NetTest;
using Response = FakeHttpServer::Response;

namespace {

std::string
Failure(auto &&f)
{
  try {
    f();
  } catch (const std::exception &e) {
    return e.what();
  }
  return {};
}

/* "pilot:geheim" */
constexpr char kBasicAuth[] = "Basic cGlsb3Q6Z2VoZWlt";

} // namespace

/* The five picture kinds in list order with their areas. */
TEST(PCMetImages, TypesAndAreas)
{
  const auto types = PCMet::GetImageTypes();
  ASSERT_EQ(types.size(), 5u);

  struct Case { const char *uri, *label; std::size_t n; const char *first, *last; };
  const Case cases[] = {
    {"rad_lokal/einzelstandorte.htm", "Lokale RADAR-Bilder", 33, "pro", "eddw"},
    {"rad/index.htm", "RADAR", 6, "rx", "fa"},
    {"satradblitz/index.htm", "SAT RAD BLITZ", 1, "eh", "eh"},
    {"blitzkarte_bild.htm", "Blitzkarte", 1, "0", "0"},
    {"sat/index.htm", "Satellitenbilder", 15, "vis_hrv_eu", "ir_108_sdl"},
  };
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(cases[i].label);
    EXPECT_STREQ(types[i].uri, cases[i].uri);
    EXPECT_STREQ(types[i].display_name, cases[i].label);
    ASSERT_EQ(types[i].areas.size(), cases[i].n);
    EXPECT_STREQ(types[i].areas.front().name, cases[i].first);
    EXPECT_STREQ(types[i].areas.back().name, cases[i].last);
  }

  /* the airports are labelled with their codes in capitals */
  EXPECT_STREQ(types[0].areas[16].display_name, "Ummendorf");
  EXPECT_STREQ(types[0].areas[17].name, "eddb");
  EXPECT_STREQ(types[0].areas[17].display_name, "EDDB");
  EXPECT_STREQ(types[1].areas[3].display_name, "Deutschland Süd");
}

TEST(PCMetImages, PageURL)
{
  EXPECT_EQ(PCMet::MakePageURL("https://h", "rad/index.htm", "rxn"),
            "https://h/fw/bilder/rad/index.htm?type=rxn");
  /* the lightning map is asked for by age */
  EXPECT_EQ(PCMet::MakePageURL("https://h", "blitzkarte_bild.htm", "0"),
            "https://h/fw/bilder/blitzkarte_bild.htm?maxage=0");
  EXPECT_EQ(PCMet::MakePageURL(std::string(300, 'x'), "sat/index.htm", "eu").size(),
            255u);
}

/* Text A first, then text B; the paths are always below the server. */
TEST(PCMetImages, PictureReference)
{
  struct Case { const char *html, *path; };
  const Case cases[] = {
    {R"(<p><img name="bild" src="/fw/bilder/rad/rx_202606011200.png" alt=""></p>)",
     "/fw/bilder/rad/rx_202606011200.png"},
    {R"(<img src="../scripts/karte.php?typ=blitz&amp;t=1" width=1>)",
     "/fw/scripts/karte.php?typ=blitz&amp;t=1"},
    /* A wins over B */
    {R"(<img src="../scripts/karte.php?x"><img name="bild" src="/a/b.jpg">)",
     "/a/b.jpg"},
    /* a crafted reference stays a path below the configured server */
    {R"(<img name="bild" src="/@127.0.0.1:9/x.png">)", "/@127.0.0.1:9/x.png"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(PCMet::ExtractImagePath(c.html), c.path) << c.html;

  for (const char *html : {"<img src=\"/x.png\">",
                           "<img name=\"bild\" src=\"/x.png",
                           "",
                           "<img name=\"bild\" src=\"http://evil/x.png\">"}) {
    EXPECT_EQ(Failure([&]{ PCMet::ExtractImagePath(html); }),
              "No IMG tag found in pc_met HTML") << html;
  }
}

TEST(PCMetImages, CacheFileName)
{
  struct Case { const char *path, *name; };
  const Case cases[] = {
    {"/fw/bilder/rad/rx_1200.png", "rx_1200.png"},
    {"/fw/bilder/sat/a.jpg?t=5#top", "a.jpg"},
    {"/fw/scripts/karte.php?typ=blitz", "blitzkarte.png"},
    {"/fw/show.php?src=/img/sat/vis.png?x=1", "vis.png"},
    /* only "?" and "#" end the name */
    {"/fw/show.php?src=/img/a.png&x=1", "a.png&x=1"},
    {"/@127.0.0.1:9/x.png", "x.png"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(PCMet::ImageFileName(c.path), c.name) << c.path;

  for (const char *bad : {"/fw/bilder/", "/fw/..", "/fw/.", "noslash.png",
                          "/fw/a\\b.png", "/fw/c:x.png"}) {
    EXPECT_EQ(Failure([&]{ PCMet::ImageFileName(bad); }),
              "Malformed IMG tag in pc_met HTML") << bad;
  }
}

/* "vis_hrv_mdl" takes the row "mdl"; the local radar and the lightning
   map have none. */
TEST(PCMetImages, Georeference)
{
  const auto *mdl = PCMet::FindGeoreference("sat/index.htm", "vis_hrv_mdl");
  ASSERT_NE(mdl, nullptr);
  EXPECT_EQ(mdl->image_width, 1000u);
  EXPECT_DOUBLE_EQ(mdl->pixel_size, 1.1987);
  EXPECT_DOUBLE_EQ(mdl->pole_y, -3148.038);

  const auto *rx = PCMet::FindGeoreference("rad/index.htm", "rx");
  ASSERT_NE(rx, nullptr);
  EXPECT_EQ(rx->image_width, 600u);
  EXPECT_EQ(rx->map_rows, 698u);
  ASSERT_NE(PCMet::FindGeoreference("satradblitz/index.htm", "eh"), nullptr);
  EXPECT_EQ(PCMet::FindGeoreference("satradblitz/index.htm", "eh")->map_rows, 727u);

  EXPECT_EQ(PCMet::FindGeoreference("rad_lokal/einzelstandorte.htm", "pro"), nullptr);
  EXPECT_EQ(PCMet::FindGeoreference("blitzkarte_bild.htm", "0"), nullptr);
  EXPECT_EQ(PCMet::FindGeoreference("rad/index.htm", "xx"), nullptr);
  EXPECT_EQ(PCMet::FindGeoreference("rad/index.htm", "vis_hrv_eu"), nullptr);
  EXPECT_NE(PCMet::FindGeoreference("sat/index.htm", "eu"), nullptr);

  /* spot check, worked by hand: Frankfurt at r = 4322.9 km from the
     pole, 1.43° west of the grid's meridian; at 10° E the column is the
     origin's */
  const GeoPoint frankfurt{Angle::Degrees(8.57), Angle::Degrees(50.03)};
  const auto p = rx->Project(frankfurt);
  EXPECT_TRUE(rx->IsInside(p));
  EXPECT_NEAR(p.x, 218.4, 0.2);
  EXPECT_NEAR(p.y, 422.0, 0.2);
  const auto q = rx->Project(GeoPoint{Angle::Degrees(10), Angle::Degrees(52)});
  EXPECT_NEAR(q.x, 288.0, 1e-9);
  /* Naples is off the German picture */
  EXPECT_FALSE(rx->IsInside(rx->Project(GeoPoint{Angle::Degrees(14.3),
                                                 Angle::Degrees(40.8)})));
}

namespace {

struct PCMetDownload : LoopFixture {
  PCMetTest::ScopedCache cache;
  FakeHttpServer server, other;
  NullOperationEnvironment env;
  WeatherSettings::PCMet settings{};
  AllocatedPath result;

  PCMetDownload() {
    settings.username = "pilot";
    settings.password = "geheim";
    settings.www_url = server.Url("").c_str();
  }

  Co::Task<void> Download(std::string page, std::string area) {
    result = co_await PCMet::CoDownloadImage(std::move(page), std::move(area),
                                             settings, curl, env);
  }

  std::string DownloadFailure(const char *page, const char *area) {
    try {
      EXPECT_TRUE(RunTask(Download(page, area)));
    } catch (const std::exception &e) {
      return e.what();
    }
    return {};
  }

  static std::string Read(Path path) {
    std::ifstream in{path.c_str(), std::ios::binary};
    return {std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
  }
};

} // namespace

/* The page and the picture go to the configured server with the login;
   a second request for the same picture is answered from the cache. */
TEST_F(PCMetDownload, PageThenPictureWithTheLogin)
{
  server.Route("/fw/bilder/rad/index.htm",
               Response{.body = R"(<html><img name="bild" src="/fw/bilder/rad/rxn_1200.png"></html>)"});
  server.Route("/fw/bilder/rad/rxn_1200.png", Response{.body = "PNGDATA"});

  ASSERT_TRUE(RunTask(Download("rad/index.htm", "rxn")));
  EXPECT_EQ(std::string{result.c_str()}, (cache.Folder() / "rxn_1200.png").string());
  EXPECT_EQ(Read(result), "PNGDATA");

  auto requests = server.GetRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/fw/bilder/rad/index.htm?type=rxn");
  EXPECT_EQ(requests[1].target, "/fw/bilder/rad/rxn_1200.png");

  /* curl asks without a login first when any method is allowed: the
     login comes with the retry after a 401 */
  server.Route("/fw/bilder/rad/index.htm", [](const FakeHttpServer::Request &r) {
    if (r.Header("Authorization").empty())
      return Response{.status = 401,
                      .headers = {{"WWW-Authenticate", "Basic realm=\"pc_met\""}}};
    return Response{.body = R"(<img name="bild" src="/fw/bilder/rad/rxn_1200.png">)"};
  });
  ASSERT_TRUE(RunTask(Download("rad/index.htm", "rxn")));
  requests = server.GetRequests();
  /* only the page again: the picture is in the cache */
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[3].target, "/fw/bilder/rad/index.htm?type=rxn");
  EXPECT_EQ(requests[3].Header("Authorization"), kBasicAuth);
}

/* A crafted picture reference and a redirect to another port: the
   server there never sees the login. */
TEST_F(PCMetDownload, TheLoginGoesOnlyToTheConfiguredServer)
{
  const std::string crafted = "/@127.0.0.1:" + std::to_string(other.GetPort()) + "/x.png";
  auto with_login = [](Response ok) {
    return [ok](const FakeHttpServer::Request &r) {
      if (r.Header("Authorization") != kBasicAuth)
        return Response{.status = 401,
                        .headers = {{"WWW-Authenticate", "Basic realm=\"pc_met\""}}};
      return ok;
    };
  };
  server.Route("/fw/bilder/sat/index.htm",
               with_login(Response{.body = "<img name=\"bild\" src=\"" + crafted + "\">"}));
  server.Route(crafted, with_login(Response{.body = "PIC"}));
  other.Route("/x.png", Response{.body = "EVIL"});

  ASSERT_TRUE(RunTask(Download("sat/index.htm", "vis_hrv_eu")));
  EXPECT_EQ(Read(result), "PIC");
  EXPECT_EQ(other.CountRequests(), 0u);
  EXPECT_EQ(server.LastRequest().target, crafted);

  /* a reference that reads like another host ("//host:port/...") is a
     path on the configured server as well */
  const std::string twice = "//127.0.0.1:" + std::to_string(other.GetPort()) + "/z.png";
  server.Route("/fw/bilder/sat/index.htm",
               with_login(Response{.body = "<img name=\"bild\" src=\"" + twice + "\">"}));
  server.Route(twice, with_login(Response{.body = "Z"}));
  other.Route("/z.png", Response{.body = "EVIL"});
  ASSERT_TRUE(RunTask(Download("sat/index.htm", "ir_108_eu")));
  EXPECT_EQ(Read(result), "Z");
  EXPECT_EQ(other.CountRequests(), 0u);

  /* the picture moved to another port, which asks for a login: curl
     follows, but the login stays behind */
  server.Route("/fw/bilder/rad/index.htm",
               with_login(Response{.body = R"(<img name="bild" src="/moved/y.png">)"}));
  server.Route("/moved/y.png", with_login(Response::Redirect(other.Url("/y.png"))));
  other.Route("/y.png", with_login(Response{.body = "Y"}));
  EXPECT_NE(DownloadFailure("rad/index.htm", "rx"), "");
  EXPECT_GE(other.CountRequests(), 1u);
  for (const auto &r : other.GetRequests()) {
    EXPECT_EQ(r.Header("Authorization"), "");
    EXPECT_EQ(r.target.find("geheim"), std::string::npos);
  }
}

/* The lightning map: "?maxage=0", the script reference, "blitzkarte.png". */
TEST_F(PCMetDownload, LightningMap)
{
  server.Route("/fw/bilder/blitzkarte_bild.htm",
               Response{.body = R"(<td><img src="../scripts/karte.php?blitz=1&amp;k=eu" border=0></td>)"});
  server.Route("/fw/scripts/karte.php", Response{.body = "BLITZ"});

  ASSERT_TRUE(RunTask(Download("blitzkarte_bild.htm", "0")));
  EXPECT_EQ(Path(result).GetBase().c_str(), std::string{"blitzkarte.png"});
  EXPECT_EQ(Read(result), "BLITZ");
  const auto requests = server.GetRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/fw/bilder/blitzkarte_bild.htm?maxage=0");
  EXPECT_EQ(requests[1].target, "/fw/scripts/karte.php?blitz=1&amp;k=eu");

  /* its name never changes: a cached map would be an old one */
  server.Route("/fw/scripts/karte.php", Response{.body = "BLITZ2"});
  ASSERT_TRUE(RunTask(Download("blitzkarte_bild.htm", "0")));
  EXPECT_EQ(Read(result), "BLITZ2");
  EXPECT_EQ(server.CountRequests(), 4u);

  /* a failed refresh keeps the last map and reports the error */
  server.Route("/fw/scripts/karte.php", Response{.status = 500});
  EXPECT_NE(DownloadFailure("blitzkarte_bild.htm", "0"), "");
  EXPECT_EQ(Read(AllocatedPath::Build(Path{cache.Folder().c_str()}, "blitzkarte.png")),
            "BLITZ2");
}

/* Errors: no picture in the page, a refused file name, a wrong login;
   the log of the failures holds no password. */
TEST_F(PCMetDownload, Failures)
{
  server.Route("/fw/bilder/rad/index.htm", Response{.body = "<html>Wartung</html>"});
  server.Route("/fw/bilder/sat/index.htm",
               Response{.body = R"(<img name="bild" src="/fw/..">)"});
  server.Route("/fw/bilder/satradblitz/index.htm", Response{.status = 401});

  struct Case { const char *page, *area, *error; };
  const Case cases[] = {
    {"rad/index.htm", "rx", "No IMG tag found in pc_met HTML"},
    {"sat/index.htm", "ir_108_eu", "Malformed IMG tag in pc_met HTML"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(DownloadFailure(c.page, c.area), c.error) << c.page;

  try {
    RunTask(Download("satradblitz/index.htm", "eh"));
    ADD_FAILURE() << "no error";
  } catch (const std::exception &e) {
    EXPECT_NE(std::string{e.what()}.find("401"), std::string::npos) << e.what();
    LogError(std::current_exception());
  }
  EXPECT_TRUE(std::filesystem::is_empty(cache.Folder()));

  const Path log = GetProcessLog().GetPath();
  ASSERT_FALSE(log.IsNull());
  const std::string text = Read(log);
  EXPECT_NE(text.find("401"), std::string::npos) << text;
  EXPECT_EQ(text.find("geheim"), std::string::npos) << text;
}
