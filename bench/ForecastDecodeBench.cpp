// Speed of the forecast decoding: a netCDF grid coloured through a
// legend into an RGBA GeoTIFF, on the largest grid the decoder accepts
// (2048 × 4096 cells, written by libnetcdf into the temporary folder),
// side by side with GDAL's "gdaldem color-relief -alpha" on the same
// grid with the same legend as its colour file (Debian package
// gdal-bin; skipped when it is not installed); and the legend lookup
// alone, per cell.
//
// The figures printed at the end: cells per second and ms per file for
// both, and the peak resident set size of this process.
//
// RASP: one slot of a RASP data file loaded (the JPEG 2000 grid decoded
// into the raster), grids per second, beside OpenJPEG's opj_decompress
// on the same grid (libopenjp2-tools; skipped without it); and the
// image of one map view of 800 × 480 (RaspRenderer::Generate), ms per
// call, against the 16-ms frame budget.
//
// XC Therm: a slice of several MB (thousands of wind-band polygons, one
// GeoJSON feature a line, made here) parsed into bands, MB/s, beside
// GDAL's "ogrinfo -al -so" reading the same file (gdal-bin; skipped
// without it); and the band lookup at a point, queries per second.

#include "support/FakeMapSlots.hpp"
#include "WeatherForecasts/SkySight/SkySightDecoder.hpp"
#include "WeatherForecasts/SkySight/Legend.hpp"
#include "Weather/Rasp/RaspRenderer.hpp"
#include "Weather/Rasp/RaspStore.hpp"
#include "WeatherForecasts/XCTherm/XCThermGeoJSON.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "../test/support/ZipBuilder.hpp"

#include <benchmark/benchmark.h>

#include <netcdf.h>

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr std::size_t NLAT = 2048, NLON = 4096;

const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zeplor-forecast-bench";
const std::string nc_path = (dir / "grid.nc").string();
const std::string tif_path = (dir / "grid.v2.tif").string();
const std::string colours_path = (dir / "legend.txt").string();
const std::string gdal_path = (dir / "gdal.tif").string();

double best_ours = std::numeric_limits<double>::infinity();
double best_gdal = std::numeric_limits<double>::infinity();

SkySight::Legend
MakeLegend()
{
  SkySight::Legend legend;
  for (int i = 0; i < 16; ++i)
    legend.emplace(float(i) * 0.5f - 1.f,
                   SkySight::LegendColour{std::uint8_t(i * 16),
                                          std::uint8_t(255 - i * 16),
                                          std::uint8_t(i * 8)});
  return legend;
}

const SkySight::Legend legend = MakeLegend();

void
Check(int status)
{
  if (status != NC_NOERR)
    throw std::runtime_error(nc_strerror(status));
}

/** The grid and GDAL's colour file, made once. */
void
PrepareInput()
{
  static bool done = false;
  if (done)
    return;
  done = true;

  std::filesystem::create_directories(dir);

  int id, lat_dim, lon_dim, lat_var, lon_var, var;
  Check(nc_create(nc_path.c_str(), NC_CLOBBER | NC_64BIT_OFFSET, &id));
  Check(nc_def_dim(id, "lat", NLAT, &lat_dim));
  Check(nc_def_dim(id, "lon", NLON, &lon_dim));
  Check(nc_def_var(id, "lat", NC_DOUBLE, 1, &lat_dim, &lat_var));
  Check(nc_def_var(id, "lon", NC_DOUBLE, 1, &lon_dim, &lon_var));
  const int dims[2] = {lat_dim, lon_dim};
  Check(nc_def_var(id, "wstar", NC_FLOAT, 2, dims, &var));
  Check(nc_enddef(id));

  std::vector<double> lats(NLAT), lons(NLON);
  for (std::size_t i = 0; i < NLAT; ++i)
    lats[i] = 60 - 0.01 * double(i);
  for (std::size_t i = 0; i < NLON; ++i)
    lons[i] = -10 + 0.01 * double(i);
  Check(nc_put_var_double(id, lat_var, lats.data()));
  Check(nc_put_var_double(id, lon_var, lons.data()));

  std::vector<float> values(NLAT * NLON);
  for (std::size_t y = 0; y < NLAT; ++y)
    for (std::size_t x = 0; x < NLON; ++x)
      values[y * NLON + x] = float(3 * std::sin(double(x) * 0.003) *
                                   std::cos(double(y) * 0.005) + 2);
  Check(nc_put_var_float(id, var, values.data()));
  Check(nc_close(id));

  /* the same bands for gdaldem: exact colours between the thresholds */
  std::ofstream colours{colours_path};
  colours << "nv 0 0 0 0\n";
  for (const auto &[threshold, c] : legend)
    colours << threshold << ' ' << int(c.red) << ' ' << int(c.green) << ' '
            << int(c.blue) << " 255\n";
}

void
NoCancel()
{
}

void
BM_NetCdfToGeoTiff(benchmark::State &state)
{
  PrepareInput();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    ConvertNetCdfToGeoTiff(Path{nc_path.c_str()}, Path{tif_path.c_str()},
                           "wstar", legend, NoCancel);
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
    best_ours = std::min(best_ours, d.count());
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * NLAT * NLON);
}
BENCHMARK(BM_NetCdfToGeoTiff)->Unit(benchmark::kMillisecond);

void
BM_GdalDemColorRelief(benchmark::State &state)
{
  PrepareInput();
  if (std::system("command -v gdaldem >/dev/null 2>&1") != 0) {
    state.SkipWithError("gdaldem is not installed (Debian package gdal-bin)");
    return;
  }

  const std::string command = "gdaldem color-relief -q -alpha -nearest_color_entry"
    " -co COMPRESS=DEFLATE -co PREDICTOR=2 NETCDF:\"" + nc_path + "\":wstar \"" +
    colours_path + "\" \"" + gdal_path + "\"";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("gdaldem failed");
      return;
    }
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
    best_gdal = std::min(best_gdal, d.count());
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * NLAT * NLON);
}
BENCHMARK(BM_GdalDemColorRelief)->Unit(benchmark::kMillisecond);

