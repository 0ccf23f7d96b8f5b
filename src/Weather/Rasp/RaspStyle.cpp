#include "RaspStyle.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

using Ramp13 = std::array<RaspRampEntry, 13>;

struct RGB {
  std::uint8_t r, g, b;
};

/* blue over green and yellow to red: weak to strong */
constexpr RGB spectrum[13] = {
  {0, 0, 255}, {0, 120, 255}, {0, 195, 255}, {0, 210, 140}, {52, 192, 11},
  {182, 233, 4}, {255, 233, 0}, {255, 209, 0}, {255, 155, 0},
  {255, 109, 0}, {255, 35, 0}, {220, 0, 60}, {160, 0, 120},
};

/* white over grey to dark grey: clear to overcast */
constexpr RGB clouds[13] = {
  {255, 255, 255}, {240, 240, 240}, {225, 225, 225}, {210, 210, 210},
  {195, 195, 195}, {180, 180, 180}, {165, 165, 165}, {150, 150, 150},
  {135, 135, 135}, {120, 120, 120}, {105, 105, 105}, {90, 90, 90},
  {75, 75, 75},
};

/* sink blue, neutral white, lift red */
constexpr RGB motion[13] = {
  {0, 0, 160}, {0, 40, 220}, {40, 100, 255}, {100, 160, 255},
  {170, 210, 255}, {225, 240, 255}, {255, 255, 255}, {255, 235, 200},
  {255, 200, 140}, {255, 150, 80}, {255, 90, 40}, {230, 30, 10},
  {160, 0, 0},
};

constexpr Ramp13
MakeRamp(const float (&t)[13], const RGB (&c)[13]) noexcept
{
  Ramp13 r{};
  for (unsigned i = 0; i < 13; ++i)
    r[i] = {t[i], c[i].r, c[i].g, c[i].b};
  return r;
}

constexpr RaspRampEntry wstar_ramp[] = {
  {-2, 0, 0, 255}, {-1, 0, 195, 255}, {0, 52, 192, 11}, {0.5, 182, 233, 4},
  {1, 255, 233, 0}, {1.6, 255, 209, 0}, {2.2, 255, 155, 0},
  {2.8, 255, 109, 0}, {3.4, 255, 35, 0}, {4, 255, 0, 0},
};

constexpr float wind_t[13] = {0, 5, 10, 15, 20, 25, 30, 35, 40, 50, 60, 80, 100};
constexpr float height_t[13] = {0, 500, 1000, 1500, 2000, 3000, 4000, 5000,
                                6000, 8000, 10000, 15000, 20000};
constexpr float cloud_t[13] = {0, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 95, 100};
constexpr float fahrenheit_t[13] = {14, 23, 32, 41, 50, 59, 68, 77, 86, 95,
                                    104, 113, 122};
constexpr float convergence_t[13] = {0, 25, 50, 75, 100, 150, 200, 300, 400,
                                     500, 600, 800, 1000};
constexpr float motion_t[13] = {-4.75f, -3, -2, -1.25f, -0.75f, -0.25f, 0,
                                0.25f, 0.75f, 1.25f, 2, 3, 4.5f};
constexpr float celsius_t[13] = {-10, -5, 0, 5, 10, 15, 20, 25, 28, 31, 34,
                                 37, 40};
constexpr float knots_t[13] = {0, 3, 6, 9, 12, 15, 20, 25, 30, 35, 40, 50, 60};
constexpr float xc_t[13] = {0, 20, 40, 50, 60, 70, 80, 90, 100, 110, 120,
                            135, 150};
constexpr float pfd_t[13] = {0, 50, 100, 150, 200, 250, 300, 400, 500, 600,
                             700, 850, 1000};
constexpr float pressure_t[13] = {980, 985, 990, 995, 1000, 1005, 1010, 1015,
                                  1020, 1025, 1030, 1035, 1040};
constexpr float rain_t[13] = {0, 0.1f, 0.25f, 0.5f, 1, 2, 3, 5, 8, 12, 20, 30,
                              50};
constexpr float flux_t[13] = {0, 25, 50, 75, 100, 150, 200, 250, 300, 350,
                              400, 500, 600};

