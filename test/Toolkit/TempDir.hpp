#pragma once

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include <stdlib.h>

/** A fresh folder below the system's temporary folder, removed afterwards. */
class TempDir {
  std::filesystem::path path;

public:
  TempDir() {
    std::string t = (std::filesystem::temp_directory_path() /
                     "zeplor-toolkit-XXXXXX").string();
    if (mkdtemp(t.data()) == nullptr)
      throw std::runtime_error("mkdtemp failed");
    path = t;
  }

  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }

  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::filesystem::path &Get() const noexcept { return path; }

  std::string operator/(std::string_view name) const {
    return (path / name).string();
  }

  /** Writes @p data to @p name (folders created) and returns the path. */
  std::string Write(std::string_view name, std::string_view data) const {
    const std::filesystem::path p = path / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(data.data(),
                                             std::streamsize(data.size()));
    return p.string();
  }
};
