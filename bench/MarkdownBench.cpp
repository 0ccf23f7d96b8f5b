// Markdown pages as a dialog opens them: ParseMarkdown, then the rich-text
// layout, both on the UI thread, so a page must be done within a frame
// (16 ms).
//
//   MarkdownBench [benchmark flags]
//
// Two documents: the built-in safety disclaimer and a generated checklist
// of about 100 KB (sections of check boxes, bullets with definition
// terms, bold words and links).  Each is parsed, and parsed and laid out
// for a 480-pixel-wide window with a DejaVu font of 16 pixels.  The
// label gives the time divided by the number of 480-pixel screens the
// laid-out text fills: microseconds per page.

#include "Forms/Info/QuickGuideDialog.hpp"
#include "Forms/Markdown/Markdown.hpp"
#include "Toolkit/Controls/RichTextLayout.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Text/FontFiles.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>

namespace {

constexpr unsigned WIDTH = 480, SCREEN = 480;

std::string
MakeChecklist()
{
  static constexpr const char *words[] = {
    "canopy", "brakes", "trim", "ballast", "radio", "flaps", "altimeter",
    "straps", "controls", "tow", "release", "wind", "field", "battery",
  };
  std::mt19937 rng(42);
  std::uniform_int_distribution<unsigned> pick(0, std::size(words) - 1);

  std::string text;
  for (unsigned section = 0; text.size() < 100 * 1024; ++section) {
    text += "## Section " + std::to_string(section) + "\n";
    for (unsigned i = 0; i < 12; ++i) {
      text += i % 3 == 0 ? "- " : "- [ ] ";
      if (i % 4 == 1)
        text += std::string("Item") + std::to_string(i) + ": ";
      for (unsigned w = 0; w < 8; ++w) {
        if (w == 3)
          text += "**";
        text += words[pick(rng)];
        if (w == 4)
          text += "**";
        text += ' ';
      }
      if (i % 5 == 2)
        text += "[manual](https://example.org/manual) tel:0123456789";
      text += '\n';
    }
    text += "\n";
  }
  return text;
}

const std::string &
Document(int which)
{
  static const std::string disclaimer = GetSafetyDisclaimerText();
  static const std::string checklist = MakeChecklist();
  return which == 0 ? disclaimer : checklist;
}

const char *
Name(int which)
{
  return which == 0 ? "safety disclaimer" : "100 KB checklist";
}

void
BM_ParseMarkdown(benchmark::State &state)
{
  const std::string &source = Document(int(state.range(0)));
  for (auto _ : state) {
    auto doc = ParseMarkdown(source);
    benchmark::DoNotOptimize(doc);
  }
  state.SetLabel(Name(int(state.range(0))));
  state.SetBytesProcessed(int64_t(state.iterations()) * source.size());
}

void
BM_ParseAndLayout(benchmark::State &state)
{
  InitialiseFonts();
  static Font font, bold;
  if (!font.IsDefined())
    font.LoadFile("/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf",
                  16);
  if (!bold.IsDefined())
    bold.LoadFile(
      "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf", 16);

  const RichTextFonts fonts{&font, &bold, nullptr, nullptr};
  const auto metrics = RichTextMetrics::Compute(&font);
  const std::string &source = Document(int(state.range(0)));

  unsigned height = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    auto doc = ParseMarkdown(source);
    ApplyCheckBoxPlaceholders(doc, 3);
    RichTextLayout layout;
    layout.Build(doc, fonts, metrics, WIDTH, SCREEN,
                 [](const std::string &) { return PixelSize{64, 64}; });
    height = layout.GetContentHeight();
    benchmark::DoNotOptimize(layout.GetLines().data());
  }

  const std::chrono::duration<double, std::micro> elapsed =
    std::chrono::steady_clock::now() - start;

  const double pages = std::max(1.0, double(height) / SCREEN);
  char label[128];
  std::snprintf(label, sizeof(label), "%s: %.1f pages, %.1f us per page",
                Name(int(state.range(0))), pages,
                elapsed.count() / (double(state.iterations()) * pages));
  state.SetLabel(label);
}

BENCHMARK(BM_ParseMarkdown)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseAndLayout)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
