// Build-time generator of the built-in resources: draws the bitmaps (PNG),
// synthesises the sounds (headerless 16-bit PCM), compresses the documents
// (gzip) and writes one C++ source that compiles all of them, together with
// the message catalogs made by msgfmt, into the program.
//
// Usage: GenerateResources OUTDIR [--sounds DIR] [--catalog FILE]... [--document NAME=FILE]...

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr unsigned sample_rate = 44100;

uint32_t
HashName(std::string_view name) noexcept
{
  uint32_t h = 2166136261u;
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

void
WriteFile(const fs::path &path, const void *data, std::size_t size)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char *>(data), std::streamsize(size));
  out.close();
  if (!out)
    throw std::runtime_error("Failed to write " + path.string());
}

std::vector<unsigned char>
ReadFile(const fs::path &path)
{
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("Failed to open " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/* ---------------------------------------------------------------- images */

struct Image {
  unsigned width, height, channels; // 2 = grey+alpha, 3 = RGB, 4 = RGBA
  std::vector<unsigned char> pixels;

  Image(unsigned w, unsigned h, unsigned c)
    :width(w), height(h), channels(c), pixels(std::size_t(w) * h * c, 0) {}

  /* Blends a colour with the given coverage (0..1) over the pixel. */
  void Blend(unsigned x, unsigned y, const unsigned char rgba[4],
             double coverage) noexcept {
    if (x >= width || y >= height || coverage <= 0)
      return;
    coverage = std::min(coverage, 1.0);
    unsigned char *p = &pixels[(std::size_t(y) * width + x) * channels];
    const double a = coverage * rgba[3] / 255.;
    auto mix = [a](unsigned char dst, unsigned char src) {
      return (unsigned char)std::lround(dst * (1 - a) + src * a);
    };
    if (channels == 2) {
      const unsigned char grey = (unsigned char)((rgba[0] * 30 + rgba[1] * 59 + rgba[2] * 11) / 100);
      p[0] = p[1] == 0 ? grey : mix(p[0], grey);
      p[1] = (unsigned char)std::lround(p[1] + (255 - p[1]) * a);
    } else if (channels == 3) {
      for (unsigned i = 0; i < 3; ++i)
        p[i] = mix(p[i], rgba[i]);
    } else {
      if (p[3] == 0) {
        std::memcpy(p, rgba, 3);
      } else {
        for (unsigned i = 0; i < 3; ++i)
          p[i] = mix(p[i], rgba[i]);
      }
      p[3] = (unsigned char)std::lround(p[3] + (255 - p[3]) * a);
    }
  }

  void Fill(const unsigned char rgba[4]) noexcept {
    for (unsigned y = 0; y < height; ++y)
      for (unsigned x = 0; x < width; ++x)
        Blend(x, y, rgba, 1);
  }

  /* An anti-aliased disc of radius r around (cx, cy). */
  void Disc(double cx, double cy, double r, const unsigned char rgba[4]) noexcept {
    for (unsigned y = 0; y < height; ++y)
      for (unsigned x = 0; x < width; ++x) {
        const double d = std::hypot(x + .5 - cx, y + .5 - cy);
        Blend(x, y, rgba, r + .5 - d);
      }
  }

  /* An anti-aliased thick segment. */
  void Line(double x0, double y0, double x1, double y1, double thickness,
            const unsigned char rgba[4]) noexcept {
    const double dx = x1 - x0, dy = y1 - y0;
    const double len2 = dx * dx + dy * dy;
    for (unsigned y = 0; y < height; ++y)
      for (unsigned x = 0; x < width; ++x) {
        const double px = x + .5, py = y + .5;
        double t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
        t = std::clamp(t, 0., 1.);
        const double d = std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
        Blend(x, y, rgba, thickness / 2 + .5 - d);
      }
  }

  void Rect(unsigned x0, unsigned y0, unsigned x1, unsigned y1,
            const unsigned char rgba[4]) noexcept {
    for (unsigned y = y0; y < y1 && y < height; ++y)
      for (unsigned x = x0; x < x1 && x < width; ++x)
        Blend(x, y, rgba, 1);
  }

  /* An anti-aliased circle line of radius r. */
  void Ring(double cx, double cy, double r, double thickness,
            const unsigned char rgba[4]) noexcept {
    for (unsigned y = 0; y < height; ++y)
      for (unsigned x = 0; x < width; ++x) {
        const double d = std::hypot(x + .5 - cx, y + .5 - cy);
        Blend(x, y, rgba, thickness / 2 + .5 - std::abs(d - r));
      }
  }

  /* Makes the pixel transparent by the given coverage (0..1). */
  void Erase(unsigned x, unsigned y, double coverage) noexcept {
    if (x >= width || y >= height || coverage <= 0 || (channels != 2 && channels != 4))
      return;
    unsigned char *p = &pixels[(std::size_t(y) * width + x) * channels];
    unsigned char &alpha = p[channels - 1];
    alpha = (unsigned char)std::lround(alpha * (1 - std::min(coverage, 1.0)));
  }

  void EraseDisc(double cx, double cy, double r) noexcept {
    for (unsigned y = 0; y < height; ++y)
      for (unsigned x = 0; x < width; ++x)
        Erase(x, y, r + .5 - std::hypot(x + .5 - cx, y + .5 - cy));
  }

  /* A filled polygon (even-odd rule), 4 x 4 samples per pixel. */
  void Polygon(const std::vector<std::pair<double, double>> &points,
               const unsigned char rgba[4]) noexcept {
    if (points.size() < 3)
      return;
    auto inside = [&points](double px, double py) {
      bool in = false;
      for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const auto [xi, yi] = points[i];
        const auto [xj, yj] = points[j];
        if ((yi > py) != (yj > py) &&
            px < (xj - xi) * (py - yi) / (yj - yi) + xi)
          in = !in;
      }
      return in;
    };
    for (unsigned y = 0; y < height; ++y)
      for (unsigned x = 0; x < width; ++x) {
        unsigned n = 0;
        for (unsigned sy = 0; sy < 4; ++sy)
          for (unsigned sx = 0; sx < 4; ++sx)
            n += inside(x + (sx + .5) / 4, y + (sy + .5) / 4);
        if (rgba == nullptr)
          Erase(x, y, n / 16.);
        else
          Blend(x, y, rgba, n / 16.);
      }
  }
};

/**
 * The libpng calls, which report an error by longjmp(): this frame holds
 * no C++ object that the jump could leave half done.
 */
bool
WritePNGRows(png_structp png, png_infop info, FILE *file, const Image &image,
             png_bytep *rows) noexcept
{
  if (setjmp(png_jmpbuf(png)))
    return false;

  const int colour_type = image.channels == 2 ? PNG_COLOR_TYPE_GRAY_ALPHA
    : image.channels == 3 ? PNG_COLOR_TYPE_RGB
    : PNG_COLOR_TYPE_RGB_ALPHA;
  png_init_io(png, file);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, image.width, image.height, 8, colour_type,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

void
WritePNG(const fs::path &path, const Image &image)
{
  FILE *file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    throw std::runtime_error("Failed to create " + path.string());

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr,
                                            nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    throw std::runtime_error("libpng initialisation failed");
  }

  std::vector<png_bytep> rows(image.height);
  for (unsigned y = 0; y < image.height; ++y)
    rows[y] = const_cast<png_bytep>(&image.pixels[std::size_t(y) * image.width * image.channels]);

  const bool written = WritePNGRows(png, info, file, image, rows.data());
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file) != 0 || !written)
    throw std::runtime_error("Failed to write " + path.string());
}

void
NameColour(std::string_view name, unsigned char rgba[4]) noexcept
{
  const uint32_t h = HashName(name);
  rgba[0] = (unsigned char)(64 + (h & 0x7f));
  rgba[1] = (unsigned char)(64 + ((h >> 8) & 0x7f));
  rgba[2] = (unsigned char)(64 + ((h >> 16) & 0x7f));
  rgba[3] = 255;
}

/* A round icon: a coloured (or grey) disc with a light ring and a mark
   whose angle depends on the name; for names without a picture of
   their own. */
