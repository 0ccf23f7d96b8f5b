#pragma once

#include "support/TempDir.hpp"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include <stdlib.h>

/** A fresh folder below the system's temporary folder, removed afterwards. */
class TempDir : public TestUtil::TempDir {
public:
  TempDir() :TestUtil::TempDir("toolkit") {}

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
