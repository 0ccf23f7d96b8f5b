#include "SatelliteTestUtil.hpp"
#include "Weather/Satellite/EUMETView.hpp"
#include "NetClient/NetTestUtil.hpp"
#include "Foundation/Geo/GeoBounds.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

using namespace std::chrono_literals;
using namespace SatelliteTest;
using namespace NetTest;
using Response = FakeHttpServer::Response;

namespace {

using TimePoint = EUMETView::TimePoint;

TimePoint
At(int h, int m, int s = 0)
{
  return std::chrono::sys_days{std::chrono::year{2026} / 6 / 1} +
    std::chrono::hours{h} + std::chrono::minutes{m} + std::chrono::seconds{s};
}

GeoBounds
Box(double north, double west, double south, double east)
{
  return {GeoPoint{Angle::Degrees(west), Angle::Degrees(north)},
          GeoPoint{Angle::Degrees(east), Angle::Degrees(south)}};
}

} // namespace

TEST(EUMETView, LayerTableAndFallback)
{
  const auto layers = EUMETView::GetSatelliteLayers();
  ASSERT_EQ(layers.size(), 6u);
  const unsigned max_steps[] = {4, 5, 5, 5, 5, 6};
  for (unsigned i = 0; i < layers.size(); ++i) {
    EXPECT_EQ(layers[i].index, i);
    EXPECT_EQ(layers[i].MaxStepBack(), max_steps[i]) << i;
  }
  EXPECT_STREQ(layers[0].name, "msg_fes:rgb_eview");
  EXPECT_STREQ(layers[5].name, "msg_rss:rgb_natural_nrt");

  for (int index : {-1, 6, 7, 1000})
    EXPECT_STREQ(EUMETView::GetSatelliteLayer(index).label,
                 "Infrared 10.5 µm (MTG)") << index;
  EXPECT_STREQ(EUMETView::GetSatelliteLayer(3).name, "mtg_fd:rgb_truecolour");
}

TEST(EUMETView, FrameTimeRoundsDownToTheInterval)
{
  struct Case { int layer; TimePoint now; TimePoint frame; } cases[] = {
    {1, At(10, 47, 33), At(10, 40)},
    {1, At(10, 40), At(10, 40)},
    {0, At(10, 47), At(10, 45)},
    {0, At(0, 14, 59), At(0, 0)},
    {5, At(23, 59, 59), At(23, 55)},
  };
  for (const auto &c : cases)
    EXPECT_EQ(EUMETView::GetFrameTime(EUMETView::GetSatelliteLayer(c.layer),
                                      c.now),
              c.frame);

  /* a clock that was never set */
  EXPECT_FALSE(EUMETView::GetFrameTime(EUMETView::GetSatelliteLayer(1),
                                       TimePoint{} + 1h));
}

TEST(EUMETView, ChooseZoomFollowsTheVisibleArea)
{
  struct Case { const char *name; GeoBounds box; unsigned zoom; } cases[] = {
    {"invalid", GeoBounds::Invalid(), 10},
    {"a point", Box(50, 10, 50, 10), 10},
    {"1 degree", Box(50.5, 9.5, 49.5, 10.5), 10},
    {"2 degrees", Box(51, 9, 49, 11), 9},
    {"4 degrees", Box(52, 8, 48, 12), 8},
    {"10 degrees", Box(55, 5, 45, 15), 6},
    {"a hemisphere", Box(80, -90, -80, 90), 6},
  };
  for (const auto &c : cases)
    EXPECT_EQ(EUMETView::ChooseZoom(c.box), c.zoom) << c.name;
}

TEST(EUMETView, GetMapURL)
{
  EXPECT_EQ(EUMETView::MakeGetMapURL("http://wms/geoserver/wms",
                                     "mtg_fd:vis06_hrfi", {1, 1, 0},
                                     At(10, 40)),
            "http://wms/geoserver/wms?SERVICE=WMS&VERSION=1.3.0"
            "&REQUEST=GetMap&LAYERS=mtg_fd%3Avis06_hrfi&STYLES=&CRS=CRS:84"
            "&BBOX=0.000000,0.000000,180.000000,85.051129"
            "&WIDTH=128&HEIGHT=128&FORMAT=image/png&TRANSPARENT=TRUE"
            "&TIME=2026-06-01T10:40:00Z");

  /* west, south, east, north */
  const std::string url = EUMETView::MakeGetMapURL("u", "a:b:c", {2, 0, 3},
                                                   At(0, 5));
  EXPECT_EQ(QueryValue(url, "BBOX"),
            "-180.000000,-85.051129,-90.000000,-66.513260");
  EXPECT_EQ(QueryValue(url, "LAYERS"), "a%3Ab%3Ac");
  EXPECT_EQ(QueryValue(url, "TIME"), "2026-06-01T00:05:00Z");

  EXPECT_EQ(EUMETView::MakeGetMapURL("u", "l", {}, At(10, 40)), "");
  EXPECT_EQ(EUMETView::MakeGetMapURL("u", "l", {1, 1, 0}, TimePoint{}), "");
}

