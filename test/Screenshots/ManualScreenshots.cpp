// The pictures of docs/manual.md: the program on a copy of the demo folder
// in simulator mode at 800x480, one dialog after the other, each frame
// written as a palette PNG.
//
//   ManualScreenshots OUTPUT_FOLDER

#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "Dialogs/Config/ConfigurationDialog.hpp"
#include "Dialogs/System/SiteConfigPanel.hpp"
#include "Dialogs/WeGlide/WeGlideConfigPanel.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Scroll/VScrollWidget.hpp"
#include "Forms/Widget/ArrowPagerWidget.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "InfoBoxes/InfoBoxWindow.hpp"
#include "Shell/Components.hpp"
#include "Shell/Input/InputEvents.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/UIState.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "Toolkit/Window/ModalForm.hpp"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using Rgb = std::array<std::uint8_t, 3>;

std::uint32_t
Key(const std::uint8_t *p) noexcept
{
  return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}

/* a box of the median cut: distinct colours with their pixel counts */
struct Box {
  std::vector<std::pair<std::uint32_t, unsigned>> colours;

  unsigned Channel(std::uint32_t c, unsigned i) const noexcept {
    return (c >> (16 - 8 * i)) & 0xff;
  }

  /* the widest channel and its range */
  std::pair<unsigned, unsigned> Widest() const noexcept {
    unsigned best = 0, range = 0;
    for (unsigned i = 0; i < 3; ++i) {
      unsigned lo = 255, hi = 0;
      for (const auto &[c, n] : colours) {
        lo = std::min(lo, Channel(c, i));
        hi = std::max(hi, Channel(c, i));
      }
      if (hi - lo >= range) {
        range = hi - lo;
        best = i;
      }
    }
    return {best, range};
  }

  Rgb Mean() const noexcept {
    double sum[3]{}, total = 0;
    for (const auto &[c, n] : colours) {
      for (unsigned i = 0; i < 3; ++i)
        sum[i] += double(Channel(c, i)) * n;
      total += n;
    }
    Rgb m{};
    for (unsigned i = 0; i < 3; ++i)
      m[i] = std::uint8_t(sum[i] / total + 0.5);
    return m;
  }
};

/* 256 colours at most: the frame's own when it has no more, else a
   median cut, which keeps the flat colours of dialogs exact enough */
std::vector<Rgb>
MakePalette(const std::unordered_map<std::uint32_t, unsigned> &histogram)
{
  std::vector<Rgb> palette;
  if (histogram.size() <= 256) {
    for (const auto &[c, n] : histogram)
      palette.push_back({std::uint8_t(c >> 16), std::uint8_t(c >> 8),
                         std::uint8_t(c)});
    return palette;
  }

  std::vector<Box> boxes(1);
  boxes[0].colours.assign(histogram.begin(), histogram.end());
  while (boxes.size() < 256) {
    /* split the box with the widest range, weighted by its pixels */
    std::size_t pick = boxes.size();
    double score = 0;
    for (std::size_t b = 0; b < boxes.size(); ++b) {
      if (boxes[b].colours.size() < 2)
        continue;
      unsigned pixels = 0;
      for (const auto &[c, n] : boxes[b].colours)
        pixels += n;
      const double s = double(boxes[b].Widest().second) * std::sqrt(double(pixels));
      if (s > score) {
        score = s;
        pick = b;
      }
    }
    if (pick == boxes.size())
      break;

    Box &box = boxes[pick];
    const unsigned channel = box.Widest().first;
    std::sort(box.colours.begin(), box.colours.end(),
              [&](const auto &a, const auto &b) {
                return box.Channel(a.first, channel) < box.Channel(b.first, channel);
              });
    unsigned total = 0;
    for (const auto &[c, n] : box.colours)
      total += n;
    unsigned half = 0;
    std::size_t cut = 0;
    while (cut + 1 < box.colours.size() && half + box.colours[cut].second <= total / 2)
      half += box.colours[cut++].second;
    cut = std::max<std::size_t>(cut, 1);

    Box upper;
    upper.colours.assign(box.colours.begin() + std::ptrdiff_t(cut), box.colours.end());
    box.colours.resize(cut);
    boxes.push_back(std::move(upper));
  }

  for (const Box &b : boxes)
    palette.push_back(b.Mean());
  return palette;
}

