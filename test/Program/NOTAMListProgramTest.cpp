// The NOTAM list in the running program: NOTAMs of a proxy on 127.0.0.1
// loaded through the glue, "NOTAMList" opens the list with its header
// rows, hiding a Q-code from it takes the matching airspace out of the
// database at once, and the details of a row open as NOTAM details.

#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "support/FakeHttpServer.hpp"
#include "Dialogs/Airspace/NOTAMDialogs.hpp"
#include "NOTAM/NOTAMGlue.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Shell/Components.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/OnlineServiceGlue.hpp"
#include "Toolkit/Controls/ListControl.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

using E2E::TopDialog;
using E2E::TopCaption;

std::string
Notam(std::string_view id, double lon, double lat, std::string_view qcode)
{
  return R"({"type":"Feature","properties":{"coreNOTAMData":{"notam":{"id":")" +
    std::string(id) + R"(","selectionCode":")" + std::string(qcode) +
    R"(","number":")" + std::string(id) +
    R"(/26","location":"LSZH","text":"OBST CRANE","lastUpdated":"2026-12-01T10:00:00Z",)"
    R"("radius":"3","effectiveStart":"2026-12-01T10:00:00Z","effectiveEnd":"PERM",)"
    R"("minimumFL":"000","maximumFL":"045"}}},)"
    R"("geometry":{"type":"Point","coordinates":[)" + std::to_string(lon) +
    "," + std::to_string(lat) + "]}}";
}

unsigned
CountNOTAMAirspaces(E2E::Program &program)
{
  unsigned n = 0;
  program.OnUI([&]{
    if (data_components == nullptr || !data_components->airspaces)
      return;
    for (const Airspace &a : data_components->airspaces->QueryAll())
      if (a.GetAirspace().GetType() == AbstractAirspace::NOTAM_TYPE)
        ++n;
  });
  return n;
}

void
RunEvent(E2E::Program &program, const char *event)
{
  const std::string e = event;
  program.Post([e]{ InputEvents::FindEventHandler(e)(""); });
}

/** What the open list shows and offers. */
struct ListState {
  std::vector<std::string> first_lines;
  unsigned length = 0;
  bool details = false, qcode = false;
  std::string qcode_caption, filter_caption;
};

Button *
FindButton(WidgetDialog &dialog, std::string_view caption)
{
  auto &panel = dialog.GetButtonPanel();
  for (unsigned i = 0; i < panel.GetCount(); ++i) {
    Button &b = panel.GetButton(i);
    if (static_cast<const TextButtonRenderer &>(b.GetRenderer()).GetCaption() == caption)
      return &b;
  }
  return nullptr;
}

ListState
ReadList(E2E::Program &program, std::optional<unsigned> cursor = std::nullopt)
{
  ListState s;
  program.OnUI([&]{
    WidgetDialog *dialog = TopDialog();
    auto *list = dialog != nullptr
      ? dynamic_cast<NOTAMListWidget *>(&dialog->GetWidget()) : nullptr;
    if (list == nullptr)
      return;
    if (cursor)
      list->GetList().SetCursorIndex(*cursor);
    const auto &items = list->GetItems();
    const NOTAMSettings &settings = GetComputerSettings().airspace.notam;
    for (std::size_t i = 0; i < items.size(); ++i)
      s.first_lines.push_back(FormatNOTAMListFirstLine(items[i], i, settings,
                                                       GetNOTAMCurrentTime()));
    s.length = list->GetList().GetLength();
    auto &panel = dialog->GetButtonPanel();
    for (unsigned i = 0; i < panel.GetCount(); ++i) {
      Button &b = panel.GetButton(i);
      const std::string caption(
        static_cast<const TextButtonRenderer &>(b.GetRenderer()).GetCaption());
      if (caption == "Details")
        s.details = b.IsEnabled();
      else if (caption.ends_with("Q-code")) {
        s.qcode = b.IsEnabled();
        s.qcode_caption = caption;
      } else if (caption == "Show All" || caption == "Hide Filtered")
        s.filter_caption = caption;
    }
  });
  return s;
}

void
Click(E2E::Program &program, std::string_view caption)
{
  const std::string c(caption);
  program.Post([c]{
    if (WidgetDialog *d = TopDialog())
      if (Button *b = FindButton(*d, c))
        b->Click();
  });
}

/** Every question, recorded and answered "Yes". */
struct Questions {
  std::mutex mutex;
  std::vector<std::string> texts;
  std::optional<decltype(show_message_box)::Scoped> hook;

  void Install(E2E::Program &program) {
    program.OnUI([this]{
      hook.emplace(show_message_box, [this](const char *text, const char *caption,
                                            unsigned) {
        const std::lock_guard lock{mutex};
        texts.push_back(std::string{caption} + ": " + text);
        return IDYES;
      });
    });
  }

  std::vector<std::string> Get() {
    const std::lock_guard lock{mutex};
    return texts;
  }
};

} // namespace

