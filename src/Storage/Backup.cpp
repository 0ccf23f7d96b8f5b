#include "Backup.hpp"
#include "Tar.hpp"
#include "StorageHooks.hpp"
#include "StorageManager.hpp"
#include "Foundation/IO/FileReader.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/IO/Reader.hpp"
#include "Foundation/Formatter/NumberFormatter.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileScan.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/Exception.hpp"
#include "Foundation/Util/UTF8.hpp"
#include "Device/Port/OperationCancelled.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <set>
#include <stdexcept>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

ArchiveProgress::ArchiveProgress(OperationEnvironment &_env,
                                 std::uint64_t _total) noexcept
  :env(_env), total(_total),
   range(unsigned(std::max<std::uint64_t>(_total / 1024, 1)))
{
  env.SetProgressRange(range);
  env.SetProgressPosition(0);
}

void
ArchiveProgress::SetPosition(std::uint64_t bytes) noexcept
{
  done = std::min(bytes, total);
  const std::uint64_t kib = done / 1024;
  env.SetProgressPosition(done < total && kib < range ? unsigned(kib) : range);
  UpdateText(name);
}

void
ArchiveProgress::SetName(std::string_view _name) noexcept
{
  name = _name;
  UpdateText(name);
}

void
ArchiveProgress::UpdateText(std::string_view _name) noexcept
{
  char a[32], b[32];
  FormatByteSize(a, sizeof(a), done);
  FormatByteSize(b, sizeof(b), total);
  std::string text;
  if (!_name.empty()) {
    text = _name;
    text += '\n';
  }
  text += a;
  text += " / ";
  text += b;
  env.SetText(text.c_str());
}

std::string
MakeBackupFileName(const std::tm &t)
{
  return fmt::format("zeplor_backup_{:04d}{:02d}{:02d}_{:02d}{:02d}{:02d}.tar",
                     t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                     t.tm_hour, t.tm_min, t.tm_sec);
}

std::string
FormatDeviceNotFound(const char *word)
{
  char buffer[64];
  snprintf(buffer, sizeof(buffer), TranslateText("%s device not found."), word);
  return buffer;
}

std::string
MakeEntryName(Path data_dir, Path file)
{
  const Path relative = file.RelativeTo(data_dir);
  std::string name{relative.IsNull() ? file.GetBase().c_str()
                                     : relative.c_str()};
  std::replace(name.begin(), name.end(), '\\', '/');
  name.erase(0, name.find_first_not_of('/'));
  return name;
}

static std::string
MessageOr(std::exception_ptr e, const char *fallback)
{
  const std::string message = GetFullMessage(e);
  return ValidateUTF8View(message) ? message : std::string{TranslateText(fallback)};
}

/** Counts what goes through, so that the progress of a file can follow
    its position. */
class CountingOutputStream final : public OutputStream {
  OutputStream &next;
  std::uint64_t position = 0;

public:
  explicit CountingOutputStream(OutputStream &_next) noexcept :next(_next) {}

  std::uint64_t GetPosition() const noexcept { return position; }

  void Write(std::span<const std::byte> src) override {
    next.Write(src);
    position += src.size();
  }
};

/** A backup to a file is flushed, and its progress moved, every 4 MiB. */
class BackupSyncCheckpoint {
  static constexpr std::uint64_t STEP = 4194304;

  FileOutputStream &file;
  const CountingOutputStream &counter;
  ArchiveProgress &progress;
  std::uint64_t last = 0, threshold = STEP;

public:
  BackupSyncCheckpoint(FileOutputStream &_file,
                       const CountingOutputStream &_counter,
                       ArchiveProgress &_progress) noexcept
    :file(_file), counter(_counter), progress(_progress) {}

  void operator()(bool force) {
    const std::uint64_t position = counter.GetPosition();
    if (!force && position < threshold)
      return;
    if (position == last)
      return;
    file.Sync();
    last = position;
    threshold = position + STEP;
    progress.SetPosition(position);
  }
};

namespace {

struct ArchiveItem {
  AllocatedPath path;
  std::string name;
  std::uint64_t size;
  unsigned mode;
};

class CollectVisitor final : public File::Visitor {
  Path data_dir;
  const BackupFilter &filter;

public:
  std::vector<ArchiveItem> items;