TEST(EUMETView, ServiceExceptionText)
{
  struct Case { const char *name; std::string text; std::string expected; } cases[] = {
    {"a WMS report", MissingFrameXML("10:40"), "Time 10:40 is not available"},
    {"no attributes", "<ServiceException>\tLayer\r\n  unknown </ServiceException>",
     "Layer unknown"},
    {"only a longer tag",
     "<ServiceExceptionX>no</ServiceException>", ""},
    {"a longer tag first",
     "<ServiceExceptionReport><ServiceExceptionCode>1</ServiceExceptionCode>"
     "<ServiceException\ncode=\"x\">yes</ServiceException>", "yes"},
    {"not closed", "<ServiceException>text", ""},
    {"no opening end", "<ServiceException code=", ""},
    {"at the very end", "<ServiceException", ""},
    {"an HTML page", "<html><body>Bad gateway</body></html>", ""},
    {"empty", "", ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(EUMETView::ExtractServiceException(c.text), c.expected) << c.name;
}

namespace {

struct FetchTile : LoopFixture {
  ScopedCache cache;
  FakeHttpServer server;

  FetchTile() {
    server.Route("/geoserver/wms", [this](const FakeHttpServer::Request &r) {
      const std::string time = QueryValue(r.target, "TIME");
      Response response;
      if (time == "2026-06-01T10:40:00Z")
        response.body = RampPNG();
      else if (time == "2026-06-01T10:30:00Z")
        response.body = MissingFrameXML(time);
      else if (time == "2026-06-01T10:20:00Z")
        response.body = "<ServiceExceptionReport><ServiceException code="
          "\"LayerNotDefined\">No such layer</ServiceException>"
          "</ServiceExceptionReport>";
      else
        response.body = "<html>maintenance</html>";
      return response;
    });
  }

  std::string Fetch(TimePoint time, AllocatedPath *result = nullptr) {
    NullOperationEnvironment env;
    try {
      AllocatedPath path;
      EXPECT_TRUE(RunTask([&]() -> Co::Task<void> {
        path = co_await EUMETView::CoFetchTile(curl,
                                               server.Url("/geoserver/wms"),
                                               "mtg_fd:vis06_hrfi",
                                               {8, 136, 85}, time, env);
      }()));
      if (result != nullptr)
        *result = std::move(path);
    } catch (const EUMETView::MissingFrame &e) {
      return std::string{"missing: "} + e.what();
    } catch (const std::exception &e) {
      return e.what();
    }
    return {};
  }
};

} // namespace

TEST_F(FetchTile, AnswersOfTheServer)
{
  AllocatedPath path;
  EXPECT_EQ(Fetch(At(10, 40), &path), "");
  ASSERT_NE(path, nullptr);
  EXPECT_TRUE(std::string{path.c_str()}.ends_with("/eumetview/satellite-8-136-85.png"))
    << path.c_str();
  EXPECT_EQ(TestUtil::ReadFile(path.c_str()), RampPNG());

  EXPECT_EQ(Fetch(At(10, 30)), "missing: Time 2026-06-01T10:30:00Z is not available");
  EXPECT_EQ(Fetch(At(10, 20)), "No such layer");
  EXPECT_EQ(Fetch(At(10, 10)), "The server did not return an image");
  /* the picture of the good frame is still there for a redraw */
  EXPECT_EQ(TestUtil::ReadFile(path.c_str()), RampPNG());

  EXPECT_EQ(Fetch(TimePoint{}), "No tile to fetch");
  EXPECT_EQ(server.CountRequests(), 4u);
  EXPECT_EQ(QueryValue(server.GetRequests().front().target, "LAYERS"),
            "mtg_fd%3Avis06_hrfi");
}
