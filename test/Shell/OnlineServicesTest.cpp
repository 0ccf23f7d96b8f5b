#include "Shell/OnlineServices.hpp"
#include "Foundation/OS/Translation.hpp"
#include "support/MOImage.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

/** A service that records its stops. */
class StandIn final : public OnlineService {
  Calls &calls;
  std::string name;

public:
  StandIn(Calls &_calls, std::string _name) noexcept
    :calls(_calls), name(std::move(_name)) {}

protected:
  void OnStop() noexcept override {
    calls.push_back(name);
  }
};

std::unique_ptr<OnlineService>
Make(Calls &calls, const char *name)
{
  return std::make_unique<StandIn>(calls, name);
}

OnlineServiceGlue
MakeGlue(Calls &calls, bool radar_and_satellite)
{
  OnlineServiceGlue glue;
  glue.tracking = Make(calls, "tracking");
  glue.tim = Make(calls, "tim");
  glue.notam = Make(calls, "notam");
  glue.edl = Make(calls, "edl");
  glue.xctherm = Make(calls, "xctherm");
  if (radar_and_satellite) {
    glue.radar = Make(calls, "radar");
    glue.satellite = Make(calls, "satellite");
  }
  glue.rasp = Make(calls, "rasp");
  return glue;
}

struct LanguageGuard {
  ~LanguageGuard() {
    SetActiveLanguage(nullptr);
  }
};

} // namespace

TEST(OnlineServices, StopOrder)
{
  {
    Calls calls;
    StandIn downloads(calls, "downloads"), skysight(calls, "skysight");
    OnlineServiceGlue glue = MakeGlue(calls, true);
    StopOnlineServices(&downloads, &glue, &skysight);
    EXPECT_EQ(calls, (Calls{"downloads", "tracking", "tim", "edl", "xctherm",
                            "radar", "satellite", "rasp", "notam",
                            "skysight"}));

    /* a second stop (the glue's own destructor, say) does nothing */
    StopOnlineServices(&downloads, &glue, &skysight);
    glue.edl->Stop();
    EXPECT_EQ(calls.size(), 10u);
    EXPECT_TRUE(glue.rasp->IsStopped());
  }

  /* no radar or satellite member: the others keep their order */
  {
    Calls calls;
    OnlineServiceGlue glue = MakeGlue(calls, false);
    StopOnlineServices(nullptr, &glue, nullptr);
    EXPECT_EQ(calls, (Calls{"tracking", "tim", "edl", "xctherm", "rasp",
                            "notam"}));
  }

  /* nothing at all (a start-up that ended early) */
  {
    Calls calls;
    StandIn skysight(calls, "skysight");
    StopOnlineServices(nullptr, nullptr, &skysight);
    StopOnlineServices(nullptr, nullptr, nullptr);
    EXPECT_EQ(calls, (Calls{"skysight"}));
  }
}

TEST(OnlineServices, EdlStatusText)
{
  LanguageGuard guard;

  const struct {
    unsigned state;
    const char *english;
  } cases[] = {
    {0, "Disabled"}, {1, "Idle"}, {2, "Loading"}, {3, "Ready"}, {4, "Error"},
    {5, "Error"},
  };
  for (const auto &c : cases)
    EXPECT_STREQ(GetEdlStatusText(c.state), c.english) << c.state;

  /* "Loading" in the context "Status"; the plain key is not used for
     it, and "Error" has no context */
  const auto image = TestUtil::BuildMOImage({
    {"", "Content-Type: text/plain; charset=UTF-8\n"},
    {"Status\x04" "Loading", "L\xc3\xa4" "dt"},
    {"Loading", "wrong"},
    {"Error", "Fehler"},
    {"Status\x04" "Error", "wrong"},
  });
  SetActiveLanguage(std::make_unique<LanguageResource>(image));
  EXPECT_STREQ(GetEdlStatusText(2), "L\xc3\xa4" "dt");
  EXPECT_STREQ(GetEdlStatusText(4), "Fehler");
  /* without an entry in the context: the text itself */
  EXPECT_STREQ(GetEdlStatusText(3), "Ready");
  EXPECT_STREQ(GetEdlStatusText(1), "Idle");
}
