#pragma once

#include "Foundation/Util/Hook.hpp"

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>

class ProfileMap;

/** Which pages of the welcome dialog are due. */
struct WelcomeDue {
  bool disclaimer = false, news = false, cloud = false, quick_guide = false;

  constexpr bool Any() const noexcept {
    return disclaimer || news || cloud || quick_guide;
  }
};

/**
 * Whether the release notes of @p version were seen: @p last_seen starts
 * with the version's first two numbers followed by "." or its end.
 */
[[gnu::pure]] bool
IsNewsSeen(std::string_view last_seen, std::string_view version) noexcept;

[[gnu::pure]] WelcomeDue
DecideWelcome(const ProfileMap &map, std::string_view version, bool simulator,
              bool force);

/** The "Getting Started" page for the current profile. */
std::string
GetGettingStartedText();

/** The safety disclaimer page (markdown, at most 8191 bytes). */
std::string
GetSafetyDisclaimerText();

/** The "Preflight" page: the checks before a flight with their links. */
const char *
GetPreflightChecksText() noexcept;

/**
 * A new key for the cloud service.  The network services install theirs.
 * Default: 64 random bits.
 */
inline Hook<std::uint64_t()> generate_cloud_key{[] {
  std::random_device r;
  return (std::uint64_t(r()) << 32) | r();
}};

/** Which part of the welcome dialog one call may show. */
enum class WelcomeScope : std::uint8_t {
  ALL,
  /** the safety disclaimer alone: before the program may be used */
  DISCLAIMER,
  /** all but the disclaimer: after start-up, when nothing waits on it */
  AFTER_DISCLAIMER,
};

/** @p due narrowed to @p scope. */
constexpr WelcomeDue
RestrictWelcome(WelcomeDue due, WelcomeScope scope) noexcept
{
  switch (scope) {
  case WelcomeScope::ALL:
    break;
  case WelcomeScope::DISCLAIMER:
    due.news = due.cloud = due.quick_guide = false;
    break;
  case WelcomeScope::AFTER_DISCLAIMER:
    due.disclaimer = false;
    break;
  }
  return due;
}

/**
 * The start-up dialog with whatever is due within @p scope: welcome,
 * safety disclaimer, release notes, cloud opt-in and the quick guide
 * (@p force: always the guide, as from the menu).  The answers go to the
 * profile.
 *
 * @param close_when asked once a second while the dialog is open: true
 * closes it as its close button does, answers kept (not while a
 * disclaimer waits for its answer)
 * @return false only when the disclaimer was shown and not accepted
 */
bool
dlgQuickGuideShowModal(bool force, WelcomeScope scope = WelcomeScope::ALL,
                       std::function<bool()> close_when = {});
