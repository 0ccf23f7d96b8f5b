#include "ProfileFile.hpp"
#include "ProfileMap.hpp"
#include "CredentialStore.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/FileLineReader.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/IO/FileReader.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <span>
#include <string>

bool
IsProfileKey(std::string_view key) noexcept
{
  if (key.empty())
    return false;
  for (const char ch : key)
    if (!(ch >= 'A' && ch <= 'Z') && !(ch >= 'a' && ch <= 'z') &&
        !(ch >= '0' && ch <= '9') && ch != '_')
      return false;
  return true;
}

std::optional<ProfileLine>
ParseProfileLine(std::string_view line) noexcept
{
  if (line.empty() || line.front() == '#')
    return std::nullopt;

  const auto eq = line.find('=');
  if (eq == line.npos || eq == 0)
    return std::nullopt;

  /* any other key is no key of ours: a profile must never turn into a
     script or another file when it is written back */
  const std::string_view key = line.substr(0, eq);
  if (!IsProfileKey(key))
    return std::nullopt;

  std::string_view value = line.substr(eq + 1);

  if (!value.empty() && value.front() == '"') {
    value.remove_prefix(1);
    const auto end = value.find('"');
    if (end == value.npos)
      return std::nullopt;
    value = value.substr(0, end);
  }

  return ProfileLine{key, value};
}

void
WriteProfileLine(BufferedOutputStream &os, std::string_view key,
                 std::string_view value)
{
  if (!IsProfileKey(key)) {
    LogFormat("Profile: key '{}' cannot be saved", key);
    return;
  }

  std::string mended;
  if (value.find_first_of("\r\n") != value.npos) {
    /* a line end would split the entry; the key is logged, never the
       value, which may be private */
    mended.assign(value);
    for (char &ch : mended)
      if (ch == '\r' || ch == '\n')
        ch = ' ';
    value = mended;
    LogFormat("Profile: line break in the value of '{}' saved as a blank", key);
  }

  if (!value.empty() && value.front() == '"') {
    /* neither form reads back a value that begins with a quote */
    LogFormat("Profile: the value of '{}' begins with a double quote and is saved empty", key);
    os.Format("{}=\"\"\n", key);
  } else if (value.find('"') != value.npos)
    /* unquoted, the value is the rest of the line, quotes included */
    os.Format("{}={}\n", key, value);
  else
    os.Format("{}=\"{}\"\n", key, value);
}

namespace {

/** Puts @p value in front of the list under @p list_key. */
void
PrependToList(ProfileMap &map, std::string_view list_key, std::string_view value)
{
  if (value.empty())
    return;

  const std::string_view list = map.GetView(list_key);
  if (list.empty()) {
    map.SetString(list_key, value);
    return;
  }

  std::string joined{value};
  joined += ProfileMap::PATH_LIST_SEPARATOR;
  joined += list;
  map.SetString(list_key, joined);
}

/** Appends @p value to the list under @p list_key. */
void
AppendToList(ProfileMap &map, std::string_view list_key, std::string_view value)
{
  if (value.empty())
    return;

  std::string joined{map.GetView(list_key)};
  if (!joined.empty())
    joined += ProfileMap::PATH_LIST_SEPARATOR;
  joined += value;
  map.SetString(list_key, joined);
}

/** Stores one entry read from a file, translating the old keys. */
void
StoreEntry(ProfileMap &map, std::string_view key, std::string_view value)
{
  if (key.starts_with("Vega"))
    return;

  if (key == "AirspaceFile")
    PrependToList(map, "AirspaceFileList", value);
  else if (key == "AdditionalAirspaceFile")
    AppendToList(map, "AirspaceFileList", value);
  else if (key == "WPFile")
    PrependToList(map, "WPFileList", value);
  else if (key == "AdditionalWPFile")
    AppendToList(map, "WPFileList", value);
  else if (key == "WatchedWPFile")
    AppendToList(map, "WatchedWPFileList", value);
  else if (key == "AirfieldFile")
    AppendToList(map, "AirfieldFileList", value);
  else {
    map.SetString(key, value);

    if (key == "InputFile" && !map.Exists("InputFileList"))
      map.SetString("InputFileList", value);
  }
}

} // namespace

unsigned
Profile::LoadFile(ProfileMap &map, Path path)
{
  FileLineReaderA reader{path};

  unsigned ignored = 0;
  char *line;
  while ((line = reader.ReadLine()) != nullptr) {
    const std::string_view text{line};
    if (const auto entry = ParseProfileLine(text))
      StoreEntry(map, entry->key, entry->value);
    else if (!text.empty() && text.front() != '#') {
      ++ignored;
      LogFormat("Ignored line {} of {}: no valid entry",
                reader.GetBufferedReader().GetLineNumber(), path);
    }
  }
  return ignored + reader.GetBufferedReader().GetSkippedCount();
}

