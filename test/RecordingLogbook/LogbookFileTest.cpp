#include "RecordingLogbook/LogbookFile.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include <fmt/format.h>

using namespace TestUtil;

namespace {

std::string
Header()
{
  std::string h;
  for (unsigned i = 0; i < 27; ++i) {
    if (i > 0)
      h += ';';
    h += logbook_columns[i];
  }
  return h;
}

LogbookEntry
Flight(BrokenDateTime takeoff, unsigned minutes, std::string file,
       std::string code = "ZPL", std::string serial = "")
{
  LogbookEntry e;
  e.takeoff = takeoff;
  e.landing = takeoff.AddSeconds(minutes * 60);
  e.log_file = std::move(file);
  e.file_type = "IGC";
  e.recorder_code = std::move(code);
  e.recorder_serial = std::move(serial);
  return e;
}

/** Field @p i of a row without quotes. */
std::string
Field(const std::string &row, unsigned i)
{
  std::size_t start = 0;
  for (; i > 0; --i)
    start = row.find(';', start) + 1;
  return row.substr(start, row.find(';', start) - start);
}

std::vector<LogbookEntry>
ReadText(const TempDir &dir, std::string_view text)
{
  WriteFile(dir / "logbook.csv", text);
  return ReadLogbook(Path((dir / "logbook.csv").c_str()));
}

} // namespace

TEST(LogbookFile, HeaderHasTheTwentySevenNames)
{
  TempDir dir{"logbook"};
  const auto path = dir / "logbook.csv";
  WriteLogbook(Path(path.c_str()), {});
  EXPECT_EQ(ReadFile(path), Header() + "\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "logbook.csv.tmp"));
}

TEST(LogbookFile, RoundTripKeepsEveryField)
{
  TempDir dir{"logbook"};
  const auto path = dir / "logbook.csv";

  LogbookEntry e = Flight({2024, 7, 14, 23, 50, 0}, 30, "a;b.igc");
  e.release = {2024, 7, 14, 23, 55, 10};
  e.takeoff_place = "Unterwössen";
  e.landing_place = "Say \"hi\"";
  e.launch = LaunchType::AEROTOW;
  e.pilot = "Anna";
  e.free_distance = 512260;
  e.free_speed = 88.04;
  e.dmst_distance = 400000;
  e.dmst_points = 512.3;
  e.dmst_shape = DmstShape::TRIANGLE;
  e.max_altitude = 2345;
  e.weglide_flight_id = 123456789012ull;
  e.remark = "line one;\r\nline two";
  e.other_files = "x.igc, y.nmea";

  WriteLogbook(Path(path.c_str()), {e});
  const std::string text = ReadFile(path);
  EXPECT_NE(text.find("2024-07-14;23:50:00;00:20:00;0:30;"), text.npos);
  EXPECT_NE(text.find(";512,3;88,0;400,0;512,3;triangle;2345;"), text.npos);
  EXPECT_NE(text.find("\"line one;  line two\""), text.npos);
  EXPECT_NE(text.find("\"Say \"\"hi\"\"\""), text.npos);

  const auto back = ReadLogbook(Path(path.c_str()));
  ASSERT_EQ(back.size(), 1u);
  const auto &b = back[0];
  EXPECT_EQ(b.landing, BrokenDateTime(2024, 7, 15, 0, 20, 0));
  EXPECT_EQ(b.GetDuration(), 30 * 60);
  EXPECT_EQ(b.release, e.release);
  EXPECT_EQ(b.landing_place, "Say \"hi\"");
  EXPECT_EQ(b.log_file, "a;b.igc");
  EXPECT_EQ(b.launch, LaunchType::AEROTOW);
  EXPECT_DOUBLE_EQ(b.free_distance, 512300);
  EXPECT_EQ(b.dmst_shape, DmstShape::TRIANGLE);
  EXPECT_EQ(b.max_altitude, 2345);
  EXPECT_EQ(b.weglide_flight_id, 123456789012ull);
  EXPECT_EQ(b.remark, "line one;  line two");
  EXPECT_EQ(FormatLogbookRow(b), FormatLogbookRow(back[0]));
}

TEST(LogbookFile, ColumnsByNameAndWithoutHeader)
{
  TempDir dir{"logbook"};

  /* another order, some columns only, the old name "IGC file" */
  auto rows = ReadText(dir, " Date ;Remark;IGC file;Takeoff (UTC);Launch\r\n"
                            "2024-05-01;hello;f.igc;9:05;winch\r\n");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].remark, "hello");
  EXPECT_EQ(rows[0].log_file, "f.igc");
  EXPECT_EQ(rows[0].takeoff, BrokenDateTime(2024, 5, 1, 9, 5, 0));
  EXPECT_EQ(rows[0].launch, LaunchType::WINCH);
  EXPECT_FALSE(rows[0].landing.IsPlausible());
  EXPECT_EQ(rows[0].max_altitude, -1);

  /* no header: the standard order */
  rows = ReadText(dir, "2024-05-02;10:00:00;11:00:00;;A;B;E\r\n");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].takeoff_place, "A");
  EXPECT_EQ(rows[0].launch, LaunchType::SELF_LAUNCH);
  EXPECT_EQ(rows[0].GetDuration(), 3600);
}

