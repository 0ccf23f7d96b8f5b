#include "Dialogs/Flight/FrequencyCardDialog.hpp"
#include "support/LogWatch.hpp"
#include "Dialogs/Flight/FrequencyList.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

FrequencyStation
Station(const char *name, unsigned khz, const char *comment = "")
{
  return {name, RadioFrequency::FromKiloHertz(khz), comment};
}

class TempFile {
  std::string path;

public:
  explicit TempFile(const std::string &content) {
    char name[] = "/tmp/zeplor-frequencies-XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, content.data(), content.size()),
              ssize_t(content.size()));
    close(fd);
    path = name;
  }

  ~TempFile() { unlink(path.c_str()); }

  Path Get() const noexcept { return Path{path.c_str()}; }
};

} // namespace

TEST(FrequencyList, TextLines)
{
  static const struct {
    const char *line;
    const char *name;
    unsigned khz; // 0: skipped
    const char *comment;
  } cases[] = {
    {"Tower: 118.105", "Tower", 118105, ""},
    {"Info=123,500 # after 18:00", "Info", 123500, "after 18:00"},
    {"Gliders\t122.475 Club frequency", "Gliders", 122475, "Club frequency"},
    {"Club: 122,5", "Club", 122500, ""},
    {"  Approach : 119.2  \r", "Approach", 119200, ""},
    {"Glide:122.500#back-up", "Glide", 122500, "back-up"},
    {"Field:1 22.5", nullptr, 0, nullptr},     // the value is "1"
    {"Tower 118.105", nullptr, 0, nullptr},    // no separator
    {": 118.105", nullptr, 0, nullptr},        // no name
    {"Tower:", nullptr, 0, nullptr},           // no value
    {"Low: 117.975", nullptr, 0, nullptr},
    {"High: 137.000", nullptr, 0, nullptr},
    {"Gap: 118.020", nullptr, 0, nullptr},     // not on the raster
    {"# Tower: 118.105", nullptr, 0, nullptr},
    {"Long: 1,2,3,4,5,6,7,8,9", nullptr, 0, nullptr},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    const auto list = ParseFrequencyList(c.line);
    if (c.name == nullptr) {
      EXPECT_TRUE(list.empty());
      continue;
    }
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], Station(c.name, c.khz, c.comment));
  }
}

TEST(FrequencyList, TextFileKeepsOrderSkipsCommentsAndTheByteOrderMark)
{
  const auto list = ParseFrequencyList("\xef\xbb\xbf# stations\r\n"
                                       "\r\n"
                                       "Tower: 118.105\r\n"
                                       "   \n"
                                       "Info\t123,500 # after 18:00\n"
                                       "bad line\n"
                                       "Gliders=122.475");
  const std::vector<FrequencyStation> expected{
    Station("Tower", 118105),
    Station("Info", 123500, "after 18:00"),
    Station("Gliders", 122475),
  };
  EXPECT_EQ(list, expected);

  EXPECT_TRUE(ParseFrequencyList("# only comments\n\n   \n# more\n").empty());
  EXPECT_TRUE(ParseFrequencyList("").empty());
}

TEST(FrequencyList, JsonArrayAndStationsObjectGiveTheSameList)
{
  static constexpr const char *stations = R"([
    {"name": "Tower", "frequency": "118.105"},
    {"name": "Club", "frequency": 122.5, "comment": "weekends"},
    {"name": "Info", "frequency": 123},
    {"name": "", "frequency": "118.105"},
    {"frequency": "118.105"},
    {"name": "Gap", "frequency": "118.020"},
    {"name": "Comma", "frequency": "122,5"},
    {"name": "Kind", "frequency": true},
    "Tower: 118.105",
    42
  ])";
  const std::vector<FrequencyStation> expected{
    Station("Tower", 118105),
    Station("Club", 122500, "weekends"),
    Station("Info", 123000),
  };

  EXPECT_EQ(ParseFrequencyList(stations), expected);
  EXPECT_EQ(ParseFrequencyList(std::string("\xef\xbb\xbf \n{\"stations\": ") +
                               stations + "}"),
            expected);

  /* other roots give nothing */
  EXPECT_TRUE(ParseFrequencyList(R"({"list": [{"name": "A", "frequency": 122.5}]})").empty());
  EXPECT_TRUE(ParseFrequencyList(R"({"stations": {"name": "A"}})").empty());
}