Image
DrawDiscIcon(std::string_view name, unsigned size, bool grey)
{
  Image image(size, size, grey ? 2 : 4);
  unsigned char colour[4];
  NameColour(name, colour);
  if (grey)
    colour[0] = colour[1] = colour[2] = 96;
  static constexpr unsigned char white[4] = {255, 255, 255, 255};
  static constexpr unsigned char dark[4] = {32, 32, 32, 255};

  const double c = size / 2.;
  image.Disc(c, c, size * .45, dark);
  image.Disc(c, c, size * .40, colour);
  const double angle = (HashName(name) % 360) * pi / 180;
  image.Line(c, c, c + std::cos(angle) * size * .32, c + std::sin(angle) * size * .32,
             std::max(1., size / 10.), white);
  return image;
}

/* A gesture arrow: the path of the letters D, L, R, U with a head at its end. */
Image
DrawGesture(std::string_view gesture, unsigned size)
{
  std::string letters;
  if (gesture == "DOWN")
    letters = "D";
  else if (gesture == "UP")
    letters = "U";
  else if (gesture == "LEFT")
    letters = "L";
  else if (gesture == "RIGHT")
    letters = "R";
  else
    letters = gesture;

  std::vector<std::pair<double, double>> points{{0, 0}};
  for (char l : letters) {
    auto [x, y] = points.back();
    switch (l) {
    case 'D': y += 1; break;
    case 'U': y -= 1; break;
    case 'L': x -= 1; break;
    case 'R': x += 1; break;
    }
    /* a reversal is drawn slightly offset so both strokes stay visible */
    if (points.size() >= 2 && points[points.size() - 2] == std::make_pair(x, y))
      x += .3, y += .3;
    points.emplace_back(x, y);
  }

  double min_x = 0, max_x = 0, min_y = 0, max_y = 0;
  for (auto [x, y] : points) {
    min_x = std::min(min_x, x), max_x = std::max(max_x, x);
    min_y = std::min(min_y, y), max_y = std::max(max_y, y);
  }
  const double margin = size * .2;
  const double span = std::max({max_x - min_x, max_y - min_y, 1.});
  const double scale = (size - 2 * margin) / span;
  auto map = [&](std::pair<double, double> p) {
    return std::make_pair(margin + (p.first - min_x) * scale,
                          margin + (p.second - min_y) * scale);
  };

  Image image(size, size, 4);
  static constexpr unsigned char red[4] = {240, 20, 45, 255};
  const double thickness = size / 12.;
  for (std::size_t i = 1; i < points.size(); ++i) {
    auto [x0, y0] = map(points[i - 1]);
    auto [x1, y1] = map(points[i]);
    image.Line(x0, y0, x1, y1, thickness, red);
  }

  /* arrow head */
  auto [x0, y0] = map(points[points.size() - 2]);
  auto [x1, y1] = map(points.back());
  const double a = std::atan2(y1 - y0, x1 - x0);
  const double head = size * .15;
  for (double side : {-1., 1.})
    image.Line(x1, y1, x1 - head * std::cos(a + side * pi / 5),
               y1 - head * std::sin(a + side * pi / 5), thickness, red);
  return image;
}

/* Logos, title strips and other plain pictures: a gradient background with a
   glider-like silhouette. */
Image
DrawPicture(std::string_view name, unsigned width, unsigned height, unsigned channels,
            bool white_text)
{
  Image image(width, height, channels);
  unsigned char colour[4];
  NameColour(name, colour);
  if (channels == 3) {
    for (unsigned y = 0; y < height; ++y) {
      const unsigned char row[4] = {
        (unsigned char)(colour[0] * (height - y) / height + 255 * y / height),
        (unsigned char)(colour[1] * (height - y) / height + 255 * y / height),
        (unsigned char)(colour[2] * (height - y) / height + 255 * y / height),
        255};
      image.Rect(0, y, width, y + 1, row);
    }
  }

  const unsigned char ink[4] = {
    (unsigned char)(white_text ? 255 : 20), (unsigned char)(white_text ? 255 : 40),
    (unsigned char)(white_text ? 255 : 90), 255};
  const double cx = width / 2., cy = height / 2.;
  const double w = std::min(width, height * 3u) * .45;
  const double t = std::max(1., height / 16.);
  /* wings, fuselage and tail */
  image.Line(cx - w, cy - w * .08, cx + w, cy - w * .08, t, ink);
  image.Line(cx, cy - w * .3, cx, cy + w * .4, t, ink);
  image.Line(cx - w * .2, cy + w * .4, cx + w * .2, cy + w * .4, t, ink);
  return image;
}

/* ------------------------------------------------- logo, title, launchers */

/* Upper-case letters as polylines in a box 1 wide and 1 high (y down). */
struct Stroke {
  std::vector<std::pair<double, double>> points;
};

std::vector<std::pair<double, double>>
Arc(double cx, double cy, double rx, double ry, double from_deg, double to_deg,
    unsigned steps = 12)
{
  std::vector<std::pair<double, double>> points;
  for (unsigned i = 0; i <= steps; ++i) {
    const double a = (from_deg + (to_deg - from_deg) * i / steps) * pi / 180;
    points.emplace_back(cx + rx * std::cos(a), cy + ry * std::sin(a));
  }
  return points;
}

