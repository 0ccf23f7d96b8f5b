#include "CupReader.hpp"
#include "Factory.hpp"
#include "SkippedLines.hpp"
#include "Waypoints.hpp"
#include "Foundation/IO/BufferedReader.hpp"
#include "Foundation/IO/CSVReader.hpp"
#include "Foundation/IO/Reader.hpp"
#include "Foundation/IO/Latin1Decoder.hpp"
#include "Foundation/Util/NumberParser.hpp"
#include "Foundation/Util/StringCompare.hpp"
#include "Foundation/Util/StringSplit.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr double FEET = 0.3048;
constexpr double STATUTE_MILE = 1609.344;
constexpr double NAUTICAL_MILE = 1852;

bool
RemoveEitherSuffix(std::string_view &s, std::string_view lower,
                   std::string_view upper) noexcept
{
  return RemoveSuffix(s, lower) || RemoveSuffix(s, upper);
}

Waypoint::Type
StyleToType(unsigned style) noexcept
{
  using Type = Waypoint::Type;
  switch (style) {
  case 2:
  case 4:
  case 5:
    return Type::Airport;
  case 3: return Type::Landable;
  case 6: return Type::MountainPass;
  case 7: return Type::MountainTop;
  case 8: return Type::TransmitterMast;
  case 9: return Type::Vor;
  case 10: return Type::Ndb;
  case 11: return Type::Tower;
  case 12: return Type::Dam;
  case 13: return Type::Tunnel;
  case 14: return Type::Bridge;
  case 15: return Type::PowerPlant;
  case 16: return Type::Castle;
  case 17: return Type::Intersection;
  case 18: return Type::Marker;
  case 19: return Type::ControlPoint;
  case 20: return Type::PgTakeOff;
  case 21: return Type::PgLandingZone;
  default: return Type::Turnpoint;
  }
}

/** a runway length or width: kept when above 0 and at most 30 km */
uint16_t
ParseRunwayDistance(std::string_view text) noexcept
{
  const auto metres = ParseCupDistance(text);
  if (!metres || !(*metres > 0) || *metres > 30000)
    return 0;
  return uint16_t(std::lround(*metres));
}

std::string
Decode(Latin1Decoder &decoder, std::string_view text)
{
  return std::string{DecodeTextLine(decoder, text)};
}

constexpr std::string_view TASK_MARKER = "-----Related Tasks-----";

} // namespace

std::optional<double>
ParseCupCoordinate(std::string_view text, bool longitude) noexcept
{
  if (text.empty())
    return std::nullopt;

  bool negative;
  switch (text.back()) {
  case 'N':
    if (longitude)
      return std::nullopt;
    negative = false;
    break;
  case 'S':
    if (longitude)
      return std::nullopt;
    negative = true;
    break;
  case 'E':
    if (!longitude)
      return std::nullopt;
    negative = false;
    break;
  case 'W':
    if (!longitude)
      return std::nullopt;
    negative = true;
    break;
  default:
    return std::nullopt;
  }
  text.remove_suffix(1);

  const auto [whole, fraction] = SplitString(text, '.');
  if (IsNullView(fraction) || fraction.size() != 3)
    return std::nullopt;

  const auto number = ParseUnsigned(whole);
  const auto thousandths = ParseUnsigned(fraction);
  if (!number || !thousandths)
    return std::nullopt;

  const unsigned minutes = *number % 100;
  /* "4875.000N" is not 49°15': such a row is unreadable */
  if (minutes >= 60)
    return std::nullopt;

  const double degrees = std::min<unsigned>(*number / 100, longitude ? 180 : 90);
  const double value = degrees + minutes / 60. + *thousandths / 60000.;
  return negative ? -value : value;
}

std::optional<double>
ParseCupDistance(std::string_view text) noexcept
{
  double factor;
  if (RemoveEitherSuffix(text, "ml", "ML"))
    factor = STATUTE_MILE;
  else if (RemoveEitherSuffix(text, "nm", "NM"))
    factor = NAUTICAL_MILE;
  else if (RemoveEitherSuffix(text, "ft", "FT"))
    factor = FEET;
  else if (RemoveEitherSuffix(text, "m", "M"))
    factor = 1;
  else
    return std::nullopt;

  const auto value = ParseDouble(text);
  if (!value)
    return std::nullopt;
  return *value * factor;
}

