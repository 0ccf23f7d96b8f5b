// The "NOTAM" page of the running program against a NOTAM proxy on
// 127.0.0.1: its counts, "Refresh" announcing the load, a hidden Q-code
// rebuilding without a fetch, switching off removing the NOTAM
// airspaces and the cache file, switching on fetching again, and
// "Refresh" without a fix.

#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "support/FakeHttpServer.hpp"
#include "Dialogs/Config/ConfigurationDialog.hpp"
#include "Dialogs/NOTAM/NOTAMConfigPanel.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/DataField/Boolean.hpp"
#include "Forms/DataField/String.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/Scroll/VScrollWidget.hpp"
#include "Forms/Widget/ArrowPagerWidget.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Shell/Components.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/OnlineServiceGlue.hpp"
#include "NOTAM/NOTAMGlue.hpp"
#include "Shell/PopupMessage.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"
#include "FlightData/Profile/Profile.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using E2E::PopupText;

namespace {

using E2E::TopCaption;
using E2E::TopDialog;

const std::string openair = ZEPLOR_SHARED_DATA_DIR "/airspace/sample.txt";

std::string
Notam(std::string_view id, double lon, double lat)
{
  return R"({"type":"Feature","properties":{"coreNOTAMData":{"notam":{"id":")" +
    std::string(id) + R"(","selectionCode":"QWPLW","number":")" +
    std::string(id) +
    R"(/26","lastUpdated":"2026-12-01T10:00:00Z","radius":"3",)"
    R"("effectiveEnd":"PERM","minimumFL":"000","maximumFL":"045"}}},)"
    R"("geometry":{"type":"Point","coordinates":[)" + std::to_string(lon) +
    "," + std::to_string(lat) + "]}}";
}

struct Proxy {
  FakeHttpServer server;

  Proxy() {
    server.Route("/notam.php", [](const FakeHttpServer::Request &) {
      return FakeHttpServer::Response{
        .status = 200,
        .headers = {{"Content-Type", "application/json"}},
        .body = R"({"items":[)" + Notam("A1", 8.56, 47.46) + "," +
                Notam("A2", 8.6, 47.5) + "]}"};
    });
  }
};

void
Configure(E2E::Program &program, const Proxy &proxy)
{
  program.ProfileUtc();
  program.Profile("NOTAMEnabled", "1");
  program.Profile("NOTAMApiUrl", proxy.server.Url("/notam.php"));
  program.Profile("NOTAMRadius", "30");
  program.Profile("NOTAMRefreshInterval", "30");
  program.AddFile(openair, "", "sample.txt");
  program.Profile("AdditionalAirspaceFile", program.DataPath() + "/sample.txt");
}

/** The NOTAM airspaces, or with @p notam false the others. */
unsigned
CountNOTAMAirspaces(E2E::Program &program, bool notam = true)
{
  unsigned n = 0;
  program.OnUI([&]{
    if (data_components == nullptr || !data_components->airspaces)
      return;
    for (const Airspace &a : data_components->airspaces->QueryAll())
      if ((a.GetAirspace().GetType() == AbstractAirspace::NOTAM_TYPE) == notam)
        ++n;
  });
  return n;
}

fs::path
CacheFile(E2E::Program &program)
{
  return fs::path(program.DataPath()).parent_path() / "cache" / "Zeplor" / "notams.json";
}

/** Opens the configuration dialog on the "NOTAM" page. */
bool
OpenNOTAMPage(E2E::Program &program)
{
  program.Post([] { InputEvents::FindEventHandler("Setup")("System"); });
  if (!E2E::Program::WaitFor([&] { return TopCaption(program) == "Configuration"; }))
    return false;
  program.OnUI([] {
    static_cast<ArrowPagerWidget &>(TopDialog()->GetWidget())
      .SetCurrent(FindConfigurationPage(CreateNOTAMConfigPanel) + 1, true);
  });
  return E2E::Program::WaitFor([&] {
    return TopCaption(program) == "Map Display > NOTAM";
  });
}

/** The shown page; UI thread only. */
NOTAMConfigPanel &
Page()
{
  auto &pager = static_cast<ArrowPagerWidget &>(TopDialog()->GetWidget());
  Widget *w = &pager.GetWidget(FindConfigurationPage(CreateNOTAMConfigPanel) + 1);
  if (auto *scroll = dynamic_cast<VScrollWidget *>(w))
    w = &scroll->GetWidget();
  return dynamic_cast<NOTAMConfigPanel &>(*w);
}

std::string
RowText(E2E::Program &program, unsigned row)
{
  std::string text;
  program.OnUI([&]{ text = Page().GetControl(row).GetText(); });
  return text;
}

std::string
Caption(const Button &b)
{
  return std::string{static_cast<const TextButtonRenderer &>(b.GetRenderer()).GetCaption()};
}

void
ClickClose(E2E::Program &program)
{
  program.OnUI([] {
    static_cast<ArrowPagerWidget &>(TopDialog()->GetWidget())
      .GetCloseButton().Click();
  });
}

} // namespace

