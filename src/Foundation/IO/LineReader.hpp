#pragma once

/**
 * A source of text lines.
 */
template<typename T>
class LineReader {
public:
  virtual ~LineReader() noexcept = default;

  /**
   * The next line without its line end, NUL-terminated; valid until the
   * next call.  nullptr at the end.
   */
  virtual T *ReadLine() = 0;
};

/** reads lines of narrow (UTF-8 or Latin-1) text */
class NLineReader : public LineReader<char> {
};
