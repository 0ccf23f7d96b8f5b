#include "FontFiles.hpp"
#include "Font.hpp"
#include "FreeType.hpp"
#include "Foundation/OS/FileUtil.hpp"

#include <climits>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

constexpr const char *regular_candidates[] = {
  "arial.ttf", "Arial.ttf", "tahoma.ttf", "Tahoma.ttf", "segoeui.ttf",
  "verdana.ttf", "Verdana.ttf",
  "ttf-dejavu/DejaVuSansCondensed.ttf", "dejavu/DejaVuSansCondensed.ttf",
  "DejaVuSansCondensed.ttf",
  "roboto/Roboto-Regular.ttf", "Roboto-Regular.ttf",
  "ttf-droid/DroidSans.ttf", "droid/DroidSans.ttf", "DroidSans.ttf",
  "ttf-bitstream-vera/Vera.ttf", "Vera.ttf",
  "msttcorefonts/Arial.ttf", "corefonts/arial.ttf",
  "freefont/FreeSans.ttf", "freefont-ttf/FreeSans.ttf",
  "unifont/unifont.ttf", "corefonts/tahoma.ttf",
};

constexpr const char *bold_candidates[] = {
  "arialbd.ttf", "Arialbd.ttf", "tahomabd.ttf", "Tahomabd.ttf",
  "segoeuib.ttf", "verdanab.ttf", "Verdanab.ttf",
  "ttf-dejavu/DejaVuSansCondensed-Bold.ttf",
  "dejavu/DejaVuSansCondensed-Bold.ttf", "DejaVuSansCondensed-Bold.ttf",
  "roboto/Roboto-Bold.ttf", "Roboto-Bold.ttf",
  "ttf-droid/DroidSans-Bold.ttf", "droid/DroidSans-Bold.ttf",
  "DroidSans-Bold.ttf",
  "ttf-bitstream-vera/VeraBd.ttf", "VeraBd.ttf",
  "msttcorefonts/Arial_Bold.ttf", "corefonts/arialbd.ttf",
  "freefont/FreeSansBold.ttf", "freefont-ttf/FreeSansBold.ttf",
};

constexpr const char *italic_candidates[] = {
  "ariali.ttf", "Ariali.ttf", "segoeuii.ttf", "verdanai.ttf", "Verdanai.ttf",
  "ttf-dejavu/DejaVuSansCondensed-Oblique.ttf",
  "dejavu/DejaVuSansCondensed-Oblique.ttf",
  "DejaVuSansCondensed-Oblique.ttf",
  "roboto/Roboto-Italic.ttf", "Roboto-Italic.ttf",
  "ttf-bitstream-vera/VeraIt.ttf", "VeraIt.ttf",
  "msttcorefonts/Arial_Italic.ttf", "corefonts/ariali.ttf",
  "freefont/FreeSansOblique.ttf", "freefont-ttf/FreeSansOblique.ttf",
};

constexpr const char *bold_italic_candidates[] = {
  "arialbi.ttf", "Arialbi.ttf", "segoeuiz.ttf", "verdanaz.ttf",
  "Verdanaz.ttf",
  "ttf-dejavu/DejaVuSansCondensed-BoldOblique.ttf",
  "dejavu/DejaVuSansCondensed-BoldOblique.ttf",
  "DejaVuSansCondensed-BoldOblique.ttf",
  "roboto/Roboto-BoldItalic.ttf", "Roboto-BoldItalic.ttf",
  "ttf-bitstream-vera/VeraBI.ttf", "VeraBI.ttf",
  "msttcorefonts/Arial_Bold_Italic.ttf", "corefonts/arialbi.ttf",
  "freefont/FreeSansBoldOblique.ttf", "freefont-ttf/FreeSansBoldOblique.ttf",
};

constexpr const char *monospace_candidates[] = {
  "cour.ttf", "Cour.ttf", "consola.ttf", "Consola.ttf", "lucon.ttf",
  "Lucon.ttf",
  "ttf-dejavu/DejaVuSansMono.ttf", "dejavu/DejaVuSansMono.ttf",
  "DejaVuSansMono.ttf",
  "ttf-droid/DroidSansMono.ttf", "droid/DroidSansMono.ttf",
  "DroidSansMono.ttf",
  "ttf-bitstream-vera/VeraMono.ttf", "VeraMono.ttf",
  "msttcorefonts/cour.ttf", "freefont/FreeMono.ttf",
};

/* faces for the scripts the fonts above lack, each used where the chosen
   face has no glyph: one file per script (CJK, Telugu), its candidates in
   search order */
constexpr const char *cjk_candidates[] = {
  "droid/DroidSansFallbackFull.ttf", "DroidSansFallbackFull.ttf",
};
constexpr const char *telugu_candidates[] = {
  "lohit-telugu/Lohit-Telugu.ttf", "Lohit-Telugu.ttf",
};
constexpr std::span<const char *const> fallback_candidates[] = {
  cjk_candidates, telugu_candidates,
};

FontFileSet font_files;
std::vector<AllocatedPath> fallback_files;