double
ParseCupTaskDistance(std::string_view text) noexcept
{
  double factor = 1;
  if (RemoveEitherSuffix(text, "ml", "ML"))
    factor = STATUTE_MILE;
  else if (RemoveEitherSuffix(text, "nm", "NM"))
    factor = NAUTICAL_MILE;
  else
    RemoveEitherSuffix(text, "m", "M");

  const auto value = ParseDouble(text);
  return value ? *value * factor : 0.;
}

namespace {

/** what the first row decides for the rest of the file */
struct RowState {
  /* the old layout until a header names "rwwidth" */
  bool has_width = false;
  bool first = true;
};

/**
 * Reads one row into the sink: the header, the task marker (true), a
 * comment, a skipped row or a waypoint.  The sink decodes the text (or
 * keeps it for decoding later, in the same order), fills in missing
 * elevations and receives the waypoints and the skipped lines.
 */
template<typename Sink>
bool
ReadRow(const WaypointFactory &factory, Sink &sink, RowState &state,
        std::array<std::string_view, 14> &fields, unsigned n, unsigned line)
{
  if (state.first) {
    state.first = false;

    /* let a byte-order mark fix the file's encoding */
    if (fields[0].starts_with("\xef\xbb\xbf"))
      fields[0] = sink.DecodeMark(fields[0], line);

    if (n > 3 && StringIsEqualIgnoreCase(fields[3], "lat")) {
      state.has_width = n > 9 && StringIsEqualIgnoreCase(fields[9], "rwwidth");
      return false;
    }
  }

  if (n == 1 && StringIsEqualIgnoreCase(fields[0], TASK_MARKER))
    return true;

  if ((n == 1 && fields[0].empty()) || fields[0].starts_with('*'))
    return false;

  if (n <= 4) {
    sink.Skip(line);
    return false;
  }

  const auto latitude = ParseCupCoordinate(fields[3], false);
  const auto longitude = ParseCupCoordinate(fields[4], true);
  if (!latitude || !longitude || fields[0].empty()) {
    sink.Skip(line);
    return false;
  }

  Waypoint wp = factory.Create(GeoPoint::FromDegrees(*longitude, *latitude).Normalize());
  wp.name = sink.Text(fields[0]);
  wp.shortname = sink.Text(fields[1]);

  /* elevation */
  bool fallback = false;
  {
    std::optional<double> elevation;
    std::string_view e = fields[5];
    if (n > 5 && !e.empty()) {
      if (RemoveEitherSuffix(e, "ft", "FT")) {
        if (const auto v = ParseDouble(e))
          elevation = *v * FEET;
      } else if (RemoveEitherSuffix(e, "m", "M")) {
        elevation = ParseDouble(e);
      }
    }

    if (elevation)
      wp.SetElevation(*elevation, ElevationSource::File);
    else
      fallback = true;
  }

  if (n > 6 && !fields[6].empty())
    if (const auto style = ParseUnsigned(fields[6]))
      wp.type = StyleToType(*style);

  wp.flags.turn_point = true;

  const unsigned freq_column = state.has_width ? 10 : 9;
  const unsigned desc_column = state.has_width ? 11 : 10;

  if (wp.IsLandable()) {
    if (n > freq_column && !fields[freq_column].empty())
      wp.radio_frequency = RadioFrequency::Parse(fields[freq_column]);

    if (n > 8 && !fields[8].empty())
      wp.runway.length = ParseRunwayDistance(fields[8]);

    if (state.has_width && n > 9 && !fields[9].empty())
      wp.runway.width = ParseRunwayDistance(fields[9]);

    if (n > 7 && !fields[7].empty())
      if (const auto direction = ParseUnsigned(fields[7]);
          direction && *direction <= 360)
        wp.runway.direction = *direction == 360 ? 0 : *direction;
  }

  if (n > desc_column) {
    if (fields[desc_column].starts_with("Hotspot"))
      wp.type = Waypoint::Type::ThermalHotspot;
    wp.comment = sink.Text(fields[desc_column]);
  }

  if (n > 12)
    wp.details = sink.Text(fields[12]);

  if (n > 13 && !fields[13].empty())
    for (const std::string_view name : StringSplitter{fields[13], ';'})
      if (!name.empty())
        wp.files.push_back(sink.Text(name));

  sink.Add(std::move(wp), fallback, line);
  return false;
}

/** Passes every row on at once: reading on the calling thread. */
class DirectSink {
  const WaypointFactory &factory;
  Waypoints &waypoints;
  SkippedLines &skipped;
  Latin1Decoder decoder;

public:
  DirectSink(const WaypointFactory &_factory, Waypoints &_waypoints,
             SkippedLines &_skipped) noexcept
    :factory(_factory), waypoints(_waypoints), skipped(_skipped) {}

