#pragma once

#include "LineReader.hpp"
#include "BufferedReader.hpp"

/**
 * Reads lines from any Reader through a BufferedReader.
 */
class BufferedLineReader : public NLineReader {
  BufferedReader buffered;

public:
  explicit BufferedLineReader(Reader &reader)
    :buffered(reader) {}

  BufferedReader &GetBufferedReader() noexcept {
    return buffered;
  }

  char *ReadLine() override {
    return buffered.ReadLine();
  }
};
