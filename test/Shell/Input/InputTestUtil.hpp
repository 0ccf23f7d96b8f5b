#pragma once

#include "Foundation/IO/LineReader.hpp"
#include "Shell/Input/InputConfig.hpp"
#include "Shell/Input/InputParser.hpp"

#include <sstream>
#include <string>
#include <vector>

namespace InputTest {

/** Lines of a text, as a file would give them. */
class StringLineReader final : public NLineReader {
  std::vector<std::string> lines;
  std::size_t next = 0;

public:
  explicit StringLineReader(const std::string &text) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
  }

  char *ReadLine() override {
    return next < lines.size() ? lines[next++].data() : nullptr;
  }
};

inline void
Parse(InputConfig &config, const std::string &text,
      std::string_view name = "test.zpi")
{
  StringLineReader reader(text);
  ParseInputFile(config, reader, name);
}

/** The handler names of a chain, first to run first. */
std::vector<std::string> ChainNames(const InputConfig &config, unsigned event);

/** The arguments of a chain, first to run first. */
std::vector<std::string> ChainArguments(const InputConfig &config, unsigned event);

} // namespace InputTest