std::vector<Stroke>
Letter(char c)
{
  using P = std::vector<std::pair<double, double>>;
  auto bowl = [](double bottom) {
    P p{{0, 0}, {.55, 0}};
    for (const auto &q : Arc(.55, bottom / 2, .45, bottom / 2, -90, 90))
      p.push_back(q);
    p.push_back({0, bottom});
    return p;
  };

  switch (c) {
  case 'Z': return {{P{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}};
  case 'E': return {{P{{1, 0}, {0, 0}, {0, 1}, {1, 1}}}, {P{{0, .5}, {.8, .5}}}};
  case 'F': return {{P{{1, 0}, {0, 0}, {0, 1}}}, {P{{0, .5}, {.8, .5}}}};
  case 'P': return {{P{{0, 1}, {0, 0}}}, {bowl(.55)}};
  case 'R': return {{P{{0, 1}, {0, 0}}}, {bowl(.55)}, {P{{.45, .55}, {1, 1}}}};
  case 'L': return {{P{{0, 0}, {0, 1}, {1, 1}}}};
  /* rounder than the narrow box, so that it is no zero */
  case 'O': return {{Arc(.5, .5, .66, .5, 0, 360, 32)}};
  case 'Y': return {{P{{0, 0}, {.5, .5}, {1, 0}}}, {P{{.5, .5}, {.5, 1}}}};
  case 'I': return {{P{{.5, 0}, {.5, 1}}}, {P{{.2, 0}, {.8, 0}}}, {P{{.2, 1}, {.8, 1}}}};
  case 'M': return {{P{{0, 1}, {0, 0}, {.5, .6}, {1, 0}, {1, 1}}}};
  case 'A': return {{P{{0, 1}, {.5, 0}, {1, 1}}}, {P{{.22, .6}, {.78, .6}}}};
  case 'T': return {{P{{0, 0}, {1, 0}}}, {P{{.5, 0}, {.5, 1}}}};
  case 'U': {
    P p{{0, 0}, {0, .55}};
    for (const auto &q : Arc(.5, .55, .5, .45, 180, 0))
      p.push_back(q);
    p.push_back({1, 0});
    return {{p}};
  }
  case 'S': {
    P p = Arc(.5, .25, .5, .25, -20, -270, 12);
    for (const auto &q : Arc(.5, .75, .5, .25, -90, 160, 12))
      p.push_back(q);
    return {{p}};
  }
  default: return {};
  }
}

/* The width of @p text drawn @p height high. */
double
StrokeTextWidth(std::string_view text, double height) noexcept
{
  const double w = height * .62, gap = height * .3;
  return text.empty() ? 0 : text.size() * w + (text.size() - 1) * gap;
}

void
DrawStrokeText(Image &image, std::string_view text, double x, double y,
               double height, const unsigned char rgba[4])
{
  const double w = height * .62, gap = height * .3;
  const double thickness = std::max(1.2, height / 7);
  for (const char c : text) {
    for (const Stroke &stroke : Letter(c))
      for (std::size_t i = 1; i < stroke.points.size(); ++i)
        image.Line(x + stroke.points[i - 1].first * w,
                   y + stroke.points[i - 1].second * height,
                   x + stroke.points[i].first * w,
                   y + stroke.points[i].second * height, thickness, rgba);
    x += w + gap;
  }
}

/* A glider seen from above, nose up, @p span wide around (cx, cy): long
   tapered wings, the fuselage and a T-tail. */
void
DrawGliderTop(Image &image, double cx, double cy, double span,
              const unsigned char rgba[4])
{
  const double t = std::max(1., span / 28);
  for (double side : {-1., 1.}) {
    image.Line(cx, cy, cx + side * span * .3, cy + span * .005, t * 1.6, rgba);
    image.Line(cx + side * span * .3, cy + span * .005,
               cx + side * span * .5, cy + span * .02, t, rgba);
  }
  image.Line(cx, cy - span * .1, cx, cy + span * .36, t * 1.3, rgba);
  image.Line(cx - span * .1, cy + span * .34, cx + span * .1, cy + span * .34,
             t, rgba);
}

/* The logo: a sky-blue disc with a rising spiral and a white glider. */
Image
DrawLogo(unsigned size, bool alpha)
{
  Image image(size, size, alpha ? 4 : 3);
  if (!alpha) {
    const unsigned char white[4] = {255, 255, 255, 255};
    image.Fill(white);
  }

  const double c = size / 2., r = size * .46;
  for (unsigned y = 0; y < size; ++y)
    for (unsigned x = 0; x < size; ++x) {
      const double d = std::hypot(x + .5 - c, y + .5 - c);
      const double f = (y + .5) / size;
      const unsigned char sky[4] = {
        (unsigned char)(20 + 60 * f), (unsigned char)(90 + 80 * f),
        (unsigned char)(170 + 60 * f), 255};
      image.Blend(x, y, sky, r + .5 - d);
    }

  /* the thermal the glider climbs in */
  const unsigned char sun[4] = {255, 200, 40, 255};
  const auto spiral = Arc(c, c + r * .2, r * .62, r * .22, 200, 520, 40);
  for (std::size_t i = 1; i < spiral.size(); ++i)
    image.Line(spiral[i - 1].first, spiral[i - 1].second, spiral[i].first,
               spiral[i].second, std::max(1., size / 40.), sun);

  const unsigned char white[4] = {255, 255, 255, 255};
  DrawGliderTop(image, c, c - r * .18, r * 1.55, white);
  return image;
}

/* The title: the word ZEPLOR. */
Image
DrawTitle(unsigned width, unsigned height, bool alpha, bool white_text)
{
  Image image(width, height, alpha ? 4 : 3);
  if (!alpha) {
    const unsigned char white[4] = {255, 255, 255, 255};
    image.Fill(white);
  }

  const unsigned char ink[4] = {
    (unsigned char)(white_text ? 255 : 16), (unsigned char)(white_text ? 255 : 60),
    (unsigned char)(white_text ? 255 : 120), 255};
  const double h = height * .6;
  const double w = StrokeTextWidth("ZEPLOR", h);
  DrawStrokeText(image, "ZEPLOR", (width - w) / 2, (height - h) / 2, h, ink);
  return image;
}

/* The launchers: Fly on green with a glider, Simulator on dark orange
   with a screen that shows one. */
Image
DrawLauncher(bool simulator, unsigned width, unsigned height, bool alpha)
{
  Image image(width, height, alpha ? 4 : 3);
  const unsigned char top[3] = {
    (unsigned char)(simulator ? 200 : 40), (unsigned char)(simulator ? 100 : 150),
    (unsigned char)(simulator ? 20 : 60)};
  const unsigned char bottom[3] = {
    (unsigned char)(simulator ? 120 : 10), (unsigned char)(simulator ? 50 : 90),
    (unsigned char)(simulator ? 10 : 30)};
  const double radius = height * .2;
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x) {
      /* rounded corners */
      const double dx = std::max({radius - (x + .5), (x + .5) - (width - radius), 0.});
      const double dy = std::max({radius - (y + .5), (y + .5) - (height - radius), 0.});
      /* the distance to the centre of the nearest corner's arc */
      const double coverage = radius + .5 - std::hypot(dx, dy);
      const double f = double(y) / height;
      const unsigned char rgba[4] = {
        (unsigned char)(top[0] * (1 - f) + bottom[0] * f),
        (unsigned char)(top[1] * (1 - f) + bottom[1] * f),
        (unsigned char)(top[2] * (1 - f) + bottom[2] * f), 255};
      image.Blend(x, y, rgba, coverage);
    }

  const unsigned char white[4] = {255, 255, 255, 255};
  const double icon = height * .8;
  const double icon_cx = height * .6;
  if (simulator) {
    const double l = icon_cx - icon * .5, r = icon_cx + icon * .5;
    const double t = height * .15, b = height * .65;
    const double pen = std::max(1., height / 30.);
    image.Line(l, t, r, t, pen, white);
    image.Line(r, t, r, b, pen, white);
    image.Line(r, b, l, b, pen, white);
    image.Line(l, b, l, t, pen, white);
    image.Line(icon_cx, b, icon_cx, height * .78, pen, white);
    image.Line(icon_cx - icon * .25, height * .8, icon_cx + icon * .25,
               height * .8, pen, white);
    DrawGliderTop(image, icon_cx, height * .35, icon * .8, white);
  } else {
    DrawGliderTop(image, icon_cx, height * .42, icon, white);
  }

  const std::string_view text = simulator ? "SIMULATOR" : "FLY";
  const double left = height * 1.2, right = width - height * .15;
  double h = height * .38;
  h = std::min(h, h * (right - left) / StrokeTextWidth(text, h));
  const double w = StrokeTextWidth(text, h);
  DrawStrokeText(image, text, left + (right - left - w) / 2, (height - h) / 2,
                 h, white);
  return image;
}

/* ------------------------------------------------------------- pictograms */

using Points = std::vector<std::pair<double, double>>;

/* Draws in a square of side 1 (y down) scaled to the icon's size. */
struct Sketch {
  Image &image;
  double s;

  double T(double t) const noexcept {
    return std::max(1., t * s);
  }

  void Line(double x0, double y0, double x1, double y1, double t,
            const unsigned char c[4]) {
    image.Line(x0 * s, y0 * s, x1 * s, y1 * s, T(t), c);
  }

  void Lines(const Points &p, double t, const unsigned char c[4]) {
    for (std::size_t i = 1; i < p.size(); ++i)
      Line(p[i - 1].first, p[i - 1].second, p[i].first, p[i].second, t, c);
  }

  void Closed(const Points &p, double t, const unsigned char c[4]) {
    Lines(p, t, c);
    Line(p.back().first, p.back().second, p.front().first, p.front().second,
         t, c);
  }

  void Fill(const Points &p, const unsigned char c[4]) {
    Points scaled;
    for (auto [x, y] : p)
      scaled.emplace_back(x * s, y * s);
    image.Polygon(scaled, c);
  }

  /* a filled shape with an outline */
  void Shape(const Points &p, const unsigned char fill[4],
             const unsigned char outline[4], double t = .07) {
    Fill(p, fill);
    Closed(p, t, outline);
  }

  void Erase(const Points &p) {
    Points scaled;
    for (auto [x, y] : p)
      scaled.emplace_back(x * s, y * s);
    image.Polygon(scaled, nullptr);
  }

  void Disc(double cx, double cy, double r, const unsigned char c[4]) {
    image.Disc(cx * s, cy * s, r * s, c);
  }

  void Ring(double cx, double cy, double r, double t, const unsigned char c[4]) {
    image.Ring(cx * s, cy * s, r * s, T(t), c);
  }

  void EraseDisc(double cx, double cy, double r) {
    image.EraseDisc(cx * s, cy * s, r * s);
  }

  /* a disc with an outline */
  void Dot(double cx, double cy, double r, const unsigned char fill[4],
           const unsigned char outline[4], double t = .07) {
    Disc(cx, cy, r, outline);
    Disc(cx, cy, r - t, fill);
  }

