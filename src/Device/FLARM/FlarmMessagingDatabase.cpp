#include "FlarmMessagingDatabase.hpp"
#include "SkippedLineLog.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/BufferedReader.hpp"
#include "Foundation/IO/CSVReader.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileType.hpp"
#include "Foundation/Util/CSV.hpp"
#include "Foundation/Util/StringStrip.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <array>
#include <functional>
#include <mutex>

std::optional<std::string>
SanitiseFlarmText(std::string_view text)
{
  if (!ValidateUTF8View(text))
    return std::nullopt;

  std::string result{text};
  for (char &ch : result)
    if ((unsigned char)ch < 0x20)
      ch = ' ';

  return result;
}

namespace {

/** "undefined" and blank texts mean "no value". */
[[gnu::pure]] bool
IsUndefined(std::string_view text) noexcept
{
  return text == "undefined" || StripString(text).empty();
}

std::string
CleanText(std::string_view text)
{
  auto s = SanitiseFlarmText(text);
  if (!s || IsUndefined(*s))
    return {};
  return std::move(*s);
}

void
HashCombine(std::uint64_t &h, std::string_view text) noexcept
{
  const std::uint64_t v = std::hash<std::string_view>{}(text);
  h ^= v + 0x9e3779b9 + (h << 6) + (h >> 2);
}

} // namespace

std::optional<FlarmMessagingRecord>
FlarmMessagingDatabase::Find(FlarmId id) const
{
  std::shared_lock lock{mutex};
  const auto i = map.find(id);
  if (i == map.end())
    return std::nullopt;
  return i->second;
}

std::size_t
FlarmMessagingDatabase::size() const noexcept
{
  std::shared_lock lock{mutex};
  return map.size();
}

bool
FlarmMessagingDatabase::Insert(const FlarmMessagingRecord &record)
{
  if (!record.id.IsDefined())
    return false;

  FlarmMessagingRecord r{record.id};
  r.pilot = CleanText(record.pilot);
  r.plane_type = CleanText(record.plane_type);
  r.registration = CleanText(record.registration);
  r.callsign = CleanText(record.callsign);
  r.frequency = record.frequency;

  std::unique_lock lock{mutex};
  return map.emplace(r.id, std::move(r)).second;
}

void
FlarmMessagingDatabase::Update(const FlarmMessagingRecord &message)
{
  if (!message.id.IsDefined())
    return;

  /* the message's text field: the first non-empty one in this order */
  const std::array<const std::string *, 4> texts{
    &message.registration, &message.pilot,
    &message.plane_type, &message.callsign,
  };

  std::size_t index = texts.size();
  std::optional<std::string> text;
  if (!message.frequency.IsValid()) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (!texts[i]->empty()) {
        index = i;
        text = SanitiseFlarmText(*texts[i]);
        if (!text)
          /* never store what cannot be shown */
          return;
        break;
      }
    }
  }

  std::unique_lock lock{mutex};
  auto &record = map.try_emplace(message.id, message.id).first->second;

  if (message.frequency.IsValid()) {
    record.frequency = message.frequency;
    return;
  }

  if (index >= texts.size())
    return;

  struct Field {
    std::string &value;
    std::uint8_t &stamp;
  };

  const std::array<Field, 4> fields{{
    {record.registration, record.registration_generation},
    {record.pilot, record.pilot_generation},
    {record.plane_type, record.plane_type_generation},
    {record.callsign, record.callsign_generation},
  }};

  const Field &field = fields[index];

  if (IsUndefined(*text))
    field.value.clear();
  else
    field.value = std::move(*text);

  if (field.stamp == record.generation && record.generation != 0) {
    /* this field came again: the device has begun a new round, and
       what the last round did not bring is stale */
    for (const auto &f : fields)
      if (f.stamp != record.generation)
        f.value.clear();

    record.generation = record.generation == 255
      ? 1
      : record.generation + 1;
  }

  field.stamp = record.generation;
}

std::uint64_t
FlarmMessagingDatabase::ComputeHash() const noexcept
{
  std::uint64_t h = 0;
  for (const auto &[id, r] : map) {
    HashCombine(h, id.Format());
    HashCombine(h, r.pilot);
    HashCombine(h, r.registration);
    HashCombine(h, r.plane_type);
    HashCombine(h, r.callsign);
  }
  return h;
}

bool
FlarmMessagingDatabase::IsChanged() const noexcept
{
  std::shared_lock lock{mutex};
  return ComputeHash() != saved_hash;
}

void
FlarmMessagingDatabase::MarkSaved() noexcept
{
  std::unique_lock lock{mutex};
  saved_hash = ComputeHash();
}

void
FlarmMessagingDatabase::MarkSaved(std::uint64_t hash) noexcept
{
  std::unique_lock lock{mutex};
  saved_hash = hash;
}

std::uint64_t
FlarmMessagingDatabase::WriteCSV(BufferedOutputStream &out) const
{
  out.Write("id,pilot,plane_type,registration,callsign\n");

  std::shared_lock lock{mutex};
  for (const auto &[id, r] : map) {
    out.Write(id.Format());
    out.WriteChar(',');
    WriteCSVField(out, r.pilot);
    out.WriteChar(',');
    WriteCSVField(out, r.plane_type);
    out.WriteChar(',');
    WriteCSVField(out, r.registration);
    out.WriteChar(',');
    WriteCSVField(out, r.callsign);
    out.WriteChar('\n');
  }

  return ComputeHash();
}

unsigned
ReadFlarmMessagingFile(BufferedReader &reader, FlarmMessagingDatabase &db,
                       std::string_view name)
{
  std::array<std::string_view, 5> fields;

  /* the header */
  if (CSVReader::ReadRow(reader, fields) == 0)
    return 0;

  SkippedLineLog skipped(name);
  unsigned n = 0;

  while (true) {
    const unsigned n_fields = CSVReader::ReadRow(reader, fields);
    if (n_fields == 0)
      break;

    if (n_fields != fields.size()) {
      /* a blank line is no record */
      if (n_fields != 1 || !fields[0].empty())
        skipped.Report(reader.GetLineNumber(),
                       "row without exactly 5 fields, skipped");
      continue;
    }

    std::string id_text{fields[0]};
    const FlarmId id = FlarmId::Parse(id_text.c_str(), nullptr);
    if (!id.IsDefined()) {
      skipped.Report(reader.GetLineNumber(), "row without an id, skipped");
      continue;
    }

    FlarmMessagingRecord record{id};
    record.pilot = fields[1];
    record.plane_type = fields[2];
    record.registration = fields[3];
    record.callsign = fields[4];

    if (db.Insert(record))
      ++n;
  }

  return n;
}

std::uint64_t
WriteFlarmMessagingFile(Path path, const FlarmMessagingDatabase &db)
{
  FileOutputStream file(path);
  BufferedOutputStream out(file);
  const auto hash = db.WriteCSV(out);
  out.Flush();
  file.Commit();
  return hash;
}

void
SaveFlarmMessagingFile(FlarmMessagingDatabase &db)
{
  const auto path = GetLocalFilePath(FileType::FLARMDATA, "flarm-msg-data.csv");
  db.MarkSaved(WriteFlarmMessagingFile(path, db));
}
