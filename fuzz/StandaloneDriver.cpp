/*
 * A main for a fuzz target built without libFuzzer: feeds each file named
 * on the command line to the target once, or the empty input when none is
 * named.  It makes every target link (and run) in an ordinary build.
 */

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size);

int
main(int argc, char **argv)
{
  if (argc < 2) {
    static const uint8_t none = 0;
    return LLVMFuzzerTestOneInput(&none, 0);
  }
  for (int i = 1; i < argc; ++i) {
    std::ifstream file{argv[i], std::ios::binary};
    if (!file) {
      std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
      return 2;
    }
    const std::vector<uint8_t> data{std::istreambuf_iterator<char>{file}, {}};
    LLVMFuzzerTestOneInput(data.data(), data.size());
  }
  return 0;
}
