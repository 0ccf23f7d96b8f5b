/* Text costs of the map: measuring and rendering labels with FreeType
   (no GL), and drawing a screen of cached labels through an off-screen
   canvas on Mesa's software GL under Xvfb.  The program runs itself
   under xvfb-run for the GL part. */

#include "Toolkit/Canvas/BufferCanvas.hpp"
#include "Toolkit/Canvas/Display.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Text/FontFiles.hpp"
#include "Toolkit/Text/TextCache.hpp"

#include "GLBench.hpp"

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr unsigned kLabels = 200;

/** Waypoint names with altitudes and distances, as the map shows them. */
std::vector<std::string>
MakeLabels()
{
  static constexpr const char *names[] = {
    "Lahr", "Schwarzwald-Nord", "Hornberg", "Freudenstadt", "Musbach",
    "Kniebis", "Feldberg", "Belchen", "Blauen", "Hochfirst", "Zell a. H.",
    "Offenburg", "Rottweil-Zepfenhan", "Donaueschingen", "Sulz", "Mengen",
    "Klippeneck", "Hahnweide", "Aalen-Elchingen", "Bräunlingen",
  };
  std::vector<std::string> labels;
  for (unsigned i = 0; i < kLabels; ++i) {
    std::string label = names[i % std::size(names)];
    /* appended piece by piece: operator+ of temporaries trips a false
       -Wrestrict of GCC 12 */
    switch (i % 4) {
    case 0:
      label.append(" ").append(std::to_string(200 + 37 * i)).append("m");
      break;
    case 1:
      label.append(": +").append(std::to_string(i % 50 * 10)).append(" m");
      break;
    case 2:
      label.append(" ").append(std::to_string(i / 3)).append(".")
        .append(std::to_string(i % 10)).append(" km");
      break;
    default:
      label.append(" (").append(std::to_string(i)).append(")");
    }
    labels.push_back(std::move(label));
  }
  return labels;
}

void
CountLabels(benchmark::State &state)
{
  state.counters["per_label"] =
    benchmark::Counter(kLabels, benchmark::Counter::kIsIterationInvariantRate |
                       benchmark::Counter::kInvert);
}

void
LoadFont(Font &font)
{
  InitialiseFonts();
  font.Load(FontDescription{16});
}

void
BM_TextSize(benchmark::State &state)
{
  Font font;
  LoadFont(font);
  const auto labels = MakeLabels();

  for (auto _ : state)
    for (const auto &label : labels)
      benchmark::DoNotOptimize(font.TextSize(label));

  CountLabels(state);
}
BENCHMARK(BM_TextSize)->Unit(benchmark::kMicrosecond);

void
BM_Render(benchmark::State &state)
{
  Font font;
  LoadFont(font);
  const auto labels = MakeLabels();
  std::vector<PixelSize> sizes;
  for (const auto &label : labels)
    sizes.push_back(font.TextSize(label));
  std::vector<uint8_t> buffer(256 * 64);

  for (auto _ : state)
    for (unsigned i = 0; i < kLabels; ++i) {
      const PixelSize size = sizes[i];
      if (buffer.size() < std::size_t(size.width) * size.height)
        buffer.resize(std::size_t(size.width) * size.height);
      font.Render(labels[i], size, buffer.data());
      benchmark::DoNotOptimize(buffer.data());
    }

  CountLabels(state);
}
BENCHMARK(BM_Render)->Unit(benchmark::kMicrosecond);

/** One frame: 200 cached labels drawn on an 800 × 480 canvas. */
void
BM_DrawCachedLabels(benchmark::State &state)
{
  try {
    /* one context for every run of this benchmark */
    if (!GLBench::StartGL(state, "TextBench", 800, 480))
      return;

    Font font;
    LoadFont(font);
    const auto labels = MakeLabels();

    BufferCanvas canvas{{800, 480}, GL_RGBA};
    canvas.Begin();
    canvas.Select(font);
    canvas.SetBackgroundTransparent();

    auto frame = [&] {
      canvas.Clear(COLOR_WHITE);
      for (unsigned i = 0; i < kLabels; ++i)
        canvas.DrawText({int(i % 5 * 150 + 10), int(i / 5 * 12)}, labels[i]);
      glFinish();
    };

    /* the first frame renders every label into the cache */
    frame();

    for (auto _ : state)
      frame();

    canvas.End();
    state.counters["cached"] = TextCache::CountRendered();
  } catch (const std::exception &e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_DrawCachedLabels)->Unit(benchmark::kMicrosecond);

} // namespace

int
main(int argc, char **argv)
{
  return GLBench::Main(argc, argv);
}