void
BM_LegendLookup(benchmark::State &state)
{
  std::vector<float> values(1 << 16);
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = float(i % 1000) * 0.009f - 1.5f;

  for (auto _ : state)
    for (float v : values)
      benchmark::DoNotOptimize(LookupLegendColour(legend, v));
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(values.size()));
}
BENCHMARK(BM_LegendLookup);

/* RASP: a 512 × 512 W* grid over 7° to 8° east, 46° to 47° north */
constexpr unsigned RASP_SIZE = 512;
const std::string rasp_raw = (dir / "rasp.rawl").string();
const std::string rasp_jp2 = (dir / "wstar.curr.1200lst.d2.jp2").string();
const std::string rasp_dat = (dir / "zeplor-rasp.dat").string();

double best_rasp_load = std::numeric_limits<double>::infinity();
double best_opj = std::numeric_limits<double>::infinity();
double best_generate = std::numeric_limits<double>::infinity();

bool
HaveTool(const char *name)
{
  const std::string cmd = std::string("command -v ") + name + " > /dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

/** The grid, compressed by opj_compress and stored in a ZIP; false
    without the encoder. */
bool
MakeRaspFile()
{
  static int made = -1;
  if (made >= 0)
    return made == 1;
  made = 0;
  if (!HaveTool("opj_compress"))
    return false;

  std::filesystem::create_directories(dir);
  std::vector<std::int16_t> samples;
  samples.reserve(RASP_SIZE * RASP_SIZE);
  for (unsigned y = 0; y < RASP_SIZE; ++y)
    for (unsigned x = 0; x < RASP_SIZE; ++x)
      samples.push_back(std::int16_t(200 + (x * 7 + y * 3) % 400));
  std::ofstream(rasp_raw, std::ios::binary)
    .write(reinterpret_cast<const char *>(samples.data()),
           std::streamsize(samples.size() * 2));

  const std::string encode = "opj_compress -i " + rasp_raw + " -F " +
    std::to_string(RASP_SIZE) + "," + std::to_string(RASP_SIZE) +
    ",1,16,s -o " + rasp_jp2 + " -C 'Zeplor 7 8 46 47' > /dev/null 2>&1";
  if (std::system(encode.c_str()) != 0)
    return false;

  std::ifstream in(rasp_jp2, std::ios::binary);
  const std::string grid{std::istreambuf_iterator<char>(in), {}};
  WaypointTest::ZipBuilder zip;
  zip.Add("wstar.curr.1200lst.d2.jp2", grid, false);
  const std::string data = zip.Finish();
  std::ofstream(rasp_dat, std::ios::binary)
    .write(data.data(), std::streamsize(data.size()));
  made = 1;
  return true;
}

std::shared_ptr<RaspStore>
OpenRaspStore()
{
  auto store = std::make_shared<RaspStore>(AllocatedPath::FromUTF8(rasp_dat));
  store->Scan();
  return store;
}

void
BM_RaspSlotLoad(benchmark::State &state)
{
  if (!MakeRaspFile()) {
    state.SkipWithError("opj_compress not installed");
    return;
  }
  const auto store = OpenRaspStore();
  NullOperationEnvironment env;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    RaspRenderer renderer(store, 0);
    renderer.Update({12, 0}, env);
    if (!renderer.HasRaster()) {
      state.SkipWithError("the grid did not load");
      return;
    }
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
    best_rasp_load = std::min(best_rasp_load, d.count());
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()));
}
BENCHMARK(BM_RaspSlotLoad)->Unit(benchmark::kMillisecond);

void
BM_OpjDecompress(benchmark::State &state)
{
  if (!MakeRaspFile() || !HaveTool("opj_decompress")) {
    state.SkipWithError("opj_decompress not installed");
    return;
  }
  const std::string cmd = "opj_decompress -i " + rasp_jp2 + " -o " +
    (dir / "rasp.pgm").string() + " > /dev/null 2>&1";
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError("opj_decompress failed");
      return;
    }
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
    best_opj = std::min(best_opj, d.count());
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()));
}
BENCHMARK(BM_OpjDecompress)->Unit(benchmark::kMillisecond);

void
BM_RaspGenerate(benchmark::State &state)
{
  if (!MakeRaspFile()) {
    state.SkipWithError("opj_compress not installed");
    return;
  }
  const auto store = OpenRaspStore();
  NullOperationEnvironment env;
  RaspRenderer renderer(store, 0);
  renderer.Update({12, 0}, env);

  WindowProjection p;
  p.SetScreenSize({800, 480});
  p.SetScreenOrigin({400, 240});
  p.SetGeoLocation(GeoPoint::FromDegrees(7.5, 46.5));
  p.SetScale(800 / 60000.);
  p.UpdateScreenBounds();

  int brightness = 0;
  for (auto _ : state) {
    /* another brightness each call: the whole image is made again */
    brightness ^= 1;
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(renderer.Generate(p, 0, brightness, 2));
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
    best_generate = std::min(best_generate, d.count());
  }
}
BENCHMARK(BM_RaspGenerate)->Unit(benchmark::kMillisecond);

struct RaspSummary {
  ~RaspSummary() {
    if (std::isfinite(best_rasp_load))
      std::printf("RASP slot load, %u x %u grid: %.1f grids/s, %.2f ms\n",
                  RASP_SIZE, RASP_SIZE, 1 / best_rasp_load,
                  best_rasp_load * 1000);
    if (std::isfinite(best_opj))
      std::printf("opj_decompress, same grid: %.1f grids/s, %.2f ms (ours/opj %.2f)\n",
                  1 / best_opj, best_opj * 1000, best_rasp_load / best_opj);
    if (std::isfinite(best_generate))
      std::printf("RaspRenderer::Generate, 800 x 480: %.2f ms per call (budget 16 ms)\n",
                  best_generate * 1000);
  }
} rasp_summary;

