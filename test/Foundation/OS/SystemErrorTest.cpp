#include "Foundation/OS/SystemError.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/Util/Exception.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

TEST(SystemError, MessagesAndCodes)
{
  errno = ENOENT;
  const auto e1 = MakeErrno("Failed to open x");
  EXPECT_EQ(e1.code().value(), ENOENT);
  EXPECT_EQ(e1.code().category(), std::generic_category());
  EXPECT_EQ(std::string(e1.what()), "Failed to open x: No such file or directory");

  errno = EACCES;
  const auto e2 = MakeLastError("Failed to read");
  EXPECT_EQ(e2.code(), std::error_code(EACCES, std::system_category()));
  EXPECT_EQ(std::string(e2.what()), "Failed to read: Permission denied");

  const auto e3 = MakeSocketError(ECONNREFUSED, "Failed to connect");
  EXPECT_EQ(e3.code().value(), ECONNREFUSED);
  EXPECT_EQ(std::string(e3.what()), "Failed to connect: Connection refused");

  /* the system's text appears once */
  const auto e4 = FormatSystemError(ENOSPC, "Failed to write to {}",
                                    Path{"/tmp/x"});
  EXPECT_EQ(e4.code().value(), ENOSPC);
  EXPECT_EQ(std::string(e4.what()),
            "Failed to write to /tmp/x: No space left on device");
}

TEST(SystemError, LongArgumentIsCut)
{
  const std::string name(600, 'n');
  const auto e = FormatSystemError(EIO, "Failed to write to {}", name);
  const std::string what = e.what();
  const std::string tail = std::string(": ") + std::strerror(EIO);
  ASSERT_GT(what.size(), tail.size());
  EXPECT_EQ(what.substr(what.size() - tail.size()), tail);
  EXPECT_EQ(what.size() - tail.size(), 511u);

  /* a cut never leaves half a character */
  std::string letters;
  for (int i = 0; i < 300; ++i)
    letters += "\xc3\xa9";
  const auto e2 = FormatSystemError(EIO, "xy{}", letters);
  const std::string what2 = e2.what();
  EXPECT_EQ(what2.size() - tail.size(), 510u);  // "xy" and 254 letters
}

TEST(SystemError, NestedChain)
{
  try {
    try {
      throw MakeErrno(EACCES, "Failed to open x");
    } catch (...) {
      std::throw_with_nested(std::runtime_error("Failed to load map"));
    }
  } catch (...) {
    EXPECT_EQ(GetFullMessage(std::current_exception()),
              "Failed to load map; Failed to open x: Permission denied");
  }
}
