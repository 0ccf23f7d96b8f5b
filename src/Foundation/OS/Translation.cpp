#include "Translation.hpp"
#include "FileMapping.hpp"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::atomic<const LanguageResource *> active_language{nullptr};

/* Every language that has been active: kept for the rest of the run, so a
   text handed out by TranslateText() never dangles.  Reachable through
   this pointer, so it is not reported as a leak. */
std::mutex retired_mutex;
std::vector<std::unique_ptr<LanguageResource>> *retired_languages;

const char *
TranslateView(std::string_view key) noexcept
{
  const LanguageResource *language = active_language.load(std::memory_order_acquire);
  if (language == nullptr)
    return nullptr;
  return language->GetCatalog().LookupUsable(key);
}

} // namespace

LanguageResource::LanguageResource(std::span<const std::byte> image) noexcept
{
  catalog.Parse(image);
}

LanguageResource::LanguageResource(Path path)
  :mapping(std::make_unique<FileMapping>(path))
{
  catalog.Parse(mapping->GetSpan());
}

LanguageResource::~LanguageResource() noexcept = default;

void
SetActiveLanguage(std::unique_ptr<LanguageResource> resource) noexcept
{
  const std::lock_guard lock{retired_mutex};
  if (retired_languages == nullptr)
    retired_languages = new std::vector<std::unique_ptr<LanguageResource>>;

  const LanguageResource *next = resource.get();

  /* a built-in catalog that was active before is used again rather than
     kept twice, so switching back and forth does not grow the list */
  if (resource != nullptr && !resource->IsMapped()) {
    for (const auto &old : *retired_languages) {
      if (!old->IsMapped() &&
          old->GetCatalog().GetImage().data() == resource->GetCatalog().GetImage().data() &&
          old->GetCatalog().GetImage().size() == resource->GetCatalog().GetImage().size()) {
        next = old.get();
        resource.reset(); // never active, so nobody holds its texts
        break;
      }
    }
  }

  if (resource != nullptr) {
    try {
      retired_languages->push_back(std::move(resource));
    } catch (...) {
      /* without room in the list the language cannot be kept safely */
      return;
    }
  }

  active_language.store(next, std::memory_order_release);
}

const LanguageResource *
GetActiveLanguage() noexcept
{
  return active_language.load(std::memory_order_acquire);
}

const char *
TranslateText(const char *key) noexcept
{
  if (key == nullptr || *key == 0)
    return key;

  const char *translation = TranslateView(key);
  return translation != nullptr ? translation : key;
}

const char *
TranslateTextInContext(const char *context, const char *message) noexcept
{
  const std::size_t context_length = std::strlen(context);
  const std::size_t message_length = std::strlen(message);
  const std::size_t length = context_length + 1 + message_length;

  /* the combined key on the stack for the usual short texts */
  char small[256];
  std::string large;
  char *key = small;
  if (length >= sizeof(small)) {
    try {
      large.resize(length);
    } catch (...) {
      return message;
    }
    key = large.data();
  }
  std::memcpy(key, context, context_length);
  key[context_length] = '\x04';
  std::memcpy(key + context_length + 1, message, message_length);

  const std::string_view combined{key, length};
  const char *translation = TranslateView(combined);
  if (translation == nullptr || translation == combined)
    return message;
  return translation;
}

namespace {

/** The marker that starts a block ("# ", "* ", ...), or empty. */
std::string_view
BlockMarker(std::string_view line) noexcept
{
  std::size_t n = 0;
  while (n < line.size() && line[n] == '#')
    ++n;
  if (n > 0)
    return n < line.size() && line[n] == ' ' ? line.substr(0, n + 1)
                                             : std::string_view{};
  if (line.size() >= 2 && (line[0] == '*' || line[0] == '-') && line[1] == ' ')
    return line.substr(0, 2);
  return {};
}

std::string_view
Trim(std::string_view s) noexcept
{
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

} // namespace

std::string
TranslateDocument(std::string_view markdown)
{
  std::string out, marker, text;
  bool open = false;

  const auto flush = [&]{
    if (!open)
      return;
    out += marker;
    out += TranslateText(text.c_str());
    out += '\n';
    open = false;
  };

  while (!markdown.empty()) {
    const auto lf = markdown.find('\n');
    const std::string_view line = markdown.substr(0, lf);
    markdown.remove_prefix(lf == markdown.npos ? markdown.size() : lf + 1);

    const std::string_view trimmed = Trim(line);
    if (trimmed.empty()) {
      flush();
      out += '\n';
      continue;
    }

    const std::string_view m = BlockMarker(trimmed);
    /* a heading is one line; a new marker starts a new block */
    if (!m.empty() || (open && marker.starts_with('#'))) {
      flush();
      marker = m;
      text = Trim(trimmed.substr(m.size()));
      open = true;
      continue;
    }

    if (open) {
      text += ' ';
      text += trimmed;
    } else {
      marker.clear();
      text = trimmed;
      open = true;
    }
  }
  flush();
  return out;
}
