#include "CSVReader.hpp"
#include "BufferedReader.hpp"

#include <boost/container/small_vector.hpp>

#include <array>
#include <cstring>
#include <stdexcept>

namespace {

constexpr std::size_t NONE = std::size_t(-1);

/**
 * Scans one record.  Offsets are relative to the start of the unread
 * bytes, which is where the record begins; "in" is the scan position,
 * "out" the write position of the field contents (behind "in" once quotes
 * were collapsed or a CR dropped).
 */
class RowScanner {
  BufferedReader &reader;
  const std::span<std::string_view> fields;

  char *base;
  std::size_t available;

  std::size_t in = 0, out = 0;

  /** number of fields found so far */
  unsigned count = 0;

  /** LF bytes consumed */
  unsigned lines = 0;

  /** the record did not fit and is being discarded */
  bool skipping = false;

public:
  RowScanner(BufferedReader &_reader,
             std::span<std::string_view> _fields) noexcept
    :reader(_reader), fields(_fields) {
    Update();
  }

  bool IsSkipping() const noexcept {
    return skipping;
  }

  unsigned GetLines() const noexcept {
    return lines;
  }

  unsigned Scan();

private:
  void Update() noexcept {
    const auto b = reader.GetBuffered();
    base = b.data();
    available = b.size();
  }

  /** makes the byte at in + offset available; false at end of input */
  bool Have(std::size_t offset = 0) {
    while (in + offset >= available)
      if (!Refill())
        return false;
    return true;
  }

  bool Refill();

  void Emit(std::size_t start, std::size_t end) noexcept {
    if (!skipping && count < fields.size())
      fields[count] = {base + start, end - start};
    ++count;
  }

  /**
   * Copies the run of bytes at "in" that need no decision (in a quoted
   * field: all but quote, CR and LF; unquoted: all but comma, space, CR
   * and LF) and returns its length.
   */
  template<bool quoted>
  std::size_t SkipOrdinary() noexcept {
    const std::size_t begin = in;
    if (out == in) {
      /* nothing collapsed yet: the bytes stay where they are */
      while (in < available && !IsSpecial<quoted>(base[in]))
        ++in;
      out = in;
    } else {
      while (in < available && !IsSpecial<quoted>(base[in]))
        base[out++] = base[in++];
    }
    return in - begin;
  }

  template<bool quoted>
  static bool IsSpecial(char ch) noexcept {
    static constexpr auto table = [] {
      std::array<bool, 256> t{};
      t['\r'] = t['\n'] = true;
      if (quoted)
        t['"'] = true;
      else
        t[','] = t[' '] = true;
      return t;
    }();
    return table[(unsigned char)ch];
  }