  CollectVisitor(Path _data_dir, const BackupFilter &_filter) noexcept
    :data_dir(_data_dir), filter(_filter) {}

  void Visit(Path path, Path) override {
    std::string name = MakeEntryName(data_dir, path);
    if (filter && filter(name))
      return;
    items.push_back({AllocatedPath{path}, std::move(name),
                     File::GetSize(path), 0644});
  }
};

} // namespace

bool
CreateBackup(Path data_dir, OutputStream &out, const BackupFilter &filter,
             OperationEnvironment &env, unsigned &count, std::string &error)
{
  count = 0;

  CollectVisitor visitor{data_dir, filter};
  try {
    Directory::VisitAll(data_dir, visitor, true);
  } catch (...) {
    error = MessageOr(std::current_exception(), N_("Operation failed."));
    return false;
  }

  std::uint64_t total = 1024;
  for (const auto &i : visitor.items)
    total += i.size + (512 - i.size % 512) % 512 + 512;

  ArchiveProgress progress{env, total};
  progress.UpdateText(TranslateText("Creating backup"));

  CountingOutputStream counter{out};
  auto *file = dynamic_cast<FileOutputStream *>(&out);
  std::optional<BackupSyncCheckpoint> checkpoint;
  if (file != nullptr)
    checkpoint.emplace(*file, counter, progress);

  try {
    for (const auto &item : visitor.items) {
      if (env.IsCancelled())
        throw OperationCancelled();

      progress.SetName(item.name);
      if (!checkpoint)
        progress.Advance(512);

      try {
        FileReader reader{item.path};
        const std::uint64_t size = reader.GetSize();
        TarWriter::AddFile(counter, item.name, reader, size, item.mode,
                           [&](std::uint64_t n){
          if (env.IsCancelled())
            throw OperationCancelled();
          if (checkpoint)
            (*checkpoint)(false);
          else
            progress.Advance(n);
        });
        ++count;
        if (!checkpoint)
          progress.Advance((512 - size % 512) % 512);
      } catch (const OperationCancelled &) {
        throw;
      } catch (const std::exception &e) {
        throw std::runtime_error(fmt::format("Failed adding file: {}: {}",
                                             item.name, e.what()));
      } catch (...) {
        throw std::runtime_error(fmt::format("Failed adding file: {}",
                                             item.name));
      }
    }

    progress.SetName(TranslateText("Finalizing backup"));
    TarWriter::Finish(counter);
    if (checkpoint)
      (*checkpoint)(true);
    else
      progress.Advance(1024);
    progress.SetPosition(total);
    return true;
  } catch (const OperationCancelled &) {
    error = TranslateText("Backup cancelled.");
    return false;
  } catch (...) {
    error = MessageOr(std::current_exception(), N_("Backup failed."));
    return false;
  }
}

void
CopyFileReplacing(Path from, Path to)
{
  FileReader reader{from};
  FileOutputStream out{to, FileOutputStream::Mode::CreateViaTemporary};
  CopyReaderToStream(reader, out);
  out.Commit();
}

void
MoveFileReplacing(Path from, Path to)
{
  if (rename(from.c_str(), to.c_str()) == 0)
    return;
  if (errno != EXDEV)
    throw std::system_error(errno, std::system_category(),
                            fmt::format("Failed to move {} to {}",
                                        from.c_str(), to.c_str()));
  CopyFileReplacing(from, to);
  unlink(from.c_str());
}

