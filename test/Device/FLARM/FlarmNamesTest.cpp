#include "Device/FLARM/FlarmDatabases.hpp"
#include "Device/FLARM/FlarmDetails.hpp"
#include "Device/FLARM/FlarmNameDatabase.hpp"
#include "Device/FLARM/FlarmNameFile.hpp"
#include "Device/FLARM/FlarmNetDatabase.hpp"
#include "FlarmTestUtil.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

using namespace FlarmTest;

namespace {

std::vector<std::pair<std::string, std::string>>
Names(const FlarmNameDatabase &db)
{
  std::vector<std::pair<std::string, std::string>> v;
  for (const auto &r : db)
    v.emplace_back(r.id.Format().c_str(), r.name.c_str());
  return v;
}

FlarmNameDatabase
ReadNames(std::string_view text)
{
  FlarmNameDatabase db;
  WithReader(text, [&](BufferedReader &r) {
    return ReadFlarmNameFile(r, db, "names.txt");
  });
  return db;
}

using NameList = std::vector<std::pair<std::string, std::string>>;

} // namespace

TEST(FlarmNames, Database)
{
  FlarmNameDatabase db;
  EXPECT_TRUE(db.Set(FlarmId(1), "One"));
  EXPECT_TRUE(db.Set(FlarmId(2), "Two"));
  EXPECT_TRUE(db.Set(FlarmId(3), "One"));
  EXPECT_FALSE(db.Set(FlarmId(0), "Zero"));

  EXPECT_STREQ(db.Get(FlarmId(2)), "Two");
  EXPECT_EQ(db.Get(FlarmId(4)), nullptr);
  EXPECT_EQ(db.Get(FlarmId(0)), nullptr);
  EXPECT_EQ(db.Find("One"), FlarmId(1));
  EXPECT_EQ(db.Find("one"), FlarmId(0));

  /* a new name replaces in place; cut to 20 bytes at a whole character */
  EXPECT_TRUE(db.Set(FlarmId(1), std::string(19, 'x') + "\xc3\xa4"));
  EXPECT_EQ(Names(db), (NameList{{"1", std::string(19, 'x')}, {"2", "Two"}, {"3", "One"}}));

  /* an empty name removes; the others keep their order */
  EXPECT_TRUE(db.Set(FlarmId(1), ""));
  EXPECT_EQ(Names(db), (NameList{{"2", "Two"}, {"3", "One"}}));
  EXPECT_TRUE(db.Remove(FlarmId(2)));
  EXPECT_FALSE(db.Remove(FlarmId(2)));
  EXPECT_EQ(db.size(), 1u);

  /* no limit on the number of names */
  for (unsigned i = 0; i < 1000; ++i)
    ASSERT_TRUE(db.Set(FlarmId(0x1000 + i), "n"));
  EXPECT_EQ(db.size(), 1001u);
  FlarmId ids[3];
  EXPECT_EQ(db.FindIds("n", ids), 3u);
  EXPECT_EQ(ids[2], FlarmId(0x1002));
}

TEST(FlarmNames, ReadLines)
{
  const auto db = ReadNames("DD1234=Anna \n"
                            "0=Bob\n"
                            "DD1235 = Carl\n"
                            "DD1236=\n"
                            "xyz=Dan\n"
                            "\n"
                            "  0xDD1237=Eve\n"
                            "DD1238=  \n"
                            "dd1239=J\xf6rg\n"
                            "DD1234=Anna Maria\n");

  EXPECT_EQ(Names(db), (NameList{
    {"DD1234", "Anna Maria"},
    {"DD1237", "Eve"},
    {"DD1239", "J\xc3\xb6rg"},
  }));
}

TEST(FlarmNames, ReadUTF8WithDamagedLine)
{
  /* a byte-order mark fixes UTF-8; a damaged line is kept as Latin-1 */
  const auto db = ReadNames("\xef\xbb\xbf" "A1=J\xc3\xbcrgen\n"
                            "A2=M\xfcller\n"
                            "A3=Ok\n");
  EXPECT_EQ(Names(db), (NameList{
    {"A1", "J\xc3\xbcrgen"},
    {"A2", "M\xc3\xbcller"},
    {"A3", "Ok"},
  }));
}