  /* an arrow from (x0, y0) to (x1, y1) with its head at the end */
  void Arrow(double x0, double y0, double x1, double y1, double t,
             const unsigned char c[4]) {
    Line(x0, y0, x1, y1, t, c);
    const double a = std::atan2(y1 - y0, x1 - x0), h = .25;
    Fill({{x1 + std::cos(a) * t, y1 + std::sin(a) * t},
          {x1 - h * std::cos(a - .5), y1 - h * std::sin(a - .5)},
          {x1 - h * std::cos(a + .5), y1 - h * std::sin(a + .5)}}, c);
  }
};

constexpr unsigned char ink[4] = {40, 40, 40, 255};
constexpr unsigned char white[4] = {255, 255, 255, 255};
constexpr unsigned char reachable[4] = {0, 180, 0, 255};
constexpr unsigned char marginal[4] = {255, 150, 0, 255};
constexpr unsigned char unreachable[4] = {190, 60, 200, 255};
constexpr unsigned char red[4] = {220, 30, 30, 255};
constexpr unsigned char blue[4] = {30, 90, 210, 255};
constexpr unsigned char brown[4] = {140, 90, 40, 255};
constexpr unsigned char task_colour[4] = {150, 40, 170, 255};
constexpr unsigned char yellow[4] = {250, 210, 0, 255};
constexpr unsigned char water[4] = {80, 150, 230, 255};