struct Summary {
  ~Summary() {
    const double cells = double(NLAT * NLON);
    if (std::isfinite(best_ours))
      std::printf("netCDF to GeoTIFF, %zu x %zu: %.0f cells/s, %.1f ms per file\n",
                  NLAT, NLON, cells / best_ours, best_ours * 1000);
    if (std::isfinite(best_gdal))
      std::printf("gdaldem color-relief -alpha, same grid: %.0f cells/s, %.1f ms per file (ours/gdal %.2f)\n",
                  cells / best_gdal, best_gdal * 1000, best_ours / best_gdal);
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0)
      std::printf("peak RSS: %ld KiB\n", usage.ru_maxrss);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
} summary;

} // namespace

// The EDL lift under the aircraft: one lookup reads the tile of the
// file's maximum zoom from the MBTiles file (SQLite) and decodes its PNG
// (256 × 256 RGBA, a smooth field like the service's), in tiles per
// second, over points on different tiles and on one tile; beside
// "gdallocationinfo -wgs84" on the same file (gdal-bin; skipped when it
// is not installed).

#include "Weather/EDL/Overlay.hpp"

#include <png.h>
#include <sqlite3.h>

namespace {

const std::filesystem::path edl_dir =
  std::filesystem::temp_directory_path() / "zeplor-forecast-bench-edl";
const std::string edl_path = (edl_dir / "edl.mbtiles").string();
constexpr unsigned EDL_ZOOM = 8, EDL_TILES = 8;
double best_edl = std::numeric_limits<double>::infinity();
double best_edl_gdal = std::numeric_limits<double>::infinity();

std::string
EncodeTile(unsigned seed)
{
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr,
                                            nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::string out;
  png_set_write_fn(png, &out, [](png_structp p, png_bytep data, size_t n) {
    static_cast<std::string *>(png_get_io_ptr(p))
      ->append(reinterpret_cast<const char *>(data), n);
  }, nullptr);
  png_set_IHDR(png, info, 256, 256, 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(256 * 4);
  for (unsigned y = 0; y < 256; ++y) {
    for (unsigned x = 0; x < 256; ++x) {
      const double v = std::sin((x + seed * 37) * 0.05) * std::cos((y + seed * 11) * 0.04);
      row[x * 4 + 0] = v > 0 ? 0 : 255;
      row[x * 4 + 1] = v > 0 ? 0 : 255;
      row[x * 4 + 2] = 0;
      row[x * 4 + 3] = png_byte(std::abs(v) * 255);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

/** An EDL file of EDL_TILES × EDL_TILES tiles around (8°E, 47°N). */
void
PrepareEdlFile()
{
  if (std::filesystem::exists(edl_path))
    return;
  std::filesystem::create_directories(edl_dir);
  sqlite3 *db = nullptr;
  sqlite3_open(edl_path.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE metadata (name TEXT, value TEXT);"
               "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER,"
               " tile_row INTEGER, tile_data BLOB);"
               "CREATE UNIQUE INDEX tile_index ON tiles (zoom_level, tile_column, tile_row);"
               "INSERT INTO metadata VALUES ('name','edl'),('format','png'),"
               "('minzoom','8'),('maxzoom','8'),('bounds','5,44,11,50');",
               nullptr, nullptr, nullptr);
  const auto origin = EDL::TileForLocation(GeoPoint::FromDegrees(8, 47), EDL_ZOOM);
  sqlite3_stmt *stmt = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (?,?,?,?)", -1, &stmt, nullptr);
  for (unsigned i = 0; i < EDL_TILES; ++i) {
    for (unsigned j = 0; j < EDL_TILES; ++j) {
      const auto tile = EncodeTile(i * EDL_TILES + j);
      sqlite3_bind_int(stmt, 1, int(EDL_ZOOM));
      sqlite3_bind_int(stmt, 2, int(origin.column + i));
      sqlite3_bind_int(stmt, 3, int(origin.tms_row - j));
      sqlite3_bind_blob(stmt, 4, tile.data(), int(tile.size()), SQLITE_TRANSIENT);
      sqlite3_step(stmt);
      sqlite3_reset(stmt);
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

/** One point in the middle of each tile. */
std::vector<GeoPoint>
EdlPoints()
{
  const auto origin = EDL::TileForLocation(GeoPoint::FromDegrees(8, 47), EDL_ZOOM);
  std::vector<GeoPoint> points;
  for (unsigned i = 0; i < EDL_TILES; ++i) {
    for (unsigned j = 0; j < EDL_TILES; ++j) {
      const EDL::TileKey key{EDL_ZOOM, origin.column + i, origin.tms_row - j};
      const auto nw = EDL::TileNorthWest(key), se = EDL::TileSouthEast(key);
      points.push_back(GeoPoint::FromDegrees(
        (nw.longitude.Degrees() + se.longitude.Degrees()) / 2,
        (nw.latitude.Degrees() + se.latitude.Degrees()) / 2));
    }
  }
  return points;
}

void
BM_EdlTileLookup(benchmark::State &state)
{
  PrepareEdlFile();
  const EdlMbTilesOverlay overlay{Path{edl_path.c_str()}, "EDL"};
  const auto points = EdlPoints();
  const bool one_tile = state.range(0) != 0;

  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const auto &p : points) {
      double value;
      benchmark::DoNotOptimize(overlay.GetVerticalSpeedAt(one_tile ? points[0] : p,
                                                          value));
    }
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
    if (!one_tile)
      best_edl = std::min(best_edl, d.count() / points.size());
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(points.size()));
}
BENCHMARK(BM_EdlTileLookup)->Arg(0)->Arg(1)->ArgNames({"same_tile"});

void
BM_EdlGdalLocationInfo(benchmark::State &state)
{
  PrepareEdlFile();
  if (std::system("command -v gdallocationinfo >/dev/null 2>&1") != 0) {
    state.SkipWithError("gdallocationinfo is not installed (Debian package gdal-bin)");
    return;
  }

  const auto points = EdlPoints();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const auto &p : points) {
      const std::string command = "gdallocationinfo -valonly -wgs84 \"" + edl_path +
        "\" " + std::to_string(p.longitude.Degrees()) + " " +
        std::to_string(p.latitude.Degrees()) + " >/dev/null 2>&1";
      if (std::system(command.c_str()) != 0) {
        state.SkipWithError("gdallocationinfo failed");
        return;
      }
    }
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
    best_edl_gdal = std::min(best_edl_gdal, d.count() / points.size());
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(points.size()));
}
BENCHMARK(BM_EdlGdalLocationInfo)->Unit(benchmark::kMillisecond)->Iterations(1);

struct EdlSummary {
  ~EdlSummary() {
    if (std::isfinite(best_edl))
      std::printf("EDL lift lookup, 256 x 256 PNG tiles: %.0f tiles/s, %.3f ms per lookup\n",
                  1 / best_edl, best_edl * 1000);
    if (std::isfinite(best_edl_gdal))
      std::printf("gdallocationinfo, same file: %.1f ms per lookup (with process start)\n",
                  best_edl_gdal * 1000);
    std::error_code ec;
    std::filesystem::remove_all(edl_dir, ec);
  }
} edl_summary;

} // namespace

namespace {

/* XC Therm: 60 × 60 cells over 6 × 4 degrees of the Alps, each a band
   polygon of 96 points with a hole of 24, strengths cycling through the
   colour steps */
constexpr unsigned XC_CELLS = 60;
constexpr unsigned XC_OUTER_POINTS = 96, XC_HOLE_POINTS = 24;
constexpr double XC_WEST = 5, XC_SOUTH = 44, XC_WIDTH = 6, XC_HEIGHT = 4;

const std::filesystem::path xc_dir =
  std::filesystem::temp_directory_path() / "zeplor-xctherm-bench";
const std::string xc_path = (xc_dir / "slice.geojsonl").string();

double best_xc_parse = std::numeric_limits<double>::infinity();
double best_xc_ogr = std::numeric_limits<double>::infinity();
double best_xc_lookup = std::numeric_limits<double>::infinity();
std::size_t xc_bytes = 0, xc_polygons = 0;

void
AppendRing(std::string &out, double lon, double lat, double radius,
           unsigned n)
{
  out += '[';
  for (unsigned i = 0; i <= n; ++i) {
    const double a = 2 * M_PI * (i % n) / n;
    const double r = radius * (1 + 0.15 * std::sin(5 * a));
    if (i > 0)
      out += ',';
    fmt::format_to(std::back_inserter(out), "[{:.5f},{:.5f}]",
                   lon + r * std::cos(a), lat + r * std::sin(a) * 0.7);
  }
  out += ']';
}

const std::string &
XCThermSlice()
{
  static const std::string text = []{
    static constexpr double strengths[] = {
      -4, -2.5, -1.5, -0.8, -0.3, 0.3, 0.8, 1.5, 2.5, 4, 6, 9,
    };
    std::string out;
    out.reserve(16 << 20);
    const double cw = XC_WIDTH / XC_CELLS, ch = XC_HEIGHT / XC_CELLS;
    unsigned k = 0;
    for (unsigned y = 0; y < XC_CELLS; ++y) {
      for (unsigned x = 0; x < XC_CELLS; ++x, ++k) {
        const double lon = XC_WEST + (x + 0.5) * cw;
        const double lat = XC_SOUTH + (y + 0.5) * ch;
        const double s = strengths[k % std::size(strengths)];
        fmt::format_to(std::back_inserter(out),
                       "{{\"type\":\"Feature\",\"properties\":{{\"min\":{:.1f},"
                       "\"max\":{:.1f}}},\"geometry\":{{\"type\":\"MultiPolygon\","
                       "\"coordinates\":[[",
                       s - 0.25, s + 0.25);
        AppendRing(out, lon, lat, cw * 0.6, XC_OUTER_POINTS);
        out += ',';
        AppendRing(out, lon, lat, cw * 0.15, XC_HOLE_POINTS);
        out += "]]}}\n";
      }
    }
    xc_bytes = out.size();
    xc_polygons = std::size_t(XC_CELLS) * XC_CELLS;
    return out;
  }();
  return text;
}

void
BM_XCThermParse(benchmark::State &state)
{
  const std::string &text = XCThermSlice();
  std::size_t bands = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto data = XCThermGeoJSON::Parse(text, true);
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
    best_xc_parse = std::min(best_xc_parse, d.count());
    bands = data.bands.size();
    benchmark::DoNotOptimize(data);
  }
  state.counters["bands"] = double(bands);
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_XCThermParse)->Unit(benchmark::kMillisecond);

void
BM_XCThermOgrInfo(benchmark::State &state)
{
  const std::string &text = XCThermSlice();
  if (std::system("command -v ogrinfo >/dev/null 2>&1") != 0) {
    state.SkipWithError("ogrinfo is not installed (Debian package gdal-bin)");
    return;
  }
  std::filesystem::create_directories(xc_dir);
  if (!std::filesystem::exists(xc_path)) {
    std::ofstream f(xc_path, std::ios::binary);
    f.write(text.data(), std::streamsize(text.size()));
    if (!f) {
      state.SkipWithError("cannot write the slice file");
      return;
    }
  }

  const std::string command = "ogrinfo -al -so \"" + xc_path + "\" >/dev/null 2>&1";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("ogrinfo failed");
      return;
    }
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
    best_xc_ogr = std::min(best_xc_ogr, d.count());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_XCThermOgrInfo)->Unit(benchmark::kMillisecond);

void
BM_XCThermFindValueAt(benchmark::State &state)
{
  const auto data = XCThermGeoJSON::Parse(XCThermSlice(), true);
  std::mt19937 random{7};
  std::uniform_real_distribution<double> lon(XC_WEST, XC_WEST + XC_WIDTH);
  std::uniform_real_distribution<double> lat(XC_SOUTH, XC_SOUTH + XC_HEIGHT);
  std::vector<GeoPoint> points;
  for (unsigned i = 0; i < 256; ++i)
    points.push_back(GeoPoint::FromDegrees(lon(random), lat(random)));

  std::size_t found = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const auto &p : points) {
      double lower, upper;
      found += XCThermGeoJSON::FindValueAt(data, p, lower, upper);
    }
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
    best_xc_lookup = std::min(best_xc_lookup, d.count() / points.size());
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(points.size()));
}
BENCHMARK(BM_XCThermFindValueAt)->Unit(benchmark::kMicrosecond);

