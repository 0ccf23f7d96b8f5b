#pragma once

/*
 * A dense topography of two layers for the drawing benchmarks: 4000
 * roads of 60 points (grey, 2 pixels) and 400 translucent lakes of 40
 * points over 1° × 0.8° around (10° E, 45° N), written as shape files
 * into a temporary folder and loaded whole.
 */

#include "TerrainDisplay/Topography/TopographyStore.hpp"
#include "Foundation/IO/LineReader.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace DenseTopography {

namespace fs = std::filesystem;

inline void
Put32BE(std::vector<uint8_t> &d, std::size_t o, uint32_t v)
{
  d[o] = uint8_t(v >> 24); d[o + 1] = uint8_t(v >> 16);
  d[o + 2] = uint8_t(v >> 8); d[o + 3] = uint8_t(v);
}

inline void
Put32LE(std::vector<uint8_t> &d, std::size_t o, uint32_t v)
{
  d[o] = uint8_t(v); d[o + 1] = uint8_t(v >> 8);
  d[o + 2] = uint8_t(v >> 16); d[o + 3] = uint8_t(v >> 24);
}

inline void
PutDouble(std::vector<uint8_t> &d, std::size_t o, double v)
{
  uint64_t u;
  std::memcpy(&u, &v, 8);
  for (unsigned i = 0; i < 8; ++i)
    d[o + i] = uint8_t(u >> (8 * i));
}

struct Shape {
  bool area;
  std::vector<std::pair<double, double>> points;
};

/* a polyline or polygon shape file with one text column */
inline void
WriteShapeFile(const fs::path &base, unsigned type,
               const std::vector<Shape> &shapes)
{
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (const auto &s : shapes)
    for (const auto &[x, y] : s.points) {
      x0 = std::min(x0, x); x1 = std::max(x1, x);
      y0 = std::min(y0, y); y1 = std::max(y1, y);
    }

  auto header = [&](std::vector<uint8_t> &d) {
    d.assign(100, 0);
    Put32BE(d, 0, 9994);
    Put32LE(d, 28, 1000);
    Put32LE(d, 32, type);
    PutDouble(d, 36, x0); PutDouble(d, 44, y0);
    PutDouble(d, 52, x1); PutDouble(d, 60, y1);
  };

  std::vector<uint8_t> shp, shx;
  header(shp);
  header(shx);
  unsigned n = 0;
  for (const auto &s : shapes) {
    const std::size_t content = 44 + 4 + 16 * s.points.size();
    const std::size_t o = shp.size();
    shx.resize(shx.size() + 8);
    Put32BE(shx, shx.size() - 8, uint32_t(o / 2));
    Put32BE(shx, shx.size() - 4, uint32_t(content / 2));

    shp.resize(o + 8 + content);
    Put32BE(shp, o, ++n);
    Put32BE(shp, o + 4, uint32_t(content / 2));
    Put32LE(shp, o + 8, type);
    double a = 1e9, b = 1e9, c = -1e9, e = -1e9;
    for (const auto &[x, y] : s.points) {
      a = std::min(a, x); c = std::max(c, x);
      b = std::min(b, y); e = std::max(e, y);
    }
    PutDouble(shp, o + 12, a); PutDouble(shp, o + 20, b);
    PutDouble(shp, o + 28, c); PutDouble(shp, o + 36, e);
    Put32LE(shp, o + 44, 1);
    Put32LE(shp, o + 48, uint32_t(s.points.size()));
    Put32LE(shp, o + 52, 0);
    std::size_t p = o + 56;
    for (const auto &[x, y] : s.points) {
      PutDouble(shp, p, x);
      PutDouble(shp, p + 8, y);
      p += 16;
    }
  }
  Put32BE(shp, 24, uint32_t(shp.size() / 2));
  Put32BE(shx, 24, uint32_t(shx.size() / 2));

  /* one 12-character name column */
  std::vector<uint8_t> dbf(32 + 32 + 1, 0);
  dbf[0] = 3;
  Put32LE(dbf, 4, n);
  dbf[8] = uint8_t(dbf.size()); dbf[9] = uint8_t(dbf.size() >> 8);
  dbf[10] = 13; dbf[11] = 0;
  std::memcpy(&dbf[32], "NAME", 4);
  dbf[32 + 11] = 'C';
  dbf[32 + 16] = 12;
  dbf[64] = 0x0d;
  for (unsigned i = 0; i < n; ++i) {
    char record[32];
    std::snprintf(record, sizeof(record), " Road %-7u", i);
    dbf.insert(dbf.end(), record, record + 13);
  }
  dbf.push_back(0x1a);

  auto write = [&](const char *ext, const std::vector<uint8_t> &d) {
    std::ofstream f(fs::path(base).concat(ext), std::ios::binary);
    f.write(reinterpret_cast<const char *>(d.data()), std::streamsize(d.size()));
  };
  write(".shp", shp);
  write(".shx", shx);
  write(".dbf", dbf);
}

class Lines final : public NLineReader {
  std::vector<std::string> lines;
  std::size_t next = 0;

public:
  explicit Lines(std::vector<std::string> _lines) :lines(std::move(_lines)) {}

  char *ReadLine() override {
    return next < lines.size() ? lines[next++].data() : nullptr;
  }
};

struct DenseLayers {
  fs::path dir;
  TopographyStore store;

  DenseLayers() {
    std::string t = (fs::temp_directory_path() / "zeplor-topobench-XXXXXX").string();
    if (mkdtemp(t.data()) == nullptr)
      throw std::runtime_error("mkdtemp failed");
    dir = t;

    std::mt19937 gen(7);
    std::uniform_real_distribution<double> lon(9.5, 10.5), lat(44.6, 45.4), step(-0.004, 0.004);
    std::vector<Shape> roads, lakes;
    for (unsigned i = 0; i < 4000; ++i) {
      Shape s{false, {}};
      double x = lon(gen), y = lat(gen);
      for (unsigned j = 0; j < 60; ++j) {
        s.points.emplace_back(x, y);
        x += step(gen);
        y += step(gen);
      }
      roads.push_back(std::move(s));
    }
    for (unsigned i = 0; i < 400; ++i) {
      Shape s{true, {}};
      const double cx = lon(gen), cy = lat(gen);
      for (unsigned j = 0; j <= 40; ++j) {
        const double a = -2 * 3.141592653589793 * (j % 40) / 40;
        const double r = 0.01 * (1 + 0.3 * std::sin(5 * a));
        s.points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
      }
      lakes.push_back(std::move(s));
    }
    WriteShapeFile(dir / "roads", 3, roads);
    WriteShapeFile(dir / "lakes", 5, lakes);

    Lines lines{{"roads,100,,1,120,120,120,2,30,5",
                 "lakes,100,,1,60,120,255,1,30,5,160"}};
    store.LoadIndex(lines, dir.c_str(), nullptr);
    store.LoadAll();
  }

  ~DenseLayers() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};
} // namespace DenseTopography