FT_Library ft_library = nullptr;

/** The program's own file, or null when it cannot be read. */
AllocatedPath
ReadProgramPath()
{
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer));
  if (n <= 0 || std::size_t(n) >= sizeof(buffer))
    return nullptr;
  return AllocatedPath::FromUTF8(std::string_view{buffer, std::size_t(n)});
}

/** $XDG_DATA_HOME/fonts, else $HOME/.local/share/fonts; only absolute ones. */
AllocatedPath
GetUserFontFolder()
{
  const char *data_home = std::getenv("XDG_DATA_HOME");
  if (data_home != nullptr && *data_home == '/')
    return AllocatedPath::Build(std::string_view{data_home}, "fonts");

  const char *home = std::getenv("HOME");
  if (home != nullptr && *home == '/')
    return AllocatedPath::Build(std::string_view{home}, ".local/share/fonts");

  return nullptr;
}

} // namespace

FT_Library
GetFreeTypeLibrary() noexcept
{
  return ft_library;
}

std::span<const char *const>
GetFontCandidates(FontStyle style) noexcept
{
  switch (style) {
  case FontStyle::REGULAR:
    return regular_candidates;
  case FontStyle::BOLD:
    return bold_candidates;
  case FontStyle::ITALIC:
    return italic_candidates;
  case FontStyle::BOLD_ITALIC:
    return bold_italic_candidates;
  case FontStyle::MONOSPACE:
    return monospace_candidates;
  }
  return {};
}

AllocatedPath
GetProgramFontFolder(Path program)
{
  const std::string_view s = program.ToStringView();
  const auto slash = s.find_last_of("/\\");
  if (slash == s.npos)
    return AllocatedPath::FromUTF8(std::string_view{"fonts"});
  return AllocatedPath::FromUTF8(std::string{s.substr(0, slash + 1)} + "fonts");
}

std::vector<AllocatedPath>
GetFontFolders()
{
  /* the first two are looked up once per process */
  static const AllocatedPath program_folder = [] {
    const AllocatedPath program = ReadProgramPath();
    return program.IsNull() ? AllocatedPath{} : GetProgramFontFolder(program);
  }();
  static const AllocatedPath user_folder = GetUserFontFolder();

  std::vector<AllocatedPath> folders;
  if (!program_folder.IsNull())
    folders.push_back(program_folder.Clone());
  if (!user_folder.IsNull())
    folders.push_back(user_folder.Clone());
  folders.push_back(AllocatedPath::FromUTF8("/usr/share/fonts/truetype"));
  folders.push_back(AllocatedPath::FromUTF8("/usr/share/fonts/TTF"));
  folders.push_back(AllocatedPath::FromUTF8("/usr/share/fonts"));
  return folders;
}

AllocatedPath
FindFontFile(std::span<const char *const> candidates,
             std::span<const AllocatedPath> folders)
{
  for (const char *candidate : candidates) {
    if (IsAbsolutePath(candidate)) {
      if (File::IsRegular(candidate))
        return AllocatedPath::FromUTF8(candidate);
      continue;
    }

    for (const auto &folder : folders) {
      AllocatedPath path = AllocatedPath::Build(Path{folder}, candidate);
      if (!path.IsNull() && File::IsRegular(path))
        return path;
    }
  }

  return nullptr;
}

FontFileSet
FindFontFiles(std::span<const AllocatedPath> folders)
{
  FontFileSet set;
  for (unsigned i = 0; i < kFontStyleCount; ++i)
    set.files[i] = FindFontFile(GetFontCandidates(FontStyle(i)), folders);
  return set;
}

Path
ChooseFontFile(const FontFileSet &files,
               const FontDescription &description) noexcept
{
  Path path;
  if (description.bold && description.italic)
    path = files.Get(FontStyle::BOLD_ITALIC);
  if (path.empty() && description.italic)
    path = files.Get(FontStyle::ITALIC);
  if (path.empty() && description.monospace)
    path = files.Get(FontStyle::MONOSPACE);
  if (path.empty() && description.bold)
    path = files.Get(FontStyle::BOLD);
  if (path.empty())
    path = files.Get(FontStyle::REGULAR);
  return path;
}

void
InitialiseFonts()
{
  if (ft_library == nullptr && FT_Init_FreeType(&ft_library) != 0) {
    ft_library = nullptr;
    throw std::runtime_error("FT_Init_FreeType() failed");
  }

  const auto folders = GetFontFolders();
  SetFontFiles(FindFontFiles(folders));

  fallback_files.clear();
  for (const auto candidates : fallback_candidates) {
    AllocatedPath path = FindFontFile(candidates, folders);
    if (!path.IsNull())
      fallback_files.push_back(std::move(path));
  }
}

std::span<const AllocatedPath>
GetFallbackFontFiles() noexcept
{
  return fallback_files;
}

void
SetFontFiles(FontFileSet &&files) noexcept
{
  font_files = std::move(files);
}

const FontFileSet &
GetFontFiles() noexcept
{
  return font_files;
}
