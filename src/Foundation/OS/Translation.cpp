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