TEST(LogbookFile, BadFieldsAndRows)
{
  TempDir dir{"logbook"};

  struct Case {
    const char *row;
    bool kept;
  } const cases[] = {
    {"2024-07-14;09:05", true},
    {"2024-07-14;24:00:00", false},
    {"2024-07-14;10:60", false},
    {"2024-13-01;10:00", false},
    {"14.07.2024;10:00", false},
    {"2024-07-14;10", false},
    {"", false},
  };
  for (const auto &c : cases) {
    const auto rows = ReadText(dir, Header() + "\r\n" + c.row + "\r\n");
    EXPECT_EQ(rows.size(), c.kept ? 1u : 0u) << c.row;
  }

  struct Number {
    const char *text;
    double km;
  } const numbers[] = {
    {"12.5", 12.5}, {"12,5", 12.5}, {"0", 0}, {"-3", 0}, {"abc", 0},
    {"nan", 0}, {"inf", 0}, {"", 0},
  };
  for (const auto &n : numbers) {
    const auto rows = ReadText(dir, fmt::format("Date;Takeoff (UTC);Free distance (km)\r\n"
                                                "2024-07-14;10:00;{}\r\n", n.text));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].free_distance, n.km * 1000) << n.text;
    EXPECT_EQ(Field(FormatLogbookRow(rows[0]), 13), n.km == 0 ? "" : "12,5");
  }

  /* a landing before the take-off is on the next day, also in a year
     past the clock's range */
  const auto late = ReadText(dir, "Date;Takeoff (UTC);Landing (UTC)\r\n"
                                  "2400-12-31;23:00;01:30\r\n");
  ASSERT_EQ(late.size(), 1u);
  EXPECT_EQ(late[0].landing, BrokenDateTime(2401, 1, 1, 1, 30, 0));
}

TEST(LogbookFile, MissingFileIsEmpty)
{
  TempDir dir{"logbook"};
  EXPECT_TRUE(ReadLogbook(Path((dir / "none.csv").c_str())).empty());
  EXPECT_TRUE(ReadLogbookIndex(Path((dir / "none.txt").c_str())).empty());
}

TEST(LogbookMerge, SameFlightTwiceWritesNothing)
{
  TempDir dir{"logbook"};
  const auto path = dir / "logbook.csv";
  const Path p(path.c_str());
  const LogbookEntry e = Flight({2024, 7, 14, 10, 0, 0}, 120, "own.igc");

  EXPECT_TRUE(MergeIntoLogbook(p, {e}, {}));
  const auto before = std::filesystem::last_write_time(path);
  std::filesystem::last_write_time(path, before - std::chrono::hours(1));
  const auto stamp = std::filesystem::last_write_time(path);

  EXPECT_FALSE(MergeIntoLogbook(p, {e}, {}));
  EXPECT_EQ(std::filesystem::last_write_time(path), stamp);

  /* a second recording of it adds its name */
  LogbookEntry nmea = e;
  nmea.log_file = "own.nmea";
  nmea.file_type = "NMEA";
  EXPECT_TRUE(MergeIntoLogbook(p, {nmea}, {}));
  const auto rows = ReadLogbook(p);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].log_file, "own.igc");
  EXPECT_EQ(rows[0].other_files, "own.nmea");
}

