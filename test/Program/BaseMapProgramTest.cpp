#include "support/FakeHttpServer.hpp"
#include "support/ProgramHarness.hpp"
#include "Shell/MainWindow.hpp"
#include "MovingMap/BaseMap/TileLayer.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "Foundation/OS/DataPath.hpp"

#include "Toolkit/Image/ImageTestUtil.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using namespace BaseMap;

namespace {

const GeoPoint kHere = GeoPoint::FromDegrees(7.3, 51.3);

struct RGB {
  int r, g, b;
  bool Near(RGB o, int tolerance) const {
    return std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance &&
      std::abs(b - o.b) <= tolerance;
  }
};

/* each tile's own colour, from its column and row */
RGB
TileColour(std::uint32_t x, std::uint32_t y)
{
  return {30 + 50 * int(x % 4), 30 + 50 * int(y % 4), 200};
}

std::string
TilePNG(std::uint32_t x, std::uint32_t y)
{
  const RGB c = TileColour(x, y);
  std::vector<uint8_t> rows;
  for (unsigned i = 0; i < 256 * 256; ++i) {
    rows.push_back(uint8_t(c.r));
    rows.push_back(uint8_t(c.g));
    rows.push_back(uint8_t(c.b));
  }
  return EncodePNG(256, 256, rows);
}

std::optional<unsigned>
QueryValue(std::string_view target, std::string_view name)
{
  const auto p = target.find(std::string(name) + "=");
  if (p == target.npos)
    return std::nullopt;
  unsigned v = 0;
  const char *begin = target.data() + p + name.size() + 1;
  if (std::from_chars(begin, target.data() + target.size(), v).ec != std::errc{})
    return std::nullopt;
  return v;
}

/* The tiles over the query "?z=&x=&y="; the first tile asked for is
   3 MiB. */
class TileServer {
  FakeHttpServer server;
  std::mutex mutex;
  std::optional<TileKey> oversized;

public:
  TileServer() {
    server.Route("/tile", [this](const FakeHttpServer::Request &r) {
      const auto z = QueryValue(r.target, "z"), x = QueryValue(r.target, "x"),
        y = QueryValue(r.target, "y");
      if (!z || !x || !y)
        return FakeHttpServer::Response{.status = 400};
      {
        const std::lock_guard lock{mutex};
        if (!oversized) {
          oversized = MakeTileKey(*z, *x, *y);
          return FakeHttpServer::Response{.body = std::string(3 << 20, 'x')};
        }
      }
      return FakeHttpServer::Response{.body = TilePNG(*x, *y)};
    });
  }

  std::string Template() const {
    return server.Url("/tile") + "?z={z}&x={x}&y={y}";
  }

  std::optional<TileKey> GetOversized() {
    const std::lock_guard lock{mutex};
    return oversized;
  }

  std::size_t CountRequests() const { return server.CountRequests(); }
  void Stop() { server.Stop(); }
};

struct Frame {
  PixelSize size;
  std::vector<std::uint8_t> rgb;

  RGB operator()(PixelPoint p) const {
    if (p.x < 0 || p.y < 0 || unsigned(p.x) >= size.width ||
        unsigned(p.y) >= size.height)
      return {-1, -1, -1};
    const std::uint8_t *q = &rgb[(std::size_t(p.y) * size.width + p.x) * 3];
    return {q[0], q[1], q[2]};
  }
};

/* A pixel of the map with the tile under it. */
struct Probe {
  PixelPoint pixel;
  TileKey key;
};

/* A grid of map pixels away from the aircraft and the map's edges. */
std::vector<Probe>
FindProbes(E2E::Program &program)
{
  std::vector<Probe> probes;
  program.OnUI([&]{
    GlueMapWindow *map = GetMainWindow()->GetMap();
    const PixelRect rc = map->GetPosition();
    const WindowProjection &p = map->GetRenderProjection();
    const unsigned zoom = GetTileGrid(p.GetScreenBounds(), p.GetWebMapZoom(),
                                      MakeOsmTileSource("")).zoom;
    const int w = rc.GetWidth(), h = rc.GetHeight();
    for (int i = 1; i <= 5; ++i)
      for (int j = 1; j <= 4; ++j) {
        const PixelPoint s{w * (2 * i - 1) / 10, h * (2 * j - 1) / 8};
        if (std::abs(s.x - w / 2) < 60 && std::abs(s.y - h / 2) < 60)
          continue;
        const GeoPoint g = p.ScreenToGeo(s.x, s.y);
        probes.push_back({{rc.left + s.x, rc.top + s.y},
                          MakeTileKey(zoom, LongitudeToTileX(g.longitude.Radians(), zoom),
                                      LatitudeToTileY(g.latitude.Radians(), zoom))});
      }
  });
  return probes;
}

Frame
Redraw(E2E::Program &program)
{
  program.OnUI([]{ GetMainWindow()->GetMap()->FullRedraw(); });
  Frame f;
  f.rgb = program.ReadFrame(f.size);
  return f;
}

std::string
TileFile(const std::string &cache, TileKey k)
{
  return cache + "/osm/" + std::to_string(GetZoom(k)) + "/" +
    std::to_string(GetX(k)) + "/" + std::to_string(GetY(k)) + ".png";
}

/* How many probes show their tile's colour (the oversized tile left
   out); @p eligible gets how many could. */
unsigned
CountMatches(const Frame &f, const std::vector<Probe> &probes,
             std::optional<TileKey> skip, unsigned &eligible)
{
  unsigned n = 0;
  eligible = 0;
  for (const Probe &p : probes) {
    if (skip && p.key == *skip)
      continue;
    ++eligible;
    if (f(p.pixel).Near(TileColour(GetX(p.key), GetY(p.key)), 12))
      ++n;
  }
  return n;
}

} // namespace

