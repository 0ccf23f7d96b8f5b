#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

/* File helpers shared by the test programs; tests of several programs run
   at once, so every folder is made unique by mkdtemp. */
namespace TestUtil {

/** A new folder "zeplor-NAME-XXXXXX" below the system's temporary folder. */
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

/** A temporary folder, removed with everything in it at the end. */
class TempDir {
protected:
  std::filesystem::path path;

public:
  explicit TempDir(std::string_view name = "test")
    :path(MakeTempDirectory(name)) {}

  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }

  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::filesystem::path &Get() const noexcept { return path; }
};

} // namespace TestUtil