Points
Rectangle(double x0, double y0, double x1, double y1)
{
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

/* An airfield: a disc with a runway; @p hollow draws it white with a
   coloured rim, the second landing-field style. */
void
Airport(Sketch &k, const unsigned char colour[4], bool hollow)
{
  if (hollow) {
    k.Dot(.5, .5, .44, white, colour, .12);
    k.Line(.22, .66, .78, .34, .13, ink);
  } else {
    k.Dot(.5, .5, .44, colour, ink, .06);
    k.Line(.22, .66, .78, .34, .13, white);
  }
}

/* An outlanding field: a square with a runway. */
void
Outfield(Sketch &k, const unsigned char colour[4], bool hollow)
{
  const Points square = Rectangle(.12, .12, .88, .88);
  if (hollow) {
    k.Shape(square, white, colour, .12);
    k.Line(.26, .5, .74, .5, .13, ink);
  } else {
    k.Shape(square, colour, ink, .06);
    k.Line(.26, .5, .74, .5, .13, white);
  }
}

/* A satellite: a body with two solar panels. */
void
Satellite(Sketch &k)
{
  k.Fill({{.42, .3}, {.62, .5}, {.5, .62}, {.3, .42}}, ink);
  k.Fill({{.3, .18}, {.42, .3}, {.3, .42}, {.18, .3}, {.08, .2}, {.2, .08}},
         blue);
  k.Fill({{.62, .5}, {.74, .62}, {.84, .72}, {.72, .84}, {.62, .74}, {.5, .62}},
         blue);
}

/* A paraglider's canopy over an arrow up (take-off) or down (landing). */
void
Paraglider(Sketch &k, bool takeoff)
{
  k.Lines(Arc(.5, .42, .38, .26, 200, 340, 16), .12, blue);
  if (takeoff)
    k.Arrow(.5, .92, .5, .45, .1, ink);
  else
    k.Arrow(.5, .45, .5, .92, .1, ink);
}

/* The pictogram of @p name; false for a name that has none. */
bool
DrawPictogram(Image &image, std::string_view name)
{
  Sketch k{image, double(image.width)};
  const auto is = [name](std::string_view n) { return name == n; };

  /* menu and dialog icons, dark on transparent */
  if (is("IDB_FOLDER")) {
    k.Fill({{.06, .22}, {.38, .22}, {.46, .32}, {.94, .32}, {.94, .84}, {.06, .84}}, ink);
    k.Line(.1, .43, .9, .43, .05, white);
  } else if (is("IDB_SETTINGS")) {
    k.Ring(.5, .5, .25, .16, ink);
    for (unsigned i = 0; i < 8; ++i) {
      const double a = i * pi / 4;
      k.Line(.5 + .3 * std::cos(a), .5 + .3 * std::sin(a),
             .5 + .44 * std::cos(a), .5 + .44 * std::sin(a), .14, ink);
    }
  } else if (is("IDB_TASK")) {
    const Points course{{.16, .8}, {.48, .16}, {.86, .66}};
    k.Closed(course, .08, ink);
    for (auto [x, y] : course)
      k.Dot(x, y, .13, white, ink, .07);
  } else if (is("IDB_CALCULATOR")) {
    k.Fill(Rectangle(.2, .06, .8, .94), ink);
    k.Fill(Rectangle(.29, .15, .71, .35), white);
    for (unsigned row = 0; row < 3; ++row)
      for (unsigned col = 0; col < 3; ++col) {
        const double x = .29 + col * .155, y = .45 + row * .155;
        k.Fill(Rectangle(x, y, x + .11, y + .11), white);
      }
  } else if (is("IDB_WRENCH")) {
    k.Line(.6, .4, .16, .84, .17, ink);
    k.Disc(.64, .36, .27, ink);
    /* the open jaw */
    k.Erase({{.6, .28}, {.72, .16}, {1, .44}, {.84, .6}, {.72, .48}});
    k.Erase({{.58, .3}, {.9, -.02}, {1.02, .1}, {.7, .42}});
  } else if (is("IDB_GLOBE")) {
    k.Ring(.5, .5, .4, .08, ink);
    k.Lines(Arc(.5, .5, .17, .4, 0, 360, 32), .07, ink);
    k.Line(.1, .5, .9, .5, .07, ink);
    k.Line(.18, .3, .82, .3, .06, ink);
    k.Line(.18, .7, .82, .7, .06, ink);
    k.Line(.5, .1, .5, .9, .07, ink);
  } else if (is("IDB_DEVICE")) {
    k.Fill(Rectangle(.1, .22, .9, .82), ink);
    k.Fill(Rectangle(.19, .31, .6, .73), white);
    k.Lines({{.24, .62}, {.33, .48}, {.42, .56}, {.55, .38}}, .06, ink);
    k.Disc(.75, .42, .07, white);
    k.Disc(.75, .63, .07, white);
  } else if (is("IDB_RULES")) {
    k.Fill({{.18, .06}, {.64, .06}, {.82, .24}, {.82, .94}, {.18, .94}}, ink);
    for (double y : {.36, .52, .68, .82})
      k.Line(.3, y, .7, y, .07, white);
    k.Fill({{.64, .06}, {.64, .24}, {.82, .24}}, white);
  } else if (is("IDB_CLOCK")) {
    k.Ring(.5, .5, .4, .1, ink);
    k.Line(.5, .5, .5, .2, .09, ink);
    k.Line(.5, .5, .72, .6, .09, ink);
    k.Disc(.5, .5, .07, ink);
  } else if (is("IDB_WEGLIDE")) {
    DrawGliderTop(image, k.s * .5, k.s * .38, k.s * .96, ink);

  /* landing places */
  } else if (is("IDB_AIRPORT_REACHABLE")) {
    Airport(k, reachable, false);
  } else if (is("IDB_AIRPORT_MARGINAL")) {
    Airport(k, marginal, false);
  } else if (is("IDB_AIRPORT_UNREACHABLE")) {
    Airport(k, unreachable, false);
  } else if (is("IDB_AIRPORT_MARGINAL2")) {
    Airport(k, marginal, true);
  } else if (is("IDB_AIRPORT_UNREACHABLE2")) {
    Airport(k, unreachable, true);
  } else if (is("IDB_OUTFIELD_REACHABLE")) {
    Outfield(k, reachable, false);
  } else if (is("IDB_OUTFIELD_MARGINAL")) {
    Outfield(k, marginal, false);
  } else if (is("IDB_OUTFIELD_UNREACHABLE")) {
    Outfield(k, unreachable, false);
  } else if (is("IDB_OUTFIELD_MARGINAL2")) {
    Outfield(k, marginal, true);
  } else if (is("IDB_OUTFIELD_UNREACHABLE2")) {
    Outfield(k, unreachable, true);
  } else if (is("IDB_REACHABLE")) {
    k.Dot(.5, .5, .42, reachable, ink);
  } else if (is("IDB_MARGINAL")) {
    k.Dot(.5, .5, .42, marginal, ink);
  } else if (is("IDB_LANDABLE")) {
    k.Dot(.5, .5, .42, white, unreachable, .14);

  /* flight modes */
  } else if (is("IDB_CRUISE")) {
    k.Arrow(.08, .62, .84, .4, .12, blue);
  } else if (is("IDB_CLIMB")) {
    k.Lines(Arc(.5, .66, .34, .16, 0, 330, 24), .09, reachable);
    k.Arrow(.5, .72, .5, .14, .11, reachable);
  } else if (is("IDB_FINALGLIDE")) {
    k.Arrow(.06, .26, .72, .7, .11, blue);
    k.Line(.86, .3, .86, .94, .07, ink);
    k.Fill({{.86, .3}, {.86, .56}, {.56, .43}}, red);
  } else if (is("IDB_ABORT")) {
    k.Dot(.5, .5, .44, red, ink, .05);
    k.Line(.3, .3, .7, .7, .13, white);
    k.Line(.7, .3, .3, .7, .13, white);

  /* map overlays */
  } else if (is("IDB_AIRSPACEI")) {
    const Points area{{.5, .08}, {.92, .38}, {.76, .9}, {.24, .9}, {.08, .38}};
    const unsigned char tint[4] = {220, 30, 30, 80};
    k.Fill(area, tint);
    k.Closed(area, .1, red);
  } else if (is("IDB_TRAFFIC_SAFE") || is("IDB_TRAFFIC_WARNING") ||
             is("IDB_TRAFFIC_ALARM")) {
    const unsigned char *c = is("IDB_TRAFFIC_SAFE") ? reachable
      : is("IDB_TRAFFIC_WARNING") ? marginal : red;
    k.Shape({{.5, .06}, {.88, .9}, {.5, .68}, {.12, .9}}, c, ink, .06);
  } else if (is("IDB_GPSSTATUS1")) {
    Satellite(k);
    k.Line(.14, .86, .86, .14, .1, red);
  } else if (is("IDB_GPSSTATUS2")) {
    Satellite(k);
    k.Lines(Arc(.2, .8, .28, .28, -90, 0, 8), .07, marginal);
    k.Lines(Arc(.2, .8, .14, .14, -90, 0, 6), .07, marginal);
  } else if (is("IDB_MAPSCALE_LEFT")) {
    k.Line(.3, .2, .3, .8, .12, ink);
    k.Line(.3, .5, 1, .5, .12, ink);
  } else if (is("IDB_MAPSCALE_RIGHT")) {
    k.Line(.7, .2, .7, .8, .12, ink);
    k.Line(0, .5, .7, .5, .12, ink);
  } else if (is("IDB_CONTOUR_SPACING")) {
    for (double y : {.28, .5, .72}) {
      Points wave;
      for (unsigned i = 0; i <= 12; ++i)
        wave.emplace_back(.08 + i * .07, y + .08 * std::sin(i * pi / 3));
      k.Lines(wave, .07, brown);
    }
  } else if (is("IDB_MARK")) {
    k.Line(.28, .08, .28, .94, .08, ink);
    k.Fill({{.28, .1}, {.86, .28}, {.28, .48}}, red);
  } else if (is("IDB_TARGET")) {
    k.Ring(.5, .5, .34, .08, task_colour);
    k.Line(.5, .04, .5, .96, .07, task_colour);
    k.Line(.04, .5, .96, .5, .07, task_colour);
    k.Disc(.5, .5, .08, task_colour);
  } else if (is("IDB_TEAMMATE_POS")) {
    k.Shape({{.5, .06}, {.94, .5}, {.5, .94}, {.06, .5}}, blue, ink, .06);
    k.Disc(.5, .5, .12, white);
  } else if (is("IDB_TERRAINWARNING")) {
    k.Shape({{.5, .06}, {.96, .9}, {.04, .9}}, yellow, red, .09);
    k.Fill({{.2, .8}, {.42, .42}, {.54, .6}, {.62, .5}, {.8, .8}}, brown);
  } else if (is("IDB_THERMALSOURCE")) {
    k.Lines(Arc(.5, .72, .3, .14, 0, 330, 24), .08, red);
    k.Lines(Arc(.5, .46, .22, .1, 0, 330, 20), .08, red);
    k.Arrow(.5, .8, .5, .06, .09, red);

  /* waypoint kinds */
  } else if (is("IDB_SMALL")) {
    k.Dot(.5, .5, .2, white, ink, .08);
  } else if (is("IDB_TURNPOINT")) {
    k.Dot(.5, .5, .36, white, ink, .1);
    k.Disc(.5, .5, .1, ink);
  } else if (is("IDB_TASKTURNPOINT")) {
    k.Dot(.5, .5, .44, white, task_colour, .14);
    k.Disc(.5, .5, .13, task_colour);
  } else if (is("IDB_MOUNTAIN_TOP")) {
    k.Shape({{.06, .86}, {.5, .14}, {.94, .86}}, brown, ink, .05);
    k.Fill({{.5, .14}, {.64, .37}, {.55, .33}, {.5, .4}, {.45, .33}, {.36, .37}}, white);
  } else if (is("IDB_MOUNTAIN_PASS")) {
    k.Shape({{.02, .86}, {.28, .22}, {.5, .56}, {.72, .22}, {.98, .86}}, brown, ink, .05);
    k.Line(.5, .56, .5, .86, .07, white);
  } else if (is("IDB_TOWN")) {
    k.Fill({{.06, .9}, {.06, .5}, {.27, .3}, {.48, .5}, {.48, .9}}, ink);
    k.Fill({{.52, .9}, {.52, .36}, {.73, .14}, {.94, .36}, {.94, .9}}, ink);
    k.Fill(Rectangle(.2, .66, .34, .9), white);
    k.Fill(Rectangle(.66, .56, .8, .7), white);
  } else if (is("IDB_BRIDGE")) {
    k.Line(.04, .38, .96, .38, .1, ink);
    k.Lines(Arc(.5, .86, .4, .42, 180, 360, 16), .09, ink);
    k.Line(.04, .86, .96, .86, .07, water);
  } else if (is("IDB_TUNNEL")) {
    Points portal = Arc(.5, .56, .4, .4, 180, 360, 16);
    portal.emplace_back(.9, .92);
    portal.emplace_back(.1, .92);
    k.Fill(portal, ink);
    Points hole = Arc(.5, .6, .22, .24, 180, 360, 12);
    hole.emplace_back(.72, .92);
    hole.emplace_back(.28, .92);
    k.Erase(hole);
  } else if (is("IDB_TOWER")) {
    k.Lines({{.28, .94}, {.5, .3}, {.72, .94}}, .08, ink);
    k.Line(.36, .7, .64, .7, .07, ink);
    k.Disc(.5, .26, .08, red);
    k.Lines(Arc(.5, .26, .22, .22, 200, 250, 4), .06, ink);
    k.Lines(Arc(.5, .26, .22, .22, 290, 340, 4), .06, ink);
  } else if (is("IDB_POWER_PLANT")) {
    k.Shape({{.58, .04}, {.22, .56}, {.46, .56}, {.36, .96}, {.8, .4},
             {.56, .4}, {.74, .04}}, yellow, ink, .05);
  } else if (is("IDB_OBSTACLE")) {
    k.Lines({{.26, .94}, {.5, .16}, {.74, .94}}, .09, ink);
    k.Line(.34, .66, .66, .66, .07, ink);
    k.Dot(.5, .16, .12, red, ink, .04);
  } else if (is("IDB_THERMAL_HOTSPOT")) {
    for (unsigned i = 0; i < 8; ++i) {
      const double a = i * pi / 4;
      k.Line(.5 + .3 * std::cos(a), .5 + .3 * std::sin(a),
             .5 + .46 * std::cos(a), .5 + .46 * std::sin(a), .09, marginal);
    }
    k.Dot(.5, .5, .24, marginal, red, .06);
  } else if (is("IDB_VOR")) {
    Points hexagon;
    for (unsigned i = 0; i < 6; ++i)
      hexagon.emplace_back(.5 + .42 * std::cos(i * pi / 3),
                           .5 + .42 * std::sin(i * pi / 3));
    k.Closed(hexagon, .09, blue);
    k.Disc(.5, .5, .1, blue);
  } else if (is("IDB_NDB")) {
    for (unsigned i = 0; i < 10; ++i)
      k.Disc(.5 + .38 * std::cos(i * pi / 5), .5 + .38 * std::sin(i * pi / 5),
             .06, unreachable);
    k.Disc(.5, .5, .14, unreachable);
  } else if (is("IDB_DAM")) {
    k.Fill(Rectangle(.04, .3, .5, .9), water);
    k.Shape({{.46, .16}, {.64, .16}, {.9, .9}, {.46, .9}}, ink, ink, .04);
  } else if (is("IDB_CASTLE")) {
    k.Fill({{.1, .92}, {.1, .2}, {.26, .2}, {.26, .32}, {.42, .32}, {.42, .2},
            {.58, .2}, {.58, .32}, {.74, .32}, {.74, .2}, {.9, .2}, {.9, .92}}, ink);
    Points gate = Arc(.5, .7, .13, .14, 180, 360, 8);
    gate.emplace_back(.63, .92);
    gate.emplace_back(.37, .92);
    k.Erase(gate);
  } else if (is("IDB_INTERSECTION")) {
    k.Line(.1, .1, .9, .9, .18, ink);
    k.Line(.9, .1, .1, .9, .18, ink);
    k.Line(.16, .16, .84, .84, .04, white);
    k.Line(.84, .16, .16, .84, .04, white);
  } else if (is("IDB_REPORTING_POINT")) {
    k.Shape({{.5, .08}, {.94, .86}, {.06, .86}}, blue, ink, .05);
    k.Disc(.5, .6, .09, white);
  } else if (is("IDB_PGTAKEOFF")) {
    Paraglider(k, true);
  } else if (is("IDB_PGLANDING")) {
    Paraglider(k, false);
  } else if (is("IDB_WEATHER_STATION")) {
    k.Line(.16, .06, .16, .96, .08, ink);
    k.Shape({{.16, .1}, {.9, .22}, {.9, .38}, {.16, .5}}, marginal, ink, .04);
    k.Fill({{.42, .14}, {.6, .17}, {.6, .43}, {.42, .46}}, white);

  /* the single icons */
  } else if (is("IDB_LOCATION_PIN")) {
    k.Fill({{.22, .42}, {.5, .96}, {.78, .42}}, red);
    k.Disc(.5, .36, .3, red);
    k.Disc(.5, .36, .12, white);
  } else if (is("IDB_NOTIFICATION_BELL")) {
    Points bell = Arc(.5, .42, .26, .28, 180, 360, 12);
    bell.emplace_back(.8, .76);
    bell.emplace_back(.2, .76);
    k.Fill(bell, ink);
    k.Fill(Rectangle(.24, .42, .76, .76), ink);
    k.Disc(.5, .84, .09, ink);
    k.Disc(.5, .12, .06, ink);
  } else if (is("IDB_BLUETOOTH")) {
    k.Disc(.5, .5, .46, blue);
    k.Lines({{.32, .34}, {.66, .64}, {.5, .8}, {.5, .2}, {.66, .36}, {.32, .66}},
            .07, white);
  } else if (is("IDB_WARNING_TRIANGLE")) {
    k.Shape({{.5, .06}, {.96, .9}, {.04, .9}}, yellow, ink, .06);
    k.Line(.5, .34, .5, .62, .1, ink);
    k.Disc(.5, .76, .06, ink);
  } else if (is("IDB_ROTATE")) {
    k.Lines(Arc(.5, .54, .32, .32, -60, 210, 24), .1, ink);
    const double a = -60 * pi / 180;
    const double x = .5 + .32 * std::cos(a), y = .54 + .32 * std::sin(a);
    k.Fill({{x - .2, y - .08}, {x + .14, y - .14}, {x + .04, y + .2}}, ink);
  } else
    return false;

  return true;
}

/* A plain strip shaded from @p top to @p bottom: stretched to any width
   it stays calm behind the text over it. */
Image
DrawStrip(unsigned width, unsigned height, const unsigned char top[3],
          const unsigned char bottom[3])
{
  Image image(width, height, 3);
  for (unsigned y = 0; y < height; ++y) {
    const double f = height > 1 ? double(y) / (height - 1) : 0;
    const unsigned char row[4] = {
      (unsigned char)std::lround(top[0] * (1 - f) + bottom[0] * f),
      (unsigned char)std::lround(top[1] * (1 - f) + bottom[1] * f),
      (unsigned char)std::lround(top[2] * (1 - f) + bottom[2] * f), 255};
    image.Rect(0, y, width, y + 1, row);
  }
  return image;
}

/* The icon @p size pixels square; the menu and dialog icons are grey. */
Image
DrawIcon(std::string_view name, unsigned size, bool grey)
{
  Image image(size, size, grey ? 2 : 4);
  if (!DrawPictogram(image, name))
    return DrawDiscIcon(name, size, grey);
  return image;
}

struct BitmapSpec {
  std::string name;
  std::string file;
};

/* The icons that come in four densities: base (96 dpi), 160, 320 and 480 dpi. */
constexpr const char *density_icons[] = {
  "IDB_ABORT", "IDB_AIRPORT_REACHABLE", "IDB_AIRPORT_MARGINAL",
  "IDB_AIRPORT_UNREACHABLE", "IDB_AIRPORT_MARGINAL2", "IDB_AIRPORT_UNREACHABLE2",
  "IDB_AIRSPACEI", "IDB_CRUISE", "IDB_CLIMB", "IDB_FOLDER", "IDB_SETTINGS",
  "IDB_TASK", "IDB_CALCULATOR", "IDB_WRENCH", "IDB_GLOBE", "IDB_DEVICE",
  "IDB_RULES", "IDB_CLOCK", "IDB_WEGLIDE", "IDB_FINALGLIDE", "IDB_TRAFFIC_SAFE",
  "IDB_TRAFFIC_WARNING", "IDB_TRAFFIC_ALARM", "IDB_GPSSTATUS1", "IDB_GPSSTATUS2",
  "IDB_LANDABLE", "IDB_MAPSCALE_LEFT", "IDB_MAPSCALE_RIGHT",
  "IDB_CONTOUR_SPACING", "IDB_MARK", "IDB_OBSTACLE", "IDB_OUTFIELD_REACHABLE",
  "IDB_OUTFIELD_MARGINAL", "IDB_OUTFIELD_UNREACHABLE", "IDB_OUTFIELD_MARGINAL2",
  "IDB_OUTFIELD_UNREACHABLE2", "IDB_MOUNTAIN_PASS", "IDB_REACHABLE",
  "IDB_MARGINAL", "IDB_SMALL", "IDB_TARGET", "IDB_TEAMMATE_POS",
  "IDB_TERRAINWARNING", "IDB_THERMALSOURCE", "IDB_TOWN", "IDB_TURNPOINT",
  "IDB_TASKTURNPOINT", "IDB_MOUNTAIN_TOP", "IDB_BRIDGE", "IDB_TUNNEL",
  "IDB_TOWER", "IDB_POWER_PLANT", "IDB_THERMAL_HOTSPOT", "IDB_VOR", "IDB_NDB",
  "IDB_DAM", "IDB_CASTLE", "IDB_INTERSECTION", "IDB_REPORTING_POINT",
  "IDB_PGTAKEOFF", "IDB_PGLANDING", "IDB_WEATHER_STATION",
};

/* Menu and dialog icons are grey, so they are inverted on dark backgrounds. */
bool
IsGreyIcon(std::string_view name) noexcept
{
  static constexpr const char *grey[] = {
    "IDB_FOLDER", "IDB_SETTINGS", "IDB_TASK", "IDB_CALCULATOR", "IDB_WRENCH",
    "IDB_GLOBE", "IDB_DEVICE", "IDB_RULES", "IDB_CLOCK", "IDB_WEGLIDE",
  };
  return std::find(std::begin(grey), std::end(grey), name) != std::end(grey);
}

struct Picture {
  const char *name;
  unsigned width, height;
};

constexpr Picture single_icons[] = {
  {"IDB_LOCATION_PIN", 40, 40}, {"IDB_NOTIFICATION_BELL", 40, 40},
  {"IDB_BLUETOOTH", 40, 40}, {"IDB_WARNING_TRIANGLE", 64, 64},
  {"IDB_ROTATE", 40, 40},
};

constexpr Picture pictures[] = {
  {"IDB_DIALOGTITLE", 64, 32}, {"IDB_PROGRESSBORDER", 16, 16},
  {"IDB_LAUNCHER1", 320, 80}, {"IDB_LAUNCHER2", 320, 80},
  {"IDB_LAUNCHER1_RGBA", 320, 80}, {"IDB_LAUNCHER2_RGBA", 320, 80},
  {"IDB_LOGO", 80, 80}, {"IDB_LOGO_HD", 160, 160}, {"IDB_LOGO_UHD", 320, 320},
  {"IDB_LOGO_RGBA", 80, 80}, {"IDB_LOGO_HD_RGBA", 160, 160},
  {"IDB_LOGO_UHD_RGBA", 320, 320},
  {"IDB_LOGO_SPONSOR_HD", 160, 80}, {"IDB_LOGO_SPONSOR_HD_RGBA", 160, 80},
  {"IDB_TITLE", 110, 32}, {"IDB_TITLE_HD", 220, 64}, {"IDB_TITLE_UHD", 440, 128},
  {"IDB_TITLE_RGBA", 110, 32}, {"IDB_TITLE_HD_RGBA", 220, 64},
  {"IDB_TITLE_UHD_RGBA", 440, 128},
  {"IDB_TITLE_HD_WHITE", 220, 64}, {"IDB_TITLE_UHD_WHITE", 440, 128},
};

constexpr const char *gestures[] = {
  "DOWN", "DL", "DR", "DU", "LEFT", "LDR", "LDRDL", "LU", "RIGHT", "RD", "RL",
  "UP", "UD", "ULDR", "URD", "URDL",
};

std::vector<BitmapSpec>
GenerateBitmaps(const fs::path &dir)
{
  std::vector<BitmapSpec> result;
  auto emit = [&](const std::string &name, const Image &image) {
    const fs::path path = dir / (name + ".png");
    WritePNG(path, image);
    result.push_back({name, path.string()});
  };

  static constexpr struct {
    const char *suffix;
    unsigned size;
  } densities[] = {{"", 24}, {"_MDPI", 40}, {"_XHDPI", 80}, {"_XXHDPI", 120}};

  for (const char *base : density_icons)
    for (const auto &d : densities)
      emit(std::string(base) + d.suffix, DrawIcon(base, d.size, IsGreyIcon(base)));

  for (const auto &p : single_icons)
    emit(p.name, DrawIcon(p.name, p.width, false));

  for (const auto &p : pictures) {
    const std::string_view name = p.name;
    const bool rgba = name.ends_with("_RGBA") || name == "IDB_TITLE_HD_WHITE"
      || name == "IDB_TITLE_UHD_WHITE";
    if (name.starts_with("IDB_LOGO") && !name.starts_with("IDB_LOGO_SPONSOR"))
      emit(p.name, DrawLogo(p.width, rgba));
    else if (name.starts_with("IDB_TITLE"))
      emit(p.name, DrawTitle(p.width, p.height, rgba, name.ends_with("_WHITE")));
    else if (name == "IDB_DIALOGTITLE") {
      /* the caption's white title needs a dark ground */
      static constexpr unsigned char top[3] = {40, 92, 140}, bottom[3] = {0, 49, 94};
      emit(p.name, DrawStrip(p.width, p.height, top, bottom));
    } else if (name == "IDB_PROGRESSBORDER") {
      static constexpr unsigned char top[3] = {214, 214, 214}, bottom[3] = {250, 250, 250};
      emit(p.name, DrawStrip(p.width, p.height, top, bottom));
    } else if (name.starts_with("IDB_LAUNCHER"))
      emit(p.name, DrawLauncher(name.starts_with("IDB_LAUNCHER2"), p.width,
                                p.height, rgba));
    else
      emit(p.name, DrawPicture(name, p.width, p.height, rgba ? 4 : 3,
                               name.ends_with("_WHITE")));
  }

  for (const char *g : gestures)
    emit(std::string("IDB_GESTURE_") + g, DrawGesture(g, 64));

  return result;
}

/* ---------------------------------------------------------------- sounds */

struct Tone {
  double start_hz, end_hz; // a linear sweep
  double fraction;         // share of the sound's length
  double amplitude;        // 0 = pause
};

/* Renders the tones one after the other into exactly @p bytes of 16-bit
   little-endian mono PCM. */
std::vector<unsigned char>
RenderSound(std::size_t bytes, const std::vector<Tone> &tones)
{
  const std::size_t samples = bytes / 2;
  std::vector<unsigned char> out(bytes, 0);
  double total = 0;
  for (const auto &t : tones)
    total += t.fraction;

  std::size_t position = 0;
  double phase = 0;
  for (const auto &t : tones) {
    const std::size_t n = std::min(samples - position,
                                   (std::size_t)std::llround(samples * t.fraction / total));
    const std::size_t fade = std::min<std::size_t>(n / 2, sample_rate / 200);
    for (std::size_t i = 0; i < n; ++i) {
      const double f = t.start_hz + (t.end_hz - t.start_hz) * i / std::max<std::size_t>(n, 1);
      phase += 2 * pi * f / sample_rate;
      double envelope = 1;
      if (i < fade)
        envelope = double(i) / fade;
      else if (n - i <= fade)
        envelope = double(n - i) / fade;
      const int16_t v = (int16_t)std::lround(std::sin(phase) * t.amplitude * envelope * 20000);
      const uint16_t u = (uint16_t)v;
      out[2 * (position + i)] = (unsigned char)(u & 0xff);
      out[2 * (position + i) + 1] = (unsigned char)(u >> 8);
    }
    position += n;
  }
  return out;
}

std::vector<Tone>
Beeps(unsigned count, double hz, double amplitude = .8)
{
  std::vector<Tone> tones;
  for (unsigned i = 0; i < count; ++i) {
    tones.push_back({hz, hz, 1, amplitude});
    tones.push_back({0, 0, 1, 0});
  }
  return tones;
}

struct SoundSpec {
  std::string name;
  std::string file;
  std::size_t size;
};

/* The sounds: a recording NAME.pcm in @p recorded (raw 16-bit mono at
   44100 Hz, made by resources/sounds/make-sounds.sh) is taken as it is
   and must have the table's size; the others are rendered tones. */
std::vector<SoundSpec>
GenerateSounds(const fs::path &dir, const fs::path &recorded)
{
  struct Row {
    std::string name;
    std::size_t size;
    std::vector<Tone> tones;
  };

  std::vector<Row> rows = {
    {"IDR_FAIL", 73140, {{440, 330, 2, .8}, {0, 0, .5, 0}, {330, 220, 3, .8}}},
    {"IDR_INSERT", 73184, {{660, 660, 1, .7}, {0, 0, .3, 0}, {880, 880, 1.5, .7}}},
    {"IDR_REMOVE", 72988, {{880, 880, 1, .7}, {0, 0, .3, 0}, {660, 660, 1.5, .7}}},
    {"IDR_WAV_BEEPBWEEP", 58256, {{1000, 1000, 1, .8}, {0, 0, .5, 0}, {600, 1400, 2, .8}}},
    {"IDR_WAV_CLEAR", 36660, {{1200, 900, 1, .6}}},
    {"IDR_WAV_DRIP", 6054, {{1800, 600, 1, .8}}},
    {"IDR_WAV_TRAFFIC_LOW", 49700, Beeps(1, 700)},
    {"IDR_WAV_TRAFFIC_IMPORTANT", 87896, Beeps(2, 1000)},
    {"IDR_WAV_TRAFFIC_URGENT", 74180, Beeps(3, 1400)},
  };

  /* the twelve clock positions */
  static constexpr std::size_t clock_sizes[12] = {
    58804, 54048, 63360, 70832, 62640, 68180,
    63920, 60176, 63688, 60792, 67008, 71252,
  };
  for (unsigned i = 1; i <= 12; ++i)
    rows.push_back({"IDR_WAV_OCLOCK_" + std::to_string(i), clock_sizes[i - 1],
                    Beeps(i, 500 + 40 * i, .7)});

  rows.push_back({"IDR_WAV_ABOVE", 43212, {{500, 1100, 1, .7}}});
  rows.push_back({"IDR_WAV_BELOW", 46088, {{1100, 500, 1, .7}}});
  rows.push_back({"IDR_WAV_LEVEL", 37128, {{800, 800, 1, .7}}});
  rows.push_back({"IDR_WAV_AIRSPACE_NEAR", 121304,
                  {{900, 900, 1, .8}, {600, 600, 1, .8}, {900, 900, 1, .8}, {600, 600, 1, .8}}});
  rows.push_back({"IDR_WAV_AIRSPACE_ABOVE", 129364,
                  {{600, 900, 1, .8}, {0, 0, .3, 0}, {600, 900, 1, .8}, {0, 0, .3, 0}, {600, 900, 1, .8}}});
  rows.push_back({"IDR_WAV_AIRSPACE_INSIDE", 91388,
                  {{1300, 1300, 1, .9}, {700, 700, 1, .9}, {1300, 1300, 1, .9}, {700, 700, 1, .9}}});

  std::vector<SoundSpec> result;
  for (const auto &row : rows) {
    if (!recorded.empty()) {
      const fs::path file = recorded / (row.name + ".pcm");
      if (fs::exists(file)) {
        const auto size = fs::file_size(file);
        if (size != row.size)
          throw std::runtime_error(file.string() + " has " + std::to_string(size) +
                                   " bytes, not " + std::to_string(row.size));
        result.push_back({row.name, fs::absolute(file).string(), row.size});
        continue;
      }
    }

    const auto pcm = RenderSound(row.size, row.tones);
    const fs::path path = dir / (row.name + ".pcm");
    WriteFile(path, pcm.data(), pcm.size());
    result.push_back({row.name, path.string(), pcm.size()});
  }
  return result;
}

/* ------------------------------------------------------------- documents */

std::vector<unsigned char>
Gzip(const std::vector<unsigned char> &input)
{
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2() failed");

  std::vector<unsigned char> out(deflateBound(&z, uLong(input.size())) + 64);
  z.next_in = const_cast<Bytef *>(input.data());
  z.avail_in = uInt(input.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  const int result = deflate(&z, Z_FINISH);
  const std::size_t length = z.total_out;
  deflateEnd(&z);
  if (result != Z_STREAM_END)
    throw std::runtime_error("deflate() failed");
  out.resize(length);
  return out;
}

/* ------------------------------------------------------------- the source */

struct NamedFile {
  std::string name;
  std::string file;
  std::size_t size;
};

std::string
AsmString(const std::string &s)
{
  std::string out;
  for (char c : s) {
    if (c == '"' || c == '\\')
      out += '\\';
    out += c;
  }
  return out;
}

std::string
CString(const std::string &s)
{
  return '"' + AsmString(s) + '"';
}

void
WriteSource(const fs::path &path, const std::vector<SoundSpec> &sounds,
            const std::vector<BitmapSpec> &bitmaps,
            const std::vector<NamedFile> &catalogs,
            const std::vector<NamedFile> &documents)
{
  std::ostringstream asm_text, decls, tables;
  unsigned n = 0;

  /* one incbin per file; returns the symbol */
  auto embed = [&](const std::string &file) {
    const std::string symbol = "zeplor_resource_" + std::to_string(n++);
    asm_text << "  .balign 16\n"
             << "  .globl " << symbol << "\n"
             << "  .hidden " << symbol << "\n"
             << "  .type " << symbol << ", @object\n"
             << symbol << ":\n"
             << "  .incbin \"" << AsmString(file) << "\"\n"
             << "  .size " << symbol << ", . - " << symbol << "\n";
    /* the content's hash makes the source differ whenever an embedded
       file does, so a compiler cache never hands out stale data */
    const auto content = ReadFile(file);
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : content) {
      h ^= c;
      h *= 1099511628211ull;
    }
    decls << "extern const std::byte " << symbol << "[]; // " << std::hex << h
          << std::dec << "\n";
    return symbol;
  };

  tables << "const SoundResourceRow sound_resources[] = {\n";
  for (const auto &s : sounds)
    tables << "  {" << CString(s.name) << ", " << embed(s.file) << ", " << s.size << "},\n";
  tables << "  {nullptr, nullptr, 0},\n};\n\n";

  std::ostringstream sizes;
  sizes << "namespace {\n";
  tables << "const BitmapResourceRow bitmap_resources[] = {\n";
  unsigned i = 0;
  for (const auto &b : bitmaps) {
    const auto size = fs::file_size(b.file);
    sizes << "constexpr std::size_t bitmap_size_" << i << " = " << size << ";\n";
    tables << "  {" << CString(b.name) << ", " << embed(b.file)
           << ", &bitmap_size_" << i << "},\n";
    ++i;
  }
  sizes << "} // namespace\n\n";
  tables << "  {nullptr, nullptr, nullptr},\n};\n\n";

  auto named_table = [&](const char *table, const std::vector<NamedFile> &files) {
    tables << "const NamedResourceRow " << table << "[] = {\n";
    for (const auto &f : files)
      tables << "  {" << CString(f.name) << ", " << embed(f.file) << ", " << f.size << "},\n";
    tables << "  {nullptr, nullptr, 0},\n};\n\n";
  };
  named_table("catalog_resources", catalogs);
  named_table("document_resources", documents);

  std::ostringstream source;
  source << "// Generated at build time by resources/tools/GenerateResources.cpp; do not edit.\n"
         << "#include \"Foundation/Resources/ResourceTables.hpp\"\n\n"
         << "asm(R\"zeplor_asm(\n"
         << "  .section .rodata.zeplor_resources,\"a\",@progbits\n"
         << asm_text.str()
         << "  .previous\n"
         << ")zeplor_asm\");\n\n"
         << "extern \"C\" {\n" << decls.str() << "}\n\n"
         << sizes.str() << tables.str();

  /* always rewritten: the embedded files may change while this text does not */
  const std::string text = source.str();
  WriteFile(path, text.data(), text.size());
}

} // namespace

