#include "ProfileTestUtil.hpp"
#include "FlightData/Profile/PasswordHash.hpp"
#include "FlightData/Profile/ProfileFile.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "FlightData/Profile/ProfilePassword.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace ProfileTest;

namespace {

std::string
Hex(std::span<const std::byte> bytes)
{
  static constexpr char digits[] = "0123456789abcdef";
  std::string s;
  for (const std::byte b : bytes) {
    s += digits[unsigned(b) >> 4];
    s += digits[unsigned(b) & 0xf];
  }
  return s;
}

/** A fake text entry dialog: answers each prompt from a script (null:
    cancel) and records the captions. */
class FakeDialog {
  std::vector<const char *> answers;
  decltype(password_entry_dialog)::Scoped scoped;

public:
  std::vector<std::string> captions;

  explicit FakeDialog(std::vector<const char *> _answers)
    :answers(std::move(_answers)),
     scoped(password_entry_dialog,
            [this](char *buffer, std::size_t size, const char *caption, bool) {
              captions.emplace_back(caption);
              EXPECT_EQ(size, 80u);
              EXPECT_STREQ(buffer, "");
              if (answers.empty())
                return false;
              const char *answer = answers.front();
              answers.erase(answers.begin());
              if (answer == nullptr)
                return false;
              std::strncpy(buffer, answer, size - 1);
              return true;
            }) {}
};

/** Counts the message boxes and keeps the last one. */
class FakeMessageBox {
  decltype(show_message_box)::Scoped scoped;

public:
  unsigned count = 0;
  std::string text, caption;

  FakeMessageBox()
    :scoped(show_message_box, [this](const char *t, const char *c, unsigned) {
      ++count;
      text = t;
      caption = c;
      return IDOK;
    }) {}
};

} // namespace

TEST(PasswordHash, KnownAnswers)
{
  /* test vectors of RFC 7914, section 11 */
  const auto salt = std::as_bytes(std::span{std::string_view{"salt"}});
  std::byte out[64];
  Pbkdf2HmacSha256("passwd", salt, 1, out);
  EXPECT_EQ(Hex(out),
            "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
            "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");

  const auto nacl = std::as_bytes(std::span{std::string_view{"NaCl"}});
  Pbkdf2HmacSha256("Password", nacl, 80000, out);
  EXPECT_EQ(Hex(out),
            "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
            "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");

  /* a key longer than the hash block is hashed first */
  std::byte short_out[32];
  Pbkdf2HmacSha256(std::string(100, 'k'), salt, 3, short_out);
  EXPECT_EQ(Hex(short_out), "219c68bb88f1010f4a763b7c8fd58639c2280baf6820814c6d404891fcd85c3d");
}

TEST(PasswordHash, StoredForm)
{
  const std::string a = HashPassword("secret", 1000), b = HashPassword("secret", 1000);
  EXPECT_TRUE(IsPasswordHash(a));
  EXPECT_EQ(a.rfind("$pbkdf2-sha256$1000$", 0), 0u) << a;
  EXPECT_NE(a, b);   // a new salt every time
  EXPECT_EQ(a.find("secret"), std::string::npos);

  EXPECT_TRUE(VerifyPasswordHash(a, "secret"));
  EXPECT_TRUE(VerifyPasswordHash(b, "secret"));
  EXPECT_FALSE(VerifyPasswordHash(a, "Secret"));
  EXPECT_FALSE(VerifyPasswordHash(a, ""));

  /* a damaged or hostile stored form never matches, and never makes the
     check run for ages */
  const std::string salt_and_digest = a.substr(std::string_view{"$pbkdf2-sha256$1000$"}.size());
  for (const std::string &bad : {
      std::string{"$pbkdf2-sha256$0$"} + salt_and_digest,
      std::string{"$pbkdf2-sha256$4000000000$"} + salt_and_digest,
      std::string{"$pbkdf2-sha256$x$"} + salt_and_digest,
      std::string{"$pbkdf2-sha256$1000$"},
      a.substr(0, a.size() - 2),
      a + "00",
      a.substr(0, a.size() - 1) + "g",
    })
    EXPECT_FALSE(VerifyPasswordHash(bad, "secret")) << bad;
}

