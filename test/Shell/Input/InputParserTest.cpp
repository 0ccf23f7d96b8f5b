#include "InputTestUtil.hpp"
#include "Shell/Input/InputEvents.hpp"
#include "Shell/Input/InputNames.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "support/LogWatch.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace InputTest;
using Strings = std::vector<std::string>;

namespace {

constexpr unsigned F5 = 0x4000003E;

struct ParseCase {
  const char *what;
  std::string file;
  std::function<void(const InputConfig &)> check;
  /* log text and how often it must appear */
  std::vector<std::pair<std::string, std::size_t>> logs = {};
};

unsigned
MenuEvent(const InputConfig &c, const char *mode, unsigned location)
{
  const int m = c.FindMode(mode);
  return m < 0 ? 0 : c.menus[unsigned(m)][location].event;
}

} // namespace

TEST(InputParser, EdgeCases)
{
  const ParseCase cases[] = {
    {"#CLEAR on line 1 starts empty",
     "#CLEAR\nmode=x\ntype=key\ndata=A\nevent=Null\n",
     [](const InputConfig &c) {
       EXPECT_EQ(c.n_modes, 5u);
       EXPECT_EQ(c.GetKeyEvent(0, 'A'), 0u);
       EXPECT_NE(c.GetKeyEvent(4, 'A'), 0u);
       /* the pre-set binding is gone */
       EXPECT_EQ(c.GetKeyEvent(0, 'Z'), 0u);
     }},
    {"#CLEAR on line 2 is a comment",
     "\n#CLEAR\n",
     [](const InputConfig &c) { EXPECT_NE(c.GetKeyEvent(0, 'Z'), 0u); }},
    {"two modes, two events, the later first",
     "mode=default pan\ntype=key\ndata=F5\nevent=StatusMessage one\n"
     "event=Mode two\n",
     [](const InputConfig &c) {
       const unsigned e = c.GetKeyEventInMode(0, F5);
       EXPECT_NE(e, 0u);
       EXPECT_EQ(c.GetKeyEventInMode(1, F5), e);
       EXPECT_EQ(ChainNames(c, e), (Strings{"Mode", "StatusMessage"}));
       EXPECT_EQ(ChainArguments(c, e), (Strings{"two", "one"}));
     }},
    {"f binds F, f5 is invalid",
     "mode=default\ntype=key\ndata=f\nevent=Null\n\n"
     "mode=default\ntype=key\ndata=f5\nevent=Null\n",
     [](const InputConfig &c) { EXPECT_NE(c.GetKeyEvent(0, 'F'), 0u); },
     {{"Invalid key data at line 9: f5", 1}}},
    {"unknown handler keeps the other events",
     "mode=default\ntype=key\ndata=F5\nevent=NoSuchEvent x\nevent=Null\n",
     [](const InputConfig &c) {
       EXPECT_EQ(ChainNames(c, c.GetKeyEvent(0, F5)), (Strings{"Null"}));
     },
     {{"Invalid event type: NoSuchEvent at 4", 1}}},
    {"empty event name",
     "mode=default\ntype=key\ndata=F5\nevent= x\n",
     [](const InputConfig &c) { EXPECT_EQ(c.GetKeyEvent(0, F5), 0u); },
     {{"Invalid event type at line 4", 1}}},
    {"escapes in arguments and labels",
     "mode=default\ntype=label\nlocation=2\nlabel=A\\nB\\\nevent=StatusMessage x\\ny\\\\z\\q\n",
     [](const InputConfig &c) {
       const MenuItem &item = c.menus[0][2];
       EXPECT_EQ(item.label, "A\nB\\");
       EXPECT_EQ(ChainArguments(c, item.event), (Strings{"x\ny\\z\\q"}));
     }},
    {"a record without type gets its menu item",
     "mode=default pan\nlabel=L\nlocation=5\nevent=Null\n",
     [](const InputConfig &c) {
       EXPECT_NE(MenuEvent(c, "default", 5), 0u);
       EXPECT_NE(MenuEvent(c, "pan", 5), 0u);
     },
     {{"Invalid type at line 4: ", 2}}},
    {"RemoteStick is QuickMenu, warned once per file",
     "mode=RemoteStick\ntype=label\nlocation=1\nlabel=a\nevent=Null\n\n"
     "mode=RemoteStick\ntype=label\nlocation=2\nlabel=b\nevent=Null\n",
     [](const InputConfig &c) {
       EXPECT_EQ(c.FindMode("RemoteStick"), -1);
       EXPECT_NE(MenuEvent(c, "QuickMenu", 1), 0u);
       EXPECT_NE(MenuEvent(c, "QuickMenu", 2), 0u);
     },
     {{"Mode RemoteStick (line 6) is read as QuickMenu", 1},
      {"is read as QuickMenu", 1}}},
    {"bad lines and keys",
     "junk\n=x\nmode=default\nfoo=bar\n",
     [](const InputConfig &) {},
     {{"Invalid line at line 1", 1}, {"Invalid line at line 2", 1},
      {"Invalid key/value pair foo=bar at 4", 1}}},
    {"bad ne and gesture data",
     "mode=default\ntype=ne\ndata=NOPE\nevent=Null\n\n"
     "mode=default\ntype=gesture\ndata=UX\nevent=Null\n\n"
     "mode=default\ntype=gce\ndata=COUNT\nevent=Null\n\n"
     "mode=default\ntype=ne\ndata=COUNT\nevent=Null\n",
     [](const InputConfig &c) {
       EXPECT_EQ(c.GetGesture("UX"), 0u);
       EXPECT_NE(c.n2event[130], 0);
       EXPECT_EQ(c.n2event[131], 0);
     },
     {{"Invalid NE data at line 5: NOPE", 1},
      {"Invalid gesture data at line 10: UX", 1},
      {"Invalid GCE data at line 15: COUNT", 1}}},
    {"placement",
     "mode=default\ntype=label\nlocation=3\nlabel=x\nevent=Null\n"
     "portrait=4:7\nlandscape=9\ncenter=yes\n",
     [](const InputConfig &c) {
       const MenuItem &i = c.menus[0][3];
       EXPECT_EQ(i.portrait.columns, 4);
       EXPECT_EQ(i.portrait.position, 7);
       EXPECT_EQ(i.landscape.columns, 0);
       EXPECT_EQ(i.landscape.position, 9);
       EXPECT_TRUE(i.center);
     }},
  };

  for (const auto &tc : cases) {
    SCOPED_TRACE(tc.what);
    auto config = std::make_unique<InputConfig>();
    config->Clear();
    /* a binding from "before the file" */
    config->SetKeyEvent(0, 'Z', config->AppendEvent(
      InputEvents::FindEventHandler("Null"), {}, 0));

    TestUtil::LogWatch log;
    Parse(*config, tc.file);
    tc.check(*config);
    for (const auto &[text, count] : tc.logs)
      EXPECT_EQ(log.Count(text), count) << text;
  }
}

