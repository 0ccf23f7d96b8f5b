// Topography shape geometry and rich-text layout.
//
//   ShapeBench [benchmark flags]
//
// ShapeGeometry::GetIndices builds the thinned triangle strip of a
// coastline-like ring of 50,000 points (a closed random walk in radius
// around a centre, in the local plane of a topography layer: radians,
// about 0.1 across) at three zoom levels; each iteration builds on a new
// shape, since a level is built only once per shape.  The line variant
// thins the same points as an open line.
//
// The rich-text benchmarks lay out a generated help page of 2,000 lines
// (headings, bullets, bold words, links, check boxes between paragraphs
// of random words) at a narrow and a wide text width with a DejaVu font
// of 16 pixels; measuring text in FreeType takes most of the time.

#include "Toolkit/Canvas/ShapeGeometry.hpp"
#include "Toolkit/Controls/RichTextLayout.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Text/FontFiles.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr unsigned RING_POINTS = 50000;

std::vector<FloatPoint2D>
MakeCoastline()
{
  std::mt19937 rng(1234);
  std::normal_distribution<double> step(0, 1);

  /* a random walk in radius, pulled back so that it closes */
  std::vector<double> walk(RING_POINTS);
  double r = 0;
  for (auto &w : walk) {
    r += step(rng);
    w = r;
  }
  const double drift = walk.back() / RING_POINTS;

  std::vector<FloatPoint2D> points;
  points.reserve(RING_POINTS);
  for (unsigned i = 0; i < RING_POINTS; ++i) {
    const double a = 2 * M_PI * i / RING_POINTS;
    const double radius = 0.05 * (1 + 0.0002 * (walk[i] - drift * i)) +
      0.01 * std::sin(7 * a);
    points.push_back({float(radius * std::cos(a)),
                      float(radius * std::sin(a))});
  }
  return points;
}

const std::vector<FloatPoint2D> &
Coastline()
{
  static const auto points = MakeCoastline();
  return points;
}

/* thresholds of three zoom levels: about 1/1000, 1/100 and 1/10 of the
   points stay */
constexpr float THRESHOLDS[] = {6e-6f, 3e-5f, 3e-4f};

void
BM_AreaStrip(benchmark::State &state)
{
  const auto &points = Coastline();
  const uint16_t parts[] = {uint16_t(RING_POINTS)};
  const float threshold = THRESHOLDS[state.range(0)];
  std::size_t length = 0;
  for (auto _ : state) {
    ShapeGeometry shape(ShapeGeometry::Kind::AREA, parts, points);
    const auto indices = shape.GetIndices(unsigned(state.range(0)), threshold);
    length = indices.empty() ? 0 : indices[0];
    benchmark::DoNotOptimize(indices.data());
  }
  state.counters["strip"] = double(length);
  state.SetLabel("µs per shape");
}

void
BM_LineThinning(benchmark::State &state)
{
  const auto &points = Coastline();
  const uint16_t parts[] = {uint16_t(RING_POINTS)};
  const float threshold = THRESHOLDS[state.range(0)];
  std::size_t kept = 0;
  for (auto _ : state) {
    ShapeGeometry shape(ShapeGeometry::Kind::LINE, parts, points);
    const auto indices = shape.GetIndices(unsigned(state.range(0)), threshold);
    kept = indices.empty() ? 0 : indices[0];
    benchmark::DoNotOptimize(indices.data());
  }
  state.counters["kept"] = double(kept);
  state.SetLabel("µs per shape");
}

BENCHMARK(BM_AreaStrip)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineThinning)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

/** A sentence of @p words words drawn from a glider pilot's vocabulary. */
std::string
Sentence(std::mt19937 &rng, unsigned words)
{
  static constexpr const char *vocabulary[] = {
    "the", "glider", "thermal", "climb", "rate", "MacCready", "setting",
    "speed", "to", "fly", "final", "glide", "over", "terrain", "safety",
    "height", "of", "and", "wind", "polar", "ballast", "bugs", "task",
    "turn", "point", "airspace", "warning", "distance", "altitude",
    "arrival", "expected", "next", "average", "vario", "netto", "flarm",
    "traffic", "a", "in", "is", "from", "with", "über", "Höhe", "€",
  };
  std::uniform_int_distribution<std::size_t> pick(0, std::size(vocabulary) - 1);
  std::string s;
  for (unsigned i = 0; i < words; ++i) {
    if (i > 0)
      s += ' ';
    s += vocabulary[pick(rng)];
  }
  s += '.';
  return s;
}

/* 2,000 lines of varied text: headings, bullets, check boxes, links and
   bold words between paragraphs of 5 to 40 words */
RichTextDocument
MakeHelpPage()
{
  std::mt19937 rng(99);
  std::uniform_int_distribution<unsigned> length(5, 40);

  RichTextDocument doc;
  const auto span = [&](std::string_view s, StyledSpan::Kind kind) {
    const auto begin = doc.text.size();
    doc.text += s;
    doc.spans.push_back({begin, doc.text.size(), kind});
  };
  const auto link = [&](std::string_view s, std::string_view target) {
    const auto begin = doc.text.size();
    doc.text += s;
    doc.links.push_back({begin, doc.text.size(), std::string(target)});
  };

  for (unsigned i = 0; i < 2000; ++i) {
    switch (i % 10) {
    case 0:
      span("Section " + std::to_string(i) + " " + Sentence(rng, 3),
           StyledSpan::Kind::HEADING2);
      break;
    case 3:
      span("- ", StyledSpan::Kind::BULLET);
      doc.text += Sentence(rng, length(rng));
      break;
    case 5:
      span("     ", StyledSpan::Kind::CHECKBOX);
      doc.text += Sentence(rng, length(rng) / 2);
      break;
    case 7:
      doc.text += Sentence(rng, length(rng) / 2) + " See ";
      link("the manual", "https://example.org/manual");
      doc.text += " on ";
      span("final glide", StyledSpan::Kind::BOLD);
      doc.text += ' ';
      doc.text += Sentence(rng, length(rng) / 2);
      break;
    default:
      doc.text += Sentence(rng, length(rng));
    }
    doc.text += '\n';
  }
  return doc;
}

void
BM_RichTextLayout(benchmark::State &state)
{
  InitialiseFonts();
  static Font font;
  if (!font.IsDefined())
    font.LoadFile("/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf",
                  16);
  static Font bold;
  if (!bold.IsDefined())
    bold.LoadFile(
      "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf", 16);

  const auto page = MakeHelpPage();
  const RichTextFonts fonts{&font, &bold, nullptr, nullptr};
  const auto metrics = RichTextMetrics::Compute(&font);
  const unsigned width = unsigned(state.range(0));
  unsigned height = 0;
  for (auto _ : state) {
    RichTextLayout layout;
    layout.Build(page, fonts, metrics, width, 480,
                 [](const std::string &) { return PixelSize{0, 0}; });
    height = layout.GetContentHeight();
    benchmark::DoNotOptimize(height);
  }
  state.counters["height"] = double(height);
  state.SetLabel("ms per layout");
}

BENCHMARK(BM_RichTextLayout)->Arg(320)->Arg(1200)
  ->Unit(benchmark::kMillisecond);

} // namespace