namespace {

constexpr bool
IsBlank(std::string_view line) noexcept
{
  return line.find_first_not_of(" \t\r") == line.npos;
}

std::string
LowerKey(std::string_view key)
{
  std::string lower;
  for (const char ch : key)
    if (ch != ' ' && ch != '\t' && ch != '"')
      lower.push_back(ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch);
  return lower;
}

/** A broken line whose key names a password, key or token, or one of
    the keys the credential store holds (an account's user name too): it
    may hold a secret in plain text, which the data folder must never
    keep. */
bool
MayHoldSecret(std::string_view line)
{
  const std::string lower = LowerKey(line.substr(0, line.find('=')));
  for (const std::string_view word : {"password", "passwd", "key", "secret", "token"})
    if (lower.find(word) != lower.npos)
      return true;
  for (const std::string_view key : CredentialStore::PROFILE_KEYS)
    if (lower.find(LowerKey(key)) != lower.npos)
      return true;
  return false;
}

/** The lines of an existing file that a rewrite loses. */
struct UnreadLines {
  /** those kept for the pilot, in file order */
  std::string kept;
  unsigned n = 0;
  /** lines too long to read */
  unsigned overlong = 0;
  /** line numbers left out because they may hold a secret */
  std::string secret_lines;
};

/**
 * The lines of an existing file that a rewrite loses because they hold
 * no entry: comments, broken lines, lines too long to read.  None when
 * the file cannot be read.
 */
UnreadLines
FindUnreadLines(Path path) noexcept
{
  UnreadLines result;
  try {
    FileLineReaderA reader{path};
    /* LoadFile() has reported them already */
    reader.GetBufferedReader().SetOverlongHandler([](unsigned) {});

    char *line;
    while ((line = reader.ReadLine()) != nullptr) {
      const std::string_view text{line};
      if (IsBlank(text) || ParseProfileLine(text))
        continue;

      ++result.n;
      if (MayHoldSecret(text)) {
        if (!result.secret_lines.empty())
          result.secret_lines += ", ";
        result.secret_lines += std::to_string(reader.GetBufferedReader().GetLineNumber());
      } else {
        result.kept.append(text);
        result.kept += '\n';
      }
    }
    result.overlong = reader.GetBufferedReader().GetSkippedCount();
    result.n += result.overlong;
  } catch (...) {
    return {};
  }
  return result;
}

/**
 * Before a rewrite drops lines of the old file that were not understood
 * (a hand-written comment, a mistyped entry), keeps those lines in
 * "<name>.bak", replacing an older one: they are the user's and have no
 * other copy.  Only those lines: the rest of the old file may hold a
 * password that was just moved to the credential store, and a broken
 * line that may hold one is left out as well.
 *
 * @throws std::system_error when the copy cannot be written
 */
void
KeepUnreadLines(Path path)
{
  const UnreadLines unread = FindUnreadLines(path);
  if (unread.n == 0)
    return;

  const AllocatedPath backup =
    AllocatedPath::FromUTF8(std::string{path.ToStringView()} + ".bak");

  if (!unread.kept.empty()) {
    FileOutputStream os{backup, FileOutputStream::Mode::CreateViaTemporary, 0600};
    os.Write(std::as_bytes(std::span<const char>{unread.kept.data(), unread.kept.size()}));
    os.Commit();
    LogFormat("Saving {} drops {} {} it cannot read (comments or broken entries); they are kept in {}",
              path, unread.n, unread.n == 1 ? "line" : "lines", backup);
  } else
    LogFormat("Saving {} drops {} {} it cannot read (comments or broken entries)",
              path, unread.n, unread.n == 1 ? "line" : "lines");

  if (!unread.secret_lines.empty())
    LogFormat("Lines {} of {} may hold a password and are not kept", unread.secret_lines, path);
  if (unread.overlong > 0)
    LogFormat("{} {} of {} too long to be kept", unread.overlong,
              unread.overlong == 1 ? "line is" : "lines are", path);
}

} // namespace

void
Profile::SaveFile(const ProfileMap &map, Path path)
{
  if (const AllocatedPath parent = path.GetParent(); !parent.IsNull())
    Directory::CreateRecursive(parent);

  KeepUnreadLines(path);

  /* a new profile is private to the user: it may carry a password hash
     and account details */
  FileOutputStream file{path, FileOutputStream::Mode::CreateViaTemporary, 0600};
  BufferedOutputStream os{file};

  for (const auto &[key, value] : map)
    WriteProfileLine(os, key, value);

  os.Flush();

  /* syncs the temporary file before it replaces the old one */
  file.Commit();
}