  std::string_view DecodeMark(std::string_view field, unsigned) {
    return DecodeTextLine(decoder, field);
  }

  std::string Text(std::string_view field) {
    return Decode(decoder, field);
  }

  void Skip(unsigned line) noexcept {
    skipped.Add(line);
  }

  void Add(Waypoint &&wp, bool fallback, unsigned) {
    if (fallback)
      factory.FallbackElevation(wp);
    waypoints.Append(std::move(wp));
  }
};

bool
IsAscii(std::string_view s) noexcept
{
  unsigned char bits = 0;
  for (const char ch : s)
    bits |= (unsigned char)ch;
  return bits < 0x80;
}

/**
 * A piece of a file read on its own thread: the rows that start in it
 * (the last one may run on past its end), kept in file order until the
 * calling thread passes them on.  Text that is not ASCII stays undecoded
 * (the decoder's mode depends on everything before it); so do the
 * byte-order mark and the missing elevations.
 */
struct Piece {
  /** where it starts in the file and how far rows may start */
  std::size_t begin = 0, end = 0;

  enum class Kind : uint8_t { SKIPPED, OVERLONG, MARK, WAYPOINT };

  struct Event {
    unsigned line;
    Kind kind;
    /* for WAYPOINT: its text needs the decoder, its elevation the
       terrain */
    bool decode = false, fallback = false;
  };

  std::vector<Event> events;
  /* made shared here: the calling thread only links them in */
  std::vector<std::shared_ptr<Waypoint>> waypoints;
  std::vector<std::string> marks;

  /** the state after the piece */
  RowState state;

  /** bytes and lines read */
  std::size_t length = 0;
  unsigned lines = 0;

  bool marker = false;

  /** a record too long for the reader was skipped: the row after it may
      start beyond the end */
  bool overlong = false;

  /** what stopped the piece; csv_error when the text ended inside a
      quoted field */
  std::exception_ptr fatal;
  bool csv_error = false;

  std::atomic<bool> done{false};

  /* the sink */

  bool decode = false;

  std::string_view DecodeMark(std::string_view field, unsigned line) {
    marks.emplace_back(field);
    events.push_back({line, Kind::MARK});
    field.remove_prefix(3);
    return field.empty() ? std::string_view{} : field;
  }

  std::string Text(std::string_view field) {
    if (!IsAscii(field))
      decode = true;
    return std::string{field};
  }

  void Skip(unsigned line) {
    events.push_back({line, Kind::SKIPPED});
  }

  void Add(Waypoint &&wp, bool fallback, unsigned line) {
    waypoints.push_back(std::make_shared<Waypoint>(std::move(wp)));
    events.push_back({line, Kind::WAYPOINT, decode, fallback});
    decode = false;
  }

  void Clear() noexcept {
    events.clear();
    waypoints.clear();
    marks.clear();
    length = 0;
    lines = 0;
    marker = overlong = csv_error = false;
    fatal = nullptr;
    decode = false;
  }
};

/** The bytes of a text from a position on, and how many were taken. */
class TextReader final : public Reader {
  std::string_view rest;
  std::size_t position = 0;

public:
  explicit TextReader(std::string_view text) noexcept :rest(text) {}

