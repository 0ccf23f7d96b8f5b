// Topography loading: TopographyFile::Update for a dense road layer after
// a pan that leaves the cached box, and ShapeFile::Query with and without
// the ".qix" quadtree.
//
//   TopoBench [benchmark flags]
//
// The layer (200000 roads of 2 to 16 points over 4° × 3°, with a ".qix")
// is generated once into the temporary folder and kept.  When GDAL's
// ogrinfo is installed, the same file and box are also timed with
// `ogrinfo -ro -q -spat ...` (a whole process per run, the file opened
// each time), printed beside our query.

#include "TerrainDisplay/Topography/ShapeFile.hpp"
#include "TerrainDisplay/Topography/TopographyFile.hpp"
#include "MovingMapProjection/WindowProjection.hpp"

#include <benchmark/benchmark.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr unsigned NUM_ROADS = 200000;
constexpr ShapeBox AREA{6.0, 47.0, 10.0, 50.0};

/* the view: 2 km map scale on a 640 × 480 screen */
constexpr double MAP_SCALE = 2000;

class Bytes {
  std::vector<uint8_t> data;

public:
  void BE32(uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
      data.push_back(uint8_t(v >> shift));
  }

  void LE32(uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
      data.push_back(uint8_t(v >> shift));
  }

  void LE16(uint16_t v) {
    data.push_back(uint8_t(v));
    data.push_back(uint8_t(v >> 8));
  }

  void Double(double d) {
    const uint64_t u = std::bit_cast<uint64_t>(d);
    for (int shift = 0; shift < 64; shift += 8)
      data.push_back(uint8_t(u >> shift));
  }

  void Byte(uint8_t b) { data.push_back(b); }

  void Text(const std::string &s, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i)
      data.push_back(i < s.size() ? uint8_t(s[i]) : uint8_t(' '));
  }

  void Zeros(std::size_t n) { data.insert(data.end(), n, 0); }

  void Append(const Bytes &other) {
    data.insert(data.end(), other.data.begin(), other.data.end());
  }

  std::size_t size() const { return data.size(); }

  void PatchBE32(std::size_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      data[offset + i] = uint8_t(v >> (24 - 8 * i));
  }

  void Write(const fs::path &path) const {
    std::ofstream f{path, std::ios::binary | std::ios::trunc};
    f.write(reinterpret_cast<const char *>(data.data()), std::streamsize(data.size()));
  }
};

void
MainHeader(Bytes &b, const ShapeBox &box)
{
  b.BE32(9994);
  b.Zeros(20);
  b.BE32(0); // file length, patched
  b.LE32(1000);
  b.LE32(3);
  b.Double(box.min_x);
  b.Double(box.min_y);
  b.Double(box.max_x);
  b.Double(box.max_y);
  b.Zeros(32);
}

struct Road {
  ShapeBox box;
  std::vector<std::pair<double, double>> points;
};

/* the ".qix" as the format describes it: each shape in the deepest
   quadrant that holds its box */
struct Node {
  ShapeBox box;
  std::vector<uint32_t> shapes;
  std::vector<Node> children;
};

void
Insert(Node &node, uint32_t id, const ShapeBox &box, unsigned depth)
{
  if (depth > 1) {
    const double xm = (node.box.min_x + node.box.max_x) / 2;
    const double ym = (node.box.min_y + node.box.max_y) / 2;
    const ShapeBox quads[4] = {
      {node.box.min_x, node.box.min_y, xm, ym}, {xm, node.box.min_y, node.box.max_x, ym},
      {node.box.min_x, ym, xm, node.box.max_y}, {xm, ym, node.box.max_x, node.box.max_y},
    };
    for (const ShapeBox &q : quads) {
      if (!q.Contains(box))
        continue;

      for (Node &child : node.children)
        if (child.box.min_x == q.min_x && child.box.min_y == q.min_y) {
          Insert(child, id, box, depth - 1);
          return;
        }

      node.children.push_back(Node{q, {}, {}});
      Insert(node.children.back(), id, box, depth - 1);
      return;
    }
  }

  node.shapes.push_back(id);
}