constexpr Ramp13 wind_ramp = MakeRamp(wind_t, spectrum);
constexpr Ramp13 height_ramp = MakeRamp(height_t, spectrum);
constexpr Ramp13 cloud_ramp = MakeRamp(cloud_t, clouds);
constexpr Ramp13 fahrenheit_ramp = MakeRamp(fahrenheit_t, spectrum);
constexpr Ramp13 convergence_ramp = MakeRamp(convergence_t, spectrum);
constexpr Ramp13 motion_ramp = MakeRamp(motion_t, motion);
constexpr Ramp13 celsius_ramp = MakeRamp(celsius_t, spectrum);
constexpr Ramp13 knots_ramp = MakeRamp(knots_t, spectrum);
constexpr Ramp13 xc_ramp = MakeRamp(xc_t, spectrum);
constexpr Ramp13 pfd_ramp = MakeRamp(pfd_t, spectrum);
constexpr Ramp13 pressure_ramp = MakeRamp(pressure_t, spectrum);
constexpr Ramp13 rain_ramp = MakeRamp(rain_t, spectrum);
constexpr Ramp13 flux_ramp = MakeRamp(flux_t, spectrum);
constexpr Ramp13 fraction_ramp = MakeRamp(cloud_t, clouds);

/* the vertical motion fades out around zero so the map shows through */
constexpr RaspRampAlphaEntry motion_alpha_ramp[13] = {
  {-4.75f, 0, 0, 160, 230}, {-3, 0, 40, 220, 210}, {-2, 40, 100, 255, 190},
  {-1.25f, 100, 160, 255, 160}, {-0.75f, 170, 210, 255, 120},
  {-0.25f, 225, 240, 255, 40}, {0, 255, 255, 255, 0},
  {0.25f, 255, 235, 200, 40}, {0.75f, 255, 200, 140, 120},
  {1.25f, 255, 150, 80, 160}, {2, 255, 90, 40, 190}, {3, 230, 30, 10, 210},
  {4.5f, 160, 0, 0, 230},
};

constexpr std::span<const RaspRampAlphaEntry> NO_OVERLAY{};

/* unit groups */
constexpr std::uint8_t U_NONE = 0, U_DISTANCE = 1, U_ALTITUDE = 2,
  U_TEMPERATURE = 3, U_VSPEED = 5, U_WIND = 6, U_TASK_SPEED = 7,
  U_PRESSURE = 8;

constexpr RaspStyle
Row(const char *name, std::span<const RaspRampEntry> ramp, float scale,
    float offset, int shift, bool water, std::uint8_t unit, float factor = 1,
    float display_offset = 0,
    std::span<const RaspRampAlphaEntry> overlay = NO_OVERLAY) noexcept
{
  return {name, ramp, overlay, scale, offset, shift, water, unit, factor,
          display_offset};
}

constexpr RaspStyle
Wstar(const char *name, std::uint8_t unit) noexcept
{
  return Row(name, wstar_ramp, 100, 200, 2, false, unit);
}

constexpr RaspStyle
Height(const char *name) noexcept
{
  return Row(name, height_ramp, 1, 0, 4, false, U_ALTITUDE);
}

constexpr RaspStyle
Motion(const char *name) noexcept
{
  return Row(name, motion_ramp, 1000, 5000, 6, false, U_VSPEED, 1, 0,
             motion_alpha_ramp);
}

constexpr RaspStyle
Knots(const char *name) noexcept
{
  return Row(name, knots_ramp, 100, 100, 5, false, U_WIND, 0.5144f);
}

constexpr RaspStyle
XCSpeed(const char *name) noexcept
{
  return Row(name, xc_ramp, 1, 0, 0, false, U_TASK_SPEED, 0.2778f);
}

constexpr RaspStyle
Pfd(const char *name) noexcept
{
  return Row(name, pfd_ramp, 1, 0, 2, false, U_DISTANCE, 1000);
}

constexpr RaspStyle
Fraction(const char *name) noexcept
{
  return Row(name, fraction_ramp, 1, 0, 0, false, U_NONE);
}

constexpr RaspStyle
Temperature2m(const char *name) noexcept
{
  return Row(name, celsius_ramp, 100, 50, 4, false, U_TEMPERATURE, 1, 273.15f);
}

constexpr RaspStyle
Rain(const char *name) noexcept
{
  return Row(name, rain_ramp, 100, 0, 5, false, U_NONE);
}

constexpr RaspStyle
HeatFlux(const char *name) noexcept
{
  return Row(name, flux_ramp, 1, 0, 2, false, U_NONE);
}

constexpr RaspStyle
Pressure(const char *name) noexcept
{
  return Row(name, pressure_ramp, 20, 1000, 7, false, U_PRESSURE);
}

constexpr RaspStyle default_style = Wstar(nullptr, U_NONE);

