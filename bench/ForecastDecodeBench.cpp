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

#include "Weather/SkySight/Decoder.hpp"
#include "Weather/SkySight/Legend.hpp"

#include <benchmark/benchmark.h>

#include <netcdf.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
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