  void Put(char ch) noexcept {
    if (!skipping)
      base[out] = ch;
    ++out;
  }
};

bool
RowScanner::Refill()
{
  if (skipping) {
    /* nothing of a skipped record is kept */
    reader.Consume(in);
    in = out = 0;
    const bool result = reader.Fill();
    Update();
    return result;
  }

  /* the views found so far move with the buffer */
  const unsigned stored = std::min<std::size_t>(count, fields.size());
  boost::container::small_vector<std::size_t, 32> starts;
  for (unsigned i = 0; i < stored; ++i)
    starts.push_back(fields[i].data() - base);

  bool result = reader.Fill();
  Update();

  for (unsigned i = 0; i < stored; ++i)
    fields[i] = {base + starts[i], fields[i].size()};

  if (!result && !reader.IsEOF()) {
    /* the record does not fit into the largest buffer: scan on to its
       end without keeping anything */
    skipping = true;
    reader.Consume(in);
    in = out = 0;
    result = reader.Fill();
    Update();
  }

  return result;
}

unsigned
RowScanner::Scan()
{
  while (true) {
    /* one field */

    while (Have() && base[in] == ' ')
      ++in;

    bool quoted = false;
    if (Have() && base[in] == '"') {
      quoted = true;
      ++in;
    }

    /* the field start is adjusted below whenever the record is discarded
       in skip mode; only its position relative to "out" matters then */
    std::size_t start = out;
    std::size_t end = NONE;

    while (true) {
      if (!Have()) {
        /* end of input */
        if (in == 0 && count == 0 && !quoted && !skipping)
          return 0;

        if (quoted && end == NONE)
          throw std::runtime_error("CSV file ended in middle of quoted field");

        if (start > out)
          start = out;
        Emit(start, end == NONE ? out : end);
        if (in > 0 || count > 0)
          ++lines;
        reader.Consume(in);
        return count;
      }

      if (!skipping && end == NONE) {
        /* fast path over ordinary field bytes */
        const std::size_t n = quoted
          ? SkipOrdinary<true>()
          : SkipOrdinary<false>();
        if (n > 0)
          continue;
      }

      char ch = base[in];

      if (ch == '\r' && Have(1) && base[in + 1] == '\n') {
        /* CR LF: the LF takes the place of the CR */
        ++in;
        ch = '\n';
      }

      if (skipping && start > out)
        start = out;

      if (quoted && end == NONE) {
        /* inside the quotes */
        ++in;
        if (ch == '"') {
          if (Have() && base[in] == '"') {
            ++in;
            Put('"');
          } else {
            /* provisional end; the quote stays in the data in case
               text follows */
            end = out;
            Put('"');
          }
        } else {
          if (ch == '\n')
            ++lines;
          Put(ch);
        }
        continue;
      }

      switch (ch) {
      case ' ':
        if (end == NONE)
          end = out;
        Put(ch);
        ++in;
        continue;

      case '\r':
        /* a lone CR neither ends nor continues the field */
        Put(ch);
        ++in;
        continue;

      case ',':
        ++in;
        Emit(start, end == NONE ? out : end);
        break;

      case '\n':
        ++in;
        ++lines;
        Emit(start, end == NONE ? out : end);
        reader.Consume(in);
        return count;

      default:
        if (quoted && ch == '"') {
          /* the closing quote was part of the field after all; this
             one may close it again (handled above) */
          end = NONE;
          continue;
        }

        /* text after a provisional end: the field goes on (in a quoted
           field, in quoted mode again) */
        end = NONE;
        ++in;
        Put(ch);
        continue;
      }

      break;
    }
  }
}

/**
 * The common record read in place: one whole line in the buffer, without
 * a CR but the one before its LF, quotes only around whole fields that
 * hold none and end at a comma or the line end.  Anything else is left
 * to RowScanner (false).
 */
bool
ReadPlainRow(BufferedReader &reader, std::span<std::string_view> fields,
             unsigned &count_r) noexcept
{
  const auto buffered = reader.GetBuffered();
  const char *const begin = buffered.data();
  const char *const lf = static_cast<const char *>(
    std::memchr(begin, '\n', buffered.size()));
  if (lf == nullptr)
    return false;

  const char *row_end = lf;
  if (row_end > begin && row_end[-1] == '\r')
    --row_end;
  if (std::memchr(begin, '\r', row_end - begin) != nullptr)
    return false;

  unsigned count = 0;
  const char *p = begin;
  while (true) {
    while (p < row_end && *p == ' ')
      ++p;

    const char *start, *end;
    if (p < row_end && *p == '"') {
      start = p + 1;
      end = static_cast<const char *>(std::memchr(start, '"', row_end - start));
      if (end == nullptr)
        return false;

      p = end + 1;
      if (p < row_end && *p != ',')
        return false;
    } else {
      start = p;
      /* an empty last field has nothing to search; the guard also shows
         the compiler that the length is never negative */
      const char *comma = p < row_end
        ? static_cast<const char *>(std::memchr(p, ',', row_end - p))
        : nullptr;
      p = comma != nullptr ? comma : row_end;

      /* blanks before the comma are no part of the field */
      end = p;
      while (end > start && end[-1] == ' ')
        --end;
    }

    if (count < fields.size())
      fields[count] = {start, std::size_t(end - start)};
    ++count;

    if (p == row_end)
      break;
    ++p;
  }

  reader.Consume(lf + 1 - begin);
  reader.AddLines(1);
  count_r = count;
  return true;
}

} // namespace

unsigned
CSVReader::ReadRow(BufferedReader &reader, std::span<std::string_view> fields)
{
  while (true) {
    if (unsigned count; ReadPlainRow(reader, fields, count)) {
      const char *end = count <= fields.size()
        ? fields[count - 1].data() + fields[count - 1].size()
        : nullptr;
      for (std::size_t i = count; i < fields.size(); ++i)
        fields[i] = {end, 0};
      return count;
    }

    const unsigned first_line = reader.GetLineNumber() + 1;

    RowScanner scanner(reader, fields);
    const unsigned count = scanner.Scan();
    reader.AddLines(scanner.GetLines());

    if (scanner.IsSkipping()) {
      reader.ReportSkipped(first_line);
      continue;
    }

    /* the slots beyond the record: empty views at its end */
    const char *end = count > 0 && count <= fields.size()
      ? fields[count - 1].data() + fields[count - 1].size()
      : nullptr;
    for (std::size_t i = count; i < fields.size(); ++i)
      fields[i] = {end, 0};

    return count;
  }
}
