#pragma once

#include "Foundation/IO/OutputStream.hpp"
#include "Foundation/IO/Reader.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace StorageTest {

class StringStream final : public OutputStream {
public:
  std::string data;
  void Write(std::span<const std::byte> src) override {
    data.append((const char *)src.data(), src.size());
  }
};

/** Reads a string; @p known_size false makes GetSize() say 0. */
class StringReader final : public Reader {
  std::string data;
  std::size_t position = 0;
  bool known_size;

public:
  explicit StringReader(std::string _data, bool _known_size = true)
    :data(std::move(_data)), known_size(_known_size) {}

  uint64_t GetSize() const noexcept override {
    return known_size ? data.size() : 0;
  }

  std::size_t Read(std::span<std::byte> dest) override {
    const std::size_t n = std::min(dest.size(), data.size() - position);
    std::memcpy(dest.data(), data.data() + position, n);
    position += n;
    return n;
  }
};

/** Records the progress; IsCancelled() runs a hook of the test. */
class TestEnvironment final : public OperationEnvironment {
public:
  std::function<bool()> cancel;
  std::vector<unsigned> ranges, positions;
  std::string text;

  void SetProgressRange(unsigned r) noexcept override { ranges.push_back(r); }
  void SetProgressPosition(unsigned p) noexcept override { positions.push_back(p); }
  void SetProgressExtra(unsigned) noexcept override {}
  bool IsCancelled() const noexcept override { return cancel && cancel(); }
  void SetCancelHandler(CancelHandler) noexcept override {}
  void Sleep(std::chrono::nanoseconds) noexcept override {}
  void SetErrorMessage(const char *) noexcept override {}
  void SetText(const char *t) noexcept override { text = t; }
};

/** Everything below @p root (links not followed): relative path to
    "F:"+content, "D" or "L:"+target. */
inline std::map<std::string, std::string>
Snapshot(const std::filesystem::path &root)
{
  namespace fs = std::filesystem;
  std::map<std::string, std::string> m;
  for (auto i = fs::recursive_directory_iterator(root);
       i != fs::recursive_directory_iterator(); ++i) {
    const auto rel = fs::relative(i->path(), root).string();
    if (i->is_symlink())
      m[rel] = "L:" + fs::read_symlink(i->path()).string();
    else if (i->is_directory())
      m[rel] = "D";
    else {
      std::string content;
      FILE *f = fopen(i->path().c_str(), "rb");
      char buffer[4096];
      std::size_t n;
      while (f != nullptr && (n = fread(buffer, 1, sizeof(buffer), f)) > 0)
        content.append(buffer, n);
      if (f != nullptr)
        fclose(f);
      m[rel] = "F:" + content;
    }
  }
  return m;
}

/** Runs a shell command; its exit code. */
inline int
Shell(const std::string &command)
{
  return std::system(command.c_str());
}

} // namespace StorageTest
