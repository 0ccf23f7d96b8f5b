// The Vega configuration and demo dialogs: the reads of a page, the
// writes of Save, the audio schemes and the demo sentences.

#include "Device/FakePort.hpp"
#include "DeviceDriver/Vega/VegaDevice.hpp"
#include "DeviceDriver/Vega/VegaDialogs.hpp"
#include "DeviceDriver/Vega/VegaParameters.hpp"
#include "DeviceDriver/Vega/VegaParametersWidget.hpp"
#include "Device/NMEA/Checksum.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Forms/DataField/Number.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Widget/ArrowPagerWidget.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/Units/Units.hpp"
#include "support/UiTestDriver.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <cstdio>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

/** Every parameter name of the 19 pages. */
std::vector<std::string>
AllNames()
{
  std::vector<std::string> names;
  for (const auto &page : vega_pages) {
    if (page.kind == VegaPage::Kind::PARAMETERS) {
      for (const auto *row = page.rows; row->name != nullptr; ++row)
        names.emplace_back(row->name);
    } else if (page.kind == VegaPage::Kind::AUDIO) {
      for (const char *f : {"BeepType", "PitchScheme", "PitchScale",
                            "PeriodScheme", "PeriodScale"})
        names.push_back(std::string{"Tone"} + page.mode + f);
    }
  }
  return names;
}

/** The sentence bodies written, "$" and "*hh" removed. */
std::vector<std::string>
Bodies(const std::string &written)
{
  std::vector<std::string> bodies;
  std::size_t start = 0;
  while (start < written.size()) {
    auto end = written.find("\r\n", start);
    if (end == std::string::npos)
      end = written.size();
    std::string line = written.substr(start, end - start);
    if (line.starts_with("$"))
      line.erase(0, 1);
    if (const auto star = line.rfind('*'); star != std::string::npos)
      line.erase(star);
    bodies.push_back(line);
    start = end + 2;
  }
  return bodies;
}

bool
Contains(const std::vector<std::string> &v, std::string_view s)
{
  return std::find(v.begin(), v.end(), s) != v.end();
}

struct VegaFixture {
  NullDataHandler handler;
  FakePort port{handler};
  VegaDevice device{port};
  NMEAInfo info;

  VegaFixture() {
    info.Reset();
    info.clock = 1000;
  }

  void Answer(const std::string &name, int value) {
    char body[128];
    std::snprintf(body, sizeof(body), "PDVSC,A,%s,%d", name.c_str(), value);
    char line[160];
    std::snprintf(line, sizeof(line), "$%s*%02X", body, NmeaChecksum(body));
    device.ParseNMEA(line, info);
  }

  /** Every parameter cached with @p value. */
  void FillCache(int value) {
    for (const auto &name : AllNames())
      Answer(name, value);
  }

  std::vector<std::string> TakeBodies() {
    return Bodies(std::exchange(port.written, {}));
  }
};

ArrowPagerWidget *
TopPager(UiTest::Driver &ui)
{
  auto *dialog = dynamic_cast<WidgetDialog *>(ui.GetMainWindow().GetTopDialog());
  return dialog != nullptr
    ? dynamic_cast<ArrowPagerWidget *>(&dialog->GetWidget())
    : nullptr;
}

VegaParametersWidget &
Page(ArrowPagerWidget &pager, unsigned i)
{
  return dynamic_cast<VegaParametersWidget &>(pager.GetWidget(i));
}

Button &
SaveButton(ArrowPagerWidget &pager)
{
  return static_cast<VegaConfigurationExtraButtons *>(pager.GetExtra())
    ->GetSaveButton();
}

} // namespace

TEST(VegaDialogs, Pages)
{
  ASSERT_EQ(vega_pages.size(), 19u);
  EXPECT_STREQ(vega_pages[0].title, " 1 Hardware");
  EXPECT_STREQ(vega_pages[17].title, "18 Audio Schemes");
  EXPECT_EQ(vega_pages[17].kind, VegaPage::Kind::SCHEMES);
  EXPECT_STREQ(vega_pages[9].mode, "CirclingDescending");

  /* no name twice: a row must never write another row's parameter */
  auto names = AllNames();
  EXPECT_EQ(names.size(), 9u + 4 + 10 + 6 + 6 * 5 + 3 + 7 + 6 + 2 + 3 + 7 +
            6 + 2);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());

  const auto *limits = vega_pages[16].rows;
  EXPECT_STREQ(limits[2].label, "Height terrain");
  EXPECT_STRNE(limits[2].name, "VelocitySafeTerrain");
  EXPECT_STREQ(limits[2].name, VEGA_HEIGHT_TERRAIN);
}