TEST(LogbookMerge, BetterRecordingWinsAndHandTypedCrewStays)
{
  std::vector<LogbookEntry> list;
  const std::vector<std::string> ids{"LXVJNI", "FLA123"};

  LogbookEntry own = Flight({2024, 7, 14, 10, 0, 0}, 300, "own.igc");
  own.pilot = "Typed By Hand";
  own.max_altitude = 1800;
  MergeLogbookEntry(list, own, ids);

  LogbookEntry other = Flight({2024, 7, 14, 10, 1, 0}, 299, "other.igc", "XCS", "1");
  EXPECT_FALSE(MergeLogbookEntry(list, other, ids) &&
               list[0].log_file == "other.igc");
  EXPECT_EQ(list[0].log_file, "own.igc");

  LogbookEntry rec2 = Flight({2024, 7, 14, 10, 1, 0}, 299, "rec2.igc", "FLA", "123");
  rec2.pilot = "From Header";
  EXPECT_TRUE(MergeLogbookEntry(list, rec2, ids));

  LogbookEntry rec1 = Flight({2024, 7, 14, 10, 0, 30}, 299, "rec1.igc", "lxv", "-jni");
  EXPECT_TRUE(MergeLogbookEntry(list, rec1, ids));

  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].log_file, "rec1.igc");
  EXPECT_EQ(list[0].pilot, "Typed By Hand");
  EXPECT_EQ(list[0].max_altitude, 1800);
  EXPECT_EQ(list[0].other_files, "rec2.igc, own.igc, other.igc");

  /* a later flight of the day is a row of its own */
  EXPECT_TRUE(MergeLogbookEntry(list, Flight({2024, 7, 14, 16, 0, 0}, 30, "b.igc"), ids));
  EXPECT_EQ(list.size(), 2u);
}

TEST(LogbookMerge, RecordingRules)
{
  const std::vector<std::string> ids{"LXVJNI"};
  const BrokenDateTime t{2024, 7, 14, 10, 0, 0};

  LogbookEntry rec1 = Flight(t, 300, "r.igc", "LXV", "JNI");
  LogbookEntry own = Flight(t, 300, "o.igc");
  LogbookEntry other = Flight(t, 300, "x.igc", "XCS", "AAA");
  LogbookEntry nmea = Flight(t, 300, "n.nmea", "");
  nmea.file_type = "NMEA";
  EXPECT_TRUE(IsBetterRecording(rec1, own, 300 * 60, ids));
  EXPECT_TRUE(IsBetterRecording(own, other, 300 * 60, ids));
  EXPECT_TRUE(IsBetterRecording(other, nmea, 300 * 60, ids));
  EXPECT_FALSE(IsBetterRecording(nmea, other, 300 * 60, ids));

  /* began in flight loses unless the other one is short */
  LogbookEntry began = rec1;
  began.remark = "recording began in flight";
  EXPECT_TRUE(IsBetterRecording(own, began, 300 * 60, ids));
  LogbookEntry short_own = Flight(t, 100, "o.igc");
  EXPECT_TRUE(IsBetterRecording(began, short_own, 300 * 60, ids));

  /* equal rank and duration: the smaller file name */
  LogbookEntry own2 = Flight(t, 300, "a.igc");
  EXPECT_TRUE(IsBetterRecording(own2, own, 300 * 60, ids));
  EXPECT_FALSE(IsBetterRecording(own, own2, 300 * 60, ids));
}

TEST(LogbookIndex, AppendAndRead)
{
  TempDir dir{"logbook"};
  const auto path = dir / "logbook-files.txt";
  const Path p(path.c_str());

  AppendLogbookIndex(p, {});
  EXPECT_FALSE(std::filesystem::exists(path));

  AppendLogbookIndex(p, {MakeLogbookIndexKey("2024-07-14-ZPL-AAA-01.igc", 123456)});
  AppendLogbookIndex(p, {"b.igc;1", "c.nmea;2"});
  EXPECT_EQ(ReadFile(path), "2024-07-14-ZPL-AAA-01.igc;123456\r\nb.igc;1\r\nc.nmea;2\r\n");

  WriteFile(path, ReadFile(path) + "\r\n  \r\nd.igc;3  \r\n");
  const auto keys = ReadLogbookIndex(p);
  EXPECT_EQ(keys.size(), 4u);
  EXPECT_TRUE(keys.contains("d.igc;3"));
}