namespace {

enum class Kind { NONE, DIRECTORY, FILE, OTHER };

Kind
LKind(const std::string &path) noexcept
{
  struct stat st;
  if (lstat(path.c_str(), &st) != 0)
    return errno == ENOENT ? Kind::NONE : Kind::OTHER;
  if (S_ISDIR(st.st_mode))
    return Kind::DIRECTORY;
  if (S_ISREG(st.st_mode))
    return Kind::FILE;
  return Kind::OTHER;
}

/** Removes what is at @p path (a tree, or a link itself). */
void
RemoveAny(const std::string &path) noexcept
{
  if (LKind(path) == Kind::DIRECTORY)
    Directory::RemoveRecursive(Path{path.c_str()});
  else
    unlink(path.c_str());
}

std::vector<std::string_view>
SplitComponents(std::string_view name)
{
  std::vector<std::string_view> parts;
  while (true) {
    const auto slash = name.find('/');
    parts.push_back(name.substr(0, slash));
    if (slash == name.npos)
      return parts;
    name.remove_prefix(slash + 1);
  }
}

/** A name the restore accepts: plain components, no control characters,
    nothing of its own temporary folders. */
bool
IsAcceptableName(std::string_view name) noexcept
{
  if (name.empty() ||
      std::any_of(name.begin(), name.end(), [](char c){
        return (unsigned char)c < 0x20 || c == 0x7f;
      }))
    return false;
  const auto parts = SplitComponents(name);
  if (parts.front() == RESTORE_TMP || parts.front() == RESTORE_OLD)
    return false;
  return std::none_of(parts.begin(), parts.end(), [](std::string_view p){
    return p.empty() || p == "." || p == "..";
  });
}

/**
 * Whether @p relative below @p base may be written: every existing
 * folder on the way is a real folder (no link), and what exists at the
 * end is a regular file.
 */
bool
IsSafeDestination(const std::string &base, std::string_view relative) noexcept
{
  const auto parts = SplitComponents(relative);
  std::string path = base;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    path += '/';
    path += parts[i];
    const Kind kind = LKind(path);
    if (kind == Kind::NONE)
      return true;
    if (i + 1 < parts.size() ? kind != Kind::DIRECTORY : kind != Kind::FILE)
      return false;
  }
  return true;
}

/** Creates the missing folders of @p relative's parent below @p base,
    remembering them; false where something else is in the way. */
bool
CreateParents(const std::string &base, std::string_view relative,
              std::vector<std::string> *created)
{
  const auto parts = SplitComponents(relative);
  std::string path = base;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    path += '/';
    path += parts[i];
    switch (LKind(path)) {
    case Kind::DIRECTORY:
      continue;
    case Kind::NONE:
      if (mkdir(path.c_str(), 0777) != 0 && LKind(path) != Kind::DIRECTORY)
        throw std::system_error(errno, std::system_category(),
                                fmt::format("Failed to create {}", path));
      if (created != nullptr)
        created->push_back(path);
      continue;
    default:
      return false;
    }
  }
  return true;
}

struct PlannedMove {
  std::string source, destination;
};

struct JournalEntry {
  std::string destination;
  /** where the old file was put aside; empty when there was none */
  std::string saved;
};

/** Puts back what the moves changed; false when something could not
    be, which then stays in ".restore_old". */
bool
RollBack(const std::vector<JournalEntry> &journal,
         const std::vector<std::string> &created) noexcept
{
  bool all = true;
  for (auto i = journal.rbegin(); i != journal.rend(); ++i) {
    if (i->saved.empty()) {
      if (unlink(i->destination.c_str()) != 0 && errno != ENOENT) {
        LogFormat("Restore: could not remove {}", i->destination);
        all = false;
      }
    } else if (rename(i->saved.c_str(), i->destination.c_str()) != 0) {
      LogFormat("Restore: could not put back {}; the old file is {}",
                i->destination, i->saved);
      all = false;
    }
  }
  for (auto i = created.rbegin(); i != created.rend(); ++i)
    rmdir(i->c_str());
  return all;
}

} // namespace

bool
RestoreBackup(Reader &archive, Path data_dir, const BackupFilter &filter,
              OperationEnvironment &env, unsigned &restored, unsigned &failed,
              std::string &error)
{
  return RestoreBackup(archive, data_dir, filter, env, restored, failed,
                       error, MoveFileReplacing);
}