TEST(VegaDialogs, RequestAllKeepsFourInFlight)
{
  struct Wait {
    std::string name;
    unsigned timeout;
    std::size_t requests_sent;
  };

  static constexpr const char *ten[] = {
    "A0", "A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9",
  };

  {
    /* a silent device: 3 s for the first, 1 s for the next five, then
       0.5 s for the last four */
    VegaFixture f;
    std::vector<Wait> waits;
    NullOperationEnvironment env;
    EXPECT_TRUE(VegaRequestAll(f.device, ten, env,
                               [&](const VegaDevice &, const char *name,
                                   unsigned timeout) -> std::optional<int> {
      waits.push_back({name, timeout, Bodies(f.port.written).size()});
      return std::nullopt;
    }));

    ASSERT_EQ(waits.size(), 10u);
    for (unsigned i = 0; i < 10; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(waits[i].name, ten[i]);
      EXPECT_EQ(waits[i].timeout, i == 0 ? 3000u : i < 6 ? 1000u : 500u);
    }
    EXPECT_EQ(waits[0].requests_sent, 4u);
    EXPECT_EQ(waits[1].requests_sent, 5u);
    EXPECT_EQ(waits[6].requests_sent, 10u);
    const auto bodies = f.TakeBodies();
    ASSERT_EQ(bodies.size(), 10u);
    EXPECT_EQ(bodies[0], "PDVSC,R,A0");
  }

  {
    /* what is cached is not asked for */
    VegaFixture f;
    for (const char *name : ten)
      f.Answer(name, 1);
    NullOperationEnvironment env;
    EXPECT_TRUE(VegaRequestAll(f.device, ten, env));
    EXPECT_TRUE(f.port.written.empty());
  }

  {
    /* a port that fails ends the walk with false */
    struct FailingPort final : FakePort {
      using FakePort::FakePort;
      std::size_t Write(std::span<const std::byte>) override {
        throw std::runtime_error("unplugged");
      }
    };
    NullDataHandler handler;
    FailingPort port{handler};
    VegaDevice device{port};
    NullOperationEnvironment env;
    unsigned waits = 0;
    EXPECT_FALSE(VegaRequestAll(device, ten, env,
                                [&](const VegaDevice &, const char *,
                                    unsigned) -> std::optional<int> {
      ++waits;
      return std::nullopt;
    }));
    EXPECT_EQ(waits, 0u);
  }
}

TEST(VegaDialogs, FullCacheEditsAndSave)
{
  VegaFixture f;
  f.FillCache(1);
  UiTest::Driver ui;

  ui.Then([&]{
    auto *pager = TopPager(ui);
    ASSERT_NE(pager, nullptr);
    ASSERT_EQ(pager->GetSize(), 19u);

    /* every page shown once: a full cache needs no request */
    for (unsigned i = 1; i < 19; ++i)
      pager->SetCurrent(i);
    pager->SetCurrent(0);
    EXPECT_TRUE(f.TakeBodies().empty());

    /* an edit survives leaving the page, an answer that came meanwhile
       shows on the rows not edited */
    auto &hardware = Page(*pager, 0);
    EXPECT_EQ(hardware.GetRowValue(0), 1);
    hardware.SetRowValue(0, 0);
    f.Answer("HasPressurePitot", 0);
    pager->SetCurrent(1);
    pager->SetCurrent(0);
    EXPECT_EQ(hardware.GetRowValue(0), 0);
    EXPECT_EQ(hardware.GetRowValue(1), 0);
    EXPECT_TRUE(f.TakeBodies().empty());
  });

  /* Save writes the edit, then stores */
  ui.Then([&]{ SaveButton(*TopPager(ui)).Click(); });
  ui.Then([&]{
    const auto bodies = f.TakeBodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0], "PDVSC,S,HasPressureTE,0");
    EXPECT_EQ(bodies[1], "PDVSC,S,StoreToEeprom,2");
    EXPECT_TRUE(IsVegaConfigChanged());
    EXPECT_FALSE(IsVegaStorePending());
    /* the written value left the cache: the next read asks again */
    EXPECT_FALSE(f.device.GetSetting("HasPressureTE"));
  });

  /* a later Save without edits still stores */
  ui.Then([&]{ SaveButton(*TopPager(ui)).Click(); });
  ui.Then([&]{
    const auto bodies = f.TakeBodies();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0], "PDVSC,S,StoreToEeprom,2");
  });

  /* "Height terrain" writes its own name */
  ui.Then([&]{
    auto *pager = TopPager(ui);
    pager->SetCurrent(16);
    auto &limits = Page(*pager, 16);
    EXPECT_EQ(limits.GetParameter(2).name, std::string_view{VEGA_HEIGHT_TERRAIN});
    limits.SetRowValue(2, 350);
  });
  ui.Then([&]{ SaveButton(*TopPager(ui)).Click(); });
  ui.Then([&]{
    const auto bodies = f.TakeBodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0], std::string{"PDVSC,S,"} + VEGA_HEIGHT_TERRAIN + ",350");
    for (const auto &b : bodies)
      EXPECT_EQ(b.find("VelocitySafeTerrain"), std::string::npos);
  });
  ui.Key(SDLK_ESCAPE);

  bool changed = false;
  ui.RunModal([&]{
    changed = ShowVegaConfigurationDialog(f.device);
    return 0;
  }, 60s);
  EXPECT_FALSE(ui.TimedOut());
  EXPECT_TRUE(changed);
}