bool
WritePng(const std::string &path, const std::vector<std::uint8_t> &rgb,
         PixelSize size)
{
  std::unordered_map<std::uint32_t, unsigned> histogram;
  for (std::size_t i = 0; i < rgb.size(); i += 3)
    ++histogram[Key(&rgb[i])];
  const std::vector<Rgb> palette = MakePalette(histogram);

  /* each distinct colour to its nearest palette entry */
  std::unordered_map<std::uint32_t, std::uint8_t> index;
  for (const auto &[c, n] : histogram) {
    const int r = int(c >> 16), g = int((c >> 8) & 0xff), b = int(c & 0xff);
    unsigned best = 0;
    int distance = 1 << 30;
    for (unsigned i = 0; i < palette.size(); ++i) {
      const int dr = r - palette[i][0], dg = g - palette[i][1],
        db = b - palette[i][2];
      const int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
      if (d < distance) {
        distance = d;
        best = i;
      }
    }
    index[c] = std::uint8_t(best);
  }

  std::vector<std::uint8_t> pixels(std::size_t(size.width) * size.height);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = index[Key(&rgb[i * 3])];

  FILE *file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr,
                                            nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, size.width, size.height, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> colours;
  for (const Rgb &c : palette)
    colours.push_back({c[0], c[1], c[2]});
  png_set_PLTE(png, info, colours.data(), int(colours.size()));
  png_write_info(png, info);
  for (unsigned y = 0; y < size.height; ++y)
    png_write_row(png, &pixels[std::size_t(y) * size.width]);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

class Shooter {
  E2E::Program &program;
  std::string folder;
  unsigned failures = 0;

public:
  Shooter(E2E::Program &p, std::string f) : program(p), folder(std::move(f)) {}

  unsigned GetFailures() const noexcept {
    return failures;
  }

  void Fail(const std::string &what) {
    std::cerr << "ManualScreenshots: " << what << " (dialog: \""
              << E2E::TopCaption(program) << "\")\n";
    ++failures;
  }

  /* the frame after a pause for what is still loading or fading in */
  void Shoot(const std::string &name, std::chrono::milliseconds settle = 1500ms) {
    std::this_thread::sleep_for(settle);
    PixelSize size{};
    const auto rgb = program.ReadFrame(size);
    const std::string path = folder + "/" + name + ".png";
    if (rgb.empty() || !WritePng(path, rgb, size))
      Fail("cannot write " + path);
    else
      std::cout << path << "\n";
  }

  bool WaitForCaption(const std::string &caption) {
    if (E2E::Program::WaitFor([&] { return E2E::TopCaption(program) == caption; },
                              20s))
      return true;
    Fail("\"" + caption + "\" did not open");
    return false;
  }

  bool WaitForNoDialog() {
    return E2E::Program::WaitFor([&] { return E2E::TopCaption(program).empty(); },
                                 20s);
  }

  /* cancels the dialogs one after the other, the topmost first */
  void CloseDialogs() {
    for (unsigned i = 0; i < 5 && !E2E::TopCaption(program).empty(); ++i) {
      const std::string caption = E2E::TopCaption(program);
      program.OnUI([] {
        if (auto *d = E2E::TopDialog())
          d->SetModalResult(UI::ModalForm::RESULT_CANCEL);
      });
      E2E::Program::WaitFor([&] { return E2E::TopCaption(program) != caption; },
                            10s);
    }
    if (!WaitForNoDialog())
      Fail("a dialog stayed open");
  }

  void Event(const char *name, const char *argument) {
    const std::string a = argument;
    program.Post([name, a] { InputEvents::FindEventHandler(name)(a.c_str()); });
  }

  void ConfigurationPage(const std::string &caption, PageFactory factory) {
    Event("Setup", "System");
    if (!WaitForCaption("Configuration"))
      return;
    program.Post([factory] { OpenConfigurationPage(factory); });
    WaitForCaption(caption);
  }
};

} // namespace

