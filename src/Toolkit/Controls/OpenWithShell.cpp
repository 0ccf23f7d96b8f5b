#include "OpenWithShell.hpp"
#include "Foundation/Util/NumberParser.hpp"
#include "Foundation/Util/StringCompare.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

extern char **environ;

namespace {

bool
HasControlCharacter(std::string_view s) noexcept
{
  for (const unsigned char ch : s)
    if (ch < 0x20 || ch == 0x7f)
      return true;
  return false;
}

/** The length of a URI scheme and its colon ("https:" → 6), or 0.  One
    letter does not count: that would be a drive letter. */
std::size_t
SchemeLength(std::string_view s) noexcept
{
  const auto is_alpha = [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
  };
  const auto is_digit = [](char ch) { return ch >= '0' && ch <= '9'; };

  if (s.empty() || !is_alpha(s.front()))
    return 0;

  for (std::size_t i = 1; i < s.size(); ++i) {
    const char ch = s[i];
    if (ch == ':')
      return i >= 2 ? i + 1 : 0;
    if (!is_alpha(ch) && !is_digit(ch) && ch != '+' && ch != '-' && ch != '.')
      return 0;
  }
  return 0;
}

bool
EndsWithDesktop(std::string_view s) noexcept
{
  return StringEndsWithIgnoreCase(s, ".desktop");
}

/** The local path of a "file:" URI (percent-decoded), or empty when it
    names another host or decodes to something no path can hold. */
std::string
FileUriToPath(std::string_view uri) noexcept
{
  std::string_view rest = uri.substr(5); // "file:"
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const auto slash = rest.find('/');
    if (slash == rest.npos)
      return {};
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() &&
        !StringIsEqualIgnoreCase(host, "localhost"))
      return {};
    rest.remove_prefix(slash);
  }

  if (!rest.starts_with('/'))
    return {};

  std::string path;
  path.reserve(rest.size());
  for (std::size_t i = 0; i < rest.size(); ++i) {
    char ch = rest[i];
    if (ch == '%') {
      if (i + 2 >= rest.size())
        return {};
      const int hi = HexDigitValue(rest[i + 1]), lo = HexDigitValue(rest[i + 2]);
      if (hi < 0 || lo < 0)
        return {};
      ch = char(hi * 16 + lo);
      i += 2;
      /* a decoded control character or NUL is refused like a raw one */
      if ((unsigned char)ch < 0x20 || ch == 0x7f)
        return {};
    }
    path.push_back(ch);
  }
  return path;
}

/** A regular file, not executable by anybody, that is no desktop entry
    by name or by what a symbolic link leads to. */
bool
IsSafeFile(const std::string &path) noexcept
{
  if (path.empty() || EndsWithDesktop(path))
    return false;

  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0)
    return false;

  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr)
    return false;
  return !EndsWithDesktop(resolved);
}

} // namespace

bool
IsSafeToOpen(std::string_view target) noexcept
{
  if (target.empty() || HasControlCharacter(target))
    return false;

  const std::size_t scheme = SchemeLength(target);
  if (scheme == 0)
    return IsSafeFile(std::string(target));

  if (StartsWithIgnoreCase(target, "file:"))
    return IsSafeFile(FileUriToPath(target));

  return true;
}

bool
OpenWithShell(std::string_view target) noexcept
{
  if (!IsSafeToOpen(target)) {
    if (HasControlCharacter(target))
      LogString("Refusing to open a target with a control character");
    else
      LogFormat("Refusing to open {}", target);
    return false;
  }

  pid_t pid;
  try {
    std::string argument(target);
    /* a path that looks like an option would be taken as one */
    if (SchemeLength(argument) == 0 && argument.starts_with('-'))
      argument.insert(0, "./");

    char program[] = "xdg-open";
    char *argv[] = {program, argument.data(), nullptr};

    const int error = posix_spawnp(&pid, program, nullptr, nullptr, argv,
                                   environ);
    if (error != 0) {
      LogFormat("Failed to start xdg-open: {}", std::strerror(error));
      return false;
    }

  } catch (...) {
    LogError(std::current_exception());
    return false;
  }

  try {
    /* nobody waits for the opener; reap it so that it leaves no zombie */
    std::thread([pid]{
      int status;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
  } catch (...) {
    /* started all the same; only its exit status stays unread */
    LogError(std::current_exception());
  }
  return true;
}