  uint64_t GetSize() const noexcept override {
    return 0;
  }

  std::size_t GetPosition() const noexcept {
    return position;
  }

  std::size_t Read(std::span<std::byte> dest) noexcept override {
    const std::size_t n = std::min(dest.size(), rest.size());
    if (n > 0)
      std::memcpy(dest.data(), rest.data(), n);
    rest.remove_prefix(n);
    position += n;
    return n;
  }
};

constexpr std::size_t UNBOUNDED = std::size_t(-1);

/**
 * Reads the rows of @p text that start at @p begin up to @p end
 * (UNBOUNDED: to the end of the text or the task marker) into the piece.
 */
void
ReadPiece(Piece &piece, std::string_view text, std::size_t begin,
          std::size_t end, RowState state,
          const WaypointFactory &factory) noexcept
{
  piece.Clear();
  piece.begin = begin;
  try {
    TextReader source(text.substr(begin));
    BufferedReader reader(source);
    reader.SetOverlongHandler([&piece](unsigned line) {
      piece.events.push_back({line, Piece::Kind::OVERLONG});
      piece.overlong = true;
    });

    const std::size_t bound = end == UNBOUNDED ? UNBOUNDED : end - begin;
    std::array<std::string_view, 14> fields;
    while (source.GetPosition() - reader.GetBuffered().size() < bound) {
      unsigned n;
      try {
        n = CSVReader::ReadRow(reader, fields);
      } catch (...) {
        piece.fatal = std::current_exception();
        piece.csv_error = true;
        break;
      }

      /* the row after a skipped record may lie beyond the end: the
         caller reads on from here in one go */
      if (n == 0 || (piece.overlong && end != UNBOUNDED))
        break;

      if (ReadRow(factory, piece, state, fields, n, reader.GetLineNumber())) {
        piece.marker = true;
        break;
      }
    }

    piece.length = source.GetPosition() - reader.GetBuffered().size();
    piece.lines = reader.GetLineNumber();
    piece.state = state;
  } catch (...) {
    piece.fatal = std::current_exception();
    piece.csv_error = false;
  }
}

constexpr std::size_t PREFETCH = 8;

/** the parts of a waypoint that the database reads when it is appended */
inline void
Prefetch(const Waypoint &wp) noexcept
{
  const char *p = reinterpret_cast<const char *>(&wp);
  for (std::size_t i = 0; i < sizeof(wp); i += 64)
    __builtin_prefetch(p + i);
  __builtin_prefetch(wp.name.data());
  __builtin_prefetch(wp.shortname.data());
}

/**
 * Passes the pieces' rows on in file order on the calling thread: the
 * decoder, the terrain, the skipped lines and the reader's line number
 * see exactly what reading row by row would have shown them.
 */
class Replayer {
  const WaypointFactory &factory;
  Waypoints &waypoints;
  BufferedReader &reader;
  SkippedLines &skipped;
  const std::exception_ptr read_error;
  Latin1Decoder decoder;

  void SetLine(unsigned line) noexcept {
    if (line > reader.GetLineNumber())
      reader.AddLines(line - reader.GetLineNumber());
  }

  void DecodeText(std::string &s) {
    s = Decode(decoder, s);
  }

public:
  Replayer(const WaypointFactory &_factory, Waypoints &_waypoints,
           BufferedReader &_reader, SkippedLines &_skipped,
           std::exception_ptr _read_error) noexcept
    :factory(_factory), waypoints(_waypoints), reader(_reader),
     skipped(_skipped), read_error(std::move(_read_error)) {}

