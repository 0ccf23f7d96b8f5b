#pragma once

#include "support/TempDir.hpp"

#include "Foundation/IO/Reader.hpp"
#include "Foundation/IO/OutputStream.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace IOTest {

/** A fresh folder, removed with everything in it at the end. */
class TempDir : public TestUtil::TempDir {
public:
  TempDir() :TestUtil::TempDir("io") {}

  std::string operator/(std::string_view name) const {
    return (path / name).string();
  }

  std::vector<std::string> List() const {
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(path))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

inline void
WriteFile(const std::string &path, std::string_view data)
{
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(data.data(), data.size());
  if (!f)
    throw std::runtime_error("cannot write " + path);
}

inline std::string
ReadFile(const std::string &path)
{
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

/** Hands out a string in pieces of at most @p piece bytes. */
class TrickleReader final : public Reader {
  std::string data;
  std::size_t position = 0, piece;

public:
  explicit TrickleReader(std::string _data, std::size_t _piece = 1)
    :data(std::move(_data)), piece(_piece) {}

  uint64_t GetSize() const noexcept override {
    return data.size();
  }

  std::size_t Read(std::span<std::byte> dest) override {
    const std::size_t n = std::min({dest.size(), piece, data.size() - position});
    std::memcpy(dest.data(), data.data() + position, n);
    position += n;
    return n;
  }

  std::size_t GetPosition() const noexcept {
    return position;
  }
};

/** Records the size of every write. */
class RecordingOutputStream final : public OutputStream {
public:
  std::string data;
  std::vector<std::size_t> writes;

  void Write(std::span<const std::byte> src) override {
    writes.push_back(src.size());
    data.append(reinterpret_cast<const char *>(src.data()), src.size());
  }
};

} // namespace IOTest
