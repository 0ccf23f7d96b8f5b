/*
 * A downloaded SkySight forecast, decoded as the forecast layer does it:
 * unpacked when it is a ZIP or gzip file, then the netCDF grid of the
 * variable "w" coloured into a GeoTIFF.
 */

#include "FuzzSupport.hpp"
#include "WeatherForecasts/SkySight/SkySightDecoder.hpp"
#include "WeatherForecasts/SkySight/Legend.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
  namespace fs = std::filesystem;
  const fs::path dir = Fuzz::TempDirectory() + "/forecast";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const auto input = dir / "wstar-1200.nc";
  Fuzz::WriteFile("forecast/wstar-1200.nc", data, size);

  static const SkySight::Legend legend{
    {0.f, {0, 0, 255}}, {1.f, {0, 255, 0}}, {2.5f, {255, 0, 0}},
  };
  try {
    (void)RunForecastDecode(MakeDecodeRequest(Path{input.c_str()}), "w", legend,
                            []{});
  } catch (...) {
  }
  return 0;
}