TEST(VegaDialogs, SaveWithoutEditsSendsNothing)
{
  VegaFixture f;
  f.FillCache(0);
  UiTest::Driver ui;

  ui.Then([&]{ SaveButton(*TopPager(ui)).Click(); });
  ui.Then([&]{
    EXPECT_TRUE(f.TakeBodies().empty());
    EXPECT_FALSE(IsVegaStorePending());
  });
  ui.Key(SDLK_ESCAPE);

  bool changed = true;
  ui.RunModal([&]{
    changed = ShowVegaConfigurationDialog(f.device);
    return 0;
  }, 60s);
  EXPECT_FALSE(ui.TimedOut());
  EXPECT_FALSE(changed);
}

TEST(VegaDialogs, AudioSchemes)
{
  VegaFixture f;
  f.FillCache(0);
  UiTest::Driver ui;

  int answer = 7; /* No */
  std::vector<std::string> questions;
  decltype(show_message_box)::Scoped box{
    show_message_box, [&](const char *text, const char *caption, unsigned) {
      questions.push_back(std::string{caption} + ": " + text);
      return answer;
    }};

  const auto zander = [&]{
    auto *pager = TopPager(ui);
    pager->SetCurrent(17);
    auto &page = dynamic_cast<VegaSchemeButtonsPage &>(pager->GetWidget(17));
    ASSERT_EQ(page.GetRowCount(), 4u);
    static_cast<Button *>(page.GetRow(3).window.get())->Click();
  };

  ui.Then(zander);
  ui.Then([&]{
    auto *pager = TopPager(ui);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0],
              "Vega: Set new audio scheme? Old values will be lost.");
    /* No: nothing changed */
    EXPECT_EQ(pager->GetCurrentIndex(), 17u);
    EXPECT_EQ(Page(*pager, 9).GetRowValue(0), 0);
    answer = IDYES;
  });
  ui.Then(zander);
  ui.Then([&]{
    auto *pager = TopPager(ui);
    EXPECT_EQ(pager->GetCurrentIndex(), 9u);
    auto &last = Page(*pager, 9);
    EXPECT_EQ(last.GetRowValue(0), 3);
    EXPECT_EQ(last.GetRowValue(3), 1);
    EXPECT_EQ(Page(*pager, 2).GetRowValue(1), 1);
    EXPECT_EQ(Page(*pager, 6).GetRowValue(0), 4);
    /* nothing goes out before Save */
    EXPECT_TRUE(f.TakeBodies().empty());
  });
  ui.Then([&]{ SaveButton(*TopPager(ui)).Click(); });
  ui.Then([&]{
    const auto bodies = f.TakeBodies();
    EXPECT_TRUE(Contains(bodies, "PDVSC,S,ToneCruiseLiftDetectionType,1"));
    EXPECT_TRUE(Contains(bodies, "PDVSC,S,ToneCirclingDescendingBeepType,3"));
    EXPECT_TRUE(Contains(bodies,
                         "PDVSC,S,ToneCirclingDescendingPeriodScheme,1"));
    /* values the scheme leaves as they are stay unsent */
    EXPECT_FALSE(Contains(bodies, "PDVSC,S,ToneClimbComparisonType,0"));
    ASSERT_FALSE(bodies.empty());
    EXPECT_EQ(bodies.back(), "PDVSC,S,StoreToEeprom,2");
  });
  ui.Key(SDLK_ESCAPE);

  ui.RunModal([&]{
    ShowVegaConfigurationDialog(f.device);
    return 0;
  }, 60s);
  EXPECT_FALSE(ui.TimedOut());
}