TEST(FlarmNames, Write)
{
  FlarmNameDatabase db;
  db.Set(FlarmId(0x0A1B2C), "Anna");
  db.Set(FlarmId(0xDD1234), "J\xc3\xb6rg");

  const std::string text = Written([&](BufferedOutputStream &out) {
    WriteFlarmNameFile(out, db);
  });
  EXPECT_EQ(text, "A1B2C=Anna\nDD1234=J\xc3\xb6rg\n");
  EXPECT_EQ(Names(ReadNames(text)), Names(db));
}

namespace {

class FlarmNamesFileTest : public DataDirTest {};

} // namespace

TEST_F(FlarmNamesFileTest, SavingKeepsEveryName)
{
  std::string text;
  for (unsigned i = 0; i < 250; ++i) {
    char line[32];
    snprintf(line, sizeof(line), "%X=Pilot %u\n", 0x100000 + i, i);
    text += line;
  }
  WriteFile(FlarmDir() / "zeplor-flarm.txt", text);

  EnsureFlarmDatabasesLoaded();
  EXPECT_EQ(GetFlarmDatabases()->names.size(), 250u);
  EXPECT_NE(NewLog().find("OpenFLARMDetails"), std::string::npos);

  ASSERT_TRUE(FlarmDetails::SetName(FlarmId(0x100005), "Changed"));
  ASSERT_TRUE(FlarmDetails::SetName(FlarmId(0x200000), "New"));
  SaveFlarmNames();

  const auto saved = ReadNames(ReadFile(FlarmDir() / "zeplor-flarm.txt"));
  ASSERT_EQ(saved.size(), 251u);
  EXPECT_STREQ(saved.Get(FlarmId(0x100005)), "Changed");
  EXPECT_STREQ(saved.Get(FlarmId(0x1000F9)), "Pilot 249");
  EXPECT_STREQ(saved.Get(FlarmId(0x200000)), "New");
}

TEST_F(FlarmNamesFileTest, OldPlaceAndNewPlace)
{
  /* a file directly in the data directory is read, and saved into the
     FLARM folder */
  WriteFile(data / "zeplor-flarm.txt", "A1=Anna\n");
  EnsureFlarmDatabasesLoaded();
  EXPECT_EQ(FlarmDetails::LookupCallsign(FlarmId(0xA1)), "Anna");
  SaveFlarmNames();
  EXPECT_EQ(ReadFile(FlarmDir() / "zeplor-flarm.txt"), "A1=Anna\n");
}

TEST_F(FlarmNamesFileTest, UnreadableFileIsNotOverwritten)
{
  /* a names "file" that cannot be read */
  fs::create_directories(FlarmDir() / "zeplor-flarm.txt");

  EnsureFlarmDatabasesLoaded();
  ASSERT_TRUE(FlarmDetails::SetName(FlarmId(0xA1), "Anna"));
  SaveFlarmNames();
  EXPECT_TRUE(fs::is_directory(FlarmDir() / "zeplor-flarm.txt"));
  EXPECT_NE(NewLog().find("not overwritten"), std::string::npos);
}

TEST_F(FlarmNamesFileTest, NoDatabasesNoFile)
{
  SaveFlarmNames();
  EXPECT_FALSE(fs::exists(FlarmDir() / "zeplor-flarm.txt"));
}

namespace {

/* One FLARMnet line: each field padded with blanks to its width, every
   character written as two hexadecimal digits. */
std::string
FlnLine(const char *id, const char *pilot, const char *airfield,
        const char *type, const char *reg, const char *callsign,
        const char *frequency)
{
  std::string line;
  const auto field = [&](std::string_view text, std::size_t width) {
    std::string s{text};
    s.resize(width, ' ');
    char hex[4];
    for (unsigned char ch : s) {
      snprintf(hex, sizeof(hex), "%02X", ch);
      line += hex;
    }
  };

  field(id, 6);
  field(pilot, 21);
  field(airfield, 21);
  field(type, 21);
  field(reg, 7);
  field(callsign, 3);
  field(frequency, 7);
  return line;
}

} // namespace