constexpr RaspStyle named[] = {
  Wstar("wstar", U_VSPEED),
  Wstar("wstar_bsratio", U_VSPEED),
  Row("blwindspd", wind_ramp, 1, 0, 3, false, U_NONE),
  Height("hbl"),
  Height("dwcrit"),
  Row("blcloudpct", cloud_ramp, 1, 0, 0, true, U_NONE),
  Row("sfctemp", fahrenheit_ramp, 1, 0, 0, false, U_TEMPERATURE, 0.5555556f,
      255.37f),
  Height("hwcrit"),
  Row("wblmaxmin", convergence_ramp, 1, 0, 1, false, U_VSPEED, 0.01f),
  Height("blcwbase"),
  Wstar("ThermalStrength", U_VSPEED),
  Row("ThermalHeight", height_ramp, 1, 0, 4, false, U_ALTITUDE),
  Motion("Convergence"),
  Motion("Wave_1000m"), Motion("Wave_2000m"), Motion("Wave_3000m"),
  Motion("Wave_4000m"), Motion("Wave_5000m"), Motion("Wave_6000m"),
  Motion("Wave_7000m"),
  Temperature2m("Temperature2m"),
  Rain("Rain"),
  Pfd("PFD_Day_DuoDiscus"), Pfd("PFD_Day_LS4"), Pfd("PFD_Day_K8"),
  Knots("Windspeed_10m"),
  Knots("Windspeed_500m"), Knots("Windspeed_1000m"), Knots("Windspeed_1500m"),
  Knots("Windspeed_2000m"), Knots("Windspeed_2500m"), Knots("Windspeed_3000m"),
  Knots("Windspeed_3500m"), Knots("Windspeed_4000m"), Knots("Windspeed_4500m"),
  Knots("Windspeed_5000m"), Knots("Windspeed_5500m"), Knots("Windspeed_6000m"),
  Knots("Windspeed_6500m"), Knots("Windspeed_7000m"),
  Row("VerticalWindShear", wind_ramp, 1, 0, 3, false, U_NONE),
  Knots("BL_AverageWindSpeed"),
  XCSpeed("XCSpeed_LS4"), XCSpeed("XCSpeed_DuoDiscus"), XCSpeed("XCSpeed_K8"),
  HeatFlux("SurfaceHeatFlux"),
  Pressure("SeaLevelPressure"),
  Fraction("Cloudfraction_Low"), Fraction("Cloudfraction_Mid"),
  Fraction("Cloudfraction_High"), Fraction("Cloudfraction_Accumulated"),
};
static_assert(std::size(named) == 51);

constexpr RaspStyle suffixes[] = {
  Wstar("vth", U_VSPEED),
  Row("hth", height_ramp, 1, 0, 4, false, U_ALTITUDE),
  Motion("vve"),
  Temperature2m("tce"),
  Rain("prr"),
  Pfd("pfd"),
  XCSpeed("vho"), XCSpeed("vxc"), XCSpeed("vx8"),
  HeatFlux("hfl"),
  Pressure("pre"),
  Fraction("fcl"), Fraction("fcm"), Fraction("fch"), Fraction("fct"),
};
static_assert(std::size(suffixes) == 15);

constexpr std::uint32_t FNV_BASIS = 0x811c9dc5, FNV_PRIME = 16777619;

void
Fnv(std::uint32_t &h, std::uint8_t byte) noexcept
{
  h ^= byte;
  h *= FNV_PRIME;
}

void
Fnv16(std::uint32_t &h, std::int16_t v) noexcept
{
  const auto u = std::uint16_t(v);
  Fnv(h, std::uint8_t(u & 0xff));
  Fnv(h, std::uint8_t(u >> 8));
}

std::int16_t
ScaleThreshold(float threshold, const RaspStyle &style,
               int previous, bool first) noexcept
{
  long h = std::lround(double(threshold) * style.scale + style.offset);
  h = std::clamp(h, -32768L, 32767L);
  if (!first && h <= previous)
    h = previous >= 32767 ? 32767 : previous + 1;
  return std::int16_t(h);
}

} // namespace

const RaspStyle &
GetDefaultRaspStyle() noexcept
{
  return default_style;
}

const RaspStyle &
LookupRaspStyle(const char *name) noexcept
{
  if (name == nullptr)
    return default_style;

  for (const auto &s : named)
    if (std::strcmp(s.name, name) == 0)
      return s;

  const std::size_t length = std::strlen(name);
  if (length > 2) {
    const char *suffix = name + length - 3;
    for (const auto &s : suffixes)
      if (std::strcmp(s.name, suffix) == 0)
        return s;
  }

  return default_style;
}

