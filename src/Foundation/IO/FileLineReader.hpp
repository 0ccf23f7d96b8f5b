#pragma once

#include "LineReader.hpp"
#include "FileReader.hpp"
#include "BufferedReader.hpp"

#include "Foundation/OS/Path.hpp"

/**
 * Reads the lines of a file.  A line too long for the buffer is skipped
 * and logged with the file name and its line number.
 */
class FileLineReaderA : public NLineReader {
  FileReader file;
  BufferedReader buffered;

public:
  /**
   * @throws std::system_error "Failed to open {}"
   */
  explicit FileLineReaderA(Path path);

  BufferedReader &GetBufferedReader() noexcept {
    return buffered;
  }

  char *ReadLine() override {
    return buffered.ReadLine();
  }
};