struct XCThermSummary {
  ~XCThermSummary() {
    const double mb = xc_bytes / 1e6;
    if (std::isfinite(best_xc_parse))
      std::printf("XC Therm slice, %.1f MB, %zu polygons: parsed into bands at %.0f MB/s (%.0f ms)\n",
                  mb, xc_polygons, mb / best_xc_parse, best_xc_parse * 1000);
    if (std::isfinite(best_xc_ogr))
      std::printf("ogrinfo -al -so, same file: %.0f MB/s (%.0f ms, with process start)\n",
                  mb / best_xc_ogr, best_xc_ogr * 1000);
    if (std::isfinite(best_xc_lookup))
      std::printf("XC Therm band lookup (FindValueAt): %.0f queries/s, %.1f us per query\n",
                  1 / best_xc_lookup, best_xc_lookup * 1e6);
    std::error_code ec;
    std::filesystem::remove_all(xc_dir, ec);
  }
} xc_summary;

} // namespace

// Rain radar and satellite: one 512 × 512 float32 Deflate tile of the
// radar composite inflated and classified into the 15 colour levels
// (RadarComposite::AddTile), tiles per second against a 10-ms budget;
// RadarComposite::Render of a web-map tile (256 × 256) and of a screen
// (1920 × 1080) into a PNG file, ms; EnhanceSatelliteImage on a
// 128 × 128 RGBA tile, tiles per second; and the radar refresh plus the
// satellite view update when nothing changed, as the map runs them after
// every move, µs against a 100-µs budget (both overlays filled first
// through a loopback server).  No outside tool decodes or classifies
// these inputs, so there is nothing to run beside them.