TEST(InputParser, The33rdModeIsRefused)
{
  auto c = std::make_unique<InputConfig>();
  c->Clear();
  std::string file;
  for (unsigned i = 0; i < 28; ++i)
    file += "mode=m" + std::to_string(i) + "\ntype=label\n\n";
  /* line 85 */
  file += "mode=extra default\ntype=key\ndata=F5\nevent=Null\n";

  TestUtil::LogWatch log;
  Parse(*c, file);
  EXPECT_EQ(c->n_modes, 32u);
  EXPECT_EQ(c->FindMode("extra"), -1);
  EXPECT_NE(c->GetKeyEventInMode(0, F5), 0u);
  EXPECT_EQ(log.Count("Too many modes at line 88: extra"), 1u);
}

/* a file of a hundred thousand modes writes one line and a count, not a
   line for each */
TEST(InputParser, TooManyModesAreLoggedOnceWithACount)
{
  auto c = std::make_unique<InputConfig>();
  c->Clear();
  std::string file;
  for (unsigned i = 0; i < 100000; ++i)
    file += "mode=m" + std::to_string(i) + "\ntype=label\n\n";
  file += "mode=late default\ntype=key\ndata=F5\nevent=Null\n";

  TestUtil::LogWatch log;
  Parse(*c, file, "many.zpi");
  EXPECT_EQ(c->n_modes, 32u);
  EXPECT_NE(c->GetKeyEventInMode(0, F5), 0u);
  EXPECT_EQ(log.Count("Too many modes at line"), 1u);
  /* modes 28 onwards and "late" */
  EXPECT_EQ(log.Count("Too many modes at line 87: m28"), 1u);
  EXPECT_EQ(log.Count("many.zpi: 99973 mode names refused in all (too many modes)"), 1u);
}

