#pragma once

#include <netcdf.h>
#include <tiffio.h>
#include <xtiffio.h>
#include <geotiff.h>
#include <geokeys.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace SkySightTest {

/** A grid "lat" × "lon" with one data variable, written by libnetcdf. */
struct Grid {
  std::vector<double> lats, lons;
  /** row-major, lat first; empty: the variable is left unwritten */
  std::vector<double> values;
  std::optional<double> fill, scale, offset;
  /** NC_CLOBBER, NC_64BIT_OFFSET or NC_NETCDF4 */
  int format = NC_CLOBBER;
  nc_type type = NC_DOUBLE;
  const char *variable = "w";
  /** dimension lengths when no coordinates are given */
  std::size_t nlat = 0, nlon = 0;
};

inline void
Check(int status)
{
  if (status != NC_NOERR)
    throw std::runtime_error(nc_strerror(status));
}

inline void
WriteGrid(const std::string &path, const Grid &g)
{
  int id;
  Check(nc_create(path.c_str(), g.format, &id));
  const std::size_t nlat = g.lats.empty() ? g.nlat : g.lats.size();
  const std::size_t nlon = g.lons.empty() ? g.nlon : g.lons.size();
  int lat_dim, lon_dim, lat_var, lon_var, var;
  Check(nc_def_dim(id, "lat", nlat, &lat_dim));
  Check(nc_def_dim(id, "lon", nlon, &lon_dim));
  Check(nc_def_var(id, "lat", NC_DOUBLE, 1, &lat_dim, &lat_var));
  Check(nc_def_var(id, "lon", NC_DOUBLE, 1, &lon_dim, &lon_var));
  const int dims[2] = {lat_dim, lon_dim};
  Check(nc_def_var(id, g.variable, g.type, 2, dims, &var));
  if (g.fill) {
    if (g.type == NC_DOUBLE)
      Check(nc_put_att_double(id, var, "_FillValue", NC_DOUBLE, 1, &*g.fill));
    else {
      const signed char f = static_cast<signed char>(*g.fill);
      Check(nc_put_att_schar(id, var, "_FillValue", g.type, 1, &f));
    }
  }
  if (g.scale)
    Check(nc_put_att_double(id, var, "scale_factor", NC_DOUBLE, 1, &*g.scale));
  if (g.offset)
    Check(nc_put_att_double(id, var, "add_offset", NC_DOUBLE, 1, &*g.offset));
  Check(nc_enddef(id));
  if (!g.lats.empty())
    Check(nc_put_var_double(id, lat_var, g.lats.data()));
  if (!g.lons.empty())
    Check(nc_put_var_double(id, lon_var, g.lons.data()));
  if (!g.values.empty())
    Check(nc_put_var_double(id, var, g.values.data()));
  Check(nc_close(id));
}

inline std::vector<double>
Range(double first, double step, std::size_t n)
{
  std::vector<double> v(n);
  for (std::size_t i = 0; i < n; ++i)
    v[i] = first + step * double(i);
  return v;
}

/** What a written GeoTIFF holds. */
struct TiffInfo {
  std::uint32_t width = 0, length = 0;
  std::uint16_t samples = 0, bits = 0, extra_count = 0, extra = 0;
  std::vector<double> tiepoint, scale;
  int geographic_type = 0;
  std::string citation;
  /** RGBA, row by row */
  std::vector<std::uint8_t> pixels;

  std::vector<std::uint8_t> Pixel(std::uint32_t x, std::uint32_t y) const {
    const auto *p = pixels.data() + (std::size_t(y) * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
  }
};

inline TiffInfo
ReadTiff(const std::string &path, bool with_pixels = true)
{
  TiffInfo info;
  TIFF *tif = XTIFFOpen(path.c_str(), "r");
  if (tif == nullptr)
    throw std::runtime_error("cannot open " + path);

  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &info.width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &info.length);
  TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &info.samples);
  TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &info.bits);
  std::uint16_t *extra = nullptr;
  if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &info.extra_count, &extra) && info.extra_count > 0)
    info.extra = extra[0];

  std::uint16_t count = 0;
  double *values = nullptr;
  if (TIFFGetField(tif, TIFFTAG_GEOTIEPOINTS, &count, &values))
    info.tiepoint.assign(values, values + count);
  if (TIFFGetField(tif, TIFFTAG_GEOPIXELSCALE, &count, &values))
    info.scale.assign(values, values + count);

  if (GTIF *gtif = GTIFNew(tif)) {
    unsigned short type = 0;
    if (GTIFKeyGet(gtif, GeographicTypeGeoKey, &type, 0, 1))
      info.geographic_type = type;
    char citation[64] = {};
    if (GTIFKeyGet(gtif, GTCitationGeoKey, citation, 0, sizeof(citation)))
      info.citation = citation;
    GTIFFree(gtif);
  }

  if (with_pixels) {
    info.pixels.resize(std::size_t(info.width) * info.length * 4);
    for (std::uint32_t y = 0; y < info.length; ++y)
      TIFFReadScanline(tif, info.pixels.data() + std::size_t(y) * info.width * 4, y, 0);
  }
  XTIFFClose(tif);
  return info;
}

} // namespace SkySightTest