#include "Weather/Radar/Composite.hpp"
#include "Weather/Radar/RadarDownloadGlue.hpp"
#include "Weather/Satellite/Enhance.hpp"
#include "Weather/Satellite/SatelliteDownloadGlue.hpp"
#include "MovingMap/MapOverlay.hpp"
#include "Toolkit/Image/UncompressedImage.hpp"
#include "Toolkit/Window/EventLoop.hpp"
#include "Toolkit/Window/EventQueue.hpp"
#include "NetClient/Curl/Global.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/Event/AsioThread.hpp"
#include "support/FakeHttpServer.hpp"

#include <zlib.h>

#include <array>
#include <cstring>
#include <optional>
#include <thread>

namespace {

constexpr unsigned RADAR_TILE = 512, RADAR_ACROSS = 4;

double best_inflate = std::numeric_limits<double>::infinity();
double best_render_tile = std::numeric_limits<double>::infinity();
double best_render_screen = std::numeric_limits<double>::infinity();
double best_enhance = std::numeric_limits<double>::infinity();
double best_view_update = std::numeric_limits<double>::infinity();

const std::filesystem::path radar_dir =
  std::filesystem::temp_directory_path() / "zeplor-radar-bench";

/** A tile of rain cells with gaps, as the composite stores it. */
std::string
DeflatedRadarTile()
{
  std::vector<float> samples(RADAR_TILE * RADAR_TILE);
  for (unsigned y = 0; y < RADAR_TILE; ++y)
    for (unsigned x = 0; x < RADAR_TILE; ++x) {
      const double v = std::sin(x * 0.05) * std::cos(y * 0.03);
      samples[y * RADAR_TILE + x] = v < -0.8
        ? std::numeric_limits<float>::quiet_NaN()
        : float(10 + 30 * (v + 1));
    }
  uLongf size = compressBound(samples.size() * 4);
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef *>(out.data()), &size,
            reinterpret_cast<const Bytef *>(samples.data()),
            samples.size() * 4, 6);
  out.resize(size);
  return out;
}

/** 2048 km square around 52.5 N 13.4 E, 1 km a pixel, in 16 tiles. */
OPERA::RadarComposite
MakeRadarComposite(const std::string &tile)
{
  OPERA::RadarComposite c;
  OPERA::CompositeLevel l;
  l.width = l.height = RADAR_TILE * RADAR_ACROSS;
  l.tile_width = l.tile_length = RADAR_TILE;
  l.scale = 1000;
  const auto centre = OPERA::Project(52.5, 13.4);
  l.origin_x = centre.x - l.width * 500.;
  l.origin_y = centre.y + l.height * 500.;
  l.tile_offsets.assign(RADAR_ACROSS * RADAR_ACROSS, 0);
  l.tile_byte_counts.assign(RADAR_ACROSS * RADAR_ACROSS, std::uint32_t(tile.size()));
  c.url = "bench";
  c.levels.push_back(std::move(l));
  return c;
}

const std::string radar_tile = DeflatedRadarTile();

void
BM_RadarInflateClassify(benchmark::State &state)
{
  auto composite = MakeRadarComposite(radar_tile);
  const auto data = std::as_bytes(std::span{radar_tile});
  unsigned i = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    composite.AddTile(0, i++ % (RADAR_ACROSS * RADAR_ACROSS), data);
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
    best_inflate = std::min(best_inflate, d.count());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RadarInflateClassify)->Unit(benchmark::kMillisecond);

