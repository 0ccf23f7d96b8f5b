#include "Foundation/Util/Exception.hpp"

#include <gtest/gtest.h>

#include <system_error>

namespace {

template<typename F>
std::exception_ptr Capture(F &&f)
{
  try {
    f();
  } catch (...) {
    return std::current_exception();
  }
  return {};
}

} // namespace

TEST(GetFullMessage, Chains)
{
  struct Case {
    const char *name;
    std::exception_ptr ep;
    const char *expected;
  };

  const Case cases[] = {
    {"two levels", Capture([] {
       try {
         throw std::runtime_error("Access denied");
       } catch (...) {
         std::throw_with_nested(std::runtime_error("Failed to open x"));
       }
     }), "Failed to open x; Access denied"},
    {"three levels", Capture([] {
       try {
         try {
           throw std::runtime_error("c");
         } catch (...) {
           std::throw_with_nested(std::runtime_error("b"));
         }
       } catch (...) {
         std::throw_with_nested(std::runtime_error("a"));
       }
     }), "a; b; c"},
    {"integer", Capture([] { throw 42; }), "Unknown exception"},
    {"C string", Capture([] { throw "plain text"; }), "plain text"},
    {"nested C string", Capture([] {
       try {
         throw "inner";
       } catch (...) {
         std::throw_with_nested(std::runtime_error("outer"));
       }
     }), "outer; inner"},
    {"nested integer", Capture([] {
       try {
         throw 7;
       } catch (...) {
         std::throw_with_nested(std::runtime_error("outer"));
       }
     }), "outer; Unknown exception"},
    {"no nested", Capture([] { throw std::logic_error("alone"); }), "alone"},
    {"empty holder", Capture([] { throw std::nested_exception{}; }), "Unknown exception"},
  };

  for (const auto &c : cases)
    EXPECT_EQ(GetFullMessage(c.ep), c.expected) << c.name;
}

TEST(GetFullMessage, FromExceptionObjectAndSeparator)
{
  try {
    try {
      throw std::system_error(std::make_error_code(std::errc::permission_denied), "open");
    } catch (...) {
      std::throw_with_nested(std::runtime_error("Failed to load"));
    }
  } catch (const std::exception &e) {
    const auto msg = GetFullMessage(e, "?", " / ");
    EXPECT_EQ(msg.rfind("Failed to load / open: ", 0), 0u) << msg;
  }
}

TEST(FmtRuntimeError, FormatsAndCuts)
{
  EXPECT_STREQ(FmtRuntimeError("Failed to open ZIP archive {}", "/x/y.zpm").what(),
               "Failed to open ZIP archive /x/y.zpm");

  const std::string longarg(600, 'a');
  const auto e = FmtRuntimeError("{}", longarg);
  EXPECT_EQ(std::string(e.what()).size(), 511u);
}
