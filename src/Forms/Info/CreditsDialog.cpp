#include "CreditsDialog.hpp"
#include "ProgramInfo.hpp"
#include "Forms/UIGlobals.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Resources/Resources.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <zlib.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

std::unique_ptr<char[]>
DecompressDocument(std::span<const std::byte> data)
{
  if (data.empty())
    return nullptr;

  const std::size_t size = data.size() * 8;
  auto buffer = std::make_unique<char[]>(size + 1);

  z_stream z{};
  if (inflateInit2(&z, 31) != Z_OK)
    return nullptr;

  z.next_in = reinterpret_cast<Bytef *>(const_cast<std::byte *>(data.data()));
  z.avail_in = uInt(data.size());
  z.next_out = reinterpret_cast<Bytef *>(buffer.get());
  z.avail_out = uInt(size);

  const int result = inflate(&z, Z_FINISH);
  const std::size_t length = size - z.avail_out;
  inflateEnd(&z);

  if (result != Z_STREAM_END)
    return nullptr;

  buffer[length] = 0;
  return buffer;
}

namespace {

/** Appends formatted pieces to a fixed buffer, each cut at a whole
    character when the buffer is full. */
class AboutBuilder {
  char buffer[1024];
  std::size_t length = 0;

public:
  AboutBuilder() noexcept { buffer[0] = 0; }

  [[gnu::format(printf, 2, 3)]]
  void Append(const char *fmt, ...) noexcept {
    if (length + 1 >= sizeof(buffer))
      return;
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buffer + length, sizeof(buffer) - length, fmt, ap);
    va_end(ap);
    CropIncompleteUTF8(buffer + length);
    length += std::strlen(buffer + length);
  }

  const char *c_str() const noexcept { return buffer; }
};

static constexpr const char *web_addresses[] = {
  "https://zeplor.org",
  "https://zeplor.org/manual",
  "https://zeplor.org/source",
};

static std::string
Document(const char *name)
{
  auto text = DecompressDocument(FindDocumentResource(name));
  /* one that does not inflate shows an empty page */
  return text != nullptr ? std::string(text.get()) : std::string();
}

} // namespace

std::string
BuildAboutText(bool dark)
{
  const ProgramInfo info = get_program_info();

  AboutBuilder b;
  b.Append("![%s Logo](resource:IDB_LOGO_HD)", info.name);
  b.Append(" ![%s](resource:IDB_LOGO_SPONSOR_HD)", "Zeplor Friends");
  b.Append("\n\n![%s](resource:%s)\n\n**Version %s**", info.name,
           dark ? "IDB_TITLE_HD_WHITE" : "IDB_TITLE_HD", info.version);
  b.Append(" (git %s)", info.revision);
  b.Append("\n\n%s\n", TranslateText("Visit us at:"));
  for (const char *address : web_addresses)
    b.Append("[%s](%s)\n", address, address);
  return b.c_str();
}

std::vector<TextPage>
MakeCreditsPages(bool dark)
{
  const ProgramInfo info = get_program_info();

  char news_title[64];
  std::snprintf(news_title, sizeof(news_title), "%s %s", info.name,
                TranslateText("News"));
  CropIncompleteUTF8(news_title);

  return {
    {TranslateText("About"), BuildAboutText(dark), true},
    {news_title, TranslateDocument(Document("news")), true},
    {TranslateText("Authors"), Document("authors"), true},
    {TranslateText("News"), Document("changelog"), false},
    {"Third-party", Document("notices"), true},
    {TranslateText("License"), Document("license"), false},
  };
}

void
dlgCreditsShowModal(UI::SingleWindow &parent)
{
  const DialogLook &look = UIGlobals::GetDialogLook();
  PagedTextDialog dialog(parent, look, TranslateText("Credits"),
                         MakeCreditsPages(look.dark_mode));
  dialog.ShowModal();
}