GeoBounds
Box(double north, double west, double south, double east)
{
  return {GeoPoint::FromDegrees(west, north), GeoPoint::FromDegrees(east, south)};
}

void
BM_RadarRender(benchmark::State &state)
{
  auto composite = MakeRadarComposite(radar_tile);
  const auto data = std::as_bytes(std::span{radar_tile});
  for (unsigned t = 0; t < RADAR_ACROSS * RADAR_ACROSS; ++t)
    composite.AddTile(0, t, data);

  const bool screen = state.range(0) != 0;
  const unsigned width = screen ? 1920 : 256, height = screen ? 1080 : 256;
  const GeoBounds box = screen
    ? Box(57, 1, 48, 25)
    : GeoBitmap::GetTileBounds(GeoBitmap::GetTile(GeoPoint::FromDegrees(13.4, 52.5), 8));
  std::filesystem::create_directories(radar_dir);
  const std::string path = (radar_dir / "render.png").string();

  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(composite.Render(0, box, width, height,
                                              Path{path.c_str()}));
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
    double &best = screen ? best_render_screen : best_render_tile;
    best = std::min(best, d.count());
  }
}
BENCHMARK(BM_RadarRender)->Arg(0)->Arg(1)->ArgNames({"screen"})
  ->Unit(benchmark::kMillisecond);

void
BM_EnhanceSatelliteImage(benchmark::State &state)
{
  constexpr unsigned N = 128;
  auto pixels = std::make_unique<std::uint8_t[]>(N * N * 4);
  for (unsigned y = 0; y < N; ++y)
    for (unsigned x = 0; x < N; ++x) {
      std::uint8_t *p = pixels.get() + (y * N + x) * 4;
      p[0] = std::uint8_t(60 + x);
      p[1] = std::uint8_t(60 + y);
      p[2] = std::uint8_t(100 + (x ^ y) % 64);
      p[3] = 255;
    }
  UncompressedImage image{UncompressedImage::Format::RGBA, N * 4, N, N,
                          std::move(pixels)};

  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    EnhanceSatelliteImage(image, {50, 200});
    benchmark::DoNotOptimize(image.GetData());
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
    best_enhance = std::min(best_enhance, d.count());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EnhanceSatelliteImage)->Unit(benchmark::kMicrosecond);

using BenchOverlay = StubOverlay;

using BenchMap = FakeMapSlots;

const std::chrono::system_clock::time_point bench_now =
  std::chrono::sys_days{std::chrono::year{2026} / 6 / 1} +
  std::chrono::hours{12} + std::chrono::minutes{3};

const GeoPoint bench_aircraft = GeoPoint::FromDegrees(13.4, 52.5);
const GeoBounds bench_visible = Box(53, 12.4, 52, 14.4);

struct BenchRadarContext final : RadarContext {
  BenchMap map;

  OPERA::RadarMapSlots *GetMapSlots() noexcept override { return &map; }
  RadarView GetView() noexcept override {
    return {bench_visible, 9, bench_aircraft};
  }
  std::optional<TimePoint> Now() noexcept override { return bench_now; }
  std::unique_ptr<MapOverlay>
  LoadOverlay(Path, const GeoBitmap::TileData &) override {
    return std::make_unique<BenchOverlay>();
  }
  void ShowStaleWarning() noexcept override {}
};

struct BenchSatelliteContext final : SatelliteContext {
  BenchMap map;

  OPERA::RadarMapSlots *GetMapSlots() noexcept override { return &map; }
  SatelliteView GetView() noexcept override {
    return {bench_visible, bench_aircraft};
  }
  std::optional<TimePoint> Now() noexcept override { return bench_now; }
  std::unique_ptr<MapOverlay>
  MakeOverlay(const UncompressedImage &, const GeoBitmap::TileData &,
              std::string) override {
    return std::make_unique<BenchOverlay>();
  }
  void ShowStatusMessage(const char *, const char *) noexcept override {}
};

/** The whole composite as the object store serves it: a 16-KiB header
    of one level, then the tiles. */
std::string
ServedComposite()
{
  auto c = MakeRadarComposite(radar_tile);
  const auto &l = c.levels.front();
  const unsigned n = RADAR_ACROSS * RADAR_ACROSS;
  std::string h(OPERA::HEADER_SIZE, '\0');
  std::size_t p = 0;
  const auto u16 = [&](unsigned v) { h[p++] = char(v); h[p++] = char(v >> 8); };
  const auto u32 = [&](std::uint32_t v) {
    for (unsigned i = 0; i < 4; ++i)
      h[p++] = char(v >> (8 * i));
  };
  const auto f64 = [&](std::size_t at, double v) {
    std::memcpy(&h[at], &v, 8);
  };
  h[0] = h[1] = 'I';
  p = 2;
  u16(42);
  u32(8);
  /* 9 entries; arrays from 1024 on */
  constexpr std::size_t OFFSETS = 1024, COUNTS = 2048, SCALE = 3072,
    TIE = 3200;
  u16(9);
  const auto entry = [&](unsigned tag, unsigned type, std::uint32_t count,
                         std::uint32_t value) {
    u16(tag); u16(type); u32(count); u32(value);
  };
  entry(256, 4, 1, l.width);
  entry(257, 4, 1, l.height);
  entry(259, 3, 1, 8);
  entry(322, 4, 1, l.tile_width);
  entry(323, 4, 1, l.tile_length);
  entry(324, 4, n, OFFSETS);
  entry(325, 4, n, COUNTS);
  entry(33550, 12, 3, SCALE);
  entry(33922, 12, 6, TIE);
  u32(0);
  for (unsigned i = 0; i < n; ++i) {
    p = OFFSETS + 4 * i;
    u32(std::uint32_t(OPERA::HEADER_SIZE + i * radar_tile.size()));
    p = COUNTS + 4 * i;
    u32(std::uint32_t(radar_tile.size()));
  }
  f64(SCALE, l.scale);
  f64(SCALE + 8, l.scale);
  f64(TIE + 24, l.origin_x);
  f64(TIE + 32, l.origin_y);
  for (unsigned i = 0; i < n; ++i)
    h += radar_tile;
  return h;
}