TEST(ProgramNOTAMSettings, RefreshAnnouncesTheLoadAndSwitchingOffClearsAll)
{
  Proxy proxy;
  E2E::Program program;
  Configure(program, proxy);
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  const E2E::IgcFix fix{.time = 36000, .latitude = 47.4582, .longitude = 8.5555,
                        .pressure_altitude = 900, .gps_altitude = 900,
                        .valid = true};
  for (const auto &sentence : E2E::FixSentences(fix, nullptr, "011226"))
    ASSERT_TRUE(program.SendNMEA(sentence));

  /* the automatic first load says nothing */
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return CountNOTAMAirspaces(program) == 2;
  }, 30s)) << program.Log();
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return fs::exists(CacheFile(program)); }));
  EXPECT_EQ(PopupText(program).find("Loaded"), std::string::npos);
  EXPECT_EQ(proxy.server.CountRequests(), 1u);

  ASSERT_TRUE(OpenNOTAMPage(program)) << TopCaption(program) << program.Log();
  std::string refresh_caption, list_caption;
  program.OnUI([&]{
    if (Button *b = Page().GetRefreshButton())
      refresh_caption = Caption(*b);
    if (Button *b = Page().GetListButton())
      list_caption = Caption(*b);
  });
  EXPECT_EQ(refresh_caption, "Refresh");
  EXPECT_EQ(list_caption, "List");
  EXPECT_EQ(RowText(program, NOTAMConfigPanel::QCODE_COUNT), "0 filtered");

  /* "Refresh": a new fetch, announced as a pop-up once the dialog is
     closed */
  program.Post([]{ Page().GetRefreshButton()->Click(); });
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    bool loading = true;
    program.OnUI([&]{ loading = GetNOTAMGlue()->IsLoading(); });
    return proxy.server.CountRequests() == 2 && !loading;
  }, 30s)) << program.Log();
  EXPECT_EQ(CountNOTAMAirspaces(program), 2u);
  ClickClose(program);
  ASSERT_TRUE(E2E::Program::WaitFor([&] { return TopCaption(program) == "Configuration"; }));
  ClickClose(program);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return PopupText(program).find("Loaded 2 NOTAMs") != std::string::npos;
  }, 30s)) << PopupText(program) << program.Log();
  ASSERT_TRUE(OpenNOTAMPage(program)) << TopCaption(program);

  /* hiding their Q-code rebuilds at once and fetches nothing; the
     count row tells how many it hides */
  bool changed = false;
  program.OnUI([&]{
    static_cast<DataFieldString &>(Page().GetDataField(NOTAMConfigPanel::HIDDEN_QCODES))
      .ModifyValue("QWP");
    Page().Save(changed);
  });
  EXPECT_TRUE(changed);
  EXPECT_EQ(CountNOTAMAirspaces(program), 0u);
  program.OnUI([]{ Page().RefreshCounts(); });
  EXPECT_EQ(RowText(program, NOTAMConfigPanel::QCODE_COUNT), "2 filtered");
  EXPECT_EQ(RowText(program, NOTAMConfigPanel::IFR_COUNT), "0 filtered");
  program.OnUI([&]{
    static_cast<DataFieldString &>(Page().GetDataField(NOTAMConfigPanel::HIDDEN_QCODES))
      .ModifyValue("");
    Page().Save(changed);
  });
  EXPECT_EQ(CountNOTAMAirspaces(program), 2u);
  EXPECT_EQ(proxy.server.CountRequests(), 2u);

  /* off, then "Back" and "Close" save: the NOTAM airspaces and the
     cache file go, the file's airspaces stay */
  const unsigned file_airspaces = CountNOTAMAirspaces(program, false);
  ASSERT_GT(file_airspaces, 0u);
  program.OnUI([&]{
    static_cast<DataFieldBoolean &>(Page().GetDataField(NOTAMConfigPanel::ENABLED))
      .ModifyValue(false);
  });
  ClickClose(program);
  ASSERT_TRUE(E2E::Program::WaitFor([&] { return TopCaption(program) == "Configuration"; }));
  ClickClose(program);
  ASSERT_TRUE(E2E::Program::WaitFor([&] { return TopCaption(program).empty(); }));

  EXPECT_EQ(CountNOTAMAirspaces(program), 0u);
  EXPECT_EQ(CountNOTAMAirspaces(program, false), file_airspaces);
  EXPECT_FALSE(fs::exists(CacheFile(program)));
  const auto profile = E2E::ReadProfile(program.DataPath() + "/profiles/default.prf");
  ASSERT_TRUE(profile.contains("NOTAMEnabled"));
  EXPECT_EQ(profile.at("NOTAMEnabled"), "0");
  EXPECT_EQ(proxy.server.CountRequests(), 2u);

  /* on again with the fix still valid: a fetch at once */
  ASSERT_TRUE(OpenNOTAMPage(program)) << TopCaption(program);
  program.OnUI([&]{
    static_cast<DataFieldBoolean &>(Page().GetDataField(NOTAMConfigPanel::ENABLED))
      .ModifyValue(true);
    Page().Save(changed);
  });
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    return CountNOTAMAirspaces(program) == 2;
  }, 30s)) << program.Log();
  EXPECT_EQ(proxy.server.CountRequests(), 3u);
  EXPECT_TRUE(E2E::Program::WaitFor([&]{ return fs::exists(CacheFile(program)); }));

  EXPECT_EQ(program.Stop(), 0);
}

TEST(ProgramNOTAMSettings, RefreshWithoutAFixStartsNothing)
{
  Proxy proxy;
  E2E::Program program;
  Configure(program, proxy);
  ASSERT_TRUE(program.Start()) << program.Log();

  ASSERT_TRUE(OpenNOTAMPage(program)) << TopCaption(program) << program.Log();
  program.Post([]{ Page().GetRefreshButton()->Click(); });
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program) == "NOTAM"; }))
    << TopCaption(program) << program.Log();
  EXPECT_NE(program.Log().find("NOTAM: Manual update triggered from settings panel"),
            std::string::npos);
  program.Key(SDLK_RETURN);
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    return TopCaption(program) == "Map Display > NOTAM";
  })) << TopCaption(program);
  EXPECT_EQ(RowText(program, NOTAMConfigPanel::IFR_COUNT), "0 filtered");
  EXPECT_EQ(proxy.server.CountRequests(), 0u);

  EXPECT_EQ(program.Stop(), 0);
}
