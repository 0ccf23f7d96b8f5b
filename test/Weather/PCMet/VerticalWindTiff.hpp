#pragma once

#include <geotiff.h>
#include <geovalues.h>
#include <xtiffio.h>
#include <tiffio.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace PCMetTest {

/**
 * A vertical-wind forecast as the FTP server holds it: an RGBA GeoTIFF
 * of @p width × @p height cells of @p step degrees (WGS 84) whose top
 * left corner is at @p west, @p north; red updraft cells left, blue
 * sink right.  Written through a temporary file; yields the bytes.
 */
inline std::string
MakeVerticalWindTiff(const std::string &scratch_path, double west = 5,
                     double north = 55.5, unsigned width = 40,
                     unsigned height = 32, double step = 0.3)
{
  TIFF *tif = XTIFFOpen(scratch_path.c_str(), "w");
  if (tif == nullptr)
    throw std::runtime_error("XTIFFOpen failed");
  GTIF *gtif = GTIFNew(tif);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
  const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
  TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
  double tie[6] = {0, 0, 0, west, north, 0};
  double scale[3] = {step, step, 0};
  TIFFSetField(tif, TIFFTAG_GEOTIEPOINTS, 6, tie);
  TIFFSetField(tif, TIFFTAG_GEOPIXELSCALE, 3, scale);
  GTIFKeySet(gtif, GTModelTypeGeoKey, TYPE_SHORT, 1, ModelTypeGeographic);
  GTIFKeySet(gtif, GTRasterTypeGeoKey, TYPE_SHORT, 1, RasterPixelIsArea);
  GTIFKeySet(gtif, GeographicTypeGeoKey, TYPE_SHORT, 1, GCS_WGS_84);
  GTIFWriteKeys(gtif);

  std::string row(std::size_t(width) * 4, '\0');
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      const bool up = x < width / 2;
      row[x * 4] = char(up ? 0xe0 : 0x20);
      row[x * 4 + 1] = char(0x40);
      row[x * 4 + 2] = char(up ? 0x20 : 0xe0);
      row[x * 4 + 3] = char(0xff);
    }
    TIFFWriteScanline(tif, row.data(), y, 0);
  }
  GTIFFree(gtif);
  XTIFFClose(tif);

  std::ifstream in{scratch_path, std::ios::binary};
  std::string bytes{std::istreambuf_iterator<char>{in},
                    std::istreambuf_iterator<char>{}};
  std::remove(scratch_path.c_str());
  return bytes;
}

} // namespace PCMetTest