/** A grey 128 × 128 satellite tile. */
std::string
SatelliteTilePNG()
{
  std::vector<std::uint8_t> rgba;
  for (unsigned y = 0; y < 128; ++y)
    for (unsigned x = 0; x < 128; ++x) {
      const auto v = std::uint8_t(40 + x);
      rgba.insert(rgba.end(), {v, v, v, 255});
    }
  return OPERA::EncodePNG(rgba, 128, 128);
}

void
BM_WeatherViewUpdateUnchanged(benchmark::State &state)
{
  std::filesystem::create_directories(radar_dir / "data");
  setenv("XDG_CACHE_HOME", radar_dir.c_str(), 1);
  SetSingleDataPath((radar_dir / "data").c_str());
  InitialiseDataPath();

  FakeHttpServer server;
  server.Route("/openradar-24h/2026/06/01/OPERA/COMP/OPERA@20260601T1155@0@DBZH.tiff",
               FakeHttpServer::Response::Ranges(ServedComposite()));
  server.Route("/geoserver/wms", FakeHttpServer::Response{.body = SatelliteTilePNG()});

  {
    EventQueue queue;
    UI::EventLoop loop{queue};
    InitialiseAsioThread();
    CreateCurlGlobal(asio_thread->GetEventLoop());
    {
      BenchRadarContext radar_context;
      BenchSatelliteContext satellite_context;
      RadarDownloadGlue radar{*global_curl, server.Url("/openradar-24h"),
                              radar_context};
      SatelliteDownloadGlue satellite{*global_curl,
                                      server.Url("/geoserver/wms"),
                                      satellite_context};

      /* fill both overlays */
      radar.Refresh();
      satellite.Show(1);
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds{120};
      while ((radar.IsBusy() || !radar.GetState().IsIdle(radar_context.map) ||
              satellite.IsBusy() || !satellite.IsComplete()) &&
             std::chrono::steady_clock::now() < end) {
        SDL_Event event;
        while (queue.Poll(event))
          loop.Dispatch(event);
        std::this_thread::sleep_for(std::chrono::milliseconds{1});
      }
      if (!satellite.IsComplete() || !radar.GetState().IsIdle(radar_context.map))
        state.SkipWithError("the overlays did not fill");

      const std::size_t requests = server.CountRequests();
      for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        radar.Refresh();
        satellite.Show(satellite.GetSelectedLayer());
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
        best_view_update = std::min(best_view_update, d.count());
      }
      if (server.CountRequests() != requests || radar.IsBusy() ||
          satellite.IsBusy())
        state.SkipWithError("an unchanged view fetched something");

      radar.Shutdown();
      satellite.Shutdown();
    }
    DrainCurl();
    server.Stop();
    DeinitialiseAsioThread();
  }
  DeinitialiseDataPath();
}
BENCHMARK(BM_WeatherViewUpdateUnchanged)->Unit(benchmark::kMicrosecond);

struct RadarSatelliteSummary {
  ~RadarSatelliteSummary() {
    if (std::isfinite(best_inflate))
      std::printf("Radar tile inflate + classify, 512 x 512 float32: %.0f tiles/s, "
                  "%.2f ms per tile (budget 10 ms)\n",
                  1 / best_inflate, best_inflate * 1000);
    if (std::isfinite(best_render_tile))
      std::printf("RadarComposite::Render, 256 x 256: %.2f ms\n",
                  best_render_tile * 1000);
    if (std::isfinite(best_render_screen))
      std::printf("RadarComposite::Render, 1920 x 1080: %.1f ms\n",
                  best_render_screen * 1000);
    if (std::isfinite(best_enhance))
      std::printf("EnhanceSatelliteImage, 128 x 128 RGBA: %.0f tiles/s\n",
                  1 / best_enhance);
    if (std::isfinite(best_view_update))
      std::printf("Radar and satellite view update, nothing changed: %.1f us "
                  "(budget 100 us)\n", best_view_update * 1e6);
    std::error_code ec;
    std::filesystem::remove_all(radar_dir, ec);
  }
} radar_satellite_summary;

} // namespace

// The SkySight client on the map paint: UpdateMapOverlay with nothing
// changed (a live tile layer whose 25 tiles are installed), µs per
// paint against a budget of 100 µs; and a full live-tile update, 25
// tiles of 256 × 256 decoded from JPEG with their ancestor look-ups,
// ms per update against 100 ms.  The pictures are decoded as the map
// decodes them (without the GL upload).

#include "WeatherForecasts/SkySight/SkySightClient.hpp"
#include "Weather/Selection.hpp"
#include "MovingMap/Overlay/GeoQuadrilateral.hpp"
#include "MovingMap/Overlay/MapOverlayBitmap.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Toolkit/Image/Bitmap.hpp"
#include "Toolkit/Image/UncompressedImage.hpp"
#include "Toolkit/Window/EventQueue.hpp"
#include "NetClient/Curl/Global.hpp"
#include "Foundation/OS/Event/AsioThread.hpp"

#include <jpeglib.h>

#include <array>
#include <memory>

namespace {

const std::filesystem::path skysight_dir =
  std::filesystem::temp_directory_path() / "zeplor-skysight-bench";

/* 2026-06-01 12:00 UTC */
constexpr std::int64_t SKYSIGHT_NOW = 1780315200;

double best_unchanged = std::numeric_limits<double>::infinity();
double best_full = std::numeric_limits<double>::infinity();

struct SkySightBenchMap final : SkySightMapSlots {
  WindowProjection projection;
  std::array<std::unique_ptr<MapOverlay>, 25> slots;