  /**
   * @return true at the task marker
   * @throws what stopped the piece, decoder errors
   */
  bool Replay(Piece &piece) {
    const unsigned base = reader.GetLineNumber();
    std::size_t next_waypoint = 0, next_mark = 0;
    for (const Piece::Event &e : piece.events) {
      const unsigned line = base + e.line;
      switch (e.kind) {
      case Piece::Kind::SKIPPED:
        SetLine(line);
        skipped.Add(line);
        break;

      case Piece::Kind::OVERLONG:
        reader.ReportSkipped(line);
        break;

      case Piece::Kind::MARK:
        SetLine(line);
        DecodeTextLine(decoder, piece.marks[next_mark++]);
        break;

      case Piece::Kind::WAYPOINT:
        {
          SetLine(line);
          /* made on another core: ask for the ones after it early */
          if (next_waypoint + PREFETCH < piece.waypoints.size())
            Prefetch(*piece.waypoints[next_waypoint + PREFETCH]);
          auto &ptr = piece.waypoints[next_waypoint++];
          Waypoint &wp = *ptr;
          if (e.decode) {
            DecodeText(wp.name);
            DecodeText(wp.shortname);
            DecodeText(wp.comment);
            DecodeText(wp.details);
            for (std::string &file : wp.files)
              DecodeText(file);
          }
          if (e.fallback)
            factory.FallbackElevation(wp);
          waypoints.Append(std::move(ptr));
        }
        break;
      }
    }

    SetLine(base + piece.lines);

    if (piece.fatal) {
      /* reading on would have met the read error first */
      if (piece.csv_error && read_error)
        std::rethrow_exception(read_error);
      std::rethrow_exception(piece.fatal);
    }

    const bool marker = piece.marker;
    piece.Clear();
    piece.waypoints.shrink_to_fit();
    return marker;
  }
};

/** Cuts @p text from @p begin on into pieces of about @p size bytes, at
    line starts. */
std::vector<std::unique_ptr<Piece>>
SplitCup(std::string_view text, std::size_t begin, std::size_t size)
{
  std::vector<std::unique_ptr<Piece>> pieces;
  while (begin < text.size()) {
    std::size_t end = text.size();
    if (text.size() - begin > size) {
      const std::size_t lf = text.find('\n', begin + size - 1);
      if (lf != text.npos)
        end = lf + 1;
    }

    auto &piece = pieces.emplace_back(std::make_unique<Piece>());
    piece->begin = begin;
    piece->end = end;
    begin = end;
  }
  return pieces;
}

/**
 * What the threads that read pieces share.  They are not waited for (on
 * a busy machine a thread may start late): the last one frees it.
 */
struct SharedRead {
  std::string text;
  RowState state;
  WaypointFactory factory;
  std::vector<std::unique_ptr<Piece>> pieces;
  std::atomic<std::size_t> next{0};

  explicit SharedRead(const WaypointFactory &_factory) noexcept
    :factory(_factory) {}

  bool HasWork() const noexcept {
    return next.load(std::memory_order_relaxed) < pieces.size();
  }

  /** Reads the next piece nobody took yet; false when there is none. */
  bool Take() noexcept {
    const std::size_t i = next.fetch_add(1);
    if (i >= pieces.size())
      return false;

    Piece &piece = *pieces[i];
    ReadPiece(piece, text, piece.begin, piece.end, state, factory);
    piece.done.store(true, std::memory_order_release);
    piece.done.notify_one();
    return true;
  }