TEST(ProgramNOTAMList, ListsHidesAndShowsDetails)
{
  FakeHttpServer server;
  server.Route("/notam.php", [](const FakeHttpServer::Request &) {
    return FakeHttpServer::Response{
      .status = 200,
      .headers = {{"Content-Type", "application/json"}},
      .body = R"({"items":[)" + Notam("A1", 8.56, 47.46, "QWPLW") + "," +
        Notam("A2", 8.6, 47.5, "QWPLW") + "," +
        Notam("B1", 8.55, 47.4, "QRTCA") + "]}"};
  });

  E2E::Program program;
  program.ProfileUtc();
  program.Profile("NOTAMEnabled", "1");
  program.Profile("NOTAMApiUrl", server.Url("/notam.php"));
  program.Profile("NOTAMRadius", "30");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  const E2E::IgcFix fix{.time = 36000, .latitude = 47.4582, .longitude = 8.5555,
                        .pressure_altitude = 900, .gps_altitude = 900,
                        .valid = true};
  for (const auto &sentence : E2E::FixSentences(fix, nullptr, "191226"))
    ASSERT_TRUE(program.SendNMEA(sentence));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return CountNOTAMAirspaces(program) == 3; },
                                    30s)) << program.Log();

  Questions questions;
  questions.Install(program);

  RunEvent(program, "NOTAMList");
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program) == "NOTAMs"; }, 20s))
    << TopCaption(program) << "\n" << program.Log();

  /* the header rows, then the NOTAMs in the glue's order; the buttons
     stay off on a header row */
  ListState s = ReadList(program);
  ASSERT_EQ(s.first_lines.size(), 7u) << program.Log();
  EXPECT_EQ(s.length, 7u);
  EXPECT_TRUE(s.first_lines[0].starts_with("Last Update (local): 20")) << s.first_lines[0];
  EXPECT_TRUE(s.first_lines[1].starts_with("Distance: ")) << s.first_lines[1];
  EXPECT_EQ(s.first_lines[1].find("Unknown"), std::string::npos) << s.first_lines[1];
  EXPECT_EQ(s.first_lines[2], "NOTAMs: 3 total");
  EXPECT_EQ(s.first_lines[3], "After Filtering: 3 visible");
  EXPECT_EQ(s.first_lines[4], "A1/26 \xe2\x80\xa2 LSZH \xe2\x80\xa2 Active");
  EXPECT_TRUE(s.first_lines[6].starts_with("B1/26")) << s.first_lines[6];
  EXPECT_FALSE(s.details);
  EXPECT_FALSE(s.qcode);
  EXPECT_EQ(s.filter_caption, "Show All");

  /* hide the restricted area's code: the airspace goes at once */
  s = ReadList(program, 6);
  EXPECT_TRUE(s.details);
  EXPECT_TRUE(s.qcode);
  EXPECT_EQ(s.qcode_caption, "Hide Q-code");
  Click(program, "Hide Q-code");
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return CountNOTAMAirspaces(program) == 2; },
                                    20s)) << program.Log();
  const auto asked = questions.Get();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].starts_with("NOTAM: Hide Q-code QRTCA?\nThis will hide 1 currently"))
    << asked[0];

  std::string hidden, stored;
  program.OnUI([&]{
    hidden = GetComputerSettings().airspace.notam.hidden_qcodes.c_str();
    if (const char *v = Profile::Get("NOTAMHiddenQCodes"))
      stored = v;
  });
  EXPECT_EQ(hidden, "QA QK QN QOL QOA QOBTT QRTCA");
  EXPECT_EQ(stored, hidden);

  s = ReadList(program);
  ASSERT_EQ(s.first_lines.size(), 6u);
  EXPECT_EQ(s.first_lines[2], "NOTAMs: 3 total");
  EXPECT_EQ(s.first_lines[3], "After Filtering: 2 visible");

  /* all NOTAMs: the hidden one marked, and its button shows it again */
  Click(program, "Show All");
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return ReadList(program).first_lines.size() == 7; },
                                    10s));
  s = ReadList(program, 6);
  EXPECT_EQ(s.filter_caption, "Hide Filtered");
  EXPECT_TRUE(s.first_lines[6].ends_with("\xe2\x80\xa2 Filtered: Q-Code")) << s.first_lines[6];
  EXPECT_EQ(s.qcode_caption, "Show Q-code");
  Click(program, "Show Q-code");
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return CountNOTAMAirspaces(program) == 3; },
                                    20s)) << program.Log();
  ASSERT_EQ(questions.Get().size(), 2u);
  EXPECT_TRUE(questions.Get()[1].starts_with("NOTAM: Show Q-code QRTCA?"));
  program.OnUI([&]{ hidden = GetComputerSettings().airspace.notam.hidden_qcodes.c_str(); });
  EXPECT_EQ(hidden, "QA QK QN QOL QOA QOBTT");

  /* a row's details: the NOTAM details of the airspace dialog */
  ReadList(program, 4);
  Click(program, "Details");
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program) == "NOTAM Details"; },
                                    20s)) << TopCaption(program) << "\n" << program.Log();
  bool notam_widget = false;
  program.OnUI([&]{
    if (WidgetDialog *d = TopDialog())
      notam_widget = dynamic_cast<NOTAMDetailsWidget *>(&d->GetWidget()) != nullptr;
  });
  EXPECT_TRUE(notam_widget);

  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program) == "NOTAMs"; }, 10s));
  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); }, 10s));

  EXPECT_EQ(program.Stop(), 0);
}