RaspScaledRamp
BuildScaledRamp(const RaspStyle &style) noexcept
{
  RaspScaledRamp result;
  const std::size_t n = std::min<std::size_t>(style.ramp.size(), 32);
  result.ramp.reserve(n);
  int previous = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto &e = style.ramp[i];
    const std::int16_t h = ScaleThreshold(e.threshold, style, previous, i == 0);
    result.ramp.push_back({h, e.r, e.g, e.b});
    previous = h;
  }

  const std::size_t m = std::min<std::size_t>(style.overlay_ramp.size(), 32);
  result.overlay_ramp.reserve(m);
  for (std::size_t i = 0; i < m; ++i) {
    const auto &e = style.overlay_ramp[i];
    const std::int16_t h = ScaleThreshold(e.threshold, style, previous, i == 0);
    result.overlay_ramp.push_back({h, e.r, e.g, e.b, e.a});
    previous = h;
  }

  result.use_overlay = n > 0 && n == m;

  std::uint32_t h = FNV_BASIS;
  for (const auto &e : result.ramp) {
    Fnv16(h, e.h);
    Fnv(h, e.r);
    Fnv(h, e.g);
    Fnv(h, e.b);
  }
  for (const auto &e : result.overlay_ramp) {
    Fnv16(h, e.h);
    Fnv(h, e.r);
    Fnv(h, e.g);
    Fnv(h, e.b);
    Fnv(h, e.a);
  }
  const auto shift = std::uint32_t(style.height_shift);
  for (unsigned i = 0; i < 4; ++i)
    Fnv(h, std::uint8_t(shift >> (8 * i)));
  Fnv(h, std::uint8_t((style.water ? 2 : 0) + (result.use_overlay ? 1 : 0)));
  result.hash = h;
  return result;
}

std::vector<std::uint8_t>
MakeOpacityColorTable(std::span<const ColorRampAlpha> ramp,
                      unsigned height_shift, bool water) noexcept
{
  constexpr unsigned COLUMNS = RasterRenderer::TABLE_COLUMNS;
  constexpr unsigned ROWS = RasterRenderer::TABLE_ROWS;
  std::vector<std::uint8_t> table(std::size_t(COLUMNS) * ROWS * 4);

  std::vector<ColorRamp> rgb, alpha;
  rgb.reserve(ramp.size());
  alpha.reserve(ramp.size());
  for (const auto &e : ramp) {
    rgb.push_back({e.h, e.r, e.g, e.b});
    alpha.push_back({e.h, e.a, 0, 0});
  }

  for (unsigned c = 0; c < RasterRenderer::COLUMN_SPECIAL; ++c) {
    const int height = int(c << height_shift);
    const RGB8Color color = ColorRampLookup(height, rgb, 5);
    const int R = color.red, G = color.green, B = color.blue;
    const int A = ColorRampLookup(height, alpha, 5).red;

    for (int level = -64; level < 64; ++level) {
      std::uint8_t *p =
        &table[(std::size_t(level + RasterRenderer::ROW_PLAIN) * COLUMNS + c) * 4];
      if (level == -64) {
        p[0] = std::uint8_t(R / 2 + 50);
        p[1] = std::uint8_t(G / 2 + 35);
        p[2] = std::uint8_t(B / 2 + 13);
      } else if (level < 0) {
        p[0] = std::uint8_t(R * (level + 128) / 128);
        p[1] = std::uint8_t(G * (level + 128) / 128);
        p[2] = std::uint8_t((B * (level + 128) - level * 32) / 128);
      } else if (level == 0) {
        p[0] = std::uint8_t(R);
        p[1] = std::uint8_t(G);
        p[2] = std::uint8_t(B);
      } else {
        const int m = level / 2;
        p[0] = std::uint8_t((255 * m + R * (128 - m)) / 128);
        p[1] = std::uint8_t((255 * m + G * (128 - m)) / 128);
        p[2] = std::uint8_t((196 * m + B * (128 - m)) / 128);
      }
      p[3] = std::uint8_t(A);
    }
  }

  for (unsigned row = 0; row < ROWS; ++row) {
    std::uint8_t *p =
      &table[(std::size_t(row) * COLUMNS + RasterRenderer::COLUMN_SPECIAL) * 4];
    if (water) {
      p[0] = RasterRenderer::WATER_R;
      p[1] = RasterRenderer::WATER_G;
      p[2] = RasterRenderer::WATER_B;
      p[3] = 255;
    } else {
      p[0] = p[1] = p[2] = 255;
      p[3] = 0;
    }
  }
  return table;
}

void
ApplyRaspColorTable(RasterRenderer &renderer, const RaspScaledRamp &ramp,
                    const RaspStyle &style) noexcept
{
  const unsigned shift = unsigned(std::max(style.height_shift, 0));
  if (ramp.use_overlay)
    renderer.ColorTableRGBA(MakeOpacityColorTable(ramp.overlay_ramp, shift,
                                                  style.water),
                            shift);
  else
    renderer.ColorTable(ramp.ramp, style.water, shift, 5);
}

unsigned
RaspContourInterval(int height_shift, int contours) noexcept
{
  if (contours < 1 || contours > 4)
    return 0;
  static constexpr int extra[] = {5, 4, 3, 2};
  return 1u << (std::max(height_shift, 0) + extra[contours - 1]);
}