TEST(FlarmNet, Decode)
{
  const auto r = DecodeFlarmNetLine(FlnLine("DD1234", "M\xfcller", "EDKA",
                                            "LS 8", "D-1234", "D 1",
                                            "123.450"));
  EXPECT_EQ(r.id, FlarmId(0xDD1234));
  EXPECT_EQ(r.pilot, "M\xc3\xbcller");
  EXPECT_EQ(r.airfield, "EDKA");
  EXPECT_EQ(r.plane_type, "LS 8");
  EXPECT_EQ(r.registration, "D-1234");
  EXPECT_EQ(r.callsign, "D");
  EXPECT_EQ(r.frequency.GetKiloHertz(), 123450u);

  /* Latin-1 letters take two bytes; a field stops where the next one
     would not fit beside the terminator */
  const auto wide = DecodeFlarmNetLine(FlnLine("1", std::string(21, '\xe4').c_str(),
                                               "", "", std::string(7, '\xc4').c_str(),
                                               "\xe4\xe4\xe4", "12345"));
  EXPECT_EQ(wide.pilot.size(), 32u);
  EXPECT_EQ(wide.registration.size(), 12u);
  std::string six;
  for (int i = 0; i < 6; ++i)
    six += "\xc3\x84";
  EXPECT_EQ(wide.registration, six);
  EXPECT_EQ(wide.callsign, "\xc3\xa4\xc3\xa4\xc3\xa4");
  EXPECT_FALSE(wide.frequency.IsDefined());
}

TEST(FlarmNet, ReadFile)
{
  std::string text = "header\n";
  text += FlnLine("DD1234", "Anna", "EDKA", "ASK 21", "D-1234", "AB", "123.500") + "\n";
  /* one character short */
  text += FlnLine("DD2222", "Short", "", "", "", "", "").substr(0, 171) + "\n";
  /* the second record of an id is dropped */
  text += FlnLine("DD1234", "Other", "", "", "", "XX", "") + "\n";
  /* id 0 */
  text += FlnLine("000000", "Nobody", "", "", "", "", "") + "\n";
  text += FlnLine("DD5678", "Bob", "", "", "", "AB", "") + "XYZ\n";
  text += "\n";

  FlarmNetDatabase db;
  const unsigned n = WithReader(text, [&](BufferedReader &r) {
    return ReadFlarmNetFile(r, db, "test.fln");
  });

  /* the lines decoded count, drops included */
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(db.size(), 2u);
  ASSERT_NE(db.Find(FlarmId(0xDD1234)), nullptr);
  EXPECT_EQ(db.Find(FlarmId(0xDD1234))->pilot, "Anna");
  EXPECT_EQ(db.Find(FlarmId(0xDD2222)), nullptr);
  EXPECT_EQ(db.FindByCallSign("AB"), FlarmId(0xDD1234));
  EXPECT_FALSE(db.FindByCallSign("ZZ"));

  FlarmNetDatabase empty;
  EXPECT_EQ(WithReader("", [&](BufferedReader &r) {
    return ReadFlarmNetFile(r, empty, "empty.fln");
  }), 0u);
}

TEST_F(FlarmNamesFileTest, FlarmNetFromProfile)
{
  /* no key: no records and no log line about them */
  EnsureFlarmDatabasesLoaded();
  EXPECT_TRUE(GetFlarmDatabases()->flarmnet.empty());
  EXPECT_EQ(NewLog().find("FLARMnet"), std::string::npos);

  const fs::path fln = data / "flarm" / "data.fln";
  WriteFile(fln, "header\n" +
            FlnLine("DD1234", "Anna", "", "", "", "AB", "") + "\n" +
            FlnLine("DD5678", "Bob", "", "", "", "CD", "") + "\n");
  Profile::GetMap().SetPath("FlarmFile", Path{fln.c_str()});
  LoadFlarmDatabases();
  EXPECT_EQ(GetFlarmDatabases()->flarmnet.size(), 2u);
  EXPECT_NE(NewLog().find("FLARMnet IDs found: 2"), std::string::npos);

  /* a file that cannot be read gives no records */
  Profile::GetMap().SetPath("FlarmFile", Path{(data / "missing.fln").c_str()});
  LoadFlarmDatabases();
  EXPECT_TRUE(GetFlarmDatabases()->flarmnet.empty());
}
