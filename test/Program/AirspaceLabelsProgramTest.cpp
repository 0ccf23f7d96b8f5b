// The map's airspace labels in the running program: NOTAMs of a proxy on
// 127.0.0.1 become airspaces through the NOTAM glue, and the map frame
// shows their text labels and altitude boxes, which go when the pilot
// switches the labels off.

#include "support/ProgramHarness.hpp"
#include "support/FakeHttpServer.hpp"
#include "NOTAM/NOTAMGlue.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "MovingMap/AirspaceLabelPainter.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

const GeoPoint kRunway = GeoPoint::FromDegrees(8.56, 47.46);
const GeoPoint kCrane = GeoPoint::FromDegrees(8.60, 47.50);

std::string
Feature(std::string_view id, std::string_view text, GeoPoint at)
{
  return R"({"type":"Feature","properties":{"coreNOTAMData":{"notam":{"id":")" +
    std::string(id) + R"(","selectionCode":"QMRLC","number":")" +
    std::string(id) + R"(/26","text":")" + std::string(text) +
    R"(","lastUpdated":"2026-12-01T10:00:00Z","radius":"1",)"
    R"("effectiveEnd":"PERM","minimumFL":"000","maximumFL":"045"}}},)"
    R"("geometry":{"type":"Point","coordinates":[)" +
    std::to_string(at.longitude.Degrees()) + "," +
    std::to_string(at.latitude.Degrees()) + "]}}";
}

unsigned
CountNotamAirspaces(E2E::Program &program)
{
  unsigned n = 0;
  program.OnUI([&]{
    if (data_components == nullptr || !data_components->airspaces)
      return;
    for (const Airspace &a : data_components->airspaces->QueryAll())
      n += a.GetAirspace().GetType() == AbstractAirspace::NOTAM_TYPE;
  });
  return n;
}

struct MapLabels {
  std::vector<PixelPoint> clusters;
  std::set<std::string> texts;
  std::size_t placed = 0;
  /* the scale the map took, after its snapping */
  double map_scale = 0;
  /* where the NOTAM centres are at that scale */
  std::vector<PixelPoint> centres;

  /** Whether the clusters were drawn at the centres of this scale. */
  bool AtCentres() const {
    return clusters.size() == centres.size() &&
      std::all_of(clusters.begin(), clusters.end(), [this](PixelPoint c) {
        return std::any_of(centres.begin(), centres.end(), [c](PixelPoint p) {
          return std::abs(p.x - c.x) <= 3 && std::abs(p.y - c.y) <= 3;
        });
      });
  }
};

/** Redraws the map at @p map_scale and reads what its painter did. */
MapLabels
Redraw(E2E::Program &program, double map_scale)
{
  MapLabels labels;
  program.OnUI([&]{
    GlueMapWindow *map = GetMainWindow()->GetMap();
    map->SetMapScaleNow(map_scale);
    map->FullRedraw();
    const AirspaceLabelPainter &painter = map->GetAirspaceLabelPainter();
    for (std::size_t i = 0; i < painter.GetClusterCount(); ++i) {
      const NotamLabelCluster &c = painter.GetCluster(i);
      labels.clusters.push_back(PixelPoint{c.x, c.y} + map->GetTopLeft());
      for (unsigned t = 0; t < c.n_texts; ++t)
        labels.texts.insert(c.texts[t].data());
    }
    labels.placed = painter.GetMemorySize();
    labels.map_scale = map->VisibleProjection().GetMapScale();
    for (const GeoPoint &g : {kRunway, kCrane})
      labels.centres.push_back(map->VisibleProjection().GeoToScreen(g) +
                               map->GetTopLeft());
  });
  return labels;
}

/** Pixels that differ between two frames in the box around @p p. */
unsigned
Differences(const std::vector<std::uint8_t> &a,
            const std::vector<std::uint8_t> &b, PixelSize size,
            PixelRect box)
{
  unsigned n = 0;
  for (int y = std::max(box.top, 0); y < std::min(box.bottom, int(size.height)); ++y)
    for (int x = std::max(box.left, 0); x < std::min(box.right, int(size.width)); ++x) {
      const std::size_t i = (std::size_t(y) * size.width + x) * 3;
      n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    }
  return n;
}

} // namespace

TEST(ProgramAirspaceLabels, MapShowsNOTAMLabelsAndAltitudeBoxes)
{
  FakeHttpServer proxy;
  proxy.Route("/notam.php", [](const FakeHttpServer::Request &) {
    return FakeHttpServer::Response{
      .status = 200,
      .headers = {{"Content-Type", "application/json"}},
      .body = R"({"items":[)" + Feature("A1", "RWY 10/28 CLOSED", kRunway) +
        "," + Feature("A2", "CRANE 300FT AGL", kCrane) + "]}"};
  });

  E2E::Program program;
  program.ProfileUtc();
  program.Profile("NOTAMEnabled", "1");
  program.Profile("NOTAMApiUrl", proxy.Url("/notam.php"));
  program.Profile("NOTAMRadius", "30");
  program.Profile("AirspaceLabelSelection", "1");
  program.Profile("AirspaceShowNOTAMLabels", "1");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  const E2E::IgcFix fix{.time = 36000, .latitude = 47.47, .longitude = 8.58,
                        .pressure_altitude = 900, .gps_altitude = 900,
                        .valid = true};
  for (const auto &sentence : E2E::FixSentences(fix, nullptr, "011226"))
    ASSERT_TRUE(program.SendNMEA(sentence));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return CountNotamAirspaces(program) == 2;
  }, 30s)) << program.Log();

  /* at 1.5 km per eighth of the screen both NOTAMs are in view, far
     enough apart for two clusters */
  MapLabels on;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    on = Redraw(program, 1500);
    return on.AtCentres();
  }, 30s)) << program.Log();
  EXPECT_EQ(on.texts,
            (std::set<std::string>{"RWY 10/28 CLOSED", "CRANE 300FT AGL"}));
  /* the altitude boxes of both airspaces were placed */
  EXPECT_EQ(on.placed, 2u);
  PixelSize size;
  const auto with_labels = program.ReadFrame(size);
  ASSERT_FALSE(with_labels.empty());

  EXPECT_LE(on.map_scale, 4000);

  /* beyond 4 km per eighth no NOTAM labels, though altitude boxes; the
     map draws the next frame on its own time */
  MapLabels far;
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    far = Redraw(program, 6000);
    return far.clusters.empty();
  }, 30s));
  EXPECT_GT(far.map_scale, 4000);
  EXPECT_EQ(far.placed, 2u);

  /* the pilot switches both kinds off: the label pixels change back */
  program.OnUI([]{
    GetUISettings().map.airspace.label_selection = 0;
    GetUISettings().map.airspace.show_notam_labels = false;
  });
  std::vector<unsigned> changed;
  MapLabels off;
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    off = Redraw(program, 1500);
    const auto without_labels = program.ReadFrame(size);
    if (without_labels.size() != with_labels.size())
      return false;
    changed.clear();
    for (const PixelPoint &p : on.clusters)
      /* the text label sits above the point */
      changed.push_back(Differences(with_labels, without_labels, size,
                                    {p.x - 40, p.y - 40, p.x + 40, p.y - 4}));
    return off.clusters.empty() && off.placed == 0 &&
      std::all_of(changed.begin(), changed.end(),
                  [](unsigned n) { return n > 30; });
  }, 30s)) << ::testing::PrintToString(changed) << " " << off.placed;

  EXPECT_EQ(program.Stop(), 0);
}