  /** Takes no more pieces. */
  void Stop() noexcept {
    next.store(pieces.size());
  }
};

/**
 * Starts a thread that reads pieces; it first starts the next of
 * @p count, so that the caller pays for one start only.
 */
void
StartReaders(const std::shared_ptr<SharedRead> &shared, unsigned count) noexcept
{
  try {
    std::thread([shared, count] {
      if (count > 1 && shared->HasWork())
        StartReaders(shared, count - 1);
      while (shared->Take()) {}
    }).detach();
  } catch (const std::system_error &) {
    /* no more threads: fewer do the work */
  }
}

/**
 * Waits until the piece of @p size bytes is done, reading others
 * meanwhile while there are some.
 *
 * @return false when its thread took much longer than reading it takes
 */
bool
WaitFor(SharedRead &shared, const Piece &piece, std::size_t size) noexcept
{
  /* a thread reads more than 50 MB/s */
  const auto limit = std::max<std::chrono::steady_clock::duration>(
    std::chrono::microseconds(200), std::chrono::microseconds(size / 50));
  std::chrono::steady_clock::time_point deadline{};
  while (!piece.done.load(std::memory_order_acquire)) {
    if (shared.Take())
      continue;

    const auto now = std::chrono::steady_clock::now();
    if (deadline == std::chrono::steady_clock::time_point{})
      deadline = now + limit;
    else if (now >= deadline)
      return false;
    std::this_thread::yield();
  }
  return true;
}

/** Reads the whole rest of the reader into memory and its rows on
    several threads. */
bool
ParseInParallel(const WaypointFactory &factory, Waypoints &waypoints,
                BufferedReader &reader, std::string_view source_name,
                const SeeYouReadOptions &options)
{
  const auto shared = std::make_shared<SharedRead>(factory);
  std::string &text = shared->text;

  /* after a read error, the lines before it are read as they would have
     been */
  const std::exception_ptr read_error = ReadRestWhole(reader, text);

  SkippedLines skipped(source_name);
  Replayer replayer(factory, waypoints, reader, skipped, read_error);

  /* the first row alone: it tells the layout of the others */
  Piece head;
  ReadPiece(head, text, 0, 1, RowState{}, factory);
  if (head.overlong)
    ReadPiece(head, text, 0, UNBOUNDED, RowState{}, factory);
  const RowState state = shared->state = head.state;
  std::size_t position = head.length;
  const bool head_overlong = head.overlong;
  if (replayer.Replay(head))
    return true;

  const unsigned max_threads = options.threads > 0
    ? options.threads
    : std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  auto &pieces = shared->pieces;
  if (!head_overlong)
    pieces = SplitCup(text, position,
                      std::max(options.min_piece,
                               (text.size() - position) / (4 * max_threads) + 1));

  /* where the pieces start and end, apart from the pieces that the
     threads write */
  std::vector<std::size_t> cuts;
  cuts.reserve(pieces.size() + 1);
  for (const auto &piece : pieces)
    cuts.push_back(piece->begin);
  cuts.push_back(text.size());

  /* the other threads read the pieces in file order; this one passes
     them on as they are done */
  struct Stopper {
    SharedRead &shared;
    ~Stopper() noexcept {
      /* an error or the marker ends the reading */
      shared.Stop();
    }
  } stopper{*shared};

  if (pieces.size() > 1)
    StartReaders(shared, std::min<std::size_t>(max_threads, pieces.size()));

  /* a piece read here because its thread was too slow */
  Piece own;

  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::size_t begin = cuts[i], end = cuts[i + 1];
    if (position >= end)
      /* a row of an earlier piece took it whole */
      continue;

    Piece *piece = pieces[i].get();
    if (!WaitFor(*shared, *piece, end - begin))
      /* its thread does not get to run (a busy machine): read it here,
         and the thread's result is never looked at */
      piece = &own;

    if (piece == &own || begin != position)
      /* also when the cut was inside a quoted field: read it from where
         that row really ended */
      ReadPiece(*piece, text, position, end, state, factory);

    const bool last = piece->overlong;
    if (last)
      ReadPiece(*piece, text, position, UNBOUNDED, state, factory);

    position += piece->length;
    if (replayer.Replay(*piece))
      return true;

    if (last)
      break;
  }

  if (read_error)
    std::rethrow_exception(read_error);
  return false;
}

} // namespace

bool
ParseSeeYouFile(const WaypointFactory &factory, Waypoints &waypoints,
                BufferedReader &reader, std::string_view source_name)
{
  return ParseSeeYouFile(factory, waypoints, reader, source_name,
                         SeeYouReadOptions{});
}

bool
ParseSeeYouFile(const WaypointFactory &factory, Waypoints &waypoints,
                BufferedReader &reader, std::string_view source_name,
                const SeeYouReadOptions &options)
{
  if (options.threads != 1)
    return ParseInParallel(factory, waypoints, reader, source_name, options);

  SkippedLines skipped(source_name);
  DirectSink sink(factory, waypoints, skipped);
  RowState state;
  std::array<std::string_view, 14> fields;

  while (true) {
    const unsigned n = CSVReader::ReadRow(reader, fields);
    if (n == 0)
      return false;

    if (ReadRow(factory, sink, state, fields, n, reader.GetLineNumber()))
      return true;
  }
}
