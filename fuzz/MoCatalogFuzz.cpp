/*
 * A compiled message catalog (.mo) in either byte order, then look-ups
 * of present and absent keys.
 */

#include "Foundation/OS/MOFile.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
  /* the catalog keeps pointers into its image: an exact-size copy lets
     the sanitizer see reads past the end */
  std::vector<std::byte> image(size);
  if (size > 0)
    std::memcpy(image.data(), data, size);

  MessageCatalog catalog;
  catalog.Parse(image);
  (void)catalog.Lookup("");
  (void)catalog.Lookup("Cancel");
  (void)catalog.LookupUsable("Loading Airspace File...");
  if (size > 4)
    (void)catalog.Lookup({reinterpret_cast<const char *>(data) + size - 4, 4});
  return 0;
}
