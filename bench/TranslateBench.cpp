// Time of one TranslateText() call on a catalog of the size of the largest
// built-in one (3,341 entries): hits spread over the catalog, and misses.

#include "Foundation/OS/Translation.hpp"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr unsigned N_ENTRIES = 3341;

struct Catalog {
  std::vector<std::byte> image;
  std::vector<std::string> keys, misses;

  Catalog() {
    /* texts shaped like the program's: a few words, some longer */
    for (unsigned i = 0; i < N_ENTRIES; ++i)
      keys.push_back(i == 0 ? std::string{}
                     : "Setting number " + std::to_string(i) +
                       (i % 7 == 0 ? " with a longer explanation of what it does" : ""));
    for (unsigned i = 0; i < 1000; ++i)
      misses.push_back("Text that is not translated " + std::to_string(i));

    const std::uint32_t n = keys.size();
    image.resize(28 + 16 * n);
    auto put = [&](std::size_t offset, std::uint32_t value) {
      std::memcpy(image.data() + offset, &value, 4);
    };
    auto add = [&](const std::string &s) {
      const std::uint32_t offset = image.size();
      for (char c : s)
        image.push_back(std::byte(c));
      image.push_back(std::byte{0});
      return offset;
    };
    put(0, 0x950412de);
    put(8, n);
    put(12, 28);
    put(16, 28 + 8 * n);
    for (std::uint32_t i = 0; i < n; ++i) {
      put(28 + 8 * i, keys[i].size());
      put(28 + 8 * i + 4, add(keys[i]));
    }
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::string translation = "Einstellung " + std::to_string(i);
      put(28 + 8 * (n + i), translation.size());
      put(28 + 8 * (n + i) + 4, add(translation));
    }

    SetActiveLanguage(std::make_unique<LanguageResource>(image));
  }
};

Catalog &
GetCatalog()
{
  static Catalog catalog;
  return catalog;
}

void
BM_TranslateHit(benchmark::State &state)
{
  const auto &keys = GetCatalog().keys;
  std::size_t i = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(TranslateText(keys[i].c_str()));
    /* a stride spreads the hits over the whole catalog */
    i = (i + 997) % keys.size();
    if (i == 0)
      i = 1;
  }
  state.SetLabel(std::to_string(keys.size()) + " entries");
}
BENCHMARK(BM_TranslateHit);

void
BM_TranslateMiss(benchmark::State &state)
{
  const auto &misses = GetCatalog().misses;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(TranslateText(misses[i].c_str()));
    i = (i + 1) % misses.size();
  }
}
BENCHMARK(BM_TranslateMiss);

void
BM_TranslateInContext(benchmark::State &state)
{
  GetCatalog();
  for (auto _ : state)
    benchmark::DoNotOptimize(TranslateTextInContext("Button", "Delete"));
}
BENCHMARK(BM_TranslateInContext);

} // namespace