int
main(int argc, char **argv)
try {
  if (argc < 2) {
    std::cerr << "Usage: " << argv[0]
              << " OUTDIR [--sounds DIR] [--catalog FILE]... [--document NAME=FILE]...\n";
    return EXIT_FAILURE;
  }

  const fs::path out = argv[1];
  const fs::path art = out / "artwork";
  fs::create_directories(art);

  std::vector<NamedFile> catalogs, documents;
  fs::path recorded_sounds;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--sounds" && i + 1 < argc) {
      recorded_sounds = fs::absolute(argv[++i]);
    } else if (arg == "--catalog" && i + 1 < argc) {
      const fs::path file = fs::absolute(argv[++i]);
      catalogs.push_back({file.filename().string(), file.string(), fs::file_size(file)});
    } else if (arg == "--document" && i + 1 < argc) {
      const std::string spec = argv[++i];
      const auto eq = spec.find('=');
      if (eq == std::string::npos)
        throw std::runtime_error("Malformed document argument: " + spec);
      const std::string name = spec.substr(0, eq);
      const auto compressed = Gzip(ReadFile(spec.substr(eq + 1)));
      const fs::path file = fs::absolute(art / (name + ".gz"));
      WriteFile(file, compressed.data(), compressed.size());
      documents.push_back({name, file.string(), compressed.size()});
    } else {
      throw std::runtime_error("Unknown argument: " + std::string(arg));
    }
  }

  const auto sounds = GenerateSounds(fs::absolute(art), recorded_sounds);
  const auto bitmaps = GenerateBitmaps(fs::absolute(art));
  WriteSource(out / "EmbeddedResources.cpp", sounds, bitmaps, catalogs, documents);
  return EXIT_SUCCESS;
} catch (const std::exception &e) {
  std::cerr << argv[0] << ": " << e.what() << '\n';
  return EXIT_FAILURE;
}