/* Base map "OpenStreetMap" with the tile server setting naming a
   loop-back server: over a few frames the map fills with the served
   tiles, which land in the cache folder; the oversized one is refused
   and leaves no file.  After a restart without the server the map
   shows the tiles from the cache. */
TEST(Program, BaseMapTilesFromServerAndCache)
{
  TileServer server;

  E2E::Program program;
  program.Profile("Page0Layout", "1");
  program.Profile("Page0InfoBoxMode", "1");
  program.Profile("Page0InfoBoxPanel", "0");
  program.Profile("Page0BaseMap", "3");
  program.Profile("BaseMapTileServer", server.Template());
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  E2E::IgcFix storage{}, *previous = nullptr;
  ASSERT_TRUE(E2E::SendFix(program, kHere, 500, 11 * 3600, previous, storage))
    << program.Log();

  std::string cache;
  program.OnUI([&]{ cache = GetCachePath().c_str(); });
  ASSERT_FALSE(cache.empty());

  std::vector<Probe> probes;
  unsigned matches = 0, eligible = 0;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    probes = FindProbes(program);
    const Frame f = Redraw(program);
    matches = CountMatches(f, probes, server.GetOversized(), eligible);
    return eligible >= 8 && matches >= eligible * 8 / 10;
  }, 60s)) << matches << " of " << eligible << "\n" << program.Log();

  /* most tiles are drawn; the last downloads may still be on their way */
  const auto all_cached = [&]{
    for (const Probe &p : probes)
      if ((!server.GetOversized() || p.key != *server.GetOversized()) &&
          !std::filesystem::is_regular_file(TileFile(cache, p.key)))
        return false;
    return true;
  };
  EXPECT_TRUE(E2E::Program::WaitFor(all_cached, 60s));
  for (const Probe &p : probes) {
    if (!server.GetOversized() || p.key != *server.GetOversized()) {
      EXPECT_TRUE(std::filesystem::is_regular_file(TileFile(cache, p.key)))
        << TileFile(cache, p.key);
    }
  }

  ASSERT_TRUE(server.GetOversized());
  const std::string refused = TileFile(cache, *server.GetOversized());
  EXPECT_FALSE(std::filesystem::exists(refused));
  EXPECT_FALSE(std::filesystem::exists(refused + ".tmp"));
  EXPECT_NE(program.Log().find("Tile is too large"), std::string::npos);

  /* again, without the server: from the cache */
  EXPECT_EQ(program.Stop(), 0);
  server.Stop();
  const std::size_t asked = server.CountRequests();
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();
  previous = nullptr;
  ASSERT_TRUE(E2E::SendFix(program, kHere, 500, 11 * 3600 + 60, previous, storage))
    << program.Log();
  /* the probes over cached tiles: the view may reach a little further
     than before the restart */
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    probes = FindProbes(program);
    std::erase_if(probes, [&](const Probe &p) {
      return !std::filesystem::is_regular_file(TileFile(cache, p.key));
    });
    const Frame f = Redraw(program);
    matches = CountMatches(f, probes, server.GetOversized(), eligible);
    return eligible >= 8 && matches >= eligible * 8 / 10;
  }, 60s)) << matches << " of " << eligible << "\n" << program.Log();
  EXPECT_EQ(server.CountRequests(), asked);
}