TEST(FrequencyList, JsonSyntaxErrorIsLoggedAndGivesNothing)
{
  const TestUtil::LogWatch log;
  EXPECT_TRUE(ParseFrequencyList(R"([{"name": "Tower", "frequency": )").empty());
  EXPECT_NE(log.Text().find("Frequency list: JSON error"), std::string::npos);
}

TEST(FrequencyList, LoadsFilesUpToTheLimit)
{
  EXPECT_TRUE(LoadFrequencyList(nullptr).empty());
  EXPECT_TRUE(LoadFrequencyList(Path{""}).empty());
  EXPECT_TRUE(LoadFrequencyList(Path{"/nonexistent/list.zpf"}).empty());

  const std::string line = "Tower: 118.105\n";

  /* 262144 bytes: the last that is read */
  std::string largest(MAX_FREQUENCY_LIST_SIZE - 1 - line.size(), '#');
  largest.insert(0, line);
  largest[line.size() + 0] = '\n';
  largest[largest.size() - 1] = '\n';
  ASSERT_EQ(largest.size(), 262144u);
  const TempFile ok(largest);
  EXPECT_EQ(LoadFrequencyList(ok.Get()),
            (std::vector<FrequencyStation>{Station("Tower", 118105)}));

  const TempFile big(largest + "#");
  const TestUtil::LogWatch log;
  std::string error;
  EXPECT_TRUE(LoadFrequencyList(big.Get(), &error).empty());
  /* in the words of the other readers, in the log and for the box */
  const std::string message = std::string(big.Get().c_str()) +
    " is too large (262145 bytes; the limit is 256 KiB)";
  EXPECT_EQ(error, message);
  const std::string text = log.Text();
  EXPECT_NE(text.find(message), std::string::npos) << text;

  error.clear();
  EXPECT_EQ(LoadFrequencyList(ok.Get(), &error).size(), 1u);
  EXPECT_EQ(error, "");
}

TEST(FrequencyList, UnreadableFileIsLogged)
{
  /* a directory opens but cannot be read */
  const TestUtil::LogWatch log;
  EXPECT_TRUE(LoadFrequencyList(Path{"/tmp"}).empty());
  EXPECT_NE(log.Text().find("Failed to read the frequency list"),
            std::string::npos);
}

TEST(FrequencyList, OffsetStepsTheChannelAndDropsTheName)
{
  static const struct {
    bool active;
    unsigned from;
    double offset;
    unsigned khz;
    const char *name;
  } cases[] = {
    {true, 118015, 5, 118025, ""},        // 118.020 is skipped
    {false, 118025, -5, 118015, ""},
    {true, 136500, 1000, 136500, "Tower"}, // off the band: unchanged
    {false, 0, 5, 0, "Tower"},             // no channel: unchanged
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.active << " " << c.from);
    ComputerSettings settings;
    settings.SetDefaults();
    RadioSettings &radio = settings.radio;
    (c.active ? radio.active_frequency : radio.standby_frequency) =
      c.from != 0 ? RadioFrequency::FromKiloHertz(c.from)
                  : RadioFrequency::Null();
    (c.active ? radio.active_name : radio.standby_name) = "Tower";

    if (c.active)
      OffsetActiveFrequency(settings, c.offset, false);
    else
      OffsetStandbyFrequency(settings, c.offset, false);

    const RadioFrequency f = c.active ? radio.active_frequency
                                      : radio.standby_frequency;
    EXPECT_EQ(f.IsDefined() ? f.GetKiloHertz() : 0u, c.khz);
    EXPECT_STREQ((c.active ? radio.active_name : radio.standby_name).c_str(),
                 c.name);
  }
}
