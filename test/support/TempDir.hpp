#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include <unistd.h>

/* File helpers shared by the test programs; tests of several programs run
   at once, so every folder is made unique by mkdtemp. */
namespace TestUtil {

/** A new folder "zeplor-NAME-XXXXXX" below the system's temporary folder
    ($TMPDIR, else /tmp). */
inline std::filesystem::path
MakeTempDirectory(std::string_view name)
{
  std::string t = (std::filesystem::temp_directory_path() /
                   ("zeplor-" + std::string(name) + "-XXXXXX")).string();
  if (mkdtemp(t.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed");
  return t;
}

inline std::string
ReadFile(const std::filesystem::path &path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

/** Writes @p content to @p path, creating its folders. */
inline void
WriteFile(const std::filesystem::path &path, std::string_view content)
{
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
    .write(content.data(), std::streamsize(content.size()));
}

/**
 * A temporary folder, removed with everything in it at the end, also
 * when the test fails; a static one at the exit of the program.  A
 * forked child (a death test) leaves its parent's folder alone.
 */
class TempDir {
protected:
  std::filesystem::path path;

private:
  pid_t owner = getpid();

public:
  explicit TempDir(std::string_view name = "test")
    :path(MakeTempDirectory(name)) {}

  ~TempDir() {
    if (getpid() != owner)
      return;

    /* a test may have taken the permissions away */
    std::error_code ec;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    for (auto i = std::filesystem::recursive_directory_iterator(path, ec);
         !ec && i != std::filesystem::recursive_directory_iterator(); i.increment(ec))
      if (i->is_directory(ec) && !i->is_symlink(ec))
        std::filesystem::permissions(i->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path, ec);
  }

  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::filesystem::path &Get() const noexcept { return path; }

  operator const std::filesystem::path &() const noexcept { return path; }

  std::filesystem::path operator/(const std::filesystem::path &name) const {
    return path / name;
  }

  const char *c_str() const noexcept { return path.c_str(); }
  std::string string() const { return path.string(); }
};

} // namespace TestUtil