bool
RestoreBackup(Reader &archive, Path data_dir, const BackupFilter &filter,
              OperationEnvironment &env, unsigned &restored, unsigned &failed,
              std::string &error, const RestoreMoveFunction &move)
{
  restored = failed = 0;

  const std::string base{data_dir.c_str()};
  const std::string tmp = base + '/' + RESTORE_TMP;
  const std::string old = base + '/' + RESTORE_OLD;

  /* a leftover of an interrupted restore goes first */
  RemoveAny(tmp);
  mkdir(tmp.c_str(), 0777);
  if (LKind(tmp) != Kind::DIRECTORY) {
    error = TranslateText("Failed to create restore temp directory.");
    return false;
  }

  const std::uint64_t total = archive.GetSize();
  ArchiveProgress progress{env, total};
  progress.UpdateText(TranslateText("Restoring backup"));
  const auto advance = [&progress](std::uint64_t n){ progress.Advance(n); };

  std::vector<std::string> extracted;
  std::set<std::string> extracted_set;

  /* 1: everything into the temporary folder; the data is not touched */
  try {
    TarReader tar{archive};
    TarReader::Entry entry;
    while (tar.Next(entry)) {
      if (env.IsCancelled())
        throw OperationCancelled();
      progress.Advance(512);
      progress.SetName(entry.name);
      const std::uint64_t padding = (512 - entry.size % 512) % 512;

      if (entry.type != TarReader::Type::FILE) {
        if (entry.type == TarReader::Type::OTHER)
          LogFormat("Restore: skipped '{}' (tar type {})", entry.name,
                    entry.type_flag);
        tar.SkipEntry(advance);
        progress.Advance(padding);
        continue;
      }

      if (filter && filter(entry.name)) {
        tar.SkipEntry(advance);
        progress.Advance(padding);
        continue;
      }

      const std::string target = tmp + '/' + entry.name;
      if (!IsAcceptableName(entry.name) ||
          !CreateParents(tmp, entry.name, nullptr) ||
          LKind(target) == Kind::DIRECTORY) {
        LogFormat("Restore: refused entry '{}'", entry.name);
        ++failed;
        tar.SkipEntry(advance);
        progress.Advance(padding);
        continue;
      }

      try {
        FileOutputStream out{Path{target.c_str()},
                             FileOutputStream::Mode::CreateInPlace};
        tar.ExtractEntry(out, advance);
        out.Commit();
      } catch (const OperationCancelled &) {
        throw;
      } catch (const std::exception &e) {
        throw std::runtime_error(fmt::format("Failed extracting: {}: {}",
                                             entry.name, e.what()));
      } catch (...) {
        throw std::runtime_error(fmt::format("Failed extracting: {}",
                                             entry.name));
      }
      progress.Advance(padding);

      if (extracted_set.insert(entry.name).second)
        extracted.push_back(entry.name);
    }
    /* what the archive held is not all restored */
    failed += tar.GetSkippedCount();
  } catch (const OperationCancelled &) {
    RemoveAny(tmp);
    failed = 1;
    error = TranslateText("Restore cancelled.");
    return false;
  } catch (...) {
    RemoveAny(tmp);
    failed = 1;
    error = MessageOr(std::current_exception(), N_("Restore failed."));
    return false;
  }

  /* 2: where each file goes; a top-level file of an older layout goes
     into its type folder unless that name is taken */
  std::vector<PlannedMove> plan;
  for (const auto &name : extracted) {
    std::string destination = name;
    const std::string source = tmp + '/' + name;
    if (name.find('/') == name.npos) {
      if (const char *dir = guess_data_file_directory(Path{source.c_str()});
          dir != nullptr && *dir != 0) {
        std::string candidate = std::string{dir} + '/' + name;
        std::replace(candidate.begin(), candidate.end(), '\\', '/');
        if (!extracted_set.contains(candidate) &&
            LKind(base + '/' + candidate) == Kind::NONE &&
            IsAcceptableName(candidate) &&
            IsSafeDestination(base, candidate))
          destination = std::move(candidate);
      }
    }

    if (!IsSafeDestination(base, destination)) {
      LogFormat("Restore: refused '{}': something other than a folder or a "
                "file is in its way", destination);
      ++failed;
      continue;
    }
    plan.push_back({source, base + '/' + destination});
  }

  /* 3: into place, each old file put aside first, so that a cancel or a
     failed move can put everything back */
  RemoveAny(old);
  mkdir(old.c_str(), 0777);

  std::vector<JournalEntry> journal;
  std::vector<std::string> created;
  try {
    if (LKind(old) != Kind::DIRECTORY)
      throw std::runtime_error("Failed to create restore directory.");

    unsigned n = 0;
    for (const auto &m : plan) {
      if (env.IsCancelled())
        throw OperationCancelled();

      const std::string relative = m.destination.substr(base.size() + 1);
      if (!CreateParents(base, relative, &created) ||
          !IsSafeDestination(base, relative))
        throw std::runtime_error(fmt::format("Failed to restore {}", relative));

      JournalEntry j{m.destination, {}};
      if (LKind(m.destination) == Kind::FILE) {
        j.saved = old + '/' + std::to_string(n++);
        if (rename(m.destination.c_str(), j.saved.c_str()) != 0)
          throw std::system_error(errno, std::system_category(),
                                  fmt::format("Failed to move {}", relative));
      }
      journal.push_back(j);
      move(Path{m.source.c_str()}, Path{m.destination.c_str()});
    }
  } catch (...) {
    const bool cancelled = [] {
      try { throw; } catch (const OperationCancelled &) { return true; }
      catch (...) { return false; }
    }();
    if (RollBack(journal, created))
      RemoveAny(old);
    else
      LogFormat("Restore: what could not be put back stays in {}", old);
    RemoveAny(tmp);
    restored = 0;
    failed = std::max(failed, 1u);
    error = cancelled ? std::string{TranslateText("Restore cancelled.")}
                      : MessageOr(std::current_exception(), N_("Restore failed."));
    return false;
  }

  restored = unsigned(plan.size());
  if (!Directory::RemoveRecursive(Path{old.c_str()}))
    LogFormat("Restore: could not remove {}", old);
  RemoveAny(tmp);
  progress.SetPosition(total);
  return true;
}