TEST(VegaDialogs, UnknownChoiceIsKept)
{
  /* a 1-Wire id in "HasTemperature" is shown as it is and not replaced
     by Save */
  VegaFixture f;
  f.FillCache(0);
  f.Answer("HasTemperature", 40);
  UiTest::Driver ui;

  ui.Then([&]{
    EXPECT_EQ(Page(*TopPager(ui), 0).GetRowValue(5), 40);
    SaveButton(*TopPager(ui)).Click();
  });
  ui.Then([&]{ EXPECT_TRUE(f.TakeBodies().empty()); });
  ui.Key(SDLK_ESCAPE);

  ui.RunModal([&]{
    ShowVegaConfigurationDialog(f.device);
    return 0;
  }, 60s);
  EXPECT_FALSE(ui.TimedOut());
}

TEST(VegaDialogs, Demo)
{
  EXPECT_EQ(FormatVegaDemoSentence(-1.25, 27.78), "PDVDD,-13,278");
  EXPECT_EQ(FormatVegaDemoSentence(1.25, 0), "PDVDD,13,0");

  const UnitSetting old_units = Units::GetUserUnits();
  UnitSetting units = old_units;
  units.vertical_speed_unit = Unit::METER_PER_SECOND;
  units.speed_unit = Unit::METER_PER_SECOND;
  Units::SetUserUnits(units);

  std::vector<std::string> sent;
  decltype(write_to_vega_slots)::Scoped hook{
    write_to_vega_slots,
    [&](const char *sentence, OperationEnvironment &) {
      sent.emplace_back(sentence);
    }};

  UiTest::Driver ui;
  /* a demo sentence of an earlier test must not hold this one back */
  ui.AdvanceNow(300ms);
  ui.Then([&]{
    auto *dialog =
      dynamic_cast<WidgetDialog *>(ui.GetMainWindow().GetTopDialog());
    ASSERT_NE(dialog, nullptr);
    auto &demo = dynamic_cast<VegaDemoWidget &>(dialog->GetWidget());
    auto &airspeed = static_cast<DataFieldFloat &>(
      demo.GetDataField(VegaDemoWidget::AIRSPEED));
    auto &vario = static_cast<DataFieldFloat &>(
      demo.GetDataField(VegaDemoWidget::VARIO));
    airspeed.SetAsFloat(27.78);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2], "PDVDD,0,278");
    ui.AdvanceNow(300ms);
    /* two changes within 250 ms: one sentence */
    vario.SetAsFloat(-1.25);
    vario.SetAsFloat(-2);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[3], "PDVDD,-13,278");
  });
  ui.Key(SDLK_ESCAPE);

  ui.RunModal([&]{
    ShowVegaDemoDialog();
    return 0;
  }, 60s);
  EXPECT_FALSE(ui.TimedOut());
  Units::SetUserUnits(old_units);

  const std::vector<std::string> expected{
    "PDVSC,S,DemoMode,0", "PDVSC,S,DemoMode,3", "PDVDD,0,278",
    "PDVDD,-13,278", "PDVSC,S,DemoMode,0",
  };
  EXPECT_EQ(sent, expected);
}

TEST(VegaDialogs, DemoButtonSavesWithoutStoring)
{
  VegaFixture f;
  f.FillCache(1);
  UiTest::Driver ui;

  std::vector<std::string> sent;
  decltype(write_to_vega_slots)::Scoped hook{
    write_to_vega_slots,
    [&](const char *sentence, OperationEnvironment &) {
      sent.emplace_back(sentence);
    }};

  ui.Then([&]{
    auto *pager = TopPager(ui);
    ASSERT_NE(pager, nullptr);
    Page(*pager, 0).SetRowValue(2, 0);
    static_cast<VegaConfigurationExtraButtons *>(pager->GetExtra())
      ->GetDemoButton().Click();
  });
  /* runs inside the demo dialog */
  ui.Then([&]{
    auto *dialog =
      dynamic_cast<WidgetDialog *>(ui.GetMainWindow().GetTopDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetCaption(), "Vario Demo");
    const auto bodies = f.TakeBodies();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0], "PDVSC,S,HasPressureStatic,0");
    EXPECT_TRUE(IsVegaConfigChanged());
    EXPECT_FALSE(IsVegaStorePending());
  });
  ui.Key(SDLK_ESCAPE);
  ui.Then([&]{
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "PDVSC,S,DemoMode,0");
    EXPECT_TRUE(f.TakeBodies().empty());
  });
  ui.Key(SDLK_ESCAPE);

  bool changed = false;
  ui.RunModal([&]{
    changed = ShowVegaConfigurationDialog(f.device);
    return 0;
  }, 60s);
  EXPECT_FALSE(ui.TimedOut());
  EXPECT_TRUE(changed);
}