TEST(ProfilePassword, LetterCase)
{
  EXPECT_EQ(LowerCasePassword("AbC xyZ 09"), "abc xyz 09");
  EXPECT_EQ(LowerCasePassword("\xc3\x84\xc3\x96\xc3\x9c\xc3\x9f"), "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f");
  EXPECT_EQ(LowerCasePassword("\xd0\x9f\xd0\x90\xd0\xa0\xd0\x9e\xd0\x9b\xd0\xac"),
            "\xd0\xbf\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c");  // ПАРОЛЬ
  EXPECT_EQ(LowerCasePassword("\xc5\x81\xc3\x93\xc4\x98"), "\xc5\x82\xc3\xb3\xc4\x99");
  EXPECT_EQ(LowerCasePassword("\xe2\x82\xac\xff"), "\xe2\x82\xac\xff");  // left alone

  const std::string stored = MakeStoredPassword("Gl\xc3\x9c" "ck");
  EXPECT_TRUE(IsStoredPasswordMatch(stored, "gl\xc3\xbc" "ck"));
  EXPECT_TRUE(IsStoredPasswordMatch(stored, "GL\xc3\x9c" "CK"));
  EXPECT_FALSE(IsStoredPasswordMatch(stored, "gluck"));

  /* the plain form of older profiles */
  EXPECT_TRUE(IsStoredPasswordMatch("Secret", "sECRET"));
  EXPECT_FALSE(IsStoredPasswordMatch("Secret", "Secret2"));
}

class ProfilePasswordTest : public Fixture {};

TEST_F(ProfilePasswordTest, NewPasswordIsStoredHashed)
{
  const fs::path file = data / "profiles" / "pilot.prf";

  {
    FakeDialog dialog{{"SeCret"}};
    ProfileMap map;
    map.SetString("Other", "x");
    ASSERT_TRUE(SetProfilePassword(map));
    ASSERT_EQ(dialog.captions, std::vector<std::string>{"Enter a new password"});
    EXPECT_TRUE(IsPasswordHash(map.Get("Password", "")));
    Profile::SaveFile(map, file.c_str());
  }

  const std::string text = ReadFile(file);
  EXPECT_NE(text.find("Password=\"$pbkdf2-sha256$"), std::string::npos) << text;
  EXPECT_EQ(text.find("SeCret"), std::string::npos);
  EXPECT_EQ(text.find("secret"), std::string::npos);
  EXPECT_EQ(ProfileFileHasPassword(file.c_str()), ProfileHasPassword::YES);

  /* any letter case matches; no message on success */
  FakeMessageBox box;
  {
    FakeDialog dialog{{"sEcReT"}};
    EXPECT_EQ(CheckProfileFilePassword(file.c_str()), ProfilePasswordResult::MATCH);
    EXPECT_EQ(dialog.captions, std::vector<std::string>{"Enter your password"});
  }
  {
    FakeDialog dialog{{"wrong"}};
    const auto result = CheckProfileFilePassword(file.c_str());
    EXPECT_EQ(result, ProfilePasswordResult::MISMATCH);
    EXPECT_EQ(box.count, 0u);
    EXPECT_FALSE(IsPasswordAccepted(result));
    EXPECT_EQ(box.count, 1u);
    EXPECT_EQ(box.text, "Wrong password.");
    EXPECT_EQ(box.caption, "Password");
  }
  {
    /* cancelled: refused without a message */
    FakeDialog dialog{{nullptr}};
    const auto result = CheckProfileFilePassword(file.c_str());
    EXPECT_EQ(result, ProfilePasswordResult::CANCEL);
    EXPECT_FALSE(IsPasswordAccepted(result));
    EXPECT_EQ(box.count, 1u);
  }

  EXPECT_EQ(NewLog().find("ecret"), std::string::npos);
}