void
BackupJob::Run(OperationEnvironment &env)
{
  env.SetText(TranslateText("Creating backup"));
  if (GetDataPaths().empty()) {
    failed = true;
    error = TranslateText("No primary data path.");
    return;
  }
  const Path data_dir = GetPrimaryDataPath();

  const auto device = FindStorageDeviceForPath(target.c_str());
  if (!device) {
    failed = true;
    error = FormatDeviceNotFound(TranslateTextInContext("Storage", "Target"));
    return;
  }

  left_out.clear();
  for (const auto &path : get_files_being_written()) {
    if (path.IsNull())
      continue;
    const Path relative = Path{path}.RelativeTo(data_dir);
    if (!relative.IsNull() && !relative.empty())
      left_out.push_back(MakeEntryName(data_dir, path));
  }

  /* a device that writes in place would keep a partial archive, which
     the list would offer as a backup: it goes again on failure */
  bool existed = true;
  try {
    existed = device->OpenRead(file_name) != nullptr;
  } catch (...) {
    existed = false;
  }

  try {
    auto out = device->OpenWrite(file_name, true);
    const BackupFilter filter = [this](std::string_view name){
      /* what an interrupted restore left behind is no data of the
         pilot's; the restore would refuse it anyway */
      const auto top = name.substr(0, name.find('/'));
      return IsBuiltinBackupExclusion(name) ||
        top == RESTORE_TMP || top == RESTORE_OLD ||
        std::find(left_out.begin(), left_out.end(), name) != left_out.end();
    };
    if (CreateBackup(data_dir, *out, filter, env, count, error))
      out->Commit();
    else
      failed = true;
  } catch (...) {
    failed = true;
    error = GetFullMessage(std::current_exception());
  }

  if (failed && !existed)
    device->DeleteFile(file_name);
}

void
RestoreJob::Run(OperationEnvironment &env)
{
  env.SetText(TranslateText("Restoring backup"));
  if (GetDataPaths().empty()) {
    failed = true;
    error = TranslateText("No primary data path.");
    return;
  }

  const auto device = FindStorageDeviceForPath(source.c_str());
  if (!device) {
    failed = true;
    error = FormatDeviceNotFound(TranslateTextInContext("Storage", "Source"));
    return;
  }

  std::unique_ptr<Reader> reader;
  try {
    reader = device->OpenRead(backup_file);
  } catch (...) {
    failed = true;
    error = GetFullMessage(std::current_exception());
    return;
  }

  if (!RestoreBackup(*reader, GetPrimaryDataPath(), IsBuiltinBackupExclusion,
                     env, restored, failed_count, error))
    failed = true;
}