Bytes
Encode(const Node &node)
{
  Bytes children;
  for (const Node &child : node.children)
    children.Append(Encode(child));

  Bytes b;
  b.LE32(uint32_t(children.size()));
  b.Double(node.box.min_x);
  b.Double(node.box.min_y);
  b.Double(node.box.max_x);
  b.Double(node.box.max_y);
  b.LE32(uint32_t(node.shapes.size()));
  for (uint32_t id : node.shapes)
    b.LE32(id);
  b.LE32(uint32_t(node.children.size()));
  b.Append(children);
  return b;
}

/** Writes "base.shp", ".shx", ".dbf" and, if asked, ".qix". */
void
WriteLayer(const fs::path &base, const std::vector<Road> &roads, bool qix)
{
  ShapeBox bounds = roads.front().box;
  for (const Road &r : roads) {
    bounds.min_x = std::min(bounds.min_x, r.box.min_x);
    bounds.min_y = std::min(bounds.min_y, r.box.min_y);
    bounds.max_x = std::max(bounds.max_x, r.box.max_x);
    bounds.max_y = std::max(bounds.max_y, r.box.max_y);
  }

  Bytes shp, shx, dbf;
  MainHeader(shp, bounds);
  MainHeader(shx, bounds);

  constexpr unsigned NAME_WIDTH = 20;
  dbf.Byte(3);
  dbf.Byte(124);
  dbf.Byte(6);
  dbf.Byte(1);
  dbf.LE32(uint32_t(roads.size()));
  dbf.LE16(32 + 32 + 1);
  dbf.LE16(1 + NAME_WIDTH);
  dbf.Zeros(20);
  dbf.Text("NAME", 11);
  dbf.Byte('C');
  dbf.Zeros(4);
  dbf.Byte(NAME_WIDTH);
  dbf.Byte(0);
  dbf.Zeros(14);
  dbf.Byte(0x0D);

  for (std::size_t i = 0; i < roads.size(); ++i) {
    const Road &r = roads[i];
    const uint32_t content = 4 + 32 + 4 + 4 + 4 + 16 * uint32_t(r.points.size());
    shx.BE32(uint32_t(shp.size() / 2));
    shx.BE32(content / 2);

    shp.BE32(uint32_t(i + 1));
    shp.BE32(content / 2);
    shp.LE32(3);
    shp.Double(r.box.min_x);
    shp.Double(r.box.min_y);
    shp.Double(r.box.max_x);
    shp.Double(r.box.max_y);
    shp.LE32(1);
    shp.LE32(uint32_t(r.points.size()));
    shp.LE32(0);
    for (const auto &[x, y] : r.points) {
      shp.Double(x);
      shp.Double(y);
    }

    dbf.Byte(' ');
    dbf.Text("Road " + std::to_string(i), NAME_WIDTH);
  }
  dbf.Byte(0x1A);

  shp.PatchBE32(24, uint32_t(shp.size() / 2));
  shx.PatchBE32(24, uint32_t(shx.size() / 2));

  shp.Write(base.string() + ".shp");
  shx.Write(base.string() + ".shx");
  dbf.Write(base.string() + ".dbf");

  if (qix) {
    constexpr unsigned DEPTH = 10;
    Node root{bounds, {}, {}};
    for (std::size_t i = 0; i < roads.size(); ++i)
      Insert(root, uint32_t(i), roads[i].box, DEPTH);

    Bytes q;
    for (char c : {'S', 'Q', 'T'})
      q.Byte(uint8_t(c));
    q.Byte(1);
    q.Byte(1);
    q.Zeros(3);
    q.LE32(uint32_t(roads.size()));
    q.LE32(DEPTH);
    q.Append(Encode(root));
    q.Write(base.string() + ".qix");
  }
}

std::vector<Road>
GenerateRoads()
{
  std::mt19937 rng{1234};
  std::uniform_real_distribution<double> x(AREA.min_x, AREA.max_x), y(AREA.min_y, AREA.max_y);
  std::uniform_real_distribution<double> step(-0.004, 0.004);
  std::uniform_int_distribution<unsigned> count(2, 16);

  std::vector<Road> roads(NUM_ROADS);
  for (Road &r : roads) {
    double px = x(rng), py = y(rng);
    r.box = {px, py, px, py};
    for (unsigned n = count(rng); n > 0; --n) {
      r.points.emplace_back(px, py);
      r.box.min_x = std::min(r.box.min_x, px);
      r.box.min_y = std::min(r.box.min_y, py);
      r.box.max_x = std::max(r.box.max_x, px);
      r.box.max_y = std::max(r.box.max_y, py);
      px += step(rng);
      py += step(rng);
    }
  }
  return roads;
}