TEST_F(ProfilePasswordTest, UnprotectedAndRemoved)
{
  FakeMessageBox box;
  ProfileMap map;
  map.SetString("Password", "x");

  {
    /* cancelling the new password changes nothing */
    FakeDialog dialog{{nullptr}};
    map.SetModified(false);
    EXPECT_FALSE(SetProfilePassword(map));
    EXPECT_STREQ(map.Get("Password"), "x");
    EXPECT_FALSE(map.IsModified());
  }
  {
    /* an empty new password removes the protection */
    FakeDialog dialog{{""}};
    EXPECT_TRUE(SetProfilePassword(map));
    EXPECT_FALSE(map.Exists("Password"));
    EXPECT_TRUE(map.IsModified());
  }
  {
    /* no password: no prompt */
    FakeDialog dialog{{}};
    const auto result = CheckProfilePassword(map);
    EXPECT_EQ(result, ProfilePasswordResult::NONE);
    EXPECT_TRUE(dialog.captions.empty());
    EXPECT_TRUE(IsPasswordAccepted(result));
  }
  EXPECT_EQ(box.count, 0u);

  const fs::path file = root / "open.prf";
  WriteFile(file, "A=\"1\"\n");
  EXPECT_EQ(ProfileFileHasPassword(file.c_str()), ProfileHasPassword::NO);
  EXPECT_EQ(ProfileFileHasPassword((root / "missing.prf").c_str()), ProfileHasPassword::UNREADABLE);
}

TEST_F(ProfilePasswordTest, PlainPasswordIsReplacedByItsHash)
{
  ProfileMap map;
  map.SetString("Password", "OldStyle");
  map.SetModified(false);

  {
    FakeDialog dialog{{"wrong"}};
    EXPECT_EQ(CheckProfilePassword(map), ProfilePasswordResult::MISMATCH);
    EXPECT_STREQ(map.Get("Password"), "OldStyle");
    EXPECT_FALSE(map.IsModified());
  }
  {
    FakeDialog dialog{{"oldstyle"}};
    EXPECT_EQ(CheckProfilePassword(map), ProfilePasswordResult::MATCH);
    EXPECT_TRUE(IsPasswordHash(map.Get("Password")));
    EXPECT_TRUE(map.IsModified());
  }
  {
    FakeDialog dialog{{"OLDSTYLE"}};
    EXPECT_EQ(CheckProfilePassword(map), ProfilePasswordResult::MATCH);
  }
}

TEST_F(ProfilePasswordTest, LoadedProfileNeverSavesAPlainPassword)
{
  const fs::path file = data / "profiles" / "old.prf";
  WriteFile(file, "Password=\"Hangar7\"\nA=\"1\"\n");

  Profile::SetFiles(file.c_str());
  Profile::LoadCurrent();
  EXPECT_TRUE(Profile::IsModified());
  EXPECT_TRUE(IsPasswordHash(Profile::Get("Password")));

  Profile::Save();
  const std::string text = ReadFile(file);
  EXPECT_EQ(text.find("Hangar7"), std::string::npos) << text;
  EXPECT_EQ(text.find("hangar7"), std::string::npos) << text;
  EXPECT_NE(text.find("A=\"1\""), std::string::npos);

  FakeDialog dialog{{"HANGAR7"}};
  EXPECT_EQ(CheckProfileFilePassword(file.c_str()), ProfilePasswordResult::MATCH);
  EXPECT_EQ(NewLog().find("angar7"), std::string::npos);
}

TEST_F(ProfilePasswordTest, SelectAtStartupChecksThePassword)
{
  const fs::path file = data / "profiles" / "locked.prf";
  ProfileMap map;
  map.SetString("Password", MakeStoredPassword("pin"));
  Profile::SaveFile(map, file.c_str());

  FakeMessageBox box;
  {
    FakeDialog dialog{{"nip"}};
    EXPECT_FALSE(Profile::SelectAtStartup(file.c_str()));
    EXPECT_EQ(box.count, 1u);
  }
  {
    FakeDialog dialog{{nullptr}};
    EXPECT_FALSE(Profile::SelectAtStartup(file.c_str()));
    EXPECT_EQ(box.count, 1u);
  }
  EXPECT_FALSE(Profile::GetCurrentPath() == Path(file.c_str()));

  FakeDialog dialog{{"PIN"}};
  EXPECT_TRUE(Profile::SelectAtStartup(file.c_str()));
  EXPECT_EQ(Profile::GetCurrentPath(), Path(file.c_str()));
}