  SkySightBenchMap() {
    /* tiles one zoom level coarser than the map are 512 pixels wide: a
       screen this large overlaps all 5 x 5 of them */
    projection.SetScreenSize({2600, 2600});
    projection.SetScreenOrigin({1300, 1300});
    projection.SetGeoLocation(GeoPoint::FromDegrees(10, 50));
    projection.SetZoomLevel(6);
    projection.UpdateScreenBounds();
  }

  const WindowProjection *GetProjection() const noexcept override {
    return &projection;
  }
  void Set(unsigned slot, std::unique_ptr<MapOverlay> overlay) noexcept override {
    slots[slot] = std::move(overlay);
  }
  void ClearIf(unsigned slot, const MapOverlay *expected) noexcept override {
    if (slots[slot].get() == expected)
      slots[slot].reset();
  }
  void Invalidate() noexcept override {}

  std::unique_ptr<MapOverlayBitmap>
  MakeOverlay(Path path, const GeoBitmap::TileData &tile) override {
    const auto image = LoadImageFile(path);
    if (image.GetWidth() == 0)
      throw std::runtime_error("empty tile");
    return std::make_unique<MapOverlayBitmap>(
      Bitmap{}, TileToGeoQuadrilateral(tile.zoom, tile.x, tile.y), "");
  }
};

std::string
EncodeTile()
{
  constexpr unsigned size = 256;
  std::vector<std::uint8_t> pixels(size * size * 3);
  for (unsigned y = 0; y < size; ++y)
    for (unsigned x = 0; x < size; ++x) {
      auto *p = &pixels[(y * size + x) * 3];
      p[0] = std::uint8_t(x);
      p[1] = std::uint8_t(y);
      p[2] = std::uint8_t((x * y) >> 8);
    }

  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char *buffer = nullptr;
  unsigned long length = 0;
  jpeg_mem_dest(&cinfo, &buffer, &length);
  cinfo.image_width = size;
  cinfo.image_height = size;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 85, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < size) {
    JSAMPROW row = &pixels[std::size_t(cinfo.next_scanline) * size * 3];
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string out{reinterpret_cast<const char *>(buffer), length};
  std::free(buffer);
  return out;
}

/** A client with the live satellite layer active and all 25 tiles of
    the view in its cache. */
struct SkySightBench {
  EventQueue queue;
  ComputerSettings settings;
  decltype(WeatherMapOverlay::get_computer_settings)::Scoped hook{
    WeatherMapOverlay::get_computer_settings, [this] { return &settings; }};
  SkySightBenchMap map;
  std::shared_ptr<SkySightClient> client;

  SkySightBench() {
    std::filesystem::create_directories(skysight_dir);
    settings.weather.skysight.region = "EUROPE";
    settings.weather.skysight.auto_update = false;
    SkySightClient::Hooks hooks;
    hooks.get_map = [this]() -> SkySightMapSlots * { return &map; };
    client = std::make_shared<SkySightClient>(
      *global_curl, Path{skysight_dir.c_str()}, SkySight::ApiSettings{},
      std::move(hooks), std::vector<AllocatedPath>{},
      []{ return SKYSIGHT_NOW; });
    client->SetActiveLayer("satellite", false);
    client->GetAPI().SetLiveTime("satellite", SKYSIGHT_NOW);

    const std::string tile = EncodeTile();
    const auto &visible = map.projection.GetScreenBounds();
    const auto zoom = SkySight::GetLiveTileZoom(6, 1, 7);
    auto &api = client->GetAPI();
    const auto *layer = api.FindLayer("satellite");
    for (const auto &t : SkySight::CollectLiveTileTargets(GeoBitmap::GetTile(visible, zoom),
                                                          visible, std::nullopt))
      std::ofstream{api.GetLiveTilePath(*layer, SKYSIGHT_NOW, t).c_str(),
                    std::ios::binary} << tile;
  }

  ~SkySightBench() {
    client->Stop();
    client.reset();
    std::error_code ec;
    std::filesystem::remove_all(skysight_dir, ec);
  }
};

void
WithCurl(const std::function<void()> &f)
{
  InitialiseAsioThread();
  CreateCurlGlobal(asio_thread->GetEventLoop());
  f();
  DrainCurl();
  DeinitialiseAsioThread();
}

void
BM_SkySightUnchanged(benchmark::State &state)
{
  WithCurl([&]{
    SkySightBench b;
    b.client->UpdateMapOverlay();
    for (auto _ : state) {
      const auto t0 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(b.client->UpdateMapOverlay());
      const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
      best_unchanged = std::min(best_unchanged, d.count());
    }
  });
}
BENCHMARK(BM_SkySightUnchanged)->Unit(benchmark::kMicrosecond);

void
BM_SkySightLiveTiles(benchmark::State &state)
{
  WithCurl([&]{
    SkySightBench b;
    for (auto _ : state) {
      /* every slot emptied: the 25 tiles are decoded again */
      state.PauseTiming();
      b.client->ResetOverlays();
      state.ResumeTiming();
      const auto t0 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(b.client->UpdateMapOverlay());
      const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
      best_full = std::min(best_full, d.count());
    }
    unsigned filled = 0;
    for (const auto &slot : b.map.slots)
      if (slot != nullptr)
        ++filled;
    state.counters["tiles"] = filled;
  });
}
BENCHMARK(BM_SkySightLiveTiles)->Unit(benchmark::kMillisecond);

struct SkySightSummary {
  ~SkySightSummary() {
    if (std::isfinite(best_unchanged))
      std::printf("SkySightClient::UpdateMapOverlay, nothing changed: %.2f us per paint (budget 100 us)\n",
                  best_unchanged * 1e6);
    if (std::isfinite(best_full))
      std::printf("SkySight live-tile update, 25 JPEG tiles of 256 x 256: %.2f ms (budget 100 ms)\n",
                  best_full * 1000);
  }
} skysight_summary;

} // namespace