/** The folders "tree" (with ".qix") and "plain"; generated once. */
const fs::path &
LayerDirectory()
{
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / "zeplor-topobench-200k";
    if (!fs::exists(d / "tree" / "roads.qix") || !fs::exists(d / "plain" / "roads.shp")) {
      fs::create_directories(d / "tree");
      fs::create_directories(d / "plain");
      const auto roads = GenerateRoads();
      WriteLayer(d / "tree" / "roads", roads, true);
      WriteLayer(d / "plain" / "roads", roads, false);
    }
    return d;
  }();
  return dir;
}

WindowProjection
MakeProjection(GeoPoint center)
{
  WindowProjection p;
  p.SetScreenSize({640, 480});
  p.SetScreenOrigin({320, 240});
  p.SetGeoLocation(center);
  p.SetScale(60 / MAP_SCALE);
  p.UpdateScreenBounds();
  return p;
}

/* the box that TopographyFile queries for a view at @p center */
ShapeBox
QueryBox(GeoPoint center)
{
  const GeoBounds b = MakeProjection(center).GetScreenBounds().Scale(2);
  return {b.GetWest().Degrees(), b.GetSouth().Degrees(),
          b.GetEast().Degrees(), b.GetNorth().Degrees()};
}

const GeoPoint VIEW_A = GeoPoint::FromDegrees(7.5, 48.2);
const GeoPoint VIEW_B = GeoPoint::FromDegrees(8.1, 48.6);

void
BM_UpdateAfterPan(benchmark::State &state)
{
  const fs::path shp = LayerDirectory() / (state.range(0) ? "tree" : "plain") / "roads.shp";
  TopographyFile file{nullptr, shp.c_str(), 50000, 50000, 0,
                      TopographyColor{}, 0, "", 1};
  const WindowProjection a = MakeProjection(VIEW_A), b = MakeProjection(VIEW_B);
  file.Update(a);

  bool at_a = true;
  std::size_t shapes = 0;
  for (auto _ : state) {
    at_a = !at_a;
    if (!file.Update(at_a ? a : b))
      state.SkipWithError("the pan did not leave the cached box");
    const auto lock = file.Lock();
    shapes += file.GetLoadedCount();
  }

  state.counters["shapes/view"] = double(shapes) / double(state.iterations());
  state.SetLabel(state.range(0) ? "with .qix" : "without .qix");
}
BENCHMARK(BM_UpdateAfterPan)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void
BM_Query(benchmark::State &state)
{
  const fs::path shp = LayerDirectory() / (state.range(0) ? "tree" : "plain") / "roads.shp";
  ShapeFile file;
  if (file.Open(nullptr, shp.c_str()) != 0) {
    state.SkipWithError("cannot open the layer");
    return;
  }

  const ShapeBox box = QueryBox(VIEW_A);
  std::size_t selected = 0;
  for (auto _ : state) {
    if (file.Query(nullptr, box) != 0)
      state.SkipWithError("query failed");
    for (uint32_t word : file.GetSelection())
      selected += std::popcount(word);
  }

  state.counters["selected"] = double(selected) / double(state.iterations());
  state.SetLabel(state.range(0) ? "with .qix" : "without .qix");
}
BENCHMARK(BM_Query)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

/* the same file and box through GDAL, when it is installed */
void
BM_OgrInfoSpatial(benchmark::State &state)
{
  if (std::system("command -v ogrinfo >/dev/null 2>&1") != 0) {
    state.SkipWithError("ogrinfo (gdal-bin) is not installed");
    return;
  }

  const fs::path shp = LayerDirectory() / (state.range(0) ? "tree" : "plain") / "roads.shp";
  const ShapeBox box = QueryBox(VIEW_A);
  char command[1024];
  std::snprintf(command, sizeof(command),
                "ogrinfo -ro -q -spat %.9f %.9f %.9f %.9f '%s' roads >/dev/null 2>&1",
                box.min_x, box.min_y, box.max_x, box.max_y, shp.c_str());

  for (auto _ : state)
    if (std::system(command) != 0)
      state.SkipWithError("ogrinfo failed");

  state.SetLabel(state.range(0) ? "with .qix, whole process" : "without .qix, whole process");
}
BENCHMARK(BM_OgrInfoSpatial)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)
  ->Iterations(5)->UseRealTime();

} // namespace