TEST(InputParser, ModeNamesAreCut)
{
  auto c = std::make_unique<InputConfig>();
  c->Clear();
  /* 22 bytes, then a two-byte character across the limit */
  Parse(*c, "mode=abcdefghijklmnopqrstuv\xc3\xa4x\ntype=label\n");
  ASSERT_EQ(c->n_modes, 5u);
  EXPECT_EQ(c->modes[4], "abcdefghijklmnopqrstuv");
}

TEST(InputParser, LaterGestureReplacesEarlier)
{
  auto c = std::make_unique<InputConfig>();
  c->Clear();
  Parse(*c, "mode=default\ntype=gesture\ndata=U\nevent=StatusMessage a\n");
  Parse(*c, "mode=default\ntype=gesture\ndata=U\nevent=StatusMessage b\n");
  EXPECT_EQ(ChainArguments(*c, c->GetGesture("U")), (Strings{"b"}));

  /* the empty gesture is a key of its own */
  Parse(*c, "mode=default\ntype=gesture\ndata=\nevent=Null\n");
  EXPECT_NE(c->GetGesture(""), 0u);
}

TEST(InputParser, FullEventTableDropsChainsAndSaysSoOncePerFile)
{
  auto c = std::make_unique<InputConfig>();
  c->Clear();
  std::string filler;
  for (unsigned i = 1; i < InputConfig::MAX_EVENTS - 1; ++i)
    filler += "event=Null\n";
  Parse(*c, "mode=default\ntype=label\n" + filler);
  ASSERT_EQ(c->n_events, InputConfig::MAX_EVENTS - 1);

  const std::string file =
    "mode=default\ntype=key\ndata=A\nevent=Null\n\n"      /* the last slot */
    "mode=default\ntype=key\ndata=B\nevent=Null\nevent=Null\n\n"
    "mode=default\ntype=key\ndata=C\nevent=Null\n";

  TestUtil::LogWatch log;
  Parse(*c, file, "one.zpi");
  EXPECT_NE(c->GetKeyEvent(0, 'A'), 0u);
  EXPECT_EQ(c->GetKeyEvent(0, 'B'), 0u);
  EXPECT_EQ(c->GetKeyEvent(0, 'C'), 0u);
  EXPECT_EQ(c->n_events, InputConfig::MAX_EVENTS);
  EXPECT_EQ(log.Count("one.zpi: Too many events at line 9"), 1u);
  EXPECT_EQ(log.Count("Too many events"), 1u);

  Parse(*c, file, "two.zpi");
  EXPECT_EQ(log.Count("two.zpi: Too many events at line 4"), 1u);
  EXPECT_EQ(log.Count("Too many events"), 2u);
}

TEST(InputParser, LoadFilesInFileNameOrder)
{
  const TestUtil::TempDir dir{"input-files"};
  const auto b = dir.Get() / "b.zpi", a = dir.Get() / "sub" / "a.zpi";
  TestUtil::WriteFile(b, "mode=default\ntype=key\ndata=F5\nevent=StatusMessage b\n");
  TestUtil::WriteFile(a, "mode=default\ntype=key\ndata=F5\nevent=StatusMessage a\n");
  const auto missing = dir.Get() / "0-missing.zpi";

  Profile::GetMap().Set("InputFileList",
                        b.string() + "||" + a.string() + "|" + missing.string());

  TestUtil::LogWatch log;
  InputEvents::LoadFiles();
  const InputConfig &c = InputEvents::GetConfig();
  /* b.zpi is read last */
  EXPECT_EQ(ChainArguments(c, c.GetKeyEvent(0, F5)), (Strings{"b"}));
  EXPECT_EQ(log.Count("Input events file loaded: " + b.string()), 1u);
  EXPECT_EQ(log.Count("Input events file loaded: " + a.string()), 1u);
  EXPECT_EQ(log.Count("Failed to load input events file: "), 1u);

  /* without files the built-in binding is back */
  Profile::GetMap().Remove("InputFileList");
  InputEvents::LoadFiles();
  EXPECT_EQ(ChainArguments(c, c.GetKeyEvent(0, F5)),
            (Strings{"default", "Alternates"}));
}