TEST(LogbookArchive, DatedNameNeverReplaces)
{
  TempDir dir{"logbook"};
  const auto book = dir / "logbook.csv";
  const auto index = dir / "logbook-files.txt";
  const auto logs = dir / "logs";

  EXPECT_FALSE(ArchiveLogbook(Path(book.c_str()), Path(index.c_str()),
                              Path(logs.c_str())));

  WriteLogbook(Path(book.c_str()), {Flight({2024, 7, 1, 10, 0, 0}, 60, "a.igc"),
                                    Flight({2024, 7, 14, 10, 0, 0}, 60, "b.igc")});
  WriteFile(index, "a.igc;1\r\n");
  WriteFile(logs / "logbook-2024-07-14.csv", "keep");

  const auto archived = ArchiveLogbook(Path(book.c_str()), Path(index.c_str()),
                                       Path(logs.c_str()));
  ASSERT_TRUE(archived);
  EXPECT_EQ(std::string(archived->c_str()), (logs / "logbook-2024-07-14-2.csv").string());
  EXPECT_FALSE(std::filesystem::exists(book));
  EXPECT_FALSE(std::filesystem::exists(index));
  EXPECT_EQ(ReadFile(logs / "logbook-2024-07-14.csv"), "keep");
}

TEST(LogbookWeGlide, NotesTheNumberInTheMatchingRow)
{
  TempDir dir{"logbook"};
  const auto book = dir / "logbook.csv";
  LogbookEntry e = Flight({2024, 7, 14, 10, 0, 0}, 60, "a.igc");
  e.other_files = "b.igc, c.nmea";
  WriteLogbook(Path(book.c_str()), {e});

  EXPECT_FALSE(NoteWeGlideFlightInLogbook(Path(book.c_str()), "d.igc", 5));
  EXPECT_TRUE(NoteWeGlideFlightInLogbook(Path(book.c_str()), "c.nmea", 77));
  EXPECT_EQ(ReadLogbook(Path(book.c_str()))[0].weglide_flight_id, 77u);
}

/* every writer rewrites the whole file: a line that reads as no row (a
   date typed another way, a note) must come through each of them */
TEST(LogbookFile, RewritesKeepLinesThatAreNoRow)
{
  TempDir dir{"logbook"};
  const auto path = dir / "logbook.csv";
  const Path p(path.c_str());
  const std::string odd = "14.07.2024;10:00;12:00;;Home;Home;W;;Jane";
  const std::string note = "winch cable broke, see remark book";
  WriteFile(path, Header() + "\r\n" + odd + "\r\n" +
            FormatLogbookRow(Flight({2024, 7, 14, 10, 0, 0}, 120, "own.igc")) +
            "\r\n\r\n" + note + "\r\n");

  const auto kept = [&]{
    const std::string text = ReadFile(path);
    EXPECT_EQ(text.find(odd + "\r\n"), text.rfind(odd + "\r\n")) << text;
    EXPECT_EQ(text.find(note + "\r\n"), text.rfind(note + "\r\n")) << text;
    return text.find(odd + "\r\n") != text.npos &&
      text.find(note + "\r\n") != text.npos;
  };

  EXPECT_TRUE(NoteWeGlideFlightInLogbook(p, "own.igc", 77));
  EXPECT_TRUE(kept());

  EXPECT_TRUE(MergeIntoLogbook(p, {Flight({2024, 7, 15, 9, 0, 0}, 60, "new.igc")}, {}));
  EXPECT_TRUE(kept());

  auto rows = ReadLogbook(p);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].weglide_flight_id, 77u);
  rows.erase(rows.begin());
  WriteLogbook(p, rows);
  EXPECT_TRUE(kept());
  EXPECT_EQ(ReadLogbook(p).size(), 1u);
}