int
main(int argc, char **argv)
{
  if (argc != 2) {
    std::cerr << "usage: ManualScreenshots OUTPUT_FOLDER\n";
    return 2;
  }
  fs::create_directories(argv[1]);

  E2E::Program program;
  const std::string demo = program.DataPath() + "/demo";
  fs::copy(ZEPLOR_DEMO_DIR, demo, fs::copy_options::recursive);
  program.CommandLine({"-datapath=" + demo, "-simulator",
                       "-profile=" + demo + "/profiles/default.prf"});
  program.SetWindowSize({800, 480});
  program.Launch();

  Shooter shooter(program, argv[1]);

  /* the demo profile has never seen the Welcome guide */
  if (!E2E::Program::WaitFor([&] {
        return E2E::TopCaption(program).starts_with("Welcome");
      }, 60s)) {
    std::cerr << program.Log();
    shooter.Fail("no Welcome guide");
    return 1;
  }
  shooter.Shoot("welcome");
  PixelPoint close{};
  program.OnUI([&] {
    auto &pager = static_cast<ArrowPagerWidget &>(E2E::TopDialog()->GetWidget());
    close = E2E::CentreOf(pager.GetCloseButton());
  });
  program.Click(close);
  if (!program.WaitStarted()) {
    std::cerr << program.Log();
    shooter.Fail("the program did not start");
    return 1;
  }

  E2E::Program::WaitFor([&] {
    bool loaded = false;
    program.OnUI([&] {
      loaded = data_components != nullptr && data_components->terrain != nullptr;
    });
    return loaded;
  });
  /* once the simulator's greeting has gone */
  shooter.Shoot("map", 12s);

  /* the menu button's first level */
  program.OnUI([] { InputEvents::ShowMenu(); });
  shooter.Shoot("menu");
  program.OnUI([] { InputEvents::FindEventHandler("Mode")("default"); });

  /* F1 */
  program.Key(InputEvents::ParseKeyName("F1"));
  if (E2E::Program::WaitFor([&] { return !E2E::TopCaption(program).empty(); }, 10s))
    shooter.Shoot("quick-menu");
  else
    shooter.Fail("F1 opened nothing");
  shooter.CloseDialogs();

  shooter.Event("Device", "list");
  if (shooter.WaitForCaption("Devices")) {
    shooter.Shoot("devices");
    E2E::ClickButton(program, "Edit");
    if (shooter.WaitForCaption("Edit device")) {
      /* the port row has the focus: its list of port kinds */
      program.Key(InputEvents::ParseKeyName("RETURN"));
      E2E::Program::WaitFor([&] { return E2E::TopCaption(program) != "Edit device"; },
                            10s);
      shooter.Shoot("device-ports");
      /* "TCP client", the next one down: its address and port rows */
      program.Key(InputEvents::ParseKeyName("DOWN"));
      program.Key(InputEvents::ParseKeyName("RETURN"));
      if (shooter.WaitForCaption("Edit device"))
        shooter.Shoot("device-editor");
    }
  }
  shooter.CloseDialogs();

  shooter.ConfigurationPage("System > Site Files", CreateSiteConfigPanel);
  /* the data folder a pilot has, not this run's temporary one */
  bool shown_path = false;
  program.OnUI([&] {
    auto *dialog = E2E::TopDialog();
    auto *pager = dialog != nullptr
      ? dynamic_cast<PagerWidget *>(&dialog->GetWidget()) : nullptr;
    auto *scroll = pager != nullptr
      ? dynamic_cast<VScrollWidget *>(&pager->GetCurrentWidget()) : nullptr;
    if (auto *panel = scroll != nullptr
        ? dynamic_cast<SiteConfigPanel *>(&scroll->GetWidget()) : nullptr) {
      panel->SetText(SiteConfigPanel::DATA_PATH,
                     "/home/pilot/Documents/ZeplorData");
      shown_path = true;
    }
  });
  if (!shown_path)
    shooter.Fail("no Site Files page");
  shooter.Shoot("site-files");
  shooter.CloseDialogs();

  /* a tap on the MacCready box */
  PixelPoint box{};
  program.OnUI([&] {
    const auto &panel =
      GetUISettings().info_boxes.panels[GetUIState().panel_index];
    for (unsigned i = 0; i < InfoBoxSettings::MAX_CONTENTS; ++i)
      if (panel.contents[i] == 10 && InfoBoxManager::GetInfoBox(i) != nullptr) {
        box = E2E::CentreOf(*InfoBoxManager::GetInfoBox(i));
        break;
      }
  });
  program.Click(box);
  if (E2E::Program::WaitFor([&] { return !E2E::TopCaption(program).empty(); }, 10s))
    shooter.Shoot("infobox-access");
  else
    shooter.Fail("the MacCready box opened nothing");
  shooter.CloseDialogs();

  shooter.Event("Setup", "Task");
  if (E2E::Program::WaitFor([&] {
        return E2E::TopCaption(program).starts_with("Task Manager");
      }, 20s))
    shooter.Shoot("task-manager");
  else
    shooter.Fail("no task manager");
  shooter.CloseDialogs();

  shooter.Event("Setup", "Replay");
  if (shooter.WaitForCaption("Replay"))
    shooter.Shoot("replay");
  shooter.CloseDialogs();

  shooter.Event("Analysis", "task");
  if (E2E::Program::WaitFor([&] {
        return E2E::TopCaption(program).starts_with("Analysis");
      }, 20s))
    shooter.Shoot("analysis");
  else
    shooter.Fail("no analysis");
  shooter.CloseDialogs();

  shooter.Event("Logbook", "");
  if (E2E::Program::WaitFor([&] { return !E2E::TopCaption(program).empty(); }, 20s))
    shooter.Shoot("logbook");
  else
    shooter.Fail("no log book");
  shooter.CloseDialogs();

  shooter.ConfigurationPage("Services > WeGlide", CreateWeGlideConfigPanel);
  shooter.Shoot("weglide");
  shooter.CloseDialogs();

  if (program.Stop() != 0)
    shooter.Fail("the program did not end cleanly");
  return shooter.GetFailures() == 0 ? 0 : 1;
}
